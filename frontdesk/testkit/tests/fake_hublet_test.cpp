// The fake business layer itself: its delivery and its thread rule.
#include <gtest/gtest-spi.h>
#include <hublet/wm_hub_ids.h>
#include <vexor/win32/headless.h>

#include <thread>

#include "testkit/fake_fixture.h"

namespace {

using FrontdeskFakeHubletTest = FrontdeskUiTest;

// A sent message is in `received()` as soon as `Emit` returns, while a posted one waits in the
// queue until the pump runs. So the count stays at 1 after the three player messages and reaches 4
// only after `PumpUntilIdle`, with the first posted one at index 1. The window is a local, so it
// is unhooked from the hub before it goes out of scope.
TEST_F(FrontdeskFakeHubletTest, ThreePlayerNotificationsArePostedTheRestSent) {
  RecordingTarget window;
  hub().SetNotifyWindow(0, window.hwnd());
  hub().Emit(WM_HUB_LOGIN_SUCCESS, 1, 2);
  ASSERT_EQ(window.received().size(), 1u);
  for (UINT posted : {WM_HUB_PLAY_STARTED, WM_HUB_PLAYER_LOADING, WM_HUB_PLAYER_LOADING2}) hub().Emit(posted, 3, 4);
  EXPECT_EQ(window.received().size(), 1u) << "posted, not sent";
  vexwin32::headless::PumpUntilIdle();
  ASSERT_EQ(window.received().size(), 4u);
  EXPECT_EQ(window.received()[1].msg, static_cast<UINT>(WM_HUB_PLAY_STARTED));
  EXPECT_EQ(window.received()[1].wParam, 3u);
  hub().SetNotifyWindow(0, nullptr);
  EXPECT_EQ(hub().Emit(WM_HUB_LOGIN_SUCCESS), 0) << "nothing is delivered without a window";
}

// Only template 7 is listed, so the request for 8 from window 41 adds no message and the single
// answer carries 42. Both message parameters are pointers that are read after the pump, so what
// they point to must outlive the asking call.
TEST_F(FrontdeskFakeHubletTest, ListedTemplateDetailsArePostedAfterTheAskingCallWithTheAskingWindow) {
  RecordingTarget window;
  hub().SetNotifyWindow(0, window.hwnd());
  SdkExamTemplateDetail details;
  details.stHead.nTemplateId = 7;
  hub().qzsdk().templateDetails[7] = details;
  hub().qzsdk().GetExamTemplateDetails(8, 0, 0, 41);
  hub().qzsdk().GetExamTemplateDetails(7, 0, 0, 42);
  EXPECT_TRUE(window.received().empty()) << "posted, not sent during the call";
  vexwin32::headless::PumpUntilIdle();
  ASSERT_EQ(window.received().size(), 1u) << "an unlisted template gets no answer";
  const auto& answer = window.received()[0];
  EXPECT_EQ(answer.msg, static_cast<UINT>(WM_HUB_EXAM_TEMPLATE_DETAILS_RSP));
  const auto* result = reinterpret_cast<const SdkResult*>(answer.wParam);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->nCode, 0);
  EXPECT_EQ(result->nExtra, 42) << "the asking window";
  EXPECT_EQ(reinterpret_cast<const SdkExamTemplateDetail*>(answer.lParam)->stHead.nTemplateId, 7);
  hub().SetNotifyWindow(0, nullptr);
}

// The failure is raised on the second thread, which the plain expect-failure macro would not
// catch. The join sits inside the macro's statement so that the failure arrives while it is still
// collecting.
TEST_F(FrontdeskFakeHubletTest, ACallFromAnotherThreadFailsTheTest) {
  EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(std::thread([] { GetLoginPtr()->IsLogin(); }).join(), "off the GUI thread");
  EXPECT_EQ(hub().OffThreadCalls(), 1);
  GetLoginPtr()->IsLogin();
  EXPECT_TRUE(hub().Called("HubletLogin.IsLogin"));
}

// The scripted call returns its 1, the unscripted one falls back to 0, and both are recorded under
// "Interface.Method" names.
TEST_F(FrontdeskFakeHubletTest, EveryInterfaceOperationIsRecordedAndScripted) {
  hub().Script("HubletDevice.IsDeviceOnlineBySn", 1);
  EXPECT_EQ(GetDevicePtr()->IsDeviceOnlineBySn("sn"), 1);
  EXPECT_EQ(GetConfigPtr()->GetQuitMode(), 0);
  EXPECT_TRUE(hub().Called("HubletDevice.IsDeviceOnlineBySn"));
  EXPECT_TRUE(hub().Called("HubletCfg.GetQuitMode"));
}

}  // namespace
