#pragma once
// The batch export of finished inspections: the records matching a filter
// (stores, creators, auditors, a date range), 16 to a page, with ticks;
// the ticked records of the page shown, or every matching record (at most
// 1000), go to the export worker, which writes one report per inspection
// into the chosen folder. One dialog at a time, modeless.
#include <apigate/inspection_records.h>
#include <apigate/sdk_records.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/dialog_builder.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/pickers/user_sel_dlg.h"
#include "base/helpers/local_date.h"

namespace inspection {

// What the dialog starts from: the online-check page's filter (empty for
// a launcher). Times are "YYYY-MM-DD hh:mm:ss", empty when not set.
struct BatchExportFilter {
  std::vector<int> storeIds;
  std::vector<int> storeGroups;  // only kept to reopen the store picker
  std::vector<UserRoleGroup> creatorCandidates;
  std::vector<SdkUserInfo> creators;
  std::vector<int32_t> creatorPick;  // kept to reopen the picker
  std::vector<UserRoleGroup> auditorCandidates;
  std::vector<SdkUserInfo> auditors;
  std::vector<int32_t> auditorPick;
  std::string startText;
  LocalSystemTime startDate;
  std::string endText;
  LocalSystemTime endDate;
};

// One request of finished inspections, as sent to the business layer.
struct ExamPageQuery {
  std::string startTime;
  std::string endTime;
  int page = 1;
  int pageSize = 16;
  std::string creatorIds;  // decimal ids joined by ","
  std::string storeIds;
  std::string auditorIds;
};

class CBatchExportDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"OnlineCheck/Dlg_BATCH_EXPORT.xml";
  static constexpr const wchar_t* kRowLayout = L"OnlineCheck/WIDGET_EXAM_PAGE_ITEM.xml";
  static constexpr int kPageSize = 16;
  static constexpr int kDownloadAllSize = 1000;
  static constexpr UINT kExportTimer = 5342;

  CBatchExportDlg();
  void SetFilter(BatchExportFilter filter) { filter_ = std::move(filter); }
  const BatchExportFilter& Filter() const { return filter_; }
  const std::vector<int32_t>& TickedIds() const { return ticked_; }
  int TotalCount() const { return totalCount_; }
  // The open dialog (null when none).
  static CBatchExportDlg* Current();

  // How pages are asked for (default: the business layer's page request).
  static void SetExamPageRequester(std::function<void(const ExamPageQuery&)> requester);

  LRESULT OnExamExportList(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnExportProgress(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnExamCreators(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnExamAdmins(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnExamAuditors(WPARAM wParam, LPARAM lParam, bool& handled);

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CBatchExportDlg"; }
  void Init() override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;
  void OnFinalMessage(HWND hwnd) override;

  void OnClose(DirectUICore::TNotifyUI&) { Close(2); }
  void OnExportTimer(DirectUICore::TNotifyUI& msg);
  void OnBtnBrowser(DirectUICore::TNotifyUI&);
  void OnBtnStoreName(DirectUICore::TNotifyUI&);
  void OnBtnCreatorName(DirectUICore::TNotifyUI&);
  void OnBtnAuditorName(DirectUICore::TNotifyUI&);
  void OnSelectFrom(DirectUICore::TNotifyUI& msg);
  void OnSelectTo(DirectUICore::TNotifyUI& msg);
  void OnQuery(DirectUICore::TNotifyUI&) { Query(); }
  void OnBtnExport(DirectUICore::TNotifyUI&);
  void OnBtnExportAll(DirectUICore::TNotifyUI&);
  void OnBtnChoose(DirectUICore::TNotifyUI& msg);
  void OnFirstPage(DirectUICore::TNotifyUI&) { RequestPage(1, kPageSize); }
  void OnPreviousPage(DirectUICore::TNotifyUI&);
  void OnNextPage(DirectUICore::TNotifyUI&);
  void OnLastPage(DirectUICore::TNotifyUI&) { RequestPage(TotalPages(), kPageSize); }
  UI_DECLARE_EVENT_TABLE(CBatchExportDlg)

 private:
  void Query() { RequestPage(1, kPageSize); }
  void RequestPage(int page, int pageSize);
  int CurrentPage() const;
  int TotalPages() const;
  void ShowStoreText();
  void ShowUserText(const wchar_t* button, const std::vector<SdkUserInfo>& users, const char* emptyKey);
  void ShowPresetDate(const wchar_t* calendar, LocalSystemTime* date);
  bool PickDate(DirectUICore::TNotifyUI& msg, bool start);
  void PickUsers(int selectType, std::vector<UserRoleGroup>& candidates, std::vector<SdkUserInfo>& chosen,
                 std::vector<int32_t>& pick);
  void EnableButtons(bool exportButtons, bool closeButtons);
  void ShowPage(const SdkStoreExamPage& page);
  void AddRow(const SdkStoreExamInfo& record);
  void OnChooseAll();
  bool SaveFolder(std::wstring* folder) const;

  BatchExportFilter filter_;
  std::vector<SdkStoreExamInfo> records_;
  std::vector<int32_t> ticked_;
  int totalCount_ = 0;
  DirectUICore::CDialogBuilder rowBuilder_;
};

// Closes an open batch export dialog and opens one over `parent` with the
// filter; its window becomes BatchExportDlgWindow(). Null when it fails.
HWND ShowBatchExportDlg(HWND parent, BatchExportFilter filter);
// The launcher's entry: the dialog with no filter.
HWND OpenBatchExportDlg(HWND owner);

// A row's score and time texts.
std::wstring BatchRowScoreText(const SdkStoreExamInfo& record);
std::wstring BatchRowTimeText(const SdkStoreExamInfo& record);

}  // namespace inspection
