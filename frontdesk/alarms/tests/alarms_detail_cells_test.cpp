// The playback cells of the blacklist and human-alarm details on the fake:
// record-list answers set their timelines' states, the first list that
// covers the alarm time starts the playback once, and the real-time button
// shows over a playback only.
#include <hublet/play_wnd_info.h>
#include <vexor/directui/app_window.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <cwchar>
#include <memory>
#include <string>

#include "alarms/human_alarms/human_scale_ui.h"
#include "alarms/human_alarms/human_wnd_ui.h"
#include "recognition/faces/black_scale_ui.h"
#include "recognition/faces/black_wnd_ui.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"

namespace {

// Feeds record-list answers to the human-alarm and blacklist playback cells as window messages and
// checks what they do to the timelines. An answer carries a found flag and a device serial; the
// cell sets the state of its linked scale and, for a human alarm, asks the detail window to play
// when a list covers the alarm time. The spans come from the fake under the serial, so they must
// be filled in before the answer is sent. A recorder takes the detail window's place, and its play
// requests are counted.
constexpr uint32_t kCellAlarm = 1699956000;
// Both spellings must stay the same serial: messages carry the wide one, the scales and the fake's
// span table the narrow one.
const wchar_t* const kCellSerialWide = L"CELLDEV01";
const char* const kCellSerial = "CELLDEV01";

// Three human cells are laid out because a cell stops watching after two answers, so each list
// case needs an unused one.
class DetailCellsHost : public DirectUICore::CAppWindow {
 public:
  DetailCellsHost()
      : CAppWindow(L"<Window size=\"400,700\"><VerticalLayout><HumanVideoWnd name=\"human\" height=\"160\"/>"
                   L"<HumanVideoWnd name=\"human1\" height=\"100\"/><HumanVideoWnd name=\"human2\" height=\"100\"/>"
                   L"<BlackVideoWnd name=\"black\" height=\"160\"/><Control/></VerticalLayout></Window>",
                   255, false) {}
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override {
    if (className && std::wcscmp(className, L"HumanVideoWnd") == 0) return new CHumanWndUI();
    if (className && std::wcscmp(className, L"BlackVideoWnd") == 0) return new CBlackWndUI();
    return nullptr;
  }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"DetailCellsHost"; }
};

class FrontdeskDetailCellsTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    GetAppContext()->hHumanAlarmDetailDlg = detail_.hwnd();
    ASSERT_TRUE(host_.Create(nullptr, L"cells", WS_POPUP, 0));
    host_.ShowWindow(true);
    vexwin32::headless::PumpUntilIdle();
    human_ = dynamic_cast<CHumanWndUI*>(host_.FindControl(L"human"));
    black_ = dynamic_cast<CBlackWndUI*>(host_.FindControl(L"black"));
    ASSERT_TRUE(human_ && black_);
    humanScale_.SetDeviceSn(kCellSerial);
    humanScale_.SetAlarmTime(kCellAlarm);
    // linkedScale is a plain pointer to a fixture member; TearDown destroys the window while the
    // scales still exist.
    human_->linkedScale = &humanScale_;
    blackScale_.SetDeviceSn(kCellSerial);
    black_->linkedScale = &blackScale_;
  }
  void TearDown() override {
    GetAppContext()->hHumanAlarmDetailDlg = nullptr;
    DestroyWindow(host_.GetHWND());
    FrontdeskUiTest::TearDown();
  }
  void Answer(HWND cell, UINT msg, bool found, const wchar_t* serial = kCellSerialWide) {
    // The serial travels as a raw pointer, which is enough because SendMessageW returns only after
    // the cell has handled it.
    SendMessageW(cell, msg, found ? 1 : 0, reinterpret_cast<LPARAM>(serial));
    vexwin32::headless::PumpUntilIdle();
  }
  int PlayRequests() const {
    int count = 0;
    for (const auto& r : detail_.received()) count += r.msg == WM_UI_PLAY_REQUEST ? 1 : 0;
    return count;
  }

  RecordingTarget detail_;
  DetailCellsHost host_;
  CHumanWndUI* human_ = nullptr;
  CBlackWndUI* black_ = nullptr;
  CHumanScaleUI humanScale_;
  CBlackScaleUI blackScale_;
};

struct HumanListCase {
  const char* what;
  bool cloudCovers, deviceCovers;
  int requests;
};

TEST_F(FrontdeskDetailCellsTest, TheFirstListCoveringTheAlarmStartsPlaybackOnce) {
  const HumanListCase cases[] = {
      {"cloud misses, device covers: on the second answer", false, true, 1},
      {"cloud covers: on the first answer only", true, true, 1},
      {"neither covers", false, false, 0},
  };
  const wchar_t* const names[] = {L"human", L"human1", L"human2"};
  CHumanScaleUI scales[3];
  for (int i = 0; i < 3; ++i) {
    const HumanListCase& c = cases[i];
    SCOPED_TRACE(c.what);
    auto* cell = dynamic_cast<CHumanWndUI*>(host_.FindControl(names[i]));
    ASSERT_NE(cell, nullptr);
    CHumanScaleUI& scale = scales[i];
    scale.SetDeviceSn(kCellSerial);
    scale.SetAlarmTime(kCellAlarm);
    cell->linkedScale = &scale;
    RecordSegmentInfo& spans = hub().qzsdk().recordSegments[kCellSerial];
    // A covering cloud span runs from 1699955940 to 1699956060 around the alarm at 1699956000; the
    // other, 1 to 2, ends long before it. The answers below all say found, so only the spans
    // decide whether playback starts.
    spans.cloudSpans = {c.cloudCovers ? TimeSegment{kCellAlarm - 60, kCellAlarm + 60} : TimeSegment{1, 2}};
    spans.deviceSpans = {c.deviceCovers ? TimeSegment{kCellAlarm - 600, kCellAlarm + 600} : TimeSegment{3, 4}};
    // Makes PlayRequests count for this case only.
    detail_.Clear();
    Answer(cell->GetHWND(), WM_UI_CLOUD_RECORD_LIST, true);
    EXPECT_EQ(scale.GetCloudState(), 1);
    Answer(cell->GetHWND(), WM_UI_RECORD_LIST, true);
    EXPECT_EQ(scale.GetDeviceState(), 1);
    EXPECT_EQ(cell->ListsAwaited(), 0);
    EXPECT_EQ(PlayRequests(), c.requests);
    Answer(cell->GetHWND(), WM_UI_RECORD_LIST, true);
    EXPECT_EQ(PlayRequests(), c.requests) << "no third answer is watched";
    // The scales are locals and die with the test, while the cells live on until TearDown, so the
    // link must be cut here.
    cell->linkedScale = nullptr;
  }
}

TEST_F(FrontdeskDetailCellsTest, BlacklistAnswersSetTheirListStateAndOtherDevicesAreIgnored) {
  Answer(black_->GetHWND(), WM_UI_CLOUD_RECORD_LIST, false);
  Answer(black_->GetHWND(), WM_UI_RECORD_LIST, true);
  EXPECT_EQ(blackScale_.GetCloudState(), -2);
  EXPECT_EQ(blackScale_.GetDeviceState(), 1);
  // Not found is the telling flag here: if the serial were not compared, the state would fall from
  // 1 to -2.
  Answer(black_->GetHWND(), WM_UI_RECORD_LIST, false, L"OTHERDEV");
  EXPECT_EQ(blackScale_.GetDeviceState(), 1) << "another device's answer";
  Answer(human_->GetHWND(), WM_UI_RECORD_LIST, false);
  EXPECT_EQ(humanScale_.GetDeviceState(), -2);
  // A not-found answer still counts as one of the two awaited, so one remains.
  EXPECT_EQ(human_->ListsAwaited(), 1);
}

TEST_F(FrontdeskDetailCellsTest, TheRealTimeButtonShowsOverAPlaybackOnly) {
  PlayWndInfo& record = hub().qzsdk().playStates[human_->GetHWND()];
  record.hWnd = VexHandleValue(human_->GetHWND());
  record.emState = em_RVC;
  SendMessageW(human_->GetHWND(), WM_MOUSEMOVE, 0, 0);
  EXPECT_FALSE(human_->RealTimeButtonShown()) << "live video";
  // The reference reaches the fake's own entry, so the same mouse move now meets a playback.
  record.emState = em_Playback;
  SendMessageW(human_->GetHWND(), WM_MOUSEMOVE, 0, 0);
  EXPECT_TRUE(human_->RealTimeButtonShown());
  ui().Watch(host_.GetPaintManager());
  DirectUICore::CControlUI* button = human_->FindWindowControl(L"btnRtVideo");
  ASSERT_NE(button, nullptr);
  // The button has only just been shown, so layout runs before its rectangle is read for the
  // click.
  human_->GetWindowManager().UpdateLayout();
  const RECT rc = button->GetPos();
  ASSERT_TRUE(ui().ClickAt(human_->GetWindowManager(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}));
  EXPECT_TRUE(ui().SawNotify("rtVideo", "human"));
  SetCursorPos(3000, 3000);
  SendMessageW(human_->GetHWND(), WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(human_->RealTimeButtonShown());
}

}  // namespace
