#pragma once
// The user's my-list groups (named sets of channels from any stores, kept
// as custom channel groups by the service): the client's copy in memory,
// cached in the user folder's mylistgroup.data, with the online count of
// each group and one observer (the my-list page). GUI thread only.
#include <apigate/device_group_records.h>
#include <apigate/sdk_records.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One channel of a my-list group, as the device pickers produce it.
struct MyListChannel {
  char16_t groupName[64];    // filled when the group came from the service
  char16_t storeName[64];
  char16_t reserved[64];
  char16_t deviceName[376];
  char16_t serial[128];
  char16_t storeKey[32];     // the store id as decimal text
  int32_t online;            // 1 online, 0 offline
  int32_t deviceId;
  int32_t telephoneMark;     // 1 when the picker row carried the mark
};
static_assert(sizeof(MyListChannel) == 1468);
static_assert(offsetof(MyListChannel, storeName) == 128);
static_assert(offsetof(MyListChannel, deviceName) == 384);
static_assert(offsetof(MyListChannel, serial) == 1136);
static_assert(offsetof(MyListChannel, storeKey) == 1392);
static_assert(offsetof(MyListChannel, online) == 1456);
static_assert(offsetof(MyListChannel, telephoneMark) == 1464);

struct MyListGroup {
  char16_t name[64] = {};  // the group's identity, compared exactly
  int32_t reserved = 0;
  int32_t onlineCount = 0;
  std::vector<MyListChannel> channels;
};

class IMylnterface {
 public:
  virtual ~IMylnterface() = default;
  virtual void OnGroupAdded(MyListGroup) {}
  virtual void OnGroupModified(std::wstring, MyListGroup) {}
  virtual void OnGroupLabelChanged(std::wstring, std::wstring) {}
  virtual void OnChannelOnlineChanged(std::wstring, std::wstring, int) {}
  virtual void OnChannelMoved(std::wstring, std::wstring, int) {}
  virtual void OnGroupDeleted(std::wstring) {}
};

class MyListGroupStore {
 public:
  static MyListGroupStore* GetInstance();
  // Most groups and channels per group a file may hold.
  static constexpr uint32_t kMaxGroups = 1000;
  static constexpr uint32_t kMaxChannels = 5000;

  // Reads mylistgroup.data once; a foreign header or a cut file is deleted.
  void Load();
  void Save();
  void AddGroup(MyListGroup group);
  void ModifyGroup(const std::wstring& oldName, MyListGroup group);
  void DeleteGroup(const std::wstring& name);
  int HasGroupName(const std::wstring& name) const;
  // A device's online state (notification 2680) onto every channel of it.
  void UpdateDevice(SdkChannelInfo record);
  // The service's custom channel groups replace the held ones (each
  // added as AddGroup does); channel names come from the organisation
  // cache.
  void ReplaceFromService(const std::vector<SdkCustomChannelInfo>& groups);

  static std::wstring FilePath();
  // Forgets the groups and the loaded flag (tests, another account).
  void Reset();

  IMylnterface* observer = nullptr;
  std::vector<MyListGroup> groups;
  // The service's pairs of each group whose channel the organisation cache
  // did not hold when the service's groups were taken (by group name).
  // They stay part of the group: a change of it sends them again, so the
  // service never loses a channel the client has not loaded yet.
  std::map<std::wstring, std::vector<SdkCustomChannelEntry>> unlistedPairs;
  std::string currentSerial;

 private:
  MyListGroupStore() = default;
  bool loaded_ = false;
};

std::wstring GroupNameOf(const MyListGroup& group);
