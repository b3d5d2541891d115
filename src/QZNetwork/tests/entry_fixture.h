#pragma once
// Shared pieces of the end-to-end tests: recording sinks, and a simulated
// entry world (list server plus entry servers on loopback) for one device.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "JWNet/entry/entry_types.h"
#include "JWNet/play_states.h"
#include "cloudsim/entry/entry_server.h"
#include "cloudsim/entry/list_server.h"
#include "qznetwork/qz_network.h"
#include "stepped_clock.h"
#include "vexor/testsupport/temp_dir.h"

namespace qznet::testing {

// "AQID" is the identifier 01 02 03; its bytes sum to 6.
constexpr const char* kSerial = "AQID";
constexpr uint16_t kStreamPort = 7100;

struct Notice {
  std::string serial;
  int code = 0;
  std::string text;
};

class RecordingCameraCallback : public IQZRemoteCameraCallback {
 public:
  void OnPlaystateChange(DeviceChannel* channel, int32_t code, const char* message) override;
  void OnUserDataNotify(DeviceChannel*, const void*, int32_t) override {}
  void OnOtherUserData(DeviceChannel*, const char*, const char*) override {}
  void OnNvrHistoryList(DeviceChannel*, int32_t, const RecordList*) override {}

  std::vector<Notice> Notices();
  std::vector<int> Codes();
  bool Has(int code, const std::string& text);
  bool Has(const PlayStateText& state) { return Has(state.code, state.text); }

 private:
  std::mutex mutex_;
  std::vector<Notice> notices_;
};

struct QueryResult {
  bool found = false;
  DcKey key;
  MsgClientQueryDeviceResponse response;
  uint32_t purpose = 0, first = 0, second = 0, third = 0;
};

class RecordingEntrySink : public IEntrySink {
 public:
  void OnQueryDevcie(bool found, const DcKey& key, const MsgClientQueryDeviceResponse& response, uint32_t purpose,
                     uint32_t first, uint32_t second, uint32_t third) override;
  std::vector<QueryResult> Results();

 private:
  std::mutex mutex_;
  std::vector<QueryResult> results_;
};

// One list server and `servers` entry servers in one group, answering for
// the device kSerial with the stream server 127.0.0.1:streamPort.
class EntryWorld {
 public:
  explicit EntryWorld(int servers = 1, uint16_t streamPort = kStreamPort);
  cloudsim::entry::ListServer list;
  std::vector<std::unique_ptr<cloudsim::entry::EntryServer>> servers;
  // The list naming every server in one group.
  std::string ListJson() const;
};

DcKey KeyOf(const std::string& serial, uint8_t channel, uint16_t linkWord);
TokenBlob TokenOf(const std::string& text);

// Switches for an entry server, set by `edit`.
template <typename Edit>
cloudsim::entry::EntryServer::Switches Switch(Edit edit) {
  cloudsim::entry::EntryServer::Switches switches;
  edit(switches);
  return switches;
}

// Steps the clock by stepMs until condition holds; false after maxSteps.
// Each step first waits until `threads` workers sleep, so no step passes
// while a worker is still busy in real time (a download, a connect).
template <typename Condition>
bool StepUntil(SteppedClock& clock, Condition condition, uint64_t stepMs = 30, int maxSteps = 600,
               size_t threads = 1) {
  for (int step = 0; step < maxSteps; ++step) {
    if (condition()) return true;
    if (!clock.WaitForSleepers(threads) || !clock.Advance(stepMs)) return condition();
  }
  return condition();
}

// One pass of the workers, then a real-time wait for what a simulated server
// does in answer on its own thread.
template <typename Condition>
bool StepOnceThenWait(SteppedClock& clock, Condition condition, size_t threads = 1) {
  return clock.WaitForSleepers(threads) && clock.Advance(30) && vextest::WaitUntil(condition);
}

}  // namespace qznet::testing
