// The blacklist arrival tip on the fake business layer: a second arrival
// replaces the first and its button opens the second, the registered
// picture's answer of another user is ignored, and the pushed message
// reaches the tip through the relay; the explanation closes with 2.
#include <apigate/face_list_api.h>
#include <hublet/wm_hub_ids.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "recognition/faces/black_msg_tip_dlg.h"
#include "recognition/faces/black_tip_dlg.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"

namespace {

// Builds a pushed blacklist message whose `key` serves as local id and, as "bl-<key>", as message
// id. The user id is copied as raw bytes to its offset in the category area, where the tip reads
// it to recognise the answer for its own user.
SdkMsgInfo BlackArrival(int key, int userId, const char* store) {
  SdkMsgInfo message{};
  message.local_id = key;
  message.category = MSG_CATEGORY_BLACK_LIST;
  message.push_kind = 2;
  message.sub_type = 23;
  vexbase::CopyToField("bl-" + std::to_string(key), message.message_id, sizeof(message.message_id));
  vexbase::CopyToField("2024-03-15 11:00:00", message.time, sizeof(message.time));
  vexbase::CopyToField(store, message.group_name, sizeof(message.group_name));
  vexbase::CopyToField("Door cam", message.alias, sizeof(message.alias));
  std::memcpy(message.category_area + kMsgAreaUserId, &userId, sizeof(userId));
  return message;
}

// Puts a recording window in place of the main window, so a test can read what the tip sends
// there.
class FrontdeskBlackTipsTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    GetAppContext()->hMainWnd = main_.hwnd();
  }
  void TearDown() override {
    // The tip is one shared instance, so it is destroyed after each test; otherwise the next would
    // start with this one's message.
    CBlackMsgTipDlg::DestroyInstance();
    GetAppContext()->hMainWnd = nullptr;
    FrontdeskUiTest::TearDown();
  }
  // Collects the wParam of each open request in order of arrival; the tip puts the message's local
  // id there.
  std::vector<WPARAM> FaceOpens() {
    std::vector<WPARAM> out;
    for (const auto& r : main_.received()) {
      if (r.msg == WM_UI_FACE_OPEN) out.push_back(r.wParam);
    }
    return out;
  }
  RecordingTarget main_;
};

TEST_F(FrontdeskBlackTipsTest, ASecondArrivalReplacesTheFirstAndItsButtonOpensTheSecond) {
  CBlackMsgTipDlg* tip = CBlackMsgTipDlg::GetInstance(nullptr);
  ASSERT_NE(tip, nullptr);
  tip->ShowBlackMsg(BlackArrival(11, 501, "Harbour Store"));
  tip->ShowBlackMsg(BlackArrival(12, 502, "North Store"));
  EXPECT_TRUE(::IsWindowVisible(tip->GetHWND()));
  EXPECT_EQ(ui().Text(L"LbMsgStoreInfo"), L"North Store");
  EXPECT_EQ(tip->FindControl(L"LbMsgDeviceInfo")->GetToolTip(), L"Door cam");
  EXPECT_EQ(ui().Text(L"LbMsgTimeInfo"), L"2024-03-15 11:00:00");
  ASSERT_TRUE(ui().Click(L"BtnLookInfo"));
  EXPECT_FALSE(::IsWindowVisible(tip->GetHWND()));
  // Comparing the whole list proves two things: arrival 12 was opened, and arrival 11 was not
  // opened as well.
  EXPECT_EQ(FaceOpens(), std::vector<WPARAM>{12});
  EXPECT_EQ(CBlackMsgTipDlg::GetInstance(nullptr), tip) << "one tip";
}

// Lets an answer arrive late: user 601 is asked for, a second arrival for 602 takes over the tip,
// and only then does the answer for 601 come in.
TEST_F(FrontdeskBlackTipsTest, TheRegisteredPictureOfAnotherUserIsIgnored) {
  CBlackMsgTipDlg* tip = CBlackMsgTipDlg::GetInstance(nullptr);
  ASSERT_NE(tip, nullptr);
  tip->ShowBlackMsg(BlackArrival(21, 601, "Harbour Store"));
  ASSERT_TRUE(ui().Click(L"BtnBlackPic"));
  const auto& calls = hub().Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "HubletMain.HaveFaceUser"), 1);
  EXPECT_FALSE(ui().Enabled(L"BtnBlackPic")) << "waiting for the answer";
  tip->ShowBlackMsg(BlackArrival(22, 602, "North Store"));
  ASSERT_TRUE(ui().Click(L"BtnBlackPic"));
  SdkFaceUserInfo stale{};
  vexbase::CopyToField("601", stale.user_id, sizeof(stale.user_id));
  vexbase::CopyToField("http://pictures.invalid/601.jpg", stale.imgurl, sizeof(stale.imgurl));
  ::SendMessageW(tip->GetHWND(), WM_UI_FACE_USER, 0, reinterpret_cast<LPARAM>(&stale));
  EXPECT_EQ(tip->FindControl(L"BtnBlackPic")->GetToolTip(), LangText("STRING_BLACK_SAVE_PIC_FL")) << "another user's";
  // The foreign answer changes no picture but still ends the wait, so the button can be used
  // again.
  EXPECT_TRUE(ui().Enabled(L"BtnBlackPic"));

  ASSERT_TRUE(ui().Click(L"BtnBlackPic"));  // back to the arrival picture
  // Selects the registered picture anew, this time to be met by the answer for 602.
  ASSERT_TRUE(ui().Click(L"BtnBlackPic"));
  SdkFaceUserInfo own{};
  vexbase::CopyToField("602", own.user_id, sizeof(own.user_id));
  vexbase::CopyToField("http://pictures.invalid/602.jpg", own.imgurl, sizeof(own.imgurl));
  ::SendMessageW(tip->GetHWND(), WM_UI_FACE_USER, 0, reinterpret_cast<LPARAM>(&own));
  EXPECT_EQ(tip->FindControl(L"BtnBlackPic")->GetToolTip(), LangText("STRING_BLACK_ARRIVE_PIC_FL"));
}

// No tip is created by the test before the push; the relay has to bring it up during the pump.
TEST_F(FrontdeskBlackTipsTest, APushedArrivalReachesTheTipThroughTheRelay) {
  const SdkMsgInfo arrival = BlackArrival(31, 701, "Harbour Store");
  hub().EmitRecords(WM_HUB_SERVER_MSG_PUSH, &arrival, sizeof(arrival), nullptr, 0);
  ui().Pump();
  CBlackMsgTipDlg* tip = CBlackMsgTipDlg::GetInstance(nullptr);
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(::IsWindowVisible(tip->GetHWND()));
  // The local id shows that the tip holds the pushed message itself.
  EXPECT_EQ(tip->Message().local_id, 31);
}

TEST_F(FrontdeskBlackTipsTest, TheExplanationClosesWithTwo) {
  auto* explanation = new CBlackTipDlg();  // deletes itself with its window
  ASSERT_TRUE(explanation->Create(nullptr, L"tip", WS_POPUP, 0));
  // The click is arranged before the modal run, because ShowModal does not return until the window
  // closes.
  ui().AnswerModalByClick(L"BtnClose");
  EXPECT_EQ(explanation->ShowModal(), 2u);
}

}  // namespace
