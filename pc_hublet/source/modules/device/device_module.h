/*
 * Turns client calls into service requests and folds the answers into local lists that the client
 * can read. A public call either reads that local state or sends a request, and the outcome of a
 * request comes in later through one of the private handlers. The Register methods tie those
 * handlers to message ids, so a handler has to be registered before its answer can have any
 * effect. List handlers change the local list first and call Notify afterwards, so a client that
 * reads on the notification finds the new state. The group, POS and event members carry what one
 * answer leaves for the next.
 */
#pragma once
// The device module: loads the signed-in user's channels into the store
// registry with its worker, answers the client's lookups and keeps the
// per-channel preferences, and hosts the device-settings cache, the POS
// and event lists, the custom channel lists and the tour groups.
//
// The device lock guards the registry's channels (the worker imports while
// the GUI thread reads) and the device-settings cache.
#include <corekit/mutex.h>

#include <memory>

#include "hublet/hublet_device.h"
#include "modules/device/custom_channels.h"
#include "modules/device/device_settings_cache.h"
#include "modules/device/device_worker.h"
#include "modules/device/pos_lists.h"
#include "modules/qzsdk/registry/event_temple_cache.h"

class CDevice final : public HubletDevice {
 public:
  CDevice();
  ~CDevice() override;

  void Reset() override;
  int RefreshDeviceStatus() override;
  int GetWidgetChannelList(const SdkWidgetChannelListParam* request) override;
  int GetHumTelChannelList(const SdkWidgetChannelListParam* request) override;
  int GetChannelList(std::vector<SdkChannelInfo>* out, bool* more, bool fromWeb) override;
  int GetDeviceInfo(int storeId, int deviceAutoId, int channelId, SdkChannelInfo* out) override;
  int GetDeviceInfoBySn(const char* key, SdkChannelInfo* out) override;
  int GetDevicePtzSpeed(const char* key) override;
  int SetDevicePtzSpeed(const char* key, int level) override;
  int GetDeviceWndRatio(const char* key) override;
  int SetDeviceWndRatio(const char* key, int mode) override;
  int GetDeviceRateType(const char* key) override;
  int SetDeviceRateType(const char* key, int type) override;
  void SetChannelRateList(DeviceTokenInfo token) override;
  int GetDeviceStatus(int deviceAutoId, int storeId) override;
  int GetDevicesStatus(const std::string& storeId) override;
  int IsDeviceOnlineBySn(const std::string& key) override;
  int IsDeviceOnline(int storeId, int deviceAutoId, int channelId) override;
  int GetDeviceViewing(int deviceAutoId) override;
  int GetDevicesViewing(const std::string& deviceAutoIds) override;
  int RefreshDevicesViewing(const std::string& storeId) override;
  int GetDeviceSetting(DeviceSettingView view, bool refresh) override;
  int SetDeviceSetting(const SdkDeviceSettingParam* record) override;
  int GetSettingAnswer(const DeviceSettingView& view, int type, SdkDeviceSettingParam* out) override;
  int ScreenshotDevice(const void* request) override;
  int GetStoresPosBind(const char* storeIds, int value) override;
  int GetPosBindList(int storeId, std::vector<PosMachineInfo>* out) override;
  int RequestPosBind(int storeId) override;
  // The return value is the number of machines written to `out`, or 0 when `out` is null; the
  // previous content of `out` is replaced, not appended to.
  int GetPosMachines(int storeId, std::vector<PosBindInfo>* out, int deviceKey, bool distinct) override;
  int GetPosMachine(int machineId, PosBindInfo* out) override;
  int GetPosMachineIds(int storeId, std::vector<std::pair<int, int>>* out, int deviceKey) override;
  bool GetHumanAlarmTelList(std::map<std::string, int32_t>* out) override;
  bool GetHumanAlarmUserList(int key, std::vector<SdkUserInfo>* out) override;
  std::string GetOperateLogContent(int key) override;
  int GetEventTemple(int value) override;
  int GetReportEventTemple(int value) override;
  int GetEventDetail(int value) override;
  // The second parameter takes no part in the lookup; items are chosen by templateId alone.
  int GetEventTempleItems(int templateId, int unused, std::vector<EventTempleItem>* out) override;
  int GetEventTempleItem(int templateId, int id, EventTempleItem* out) override;
  int GetTopEventTempleIds(std::vector<int>* out) override;
  int GetEventLevels(std::vector<EventLevelInfo>* out) override;
  // Hands out the live list, not a copy. The item handler clears and appends to this vector, so
  // references and iterators into it must not be kept across incoming answers, while the vector
  // pointer itself stays good as long as the module lives.
  std::vector<SdkCustomChannelInfo>* GetCustomChannelList() override { return &m_groups.customChannels; }
  int GetCustomChannel() override;
  int AddCustomChannel(const SdkCustomChannelInfo* list) override;
  int DeleteCustomChannel(const char* name) override;
  int ModifyCustomChannel(const SdkCustomChannelInfo* list) override;
  // Live list as well: a reload empties and refills it, and a checked group is replaced in place,
  // so look a group up again by its id after a notification.
  std::vector<PollGroupInfo>* GetPollGroupList() override { return &m_groups.pollGroups; }
  int OrderPollGroup(const char* order) override;
  // Changes the local order alone and sends nothing; OrderPollGroup is the call that goes to the
  // service.
  int ReorderPollGroups(const std::vector<int>* order) override;
  int GetPollGroup() override;
  int GetPollGroupState() override;
  // The group is not const because its order_field is filled in here before it is sent, so the
  // caller sees the assigned position afterwards.
  int AddPollGroup(PollGroupInfo* group) override;
  int DeletePollGroup(const char* name) override;
  int ModifyPollGroup(const PollGroupInfo* group) override;
  int SharePollGroup(const char* groupIds, const char* userIds) override;
  int SetPollConfig(const SdkPollConfigInfo* config) override;
  int GetPollConfig() override;
  SdkStoreInfo* GetStoreInfo(int storeId) override;

  // Dereferences the owning pointer unchecked, so it may be called only while m_worker is set; the
  // reference must not outlive the module.
  CDeviceWorker& Worker() { return *m_worker; }
  CDeviceSettingsCache& SettingsCache() { return *m_settings; }

 private:
  // The register methods split the message ids by subject. A new handler needs both a declaration
  // below and an entry in one of them.
  void RegisterHandlers();
  void RegisterListHandlers();
  void RegisterGroupHandlers();
  void FinishChannelLoading();
  // The meaning of wParam and lParam depends on the message: some carry a plain code, others the
  // address of the answer or of a handler's local variable. Such an address is good only until the
  // handler returns.
  static void Notify(int msg, uintptr_t wParam, uintptr_t lParam);
  static std::string DeviceIdOf(int storeId, int deviceAutoId, int channelId);
  // Runs `change` on the registered channel of `key` under the device lock;
  // 0 when the channel is not registered, else 1.
  template <class Change>
  int WithChannel(const char* key, Change change);
  void ApplyChannelStatus(int storeId, int deviceAutoId, int channelId, int status, bool onlyWhenChanged);

  // The handlers share one signature so that they can be registered alike. What `data` and `extra`
  // point to is fixed by the message id alone, so a handler registered under the wrong id would
  // cast to the wrong type without any compile error.
  int OnGetChannelListRsp(void* data, void* extra);
  int OnGetFastChannelListRsp(void* data, void* extra);
  int OnGetWidgetChannelListRsp(void* data, void* extra);
  int OnGetHumTelChannelListRsp(void* data, void* extra);
  int OnGetDeviceViewingRsp(void* data, void* extra);
  int OnGetDeviceViewingItem(void* data, void* extra);
  int OnGetDeviceStatusRsp(void* data, void* extra);
  int OnGetDevicesStatusRsp(void* data, void* extra);
  int OnGetDevicesStatusItem(void* data, void* extra);
  int OnGetDeviceSettingRsp(void* data, void* extra);
  int OnSetDeviceSettingRsp(void* data, void* extra);
  int OnScreenshotDeviceRsp(void* data, void* extra);
  int OnChannelsImported(void* data, void* extra);
  int OnChannelLoadingFinished(void* data, void* extra);

  int OnGetEventLevel(void* data, void* extra);
  int OnGetEventLevelFin(void* data, void* extra);
  int OnGetEventTempleItem(void* data, void* extra);
  int OnGetEventTempleFin(void* data, void* extra);
  int OnGetReportEventTempleFin(void* data, void* extra);
  int OnGetEventDetailRsp(void* data, void* extra);
  int OnClearStorePosBind(void* data, void* extra);
  int OnGetPosMachineRsp(void* data, void* extra);
  int OnIgnoredPosAnswer(void* data, void* extra);
  int OnGetStoresPosBindRsp(void* data, void* extra);
  int OnGetStoresPosBindItem(void* data, void* extra);
  int OnGetStoresPosBindEnd(void* data, void* extra);

  int OnGetCustomChannelNtf(void* data, void* extra);
  int OnGetCustomChannelRsp(void* data, void* extra);
  int OnAddCustomChannelRsp(void* data, void* extra);
  int OnDeleteCustomChannelRsp(void* data, void* extra);
  int OnModifyCustomChannelRsp(void* data, void* extra);
  int OnGetPollGroupNtf(void* data, void* extra);
  int OnGetPollGroupItemNtf(void* data, void* extra);
  int OnPollGroupStateNtf(void* data, void* extra);
  int OnGetPollGroupRsp(void* data, void* extra);
  int OnAddPollGroupRsp(void* data, void* extra);
  int OnDeletePollGroupRsp(void* data, void* extra);
  int OnModifyPollGroupRsp(void* data, void* extra);
  int OnSharePollGroupRsp(void* data, void* extra);
  int OnOrderPollGroupRsp(void* data, void* extra);
  int OnGetPollConfigRsp(void* data, void* extra);
  int OnSetPollConfigRsp(void* data, void* extra);

  // Declared first and therefore destroyed last, after the members that may still use it while
  // they shut down.
  lMutex m_deviceLock;
  // Holds the two lists together with the state that links a request to its answer: the last sent
  // channel list and group, the reload flags and the running marks. The group methods use it
  // without taking m_deviceLock.
  CDeviceGroupLists m_groups;
  // Declared before the worker, so it is still alive while the worker is being destroyed.
  std::unique_ptr<CDeviceSettingsCache> m_settings;
  EventTempleCache m_events;
  CPosLists m_pos;
  // Last: the worker uses the lock and the registry, and is joined first.
  std::unique_ptr<CDeviceWorker> m_worker;
};
