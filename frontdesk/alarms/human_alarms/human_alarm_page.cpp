// The human-alarm page object: creation, the shared control helpers, tabs,
// the statistics header and the link tab. The alarm tab is in
// human_alarm_alarm_query.cpp (filters, query, rows) and
// human_alarm_alarm_actions.cpp (row actions and their answers); the plan
// list and the operation log in human_alarm_plans.cpp and
// human_alarm_oplog.cpp.
#include "alarms/human_alarms/human_alarm_page.h"

#include <apigate/sdk_result.h>
#include <hublet/hublet.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "alarms/human_alarms/human_alarm_page_parts.h"
#include "alarms/human_alarms/human_deal_dlgs.h"
#include "base/upload_statistics.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_tiles.h"
#include "video/snapshots/event_dlg.h"
#include "video/snapshots/event_host_launch.h"

namespace {

// The share as a percentage with one decimal: 3 of 8 gives "37.5%", 1 of 3 gives "33.3%". A zero
// on either side gives the plain "0%", which also keeps the division away from a zero whole.
// Nothing is clamped, so 5 of 4 reads "125.0%".
std::wstring HumanRate(int part, int whole) {
  if (part == 0 || whole == 0) return L"0%";
  wchar_t text[32] = {};
  std::swprintf(text, 32, L"%.1f%%", static_cast<double>(static_cast<float>(part) * 100.0f / static_cast<float>(whole)));
  return text;
}

}  // namespace


// Notifications are matched by type and control name, messages by id. Many names share one
// handler; OnTab, for one, tells its three buttons apart by the sender's name, so a button renamed
// in the layout must be renamed here and in the handler.
UI_BEGIN_EVENT_TABLE(CHumanAlarm_AppPage, CBasePage)
UI_ON_NOTIFY(L"click", L"BtnFaceAlarmPage", OnTab)
UI_ON_NOTIFY(L"click", L"BtnAlarmSetPage", OnTab)
UI_ON_NOTIFY(L"click", L"BtnAlarmLinkPage", OnTab)
UI_ON_NOTIFY(L"timer", L"BtnAlarmLinkPage", OnTimer)
UI_ON_NOTIFY(L"click", L"btnHumanAlarmSet", OnCreatePlan)
UI_ON_NOTIFY(L"click", L"btnQueryAlarm", OnQueryButton)
UI_ON_NOTIFY(L"click", L"btnHumanOne", OnAlarmQuick)
UI_ON_NOTIFY(L"click", L"btnHumanSeven", OnAlarmQuick)
UI_ON_NOTIFY(L"click", L"btnHumanWeek", OnAlarmQuick)
UI_ON_NOTIFY(L"click", L"btnHumanMonth", OnAlarmQuick)
UI_ON_NOTIFY(L"click", L"btnHumanPreMonth", OnAlarmQuick)
UI_ON_NOTIFY(L"click", L"btnHumanThrMonth", OnAlarmQuick)
UI_ON_NOTIFY(L"click", L"btnHumanStores", OnStores)
UI_ON_NOTIFY(L"link", L"lbNoneHumanTip", OnNoneLink)
UI_ON_NOTIFY(L"killfocus", L"editHumanTimeS", OnAlarmDateBlur)
UI_ON_NOTIFY(L"killfocus", L"editHumanTimeE", OnAlarmDateBlur)
// A day picked in a date edit's calendar is taken as a typed one.
UI_ON_NOTIFY(L"itemselect", L"editHumanTimeS", OnAlarmDateBlur)
UI_ON_NOTIFY(L"itemselect", L"editHumanTimeE", OnAlarmDateBlur)
UI_ON_NOTIFY(L"click", L"chkUnprocess", OnStateFilter)
UI_ON_NOTIFY(L"click", L"chkProcess", OnStateFilter)
UI_ON_NOTIFY(L"click", L"chkAlarmSelectAll", OnSelectAllAlarms)
UI_ON_NOTIFY(L"click", L"btnFaceAlarmBegin", OnAlarmPager)
UI_ON_NOTIFY(L"click", L"btnFaceAlarmPre", OnAlarmPager)
UI_ON_NOTIFY(L"click", L"btnFaceAlarmNext", OnAlarmPager)
UI_ON_NOTIFY(L"click", L"btnFaceAlarmEnd", OnAlarmPager)
UI_ON_NOTIFY(L"return", L"edFaceAlarmNum", OnAlarmPager)
UI_ON_NOTIFY(L"return", L"edFaceSetNum", OnSetPager)
UI_ON_NOTIFY(L"click", L"btnFaceSetBegin", OnSetPager)
UI_ON_NOTIFY(L"click", L"btnFaceSetPre", OnSetPager)
UI_ON_NOTIFY(L"click", L"btnFaceSetNext", OnSetPager)
UI_ON_NOTIFY(L"click", L"btnFaceSetEnd", OnSetPager)
UI_ON_NOTIFY(L"click", L"btnVideoOk", OnVideo)
UI_ON_NOTIFY(L"click", L"btnFaceBatch", OnBatchDeal)
UI_ON_NOTIFY(L"click", L"btnCreateEvent", OnCreateEvent)
UI_ON_NOTIFY(L"click", L"btnDeal", OnDeal)
UI_ON_NOTIFY(L"click", L"btnLookUp", OnLookUp)
UI_ON_NOTIFY(L"click", L"btnHumanSetState", OnPlanState)
UI_ON_NOTIFY(L"click", L"btnHumanSetEdit", OnPlanEdit)
UI_ON_NOTIFY(L"click", L"btnHumanSetDel", OnPlanDelete)
UI_ON_NOTIFY(L"itemselect", L"cbProtectState", OnPlanFilter)
UI_ON_NOTIFY(L"setfocus", L"EditHumanStoreSearch", OnSearchFocus)
UI_ON_NOTIFY(L"killfocus", L"EditHumanStoreSearch", OnSearchBlur)
UI_ON_NOTIFY(L"return", L"EditHumanStoreSearch", OnPlanFilter)
UI_ON_NOTIFY(L"click", L"BtnHumanStoreSearch", OnPlanFilter)
UI_ON_NOTIFY(L"textchanged", L"EditHumanStoreSearch", OnSearchTyped)
UI_ON_NOTIFY(L"textchanged", L"EditHumanOpSearch", OnSearchTyped)
UI_ON_NOTIFY(L"click", L"chkHumanSetAll", OnSelectAllPlans)
UI_ON_NOTIFY(L"click", L"btnHumanRateSet", OnIgnored)
UI_ON_NOTIFY(L"click", L"btnHumanOpGo", OnOpenLog)
UI_ON_NOTIFY(L"click", L"btnHumanBatchProtect", OnBatch)
UI_ON_NOTIFY(L"click", L"btnHumanBatchRemove", OnBatch)
UI_ON_NOTIFY(L"click", L"btnHumanBatchMore", OnBatch)
UI_ON_NOTIFY(L"click", L"btnHumanBatchTime", OnBatch)
UI_ON_NOTIFY(L"click", L"btnHumanBatchUser", OnBatch)
UI_ON_NOTIFY(L"click", L"btnHumanBatchDelete", OnBatch)
UI_ON_NOTIFY(L"killfocus", L"htHumanBatchMore", OnBatchMoreBlur)
UI_ON_NOTIFY(L"click", L"BtnHumanSetChoose", OnPlanChecked)
UI_ON_NOTIFY(L"click", L"btnHumanSetBack", OnLogBack)
UI_ON_NOTIFY(L"click", L"btnHumanOpOne", OnOpQuick)
UI_ON_NOTIFY(L"click", L"btnHumanOpSeven", OnOpQuick)
UI_ON_NOTIFY(L"click", L"btnHumanOpWeek", OnOpQuick)
UI_ON_NOTIFY(L"click", L"btnHumanOpMonth", OnOpQuick)
UI_ON_NOTIFY(L"click", L"btnHumanOpPreMonth", OnOpQuick)
UI_ON_NOTIFY(L"click", L"btnHumanOpThrMonth", OnOpQuick)
UI_ON_NOTIFY(L"killfocus", L"editHumanOpTimeS", OnOpDateBlur)
UI_ON_NOTIFY(L"killfocus", L"editHumanOpTimeE", OnOpDateBlur)
UI_ON_NOTIFY(L"itemselect", L"editHumanOpTimeS", OnOpDateBlur)
UI_ON_NOTIFY(L"itemselect", L"editHumanOpTimeE", OnOpDateBlur)
UI_ON_NOTIFY(L"setfocus", L"EditHumanOpSearch", OnSearchFocus)
UI_ON_NOTIFY(L"killfocus", L"EditHumanOpSearch", OnSearchBlur)
UI_ON_NOTIFY(L"return", L"EditHumanOpSearch", OnOpSearch)
UI_ON_NOTIFY(L"click", L"BtnHumanOpSearch", OnOpSearch)
UI_ON_MESSAGE(WM_UI_PAGE_REFRESH, OnRefresh)
UI_ON_MESSAGE(WM_UI_HUMAN_ALARM_COUNT, OnCount)
UI_ON_MESSAGE(WM_UI_HUMAN_ALARM_LIST, OnAlarmList)
UI_ON_MESSAGE(WM_UI_HUMAN_SET_LIST, OnPlanList)
UI_ON_MESSAGE(WM_UI_HUMAN_SET_DELETED, OnPlanDeleted)
UI_ON_MESSAGE(WM_UI_HUMAN_SET_UPDATED, OnPlanUpdated)
UI_ON_MESSAGE(WM_UI_HUMAN_SET_EDITED, OnPlanEdited)
UI_ON_MESSAGE(WM_UI_HUMAN_SET_ADDED, OnPlanAdded)
UI_ON_MESSAGE(WM_UI_HUMAN_ALARM_DEALT, OnDealt)
UI_ON_MESSAGE(WM_UI_HUMAN_ALARM_DEAL_VIEW, OnDealView)
UI_ON_MESSAGE(WM_UI_EVENT_DETAIL, OnEventDetail)
UI_ON_MESSAGE(WM_UI_HUMAN_ALARM_INFO, OnAlarmInfo)
UI_ON_MESSAGE(WM_UI_HUMAN_ALARM_STORES, OnNewPlanStores)
UI_ON_MESSAGE(WM_UI_HUMAN_STATE_STORES, OnPlanStores)
UI_ON_MESSAGE(WM_UI_HUMAN_OPERATIONS, OnOperations)
UI_ON_MESSAGE(WM_UI_WIDGET_STATE_HUMAN_PAGE, OnWidgetState)
UI_ON_MESSAGE(WM_UI_WIDGET_CHANNEL_LIST_PAGE, OnPlanChannels)
UI_END_EVENT_TABLE()

CHumanAlarm_AppPage::CHumanAlarm_AppPage()
    : launchHost_(LaunchEventHost),
      alarmRows_(std::make_unique<DirectUICore::CDialogBuilder>()),
      planRows_(std::make_unique<DirectUICore::CDialogBuilder>()),
      opRows_(std::make_unique<DirectUICore::CDialogBuilder>()) {}

// The body runs before the members are destroyed, so the dialog is closed while the page's state
// still exists.
CHumanAlarm_AppPage::~CHumanAlarm_AppPage() { COfflineProcessDlg::CloseOpen(); }

// The layout builder calls this for class names of the page's own; null tells it that the name is
// not one of them. A null className is turned into an empty string first, since a std::wstring
// must not be built from a null pointer.
DirectUICore::CControlUI* CHumanAlarm_AppPage::CreateControl(LPCWSTR className) {
  const std::wstring name = className ? className : L"";
  if (name == L"HumanPic") return new CHumanPicUI();
  if (name == L"EventDlg") return new CEventDlg();
  return nullptr;
}

// Null both before InitPage has set the paint manager and for an unknown name. The helpers below
// rely on this: a control that is absent is skipped, or read as hidden or 0.
DirectUICore::CControlUI* CHumanAlarm_AppPage::Find(const wchar_t* name) const {
  return m_pPaintManager ? m_pPaintManager->FindControl(name) : nullptr;
}

// The gate for notifications and for the message handlers here. It is false until InitPage has set
// the root.
bool CHumanAlarm_AppPage::RootShown() const { return m_pRoot && m_pRoot->IsVisible(); }

bool CHumanAlarm_AppPage::Shown(const wchar_t* name) const {
  DirectUICore::CControlUI* control = Find(name);
  return control && control->IsVisible();
}

void CHumanAlarm_AppPage::SetShown(const wchar_t* name, bool on) {
  if (DirectUICore::CControlUI* control = Find(name)) control->SetVisible(on);
}

void CHumanAlarm_AppPage::SetEnabled(const wchar_t* name, bool on) {
  if (DirectUICore::CControlUI* control = Find(name)) control->SetEnabled(on);
}

void CHumanAlarm_AppPage::SetText(const wchar_t* name, const std::wstring& text) {
  if (DirectUICore::CControlUI* control = Find(name)) control->SetText(text);
}

// Reads leading digits only: "12a" gives 12, while an empty text, a text without a number or an
// absent control gives 0. Callers therefore can't tell a typed 0 from no number and must check the
// range themselves.
int CHumanAlarm_AppPage::NumberIn(const wchar_t* name) const {
  DirectUICore::CControlUI* control = Find(name);
  if (!control) return 0;
  return static_cast<int>(std::wcstol(control->GetText().c_str(), nullptr, 10));
}

HWND CHumanAlarm_AppPage::OwnerWindow() const { return m_pOwner ? m_pOwner->GetHWND() : nullptr; }

void CHumanAlarm_AppPage::InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                                   DirectUICore::CPaintManagerUI* paintManager) {
  // The three pointers come first, because the Find calls below go through m_pPaintManager.
  m_pRoot = root;
  m_pOwner = owner;
  m_pPaintManager = paintManager;
  // Cleared before marking, so that HighlightDate has no earlier button to restore and starts from
  // the fresh layout.
  alarmHighlight_ = nullptr;
  opHighlight_ = nullptr;
  // Marks the seven-day button in both date rows. This sets the look and enabled state of the
  // buttons only; no date is written and no query is sent from here.
  HighlightDate(human_alarm_parts::kAlarmQuickNames, L"btnHumanSeven", &alarmHighlight_);
  HighlightDate(human_alarm_parts::kOpQuickNames, L"btnHumanOpSeven", &opHighlight_);
  human_alarm_parts::FillStateCombo(Find(L"cbProtectState"));
}

// Puts the page on the alarm tab by setting the same controls as OnTab's alarm branch, but asks
// the business layer for nothing. The open tab's button is the disabled one.
void CHumanAlarm_AppPage::OnShow() {
  SetEnabled(L"BtnAlarmLinkPage", true);
  SetEnabled(L"BtnAlarmSetPage", true);
  SetEnabled(L"BtnFaceAlarmPage", false);
  SetShown(L"FaceAlarmLinkPage", false);
  SetShown(L"FaceAlarmSetPage", false);
  SetShown(L"htNoneHuman", false);
  SetShown(L"FaceAlarmMainPage", true);
}

// While the root is hidden nothing reaches the event table, so the notification handlers need no
// visibility check of their own.
bool CHumanAlarm_AppPage::Notify(DirectUICore::TNotifyUI& msg) {
  if (!RootShown()) return false;
  return CBasePage::Notify(msg);
}

// Keeps at most one button of a row marked. The current one is remembered through `highlighted` as
// a pointer into the name list, so the lists must outlive the page; both are static arrays. The
// previous button is restored first, which makes choosing the same button again harmless.
void CHumanAlarm_AppPage::HighlightDate(const wchar_t** buttons, const wchar_t* chosen, const wchar_t** highlighted) {
  if (*highlighted) {
    if (auto* previous = dynamic_cast<DirectUICore::CButtonUI*>(Find(*highlighted))) {
      previous->SetBkImage(L"");
      previous->SetEnabled(true);
    }
  }
  *highlighted = nullptr;
  // A null choice only clears the mark, leaving no quick range selected.
  if (!chosen) return;
  // The list has no count; its closing nullptr ends the loop.
  for (int i = 0; buttons[i]; ++i) {
    if (std::wcscmp(buttons[i], chosen) != 0) continue;
    *highlighted = buttons[i];
    if (DirectUICore::CControlUI* button = Find(buttons[i])) {
      // The marked button is disabled so it can't be clicked again; the restoring step above
      // enables it when another one is chosen.
      button->SetEnabled(false);
      button->SetBkImage(kSelectedDate);
    }
  }
}

// ---- tabs and the link tab ----

void CHumanAlarm_AppPage::KillLinkTimer() {
  // A link button that was found implies a paint manager, because Find returns null without one;
  // that is why m_pPaintManager is used unchecked.
  if (DirectUICore::CControlUI* link = Find(L"BtnAlarmLinkPage")) m_pPaintManager->KillTimer(link, kLinkTimer);
}

// The chosen tab is the disabled one: with BtnAlarmSetPage that button goes off and the other two
// go on. Names are compared as text, so the caller's pointer needn't be the one in the list.
void CHumanAlarm_AppPage::SelectTab(const wchar_t* button) {
  for (const wchar_t* tab : {L"BtnFaceAlarmPage", L"BtnAlarmSetPage", L"BtnAlarmLinkPage"})
    SetEnabled(tab, std::wcscmp(tab, button) != 0);
}

// Each branch disables its own button, hides the other tabs' containers and then starts its data.
// Any sender that is neither the alarm nor the settings button is taken as the link tab.
void CHumanAlarm_AppPage::OnTab(DirectUICore::TNotifyUI& msg) {
  const std::wstring name = msg.sender->GetName();
  // Done before any branch: a link tab opened less than kLinkDelayMs ago must not appear over the
  // tab chosen now, and a repeated link click starts the delay anew.
  KillLinkTimer();
  if (name == L"BtnFaceAlarmPage") {
    pendingWebPage_ = 0;
    SelectTab(L"BtnFaceAlarmPage");
    SetShown(L"FaceAlarmLinkPage", false);
    SetShown(L"FaceAlarmSetPage", false);
    SetShown(L"htNoneHuman", false);
    SetShown(L"FaceAlarmMainPage", true);
    // Only requests go out here. The counts come back later through OnCount, and the alarm filters
    // get their defaults when the plan stores' answer arrives.
    if (HubletMain* main = GetMainPtr()) {
      main->GetHumanAlarmCount();
      main->GetHumanStateStore();
    }
    return;
  }
  if (name == L"BtnAlarmSetPage") {
    pendingWebPage_ = 0;
    ReportStatisticsEvent(6000025);
    SelectTab(L"BtnAlarmSetPage");
    SetShown(L"FaceAlarmLinkPage", false);
    SetShown(L"FaceAlarmMainPage", false);
    SetShown(L"FaceAlarmSetPage", true);
    // The settings tab holds two views, the plans and the operation log, and comes back to the one
    // last shown. Either way its filters are reset before page 1 is queried.
    if (Shown(L"FaceAlarmSetMainPage")) {
      ResetPlanFilters();
      if (HubletMain* main = GetMainPtr()) main->GetHumanStateStore();
      QueryPlans(1);
    } else {
      ResetOpFilters();
      QueryOpLog(1);
    }
    return;
  }
  SelectTab(L"BtnAlarmLinkPage");
  SetShown(L"FaceAlarmMainPage", false);
  SetShown(L"FaceAlarmSetPage", false);
  SetShown(L"htNoneHuman", false);
  // The link page stays hidden for now. OnTimer shows it after 500 ms and uses this number as the
  // web page to open; 0 means that nothing is waiting.
  pendingWebPage_ = kLinkWebPage;
  if (DirectUICore::CControlUI* link = Find(L"BtnAlarmLinkPage")) m_pPaintManager->SetTimer(link, kLinkTimer, kLinkDelayMs);
}

// Second half of the link tab's opening. Stopping the timer at its first tick makes it run once,
// and clearing pendingWebPage_ keeps a later tick from launching the host again.
void CHumanAlarm_AppPage::OnTimer(DirectUICore::TNotifyUI& msg) {
  if (msg.wParam != kLinkTimer) return;
  KillLinkTimer();
  SetShown(L"FaceAlarmLinkPage", true);
  if (pendingWebPage_ == 0) return;
  // The cast gives null when the control is absent or of another class, and the launcher is then
  // called with null. Its return value is not used.
  if (launchHost_) launchHost_(pendingWebPage_, dynamic_cast<CEventDlg*>(Find(L"FaceAlarmWeb")));
  pendingWebPage_ = 0;
}

// ---- statistics header ----

LRESULT CHumanAlarm_AppPage::OnCount(WPARAM wParam, LPARAM lParam, bool& handled) {
  // Fills the header from a count answer. A hidden page returns before setting `handled`, so the
  // message isn't marked as taken.
  if (!RootShown()) return 0;
  handled = true;
  // The business layer hands the request's result record, not its code.
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  const auto* counts = reinterpret_cast<const SdkHumanAlarmCount*>(lParam);
  // A failed or empty answer is still marked as handled, but the labels and counts_ keep their
  // last values.
  if (!result || result->nCode != 0 || !counts) return 0;
  // Copied because the caption is made again later, in OnRefresh, without a new answer.
  counts_ = *counts;
  countsKnown_ = true;
  SetText(L"lbOpeningStore", std::to_wstring(counts_.open_store));
  SetText(L"lbStoreCount", std::to_wstring(counts_.count_store));
  SetText(L"lbOpenRateSto", HumanRate(counts_.open_store, counts_.count_store));
  SetText(L"lbOnlineDevice", std::to_wstring(counts_.online_device));
  SetText(L"lbOpeningDevice", std::to_wstring(counts_.open_device));
  // The share of the online devices that are armed.
  SetText(L"lbOpenRateDev", HumanRate(counts_.open_device, counts_.online_device));
  RenderCaption();
  SetText(L"lbAlarmCount", std::to_wstring(counts_.alarm_count));
  SetText(L"lbAlarmDevice", std::to_wstring(counts_.alarm_device));
  return 0;
}

// Works from the kept counts_, so it can run at any time; before the first answer the time field
// is still zeroed.
void CHumanAlarm_AppPage::RenderCaption() {
  SetText(L"ctlAlarmStatis", LangFormatText("STRING_ALARM_STATIS_AE", human_alarm_parts::FieldText(counts_.alarm_time_during,
                                                                                 sizeof(counts_.alarm_time_during))));
}

// Remakes only the caption, the header text built from a language string; the plain numbers need
// no new text.
LRESULT CHumanAlarm_AppPage::OnRefresh(WPARAM, LPARAM, bool& handled) {
  if (!RootShown()) return 0;
  handled = true;
  RenderCaption();
  return 0;
}

// Takes the tip's link as a click on the settings tab, so both run the same steps. OnTab reads the
// sender's name without a check, hence the early return when the button is absent.
void CHumanAlarm_AppPage::OnNoneLink(DirectUICore::TNotifyUI&) {
  DirectUICore::CControlUI* settings = Find(L"BtnAlarmSetPage");
  if (!settings) return;
  DirectUICore::TNotifyUI click{};
  click.type = L"click";
  click.sender = settings;
  OnTab(click);
}

// The page must exist before the build, since the builder calls its CreateControl for custom
// classes. HostPage comes last, once the root is known; on an earlier failure the unique_ptr
// destroys the page and null is returned.
std::unique_ptr<CHumanAlarm_AppPage> OpenHumanAlarmPage(DirectUICore::CContainerUI* parent,
                                                        DirectUICore::CAppWindow* owner) {
  if (!parent || !owner) return nullptr;
  auto page = std::make_unique<CHumanAlarm_AppPage>();
  DirectUICore::CDialogBuilder builder;
  DirectUICore::CPaintManagerUI& manager = owner->GetPaintManager();
  if (!builder.Create(CHumanAlarm_AppPage::kLayout, page.get(), &manager, parent)) return nullptr;
  auto* root =
      dynamic_cast<DirectUICore::CContainerUI*>(manager.FindSubControlByName(parent, CHumanAlarm_AppPage::kRootName));
  if (!root) return nullptr;
  HostPage(*page, root, owner, manager);
  return page;
}
