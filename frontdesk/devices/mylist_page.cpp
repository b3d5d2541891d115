/*
 * Shows the user's custom channel groups as a two-level list and keeps it in step with the local
 * store and the service. The page registers as the store's observer and paints the stored groups.
 * When WM_UI_MYLIST_LOADED arrives it takes over the service's list, or uploads the local groups
 * if the service has none. Store changes come back through the observer methods, which only touch
 * the rows. A deletion waits for the service's answer before it reaches the store. Clicks, the
 * group menu and drags all find their group or channel again by name or serial instead of holding
 * pointers into the store.
 */
#include "devices/mylist_page.h"

#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/drag_drop.h>
#include <vexor/directui/menu.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <cstdlib>
#include <cstring>

#include "base/stores/device_file.h"
#include "devices/monitor_page.h"
#include "base/stores/org_tree_cache.h"
#include "devices/poll_list.h"
#include "devices/poll_page.h"
#include "base/stores/poll_store.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/upload_statistics.h"
#include "base/wm_ui_ids.h"
#include "ui/pickers/add_mylist_dlg.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"
#include "video/mylist_group_message.h"
#include "video/video_play_controller.h"

namespace {

// The page's controls are those of L"MyList_Page.xml" (in the main
// window's layout); its menu is L"MYLIST_MENU.xml".
constexpr int kUsageAddMyList = 6000007;
constexpr int kPlaybackTab = 2;

// Upload and delete both pass names through this 64-byte field, so the service is given the same
// spelling, cut at the same place, for both.
std::string MyListNameUtf8(const std::wstring& name) {
  char field[64] = {};
  WideToUtf8Buf(name.c_str(), field, static_cast<int>(sizeof(field)));
  return field;
}

// `most` counts UTF-8 bytes and not characters: a text of 70 bytes with a limit of 63 keeps its
// first 63.
std::string MyListSerialUtf8(const std::wstring& serial, size_t most) {
  std::string text = vexbase::WideToUtf8(serial);
  if (text.size() > most) text.resize(most);
  return text;
}

// The result points into the store and holds only until the groups change, so callers test it at
// once or copy the group. Null when no group has the name.
const MyListGroup* MyListGroupNamed(const std::wstring& name) {
  for (const MyListGroup& group : MyListGroupStore::GetInstance()->groups) {
    if (GroupNameOf(group) == name) return &group;
  }
  return nullptr;
}

// One record for the whole process, shared by every page object and all zero until the first drag.
DragDeviceRecord& MyListLastDrag() {
  static DragDeviceRecord record{};
  return record;
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CDevMyListPage, CBasePage)
  UI_ON_NOTIFY(L"click", L"BtnAddMyList", OnAddButton)
  UI_ON_MESSAGE(WM_UI_SHOW_DEVICE_LIST, OnShowDeviceList)
  UI_ON_MESSAGE(WM_UI_MYLIST_DELETED, OnDeleted)
  UI_ON_MESSAGE(WM_UI_MYLIST_LOADED, OnLoaded)
UI_END_EVENT_TABLE()

CDevMyListPage::CDevMyListPage() = default;

// The store outlives the page, so its observer pointer must not stay behind; it is cleared only if
// it still points here, because another page may have registered since. The dialog is closed with
// SendMessage, which returns after the close has been handled.
CDevMyListPage::~CDevMyListPage() {
  if (m_pPaintManager && list_) m_pPaintManager->KillTimer(list_, kTimerResync);
  MyListGroupStore* store = MyListGroupStore::GetInstance();
  if (store->observer == this) store->observer = nullptr;
  if (dialogWindow_ && ::IsWindow(dialogWindow_)) ::SendMessageW(dialogWindow_, WM_CLOSE, 0, 0);
}

// A name is kept and not a group pointer: the store may change while the menu is open, and each
// menu handler looks the group up again.
std::wstring& CDevMyListPage::MenuGroup() {
  static std::wstring name;
  return name;
}

const DragDeviceRecord& CDevMyListPage::LastDragRecord() { return MyListLastDrag(); }
void CDevMyListPage::ForgetLastDrag() { MyListLastDrag() = DragDeviceRecord{}; }

// `dialog_` is not reset when the dialog closes by itself, so the pointer is handed out only while
// its window still exists.
CAddMyListDlg* CDevMyListPage::OpenedDialog() const {
  return dialogWindow_ && ::IsWindow(dialogWindow_) ? dialog_ : nullptr;
}

void CDevMyListPage::InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                              DirectUICore::CPaintManagerUI* paintManager) {
  m_pRoot = root;
  m_pOwner = owner;
  m_pPaintManager = paintManager;
  if (!root) return;
  tip_ = root->FindSubControl(L"DevMyListTipContainer");
  // Null when the layout has no such control or it is of another class; the store's callbacks then
  // do nothing.
  list_ = dynamic_cast<CPollList*>(root->FindSubControl(L"MyPollList"));
  MyListGroupStore* store = MyListGroupStore::GetInstance();
  store->observer = this;
  store->Load();
  // The groups of the last session are shown until the service answers.
  FillList();
}

// Falls back to the page's own window while the application context has no main window, so
// messages and tip boxes still have a target.
HWND CDevMyListPage::MainWindow() const {
  AppContext* context = GetAppContext();
  if (context && context->hMainWnd) return context->hMainWnd;
  return OwnerWindow();
}

HWND CDevMyListPage::OwnerWindow() const { return m_pPaintManager ? m_pPaintManager->GetPaintWindow() : nullptr; }

// List and tip share the place: exactly one of them is set visible.
void CDevMyListPage::ShowList(bool shown) {
  if (list_) list_->SetVisible(shown);
  if (tip_) tip_->SetVisible(!shown);
}

// --- the store's changes --------------------------------------------------

void CDevMyListPage::OnGroupAdded(MyListGroup group) {
  if (!list_) return;
  // The service's list comes group by group: one shown already is renewed.
  if (!list_->RenewMyListGroup(group)) list_->AddMyListGroup(-1, group);
  ShowList(true);
}

void CDevMyListPage::OnGroupModified(std::wstring name, MyListGroup group) {
  if (!list_) return;
  list_->ReplaceMyListGroup(name, group);
  ShowList(true);
}

void CDevMyListPage::OnGroupLabelChanged(std::wstring name, std::wstring label) {
  if (list_) list_->SetGroupText(name, label);
}

void CDevMyListPage::OnChannelOnlineChanged(std::wstring name, std::wstring serial, int online) {
  if (list_) list_->SetDeviceOnline(name, serial, online != 0);
}

void CDevMyListPage::OnChannelMoved(std::wstring name, std::wstring serial, int index) {
  if (list_) list_->MoveDevice(name, serial, index);
}

void CDevMyListPage::OnGroupDeleted(std::wstring name) {
  if (list_) list_->RemoveGroup(name);
}

// --- the service --------------------------------------------------------

void CDevMyListPage::FillList() {
  // An empty store also has to clear the rows, otherwise the groups shown before would come back
  // with the next ShowList(true).
  MyListGroupStore* store = MyListGroupStore::GetInstance();
  if (store->groups.empty()) {
    if (list_) list_->RemoveAll();
    return ShowList(false);
  }
  // Every answer of the service, and a late store's channels, show the list
  // again: rows the user may be clicking are kept where they can be.
  if (list_) list_->ShowMyListGroups(store->groups);
  ShowList(true);
}

void CDevMyListPage::UploadLocalGroups() {
  HubletDevice* device = GetDevicePtr();
  if (!device) return;
  OrgTreeCache* cache = OrgTreeCache::GetInstance();
  for (const MyListGroup& group : MyListGroupStore::GetInstance()->groups) {
    // insert().second is false for a name sent before, so each group goes out once in the page's
    // life. The name is noted before the request is sent, whatever the outcome.
    if (!uploaded_.insert(GroupNameOf(group)).second) continue;
    SdkCustomChannelInfo request{};
    vexbase::CopyToField(MyListNameUtf8(GroupNameOf(group)), request.group_name, sizeof(request.group_name));
    for (const MyListChannel& channel : group.channels) {
      // The request carries device and channel ids, while the store knows serials. A channel whose
      // serial the organisation cache cannot resolve is left out of the upload.
      const CDeviceItem* item = cache->FindDeviceBySn(0, FieldToWide(channel.serial));
      if (item) request.channels.push_back(SdkCustomChannelEntry{item->deviceId, item->channelId});
    }
    device->AddCustomChannel(&request);
  }
}

// Decides which side is the truth. A missing device module or list counts as an empty service:
// with local groups these are uploaded and shown, without any the tip appears. As soon as the
// service names one group, its list replaces the store's content.
void CDevMyListPage::Synchronise() {
  HubletDevice* device = GetDevicePtr();
  const std::vector<SdkCustomChannelInfo>* service = device ? device->GetCustomChannelList() : nullptr;
  MyListGroupStore* store = MyListGroupStore::GetInstance();
  if (!service || service->empty()) {
    if (store->groups.empty()) return ShowList(false);
    UploadLocalGroups();
    return FillList();
  }
  // A copy: adding to the store may reach the device module again.
  const std::vector<SdkCustomChannelInfo> groups = *service;
  store->ReplaceFromService(groups);
  FillList();
  // Started only while some of the service's channels are unknown to the cache. The number of
  // tries is not renewed here but in OnLoaded, so a repeated synchronisation does not begin a new
  // minute.
  if (!store->unlistedPairs.empty() && m_pPaintManager && list_) m_pPaintManager->SetTimer(list_, kTimerResync, kResyncMs);
}

void CDevMyListPage::OnResyncTimer() {
  OrgTreeCache* cache = OrgTreeCache::GetInstance();
  bool arrived = false;
  for (const auto& [name, pairs] : MyListGroupStore::GetInstance()->unlistedPairs) {
    for (const SdkCustomChannelEntry& pair : pairs) {
      CGroup* owner = nullptr;
      // One channel found is enough; the `||` skips the lookups after it. The owning group is
      // asked for only because the call takes it.
      arrived = arrived || cache->FindDevice(pair.device_auto_id, pair.channel_id, &owner) != nullptr;
    }
  }
  // With 60 tries set by OnLoaded, the 60th tick brings the counter to 0 and stops the timer. No
  // try is counted when nothing is pending.
  if (MyListGroupStore::GetInstance()->unlistedPairs.empty() || --resyncTriesLeft_ <= 0) {
    if (m_pPaintManager && list_) m_pPaintManager->KillTimer(list_, kTimerResync);
  }
  // Must come after the timer was stopped: Synchronise may start it again for channels still
  // unknown, and a later KillTimer would undo that.
  if (arrived) Synchronise();
}

// wParam 0 means the list was fetched. After any other value the rows stay as they are, but the
// tries are renewed in both cases.
LRESULT CDevMyListPage::OnLoaded(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  resyncTriesLeft_ = kResyncTries;
  if (wParam == 0) Synchronise();
  return 0;
}

LRESULT CDevMyListPage::OnDeleted(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  // A failed deletion leaves the group in place. An empty name means that no deletion asked for by
  // this page is outstanding.
  if (wParam != 0 || deletingName_.empty()) return 0;
  MyListGroupStore* store = MyListGroupStore::GetInstance();
  store->DeleteGroup(deletingName_);
  // Channels of the deleted group that were still awaited are dropped too, so the timer does not
  // go on looking for them.
  MyListGroupStore::GetInstance()->unlistedPairs.erase(deletingName_);
  deletingName_.clear();
  if (store->groups.empty()) ShowList(false);
  return 0;
}

LRESULT CDevMyListPage::OnShowDeviceList(WPARAM, LPARAM, bool& handled) {
  handled = true;
  ShowList(true);
  return 0;
}

// --- the menu -----------------------------------------------------------

void CDevMyListPage::OpenContextMenu(const std::wstring& groupName, POINT click) {
  MenuGroup() = groupName;
  if (!m_pPaintManager) return;
  auto* menu = new DirectUICore::CMenuWnd(L"MYLIST_MENU.xml", m_pPaintManager);
  // Only a menu whose window could not be created is deleted here.
  if (!menu->CreateMenu(OwnerWindow())) {
    delete menu;
    return;
  }
  AppContext* context = GetAppContext();
  const MyListGroup* group = MyListGroupNamed(groupName);
  // Start and stop are disabled on the playback tab and for a group with no channel online. For a
  // group no longer in the store they stay enabled, but PostGroupMessage then sends nothing.
  const bool off = (context && context->nCurTab == kPlaybackTab) || (group && group->onlineCount == 0);
  if (off) {
    DirectUICore::CContainerUI* items = menu->GetItemList();
    for (const wchar_t* name : {L"menu_start_mylist", L"menu_stop_mylist"}) {
      if (DirectUICore::CControlUI* item = items ? items->FindSubControl(name) : nullptr) item->SetEnabled(false);
    }
  }
  ::ClientToScreen(OwnerWindow(), &click);
  menu->ShowAt(click);
}

void CDevMyListPage::PostGroupMessage(UINT msg) {
  const std::wstring name = MenuGroup();
  if (!MyListGroupNamed(name)) return;
  PostMyListGroupMessage(MainWindow(), msg, vexbase::WideToUtf16(name));
}

// The menu's items (MYLIST_MENU.xml) by name.
bool CDevMyListPage::OnMenuItem(DirectUICore::TNotifyUI& msg) {
  using Handler = void (CDevMyListPage::*)(DirectUICore::TNotifyUI&);
  // Start and stop are handed on to the main window; the other three are dealt with by the page
  // itself.
  static const std::pair<const wchar_t*, Handler> kItems[] = {
      {L"menu_start_mylist", &CDevMyListPage::OnMenuPlay},     {L"menu_stop_mylist", &CDevMyListPage::OnMenuTurnOff},
      {L"menu_modify_mylist", &CDevMyListPage::OnMenuModify},  {L"menu_del_mylist", &CDevMyListPage::OnMenuDelete},
      {L"menu_add_mylist", &CDevMyListPage::OnMenuAdd}};
  const std::wstring name = msg.sender->GetName();
  for (const auto& [item, handler] : kItems) {
    if (name == item) {
      (this->*handler)(msg);
      return true;
    }
  }
  // List rows send "itemclick" as well; false tells Notify that the click was not a menu item's
  // and may belong to a row.
  return false;
}

void CDevMyListPage::OnMenuPlay(DirectUICore::TNotifyUI&) { PostGroupMessage(WM_UI_MYLIST_PLAY); }
// Turning off is what WM_UI_MYLIST_POLL asks for here, although its name does not say so.
void CDevMyListPage::OnMenuTurnOff(DirectUICore::TNotifyUI&) { PostGroupMessage(WM_UI_MYLIST_POLL); }

void CDevMyListPage::OnMenuModify(DirectUICore::TNotifyUI&) {
  const MyListGroup* group = MyListGroupNamed(MenuGroup());
  if (!group) return;
  // OpenDialog first closes an older dialog, and what runs then may change the store. The copy
  // stays valid through that, the pointer might not.
  const MyListGroup copy = *group;
  OpenDialog(&copy);
}

void CDevMyListPage::OnMenuDelete(DirectUICore::TNotifyUI&) {
  // Copied because the confirmation box below runs messages while it is open, and another right
  // click could change MenuGroup.
  const std::wstring name = MenuGroup();
  if (!MyListGroupNamed(name)) return;
  if (ShowModalNotifyMsg(MainWindow(), LangText("STRING_TIP"), LangText("STRING_DEL_POLL_TIP"), 1) != 1) return;
  // Noted before the request, so that OnDeleted knows which group the answer is about. The store
  // and the rows stay untouched until then.
  deletingName_ = name;
  if (HubletDevice* device = GetDevicePtr()) device->DeleteCustomChannel(MyListNameUtf8(name).c_str());
}

void CDevMyListPage::OnMenuAdd(DirectUICore::TNotifyUI&) {
  ReportStatisticsEvent(kUsageAddMyList);
  OpenDialog(nullptr);
}

void CDevMyListPage::OnAddButton(DirectUICore::TNotifyUI&) { OpenDialog(nullptr); }

void CDevMyListPage::OpenDialog(const MyListGroup* group) {
  // At most one dialog per page: an open one is closed without saving before the next is created.
  if (dialogWindow_ && ::IsWindow(dialogWindow_)) ::SendMessageW(dialogWindow_, WM_CLOSE, 0, 0);
  dialogWindow_ = nullptr;
  dialog_ = nullptr;
  auto* dialog = new CAddMyListDlg(L"ADD_MYLIST_DLG.xml");
  if (!dialog->Create(OwnerWindow(), L"mylist", WS_POPUP, 0)) {
    delete dialog;
    return;
  }
  // Mode 1 changes the given group, mode 0 starts from an empty one.
  dialog->InitGroup(group ? *group : MyListGroup{}, group ? 1 : 0);
  dialog->CenterWindow();
  // The dialog is shown without a modal loop; disabling the owner window below keeps the user in
  // it, while the page goes on receiving the service's answers.
  dialog->ShowWindow(true);
  dialogWindow_ = dialog->GetHWND();
  dialog_ = dialog;
  ::EnableWindow(OwnerWindow(), false);
}

// --- rows -----------------------------------------------------------------

bool CDevMyListPage::Notify(DirectUICore::TNotifyUI& msg) {
  // Tested before the visibility check, so that awaited channels are still picked up while the
  // page is hidden.
  if (msg.type == L"timer" && msg.sender == list_ && msg.wParam == kTimerResync) {
    OnResyncTimer();
    return true;
  }
  if (msg.type != L"timer" && m_pRoot && !m_pRoot->IsVisible()) return false;
  // Menu items come first because they are not rows of the list and NodeOfRow could not place
  // them.
  if (msg.type == L"itemclick" && msg.sender && OnMenuItem(msg)) return true;
  DirectUICore::TreeListNode* node = (list_ && msg.sender) ? list_->NodeOfRow(msg.sender) : nullptr;
  if (node) {
    if (msg.type == L"itemclick") {
      if (node->folder) {
        list_->SetChildVisible(node, !node->expanded);
      } else {
        OnChannelClick(node);
      }
      return true;
    }
    if (msg.type == L"itemactivate") {
      if (!node->folder) OnChannelActivate(node);
      return true;
    }
    if (msg.type == L"rbuttonup") {
      // Level 1 holds the groups. A right click on a channel row is used up without opening a
      // menu.
      if (node->level == 1) OpenContextMenu(node->key, msg.mouse);
      return true;
    }
  }
  return CBasePage::Notify(msg);
}

// A single click plays nothing: it asks for the device's status and token and remembers the serial
// as the current one. The row's user data is the store id as text, so "12" gives store 12 and a
// text without a number gives 0. A device missing from the cache ends the click.
void CDevMyListPage::OnChannelClick(DirectUICore::TreeListNode* node) {
  const int storeId = std::atoi(vexbase::WideToUtf8(node->row->GetUserData()).c_str());
  const CDeviceItem* item = OrgTreeCache::GetInstance()->FindDeviceBySn(storeId, node->key);
  if (!item) return;
  HubletDevice* device = GetDevicePtr();
  HubletQzSdk* player = GetQzSdkPtr();
  if (device) device->GetDeviceStatus(item->deviceId, storeId);
  const std::string serial = MyListSerialUtf8(node->key, 127);
  if (player) player->GetDeviceToken(serial.c_str(), nullptr, false, nullptr);
  MyListGroupStore::GetInstance()->currentSerial = serial;
}

void CDevMyListPage::OnChannelActivate(DirectUICore::TreeListNode* node) {
  const int storeId = std::atoi(vexbase::WideToUtf8(node->row->GetUserData()).c_str());
  const CDeviceItem* item = OrgTreeCache::GetInstance()->FindDeviceBySn(storeId, node->key);
  if (!item) return;
  // A device that a running tour is showing is not opened by hand; the user gets a tip instead.
  if (PollGroupStore::GetInstance()->IsDeviceInRunningPoll(node->key)) {
    ShowNotifyMsg(LangText("STRING_POLLING_TIP"), MainWindow());
    return;
  }
  // Zeroed first, so OpenDevice receives a zero state when there is no player to ask.
  PlayWndInfo info{};
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetChannelPlayState(storeId, item->deviceId, item->channelId, &info);
  const std::string serial = MyListSerialUtf8(node->key, 63);
  VideoPlayController::GetInstance()->OpenDevice(serial.c_str(), info.emState, 1);
  if (HubletDevice* device = GetDevicePtr()) device->RequestPosBind(storeId);
}

// --- dragging a channel -------------------------------------------------

LRESULT CDevMyListPage::MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  if (msg == WM_RBUTTONUP && m_pRoot && m_pRoot->IsVisible()) {
    DirectUICore::TreeListNode* node = PollListRowAt(list_, m_pPaintManager, lParam);
    if (node && node->level == 1) OpenContextMenu(node->key, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  }
  // The press position is kept for StartDrag. A move counts only if the button is down and the
  // press was seen here, so a button pressed elsewhere and moved in starts no drag. Every message
  // still goes on to the base class.
  if (msg == WM_LBUTTONDOWN) {
    pressPoint_ = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    pressed_ = true;
  } else if (msg == WM_LBUTTONUP) {
    pressed_ = false;
  } else if (msg == WM_MOUSEMOVE && (wParam & MK_LBUTTON) && pressed_) {
    StartDrag(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  }
  return CBasePage::MessageHandler(msg, wParam, lParam, handled);
}

void CDevMyListPage::StartDrag(POINT cursor) {
  if (!list_ || !m_pPaintManager || (m_pRoot && !m_pRoot->IsVisible())) return;
  // Both axes must stay under 10 pixels for the move to count as a shaky click: 9 right and 9 down
  // does nothing, 10 right alone starts the drag.
  if (std::abs(cursor.x - pressPoint_.x) < kDragDistance && std::abs(cursor.y - pressPoint_.y) < kDragDistance) return;
  // The row is looked up where the button went down, since the cursor may have reached a
  // neighbouring row by now.
  DirectUICore::CControlUI* under = m_pPaintManager->FindControl(pressPoint_);
  DirectUICore::TreeListNode* node = under ? list_->NodeOfRow(under) : nullptr;
  // Only channel rows can be dragged; groups and anything directly below the root are refused.
  if (!node || node->folder || !node->parent || node->parent == list_->GetRootNode() || node->key.empty()) return;
  DragDeviceRecord record{};
  const std::u16string serial(node->key.begin(), node->key.end());
  vexbase::CopyToField(serial, record.serial, 64);
  const std::wstring userData = node->row->GetUserData();
  const std::u16string storeKey(userData.begin(), userData.end());
  vexbase::CopyToField(storeKey, record.storeId, 20);
  // Stored before the drag begins, so that LastDragRecord already answers when the drop is
  // handled. Clearing `pressed_` keeps further moves from starting a second drag.
  MyListLastDrag() = record;
  pressed_ = false;
  DirectUICore::DoDragDropProc(DirectUICore::DRAG_FORMAT_DEVICE, &record, sizeof(record), OwnerWindow());
  pressPoint_ = POINT{0, 0};
}
