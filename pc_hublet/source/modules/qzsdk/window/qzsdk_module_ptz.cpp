// Pan, tilt and zoom of a live window's camera, and the answers that say
// who holds a camera and whether the user may use a device.
#include <apigate/apigate.h>
#include <apigate/device_records.h>
#include <apigate/sdk_records.h>
#include <apigate/sdk_result.h>
#include <vexor/base/text.h>

#include <cstring>
#include <string>

#include "hub/module_set.h"
#include "hublet/hublet_device.h"
#include "hublet/hublet_login.h"
#include "hublet/wm_hub_ids.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"

namespace {

// PlayerControl reads emType 1 to 6 as moves and 7 as their end; another value skips the reference
// clock steps and goes straight to Sdk_Player_Control.
constexpr int kPtzStop = 7;
constexpr int kPtzSpeedUnknown = 3;

bool IsPtzMove(int emType) { return emType >= 1 && emType <= 6; }

// The speed kept for the device, or 3 while the module set or its device module does not exist.
int PtzSpeedOf(const char* deviceSn) {
  CModuleSet* modules = CModuleSet::Existing();
  HubletDevice* devices = modules ? modules->GetDevice() : nullptr;
  return devices ? devices->GetDevicePtzSpeed(deviceSn) : kPtzSpeedUnknown;
}

// Builds the channel record that Sdk_Player_Control takes from the window's play record.
SdkChannelInfo PtzChannelOf(const PlayWndInfo& record) {
  SdkChannelInfo channel{};
  channel.nDeviceTypeId = record.nDeviceType;
  channel.nDeviceAutoId = record.nDeviceAutoId;
  channel.nChannelId = record.nChannelIndex;
  vexbase::CopyToField(vexbase::FieldText(record.achDeviceId), channel.achDeviceId, sizeof(channel.achDeviceId));
  vexbase::CopyToField(vexbase::FieldText(record.achDeviceSn), channel.achSerial, sizeof(channel.achSerial));
  // In this request nUploadRate carries the camera's speed, not the window's stream rate. The
  // serial must be copied before this line, because the lookup reads it from the new record.
  channel.nUploadRate = PtzSpeedOf(channel.achSerial);
  return channel;
}

}  // namespace

// Only an answer of exactly 1 grants the right. Without a login module the user counts as having
// none, and the client is told of the refusal here, so callers just return.
bool CQzSdk::HasPtzRight(const char* tag) {
  CModuleSet* modules = CModuleSet::Existing();
  HubletLogin* login = modules ? modules->GetLogin() : nullptr;
  if (login && login->HasRight(kPtzRight) == 1) return true;
  QZSDK_LOG(Info, "%s the user may not move cameras", tag);
  Tell(WM_HUB_PTZ_NO_RIGHT, kPtzRight, 0);
  return false;
}

// Returns -1 when the right, the play record or the live state is missing, otherwise whatever the
// SDK call returns.
int CQzSdk::PlayerControl(HWND window, int emType) {
  QZSDK_LOG(Info, "[PlayerControl] hWnd=%u &emType=%d", WindowKey(window), emType);
  if (!HasPtzRight("[PlayerControl]")) return -1;
  PlayWndInfo record{};
  if (GetHwndPlayState(window, &record) == 0) {
    QZSDK_LOG(Error, "[PlayerControl] GetPlayDevInfoByHwnd Failed(Err!)");
    return -1;
  }
  if (record.emState != em_RVC) return -1;
  // A move turns the window's reference clock off at once. The stop does not turn it on here but
  // hands the window to QueueRefClockWindow.
  if (native_ && IsPtzMove(emType)) {
    const DeviceChannel key = NativeKeyOf(record);
    native_->disableRefClock(&key);
    QZSDK_LOG(Info, "[disableRefClock] PlayerControl hWnd=%u", WindowKey(window));
  } else if (native_ && emType == kPtzStop) {
    QueueRefClockWindow(window);
  }
  const SdkChannelInfo channel = PtzChannelOf(record);
  return Sdk_Player_Control(emType, &channel);
}

// The camera is held by another user: the client names the holder.
int CQzSdk::OnPlayerControlRsp(void* data, void* extra) {
  const auto* result = static_cast<const SdkResult*>(data);
  const auto* holder = static_cast<const SdkPlayerControlInfo*>(extra);
  QZSDK_LOG(Info, "[OnPlayerControlRsp] emType = %d, dwErrID = %d, achReserved =%s", holder ? holder->nControl : 0,
            result ? result->nCode : -1, result ? vexbase::FieldText(result->achReserved).c_str() : "");
  // A missing holder, user id 0 or the signed-in user's own id means nobody else holds the camera,
  // so the client hears nothing.
  if (!holder || holder->nUserId == 0 || holder->nUserId == SignedInUserId()) return 0;
  const std::string name = vexbase::FieldText(holder->achRealName);
  // The pointer leads into the local name and is valid only until this method returns.
  if (!name.empty()) Tell(WM_HUB_PLAYER_CONTROL_RSP, reinterpret_cast<WPARAM>(name.c_str()), 0);
  return 0;
}

// Passes on failures alone; a result code of 0 or a missing result stays silent.
int CQzSdk::OnUserDeviceAuthRsp(void* data, void*) {
  const auto* result = static_cast<const SdkResult*>(data);
  if (result && result->nCode != 0) Tell(WM_HUB_USER_DEVICE_AUTH_RSP, reinterpret_cast<WPARAM>(result), 0);
  return 0;
}
