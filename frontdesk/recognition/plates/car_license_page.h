#pragma once
// The licence-plate page of the app centre. The statistics tab hosts the
// service's plate-statistics web page (event-host page 2) in `CarWeb`; the
// recognition tab lists plate records 20 a page, filtered by a date range
// (six quick ranges or a chosen one), the plate places (stores, plate
// cameras, parking spaces; everything once the plate-place chain answers),
// arrival kind, plate kind, tag, plate text and data kind. Rows open the
// plate's arrivals, its tags and its detail with playback; the merge
// interval is set through the service. Results arrive as relayed messages
// and count only while the page is visible. GUI thread only.
#include <apigate/car_license_api.h>
#include <vexor/directui/calendar_ex.h>
#include <vexor/directui/dialog_builder.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "recognition/plates/car_license_query.h"
#include "ui/base_page.h"

namespace DirectUICore {
class CControlUI;
class CListUI;
struct TNotifyUI;
}  // namespace DirectUICore
class CEventDlg;

class CCarLicense_AppPage : public CBasePage, public DirectUICore::IDialogBuilderCallback {
  UI_DECLARE_EVENT_TABLE(CCarLicense_AppPage)

 public:
  static constexpr const wchar_t* kLayout = L"Car_License/CarLicense_Page.xml";
  static constexpr UINT kStatisticsTimer = 5343;
  static constexpr UINT kStatisticsDelayMs = 500;
  static constexpr int kStatisticsHostPage = 2;
  // The first entry of the store selection: stands for "plate places".
  static constexpr int32_t kPlacesMark = 2;
  // The range modes of ApplyDateRange: 0 reset, 1 quick button, 2 chosen.
  enum RangeMode { kRangeReset = 0, kRangeQuick = 1, kRangeChosen = 2 };

  using HostLauncher = std::function<int(int page, CEventDlg* control)>;

  CCarLicense_AppPage();
  ~CCarLicense_AppPage() override;
  void InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                DirectUICore::CPaintManagerUI* paintManager) override;
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;
  void ShowInNewLanguage() override;
  void SetHostLauncher(HostLauncher launcher) { launchHost_ = std::move(launcher); }

  void OnShow();
  void ApplyDateRange(int64_t start, int spanDays, RangeMode mode);
  // The query inputs as the filter controls give them now.
  carlicense::CarQueryInputs QueryInputs() const;
  std::string LaneFilter() const;
  void Query();
  void UpdatePager(int total, int page);

  const std::wstring& CurrentTab() const { return currentTab_; }
  int PendingHostPage() const { return pendingHostPage_; }
  // The highlighted quick-date button's name, empty when none.
  std::wstring HighlightedRange() const;
  // The range the calendar holds, the queries' range.
  DirectUICore::UIDateRange ChosenRange() const;
  const std::vector<int32_t>& SelectedStores() const { return stores_; }
  const std::vector<int32_t>& SelectedCameras() const { return cameras_; }
  const std::vector<int32_t>& SelectedSpaces() const { return spaces_; }
  int SelectedTagId() const { return tagId_; }
  int CurrentPage() const { return currentPage_; }
  int TotalPages() const { return totalPages_; }

 protected:
  // The windows the page opens; overridable so the page can be driven alone.
  // The plate-place choice on the three lists; true when it was taken.
  virtual bool ChoosePlatePlaces(std::vector<int32_t>* stores, std::vector<int32_t>* cameras,
                                 std::vector<int32_t>* spaces);
  virtual void OpenArrivals(const SdkCheliuRecordInfo& record);
  // The tag dialog's result (1 taken); `tagsChanged` set when tags were
  // added or removed.
  virtual int OpenPlateTags(const SdkCheliuRecordInfo& record, int* tagsChanged);
  virtual void OpenDetail(const SdkCheliuRecordInfo& record);
  virtual void OpenMerge(int interval);
  virtual void ShowTip(const char* key);

  void OnBtnCarStatistics(DirectUICore::TNotifyUI& msg);
  void OnBtnCarRegco(DirectUICore::TNotifyUI& msg);
  void OnStatisticsTimer(DirectUICore::TNotifyUI& msg);
  void OnQuickDate(DirectUICore::TNotifyUI& msg);
  void OnCustomDate(DirectUICore::TNotifyUI& msg);
  void OnBtnCarStores(DirectUICore::TNotifyUI& msg);
  void OnTagSelected(DirectUICore::TNotifyUI& msg);
  void OnBtnCarMerge(DirectUICore::TNotifyUI& msg);
  void OnPageCommand(DirectUICore::TNotifyUI& msg);
  void OnBtnCarArrive(DirectUICore::TNotifyUI& msg);
  void OnBtnCarTag(DirectUICore::TNotifyUI& msg);
  void OnBtnCarVideo(DirectUICore::TNotifyUI& msg);
  LRESULT OnPageRefresh(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnParkList(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnTagList(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnFilter(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnFiltered(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnCarList(WPARAM wParam, LPARAM lParam, bool& handled);

 private:
  DirectUICore::CControlUI* Find(const wchar_t* name) const;
  bool PageVisible() const;
  void ShowStatisticsTab();
  void SelectTab(const wchar_t* button, const wchar_t* container);
  void ResetQuery();
  void EnableFilters(bool on);
  void EnablePagerArrows(int total, int page);
  void Unhighlight();
  void Highlight(const wchar_t* button);
  DirectUICore::CCalendarExUI* RangeCalendar() const;
  void ShowRangeText(const DirectUICore::UIDate& first, const DirectUICore::UIDate& last);
  void UpdateSelectionLabel();
  void FillTagCombo();
  void ShowCarList();
  bool RowRecord(const DirectUICore::TNotifyUI& msg, SdkCheliuRecordInfo* out) const;

  std::wstring currentTab_ = L"BtnCarStatistics";
  std::wstring shownContainer_ = L"CarEventPage";
  int pendingHostPage_ = 0;
  DirectUICore::CControlUI* highlighted_ = nullptr;
  std::vector<int32_t> stores_;
  std::vector<int32_t> cameras_;
  std::vector<int32_t> spaces_;
  int tagId_ = 0;
  int currentPage_ = 0;
  int totalPages_ = 0;
  DirectUICore::CListUI* list_ = nullptr;
  DirectUICore::CDialogBuilder rowBuilder_;
  bool rowLayoutRead_ = false;
  HostLauncher launchHost_;
};

// The app centre's entry: builds the page's layout into `parent` with a new
// page as builder callback, hosts the page (InitPage, notifier and message
// filter of `paintManager`) and returns it; null when the layout does not
// build. The caller owns the page, calls UnhostPage before deleting it, and
// calls OnShow each time it shows the page.
CCarLicense_AppPage* CreateCarLicensePage(DirectUICore::CContainerUI* parent, DirectUICore::CAppWindow* owner,
                                          DirectUICore::CPaintManagerUI& paintManager);
