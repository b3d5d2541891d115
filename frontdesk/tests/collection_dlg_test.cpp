// The evaluation-content picker on the fake: the picture name, the table of
// check groups (numbered when more than one), the item menu of a group and
// the choice handed to the online check dialog, and a marked picture shown
// again under the same path.
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/menu.h>
#include <vexor/gfx/picture.h>

#include <cstring>
#include <filesystem>

#include "devices/collection_dlg.h"
#include "standins/inspection_pickers.h"
#include "standins/standin_log.h"
#include "testkit/fake_fixture.h"
#include "video/pic_mark_dlg.h"

namespace {

class FrontdeskCollectionDlgTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // The name selects the user folder and the id goes into the file name, so pictures land in
    // erin's folder as pc_44_ plus the second.
    std::strcpy(hub().login().lastLogin.achUser, "erin");
    hub().login().userInfo.dwUserId = 44;
  }
  void TearDown() override {
    // An open menu is closed before the picker it came from is destroyed, and the list is emptied
    // so that the next test does not start with these groups.
    DirectUICore::CMenuWnd::CloseCurrent();
    CCollectionDlg::DestroyInstance();
    standins::SetOnlineCheckSelectedList({});
    FrontdeskUiTest::TearDown();
  }
  CCollectionDlg* OpenWith(std::vector<standins::CheckGroupEntry> groups) {
    // The groups must be in place before FillList reads them; the pump after showing lets the rows
    // get the positions that Enter relies on.
    standins::SetOnlineCheckSelectedList(std::move(groups));
    CCollectionDlg* picker = CCollectionDlg::GetInstance();
    EXPECT_NE(picker, nullptr);
    picker->FillList();
    picker->ShowWindow(true);
    ui().Pump();
    return picker;
  }
  static std::vector<DirectUICore::CControlUI*> Rows(CCollectionDlg* picker) {
    std::vector<DirectUICore::CControlUI*> rows;
    auto* list = dynamic_cast<DirectUICore::CContainerUI*>(picker->FindControl(L"CheckList"));
    // A missing or differently typed list gives an empty vector, which the callers' size checks
    // report.
    for (int k = 0; list && k < list->GetCount(); ++k) rows.push_back(list->GetItemAt(k));
    return rows;
  }
  static std::wstring RowText(DirectUICore::CControlUI* row) {
    // The text sits in the row's first child; a row without children yields an empty string, so
    // the comparison fails instead of crashing.
    auto* container = dynamic_cast<DirectUICore::CContainerUI*>(row);
    return container && container->GetCount() > 0 ? container->GetItemAt(0)->GetText() : std::wstring();
  }
  void Enter(DirectUICore::CControlUI* row) {
    const RECT rc = row->GetPos();
    const POINT centre{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    // SendMessageW returns only after the window has handled the move; the pump then runs whatever
    // the move posted.
    SendMessageW(row->GetManager()->GetPaintWindow(), WM_MOUSEMOVE, 0, MAKELPARAM(centre.x, centre.y));
    ui().Pump();
  }
};

// The expected texts in rows are in the same order as groups, since the test compares both with
// the table by one index.
struct GroupTableCase {
  const char* name;
  std::vector<standins::CheckGroupEntry> groups;
  std::vector<std::wstring> rows;
};

TEST_F(FrontdeskCollectionDlgTest, TheTableNumbersItsGroupsOnlyWhenThereAreSeveral) {
  const GroupTableCase cases[] = {
      {"one group", {{3, "Shelves", {"Empty shelf"}}}, {L"Shelves"}},
      {"two groups", {{3, "Shelves", {"Empty shelf"}}, {4, "Tills", {}}}, {L"1.Shelves", L"2.Tills"}},
      {"none", {}, {}},
  };
  // No DestroyInstance runs between the cases, so the last one, with no groups, also requires that
  // the two rows of the case before are gone.
  for (const GroupTableCase& c : cases) {
    SCOPED_TRACE(c.name);
    CCollectionDlg* picker = OpenWith(c.groups);
    const std::vector<DirectUICore::CControlUI*> rows = Rows(picker);
    ASSERT_EQ(rows.size(), c.rows.size());
    for (size_t k = 0; k < rows.size(); ++k) {
      EXPECT_EQ(rows[k]->GetName(), L"CheckGroup");
      EXPECT_EQ(RowText(rows[k]), c.rows[k]);
      // The number is only in the visible text: the second of two groups reads 2.Tills, while its
      // user data stays Tills and its tag is the group id 4, not the position.
      EXPECT_EQ(rows[k]->GetUserData(), vexbase::Utf8ToWide(c.groups[k].name));
      EXPECT_EQ(rows[k]->GetTag(), static_cast<uint64_t>(c.groups[k].id));
      EXPECT_EQ(rows[k]->GetFixedHeight(), CCollectionDlg::kRowHeight);
    }
  }
}

TEST_F(FrontdeskCollectionDlgTest, ThePictureIsNamedAfterTheUserAndTheSecondInTheInspectionFolder) {
  CCollectionDlg* picker = OpenWith({});
  // The division drops the milliseconds, so a wall time of 5999 gives pc_44_5.jpg. The clock must
  // still be in the second in which the picker chose its name.
  const std::string expected =
      vexbase::UserFolder("erin") + "KeepPic/pc_44_" + std::to_string(clock().WallTimeMs() / 1000) + ".jpg";
  EXPECT_EQ(vexbase::WideToUtf8(picker->PicturePath()), expected);
  EXPECT_EQ(vexbase::Utf16ToUtf8(picker->PictureBuffer()), expected);
  // The folder has to exist as soon as the picker is open, before any picture is saved into it.
  EXPECT_TRUE(std::filesystem::is_directory(vexbase::UserFolder("erin") + "KeepPic/"));
}

TEST_F(FrontdeskCollectionDlgTest, EnteringAGroupOffersItsItemsAndAChoiceGoesToTheOnlineCheck) {
  CCollectionDlg* picker = OpenWith({{3, "Shelves", {"Empty shelf", "Price tag"}}, {4, "Tills", {}}});
  const std::vector<DirectUICore::CControlUI*> rows = Rows(picker);
  ASSERT_EQ(rows.size(), 2u);
  // The group without items is entered first, while no menu is open, so a null current menu shows
  // that this row opened none.
  Enter(rows[1]);
  EXPECT_EQ(DirectUICore::CMenuWnd::GetCurrent(), nullptr) << "a group without items opens no menu";
  Enter(rows[0]);
  DirectUICore::CMenuWnd* menu = DirectUICore::CMenuWnd::GetCurrent();
  ASSERT_NE(menu, nullptr);
  DirectUICore::CContainerUI* items = menu->GetItemList();
  ASSERT_EQ(items->GetCount(), 2);
  EXPECT_EQ(items->GetItemAt(0)->GetText(), L"1.Empty shelf");
  EXPECT_EQ(items->GetItemAt(1)->GetToolTip(), L"Price tag");
  // An item carries its group's id as tag, here 3, and its tooltip is the text without the number.
  EXPECT_EQ(items->GetItemAt(1)->GetTag(), 3u);
  EXPECT_EQ(picker->LastGroupName(), L"Shelves");
  ASSERT_TRUE(ui().Click(L"CheckItem"));
  // The logged call holds the picture path, the group name, the item text without its number and
  // the group id, in that order.
  EXPECT_TRUE(standins::Saw("CDlgOnlineCheck.OnCollectionSelected " + vexbase::WideToUtf8(picker->PicturePath()) +
                            " Shelves Empty shelf 3"));
  EXPECT_FALSE(IsWindowVisible(picker->GetHWND())) << "the choice closes the picker";
}

TEST_F(FrontdeskCollectionDlgTest, AMarkedPictureIsShownAgainUnderTheSamePath) {
  CCollectionDlg* picker = OpenWith({});
  const std::string path = vexbase::WideToUtf8(picker->PicturePath());
  picker->RefreshPicture();
  EXPECT_TRUE(picker->FindControl(L"Pic")->GetBkImage().empty()) << "no file yet";
  ASSERT_TRUE(vexgfx::Picture(40, 30, 0xFF0000FF).SaveJpeg(path));
  picker->RefreshPicture();
  ui().Pump();
  EXPECT_EQ(picker->FindControl(L"Pic")->GetBkImage(), picker->PicturePath());
  // The file is replaced by a red picture with no RefreshPicture call, so only the marking
  // dialog's result can bring the new content to the screen.
  ASSERT_TRUE(vexgfx::Picture(40, 30, 0xFFFF0000).SaveJpeg(path));
  bool marking = false;
  // The answer is registered before the click, because the click opens a modal dialog and would
  // not return without it. Closing with 1 stands for a saved picture.
  ui().AnswerModal([&marking](DirectUICore::CWindowWnd& window) {
    marking = dynamic_cast<CPicMarkDlg*>(&window) != nullptr;
    window.Close(1);
  });
  ASSERT_TRUE(ui().Click(L"BtnMark"));
  EXPECT_TRUE(marking) << "the picture marking dialog, saved";
  ui().Pump();
  const RECT rc = picker->FindControl(L"Pic")->GetPos();
  const uint32_t pixel = ui().Pixel(picker->GetHWND(), rc.left + 3, rc.bottom - 3);
  // Bits 16 to 23 are red and the lowest eight are blue. The limits 200 and 60 leave room for JPEG
  // loss, while the old blue picture, near 0 and 255, would fail both.
  EXPECT_GT((pixel >> 16) & 0xFF, 200u) << std::hex << pixel << ": the marked (red) picture, not the cached blue one";
  EXPECT_LT(pixel & 0xFF, 60u) << std::hex << pixel;
  picker->Close();
  EXPECT_FALSE(IsWindowVisible(picker->GetHWND()));
}

}  // namespace
