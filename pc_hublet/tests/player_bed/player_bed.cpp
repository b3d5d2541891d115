#include "player_bed/player_bed.h"

#include <vexor/win32/headless.h>

#include <apigate/gb28181_session.h>

#include "hub/hublet_manager.h"
#include "hub/module_set.h"
#include "hublet/wm_hub_ids.h"
#include "qzsdk/player_test_records.h"

namespace playerbed {

RecordingRelay::RecordingRelay() {
  GetMainManager()->SetNotifyWindow(0, relay_.hwnd());
  // The record is valid only during the send: copy it there.
  relay_.onMessage = [this](UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    Told told{msg, PlayWndInfo{}, lParam, wParam, {}, {}};
    const bool carriesRecord = msg == WM_HUB_PLAY_STOPPED || msg == WM_HUB_PLAY_WINDOW_INFO ||
                               msg == WM_HUB_PLAY_OPENED || msg == WM_HUB_POLL_PLAY_STARTED;
    if (carriesRecord && wParam)
      told.record = *reinterpret_cast<const PlayWndInfo*>(wParam);
    const bool carriesText = msg == WM_HUB_GB28181_QUERY_RECORD_RSP || msg == WM_HUB_NVR_HISTORY_LIST ||
                             msg == WM_HUB_CLOUD_STORAGE_LIST_RSP;
    if (carriesText && lParam) told.text = reinterpret_cast<const char*>(lParam);
    if (msg == WM_HUB_PLAYER_CONTROL_RSP && wParam) told.text = reinterpret_cast<const char*>(wParam);
    if (msg == WM_HUB_POS_CLOUD_DOWNLOAD_RSP && lParam) {
      const auto* clip = reinterpret_cast<const char*>(lParam);
      told.block.assign(clip, clip + sizeof(GB28181Session));
    }
    told_.push_back(told);
    return 0;
  };
}

RecordingRelay::~RecordingRelay() { GetMainManager()->SetNotifyWindow(0, nullptr); }

std::vector<Told> RecordingRelay::Of(UINT msg) const {
  std::vector<Told> matching;
  for (const Told& told : told_) {
    if (told.msg == msg) matching.push_back(told);
  }
  return matching;
}

GuiLoop::GuiLoop() {
  vexbase::SetClock(&clock_);
  hubtest::DriverWindow();
}

// A thread still sleeping on the manual clock (a facade's report thread)
// is woken once the process clock is back, so the clock can go.
GuiLoop::~GuiLoop() {
  Pump();
  vexbase::SetClock(nullptr);
  clock_.ReleaseSleepers();
}

void GuiLoop::Advance(uint64_t ms) { vexwin32::headless::AdvanceClock(clock_, ms); }

int GuiLoop::Pump() { return vexwin32::headless::PumpUntilIdle(); }

// The module takes the place of the process's player module in the driver
// window's modules, so the timers it sets reach it and no other (the other
// would kill a timer it finds no work for).
PlayerBed::PlayerBed() : module_(std::make_unique<CQzSdk>()) {
  CModuleSet* modules = CModuleSet::Existing();
  processPlayer_ = modules ? modules->QzSdkIfAny() : nullptr;
  hubtest::SwapModule(processPlayer_, module_.get());
  module_->Init();
}

PlayerBed::~PlayerBed() {
  hubtest::SwapModule(module_.get(), processPlayer_);
  module_.reset();
}

PlayWndInfo PlayerBed::AddPlaying(PlayWndInfo record) {
  module_->Registry().AddPlayWnd(record);
  PlayRequest request = playertest::Request(record.hWnd, record.achDeviceSn, record.nDeviceAutoId, record.nChannelIndex);
  request.stChannel.nStoreId = record.nStoreId;
  request.llPlayTime = record.llPlayTime;
  module_->Registry().SetWindowRequests(record.hWnd, {request});
  native().PutElement(NativeKeyOf(record), FakeElement{});
  return record;
}

}  // namespace playerbed
