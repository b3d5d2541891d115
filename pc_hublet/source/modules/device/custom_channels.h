#pragma once
// The custom channel lists and tour groups the device module keeps for the
// client, in the service's order, with the bookkeeping of adds and changes
// in flight and the tour state marks. GUI thread only.
#include <apigate/device_group_records.h>

#include <cstdint>
#include <map>
#include <vector>

// A custom channel list from its flat list item.
SdkCustomChannelInfo CustomChannelOfItem(const SdkCustomChannelItem& item);
// A tour group from its flat list item.
PollGroupInfo PollGroupOfItem(const SdkPollGroupItem& item);

class CDeviceGroupLists {
 public:
  std::vector<SdkCustomChannelInfo> customChannels;
  std::vector<PollGroupInfo> pollGroups;
  SdkCustomChannelInfo lastCustomChannel;  // the last one sent for add or change
  PollGroupInfo lastPollGroup;
  bool customReload = false;  // an add was confirmed; the list is being reloaded
  bool pollAddInProgress = false;
  int32_t newPollGroupId = 0;
  std::map<int32_t, uint8_t> stateMarks;

  void Clear();
  // Appends unless one with the same id is held; true when appended.
  bool AddCustomChannel(SdkCustomChannelInfo list);
  bool AddPollGroup(PollGroupInfo group);
  SdkCustomChannelInfo* FindCustomChannelByName(const char* name);
  PollGroupInfo* FindPollGroupByName(const char* name);
  PollGroupInfo* FindPollGroup(int32_t groupId);
  void RemoveCustomChannel(int32_t groupId);
  void RemovePollGroup(int32_t groupId);
  // The position the next added group takes in the user's order.
  int32_t NextOrderField() const;
  // Group order[i] goes to position i; positions are then numbered from 1.
  void Reorder(const std::vector<int>& order);
};
