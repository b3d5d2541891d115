#pragma once
// The test bed of the player module: a deterministic GUI loop (a manual
// clock whose advance runs the due timers and queued messages of the test
// thread, which is the GUI thread), a relay window that records each
// notification with a copy of the record it carried, and a module with a
// fake facade behind it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <vexor/base/clock.h>

#include "hub_test_support.h"
#include "hublet/play_wnd_info.h"
#include "modules/qzsdk/qzsdk_module.h"
#include "player_bed/fake_native_sdk.h"

namespace playerbed {

// One notification as the client's relay window received it.
struct Told {
  UINT msg;
  PlayWndInfo record;  // copied during the send, for the record-carrying ids
  LPARAM lParam;
  WPARAM wParam;  // as sent; for the record-carrying ids a pointer gone since
  std::string text;  // copied during the send, for the ids that carry a text in lParam
  std::vector<char> block;  // copied during the send, for the ids that carry a record in lParam
};

class RecordingRelay {
 public:
  RecordingRelay();
  ~RecordingRelay();
  HWND hwnd() const { return relay_.hwnd(); }
  std::vector<Told> All() const { return told_; }
  std::vector<Told> Of(UINT msg) const;
  void Clear() { told_.clear(); }

 private:
  hubtest::RelayWindow relay_;
  std::vector<Told> told_;
};

// The manual clock installed for the process while the loop lives; the
// driver window (hublet's manager) is created on the calling thread.
class GuiLoop {
 public:
  GuiLoop();
  ~GuiLoop();
  vexbase::ManualClock& clock() { return clock_; }
  // Moves the clock and runs what fell due on this thread.
  void Advance(uint64_t ms);
  int Pump();

 private:
  vexbase::ManualClock clock_;
};

// A module on the bed: its facade is a fake, created by Init.
class PlayerBed {
 public:
  PlayerBed();
  ~PlayerBed();
  CQzSdk& module() { return *module_; }
  FakeNativeSdk& native() { return *provider_.Last(); }
  FakeNativeProvider& provider() { return provider_; }
  GuiLoop& loop() { return loop_; }
  RecordingRelay& relay() { return relay_; }
  // Adds a playing window: the record in the registry, a request kept for
  // it and its element in the fake facade.
  PlayWndInfo AddPlaying(PlayWndInfo record);

 private:
  GuiLoop loop_;
  FakeNativeProvider provider_;
  RecordingRelay relay_;
  std::unique_ptr<CQzSdk> module_;
  HubletQzSdk* processPlayer_ = nullptr;
};

}  // namespace playerbed
