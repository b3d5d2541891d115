#pragma once
// The user's tour groups as the client models them: the groups in the
// service's order (written to pollgroup.data after every change), the
// group tour settings (pollgroupcfg.data), the one-key configuration, the
// running tour type, an index from device serial to its first group and
// one observer (the tour page). GUI thread only.
#include <apigate/account_records.h>
#include <apigate/device_group_records.h>
#include <apigate/sdk_records.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// One device channel of a tour group.
struct PollChannel {
  char16_t groupName[64];
  char16_t storeName[128];
  char16_t deviceName[376];
  char16_t serial[128];
  int32_t online;   // 1 online, 0 offline
  int32_t storeId;
};
static_assert(sizeof(PollChannel) == 1400);
static_assert(offsetof(PollChannel, storeName) == 128);
static_assert(offsetof(PollChannel, deviceName) == 384);
static_assert(offsetof(PollChannel, serial) == 1136);
static_assert(offsetof(PollChannel, online) == 1392);
static_assert(offsetof(PollChannel, storeId) == 1396);

struct PollGroup {
  char16_t name[64] = {};
  int32_t interval = 20;  // seconds per step
  int32_t autoStart = 0;  // seconds after local midnight; 0 with autoEnd 0: none
  int32_t autoEnd = 0;
  int32_t onlineCount = 0;
  int32_t state = 0;      // the grid cell (from 1) that tours it; 0 idle
  std::vector<PollChannel> channels;
};

struct PollGroupSettings {
  int32_t width = 0;
  int32_t height = 0;
  std::set<int32_t> groupIds;
};

class IPolllnterface {
 public:
  virtual ~IPolllnterface() = default;
  virtual void OnGroupAdded(PollGroup) {}
  virtual void OnGroupPending(int, std::wstring, int) {}
  virtual void OnGroupModified(std::wstring, PollGroup) {}
  virtual void OnGroupOnlineText(std::wstring, std::wstring) {}
  virtual void OnChannelOnline(std::wstring, std::wstring, int) {}
  virtual void OnChannelState(std::wstring, std::wstring, int) {}
  virtual void OnGroupState(std::wstring, int) {}
  virtual void OnUnused(std::wstring, std::wstring) {}
  virtual void OnGroupDeleted(std::wstring) {}
};

class PollGroupStore {
 public:
  static PollGroupStore* GetInstance();
  static constexpr uint32_t kMaxGroups = 1000;
  static constexpr uint32_t kMaxChannels = 5000;
  static constexpr uint32_t kMaxConfigIds = 10000;

  void GetPollGroups(std::vector<PollGroup>* out) const;
  bool HasGroup(const std::wstring& name) const;
  std::wstring GetGroupNameOfDevice(const std::wstring& serial) const;
  bool IsDeviceInRunningPoll(const std::wstring& serial) const;
  void ModifyGroup(const std::wstring& name, PollGroup group);
  void DeleteGroup(const std::wstring& name);
  void SetGroupPollState(const std::wstring& name, int state);
  void SaveGroups();
  int GetServiceGroupId(const std::wstring& name) const;
  void UnbindFromOneKeyConfig(int groupId);
  // Each group's state becomes the cell (from 1) that the one-key
  // configuration binds it to, 0 for a group it binds to no cell; then
  // SaveGroups. The saved cell tours are then the one-key tour's.
  void BindGroupsToOneKeyCells();
  void NotifyChannelState(const std::wstring& serial, int value);
  void NotifyChannelInfo(const std::wstring& serial, int value);
  void NotifyGroupPending(int taskId, const std::wstring& name, int pending);
  void UpdateDevice(SdkChannelInfo record);
  void GetGroupSettings(PollGroupSettings* out) const { *out = settings_; }
  void SetGroupSettings(PollGroupSettings settings);
  void LoadConfig();
  void SaveConfig();
  // The service's tour groups (hublet's list) replace the held ones: each
  // is appended, announced and saved as the tour page does; channel names
  // come from the organisation cache.
  void ReplaceFromService(const std::vector<PollGroupInfo>& service);
  // One service group as the store holds it (state 0); channels the
  // organisation cache does not hold are left out.
  static PollGroup FromService(const PollGroupInfo& info);
  // The channels FromService left out while their stores were not yet in
  // the organisation cache: each held group for which the service's group
  // now gives more channels is replaced by it (ModifyGroup: it keeps its
  // state, the observer is told).
  void TakeArrivedChannels(const std::vector<PollGroupInfo>& service);
  // pollgroup.data read back (the client itself takes the groups from the
  // service); false and the file deleted when it is foreign or cut.
  bool ReadGroupsFile(std::vector<PollGroup>* out) const;

  static std::wstring GroupsPath();
  static std::wstring ConfigPath();
  void Reset();

  int32_t tourType = 0;  // 0 none, 1 a group tour, 2 an all-groups tour
  IPolllnterface* observer = nullptr;
  std::vector<PollGroup> groups;
  SdkPollConfigInfo oneKeyConfig{};
  // Controlled-user status records by widget key (notification 2770).
  std::map<int32_t, SdkControlUserStatusInfo> statusMap;

 private:
  PollGroupStore() = default;
  std::map<std::wstring, std::wstring> deviceIndex_;
  PollGroupSettings settings_;
};

std::wstring GroupNameOf(const PollGroup& group);
