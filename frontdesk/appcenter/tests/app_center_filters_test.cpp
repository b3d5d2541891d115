// The online check's filter bar on the fake business layer, in a window
// standing in for the main window: the store and people pickers answered
// in their modal loops and the captions they leave, the calendars under
// TZ=UTC on the manual clock, the template box filled from its answer and
// searched by name or pinyin initials, and the status box's "unpassed"
// entry by list kind.
#include <apigate/sdk_records.h>
#include <vexor/base/text.h>
#include <vexor/directui/calendar.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/container.h>
#include <vexor/directui/menu.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <memory>
#include <string>
#include <vector>

#include "appcenter/tests/app_center_host_window.h"
#include "appcenter/app_center_page.h"
#include "base/stores/org_tree_cache.h"
#include "ui/pickers/user_sel_dlg.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "testkit/org_node_record.h"
#include "ui/lang_text.h"
#include "tests/store_picker_answer.h"
#include "ui/pickers/store_list_dlg.h"

namespace {

// The tests drive a hosted CAppCenterPage with real control input and compare two results: what
// the controls show and which request strings the fake hub recorded. The fixture builds the window
// first, then the page on it, and empties the record. Table cases run one after another on the
// same page, so a case starts from the filter state its predecessors left and the order of the
// rows matters. Lists of people and templates reach the page as messages carrying records made by
// the small builders below.
SdkUserInfo FilterUser(int id, const char* name) {
  SdkUserInfo user{};
  user.dwUserId = id;
  vexbase::CopyToField(name, user.achRealName, sizeof(user.achRealName));
  return user;
}

// The users are copied into the group one by one. The key stored in nRoleId is the one the people
// picker later shows as role.dwRoleAutoId, which is how a test recognises the group again.
SdkExamUserGroup FilterGroup(int key, const char* name, std::vector<SdkUserInfo> users) {
  SdkExamUserGroup group{};
  group.nRoleId = key;
  vexbase::CopyToField(name, group.achRoleName, sizeof(group.achRoleName));
  for (const SdkUserInfo& user : users) group.lstUsers.push_back(user);
  return group;
}

SdkExamNameItem FilterTemplate(int id, const char* name) {
  SdkExamNameItem entry{};
  entry.nId = id;
  vexbase::CopyToField(name, entry.achTitle, sizeof(entry.achTitle));
  return entry;
}

class FrontdeskAppCenterFiltersTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // Rights, tree state and launcher are set before the page is hosted, because hosting already
    // picks the buttons and starts the event host.
    hub().Script("HubletLogin.HasRight", 1);
    OrgTreeCache::GetInstance()->ready = true;
    GetAppCenterLaunchers().launchEventHost = [](int, CEventDlg*) { return 1; };
    host_ = new AppCentreHostWindow();  // the window deletes itself when destroyed
    ASSERT_TRUE(host_->Create(nullptr, L"main", WS_POPUP, 0, 0, 0, 1600, 900));
    host_->ShowWindow(true);
    GetAppContext()->hMainWnd = host_->GetHWND();
    page_ = std::make_unique<CAppCenterPage>();
    auto* root = dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(L"AppCenterPage"));
    ASSERT_NE(root, nullptr);
    HostPage(*page_, root, host_, host_->GetPaintManager());
    ui().Pump();
    // Hosting selects an application and may search on its own. Dropping those requests here makes
    // the first Requests() of a test hold just what that test caused.
    hub().qzsdk().examListRequests.clear();
  }
  // Pop-ups go first, then the page is detached while the window's paint manager still exists, and
  // the window is destroyed last. The launchers and the tree cache are shared by the whole
  // process, so they are put back for the next test.
  void TearDown() override {
    DirectUICore::CMenuWnd::CloseCurrent();
    if (HWND box = GetAppContext()->hNotifyMsg; box && IsWindow(box)) DestroyWindow(box);
    if (host_) {
      UnhostPage(*page_, host_->GetPaintManager());
      page_.reset();
      DestroyWindow(host_->GetHWND());
      ui().Pump();
    }
    ResetAppCenterLaunchers();
    OrgTreeCache::GetInstance()->Clear();
    FrontdeskUiTest::TearDown();
  }
  DirectUICore::CControlUI* Control(const wchar_t* name) { return host_->FindControl(name); }
  DirectUICore::CComboUI* Combo(const wchar_t* name) { return dynamic_cast<DirectUICore::CComboUI*>(Control(name)); }
  DirectUICore::CCalendarUI* Calendar(const wchar_t* name) {
    return dynamic_cast<DirectUICore::CCalendarUI*>(Control(name));
  }
  void Click(const wchar_t* name) {
    ASSERT_TRUE(ClickControl(Control(name))) << vexbase::WideToUtf8(name);
    ui().Pump();
  }
  // A day picked in the calendar's month pop-up, as the user picks it.
  void PickDay(const wchar_t* name, int year, int month, int day) {
    DirectUICore::CCalendarUI* calendar = Calendar(name);
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(ui().PickDate(*calendar, DirectUICore::UIDate{year, month, day}));
    ui().Pump();
  }
  // Reading also empties the record, so each call returns what was sent since the previous one. A
  // second call straight after the first returns an empty list.
  std::vector<std::string> Requests() {
    std::vector<std::string> sent = hub().qzsdk().examListRequests;
    hub().qzsdk().examListRequests.clear();
    return sent;
  }
  // Without an open menu the result is empty, the same as for a menu holding no TemplateItem. A
  // case expecting no matches therefore passes with either.
  std::vector<std::wstring> MenuTexts() {
    std::vector<std::wstring> texts;
    DirectUICore::CMenuWnd* menu = DirectUICore::CMenuWnd::GetCurrent();
    DirectUICore::CContainerUI* items = menu ? menu->GetItemList() : nullptr;
    for (int i = 0; items && i < items->GetCount(); ++i) {
      if (items->GetItemAt(i)->GetName() == L"TemplateItem") texts.push_back(items->GetItemAt(i)->GetText());
    }
    return texts;
  }

  AppCentreHostWindow* host_ = nullptr;
  std::unique_ptr<CAppCenterPage> page_;
};

TEST_F(FrontdeskAppCenterFiltersTest, TheStorePickerSetsTheStoresTheCaptionAndSearchesConfirmedOrNot) {
  OrgTreeCache::GetInstance()->AddNode(MakeOrgNodeRecord(1, 101, 1, "North Gate"));
  OrgTreeCache::GetInstance()->AddNode(MakeOrgNodeRecord(1, 102, 1, "Harbour"));
  // Joined with commas, two of these names give 400 + 1 + 400 = 801 characters and three give
  // 1202. The two lengths lie on either side of the point where the tooltip stops following the
  // caption.
  const std::string names[] = {std::string(400, 'x'), std::string(400, 'y'), std::string(400, 'z')};
  for (int i = 0; i < 3; ++i) OrgTreeCache::GetInstance()->AddNode(MakeOrgNodeRecord(1, 103 + i, 1, names[i].c_str()));
  struct Case {
    const char* what;
    UINT result;
    std::vector<int> chosen;
    std::wstring caption;
    std::wstring tooltip;
    std::string storeIds;
  };
  const std::wstring twoLong = vexbase::Utf8ToWide(names[0] + "," + names[1]);
  const std::wstring threeLong = vexbase::Utf8ToWide(names[0] + "," + names[1] + "," + names[2]);
  // Each row builds on the one before. The cancelled row ticks 103 yet expects 101 and 102 to
  // remain, and the 1202-character row expects the tooltip of the 801-character row. The last row,
  // confirmed with nothing ticked, brings back the prompt and clears the tooltip.
  const Case cases[] = {
      {"two stores", 1, {101, 102}, L"North Gate,Harbour", L"North Gate,Harbour", "101,102"},
      {"cancelled: the choice stays", 2, {103}, L"North Gate,Harbour", L"North Gate,Harbour", "101,102"},
      {"801 characters: the tooltip follows", 1, {103, 104}, twoLong, twoLong, "103,104"},
      {"1202 characters: the tooltip stays", 1, {103, 104, 105}, threeLong, twoLong, "103,104,105"},
      {"none", 1, {}, L"select store", L"", ""},
  };
  std::vector<int> handedIn;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<int> before = page_->FilterState().storeIds;
    // The answer is set up before the click, since the click does not return until the picker's
    // modal loop has ended. The ids ticked on opening come back through handedIn and are compared
    // with the copy taken above.
    TickStoresInPicker(ui(), c.chosen, {}, c.result == 1 ? L"BtnSave" : L"BtnCancel", &handedIn);
    Click(L"BtnStoreName");
    EXPECT_EQ(handedIn, before) << "the picker starts ticked with the current choice";
    EXPECT_EQ(Control(L"BtnStoreName")->GetText(), c.caption);
    EXPECT_EQ(Control(L"BtnStoreName")->GetToolTip(), c.tooltip);
    // Exactly one search per visit to the picker is expected, after Cancel as well. In the string,
    // u, s, a, st and t hold creators, stores, auditors, status and template, followed by the
    // start and end of the time range.
    EXPECT_EQ(Requests(), std::vector<std::string>{"query 1 1 1 16 u= s=" + c.storeIds + " a= st= t= .."});
  }
  EXPECT_EQ(Control(L"BtnStoreName")->GetToolTipWidth(), 800);
}

TEST_F(FrontdeskAppCenterFiltersTest, ThePeoplePickersOfferTheirGroupsAndCaptionTheChosenNames) {
  SdkExamUserListInfo creators;
  creators.lstGroups = {FilterGroup(7, "Managers", {FilterUser(41, "Ann"), FilterUser(42, "Bob")})};
  // SendMessageW returns only after the window has handled the message, so passing the address of
  // a local record is fine here. A posted message would outlive it.
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_CREATORS, 0, reinterpret_cast<LPARAM>(&creators));
  SdkExamUserListInfo auditors;
  auditors.lstGroups = {FilterGroup(8, "Auditors", {FilterUser(51, "Cleo")})};
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_AUDITORS, 0, reinterpret_cast<LPARAM>(&auditors));
  struct Case {
    const wchar_t* button;
    int selectType;
    int groupKey;
    std::vector<SdkUserInfo> chosen;
    UINT result;
    std::wstring caption;
    std::wstring tooltip;
    std::string request;
  };
  // Both pickers feed one filter: the creators 41 and 42 stay in the auditor rows' requests, and
  // auditor 51 stays after the creators are cleared. An empty choice means different things with
  // OK and with Cancel: result 1 clears the names, result 2 keeps them.
  const Case cases[] = {
      {L"BtnCreatorName", 3, 7, {FilterUser(41, "Ann"), FilterUser(42, "Bob")}, 1, L"Ann,Bob", L"Ann,Bob",
       "query 1 1 1 16 u=41,42 s= a= st= t= .."},
      {L"BtnCreatorName", 3, 7, {}, 2, L"Ann,Bob", L"Ann,Bob", "query 1 1 1 16 u=41,42 s= a= st= t= .."},
      {L"BtnAuditorName", 4, 8, {}, 2, L"select audited", L"", "query 1 1 1 16 u=41,42 s= a= st= t= .."},
      {L"BtnAuditorName", 4, 8, {FilterUser(51, "Cleo")}, 1, L"Cleo", L"Cleo",
       "query 1 1 1 16 u=41,42 s= a=51 st= t= .."},
      {L"BtnCreatorName", 3, 7, {}, 1, L"select commited", L"", "query 1 1 1 16 u= s= a=51 st= t= .."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(vexbase::WideToUtf8(c.button) + " " + std::to_string(c.result));
    int type = 0;
    std::vector<int> keys;
    std::vector<int> handedState;
    // The lambda writes to locals of this iteration by reference. That works because it runs
    // inside the click below, before they go out of scope.
    ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
      auto* picker = dynamic_cast<CUserSelDlg*>(&window);
      ASSERT_NE(picker, nullptr);
      type = picker->selectType;
      for (const UserRoleGroup& group : picker->roleGroups) keys.push_back(group.role.dwRoleAutoId);
      handedState = picker->idsOrFlags;
      // The choice is written into the picker even when it is then cancelled. A page that read the
      // list without looking at the result would lose Ann and Bob in the second row.
      picker->chosenUsers = c.chosen;
      picker->idsOrFlags = {c.groupKey};
      picker->Close(c.result);
    });
    Click(c.button);
    EXPECT_EQ(type, c.selectType);
    EXPECT_EQ(keys, std::vector<int>{c.groupKey}) << "the groups of its answer";
    EXPECT_EQ(Control(c.button)->GetText(), c.caption);
    EXPECT_EQ(Control(c.button)->GetToolTip(), c.tooltip);
    EXPECT_EQ(Requests(), std::vector<std::string>{c.request});
  }
  EXPECT_EQ(page_->FilterState().creatorPickerState, std::vector<int>{7}) << "kept for the next pick";
  EXPECT_EQ(page_->FilterState().auditorPickerState, std::vector<int>{8});
}

TEST_F(FrontdeskAppCenterFiltersTest, TheCalendarsLimitTheRangeToNowAndRefuseAReversedOne) {
  // 2026-12-16 10:30:15 UTC
  clock().AdvanceMs(1797417015ull * 1000 - clock().WallTimeMs());
  EXPECT_EQ(Control(L"BtnCldarFrom")->GetText(), L"custom time");
  EXPECT_EQ(Control(L"BtnCldarTo")->GetText(), L"custom time");
  struct Case {
    const char* what;
    const wchar_t* calendar;
    int day;  // of December 2026
    bool refused;
    int shownDay;  // -1: the toolkit's calendar cannot show "no day" again
    std::wstring text;
    std::string startText;
    std::string endText;
  };
  // Day 17 lies after the clock's now, so the start becomes now itself, 10:30:15 on the 16th, and
  // not midnight. Past days start at 00:00:00, and an end is set to 23:59:59 even when that is
  // later than now. With the range at 2 to 5 December a start on the 6th is refused and the
  // calendar goes back to 2, while a start on the 5th is accepted because equal days still leave a
  // full day.
  const Case cases[] = {
      {"tomorrow as the start is now", L"BtnCldarFrom", 17, false, 16, L"2026-12-16", "2026-12-16 10:30:15", ""},
      {"an end before the start", L"BtnCldarTo", 10, true, -1, L"custom time", "2026-12-16 10:30:15", ""},
      {"today as the end of a start today", L"BtnCldarTo", 16, false, 16, L"2026-12-16", "2026-12-16 10:30:15",
       "2026-12-16 23:59:59"},
      {"an earlier start at midnight", L"BtnCldarFrom", 2, false, 2, L"2026-12-02", "2026-12-02 00:00:00",
       "2026-12-16 23:59:59"},
      {"an earlier end", L"BtnCldarTo", 5, false, 5, L"2026-12-05", "2026-12-02 00:00:00", "2026-12-05 23:59:59"},
      {"a start after the end", L"BtnCldarFrom", 6, true, 2, L"2026-12-02", "2026-12-02 00:00:00",
       "2026-12-05 23:59:59"},
      {"the same day both ways", L"BtnCldarFrom", 5, false, 5, L"2026-12-05", "2026-12-05 00:00:00",
       "2026-12-05 23:59:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The box of the previous case is removed and its handle cleared, so a window found after the
    // pick must have been opened by this pick.
    if (HWND box = GetAppContext()->hNotifyMsg; box && IsWindow(box)) DestroyWindow(box);
    GetAppContext()->hNotifyMsg = nullptr;
    PickDay(c.calendar, 2026, 12, c.day);
    const HWND told = GetAppContext()->hNotifyMsg;
    EXPECT_EQ(told != nullptr && IsWindow(told), c.refused) << "the reversed range is refused with a message";
    if (c.shownDay >= 0) {
      EXPECT_EQ(Calendar(c.calendar)->GetSelectedDate().day, c.shownDay);
    }
    EXPECT_EQ(Control(c.calendar)->GetText(), c.text);
    EXPECT_EQ(page_->FilterState().startText, c.startText);
    EXPECT_EQ(page_->FilterState().endText, c.endText);
  }
  EXPECT_TRUE(Requests().empty()) << "the calendars search nothing by themselves";
  Click(L"BtnSerachExamination");
  EXPECT_EQ(Requests(),
            std::vector<std::string>{"query 1 1 1 16 u= s= a= st= t= 2026-12-05 00:00:00..2026-12-05 23:59:59"});
}

TEST_F(FrontdeskAppCenterFiltersTest, TheTemplateBoxFillsFromItsAnswerAndTypingMatchesNamesOrPinyinInitials) {
  SdkExamPageInfo answer;
  answer.nTag = 1;
  answer.vecTemplates = {FilterTemplate(61, "\xE8\xB4\xA7\xE6\x9E\xB6\xE6\xA3\x80\xE6\x9F\xA5"),  // 货架检查
                         FilterTemplate(62, "\xE9\x97\xA8\xE5\xBA\x97\xE5\x8D\xAB\xE7\x94\x9F"),  // 门店卫生
                         FilterTemplate(63, "Opening round")};
  answer.vecTasks = {FilterTemplate(99, "a task, not a template")};
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_RESULT, 0, reinterpret_cast<LPARAM>(&answer));
  DirectUICore::CComboUI* box = Combo(L"CbTemplate");
  ASSERT_NE(box, nullptr);
  // Four entries are the "all" entry plus three templates. The record in vecTasks carries id 99
  // and must not turn up here.
  ASSERT_EQ(box->GetCount(), 4);
  const std::vector<std::wstring> names = {LangText("STRING_ALL_MEP"), L"\u8D27\u67B6\u68C0\u67E5",
                                           L"\u95E8\u5E97\u536B\u751F", L"Opening round"};
  // The tag is the template's id, with 0 for "all", and is independent of the position in the box:
  // id 62 sits at index 2.
  const uint64_t tags[] = {0, 61, 62, 63};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(box->GetItemAt(i)->GetText(), names[i]);
    EXPECT_EQ(box->GetItemAt(i)->GetTag(), tags[i]);
    if (i > 0) {
      EXPECT_EQ(box->GetItemAt(i)->GetToolTip(), names[i]);
    }
  }
  EXPECT_EQ(box->GetCurSel(), 0);
  EXPECT_EQ(box->GetToolTip(), names[0]);
  EXPECT_TRUE(Requests().empty()) << "filling the box is no pick";

  struct Case {
    const wchar_t* typed;
    std::vector<std::wstring> menu;
  };
  // Initials are matched in order, so "mdws" covers the four characters of the second name and
  // "hj" the first two of the first. Chinese input has to occur as typed: the reversed pair finds
  // nothing. The third row points into the names vector, which must stay unchanged while the table
  // is in use.
  const Case cases[] = {
      {L"hj", {names[1]}},             // initials of 货架
      {L"mdws", {names[2]}},           // initials of 门店卫生
      {names[0].c_str(), {names[0]}},  // "all" is an entry too
      {L"round", {names[3]}},          // a Latin name
      {L"\u95E8\u5E97", {names[2]}},   // Chinese: substring only
      {L"\u5E97\u95E8", {}},
      {L"xyz", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(vexbase::WideToUtf8(c.typed));
    // The menu of the previous case is closed first. Otherwise a text without matches could read
    // the entries left over from the case before.
    DirectUICore::CMenuWnd::CloseCurrent();
    ui().Pump();
    ASSERT_TRUE(RetypeControl(box, c.typed));
    EXPECT_EQ(MenuTexts(), c.menu);
  }

  // A pick in the menu selects the entry with its tag, and that searches.
  DirectUICore::CMenuWnd::CloseCurrent();
  ASSERT_TRUE(RetypeControl(box, L"mdws"));
  DirectUICore::CMenuWnd::CloseCurrent();
  // After the menu is closed, Return in the box opens it again for the text still typed there.
  ASSERT_TRUE(PressKeyIn(box, VK_RETURN));
  DirectUICore::CMenuWnd* menu = DirectUICore::CMenuWnd::GetCurrent();
  ASSERT_NE(menu, nullptr);
  auto* item = dynamic_cast<DirectUICore::CMenuElementUI*>(menu->GetItemList()->GetItemAt(0));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetTag(), 62u);
  const RECT at = item->GetPos();
  ASSERT_TRUE(ui().ClickAt(menu->GetPaintManager(), {(at.left + at.right) / 2, (at.top + at.bottom) / 2}));
  ui().Pump();
  EXPECT_EQ(box->GetCurSel(), 2);
  EXPECT_EQ(box->GetToolTip(), names[2]);
  // The record was last read before the typing cases, so this single request also shows that
  // typing and opening menus sent no search. Only the pick did.
  EXPECT_EQ(Requests(), std::vector<std::string>{"query 1 1 1 16 u= s= a= st= t=62 .."});
}

}  // namespace
