#pragma once
// The page of the store-duty video alarms: the player module's alarms page
// by page in two modes (untreated, treated), ticks kept by the player
// module, marking one or every ticked alarm processed, a search of treated
// alarms, and the ticked alarms' video in the alarm video pop-up. Rows are
// built from the player module's cache of the page asked; each cell's text
// comes from GetItemText. GUI thread only.
#include <apigate/alarm_records.h>
#include <vexor/directui/notify_impl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/base_page.h"

namespace DirectUICore {
class CComboUI;
class CControlUI;
class CListUI;
struct TNotifyUI;
}  // namespace DirectUICore
class CDlgVedioAlarm;

class CInterviewAlarm_AppPage : public CBasePage {
  UI_DECLARE_EVENT_TABLE(CInterviewAlarm_AppPage)

 public:
  // The page's layout; its root container is "AlarmPage".
  static constexpr const wchar_t* kLayout = L"Interview_Alarm/InterviewAlarm_Page.xml";
  static constexpr int kPageSize = 20;
  static constexpr int kCheckColumnWidth = 70;

  CInterviewAlarm_AppPage();
  ~CInterviewAlarm_AppPage() override;
  void InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                DirectUICore::CPaintManagerUI* paintManager) override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;

  void SetMode(bool treated);
  void Query();
  void EnableControls(bool on);
  void UpdatePaging();
  void UpdatePageButtons();
  void RebuildList();
  void UpdateHeaderCheck();
  void OpenVideo();
  // The text of a cell of the shown page; empty outside it.
  std::wstring GetItemText(int row, int column) const;

  bool TreatedMode() const { return treated_; }
  int CurrentPage() const { return treated_ ? treatedPage_ : untreatedPage_; }
  int TotalPages() const { return treated_ ? treatedPages_ : untreatedPages_; }
  const std::vector<SdkAlarmInfoItem>& Rows() const { return rows_; }
  CDlgVedioAlarm* VideoDialog() const { return videoDlg_.get(); }

 private:
  void FillAlarmTypes();
  void CreateVideoDialog(bool popup);
  int& CurrentPageRef() { return treated_ ? treatedPage_ : untreatedPage_; }
  void ShowPageNumber();
  void GoToPage(int page);
  void OnModeUntreated(DirectUICore::TNotifyUI& msg);
  void OnModeTreated(DirectUICore::TNotifyUI& msg);
  void OnSearch(DirectUICore::TNotifyUI& msg);
  void OnTreatAll(DirectUICore::TNotifyUI& msg);
  void OnOpenVideo(DirectUICore::TNotifyUI& msg);
  void OnPager(DirectUICore::TNotifyUI& msg);
  void OnHeaderCheck(DirectUICore::TNotifyUI& msg);
  void OnPageReturn(DirectUICore::TNotifyUI& msg);
  void OnRowClick(DirectUICore::TNotifyUI& msg);
  LRESULT OnAlarmInfo(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnAlarmList(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnAlarmTreated(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnAlarmPlay(WPARAM wParam, LPARAM lParam, bool& handled);
  bool PageShown() const;
  DirectUICore::CControlUI* Find(const wchar_t* name) const;
  void FillRow(DirectUICore::CControlUI* row, int index);

  int total_ = 0;
  int untreatedPages_ = 1, untreatedPage_ = 1;
  int treatedPages_ = 1, treatedPage_ = 1;
  bool treated_ = false;
  int headerState_ = 0;  // bit 0 untreated select-all, bit 1 treated select-all
  std::vector<SdkAlarmInfoItem> rows_;
  // The ticks of the alarms by id, as handed to the player module.
  std::map<int, int> selected_;
  DirectUICore::CListUI* list_ = nullptr;
  DirectUICore::CComboUI* types_ = nullptr;
  std::unique_ptr<CDlgVedioAlarm> videoDlg_;
};
