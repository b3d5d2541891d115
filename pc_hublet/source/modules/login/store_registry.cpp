/*
 * Holds groups, stores and channels in memory and answers lookups on them. Channels are owned by
 * one list in order of arrival, while the key and store indexes point into it, so AddChannel and
 * ClearChannels must keep all three in step. Fetch entries feed BuildStoreIdBatch, which marks
 * what it hands out, and SetFetchState then removes or updates them. There is no locking here, so
 * callers have to keep calls from overlapping.
 */
#include "modules/login/store_registry.h"

#include <vexor/base/text.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kBatchIds = 300;

// Built from a pointer and a length, so the text needs no terminating zero in the field.
std::string KeyOf(const SdkChannelInfo& channel) {
  return std::string(channel.achSerial, vexbase::FieldLength(channel.achSerial, sizeof(channel.achSerial)));
}

bool Matches(const SdkChannelInfo* channel, int deviceAutoId, int channelId) {
  return channel->nDeviceAutoId == deviceAutoId && channel->nChannelId == channelId;
}

}  // namespace

CStoreRegistry* CStoreRegistry::GetInstance() {
  static CStoreRegistry* instance = new CStoreRegistry;
  return instance;
}

void CStoreRegistry::AddGroup(const GroupInfo& group) { m_groups.push_back(group); }

// The pointer leads into the vector itself: adding or removing a group can make it invalid, so use
// it at once.
const GroupInfo* CStoreRegistry::FindGroup(int groupId) const {
  for (const GroupInfo& group : m_groups)
    if (group.nGroupId == groupId) return &group;
  return nullptr;
}

// An unknown group gives 0, the same as a group whose sort value is 0.
int CStoreRegistry::GetGroupSort(int groupId) const {
  const GroupInfo* group = FindGroup(groupId);
  return group ? group->nSort : 0;
}

// Later groups move down by one, so a loop that removes several should run from the back.
void CStoreRegistry::RemoveGroupAt(int index) {
  if (index >= 0 && index < GroupCount()) m_groups.erase(m_groups.begin() + index);
}

void CStoreRegistry::GetGroups(std::vector<GroupInfo>* out) const {
  if (out) *out = m_groups;
}

void CStoreRegistry::AddStore(const SdkStoreInfo& store) {
  // The first record of an id stays, which also keeps its bControlled mark when the same store is
  // listed again. Id 0 is refused.
  if (store.nStoreId == 0 || m_stores.count(store.nStoreId)) return;
  m_stores.emplace(store.nStoreId, std::make_unique<SdkStoreInfo>(store));
}

// Adds to the held stores and does not replace them; a store absent from the new list stays until
// ClearStores.
void CStoreRegistry::SetStoreList(const std::vector<SdkStoreInfo>& stores) {
  for (const SdkStoreInfo& store : stores) AddStore(store);
}

std::vector<SdkStoreInfo> CStoreRegistry::Stores() const {
  std::vector<SdkStoreInfo> stores;
  stores.reserve(m_stores.size());
  for (const auto& entry : m_stores) stores.push_back(*entry.second);
  return stores;
}

SdkStoreInfo* CStoreRegistry::GetStore(int storeId) const {
  auto found = m_stores.find(storeId);
  return found != m_stores.end() ? found->second.get() : nullptr;
}

// Only sets the mark: a store left out of a later list stays controlled. Ids not held are ignored.
void CStoreRegistry::MarkControlledStores(const std::vector<SdkStoreInfo>& stores) {
  for (const SdkStoreInfo& store : stores)
    if (SdkStoreInfo* held = GetStore(store.nStoreId)) held->bControlled = 1;
}

bool CStoreRegistry::IsControlledStore(int storeId) const {
  const SdkStoreInfo* store = GetStore(storeId);
  return store && store->bControlled != 0;
}

void CStoreRegistry::SetFetchState(int id, int state) {
  auto entry = std::find_if(m_fetch.begin(), m_fetch.end(), [id](const StoreFetchEntry& e) { return e.id == id; });
  if (entry == m_fetch.end()) return;
  // State 1 ends the entry's bookkeeping, so it no longer counts in FetchEntryCount.
  if (state == 1)
    m_fetch.erase(entry);
  else
    entry->state = state;
}

std::string CStoreRegistry::BuildStoreIdBatch(bool retry) {
  std::string batch;
  if (retry) return batch;
  int taken = 0;
  // With 650 fresh entries, successive calls give 300, 300 and 50 ids, then an empty text. Entries
  // already requested are passed over without using up the limit.
  for (StoreFetchEntry& entry : m_fetch) {
    if (taken == kBatchIds) break;
    if (entry.requestCount != 0) continue;
    entry.requestCount = 1;
    batch += std::to_string(entry.id) + ",";
    ++taken;
  }
  // Drops the last comma, so ids 5 and 9 give "5,9". The test is needed because pop_back on an
  // empty string is undefined.
  if (!batch.empty()) batch.pop_back();
  return batch;
}

bool CStoreRegistry::HasEndedFetch() const {
  return std::any_of(m_fetch.begin(), m_fetch.end(), [](const StoreFetchEntry& e) { return e.state == 4; });
}

void CStoreRegistry::AddChannel(const SdkChannelInfo& channel) {
  m_channels.push_back(std::make_unique<SdkChannelInfo>(channel));
  // The record is on the heap, so this pointer stays good when the vector grows. The indexes use
  // the key and store id as they are now; changing those fields later does not move the record.
  SdkChannelInfo* held = m_channels.back().get();
  const std::string key = KeyOf(*held);
  if (!key.empty()) m_byKey.emplace(key, held);  // the first of a key stays
  if (held->nStoreId != 0) m_byStore[held->nStoreId].push_back(held);
}

SdkChannelInfo* CStoreRegistry::FindChannel(int storeId, int deviceAutoId, int channelId) const {
  // Store 0 means any store. Channels without a store are missing from m_byStore, so only this
  // scan finds them.
  if (storeId == 0) return FindChannelByDevice(deviceAutoId, channelId);
  if (m_channels.empty() || m_byStore.empty()) return nullptr;
  auto store = m_byStore.find(storeId);
  if (store == m_byStore.end()) return nullptr;
  for (SdkChannelInfo* channel : store->second)
    if (Matches(channel, deviceAutoId, channelId)) return channel;
  return nullptr;
}

SdkChannelInfo* CStoreRegistry::FindChannelByDevice(int deviceAutoId, int channelId) const {
  for (const auto& channel : m_channels)
    if (Matches(channel.get(), deviceAutoId, channelId)) return channel.get();
  return nullptr;
}

SdkChannelInfo* CStoreRegistry::GetChannelByKey(const std::string& key) const {
  if (m_channels.empty() || m_byKey.empty()) return nullptr;
  auto found = m_byKey.find(key);
  return found != m_byKey.end() ? found->second : nullptr;
}

int CStoreRegistry::GetChannelIdByKey(const std::string& key) const {
  const SdkChannelInfo* channel = GetChannelByKey(key);
  return channel ? channel->nChannelId : -1;
}

void CStoreRegistry::TakeNewChannels(bool* more, std::vector<SdkChannelInfo>* out) {
  if (more) *more = false;
  // The cursor stays at the end between calls, so after three channels are taken and two added,
  // the next call looks at those two only. A channel that arrives with the flag set is skipped.
  for (; m_handOutCursor < m_channels.size(); ++m_handOutCursor) {
    SdkChannelInfo* channel = m_channels[m_handOutCursor].get();
    if (channel->nReserved4 != 0) continue;
    channel->nReserved4 = 1;
    // With a null out the channels still count as handed out.
    if (out) out->push_back(*channel);
  }
}

std::vector<int> CStoreRegistry::GetStoreDeviceIds(const std::string& storeId) const {
  std::vector<int> ids;
  // Text that is not a number gives 0, which is never a key of m_byStore, so the result is empty.
  const int id = std::atoi(storeId.c_str());
  if (m_channels.empty() || m_byStore.empty()) return ids;
  auto store = m_byStore.find(id);
  if (store == m_byStore.end()) return ids;
  for (const SdkChannelInfo* channel : store->second)
    if (channel->nDeviceAutoId != 0) ids.push_back(channel->nDeviceAutoId);
  // unique drops only neighbouring duplicates, so the sort must come first: 8, 3, 8 becomes 3, 8.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

void CStoreRegistry::ClearChannels() {
  // The indexes go before the records they point to. The cursor must return to 0, or the first
  // channels of the next loading would never be handed out.
  m_byKey.clear();
  m_byStore.clear();
  m_channels.clear();
  m_handOutCursor = 0;
}
