// The human-alarm dialogs on the fake business layer: the period overlap
// table and the batch JSON, the batch dialog's save, the result dialog, and the rule dialog's store chain and its re-enabling
// after a failed save, driven through the page's answers.
#include <vexor/langsel/language_table.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/gfx/image_codec.h>
#include <vexor/gfx/picture.h>
#include <vexor/directui/button.h>
#include <vexor/directui/list.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alarms/human_alarms/human_alarm_page.h"
#include "alarms/human_alarms/human_alarm_marked_picture.h"
#include "alarms/human_alarms/human_alarm_periods.h"
#include "alarms/human_alarms/human_alarm_set_dlg.h"
#include "alarms/human_alarms/human_batch_set_dlg.h"
#include "alarms/human_alarms/human_deal_dlgs.h"
#include "alarms/tests/human_rule_pickers.h"
#include "base/stores/monitor_ref_list.h"
#include "base/stores/org_tree_cache.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "testkit/org_node_record.h"
#include "ui/lang_text.h"
#include "ui/pickers/store_manager_dlgs.h"
#include "ui/pickers/store_sel_dlg.h"
#include "ui/pickers/user_sel_dlg.h"

namespace {

// Arguments run start hour, start minute, end hour, end minute. The casts are needed because
// braces refuse to narrow an int to uint8_t, and clock values fit without loss. An end before its
// start means the next day, so (22, 0, 2, 0) is 22:00 to 02:00.
SdkHumanAlarmTime HumanPeriod(int sh, int sm, int eh, int em) {
  return SdkHumanAlarmTime{static_cast<uint8_t>(sh), static_cast<uint8_t>(sm), static_cast<uint8_t>(eh),
                           static_cast<uint8_t>(em)};
}

// The period texts come from the language file, which a test run alone
// has not loaded otherwise.
class FrontdeskHumanAlarmPeriods : public ::testing::Test {
 protected:
  // A fatal failure here makes the framework skip the test body, so a missing language file shows
  // up as one clear error and not as a row of wrong texts. "I18N" is joined to the directory with
  // no separator added.
  void SetUp() override {
    ASSERT_TRUE(langsel::CurrentLanguage().Load(std::string(FRONTDESK_PROGRAM_DIR) + "I18N", "English"));
  }
};

// CheckPeriods answers with two zero-based indexes: row is the period at fault, and earlier is the
// one before it that it meets. Row -1 means no problem. A row with earlier -1 means the period is
// wrong by itself, its start being equal to its end.
TEST_F(FrontdeskHumanAlarmPeriods, OverlapTable) {
  struct Case {
    const char* what;
    std::vector<SdkHumanAlarmTime> periods;
    int row;
    int earlier;
  };
  // Both ends of a period belong to it, so 08:00-12:00 and 12:00-18:00 share the minute 12:00 and
  // the second row is reported. That is why the pair that stays apart across midnight ends at
  // 22:59, one minute before the other starts at 23:00. In the last case 08:30-08:45 lies inside
  // the first period and clears the second, giving row 2 and earlier 0.
  const Case cases[] = {
      {"one period, start equal to end", {HumanPeriod(9, 0, 9, 0)}, 0, -1},
      {"one period", {HumanPeriod(22, 0, 2, 0)}, -1, -1},
      {"shared boundary minute", {HumanPeriod(8, 0, 12, 0), HumanPeriod(12, 0, 18, 0)}, 1, 0},
      {"past midnight", {HumanPeriod(22, 0, 2, 0), HumanPeriod(1, 0, 3, 0)}, 1, 0},
      {"past midnight, apart", {HumanPeriod(23, 0, 1, 0), HumanPeriod(1, 30, 22, 59)}, -1, -1},
      {"apart", {HumanPeriod(8, 0, 12, 0), HumanPeriod(13, 30, 18, 0)}, -1, -1},
      {"a later start equal to end", {HumanPeriod(8, 0, 9, 0), HumanPeriod(10, 0, 10, 0)}, 1, -1},
      {"third meets the first",
       {HumanPeriod(8, 0, 9, 0), HumanPeriod(10, 0, 11, 0), HumanPeriod(8, 30, 8, 45)},
       2,
       0},
  };
  // The checks are EXPECTs with the case's name streamed in, so one wrong case is named and the
  // rest of the table still runs.
  for (const Case& c : cases) {
    const human_alarm::PeriodProblem problem = human_alarm::CheckPeriods(c.periods);
    EXPECT_EQ(problem.row, c.row) << c.what;
    EXPECT_EQ(problem.earlier, c.earlier) << c.what;
  }
  // The check gives row 1 and earlier 0 here, and the sentence quotes the earlier period,
  // 08:00-12:00, not the one at fault.
  const std::vector<SdkHumanAlarmTime> shared{HumanPeriod(8, 0, 12, 0), HumanPeriod(12, 0, 18, 0)};
  EXPECT_EQ(human_alarm::PeriodProblemText(human_alarm::CheckPeriods(shared), shared),
            L"the same with 08:00-12:00 time,please reset.");
  // With earlier at -1 there is no other period to quote, so the text is the fixed one from the
  // language table.
  const std::vector<SdkHumanAlarmTime> same{HumanPeriod(9, 0, 9, 0)};
  EXPECT_EQ(human_alarm::PeriodProblemText(human_alarm::CheckPeriods(same), same), LangText("STRING_STORETIME_TIP_DTL"));
}

// The comparison is on the exact string, so the key order, the two-digit padding (8 becomes "08")
// and the missing spaces all count. No periods give an empty array, not an empty string.
TEST_F(FrontdeskHumanAlarmPeriods, BatchTimesAreAJsonArrayWithoutSpaces) {
  EXPECT_EQ(human_alarm::PeriodsJson({HumanPeriod(8, 0, 12, 0), HumanPeriod(13, 0, 17, 0), HumanPeriod(18, 0, 20, 0)}),
            R"([{"s_tm":"08:00","e_tm":"12:00"},{"s_tm":"13:00","e_tm":"17:00"},{"s_tm":"18:00","e_tm":"20:00"}])");
  EXPECT_EQ(human_alarm::PeriodsJson({}), "[]");
}

TEST(FrontdeskHumanAlarmPicture, TheEventPictureCarriesTheFramesClippedToThePicture) {
  const std::string folder = vexbase::DataFolder();
  const std::string source = folder + "HumanAlarmPictureSource.jpg";
  const std::string target = folder + "HumanAlarmPictureTarget.jpg";
  // The source is a plain opaque grey with 128 in each channel, so any strong red found later must
  // come from the drawn frames.
  ASSERT_TRUE(vexgfx::Picture(64, 48, 0xFF808080).SaveJpeg(source));
  SdkHumanAlarmInfo alarm{};
  alarm.rect_count = 12;  // more than there are
  // The numbers are left, top, width and height. This frame therefore covers columns 4 to 23 and
  // rows 6 to 35, which is why the bottom edge is probed at y 35.
  alarm.rects[0] = {4, 6, 20, 30};
  // Columns 50 to 149 and rows 40 to 139 reach beyond the 64 by 48 picture. Clipped, the right
  // edge falls on column 63 and the bottom on row 47, so (63, 44) lies on the right edge.
  alarm.rects[1] = {50, 40, 100, 100};  // runs off the picture
  ASSERT_TRUE(human_alarm::SaveMarkedAlarmPicture(source, target, alarm));
  const std::optional<vexgfx::Surface> marked = vexgfx::LoadImageFile(target);
  ASSERT_TRUE(marked.has_value());
  // Red is read from bits 16 to 23 and green from bits 8 to 15. The limits are loose because JPEG
  // is lossy and blurs thin coloured lines; the grey background, at about 128, fails both of them.
  auto red = [&](int x, int y) {
    const uint32_t p = marked->GetPixel(x, y);
    return ((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) < 90;
  };
  EXPECT_TRUE(red(4, 20)) << "left edge of the first frame";
  EXPECT_TRUE(red(14, 35)) << "bottom edge";
  EXPECT_FALSE(red(14, 20)) << "inside the frame";
  EXPECT_TRUE(red(63, 44)) << "the clipped frame's right edge is the picture's";
  EXPECT_FALSE(red(30, 2));
  // The target still exists from the successful call above, so the false result has to come from
  // the source that cannot be read.
  EXPECT_FALSE(human_alarm::SaveMarkedAlarmPicture(folder + "HumanAlarmPictureMissing.jpg", target, alarm));
}

// Hosts the page in a real window and plays the business layer's part. A test fills the fake hub,
// presses a control, then sends the window message that carries the answer. The helpers cover the
// longer sequences, and those that use ASSERT return void, as the macro demands, so callers wrap
// them in ASSERT_NO_FATAL_FAILURE where they need to stop.
class FrontdeskHumanAlarmDialogsTest : public HumanRulePickers<FrontdeskUiTest> {
 protected:
  // The base fixture comes first because ui() and hub() are used from here on. The organisation
  // cache is a single shared instance, so it is cleared to drop stores left by an earlier test.
  void SetUp() override {
    HumanRulePickers::SetUp();
    OrgTreeCache::GetInstance()->Clear();
    host_ = new DirectUICore::CAppWindow(L"<Window size=\"1400,900\"><VerticalLayout name=\"PageHolder\"/></Window>");
    ASSERT_TRUE(host_->Create(nullptr, L"human alarm page", WS_POPUP, 0, 0, 0, 1400, 900));
    host_->ShowWindow(true);
    ui().Pump();
    page_ = OpenHumanAlarmPage(dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(L"PageHolder")), host_);
    ASSERT_NE(page_, nullptr);
    page_->OnShow();
  }
  // Runs against the order of SetUp. The rule dialog goes while the host window still exists, the
  // page is taken out of the host's paint manager before it is deleted, and then the window is
  // destroyed. The base fixture is torn down last.
  void TearDown() override {
    CHumanAlarmSetDlg::DestroyInstance();
    UnhostPage(*page_, host_->GetPaintManager());
    page_.reset();
    DestroyWindow(host_->GetHWND());
    OrgTreeCache::GetInstance()->Clear();
    HumanRulePickers::TearDown();
  }
  // SendMessageW returns once the handler has run, and the pump then works through what the
  // handler posted, so a test can check the outcome on the next line.
  LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    const LRESULT result = SendMessageW(host_->GetHWND(), msg, wParam, lParam);
    ui().Pump();
    return result;
  }
  // Stores 101, 102, 103 with one camera each ("CAM-<store>").
  void ThreeStores() {
    // The numbers are shared with the other helpers and tests: store 102, for example, gets device
    // 501, channel 1 and the serial "CAM-102". The nodes are added first, then the tree is built,
    // and after that FindNode is used to hang a camera on each store.
    OrgTreeCache* cache = OrgTreeCache::GetInstance();
    cache->AddNode(MakeOrgNodeRecord(0, 2, 1, "Company"));
    const char* names[] = {"Store A", "Store B", "Store C"};
    for (int i = 0; i < 3; ++i) cache->AddNode(MakeOrgNodeRecord(1, 101 + i, 2, names[i]));
    cache->BuildTree();
    for (int i = 0; i < 3; ++i) {
      SdkChannelInfo channel{};
      channel.nStoreId = 101 + i;
      channel.nDeviceAutoId = 500 + i;
      channel.nChannelId = 1;
      vexbase::CopyToField("CAM-" + std::to_string(101 + i), channel.achSerial, sizeof(channel.achSerial));
      cache->FindNode(101 + i)->AddDevice(channel);
    }
  }
  // The answer to the stores button: the channel of each store of
  // ThreeStores, open but for the stores listed.
  void QueueTheStoresChannels(const std::vector<int>& closedStores = {}) {
    // Store, device, channel and serial repeat those of ThreeStores, so what the picker is offered
    // matches the cameras in the cached tree.
    std::vector<SdkChannelInfo> offered;
    for (int i = 0; i < 3; ++i) {
      SdkChannelInfo channel{};
      channel.nStoreId = 101 + i;
      channel.nDeviceAutoId = 500 + i;
      channel.nChannelId = 1;
      const bool closed = std::find(closedStores.begin(), closedStores.end(), 101 + i) != closedStores.end();
      // Status 1 stands for an open channel and 0 for a closed one; the camera picker test relies
      // on the difference.
      channel.nChannelStatus = closed ? 0 : 1;
      vexbase::CopyToField("CAM-" + std::to_string(101 + i), channel.achSerial, sizeof(channel.achSerial));
      offered.push_back(channel);
    }
    // The fake's channel batches are guarded by this mutex, which is held until the function
    // returns so that the push is complete before another holder reads the list.
    std::lock_guard<std::mutex> hold(hub().device().listLock);
    hub().device().channelBatches.push_back({offered, false});
  }
  // The stores button pressed, the channel list answered and the channel
  // of each store chosen in the picker, then OK.
  void ChooseStores(CHumanAlarmSetDlg* dialog, std::vector<int> stores) {
    // The channels are queued before the click, so they are there when the button's request is
    // answered. The picker's answer is likewise set up before the answering message, because the
    // picker opens as a modal window inside that SendMessageW call, which would otherwise not
    // return.
    QueueTheStoresChannels();
    ClickIn(dialog, L"btnHumanStores");
    ASSERT_TRUE(hub().Called("HubletDevice.GetWidgetChannelList"));
    AnswerChannelPicker(stores);
    ::SendMessageW(dialog->GetHWND(), WM_UI_WIDGET_CHANNEL_LIST, 0, 0);
    ui().Pump();
  }
  // The receivers button pressed, the user list answered (lParam 1: the
  // account's whole list, 0: the store's role groups) and these people
  // ticked in the picker, then OK.
  void ChooseReceivers(DirectUICore::CAppWindow* dialog, std::vector<int32_t> ids, bool wholeList) {
    // The people must already be in the fake login data, in extendedUsers for the whole list or
    // through OneRoleOf for the role groups. Which request the button made is left to the caller
    // to check, as it differs between the two.
    ClickIn(dialog, L"btnHumanUsers");
    AnswerReceiverPicker(ids);
    ::SendMessageW(dialog->GetHWND(), WM_UI_USER_LIST, 0, wholeList ? 1 : 0);
    ui().Pump();
  }
  // The plans tab opened and listed, its create button pressed and the
  // stores that have a plan answered ("101," ...): the page opens the rule
  // dialog on a new plan, whose camera picker leaves those stores out.
  void CreatePlan(const char* planStores, CHumanAlarmSetDlg** dialog) {
    // The dialog is handed back through a pointer because a function using ASSERT cannot return a
    // value. It keeps the caller's null if a step before the dialog opens fails.
    ASSERT_TRUE(ClickControl(host_->FindControl(L"BtnAlarmSetPage")));
    // The paging is set before the message that makes the page read it. Its third number is 0 here
    // for an empty list, and 1 in EditListedPlan, where one plan is listed.
    hub().main().humanPlanPaging = HumanAlarmPage{1, 20, 0, 0, nullptr};
    Send(WM_UI_HUMAN_SET_LIST, 0);  // the tab's controls wait for its plan list
    ASSERT_TRUE(ClickControl(host_->FindControl(L"btnHumanAlarmSet")));
    ASSERT_TRUE(hub().Called("HubletMain.GetHumanAlarmStore")) << "the stores with a plan asked";
    EXPECT_EQ(CHumanAlarmSetDlg::GetInstance(), nullptr) << "the dialog waits for them";
    // The text travels as a bare pointer in lParam. That works because the send is synchronous, so
    // the caller's string outlives the handler.
    Send(WM_UI_HUMAN_ALARM_STORES, 0, reinterpret_cast<LPARAM>(planStores));
    *dialog = CHumanAlarmSetDlg::GetInstance();
    ASSERT_NE(*dialog, nullptr);
    ASSERT_TRUE(::IsWindowVisible((*dialog)->GetHWND()));
  }
  // The plans tab opened, the plan listed, its row's edit pressed and the
  // store's telephone channels answered: the page opens the rule dialog
  // on the plan.
  void EditListedPlan(const SdkHumanAlarmSet& plan, CHumanAlarmSetDlg** dialog) {
    // Unlike a new plan, an edited one waits for telephone channels and not for the stores that
    // have a plan, so the answering message is a different one.
    ASSERT_TRUE(ClickControl(host_->FindControl(L"BtnAlarmSetPage")));
    hub().main().humanPlanPaging = HumanAlarmPage{1, 20, 1, 0, nullptr};
    hub().main().humanPlans = {plan};
    Send(WM_UI_HUMAN_SET_LIST, 0);
    auto* plans = dynamic_cast<DirectUICore::CListUI*>(host_->FindControl(L"listFaceAlarmSet"));
    ASSERT_NE(plans, nullptr);
    ASSERT_EQ(plans->GetCount(), 1);
    auto* row = dynamic_cast<DirectUICore::CContainerUI*>(plans->GetItemAt(0));
    ASSERT_NE(row, nullptr);
    // The button is looked up inside the row and not from the window, which ties the click to the
    // plan in that row.
    ASSERT_TRUE(ClickControl(row->FindSubControl(L"btnHumanSetEdit")));
    ASSERT_TRUE(hub().Called("HubletDevice.GetHumTelChannelList")) << "the store's telephone channels asked";
    EXPECT_EQ(CHumanAlarmSetDlg::GetInstance(), nullptr) << "the dialog waits for them";
    Send(WM_UI_WIDGET_CHANNEL_LIST_PAGE, 0, 0);
    *dialog = CHumanAlarmSetDlg::GetInstance();
    ASSERT_NE(*dialog, nullptr);
    ASSERT_TRUE(::IsWindowVisible((*dialog)->GetHWND()));
  }
  // Fields not set here stay zero. The copies are given the size of the target field because the
  // record holds fixed character arrays.
  static SdkUserInfo Person(int id, const std::string& userName, const std::string& realName) {
    SdkUserInfo user{};
    user.dwUserId = id;
    vexbase::CopyToField(userName, user.achUserName, sizeof(user.achUserName));
    vexbase::CopyToField(realName, user.achRealName, sizeof(user.achRealName));
    return user;
  }
  // One role group of the store's user list, "Guards" (role 4).
  void OneRoleOf(std::vector<SdkUserInfo> people) {
    // The role's number 4 is also the key its people are stored under; the two have to agree for
    // the group to be found filled. Earlier roles are replaced, not added to.
    SdkRoleInfo role{};
    role.dwRoleAutoId = 4;
    vexbase::CopyToField("Guards", role.achRolesName, sizeof(role.achRolesName));
    hub().login().roles = {role};
    hub().login().roleUsers[4] = std::move(people);
  }
  // The period rows of the dialog shown, counted as the user sees them.
  static int ShownRows(DirectUICore::CAppWindow* dialog, const wchar_t* prefix) {
    // Row controls are named by prefix and a number counted from 1, such as htHumanSetTime3. A
    // name that is not found counts as a row not shown.
    int rows = 0;
    for (int row = 1; row <= HumanPeriodRows::kRows; ++row) {
      DirectUICore::CControlUI* control = dialog->FindControl((prefix + std::to_wstring(row)).c_str());
      rows += control && control->IsVisible() ? 1 : 0;
    }
    return rows;
  }
  static DirectUICore::CControlUI* In(DirectUICore::CAppWindow* dialog, const wchar_t* name) {
    return dialog->FindControl(name);
  }
  // A dialog's control clicked; the dialog shown first as its page shows
  // it once filled.
  void ClickIn(DirectUICore::CAppWindow* dialog, const wchar_t* name) {
    DirectUICore::CControlUI* control = dialog->FindControl(name);
    ASSERT_NE(control, nullptr) << vexbase::WideToUtf8(name);
    if (!::IsWindowVisible(dialog->GetHWND())) dialog->ShowWindow(true);
    ASSERT_TRUE(ClickControl(control)) << vexbase::WideToUtf8(name);
  }
  // A dialog's field cleared and typed into.
  void TypeIn(DirectUICore::CAppWindow* dialog, const wchar_t* name, const std::wstring& text) {
    DirectUICore::CControlUI* field = dialog->FindControl(name);
    ASSERT_NE(field, nullptr) << vexbase::WideToUtf8(name);
    if (!::IsWindowVisible(dialog->GetHWND())) dialog->ShowWindow(true);
    // Without this the new text would join the old: typing 9 into an hour that holds 13 would not
    // leave a plain 9.
    field->SetText(L"");
    ASSERT_TRUE(TypeInto(field, text)) << vexbase::WideToUtf8(name);
  }

  // The page's controls live inside this window, so it has to outlast the page; TearDown keeps to
  // that order.
  DirectUICore::CAppWindow* host_ = nullptr;
  std::unique_ptr<CHumanAlarm_AppPage> page_;
};

// A plan for several stores is saved one store at a time: the answer for one sends the next. The
// test answers success, refusal, success, and expects the refusal to be remembered without
// stopping the chain.
TEST_F(FrontdeskHumanAlarmDialogsTest, AChainOfThreeStoresReportsTheOneThatWasRefused) {
  ThreeStores();
  CHumanAlarmSetDlg* dialog = nullptr;
  ASSERT_NO_FATAL_FAILURE(CreatePlan("", &dialog));
  ASSERT_NO_FATAL_FAILURE(ChooseStores(dialog, {101, 102, 103}));
  EXPECT_EQ(dialog->GetSelectedStoreIds(), (std::vector<int>{101, 102, 103}));
  hub().login().extendedUsers = {Person(76, "bob", "Bob"), Person(77, "ann", "Ann")};
  ASSERT_NO_FATAL_FAILURE(ChooseReceivers(dialog, {77}, true));
  EXPECT_TRUE(hub().Called("HubletLogin.GetUserListEx")) << "stores of several: the account's whole list";
  // In this list a space follows each name, the last one included.
  EXPECT_EQ(In(dialog, L"lbHumanUsers")->GetText(), L"Ann ");
  TypeIn(dialog, L"EditEndHour1", L"6");
  ClickIn(dialog, L"BtnHumanSave");
  ASSERT_EQ(hub().main().addedHumanPlans.size(), 1u);
  // For a new plan the id carries its position in the chain, 0 for the first store and 1 for the
  // second. The answers bring the same position back in lParam.
  EXPECT_EQ(hub().main().addedHumanPlans[0].id, 0);
  EXPECT_EQ(hub().main().addedHumanPlans[0].store_id, 101);
  ASSERT_EQ(hub().main().addedHumanCameras[0].size(), 1u);
  EXPECT_EQ(hub().main().addedHumanCameras[0][0].nDeviceAutoId, 500);
  EXPECT_EQ(hub().main().addedHumanReceivers[0], std::vector<int32_t>{77}) << "the ticked receiver";
  EXPECT_FALSE(In(dialog, L"BtnHumanSave")->IsEnabled()) << "disabled while the chain runs";

  Send(WM_UI_HUMAN_SET_ADDED, 0, 0);
  ASSERT_EQ(hub().main().addedHumanPlans.size(), 2u);
  EXPECT_EQ(hub().main().addedHumanPlans[1].store_id, 102);
  EXPECT_EQ(hub().main().addedHumanPlans[1].id, 1);
  // A result other than 0 is a refusal, here for position 1, which is store 102. The next request
  // must still go out.
  Send(WM_UI_HUMAN_SET_ADDED, 20001, 1);
  ASSERT_EQ(hub().main().addedHumanPlans.size(), 3u);
  EXPECT_EQ(hub().main().addedHumanPlans[2].store_id, 103);
  // Opening the plans tab may already have asked for the list, so the test counts from here and
  // looks for one more query.
  const size_t plansAsked = hub().main().humanPlanQueries.size();
  Send(WM_UI_HUMAN_SET_ADDED, 0, 2);
  EXPECT_EQ(hub().main().addedHumanPlans.size(), 3u) << "the chain ends after the last store";
  EXPECT_EQ(hub().main().humanPlanQueries.size(), plansAsked + 1) << "the plans are asked again";
  std::wstring failed;
  // False means that at least one store failed. The text then names the failed stores and their
  // number: Store B, 1.
  EXPECT_FALSE(dialog->GetFailedStoresText(&failed));
  EXPECT_EQ(failed, L"Store B in 1 stores,save human alarm setting failed.");
  EXPECT_NE(GetAppContext()->hNotifyMsg, nullptr);
  EXPECT_FALSE(::IsWindowVisible(dialog->GetHWND()));
  // The dialog is hidden, not destroyed, so its button has to be usable again for the next time it
  // is shown.
  EXPECT_TRUE(In(dialog, L"BtnHumanSave")->IsEnabled());
}

TEST_F(FrontdeskHumanAlarmDialogsTest, AFailedUpdateEnablesTheRuleDialogAgainAndKeepsItOpen) {
  ThreeStores();
  SdkHumanAlarmSet plan{};
  plan.id = 9;
  plan.store_id = 102;
  plan.time_count = 1;
  plan.times[0] = {8, 0, 18, 0};
  plan.plan_status = 1;
  // This text field works as a flag: "1" shows as a ticked message box in the dialog and must come
  // back as "1" in the saved plan.
  vexbase::CopyToField("1", plan.sms_phone_notice, sizeof(plan.sms_phone_notice));
  // The plan list's answer holds the plan's camera and receiver.
  hub().main().humanSetDevices = {SdkHumanAlarmSetDevice{501, 1}};
  hub().main().humanSetUsers = {Person(5, "eve", "Eve")};
  // First and last are positions counted from 1 with both ends included, so 1 to 1 picks the
  // single camera and the single receiver set above.
  plan.device_first = plan.device_last = 1;
  plan.user_first = plan.user_last = 1;
  CHumanAlarmSetDlg* dialog = nullptr;
  ASSERT_NO_FATAL_FAILURE(EditListedPlan(plan, &dialog));
  EXPECT_EQ(dialog->EditId(), 9);
  EXPECT_EQ(In(dialog, L"EditEndHour1")->GetText(), L"18");
  EXPECT_TRUE(dynamic_cast<DirectUICore::CCheckBoxUI*>(In(dialog, L"BtnHumanMessage"))->GetCheck());
  EXPECT_NE(In(dialog, L"lbHumanStores")->GetText(), L"") << "the plan's camera";
  EXPECT_EQ(In(dialog, L"lbHumanUsers")->GetText(), L"Eve");
  ClickIn(dialog, L"BtnHumanSave");
  ASSERT_EQ(hub().main().updatedHumanPlans.size(), 1u);
  EXPECT_EQ(hub().main().updatedHumanPlans[0].id, 9);
  EXPECT_EQ(hub().main().updatedHumanReceivers[0], std::vector<int32_t>{5});
  EXPECT_STREQ(hub().main().updatedHumanPlans[0].sms_phone_notice, "1");
  EXPECT_FALSE(In(dialog, L"BtnHumanSave")->IsEnabled());

  // An update concerns one plan, so its answer carries a result but no chain position.
  Send(WM_UI_HUMAN_SET_UPDATED, 20001);
  EXPECT_TRUE(In(dialog, L"BtnHumanSave")->IsEnabled()) << "the user can try again";
  EXPECT_TRUE(In(dialog, L"BtnHumanCancel")->IsEnabled()) << "or leave";
  EXPECT_TRUE(::IsWindowVisible(dialog->GetHWND()));
  EXPECT_EQ(In(dialog, L"EditEndHour1")->GetText(), L"18") << "what was entered stays";

  // The second save uses the same dialog with nothing typed again, which shows that the refusal
  // left it in a state that can be sent.
  ClickIn(dialog, L"BtnHumanSave");
  Send(WM_UI_HUMAN_SET_UPDATED, 0);
  EXPECT_FALSE(::IsWindowVisible(dialog->GetHWND()));
}

TEST_F(FrontdeskHumanAlarmDialogsTest, PeriodRowsAddDeleteAndReportOverlapsOnTheirRow) {
  ThreeStores();
  CHumanAlarmSetDlg* dialog = nullptr;
  ASSERT_NO_FATAL_FAILURE(CreatePlan("", &dialog));
  ASSERT_NO_FATAL_FAILURE(ChooseStores(dialog, {101}));
  OneRoleOf({Person(41, "ann", "Ann")});
  ASSERT_NO_FATAL_FAILURE(ChooseReceivers(dialog, {41}, false));
  EXPECT_TRUE(hub().Called("HubletLogin.GetUserList")) << "one store: its role groups";
  EXPECT_EQ(In(dialog, L"lbHumanUsers")->GetText(), L"Ann");
  // The first row's button adds a row. Starting from one row, four clicks reach five and the fifth
  // click changes nothing.
  for (int i = 0; i < 5; ++i) ClickIn(dialog, L"BtnHumanSetTime1");
  EXPECT_EQ(ShownRows(dialog, L"htHumanSetTime"), 5) << "a sixth row cannot be added";
  // From the second row on the button deletes its own row. Going from the bottom up keeps the
  // numbers of the rows above: deleting row 4 first would turn row 5 into row 4.
  ClickIn(dialog, L"BtnHumanSetTime5");
  ClickIn(dialog, L"BtnHumanSetTime4");
  EXPECT_EQ(ShownRows(dialog, L"htHumanSetTime"), 3);
  const wchar_t* values[3][4] = {{L"8", L"0", L"10", L"0"}, {L"11", L"0", L"12", L"0"}, {L"13", L"0", L"14", L"0"}};
  const wchar_t* fields[4] = {L"EditStartHour", L"EditStartMin", L"EditEndHour", L"EditEndMin"};
  for (int row = 0; row < 3; ++row)
    for (int f = 0; f < 4; ++f) TypeIn(dialog, (fields[f] + std::to_wstring(row + 1)).c_str(), values[row][f]);
  // Rows 8:00-10:00, 11:00-12:00 and 13:00-14:00 lose the middle one, so the last moves from row 3
  // to row 2.
  ClickIn(dialog, L"BtnHumanSetTime2");
  EXPECT_EQ(ShownRows(dialog, L"htHumanSetTime"), 2);
  EXPECT_EQ(In(dialog, L"EditStartHour2")->GetText(), L"13") << "the rows below move up";
  // Row 2 becomes 9:00-14:00, which runs into 8:00-10:00. The error belongs to the later row and
  // quotes the earlier one, so row 1's label stays empty.
  TypeIn(dialog, L"EditStartHour2", L"9");
  ClickIn(dialog, L"BtnHumanSave");
  EXPECT_TRUE(hub().main().addedHumanPlans.empty()) << "overlapping periods are not sent";
  EXPECT_EQ(In(dialog, L"LbHumanSetTime2")->GetText(), L"the same with 08:00-10:00 time,please reset.");
  EXPECT_EQ(In(dialog, L"LbHumanSetTime1")->GetText(), L"");
  EXPECT_TRUE(In(dialog, L"BtnHumanSave")->IsEnabled()) << "the user can mend the times";
  ui().Advance(3000);
  EXPECT_EQ(In(dialog, L"LbHumanSetTime2")->GetText(), L"") << "the error goes after 3 s";
  // 11:00-14:00 is clear of 8:00-10:00, so the same dialog can now be saved.
  TypeIn(dialog, L"EditStartHour2", L"11");
  ClickIn(dialog, L"BtnHumanSave");
  ASSERT_EQ(hub().main().addedHumanPlans.size(), 1u) << "mended, the plan is sent";
  // Deleted rows do not count: two periods are sent although five rows were open before.
  EXPECT_EQ(hub().main().addedHumanPlans[0].time_count, 2);
  EXPECT_EQ(hub().main().addedHumanReceivers[0], std::vector<int32_t>{41}) << "one store: the picked records";
}

TEST_F(FrontdeskHumanAlarmDialogsTest, BatchTimesAndReceiversAreSentForTheTickedPlans) {
  // The second argument chooses what the batch changes, 0 for the times and 1 for the receivers;
  // the list holds the ids of the ticked plans.
  CHumanBatchSetDlg* batch = CHumanBatchSetDlg::ShowBatchSet(host_->GetHWND(), 0, {3, 4});
  ASSERT_NE(batch, nullptr);
  EXPECT_TRUE(In(batch, L"vtBatchHumanTime")->IsVisible());
  EXPECT_FALSE(In(batch, L"htBatchHumanUser")->IsVisible());
  EXPECT_EQ(In(batch, L"lbHumanTitle")->GetText(),
            LangText("STRING_HUMANALARM_SET_DTL") + L" - " + LangText("STRING_BATCH_HUMANTIME"));
  // Just the hours are typed. The minutes keep their 00, as the JSON sent further down shows.
  TypeIn(batch, L"EditStartHour1", L"10");
  TypeIn(batch, L"EditEndHour1", L"10");
  ClickIn(batch, L"BtnHumanSave");
  EXPECT_TRUE(hub().main().humanPlanChanges.empty()) << "10:00-10:00 is refused";
  EXPECT_EQ(In(batch, L"LbSetTime1")->GetText(), LangText("STRING_STORETIME_TIP_DTL"));
  TypeIn(batch, L"EditEndHour1", L"12");
  ClickIn(batch, L"BtnSetTime1");
  TypeIn(batch, L"EditStartHour2", L"13");
  TypeIn(batch, L"EditEndHour2", L"17");
  ClickIn(batch, L"BtnHumanSave");
  ASSERT_FALSE(hub().main().humanPlanChanges.empty());
  // The fake records a change as one line: its kind, the plan ids joined by commas, and the value
  // sent.
  EXPECT_EQ(hub().main().humanPlanChanges.back(),
            R"(Time 3,4 [{"s_tm":"10:00","e_tm":"12:00"},{"s_tm":"13:00","e_tm":"17:00"}])");

  CHumanBatchSetDlg* users = CHumanBatchSetDlg::ShowBatchSet(host_->GetHWND(), 1, {3, 4});
  ASSERT_NE(users, nullptr);
  ui().Pump();
  EXPECT_EQ(CHumanBatchSetDlg::Open(), users) << "a new batch window replaces the old one";
  // The times saved above are already in this list, so the receiver checks compare against its
  // present size.
  const size_t changes = hub().main().humanPlanChanges.size();
  ClickIn(users, L"BtnHumanSave");
  EXPECT_EQ(hub().main().humanPlanChanges.size(), changes) << "no receiver chosen";
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_ALARMUSERS_TIP_DTL"));
  if (IsWindow(GetAppContext()->hNotifyMsg)) DestroyWindow(GetAppContext()->hNotifyMsg);
  hub().login().extendedUsers = {Person(8, "ann", "Ann"), Person(9, "bob", "Bob"), Person(10, "cy", "Cy")};
  ASSERT_NO_FATAL_FAILURE(ChooseReceivers(users, {8, 9}, true));
  EXPECT_TRUE(hub().Called("HubletLogin.GetUserListEx")) << "several plans: the extended list";
  EXPECT_EQ(In(users, L"lbHumanUsers")->GetText(), L"Ann Bob ");
  // The handle is taken before the save because the dialog closes on it; afterwards the test asks
  // the system about the handle and leaves the dialog pointer alone.
  const HWND window = users->GetHWND();
  ClickIn(users, L"BtnHumanSave");
  ASSERT_EQ(hub().main().humanPlanChanges.size(), changes + 1);
  EXPECT_EQ(hub().main().humanPlanChanges.back(), "User 3,4 8,9");
  EXPECT_FALSE(::IsWindow(window)) << "a sent change closes the dialog";
}

TEST_F(FrontdeskHumanAlarmDialogsTest, TheResultDialogShowsTheWayTimeAndEventState) {
  SdkHumanAlarmDeal deal{};
  deal.deal_way = 1;
  // Despite its name this field holds the event's state: 1 adds the solved text after the
  // contents.
  deal.reserved = 1;
  vexbase::CopyToField("2023-11-14 21:30:00", deal.create_time, sizeof(deal.create_time));
  vexbase::CopyToField("sent a guard", deal.contents, sizeof(deal.contents));
  CProcessResultDlg* result = CProcessResultDlg::Show(host_->GetHWND(), deal);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(In(result, L"EditProcessMode")->GetText(), LangText("STRING_CREATE_EVENT"));
  EXPECT_EQ(In(result, L"EditProcessTime")->GetText(), L"2023-11-14 21:30:00");
  EXPECT_EQ(In(result, L"EditProcessContent")->GetText(), L"sent a guard" + LangText("STRING_DEAL_EVENT_SOLVED"));
  // The state is still 1 here, so it is the way alone that removes the added text.
  deal.deal_way = 0;
  EXPECT_EQ(DealContentText(deal), L"sent a guard") << "offline deals carry no event state";
  deal.deal_way = 1;
  // A state without a text of its own leaves the contents as they are.
  deal.reserved = 7;
  EXPECT_EQ(DealContentText(deal), L"sent a guard");
  ::SendMessageW(result->GetHWND(), WM_CLOSE, 0, 0);
  ui().Pump();
}

// The store manager button asks the managers of the selected stores with
// the dialog's window and waits; a failed answer says so, a good one opens
// the editor on what it brought.
TEST_F(FrontdeskHumanAlarmDialogsTest, TheStoreManagerButtonAsksAndItsAnswerOpensTheEditor) {
  ThreeStores();
  SdkHumanStoreManager manager{};
  manager.store_id = 101;
  vexbase::CopyToField("amy", manager.manager_account, sizeof(manager.manager_account));
  hub().main().managers2 = {manager};
  CHumanAlarmSetDlg* dialog = nullptr;
  ASSERT_NO_FATAL_FAILURE(CreatePlan("", &dialog));
  ASSERT_NO_FATAL_FAILURE(ChooseStores(dialog, {101, 102}));
  // The managers' button shows once a notification by message is ticked.
  ClickIn(dialog, L"BtnHumanMessage");
  ui().Pump();
  // A note left from an earlier step is removed, so the text read after the failed answer belongs
  // to that answer.
  if (IsWindow(GetAppContext()->hNotifyMsg)) DestroyWindow(GetAppContext()->hNotifyMsg);

  ClickIn(dialog, L"BtnHumanViewStorers");
  EXPECT_EQ(hub().CallCount("HubletMain.GetHumanStoreManager2"), 1);
  EXPECT_FALSE(::IsWindowEnabled(dialog->GetHWND())) << "waiting for the answer";
  ::SendMessageW(dialog->GetHWND(), WM_UI_HUMAN_STORE_MANAGERS_EDIT, 1, 0);
  EXPECT_TRUE(::IsWindowEnabled(dialog->GetHWND()));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_ERR_DESC_GNP_297"));

  ClickIn(dialog, L"BtnHumanViewStorers");
  size_t shownRecords = 0;
  bool editorOpened = false;
  // The handler has to be in place before the message is sent, because the editor is modal and
  // opens inside that call. An ASSERT in the handler leaves just the handler, so what it saw is
  // kept in variables and checked outside.
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto* editor = dynamic_cast<CStoreManagerEditDlg*>(&window);
    editorOpened = editor != nullptr;
    if (!editor) return;
    shownRecords = editor->managers.size();
    ASSERT_TRUE(ClickControl(editor->FindControl(L"BtnClose")));
  });
  ::SendMessageW(dialog->GetHWND(), WM_UI_HUMAN_STORE_MANAGERS_EDIT, 0, 0);
  EXPECT_TRUE(editorOpened);
  // Two stores were chosen but the fake knows a manager for one of them, and the editor receives
  // the answer's single record.
  EXPECT_EQ(shownRecords, 1u);
  EXPECT_EQ(hub().CallCount("HubletMain.GetHumanStoreManager2"), 2) << "the editor asks nothing itself";
  EXPECT_TRUE(::IsWindowEnabled(dialog->GetHWND()));
}

TEST_F(FrontdeskHumanAlarmDialogsTest, AFailedManagerSaveLeavesTheEditorUsableAndItsOwnerComesBack) {
  SdkHumanStoreManager manager{};
  manager.store_id = 101;
  manager.manager_id = 5;
  vexbase::CopyToField("amy", manager.manager_account, sizeof(manager.manager_account));
  vexbase::CopyToField("13800138000", manager.manager_mobile, sizeof(manager.manager_mobile));
  hub().main().managers2 = {manager};
  // Created directly, without the page, since it serves here as the editor's owner; TearDown
  // destroys it.
  CHumanAlarmSetDlg* rule = CHumanAlarmSetDlg::CreateInstance(host_->GetHWND());
  ASSERT_NE(rule, nullptr);
  CStoreManagerEditDlg editor;
  ASSERT_TRUE(editor.Create(rule->GetHWND(), L"managers", WS_POPUP, 0));
  bool enabledAfterRefusal = false;
  // Runs inside ShowModal below. The OK button sends the save and disables the editor, and the
  // refusal must enable it again or the click on close could not end the modal loop.
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    ASSERT_TRUE(ClickControl(editor.FindControl(L"BtnOk")));
    EXPECT_FALSE(::IsWindowEnabled(editor.GetHWND())) << "waiting for the answer";
    ::SendMessageW(editor.GetHWND(), WM_UI_STORE_MANAGER_UPDATED, 20001, 0);
    enabledAfterRefusal = ::IsWindowEnabled(editor.GetHWND()) != FALSE;
    ASSERT_TRUE(ClickControl(editor.FindControl(L"BtnClose")));
  });
  EXPECT_EQ(editor.ShowModal(), 2u) << "the user could close it";
  EXPECT_TRUE(enabledAfterRefusal) << "a refused save takes input again";
  EXPECT_EQ(hub().main().updatedManagers.size(), 1u);
  // A modal window disables its owner while it is open, so the owner has to be enabled again once
  // it ends.
  EXPECT_TRUE(::IsWindowEnabled(rule->GetHWND())) << "the rule dialog is usable after the editor";
}

TEST_F(FrontdeskHumanAlarmDialogsTest, TheCameraPickerOffersNoExcludedStoreAndForNewPlansOnlyOpenChannels) {
  ThreeStores();
  // The channels are queued by hand, with store 103 closed, because ChooseStores would offer all
  // three as open.
  QueueTheStoresChannels({103});
  CHumanAlarmSetDlg* dialog = nullptr;
  ASSERT_NO_FATAL_FAILURE(CreatePlan("101,", &dialog));
  ClickIn(dialog, L"btnHumanStores");
  EXPECT_TRUE(hub().Called("HubletDevice.GetWidgetChannelList"));
  EXPECT_FALSE(::IsWindowEnabled(dialog->GetHWND())) << "waiting for the channels";
  std::vector<bool> shown;
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto* picker = dynamic_cast<CStoreSelDlg*>(&window);
    ASSERT_NE(picker, nullptr);
    auto* tree = dynamic_cast<CMonitorRefList*>(picker->FindControl(L"MointorList"));
    ASSERT_NE(tree, nullptr);
    // The tree is searched by store number as text. One flag is stored for each store in the order
    // 101, 102, 103, and they are compared together after the picker has closed.
    for (int store : {101, 102, 103}) shown.push_back(tree->FindNode(std::to_wstring(store)) != nullptr);
    ASSERT_TRUE(ClickControl(picker->FindControl(L"BtnCancel")));
  });
  ::SendMessageW(dialog->GetHWND(), WM_UI_WIDGET_CHANNEL_LIST, 0, 0);
  ui().Pump();
  EXPECT_TRUE(::IsWindowEnabled(dialog->GetHWND()));
  EXPECT_EQ(shown, (std::vector<bool>{false, true, false})) << "101 is left out, 103 is not open";
  EXPECT_EQ(dialog->SingleStore(), 0) << "a new plan's stores come from the picker";
}

TEST_F(FrontdeskHumanAlarmDialogsTest, OnePlanTakesItsReceiversFromThePickerAndSendsTheirIds) {
  CHumanBatchSetDlg* batch = CHumanBatchSetDlg::ShowBatchSet(host_->GetHWND(), 1, {3});
  ASSERT_NE(batch, nullptr);
  // Three people are offered and two are ticked, so sending the whole group would not pass.
  OneRoleOf({Person(41, "ann", "Ann"), Person(42, "bob", "Bob"), Person(43, "cy", "Cy")});
  ASSERT_NO_FATAL_FAILURE(ChooseReceivers(batch, {41, 42}, false));
  EXPECT_TRUE(hub().Called("HubletLogin.GetUserList")) << "one plan: its store's role list";
  EXPECT_EQ(In(batch, L"lbHumanUsers")->GetText(), L"Ann Bob ") << "the picked people by the names they were shown by";
  const HWND window = batch->GetHWND();
  ClickIn(batch, L"BtnHumanSave");
  EXPECT_EQ(hub().main().humanPlanChanges.back(), "User 3 41,42");
  EXPECT_FALSE(::IsWindow(window));
}

}  // namespace
