/*
 * Runs the device page: it fills the organisation cache from loaded data, shows it as a tree of
 * groups and channels, and handles search, filters, the context menu and dragging on that tree.
 * Loading goes in rounds: a window message queues a job on the loader, a later message has its
 * handler take the results, store them in the cache and update the tree. InitPage must come first,
 * because until it supplies the paint manager there is no loader and most handlers do nothing. The
 * cache's searching flag and the app context's device filter are state shared beyond the page.
 */
#include "devices/monitor_page.h"
#include "video/snapshots/snap_shot_dlg_openers.h"

#include <apigate/widget_records.h>
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/drag_drop.h>
#include <vexor/directui/edit.h>
#include <vexor/directui/menu.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "base/device_config_entry.h"
#include "devices/device_list_filters.h"
#include "devices/device_list_loader.h"
#include "devices/device_list_support.h"
#include "devices/group_device_tree.h"
#include "base/stores/org_tree_cache.h"
#include "base/stores/poll_store.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/upload_statistics.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "ui/pickers/picker_search.h"
#include "ui/pickers/screen_dev_list_dlg.h"
#include "video/video_play_controller.h"

namespace {

constexpr int kRightSnapshots = 30;
constexpr unsigned kScreenDialogApplied = 1;
// For this company kind FilterAll returns at once, and EndSearch and OnDeviceListLoaded go through
// ApplyFilters, so the stored filters decide what is listed instead of the all/online/offline
// choice.
constexpr int kCompanyKindFiltered = 2;
constexpr int kUsageSearch = 6000002;
constexpr int kUsageFilterAll = 6000003;
constexpr int kMenuItemHeight = 35;
// A menu opened within this many pixels of the screen's bottom moves up by one item height. On a
// screen 1080 high the limit is 1010, so a click at y 1020 opens the menu at 985.
constexpr int kMenuBottomMargin = 70;
// Used with kTimerScreenButton: the time from OnOrgTreeReady until OnTreeTimer enables
// BtnSearchOnline.
constexpr UINT kResultAreaTimerMs = 1500;

// One chain for the whole process, handed out by reference so that StartDrag can overwrite it;
// LastDragPayload returns a copy. It is empty until the first drag.
std::vector<DragDeviceRecord>& LastDragChain() {
  static std::vector<DragDeviceRecord> chain;
  return chain;
}

// Windows wide characters are 16 bits, so each one becomes one char16_t and surrogate pairs pass
// through unchanged.
void CopyUnits(const std::wstring& text, char16_t* out, size_t capacity) {
  const std::u16string units(text.begin(), text.end());
  vexbase::CopyToField(units, out, capacity);
}

// strnlen stops at the end of the field, so a serial that fills it without a terminator is read
// whole and no further.
std::vector<std::string> ChannelSerials(const std::vector<PlayListChannel>& channels) {
  std::vector<std::string> serials;
  serials.reserve(channels.size());
  for (const PlayListChannel& channel : channels) serials.emplace_back(channel.serial, strnlen(channel.serial, sizeof channel.serial));
  return serials;
}

// The state of the window that shows the channel; 0 when none does.
int ChannelWindowState(HubletQzSdk* player, const PlayListChannel& entry) {
  // A missing player also gives 0, so to ChannelsToOpen it looks the same as a channel that no
  // window shows.
  PlayWndInfo info{};
  if (!player || !player->GetChannelPlayState(entry.storeId, entry.deviceId, entry.channelId, &info)) return 0;
  return info.emState;
}

}  // namespace

// The timer entry names GroupDeviceList because both page timers are set on the tree control, not
// on the page. The menu entries share OnMenuItem, which tells them apart by the sender's name, so
// a new menu item needs an entry here and a branch there.
UI_BEGIN_EVENT_TABLE(CMonitorPage, CBasePage)
  UI_ON_NOTIFY(L"click", L"BtnSearch", OnSearch)
  UI_ON_NOTIFY(L"return", L"EditSearch", OnSearch)
  UI_ON_NOTIFY(L"setfocus", L"EditSearch", OnSearchFocus)
  UI_ON_NOTIFY(L"killfocus", L"EditSearch", OnSearchBlur)
  UI_ON_NOTIFY(L"textchanged", L"EditSearch", OnSearchTextChanged)
  UI_ON_NOTIFY(L"click", L"BtnSearchOnline", OnScreenButton)
  UI_ON_NOTIFY(L"killfocus", L"SearchResultArea", OnResultAreaBlur)
  UI_ON_NOTIFY(L"click", L"CbSearchAll", OnFilterAll)
  UI_ON_NOTIFY(L"click", L"CbSearchOn", OnFilterOnline)
  UI_ON_NOTIFY(L"click", L"CbSearchOff", OnFilterOffline)
  UI_ON_NOTIFY(L"itemclick", L"MenuOpenStore", OnMenuItem)
  UI_ON_NOTIFY(L"itemclick", L"MenuOpenPlayer", OnMenuItem)
  UI_ON_NOTIFY(L"itemclick", L"MenuClosePlayer", OnMenuItem)
  UI_ON_NOTIFY(L"itemclick", L"DeviceParam", OnMenuItem)
  UI_ON_NOTIFY(L"itemclick", L"StoreDetail", OnMenuItem)
  UI_ON_NOTIFY(L"itemclick", L"CreateOfflineEvent", OnMenuItem)
  UI_ON_NOTIFY(L"timer", L"GroupDeviceList", OnTreeTimer)
  UI_ON_MESSAGE(WM_UI_ORG_REFRESHING, OnOrgRefreshing)
  UI_ON_MESSAGE(WM_UI_ORG_TREE_READY, OnOrgTreeReady)
  UI_ON_MESSAGE(WM_UI_ORG_LOAD_STATE, OnOrgLoadState)
  UI_ON_MESSAGE(WM_UI_DEVICE_LIST_RELOAD, OnDeviceListReload)
  UI_ON_MESSAGE(WM_UI_DEVICE_LIST_LOADED, OnDeviceListLoaded)
  UI_ON_MESSAGE(WM_UI_MONITOR_LIST_UPDATE, OnMonitorListUpdate)
  UI_ON_MESSAGE(WM_UI_SHOW_DEVICE_LIST, OnShowDeviceList)
  UI_ON_MESSAGE(WM_UI_DEVICE_FUNCTION_LIST, OnDeviceFunctionList)
  UI_ON_MESSAGE(WM_UI_AUDIO_BIND_LIST, OnAudioBindList)
  UI_ON_MESSAGE(WM_UI_SCREEN_DEVICES, OnScreenDevices)
UI_END_EVENT_TABLE()

CMonitorPage::CMonitorPage() = default;

// The loader stops first because it posts to the page's window. The timers go next, as they are
// tied to the tree control.
CMonitorPage::~CMonitorPage() {
  StopLoader();
  if (m_pPaintManager && tree_) {
    m_pPaintManager->KillTimer(tree_, kTimerScreenButton);
    m_pPaintManager->KillTimer(tree_, kTimerResultArea);
  }
  // The observer is cleared only while it is still this page's tree, so a tree registered later by
  // someone else stays registered.
  if (tree_ && OrgTreeCache::GetInstance()->Observer() == tree_) OrgTreeCache::GetInstance()->SetObserver(nullptr);
}

// Falls back to the window that hosts the page while the context has no main window, and gives
// null before InitPage has supplied a paint manager.
HWND CMonitorPage::MainWindow() const {
  AppContext* context = GetAppContext();
  if (context && context->hMainWnd) return context->hMainWnd;
  return m_pPaintManager ? m_pPaintManager->GetPaintWindow() : nullptr;
}

// Can be called repeatedly: it creates at most one loader. The message handlers call it before
// queuing a job, in case InitPage has not been able to create one.
void CMonitorPage::EnsureLoader() {
  // The loader starts with the page's place in its window: it posts there.
  if (loader_ || !m_pPaintManager) return;
  loader_ = std::make_unique<DeviceListLoader>(m_pPaintManager->GetPaintWindow(), MainWindow());
}

void CMonitorPage::InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                            DirectUICore::CPaintManagerUI* paintManager) {
  m_pRoot = root;
  m_pOwner = owner;
  m_pPaintManager = paintManager;
  if (!root || !paintManager) return;
  // The casts give null when the layout lacks the control or uses another class for the name,
  // which is why later code tests these pointers before use.
  editSearch_ = dynamic_cast<DirectUICore::CEditUI*>(root->FindSubControl(L"EditSearch"));
  tipContainer_ = root->FindSubControl(L"TipContainer");
  tipText_ = root->FindSubControl(L"TipText");
  tree_ = dynamic_cast<GroupDeviceTree*>(root->FindSubControl(L"GroupDeviceList"));
  btnSearchOnline_ = root->FindSubControl(L"BtnSearchOnline");
  // These three are looked up through the paint manager, across the window, and not below the
  // page's root.
  searchResultArea_ = paintManager->FindControl(L"SearchResultArea");
  searchCb_ = paintManager->FindControl(L"SearchCb");
  searchCbTip_ = paintManager->FindControl(L"SearchCbTip");
  if (tree_) tree_->SetItemCount(kRowControls);
  if (btnSearchOnline_) btnSearchOnline_->SetText(LangKey("STRING_SCREEN_CONDITION_EX"));
  if (tree_) OrgTreeCache::GetInstance()->SetObserver(tree_);
  EnsureLoader();
}

bool CMonitorPage::Notify(DirectUICore::TNotifyUI& msg) {
  // Timer notifications pass even while the page is hidden; otherwise a timer that fires then
  // would not be killed and the screen button would stay as it was.
  if (m_pRoot && !m_pRoot->IsVisible() && msg.type != L"timer") return false;
  if (msg.type == L"rbuttonup" && msg.sender && msg.sender->GetInterface(L"GroupDeviceElement")) {
    // The click may land on any control that belongs to a row, so the tree maps the control back
    // to its node. A control without a node is reported as not handled.
    GroupDeviceNode* node = tree_ ? tree_->NodeOfControl(msg.sender) : nullptr;
    if (!node) return false;
    OpenContextMenu(node, msg.mouse);
    return true;
  }
  return CBasePage::Notify(msg);
}

// Watches the left button for the start of a drag and still passes each message on to the base
// class, so ordinary clicks work as before.
LRESULT CMonitorPage::MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  if (msg == WM_LBUTTONDOWN) {
    // The GET_X_LPARAM and GET_Y_LPARAM macros keep the sign, which matters for points left of or
    // above the client area.
    pressPoint_ = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    pressed_ = true;
  } else if (msg == WM_LBUTTONUP) {
    pressPoint_ = POINT{0, 0};
    // Clearing the flag means a move with the button held starts a drag only if this page saw the
    // press itself.
    pressed_ = false;
  } else if (msg == WM_MOUSEMOVE && (wParam & MK_LBUTTON) && pressed_) {
    StartDrag(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  }
  return CBasePage::MessageHandler(msg, wParam, lParam, handled);
}

// --- what the main window asks ------------------------------------------

void CMonitorPage::ReloadTree() {
  // Builds the rows anew from what the cache already holds; nothing is fetched. RefreshTree keeps
  // the existing nodes and only refreshes.
  if (!tree_) return;
  tree_->BuildFromOrgTree(expandedStores_);
  tree_->Refresh(false);
}

void CMonitorPage::RefreshTree() {
  if (tree_) tree_->Refresh(false);
}

void CMonitorPage::StopLoader() {
  if (loader_) loader_->Stop();
}

std::wstring CMonitorPage::StoreName(int storeId) const {
  const CGroup* store = OrgTreeCache::GetInstance()->FindStore(storeId);
  // An unknown store id gives an empty name, so callers need no check of their own.
  return store ? store->name : std::wstring();
}

// --- messages -----------------------------------------------------------

LRESULT CMonitorPage::OnOrgRefreshing(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  const std::wstring text = LangText(wParam == 1 ? "STRING_NEW_ORG_DATA_REFRESHING" : "STRING_ORG_DATA_REFRESHING");
  if (tipText_) {
    tipText_->SetText(text);
    tipText_->SetToolTip(text);
  }
  return 0;
}

LRESULT CMonitorPage::OnOrgTreeReady(WPARAM, LPARAM, bool& handled) {
  handled = true;
  EnsureLoader();
  if (loader_) loader_->Queue(DeviceListLoader::kLoadGroups);
  if (m_pPaintManager && tree_) m_pPaintManager->SetTimer(tree_, kTimerScreenButton, kResultAreaTimerMs);
  return 0;
}

LRESULT CMonitorPage::OnOrgLoadState(WPARAM, LPARAM, bool& handled) {
  // Left unhandled on purpose of the return flag: the message may still reach other handlers after
  // the channel job is queued.
  handled = false;
  EnsureLoader();
  if (loader_) loader_->Queue(DeviceListLoader::kLoadChannels);
  return 0;
}

LRESULT CMonitorPage::OnDeviceListReload(WPARAM, LPARAM, bool& handled) {
  handled = true;
  if (tree_) {
    // The tree's height limit is read from the screen at each reload, so it follows a changed
    // screen resolution.
    tree_->SetMaxHeight(::GetSystemMetrics(SM_CYSCREEN));
    tree_->Invalidate();
  }
  EnsureLoader();
  if (loader_) loader_->Queue(DeviceListLoader::kLoadAllChannels);
  OrgTreeCache::GetInstance()->ready = true;
  return 0;
}

LRESULT CMonitorPage::OnMonitorListUpdate(WPARAM, LPARAM, bool& handled) {
  handled = true;
  OrgTreeCache* cache = OrgTreeCache::GetInstance();
  // The loader only fetched: the cache is filled here, on the GUI thread.
  if (loader_) {
    // TakeGroups hands over the fetched groups, and each is turned into a cache record with kind 1
    // for a store and 0 for a plain group. LinkNodes runs once after the whole batch, before the
    // tree is built from the cache.
    for (const GroupInfo& group : loader_->TakeGroups()) {
      OrgNodeRecord record{};
      record.kind = group.bIsStore ? 1u : 0u;
      record.id = group.nGroupId;
      record.parentId = group.nParentId;
      vexbase::CopyToField(vexbase::FieldText(group.achGroupName), record.name, sizeof(record.name));
      cache->AddNode(record);
    }
    cache->LinkNodes();
  }
  if (!tree_) return 0;
  tree_->BuildFromOrgTree(expandedStores_);
  if (tree_->GetCount() == 0) ShowTip("STRING_ORG_LOAD_LIST_NULL_MEP");
  tree_->SetVisible(false);
  tree_->SetVisible(true);
  return 0;
}

LRESULT CMonitorPage::OnDeviceListLoaded(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  OrgTreeCache* cache = OrgTreeCache::GetInstance();
  std::vector<CGroup*> taken;
  if (loader_) {
    for (StoreChannels& store : loader_->TakeStores()) {
      CGroup* node = cache->FindNode(store.storeId);
      // Channels of a store that the cache does not know are dropped, so the groups have to be in
      // the cache before their channels are taken.
      if (!node) continue;
      for (const SdkChannelInfo& channel : store.channels) node->AddDevice(channel);
      // Sorting comes before AddStoreDevices so that the tree is handed the store with its devices
      // already in order.
      node->SortDevices();
      if (tree_) tree_->AddStoreDevices(node);
      taken.push_back(node);
    }
  }
  CGroup::UpdateLabels(taken);
  if (tree_) {
    // One refresh serves the whole batch. When the batch brought nothing, only the filtered
    // company kind has its filters applied again.
    if (!taken.empty()) {
      tree_->Refresh(false);
    } else if (DeviceListCompanyKind() == kCompanyKindFiltered) {
      tree_->ApplyFilters();
    }
  }
  // A wParam of 1 marks the load as complete; only then are the binds of the expanded stores
  // requested, under mode 1, which OnAudioBindList answers.
  if (wParam == 1) {
    allDevicesLoaded_ = true;
    RequestListeningBinds(expandedStores_, 1);
  }
  return 0;
}

LRESULT CMonitorPage::OnShowDeviceList(WPARAM, LPARAM, bool& handled) {
  handled = true;
  ShowTree();
  return 0;
}

LRESULT CMonitorPage::OnDeviceFunctionList(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  // The wParam carries a pointer to the record, which is read during this call and neither kept
  // nor freed here.
  const auto* record = reinterpret_cast<const SdkDeviceFunctionInfo*>(wParam);
  ShowDeviceConfigFunctionAnswer(record);
  return 0;
}

LRESULT CMonitorPage::OnAudioBindList(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  OrgTreeCache* cache = OrgTreeCache::GetInstance();
  // The wParam is the mode given to RequestListeningBinds: 1 updates the expanded stores, 2 the
  // stores found by the search. Other values are taken as a single store id, so 57 refreshes the
  // rows of store 57. The two lists are emptied once used, so each request's stores are handled
  // once.
  if (wParam == 1) {
    for (int32_t id : expandedStores_) {
      if (CGroup* store = cache->FindStore(id)) store->RefreshDeviceStates();
    }
    expandedStores_.clear();
  } else if (wParam == 2) {
    for (int32_t id : searchStores_) {
      if (tree_) tree_->RefreshStoreRows(cache->FindNode(id));
    }
    searchStores_.clear();
  } else if (tree_) {
    tree_->RefreshStoreRows(cache->FindNode(static_cast<int32_t>(wParam)));
  }
  return 0;
}

LRESULT CMonitorPage::OnScreenDevices(WPARAM, LPARAM, bool& handled) {
  handled = true;
  AppContext* context = GetAppContext();
  DeviceListFilters& filters = GetDeviceListFilters();
  CScreenDevListDlg dialog;
  // The dialog starts from the current filters, and they are written back only after it is
  // applied; a failed creation or a cancel leaves everything as it was.
  dialog.cameraFilter = context ? context->nDeviceFilter : 0;
  dialog.storeFilter = filters.storeType;
  if (!dialog.Create(MainWindow(), L"", WS_POPUP, 0)) return 0;
  if (dialog.ShowModal() != kScreenDialogApplied) return 0;
  if (context) context->nDeviceFilter = dialog.cameraFilter;
  filters.storeType = dialog.storeFilter;
  filters.tagStores.clear();
  const int32_t chosenTag = CScreenDevListDlg::ChosenStoreTag();
  if (chosenTag != 0) {
    std::vector<SdkStoreTagInfo> tags;
    if (HubletMain* main = GetMainPtr()) main->GetStoreTagList2(&tags);
    for (const SdkStoreTagInfo& tag : tags) {
      if (tag.nTagId != chosenTag) continue;
      for (int32_t id : tag.lstStoreIds) filters.tagStores.push_back(id);
      break;
    }
    // The closing 0 keeps the list non-empty whenever a tag is chosen. A tag with stores 12 and 15
    // gives 12, 15, 0, and a tag without stores gives just 0, which differs from the empty list
    // that means no tag.
    filters.tagStores.push_back(0);
  }
  ShowTree();
  if (tree_) tree_->ApplyFilters();
  // Forgetting the last search lets the same text be searched again, since Search ignores a
  // repeated text.
  lastSearch_.clear();
  return 0;
}

// --- search and filters -------------------------------------------------

void CMonitorPage::OnSearch(DirectUICore::TNotifyUI&) { Search(); }

void CMonitorPage::OnSearchFocus(DirectUICore::TNotifyUI&) {
  // Only the hint is cleared; text the user typed earlier stays for editing.
  if (editSearch_ && TrimBlanks(editSearch_->GetText()) == LangText("STRING_SEARCH_TIP")) editSearch_->SetText(L"");
}

// The hint goes back by its key: after a language switch it shows in the
// new language, and a visit to the box still clears it instead of taking it
// for the start of a search.
void CMonitorPage::OnSearchBlur(DirectUICore::TNotifyUI&) {
  if (editSearch_ && TrimBlanks(editSearch_->GetText()).empty()) editSearch_->SetText(LangKey("STRING_SEARCH_TIP"));
}

void CMonitorPage::OnSearchTextChanged(DirectUICore::TNotifyUI&) {
  // Acts only while a search is on, so typing a first search text does not reset the tree at each
  // key.
  if (OrgTreeCache::GetInstance()->searching) EndSearch();
}

void CMonitorPage::OnScreenButton(DirectUICore::TNotifyUI&) {
  // Only asks for the tag list; the dialog is opened by OnScreenDevices when its own message
  // arrives.
  if (HubletMain* main = GetMainPtr()) main->GetStoreTagList();
}

void CMonitorPage::OnResultAreaBlur(DirectUICore::TNotifyUI&) {
  if (!searchResultArea_ || !m_pPaintManager) return;
  POINT cursor{};
  ::GetCursorPos(&cursor);
  ::ScreenToClient(m_pPaintManager->GetPaintWindow(), &cursor);
  const RECT& area = searchResultArea_->GetPos();
  // Losing focus to something inside the area must not close it, or its filter boxes would vanish
  // under the click. The right and bottom edges count as outside, as is usual for a RECT.
  const bool inside = cursor.x >= area.left && cursor.x < area.right && cursor.y >= area.top && cursor.y < area.bottom;
  if (!inside) searchResultArea_->SetVisible(false);
}

void CMonitorPage::OnFilterAll(DirectUICore::TNotifyUI&) { FilterAll(true); }

void CMonitorPage::OnFilterOnline(DirectUICore::TNotifyUI&) { SetOnlineFilter(1, "STRING_ONLINE_MEP"); }

void CMonitorPage::OnFilterOffline(DirectUICore::TNotifyUI&) { SetOnlineFilter(2, "STRING_OFFLINE_MEP"); }

void CMonitorPage::OnTreeTimer(DirectUICore::TNotifyUI& msg) {
  if (!m_pPaintManager || !tree_) return;
  if (msg.wParam == kTimerScreenButton) {
    if (btnSearchOnline_) btnSearchOnline_->SetEnabled(true);
    m_pPaintManager->KillTimer(tree_, kTimerScreenButton);
  } else if (msg.wParam == kTimerResultArea) {
    m_pPaintManager->KillTimer(tree_, kTimerResultArea);
    if (searchResultArea_) searchResultArea_->SetVisible(false);
  }
}

// The button's caption doubles as the record of the current filter: when it already reads "all",
// the tree is left alone and only the result area closes. Search passes false so that its own
// reset is not counted as a user's choice.
void CMonitorPage::FilterAll(bool withUsageEvent) {
  if (DeviceListCompanyKind() == kCompanyKindFiltered) return;
  if (withUsageEvent) ReportStatisticsEvent(kUsageFilterAll);
  if (btnSearchOnline_ && btnSearchOnline_->GetText() != LangText("STRING_ALL_MEP")) {
    if (AppContext* context = GetAppContext()) context->nDeviceFilter = 0;
    if (tree_) tree_->ShowAll();
    btnSearchOnline_->SetText(LangKey("STRING_ALL_MEP"));
  }
  if (searchResultArea_) searchResultArea_->SetVisible(false);
}

// A filter of 1 shows online devices and 2 offline ones; the value is also kept in the app
// context. As in FilterAll, an unchanged caption means there is nothing to do to the tree.
void CMonitorPage::SetOnlineFilter(int filter, const char* textKey) {
  if (btnSearchOnline_ && btnSearchOnline_->GetText() != LangText(textKey)) {
    if (AppContext* context = GetAppContext()) context->nDeviceFilter = filter;
    if (tree_) {
      if (filter == 1) {
        tree_->ShowOnlineOnly();
      } else {
        tree_->ShowOfflineOnly();
      }
    }
    btnSearchOnline_->SetText(LangKey(textKey));
  }
  if (searchResultArea_) searchResultArea_->SetVisible(false);
}

// Leaves the tree's visibility alone, so a caller that wants the tip in place of the tree hides
// the tree itself. ShowTree is the way back and hides the tip.
void CMonitorPage::ShowTip(const char* key) {
  const std::wstring text = LangText(key);
  if (tipContainer_) tipContainer_->SetVisible(true);
  if (tipText_) {
    tipText_->SetText(text);
    tipText_->SetToolTip(text);
  }
}

void CMonitorPage::ShowTree() {
  if (tree_) tree_->SetVisible(true);
  if (tipContainer_) tipContainer_->SetVisible(false);
}

void CMonitorPage::Search() {
  // The online filter is reset first so that matches are not limited by it; for the filtered
  // company kind this call changes nothing.
  FilterAll(false);
  ReportStatisticsEvent(kUsageSearch);
  if (!editSearch_ || !tree_) return;
  const std::wstring text = TrimBlanks(editSearch_->GetText());
  // A repeated text ends here with the earlier result still shown. The same holds for an empty box
  // when no search has been made.
  if (text == lastSearch_) return;
  lastSearch_ = text;
  OrgTreeCache* cache = OrgTreeCache::GetInstance();
  if (!text.empty() && text != LangText("STRING_SEARCH_TIP")) {
    // The flag is set before the observer is told and before the tree searches, so code that reads
    // it during either already sees search mode.
    cache->searching = true;
    if (cache->Observer()) cache->Observer()->OnSearchModeChanged(true);
    // The tree fills this list with the stores of the new matches; clearing it first keeps those
    // of an earlier search out of the bind request.
    searchStores_.clear();
    if (tree_->Search(text, searchStores_)) {
      ShowTree();
      RequestListeningBinds(searchStores_, 2);
    } else {
      tree_->SetVisible(false);
      ShowTip("STRING_NO_MATCH_RESULT");
    }
  } else {
    // An empty box or the bare hint ends search mode. The stored text is cleared too, so the hint
    // is not remembered as a search.
    lastSearch_.clear();
    cache->searching = false;
    if (cache->Observer()) cache->Observer()->OnSearchModeChanged(false);
    tree_->ShowAll();
    ShowTree();
  }
  editSearch_->SetFocus();
}

void CMonitorPage::EndSearch() {
  FilterAll(true);
  if (!editSearch_ || !tree_) return;
  const std::wstring text = TrimBlanks(editSearch_->GetText());
  // Real text left in the box means the user is still editing, so search mode and the found rows
  // stay until the box is emptied.
  if (!text.empty() && text != LangText("STRING_SEARCH_BY_NAME_MEP")) return;
  lastSearch_.clear();
  OrgTreeCache* cache = OrgTreeCache::GetInstance();
  cache->searching = false;
  if (cache->Observer()) cache->Observer()->OnSearchModeChanged(false);
  if (DeviceListCompanyKind() == kCompanyKindFiltered) {
    // This company kind has no plain "show all": the filters are set back to their starting values
    // and applied instead.
    if (AppContext* context = GetAppContext()) context->nDeviceFilter = 0;
    GetDeviceListFilters().storeType = 1;
    tree_->ApplyFilters();
  } else {
    tree_->ShowAll();
  }
  if (tree_->GetCount() > 0) {
    ShowTree();
  } else {
    tree_->SetVisible(false);
    ShowTip("STRING_ORG_LOAD_LIST_NULL_MEP");
  }
  editSearch_->SetFocus();
}

void CMonitorPage::RequestListeningBinds(std::vector<int32_t>& stores, int mode) {
  // An empty list sends nothing, and neither does a user without the right. The list itself is
  // left filled, because OnAudioBindList needs it when the answer comes.
  if (!DeviceListUserHasRight(kRightListeningBinds) || stores.empty()) return;
  HubletMain* main = GetMainPtr();
  if (!main) return;
  std::string ids;
  // The comma goes before each id but the first, so stores 12, 15 and 20 become "12,15,20".
  for (int32_t id : stores) ids += (ids.empty() ? "" : ",") + std::to_string(id);
  // The key names the answer's list: 1 the expanded stores, 2 the search's.
  // A single store id is sent as a list of one under its mode as well.
  main->TymbrBindList(ids.c_str(), mode);
}

// --- context menu -------------------------------------------------------

void CMonitorPage::OpenContextMenu(GroupDeviceNode* node, POINT click) {
  if (!m_pPaintManager) return;
  POINT screenPoint = click;
  ::ClientToScreen(m_pPaintManager->GetPaintWindow(), &screenPoint);
  auto* menu = new DirectUICore::CMenuWnd(L"POPUP_MENU.xml", m_pPaintManager);
  if (!menu->CreateMenu(m_pPaintManager->GetPaintWindow())) {
    // Until its window exists the menu belongs to this method, which therefore deletes it when
    // creation fails.
    delete menu;
    return;
  }
  // Each item carries the node's address as its tag, and OnMenuItem casts it back to the same
  // pointer type. The node must therefore outlive the open menu.
  const auto tag = reinterpret_cast<uint64_t>(node);
  auto add = [&](const wchar_t* name, const char* key) { menu->AddItem(name, LangText(key), kMenuItemHeight, tag); };
  if (node->kind == GroupDeviceNode::kDevice) {
    const CDeviceItem* device = static_cast<DeviceNode*>(node)->data;
    add(L"DeviceParam", "STRING_DEVICEPARAM");
    // Offered only for an offline device that is not shared, to a user with the snapshot right,
    // and not for company kind 1.
    if (device && !device->online && !device->shared && DeviceListUserHasRight(kRightSnapshots) && DeviceListCompanyKind() != 1)
      add(L"CreateOfflineEvent", "STRING_CREATE_OFFLINE_EVENT");
  } else {
    const CGroup* group = static_cast<GroupNode*>(node)->data;
    const bool anyOnline = group && group->CountOnlineDevices() >= 1;
    add(L"MenuOpenStore", node->expanded ? "STRING_SHRINKSTORE" : "STRING_OPENSTORE");
    AppContext* context = GetAppContext();
    // Opening and stopping all channels needs at least one online device in the group and the tab
    // numbered 1 to be current.
    if (anyOnline && context && context->nCurTab == 1) {
      add(L"MenuOpenPlayer", "STRING_OPEN_ALL_MEP");
      add(L"MenuClosePlayer", "STRING_STOP_ALL_MEP");
    }
    if (group && group->IsStore()) add(L"StoreDetail", "STRING_STORE_DETAIL");
  }
  if (screenPoint.y >= ::GetSystemMetrics(SM_CYSCREEN) - kMenuBottomMargin) screenPoint.y -= kMenuItemHeight;
  menu->ShowAt(screenPoint);
}

void CMonitorPage::OnMenuItem(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender || !tree_) return;
  auto* node = reinterpret_cast<GroupDeviceNode*>(msg.sender->GetTag());
  if (!node) return;
  const std::wstring item = msg.sender->GetName();
  if (item == L"MenuOpenStore") {
    // A group without children is left as it is, since there would be nothing to show or hide.
    if (node->HasChildren()) {
      node->SetExpanded(!node->expanded);
      tree_->Refresh(false);
    }
  } else if (item == L"MenuOpenPlayer") {
    const std::vector<PlayListChannel> channels = ChannelsToOpen(node);
    // With nothing to open, the controller's existing list is left untouched. Otherwise the list
    // is set before the controller is asked to queue it, so it works on the new serials. Stopping
    // follows the same order.
    if (channels.empty()) return;
    VideoPlayController* controller = VideoPlayController::GetInstance();
    controller->SetOpenList(ChannelSerials(channels));
    controller->QueueOpenListIfIdle();
  } else if (item == L"MenuClosePlayer") {
    const std::vector<PlayListChannel> channels = ChannelsToStop(node);
    if (channels.empty()) return;
    VideoPlayController* controller = VideoPlayController::GetInstance();
    controller->SetStopList(ChannelSerials(channels));
    controller->QueueStopListIfIdle();
  } else if (item == L"DeviceParam") {
    OnDeviceParam(node);
  } else if (item == L"StoreDetail") {
    const CGroup* group = node->kind == GroupDeviceNode::kGroup ? static_cast<GroupNode*>(node)->data : nullptr;
    HubletQzSdk* player = GetQzSdkPtr();
    if (group && player) player->GetStoresDetail(group->id);
  } else if (item == L"CreateOfflineEvent") {
    OnCreateOfflineEvent(node);
  }
}

// Follows the tree's links and not the visible rows, so channels in collapsed groups are collected
// too. The node must not be null; ChooseChannels checks that.
void CMonitorPage::CollectChannels(GroupDeviceNode* node, std::vector<PlayListChannel>& out) const {
  // Depth first in tree order; the walk stays inside the node's subtree.
  std::set<const TreeNode*> seen;
  std::vector<TreeNode*> open{node};
  while (!open.empty()) {
    TreeNode* at = open.back();
    open.pop_back();
    // A node reached twice is skipped, so the walk ends and no channel is collected twice through
    // the same node.
    if (!seen.insert(at).second) continue;
    auto* typed = static_cast<GroupDeviceNode*>(at);
    if (typed->kind == GroupDeviceNode::kDevice) {
      const CDeviceItem* device = static_cast<DeviceNode*>(typed)->data;
      if (!device) continue;
      PlayListChannel entry{};
      vexbase::CopyToField(vexbase::WideToUtf8(device->serial), entry.serial, sizeof(entry.serial));
      entry.storeId = device->storeId;
      entry.deviceId = device->deviceId;
      entry.channelId = device->channelId;
      out.push_back(entry);
      continue;
    }
    std::vector<TreeNode*> children;
    for (TreeNode* child = at->firstChild; child; child = child->nextSibling) children.push_back(child);
    // The stack gives back the last entry first, so children go on in reverse: for A, B, C it
    // receives C, B, A and A is visited next, with its whole subtree before B.
    open.insert(open.end(), children.rbegin(), children.rend());
  }
}

std::vector<PlayListChannel> CMonitorPage::ChannelsToOpen(GroupDeviceNode* node) const {
  // Online cameras that no window shows, outside running tours.
  return ChooseChannels(node, kOpenAllLimit, [](const PlayListChannel& entry, int state) {
    return state == 0 && !PollGroupStore::GetInstance()->IsDeviceInRunningPoll(vexbase::Utf8ToWide(entry.serial));
  });
}

std::vector<PlayListChannel> CMonitorPage::ChannelsToStop(GroupDeviceNode* node) const {
  // Online cameras shown live.
  return ChooseChannels(node, 0, [](const PlayListChannel&, int state) { return state == 1; });
}

std::vector<PlayListChannel> CMonitorPage::ChooseChannels(
    GroupDeviceNode* node, int limit, const std::function<bool(const PlayListChannel&, int)>& wanted) const {
  std::vector<PlayListChannel> collected;
  std::vector<PlayListChannel> chosen;
  if (!node) return chosen;
  CollectChannels(node, collected);
  HubletQzSdk* player = GetQzSdkPtr();
  HubletDevice* device = GetDevicePtr();
  for (const PlayListChannel& entry : collected) {
    // Only picked channels count towards the limit, so skipped ones do not use up places. The
    // check comes first, which spares the state and online queries once the limit is reached.
    if (limit > 0 && chosen.size() >= static_cast<size_t>(limit)) break;
    const int state = ChannelWindowState(player, entry);
    // The online answer comes from the device module at this moment, not from the flag stored in
    // the tree's item. Without that module nothing is chosen.
    if (!wanted(entry, state) || !device || !device->IsDeviceOnlineBySn(entry.serial)) continue;
    PlayListChannel picked = entry;
    // Numbers run without gaps over the picked channels: if the second of three is offline, the
    // others get 0 and 1. Without a limit each gets 0.
    picked.sequence = limit > 0 ? static_cast<int32_t>(chosen.size()) : 0;
    chosen.push_back(picked);
  }
  return chosen;
}

void CMonitorPage::OnDeviceParam(GroupDeviceNode* node) {
  if (node->kind != GroupDeviceNode::kDevice) return;
  const CDeviceItem* device = static_cast<DeviceNode*>(node)->data;
  if (!device) return;
  // Sharing is tested before the online state, so a shared device that is also offline gets the
  // message about sharing.
  if (device->shared) return ShowNotifyMsg(LangTextWithName("STRING_DEV_SET_FAIL_MEP", device->name), MainWindow());
  if (!device->online) return ShowNotifyMsg(LangTextWithName("STRING_DEV_OFF_SET_FAIL_MEP", device->name), MainWindow());
  OpenDeviceConfigFor(MainWindow(), *device);
}

void CMonitorPage::OnCreateOfflineEvent(GroupDeviceNode* node) {
  // The right is tested again here, with a message, although the menu offers the item only to
  // users who have it.
  if (!DeviceListUserHasRight(kRightSnapshots)) return ShowNotifyMsg(LangText("STRING_SNAP_RIGHT_TIP_MDP"), MainWindow());
  if (node->kind != GroupDeviceNode::kDevice) return;
  const CDeviceItem* device = static_cast<DeviceNode*>(node)->data;
  if (!device) return;
  SnapshotDialogForDevice(device->storeId, device->deviceId, device->channelId);
  if (HubletLogin* login = GetLoginPtr()) {
    login->GetUserList(device->storeId, 0);
    login->GetRecentCreate(device->storeId);
  }
}

// --- drag ---------------------------------------------------------------

std::vector<DragDeviceRecord> CMonitorPage::MakeDragChain(const CDeviceItem& device) {
  DragDeviceRecord record{};
  CopyUnits(device.serial, record.serial, 64);
  // The id is written as an unsigned number, at most ten digits, so it never carries a minus sign:
  // -1 would become 4294967295.
  CopyUnits(std::to_wstring(static_cast<uint32_t>(device.storeId)), record.storeId, 22);
  record.next = 0;
  return {record};
}

std::vector<DragDeviceRecord> CMonitorPage::LastDragPayload() { return LastDragChain(); }

void CMonitorPage::StartDrag(POINT cursor) {
  if (!tree_ || !m_pPaintManager) return;
  // The row is found under the point of the press, not the cursor, so a quick move onto a
  // neighbouring row still drags the device that was grabbed.
  DirectUICore::CControlUI* under = m_pPaintManager->FindControl(pressPoint_);
  GroupDeviceNode* node = under ? tree_->NodeOfControl(under) : nullptr;
  if (!node || node->kind != GroupDeviceNode::kDevice) return;
  const CDeviceItem* device = static_cast<DeviceNode*>(node)->data;
  if (!device) return;
  // A move of kDragDistance along either axis is enough; below it on both axes the press still
  // counts as a click, and a later move is measured from the same point.
  if (std::abs(cursor.x - pressPoint_.x) < kDragDistance && std::abs(cursor.y - pressPoint_.y) < kDragDistance) return;
  std::vector<DragDeviceRecord> chain = MakeDragChain(*device);
  LastDragChain() = chain;
  // Cleared before the drag begins, so further mouse moves cannot start a second one from the same
  // press. The local chain stays alive through the call, which is given a pointer into it.
  pressed_ = false;
  DirectUICore::DoDragDropProc(DirectUICore::DRAG_FORMAT_DEVICE, chain.data(), chain.size() * sizeof(DragDeviceRecord),
                               m_pPaintManager->GetPaintWindow());
  pressPoint_ = POINT{0, 0};
}
