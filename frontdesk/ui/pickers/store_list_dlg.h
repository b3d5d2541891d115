#pragma once
// The modal check-box tree in which the feature pages choose stores and
// store groups (and, in the car-park mode, stores, plate cameras and
// parking spaces). Checking a row checks everything below it; the caller
// reads the chosen ids after the dialog ended with 1.
#include <vexor/directui/app_window.h>

#include <set>
#include <string>
#include <vector>

#include "ui/pickers/picker_search.h"

class CMonitorRefList;
struct RefNode;
class CGroup;

class CStoreListDlg : public DirectUICore::CAppWindow {
 public:
  // Modes: 0 every group and store with a store below it; 1 as 0, stores
  // without the alarm labelled; 2 only the preset stores and their groups;
  // 4 car parks; 5 only nodes whose id is preset.
  static constexpr int kModeAll = 0;
  static constexpr int kModeAlarm = 1;
  static constexpr int kModeLimited = 2;
  static constexpr int kModeCarPark = 4;
  static constexpr int kModePreset = 5;

  explicit CStoreListDlg(const DirectUICore::UIString& layout = L"DLG_STORES_LIST.xml");

  void SetMode(int mode, std::vector<int> presetIds);
  void SetSelection(std::vector<int> storeIds, std::vector<int> groupIds);
  void RefreshList();
  void LoadChosen();

  // Car-park mode: the checked parking spaces ("<camera id>#<sort>") and
  // plate cameras (their ids), never by list positions, which change with
  // the service's lists.
  std::vector<std::string> chosenCarPortIds;
  std::vector<std::string> chosenDeviceIds;
  std::vector<int> chosenStores;
  std::vector<int> chosenGroups;
  int mode = kModeAll;
  std::vector<int> presetIds;
  std::set<int> allowedIds;

  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CStoreListDlg"; }
  void Init() override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;

  void OnCancel(DirectUICore::TNotifyUI&) { Close(2); }
  void OnSearch(DirectUICore::TNotifyUI&) { picker_.Search("STRING_INPUT_STORE", true); }
  void OnSearchFocus(DirectUICore::TNotifyUI&) { picker_.ClearHint("STRING_INPUT_STORE"); }
  void OnSearchBlur(DirectUICore::TNotifyUI&) { picker_.RestoreHint("STRING_INPUT_STORE"); }
  void OnSave(DirectUICore::TNotifyUI&);
  void OnCheck(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CStoreListDlg)

 private:
  bool IsChosen(int id) const;
  std::wstring RowText(const CGroup& node) const;
  void AddNodeBelow(RefNode* parent, const CGroup& node);
  void AddCarParks(RefNode* top);
  void CollectCarPark();
  void CollectStoresAndGroups();

  PickerTree picker_;
};
