#pragma once
// The app centre, the fourth tab of the main window: a column of
// application buttons, shown by the user's rights, and the selected
// application's page beside it in "AppMgrContainer". Native applications
// are pages of other parts, built once at start into the container and
// owned here; the web applications are pages of the event host, drawn in
// "webAppDlg" of "EventPage" and asked for by page number half a second
// after their button (timer 5343), so a quick second click asks only once.
// The online check's lists live in "CheckPage". The page is a notifier and
// message filter of the main window's paint manager.
#include <vexor/directui/dialog_builder.h>

#include <apigate/inspection_records.h>
#include <apigate/sdk_records.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "appcenter/app_center_launchers.h"
#include "appcenter/exam_filter_state.h"
#include "appcenter/exam_filter_texts.h"
#include "inspection/online_check/check_draft_store.h"
#include "ui/base_page.h"

namespace DirectUICore {
class CControlUI;
struct TNotifyUI;
}  // namespace DirectUICore
class CEventDlg;
struct KefuPageRequest;

class CAppCenterPage : public CBasePage,
                       public DirectUICore::IDialogBuilderCallback,
                       public inspection::IChecklnterface {
  UI_DECLARE_EVENT_TABLE(CAppCenterPage)

 public:
  static constexpr UINT kWebAppTimer = 5343;
  static constexpr UINT kWebAppDelayMs = 500;
  // The list kinds of the online check.
  static constexpr int kListAudit = 0;
  static constexpr int kListFinished = 1;
  static constexpr int kListDrafts = 2;
  static constexpr int kListMine = 3;
  static constexpr int kListTasks = 4;

  CAppCenterPage();
  ~CAppCenterPage() override;

  void InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                DirectUICore::CPaintManagerUI* paintManager) override;
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

  // A request of the main window for page 4 (subpage 401, 402 or 403).
  void OnOpenApp(const KefuPageRequest& request);
  // Runs the selected application again; hides the face list while face
  // privacy setting 2 is on.
  void RefreshAppButtons();
  // The badges from AppContext's two unread counters.
  void UpdateUnreadCount();
  // An inspection's details arrived: the export that waited for them
  // starts (once); any other opens the details dialog or the online check
  // dialog by the inspection's audit status.
  void ShowCheckDetails(int examId);
  // The online check's rows and paging bar are texts made by code: after a
  // language switch they are shown again from what the page holds, in the
  // new language (nothing is asked of the service again), and so are the
  // native applications' pages.
  void ShowInNewLanguage() override;
  // The rows of the online check: the task row, the row buttons, and what
  // an inspection's arrived details open (app_center_exam_rows.cpp).
  DirectUICore::CControlUI* AddTaskRow(const SdkExamTaskItem& task, int index);
  void OnBtnItemDetails(DirectUICore::TNotifyUI& msg);
  void OnBtnItemCreateEvent(DirectUICore::TNotifyUI& msg);
  void OnBtnBeginCheck(DirectUICore::TNotifyUI& msg);
  // Audit status 0, 2 or 3 only; the dialog is placed when first created.
  void OpenCheckDialog(const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail);

 private:
  LRESULT OnExportRequest(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnExamDeleted(WPARAM wParam, LPARAM lParam, bool& handled);
  void AskExamDetails(int examId, int kind);
  SdkStoreExamInfo ArrivedExamRecord(int examId, const SdkStoreExamDetail& detail) const;
  DirectUICore::CDialogBuilder taskRowBuilder_;
  bool taskRowBuilt_ = false;

 public:
  // The online check's lists: the list shown and its filter bar by kind,
  // the current kind (the one whose tab button is disabled), page 1 of
  // it, and the texts the filters give the requests.
  int GetListKind() const;
  int QueryFirstPage();
  // Page 1 of the current list when the online check is the page shown
  // (with the right to the lists): it opens with its rows.
  void LoadShownExamList();
  void SearchExams();
  // The request texts of the filter state and the status and template boxes.
  ExamFilterTexts BuildExamFilters();
  // The audit status box's four entries (all, unaudited, passed, unpassed),
  // entry 0 selected, the box hidden until a list shows it.
  void FillAuditStatusBox();
  // With right 90: asks for the creators, administrators and auditors of
  // the tree's stores (when there are stores) and for the templates.
  void RefreshCheckFilters();
  const ExamFilterState& FilterState() const { return filterState_; }
  static constexpr int kExamPageSize = 16;

  // The filter bar's pickers and boxes. The store and people pickers are
  // modal over the main window and search when they close, confirmed or
  // not; the calendars only change the range the next request sends; the
  // template box's typed text drops down its matching entries (name or
  // pinyin initials) as a menu.
  void OnBtnStoreName(DirectUICore::TNotifyUI& msg);
  void OnBtnCreatorName(DirectUICore::TNotifyUI& msg);
  void OnBtnAuditorName(DirectUICore::TNotifyUI& msg);
  void OnCalendarFrom(DirectUICore::TNotifyUI& msg);
  void OnCalendarTo(DirectUICore::TNotifyUI& msg);
  void OnTemplateTyped(DirectUICore::TNotifyUI& msg);
  void OnTemplateMenuItem(DirectUICore::TNotifyUI& msg);
  LRESULT OnExamTemplates(WPARAM wParam, LPARAM lParam, bool& handled);
  // What the batch export dialog starts from: the filter bar's choices.
  inspection::BatchExportFilter BatchExportFilterOfPage() const;

  // The button handlers (the notification is not read).
  void OnBtnOnLineCheck(DirectUICore::TNotifyUI& msg);
  void OnBtnStoreKeep(DirectUICore::TNotifyUI& msg);
  void OnBtnEventCenter(DirectUICore::TNotifyUI& msg);
  void OnBtnKeliuReport(DirectUICore::TNotifyUI& msg);
  void OnBtnLicenseRecog(DirectUICore::TNotifyUI& msg);
  void OnBtnVipMgr(DirectUICore::TNotifyUI& msg);
  void OnBtnInterviewAlarm(DirectUICore::TNotifyUI& msg);
  void OnBtnFaceAlarm(DirectUICore::TNotifyUI& msg);
  // The user may open the human-alarm application and its page is not on
  // screen now.
  bool HumanAlarmOffScreen() const;
  void OnBtnCashOverlay(DirectUICore::TNotifyUI& msg);
  void OnBtnCashProtect(DirectUICore::TNotifyUI& msg);
  void OnBtnScanCodeOverlay(DirectUICore::TNotifyUI& msg);
  void OnBtnFaceList(DirectUICore::TNotifyUI& msg);
  void OnBtnOculetAI(DirectUICore::TNotifyUI& msg);
  void OnBtnKeliuRecord(DirectUICore::TNotifyUI& msg);
  void OnBtnAppTool(DirectUICore::TNotifyUI& msg);
  // The finished-records and task list buttons of the online check.
  void OnBtnExamComplete(DirectUICore::TNotifyUI& msg);
  void OnBtnExamTask(DirectUICore::TNotifyUI& msg);
  void OnBtnExamMine(DirectUICore::TNotifyUI& msg);
  void OnBtnExamAudit(DirectUICore::TNotifyUI& msg);
  void OnBtnExamDraft(DirectUICore::TNotifyUI& msg);
  void OnBtnSearchExams(DirectUICore::TNotifyUI& msg);
  void OnBtnExamQueryBegin(DirectUICore::TNotifyUI& msg);
  void OnBtnExamQueryPre(DirectUICore::TNotifyUI& msg);
  void OnBtnExamQueryNext(DirectUICore::TNotifyUI& msg);
  void OnBtnExamQueryEnd(DirectUICore::TNotifyUI& msg);
  void OnExamPageTyped(DirectUICore::TNotifyUI& msg);
  void OnBtnViewTask(DirectUICore::TNotifyUI& msg);
  // A row's delete: asked first, then the inspection (or draft) goes.
  void OnBtnDeleteExam(DirectUICore::TNotifyUI& msg);
  // The batch export dialog (through its launcher) and the folder of the
  // inspection reports (through the shell, only an existing folder).
  void OnBtnBatchExport(DirectUICore::TNotifyUI& msg);
  void OnBtnViewReport(DirectUICore::TNotifyUI& msg);
  // A status or template picked in its box searches at once; the template
  // box's tooltip becomes the picked text.
  void OnAuditStatusSelected(DirectUICore::TNotifyUI& msg);
  void OnTemplateSelected(DirectUICore::TNotifyUI& msg);
  void OnWebAppTimer(DirectUICore::TNotifyUI& msg);

  // The export that waits for the details of an inspection (0: none).
  int PendingExport() const { return pendingExportId_; }
  const std::vector<inspection::CheckDraft>& Drafts() const { return drafts_; }

  void OnDraftAdded(inspection::CheckDraft draft) override;
  void OnDraftChanged(inspection::CheckDraft draft) override;
  void OnDraftRemoved(inspection::CheckDraft draft) override;

 private:
  // Shows the list `kind` and its filter bar, as its tab button does.
  void SetListMode(int kind);
  // The status box of a list kind: the audit box offers "unpassed", my
  // checks do not (a selected "unpassed" goes back to "All").
  void ShowAuditStatusEntries(int kind);
  // One native application: its button, its page control, its page.
  struct NativeApp {
    DirectUICore::CControlUI* button = nullptr;
    DirectUICore::CControlUI* pageControl = nullptr;
    NativeAppPage app;
  };
  // Every native application's slot.
  std::array<NativeApp*, 8> NativeApps();

  LRESULT OnAppCenterRefresh(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnStoreEventCreated(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPageRefresh(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnExamQueryCount(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnExamPageReady(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnExamTasks(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnOverdueSetting(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnOverdueSettingSaved(WPARAM wParam, LPARAM lParam, bool& handled);
  // A file a worker saved: the saved-file box of kind 5 names it.
  LRESULT OnFileSaved(WPARAM wParam, LPARAM lParam, bool& handled);
  // The pickers' people: creators merged by group key, the first
  // administrator group added to them, auditors replaced whole.
  LRESULT OnExamCreators(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnExamAdmins(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnExamAuditors(WPARAM wParam, LPARAM lParam, bool& handled);

  // The lists' requests and answers.
  void RequestExamPage(int kind, int page, bool creatorsForMine);
  void RequestTaskPage(int page);
  int SignedInUserId() const;
  void ShowExamList(int kind);
  void ClearExamList(int kind);
  int ShowTaskRows();
  DirectUICore::CControlUI* AddExamRow(const SdkStoreExamInfo& exam, int kind);
  void ShowPagingBar(int totalCount, int pageSize, int pageCount, int currentPage);
  void ShowOverdueLook(bool overdueShown);
  int TypedPage() const;
  int PageCount() const;

  DirectUICore::CControlUI* Find(const wchar_t* name) const;
  bool HasRight(int right) const;
  void InitOnlineCheck();
  void InitEventCenter();
  void InitKeliuReport();
  void CreateNativeApp(NativeApp& slot, const wchar_t* button, bool allowed, const NativeAppBuilder& builder,
                       const wchar_t* pageControl, void (CAppCenterPage::*handler)(DirectUICore::TNotifyUI&));
  void SelectFirst(void (CAppCenterPage::*handler)(DirectUICore::TNotifyUI&));
  // The steps of a selection.
  void TakeSelection(DirectUICore::CControlUI* button);
  void MarkSelected();
  void ShowPageControl(DirectUICore::CControlUI* control);
  void CancelPendingWebPage();
  void ReportUsage(int32_t event);
  static void ShowApp(const NativeApp& slot);
  void SelectWebApp(DirectUICore::CControlUI* button, int pageNumber);
  bool RunSelectedAgain();

  DirectUICore::CControlUI* appMgrContainer_ = nullptr;
  NativeApp humanAlarm_;
  NativeApp cashOverlay_;
  NativeApp cashProtect_;
  NativeApp scanCodeOverlay_;
  NativeApp faceList_;
  NativeApp licencePlate_;
  NativeApp muliHot_;
  NativeApp interviewAlarm_;
  DirectUICore::CControlUI* btnOnLineCheck_ = nullptr;
  DirectUICore::CControlUI* checkPage_ = nullptr;
  DirectUICore::CControlUI* btnEventCenter_ = nullptr;
  DirectUICore::CControlUI* btnKeliuReport_ = nullptr;
  DirectUICore::CControlUI* btnVipMgr_ = nullptr;
  DirectUICore::CControlUI* btnOculetAI_ = nullptr;
  DirectUICore::CControlUI* btnKeliuRecord_ = nullptr;
  DirectUICore::CControlUI* selectedButton_ = nullptr;
  int pendingWebPage_ = 0;
  CEventDlg* webHost_ = nullptr;
  DirectUICore::CControlUI* eventPage_ = nullptr;
  DirectUICore::CControlUI* shownPage_ = nullptr;
  int firstSelected_ = 0;
  ExamFilterState filterState_;
  SdkExamTaskPage tasks_;
  // What the paging bar shows, kept to show it again in a new language.
  struct PagingShown {
    int totalCount = 0;
    int pageSize = 0;
    int pageCount = 0;
    int currentPage = 0;
  };
  std::optional<PagingShown> paging_;
  DirectUICore::CDialogBuilder examRowBuilder_;
  bool examRowBuilt_ = false;
  int pendingExportId_ = 0;
  bool draftListener_ = false;
  std::vector<inspection::CheckDraft> drafts_;
};
