#pragma once
// The default device list on the left of the main window (the
// `DevDefaultPage` area of MAIN_WND.xml): search box, screening button, the
// group-device tree (`GroupDeviceList`) and a tip. After login its loader
// thread fetches the organisation and the device channels; the GUI thread
// fills the organisation cache with them and lets the tree show them store
// by store. The page serves search, the online filters, the tree's context
// menu, dragging a camera into the live grid (format 1281) and a few
// notifications. Hosted by the main window as notifier and message filter.
#include <vexor/directui/ui_defs.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/drag_device_record.h"
#include "ui/base_page.h"

namespace DirectUICore {
class CControlUI;
class CEditUI;
}  // namespace DirectUICore
class CGroup;
class CDeviceItem;
class DeviceListLoader;
class GroupDeviceTree;
class GroupDeviceNode;


// A channel handed to the play controller's open or stop list.
struct PlayListChannel {
  char serial[64];
  int32_t sequence;
  int32_t storeId;
  int32_t deviceId;
  int32_t channelId;
};

class CMonitorPage : public CBasePage {
 public:
  static constexpr int kRowControls = 50;
  static constexpr int kOpenAllLimit = 25;
  static constexpr int kDragDistance = 10;
  static constexpr UINT kTimerScreenButton = 5325;
  static constexpr UINT kTimerResultArea = 5326;

  CMonitorPage();
  ~CMonitorPage() override;

  void InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                DirectUICore::CPaintManagerUI* paintManager) override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;
  LRESULT MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;

  // What the main window asks of the page.
  bool HasDeviceTree() const { return tree_ != nullptr; }
  void ReloadTree();
  void RefreshTree();
  void StopLoader();
  std::wstring StoreName(int storeId) const;

  GroupDeviceTree* tree() const { return tree_; }
  // The channels "open all" hands over for a node: at most 25, skipping
  // devices of a running tour, offline and playing devices.
  std::vector<PlayListChannel> ChannelsToOpen(GroupDeviceNode* node) const;
  std::vector<PlayListChannel> ChannelsToStop(GroupDeviceNode* node) const;
  // The last chain handed to the toolkit's drag.
  static std::vector<DragDeviceRecord> LastDragPayload();

  UI_DECLARE_EVENT_TABLE(CMonitorPage)

 private:
  void OnSearch(DirectUICore::TNotifyUI& msg);
  void OnSearchFocus(DirectUICore::TNotifyUI& msg);
  void OnSearchBlur(DirectUICore::TNotifyUI& msg);
  void OnSearchTextChanged(DirectUICore::TNotifyUI& msg);
  void OnScreenButton(DirectUICore::TNotifyUI& msg);
  void OnResultAreaBlur(DirectUICore::TNotifyUI& msg);
  void OnFilterAll(DirectUICore::TNotifyUI& msg);
  void OnFilterOnline(DirectUICore::TNotifyUI& msg);
  void OnFilterOffline(DirectUICore::TNotifyUI& msg);
  void OnMenuItem(DirectUICore::TNotifyUI& msg);
  void OnTreeTimer(DirectUICore::TNotifyUI& msg);
  LRESULT OnOrgRefreshing(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnOrgTreeReady(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnOrgLoadState(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDeviceListReload(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDeviceListLoaded(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnMonitorListUpdate(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnShowDeviceList(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDeviceFunctionList(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnAudioBindList(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnScreenDevices(WPARAM wParam, LPARAM lParam, bool& handled);

  void Search();
  void EndSearch();
  // The online filter "all" (also the first step of a search).
  void FilterAll(bool withUsageEvent);
  void SetOnlineFilter(int filter, const char* textKey);
  void ShowTip(const char* key);
  void ShowTree();
  void RequestListeningBinds(std::vector<int32_t>& stores, int mode);
  // `click`: where the row was right-clicked, in the page window's client
  // pixels; the menu opens there.
  void OpenContextMenu(GroupDeviceNode* node, POINT click);
  void OnDeviceParam(GroupDeviceNode* node);
  void OnCreateOfflineEvent(GroupDeviceNode* node);
  void StartDrag(POINT cursor);
  // The drag chain of a camera: its records one after another, the last
  // with a zero link (the toolkit copies the payload bytes).
  static std::vector<DragDeviceRecord> MakeDragChain(const CDeviceItem& device);
  void CollectChannels(GroupDeviceNode* node, std::vector<PlayListChannel>& out) const;
  // The collected channels that are online and `wanted` (given their
  // window state), at most `limit` of them (0: no limit).
  std::vector<PlayListChannel> ChooseChannels(GroupDeviceNode* node, int limit,
                                              const std::function<bool(const PlayListChannel&, int)>& wanted) const;
  HWND MainWindow() const;
  void EnsureLoader();

  std::unique_ptr<DeviceListLoader> loader_;
  GroupDeviceTree* tree_ = nullptr;
  DirectUICore::CEditUI* editSearch_ = nullptr;
  DirectUICore::CControlUI* btnSearchOnline_ = nullptr;
  DirectUICore::CControlUI* searchResultArea_ = nullptr;
  DirectUICore::CControlUI* searchCb_ = nullptr;
  DirectUICore::CControlUI* searchCbTip_ = nullptr;
  DirectUICore::CControlUI* tipContainer_ = nullptr;
  DirectUICore::CControlUI* tipText_ = nullptr;
  std::vector<int32_t> expandedStores_;
  std::vector<int32_t> searchStores_;
  POINT pressPoint_{};
  bool pressed_ = false;
  bool allDevicesLoaded_ = false;
  std::wstring lastSearch_;
};
