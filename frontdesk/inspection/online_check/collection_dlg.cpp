/*
 * Keeps one picker window that links a picture path to an item of the online check. FillList works
 * out a new path and rebuilds the group rows; the picture itself shows later, once RefreshPicture
 * finds the file on disk. Entering a group's row opens a menu of its items, and a chosen item
 * sends path, channel and group id to CDlgOnlineCheck. The members carry this state from step to
 * step, so SetChannel and FillList have to run before an item is chosen.
 */
#include "inspection/online_check/collection_dlg.h"

#include <hublet/hublet.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>
#include <vexor/directui/menu.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <filesystem>

#include "inspection/online_check/online_check_dlg.h"
#include "video/cells/video_cell_tools.h"
#include "video/snapshots/pic_mark_dlg.h"

namespace {

constexpr const wchar_t* kGroupLabelAttributes =
    L"textpadding=\"25,5,0,5\" padding=\"0,0,0,2\" childpadding=\"1\" endellipsis=\"true\"";

// Returned by reference, so creation, destructor and DestroyInstance all change the same pointer.
CCollectionDlg*& CollectionInstance() {
  static CCollectionDlg* instance = nullptr;
  return instance;
}

// A lone entry gets no number: "Floor" stays "Floor" when count is 1, but as the second of three
// it becomes "2.Floor".
std::wstring NumberedName(size_t number, size_t count, const std::string& name) {
  const std::wstring text = vexbase::Utf8ToWide(name);
  return count > 1 ? std::to_wstring(number) + L"." + text : text;
}

// The check's groups with their items, as the online check dialog lists
// them now.
std::vector<inspection::ExamItemGroup> OnlineCheckGroups() {
  std::vector<inspection::ExamItemGroup> groups;
  inspection::CDlgOnlineCheck::GetInstance().GetSelectedList(groups);
  return groups;
}

// With the error_code overload a failed lookup counts as a missing file instead of throwing.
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

// The test matters because DestroyInstance has already cleared the pointer, and a dialog whose
// Create failed was never stored in it.
CCollectionDlg::~CCollectionDlg() {
  if (CollectionInstance() == this) CollectionInstance() = nullptr;
}

CCollectionDlg* CCollectionDlg::GetInstance() {
  if (CollectionInstance()) return CollectionInstance();
  auto* dialog = new CCollectionDlg();
  if (!dialog->Create(nullptr, L"CCollectionDlg", WS_POPUP, 0)) {
    delete dialog;
    return nullptr;
  }
  // Stored only after Create has succeeded, so a failed creation returns null and the next call
  // tries again.
  CollectionInstance() = dialog;
  return dialog;
}

CCollectionDlg* CCollectionDlg::Get() { return CollectionInstance(); }

void CCollectionDlg::SetChannel(int32_t deviceAutoId, int32_t channel) {
  deviceAutoId_ = deviceAutoId;
  channel_ = channel;
}

void CCollectionDlg::DestroyInstance() {
  CCollectionDlg* dialog = CollectionInstance();
  if (!dialog) return;
  // Cleared before the window goes, so code that runs during the destruction gets null from Get.
  CollectionInstance() = nullptr;
  DestroyWindow(dialog->GetHWND());
}

void CCollectionDlg::Init() {
  picture_ = FindControl(L"Pic");
  list_ = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"CheckList"));
}

void CCollectionDlg::OnClose(DirectUICore::TNotifyUI&) { ShowWindow(false, false); }

LRESULT CCollectionDlg::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  // Default handling of WM_CLOSE would destroy the window; marking it handled leaves it hidden and
  // reusable.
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
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const SdkUserInfo* user = login ? login->GetUserInfo() : nullptr;
  const int64_t seconds = static_cast<int64_t>(vexbase::Clock().WallTimeMs() / 1000);
  // User 42 at second 1700000000 gives "pc_42_1700000000.jpg"; without a login the user part is 0.
  const std::string name =
      "pc_" + std::to_string(user ? user->dwUserId : 0) + "_" + std::to_string(seconds) + ".jpg";
  std::error_code error;
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  picturePath_ = vexbase::Utf8ToWide(folder + name);

  // The path is already set here, so a layout without the list still gets a new picture name.
  if (!list_) return;
  list_->RemoveAll();
  const std::vector<inspection::ExamItemGroup> groups = OnlineCheckGroups();
  for (size_t k = 0; k < groups.size(); ++k) {
    auto* row = new DirectUICore::CHorizontalLayoutUI();
    row->SetName(L"CheckGroup");
    row->SetFixedHeight(kRowHeight);
    // Title and id are both kept on the row, because OnGroupEntered finds the group again by the
    // pair.
    row->SetUserData(vexbase::Utf8ToWide(groups[k].title));
    // The step through uint32_t avoids sign extension: -1 is stored as 4294967295, and the cast in
    // OnGroupEntered turns it back into -1.
    row->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(groups[k].groupId)));
    auto* label = new DirectUICore::CLabelUI();
    label->SetText(NumberedName(k + 1, groups.size(), groups[k].title));
    label->SetToolTip(vexbase::Utf8ToWide(groups[k].title));
    label->ApplyAttributeList(kGroupLabelAttributes);
    // The row, not its label, sees the pointer.
    label->SetMouseEnabled(false);
    row->Add(label);
    list_->Add(row);
  }
}

void CCollectionDlg::ShowPicture() {
  if (!picture_) return;
  // Marking changes the file but not its path, so the image held under that path is dropped first.
  // Setting an empty image in between makes the second call a real change of value.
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
  lastGroup_ = row->GetUserData();
  const int32_t groupId = static_cast<int32_t>(row->GetTag());
  // Fetched anew on each entry, so a group that has left the online check dialog since FillList,
  // or has no items, opens no menu.
  const std::vector<inspection::ExamItemGroup> groups = OnlineCheckGroups();
  const auto group = std::find_if(groups.begin(), groups.end(), [&](const inspection::ExamItemGroup& entry) {
    return entry.groupId == groupId && vexbase::Utf8ToWide(entry.title) == lastGroup_;
  });
  if (group == groups.end() || group->items.empty()) return;
  auto* menu = new DirectUICore::CMenuWnd(L"DEFAULT_MENU_CONFIG.xml", &pm_);
  if (!menu->CreateMenu(GetHWND())) {
    delete menu;
    return;
  }
  menu->SetMaxHeight(kMenuMaxHeight);
  for (size_t k = 0; k < group->items.size(); ++k) {
    const std::string title = vexbase::FieldText(group->items[k].achTitle);
    DirectUICore::CMenuElementUI* item =
        menu->AddItem(L"CheckItem", NumberedName(k + 1, group->items.size(), title), kRowHeight,
                      static_cast<uint64_t>(static_cast<uint32_t>(groupId)));
    if (!item) continue;
    // The tooltip holds the title without its number. OnItemChosen reads it back as the item's
    // key, so it has to stay the plain title.
    item->SetToolTip(vexbase::Utf8ToWide(title));
    item->SetToolTipWidth(kItemTooltipWidth);
  }
  const RECT rc = row->GetPos();
  // The menu opens at the row's lower left corner, converted from client to screen coordinates.
  POINT corner{rc.left, rc.bottom};
  ClientToScreen(GetHWND(), &corner);
  menu->ShowAt(corner);
}

void CCollectionDlg::OnItemChosen(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  inspection::CheckPictureFile picture;
  picture.path = picturePath_;
  picture.deviceAutoId = deviceAutoId_;
  picture.channel = channel_;
  picture.groupId = static_cast<int32_t>(msg.sender->GetTag());
  // The sender is read before Close, and the picker is hidden before the online check dialog
  // receives the picture.
  const std::wstring item = msg.sender->GetToolTip();
  Close();
  inspection::CDlgOnlineCheck::GetInstance().OnCollectionSelected(std::move(picture), lastGroup_, item);
}
