// The exports of the tour-group, tour-configuration and custom-channel
// requests: each copies what it is given into the blocks of one message of
// the device-group class and posts it without replacing an older one.
#include "apigate/apigate.h"
#include "core/request_codes.h"
#include "exports/export_support.h"
#include "requests/device_groups/device_group_blocks.h"

namespace {

// With false, two changes sent quickly one after the other both stay queued; with true the later
// one could push out the earlier.
constexpr bool kDeviceGroupKeeps = false;

// The builder is called only once the manager is found, and an exception it throws is turned into
// -1 by PostRequestMessage.
template <typename BuildBlocks>
int PostGroupRequest(int command, BuildBlocks build) {
  return PostRequestMessage(requestgroup::kDeviceGroup, command, kDeviceGroupKeeps, build);
}

int PostGroupRequest(int command) {
  return PostGroupRequest(command, [] { return Blocks{}; });
}

// Shared by the two delete requests; the id goes into the first block unchecked.
int PostGroupId(int command, int groupId) {
  return PostGroupRequest(command, [&] { return Blocks{NewIntBlock(groupId), nullptr}; });
}

}  // namespace

// A missing record posts nothing: the request would have nothing to send.
int Sdk_Add_PollGroup(const PollGroupInfo* group) {
  // Must stay ahead of the post, because the builder dereferences the pointer.
  if (group == nullptr) return -1;
  return PostGroupRequest(devicegroupcmd::kAddPollGroup, [&] { return Blocks{NewPollGroupAddBlock(*group), nullptr}; });
}

// Uses a different block builder from the add request, so a change to the record's fields has to
// be considered in both.
int Sdk_Modify_PollGroup(const PollGroupInfo* group) {
  if (group == nullptr) return -1;
  return PostGroupRequest(devicegroupcmd::kUpdatePollGroup, [&] { return Blocks{NewPollGroupModifyBlock(*group), nullptr}; });
}

int Sdk_Delete_PollGroup(int groupId) { return PostGroupId(devicegroupcmd::kDeletePollGroup, groupId); }
int Sdk_Get_PollGroup() { return PostGroupRequest(devicegroupcmd::kGetPollGroup); }
int Sdk_Get_PollGroup_State() { return PostGroupRequest(devicegroupcmd::kGetPollGroupState); }

// Neither text is required: a null argument does not stop the post.
int Sdk_Share_PollGroup(const char* groupIds, const char* userIds) {
  return PostGroupRequest(devicegroupcmd::kSharePollGroup, [&] { return Blocks{NewTextBlock(groupIds), NewTextBlock(userIds)}; });
}

int Sdk_Order_PollGroup(const char* order) {
  return PostGroupRequest(devicegroupcmd::kOrderPollGroup, [&] { return Blocks{NewTextBlock(order), nullptr}; });
}

int Sdk_Get_PollConfig() { return PostGroupRequest(devicegroupcmd::kGetPollConfig); }

int Sdk_Set_PollConfig(const SdkPollConfigInfo* config) {
  if (config == nullptr) return -1;
  // The size is that of the record, not of the pointer; without the star only the pointer's few
  // bytes would be copied.
  return PostGroupRequest(devicegroupcmd::kSetPollConfig, [&] { return Blocks{NewCopyBlock(config, sizeof(*config)), nullptr}; });
}

int Sdk_Add_CustomChannel(const SdkCustomChannelInfo* group) {
  if (group == nullptr) return -1;
  return PostGroupRequest(devicegroupcmd::kAddCustomChannel, [&] { return Blocks{NewCustomChannelAddBlock(*group), nullptr}; });
}

// Like the tour groups, custom channels have separate block builders for add and modify.
int Sdk_Modify_CustomChannel(const SdkCustomChannelInfo* group) {
  if (group == nullptr) return -1;
  return PostGroupRequest(devicegroupcmd::kUpdateCustomChannel, [&] { return Blocks{NewCustomChannelModifyBlock(*group), nullptr}; });
}

int Sdk_Delete_CustomChannel(int groupId) { return PostGroupId(devicegroupcmd::kDeleteCustomChannel, groupId); }
int Sdk_Get_CustomChannel() { return PostGroupRequest(devicegroupcmd::kGetCustomChannel); }
