// The device module's custom channel lists and tour groups: requests to the
// service and the local lists kept in step with the answers.
#include <apigate/apigate.h>

#include <exception>

#include "hublet/wm_hub_ids.h"
#include "modules/device/device_log.h"
#include "modules/device/device_module.h"

namespace {

// What a checked tour group reports with its notification.
constexpr int32_t kCheckedGroupCode = 33;
// Arriving with this code, a state message sets the group's mark to 1, which is what later tells a
// real stop from a repeated one.
constexpr int32_t kRunningState = 11;
// Sent to the client in place of 0 when the group had been marked as running, so the end of a run
// can be told from a plain 0.
constexpr int32_t kStoppedAfterRunning = 22;

// Gives a writable result on purpose: OnGetPollGroupRsp replaces nExtra in the answer before
// passing it on.
SdkResult* AsGroupResult(void* data) { return static_cast<SdkResult*>(data); }

// Runs a handler's work; an exception inside is logged behind the
// handler's tag and nothing more is sent.
template <class Work>
void Guarded(const char* tag, Work work) {
  // Only exceptions derived from std::exception are caught; anything else leaves the handler.
  // Steps finished before the throw stay in effect, so a list may already be changed although the
  // client was not notified.
  try {
    work();
  } catch (const std::exception& error) {
    DEVICE_LOG_ERROR("%s exception msg=%s", tag, error.what());
  }
}

}  // namespace

// Lists come in pieces: the ITEM ids deliver one entry at a time, and the matching id without ITEM
// closes the list and triggers the notification.
void CDevice::RegisterGroupHandlers() {
  RegisterEvent(SDKMSG_GET_CUSTOM_CHANNEL_ITEM, &CDevice::OnGetCustomChannelNtf);
  RegisterEvent(SDKMSG_GET_CUSTOM_CHANNEL, &CDevice::OnGetCustomChannelRsp);
  RegisterEvent(SDKMSG_ADD_CUSTOM_CHANNEL, &CDevice::OnAddCustomChannelRsp);
  RegisterEvent(SDKMSG_DELETE_CUSTOM_CHANNEL, &CDevice::OnDeleteCustomChannelRsp);
  RegisterEvent(SDKMSG_MODIFY_CUSTOM_CHANNEL, &CDevice::OnModifyCustomChannelRsp);
  RegisterEvent(SDKMSG_GET_POLL_GROUP_ITEM, &CDevice::OnGetPollGroupNtf);
  // Despite the similar names, this handler refreshes one group that is already held, while
  // OnGetPollGroupNtf above builds the whole list.
  RegisterEvent(SDKMSG_CHECK_POLL_GROUP_STATE_ITEM, &CDevice::OnGetPollGroupItemNtf);
  RegisterEvent(SDKMSG_POLL_GROUP_STATE, &CDevice::OnPollGroupStateNtf);
  RegisterEvent(SDKMSG_GET_POLL_GROUP, &CDevice::OnGetPollGroupRsp);
  RegisterEvent(SDKMSG_ADD_POLL_GROUP, &CDevice::OnAddPollGroupRsp);
  RegisterEvent(SDKMSG_DELETE_POLL_GROUP, &CDevice::OnDeletePollGroupRsp);
  RegisterEvent(SDKMSG_MODIFY_POLL_GROUP, &CDevice::OnModifyPollGroupRsp);
  RegisterEvent(SDKMSG_SHARE_POLL_GROUP, &CDevice::OnSharePollGroupRsp);
  RegisterEvent(SDKMSG_ORDER_POLL_GROUP, &CDevice::OnOrderPollGroupRsp);
  RegisterEvent(SDKMSG_GET_POLL_CONFIG, &CDevice::OnGetPollConfigRsp);
  RegisterEvent(SDKMSG_SET_POLL_CONFIG, &CDevice::OnSetPollConfigRsp);
}

// --- custom channel lists

int CDevice::GetCustomChannel() {
  DEVICE_LOG_INFO("[GetCustomChannel]");
  return Sdk_Get_CustomChannel();
}

// A successful answer makes the module load the whole list again instead of inserting this copy.
// The copy shares one slot with ModifyCustomChannel, so the slot holds whichever list was sent
// last.
int CDevice::AddCustomChannel(const SdkCustomChannelInfo* list) {
  DEVICE_LOG_INFO("[AddCustomChannel]");
  if (list != nullptr) m_groups.lastCustomChannel = *list;
  return Sdk_Add_CustomChannel(list);
}

int CDevice::DeleteCustomChannel(const char* name) {
  DEVICE_LOG_INFO("[DeleteCustomChannel]");
  // The client names the list, the service wants its id. An unknown name or an id of 0 gives -1
  // without a request, so no delete notification follows in that case.
  const SdkCustomChannelInfo* list = m_groups.FindCustomChannelByName(name);
  if (list == nullptr || list->group_id == 0) return -1;
  return Sdk_Delete_CustomChannel(list->group_id);
}

int CDevice::ModifyCustomChannel(const SdkCustomChannelInfo* list) {
  DEVICE_LOG_INFO("[ModifyCustomChannel]");
  // Kept because the modify handler takes the new content from this copy and not from the answer;
  // the local list stays as it was until the service has agreed.
  if (list != nullptr) m_groups.lastCustomChannel = *list;
  return Sdk_Modify_CustomChannel(list);
}

int CDevice::OnGetCustomChannelNtf(void* data, void* extra) {
  const auto* item = static_cast<const SdkCustomChannelItem*>(data);
  if (item == nullptr) {
    DEVICE_LOG_ERROR("[OnGetCustomChannelNtf] failed");
    return 0;
  }
  // A non-null `extra` marks the first item. With items A (marked), B and C the list ends up
  // holding three entries; a later marked item D empties it and leaves D alone until more follow.
  if (extra != nullptr) m_groups.customChannels.clear();  // a new answer starts
  m_groups.AddCustomChannel(CustomChannelOfItem(*item));
  return 0;
}

// Closes a list load. The same answer serves a plain load and the reload after an add, and
// customReload decides which of the two messages the client gets.
int CDevice::OnGetCustomChannelRsp(void* data, void*) {
  SdkResult* result = AsGroupResult(data);
  if (result == nullptr) return 0;
  Guarded("[OnGetCustomChannelRsp]", [&] {
    if (result->nCode != 0) DEVICE_LOG_ERROR("[OnGetCustomChannelRsp] failed dwErrID=%d", result->nCode);
    if (m_groups.customReload) {
      // Reset before notifying, so a load started from within the notification is not taken for
      // the reload of an add. It is also reset when the load failed, and the client then receives
      // the failing code as the outcome of its add.
      m_groups.customReload = false;
      Notify(WM_HUB_ADD_CUSTOM_CHANNEL_RSP, reinterpret_cast<uintptr_t>(result), 0);
    } else {
      Notify(WM_HUB_CUSTOM_CHANNEL_RSP, reinterpret_cast<uintptr_t>(result), 0);
    }
  });
  return 0;
}

int CDevice::OnAddCustomChannelRsp(void* data, void*) {
  SdkResult* result = AsGroupResult(data);
  if (result == nullptr) return 0;
  Guarded("[OnAddCustomChannelRsp]", [&] {
    if (result->nCode == 0) {
      // The client hears of the add once the reloaded list is in.
      m_groups.customReload = true;
      // The answer to this request ends in OnGetCustomChannelRsp, which sends the add message;
      // returning here without notifying keeps the client from being told twice.
      GetCustomChannel();
      return;
    }
    DEVICE_LOG_ERROR("[OnAddCustomChannelRsp] failed dwErrID=%d", result->nCode);
    Notify(WM_HUB_ADD_CUSTOM_CHANNEL_RSP, reinterpret_cast<uintptr_t>(result), 0);
  });
  return 0;
}

int CDevice::OnDeleteCustomChannelRsp(void* data, void*) {
  SdkResult* result = AsGroupResult(data);
  if (result == nullptr) return 0;
  Guarded("[OnDeleteCustomChannelRsp]", [&] {
    if (result->nCode == 0) {
      // On success nExtra carries the id of the deleted list. The entry goes before the
      // notification, so the client no longer finds it when it reads the list.
      m_groups.RemoveCustomChannel(result->nExtra);
    } else {
      DEVICE_LOG_ERROR("[OnDeleteCustomChannelRsp] failed dwErrID=%d", result->nCode);
    }
    Notify(WM_HUB_DELETE_CUSTOM_CHANNEL_RSP, reinterpret_cast<uintptr_t>(result), 0);
  });
  return 0;
}

int CDevice::OnModifyCustomChannelRsp(void* data, void*) {
  SdkResult* result = AsGroupResult(data);
  if (result == nullptr) return 0;
  Guarded("[OnModifyCustomChannelRsp]", [&] {
    if (result->nCode == 0) {
      // Replaces the held entry by id, which also covers a changed name. If no entry has the id of
      // the sent list, nothing is added.
      for (SdkCustomChannelInfo& list : m_groups.customChannels) {
        if (list.group_id == m_groups.lastCustomChannel.group_id) list = m_groups.lastCustomChannel;
      }
    } else {
      DEVICE_LOG_ERROR("[OnModifyCustomChannelRsp] failed dwErrID=%d", result->nCode);
    }
    Notify(WM_HUB_MODIFY_CUSTOM_CHANNEL_RSP, reinterpret_cast<uintptr_t>(result), 0);
  });
  return 0;
}

// --- tour groups

int CDevice::OrderPollGroup(const char* order) {
  DEVICE_LOG_INFO("[OrderPollGroup]");
  return Sdk_Order_PollGroup(order);
}

// Rearranges the held groups without a request; a null order leaves them as they are.
int CDevice::ReorderPollGroups(const std::vector<int>* order) {
  if (order != nullptr) m_groups.Reorder(*order);
  return 0;
}

int CDevice::GetPollGroup() {
  DEVICE_LOG_INFO("[GetPollGroup]");
  return Sdk_Get_PollGroup();
}

int CDevice::GetPollGroupState() {
  DEVICE_LOG_INFO("[GetPollGroupState]");
  return Sdk_Get_PollGroup_State();
}

int CDevice::AddPollGroup(PollGroupInfo* group) {
  if (group == nullptr) return -1;
  // The precision limits the read to 64 characters of the name, so the log line does not depend on
  // a terminator within them.
  DEVICE_LOG_INFO("[AddPollGroup] group_name=%.64s, channels=%d", group->group_name,
                  static_cast<int>(group->channels.size()));
  // The position must be set before the copy and the request, so that the caller's group, the kept
  // copy and the sent data agree on it.
  group->order_field = m_groups.NextOrderField();
  m_groups.lastPollGroup = *group;
  return Sdk_Add_PollGroup(group);
}

int CDevice::DeletePollGroup(const char* name) {
  DEVICE_LOG_INFO("[DeletePollGroup]");
  // Same rule as for the channel lists: an unknown name or an id of 0 ends here with -1 and
  // nothing is sent.
  const PollGroupInfo* group = m_groups.FindPollGroupByName(name);
  if (group == nullptr || group->group_id == 0) return -1;
  return Sdk_Delete_PollGroup(group->group_id);
}

int CDevice::ModifyPollGroup(const PollGroupInfo* group) {
  DEVICE_LOG_INFO("[ModifyPollGroup]");
  // OnModifyPollGroupRsp writes this copy into the list once the service accepts the change.
  // AddPollGroup fills the same slot, so the latest of either call counts.
  if (group != nullptr) m_groups.lastPollGroup = *group;
  return Sdk_Modify_PollGroup(group);
}

int CDevice::SharePollGroup(const char* groupIds, const char* userIds) {
  DEVICE_LOG_INFO("[SharePollGroup]");
  return Sdk_Share_PollGroup(groupIds, userIds);
}

int CDevice::SetPollConfig(const SdkPollConfigInfo* config) { return Sdk_Set_PollConfig(config); }

int CDevice::GetPollConfig() { return Sdk_Get_PollConfig(); }

int CDevice::OnGetPollGroupNtf(void* data, void* extra) {
  const auto* item = static_cast<const SdkPollGroupItem*>(data);
  if (item == nullptr) {
    DEVICE_LOG_ERROR("[OnGetPollGroupNtf] failed");
    return 0;
  }
  // As with the channel lists, a non-null `extra` opens a new answer and drops the groups of the
  // previous one.
  if (extra != nullptr) m_groups.pollGroups.clear();
  m_groups.AddPollGroup(PollGroupOfItem(*item));
  return 0;
}

int CDevice::OnGetPollGroupItemNtf(void* data, void*) {
  const auto* item = static_cast<const SdkPollGroupItem*>(data);
  if (item == nullptr) {
    DEVICE_LOG_ERROR("[OnGetPollGroupItemNtf] failed");
    return 0;
  }
  PollGroupInfo checked = PollGroupOfItem(*item);
  PollGroupInfo* held = m_groups.FindPollGroup(checked.group_id);
  // A group that is not in the list is ignored: no entry is added and the client hears nothing.
  if (held == nullptr) return 0;
  // Forgets whether the old version was running, so a following 0 for this group is passed on as 0
  // and not as the end of a run.
  m_groups.stateMarks.erase(checked.group_id);
  *held = std::move(checked);
  int32_t code = kCheckedGroupCode;
  // Points into the held entry and at a local variable; the id is read from the list and not from
  // `checked`, which has been moved from.
  Notify(WM_HUB_POLL_GROUP_ITEM_NTF, reinterpret_cast<uintptr_t>(&held->group_id), reinterpret_cast<uintptr_t>(&code));
  return 0;
}

// Turns raw states into what the client should hear. For one group, 11 sets the mark and is sent
// as 11; the next 0 clears the mark to 0 and is sent as 22; a further 0 is dropped. A 0 for a
// group without a mark is sent as 0, and other codes pass unchanged.
int CDevice::OnPollGroupStateNtf(void* data, void* extra) {
  if (data == nullptr || extra == nullptr) return 0;
  int32_t groupId = *static_cast<const int32_t*>(data);
  int32_t code = *static_cast<const int32_t*>(extra);
  // Done before the check for a running add, so a start reported during the reload is still
  // remembered for the later stop.
  if (code == kRunningState) m_groups.stateMarks[groupId] = 1;
  // Between a successful add and the end of its reload the list is being rebuilt, so states are
  // not sent to the client.
  if (m_groups.pollAddInProgress) return 0;
  auto mark = m_groups.stateMarks.find(groupId);
  if (code == 0 && mark != m_groups.stateMarks.end()) {
    // A mark of 0 means that the stop has already been reported. This differs from having no mark
    // at all, which is why the map is searched and not indexed: indexing would create a mark of 0
    // and swallow the first 0 too.
    if (mark->second == 0) return 0;
    mark->second = 0;
    code = kStoppedAfterRunning;
  }
  Notify(WM_HUB_POLL_GROUP_ITEM_NTF, reinterpret_cast<uintptr_t>(&groupId), reinterpret_cast<uintptr_t>(&code));
  return 0;
}

int CDevice::OnGetPollGroupRsp(void* data, void*) {
  SdkResult* result = AsGroupResult(data);
  if (result == nullptr) return 0;
  Guarded("[OnGetPollGroupRsp]", [&] {
    if (result->nCode != 0) DEVICE_LOG_ERROR("[OnGetPollGroupRsp] failed dwErrID=%d", result->nCode);
    if (m_groups.pollAddInProgress) {
      m_groups.pollAddInProgress = false;
      // The answer at hand belongs to the reload, so the id kept from the add is put in its place.
      // If the add returned 57, the client receives 57 with the add message once the list is
      // complete.
      result->nExtra = m_groups.newPollGroupId;
      Notify(WM_HUB_ADD_POLL_GROUP_RSP, reinterpret_cast<uintptr_t>(result), 0);
    } else {
      Notify(WM_HUB_POLL_GROUP_RSP, reinterpret_cast<uintptr_t>(result), 0);
    }
  });
  return 0;
}

int CDevice::OnAddPollGroupRsp(void* data, void*) {
  SdkResult* result = AsGroupResult(data);
  if (result == nullptr) return 0;
  Guarded("[OnAddPollGroupRsp]", [&] {
    if (result->nCode == 0) {
      // Both fields must be set before the reload is requested, because its items, states and
      // closing answer are handled according to them.
      m_groups.pollAddInProgress = true;
      m_groups.newPollGroupId = result->nExtra;
      GetPollGroup();
      return;
    }
    DEVICE_LOG_ERROR("[OnAddPollGroupRsp] failed dwErrID=%d", result->nCode);
    Notify(WM_HUB_ADD_POLL_GROUP_RSP, reinterpret_cast<uintptr_t>(result), 0);
  });
  return 0;
}

int CDevice::OnDeletePollGroupRsp(void* data, void*) {
  SdkResult* result = AsGroupResult(data);
  if (result == nullptr) return 0;
  Guarded("[OnDeletePollGroupRsp]", [&] {
    if (result->nCode == 0) {
      // nExtra names the deleted group; its entry is removed ahead of the notification.
      m_groups.RemovePollGroup(result->nExtra);
    } else {
      DEVICE_LOG_ERROR("[OnDeletePollGroupRsp] failed dwErrID=%d", result->nCode);
    }
    Notify(WM_HUB_DELETE_POLL_GROUP_RSP, reinterpret_cast<uintptr_t>(result), 0);
  });
  return 0;
}

int CDevice::OnModifyPollGroupRsp(void* data, void*) {
  SdkResult* result = AsGroupResult(data);
  if (result == nullptr) return 0;
  Guarded("[OnModifyPollGroupRsp]", [&] {
    if (result->nCode == 0) {
      // The held pointer is looked up afresh, since the list may have been reloaded after the
      // request went out. A group that has left the list meanwhile is not put back.
      if (PollGroupInfo* held = m_groups.FindPollGroup(m_groups.lastPollGroup.group_id)) *held = m_groups.lastPollGroup;
    } else {
      DEVICE_LOG_ERROR("[OnModifyPollGroupRsp] failed dwErrID=%d", result->nCode);
    }
    Notify(WM_HUB_MODIFY_POLL_GROUP_RSP, reinterpret_cast<uintptr_t>(result), 0);
  });
  return 0;
}

int CDevice::OnSharePollGroupRsp(void* data, void*) {
  SdkResult* result = AsGroupResult(data);
  if (result == nullptr) return 0;
  Guarded("[OnSharePollGroupRsp]", [&] {
    if (result->nCode != 0) DEVICE_LOG_ERROR("[OnSharePollGroupRsp] failed dwErrID=%d", result->nCode);
    // Passes the code by value and not the answer's address. A negative code becomes a large
    // unsigned number, so the receiver has to cast it back to a signed int.
    Notify(WM_HUB_SHARE_POLL_GROUP_RSP, static_cast<uintptr_t>(result->nCode), 0);
  });
  return 0;
}

// Success does not change the order of the held groups; that is left to ReorderPollGroups.
int CDevice::OnOrderPollGroupRsp(void* data, void*) {
  SdkResult* result = AsGroupResult(data);
  if (result == nullptr) return 0;
  Guarded("[OnOrderPollGroupRsp]", [&] {
    if (result->nCode != 0) DEVICE_LOG_ERROR("[OnOrderPollGroupRsp] failed dwErrID=%d", result->nCode);
    Notify(WM_HUB_ORDER_POLL_GROUP_RSP, static_cast<uintptr_t>(result->nCode), 0);
  });
  return 0;
}

int CDevice::OnGetPollConfigRsp(void* data, void* extra) {
  SdkResult* result = AsGroupResult(data);
  if (result == nullptr) return 0;
  if (result->nCode != 0) DEVICE_LOG_ERROR("[OnGetPollConfigRsp] failed dwErrID=%d", result->nCode);
  // `extra` is forwarded unread, null included, so a receiver has to check the code and the
  // pointer before using the settings.
  Notify(WM_HUB_POLL_CONFIG_RSP, static_cast<uintptr_t>(result->nCode), reinterpret_cast<uintptr_t>(extra));
  return 0;
}

int CDevice::OnSetPollConfigRsp(void* data, void* extra) {
  SdkResult* result = AsGroupResult(data);
  // Unlike the other answers, a missing result does not end the handler: it counts as code 0 and
  // the client is still notified.
  const int code = result != nullptr ? result->nCode : 0;
  if (code != 0) DEVICE_LOG_ERROR("[OnSetPollConfigRsp] failed dwErrID=%d", code);
  Notify(WM_HUB_SET_POLL_CONFIG_RSP, static_cast<uintptr_t>(code), reinterpret_cast<uintptr_t>(extra));
  return 0;
}
