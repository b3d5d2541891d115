/*
 * Drives the stream library and turns its callbacks into calls that wait. Play states and record
 * lists arrive through the callbacks, are filed by device identifier and channel under mutex_, and
 * wake the waiters, which check the stored data again. Pictures take another path: DrawPictures
 * polls the camera's media source on the calling thread. Opened cameras stay with the client until
 * its destructor, which destroys them before the network instance.
 */
#include "stream_client.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "QZMediaSample.h"

namespace cloudsim::e2e {

namespace {

constexpr int kEntryConfigLoaded = 103;
constexpr int32_t kFirstRecordKind = 1;
constexpr int32_t kListEntries = 16;
constexpr int32_t kNothingPending = 32;

DeviceChannel ChannelKey(const std::string& deviceId, uint8_t channel, uint16_t linkWord) {
  DeviceChannel key;
  // Clears the whole key, so the copy below, one byte short of the field, stays terminated even
  // when a long identifier is cut.
  std::memset(&key, 0, sizeof key);
  std::strncpy(key.serial, deviceId.c_str(), sizeof key.serial - 1);
  key.channel = channel;
  key.linkWord = linkWord;
  return key;
}

}  // namespace

StreamClient::StreamClient(const std::string& folder) {
  // The members are already constructed here, so a callback that arrives during creation finds the
  // mutex and maps ready.
  NetworkInitParam param{folder.c_str(), nullptr, nullptr, this, this};
  if (!createQZNetworkInstance(&param, &network_)) network_ = nullptr;
}

StreamClient::~StreamClient() {
  if (!network_) return;
  for (IQZRemoteCamera* camera : cameras_) {
    camera->stopPlay();
    network_->destroyRemoteCamera(camera);
  }
  destroyQZNetworkInstance(network_);
}

// The link word is not part of the key, so cameras of one channel opened at different rates share
// their states and histories.
StreamClient::Key StreamClient::KeyOf(const DeviceChannel* channel) {
  if (!channel) return {"", 0};
  return {std::string(channel->serial, strnlen(channel->serial, sizeof channel->serial)), channel->channel};
}

// `done` runs with mutex_ held and must not lock it again. On a timeout the result is its last
// value.
template <typename Done>
bool StreamClient::WaitFor(int waitMs, Done done) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(waitMs), done);
}

void StreamClient::OnPlaystateChange(DeviceChannel* channel, int32_t code, const char*) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The instance's own notices carry a channel without identifier.
    if (channel && channel->serial[0] != '\0') {
      states_[KeyOf(channel)].push_back(code);
    } else {
      instanceStates_.push_back(code);
    }
  }
  changed_.notify_all();
}

void StreamClient::OnNvrHistoryList(DeviceChannel* channel, int32_t flags, const RecordList* list) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    History& history = histories_[KeyOf(channel)];
    // The flags are bits: 17 (1 + 16) appends entries, 49 (1 + 16 + 32) appends them and finishes,
    // and 32 alone finishes without any. Appending lets a list arrive in several parts.
    if ((flags & kFirstRecordKind) && (flags & kListEntries) && list) {
      history.firstKind.insert(history.firstKind.end(), list->begin(), list->end());
    }
    if (flags & kNothingPending) history.done = true;
  }
  changed_.notify_all();
}

// Looks through all stored instance codes, so a load reported before this call counts too.
bool StreamClient::WaitReady(int waitMs) {
  return WaitFor(waitMs, [&] {
    for (const int code : instanceStates_) {
      if (code == kEntryConfigLoaded) return true;
    }
    return false;
  });
}

IQZRemoteCamera* StreamClient::Open(const std::string& deviceId, uint8_t channel, const std::string& token,
                                   uint16_t linkWord) {
  if (!network_) return nullptr;
  const DeviceChannel key = ChannelKey(deviceId, channel, linkWord);
  RemoteCameraParam param{&key, "e2e", token.c_str()};
  IQZRemoteCamera* camera = nullptr;
  if (!network_->createRemoteCamera(&param, &camera) || !camera) return nullptr;
  cameras_.push_back(camera);
  return camera;
}

// Returns fewer than `count` pictures when time runs out, and none without a media source. *hevc
// is written only when a header sample with track info passes, so the caller's initial value
// otherwise stands.
std::vector<Picture> StreamClient::DrawPictures(IQZRemoteCamera* camera, size_t count, int waitMs, bool* hevc) {
  std::vector<Picture> pictures;
  void* view = nullptr;
  if (!camera || !camera->getMediaSource(&view) || !view) return pictures;
  auto* source = static_cast<IQZMediaSource*>(view);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (pictures.size() < count && std::chrono::steady_clock::now() < until) {
    QZMediaSample sample{};
    if (source->getSample(QZ_TRACK_VIDEO, &sample) != 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    if ((sample.flags & SAMPLE_FLAG_MEDIA_HEADER) && sample.trackInfo && hevc) {
      *hevc = sample.trackInfo->codecType == QZ_VIDEO_CODEC_H265;
    }
    // A sample without bytes, such as a bare header, does not count as a picture.
    if (!sample.data || sample.size == 0) continue;
    Picture picture;
    picture.bytes.assign(sample.data, sample.data + sample.size);
    picture.timestamp = sample.timestamp;
    picture.key = (sample.flags & SAMPLE_FLAG_KEY_FRAME) != 0;
    pictures.push_back(std::move(picture));
  }
  return pictures;
}

bool StreamClient::WaitPlayState(const std::string& deviceId, uint8_t channel, int code, int waitMs) {
  const Key key{deviceId, channel};
  // States are kept for the client's lifetime, so a code reported earlier for this channel ends
  // the wait at once.
  return WaitFor(waitMs, [&] {
    for (const int each : states_[key]) {
      if (each == code) return true;
    }
    return false;
  });
}

std::vector<int> StreamClient::PlayStates(const std::string& deviceId, uint8_t channel) {
  std::lock_guard<std::mutex> lock(mutex_);
  return states_[{deviceId, channel}];
}

bool StreamClient::RecordPeriods(IQZRemoteCamera* camera, const std::string& deviceId, uint8_t channel, uint32_t start,
                              uint32_t end, std::vector<std::pair<int32_t, int32_t>>* out, int waitMs) {
  const Key key{deviceId, channel};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Dropped before the query goes out; an old `done` would end the wait early and old periods
    // would mix with the new ones.
    histories_.erase(key);
  }
  if (!camera->queryNvrHistory(start, end)) return false;
  // WaitFor gives up the lock on return, so it is taken again for the copy. Both failure returns
  // leave *out untouched.
  if (!WaitFor(waitMs, [&] { return histories_[key].done; })) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  *out = histories_[key].firstKind;
  return true;
}

}  // namespace cloudsim::e2e
