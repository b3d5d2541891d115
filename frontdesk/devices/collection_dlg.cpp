/*
 * Runs one shared popup that shows a picture beside a list of check groups: hovering a group opens
 * a menu of its items, and choosing an item submits the picture with that item and hides the
 * window. FillList composes a new picture path and rebuilds the rows, so it has to run before the
 * methods that show, mark or submit the picture. Each row carries its group's id and name, which
 * OnGroupEntered uses to find the group again and leaves in lastGroup_ for OnItemChosen. Closing
 * merely hides the dialog; DestroyInstance ends it.
 */
#include "devices/collection_dlg.h"

#include <hublet/hublet.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>
#include <vexor/directui/menu.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "standins/inspection_pickers.h"
#include "video/pic_mark_dlg.h"

namespace {

constexpr const wchar_t* kGroupLabelAttributes =
    L"textpadding=\"25,5,0,5\" padding=\"0,0,0,2\" childpadding=\"1\" endellipsis=\"true\"";

// Returned by reference so that the getters, DestroyInstance and the destructor all read and write
// the same pointer.
CCollectionDlg*& CollectionInstance() {
  static CCollectionDlg* instance = nullptr;
  return instance;
}

// A lone entry gets no number: "Door" as entry 2 of 3 becomes "2.Door", as entry 1 of 1 it stays
// "Door".
std::wstring NumberedName(size_t number, size_t count, const std::string& name) {
  const std::wstring text = vexbase::Utf8ToWide(name);
  return count > 1 ? std::to_wstring(number) + L"." + text : text;
}

// The error_code overload turns a failed lookup into false instead of an exception.
bool CollectionFileExists(const std::wstring& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(vexbase::WideToUtf8(path), error);
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CCollectionDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"click", L"BtnMark", OnMark)
UI_ON_NOTIFY(L"mouseenter", L"CheckGroup", OnGroupEntered)
UI_ON_NOTIFY(L"itemclick", L"CheckItem", OnItemChosen)
UI_END_EVENT_TABLE()

CCollectionDlg::CCollectionDlg() : CAppWindow(L"COLLECTION_DLG.xml", 255, true) {}

CCollectionDlg::~CCollectionDlg() {
  // A dialog whose Create failed was not registered, so its deletion must leave the shared pointer
  // alone.
  if (CollectionInstance() == this) CollectionInstance() = nullptr;
}

CCollectionDlg* CCollectionDlg::GetInstance() {
  if (CollectionInstance()) return CollectionInstance();
  auto* dialog = new CCollectionDlg();
  // Registration waits until Create succeeds; after a failure the pointer is still null and the
  // next call tries again.
  if (!dialog->Create(nullptr, L"CCollectionDlg", WS_POPUP, 0)) {
    delete dialog;
    return nullptr;
  }
  CollectionInstance() = dialog;
  return dialog;
}

CCollectionDlg* CCollectionDlg::Get() { return CollectionInstance(); }

void CCollectionDlg::DestroyInstance() {
  CCollectionDlg* dialog = CollectionInstance();
  if (!dialog) return;
  // Cleared before the window goes, so Get already answers null while the destroy messages run.
  CollectionInstance() = nullptr;
  DestroyWindow(dialog->GetHWND());
}

void CCollectionDlg::Init() {
  picture_ = FindControl(L"Pic");
  list_ = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"CheckList"));
}

void CCollectionDlg::OnClose(DirectUICore::TNotifyUI&) { ShowWindow(false, false); }

LRESULT CCollectionDlg::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  // Marked as handled so the close ends here with a hidden window, and the instance can be shown
  // again.
  handled = true;
  ShowWindow(false, false);
  return 0;
}

void CCollectionDlg::Close() {
  DirectUICore::TNotifyUI none;
  OnClose(none);
}

void CCollectionDlg::FillList() {
  HubletCfg* config = GetConfigPtr();
  HubletLogin* login = GetLoginPtr();
  std::string folder = config ? config->GetKeepPicPath() : std::string();
  // A non-empty folder ends in one '/'. An empty one stays empty, which leaves the bare file name
  // as the path.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const SdkUserInfo* user = login ? login->GetUserInfo() : nullptr;
  const int64_t seconds = static_cast<int64_t>(vexbase::Clock().WallTimeMs() / 1000);
  // User 7 at second 1700000000 gives "pc_7_1700000000.jpg"; without a signed-in user the id part
  // is 0.
  const std::string name =
      "pc_" + std::to_string(user ? user->dwUserId : 0) + "_" + std::to_string(seconds) + ".jpg";
  std::error_code error;
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  picturePath_ = vexbase::Utf8ToWide(folder + name);
  // Zeroing the buffer and copying at most kPictureBufferChars - 1 units keeps a terminator behind
  // the text; a longer path is cut.
  std::memset(pictureBuffer_, 0, sizeof(pictureBuffer_));
  const std::u16string wide = vexbase::WideToUtf16(picturePath_);
  std::copy_n(wide.begin(), std::min(wide.size(), kPictureBufferChars - 1), pictureBuffer_);

  // Checked after the path is composed, so the picture works even when the layout has no list.
  if (!list_) return;
  list_->RemoveAll();
  const std::vector<standins::CheckGroupEntry>& groups = standins::OnlineCheckSelectedList();
  for (size_t k = 0; k < groups.size(); ++k) {
    auto* row = new DirectUICore::CHorizontalLayoutUI();
    row->SetName(L"CheckGroup");
    row->SetFixedHeight(kRowHeight);
    row->SetUserData(vexbase::Utf8ToWide(groups[k].name));
    // Going through uint32_t stops sign extension: id -1 is stored as 0xFFFFFFFF, and the cast
    // back in OnGroupEntered gives -1 again.
    row->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(groups[k].id)));
    auto* label = new DirectUICore::CLabelUI();
    label->SetText(NumberedName(k + 1, groups.size(), groups[k].name));
    label->SetToolTip(vexbase::Utf8ToWide(groups[k].name));
    label->ApplyAttributeList(kGroupLabelAttributes);
    // The row, not its label, sees the pointer.
    label->SetMouseEnabled(false);
    row->Add(label);
    list_->Add(row);
  }
}

void CCollectionDlg::ShowPicture() {
  if (!picture_) return;
  // The path can be unchanged while the file's content is new, so the cached image and the old
  // background are dropped before the path is set again.
  pm_.RemoveImage(picturePath_);
  picture_->SetBkImage(L"");
  picture_->SetBkImage(picturePath_);
}

void CCollectionDlg::RefreshPicture() {
  if (CollectionFileExists(picturePath_)) ShowPicture();
}

void CCollectionDlg::OnMark(DirectUICore::TNotifyUI&) {
  if (MarkPictureModal(GetHWND(), picturePath_) == 1) ShowPicture();
}

void CCollectionDlg::OnGroupEntered(DirectUICore::TNotifyUI& msg) {
  DirectUICore::CControlUI* row = msg.sender;
  if (!row) return;
  row->SetFocus();
  // Kept for OnItemChosen, whose sender is a menu item and knows just the group's id.
  lastGroup_ = row->GetUserData();
  const int32_t groupId = static_cast<int32_t>(row->GetTag());
  const std::vector<standins::CheckGroupEntry>& groups = standins::OnlineCheckSelectedList();
  // Id and name must both match. If the selected list has changed since FillList, a stale row
  // finds nothing and no menu opens.
  const auto group = std::find_if(groups.begin(), groups.end(), [&](const standins::CheckGroupEntry& entry) {
    return entry.id == groupId && vexbase::Utf8ToWide(entry.name) == lastGroup_;
  });
  if (group == groups.end() || group->items.empty()) return;
  auto* menu = new DirectUICore::CMenuWnd(L"DEFAULT_MENU_CONFIG.xml", &pm_);
  if (!menu->CreateMenu(GetHWND())) {
    delete menu;
    return;
  }
  menu->SetMaxHeight(kMenuMaxHeight);
  for (size_t k = 0; k < group->items.size(); ++k) {
    DirectUICore::CMenuElementUI* item =
        menu->AddItem(L"CheckItem", NumberedName(k + 1, group->items.size(), group->items[k]), kRowHeight,
                      static_cast<uint64_t>(static_cast<uint32_t>(groupId)));
    if (!item) continue;
    // The tooltip holds the plain name while the visible text may carry a number, so OnItemChosen
    // reads the tooltip.
    item->SetToolTip(vexbase::Utf8ToWide(group->items[k]));
    item->SetToolTipWidth(kItemTooltipWidth);
  }
  const RECT rc = row->GetPos();
  // The menu hangs from the row's lower left corner: a row with left 10 and bottom 64 gives client
  // point 10,64, which is then turned into screen coordinates.
  POINT corner{rc.left, rc.bottom};
  ClientToScreen(GetHWND(), &corner);
  menu->ShowAt(corner);
}

void CCollectionDlg::OnItemChosen(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  standins::OnlineCheckCollectionSelected(pictureBuffer_, lastGroup_, msg.sender->GetToolTip(),
                                          static_cast<int32_t>(msg.sender->GetTag()));
  Close();
}
