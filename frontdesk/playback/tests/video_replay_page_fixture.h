#pragma once
// The playback page in the main window on the fake business layer, in a
// fixed time zone, with helpers to send the cells' and timelines'
// notifications the way they send them (through the main window's paint
// manager).
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>

#include <cstdlib>
#include <string>

#include "tests/main_wnd_fixture.h"
#include "ui/controls/replay_scale_ui.h"
#include "playback/page/video_replay_page.h"
#include "video/cells/replay_wnd_ui.h"
#include "video/cells/video_wnd_lists.h"

// Sets the process's time zone for one scope.
class ScopedReplayPageZone {
 public:
  explicit ScopedReplayPageZone(const char* zone) {
    const char* current = std::getenv("TZ");
    had_ = current != nullptr;
    if (had_) saved_ = current;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedReplayPageZone() {
    if (had_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ScopedReplayPageZone(const ScopedReplayPageZone&) = delete;
  ScopedReplayPageZone& operator=(const ScopedReplayPageZone&) = delete;

 private:
  std::string saved_;
  bool had_ = false;
};

class ReplayPageFixture : public MainWndFixture {
 protected:
  static constexpr int64_t kClockStartSeconds = 1'700'000'000;

  void SetUp() override {
    MainWndFixture::SetUp();
    // Wide enough for the whole calendar strip.
    UseMonitors("2400x1350+0+0");
    ResetReplayList();
  }
  void TearDown() override {
    ResetReplayList();
    MainWndFixture::TearDown();
  }
  static void ResetReplayList() {
    ReplayWndList* list = ReplayWndList::GetInstance();
    list->windows.clear();
    list->current = nullptr;
    list->cellFullScreen = 0;
    list->pageFullScreen = 0;
    list->nSyncCount = 0;
  }
  // Moves the manual clock's wall time to `seconds` since 1970 (before the
  // window opens).
  void SetWallTime(int64_t seconds) {
    clock().AdvanceMs(static_cast<uint64_t>((seconds - clock().WallTimeMs() / 1000) * 1000));
  }
  CVideoReplayPage& Page() {
    if (!CMainWnd::Current()) Open();
    return *CMainWnd::Current()->replayPage();
  }
  // The playback tab in front, laid out.
  CVideoReplayPage& ShownPage() {
    CVideoReplayPage& page = Page();
    EXPECT_TRUE(ui().Click(L"BtnRecordReplay"));
    ui().Pump();
    return page;
  }
  DirectUICore::CPaintManagerUI& Manager() { return CMainWnd::Current()->GetPaintManager(); }
  CReplayWndUI* Cell(int number) { return Page().Cell(number); }
  playback::CReplayScaleUI* Scale(int number) { return Page().Scale(number); }
  void NotifyFrom(DirectUICore::CControlUI* sender, const wchar_t* type, WPARAM wParam = 0, LPARAM lParam = 0) {
    Manager().SendNotify(sender, type, wParam, lParam);
    ui().Pump();
  }
  void Plays(int number, int state, int audioState = 0) {
    PlayWndInfo record{};
    record.hWnd = VexHandleValue(Cell(number)->GetHWND());
    record.emState = state;
    record.nAudioState = audioState;
    hub().qzsdk().playStates[Cell(number)->GetHWND()] = record;
  }
  // The user double-clicks cell `number`'s timeline twice in a row, each a
  // seek to the time under the mouse: the first runs at once, the second
  // waits behind the debounce. The timeline shows `serial`, a device the
  // device module knows, so a seek that runs plays it.
  bool SeekTwice(int number, const std::string& serial) {
    SdkChannelInfo device{};
    vexbase::CopyToField(serial, device.achSerial, sizeof device.achSerial);
    device.nChannelId = 1;
    device.nChannelStatus = 1;
    hub().device().channels[serial] = device;
    Scale(number)->SetDeviceSn(serial);
    return DoubleClickControl(Scale(number)) && DoubleClickControl(Scale(number));
  }
  // The user double-clicks cell `number`'s timeline where it shows the
  // time nearest `t`, a seek to the time under the mouse; that time, or 0
  // when the click could not be made.
  uint32_t SeekNear(int number, uint32_t t) {
    playback::CReplayScaleUI* scale = Scale(number);
    if (!scale || !scale->IsVisible() || !scale->GetManager()) return 0;
    const RECT box = scale->GetPos();
    POINT point{box.left, (box.top + box.bottom) / 2};
    for (int x = box.left; x < box.right; ++x) {
      const int64_t off = std::llabs(static_cast<int64_t>(scale->TimeAtX(x)) - t);
      if (off < std::llabs(static_cast<int64_t>(scale->TimeAtX(point.x)) - t)) point.x = x;
    }
    const uint32_t under = scale->TimeAtX(point.x);
    DirectUICore::CPaintManagerUI& manager = *scale->GetManager();
    const bool clicked = ui().ClickAt(manager, point) && ui().ClickAt(manager, point, WM_LBUTTONDBLCLK, WM_LBUTTONUP);
    return clicked ? under : 0;
  }
  size_t Seeks() { return hub().qzsdk().ReplayCallsOf("SeekAndPlayInSource").size(); }
  int SpeakerCalls() const { return static_cast<int>(FakeHublet::Get().qzsdk().speakerStates.size()); }
};
