// The pop-up tip of pushed alarms and messages on the fake business layer:
// each sub-kind's texts and link, the inspection text's shortening, the
// slide on the manual clock, a second message while shown, and where each
// link leads (always for the message shown).
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <string>

#include "alarms/human_alarms/human_alarm_tip_dlg.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "ui/html_escape.h"
#include "ui/lang_text.h"

namespace {

// Builds a record with push kind 2, the kind ShowsPushed accepts, and keeps the human-alarm
// category for each sub-kind, so cases differ in sub_type, key and relation_id alone. The fixed
// store 301, time, text and names are what the expectations below are written against.
SdkMsgInfo TipMessage(int subKind, int key, int alarmId = 0) {
  SdkMsgInfo message{};
  message.local_id = key;
  message.category = MSG_CATEGORY_HUMAN_ALARM;
  message.push_kind = 2;
  message.sub_type = subKind;
  message.relation_id = alarmId;
  message.store_id = 301;
  vexbase::CopyToField("2024-03-15 10:20:30", message.time, sizeof(message.time));
  vexbase::CopyToField("Till <b>left</b> open", message.text, sizeof(message.text));
  vexbase::CopyToField("Harbour Store", message.group_name, sizeof(message.group_name));
  vexbase::CopyToField("Back door", message.alias, sizeof(message.alias));
  return message;
}

// The tip is one shared instance: SetUp fetches it and TearDown destroys it, so that texts, link
// and slide state of one test do not reach the next. Tests drive it through ShowMsg and the mouse,
// and see the results in its controls, in main_ and in the fake layer's call list.
class FrontdeskHumanAlarmTipTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // The recording window takes the main window's place, so what a link sends there can be read
    // back through ToMain.
    GetAppContext()->hMainWnd = main_.hwnd();
    tip_ = CHumanAlarmTipDlg::GetInstance();
    ASSERT_NE(tip_, nullptr);
  }
  void TearDown() override {
    // The tip goes first, while the main window handle and the base fixture's fake layer are still
    // in place.
    CHumanAlarmTipDlg::DestroyInstance();
    GetAppContext()->hMainWnd = nullptr;
    FrontdeskUiTest::TearDown();
  }
  std::wstring Text(const wchar_t* name) { return tip_->FindControl(name)->GetText(); }
  // A click on the tip's link where its text is drawn.
  void FollowLink() {
    // A failed ASSERT leaves just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    ASSERT_TRUE(ClickDrawnText(tip_->FindControl(L"LbMsgContentEnd")));
    // Lets messages queued by the click be handled before the caller looks at main_ or the tip's
    // visibility.
    ui().Pump();
  }
  // In screen coordinates, so it can be compared directly with RestingPlace and the screen height.
  int Top() {
    RECT rc{};
    ::GetWindowRect(tip_->GetHWND(), &rc);
    return rc.top;
  }
  // The main window's UI messages of one id, as (wParam, lParam).
  std::vector<std::pair<WPARAM, LPARAM>> ToMain(UINT msg) {
    std::vector<std::pair<WPARAM, LPARAM>> out;
    // Nothing here clears the recording, so the sizes a test checks add up over its steps.
    for (const auto& r : main_.received()) {
      if (r.msg == msg) out.emplace_back(r.wParam, r.lParam);
    }
    return out;
  }

  RecordingTarget main_;
  CHumanAlarmTipDlg* tip_ = nullptr;
};

TEST(FrontdeskHumanAlarmTipText, LongInspectionTextsAreCutAtALateComma) {
  // Both 1200-byte texts are long enough to be cut and differ only in the comma's place: 80 + 1 +
  // 1119 here, 150 + 1 + 1049 below.
  const std::string early = std::string(80, 'a') + "," + std::string(1119, 'b');
  EXPECT_EQ(CHumanAlarmTipDlg::ShortInspectionText(early).size(), 1200u) << "comma at 80: whole";
  const std::string late = std::string(150, 'a') + "," + std::string(1049, 'b');
  // The cut falls before the comma at index 150, and the three dots replace it and the rest.
  EXPECT_EQ(CHumanAlarmTipDlg::ShortInspectionText(late), std::wstring(150, L'a') + L"...");
  // The comma stands at 150 again, but 150 + 1 + 800 makes 951 bytes, so here it is the length
  // that keeps the text whole.
  const std::string shorter = std::string(150, 'a') + "," + std::string(800, 'b');
  EXPECT_EQ(CHumanAlarmTipDlg::ShortInspectionText(shorter).size(), 951u) << "under 1005 bytes: whole";
}

TEST(FrontdeskHumanAlarmTipText, OnlyPushedMessagesOfTheTipsKindsPopUp) {
  // The first argument is the push kind and the second the sub-kind. Both have to fit: 21 fails
  // with push kind 0, and 23 fails with push kind 2.
  EXPECT_TRUE(CHumanAlarmTipDlg::ShowsPushed(2, 21));
  EXPECT_TRUE(CHumanAlarmTipDlg::ShowsPushed(2, 58));
  EXPECT_FALSE(CHumanAlarmTipDlg::ShowsPushed(0, 21)) << "pulled";
  EXPECT_FALSE(CHumanAlarmTipDlg::ShowsPushed(2, 23)) << "a blacklist arrival has its own tip";
}

TEST_F(FrontdeskHumanAlarmTipTest, EachSubKindShowsItsTitleLineLinkAndTime) {
  SdkStoreInfo store{};
  // Matches the store_id TipMessage sets. The name equals the message's group name, so the lines
  // below do not tell which of the two was used.
  store.nStoreId = 301;
  vexbase::CopyToField("Harbour Store", store.achStoreName, sizeof(store.achStoreName));
  hub().main().stores[301] = store;
  struct Case {
    int subKind, alarmId;
    const char* title;
    std::wstring line;
    const wchar_t* kind;
    uint64_t tag;
    std::wstring time;
  };
  const std::wstring when = L"2024-03-15 10:20:30";
  // The key is 41 in each case, so tag 41 means the link carries the record key. Sub-kind 21
  // carries the alarm id 7001 instead, 22 keeps 41 although its relation id is 9, and 20 carries
  // 0.
  const Case cases[] = {
      {21, 7001, "STRING_MSG_HUMAN_ALARM_MRG", L"Harbour Store-Back door", L"humanmsg", 7001, when},
      {8, 0, "STRING_MSG_DETACHMENT_MRG", L"Till <b>left</b> open", L"detachmsg", 41, when},
      {0, 0, "STRING_MSG_EVENT_MRG", L"Till <b>left</b> open", L"eventmsg", 41, L""},
      {1, 0, "STRING_MSG_EVENT_MRG", L"event Harbour Store change", L"eventmsg", 41, L""},
      {17, 0, "STRING_MSG_EVENT_MRG", LangText("STRING_EVENT_EXPIRED"), L"eventmsg", 41, L""},
      {20, 0, "STRING_EXAM_MSG_MTG_EX", L"Till <b>left</b> open", L"exammsg", 0, L""},
      {22, 9, "STRING_EXAM_REPORT_MGP", L"exam store(Harbour Store),", L"exammsg", 41, when},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subKind);
    // The tip is reused from case to case, so without this a case that expects no time could read
    // the one left by the case before.
    tip_->FindControl(L"lbHumanAlarmTime")->SetText(L"");
    tip_->ShowMsg(TipMessage(c.subKind, 41, c.alarmId));
    EXPECT_EQ(Text(L"lbTitle"), LangText(c.title));
    EXPECT_EQ(Text(L"LbMsgContentPre"), c.line);
    EXPECT_EQ(tip_->FindControl(L"LbMsgContentPre")->GetToolTip(), c.line);
    EXPECT_EQ(tip_->LinkKind(), c.kind);
    EXPECT_EQ(tip_->LinkTag(), c.tag);
    EXPECT_EQ(Text(L"lbHumanAlarmTime"), c.time);
    EXPECT_FALSE(tip_->FindControl(L"LbMsgContentEnd2")->IsVisible());
  }
  // Follows the sub-kind 22 case, which left an exammsg link behind, so the empty kind checked
  // below shows that the link is reset.
  tip_->ShowMsg(TipMessage(50, 42));
  EXPECT_EQ(Text(L"lbTitle"), LangText("STRING_SPOT_INSPECTION_MSG"));
  EXPECT_FALSE(tip_->FindControl(L"LbMsgContentPre")->IsVisible());
  // With the first line hidden, the text sits in the link control, which takes markup; the tooltip
  // takes the plain text.
  EXPECT_EQ(Text(L"LbMsgContentEnd"), EscapeHtmlText(L"Till <b>left</b> open")) << "service text escaped in markup";
  EXPECT_NE(Text(L"LbMsgContentEnd"), L"Till <b>left</b> open");
  EXPECT_EQ(tip_->FindControl(L"LbMsgContentEnd")->GetToolTip(), L"Till <b>left</b> open");
  EXPECT_EQ(tip_->LinkKind(), L"") << "links to nothing, not to the message before";
}

TEST_F(FrontdeskHumanAlarmTipTest, TheTipSlidesUpOnTheClockAndASecondAlarmOnlyChangesItsTexts) {
  ASSERT_FALSE(::IsWindowVisible(tip_->GetHWND()));
  tip_->ShowMsg(TipMessage(21, 1, 7001));
  ASSERT_TRUE(::IsWindowVisible(tip_->GetHWND()));
  const POINT rest = tip_->RestingPlace();
  const int screenBottom = ::GetSystemMetrics(SM_CYSCREEN);
  EXPECT_EQ(Top(), screenBottom) << "starts below the screen";
  EXPECT_TRUE(tip_->Sliding());
  ui().Advance(50);
  EXPECT_EQ(Top(), screenBottom - 10);
  // Rounds up so that a shorter last step counts too: a distance of 195 pixels gives (195 + 9) /
  // 10 = 20 steps, the last one of 5 pixels, and the tip has to stop exactly at rest.y.
  const int steps = (screenBottom - rest.y + 9) / 10;
  // Starts at 1 because the first step was taken above.
  for (int i = 1; i < steps; ++i) ui().Advance(50);
  EXPECT_EQ(Top(), rest.y);
  EXPECT_FALSE(tip_->Sliding());
  RECT rc{};
  ::GetWindowRect(tip_->GetHWND(), &rc);
  EXPECT_EQ(rc.left, rest.x);
  EXPECT_EQ(rc.right, ::GetSystemMetrics(SM_CXSCREEN) - 2) << "two pixels from the right edge";
  // Three advances of one second give three held ticks, counted from the end of the slide.
  for (int i = 0; i < 3; ++i) ui().Advance(1000);
  EXPECT_EQ(tip_->HeldTicks(), 3);
  EXPECT_TRUE(::IsWindowVisible(tip_->GetHWND())) << "it does not hide by itself";

  tip_->ShowMsg(TipMessage(21, 2, 7002));
  EXPECT_EQ(tip_->LinkTag(), 7002u);
  EXPECT_FALSE(tip_->Sliding());
  // A slide started again would have put the top back at the screen's bottom.
  EXPECT_EQ(Top(), rest.y) << "not moved";
  ASSERT_TRUE(ui().Click(L"BtnClose"));
  EXPECT_FALSE(::IsWindowVisible(tip_->GetHWND()));
  EXPECT_EQ(CHumanAlarmTipDlg::GetInstance(), tip_) << "hidden, kept for the next message";
}

TEST_F(FrontdeskHumanAlarmTipTest, EachLinkLeadsToItsPageAndHidesTheTip) {
  // Compares the recorded call as a whole string and counts from the start of the test.
  auto count = [this](const std::string& call) {
    const auto& calls = hub().Calls();
    return std::count(calls.begin(), calls.end(), call);
  };
  tip_->ShowMsg(TipMessage(21, 1, 7001));
  ASSERT_NO_FATAL_FAILURE(FollowLink());
  EXPECT_FALSE(::IsWindowVisible(tip_->GetHWND()));
  EXPECT_EQ(count("HubletMain.GetHumanAlarmInfo"), 1) << "the alarm's detail is asked";

  tip_->ShowMsg(TipMessage(8, 51));
  ASSERT_NO_FATAL_FAILURE(FollowLink());
  ASSERT_EQ(ToMain(WM_UI_OPEN_HUMAN_ALARM).size(), 1u);
  // The record key; this message has relation id 0.
  EXPECT_EQ(ToMain(WM_UI_OPEN_HUMAN_ALARM).front().first, 51u);

  tip_->ShowMsg(TipMessage(20, 52));
  ASSERT_NO_FATAL_FAILURE(FollowLink());
  ASSERT_EQ(ToMain(WM_UI_OPEN_APP).size(), 1u);
  EXPECT_EQ(ToMain(WM_UI_OPEN_APP).front().first, 13u) << "the overdue inspections";

  // Grants the rights the event link asks for. The missingRights entry set further down wins over
  // this answer.
  hub().Script("HubletLogin.HasRight", 1);
  tip_->ShowMsg(TipMessage(0, 53));
  ASSERT_NO_FATAL_FAILURE(FollowLink());
  // The inspection link above already accounts for one of the two.
  ASSERT_EQ(ToMain(WM_UI_OPEN_APP).size(), 2u);
  EXPECT_EQ(ToMain(WM_UI_OPEN_APP).back().first, 1u) << "the event page";
  hub().login().missingRights = {30};
  tip_->ShowMsg(TipMessage(0, 54));
  ASSERT_NO_FATAL_FAILURE(FollowLink());
  EXPECT_FALSE(::IsWindowVisible(tip_->GetHWND()));
  EXPECT_EQ(ToMain(WM_UI_OPEN_APP).size(), 2u) << "without right 30 nothing opens";

  // The alarm is shown first so that a link left over from it would be noticed: the detail count
  // has to stay at 1, from the first link of this test.
  tip_->ShowMsg(TipMessage(21, 3, 7003));
  tip_->ShowMsg(TipMessage(58, 55));
  ASSERT_NO_FATAL_FAILURE(FollowLink());
  EXPECT_EQ(count("HubletMain.GetHumanAlarmInfo"), 1) << "a spot inspection never follows the alarm before it";
}

}  // namespace
