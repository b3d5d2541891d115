// The evaluation-content picker over a real online check on the fake: the
// picture name, the table of the check's groups (numbered when more than
// one), the item menu of a group, the choice handed to the online check
// dialog, whose row gets the uploaded picture, and a marked picture shown
// again under the same path.
#include <hublet/wm_hub_ids.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/menu.h>
#include <vexor/gfx/picture.h>

#include <cstring>
#include <filesystem>

#include "inspection/online_check/collection_dlg.h"
#include "inspection/check_list/check_row_controls.h"
#include "inspection/online_check/online_check_uploads.h"
#include "inspection/check_list/widget_check_item.h"
#include "inspection/tests/online_check/online_check_fake_check.h"
#include "video/snapshots/pic_mark_dlg.h"

namespace {

// Opens the picker on a check begun through the fake, enters its rows with the mouse and follows a
// chosen item to the online check, where the uploaded picture lands on that item's row. OpenWith
// begins the check first and fills the picker after it, since the table is made from the check's
// groups. Picker, menu and online check are reached through shared instances, so TearDown closes
// the menu and destroys the picker before the base cleans up. The template id below ties the
// groups and items of a check together.
constexpr int kPickerTemplate = 1201;

// A check group of the table: its id, title and items' titles.
struct PickerGroup {
  int id = 0;
  std::string name;
  std::vector<std::string> items;
};

class FrontdeskCollectionDlgTest : public fakecheck::DialogTest {
 protected:
  void SetUp() override {
    fakecheck::DialogTest::SetUp();
    // The user name decides the folder of the picture and the user id goes into its file name, so
    // both are set before a picker is opened.
    std::strcpy(hub().login().lastLogin.achUser, "erin");
    hub().login().userInfo.dwUserId = 44;
  }
  void TearDown() override {
    DirectUICore::CMenuWnd::CloseCurrent();
    CCollectionDlg::DestroyInstance();
    fakecheck::DialogTest::TearDown();
  }
  // A check of a task whose template holds `groups` (none begun when there
  // are none), then the picker, filled.
  CCollectionDlg* OpenWith(const std::vector<PickerGroup>& groups) {
    if (!groups.empty()) {
      fakecheck::TaskCheck check;
      check.storeId = 301;
      check.storeName = "North One";
      check.taskId = 71;
      check.taskTitle = "Evening round";
      check.templateId = kPickerTemplate;
      // Raised before use and not reset between groups, so ids stay unique over the whole check:
      // one item in each of two groups gives 501 and 502.
      int itemId = 500;
      for (const PickerGroup& group : groups) {
        check.groups.push_back(fakecheck::TemplateRecord(kPickerTemplate, group.id, group.name));
        for (const std::string& item : group.items) {
          check.items.push_back(fakecheck::TemplateRecord(kPickerTemplate, group.id, group.name, ++itemId, item, 5));
        }
      }
      fakecheck::BeginTaskCheck(check, ui());
    }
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
    for (int k = 0; list && k < list->GetCount(); ++k) rows.push_back(list->GetItemAt(k));
    return rows;
  }
  static std::wstring RowText(DirectUICore::CControlUI* row) {
    auto* container = dynamic_cast<DirectUICore::CContainerUI*>(row);
    return container && container->GetCount() > 0 ? container->GetItemAt(0)->GetText() : std::wstring();
  }
  // Moves the mouse to the middle of the row without a click, since entering alone opens the menu.
  // The pump lets the menu appear before the caller looks for it.
  void Enter(DirectUICore::CControlUI* row) {
    const RECT rc = row->GetPos();
    const POINT centre{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    SendMessageW(row->GetManager()->GetPaintWindow(), WM_MOUSEMOVE, 0, MAKELPARAM(centre.x, centre.y));
    ui().Pump();
  }
  // The row's id is read from the tag of its import button, and the upload answer uses it to name
  // the row. A row without that button gives -1.
  static int RowId(DirectUICore::Node* row) {
    DirectUICore::CControlUI* add = inspection::RowControl(row, L"BtnLocalImportImage");
    return add ? static_cast<int>(add->GetTag()) : -1;
  }
};

struct GroupTableCase {
  const char* name;
  std::vector<PickerGroup> groups;
  std::vector<std::wstring> rows;
};

TEST_F(FrontdeskCollectionDlgTest, TheTableNumbersItsGroupsOnlyWhenThereAreSeveral) {
  // The case without a check comes first because nothing in the loop ends a check once begun. Each
  // later case refills the shared picker, so a row left from the one before would show up as a
  // wrong count, such as 3 in place of 2 in the last case.
  const GroupTableCase cases[] = {
      {"no check", {}, {}},
      {"one group", {{3, "Shelves", {"Empty shelf"}}}, {L"Shelves"}},
      {"two groups", {{3, "Shelves", {"Empty shelf"}}, {4, "Tills", {}}}, {L"1.Shelves", L"2.Tills"}},
  };
  for (const GroupTableCase& c : cases) {
    SCOPED_TRACE(c.name);
    CCollectionDlg* picker = OpenWith(c.groups);
    const std::vector<DirectUICore::CControlUI*> rows = Rows(picker);
    ASSERT_EQ(rows.size(), c.rows.size());
    for (size_t k = 0; k < rows.size(); ++k) {
      EXPECT_EQ(rows[k]->GetName(), L"CheckGroup");
      EXPECT_EQ(RowText(rows[k]), c.rows[k]);
      EXPECT_EQ(rows[k]->GetUserData(), vexbase::Utf8ToWide(c.groups[k].name));
      EXPECT_EQ(rows[k]->GetTag(), static_cast<uint64_t>(c.groups[k].id));
      EXPECT_EQ(rows[k]->GetFixedHeight(), CCollectionDlg::kRowHeight);
    }
  }
}

TEST_F(FrontdeskCollectionDlgTest, ThePictureIsNamedAfterTheUserAndTheSecondInTheInspectionFolder) {
  CCollectionDlg* picker = OpenWith({});
  const std::string expected =
      vexbase::UserFolder("erin") + "KeepPic/pc_44_" + std::to_string(clock().WallTimeMs() / 1000) + ".jpg";
  EXPECT_EQ(vexbase::WideToUtf8(picker->PicturePath()), expected);
  EXPECT_TRUE(std::filesystem::is_directory(vexbase::UserFolder("erin") + "KeepPic/"));
}

TEST_F(FrontdeskCollectionDlgTest, EnteringAGroupOffersItsItemsAsAMenu) {
  CCollectionDlg* picker = OpenWith({{3, "Shelves", {"Empty shelf", "Price tag"}}, {4, "Tills", {}}});
  const std::vector<DirectUICore::CControlUI*> rows = Rows(picker);
  ASSERT_EQ(rows.size(), 2u);
  // The empty group goes first: after Shelves a menu could still be open, and the current menu
  // would no longer show what entering Tills did.
  Enter(rows[1]);
  EXPECT_EQ(DirectUICore::CMenuWnd::GetCurrent(), nullptr) << "a group without items opens no menu";
  Enter(rows[0]);
  DirectUICore::CMenuWnd* menu = DirectUICore::CMenuWnd::GetCurrent();
  ASSERT_NE(menu, nullptr);
  DirectUICore::CContainerUI* items = menu->GetItemList();
  ASSERT_EQ(items->GetCount(), 2);
  EXPECT_EQ(items->GetItemAt(0)->GetText(), L"1.Empty shelf");
  EXPECT_EQ(items->GetItemAt(1)->GetToolTip(), L"Price tag");
  // The tag of a menu item is the id of its group, 3 for Shelves, and not the item's own id.
  EXPECT_EQ(items->GetItemAt(1)->GetTag(), 3u);
  EXPECT_EQ(picker->LastGroupName(), L"Shelves");
}

TEST_F(FrontdeskCollectionDlgTest, AChosenItemGetsThePictureUploadedOntoItsRowInTheOnlineCheck) {
  CCollectionDlg* picker = OpenWith({{10, "Shelves", {"front shelf"}}, {11, "Tills", {"till desk"}}});
  inspection::CDlgOnlineCheck& check = inspection::CDlgOnlineCheck::GetInstance();
  DirectUICore::Node* front = fakecheck::RowNamed(check, L"front shelf");
  DirectUICore::Node* till = fakecheck::RowNamed(check, L"till desk");
  ASSERT_NE(front, nullptr);
  ASSERT_NE(till, nullptr);
  ASSERT_FALSE(check.IsModified()) << "nothing changed yet";
  const std::string path = vexbase::WideToUtf8(picker->PicturePath());
  ASSERT_TRUE(vexgfx::Picture(320, 240, 0xFF2080C0).SaveJpeg(path));
  const auto size = static_cast<int32_t>(std::filesystem::file_size(path));
  ASSERT_GT(size, 512) << "a collection picture is taken from 513 bytes";

  const std::vector<DirectUICore::CControlUI*> rows = Rows(picker);
  ASSERT_EQ(rows.size(), 2u);
  // The second group is chosen so that a picture put on the first row by mistake is noticed at the
  // end.
  Enter(rows[1]);
  ASSERT_NE(DirectUICore::CMenuWnd::GetCurrent(), nullptr);
  ASSERT_TRUE(ui().Click(L"CheckItem"));
  EXPECT_FALSE(IsWindowVisible(picker->GetHWND())) << "the choice closes the picker";
  EXPECT_EQ(hub().CallCount("HubletLogin.UploadYunFile"), 1);
  EXPECT_TRUE(check.IsUploadingPicture());
  EXPECT_TRUE(check.IsModified());

  // The business layer's answer for the row that asked.
  inspection::CheckPictureFile sent;
  sent.path = picker->PicturePath();
  // The answer names the row by its id and the dialog by its window handle, so it can be matched
  // to the request that the click made.
  inspection::YunFileRecord answer = inspection::MakeYunFileRecord(static_cast<uint32_t>(RowId(till)), sent, size,
                                                                   VexHandleValue(check.GetHWND()));
  const std::string url = "https://files.example/b/" + std::filesystem::path(path).filename().string();
  std::strncpy(answer.url, url.c_str(), sizeof(answer.url) - 1);
  ::SendMessageW(Relay(), WM_HUB_UPLOAD_YUN_FILE_RSP, reinterpret_cast<WPARAM>(&answer), 0);
  // The send above returns only when the relay's window has handled it, so the local record stays
  // valid during the call. The pump then lets the dialog take the result.
  ui().Pump();
  ASSERT_FALSE(check.IsUploadingPicture());
  const auto* pictures = check.List()->RowPictures(till);
  ASSERT_NE(pictures, nullptr);
  ASSERT_EQ(pictures->size(), 1u);
  EXPECT_EQ(vexbase::WideToUtf8((*pictures)[0].url), url);
  EXPECT_EQ((*pictures)[0].localPath, picker->PicturePath()) << "the collected file is the picture's local copy";
  const auto* others = check.List()->RowPictures(front);
  EXPECT_TRUE(others == nullptr || others->empty()) << "the other group's item keeps none";
}

TEST_F(FrontdeskCollectionDlgTest, AMarkedPictureIsShownAgainUnderTheSamePath) {
  CCollectionDlg* picker = OpenWith({});
  const std::string path = vexbase::WideToUtf8(picker->PicturePath());
  picker->RefreshPicture();
  EXPECT_TRUE(picker->FindControl(L"Pic")->GetBkImage().empty()) << "no file yet";
  // Blue first, then red under the same path: a picture cached by its path would go on showing
  // blue after the file has changed.
  ASSERT_TRUE(vexgfx::Picture(40, 30, 0xFF0000FF).SaveJpeg(path));
  picker->RefreshPicture();
  ui().Pump();
  EXPECT_EQ(picker->FindControl(L"Pic")->GetBkImage(), picker->PicturePath());
  ASSERT_TRUE(vexgfx::Picture(40, 30, 0xFFFF0000).SaveJpeg(path));
  bool marking = false;
  // The answer has to be in place before the click, because the marking dialog is modal. The red
  // file is already written by then, so closing with 1 is enough to act as a saved marking.
  ui().AnswerModal([&marking](DirectUICore::CWindowWnd& window) {
    marking = dynamic_cast<CPicMarkDlg*>(&window) != nullptr;
    window.Close(1);
  });
  ASSERT_TRUE(ui().Click(L"BtnMark"));
  EXPECT_TRUE(marking) << "the picture marking dialog, saved";
  ui().Pump();
  const RECT rc = picker->FindControl(L"Pic")->GetPos();
  // Sampled 3 pixels in from the lower left corner. Bits 16 to 23 hold red and the low byte blue,
  // so the marked picture gives about 255 and 0, the earlier one about 0 and 255. The limits leave
  // room for JPEG rounding.
  const uint32_t pixel = ui().Pixel(picker->GetHWND(), rc.left + 3, rc.bottom - 3);
  EXPECT_GT((pixel >> 16) & 0xFF, 200u) << std::hex << pixel << ": the marked (red) picture, not the cached blue one";
  EXPECT_LT(pixel & 0xFF, 60u) << std::hex << pixel;
  picker->Close();
  EXPECT_FALSE(IsWindowVisible(picker->GetHWND()));
}

}  // namespace
