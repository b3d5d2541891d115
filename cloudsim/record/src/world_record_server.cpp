#include "cloudsim/world_record_server.h"

#include "cloudsim/simulator.h"

#include <algorithm>

namespace cloudsim {

namespace {

// A record file of the simulator's devices carries this many kilobytes a second.
constexpr int64_t kRecordKilobytesPerSecond = 32;

// The records of the device's channel that overlap the asked range, in
// the world's order; none for an unknown device or channel.
RecordListing WorldRecords(const World& world, const RecordQuery& query) {
  RecordListing listing;
  const Device* device = world.FindDevice(query.deviceId);
  const bool channel = device && std::any_of(device->channels.begin(), device->channels.end(),
                                             [&](const Channel& c) { return c.channelId == query.channel; });
  if (!channel) return RecordListing::NotFound();
  for (const RecordPeriod& period : device->records) {
    if (period.end <= query.start || period.start >= query.end) continue;
    RecordFile file;
    file.name = device->serial + "_" + std::to_string(query.channel) + "_" + std::to_string(period.start);
    file.size = (period.end - period.start) * kRecordKilobytesPerSecond;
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
    Simulator* simulator = simulator_.load();
    return simulator ? WorldRecords(simulator->WorldCopy(), query) : RecordListing::NotFound();
  });
}

WorldRecordServer::~WorldRecordServer() { Stop(); }

bool WorldRecordServer::Start(std::string* error) {
  if (running_) return true;
  running_ = server_.Start();
  if (!running_ && error) *error = "the record server cannot listen on loopback";
  return running_;
}

void WorldRecordServer::Stop() {
  server_.Stop();
  running_ = false;
}

Options WorldRecordServer::NamedIn(Options options) const {
  options.recordServerPort = server_.Port();
  return options;
}

}  // namespace cloudsim
