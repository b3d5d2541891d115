/*
 * Joins the tour group store, the list control, the service and the player on the GUI thread.
 * Answers from the service and the player arrive as window messages whose handlers update the
 * store or the list, and the store reports its own changes back through the observer methods. Menu
 * and button handlers send commands to the play controller or the player, while the running tour's
 * kind comes back as WM_UI_POLL_STATE and is kept in the store's tourType. Three timers on the
 * body container unlock the buttons, ask about pending groups and check the daily tours. InitPage
 * has to run first: without its controls the timers do nothing.
 */
#include "devices/poll_page.h"

#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/menu.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "base/stores/device_file.h"
#include "base/stores/org_tree_cache.h"
#include "devices/poll_config_dlg.h"
#include "devices/poll_list.h"
#include "devices/poll_manager_dlg.h"
#include "devices/poll_order_dlg.h"
#include "devices/poll_share_dlg.h"
#include "devices/tour_dialog_slot.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/upload_statistics.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "ui/message_box_dlg.h"
#include "video/video_play_controller.h"

namespace {

// The page's controls are those of L"Poll_Page.xml" (in the main window's
// layout); its menu is L"POLL_MENU.xml".
constexpr int kUsageAddTour = 6000008;
// One tour has a different number for each receiver. A group tour is 1 in the store's tourType, 3
// for the play controller and for NextPoll or PausePoll, and 1 for SetPollMode; a tour across
// groups is 2, 4 and 2. Values must not be passed from one set to another.
constexpr int kTourTypeNone = 0;
constexpr int kTourTypeGroup = 1;
constexpr int kTourTypeAll = 2;
constexpr int kPlayerGroupTour = 3;
constexpr int kPlayerAllTour = 4;
constexpr int kPollModeGroup = 1;
constexpr int kPollModeAll = 2;
constexpr int kPollModeOneKey = 3;
// Compared with the login's GetKefuMode only; that it equals kPlayerAllTour has no meaning.
constexpr int kKefuGroupTour = 4;
// Kinds that OnGroupItem acts on, besides 0, which ends a group's pending mark, and 11, which it
// treats as 1.
constexpr int kGroupItemWorking = 1;
constexpr int kGroupItemRecheck = 22;
constexpr int kGroupItemDelivered = 33;
constexpr int kMenuItemHeight = 36;
// Each image is a strip of 23-pixel cells. The pause strip holds four: pause on at x 0, pause off
// at 23, resume on at 46 and resume off at 69.
constexpr const wchar_t* kNextOn = L"file='BTN_NEXT_POLL.png' source='0,0,23,23'";
constexpr const wchar_t* kNextOff = L"file='BTN_NEXT_POLL.png' source='23,0,46,23'";
constexpr const wchar_t* kPauseOn = L"file='BTN_PAUSE_POLL.png' source='0,0,23,23'";
constexpr const wchar_t* kPauseOff = L"file='BTN_PAUSE_POLL.png' source='23,0,46,23'";
constexpr const wchar_t* kResumeOn = L"file='BTN_PAUSE_POLL.png' source='46,0,69,23'";
constexpr const wchar_t* kResumeOff = L"file='BTN_PAUSE_POLL.png' source='69,0,92,23'";

// What 5119 carries: the task's error, its id and the state text.
struct PollTaskAnswer {
  int32_t error;
  int32_t taskId;
  // A number as text; OnGroupChanged finishes the task only when it reads as 1.
  char state[64];
};

// The limit counts UTF-8 bytes, not characters: 30 characters of 3 bytes each make 90 bytes and
// are cut to 63, which is 21 characters. The player lookup and the delete request both go through
// here, so they name a group the same way.
std::string TourNameUtf8(const std::wstring& name) {
  std::string text = vexbase::WideToUtf8(name);
  if (text.size() > 63) text.resize(63);
  return text;
}

// Without a player or a window the record stays zeroed. Its group name is then empty, which
// RefreshPauseLabel reads as "no tour in this window".
PlayWndInfo TourWindowRecord(HWND window) {
  PlayWndInfo info{};
  if (HubletQzSdk* player = GetQzSdkPtr(); player && window) player->GetHwndPlayState(window, &info);
  return info;
}

PlayWndInfo TourGroupRecord(const std::wstring& name) {
  PlayWndInfo info{};
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetGroupPlayState(TourNameUtf8(name).c_str(), &info);
  return info;
}

std::wstring TourRecordGroup(const PlayWndInfo& info) {
  return vexbase::Utf8ToWide(vexbase::FieldText(info.achGroupName));
}

void SetTourPollMode(int mode) {
  if (HubletQzSdk* player = GetQzSdkPtr()) player->SetPollMode(mode);
}

// Both bounds at 0 mean the group has no daily tour. One bound at 0 is still a window: 0 to 3600
// runs from midnight to one o'clock.
bool HasTimeWindow(const PollGroup& group) { return group.autoStart != 0 || group.autoEnd != 0; }
// The start belongs to the window and the end does not: with 28800 to 36000, 28800 is inside and
// 36000 outside. Both bounds are seconds of the same day, so the start must be below the end for a
// time to match.
bool InsideTimeWindow(const PollGroup& group, int now) {
  return HasTimeWindow(group) && group.autoStart <= now && now < group.autoEnd;
}

// The result points into the store's vector and holds only until the groups change; callers use it
// at once.
const PollGroup* StoreGroupNamed(const std::wstring& name) {
  for (const PollGroup& group : PollGroupStore::GetInstance()->groups) {
    if (GroupNameOf(group) == name) return &group;
  }
  return nullptr;
}

}  // namespace

// Local time, to match the groups' daily windows: 13:05:10 gives 46800 + 300 + 10 = 47110.
int PollPageSecondsOfDay() {
  const time_t now = static_cast<time_t>(vexbase::Clock().WallTimeMs() / 1000);
  tm local{};
  localtime_r(&now, &local);
  return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

// The page timers are set on the body container, so they arrive as its "timer" notification and
// are told apart by id in OnBodyTimer. A timer set on another control would not match this entry.
UI_BEGIN_EVENT_TABLE(CPollPage, CBasePage)
  UI_ON_NOTIFY(L"click", L"BtnAddPoll", OnAddPoll)
  UI_ON_NOTIFY(L"click", L"BtnNextPoll", OnNextPoll)
  UI_ON_NOTIFY(L"click", L"BtnPausePoll", OnPausePoll)
  UI_ON_NOTIFY(L"timer", L"PollBobyContainer", OnBodyTimer)
  UI_ON_MESSAGE(WM_UI_SHOW_DEVICE_LIST, OnShowDeviceList)
  UI_ON_MESSAGE(WM_UI_POLL_GROUP_DELETED, OnGroupDeletedAnswer)
  UI_ON_MESSAGE(WM_UI_POLL_GROUP_LIST, OnGroupList)
  UI_ON_MESSAGE(WM_UI_POLL_CONFIG, OnPollConfig)
  UI_ON_MESSAGE(WM_UI_POLL_STATE, OnPollState)
  UI_ON_MESSAGE(WM_UI_POLL_GROUP_CHANGED, OnGroupChanged)
  UI_ON_MESSAGE(WM_UI_POLL_GROUP_ITEM, OnGroupItem)
  UI_ON_MESSAGE(WM_UI_DEVICE_LIST_READY, OnDeviceListReady)
UI_END_EVENT_TABLE()

CPollPage::CPollPage() = default;

// The timers are stopped so that none fires for a page that is gone. The observer is cleared only
// while it is still this page, so a page registered later keeps its place.
CPollPage::~CPollPage() {
  if (m_pPaintManager && body_) {
    m_pPaintManager->KillTimer(body_, kTimerButtons);
    m_pPaintManager->KillTimer(body_, kTimerPending);
    m_pPaintManager->KillTimer(body_, kTimerAutoTours);
  }
  PollGroupStore* store = PollGroupStore::GetInstance();
  if (store->observer == this) store->observer = nullptr;
}

// Written by OpenContextMenu and read by the menu handlers afterwards. It keeps its value when the
// menu closes and is empty until the first right click, hence the empty checks in the handlers.
std::wstring& CPollPage::MenuGroup() {
  static std::wstring name;
  return name;
}

void CPollPage::InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                         DirectUICore::CPaintManagerUI* paintManager) {
  m_pRoot = root;
  m_pOwner = owner;
  m_pPaintManager = paintManager;
  // With a null root the controls stay null and the page does not register as observer. The other
  // methods check each control for null before they use it.
  if (!root) return;
  list_ = dynamic_cast<CPollList*>(root->FindSubControl(L"PollList"));
  tip_ = dynamic_cast<DirectUICore::CContainerUI*>(root->FindSubControl(L"PollTipContainer"));
  body_ = dynamic_cast<DirectUICore::CContainerUI*>(root->FindSubControl(L"PollBobyContainer"));
  tipText_ = tip_ ? tip_->FindSubControl(L"TipText") : nullptr;
  stateLabel_ = root->FindSubControl(L"LbPollState");
  nextButton_ = root->FindSubControl(L"BtnNextPoll");
  pauseButton_ = root->FindSubControl(L"BtnPausePoll");
  pauseLabel_ = root->FindSubControl(L"LbPollPause");
  // Registered after the controls are looked up, because the store's changes go straight to the
  // list.
  PollGroupStore::GetInstance()->observer = this;
}

HWND CPollPage::MainWindow() const {
  AppContext* context = GetAppContext();
  if (context && context->hMainWnd) return context->hMainWnd;
  return OwnerWindow();
}

HWND CPollPage::OwnerWindow() const { return m_pPaintManager ? m_pPaintManager->GetPaintWindow() : nullptr; }

// Does nothing before InitPage has found the body container.
void CPollPage::SetPageTimer(UINT id, UINT ms) {
  if (m_pPaintManager && body_) m_pPaintManager->SetTimer(body_, id, ms);
}

void CPollPage::KillPageTimer(UINT id) {
  if (m_pPaintManager && body_) m_pPaintManager->KillTimer(body_, id);
}

// No list counts as nothing pending, which lets the pending timer run out.
bool CPollPage::PendingMapEmpty() const { return !list_ || !list_->HasPending(); }

// --- notifications --------------------------------------------------------

bool CPollPage::Notify(DirectUICore::TNotifyUI& msg) {
  // A hidden page ignores notifications except timers, so the daily tours and the pending checks
  // go on while another page is shown.
  if (msg.type != L"timer" && m_pRoot && !m_pRoot->IsVisible()) return false;
  DirectUICore::TreeListNode* node = (list_ && msg.sender) ? list_->NodeOfRow(msg.sender) : nullptr;
  if (msg.type == L"itemclick" && node) {
    if (node->folder) list_->SetChildVisible(node, !node->expanded);
    return true;
  }
  // Menu items also report "itemclick", but their sender is not a list row, so the row case above
  // is tried first.
  if (msg.type == L"itemclick" && msg.sender && OnMenuItem(msg)) return true;
  // In a group tour the label and the buttons describe the selected video window, so they are read
  // again when the selection changes.
  if (msg.type == L"VideoSelect") {
    if (msg.wParam != 0) return false;
    RefreshPauseLabel();
    return true;
  }
  if (msg.type == L"itemactivate" && node) return true;
  if (msg.type == L"rbuttonup" && node) {
    OnRowRightClick(node, msg.mouse);
    return true;
  }
  return CBasePage::Notify(msg);
}

DirectUICore::TreeListNode* PollListRowAt(CPollList* list, DirectUICore::CPaintManagerUI* manager, LPARAM lParam) {
  if (!list || !manager) return nullptr;
  DirectUICore::CControlUI* under = manager->FindControl(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  return under ? list->NodeOfRow(under) : nullptr;
}

LRESULT CPollPage::MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  // The message still goes on to the base class, whether or not a menu was opened.
  if (msg == WM_RBUTTONUP && m_pRoot && m_pRoot->IsVisible()) {
    if (DirectUICore::TreeListNode* node = PollListRowAt(list_, m_pPaintManager, lParam))
      OnRowRightClick(node, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  }
  return CBasePage::MessageHandler(msg, wParam, lParam, handled);
}

// Only first-level rows get a menu, because their key is used as the group name that the menu
// handlers look up. Disabled rows and rows without user data are passed over.
void CPollPage::OnRowRightClick(DirectUICore::TreeListNode* node, POINT click) {
  if (node->level != 1 || node->row->GetUserData().empty() || !node->row->IsEnabled()) return;
  OpenContextMenu(node->key, click);
}

// The menu's items (POLL_MENU.xml) by name.
bool CPollPage::OnMenuItem(DirectUICore::TNotifyUI& msg) {
  using Handler = void (CPollPage::*)(DirectUICore::TNotifyUI&);
  // A new menu item needs an entry here with its exact control name. An unknown name returns
  // false, and Notify goes on with its other cases.
  static const std::pair<const wchar_t*, Handler> kItems[] = {
      {L"menu_start_poll_group", &CPollPage::OnStartGroup}, {L"menu_start_poll_all", &CPollPage::OnStartAll},
      {L"menu_modify_poll", &CPollPage::OnModify},          {L"menu_del_poll", &CPollPage::OnDelete},
      {L"menu_share_poll", &CPollPage::OnShare},            {L"menu_add_poll", &CPollPage::OnAddPoll},
      {L"menu_order_pollgroup", &CPollPage::OnOrder},       {L"menu_edit_poll_config", &CPollPage::OnEditConfig}};
  const std::wstring name = msg.sender->GetName();
  for (const auto& [item, handler] : kItems) {
    if (name == item) {
      (this->*handler)(msg);
      return true;
    }
  }
  return false;
}

// The button and pending timers are killed as they fire and so act once per setting; the daily
// tour timer keeps repeating.
void CPollPage::OnBodyTimer(DirectUICore::TNotifyUI& msg) {
  switch (msg.wParam) {
    case kTimerButtons:
      KillPageTimer(kTimerButtons);
      SetTourButtons(true);
      break;
    case kTimerAutoTours:
      CheckAutoTours();
      break;
    case kTimerPending:
      KillPageTimer(kTimerPending);
      // One question per firing. OnGroupChanged and OnGroupItem set the timer again while groups
      // are pending, so the asking stops by itself once the list has none.
      if (!PendingMapEmpty()) {
        if (HubletQzSdk* player = GetQzSdkPtr()) player->GetPollGroupState(0);
      }
      break;
    default:
      break;
  }
}

// --- buttons --------------------------------------------------------------

void CPollPage::SetTourButtons(bool enabled, UINT delayMs) {
  // A delayed enable changes nothing yet: when the timer fires, OnBodyTimer calls this again
  // without a delay. Disabling takes effect at once.
  if (enabled && delayMs != 0) {
    SetPageTimer(kTimerButtons, delayMs);
    return;
  }
  // Cancels a delayed enable still waiting; otherwise an old timer could unlock buttons that were
  // disabled after it was set.
  KillPageTimer(kTimerButtons);
  // The picture follows the label's text, so callers that change both must call SetPauseLabel
  // first.
  const bool pause = PauseLabelSaysPause();
  if (nextButton_) {
    nextButton_->SetEnabled(enabled);
    nextButton_->SetBkImage(enabled ? kNextOn : kNextOff);
  }
  if (pauseButton_) {
    pauseButton_->SetEnabled(enabled);
    pauseButton_->SetBkImage(pause ? (enabled ? kPauseOn : kPauseOff) : (enabled ? kResumeOn : kResumeOff));
  }
}

// The label itself is the page's record of paused or running. Without a label the answer is
// "pause".
bool CPollPage::PauseLabelSaysPause() const {
  return !pauseLabel_ || pauseLabel_->GetText() != LangText("STRING_RESUME_POLL");
}

// Set by its key, so the label follows a language switch and still reads
// as the state it names (PauseLabelSaysPause compares it in the language shown).
void CPollPage::SetPauseLabel(const char* key) {
  if (pauseLabel_) pauseLabel_->SetText(LangKey(key));
}

void CPollPage::RefreshPauseLabel() {
  // Only a group tour is described by the selected window. In a tour across groups the label comes
  // from the value in OnPollState.
  if (PollGroupStore::GetInstance()->tourType != kTourTypeGroup) return;
  const PlayWndInfo info = TourWindowRecord(VideoPlayController::GetInstance()->GetSelectedWnd());
  // An empty group name means that the selected window is not touring, and both buttons are then
  // disabled.
  const bool inTour = info.achGroupName[0] != '\0';
  SetPauseLabel(inTour && (info.nPaused != 0 || info.nTourPaused != 0) ? "STRING_RESUME_POLL" : "STRING_PAUSE_POLL");
  SetTourButtons(inTour);
}

void CPollPage::OnNextPoll(DirectUICore::TNotifyUI&) {
  const int type = PollGroupStore::GetInstance()->tourType;
  HubletQzSdk* player = GetQzSdkPtr();
  if (type == kTourTypeNone || !player) return;
  // Locked before the call to stop repeated clicks. On success the buttons stay locked until a
  // state message unlocks them; only a refused call, with a non-zero result, unlocks them here.
  SetTourButtons(false);
  const int playerType = type == kTourTypeAll ? kPlayerAllTour : kPlayerGroupTour;
  if (player->NextPoll(playerType, VideoPlayController::GetInstance()->GetSelectedWnd()) != 0) SetTourButtons(true);
}

void CPollPage::OnPausePoll(DirectUICore::TNotifyUI&) {
  const int type = PollGroupStore::GetInstance()->tourType;
  HubletQzSdk* player = GetQzSdkPtr();
  if (type == kTourTypeNone || !player) return;
  SetTourButtons(false);
  // The label names the action the click asks for: "pause" sends true, "resume" sends false. The
  // text is left as it is here and changes when OnPollState handles kind 3.
  const bool pause = PauseLabelSaysPause();
  const int playerType = type == kTourTypeAll ? kPlayerAllTour : kPlayerGroupTour;
  if (player->PausePoll(playerType, pause, VideoPlayController::GetInstance()->GetSelectedWnd()) != 0) {
    SetTourButtons(true);
  }
}

// wParam is 0 for no tour, 1 for a group tour, 2 for a tour across groups and 3 for a change of
// pause. lParam matters only with 1 and 3.
LRESULT CPollPage::OnPollState(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const int kind = static_cast<int>(wParam);
  const int value = static_cast<int>(lParam);
  // Kind 1 with value 1 only reads the selected window again: tourType and the state text stay,
  // and there is no five-second wait for the buttons.
  if (kind == 1 && value == 1) {
    RefreshPauseLabel();
    return 0;
  }
  PollGroupStore* store = PollGroupStore::GetInstance();
  // Kind 3 is not a tour type. Storing it would lose the running type, which the pause branch
  // below tests.
  if (kind != 3) store->tourType = kind;
  if (kind == 0) {
    if (stateLabel_) stateLabel_->SetText(LangKey("STRING_POLL_NONE_STATE"));
    SetTourButtons(false);
  } else if (kind == 1 || kind == 2) {
    if (stateLabel_) stateLabel_->SetText(LangKey(kind == 1 ? "STRING_POLL_GROUP_STATE" : "STRING_POLL_ALL_STATE"));
    SetTourButtons(true, kButtonsDelayMs);
  } else if (kind == 3) {
    if (store->tourType == kTourTypeAll) {
      SetPauseLabel(value != 0 ? "STRING_RESUME_POLL" : "STRING_PAUSE_POLL");
      SetTourButtons(true);
    } else {
      RefreshPauseLabel();
    }
  }
  return 0;
}

// --- the list -------------------------------------------------------------

void CPollPage::ShowBody(bool shown) {
  if (body_) body_->SetVisible(shown);
  if (tip_) tip_->SetVisible(!shown);
  if (!shown && tipText_) tipText_->SetText(LangKey("STRING_NO_POLL"));
}

void CPollPage::UpdateEmptyTip() { ShowBody(!PollGroupStore::GetInstance()->groups.empty()); }

void CPollPage::RebuildGroupList() {
  std::vector<PollGroup> groups;
  PollGroupStore::GetInstance()->GetPollGroups(&groups);
  if (list_) {
    list_->RemoveAll();
    for (const PollGroup& group : groups) list_->AddTourGroup(-1, group);
  }
  ShowBody(!groups.empty());
}

void CPollPage::OnGroupAdded(PollGroup group) {
  if (list_) list_->AddTourGroup(-1, group);
  ShowBody(true);
}

// Starts the cycle of questions: after one second the timer asks the player, and the answers set
// it again while a group is pending.
void CPollPage::OnGroupPending(int taskId, std::wstring name, int pending) {
  if (list_) list_->SetGroupPending(taskId, name, pending != 0);
  if (pending != 0) SetPageTimer(kTimerPending, kPendingMs);
}

void CPollPage::OnGroupModified(std::wstring name, PollGroup group) {
  if (list_) list_->ReplaceTourGroup(name, group);
  ShowBody(true);
}

void CPollPage::OnGroupOnlineText(std::wstring name, std::wstring text) {
  if (list_) list_->SetGroupText(name, text);
}

void CPollPage::OnChannelOnline(std::wstring name, std::wstring serial, int status) {
  if (list_) list_->SetChannelOnline(name, serial, status != 0);
}

void CPollPage::OnChannelState(std::wstring name, std::wstring serial, int value) {
  if (list_) list_->SetChannelState(name, serial, value);
}

void CPollPage::OnGroupState(std::wstring name, int value) {
  if (list_) list_->SetGroupState(name, value);
}

void CPollPage::OnGroupDeleted(std::wstring name) {
  if (list_) list_->RemoveGroup(name);
}

// Shows the list even when the store has no groups, unlike UpdateEmptyTip.
LRESULT CPollPage::OnShowDeviceList(WPARAM, LPARAM, bool& handled) {
  handled = true;
  ShowBody(true);
  return 0;
}

// --- the service's answers ----------------------------------------------

void CPollPage::ApplyServiceGroups() {
  HubletDevice* device = GetDevicePtr();
  const std::vector<PollGroupInfo>* service = device ? device->GetPollGroupList() : nullptr;
  // A missing or empty service list leaves the store's groups as they are.
  if (!service || service->empty()) return;
  PollGroupStore* store = PollGroupStore::GetInstance();
  // A copy, taken before ReplaceFromService overwrites the groups, because the old states are
  // needed below.
  const std::vector<PollGroup> previous = store->groups;
  store->ReplaceFromService(std::vector<PollGroupInfo>(*service));
  // A client started for a group tour by the launcher keeps the cells its
  // groups toured.
  HubletLogin* login = GetLoginPtr();
  if (!login || login->GetKefuMode() != kKefuGroupTour) return;
  // Groups are matched by name; one that was not there before keeps the state it came with.
  for (PollGroup& group : store->groups) {
    for (const PollGroup& old : previous) {
      if (GroupNameOf(old) == GroupNameOf(group)) group.state = old.state;
    }
  }
  store->SaveGroups();
}

// Asked once at sign-in: what failed then (the service down meanwhile) is
// asked again when the user comes to the page, so the groups show once the
// service is back.
void CPollPage::LoadGroups() {
  // What the store already holds is shown first. Both failure flags start as false, so nothing is
  // requested until an answer has failed; OnGroupList and OnPollConfig set them anew with each
  // answer.
  RebuildGroupList();
  HubletDevice* device = GetDevicePtr();
  if (!device) return;
  if (groupsFailed_) device->GetPollGroup();
  if (configFailed_) device->GetPollConfig();
}

LRESULT CPollPage::OnGroupList(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  groupsFailed_ = wParam != 0;
  // After a failure the store's groups remain and are still shown below.
  if (wParam == 0) ApplyServiceGroups();
  PollGroupStore::GetInstance()->LoadConfig();
  RebuildGroupList();
  // The client has no switch of its own for the daily tours: they run
  // whenever a group has a time window.
  StartAutoTourTimer();
  // The page change and the full screen switch are posted, so they run after this handler has
  // returned with the list rebuilt.
  HubletLogin* login = GetLoginPtr();
  if (login && login->GetKefuMode() == kKefuGroupTour) {
    ::PostMessageW(MainWindow(), WM_UI_SHOW_PAGE, 2, 0);
    ::PostMessageW(MainWindow(), WM_UI_TOGGLE_FULLSCREEN, 0, 0);
  }
  return 0;
}

LRESULT CPollPage::OnDeviceListReady(WPARAM, LPARAM, bool& handled) {
  // The main window and the other pages take it too.
  handled = false;
  // The group list may have come before the stores' channels: the groups
  // built then lack the channels that every store now holds.
  HubletDevice* device = GetDevicePtr();
  const std::vector<PollGroupInfo>* service = device ? device->GetPollGroupList() : nullptr;
  if (service) PollGroupStore::GetInstance()->TakeArrivedChannels(*service);
  return 0;
}

LRESULT CPollPage::OnPollConfig(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  configFailed_ = wParam != 0;
  if (wParam != 0) {
    ShowNotifyMsg(LangText("STRING_GET_POLLCONFIG_FAIL_PGP"), MainWindow());
  } else if (const auto* config = reinterpret_cast<const SdkPollConfigInfo*>(lParam)) {
    // Copied into the store, so the message's pointer is not kept.
    PollGroupStore::GetInstance()->oneKeyConfig = *config;
  }
  return 0;
}

LRESULT CPollPage::OnGroupDeletedAnswer(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  // On failure the group stays in the store and the list; it is removed locally only once the
  // service has confirmed.
  if (wParam != 0) {
    ShowNotifyMsg(LangText("STRING_DEL_POLL_LIST_FAIL_PGP"), MainWindow());
    return 0;
  }
  PollGroupStore* store = PollGroupStore::GetInstance();
  // Works on what OnDelete noted, not on the menu's current group, which another right click may
  // have changed meanwhile. An id of 0 means there is nothing to unbind.
  if (!pendingName_.empty()) store->DeleteGroup(pendingName_);
  if (pendingId_ != 0) store->UnbindFromOneKeyConfig(pendingId_);
  // Cleared so that a later answer does not act on the same group again.
  pendingName_.clear();
  pendingId_ = 0;
  if (store->groups.empty()) ShowBody(false);
  return 0;
}

LRESULT CPollPage::OnGroupChanged(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  const auto* answer = reinterpret_cast<const PollTaskAnswer*>(wParam);
  // A failed or empty answer leaves the pending marks alone and does not set the timer again.
  if (!answer || answer->error != 0) return 0;
  // Text that is not a number reads as 0 and does not finish the task.
  if (std::atoi(vexbase::FieldText(answer->state).c_str()) == 1 && list_) list_->FinishTask(answer->taskId);
  if (!PendingMapEmpty()) SetPageTimer(kTimerPending, kPendingMs);
  return 0;
}

LRESULT CPollPage::OnGroupItem(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  // Both parameters are pointers to 32-bit numbers, not the numbers themselves.
  const auto* groupId = reinterpret_cast<const int32_t*>(wParam);
  const auto* kindValue = reinterpret_cast<const int32_t*>(lParam);
  if (!groupId || !kindValue) return 0;
  int kind = *kindValue == 11 ? kGroupItemWorking : *kindValue;
  // A recheck only passes the question to the player; the list and the timer are not touched.
  if (kind == kGroupItemRecheck) {
    if (HubletQzSdk* player = GetQzSdkPtr()) player->CheckPollGroupState(*groupId);
    return 0;
  }
  const PollGroupInfo* info = HubletPollGroupById(*groupId);
  if (info) {
    const std::wstring name = HubletPollGroupName(*info);
    if (kind == 0) {
      if (list_) list_->SetGroupPending(0, name, false);
      // A finished group may be the first one with a daily window. The timer is started if needed,
      // and the check runs at once instead of after the next five seconds.
      if (nextButton_ && nextButton_->IsVisible() && (info->auto_start_time != 0 || info->auto_end_time != 0)) {
        StartAutoTourTimer();
        CheckAutoTours();
      }
    } else if (kind == kGroupItemWorking) {
      if (list_) list_->SetGroupPending(0, name, true);
    } else if (kind == kGroupItemDelivered) {
      // The store takes over the service's data for the group first, then the pending mark is
      // cleared through the store.
      PollGroupStore* store = PollGroupStore::GetInstance();
      store->ModifyGroup(name, PollGroupStore::FromService(*info));
      store->NotifyGroupPending(0, name, 0);
    }
  }
  if (!PendingMapEmpty()) SetPageTimer(kTimerPending, kPendingMs);
  return 0;
}

// --- the context menu -----------------------------------------------------

void CPollPage::OpenContextMenu(const std::wstring& groupName, POINT click) {
  // Set before the menu exists, because its handlers know the group only through this name.
  MenuGroup() = groupName;
  if (!m_pPaintManager) return;
  auto* menu = new DirectUICore::CMenuWnd(L"POLL_MENU.xml", m_pPaintManager);
  // A menu that could not be created is deleted here; one that was created is not.
  if (!menu->CreateMenu(OwnerWindow())) {
    delete menu;
    return;
  }
  PollGroupStore* store = PollGroupStore::GetInstance();
  std::vector<PollGroup> groups;
  store->GetPollGroups(&groups);
  // With fewer than two groups there is nothing to order or to tour across.
  if (groups.size() <= 1) {
    for (const wchar_t* item : {L"menu_start_poll_all", L"menu_order_pollgroup", L"menu_edit_poll_config"})
      menu->RemoveItem(item);
  }
  DirectUICore::CContainerUI* items = menu->GetItemList();
  auto disable = [items](const wchar_t* name) {
    if (DirectUICore::CControlUI* item = items ? items->FindSubControl(name) : nullptr) item->SetEnabled(false);
  };
  if (store->tourType == kTourTypeAll || store->tourType == kTourTypeGroup) {
    const int state = TourGroupRecord(groupName).emState;
    // In a tour across groups a rotating group counts as touring too. A touring group can be
    // neither deleted nor edited from the menu.
    const bool touring = store->tourType == kTourTypeAll ? (state == em_GroupTour || state == em_RotateTour)
                                                         : state == em_GroupTour;
    if (touring) {
      disable(L"menu_del_poll");
      disable(L"menu_modify_poll");
    }
    if (store->tourType == kTourTypeAll) disable(L"menu_edit_poll_config");
  }
  for (const wchar_t* item : {L"menu_pause_poll", L"menu_stop_poll", L"menu_add_poll", L"menu_start_poll_config"})
    menu->RemoveItem(item);
  ::ClientToScreen(OwnerWindow(), &click);
  menu->ShowAt(click);
}

void CPollPage::OnStartGroup(DirectUICore::TNotifyUI&) {
  if (MenuGroup().empty()) return;
  // Forgetting the automatic window keeps CheckAutoTours from ending a tour the user started by
  // hand when a daily window closes.
  autoWindow_ = nullptr;
  VideoPlayController::GetInstance()->OnTourMessage(kPlayerGroupTour, MenuGroup());
  SetTourPollMode(kPollModeGroup);
}

std::vector<std::wstring> CPollPage::GroupsToCheck() {
  PollGroupStore* store = PollGroupStore::GetInstance();
  std::vector<std::wstring> names;
  HubletCfg* config = GetConfigPtr();
  // Poll type 0, or no configuration at all, takes the groups from the group settings; other types
  // take them from the one-key configuration.
  if (!config || config->GetPollType() == 0) {
    PollGroupSettings settings;
    store->GetGroupSettings(&settings);
    const size_t before = settings.groupIds.size();
    // Drops ids for which there is no group any more, so the lookup in the next loop finds a
    // record for each id left.
    for (auto it = settings.groupIds.begin(); it != settings.groupIds.end();) {
      it = HubletPollGroupById(*it) ? std::next(it) : settings.groupIds.erase(it);
    }
    for (int32_t id : settings.groupIds) names.push_back(HubletPollGroupName(*HubletPollGroupById(id)));
    // Written back only if ids were dropped, and after the names are collected, since the settings
    // are moved away here.
    if (settings.groupIds.size() != before) store->SetGroupSettings(std::move(settings));
    return names;
  }
  const SdkPollConfigInfo& oneKey = store->oneKeyConfig;
  // Keeps the loop inside win_map: a negative count gives no turns, and one that is too large
  // stops at kPollConfigWindows.
  const int bound = std::clamp(oneKey.map_count, 0, kPollConfigWindows);
  for (int i = 0; i < bound; ++i) {
    if (const PollGroupInfo* info = HubletPollGroupById(oneKey.win_map[i])) names.push_back(HubletPollGroupName(*info));
  }
  return names;
}

void CPollPage::OnStartAll(DirectUICore::TNotifyUI&) {
  PollGroupStore* store = PollGroupStore::GetInstance();
  if (store->tourType == kTourTypeAll) {
    ShowNotifyMsg(LangText("STRING_GROUP_POLL_TIP_VCP"), MainWindow());
    return;
  }
  HubletCfg* config = GetConfigPtr();
  const bool groupType = !config || config->GetPollType() == 0;
  const std::vector<std::wstring> names = GroupsToCheck();
  std::wstring busy;
  // When a group is not ready, `busy` brings back the text for the notice and nothing is started.
  if (list_ && !list_->CheckGroupsReady(&busy, names)) {
    ShowNotifyMsg(busy, OwnerWindow());
    return;
  }
  VideoPlayController* controller = VideoPlayController::GetInstance();
  if (groupType) {
    PollGroupSettings settings;
    store->GetGroupSettings(&settings);
    // The grid is taken over only when both sizes are positive; height becomes the rows and width
    // the columns.
    if (settings.width > 0 && settings.height > 0) {
      controller->gridRows = settings.height;
      controller->gridColumns = settings.width;
    }
    ::PostMessageW(MainWindow(), WM_UI_POLL_STATE, 2, 255);
    // The state message posted above is handled after this method returns: kind 2 sets tourType
    // and unlocks the buttons five seconds later. Its 255 is not read for that kind.
    controller->OnTourMessage(kPlayerAllTour, MenuGroup());
    SetTourPollMode(kPollModeAll);
  } else {
    // The one-key type sends no tour message to the controller: playback is stopped, the window is
    // told to lay out again and the player gets its mode.
    controller->PushCommand(VideoCommand{kVideoCmdStopAll, nullptr, 0});
    ::PostMessageW(OwnerWindow(), WM_UI_VIDEO_PAGE_LAYOUT, 0, 0);
    SetTourPollMode(kPollModeOneKey);
  }
  autoWindow_ = nullptr;
}

void CPollPage::OnDelete(DirectUICore::TNotifyUI&) {
  // A copy, because the menu's name is shared and could change while the question below is open.
  const std::wstring name = MenuGroup();
  if (name.empty()) return;
  PollGroupStore* store = PollGroupStore::GetInstance();
  const int id = store->GetServiceGroupId(name);
  const SdkPollConfigInfo& oneKey = store->oneKeyConfig;
  const int windows = std::clamp(oneKey.win_nums, 0, kPollConfigWindows);
  // Looks only at the first win_nums entries: with 4, at win_map[0] to win_map[3]. A group bound
  // there gets a different question.
  const bool bound = id != 0 && std::find(oneKey.win_map, oneKey.win_map + windows, id) != oneKey.win_map + windows;
  const std::wstring text = LangText(bound ? "STRING_DEL_POLLCONFIG_TIP" : "STRING_DEL_POLL_TIP");
  if (ShowModalNotifyMsg(MainWindow(), LangText("STRING_TIP"), text, 1) != 1) return;
  // Noted only after the user agrees; OnGroupDeletedAnswer finishes the deletion with these two
  // values.
  pendingName_ = name;
  pendingId_ = id;
  const PlayWndInfo info = TourGroupRecord(name);
  // The group's tour is stopped before the service is asked to delete it.
  VideoPlayController::GetInstance()->StopTour(info.emState, VexHandleFromValue(info.hWnd));
  if (HubletDevice* device = GetDevicePtr()) device->DeletePollGroup(TourNameUtf8(name).c_str());
}

void CPollPage::OnModify(DirectUICore::TNotifyUI&) {
  std::vector<PollGroup> groups;
  PollGroupStore::GetInstance()->GetPollGroups(&groups);
  for (const PollGroup& group : groups) {
    // The pointer leads into the local copy, so the dialog must not keep it. OpenDialog calls
    // SetMode before this method returns.
    if (GroupNameOf(group) == MenuGroup()) return OpenManager(&group);
  }
}

void CPollPage::OnAddPoll(DirectUICore::TNotifyUI&) {
  ReportStatisticsEvent(kUsageAddTour);
  OpenManager(nullptr);
}

bool CPollPage::OpenDialog(DirectUICore::CAppWindow* dialog, const wchar_t* title,
                           const std::function<void()>& prepare) {
  // One dialog at a time. The handle is not cleared when a dialog closes by itself, hence
  // IsWindow. SendMessage waits until the old window has handled the close, so that comes before
  // the new dialog disables the owner.
  if (dialogWindow_ && ::IsWindow(dialogWindow_)) ::SendMessageW(dialogWindow_, WM_CLOSE, 0, 0);
  dialogWindow_ = nullptr;
  if (!dialog->Create(OwnerWindow(), title, WS_POPUP, 0)) {
    delete dialog;
    return false;
  }
  // Runs once the window exists and before it is shown, so the dialog appears already filled.
  if (prepare) prepare();
  dialog->CenterWindow();
  dialog->ShowWindow(true);
  dialogWindow_ = dialog->GetHWND();
  ::EnableWindow(OwnerWindow(), false);
  return true;
}

void CPollPage::OpenManager(const PollGroup* group) {
  auto* dialog = new CPollManagerDlg(L"POLL_MANAGER_DLG.xml");
  OpenDialog(dialog, L"tour", [dialog, group] { dialog->SetMode(group ? 1 : 0, group); });
}

void CPollPage::OnEditConfig(DirectUICore::TNotifyUI&) { OpenDialog(new CPollConfigDlg(L"POLL_CONFIG_DLG.xml"), L"config", {}); }

void CPollPage::OnOrder(DirectUICore::TNotifyUI&) {
  // Exactly 100 groups can still be ordered; 101 are refused.
  if (PollGroupStore::GetInstance()->groups.size() > static_cast<size_t>(kMaxOrderedGroups)) {
    ShowNotifyMsg(LangText("STRING_SORTPOLL_FAIL_MAXTIP"), MainWindow());
    return;
  }
  OpenDialog(new CPollOrderDlg(L"POLL_ORDER_DLG.xml"), L"order", {});
}

void CPollPage::OnShare(DirectUICore::TNotifyUI&) {
  if (MenuGroup().empty() || !PollGroupStore::GetInstance()->HasGroup(MenuGroup())) return;
  // Not noted in dialogWindow_, so OpenDialog does not close it when another dialog opens.
  auto* dialog = new CPollShareDlg(list_, L"DLG_SHARE_POLL.xml");
  if (!dialog->Create(OwnerWindow(), L"share", WS_POPUP, 0)) {
    delete dialog;
    return;
  }
  dialog->CenterWindow();
  dialog->ShowWindow(true);
  ::EnableWindow(OwnerWindow(), false);
}

// --- automatic daily tours ----------------------------------------------

void CPollPage::StartAutoTourTimer() {
  // Keeps repeated calls from setting the timer twice, and no timer is set while no group has a
  // daily window.
  if (autoTimerOn_) return;
  const std::vector<PollGroup>& groups = PollGroupStore::GetInstance()->groups;
  if (std::none_of(groups.begin(), groups.end(), HasTimeWindow)) return;
  autoTimerOn_ = true;
  SetPageTimer(kTimerAutoTours, kAutoToursMs);
}

void CPollPage::StopAutoTourTimer() {
  // Only the checking stops: a running automatic tour goes on, and its window and group are
  // remembered for the next check.
  KillPageTimer(kTimerAutoTours);
  autoTimerOn_ = false;
}

void CPollPage::CheckAutoTours() {
  // The question box below runs its own message loop, in which OnGroupItem can call this method
  // again; this stops a second question.
  if (asking_) return;
  const int now = PollPageSecondsOfDay();
  VideoPlayController* controller = VideoPlayController::GetInstance();
  PollGroupStore* store = PollGroupStore::GetInstance();
  // First the tour started earlier: it stays while its group is inside the window. Otherwise
  // everything is stopped and autoGroup_ is cleared, so the group can start again next time. If
  // the window no longer tours, only the window is forgotten.
  if (autoWindow_) {
    const PlayWndInfo info = TourWindowRecord(autoWindow_);
    if (info.emState == em_GroupTour) {
      const PollGroup* group = StoreGroupNamed(TourRecordGroup(info));
      if (group && InsideTimeWindow(*group, now)) return;
      controller->RunStopAllNow();
      store->SetGroupPollState(TourRecordGroup(info), 0);
      autoGroup_.clear();
    }
    autoWindow_ = nullptr;
  }
  const auto due = std::find_if(store->groups.begin(), store->groups.end(),
                                [now](const PollGroup& group) { return InsideTimeWindow(group, now); });
  // Each group is started or offered once per window. If a tour from 28800 to 36000 is stopped by
  // the user at 30000, autoGroup_ still names the group and it is not started again. Where windows
  // overlap, the first group in the store's order wins.
  if (due == store->groups.end() || GroupNameOf(*due) == autoGroup_) return;
  // Noted before the question, so a refusal is remembered as well.
  autoGroup_ = GroupNameOf(*due);
  HWND selected = controller->GetSelectedWnd();
  const PlayWndInfo info = TourWindowRecord(selected);
  // The selected window already tours this group; it is adopted, so the tour also ends with the
  // daily window.
  if (info.emState == em_GroupTour && TourRecordGroup(info) == autoGroup_) {
    autoWindow_ = selected;
    return;
  }
  // An idle window is used without asking; the question is only for a window that is busy.
  if (info.emState == em_NoPlay) return StartAutoGroup();
  KillPageTimer(kTimerAutoTours);
  asking_ = true;
  CMessageBoxDlg box(L"MSG_NOTIFY_DLG.xml", false);
  box.countdownButton = 0;
  box.SetMsgInfo(MsgBoxParam{L"\"" + autoGroup_ + L"\"" + LangText("STRING_AUTO_POLL_NOTIFY"), LangText("STRING_TIP"),
                             MainWindow(), 1});
  box.SetButtonCountdown(kAutoQuestionSeconds);
  // Stays in force when the box cannot be created, and then nothing is interrupted.
  int answer = 2;
  if (box.Create(MainWindow(), LangText("STRING_TIP").c_str(), WS_POPUP, WS_EX_TOOLWINDOW)) {
    box.CenterWindow();
    answer = static_cast<int>(box.ShowModal());
  }
  asking_ = false;
  // The user may have left the page while the box was open; StopAutoTourTimer then cleared the
  // flag, and the timer stays off.
  if (autoTimerOn_) SetPageTimer(kTimerAutoTours, kAutoToursMs);
  if (answer != 1) return;
  // The selection is read again because it may have changed while the question was open.
  controller->CloseWnd(controller->GetSelectedWnd());
  StartAutoGroup();
}

void CPollPage::StartAutoGroup() {
  VideoPlayController* controller = VideoPlayController::GetInstance();
  SetTourPollMode(kPollModeGroup);
  controller->OnTourMessage(kPlayerGroupTour, autoGroup_);
  // The selected window is remembered as the automatic one, so that the next check can find the
  // tour and end it.
  autoWindow_ = controller->GetSelectedWnd();
}
