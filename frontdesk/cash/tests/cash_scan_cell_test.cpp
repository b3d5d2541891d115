// The scan-code playback cell on the fake with the manual clock: the goods
// tips presented at the gaps between scan times, the loading progress and
// the stalled-stream restart, the play failures, selection notices and the
// messages it passes to the playback dialog.
#include <hublet/play_wnd_info.h>
#include <vexor/directui/app_window.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "cash/scan_code/scan_scale_ui.h"
#include "cash/scan_code/scan_wnd_ui.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "base/helpers/formats.h"
#include "ui/lang_text.h"

namespace {

// A real window holding one cell. The markup names a ScanVideoWnd element, and the layout builder
// calls CreateControl for it, which is how the CScanWndUI under test comes into being with its own
// window handle.
class ScanCellHost : public DirectUICore::CAppWindow {
 public:
  ScanCellHost()
      : CAppWindow(L"<Window size=\"640,480\"><VerticalLayout><ScanVideoWnd name=\"videoWnd0\"/></VerticalLayout>"
                   L"</Window>",
                   255, false) {}
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override {
    return className && std::wcscmp(className, L"ScanVideoWnd") == 0 ? new CScanWndUI() : nullptr;
  }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"ScanCellHost"; }
};

// The time goes through StringToTime into seconds written as decimal text. The tip test converts
// its expected times the same way, so the local time zone cancels out.
ScanCodeRecord ScanAt(const char* time, const char* store = "1") {
  ScanCodeRecord record;
  record.store_id = store;
  record.commodity_name = "Tyre";
  record.create_time = std::to_string(StringToTime(time));  // the service sends seconds
  return record;
}

class FrontdeskScanCellTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // Makes the recording target the playback dialog, so messages the cell sends on can be
    // inspected. The context is global, so TearDown clears the handle before the target is gone.
    GetAppContext()->hScanCodePlayDlg = dialog_.hwnd();
    ASSERT_TRUE(host_.Create(nullptr, L"scan", WS_POPUP, 0));
    host_.ShowWindow(true);
    // Lets the window's pending messages run before the cell is looked up and used.
    vexwin32::headless::PumpUntilIdle();
    cell_ = dynamic_cast<CScanWndUI*>(host_.FindControl(L"videoWnd0"));
    ASSERT_NE(cell_, nullptr);
    cell_->scale = &scale_;
    // Serial by which the record-list messages are matched to this scale.
    scale_.SetDeviceSn("SCANDEV");
  }
  void TearDown() override {
    GetAppContext()->hScanCodePlayDlg = nullptr;
    DestroyWindow(host_.GetHWND());
    FrontdeskUiTest::TearDown();
  }
  // Creates or changes the fake SDK's play record for the cell's window. It returns a reference,
  // so a test can alter the stream's state in place, such as pausing it.
  PlayWndInfo& Playing(int state) {
    PlayWndInfo& record = hub().qzsdk().playStates[cell_->GetHWND()];
    record.hWnd = VexHandleValue(cell_->GetHWND());
    record.emState = static_cast<decltype(record.emState)>(state);
    return record;
  }
  void After(uint64_t ms) { ui().Advance(ms); }

  RecordingTarget dialog_;
  ScanCellHost host_;
  CScanWndUI* cell_ = nullptr;
  CScanScaleUI scale_;
};

// Steps come in pairs like 9999 hidden, then 1 shown, which fix a change to the exact millisecond.
struct TipStep {
  uint64_t after;   // ms since the previous step
  bool visible;
  const char* shownTime;  // the record presented, when visible
};

struct TipCase {
  const char* what;
  std::vector<ScanCodeRecord> records;
  std::vector<TipStep> steps;
};

TEST_F(FrontdeskScanCellTest, GoodsTipsFollowTheGapsBetweenScanTimes) {
  Playing(em_Playback);
  // The first tip comes 10 s after the list is set, later ones follow by the gap between scan
  // times, and a tip lasts 20 s unless replaced. With a 5 s gap the tips start at 10 s and 15 s
  // and end at 35 s; with 60 s the first ends at 30 s and the second starts at 70 s. When the
  // order is reversed, not even the first record is shown.
  const TipCase cases[] = {
      {"5 s apart: the second 5 s after the first",
       {ScanAt("2026-12-16 10:00:00"), ScanAt("2026-12-16 10:00:05")},
       {{9999, false, ""}, {1, true, "2026-12-16 10:00:00"}, {4999, true, "2026-12-16 10:00:00"},
        {1, true, "2026-12-16 10:00:05"}, {19999, true, "2026-12-16 10:00:05"}, {1, false, ""}}},
      {"60 s apart: hidden after 20 s, the second at 60 s",
       {ScanAt("2026-12-16 10:00:00"), ScanAt("2026-12-16 10:01:00")},
       {{10000, true, "2026-12-16 10:00:00"}, {20000, false, ""}, {39999, false, ""},
        {1, true, "2026-12-16 10:01:00"}}},
      {"one record: 10 s after the list, for 20 s",
       {ScanAt("2026-12-16 10:00:00")},
       {{10000, true, "2026-12-16 10:00:00"}, {20000, false, ""}}},
      {"an empty store id hides the tip", {ScanAt("2026-12-16 10:00:00", "")}, {{10000, false, ""}}},
      {"out of time order: the sequence ends",
       {ScanAt("2026-12-16 10:00:10"), ScanAt("2026-12-16 10:00:00")},
       {{10000, false, ""}, {30000, false, ""}}},
  };
  for (const TipCase& c : cases) {
    SCOPED_TRACE(c.what);
    cell_->SetTipRecords(c.records);
    int step = 0;
    for (const TipStep& s : c.steps) {
      After(s.after);
      EXPECT_EQ(cell_->TipVisible(), s.visible) << "step " << step;
      if (s.visible) {
        EXPECT_EQ(cell_->CurrentTip().create_time, std::to_string(StringToTime(s.shownTime))) << "step " << step;
      }
      ++step;
    }
    // Long enough for a tip still showing at the last step to run out its 20 s, so it cannot leak
    // into the next case.
    After(120000);  // let the case end
  }
}

TEST_F(FrontdeskScanCellTest, LoadingReachesOneHundredAtTick230AndAStalledLiveStreamRestartsAfter20s) {
  Playing(em_Playback);
  cell_->ShowPlayState(hub().qzsdk().playStates[cell_->GetHWND()], kCellLoading);
  // Stops one tick short: after 229 ticks the figure is still 99, and the 230th ends the loading
  // and stops the player.
  for (int tick = 0; tick < 229; ++tick) After(kCellLoadingMs);
  EXPECT_EQ(cell_->LoadingPercentage(), 99);
  After(kCellLoadingMs);
  EXPECT_TRUE(hub().Called("HubletQzSdk.StopPlayerWindow")) << "a playback that never loads is stopped";

  // Same window handle, so this turns the existing playback record into a live stream.
  PlayWndInfo& live = Playing(em_RVC);
  live.nPaused = 1;
  cell_->ShowPlayState(live, kCellPlayInfo);
  After(kCellStallMs);
  EXPECT_FALSE(hub().Called("HubletQzSdk.ReStartPlay")) << "paused: the check waits";
  live.nPaused = 0;
  // The check survived the pause, so one further interval without progress triggers the restart.
  After(kCellStallMs);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.ReStartPlay"), 1);
  // Another full interval shows that the restart is asked for once and not repeated.
  After(kCellStallMs);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.ReStartPlay"), 1) << "the check stopped";
}

TEST_F(FrontdeskScanCellTest, AnEndedPlayStopsTheTipsAndShowsItsText) {
  PlayWndInfo& record = Playing(em_Playback);
  std::strcpy(record.achAlias, "Till");
  cell_->SetTipRecords({ScanAt("2026-12-16 10:00:00")});
  cell_->ShowPlayState(record, kCellTimedOut);
  // Exactly when the first tip would have appeared had the play not ended.
  After(10000);
  EXPECT_FALSE(cell_->TipVisible());
  EXPECT_EQ(cell_->FindWindowControl(L"TipText")->GetText(), LangFormatText("STRING_DEV_CLOSE_TIMEOUT_VDP", L"Till"));
}

TEST_F(FrontdeskScanCellTest, PressesSelectAndMessagesReachTheDialogAndTheScale) {
  ui().Watch(host_.GetPaintManager());
  SendMessageW(cell_->GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  EXPECT_TRUE(ui().SawNotify("VideoSelect", "videoWnd0"));
  cell_->SetSelected(true);
  // Drops the first press's notice, which would otherwise satisfy the next check.
  ui().ClearRecords();
  SendMessageW(cell_->GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  EXPECT_FALSE(ui().SawNotify("VideoSelect", "videoWnd0"));
  SendMessageW(cell_->GetHWND(), WM_RBUTTONDOWN, MK_RBUTTON, 0);
  EXPECT_TRUE(ui().SawNotify("VideoSelect", "videoWnd0")) << "every right press";

  // Both results reach the dialog as the same message, told apart by wParam: 1 for data, 0 for a
  // failed query, which also shows a note. Pump has to run before the dialog's list is read.
  SendMessageW(cell_->GetHWND(), WM_UI_POS_DATA, 0, 0);
  SendMessageW(cell_->GetHWND(), WM_UI_POS_QUERY_FAILED, 0, 0);
  ui().Pump();
  ASSERT_EQ(dialog_.received().size(), 2u);
  EXPECT_EQ(dialog_.received()[0].msg, static_cast<UINT>(WM_UI_PLAY_REQUEST));
  EXPECT_EQ(dialog_.received()[0].wParam, 1u);
  EXPECT_EQ(dialog_.received()[1].wParam, 0u);
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_QUERY_FAIL_VEP"));

  // lParam carries the device serial and wParam the result: 0 sets the scale's state to -2 and 1
  // sets it to 1. A different serial leaves the state alone. SendMessageW returns after the cell
  // has handled the message, so no pump is needed here.
  SendMessageW(cell_->GetHWND(), WM_UI_RECORD_LIST, 0, reinterpret_cast<LPARAM>(L"SCANDEV"));
  EXPECT_EQ(scale_.GetDeviceState(), -2);
  SendMessageW(cell_->GetHWND(), WM_UI_RECORD_LIST, 1, reinterpret_cast<LPARAM>(L"OTHER"));
  EXPECT_EQ(scale_.GetDeviceState(), -2) << "another device";
  SendMessageW(cell_->GetHWND(), WM_UI_RECORD_LIST, 1, reinterpret_cast<LPARAM>(L"SCANDEV"));
  EXPECT_EQ(scale_.GetDeviceState(), 1);
}

}  // namespace
