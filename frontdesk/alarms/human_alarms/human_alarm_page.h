#pragma once
// The human-alarm page: the alarm tab (statistics header, the alarms of the
// chosen stores in a date range, untreated or processed, 20 a page, with
// their actions), the settings tab (the stores' alarm plans with single and
// batch operations, and the module's operation log) and the link tab (a
// web page of the service in the event host). Answers of the business
// layer reach it through the host window's message filter; handlers act
// only while the page's root is visible. GUI thread only.
#include <apigate/human_alarm_records.h>
#include <hublet/human_alarm_page.h>
#include <vexor/directui/dialog_builder.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/base_page.h"

namespace DirectUICore {
class CControlUI;
class CListUI;
struct TNotifyUI;
}  // namespace DirectUICore
class CEventDlg;

class CHumanAlarm_AppPage : public CBasePage, public DirectUICore::IDialogBuilderCallback {
  UI_DECLARE_EVENT_TABLE(CHumanAlarm_AppPage)

 public:
  static constexpr const wchar_t* kLayout = L"Human_Alarm/HumanAlarm_Page.xml";
  static constexpr const wchar_t* kRootName = L"FaceAlarmPage";
  static constexpr const wchar_t* kAlarmRowLayout = L"Human_Alarm/WIDGET_HUMAN_ALARM_ITEM.xml";
  static constexpr const wchar_t* kPlanRowLayout = L"Human_Alarm/WIDGET_HUMAN_SET_ITEM.xml";
  static constexpr const wchar_t* kOpRowLayout = L"Human_Alarm/WIDGET_HUMAN_OP_ITEM.xml";
  static constexpr const wchar_t* kSelectedDate = L"file='Human_Alarm/BTN_SELECTDATE.png'";
  static constexpr int kPageSize = 20;
  static constexpr unsigned kLinkTimer = 5343;
  static constexpr unsigned kLinkDelayMs = 500;
  static constexpr int kLinkWebPage = 8;
  static constexpr int kEventWidget = 1000067;
  static constexpr const char* kTelephoneWidget = "1000128";

  // Starts or re-targets the event host on `control` with web page `page`.
  using HostLauncher = std::function<int(int page, CEventDlg* control)>;

  CHumanAlarm_AppPage();
  ~CHumanAlarm_AppPage() override;
  void InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                DirectUICore::CPaintManagerUI* paintManager) override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;
  void OnShow();
  // The texts the page writes itself, made again from what the page and the
  // service module hold: the alarm statistics' caption, the chosen stores'
  // count, the empty list's tip, the alarm rows' states, the plans' store
  // summary and the plan rows' camera lists and notice kinds.
  void ShowInNewLanguage() override;
  // The launcher of the link tab (default: LaunchEventHost).
  void SetHostLauncher(HostLauncher launcher) { launchHost_ = std::move(launcher); }

  // The alarm tab.
  bool ReadAlarmQuery(SdkHumanAlarmQueryParam* out, bool focusOnError);
  void QueryAlarms();
  void ApplyAlarmRange(int64_t start, int32_t days);
  void SetAlarmPaging(int totalPages, int page);
  void EnableAlarmFilters(bool on);
  // The settings tab's plans.
  void ReadPlanQuery(SdkHumanAlarmSetQueryParam* out);
  void QueryPlans(int page);
  void EnablePlanControls(bool on);
  void ResetPlanFilters();
  // The settings tab's operation log.
  bool ReadOpQuery(SdkHumanAlarmOpQueryParam* out, bool focusOnError);
  void QueryOpLog(int page);
  void ResetOpFilters();
  void EnableOpControls(bool on);
  void ApplyOpRange(int64_t start, int64_t span);

  const std::vector<int>& StoresWithPlans() const { return planStores_; }
  const std::vector<int>& ChosenStores() const { return chosenStores_; }
  const HumanAlarmPage& AlarmEntry() const { return alarmEntry_; }
  const SdkHumanAlarmCount& Counts() const { return counts_; }
  const SdkHumanAlarmSet& EditedPlan() const { return editedPlan_; }
  int PendingWebPage() const { return pendingWebPage_; }
  // The alarm of the current answer with that id (null when absent).
  const SdkHumanAlarmInfo* FindAlarm(int id) const;

 private:
  // The alarm filters' defaults, set when the plan stores' answer comes.
  void ResetAlarmFilters();
  void UpdateBatchButtons(bool evaluate);
  // Plan ids of the checked rows joined by ",": kind 2 all, 0 the
  // protecting, 1 the removed ones.
  std::string CollectCheckedPlans(int kind) const;
  DirectUICore::CControlUI* Find(const wchar_t* name) const;
  bool RootShown() const;
  bool Shown(const wchar_t* name) const;
  void SetShown(const wchar_t* name, bool on);
  void SetEnabled(const wchar_t* name, bool on);
  void SetText(const wchar_t* name, const std::wstring& text);
  int NumberIn(const wchar_t* name) const;
  HWND OwnerWindow() const;
  // Both date edits read at the current time of day; focus to the edit at
  // fault when asked.
  bool ReadDateEdits(const wchar_t* startName, const wchar_t* endName, bool focusOnError, int64_t* start,
                     int64_t* end);
  void SelectTab(const wchar_t* button);
  void KillLinkTimer();
  void HighlightDate(const wchar_t** buttons, const wchar_t* chosen, const wchar_t** highlighted);
  void RenderCaption();
  void ShowChosenStores();
  // The empty list's tip, by its language key.
  void ShowNoneTip(const char* key);
  void ShowAlarmsInNewLanguage();
  void ShowPlansInNewLanguage();
  // Rows.
  DirectUICore::CControlUI* NewRow(std::unique_ptr<DirectUICore::CDialogBuilder>& builder, bool& built,
                                   const wchar_t* layout);
  void FillAlarmRow(DirectUICore::CControlUI* row, const SdkHumanAlarmInfo& alarm, int number);
  void FillPlanRow(DirectUICore::CControlUI* row, const SdkHumanAlarmSet& plan, const std::vector<std::string>& aliases);
  // The texts of a plan row made from language texts: its cameras joined
  // and its notice kinds.
  void FillPlanTexts(DirectUICore::CContainerUI* row, const SdkHumanAlarmSet& plan,
                     const std::vector<std::string>& aliases);
  // "manage N stores, open human detect M stores" over the stores with plans.
  void ShowPlanSummary();
  void FillOpRow(DirectUICore::CControlUI* row, const SdkHumanAlarmOp& entry);
  void ShowAlarmEmpty();
  void ShowSetData(bool withData);
  // The shared paging bar of the plans and the log from an answer page.
  void ShowSetPaging(const HumanAlarmPage& entry);
  void ShowAlarmDetail(const SdkHumanAlarmInfo& alarm);
  void TypedDate(const wchar_t* edit, bool opLog);
  // Notifications.
  void OnTab(DirectUICore::TNotifyUI& msg);
  void OnTimer(DirectUICore::TNotifyUI& msg);
  void OnNoneLink(DirectUICore::TNotifyUI& msg);
  void OnAlarmQuick(DirectUICore::TNotifyUI& msg);
  void OnAlarmDateBlur(DirectUICore::TNotifyUI& msg);
  void OnStores(DirectUICore::TNotifyUI& msg);
  void OnStateFilter(DirectUICore::TNotifyUI& msg);
  void OnQueryButton(DirectUICore::TNotifyUI& msg);
  void OnSelectAllAlarms(DirectUICore::TNotifyUI& msg);
  void OnAlarmPager(DirectUICore::TNotifyUI& msg);
  void OnVideo(DirectUICore::TNotifyUI& msg);
  void OnBatchDeal(DirectUICore::TNotifyUI& msg);
  void OnDeal(DirectUICore::TNotifyUI& msg);
  void OnCreateEvent(DirectUICore::TNotifyUI& msg);
  void OnLookUp(DirectUICore::TNotifyUI& msg);
  void OnPlanState(DirectUICore::TNotifyUI& msg);
  void OnPlanEdit(DirectUICore::TNotifyUI& msg);
  void OnPlanDelete(DirectUICore::TNotifyUI& msg);
  void OnPlanFilter(DirectUICore::TNotifyUI& msg);
  void OnSearchFocus(DirectUICore::TNotifyUI& msg);
  void OnSearchBlur(DirectUICore::TNotifyUI& msg);
  // The search edits refuse "&", "#" and "%".
  void OnSearchTyped(DirectUICore::TNotifyUI& msg);
  void OnSelectAllPlans(DirectUICore::TNotifyUI& msg);
  void OnPlanChecked(DirectUICore::TNotifyUI& msg);
  void OnBatch(DirectUICore::TNotifyUI& msg);
  void OnBatchMoreBlur(DirectUICore::TNotifyUI& msg);
  void OnCreatePlan(DirectUICore::TNotifyUI& msg);
  void OnSetPager(DirectUICore::TNotifyUI& msg);
  void OnOpenLog(DirectUICore::TNotifyUI& msg);
  void OnLogBack(DirectUICore::TNotifyUI& msg);
  void OnOpQuick(DirectUICore::TNotifyUI& msg);
  void OnOpDateBlur(DirectUICore::TNotifyUI& msg);
  void OnOpSearch(DirectUICore::TNotifyUI& msg);
  void OnIgnored(DirectUICore::TNotifyUI&) {}
  // Window messages.
  LRESULT OnRefresh(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnCount(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnAlarmList(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlanList(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlanDeleted(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlanEdited(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlanUpdated(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlanAdded(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDealt(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDealView(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnEventDetail(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnAlarmInfo(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnNewPlanStores(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlanStores(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnOperations(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnWidgetState(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlanChannels(WPARAM wParam, LPARAM lParam, bool& handled);

  HostLauncher launchHost_;
  int pendingWebPage_ = 0;
  SdkHumanAlarmCount counts_{};
  bool countsKnown_ = false;  // a count answer has come
  const char* noneTipKey_ = nullptr;
  std::vector<int> planStores_;
  bool planStoresKnown_ = false;  // the service has answered with them once
  std::vector<int> chosenStores_;
  std::vector<int> chosenGroups_;
  HumanAlarmPage alarmEntry_{};
  SdkHumanAlarmDeal lookedDeal_{};
  SdkHumanAlarmSet editedPlan_{};
  const wchar_t* alarmHighlight_ = nullptr;
  const wchar_t* opHighlight_ = nullptr;
  std::unique_ptr<DirectUICore::CDialogBuilder> alarmRows_;
  std::unique_ptr<DirectUICore::CDialogBuilder> planRows_;
  std::unique_ptr<DirectUICore::CDialogBuilder> opRows_;
  bool alarmRowsBuilt_ = false;
  bool planRowsBuilt_ = false;
  bool opRowsBuilt_ = false;
};

// The launcher's entry: builds the page's layout into `parent` with the page
// as builder callback, hands it its root and registers it with the owner's
// paint manager. Null when the layout cannot be built. The caller unhosts
// the page (UnhostPage) before it goes.
std::unique_ptr<CHumanAlarm_AppPage> OpenHumanAlarmPage(DirectUICore::CContainerUI* parent,
                                                        DirectUICore::CAppWindow* owner);
