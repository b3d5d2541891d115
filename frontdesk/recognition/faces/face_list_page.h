#pragma once
// The face list page of the app centre: the arrivals of blacklisted
// persons in the user's stores over a date range (six quick ranges or a
// chosen one) and an optional store set, 20 rows a page, each with the
// arrival picture. A row opens the person's arrival history or the
// arrival's detail with its recording; without any blacklist the page
// guides to the service's web console. GUI thread only; the records that
// come with sent messages are copied before they are kept.
#include <apigate/face_list_api.h>
#include <vexor/directui/calendar_ex.h>
#include <vexor/directui/dialog_builder.h>

#include <cstdint>
#include <string>
#include <vector>

#include "alarms/human_alarms/human_alarm_dates.h"
#include "recognition/faces/face_list_rows.h"
#include "ui/base_page.h"

struct FaceListPage;
namespace DirectUICore {
class CControlUI;
class CListUI;
struct TNotifyUI;
}  // namespace DirectUICore

class CFaceList_AppPage : public CBasePage, public DirectUICore::IDialogBuilderCallback {
  UI_DECLARE_EVENT_TABLE(CFaceList_AppPage)

 public:
  static constexpr const wchar_t* kLayout = L"Facelist/FaceList_Page.xml";
  static constexpr const wchar_t* kRowLayout = L"Facelist/WIDGET_FACELIST_ITEM.xml";
  static constexpr int kRight = 125;

  CFaceList_AppPage();
  ~CFaceList_AppPage() override;
  void InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                DirectUICore::CPaintManagerUI* paintManager) override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;
  void ShowInNewLanguage() override;

  void OnShow();
  // The query the page's filters make now (page from the page box).
  SdkFaceListParam BuildQuery() const;
  void ShowRange(int64_t start, int32_t days);
  void SetPager(int pages, int page);
  void Query();
  const std::vector<int32_t>& SelectedStores() const { return selectedStores_; }
  // The button the current range highlights (null: none).
  DirectUICore::CControlUI* Highlighted() const { return highlighted_; }

 protected:
  // The store picker; true when saved, with the chosen stores and groups.
  virtual bool PickStores(const std::vector<int>& faceStores, std::vector<int32_t>* stores,
                          std::vector<int32_t>* groups);

  void OnQuickRange(DirectUICore::TNotifyUI& msg);
  void OnCustomRange(DirectUICore::TNotifyUI& msg);
  void OnSelectStores(DirectUICore::TNotifyUI& msg);
  void OnPageButton(DirectUICore::TNotifyUI& msg);
  void OnBlacklistTip(DirectUICore::TNotifyUI& msg);
  void OnArriveCount(DirectUICore::TNotifyUI& msg);
  void OnLookVideo(DirectUICore::TNotifyUI& msg);
  void OnSetBlacklist(DirectUICore::TNotifyUI& msg);
  LRESULT OnPageRefresh(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnFaceList(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnFaceUser(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnFaceStores(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnFaceOpen(WPARAM wParam, LPARAM lParam, bool& handled);

 private:
  DirectUICore::CControlUI* Find(const wchar_t* name) const;
  bool Visible() const;
  void EnableControls(bool on);
  void FillList();
  void AddRow(const SdkFaceListItem& item);
  // The range held as the calendar's text and dates.
  void ShowRangeText();
  void ShowSelectedStores();
  void ShowView(bool list, bool noData, bool guide);
  std::string StoreIdsText() const;
  HWND OwnerWindow() const;

  int64_t rangeStart_ = 0;
  int32_t rangeDays_ = 0;
  DirectUICore::CControlUI* highlighted_ = nullptr;
  const FaceListPage* answer_ = nullptr;  // hublet's cache of the main list
  bool blacklistCheckPending_ = false;
  // The search the pending check follows failed, rather than found no arrival.
  bool searchFailed_ = false;
  std::vector<int32_t> selectedStores_;
  std::vector<int32_t> secondStores_;
  std::vector<int> faceStores_;
  FaceListPager pager_;
  DirectUICore::CListUI* list_ = nullptr;
  DirectUICore::CDialogBuilder rowBuilder_;
  bool rowLayoutRead_ = false;
};

// The arrival of the cached blacklist message `key` (message centre or
// arrival tip) opened in the arrival detail over `owner`; false when the
// cache holds no such message.
bool OpenFaceArrivalFromMessage(HWND owner, int key);

// The app centre's entry: builds the page's layout into `parent` with a new
// page as builder callback, hosts the page (InitPage, notifier and message
// filter of `paintManager`) and returns it; null when the layout does not
// build. The caller owns the page, calls UnhostPage before deleting it, and
// calls OnShow each time it shows the page.
CFaceList_AppPage* CreateFaceListPage(DirectUICore::CContainerUI* parent, DirectUICore::CAppWindow* owner,
                                      DirectUICore::CPaintManagerUI& paintManager);
