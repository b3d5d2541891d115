#pragma once
// The single-choice picker of a camera channel bound to a point-of-sale
// machine: the top groups, the caller's stores below them, and under each
// store the channels bound to its machines, asked of the service ten
// stores at a time. The tree is rebuilt after each answer. After 1 the
// chosen box's tag is the chosen device entry (none when no box was
// clicked).
#include <vexor/directui/app_window.h>

#include <string>
#include <vector>

#include "ui/pickers/picker_search.h"

class CDeviceItem;
struct RefNode;

class CDeviceSelDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr int kBatchSize = 10;

  explicit CDeviceSelDlg(const DirectUICore::UIString& layout = L"DLG_DEVICES_SEL.xml");

  std::vector<int> storeIds;
  int batchStart = 0;
  int loadedEnd = -1;
  DirectUICore::CControlUI* chosenBox = nullptr;

  CDeviceItem* ChosenDevice() const;
  // The store ids of one request: at most ten from `start`, "%d" then ",%d".
  static std::string BatchText(const std::vector<int>& ids, int start, int* count);

  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CDeviceSelDlg"; }
  void Init() override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;

  void OnCancel(DirectUICore::TNotifyUI&) { Close(2); }
  void OnSave(DirectUICore::TNotifyUI&) { Close(1); }
  void OnSearch(DirectUICore::TNotifyUI&) { picker_.Search("STRING_SEARCH_TIP", false); }
  void OnSearchFocus(DirectUICore::TNotifyUI&) { picker_.ClearHint("STRING_SEARCH_TIP"); }
  void OnSearchBlur(DirectUICore::TNotifyUI&) { picker_.RestoreHint("STRING_SEARCH_TIP"); }
  void OnSearchChanged(DirectUICore::TNotifyUI& msg);
  void OnChoose(DirectUICore::TNotifyUI& msg);
  LRESULT OnBindings(WPARAM wParam, LPARAM lParam, bool& handled);
  UI_DECLARE_EVENT_TABLE(CDeviceSelDlg)

 private:
  void FillTree();
  void AddStores(RefNode* top);
  void RequestBatch();

  PickerTree picker_;
};
