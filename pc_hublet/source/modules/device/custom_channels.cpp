/*
 * Turns the service's flat list items into self-contained records and keeps them in two vectors,
 * custom channel lists and tour groups. The add methods refuse an id that is already held, so a
 * lookup by id has at most one match among added records. Lookups hand out pointers into the
 * vectors, and Reorder renumbers the groups whose last position NextOrderField continues from.
 */
#include "modules/device/custom_channels.h"

#include <algorithm>
#include <cstring>

namespace {

// The field may fill all N characters without a terminator, so strncmp stops at N and the length
// test rejects a name too long to fit. With N = 4, an unterminated "abcd" does not match the name
// "abcd". A null name matches nothing.
template <size_t N>
bool SameName(const char (&field)[N], const char* name) {
  return name != nullptr && strncmp(field, name, N) == 0 && std::strlen(name) < N;
}

}  // namespace

SdkCustomChannelInfo CustomChannelOfItem(const SdkCustomChannelItem& item) {
  SdkCustomChannelInfo list;
  list.name_flag = 0;
  list.group_id = item.group_id;
  std::memcpy(list.group_name, item.group_name, sizeof(list.group_name));
  list.group_name[sizeof(list.group_name) - 1] = '\0';
  const SdkCustomChannelEntry* entries = CustomChannelItemEntries(&item);
  // A zero or negative channel_count leaves the record without channels.
  for (int32_t i = 0; i < item.channel_count; ++i) list.channels.push_back(entries[i]);
  return list;
}

PollGroupInfo PollGroupOfItem(const SdkPollGroupItem& item) {
  PollGroupInfo group;
  std::memcpy(group.group_name, item.group_name, sizeof(group.group_name));
  group.group_name[sizeof(group.group_name) - 1] = '\0';
  group.group_id = item.group_id;
  group.time_interval = item.time_interval;
  group.order_field = item.order_field;
  group.auto_start_time = item.auto_start_time;
  group.auto_end_time = item.auto_end_time;
  group.state = 0;
  const SdkPollChannel* channels = PollGroupItemChannels(&item);
  for (int32_t i = 0; i < item.channel_count; ++i) group.channels.push_back(channels[i]);
  return group;
}

void CDeviceGroupLists::Clear() {
  customChannels.clear();
  pollGroups.clear();
  customReload = false;
  pollAddInProgress = false;
  newPollGroupId = 0;
  stateMarks.clear();
}

bool CDeviceGroupLists::AddCustomChannel(SdkCustomChannelInfo list) {
  for (const SdkCustomChannelInfo& held : customChannels) {
    if (held.group_id == list.group_id) return false;
  }
  customChannels.push_back(std::move(list));
  return true;
}

bool CDeviceGroupLists::AddPollGroup(PollGroupInfo group) {
  if (FindPollGroup(group.group_id) != nullptr) return false;
  pollGroups.push_back(std::move(group));
  return true;
}

// The pointer leads into the vector, so a later add or removal can leave it dangling. The first
// list with the name wins.
SdkCustomChannelInfo* CDeviceGroupLists::FindCustomChannelByName(const char* name) {
  for (SdkCustomChannelInfo& list : customChannels) {
    if (SameName(list.group_name, name)) return &list;
  }
  return nullptr;
}

PollGroupInfo* CDeviceGroupLists::FindPollGroupByName(const char* name) {
  for (PollGroupInfo& group : pollGroups) {
    if (SameName(group.group_name, name)) return &group;
  }
  return nullptr;
}

PollGroupInfo* CDeviceGroupLists::FindPollGroup(int32_t groupId) {
  for (PollGroupInfo& group : pollGroups) {
    if (group.group_id == groupId) return &group;
  }
  return nullptr;
}

void CDeviceGroupLists::RemoveCustomChannel(int32_t groupId) {
  auto found = std::find_if(customChannels.begin(), customChannels.end(),
                            [groupId](const SdkCustomChannelInfo& list) { return list.group_id == groupId; });
  if (found != customChannels.end()) customChannels.erase(found);
}

void CDeviceGroupLists::RemovePollGroup(int32_t groupId) {
  auto found = std::find_if(pollGroups.begin(), pollGroups.end(),
                            [groupId](const PollGroupInfo& group) { return group.group_id == groupId; });
  if (found != pollGroups.end()) pollGroups.erase(found);
}

// Counts on from the last group, not from the highest number: after a last group with order_field
// 4 the answer is 5.
int32_t CDeviceGroupLists::NextOrderField() const {
  return pollGroups.empty() ? 1 : pollGroups.back().order_field + 1;
}

void CDeviceGroupLists::Reorder(const std::vector<int>& order) {
  // Reads from a copy, because the loop overwrites positions that later steps still need. With
  // groups A, B, C and the order {2, 0, 1} the result is C, A, B, numbered 1, 2, 3. Indexes out of
  // range are skipped, and positions past the end of a short order keep their group.
  const std::vector<PollGroupInfo> old = pollGroups;
  const size_t count = old.size();
  for (size_t i = 0; i < order.size(); ++i) {
    const int k = order[i];
    if (k < 0 || static_cast<size_t>(k) == i || i >= count || static_cast<size_t>(k) >= count) continue;
    pollGroups[i] = old[static_cast<size_t>(k)];
  }
  for (size_t i = 0; i < pollGroups.size(); ++i) pollGroups[i].order_field = static_cast<int32_t>(i + 1);
}
