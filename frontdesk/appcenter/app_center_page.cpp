#include "appcenter/app_center_page.h"

#include <hublet/hublet.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/container.h>
#include <vexor/directui/control.h>
#include <vexor/directui/paint_manager.h>

#include <algorithm>
#include <cwctype>
#include <string>

#include "appcenter/native_app_builders.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/start_commands.h"
#include "base/wm_ui_ids.h"
#include "base/stores/org_tree_cache.h"
#include "ui/lang_text.h"
#include "ui/pictures/show_pic_ui.h"
#include "video/snapshots/event_dlg.h"

namespace {

constexpr int kRightOnlineCheck = 90;
constexpr int kRightExamAudit = 91;
constexpr int kRightEventCenter = 30;
constexpr int kRightKeliuReport = 50;
constexpr int kRightLicencePlate = 100;
constexpr int kRightVipMgr = 120;
constexpr int kRightFaceAlarm = 123;
constexpr int kRightCashOverlay = 70;
constexpr int kRightCashProtect = 71;
constexpr int kRightScanCode = 124;
constexpr int kRightFaceList = 125;
constexpr int kNightAlarmSwitch = 1;
constexpr int kFacePrivacyFaceList = 2;

constexpr int32_t kUsageOnlineCheck = 4000500;
constexpr int32_t kUsageEventCenter = 4000100;
constexpr int32_t kUsageKeliuReport = 4000700;
constexpr int32_t kUsageFaceAlarm = 4000200;
constexpr int32_t kUsageCashOverlay = 4001200;
constexpr int32_t kUsageStoreKeep = 4000300;

constexpr int kWebPageEventCenter = 1;
constexpr int kWebPageKeliuReport = 3;
constexpr int kWebPageVipMgr = 4;
constexpr int kWebPageOculetAI = 5;
constexpr int kWebPageKeliuRecord = 9;

constexpr int kOpenEventCenter = 401;
constexpr int kOpenOnlineCheck = 402;
constexpr int kOpenCashProtect = 403;
constexpr int kOpenMineExam = 4021;
constexpr int kOpenFinishedExam = 4022;
constexpr int kOpenAuditExam = 4023;

void SetShown(DirectUICore::CControlUI* control, bool shown) {
  if (control) control->SetVisible(shown);
}

// A count's two badges: none at 0, the number up to 99, "99+" above.
void ShowAppUnreadBadges(DirectUICore::CControlUI* plain, DirectUICore::CControlUI* wide, int count) {
  SetShown(plain, count > 0 && count < 100);
  SetShown(wide, count >= 100);
  if (plain && count > 0 && count < 100) plain->SetText(std::to_wstring(count).c_str());
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CAppCenterPage, CBasePage)
UI_ON_NOTIFY(L"click", L"BtnFaceAlarm", OnBtnFaceAlarm)
UI_ON_NOTIFY(L"click", L"BtnCashOverlay", OnBtnCashOverlay)
UI_ON_NOTIFY(L"click", L"BtnCashProtect", OnBtnCashProtect)
UI_ON_NOTIFY(L"click", L"BtnScanCodeOverlay", OnBtnScanCodeOverlay)
UI_ON_NOTIFY(L"click", L"BtnFaceList", OnBtnFaceList)
UI_ON_NOTIFY(L"click", L"BtnOculetAI", OnBtnOculetAI)
UI_ON_NOTIFY(L"click", L"BtnAppTool", OnBtnAppTool)
UI_ON_NOTIFY(L"click", L"BtnStoreKeep", OnBtnStoreKeep)
UI_ON_NOTIFY(L"click", L"BtnEventCenter", OnBtnEventCenter)
UI_ON_NOTIFY(L"click", L"BtnKeliuReport", OnBtnKeliuReport)
UI_ON_NOTIFY(L"click", L"BtnLicenseRecog", OnBtnLicenseRecog)
UI_ON_NOTIFY(L"click", L"BtnVipMgr", OnBtnVipMgr)
UI_ON_NOTIFY(L"click", L"BtnInterviewAlarm", OnBtnInterviewAlarm)
UI_ON_NOTIFY(L"click", L"BtnKeliuRecord", OnBtnKeliuRecord)
UI_ON_NOTIFY(L"timer", L"AppMgrContainer", OnWebAppTimer)
UI_ON_NOTIFY(L"click", L"BtnOnLineCheck", OnBtnOnLineCheck)
UI_ON_MESSAGE(WM_UI_APP_CENTER_REFRESH, OnAppCenterRefresh)
UI_ON_MESSAGE(WM_UI_STORE_EVENT_CREATED, OnStoreEventCreated)
UI_ON_MESSAGE(WM_UI_PAGE_REFRESH, OnPageRefresh)
UI_ON_NOTIFY(L"click", L"BtnExamComplete", OnBtnExamComplete)
UI_ON_NOTIFY(L"click", L"BtnExamMine", OnBtnExamMine)
UI_ON_NOTIFY(L"click", L"BtnExamAudit", OnBtnExamAudit)
UI_ON_NOTIFY(L"click", L"BtnExamTask", OnBtnExamTask)
UI_ON_NOTIFY(L"click", L"BtnExamDraft", OnBtnExamDraft)
UI_ON_NOTIFY(L"click", L"BtnSerachExamination", OnBtnSearchExams)
UI_ON_NOTIFY(L"click", L"BtnExamQueryBegin", OnBtnExamQueryBegin)
UI_ON_NOTIFY(L"click", L"BtnExamQueryPre", OnBtnExamQueryPre)
UI_ON_NOTIFY(L"click", L"BtnExamQueryNext", OnBtnExamQueryNext)
UI_ON_NOTIFY(L"click", L"BtnExamQueryEnd", OnBtnExamQueryEnd)
UI_ON_NOTIFY(L"return", L"EditExamQueryNum", OnExamPageTyped)
UI_ON_NOTIFY(L"click", L"BtnViewTask", OnBtnViewTask)
UI_ON_NOTIFY(L"click", L"BtnItemCompleteDelete", OnBtnDeleteExam)
UI_ON_NOTIFY(L"click", L"BtnItemDraftDelete", OnBtnDeleteExam)
UI_ON_NOTIFY(L"click", L"BtnBatchExport", OnBtnBatchExport)
UI_ON_NOTIFY(L"click", L"BtnViewReport", OnBtnViewReport)
UI_ON_MESSAGE(WM_UI_EXAM_PAGE, OnExamQueryCount)
UI_ON_MESSAGE(WM_UI_EXAM_DETAILS, OnExamPageReady)
UI_ON_MESSAGE(WM_UI_EXAM_TASKS, OnExamTasks)
UI_ON_MESSAGE(WM_UI_OVERDUE_TASKS, OnOverdueSetting)
UI_ON_MESSAGE(WM_UI_OVERDUE_TASKS2, OnOverdueSettingSaved)
UI_ON_MESSAGE(WM_UI_FILE_SAVED, OnFileSaved)
UI_ON_NOTIFY(L"itemselect", L"CbExamAuditStatus", OnAuditStatusSelected)
UI_ON_NOTIFY(L"itemselect", L"CbTemplate", OnTemplateSelected)
UI_ON_MESSAGE(WM_UI_EXAM_CREATORS, OnExamCreators)
UI_ON_MESSAGE(WM_UI_EXAM_ADMINS, OnExamAdmins)
UI_ON_MESSAGE(WM_UI_EXAM_AUDITORS, OnExamAuditors)
UI_ON_NOTIFY(L"click", L"BtnStoreName", OnBtnStoreName)
UI_ON_NOTIFY(L"click", L"BtnCreatorName", OnBtnCreatorName)
UI_ON_NOTIFY(L"click", L"BtnAuditorName", OnBtnAuditorName)
UI_ON_NOTIFY(L"itemselect", L"BtnCldarFrom", OnCalendarFrom)
UI_ON_NOTIFY(L"itemselect", L"BtnCldarTo", OnCalendarTo)
UI_ON_NOTIFY(L"textchanged", L"CbTemplate", OnTemplateTyped)
UI_ON_NOTIFY(L"return", L"CbTemplate", OnTemplateTyped)
UI_ON_NOTIFY(L"itemclick", L"TemplateItem", OnTemplateMenuItem)
UI_ON_MESSAGE(WM_UI_EXAM_RESULT, OnExamTemplates)
UI_ON_NOTIFY(L"click", L"BtnItemDetails", OnBtnItemDetails)
UI_ON_NOTIFY(L"click", L"BtnItemAuditDetails", OnBtnItemDetails)
UI_ON_NOTIFY(L"click", L"BtnItemAuditCreateEvent", OnBtnItemCreateEvent)
UI_ON_NOTIFY(L"click", L"BtnBeginCheck", OnBtnBeginCheck)
UI_ON_MESSAGE(WM_UI_EXAM_DETAIL_CLOSED, OnExportRequest)
UI_ON_MESSAGE(WM_UI_EXAM_DELETED, OnExamDeleted)
UI_END_EVENT_TABLE()

CAppCenterPage::CAppCenterPage() = default;

CAppCenterPage::~CAppCenterPage() {
  if (draftListener_ && inspection::CheckDraftStore::Get().Listener() == this) {
    inspection::CheckDraftStore::Get().SetListener(nullptr);
  }
  for (NativeApp* slot : NativeApps()) {
    if (slot->app.page && m_pPaintManager) UnhostPage(*slot->app.page, *m_pPaintManager);
    slot->app.page.reset();
  }
}

std::array<CAppCenterPage::NativeApp*, 8> CAppCenterPage::NativeApps() {
  return {&humanAlarm_, &cashOverlay_,  &cashProtect_, &scanCodeOverlay_,
          &faceList_,   &licencePlate_, &muliHot_,     &interviewAlarm_};
}

DirectUICore::CControlUI* CAppCenterPage::Find(const wchar_t* name) const {
  return m_pPaintManager ? m_pPaintManager->FindSubControlByName(m_pRoot, name) : nullptr;
}

bool CAppCenterPage::HasRight(int right) const {
  HubletLogin* login = GetLoginPtr();
  return login && login->HasRight(right) != 0;
}

void CAppCenterPage::InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                              DirectUICore::CPaintManagerUI* paintManager) {
  m_pRoot = root;
  m_pOwner = owner;
  m_pPaintManager = paintManager;
  appMgrContainer_ = Find(L"AppMgrContainer");
  btnVipMgr_ = Find(L"BtnVipMgr");
  SetShown(btnVipMgr_, false);
  webHost_ = dynamic_cast<CEventDlg*>(Find(L"webAppDlg"));
  GetAppCenterLaunchers().launchEventHost(0, webHost_);
  firstSelected_ = 0;
  InitOnlineCheck();
  SetShown(Find(L"BtnStoreKeep"), false);
  InitEventCenter();
  InitKeliuReport();
  const AppCenterLaunchers& launchers = GetAppCenterLaunchers();
  HubletQzSdk* sdk = GetQzSdkPtr();
  const bool nightAlarm = sdk && sdk->GetAuthoritySwitch(kNightAlarmSwitch) != 0;
  CreateNativeApp(licencePlate_, L"BtnLicenseRecog", HasRight(kRightLicencePlate), launchers.licencePlate,
                  L"CarLicensePage", &CAppCenterPage::OnBtnLicenseRecog);
  CreateNativeApp(interviewAlarm_, L"BtnInterviewAlarm", nightAlarm, appcenter::BuildInterviewAlarmApp, L"AlarmPage",
                  &CAppCenterPage::OnBtnInterviewAlarm);
  CreateNativeApp(humanAlarm_, L"BtnFaceAlarm", HasRight(kRightFaceAlarm), appcenter::BuildHumanAlarmApp,
                  L"FaceAlarmPage", &CAppCenterPage::OnBtnFaceAlarm);
  CreateNativeApp(cashOverlay_, L"BtnCashOverlay", HasRight(kRightCashOverlay), appcenter::BuildCashOverlayApp,
                  L"CashOverlayPage", &CAppCenterPage::OnBtnCashOverlay);
  CreateNativeApp(cashProtect_, L"BtnCashProtect", HasRight(kRightCashProtect), appcenter::BuildCashProtectApp,
                  L"CashProtectPage", &CAppCenterPage::OnBtnCashProtect);
  CreateNativeApp(scanCodeOverlay_, L"BtnScanCodeOverlay", HasRight(kRightScanCode),
                  appcenter::BuildScanCodeOverlayApp, L"ScanCodeOverlayPage", &CAppCenterPage::OnBtnScanCodeOverlay);
  CreateNativeApp(faceList_, L"BtnFaceList", HasRight(kRightFaceList), launchers.faceList, L"FaceListPage",
                  &CAppCenterPage::OnBtnFaceList);
  btnOculetAI_ = Find(L"BtnOculetAI");
  SetShown(btnOculetAI_, false);
  CreateNativeApp(muliHot_, L"BtnAppTool", true, appcenter::BuildMuliHotApp, L"MuliHotPage",
                  &CAppCenterPage::OnBtnAppTool);
  btnKeliuRecord_ = Find(L"BtnKeliuRecord");
  SetShown(btnKeliuRecord_, false);
}

void CAppCenterPage::InitOnlineCheck() {
  btnOnLineCheck_ = Find(L"BtnOnLineCheck");
  checkPage_ = Find(L"CheckPage");
  const bool allowed = HasRight(kRightOnlineCheck);
  SetShown(btnOnLineCheck_, allowed);
  SetShown(checkPage_, allowed);
  SetShown(Find(L"BtnCheckContainer"), allowed);
  if (!allowed) return;
  firstSelected_ = 1;
  const bool mayAudit = HasRight(kRightExamAudit);
  SetShown(Find(L"BtnExamAudit"), mayAudit);
  SetShown(Find(L"ExamAuditContainer"), mayAudit);
  inspection::CheckDraftStore& store = inspection::CheckDraftStore::Get();
  store.SetListener(this);
  draftListener_ = true;
  store.Load();
  drafts_ = store.Drafts();
  FillAuditStatusBox();
  DirectUICore::TNotifyUI none{};
  OnBtnOnLineCheck(none);
}

void CAppCenterPage::InitEventCenter() {
  btnEventCenter_ = Find(L"BtnEventCenter");
  eventPage_ = Find(L"EventPage");
  const bool allowed = HasRight(kRightEventCenter);
  SetShown(btnEventCenter_, allowed);
  SetShown(Find(L"BtnEventContainer"), allowed);
  if (allowed) SelectFirst(&CAppCenterPage::OnBtnEventCenter);
}

void CAppCenterPage::InitKeliuReport() {
  btnKeliuReport_ = Find(L"BtnKeliuReport");
  const bool allowed = HasRight(kRightKeliuReport);
  SetShown(btnKeliuReport_, allowed);
  if (allowed) SelectFirst(&CAppCenterPage::OnBtnKeliuReport);
}

void CAppCenterPage::SelectFirst(void (CAppCenterPage::*handler)(DirectUICore::TNotifyUI&)) {
  if (firstSelected_ >= 1) return;
  firstSelected_ = 1;
  DirectUICore::TNotifyUI none{};
  (this->*handler)(none);
}

void CAppCenterPage::CreateNativeApp(NativeApp& slot, const wchar_t* button, bool allowed,
                                     const NativeAppBuilder& builder, const wchar_t* pageControl,
                                     void (CAppCenterPage::*handler)(DirectUICore::TNotifyUI&)) {
  slot.button = Find(button);
  SetShown(slot.button, allowed);
  if (!allowed) return;
  auto* container = dynamic_cast<DirectUICore::CContainerUI*>(appMgrContainer_);
  if (builder && container && m_pPaintManager) slot.app = builder(container, m_pOwner, *m_pPaintManager);
  if (slot.app.page) slot.pageControl = Find(pageControl);
  // Only the selected application's page is in view.
  SetShown(slot.pageControl, false);
  SelectFirst(handler);
}

DirectUICore::CControlUI* CAppCenterPage::CreateControl(LPCWSTR className) {
  if (!className) return nullptr;
  std::wstring name(className);
  for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(c));
  if (name == L"keeppic") return new CShowPicUI();
  return nullptr;
}

// --- the steps of a selection

void CAppCenterPage::TakeSelection(DirectUICore::CControlUI* button) {
  if (selectedButton_) selectedButton_->SetEnabled(true);
  selectedButton_ = button;
}

void CAppCenterPage::MarkSelected() {
  if (selectedButton_) selectedButton_->SetEnabled(false);
}

void CAppCenterPage::ShowPageControl(DirectUICore::CControlUI* control) {
  SetShown(shownPage_, false);
  shownPage_ = control;
  SetShown(shownPage_, true);
}

void CAppCenterPage::CancelPendingWebPage() {
  if (pendingWebPage_ == 0) return;
  pendingWebPage_ = 0;
  if (m_pPaintManager && appMgrContainer_) m_pPaintManager->KillTimer(appMgrContainer_, kWebAppTimer);
}

void CAppCenterPage::ReportUsage(int32_t event) {
  if (GetAppCenterLaunchers().reportUsage) GetAppCenterLaunchers().reportUsage(event);
}

void CAppCenterPage::ShowApp(const NativeApp& slot) {
  if (slot.app.page && slot.app.show) slot.app.show();
}

// --- native applications

void CAppCenterPage::OnBtnOnLineCheck(DirectUICore::TNotifyUI&) {
  ReportUsage(kUsageOnlineCheck);
  CancelPendingWebPage();
  // Pressed again while it shows, it keeps its rows.
  const bool shownBefore = selectedButton_ == btnOnLineCheck_ && checkPage_ && checkPage_->IsVisible();
  TakeSelection(btnOnLineCheck_);
  MarkSelected();
  ShowPageControl(checkPage_);
  if (!shownBefore) LoadShownExamList();
}

void CAppCenterPage::OnBtnFaceAlarm(DirectUICore::TNotifyUI&) {
  TakeSelection(humanAlarm_.button);
  if (!OrgTreeCache::GetInstance()->ready) return;
  MarkSelected();
  ShowPageControl(humanAlarm_.pageControl);
  ReportUsage(kUsageFaceAlarm);
  CancelPendingWebPage();
  ShowApp(humanAlarm_);
  if (HubletMain* main = GetMainPtr()) {
    main->GetHumanAlarmCount();
    main->GetHumanStateStore();
  }
}

bool CAppCenterPage::HumanAlarmOffScreen() const {
  return humanAlarm_.pageControl && !humanAlarm_.pageControl->IsVisible();
}

void CAppCenterPage::OnBtnCashOverlay(DirectUICore::TNotifyUI&) {
  TakeSelection(cashOverlay_.button);
  if (!OrgTreeCache::GetInstance()->ready) return;
  MarkSelected();
  ShowPageControl(cashOverlay_.pageControl);
  ReportUsage(kUsageCashOverlay);
  CancelPendingWebPage();
  ShowApp(cashOverlay_);
}

void CAppCenterPage::OnBtnCashProtect(DirectUICore::TNotifyUI&) {
  TakeSelection(cashProtect_.button);
  if (!OrgTreeCache::GetInstance()->ready) return;
  MarkSelected();
  ShowPageControl(cashProtect_.pageControl);
  CancelPendingWebPage();
  ShowApp(cashProtect_);
}

void CAppCenterPage::OnBtnScanCodeOverlay(DirectUICore::TNotifyUI&) {
  TakeSelection(scanCodeOverlay_.button);
  MarkSelected();
  CancelPendingWebPage();
  ShowPageControl(scanCodeOverlay_.pageControl);
  ShowApp(scanCodeOverlay_);
}

void CAppCenterPage::OnBtnFaceList(DirectUICore::TNotifyUI&) {
  TakeSelection(faceList_.button);
  MarkSelected();
  CancelPendingWebPage();
  ShowPageControl(faceList_.pageControl);
  ShowApp(faceList_);
}

void CAppCenterPage::OnBtnLicenseRecog(DirectUICore::TNotifyUI&) {
  if (!HasRight(kRightLicencePlate)) {
    ShowNotifyMsg(LangText("STRING_CHEPAI_RIGHT_TIP_AEP"), m_pOwner ? m_pOwner->GetHWND() : nullptr, 0, 0);
    return;
  }
  if (!OrgTreeCache::GetInstance()->ready) return;
  CancelPendingWebPage();
  TakeSelection(licencePlate_.button);
  MarkSelected();
  ShowPageControl(licencePlate_.pageControl);
  ShowApp(licencePlate_);
}

void CAppCenterPage::OnBtnAppTool(DirectUICore::TNotifyUI&) {
  if (!OrgTreeCache::GetInstance()->ready) return;
  CancelPendingWebPage();
  TakeSelection(muliHot_.button);
  MarkSelected();
  ShowPageControl(muliHot_.pageControl);
  ShowApp(muliHot_);
}

// The night alarm keeps a pending web page: it does not cancel.
void CAppCenterPage::OnBtnInterviewAlarm(DirectUICore::TNotifyUI&) {
  TakeSelection(interviewAlarm_.button);
  MarkSelected();
  ShowPageControl(interviewAlarm_.pageControl);
}

// No store-keep application exists: its button stays hidden and the open
// request only counts its use.
void CAppCenterPage::OnBtnStoreKeep(DirectUICore::TNotifyUI&) { ReportUsage(kUsageStoreKeep); }

// --- web applications

void CAppCenterPage::SelectWebApp(DirectUICore::CControlUI* button, int pageNumber) {
  TakeSelection(button);
  MarkSelected();
  SetShown(shownPage_, false);
  shownPage_ = eventPage_;
  pendingWebPage_ = pageNumber;
  if (m_pPaintManager && appMgrContainer_) m_pPaintManager->SetTimer(appMgrContainer_, kWebAppTimer, kWebAppDelayMs);
}

void CAppCenterPage::OnBtnEventCenter(DirectUICore::TNotifyUI&) {
  ReportUsage(kUsageEventCenter);
  SetShown(Find(L"BtnEventUnRead"), false);
  SetShown(Find(L"BtnEventUnReadEx"), false);
  AppContext* context = GetAppContext();
  int counts[2] = {context ? context->nAuditUnreadCount : 0, 0};
  if (context) {
    context->nEventUnreadCount = 0;
    if (context->hMainWnd) SendMessageW(context->hMainWnd, WM_UI_UNREAD_COUNT, 0, reinterpret_cast<LPARAM>(counts));
  }
  SelectWebApp(btnEventCenter_, kWebPageEventCenter);
}

void CAppCenterPage::OnBtnKeliuReport(DirectUICore::TNotifyUI&) {
  ReportUsage(kUsageKeliuReport);
  SelectWebApp(btnKeliuReport_, kWebPageKeliuReport);
}

void CAppCenterPage::OnBtnVipMgr(DirectUICore::TNotifyUI&) {
  if (!HasRight(kRightVipMgr)) return;
  SelectWebApp(btnVipMgr_, kWebPageVipMgr);
}

void CAppCenterPage::OnBtnOculetAI(DirectUICore::TNotifyUI&) { SelectWebApp(btnOculetAI_, kWebPageOculetAI); }

void CAppCenterPage::OnBtnKeliuRecord(DirectUICore::TNotifyUI&) { SelectWebApp(btnKeliuRecord_, kWebPageKeliuRecord); }

void CAppCenterPage::OnWebAppTimer(DirectUICore::TNotifyUI& msg) {
  if (msg.wParam != kWebAppTimer) return;
  if (m_pPaintManager && appMgrContainer_) m_pPaintManager->KillTimer(appMgrContainer_, kWebAppTimer);
  SetShown(shownPage_, true);
  if (pendingWebPage_ == 0) return;
  const int page = pendingWebPage_;
  pendingWebPage_ = 0;
  GetAppCenterLaunchers().launchEventHost(page, webHost_);
}

// --- requests of the main window

void CAppCenterPage::OnOpenApp(const KefuPageRequest& request) {
  DirectUICore::TNotifyUI none{};
  switch (request.subpage) {
    case kOpenEventCenter:
      OnBtnEventCenter(none);
      break;
    case kOpenOnlineCheck: {
      OnBtnOnLineCheck(none);
      int kind = -1;
      int detailsKind = 0;
      if (request.item == kOpenMineExam) {
        kind = kListMine;
        detailsKind = 2;
      } else if (request.item == kOpenFinishedExam) {
        kind = kListFinished;
        detailsKind = 1;
      } else if (request.item == kOpenAuditExam) {
        kind = kListAudit;
      }
      if (kind < 0) break;
      SetListMode(kind);
      if (HubletQzSdk* sdk = GetQzSdkPtr()) sdk->SendQueryExamDetails(request.param, detailsKind);
      break;
    }
    case kOpenCashProtect:
      OnBtnCashProtect(none);
      if (cashProtect_.app.openCommand) cashProtect_.app.openCommand(request.item);
      break;
    default:
      break;
  }
}

bool CAppCenterPage::RunSelectedAgain() {
  DirectUICore::TNotifyUI none{};
  const std::pair<DirectUICore::CControlUI*, void (CAppCenterPage::*)(DirectUICore::TNotifyUI&)> rerun[] = {
      {btnEventCenter_, &CAppCenterPage::OnBtnEventCenter},
      {btnKeliuReport_, &CAppCenterPage::OnBtnKeliuReport},
      {licencePlate_.button, &CAppCenterPage::OnBtnLicenseRecog},
      {interviewAlarm_.button, &CAppCenterPage::OnBtnInterviewAlarm},
      {humanAlarm_.button, &CAppCenterPage::OnBtnFaceAlarm},
      {cashOverlay_.button, &CAppCenterPage::OnBtnCashOverlay},
      {scanCodeOverlay_.button, &CAppCenterPage::OnBtnScanCodeOverlay},
      {faceList_.button, &CAppCenterPage::OnBtnFaceList},
      {btnVipMgr_, &CAppCenterPage::OnBtnVipMgr},
      {btnOculetAI_, &CAppCenterPage::OnBtnOculetAI},
      {muliHot_.button, &CAppCenterPage::OnBtnAppTool}};
  for (const auto& [button, handler] : rerun) {
    if (button && button == selectedButton_) {
      (this->*handler)(none);
      return true;
    }
  }
  return false;
}

void CAppCenterPage::RefreshAppButtons() {
  HubletMain* main = GetMainPtr();
  if (main && main->GetFacePrivacySetting(kFacePrivacyFaceList) == 1) SetShown(faceList_.button, false);
  if (!selectedButton_) return;
  if (selectedButton_ == btnOnLineCheck_) {
    DirectUICore::TNotifyUI none{};
    OnBtnOnLineCheck(none);
    // The task list keeps its rows; the others are asked for again.
    if (GetListKind() != kListTasks) {
      ClearExamList(GetListKind());
      LoadShownExamList();
    }
    return;
  }
  RunSelectedAgain();
}

void CAppCenterPage::UpdateUnreadCount() {
  AppContext* context = GetAppContext();
  if (!context) return;
  const int inspections = context->nAuditUnreadCount;
  ShowAppUnreadBadges(Find(L"BtnCheckUnRead"), Find(L"BtnCheckUnReadEx"), inspections);
  ShowAppUnreadBadges(Find(L"BtnAuditUnRead"), Find(L"BtnAuditUnReadEx"), inspections);
  ShowAppUnreadBadges(Find(L"BtnEventUnRead"), Find(L"BtnEventUnReadEx"), context->nEventUnreadCount);
}

// --- messages of the main window

LRESULT CAppCenterPage::OnAppCenterRefresh(WPARAM, LPARAM, bool& handled) {
  handled = true;
  DirectUICore::TNotifyUI none{};
  OnBtnEventCenter(none);
  return 0;
}

LRESULT CAppCenterPage::OnStoreEventCreated(WPARAM, LPARAM, bool& handled) {
  handled = true;
  RefreshAppButtons();
  QueryFirstPage();
  return 0;
}

LRESULT CAppCenterPage::OnPageRefresh(WPARAM, LPARAM, bool& handled) {
  handled = true;
  return 0;
}

// --- the draft store

void CAppCenterPage::OnDraftAdded(inspection::CheckDraft draft) { drafts_.push_back(std::move(draft)); }

void CAppCenterPage::OnDraftChanged(inspection::CheckDraft draft) {
  for (inspection::CheckDraft& held : drafts_) {
    if (held.createdTime == draft.createdTime) held = draft;
  }
}

void CAppCenterPage::OnDraftRemoved(inspection::CheckDraft draft) {
  std::erase_if(drafts_, [&draft](const inspection::CheckDraft& held) { return held.createdTime == draft.createdTime; });
}
