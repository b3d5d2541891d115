#pragma once
// The client's device-stream library (libQZNetwork, through its exports) as
// the end-to-end programs use it: it reads the entry list address and key
// from the service settings file VEXOR_SERVICE_INI names, opens device
// channels by the identifier and token of a play token, draws their pictures
// and asks their record lists.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "qznetwork/qz_network.h"

namespace cloudsim::e2e {

struct Picture {
  std::vector<uint8_t> bytes;  // Annex-B
  uint32_t timestamp = 0;
  bool key = false;
};

class StreamClient : public IQZRemoteCameraCallback, public IQZMediaSourceCallback {
 public:
  // `folder` holds the library's local files.
  explicit StreamClient(const std::string& folder);
  ~StreamClient() override;
  StreamClient(const StreamClient&) = delete;
  StreamClient& operator=(const StreamClient&) = delete;

  bool Started() const { return network_ != nullptr; }
  // Waits for the entry list ("Get entry config success").
  bool WaitReady(int waitMs = 20000);

  // A camera of (device identifier, channel) logged in with the token,
  // asking for the stream of `linkWord` (the upload rate: 700 the sub
  // stream); null when the library refuses it. The client keeps it.
  IQZRemoteCamera* Open(const std::string& deviceId, uint8_t channel, const std::string& token,
                        uint16_t linkWord = 0);
  // Video pictures the camera hands out until `count` arrived or waitMs
  // passed; *hevc tells the codec of the track.
  std::vector<Picture> DrawPictures(IQZRemoteCamera* camera, size_t count, int waitMs, bool* hevc = nullptr);
  // Waits until the camera reported play state `code`.
  bool WaitPlayState(const std::string& deviceId, uint8_t channel, int code, int waitMs);
  std::vector<int> PlayStates(const std::string& deviceId, uint8_t channel);
  // The (start, end) pairs of the first record kind over the period, once
  // no answer is pending.
  bool RecordPeriods(IQZRemoteCamera* camera, const std::string& deviceId, uint8_t channel, uint32_t start,
                  uint32_t end, std::vector<std::pair<int32_t, int32_t>>* out, int waitMs);

  // IQZRemoteCameraCallback
  void OnPlaystateChange(DeviceChannel* channel, int32_t code, const char* message) override;
  void OnUserDataNotify(DeviceChannel*, const void*, int32_t) override {}
  void OnOtherUserData(DeviceChannel*, const char*, const char*) override {}
  void OnNvrHistoryList(DeviceChannel* channel, int32_t flags, const RecordList* list) override;
  // IQZMediaSourceCallback
  void OnReserved1(void*, void*) override {}
  void OnReserved2(void*, void*) override {}
  void OnSourceStatus(void*, int32_t, const char*) override {}
  void OnReportData(void*, void*) override {}
  void OnRecordRanges(void*, int32_t, const int32_t*) override {}

 private:
  using Key = std::pair<std::string, uint8_t>;
  struct History {
    std::vector<std::pair<int32_t, int32_t>> firstKind;
    bool done = false;
  };
  static Key KeyOf(const DeviceChannel* channel);
  template <typename Done>
  bool WaitFor(int waitMs, Done done);

  IQZNetwork* network_ = nullptr;
  std::vector<IQZRemoteCamera*> cameras_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<Key, std::vector<int>> states_;
  std::vector<int> instanceStates_;
  std::map<Key, History> histories_;
};

}  // namespace cloudsim::e2e
