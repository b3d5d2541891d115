// Device capabilities: asked for in the background when a play starts and
// on the pages' requests, cached in the registry, answered from the cache.
#include <apigate/sdk_result.h>
#include <apigate/widget_api.h>

#include <string>

#include <vexor/base/text.h>

#include "hub/hublet_manager.h"
#include "hub/module_set.h"
#include "hublet/hublet_device.h"
#include "hublet/wm_hub_ids.h"
#include "play_request_access.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"

namespace {

constexpr int kCapabilityPlayerAsks = 0;
constexpr int kCapabilityPtz = 4;
constexpr int kCapabilityZoom = 9;
constexpr int kCapabilityFocus = 10;
constexpr int kCapabilitySound = 5;
constexpr int kCapabilityRecorder = 18;
constexpr int kCapabilityChannelAbility = 6;
constexpr int32_t kCapabilityRecorderDevice = 2;
constexpr int kCapabilityTypeOfDevice = 9999;

bool IsLevelFunction(int type) { return type == 11 || type == 12 || type == 20; }

}  // namespace

// The device and its playback device, each once, unless the player asked
// for them before.
void CQzSdk::RequestDeviceFunctions(const PlayRequest& request) {
  const int32_t device = request.stChannel.nDeviceAutoId;
  const int32_t playback = request.stToken.nPlaybackDeviceAutoId;
  for (int32_t id : {device, playback != device ? playback : 0}) {
    if (id == 0 || registry_->Capabilities().HasCapabilityRecord(id)) continue;
    Sdk_Get_DeviceFunction_User(std::to_string(id).c_str(), kCapabilityPlayerAsks);
  }
}

int CQzSdk::GetDeviceFunctionUser(int type, int deviceAutoId, int requester) {
  const CapabilityCache& cache = registry_->Capabilities();
  if (IsLevelFunction(type)) {
    if (const int level = cache.FunctionLevel(deviceAutoId, requester, type)) return level;
  } else if (type == kCapabilityTypeOfDevice) {
    const int32_t kind = cache.DeviceFunctionType(deviceAutoId, requester);
    if (kind >= 0) return kind;
  }
  Sdk_Get_DeviceFunction_User(std::to_string(deviceAutoId).c_str(), requester);
  return 0;
}

int CQzSdk::CheckDeviceFunction(int function, HWND window) {
  const PlayWndInfo record = PlayRecordOf(WindowKey(window));
  const CapabilityCache& cache = registry_->Capabilities();
  const bool playback = record.emState == em_Playback;
  // The play record's device id is the stream's key from the play token,
  // which need not be the service's device id the capabilities came with;
  // the device's auto id names it either way.
  const bool byDeviceId = cache.HasFunction(record.achDeviceId, function);
  const bool byAutoId = record.nDeviceAutoId != 0 && cache.HasFunctionById(record.nDeviceAutoId, function);
  // The capabilities are asked for when the play starts; a loaded service
  // answers after the first picture. Until they come a control is let
  // through rather than refused as unsupported: the service answers for a
  // device that cannot turn, and a camera without sound plays none.
  const bool notKnownYet = record.nDeviceAutoId != 0 && cache.FunctionLevelById(record.nDeviceAutoId) == 0;
  switch (function) {
    case kCapabilityPtz:
    case kCapabilityZoom:
    case kCapabilityFocus:
      return byDeviceId || byAutoId || notKnownYet ? 1 : 0;
    case kCapabilitySound:
      return (playback ? byAutoId : byDeviceId || byAutoId) || notKnownYet ? 1 : 0;
    case kCapabilityRecorder: {
      if (!playback) return 0;
      const bool ownRecorder =
          record.nPlaybackDeviceAutoId != 0 && record.nPlaybackDeviceAutoId != record.nDeviceAutoId;
      return cache.FunctionLevelById(ownRecorder ? record.nPlaybackDeviceAutoId : record.nDeviceAutoId);
    }
    default: return 0;
  }
}

int CQzSdk::OnGetDeviceFunctionRsp(void* result, void* record) {
  const auto* answer = static_cast<const SdkResult*>(result);
  if (!answer) return 0;
  if (answer->nCode == 0 && record) {
    registry_->Capabilities().StoreCapability(*static_cast<const SdkDeviceFunctionInfo*>(record));
  } else {
    QZSDK_LOG(Error, "[OnGetDeviceFunctionRsp] failed dwErrID=%d", answer->nCode);
  }
  if (answer->nExtra != kCapabilityPlayerAsks) {
    if (CHubletManager* manager = GetMainManager())
      manager->OnMessage(WM_HUB_DEVICE_FUNCTION_RSP, reinterpret_cast<WPARAM>(record), 0);
  }
  return 0;
}

int CQzSdk::OnQueryDeviceFunctionRsp(void* result, void* param) {
  const auto* answer = static_cast<const SdkResult*>(result);
  if (answer && answer->nCode != 0) QZSDK_LOG(Error, "[OnQueryDeviceFunctionRsp] failed dwErrID=%d", answer->nCode);
  if (CHubletManager* manager = GetMainManager())
    manager->OnMessage(WM_HUB_QUERY_DEVICE_FUNCTION_RSP, 0, reinterpret_cast<LPARAM>(param));
  return 0;
}

// A recorder's channel has abilities of its own, which only the service
// knows; any other channel answers from its device's cached record.
int CQzSdk::QueryDeviceFunction(const SdkQueryDeviceFunctionParam* request) {
  HubletDevice* devices = CModuleSet::Existing() ? CModuleSet::Existing()->GetDevice() : nullptr;
  SdkChannelInfo channel{};
  if (!request || !devices ||
      !devices->GetDeviceInfo(request->nStoreId, request->nDeviceAutoId, request->nChannelId, &channel))
    return 0;
  if (channel.nDeviceTypeId == kCapabilityRecorderDevice) {
    Sdk_Query_DeviceFunction(request);
    return -1;
  }
  const std::string deviceId = vexbase::FieldText(channel.achDeviceId);
  return registry_->Capabilities().HasFunction(deviceId.c_str(), kCapabilityChannelAbility) ? 1 : 0;
}
