#pragma once
// Shared pieces of the stream-session tests: a camera callback that records
// everything, the manual clock, and a session started against a scripted
// loopback peer.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "JWNet/play_states.h"
#include "JWNet/session/stream_session_base.h"
#include "qznetwork/qz_network.h"
#include "scripted_stream_peer.h"
#include "vexor/testsupport/scoped_clock.h"
#include "vexor/testsupport/temp_dir.h"

namespace qznet::testing {

struct HistoryList {
  int flags = 0;
  std::vector<uint32_t> pairs;
};

class SessionRecorder : public IQZRemoteCameraCallback {
 public:
  void OnPlaystateChange(DeviceChannel* channel, int32_t code, const char* message) override;
  void OnUserDataNotify(DeviceChannel* channel, const void* data, int32_t length) override;
  void OnOtherUserData(DeviceChannel* channel, const char* sender, const char* text) override;
  void OnNvrHistoryList(DeviceChannel* channel, int32_t flags, const RecordList* list) override;

  std::vector<int> Codes();
  bool Has(int code, const std::string& text = {});
  bool Has(const PlayStateText& state) { return Has(state.code, state.text); }
  int CountOf(int code);
  std::string TextOf(int code);
  std::vector<HistoryList> Lists();
  std::vector<std::vector<uint8_t>> UserData();
  std::vector<std::pair<std::string, std::string>> OtherUserData();

 private:
  std::mutex mutex_;
  std::vector<std::pair<int, std::string>> notices_;
  std::vector<HistoryList> lists_;
  std::vector<std::vector<uint8_t>> userData_;
  std::vector<std::pair<std::string, std::string>> otherUserData_;
};

// "AQID" (01 02 03), channel 1, link word 0.
DcKey SessionKey();
TokenBlob SessionToken();

// An endpoint on loopback where nothing listens; the process holds its port.
EntryEndpoint RefusingEndpoint();

class SessionTest : public ::testing::Test {
 protected:
  void TearDown() override;

  // Inits `session` of `kind` against `server` and keeps it.
  template <typename Session>
  Session* Start(std::unique_ptr<Session> session, uint32_t kind, const EntryEndpoint& server) {
    Session* raw = session.get();
    EXPECT_EQ(raw->Init(&recorder_, "alice", SessionKey(), server, SessionToken(), kind), 0);
    sessions_.push_back(std::move(session));
    return raw;
  }
  // Closes a session; the clock moves on by slices while Close waits, and
  // the time it took on the clock is returned.
  uint64_t CloseOnClock(CStreamSessionBase* session);
  // Waits until the worker sleeps on the clock, then moves it.
  bool AdvanceWhenAsleep(uint64_t ms, int sleepers = 1);

  vextest::ScopedManualClock clock_{9'000'000};
  SessionRecorder recorder_;
  ScriptedStreamPeer peer_;
  std::vector<std::unique_ptr<CStreamSessionBase>> sessions_;
};

}  // namespace qznet::testing
