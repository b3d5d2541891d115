/*
 * Connects the tours to the device list, the configuration and the token request of the SDK. The
 * module set is looked up on each device or configuration call, so nothing is cached between
 * calls. While it or the needed part does not exist, reads give an empty list, false or a zeroed
 * state, and writes are dropped.
 */
#include "tour_peers.h"

#include <apigate/apigate.h>

#include <cstring>

#include "hub/module_set.h"
#include "hublet/hublet_device.h"

namespace {

// The in-group state is copied byte for byte between these two types. This catches a difference in
// size but not in field order, so a change to one must be mirrored in the other.
static_assert(sizeof(RotatePollState) == sizeof(PollRuntime));

HubletDevice* TourDevices() {
  CModuleSet* modules = CModuleSet::Existing();
  return modules ? modules->GetDevice() : nullptr;
}

HubletCfg* TourConfig() {
  CModuleSet* modules = CModuleSet::Existing();
  return modules ? modules->GetConfig() : nullptr;
}

class ModuleSetPeers final : public ITourPeers {
 public:
  std::vector<PollGroupInfo> PollGroups() override {
    HubletDevice* devices = TourDevices();
    const std::vector<PollGroupInfo>* groups = devices ? devices->GetPollGroupList() : nullptr;
    // Returned by value, so a step can keep references into its groups while the device list
    // changes.
    return groups ? *groups : std::vector<PollGroupInfo>();
  }
  bool ChannelOf(const SdkPollChannel& channel, SdkChannelInfo* out) override {
    HubletDevice* devices = TourDevices();
    // Only a result of exactly 1 counts as found.
    return devices && devices->GetDeviceInfo(channel.store_id, channel.device_auto_id, channel.channel_id, out) == 1;
  }
  bool ChannelBySerial(const char* serial, SdkChannelInfo* out) override {
    HubletDevice* devices = TourDevices();
    return devices && serial && devices->GetDeviceInfoBySn(serial, out) == 1;
  }
  bool IsOnlineBySerial(const std::string& serial) override {
    HubletDevice* devices = TourDevices();
    return devices && devices->IsDeviceOnlineBySn(serial) != 0;
  }
  RotatePollState RotateState() override {
    RotatePollState state{};
    if (HubletCfg* config = TourConfig()) config->GetRotatePollState(&state);
    return state;
  }
  void SetRotateState(int groupId, int index, int state) override {
    if (HubletCfg* config = TourConfig()) config->SetRotatePollState(groupId, index, state);
  }
  RotatePollState InGroupRuntime() override {
    PollRuntime runtime{};
    if (HubletCfg* config = TourConfig()) config->GetPollRuntime(&runtime);
    RotatePollState state{};
    std::memcpy(&state, &runtime, sizeof(state));
    return state;
  }
  void SetInGroupRuntime(const RotatePollState& state) override {
    PollRuntime runtime{};
    std::memcpy(&runtime, &state, sizeof(runtime));
    if (HubletCfg* config = TourConfig()) config->SetPollRuntime(runtime);
  }
  bool IsPollChannel(int groupId) override {
    HubletCfg* config = TourConfig();
    return config && config->IsPollChannel(groupId);
  }
  void AskToken(const PlayRequest& request, int mode) override { Sdk_Get_Device_Token(&request, mode); }
};

}  // namespace

ITourPeers& ModuleSetTourPeers() {
  // Built on the first call and shared by all callers, which works because the object has no data
  // of its own.
  static ModuleSetPeers peers;
  return peers;
}
