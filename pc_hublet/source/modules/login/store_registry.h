#pragma once
// The organisation a signed-in user can see: groups, stores by id, the
// bookkeeping of the channel-list loading and every device channel, found
// by position, by key text or by store. Performs no requests. Held
// records keep their addresses until the matching Clear.
//
// A channel's key text is its achSerial field (the channel import writes
// the channel key there); nReserved4 is the handed-out flag.
#include <apigate/sdk_records.h>
#include <apigate/store_records.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct StoreFetchEntry {
  int32_t id;            // store id, or page number of the fast loading
  int32_t requestCount;  // 0 not yet requested, 1 put into a batch
  int32_t state;         // 0 initial, 3 fast page requested, 4 fast list ended here
};

class CStoreRegistry {
 public:
  static CStoreRegistry* GetInstance();

  void AddGroup(const GroupInfo& group);
  const GroupInfo* FindGroup(int groupId) const;
  bool HasGroup(int groupId) const { return FindGroup(groupId) != nullptr; }
  int GetGroupSort(int groupId) const;
  int GroupCount() const { return static_cast<int>(m_groups.size()); }
  void RemoveGroupAt(int index);
  void GetGroups(std::vector<GroupInfo>* out) const;
  void ClearGroups() { m_groups.clear(); }

  void AddStore(const SdkStoreInfo& store);
  void SetStoreList(const std::vector<SdkStoreInfo>& stores);
  SdkStoreInfo* GetStore(int storeId) const;
  bool IsStoreKnown(int storeId) const { return GetStore(storeId) != nullptr; }
  int StoreCount() const { return static_cast<int>(m_stores.size()); }
  // Copies of every held store, by id.
  std::vector<SdkStoreInfo> Stores() const;
  void MarkControlledStores(const std::vector<SdkStoreInfo>& stores);
  bool IsControlledStore(int storeId) const;
  void ClearStores() { m_stores.clear(); }

  void AddFetchEntry(const StoreFetchEntry& entry) { m_fetch.push_back(entry); }
  int FetchEntryCount() const { return static_cast<int>(m_fetch.size()); }
  void SetFetchState(int id, int state);
  // Up to 300 ids not yet requested, separated by commas; each is marked
  // requested. The retry pass offers nothing: an id is requested once.
  std::string BuildStoreIdBatch(bool retry);
  void AddPendingRequest() { ++m_pending; }
  int RemovePendingRequest() { return --m_pending; }
  bool HasEndedFetch() const;
  int PendingRequests() const { return m_pending; }
  // Forgets the bookkeeping of an earlier loading (its entries and its
  // outstanding count), so a new paged loading starts again at page 1.
  void ClearPendingRequests() { m_pending = 0; }
  void ClearFetchEntries() {
    m_fetch.clear();
    m_pending = 0;
  }

  void AddChannel(const SdkChannelInfo& channel);
  SdkChannelInfo* FindChannel(int storeId, int deviceAutoId, int channelId) const;
  bool HasChannel(int storeId, int deviceAutoId, int channelId) const {
    return FindChannel(storeId, deviceAutoId, channelId) != nullptr;
  }
  SdkChannelInfo* FindChannelByDevice(int deviceAutoId, int channelId) const;
  SdkChannelInfo* GetChannelByKey(const std::string& key) const;
  bool HasChannelKey(const std::string& key) const { return GetChannelByKey(key) != nullptr; }
  int GetChannelIdByKey(const std::string& key) const;
  void TakeNewChannels(bool* more, std::vector<SdkChannelInfo>* out);
  std::vector<int> GetStoreDeviceIds(const std::string& storeId) const;
  void ClearChannels();

 private:
  CStoreRegistry() { m_fetch.reserve(20); }

  std::vector<GroupInfo> m_groups;
  std::map<int32_t, std::unique_ptr<SdkStoreInfo>> m_stores;
  std::vector<StoreFetchEntry> m_fetch;
  int32_t m_pending = 0;
  std::vector<std::unique_ptr<SdkChannelInfo>> m_channels;
  std::map<std::string, SdkChannelInfo*> m_byKey;
  std::map<int32_t, std::vector<SdkChannelInfo*>> m_byStore;
  size_t m_handOutCursor = 0;
};
