// The user picker and the store-manager dialogs on the fake business
// layer: role groups, the pick limit, the search menu, the result; the
// manager editor's paging, telephone rule and save.
#include <algorithm>

#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/list.h>
#include <vexor/directui/menu.h>
#include <vexor/directui/text_cuts.h>
#include <vexor/gfx/font.h>
#include <vexor/win32/windows.h>

#include "ui/pickers/user_sel_dlg.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "ui/pickers/store_manager_dlgs.h"

namespace {

using DirectUICore::CControlUI;

SdkUserInfo PickUser(int id, const std::string& name) {
  // Value initialization zeroes every field the tests don't set. The account name and the real
  // name differ ("user7" and "Person 7"), so a check on one can't pass by reading the other.
  SdkUserInfo user{};
  user.dwUserId = id;
  vexbase::CopyToField("user" + std::to_string(id), user.achUserName, sizeof(user.achUserName));
  vexbase::CopyToField(name, user.achRealName, sizeof(user.achRealName));
  return user;
}

UserRoleGroup PickGroup(int key, const char* name, int firstId, int count) {
  UserRoleGroup group;
  group.role.dwRoleAutoId = key;
  vexbase::CopyToField(name, group.role.achRolesName, sizeof(group.role.achRolesName));
  // The ids run from firstId to firstId + count - 1. Ranges that overlap put the same user in two
  // groups, and a count of 0 gives an empty group.
  for (int id = firstId; id < firstId + count; ++id) group.users.push_back(PickUser(id, "Person " + std::to_string(id)));
  return group;
}

// Walks the tree depth first and lists a box before whatever lies below it, so the boxes come in
// the order of the controls. The tests rely on that when they pick a box by index. A null root or
// one that is no container gives an empty list.
std::vector<DirectUICore::CCheckBoxUI*> PickBoxes(CControlUI* root, const wchar_t* name) {
  std::vector<DirectUICore::CCheckBoxUI*> boxes;
  auto* container = dynamic_cast<DirectUICore::CContainerUI*>(root);
  if (!container) return boxes;
  for (int index = 0; index < container->GetCount(); ++index) {
    CControlUI* child = container->GetItemAt(index);
    if (auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(child); box && box->GetName() == name) boxes.push_back(box);
    for (DirectUICore::CCheckBoxUI* below : PickBoxes(child, name)) boxes.push_back(below);
  }
  return boxes;
}

int CheckedCount(const std::vector<DirectUICore::CCheckBoxUI*>& boxes) {
  int count = 0;
  for (auto* box : boxes) count += box->GetCheck() ? 1 : 0;
  return count;
}

class FrontdeskUserPickerTest : public FrontdeskUiTest {
 protected:
  // Clicks the middle of the control through the paint manager it belongs to. The pump comes first
  // so that pending layout is done before the position is read. A failed assertion leaves only
  // this helper; the calling test goes on.
  void ClickOn(CControlUI* control) {
    ASSERT_NE(control, nullptr);
    ui().Pump();
    const RECT rc = control->GetPos();
    ui().ClickAt(*control->GetManager(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  }
};

TEST_F(FrontdeskUserPickerTest, TheLimitChecksOneMoreUserOfAGroupThenRefusesTheRest) {
  CUserSelDlg dialog;
  dialog.pickLimit = 20;
  ASSERT_TRUE(dialog.Create(nullptr, L"users", WS_POPUP, 0));
  std::vector<UserRoleGroup> groups{PickGroup(1, "Clerks", 1, 19), PickGroup(2, "Managers", 100, 5)};
  // All 19 clerks start out chosen and their group's flag is 1, which leaves room for one more
  // under the limit of 20.
  dialog.SetSelectType(1, groups, groups[0].users, {1, 0});
  EXPECT_EQ(dialog.FindControl(L"lbTitle")->GetText(), L"Select User");
  std::wstring limitText;
  // ShowModal doesn't return until the dialog closes, so the steps to take inside it are handed
  // over beforehand.
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    const std::vector<DirectUICore::CCheckBoxUI*> groupBoxes = PickBoxes(dialog.FindControl(L"UserContainer"), L"GroupName");
    ASSERT_EQ(groupBoxes.size(), 2u);
    // The click on the group opens the limit message, a second modal window, so its answer has to
    // be in place before the click.
    ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
      limitText = ui().Text(L"note");
      ui().Click(L"OK_Center");
    });
    ClickOn(groupBoxes[1]);
    ui().Click(L"BtnSave");
  });
  ASSERT_EQ(dialog.ShowModal(), 1u);
  EXPECT_EQ(limitText, L"Choose up to 20 people!");
  ASSERT_EQ(dialog.chosenUsers.size(), 20u);
  // Checking the managers' group adds its first user, 100, as the twentieth and refuses 101 to
  // 104.
  EXPECT_EQ(dialog.chosenUsers.back().dwUserId, 100);
  EXPECT_EQ(vexbase::FieldText(dialog.chosenUsers.back().achRealName), "Person 100");
  // The managers' flag is 1 although only one of the five was taken.
  EXPECT_EQ(dialog.idsOrFlags, (std::vector<int32_t>{1, 1}));
}

TEST_F(FrontdeskUserPickerTest, TheTwentyFirstSingleUserIsRefused) {
  CUserSelDlg dialog;
  dialog.pickLimit = 20;
  ASSERT_TRUE(dialog.Create(nullptr, L"users", WS_POPUP, 0));
  std::vector<UserRoleGroup> groups{PickGroup(1, "Clerks", 1, 21)};
  // Users 1 to 20 start out chosen, so the list is full and user 21, at index 20, is the only box
  // left unchecked.
  std::vector<SdkUserInfo> twenty(groups[0].users.begin(), groups[0].users.begin() + 20);
  dialog.SetSelectType(1, groups, twenty, {0});
  int messages = 0;
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    std::vector<DirectUICore::CCheckBoxUI*> boxes = PickBoxes(dialog.FindControl(L"UserContainer"), L"UserListItem");
    ASSERT_EQ(boxes.size(), 21u);
    EXPECT_EQ(CheckedCount(boxes), 20);
    ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
      ++messages;
      ui().Click(L"OK_Center");
    });
    ClickOn(boxes[20]);
    // The refused box goes back to unchecked and the twenty others keep their checks.
    EXPECT_FALSE(boxes[20]->GetCheck());
    EXPECT_EQ(CheckedCount(boxes), 20);
    ui().Click(L"BtnSave");
  });
  ASSERT_EQ(dialog.ShowModal(), 1u);
  EXPECT_EQ(messages, 1);
  EXPECT_EQ(dialog.chosenUsers.size(), 20u);
}

TEST_F(FrontdeskUserPickerTest, AUserOfTwoGroupsIsOneHitAndOneResult) {
  CUserSelDlg dialog;
  ASSERT_TRUE(dialog.Create(nullptr, L"users", WS_POPUP, 0));
  UserRoleGroup first = PickGroup(1, "Clerks", 1, 2);
  // The groups hold users 1, 2 and 2, 3, so user 2 is in both and the boxes come in the order 1,
  // 2, 2, 3.
  UserRoleGroup second = PickGroup(2, "Managers", 2, 2);
  dialog.SetSelectType(3, {first, second}, {}, {0, 0});
  EXPECT_EQ(dialog.FindControl(L"lbTitle")->GetText(), L"select commited");
  // Shown without a modal loop, so the search, the menu and the save can be driven straight from
  // the test.
  dialog.ShowWindow(true);
  ui().Pump();
  dialog.FindControl(L"EditSearch")->SetText(L"   ");
  ui().Click(L"BtnSearch");
  EXPECT_EQ(DirectUICore::CMenuWnd::GetCurrent(), nullptr) << "blanks search nothing";
  dialog.FindControl(L"EditSearch")->SetText(L"Person 2");
  ui().Click(L"BtnSearch");
  DirectUICore::CMenuWnd* menu = DirectUICore::CMenuWnd::GetCurrent();
  ASSERT_NE(menu, nullptr);
  // The search finds user 2 in both groups but offers the person once.
  ASSERT_EQ(menu->GetItemList()->GetCount(), 1);
  ASSERT_TRUE(ui().Click(L"UserItem"));
  std::vector<DirectUICore::CCheckBoxUI*> boxes = PickBoxes(dialog.FindControl(L"UserContainer"), L"UserListItem");
  ASSERT_EQ(boxes.size(), 4u);
  // Choosing the hit colours both boxes of user 2, at indexes 1 and 2, while user 1 keeps the
  // ordinary grey.
  EXPECT_EQ(boxes[1]->GetTextColor(), 0xFF2F91F5u);
  EXPECT_EQ(boxes[2]->GetTextColor(), 0xFF2F91F5u);
  EXPECT_EQ(boxes[0]->GetTextColor(), 0xFF525252u);
  boxes[1]->SetCheck(true, false);
  boxes[2]->SetCheck(true, false);
  ASSERT_TRUE(ui().Click(L"BtnSave"));
  // Both boxes of user 2 are checked, yet the result holds the user once.
  ASSERT_EQ(dialog.chosenUsers.size(), 1u);
  EXPECT_EQ(dialog.chosenUsers[0].dwUserId, 2);
}

TEST_F(FrontdeskUserPickerTest, EmptyLayoutsKeepTheirFixedHeightsAndTypeZeroItsTitle) {
  CUserSelDlg flat;
  ASSERT_TRUE(flat.Create(nullptr, L"users", WS_POPUP, 0));
  flat.SetSelectType(0, {PickGroup(1, "Nobody", 1, 0)}, {}, {});
  EXPECT_EQ(flat.FindControl(L"lbTitle")->GetText(), L"Select Assigned Person");
  auto* container = dynamic_cast<DirectUICore::CContainerUI*>(flat.FindControl(L"UserContainer"));
  ASSERT_EQ(container->GetCount(), 1);
  // A group without users still takes a row of 30 pixels, and the flat layout below one of 31, so
  // an empty picker doesn't collapse to nothing.
  EXPECT_EQ(container->GetItemAt(0)->GetFixedHeight(), 30);
  CUserSelDlg tiles;
  ASSERT_TRUE(tiles.Create(nullptr, L"users", WS_POPUP, 0));
  tiles.SetSelectType(2, {}, {}, {});
  auto* tileBox = dynamic_cast<DirectUICore::CContainerUI*>(tiles.FindControl(L"UserContainer"));
  ASSERT_EQ(tileBox->GetCount(), 1);
  EXPECT_EQ(tileBox->GetItemAt(0)->GetFixedHeight(), 31);
  CUserSelDlg seven;
  ASSERT_TRUE(seven.Create(nullptr, L"users", WS_POPUP, 0));
  seven.SetSelectType(1, {PickGroup(1, "Seven", 1, 7)}, {}, {});
  auto* sevenBox = dynamic_cast<DirectUICore::CContainerUI*>(seven.FindControl(L"UserContainer"));
  // Seven users in six columns need two rows: 33 for the first and 63 for the last, 96 in all.
  EXPECT_EQ(sevenBox->GetItemAt(0)->GetFixedHeight(), 33 + 63);
  // None of the three dialogs ran a modal loop that would have closed it, so their windows are
  // destroyed here while the dialog objects still exist. The casts give the list one element type.
  for (DirectUICore::CAppWindow* window : {static_cast<DirectUICore::CAppWindow*>(&flat), static_cast<DirectUICore::CAppWindow*>(&tiles),
                                           static_cast<DirectUICore::CAppWindow*>(&seven)}) {
    DestroyWindow(window->GetHWND());
  }
  ui().Pump();
}

// Six columns of 84-pixel cells hold short names; a group with a longer
// name gets fewer, wider columns so that every name is drawn whole (the
// people of the demonstration world were cut to "Dana De…" beside an
// empty row), in groups and in the flat layout alike.
TEST_F(FrontdeskUserPickerTest, NamesAreDrawnWholeInTheMostColumnsThatHoldThem) {
  // Column counts and cuts depend on the width of the drawn text, so the test means nothing
  // without the layout font.
  ASSERT_TRUE(vexgfx::UseLayoutFont());
  UserRoleGroup shortNames = PickGroup(1, "Clerks", 1, 7);
  for (SdkUserInfo& user : shortNames.users) vexbase::CopyToField("Li", user.achRealName, sizeof(user.achRealName));
  UserRoleGroup longNames;
  longNames.role.dwRoleAutoId = 2;
  vexbase::CopyToField("Managers", longNames.role.achRolesName, sizeof(longNames.role.achRolesName));
  const char* names[] = {"Dana Demo", "Mia Manager", "Cory Clerk", "Alexandra Westerhausen"};
  // The long names get the ids 20 to 23, clear of the 1 to 7 of the short group.
  for (int i = 0; i < 4; ++i) longNames.users.push_back(PickUser(20 + i, names[i]));
  const std::vector<SdkUserInfo> flatUsers = longNames.users;

  for (const int type : {1, 2}) {
    SCOPED_TRACE(type == 1 ? "role groups" : "flat");
    DirectUICore::TextCutLog::Enable(true);
    // Throws away cuts recorded by earlier drawing, including that of the previous round.
    DirectUICore::TextCutLog::Take();
    CUserSelDlg picker;
    ASSERT_TRUE(picker.Create(nullptr, L"users", WS_POPUP, 0));
    if (type == 1) {
      picker.SetSelectType(1, {shortNames, longNames}, {longNames.users[0]}, {});
    } else {
      // In the flat layout the last argument carries user ids, here Dana Demo and Mia Manager;
      // with role groups it carries one flag per group.
      picker.SetSelectType(2, {}, flatUsers, {20, 21});
    }
    ShowWindow(picker.GetHWND(), SW_SHOWNOACTIVATE);
    ui().Pump();
    // The first layout gives the tiles their width, and so their columns
    // and rows; the picture the user sees is the one after it.
    ASSERT_TRUE(ui().SavePng(picker.GetHWND(), DataFolder() + "user-picker.png"));
    DirectUICore::TextCutLog::Enable(true);  // a fresh record
    ui().Pump();
    ASSERT_TRUE(ui().SavePng(picker.GetHWND(), DataFolder() + "user-picker.png"));
    const std::vector<DirectUICore::TextCut> cuts = DirectUICore::TextCutLog::Take();
    DirectUICore::TextCutLog::Enable(false);
    for (const DirectUICore::TextCut& cut : cuts) {
      // Cuts in other controls are let pass; only the users' boxes must show their text whole.
      EXPECT_NE(cut.control, L"UserListItem") << cut.how << ": " << vexbase::WideToUtf8(cut.text);
    }
    std::vector<DirectUICore::CTileLayoutUI*> tiles;
    for (DirectUICore::CCheckBoxUI* box : PickBoxes(picker.FindControl(L"UserContainer"), L"UserListItem")) {
      auto* layout = dynamic_cast<DirectUICore::CTileLayoutUI*>(box->GetParent());
      ASSERT_NE(layout, nullptr);
      // Keeps each tile layout once, in the order its boxes appear. With role groups the front is
      // therefore the short names and the back the long ones; in the flat layout both are the same
      // single one.
      if (std::find(tiles.begin(), tiles.end(), layout) == tiles.end()) tiles.push_back(layout);
    }
    ASSERT_EQ(tiles.size(), type == 1 ? 2u : 1u);
    DirectUICore::CTileLayoutUI* wide = tiles.back();
    EXPECT_LT(wide->GetColumns(), 6) << "the long names take fewer columns";
    // Rounds the division up: four names in three columns make (4 + 3 - 1) / 3 = 2 rows, in four
    // columns (4 + 4 - 1) / 4 = 1.
    const int rows = (4 + wide->GetColumns() - 1) / wide->GetColumns();
    // Index 3 is the last of the four names, so its lower edge is where the rows end.
    const RECT last = wide->GetItemAt(3)->GetPos();
    EXPECT_LE(last.bottom, wide->GetPos().bottom) << "the rows fit the height given";
    if (type == 1) {
      EXPECT_EQ(tiles.front()->GetColumns(), 6) << "short names keep six columns";
      EXPECT_EQ(tiles.front()->GetParent()->GetFixedHeight(), 33 + 63) << "seven: two rows";
      EXPECT_EQ(wide->GetParent()->GetFixedHeight(), (rows - 1) * 33 + 63);
    } else {
      // The flat layout counts 31 for each row before the last and 62 for the last, so two rows
      // take 93.
      EXPECT_EQ(wide->GetFixedHeight(), (rows - 1) * 31 + 62);
    }
    DestroyWindow(picker.GetHWND());
    ui().Pump();
  }
}

// --- the store-manager dialogs

TEST_F(FrontdeskUserPickerTest, ATelephoneIsEmptyOrElevenDigitsBeginningWithOne) {
  // Beside the two accepted forms, each refused case breaks one rule: a first digit other than 1,
  // ten digits, twelve digits, and eleven characters with a letter among them.
  const std::pair<const wchar_t*, bool> cases[] = {
      {L"", true},           {L"13800138000", true}, {L"23800138000", false}, {L"1380013800", false},
      {L"138001380001", false}, {L"1380013800a", false},
  };
  for (const auto& [text, accepted] : cases) EXPECT_EQ(IsManagerPhoneAccepted(text), accepted) << vexbase::WideToUtf8(text);
}

SdkHumanStoreManager EditManager(int store, const std::string& name, const char* mobile) {
  SdkHumanStoreManager manager{};
  manager.store_id = store;
  // The offset keeps the manager's id apart from the store's, so taking one for the other would
  // show.
  manager.manager_id = store + 1000;
  vexbase::CopyToField("Store " + std::to_string(store), manager.store_name, sizeof(manager.store_name));
  vexbase::CopyToField(name + "@acct", manager.manager_account, sizeof(manager.manager_account));
  vexbase::CopyToField(name, manager.manager_name, sizeof(manager.manager_name));
  vexbase::CopyToField(mobile, manager.manager_mobile, sizeof(manager.manager_mobile));
  return manager;
}

TEST_F(FrontdeskUserPickerTest, TheManagerEditorPagesChecksTelephonesAndSavesOnTheAnswer) {
  FakeMain& main = FakeHublet::Get().main();
  // Twelve records at ten to a page make two pages. They are in place before the dialog is
  // created, because it has its page count as soon as Create returns.
  for (int store = 1; store <= 12; ++store) main.managers2.push_back(EditManager(store, "M" + std::to_string(store), "13900000000"));
  CStoreManagerEditDlg dialog;
  ASSERT_TRUE(dialog.Create(nullptr, L"managers", WS_POPUP, 0));
  EXPECT_FALSE(FakeHublet::Get().Called("HubletMain.GetHumanStoreManager2")) << "the editor shows what was asked";
  EXPECT_EQ(dialog.TotalPages(), 2);
  std::wstring refusal;
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    EXPECT_EQ(ui().Text(L"LblExamTotalPage"), L"2");
    // 0 and 3 lie just outside the valid pages 1 and 2. The field is emptied first so that it
    // holds only the typed digit, and Return then puts the current page back.
    for (const wchar_t* typed : {L"0", L"3"}) {
      dialog.FindControl(L"EditExamQueryNum")->SetText(L"");
      ui().Type(L"EditExamQueryNum", typed);
      ui().Key(VK_RETURN);
      EXPECT_EQ(ui().Text(L"EditExamQueryNum"), L"1") << "out of range: the page stays";
    }
    // A false total in the label shows that the jump to the end goes by the records: it lands on
    // page 2 and the label is put right.
    dialog.FindControl(L"LblExamTotalPage")->SetText(L"9");
    ui().Click(L"BtnExamQueryEnd");
    EXPECT_EQ(dialog.page, 2) << "no page beyond the records received";
    EXPECT_EQ(ui().Text(L"LblExamTotalPage"), L"2");
    // Back to the first page, so that row 0 is store 1 and updatedManagers[0] can be checked
    // against it at the end.
    ui().Click(L"BtnExamQueryBegin");
    auto* list = dynamic_cast<DirectUICore::CListUI*>(dialog.FindControl(L"listStoreManager"));
    ASSERT_EQ(list->GetCount(), 10);
    auto* first = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(0));
    ClickOn(first->FindSubControl(L"btn_edit_tel"));
    EXPECT_TRUE(ui().Visible(L"ed_Tel1"));
    EXPECT_EQ(ui().Text(L"ed_Tel1"), L"13900000000");
    dialog.FindControl(L"ed_Tel1")->SetText(L"");
    // Eleven digits but beginning with 2, so Return refuses the number.
    ui().Type(L"ed_Tel1", L"23800138000");
    ui().Key(VK_RETURN);
    refusal = ui().Text(L"note");
    // The refusal's window stays open with its handle in the app context. It is destroyed here and
    // the handle cleared, so that nothing later uses a dead window.
    DestroyWindow(GetAppContext()->hNotifyMsg);
    GetAppContext()->hNotifyMsg = nullptr;
    // A refusal also closes the edit field, and the row keeps its old number. The button has to be
    // clicked again for the second try.
    EXPECT_FALSE(ui().Visible(L"ed_Tel1"));
    EXPECT_EQ(first->FindSubControl(L"LbStoreTel")->GetText(), L"13900000000");
    ClickOn(first->FindSubControl(L"btn_edit_tel"));
    dialog.FindControl(L"ed_Tel1")->SetText(L"");
    ui().Type(L"ed_Tel1", L"13800138000");
    ui().Key(VK_RETURN);
    EXPECT_EQ(first->FindSubControl(L"LbStoreTel")->GetText(), L"13800138000");
    ui().Click(L"BtnOk");
    // Saving doesn't close the dialog at once: it stays disabled until the business layer answers.
    // The message sent next plays that answer and lets ShowModal return 1.
    EXPECT_FALSE(IsWindowEnabled(dialog.GetHWND()));
    SendMessageW(dialog.GetHWND(), WM_UI_STORE_MANAGER_UPDATED, 0, 0);
  });
  EXPECT_EQ(dialog.ShowModal(), 1u);
  EXPECT_EQ(refusal, L"Please enter the correct phone number!");
  // All twelve records go out in the save, the unchanged ones and those of the second page
  // included.
  ASSERT_EQ(main.updatedManagers.size(), 12u);
  EXPECT_EQ(vexbase::FieldText(main.updatedManagers[0].manager_mobile), "13800138000");
  EXPECT_EQ(vexbase::FieldText(main.updatedManagers[1].manager_mobile), "13900000000");
}

TEST_F(FrontdeskUserPickerTest, TheManagerPopupClosesWhenTheFocusLeavesIt) {
  SelectStoreManagerDlg popup({PickUser(5, "Ann"), PickUser(6, "Bob")});
  ASSERT_TRUE(popup.Create(nullptr, L"", WS_POPUP, 0));
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    auto* list = dynamic_cast<DirectUICore::CListUI*>(popup.FindControl(L"lt_user"));
    EXPECT_EQ(list->GetCount(), 2);
    // The WPARAM of WM_KILLFOCUS names the window that gets the focus. The desktop lies outside
    // the popup, so the popup closes with 2, unlike the 1 of a pick.
    SendMessageW(popup.GetHWND(), WM_KILLFOCUS, reinterpret_cast<WPARAM>(GetDesktopWindow()), 0);
  });
  EXPECT_EQ(popup.ShowModal(), 2u);

  SelectStoreManagerDlg pick({PickUser(5, "Ann"), PickUser(6, "Bob")});
  ASSERT_TRUE(pick.Create(nullptr, L"", WS_POPUP, 0));
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    ui().Type(L"ed_user", L"Bo");
    auto* list = dynamic_cast<DirectUICore::CListUI*>(pick.FindControl(L"lt_user"));
    // The filter hides Ann's row but leaves it in the list, so Bob is still at index 1.
    EXPECT_FALSE(list->GetItemAt(0)->IsVisible());
    ClickOn(list->GetItemAt(1));
  });
  EXPECT_EQ(pick.ShowModal(), 1u);
  EXPECT_EQ(pick.chosen.dwUserId, 6);
}

// The manager popup's rows as drawn: 28 pixels high, the text 10 pixels in
// from either side in grey, and a name too long for the row cut with an
// ellipsis inside that padding.
TEST_F(FrontdeskUserPickerTest, TheManagerPopupRowsArePaddedGreyAndCutWithAnEllipsis) {
  ASSERT_TRUE(vexgfx::UseLayoutFont());
  // The record is switched on before the popup exists, so that its first drawing is covered too.
  DirectUICore::TextCutLog::Enable(true);
  DirectUICore::TextCutLog::Take();
  const std::string longName(60, 'W');
  SelectStoreManagerDlg popup({PickUser(5, "Ann"), PickUser(6, longName)});
  ASSERT_TRUE(popup.Create(nullptr, L"", WS_POPUP, 0));
  ShowWindow(popup.GetHWND(), SW_SHOWNOACTIVATE);
  ui().Pump();
  auto* list = dynamic_cast<DirectUICore::CListUI*>(popup.FindControl(L"lt_user"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetCount(), 2);
  ASSERT_TRUE(ui().SavePng(popup.GetHWND(), DataFolder() + "manager-popup.png"));
  const std::vector<DirectUICore::TextCut> cuts = DirectUICore::TextCutLog::Take();
  DirectUICore::TextCutLog::Enable(false);
  for (int index = 0; index < list->GetCount(); ++index) {
    EXPECT_EQ(list->GetItemAt(index)->GetHeight(), 28) << index;
  }
  EXPECT_EQ(list->GetItemAt(0)->GetTag(), 5u) << "the row carries the user id";

  // The short row: nothing drawn in its padding, its darkest ink the grey.
  const RECT row = list->GetItemAt(0)->GetPos();
  // Two pixels in from the corner is inside the padding, where no text is drawn, so this is the
  // row's plain background.
  const uint32_t background = ui().Pixel(popup.GetHWND(), row.left + 2, row.top + 2);
  uint32_t darkest = background;
  // Starts at the right edge, so a row without any text fails the upper bound below and doesn't
  // pass unseen.
  int firstInk = row.right;
  for (int y = row.top; y < row.bottom; ++y) {
    for (int x = row.left; x < row.right; ++x) {
      const uint32_t pixel = ui().Pixel(popup.GetHWND(), x, y);
      if (pixel == background) continue;
      firstInk = std::min(firstInk, x);
      // One colour byte is enough to order greys. The blended edges of the letters lie between the
      // text colour and the background, so the darkest pixel is the text colour itself.
      if ((pixel & 0xFF) < (darkest & 0xFF)) darkest = pixel;
    }
  }
  EXPECT_GE(firstInk, row.left + 10) << "the text keeps 10 pixels of padding";
  // The few pixels of leeway are for the blank space a letter has at its own left side.
  EXPECT_LT(firstInk, row.left + 14);
  EXPECT_EQ(darkest, 0xFF525252u);

  const auto cut = std::find_if(cuts.begin(), cuts.end(), [&](const DirectUICore::TextCut& c) {
    return c.text.find(L"WWWW") != std::wstring::npos;
  });
  ASSERT_NE(cut, cuts.end()) << "the long name is drawn cut";
  EXPECT_EQ(cut->how, L"ellipsis");
  // The cut text's box lies 10 pixels inside the row on both sides, so the ellipsis falls within
  // the padding too.
  EXPECT_EQ(cut->box.left, cut->controlRect.left + 10);
  EXPECT_EQ(cut->box.right, cut->controlRect.right - 10);
  DestroyWindow(popup.GetHWND());
}

}  // namespace
