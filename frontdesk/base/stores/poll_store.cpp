/*
 * Turns the tour groups of the service into the held list, looks them up and changes them by name,
 * and passes changes to the observer. ReplaceFromService and TakeArrivedChannels build groups
 * through FromService, which resolves channels in the organisation cache. ModifyGroup,
 * DeleteGroup, SetGroupPollState and BindGroupsToOneKeyCells end in SaveGroups, which writes the
 * file and also rebuilds the serial index, so code that edits `groups` directly must call it too.
 * Online changes from UpdateDevice stay in memory until the next save. Service ids are not kept in
 * the groups; GetServiceGroupId finds them by name when needed.
 */
#include "base/stores/poll_store.h"

#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "base/stores/device_file.h"
#include "base/stores/org_tree_cache.h"
#include "base/helpers/app_paths.h"

namespace {

// The emState value that IsDeviceInRunningPoll takes as a group being toured.
constexpr int32_t kGroupTourPlayState = 3;

// The fields carry no tags, so their order here must stay the same as in WritePollChannel.
bool ReadPollChannel(DeviceFileReader& in, PollChannel* channel) {
  return in.Text(channel->groupName) && in.Text(channel->storeName) && in.Text(channel->deviceName) &&
         in.Text(channel->serial) && in.Int32(&channel->online) && in.Int32(&channel->storeId);
}

bool WritePollChannel(DeviceFileWriter& out, const PollChannel& channel) {
  return out.Text(channel.groupName) && out.Text(channel.storeName) && out.Text(channel.deviceName) &&
         out.Text(channel.serial) && out.Int32(channel.online) && out.Int32(channel.storeId);
}

// The serial in the form the device records are searched by: UTF-8, at most 127 bytes.
// UpdateDevice compares in this form as well.
std::string PollSerialUtf8(const PollChannel& channel) {
  std::string serial = vexbase::WideToUtf8(FieldToWide(channel.serial));
  if (serial.size() > 127) serial.resize(127);
  return serial;
}

// At most `most` bytes of UTF-8: the extra one in the size is for the terminating zero, and the
// 512-byte buffer caps the rest. A limit of 63 therefore uses 64 bytes of the buffer.
std::string NameUtf8(const std::wstring& name, size_t most) {
  std::string text = vexbase::WideToUtf8(name);
  char field[512] = {};
  vexbase::CopyToField(text, field, std::min(most + 1, sizeof(field)));
  return field;
}

}  // namespace

std::wstring GroupNameOf(const PollGroup& group) { return FieldToWide(group.name); }

// Created on first use and never deleted, so no destructor runs at program exit and late callers
// still find it.
PollGroupStore* PollGroupStore::GetInstance() {
  static PollGroupStore* store = new PollGroupStore();
  return store;
}

std::wstring PollGroupStore::GroupsPath() { return GetUserDataPath() + L"pollgroup.data"; }
std::wstring PollGroupStore::ConfigPath() { return GetUserDataPath() + L"pollgroupcfg.data"; }

// Empties the model in memory only: the observer stays set and neither data file is touched.
void PollGroupStore::Reset() {
  groups.clear();
  deviceIndex_.clear();
  settings_ = PollGroupSettings{};
  oneKeyConfig = SdkPollConfigInfo{};
  tourType = 0;
  statusMap.clear();
}

// Works on a copy, so the held groups keep their channels. A channel whose serial the device list
// does not know is dropped from the copy; without a device object every channel is, and the groups
// come back empty but present.
void PollGroupStore::GetPollGroups(std::vector<PollGroup>* out) const {
  *out = groups;
  HubletDevice* device = GetDevicePtr();
  for (PollGroup& group : *out) {
    std::vector<PollChannel> known;
    for (PollChannel& channel : group.channels) {
      SdkChannelInfo record{};
      if (!device || !device->GetDeviceInfoBySn(PollSerialUtf8(channel).c_str(), &record)) continue;
      // When the store is not found, the channel keeps the store name it was saved with.
      if (const SdkStoreInfo* store = device->GetStoreInfo(record.nStoreId)) {
        std::wstring name = vexbase::Utf8ToWide(vexbase::FieldText(store->achStoreName));
        // storeName has 128 units, so 127 leaves one for the terminator.
        if (name.size() > 127) name.resize(127);
        WideToField(name, channel.storeName);
      }
      known.push_back(channel);
    }
    group.channels = std::move(known);
  }
}

bool PollGroupStore::HasGroup(const std::wstring& name) const {
  for (const PollGroup& group : groups) {
    if (GroupNameOf(group) == name) return true;
  }
  return false;
}

std::wstring PollGroupStore::GetGroupNameOfDevice(const std::wstring& serial) const {
  auto found = deviceIndex_.find(serial);
  return found == deviceIndex_.end() ? std::wstring() : found->second;
}

// Answers for a group tour (type 1) only; during an all-groups tour (type 2) it returns false. The
// player is asked about each group in turn, and channels are compared only for groups it reports
// as touring.
bool PollGroupStore::IsDeviceInRunningPoll(const std::wstring& serial) const {
  if (tourType != 1) return false;
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return false;
  for (const PollGroup& group : groups) {
    PlayWndInfo info{};
    player->GetGroupPlayState(NameUtf8(GroupNameOf(group), 511).c_str(), &info);
    if (info.emState != kGroupTourPlayState) continue;
    for (const PollChannel& channel : group.channels) {
      if (FieldToWide(channel.serial) == serial) return true;
    }
  }
  return false;
}

// The observer hears of the change first, while the store still holds the old group. The new group
// may carry another name than `name`, which is how a rename works.
void PollGroupStore::ModifyGroup(const std::wstring& name, PollGroup group) {
  if (observer) observer->OnGroupModified(name, group);
  for (PollGroup& held : groups) {
    if (GroupNameOf(held) != name) continue;
    // The cell that tours the group belongs to the held entry, not to the edited data, so it is
    // carried over before the entry is replaced.
    group.state = held.state;
    held = std::move(group);
    break;
  }
  SaveGroups();
}

// The observer is called while the group is still held, so it can still look it up.
void PollGroupStore::DeleteGroup(const std::wstring& name) {
  if (observer) observer->OnGroupDeleted(name);
  for (auto it = groups.begin(); it != groups.end(); ++it) {
    if (GroupNameOf(*it) == name) {
      groups.erase(it);
      break;
    }
  }
  SaveGroups();
}

// An empty name means every group: (L"", 0) sets them all idle, whereas a given name stops at the
// first match.
void PollGroupStore::SetGroupPollState(const std::wstring& name, int state) {
  for (PollGroup& group : groups) {
    if (!name.empty() && GroupNameOf(group) != name) continue;
    group.state = state;
    if (!name.empty()) break;
  }
  SaveGroups();
}

// Writes the whole file anew and fills the serial index in the same pass. When the header or count
// cannot be written, the earlier index is kept.
void PollGroupStore::SaveGroups() {
  DeviceFileWriter out(GroupsPath());
  if (!out.Header() || !out.UInt32(static_cast<uint32_t>(groups.size()))) return;
  deviceIndex_.clear();
  for (const PollGroup& group : groups) {
    if (!out.Text(group.name) || !out.Int32(group.interval) || !out.Int32(group.state) ||
        !out.UInt32(static_cast<uint32_t>(group.channels.size())))
      return;
    for (const PollChannel& channel : group.channels) {
      if (!WritePollChannel(out, channel)) return;
      // emplace does not overwrite, so a device in several groups stays indexed under the first
      // one in list order.
      deviceIndex_.emplace(FieldToWide(channel.serial), GroupNameOf(group));
    }
  }
}

// A missing file just returns false; any failed read or excessive count goes through `refuse`, so
// the caller never gets a partial list. autoStart and autoEnd are not in the file and keep their
// default 0.
bool PollGroupStore::ReadGroupsFile(std::vector<PollGroup>* out) const {
  out->clear();
  DeviceFileReader in(GroupsPath());
  if (!in.IsOpen()) return false;
  auto refuse = [&] {
    in.CloseAndDelete();
    out->clear();
    return false;
  };
  uint32_t count = 0;
  // 140 is the 128-byte name plus three 4-byte numbers: interval, state and channel count.
  if (!in.Header() || !in.Count(&count, 140) || count > kMaxGroups) return refuse();
  for (uint32_t g = 0; g < count; ++g) {
    PollGroup group;
    uint32_t channels = 0;
    if (!in.Text(group.name) || !in.Int32(&group.interval) || !in.Int32(&group.state) ||
        !in.Count(&channels, sizeof(PollChannel)) || channels > kMaxChannels)
      return refuse();
    group.channels.resize(channels);
    for (PollChannel& channel : group.channels) {
      if (!ReadPollChannel(in, &channel)) return refuse();
      // onlineCount is not stored, so it is counted again from the channels.
      group.onlineCount += channel.online ? 1 : 0;
    }
    out->push_back(std::move(group));
  }
  return true;
}

// Returns 0 when there is no device object, no list or no group of that name; callers treat 0 as
// no group.
int PollGroupStore::GetServiceGroupId(const std::wstring& name) const {
  HubletDevice* device = GetDevicePtr();
  const std::vector<PollGroupInfo>* list = device ? device->GetPollGroupList() : nullptr;
  if (!list) return 0;
  // Cut to 63 bytes before comparing with group_name, so a longer local name can still match its
  // shortened form.
  const std::string wanted = NameUtf8(name, 63);
  for (const PollGroupInfo& info : *list) {
    if (vexbase::FieldText(info.group_name) == wanted) return info.group_id;
  }
  return 0;
}

void PollGroupStore::UnbindFromOneKeyConfig(int groupId) {
  // Clamped so that a negative or too large win_nums cannot lead the loop outside the cells.
  const int windows = std::min(std::max(oneKeyConfig.win_nums, 0), kPollConfigWindows);
  for (int i = 0; i < windows; ++i) {
    if (oneKeyConfig.win_map[i] != groupId) continue;
    oneKeyConfig.win_map[i] = 0;
    if (oneKeyConfig.map_count > 0) --oneKeyConfig.map_count;
    return;
  }
}

void PollGroupStore::BindGroupsToOneKeyCells() {
  const int windows = std::min(std::max(oneKeyConfig.win_nums, 0), kPollConfigWindows);
  for (PollGroup& group : groups) {
    const int id = GetServiceGroupId(GroupNameOf(group));
    group.state = 0;
    // Id 0 must not be searched for, because a free cell also holds 0. With win_map 0, 12, 7 the
    // group with id 7 is found at index 2 and gets state 3.
    for (int i = 0; id != 0 && i < windows; ++i) {
      if (oneKeyConfig.win_map[i] != id) continue;
      group.state = i + 1;
      break;
    }
  }
  SaveGroups();
}

// Reports to OnGroupState, once for every matching channel, so a device in two groups gives two
// calls. NotifyChannelInfo is the one that reaches OnChannelState.
void PollGroupStore::NotifyChannelState(const std::wstring& serial, int value) {
  if (!observer) return;
  for (const PollGroup& group : groups) {
    for (const PollChannel& channel : group.channels) {
      if (FieldToWide(channel.serial) == serial) observer->OnGroupState(GroupNameOf(group), value);
    }
  }
}

void PollGroupStore::NotifyChannelInfo(const std::wstring& serial, int value) {
  if (!observer) return;
  for (const PollGroup& group : groups) {
    for (const PollChannel& channel : group.channels) {
      if (FieldToWide(channel.serial) == serial) observer->OnChannelState(GroupNameOf(group), serial, value);
    }
  }
}

void PollGroupStore::NotifyGroupPending(int taskId, const std::wstring& name, int pending) {
  if (observer) observer->OnGroupPending(taskId, name, pending);
}

void PollGroupStore::UpdateDevice(SdkChannelInfo record) {
  const std::string serial = vexbase::FieldText(record.achSerial);
  const int32_t state = record.nChannelStatus != 0 ? 1 : 0;
  for (PollGroup& group : groups) {
    bool changed = false;
    for (PollChannel& channel : group.channels) {
      // A channel already in that state is skipped; otherwise a repeated record would count it
      // twice in onlineCount.
      if (PollSerialUtf8(channel) != serial || channel.online == state) continue;
      channel.online = state;
      group.onlineCount += state ? 1 : -1;
      changed = true;
      if (observer) observer->OnChannelOnline(GroupNameOf(group), FieldToWide(channel.serial), record.nChannelStatus);
    }
    // One text per group after all its channels are done: if 2 of 5 were online and one more comes
    // up, it ends in 3/5.
    if (changed && observer) {
      observer->OnGroupOnlineText(GroupNameOf(group), GroupNameOf(group) + L"   " +
                                                          std::to_wstring(group.onlineCount) + L"/" +
                                                          std::to_wstring(group.channels.size()));
    }
  }
}

void PollGroupStore::SetGroupSettings(PollGroupSettings settings) {
  settings_ = std::move(settings);
  SaveConfig();
}

void PollGroupStore::LoadConfig() {
  DeviceFileReader in(ConfigPath());
  if (!in.IsOpen()) return;
  int32_t width = 0, height = 0;
  uint32_t count = 0;
  // The settings are touched only after these three numbers are read, so a shorter file leaves
  // them as they were.
  if (!in.Int32(&width) || !in.Int32(&height) || !in.UInt32(&count)) return;
  settings_.groupIds.clear();
  // The ids the file holds, however many the count claims.
  for (uint32_t i = 0; i < count && i < kMaxConfigIds; ++i) {
    int32_t id = 0;
    if (!in.Int32(&id)) break;
    settings_.groupIds.insert(id);
  }
  settings_.width = width;
  settings_.height = height;
}

// Width, height, id count, then the ids, without the header that the groups file has; LoadConfig
// reads the same order.
void PollGroupStore::SaveConfig() {
  DeviceFileWriter out(ConfigPath());
  if (!out.Int32(settings_.width) || !out.Int32(settings_.height) ||
      !out.UInt32(static_cast<uint32_t>(settings_.groupIds.size())))
    return;
  for (int32_t id : settings_.groupIds) {
    if (!out.Int32(id)) return;
  }
}

PollGroup PollGroupStore::FromService(const PollGroupInfo& info) {
  PollGroup group;
  OrgTreeCache* cache = OrgTreeCache::GetInstance();
  const std::wstring name = vexbase::Utf8ToWide(vexbase::FieldText(info.group_name));
  WideToField(name, group.name);
  // An interval of 0 from the service becomes 20 seconds, the default of PollGroup.
  group.interval = info.time_interval == 0 ? 20 : info.time_interval;
  group.autoStart = static_cast<int32_t>(info.auto_start_time);
  group.autoEnd = static_cast<int32_t>(info.auto_end_time);
  for (const SdkPollChannel& entry : info.channels) {
    const CDeviceItem* item = cache->FindStoreDevice(entry.store_id, entry.device_auto_id, entry.channel_id);
    // Skipped channels are not counted anywhere; TakeArrivedChannels notices them later by the
    // larger channel count.
    if (!item) continue;
    const CGroup* store = cache->FindStore(entry.store_id);
    PollChannel channel{};
    WideToField(name, channel.groupName);
    WideToField(store ? store->name : L"", channel.storeName);
    WideToField(item->name, channel.deviceName);
    WideToField(item->serial, channel.serial);
    channel.online = item->online ? 1 : 0;
    channel.storeId = item->storeId;
    group.onlineCount += channel.online;
    group.channels.push_back(channel);
  }
  return group;
}

void PollGroupStore::TakeArrivedChannels(const std::vector<PollGroupInfo>& service) {
  for (const PollGroupInfo& info : service) {
    PollGroup built = FromService(info);
    const std::wstring name = GroupNameOf(built);
    const auto held = std::find_if(groups.begin(), groups.end(),
                                   [&](const PollGroup& group) { return GroupNameOf(group) == name; });
    // Only growth counts: a group held with 3 channels is replaced when 5 now resolve, but not
    // when 3 or fewer do. Groups not held are not added here.
    if (held != groups.end() && built.channels.size() > held->channels.size()) ModifyGroup(name, std::move(built));
  }
}

void PollGroupStore::ReplaceFromService(const std::vector<PollGroupInfo>& service) {
  groups.clear();
  for (const PollGroupInfo& info : service) {
    PollGroup group = FromService(info);
    groups.push_back(group);
    // The group is already in `groups` at this call, but the serial index learns of it only in the
    // SaveGroups that follows.
    if (observer) observer->OnGroupAdded(group);
    SaveGroups();
  }
}
