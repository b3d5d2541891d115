#pragma once
// The details of one finished store inspection (layout
// "OnlineCheck/DLG_ONLINE_CHECK_DETAILS.xml"): its header, its items in the
// check list, the lost-score filter and the export request (view mode);
// in event mode the lost-score items are ticked for store events, given
// assignees and followers through the user picker and sent as one store
// event per ticked item with pictures. GUI thread only.
//
// The opener creates the window owned by the main window, calls one of
// the loaders once, shows it and disables its owner; closing re-enables
// the owner.
#include <apigate/inspection_records.h>
#include <apigate/sdk_records.h>
#include <vexor/directui/app_window.h>

#include <map>
#include <string>
#include <vector>

struct SdkStoreEventInfo;

namespace inspection {

class CWidgetCheckItem;

// The summary of a typed-item (mixed) inspection as its header shows it.
struct ExamScoreSummary {
  float score = 0;
  float total = 0;
  int passed = 0;
  int judged = 0;
  bool hasScored = false;
  bool hasJudged = false;
};

class CDlgOCDetails : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"OnlineCheck/DLG_ONLINE_CHECK_DETAILS.xml";
  // The check list's row layouts, whose controls the event table names.
  static constexpr const wchar_t* kItemRowLayout = L"OnlineCheck/WIDGET_OC_ITEM.xml";
  static constexpr const wchar_t* kGroupRowLayout = L"OnlineCheck/WIDGET_OC_GROUP_ITEM.xml";
  static constexpr int kEventRight = 30;
  static constexpr int kStoreEventType = 11;
  static constexpr int kDefaultPriority = 2;
  static constexpr int kAssessedTextLimit = 500;
  static constexpr int kTooltipWidth = 512;
  static constexpr size_t kTooltipFromChars = 10;

  explicit CDlgOCDetails(const DirectUICore::UIString& layout = kLayout);
  ~CDlgOCDetails() override;

  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

  // View mode; a mixed inspection (type 3) goes to LoadMultiDetails.
  void LoadDetails(const SdkStoreExamDetail& detail, const SdkStoreExamInfo& exam);
  void LoadMultiDetails(const SdkStoreExamDetail& detail, const SdkStoreExamInfo& exam);
  // Event mode; a mixed inspection goes to LoadMultiForEvents.
  void LoadForEvents(const SdkStoreExamInfo& exam, const SdkStoreExamDetail& detail);
  void LoadMultiForEvents(const SdkStoreExamInfo& exam, const SdkStoreExamDetail& detail);
  // The user list arrived: the event boxes may be ticked.
  void EnableCreateEvent();
  // "score ...    passed/judged" of a mixed inspection shown here.
  std::wstring BuildScoreSummary() const;
  const ExamScoreSummary& ScoreSummary() const { return summary_; }

  // The records the submit sends, one per ticked item with pictures.
  std::vector<SdkStoreEventInfo> CollectStoreEvents();

  CWidgetCheckItem* List() const { return list_; }
  bool IsEventMode() const { return eventMode_; }
  bool IsUserListLoaded() const { return userListLoaded_; }
  int StoreId() const { return storeId_; }
  // The event-mode dialog now open (null when none).
  static CDlgOCDetails* CurrentEventDialog();

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CDlgOCDetails"; }
  void Init() override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;

  void OnExport(DirectUICore::TNotifyUI& msg);
  void OnCloseClick(DirectUICore::TNotifyUI&) { Close(2); }
  void OnStretch(DirectUICore::TNotifyUI& msg);
  void OnEventDetail(DirectUICore::TNotifyUI& msg);
  void OnViewMissItem(DirectUICore::TNotifyUI& msg);
  void OnCreateEventTick(DirectUICore::TNotifyUI& msg);
  void OnBatchTick(DirectUICore::TNotifyUI& msg);
  void OnSelectUsers(DirectUICore::TNotifyUI& msg);
  void OnSubmitEvents(DirectUICore::TNotifyUI& msg);
  void OnVideoMark(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CDlgOCDetails)

 private:
  void Load(const SdkStoreExamInfo& exam, const SdkStoreExamDetail& detail, bool forEvents);
  void AddRows(const SdkStoreExamDetail& detail, int valueType, bool mixed, bool forEvents);
  void ShowHeader(const SdkStoreExamInfo& exam, const SdkStoreExamDetail& detail);
  void ShowMixedHeader(const SdkStoreExamInfo& exam);
  void ShowReviewers(const SdkStoreExamDetail& detail);
  void ShowAssessUsers(const SdkStoreExamDetail& detail);
  void ShowTexts(const SdkStoreExamInfo& exam, const SdkStoreExamDetail& detail);
  void PrepareEventControls(const SdkStoreExamInfo& exam);
  void ShowListOrHint(bool anyShown);
  void RefreshBatchButtons();
  void RefreshSubmitButton();
  static void SetCurrentEventDialog(CDlgOCDetails* dialog);
  void SetText(const wchar_t* name, const std::wstring& text, bool tooltip = false);
  void ShowControl(const wchar_t* name, bool visible);

  CWidgetCheckItem* list_ = nullptr;
  bool eventMode_ = false;
  bool userListLoaded_ = false;
  int storeId_ = -1;
  int templateId_ = 0;
  ExamScoreSummary summary_;
  // The pictures of each item as the details gave them (item id), sent
  // with its event: the service knows them by their ids.
  std::map<int, std::vector<SdkExamItemPicture>> itemPictures_;
};

}  // namespace inspection
