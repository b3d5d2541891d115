// End to end: the video alarm pop-up over hublet, its player module, the
// media facade and the player, against the simulator's demonstration world
// and its device chain. A play request reaches the first free alarm cell,
// the relay brings the player's states to the pop-up, and the player draws
// into the cell's window.
#include <apigate/sdk_records.h>
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <memory>

#include "base/wm_ui_ids.h"
#include "testkit/real_time_pump.h"
#include "video/cells/alarm_wnd_ui.h"
#include "video/overlays/dlg_video_alarm.h"
#include "video/cells/video_wnd_lists.h"
#include "tests/video_world_fixture.h"

namespace {

class FrontdeskVideoAlarmE2eTest : public VideoWorldTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartWorld(cloudsim::testing::WorldFile("demo"))); }
  void TearDown() override {
    VideoPlayController::GetInstance()->ResetState();
    if (dlg_ && IsWindow(dlg_->GetHWND())) DestroyWindow(dlg_->GetHWND());
    dlg_.reset();
    AlarmWndList::GetInstance()->windows.clear();
    VideoWorldTest::TearDown();
  }

  std::unique_ptr<CDlgVedioAlarm> dlg_;
};

TEST_F(FrontdeskVideoAlarmE2eTest, APlayRequestPlaysInTheFirstFreeAlarmCellAndItsStatesReachThePopup) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));

  dlg_ = std::make_unique<CDlgVedioAlarm>();
  ASSERT_NE(dlg_->Create(nullptr, L"alarm", WS_POPUP, 0, 0, 0, 900, 500), nullptr);
  ShowAndLayOut(*dlg_);
  GetAppContext()->hInterviewAlarmPage = dlg_->GetHWND();
  ASSERT_EQ(AlarmWndList::GetInstance()->windows.size(), 6u);
  const HWND cell = AlarmWndList::GetInstance()->windows.front();

  const cloudsim::Device* device = nullptr;
  SdkChannelInfo channel{};
  ASSERT_NO_FATAL_FAILURE(FindOnlineWorldChannel(&device, &channel));
  const uint32_t before = CentrePixelOf(cell);
  SendMessageW(dlg_->GetHWND(), WM_UI_PLAY_REQUEST, reinterpret_cast<WPARAM>(&channel), 0);
  EXPECT_EQ(dlg_->VisibleCount(), 1);
  ASSERT_TRUE(PumpUntilRealTime([] { return AlarmWndList::GetInstance()->CountPlaying() == 1; }, kWorldWaitMs))
      << "the player module took the first cell";
  EXPECT_EQ(AlarmWndList::GetInstance()->FindIdleWindow(), AlarmWndList::GetInstance()->windows[1]);
  ASSERT_TRUE(PumpUntilRealTime([&] { return dlg_->Cell(0)->GetPlayStateCode() == kCellStreamShown; }, kWorldWaitMs))
      << "the relay brought the loaded state to the pop-up's cell";
  ASSERT_TRUE(PumpUntilRealTime([&] { return CentrePixelOf(cell) != before; }, kWorldWaitMs)) << "the player drew";

  SendMessageW(dlg_->GetHWND(), WM_UI_PLAY_REQUEST, reinterpret_cast<WPARAM>(&channel), 0);
  EXPECT_EQ(dlg_->VisibleCount(), 2) << "a second request lays out two cells";
}

}  // namespace
