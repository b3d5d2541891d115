// End to end: a human alarm opened through the page's detail seam over
// hublet's player module, apigate and the media stack against the
// simulator's demonstration world and its device chain. The dialog asks
// the device token, the token answer asks the record lists, the cloud list
// that covers the alarm makes the cell ask for playback, and the camera's
// recording plays in the dialog's cell from 15 seconds before the alarm.
#include <apigate/sdk_records.h>
#include <hublet/hublet.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <memory>
#include <string>

#include "alarms/human_alarms/human_alarm_detail_dlg.h"
#include "alarms/human_alarms/human_alarm_detail_show.h"
#include "alarms/human_alarms/human_alarm_page.h"
#include "alarms/human_alarms/human_alarm_tip_dlg.h"
#include "alarms/human_alarms/human_scale_ui.h"
#include "alarms/human_alarms/human_wnd_ui.h"
#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "testkit/real_time_pump.h"
#include "tests/e2e_texts.h"
#include "tests/hosted_page_fixture.h"
#include "tests/video_world_fixture.h"

namespace {

// Upper limit in real milliseconds for each single wait, not for a whole test.
constexpr int kDetailE2eWaitMs = 20000;

// Starts the simulator's demo world for each test and signs in from the test body. Nothing runs on
// a manual clock here, so what arrives from the network is awaited by pumping messages until a
// condition holds.
class FrontdeskHumanAlarmDetailE2eTest : public HostedPageTest<CHumanAlarm_AppPage, VideoWorldTest> {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartWorld(cloudsim::testing::WorldFile("demo"))); }
  void TearDown() override {
    // Goes first and is sent, not posted, so the dialog has handled its close before the players
    // are stopped and the base fixture takes the world down. A test that failed halfway may still
    // have the dialog open.
    if (CHumanAlarmDetailDlg* open = CHumanAlarmDetailDlg::Open()) ::SendMessageW(open->GetHWND(), WM_CLOSE, 0, 0);
    if (HubletQzSdk* player = GetQzSdkPtr()) player->StopAllPlayer(0);
    CHumanAlarmTipDlg::DestroyInstance();
    HostedPageTest::TearDown();
  }
};

// Builds the alarm by hand from the ids of an online device, opens it, and then only waits: the
// step from the record list to the playback must come from the dialog itself. The start time read
// back from the player proves the 15 seconds.
TEST_F(FrontdeskHumanAlarmDetailE2eTest, AnAlarmOpenedFromThePagePlaysItsCameraFromFifteenSecondsBefore) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  const cloudsim::Device* device = nullptr;
  SdkChannelInfo channel{};
  ASSERT_NO_FATAL_FAILURE(FindOnlineWorldChannel(&device, &channel));
  const std::string key = channel.achSerial;

  // The world's cloud recording holds the last minutes (the playback
  // cell's test plays five minutes back).
  const int64_t now = vexbase::Clock().WallTimeMs() / 1000;
  // The dialog starts 15 s before the alarm, so 285 s back makes the playback begin exactly 300 s
  // back, inside the stretch the world has recorded.
  const int64_t alarmTime = now - 285;

  SdkHumanAlarmInfo alarm{};
  alarm.id = 77001;
  alarm.store_id = static_cast<int32_t>(device->storeId);
  alarm.device_auto_id = static_cast<int32_t>(device->autoId);
  alarm.channel_id = device->channels.front().channelId;
  // The alarm carries its time as local text, so the seconds are written in local time and the
  // dialog has to arrive at the same second again.
  vexbase::CopyToField(E2eLocalTimeText(alarmTime), alarm.alarm_time, sizeof(alarm.alarm_time));
  ASSERT_TRUE(human_alarm::ShowDetail(nullptr, alarm));
  CHumanAlarmDetailDlg* dialog = CHumanAlarmDetailDlg::Open();
  ASSERT_NE(dialog, nullptr);
  // Kept as a plain handle because it is still needed to look up the player's state after the
  // dialog has closed.
  const HWND cell = dialog->VideoCell()->GetHWND();
  // The store, device and channel ids alone must have led the dialog to the right camera.
  EXPECT_EQ(dialog->Timeline()->GetDeviceSn(), key);

  PlayWndInfo record{};
  ASSERT_TRUE(PumpUntilPlayingBack(cell, &record, kDetailE2eWaitMs))
      << "the alarm's recording plays in the dialog; cloud list state " << dialog->Timeline()->GetCloudState()
      << ", device list state " << dialog->Timeline()->GetDeviceState();
  EXPECT_EQ(record.llPlayTime, alarmTime - 15);
  EXPECT_EQ(vexbase::FieldText(record.achDeviceSn), key);
  EXPECT_NE(dialog->Timeline()->GetCloudState(), playback::CReplayScaleUI::kUnknown) << "the list reached the timeline";

  // Closing stops the dialog's player.
  ::SendMessageW(dialog->GetHWND(), WM_CLOSE, 0, 0);
  EXPECT_EQ(CHumanAlarmDetailDlg::Open(), nullptr);
  // The player may stop some time after the window has closed, so the state is polled instead of
  // read once. Each turn starts from an empty record, so nothing is left over from the turn
  // before.
  EXPECT_TRUE(PumpUntilRealTime(
      [&] {
        PlayWndInfo after{};
        GetQzSdkPtr()->GetHwndPlayState(cell, &after);
        return after.emState == em_NoPlay;
      },
      kDetailE2eWaitMs))
      << "the player of the closed dialog stopped";
}

// Follows the longer way: push message, tip window, click on its link, request for the alarm's
// information, detail dialog, playback. The push and the simulator's alarm list must carry the
// same id, 88001, or the information asked for could not be found.
TEST_F(FrontdeskHumanAlarmDetailE2eTest, APushedAlarmsTipLinkOpensTheDetailWhichPlaysFromFifteenSecondsBefore) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  const cloudsim::Device* device = OnlineWorldDevice();
  ASSERT_NE(device, nullptr);
  const int64_t alarmTime = vexbase::Clock().WallTimeMs() / 1000 - 285;
  cloudsim::HumanAlarm alarm;
  alarm.id = 88001;
  alarm.storeId = device->storeId;
  alarm.deviceAutoId = device->autoId;
  alarm.channelId = device->channels.front().channelId;
  alarm.deviceId = device->serial;
  alarm.alarmTime = E2eLocalTimeText(alarmTime);
  // Done before the push, so that the alarm is already in the world when the client asks for it.
  sim_->EditWorld([&](cloudsim::World& world) { world.humanAlarms.alarms.insert(world.humanAlarms.alarms.begin(), alarm); });

  // The human-alarm page takes the main window's answers for the test.
  DirectUICore::CContainerUI* holder = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenHostWindow(L"PageHolder", &holder));
  page_ = OpenHumanAlarmPage(holder, host_);
  ASSERT_NE(page_, nullptr);
  // Needed before the push, because the answer with the alarm's information has to reach the page
  // for the detail to open.
  TakeTheMainWindowsAnswers();

  const std::string pushed = R"({"type":2,"sub_type":21,"widget_id":2,"relation":{"id":88001,"store_id":)" +
                             std::to_string(device->storeId) + R"(,"alias":"Back door","alarm_time":")" +
                             E2eLocalTimeText(alarmTime) + R"("}})";
  // Push is repeated until it reports a receiver, which also waits for the client's connection.
  // The first success ends the loop, so the message is delivered once.
  ASSERT_TRUE(PumpUntilRealTime([&] { return sim_->record().server().Push(pushed) > 0; }, kDetailE2eWaitMs))
      << "the client's push connection";
  CHumanAlarmTipDlg* tip = nullptr;
  // The tip counts only when it exists, is visible and carries the human-alarm link, since the
  // instance alone may be there before its content.
  ASSERT_TRUE(PumpUntilRealTime(
      [&] {
        tip = CHumanAlarmTipDlg::GetInstance();
        return tip && ::IsWindowVisible(tip->GetHWND()) && tip->LinkKind() == L"humanmsg";
      },
      kDetailE2eWaitMs))
      << "the alarm's tip with its link";
  DirectUICore::CControlUI* link = nullptr;
  // The link can be drawn in either of two labels. The right one is the one that is visible and
  // carries the link kind as its user data.
  for (const wchar_t* name : {L"LbMsgContentEnd", L"LbMsgContentEnd2"}) {
    DirectUICore::CControlUI* candidate = tip->FindControl(name);
    if (candidate && candidate->GetUserData() == L"humanmsg" && candidate->IsVisible()) link = candidate;
  }
  ASSERT_NE(link, nullptr);
  ASSERT_TRUE(ClickDrawnText(link)) << "the link clicked where it is drawn";
  CHumanAlarmDetailDlg* dialog = nullptr;
  // The predicate also stores the dialog it finds, so `dialog` is valid once the wait has
  // succeeded.
  ASSERT_TRUE(PumpUntilRealTime([&] { return (dialog = CHumanAlarmDetailDlg::Open()) != nullptr; }, kDetailE2eWaitMs))
      << "the alarm's information opens the detail";
  EXPECT_EQ(dialog->Alarm().id, 88001);
  const HWND cell = dialog->VideoCell()->GetHWND();
  PlayWndInfo record{};
  ASSERT_TRUE(PumpUntilPlayingBack(cell, &record, kDetailE2eWaitMs))
      << "the alarm's recording plays";
  EXPECT_EQ(record.llPlayTime, alarmTime - 15);
}

}  // namespace
