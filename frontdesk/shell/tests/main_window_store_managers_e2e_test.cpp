// End to end in the real main window against the demonstration world: the
// human-alarm settings dialog's store-manager button opens the editor on
// the service's answer (store name, address, the manager's account in a
// label fitted to it, the count, no pager for one page); saving closes it
// on the service's answer, and the managers the notifications now reach
// open, read-only, in the store manager list.
#include <gtest/gtest.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/list.h>

#include <algorithm>
#include <cwchar>
#include <string>

#include "alarms/human_alarms/human_alarm_set_dlg.h"
#include "alarms/tests/human_rule_pickers.h"
#include "shell/tests/main_window_pages_fixture.h"
#include "ui/lang_text.h"
#include "ui/pickers/store_manager_dlgs.h"

namespace {

// Gives null for a null row, for a row that is no container and for a name the row doesn't hold,
// since dynamic_cast passes a null pointer through.
DirectUICore::CControlUI* ManagerRowPart(DirectUICore::CControlUI* row, const wchar_t* name) {
  auto* container = dynamic_cast<DirectUICore::CContainerUI*>(row);
  return container ? container->FindSubControl(name) : nullptr;
}

class FrontdeskMainWindowStoreManagersE2eTest : public HumanRulePickers<MainWindowPagesTest> {
 protected:
  // The settings dialog goes first, while the main window, hublet and the simulator still run; the
  // base teardown then takes those down.
  void TearDown() override {
    CHumanAlarmSetDlg::DestroyInstance();
    HumanRulePickers::TearDown();
  }
  // Clicks the middle of the control through the paint manager that owns it, so it also works in a
  // dialog other than the main window. A control from x 10 to 50 is hit at x 30. A null control
  // ends only this helper, not the test that called it.
  void ClickOn(DirectUICore::CControlUI* control) {
    ASSERT_NE(control, nullptr);
    // Pending messages are handled first, so that the position read next is the current one.
    ui().Pump();
    const RECT rc = control->GetPos();
    ui().ClickAt(*control->GetManager(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  }
};

TEST_F(FrontdeskMainWindowStoreManagersE2eTest, TheEditorShowsTheStoresAndTheSavedManagersOpenInTheList) {
  ASSERT_NO_FATAL_FAILURE(SignIntoDemo());
  ASSERT_FALSE(world_.humanAlarms.managers.empty());
  // The first manager record picks the store and the account that both dialogs must show. They are
  // read from the copy of the world taken at sign-in, which the later save leaves as it was.
  const int64_t storeId = world_.humanAlarms.managers.front().storeId;
  const cloudsim::Store* store = world_.FindStore(storeId);
  ASSERT_NE(store, nullptr);
  const cloudsim::Account* manager = world_.FindUser(world_.humanAlarms.managers.front().managerId);
  ASSERT_NE(manager, nullptr);

  ASSERT_NO_FATAL_FAILURE(OpenApp(L"BtnFaceAlarm"));
  CHumanAlarmSetDlg* settings = CHumanAlarmSetDlg::CreateInstance(GetAppContext()->hMainWnd);
  ASSERT_NE(settings, nullptr);
  settings->NewSetting({});
  settings->ShowWindow(true);
  // A camera of the managed store chosen through the stores button's picker.
  AnswerChannelPicker({static_cast<int>(storeId)});
  ASSERT_TRUE(ClickControl(settings->FindControl(L"btnHumanStores")));
  ASSERT_TRUE(PumpUntilRealTime(
      [&] { return settings->GetSelectedStoreIds() == std::vector<int>{static_cast<int>(storeId)}; }, kPagesWaitMs))
      << "the managed store chosen";

  // Filled inside the modal handler and checked after the dialogs are gone. The defaults make an
  // unread value fail its check: pager starts as true because false is expected.
  struct EditorSeen {
    bool opened = false;
    int rows = 0;
    std::wstring store, address, account, count;
    int accountWidth = 0;
    bool pager = true;
    std::wstring header[4];
    bool closed = false;
  } editor;
  // The two modal handlers are set before the click that leads to their dialogs, in the order the
  // dialogs open: the editor, then the list.
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto* dialog = dynamic_cast<CStoreManagerEditDlg*>(&window);
    editor.opened = dialog != nullptr;
    if (!dialog) return;
    ui().Pump();
    auto* list = dynamic_cast<DirectUICore::CListUI*>(dialog->FindControl(L"listStoreManager"));
    editor.rows = list ? list->GetCount() : -1;
    // Any count but one, including -1 for a list not found, closes the editor without reading a
    // row; the check of the rows after the dialogs reports it.
    if (editor.rows != 1) {
      ui().Click(L"BtnClose");
      return;
    }
    DirectUICore::CControlUI* row = list->GetItemAt(0);
    editor.store = ManagerRowPart(row, L"LbStoreName")->GetText();
    editor.address = ManagerRowPart(row, L"LbStoreAddress")->GetText();
    editor.account = ManagerRowPart(row, L"LbManagerName")->GetText();
    editor.accountWidth = ManagerRowPart(row, L"LbManagerName")->GetFixedWidth();
    editor.count = dialog->FindControl(L"LblExamQueryCount")->GetText();
    editor.pager = dialog->FindControl(L"ExamPagingQuery")->IsVisible();
    auto* header = dynamic_cast<DirectUICore::CContainerUI*>(dialog->FindControl(L"ManagerHeader"));
    // A missing header or column leaves its text empty, which the comparison with the language's
    // titles then shows.
    for (int i = 0; header && i < 4 && i < header->GetCount(); ++i) editor.header[i] = header->GetItemAt(i)->GetText();
    // A telephone makes the record complete, then the save.
    ClickOn(ManagerRowPart(row, L"btn_edit_tel"));
    // The field is emptied first, so the typed digits are the whole number and not an addition to
    // an earlier one.
    dialog->FindControl(L"ed_Tel1")->SetText(L"");
    ui().Type(L"ed_Tel1", L"13912345678");
    ui().Key(VK_RETURN);
    ui().Click(L"BtnOk");
    // Messages are pumped here, inside the handler, because the window closes only once the save
    // is answered.
    editor.closed = PumpUntilRealTime([&] { return !IsWindow(dialog->GetHWND()); }, kPagesWaitMs);
  });
  // Stays at -1 until the list dialog has been read; 0 would be a list that opened empty, which
  // ends the wait below but fails the check for one row.
  int listed = -1;
  std::wstring listedStore, listedAccount, listedMobile;
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto* dialog = dynamic_cast<CStoreManagerDlg*>(&window);
    if (!dialog) return;
    auto* list = dynamic_cast<DirectUICore::CListUI*>(dialog->FindControl(L"listStoreManager"));
    listed = list ? list->GetCount() : -1;
    if (listed > 0) {
      listedStore = ManagerRowPart(list->GetItemAt(0), L"LbStoreName")->GetText();
      listedAccount = ManagerRowPart(list->GetItemAt(0), L"LbManagerAccount")->GetText();
      listedMobile = ManagerRowPart(list->GetItemAt(0), L"LbManagerMobile")->GetText();
    }
    ui().Click(L"BtnClose");
  });
  // The managers' button shows once a notification by message is ticked.
  ASSERT_TRUE(ClickControl(settings->FindControl(L"BtnHumanMessage")));
  ASSERT_TRUE(ClickControl(settings->FindControl(L"BtnHumanViewStorers")));
  ASSERT_TRUE(PumpUntilRealTime([&] { return listed >= 0; }, kPagesWaitMs)) << "the list opened after the save";

  EXPECT_TRUE(editor.opened);
  // Stops the test here on another count, as the fields compared below are read only for a single
  // row.
  ASSERT_EQ(editor.rows, 1) << "the one store chosen";
  EXPECT_EQ(editor.store, vexbase::Utf8ToWide(store->name));
  EXPECT_EQ(editor.address, vexbase::Utf8ToWide(store->address));
  EXPECT_EQ(editor.account, vexbase::Utf8ToWide(manager->account));
  EXPECT_GT(editor.accountWidth, 24) << "the label is fitted to the account";
  wchar_t count[128] = {};
  // The language's pattern takes two numbers, the one record and then the page size.
  std::swprintf(count, 128, LangText("STRING_EXAM_PAGE_SHOW_AEP").c_str(), 1, CStoreManagerEditDlg::kPageSize);
  EXPECT_EQ(editor.count, count);
  EXPECT_FALSE(editor.pager) << "one page needs no pager";
  const char* columns[] = {"STRING_STORE_MAMAGER_STORE_NAME", "STRING_STORE_MAMAGER_STORE_ADS", "STRING_STORE_MAMAGER_ACC",
                           "STRING_STORE_MAMAGER_TEL"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(editor.header[i], LangText(columns[i])) << columns[i];
  EXPECT_TRUE(editor.closed) << "closed on the service's answer";
  EXPECT_EQ(listed, 1);
  EXPECT_EQ(listedStore, vexbase::Utf8ToWide(store->name));
  EXPECT_EQ(listedAccount, vexbase::Utf8ToWide(manager->account));
  EXPECT_EQ(listedMobile, L"13912345678") << "the saved telephone";
}

}  // namespace
