/*
 * Holds the user's named channel groups and keeps the copy on disk in step with them. Load fills
 * the groups from the file once, while ReplaceFromService rebuilds them from the service's pairs,
 * taking names and serials from the organisation cache, so that cache has to be filled first for a
 * pair to be listed. AddGroup, ModifyGroup and DeleteGroup each notify the observer and rewrite
 * the whole file. UpdateDevice changes the online marks and counts in memory and passes them to
 * the observer without saving.
 */
#include "base/stores/mylist_store.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>

#include "base/stores/device_file.h"
#include "base/stores/org_tree_cache.h"
#include "base/helpers/app_paths.h"

namespace {

// The channel record's fields in file order.
bool ReadMyListChannel(DeviceFileReader& in, MyListChannel* channel) {
  // The first failed read ends the chain. WriteMyListChannel writes the fields in this same order;
  // a field moved in one has to move in the other, or the file reads back shifted.
  return in.Text(channel->groupName) && in.Text(channel->storeName) && in.Text(channel->reserved) &&
         in.Text(channel->deviceName) && in.Text(channel->serial) && in.Text(channel->storeKey) &&
         in.Int32(&channel->online) && in.Int32(&channel->deviceId) && in.Int32(&channel->telephoneMark);
}

bool WriteMyListChannel(DeviceFileWriter& out, const MyListChannel& channel) {
  return out.Text(channel.groupName) && out.Text(channel.storeName) && out.Text(channel.reserved) &&
         out.Text(channel.deviceName) && out.Text(channel.serial) && out.Text(channel.storeKey) &&
         out.Int32(channel.online) && out.Int32(channel.deviceId) && out.Int32(channel.telephoneMark);
}

std::string MyListSerialUtf8(const MyListChannel& channel) {
  std::string serial = vexbase::WideToUtf8(FieldToWide(channel.serial));
  if (serial.size() > 127) serial.resize(127);
  return serial;
}

bool DeviceOnlineNow(const MyListChannel& channel) {
  HubletDevice* device = GetDevicePtr();
  return device && device->IsDeviceOnlineBySn(MyListSerialUtf8(channel)) != 0;
}

std::wstring MyListLabel(const MyListGroup& group) {
  return GroupNameOf(group) + L"   " + std::to_wstring(group.onlineCount) + L"/" +
         std::to_wstring(group.channels.size());
}

}  // namespace

std::wstring GroupNameOf(const MyListGroup& group) { return FieldToWide(group.name); }

MyListGroupStore* MyListGroupStore::GetInstance() {
  static MyListGroupStore* store = new MyListGroupStore();
  return store;
}

std::wstring MyListGroupStore::FilePath() { return GetUserDataPath() + L"mylistgroup.data"; }

void MyListGroupStore::Reset() {
  groups.clear();
  unlistedPairs.clear();
  loaded_ = false;
}

void MyListGroupStore::Load() {
  if (loaded_) return;
  // Set before the file is opened, so a missing or rejected file is not tried again until Reset.
  loaded_ = true;
  DeviceFileReader in(FilePath());
  if (!in.IsOpen()) return;
  uint32_t count = 0;
  // 128 bytes of name, 4 of reserved and 4 of channel count make the 136 passed for one group.
  if (!in.Header() || !in.Count(&count, 132 + 4) || count > kMaxGroups) return in.CloseAndDelete();
  for (uint32_t g = 0; g < count; ++g) {
    MyListGroup group;
    uint32_t channels = 0;
    if (!in.Text(group.name) || !in.Int32(&group.reserved) || !in.Count(&channels, sizeof(MyListChannel)) ||
        channels > kMaxChannels)
      return in.CloseAndDelete();
    for (uint32_t c = 0; c < channels; ++c) {
      MyListChannel channel{};
      if (!ReadMyListChannel(in, &channel)) return in.CloseAndDelete();
      // The online count is taken from the devices as they are now, since Save does not write it.
      // Online channels go to the front one by one and so end up reversed: A online, B offline, C
      // online in the file becomes C, A, B.
      if (DeviceOnlineNow(channel)) {
        ++group.onlineCount;
        group.channels.insert(group.channels.begin(), channel);
      } else {
        group.channels.push_back(channel);
      }
    }
    // A name the store already holds (repeated in the file) is dropped.
    if (!HasGroupName(GroupNameOf(group))) groups.push_back(std::move(group));
  }
}

void MyListGroupStore::Save() {
  DeviceFileWriter out(FilePath());
  if (!out.Header() || !out.UInt32(static_cast<uint32_t>(groups.size()))) return;
  for (const MyListGroup& group : groups) {
    if (!out.Text(group.name) || !out.Int32(0) || !out.UInt32(static_cast<uint32_t>(group.channels.size()))) return;
    for (const MyListChannel& channel : group.channels) {
      if (!WriteMyListChannel(out, channel)) return;
    }
  }
}

void MyListGroupStore::AddGroup(MyListGroup group) {
  groups.push_back(group);
  if (observer) observer->OnGroupAdded(group);
  Save();
}

void MyListGroupStore::ModifyGroup(const std::wstring& oldName, MyListGroup group) {
  // The observer hears of the change while the store still holds the old group, and hears of it
  // even when no group has oldName.
  if (observer) observer->OnGroupModified(oldName, group);
  for (MyListGroup& held : groups) {
    if (GroupNameOf(held) == oldName) {
      held = std::move(group);
      // The new group has been moved from by now, so the loop must not go on to another match.
      break;
    }
  }
  Save();
}

void MyListGroupStore::DeleteGroup(const std::wstring& name) {
  if (observer) observer->OnGroupDeleted(name);
  for (auto it = groups.begin(); it != groups.end(); ++it) {
    if (GroupNameOf(*it) == name) {
      groups.erase(it);
      break;
    }
  }
  Save();
}

int MyListGroupStore::HasGroupName(const std::wstring& name) const {
  for (const MyListGroup& group : groups) {
    if (GroupNameOf(group) == name) return 1;
  }
  return 0;
}

void MyListGroupStore::UpdateDevice(SdkChannelInfo record) {
  const std::string serial = vexbase::FieldText(record.achSerial);
  const int state = record.nChannelStatus != 0 ? 1 : 0;
  for (MyListGroup& group : groups) {
    bool changed = false;
    for (MyListChannel& channel : group.channels) {
      // Only a channel whose mark really flips is counted, so a repeated notification does not
      // raise onlineCount twice.
      if (MyListSerialUtf8(channel) != serial || channel.online == state) continue;
      channel.online = state;
      group.onlineCount += state ? 1 : -1;
      changed = true;
      if (observer) observer->OnChannelOnlineChanged(GroupNameOf(group), FieldToWide(channel.serial), state);
    }
    // One label per group, sent after all its channels so that it shows the final count: 2/5
    // becomes 3/5 when one channel comes online.
    if (changed && observer) observer->OnGroupLabelChanged(GroupNameOf(group), MyListLabel(group));
  }
}

void MyListGroupStore::ReplaceFromService(const std::vector<SdkCustomChannelInfo>& service) {
  groups.clear();
  unlistedPairs.clear();
  OrgTreeCache* cache = OrgTreeCache::GetInstance();
  for (const SdkCustomChannelInfo& entry : service) {
    MyListGroup group;
    const std::wstring name = vexbase::Utf8ToWide(vexbase::FieldText(entry.group_name));
    WideToField(name, group.name);
    for (const SdkCustomChannelEntry& pair : entry.channels) {
      CGroup* store = nullptr;
      const CDeviceItem* item = cache->FindDevice(pair.device_auto_id, pair.channel_id, &store);
      if (!item) {
        unlistedPairs[name].push_back(pair);
        continue;
      }
      // Zeroed first, so reserved and telephoneMark stay 0. The cache's texts and ids are copied
      // into the record, so the group keeps no pointer to a node that Clear may delete.
      MyListChannel channel{};
      WideToField(name, channel.groupName);
      WideToField(store ? store->name : std::wstring(), channel.storeName);
      WideToField(item->name, channel.deviceName);
      WideToField(item->serial, channel.serial);
      WideToField(std::to_wstring(item->storeId), channel.storeKey);
      channel.online = item->online ? 1 : 0;
      channel.deviceId = item->deviceId;
      group.onlineCount += channel.online;
      group.channels.push_back(channel);
    }
    AddGroup(std::move(group));
  }
}
