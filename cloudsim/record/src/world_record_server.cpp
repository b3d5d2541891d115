/*
 * Answers record listings and record downloads out of the simulator's world. The constructor
 * installs two callbacks: one turns a query into the periods that overlap it, the other finds the
 * period whose name a download asks for and returns the device's clip. Clips are built on demand
 * and cached by clip name under clipsLock_, while the query log and the hold counters share
 * queriesLock_. With no simulator set, tokens are refused, listings are not found and downloads
 * get null.
 */
#include "cloudsim/world_record_server.h"

#include "cloudsim/simulator.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>

namespace cloudsim {

namespace {

// A record file of a plain test picture carries this many kilobytes a
// second; a camera-like clip as many as its bit rate and its audio give.
constexpr int64_t kPlainRecordKilobytesPerSecond = 32;
constexpr int64_t kAudioBytesPerSecond = 8000;  // G.711 at 8000 Hz

// With 2000 kbps and audio this gives 250000 + 8000 = 258000 bytes, which integer division turns
// into 251.
int64_t RecordKilobytesPerSecond(const DeviceMedia& media) {
  if (media.bitrateKbps <= 0) return kPlainRecordKilobytesPerSecond;
  const int64_t bytes = int64_t{media.bitrateKbps} * 1000 / 8 + (media.audio ? kAudioBytesPerSecond : 0);
  return bytes / 1024;
}

// The channel is the world's number: serial "A", channel 1 and start 1700 give "A_1_1700".
// Downloads are matched by building this name again, so listing and lookup must share this
// function.
std::string RecordNameOf(const Device& device, int channel, const RecordPeriod& period) {
  return device.serial + "_" + std::to_string(channel) + "_" + std::to_string(period.start);
}

// The record server's wire counts a device's channels from 0, the world
// (and the record names) from 1.
int WorldChannelOf(int wireChannel) { return wireChannel + 1; }

// The device of a device id when it has that channel (as the world counts
// it); null otherwise.
const Device* ChannelDevice(const World& world, int64_t deviceId, int channel) {
  const Device* device = world.FindDevice(deviceId);
  const bool found = device && std::any_of(device->channels.begin(), device->channels.end(),
                                           [&](const Channel& c) { return c.channelId == channel; });
  return found ? device : nullptr;
}

// The records of the device's channel that overlap the asked range, in
// the world's order; none for an unknown device or channel.
RecordListing WorldRecords(const World& world, const RecordQuery& query, size_t cap) {
  RecordListing listing;
  const int channel = WorldChannelOf(query.channel);
  const Device* device = ChannelDevice(world, query.deviceId, channel);
  if (!device) return RecordListing::NotFound();
  for (const RecordPeriod& period : device->records) {
    // Both ranges are half-open: a period from 100 to 200 does not match a query that starts at
    // 200.
    if (period.end <= query.start || period.start >= query.end) continue;
    // A cap of 0 means no limit. The test stands after the overlap check, so skipped periods do
    // not use up the cap.
    if (cap != 0 && listing.files.size() == cap) break;
    RecordFile file;
    file.name = RecordNameOf(*device, channel, period);
    // Period times count seconds, so the size is in kilobytes: 60 seconds of a plain picture give
    // 60 * 32 = 1920.
    file.size = (period.end - period.start) * RecordKilobytesPerSecond(device->media);
    file.start = period.start;
    file.end = period.end;
    listing.files.push_back(file);
  }
  return listing;
}

}  // namespace

WorldRecordServer::WorldRecordServer()
    : server_([this](const std::string& token) {
        Simulator* simulator = simulator_.load();
        return simulator != nullptr && simulator->TokenLive(token);
      }) {
  server_.SetCatalogue([this](const RecordQuery& query) {
    // The mark is taken before the query shows up in Queries(), so whoever reacts to the logged
    // query acts after it.
    const uint64_t arrival = held_.Arrival();
    uint32_t holdMs = 0;
    {
      // The lock ends before the wait below; otherwise a held query would block Queries(),
      // HoldQueries() and other queries.
      std::lock_guard<std::mutex> guard(queriesLock_);
      queries_.push_back(query);
      holdMs = TakeHold();
    }
    held_.Hold(arrival, holdMs);
    // Loaded after the hold, so the answer shows the world as it is when the wait ends.
    Simulator* simulator = simulator_.load();
    return simulator ? WorldRecords(simulator->WorldCopy(), query, listingCap_.load()) : RecordListing::NotFound();
  });
  server_.SetMediaSource([this](const RecordDownloadAsk& ask) -> std::shared_ptr<const stream::StreamMedia> {
    Simulator* simulator = simulator_.load();
    if (!simulator) return nullptr;
    // This local copy lives until the callback returns, so the device found in it can be used
    // throughout.
    const World world = simulator->WorldCopy();
    const int channel = WorldChannelOf(ask.channel);
    const Device* device = ChannelDevice(world, ask.deviceId, channel);
    if (!device) return nullptr;
    for (const RecordPeriod& period : device->records) {
      // The name selects no content of its own: all records of a device share the clip of its
      // media settings.
      if (RecordNameOf(*device, channel, period) == ask.recordName) return ClipOf(device->media);
    }
    return nullptr;
  });
}

WorldRecordServer::~WorldRecordServer() {
  // The server stops before its clip files go. A folder given to KeepClipsIn is left on disk, a
  // temporary one is removed.
  Stop();
  std::error_code ignored;
  if (!clipFolder_.empty() && !clipFolderKept_) std::filesystem::remove_all(clipFolder_, ignored);
}

// An empty folder name ends the keeping, and the next new clip then makes a temporary folder.
void WorldRecordServer::KeepClipsIn(const std::string& folder) {
  std::lock_guard<std::mutex> guard(clipsLock_);
  std::error_code ignored;
  if (!clipFolder_.empty() && !clipFolderKept_) std::filesystem::remove_all(clipFolder_, ignored);
  clipFolder_ = folder;
  clipFolderKept_ = !folder.empty();
}

std::shared_ptr<const stream::StreamMedia> WorldRecordServer::ClipOf(const DeviceMedia& media) {
  // Held while the clip is made, so two requests for the same new clip build it once; requests for
  // other clips wait too.
  std::lock_guard<std::mutex> guard(clipsLock_);
  const std::string name = media.ClipName();
  if (auto found = clips_.find(name); found != clips_.end()) return found->second;
  if (clipFolder_.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "cloudsim-records.XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, hence the mutable string.
    if (!mkdtemp(pattern.data())) return nullptr;
    clipFolder_ = pattern;
  }
  stream::MediaRecipe recipe;
  // Any codec name other than "h265" yields H.264.
  recipe.codec = media.codec == "h265" ? stream::VideoCodec::kH265 : stream::VideoCodec::kH264;
  recipe.width = media.width;
  recipe.height = media.height;
  recipe.fps = media.fps;
  recipe.durationMs = static_cast<uint32_t>(media.seconds) * 1000;
  recipe.withAudio = media.audio;
  recipe.bitrateKbps = media.bitrateKbps;
  recipe.baseName = name;
  recipe.reuseFiles = clipFolderKept_;
  auto clip = std::make_shared<const stream::StreamMedia>(stream::MakeMedia(recipe, clipFolder_));
  // A failure is not cached, so the next request tries again.
  if (clip->empty()) return nullptr;
  clips_.emplace(name, clip);
  return clip;
}

bool WorldRecordServer::Start(std::string* error, int port) {
  // A second start changes nothing, and its port is ignored.
  if (running_) return true;
  running_ = server_.Start(port);
  if (!running_ && error) *error = "the record server cannot listen on loopback";
  return running_;
}

void WorldRecordServer::Stop() {
  // Held queries are answered at once, so that their connections end; a
  // later start holds again.
  held_.Release(true);
  server_.Stop();
  held_.Release();
  running_ = false;
}

std::vector<RecordQuery> WorldRecordServer::Queries() const {
  std::lock_guard<std::mutex> guard(queriesLock_);
  return queries_;
}

void WorldRecordServer::HoldQueries(uint32_t ms, int times) {
  std::lock_guard<std::mutex> guard(queriesLock_);
  holdMs_ = ms;
  // Zero ms cancels pending holds. A negative count is never used up by TakeHold, so it holds
  // queries until the next call here.
  holdsLeft_ = ms == 0 ? 0 : times;
}

// The caller must hold queriesLock_. With a count of 2, two queries get the delay and the third
// gets 0.
uint32_t WorldRecordServer::TakeHold() {
  if (holdsLeft_ == 0) return 0;
  if (holdsLeft_ > 0) --holdsLeft_;
  return holdMs_;
}

Options WorldRecordServer::NamedIn(Options options) const {
  options.recordServerPort = server_.Port();
  return options;
}

}  // namespace cloudsim
