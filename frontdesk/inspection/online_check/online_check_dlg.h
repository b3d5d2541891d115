#pragma once
// The online check of one store (layout "OnlineCheck/DLG_ONLINE_CHECK.xml"):
// the user picks an inspection task or template, the check list shows its
// groups and items, the user scores them and names the users concerned.
// One instance for the whole client, kept after closing and reused; its
// window is created by the first caller that shows it. Existing checks of
// the service are shown through LoadCheck for audit or viewing.
//
// The page mode is a field that the opener sets (BeginCheck, LoadCheck):
// nothing is decided by reading captions back. GUI thread only; business
// layer answers arrive as sent window messages whose records are valid
// only during the send.
#include <apigate/inspection_records.h>
#include <apigate/sdk_records.h>
#include <vexor/directui/app_window.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "inspection/online_check/check_draft.h"
#include "inspection/online_check/online_check_pictures.h"
#include "inspection/online_check/online_check_records.h"
#include "inspection/online_check/online_check_uploads.h"

namespace DirectUICore {
class CComboUI;
class COptionUI;
class Node;
}  // namespace DirectUICore

namespace inspection {

class CWidgetCheckItem;

// A group of a template with its items, as the dialog keeps it.
struct ExamItemGroup {
  int32_t groupValue = 0;
  int32_t groupId = 0;
  std::string title;  // UTF-8, at most kGroupTitleBytes
  int32_t groupKind = 0;
  int32_t redLineCount = 0;
  int32_t redLineScope = 0;
  int32_t fourthValue = 0;
  std::vector<SdkExamItem> items;
};

// A template's group record as a group of the dialog, without items.
// Its items are the item records of the same group title, byte for byte,
// and the same group id; an item may so land in two groups.
ExamItemGroup GroupOfTemplateRecord(const SdkExamItem& record, int fourthValue);
void AddItemsToGroups(std::vector<ExamItemGroup>& groups, const std::vector<SdkExamItem>& items);

// What the dialog is showing.
enum OnlineCheckPageMode : int {
  kPageNone = -1,
  kPageAudit = 0,
  kPageDoing = 1,
  kPageFinished = 2,
  kPageDraft = 3,
};

class CDlgOnlineCheck : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"OnlineCheck/DLG_ONLINE_CHECK.xml";
  // The check list's row layouts, whose controls the event table names.
  static constexpr const wchar_t* kItemRowLayout = L"OnlineCheck/WIDGET_OC_ITEM.xml";
  static constexpr const wchar_t* kGroupRowLayout = L"OnlineCheck/WIDGET_OC_GROUP_ITEM.xml";
  static constexpr int kWidth = 750;
  static constexpr int kMaxHeight = 900;
  static constexpr UINT kAutosaveTimer = 5350;
  static constexpr UINT kAutosavePeriodMs = 300000;
  static constexpr UINT kUploadTimer = 5351;
  static constexpr UINT kUploadPeriodMs = 15000;
  static constexpr UINT kSnapshotTimer = 5301;
  static constexpr UINT kSnapshotPeriodMs = kSnapshotLookMs;
  static constexpr int kUpperHeightNoUsers = 205;
  static constexpr int kUpperHeightUsers = 253;
  static constexpr int kUpperHeightAudit = 166;
  static constexpr int kEventRight = 30;
  static constexpr size_t kAssessedTextLimit = 500;
  static constexpr size_t kGroupTitleBytes = 1024;

  // The one instance, built on first use (its window is not created). The
  // window is only hidden on close; should it be destroyed (at exit, or by
  // a test), the next call builds a fresh instance.
  static CDlgOnlineCheck& GetInstance();
  CDlgOnlineCheck();
  ~CDlgOnlineCheck() override;

  // The window, created on first use as a pop-up without owner.
  HWND EnsureWindow();
  // Sizes the window to kWidth and the work area of the monitor nearest
  // `opener`, at most kMaxHeight.
  void FitToMonitorOf(HWND opener);
  // The size the window has or will get from FitToMonitorOf(opener).
  SIZE SizeFor(HWND opener) const;

  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;

  // --- starting and filling (online_check_dlg_fill.cpp)
  void BeginCheck(const SdkStoreInfo& store, int openingPage);
  void ResetAssignee(int storeId);
  void ResetForNewCheck();
  void FillTaskList(const std::vector<SdkExamNameItem>& tasks);
  void SetTemplateList(std::vector<SdkExamNameItem> templates);
  void GetSelectedList(std::vector<ExamItemGroup>& out) const;
  void SetStoreName(const std::string& name);
  void ShowToday();
  int BuildTaskGroups();
  void FillTaskGroupItems();
  void ShowTaskItems(int checkKind);
  void ShowTemplateItems(const SdkExamTemplateDetail& details);
  void ShowTaskItemsMixed(int checkKind);
  void ShowTemplateItemsMixed(const SdkExamTemplateDetail& details);
  void SelectTaskByName(const std::wstring& name);
  int GetCheckKind() const;
  void ShowCompletePage(bool complete);

  // --- scores (online_check_dlg_scores.cpp)
  void ShowPassRate();
  void ShowMultipleScoreBar(bool multiple);
  void RefreshMixedScores();
  void ShowMixedScoreAndCount(float score, int eligible, int valid);
  void ShowMixedScoreAndTotal(float score, float total);
  void OnMixedScoreTyped(DirectUICore::CControlUI* box);

  // --- answers (online_check_dlg_details.cpp)
  LRESULT OnTaskDetails(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnTemplateDetails(WPARAM wParam, LPARAM lParam, bool& handled);

  // --- existing checks (online_check_dlg_load.cpp)
  void LoadCheck(SdkStoreExamInfo record, const SdkStoreExamDetail& detail);
  void LoadCheckMixed(const SdkStoreExamDetail& detail, SdkStoreExamInfo& record);
  void SetActionButtons(int pageMode);
  void FillAuditHeader(const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail);

  // --- users (online_check_dlg_users.cpp)
  bool PickUsers(bool assessed);
  void ShowExamUsers(const SdkStoreExamDetail& detail);
  // The names joined by ",", cut with "...." once longer than the limit.
  static std::wstring JoinAssessedNames(const std::vector<std::wstring>& names);

  // Timer 5350 on BtnSave: the check is saved as a server draft every
  // 300 s; it stops when the window closes.
  void StartAutosave();
  bool IsAutosaveRunning() const { return autosaveRunning_; }

  // --- saving, submitting and auditing (online_check_dlg_save.cpp).
  // What became of a save or submission the user asked for.
  enum class SendOutcome { kNotSent, kRefused, kSent };
  SendOutcome SaveCheck();
  SendOutcome SubmitCheck(int mode);
  int SendCheck(CheckSend how, int state, bool final);
  void CreateItemEvents(int examId);
  void CloseCheck();
  // True while a close that asked to save waits for the save's answer.
  bool IsClosePending() const { return closeAfterSave_; }
  // The id the service gave the last accepted check, 0 when none.
  int AcceptedId() const { return acceptedId_; }

  // --- picture uploads (online_check_dlg_uploads.cpp): one at a time,
  // six waiting, the watchdog timer 5351 on CheckList; each answer (5042)
  // adds the stored picture to its row.
  PictureUploadQueue::Queued AddPictureToRow(int row, const CheckPictureFile& picture);
  bool IsUploadingPicture() const { return uploads_.IsUploading(); }

  // --- adding pictures (online_check_dlg_pictures.cpp): a snapshot of the
  // selected video cell (timer 5301 waits for its file), local files and
  // collection pictures, all entering through AddPictureToRow; deletes;
  // the standard pictures' signed addresses (5283) and the tiles' videos.
  void OnCollectionSelected(CheckPictureFile picture, const std::wstring& groupKey, const std::wstring& itemKey);
  void CloseCollectionDlg();
  bool IsSnapshotPending() const { return snapshotWait_.Pending(); }
  const CheckPictureFile& PendingSnapshot() const { return pendingSnapshot_; }

 private:
  // The title of the mode, and the mode the rows' choices follow.
  void SetPageTitle(int pageMode);
  // The score line and total line in the kind's texts (ScoreLineText,
  // TotalLineText).
  void ShowScore(int kind, float value);
  void ShowTotalScore(int kind, float a, float b);
  void OnCaptureClicked(DirectUICore::TNotifyUI& msg);
  void OnLocalImportClicked(DirectUICore::TNotifyUI& msg);
  void OnDeleteImageClicked(DirectUICore::TNotifyUI& msg);
  void OnStandardPicturesClicked(DirectUICore::TNotifyUI& msg);
  void OnVideoClicked(DirectUICore::TNotifyUI& msg);
  LRESULT OnSignedPictureUrls(WPARAM wParam, LPARAM lParam, bool& handled);
  void OnSnapshotTick();
  void UntickEventOfBareRow(int row);
  bool EventItemsHavePictures();
  SnapshotWait snapshotWait_;
  int pendingSnapshotRow_ = -1;
  CheckPictureFile pendingSnapshot_;

 public:

  // Small operations of the handlers.
  void EnableActionButtons();
  void UpdateBatchAssignButtons();

  // State the opener and tests read.
  CWidgetCheckItem* List() const { return list_; }
  int PageMode() const { return pageMode_; }
  bool IsModified() const { return modified_; }
  int StoreId() const { return storeId_; }
  int TaskId() const { return taskId_; }
  int TemplateId() const { return templateId_; }
  int ExamId() const { return examId_; }
  int DraftId() const { return draftId_; }
  int64_t StartTime() const { return startTime_; }
  int OpeningPage() const { return openingPage_; }
  const std::wstring& StoreName() const { return storeName_; }
  const CheckDraft& WorkingDraft() const { return draft_; }
  const ExamTemplateInfo& TemplateHeader() const { return templateHeader_; }
  const std::vector<ExamItemGroup>& TaskGroups() const { return taskGroups_; }
  const std::vector<ExamItemGroup>& TemplateGroups() const { return templateGroups_; }
  const std::vector<SdkUserInfo>& AssessedUsers() const { return assessedUsers_; }
  const std::vector<SdkUserInfo>& Appointees() const { return appointees_; }
  const std::vector<std::pair<DirectUICore::Node*, std::wstring>>& SearchIndex() const { return searchIndex_; }
  // Runs once each time the window closes (after WM_UI_CHECK_FINISHED).
  void SetClosedHandler(std::function<void()> handler) { closed_ = std::move(handler); }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CDlgOnlineCheck"; }
  void Init() override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnFinalMessage(HWND hwnd) override;

  void OnCloseClick(DirectUICore::TNotifyUI& msg);
  void OnByTask(DirectUICore::TNotifyUI& msg);
  void OnByTemplate(DirectUICore::TNotifyUI& msg);
  void OnTaskSelected(DirectUICore::TNotifyUI& msg);
  void OnTemplateSelected(DirectUICore::TNotifyUI& msg);
  void OnScoreTyped(DirectUICore::TNotifyUI& msg);
  // Leaving a score box (or Return in it) writes its score with two decimals.
  void OnScoreLeft(DirectUICore::TNotifyUI& msg);
  // A key the score box refused: the user is told what a score may hold.
  void OnScoreRefused(DirectUICore::TNotifyUI& msg);
  // --- item row buttons, related events and the audit progress
  // (online_check_dlg_rows.cpp), the modify-all menu (_modify.cpp) and the
  // quick searches (_search.cpp). Every changed result, remark and
  // modify-all command sets the modified flag.
  void OnStretchClicked(DirectUICore::TNotifyUI& msg);
  void OnInvalidClicked(DirectUICore::TNotifyUI& msg);
  void OnEligibleClicked(DirectUICore::TNotifyUI& msg);
  void OnIneligibleClicked(DirectUICore::TNotifyUI& msg);
  void OnIgnoreClicked(DirectUICore::TNotifyUI& msg);
  void OnRemarkChanged(DirectUICore::TNotifyUI& msg);
  void OnRelateEventClicked(DirectUICore::TNotifyUI& msg);
  LRESULT OnRelatedEvents(WPARAM wParam, LPARAM lParam, bool& handled);
  void OnModifyAllClicked(DirectUICore::TNotifyUI& msg);
  void OnModifyAllMax(DirectUICore::TNotifyUI& msg);
  void OnModifyAllMin(DirectUICore::TNotifyUI& msg);
  void OnModifyAllClear(DirectUICore::TNotifyUI& msg);
  void OnSearchItems(DirectUICore::TNotifyUI& msg);
  void OnSearchItemChosen(DirectUICore::TNotifyUI& msg);
  void OnClearSearch(DirectUICore::TNotifyUI& msg);
  LRESULT OnMenuClosed(WPARAM wParam, LPARAM lParam, bool& handled);
  void OnFilterTasks(DirectUICore::TNotifyUI& msg);
  void OnFilterTemplates(DirectUICore::TNotifyUI& msg);
  void OnTaskChosen(DirectUICore::TNotifyUI& msg);
  void OnTemplateChosen(DirectUICore::TNotifyUI& msg);
  void OnAuditProgressClicked(DirectUICore::TNotifyUI& msg);
  void ClearRowEventPart(DirectUICore::CControlUI* clicked);
  void ApplyPassFailChoice(DirectUICore::TNotifyUI& msg, bool eligible);
  bool RelatedEventTimes(int itemId, EventTimeRange* range) const;
  int RelatedItemScoreType(int itemId) const;
  bool ConfirmModifyAll(const std::string& textKey);
  void RefreshAfterModifyAll(bool cleared);
  void ShowComboFilter(DirectUICore::CComboUI* combo, const wchar_t* elementName);
  void ChooseComboEntry(DirectUICore::CComboUI* combo, const DirectUICore::TNotifyUI& msg);
  // The modify-all commands without their confirmation.
  void ApplyAllHighest();
  void ApplyAllLowest();
  void ApplyClearAll();

 protected:
  void OnSearchFocus(DirectUICore::TNotifyUI& msg);
  void OnSelectAppointee(DirectUICore::TNotifyUI& msg);
  void OnSelectFollower(DirectUICore::TNotifyUI& msg);
  void OnBatchAppointee(DirectUICore::TNotifyUI& msg);
  void OnBatchFollower(DirectUICore::TNotifyUI& msg);
  void OnBatchBoxClicked(DirectUICore::TNotifyUI& msg);
  void OnCreateEventClicked(DirectUICore::TNotifyUI& msg);
  void OnSelectExamUsers(DirectUICore::TNotifyUI& msg);
  LRESULT OnRequestAnswered(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnCheckState(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnRetry(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDraftCommitted(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnCheckAccepted(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPictureUploaded(WPARAM wParam, LPARAM lParam, bool& handled);
  void OnCheckListTimer(DirectUICore::TNotifyUI& msg);
  LRESULT OnSaveRefused(WPARAM wParam, LPARAM lParam, bool& handled);
  void OnSaveClicked(DirectUICore::TNotifyUI& msg);
  void OnSubmitClicked(DirectUICore::TNotifyUI& msg);
  void OnAuditNotPassedClicked(DirectUICore::TNotifyUI& msg);
  void OnAutosaveTimer(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CDlgOnlineCheck)

 private:
  // The result taken in the related-event window for one item: 0 a score,
  // 1 the item failed.
  void SetItemScore(int resultKind, int itemKey, float score);
  void FillClassicRows(const std::vector<ExamItemGroup>& groups, const std::vector<SdkExamItem>& items, int checkKind,
                       int noCreateEvent);
  void FillMixedRows(const std::vector<ExamItemGroup>& groups, const std::vector<SdkExamItem>& items, int checkKind,
                     bool byTask, int noCreateEvent);
  void AddLoadedRows(const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail, bool editable, bool mixed,
                     bool* hasScoreRows, bool* hasPassFailRows);
  void LockChoiceTo(const SdkStoreExamDetail& detail);
  void LoadCommonSteps(SdkStoreExamInfo& record, const SdkStoreExamDetail& detail, bool* editable);
  void RebuildTemplateGroupsFromResult(const SdkStoreExamDetail& detail);
  void ShowMixedLine(bool hasScoreRows, bool hasPassFailRows, int eligible, int valid);
  void ClearSearch(bool enabled);
  void EmptyUploadQueue();
  void ClearRowsForChoice();
  void ShowControl(const wchar_t* name, bool visible);
  void EnableControl(const wchar_t* name, bool enabled);
  void SetText(const wchar_t* name, const std::wstring& text, bool tooltip = false);
  void SetUpperHeight(int height);
  bool IsByTask() const;
  bool IsByTemplate() const;
  // The whole check's sums as the mixed form reads them.
  struct MixedSums {
    float score = 0;
    float total = 0;
    int eligible = 0;
    int valid = 0;
  };
  MixedSums SumWholeCheck() const;
  float TotalShown() const;
  float CappedCheckScore() const;
  void ApplyPickedNames(bool second, const std::vector<int>& itemIds);
  void CloseCollection();
  CheckSendContext SendContext(CheckSend how) const;
  bool SaveChecksPass();
  int TagOf(const wchar_t* name) const;
  void EnableSendButtons(bool enabled, bool withCleanUp);
  void FinishClose();

  CWidgetCheckItem* list_ = nullptr;
  DirectUICore::CComboUI* taskCombo_ = nullptr;
  DirectUICore::CComboUI* templateCombo_ = nullptr;
  DirectUICore::COptionUI* byTask_ = nullptr;
  DirectUICore::COptionUI* byTemplate_ = nullptr;

  std::wstring storeName_;
  int storeId_ = 0;
  int assigneeStoreId_ = 0;
  CheckDraft draft_;
  bool modified_ = false;
  int loadedCheckKind_ = -1;
  int templateId_ = 0;
  int taskId_ = 0;
  int examId_ = 0;
  int draftId_ = 0;
  int loadedSecondId_ = 0;
  int upSource_ = 0;
  int eventTemplateId_ = 0;
  std::string templateHash_;
  ExamTemplateInfo templateHeader_{};
  std::vector<ExamItemGroup> taskGroups_;
  std::vector<ExamItemGroup> templateGroups_;
  std::vector<SdkExamItem> rawTemplateGroups_;
  std::vector<SdkExamItem> rawTemplateItems_;
  std::vector<SdkUserInfo> assessedUsers_;
  std::vector<SdkUserInfo> appointees_;
  bool capturing_ = false;
  PictureUploadQueue uploads_;
  std::vector<std::pair<DirectUICore::Node*, std::wstring>> searchIndex_;
  int64_t startTime_ = 0;
  int openingPage_ = 0;
  int pageMode_ = kPageNone;
  bool taskSelectSeen_ = false;
  bool autosaveRunning_ = false;
  bool windowGone_ = false;
  bool closeAfterSave_ = false;
  int acceptedId_ = 0;
  std::function<void()> closed_;
};

}  // namespace inspection
