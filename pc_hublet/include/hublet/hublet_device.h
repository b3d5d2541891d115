#pragma once
// The device module as the client sees it: the signed-in user's channels
// and their lookups (a key is a channel key text "%d#%d@%d": device auto
// id, property id, channel id), online status, per-channel preferences,
// viewer counts, device settings, POS data, event templates, custom channel
// lists and tour groups. Called on the GUI thread; records handed out stay
// valid until the next change on that thread.
#include <apigate/device_group_records.h>
#include <apigate/pos_records.h>
#include <apigate/sdk_records.h>
#include <apigate/store_records.h>
#include <apigate/widget_records.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "hublet/device_setting_records.h"
#include "hublet/disp_event.h"
#include "hublet/event_records.h"

class HUBLET_API HubletDevice : public CDispEvent {
 public:
  ~HubletDevice() override = default;
  // Forgets the signed-in user's channels, custom channel lists and tour
  // groups (logout).
  virtual void Reset() = 0;
  // Starts loading the channels; 1.
  virtual int RefreshDeviceStatus() = 0;
  virtual int GetWidgetChannelList(const SdkWidgetChannelListParam* request) = 0;
  virtual int GetHumTelChannelList(const SdkWidgetChannelListParam* request) = 0;
  // fromWeb: the records the web-API client holds (their number); else the
  // channels not handed out before (1).
  virtual int GetChannelList(std::vector<SdkChannelInfo>* out, bool* more, bool fromWeb) = 0;
  // 1 and a copy of the channel, or 0 with `out` untouched.
  virtual int GetDeviceInfo(int storeId, int deviceAutoId, int channelId, SdkChannelInfo* out) = 0;
  virtual int GetDeviceInfoBySn(const char* key, SdkChannelInfo* out) = 0;
  virtual int GetDevicePtzSpeed(const char* key) = 0;
  virtual int SetDevicePtzSpeed(const char* key, int level) = 0;
  virtual int GetDeviceWndRatio(const char* key) = 0;
  virtual int SetDeviceWndRatio(const char* key, int mode) = 0;
  virtual int GetDeviceRateType(const char* key) = 0;
  virtual int SetDeviceRateType(const char* key, int type) = 0;
  virtual void SetChannelRateList(DeviceTokenInfo token) = 0;
  virtual int GetDeviceStatus(int deviceAutoId, int storeId) = 0;
  virtual int GetDevicesStatus(const std::string& storeId) = 0;
  virtual int IsDeviceOnlineBySn(const std::string& key) = 0;
  virtual int IsDeviceOnline(int storeId, int deviceAutoId, int channelId) = 0;
  virtual int GetDeviceViewing(int deviceAutoId) = 0;
  virtual int GetDevicesViewing(const std::string& deviceAutoIds) = 0;
  // -1 when the store has no device.
  virtual int RefreshDevicesViewing(const std::string& storeId) = 0;
  virtual int GetDeviceSetting(DeviceSettingView view, bool refresh) = 0;
  virtual int SetDeviceSetting(const SdkDeviceSettingParam* record) = 0;
  // The values of one type of a read answer's view, put back where the
  // type's single-setting record keeps them (`out` zeroed first, the view's
  // channel and `type` filled in): 1 when the view holds the type's values,
  // else 0.
  virtual int GetSettingAnswer(const DeviceSettingView& view, int type, SdkDeviceSettingParam* out) = 0;
  virtual int ScreenshotDevice(const void* request) = 0;
  virtual int GetStoresPosBind(const char* storeIds, int value) = 0;
  virtual int GetPosBindList(int storeId, std::vector<PosMachineInfo>* out) = 0;
  virtual int RequestPosBind(int storeId) = 0;
  virtual int GetPosMachines(int storeId, std::vector<PosBindInfo>* out, int deviceKey, bool distinct) = 0;
  virtual int GetPosMachine(int machineId, PosBindInfo* out) = 0;
  virtual int GetPosMachineIds(int storeId, std::vector<std::pair<int, int>>* out, int deviceKey) = 0;
  virtual bool GetHumanAlarmTelList(std::map<std::string, int32_t>* out) = 0;
  virtual bool GetHumanAlarmUserList(int key, std::vector<SdkUserInfo>* out) = 0;
  virtual std::string GetOperateLogContent(int key) = 0;
  virtual int GetEventTemple(int value) = 0;
  virtual int GetReportEventTemple(int value) = 0;
  virtual int GetEventDetail(int value) = 0;
  virtual int GetEventTempleItems(int templateId, int unused, std::vector<EventTempleItem>* out) = 0;
  virtual int GetEventTempleItem(int templateId, int id, EventTempleItem* out) = 0;
  // The ids of the top-level templates held (each kept as its own entry
  // under its id, parent 0), in arrival order; their number.
  virtual int GetTopEventTempleIds(std::vector<int>* out) = 0;
  virtual int GetEventLevels(std::vector<EventLevelInfo>* out) = 0;
  // Custom channel lists and tour groups: the lists are the module's own
  // (valid until the next change on the GUI thread); deletes by name give
  // -1 without a request when no saved list of that name is held.
  virtual std::vector<SdkCustomChannelInfo>* GetCustomChannelList() = 0;
  virtual int GetCustomChannel() = 0;
  virtual int AddCustomChannel(const SdkCustomChannelInfo* list) = 0;
  virtual int DeleteCustomChannel(const char* name) = 0;
  virtual int ModifyCustomChannel(const SdkCustomChannelInfo* list) = 0;
  virtual std::vector<PollGroupInfo>* GetPollGroupList() = 0;
  virtual int OrderPollGroup(const char* order) = 0;
  // Puts group order[i] at position i of the local list; 0.
  virtual int ReorderPollGroups(const std::vector<int>* order) = 0;
  virtual int GetPollGroup() = 0;
  virtual int GetPollGroupState() = 0;
  // Gives the group the next position in the user's order before sending.
  virtual int AddPollGroup(PollGroupInfo* group) = 0;
  virtual int DeletePollGroup(const char* name) = 0;
  virtual int ModifyPollGroup(const PollGroupInfo* group) = 0;
  virtual int SharePollGroup(const char* groupIds, const char* userIds) = 0;
  virtual int SetPollConfig(const SdkPollConfigInfo* config) = 0;
  virtual int GetPollConfig() = 0;
  // The registered store, null when not registered.
  virtual SdkStoreInfo* GetStoreInfo(int storeId) = 0;
};
