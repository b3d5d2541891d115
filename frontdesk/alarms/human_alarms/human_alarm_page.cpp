// The human-alarm page object: creation, tabs, the statistics header, the
// link tab and the alarm tab. The plan list and the operation log are in
// human_alarm_plans.cpp and human_alarm_oplog.cpp.
#include "alarms/human_alarms/human_alarm_page.h"

#include <apigate/sdk_result.h>
#include <hublet/hublet.h>
#include <hublet/hublet_cfg.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>
#include <vexor/directui/list.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>

#include "alarms/human_alarms/human_alarm_dates.h"
#include "alarms/human_alarms/human_alarm_detail_show.h"
#include "alarms/human_alarms/human_alarm_marked_picture.h"
#include "alarms/human_alarms/human_alarm_page_parts.h"
#include "alarms/human_alarms/human_deal_dlgs.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/upload_statistics.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_tiles.h"
#include "ui/pickers/store_list_dlg.h"
#include "base/helpers/text_convert.h"
#include "video/snapshots/event_dlg.h"
#include "video/snapshots/event_host_launch.h"
#include "video/snapshots/snap_shot_dlg.h"

namespace {

using human_alarm::QuickRange;

struct HumanQuickButton {
  const wchar_t* name;
  QuickRange range;
};
const HumanQuickButton kHumanAlarmQuick[] = {
    {L"btnHumanOne", QuickRange::kToday},          {L"btnHumanSeven", QuickRange::kSevenDays},
    {L"btnHumanWeek", QuickRange::kThisWeek},      {L"btnHumanMonth", QuickRange::kThisMonth},
    {L"btnHumanPreMonth", QuickRange::kLastMonth}, {L"btnHumanThrMonth", QuickRange::kThreeMonths}};
const wchar_t* const kHumanAlarmPager[] = {L"btnFaceAlarmBegin", L"btnFaceAlarmPre", L"btnFaceAlarmNext",
                                           L"btnFaceAlarmEnd"};
const wchar_t* const kHumanAlarmFilterControls[] = {L"editHumanTimeS", L"editHumanTimeE",    L"btnHumanStores",
                                                    L"chkUnprocess",   L"chkProcess",        L"btnQueryAlarm",
                                                    L"listFaceAlarm",  L"chkAlarmSelectAll", L"btnFaceBatch",
                                                    L"edFaceAlarmNum"};

std::wstring HumanField(const char* text, size_t size) { return Utf8ToCString(vexbase::FieldText(text, size).c_str()); }

std::wstring HumanRate(int part, int whole) {
  if (part == 0 || whole == 0) return L"0%";
  wchar_t text[32] = {};
  std::swprintf(text, 32, L"%.1f%%", static_cast<double>(static_cast<float>(part) * 100.0f / static_cast<float>(whole)));
  return text;
}

int64_t HumanNow() { return static_cast<int64_t>(vexbase::Clock().WallTimeMs() / 1000); }

int HumanLastPage(int total) { return total <= 0 ? 0 : (total + CHumanAlarm_AppPage::kPageSize - 1) / CHumanAlarm_AppPage::kPageSize; }

}  // namespace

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

CHumanAlarm_AppPage::~CHumanAlarm_AppPage() { COfflineProcessDlg::CloseOpen(); }

DirectUICore::CControlUI* CHumanAlarm_AppPage::CreateControl(LPCWSTR className) {
  const std::wstring name = className ? className : L"";
  if (name == L"HumanPic") return new CHumanPicUI();
  if (name == L"EventDlg") return new CEventDlg();
  return nullptr;
}

DirectUICore::CControlUI* CHumanAlarm_AppPage::Find(const wchar_t* name) const {
  return m_pPaintManager ? m_pPaintManager->FindControl(name) : nullptr;
}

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

int CHumanAlarm_AppPage::NumberIn(const wchar_t* name) const {
  DirectUICore::CControlUI* control = Find(name);
  if (!control) return 0;
  return static_cast<int>(std::wcstol(control->GetText().c_str(), nullptr, 10));
}

HWND CHumanAlarm_AppPage::OwnerWindow() const { return m_pOwner ? m_pOwner->GetHWND() : nullptr; }

void CHumanAlarm_AppPage::InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                                   DirectUICore::CPaintManagerUI* paintManager) {
  m_pRoot = root;
  m_pOwner = owner;
  m_pPaintManager = paintManager;
  alarmHighlight_ = nullptr;
  opHighlight_ = nullptr;
  HighlightDate(human_alarm_parts::kAlarmQuickNames, L"btnHumanSeven", &alarmHighlight_);
  HighlightDate(human_alarm_parts::kOpQuickNames, L"btnHumanOpSeven", &opHighlight_);
  human_alarm_parts::FillStateCombo(Find(L"cbProtectState"));
}

void CHumanAlarm_AppPage::OnShow() {
  SetEnabled(L"BtnAlarmLinkPage", true);
  SetEnabled(L"BtnAlarmSetPage", true);
  SetEnabled(L"BtnFaceAlarmPage", false);
  SetShown(L"FaceAlarmLinkPage", false);
  SetShown(L"FaceAlarmSetPage", false);
  SetShown(L"htNoneHuman", false);
  SetShown(L"FaceAlarmMainPage", true);
}

bool CHumanAlarm_AppPage::Notify(DirectUICore::TNotifyUI& msg) {
  if (!RootShown()) return false;
  return CBasePage::Notify(msg);
}

void CHumanAlarm_AppPage::HighlightDate(const wchar_t** buttons, const wchar_t* chosen, const wchar_t** highlighted) {
  if (*highlighted) {
    if (auto* previous = dynamic_cast<DirectUICore::CButtonUI*>(Find(*highlighted))) {
      previous->SetBkImage(L"");
      previous->SetEnabled(true);
    }
  }
  *highlighted = nullptr;
  if (!chosen) return;
  for (int i = 0; buttons[i]; ++i) {
    if (std::wcscmp(buttons[i], chosen) != 0) continue;
    *highlighted = buttons[i];
    if (DirectUICore::CControlUI* button = Find(buttons[i])) {
      button->SetEnabled(false);
      button->SetBkImage(kSelectedDate);
    }
  }
}

// ---- tabs and the link tab ----

void CHumanAlarm_AppPage::KillLinkTimer() {
  if (DirectUICore::CControlUI* link = Find(L"BtnAlarmLinkPage")) m_pPaintManager->KillTimer(link, kLinkTimer);
}

void CHumanAlarm_AppPage::SelectTab(const wchar_t* button) {
  for (const wchar_t* tab : {L"BtnFaceAlarmPage", L"BtnAlarmSetPage", L"BtnAlarmLinkPage"})
    SetEnabled(tab, std::wcscmp(tab, button) != 0);
}

void CHumanAlarm_AppPage::OnTab(DirectUICore::TNotifyUI& msg) {
  const std::wstring name = msg.sender->GetName();
  KillLinkTimer();
  if (name == L"BtnFaceAlarmPage") {
    pendingWebPage_ = 0;
    SelectTab(L"BtnFaceAlarmPage");
    SetShown(L"FaceAlarmLinkPage", false);
    SetShown(L"FaceAlarmSetPage", false);
    SetShown(L"htNoneHuman", false);
    SetShown(L"FaceAlarmMainPage", true);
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
  pendingWebPage_ = kLinkWebPage;
  if (DirectUICore::CControlUI* link = Find(L"BtnAlarmLinkPage")) m_pPaintManager->SetTimer(link, kLinkTimer, kLinkDelayMs);
}

void CHumanAlarm_AppPage::OnTimer(DirectUICore::TNotifyUI& msg) {
  if (msg.wParam != kLinkTimer) return;
  KillLinkTimer();
  SetShown(L"FaceAlarmLinkPage", true);
  if (pendingWebPage_ == 0) return;
  if (launchHost_) launchHost_(pendingWebPage_, dynamic_cast<CEventDlg*>(Find(L"FaceAlarmWeb")));
  pendingWebPage_ = 0;
}

// ---- statistics header ----

LRESULT CHumanAlarm_AppPage::OnCount(WPARAM wParam, LPARAM lParam, bool& handled) {
  if (!RootShown()) return 0;
  handled = true;
  // The business layer hands the request's result record, not its code.
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  const auto* counts = reinterpret_cast<const SdkHumanAlarmCount*>(lParam);
  if (!result || result->nCode != 0 || !counts) return 0;
  counts_ = *counts;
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

void CHumanAlarm_AppPage::RenderCaption() {
  SetText(L"ctlAlarmStatis", LangFormatText("STRING_ALARM_STATIS_AE", HumanField(counts_.alarm_time_during,
                                                                                 sizeof(counts_.alarm_time_during))));
}

LRESULT CHumanAlarm_AppPage::OnRefresh(WPARAM, LPARAM, bool& handled) {
  if (!RootShown()) return 0;
  handled = true;
  RenderCaption();
  return 0;
}

// ---- alarm tab: filters and query ----

bool CHumanAlarm_AppPage::ReadDateEdits(const wchar_t* startName, const wchar_t* endName, bool focusOnError,
                                        int64_t* start, int64_t* end) {
  const int64_t now = HumanNow();
  DirectUICore::CControlUI* startEdit = Find(startName);
  DirectUICore::CControlUI* endEdit = Find(endName);
  if (!startEdit || !human_alarm::ReadLocalDate(startEdit->GetText(), now, start)) {
    if (focusOnError && startEdit) startEdit->SetFocus();
    return false;
  }
  if (!endEdit || !human_alarm::ReadLocalDate(endEdit->GetText(), now, end) || *end < *start) {
    if (focusOnError && endEdit) endEdit->SetFocus();
    return false;
  }
  return true;
}

bool CHumanAlarm_AppPage::ReadAlarmQuery(SdkHumanAlarmQueryParam* out, bool focusOnError) {
  int64_t start = 0;
  int64_t end = 0;
  if (!ReadDateEdits(L"editHumanTimeS", L"editHumanTimeE", focusOnError, &start, &end)) return false;
  *out = SdkHumanAlarmQueryParam{};
  out->start_time = static_cast<int32_t>(start);
  out->days = static_cast<int32_t>((end - start) / 86400);
  out->page_size = kPageSize;
  auto* untreated = dynamic_cast<DirectUICore::COptionUI*>(Find(L"chkUnprocess"));
  out->is_deal = untreated && untreated->IsSelected() ? 0 : 1;
  const int page = NumberIn(L"edFaceAlarmNum");
  out->page_num = page < 1 ? 1 : page;
  return true;
}

void CHumanAlarm_AppPage::QueryAlarms() {
  SetShown(L"vtHaveHuman", true);
  SetShown(L"htNoneHuman", false);
  SdkHumanAlarmQueryParam query{};
  if (!ReadAlarmQuery(&query, true)) return;
  ApplyAlarmRange(query.start_time, query.days);
  std::string stores;
  for (int id : chosenStores_) stores += (stores.empty() ? "" : ",") + std::to_string(id);
  if (HubletMain* main = GetMainPtr()) main->QueryHumanAlarm(&query, stores.c_str());
  EnableAlarmFilters(false);
}

void CHumanAlarm_AppPage::ApplyAlarmRange(int64_t start, int32_t days) {
  const QuickRange match = human_alarm::MatchQuickRange(start, days, HumanNow());
  const wchar_t* chosen = nullptr;
  for (const HumanQuickButton& button : kHumanAlarmQuick)
    if (button.range == match) chosen = button.name;
  HighlightDate(human_alarm_parts::kAlarmQuickNames, chosen, &alarmHighlight_);
  SetText(L"editHumanTimeS", human_alarm::LocalDateText(start));
  SetText(L"editHumanTimeE", human_alarm::LocalDateText(start + static_cast<int64_t>(days) * 86400));
}

void CHumanAlarm_AppPage::ResetAlarmFilters() {
  chosenStores_.clear();
  chosenGroups_.clear();
  ApplyAlarmRange(HumanNow() - 518400, 6);
  if (DirectUICore::CControlUI* label = Find(L"lbHumanStores")) {
    label->SetText(L"");
    label->SetToolTip(L"");
  }
  if (auto* untreated = dynamic_cast<DirectUICore::COptionUI*>(Find(L"chkUnprocess"))) untreated->Selected(true, false);
  if (auto* processed = dynamic_cast<DirectUICore::COptionUI*>(Find(L"chkProcess"))) processed->Selected(false, false);
  SetAlarmPaging(0, 1);
}

void CHumanAlarm_AppPage::SetAlarmPaging(int totalPages, int page) {
  SetText(L"edFaceAlarmNum", std::to_wstring(page));
  SetText(L"lbFaceAlarmTotalPage", totalPages > 0 ? std::to_wstring(totalPages) : std::wstring());
  human_alarm_parts::SetPagerButtons(kHumanAlarmPager, totalPages, page,
                                     [this](const wchar_t* name, bool on) { SetEnabled(name, on); });
}

void CHumanAlarm_AppPage::EnableAlarmFilters(bool on) {
  if (on) {
    if (auto* list = dynamic_cast<DirectUICore::CListUI*>(Find(L"listFaceAlarm"))) list->RemoveAll();
  }
  for (const HumanQuickButton& button : kHumanAlarmQuick)
    SetEnabled(button.name, on && (!alarmHighlight_ || std::wcscmp(alarmHighlight_, button.name) != 0));
  for (const wchar_t* name : kHumanAlarmFilterControls) SetEnabled(name, on);
  for (const wchar_t* name : kHumanAlarmPager) SetEnabled(name, on);
}

void CHumanAlarm_AppPage::OnAlarmQuick(DirectUICore::TNotifyUI& msg) {
  const std::wstring name = msg.sender->GetName();
  for (const HumanQuickButton& button : kHumanAlarmQuick) {
    if (name != button.name) continue;
    const human_alarm::DayRange range = human_alarm::QuickRangeAt(button.range, HumanNow());
    ApplyAlarmRange(range.start, range.days);
    SetAlarmPaging(0, 1);
    QueryAlarms();
    return;
  }
}

void CHumanAlarm_AppPage::TypedDate(const wchar_t* edit, bool opLog) {
  DirectUICore::CControlUI* control = Find(edit);
  if (!control) return;
  control->SetText(human_alarm::TypedDateText(human_alarm::CorrectTypedDate(control->GetText(), HumanNow())));
  if (opLog) {
    SdkHumanAlarmOpQueryParam query{};
    if (ReadOpQuery(&query, false)) ApplyOpRange(query.start_time, query.span);
    return;
  }
  SdkHumanAlarmQueryParam query{};
  if (ReadAlarmQuery(&query, false)) ApplyAlarmRange(query.start_time, query.days);
}

void CHumanAlarm_AppPage::OnAlarmDateBlur(DirectUICore::TNotifyUI& msg) { TypedDate(msg.sender->GetName().c_str(), false); }

void CHumanAlarm_AppPage::OnStores(DirectUICore::TNotifyUI&) {
  CStoreListDlg picker(L"DLG_STORES_LIST.xml");
  picker.SetMode(CStoreListDlg::kModeAlarm, planStores_);
  picker.SetSelection(chosenStores_, chosenGroups_);
  if (!picker.Create(OwnerWindow(), L"", WS_POPUP, 0)) return;
  picker.CenterWindow();
  if (picker.ShowModal() != 1) return;
  chosenStores_ = picker.chosenStores;
  chosenGroups_ = picker.chosenGroups;
  if (DirectUICore::CControlUI* label = Find(L"lbHumanStores"))
    label->SetText(chosenStores_.empty() ? std::wstring()
                                         : LangFormat("STRING_HUMAN_SEL_STORE_AE", static_cast<int>(chosenStores_.size())));
  SetAlarmPaging(0, 1);
  QueryAlarms();
}

void CHumanAlarm_AppPage::OnStateFilter(DirectUICore::TNotifyUI&) {
  SetAlarmPaging(0, 1);
  QueryAlarms();
}

void CHumanAlarm_AppPage::OnQueryButton(DirectUICore::TNotifyUI&) {
  ReportStatisticsEvent(6000024);
  QueryAlarms();
}

void CHumanAlarm_AppPage::OnAlarmPager(DirectUICore::TNotifyUI& msg) {
  const std::wstring name = msg.sender->GetName();
  const int current = alarmEntry_.nPageNo;
  const int last = HumanLastPage(alarmEntry_.nTotal);
  int page = 1;
  if (name == L"btnFaceAlarmPre") page = current - 1;
  else if (name == L"btnFaceAlarmNext") page = current + 1;
  else if (name == L"btnFaceAlarmEnd") page = last;
  else if (name == L"edFaceAlarmNum") page = std::min(NumberIn(L"edFaceAlarmNum"), last);
  SetText(L"edFaceAlarmNum", std::to_wstring(page));
  QueryAlarms();
}

// ---- alarm tab: the answer and the rows ----

const SdkHumanAlarmInfo* CHumanAlarm_AppPage::FindAlarm(int id) const {
  const auto* records = static_cast<const SdkHumanAlarmInfo*>(alarmEntry_.pRecords);
  for (int i = 0; records && i < alarmEntry_.nCount; ++i)
    if (records[i].id == id) return &records[i];
  return nullptr;
}

void CHumanAlarm_AppPage::ShowAlarmEmpty() {
  SetShown(L"vtHaveHuman", false);
  SetShown(L"htNoneHuman", true);
  auto* untreated = dynamic_cast<DirectUICore::COptionUI*>(Find(L"chkUnprocess"));
  bool anyPlan = false;
  if (chosenStores_.empty()) {
    anyPlan = !planStores_.empty();
  } else {
    for (int id : chosenStores_)
      anyPlan = anyPlan || std::find(planStores_.begin(), planStores_.end(), id) != planStores_.end();
  }
  const bool askToOpen = untreated && untreated->IsSelected() && !anyPlan;
  SetText(L"lbNoneHumanTip", LangText(askToOpen ? "STRING_HUMAN_ALARM_TIP_AE" : "STRING_HUMAN_NONE_DATA"));
}

LRESULT CHumanAlarm_AppPage::OnAlarmList(WPARAM wParam, LPARAM, bool& handled) {
  if (!RootShown()) return 0;
  handled = true;
  EnableAlarmFilters(true);
  const int index = static_cast<int>(static_cast<intptr_t>(wParam));
  alarmEntry_ = HumanAlarmPage{};
  if (index >= 0) {
    if (HubletMain* main = GetMainPtr()) main->GetHumanAlarmPage(index, &alarmEntry_);
  }
  if (index < 0 || alarmEntry_.nTotal <= 0) {
    ShowAlarmEmpty();
    return 0;
  }
  if (auto* all = dynamic_cast<DirectUICore::CCheckBoxUI*>(Find(L"chkAlarmSelectAll"))) all->SetCheck(false, false);
  auto* untreated = dynamic_cast<DirectUICore::COptionUI*>(Find(L"chkUnprocess"));
  SetEnabled(L"btnFaceBatch", untreated && untreated->IsSelected());
  SetAlarmPaging(HumanLastPage(alarmEntry_.nTotal), alarmEntry_.nPageNo);
  auto* list = dynamic_cast<DirectUICore::CListUI*>(Find(L"listFaceAlarm"));
  const auto* records = static_cast<const SdkHumanAlarmInfo*>(alarmEntry_.pRecords);
  for (int i = 0; list && records && i < alarmEntry_.nCount; ++i) {
    DirectUICore::CControlUI* row = NewRow(alarmRows_, alarmRowsBuilt_, kAlarmRowLayout);
    if (!row) break;
    list->Add(row);
    FillAlarmRow(row, records[i], (alarmEntry_.nPageNo - 1) * kPageSize + i + 1);
  }
  return 0;
}

DirectUICore::CControlUI* CHumanAlarm_AppPage::NewRow(std::unique_ptr<DirectUICore::CDialogBuilder>& builder,
                                                       bool& built, const wchar_t* layout) {
  DirectUICore::CControlUI* row =
      built ? builder->Create(this, m_pPaintManager) : builder->Create(layout, this, m_pPaintManager);
  built = built || row != nullptr;
  return row;
}

void CHumanAlarm_AppPage::FillAlarmRow(DirectUICore::CControlUI* row, const SdkHumanAlarmInfo& alarm, int number) {
  auto* box = dynamic_cast<DirectUICore::CContainerUI*>(row);
  if (!box) return;
  row->SetTag(static_cast<uint64_t>(alarm.id));
  auto sub = [box](const wchar_t* name) { return box->FindSubControl(name); };
  auto textAndTip = [&](const wchar_t* name, const std::wstring& text) {
    if (DirectUICore::CControlUI* label = sub(name)) {
      label->SetText(text);
      label->SetToolTip(text);
    }
  };
  for (const wchar_t* name : {L"BtnChoose", L"btnVideoOk", L"btnCreateEvent", L"btnDeal", L"btnLookUp"})
    if (DirectUICore::CControlUI* control = sub(name)) control->SetTag(static_cast<uint64_t>(alarm.id));
  if (DirectUICore::CControlUI* index = sub(L"LbIndex")) index->SetText(std::to_wstring(number));
  textAndTip(L"LbStoreName", HumanField(alarm.store_name, sizeof(alarm.store_name)));
  textAndTip(L"LbDeviceAddr", HumanField(alarm.alias, sizeof(alarm.alias)));
  textAndTip(L"LbAlarmTime", HumanField(alarm.alarm_time, sizeof(alarm.alarm_time)));
  textAndTip(L"LbProcessState", LangText(alarm.is_deal != 0 ? "STRING_TREATED_MD" : "STRING_UNTREATED_MD"));
  for (const wchar_t* name : {L"btnCreateEvent", L"btnDeal"})
    if (DirectUICore::CControlUI* control = sub(name)) control->SetVisible(alarm.is_deal != 1);
  if (DirectUICore::CControlUI* look = sub(L"btnLookUp")) look->SetVisible(alarm.is_deal == 1);
  if (auto* picture = dynamic_cast<CHumanPicUI*>(sub(L"hpicInvosion"))) {
    picture->SetPictureId(alarm.id);
    picture->SetUrl(vexbase::FieldText(alarm.pic, sizeof(alarm.pic)));
    HumanPicFrame frames[kHumanAlarmMaxRects] = {};
    const int count = std::max(0, std::min(alarm.rect_count, kHumanAlarmMaxRects));
    for (int k = 0; k < count; ++k)
      frames[k] = HumanPicFrame{alarm.rects[k].x, alarm.rects[k].y, alarm.rects[k].w, alarm.rects[k].h};
    picture->SetFrames(frames, count);
    picture->QueueDownload();
  }
}

// ---- alarm tab: row actions and their answers ----

void CHumanAlarm_AppPage::OnSelectAllAlarms(DirectUICore::TNotifyUI& msg) {
  auto* all = dynamic_cast<DirectUICore::CCheckBoxUI*>(msg.sender);
  auto* list = dynamic_cast<DirectUICore::CListUI*>(Find(L"listFaceAlarm"));
  if (!all || !list) return;
  for (int i = 0; i < list->GetCount(); ++i) {
    auto* row = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(i));
    if (auto* choose = row ? dynamic_cast<DirectUICore::CCheckBoxUI*>(row->FindSubControl(L"BtnChoose")) : nullptr)
      choose->SetCheck(all->GetCheck(), false);
  }
}

void CHumanAlarm_AppPage::ShowAlarmDetail(const SdkHumanAlarmInfo& alarm) {
  PlayWndInfo state{};
  HubletQzSdk* player = GetQzSdkPtr();
  const int playState =
      player ? player->GetChannelPlayState(alarm.store_id, alarm.device_auto_id, alarm.channel_id, &state) : 0;
  if (playState == 3 || playState == 4) {
    ShowNotifyMsg(LangText("STRING_DEV_POLL_TIP_VCP"), OwnerWindow());
    return;
  }
  human_alarm::ShowDetail(OwnerWindow(), alarm);
}

void CHumanAlarm_AppPage::OnVideo(DirectUICore::TNotifyUI& msg) {
  if (const SdkHumanAlarmInfo* alarm = FindAlarm(static_cast<int>(msg.sender->GetTag()))) ShowAlarmDetail(*alarm);
}

void CHumanAlarm_AppPage::OnDeal(DirectUICore::TNotifyUI& msg) {
  const SdkHumanAlarmInfo* alarm = FindAlarm(static_cast<int>(msg.sender->GetTag()));
  if (alarm) COfflineProcessDlg::Show(OwnerWindow(), {alarm->id});
}

void CHumanAlarm_AppPage::OnBatchDeal(DirectUICore::TNotifyUI&) {
  auto* list = dynamic_cast<DirectUICore::CListUI*>(Find(L"listFaceAlarm"));
  std::vector<int32_t> ids;
  for (int i = 0; list && i < list->GetCount(); ++i) {
    auto* row = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(i));
    auto* choose = row ? dynamic_cast<DirectUICore::CCheckBoxUI*>(row->FindSubControl(L"BtnChoose")) : nullptr;
    if (choose && choose->GetCheck()) ids.push_back(static_cast<int32_t>(choose->GetTag()));
  }
  if (!ids.empty()) COfflineProcessDlg::Show(OwnerWindow(), ids);
}

void CHumanAlarm_AppPage::OnLookUp(DirectUICore::TNotifyUI& msg) {
  const SdkHumanAlarmInfo* alarm = FindAlarm(static_cast<int>(msg.sender->GetTag()));
  if (!alarm) return;
  if (HubletMain* main = GetMainPtr()) main->LookHumanAlarmDeal(alarm->id);
}

void CHumanAlarm_AppPage::OnCreateEvent(DirectUICore::TNotifyUI& msg) {
  const SdkHumanAlarmInfo* alarm = FindAlarm(static_cast<int>(msg.sender->GetTag()));
  if (!alarm) return;
  SdkStoreWidgetParam check{};
  check.nStoreId = alarm->store_id;
  check.nWidgetId = kEventWidget;
  check.anCaller1[0] = 30;
  check.anCaller1[1] = 2;
  check.anCaller1[2] = 0;
  check.nIsWidgetExpired = 0;
  check.nCaller2 = alarm->id;
  if (HubletQzSdk* player = GetQzSdkPtr()) player->CheckStoreWidget(&check);
}

LRESULT CHumanAlarm_AppPage::OnWidgetState(WPARAM, LPARAM lParam, bool& handled) {
  if (!RootShown()) return 0;
  handled = true;
  const auto* check = reinterpret_cast<const SdkStoreWidgetParam*>(lParam);
  if (!check) return 0;
  SdkHumanAlarmDeal deal{};
  deal.reserved = 1;
  deal.alarm_id = check->nCaller2;
  deal.deal_way = kHumanAlarmDealByEvent;
  CSnapShotDlg::Show(OwnerWindow());
  if (CSnapShotDlg* snapshot = CSnapShotDlg::Get()) {
    if (::IsWindowVisible(snapshot->GetHWND())) snapshot->HideAndClear();
  }
  const SdkHumanAlarmInfo* alarm = FindAlarm(deal.alarm_id);
  if (!alarm) return 0;
  const SdkHumanAlarmInfo copy = *alarm;
  // The row's tile fetched the picture off this thread; the framed copy is
  // made from it here. Without it the main window uses the plain picture.
  HubletCfg* config = GetConfigPtr();
  const std::string folder = config ? config->GetHumanPicPath() : std::string();
  const std::string picture = folder + std::to_string(copy.id) + ".jpg";
  const std::string marked = folder + std::to_string(copy.id) + "_1.jpg";
  std::error_code unreadable;
  if (!folder.empty() && std::filesystem::exists(picture, unreadable) && !std::filesystem::exists(marked, unreadable))
    human_alarm::SaveMarkedAlarmPicture(picture, marked, copy);
  AppContext* context = GetAppContext();
  if (context && context->hMainWnd)
    ::SendMessageW(context->hMainWnd, WM_UI_HUMAN_ALARM_SNAPSHOT, reinterpret_cast<WPARAM>(&copy),
                   reinterpret_cast<LPARAM>(&deal));
  return 0;
}

LRESULT CHumanAlarm_AppPage::OnDealt(WPARAM wParam, LPARAM lParam, bool& handled) {
  if (!RootShown()) return 0;
  handled = true;
  const auto* deal = reinterpret_cast<const SdkHumanAlarmDeal*>(lParam);
  const int wayOfDeal = deal ? deal->deal_way : 0;
  if (wParam != 0) {
    ShowNotifyMsg(LangText(wayOfDeal != 0 ? "STRING_HUMAN_CREATEEV_TIP_DTL" : "STRING_HUAMN_OFFLINEPRO_TIP_DTL"));
    return 0;
  }
  if (wayOfDeal == 0) COfflineProcessDlg::CloseOpen();
  QueryAlarms();
  return 0;
}

LRESULT CHumanAlarm_AppPage::OnDealView(WPARAM wParam, LPARAM lParam, bool& handled) {
  if (!RootShown()) return 0;
  handled = true;
  const auto* deal = reinterpret_cast<const SdkHumanAlarmDeal*>(lParam);
  if (wParam != 0 || !deal) {
    ShowNotifyMsg(LangText("STRING_HUMAN_CONTENT_TIP_DTL"));
    return 0;
  }
  lookedDeal_ = *deal;
  if (lookedDeal_.deal_way == kHumanAlarmDealByEvent) {
    if (HubletDevice* device = GetDevicePtr())
      device->GetEventDetail(static_cast<int>(std::strtol(vexbase::FieldText(lookedDeal_.event_id).c_str(), nullptr, 10)));
    return 0;
  }
  CProcessResultDlg::Show(OwnerWindow(), lookedDeal_);
  return 0;
}

LRESULT CHumanAlarm_AppPage::OnEventDetail(WPARAM wParam, LPARAM lParam, bool& handled) {
  if (!RootShown()) return 0;
  handled = true;
  if (wParam != 0) {
    ShowNotifyMsg(LangText("STRING_HUMAN_CONTENT_TIP_DTL"));
    return 0;
  }
  lookedDeal_.reserved = static_cast<int32_t>(lParam);
  CProcessResultDlg::Show(OwnerWindow(), lookedDeal_);
  return 0;
}

LRESULT CHumanAlarm_AppPage::OnAlarmInfo(WPARAM wParam, LPARAM lParam, bool& handled) {
  if (!RootShown()) return 0;
  handled = true;
  // A refused answer still carries a record, an empty one: it opens nothing.
  if (wParam != 0) {
    ShowNotifyMsg(LangText("STRING_HUMAN_CONTENT_TIP_DTL"), OwnerWindow());
    return 0;
  }
  if (const auto* alarm = reinterpret_cast<const SdkHumanAlarmInfo*>(lParam)) ShowAlarmDetail(*alarm);
  return 0;
}

void CHumanAlarm_AppPage::OnNoneLink(DirectUICore::TNotifyUI&) {
  DirectUICore::CControlUI* settings = Find(L"BtnAlarmSetPage");
  if (!settings) return;
  DirectUICore::TNotifyUI click{};
  click.type = L"click";
  click.sender = settings;
  OnTab(click);
}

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
