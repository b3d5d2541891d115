// Camera presets: the slots that answer from the registry's preset cache or
// ask the service, the answers that fill the cache, and the reference-clock
// pause while a camera turns to a preset.
#include <apigate/apigate.h>
#include <apigate/device_records.h>
#include <apigate/result_ids.h>
#include <apigate/sdk_result.h>
#include <vexor/base/text.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "hub/hublet_manager.h"
#include "hub/module_set.h"
#include "hublet/hublet_device.h"
#include "hublet/wm_hub_ids.h"
#include "modules/qzsdk/play/play_request_access.h"
#include "modules/qzsdk/qzsdk_answer_result.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"

namespace {

// The snapshot-upload answer tells the client which request it closes.
constexpr LPARAM kSnapshotUploadTag = 2006;
// Room for the longest text: three characters of 3 bytes each, up to 11 bytes for a negative
// 32-bit number and the closing zero make 21 bytes.
constexpr size_t kDeletedDotNameBytes = 100;

bool IsPresetTourState(int32_t state) { return state == em_GroupTour || state == em_RotateTour; }

// All six values have to match. The same camera in the same window at another play time or rate is
// a different picture, so the preset request is let through.
bool IsSamePresetStream(const PlayRequest& built, const PlayRequest& kept) {
  return play_request::Window(kept) == play_request::Window(built) &&
         play_request::DeviceId(kept) == play_request::DeviceId(built) &&
         play_request::DeviceToken(kept) == play_request::DeviceToken(built) &&
         play_request::ChannelIndex(kept) == play_request::ChannelIndex(built) &&
         kept.llPlayTime == built.llPlayTime && play_request::ChooseRate(kept) == play_request::ChooseRate(built);
}

// "预置点<number>", cut to the name field's bytes at a character boundary.
std::string DeletedDotName(int32_t number) {
  char text[kDeletedDotNameBytes];
  std::snprintf(text, sizeof text, "\xE9\xA2\x84\xE7\xBD\xAE\xE7\x82\xB9%d", number);
  return text;
}

}  // namespace

// The one way from these handlers to the client; without a main manager the message is dropped.
// Handlers pass addresses of their own locals, such as the renamed preset in OnDelDevDotRsp, so a
// receiver must not keep the pointers after the handler has ended.
void CQzSdk::TellClient(UINT message, const void* wParam, const void* lParam) {
  if (CHubletManager* manager = GetMainManager())
    manager->OnMessage(static_cast<int>(message), reinterpret_cast<WPARAM>(wParam), reinterpret_cast<LPARAM>(lParam));
}

// The list comes as a run of items and one closing event: SDKMSG_GET_DEV_DOT_LIST fills the cache,
// and SDKMSG_GET_DEV_DOT_LIST2 tells the client. Swapping the two would announce a list that is
// not built yet.
void CQzSdk::RegisterPresetHandlers() {
  RegisterEvent(SDKMSG_GET_DEV_DOT_LIST, &CQzSdk::OnDevDotItem);
  RegisterEvent(SDKMSG_GET_DEV_DOT_LIST2, &CQzSdk::OnDevDotListEnd);
  RegisterEvent(SDKMSG_SET_DEV_DOT, &CQzSdk::OnSetDevDotRsp);
  RegisterEvent(SDKMSG_DEL_DEV_DOT, &CQzSdk::OnDelDevDotRsp);
  RegisterEvent(SDKMSG_TURN_DEV_DOT, &CQzSdk::OnTurnDevDotRsp);
  RegisterEvent(SDKMSG_SET_DEV_DOT_WATCHER, &CQzSdk::OnSetDevDotWatcherRsp);
  RegisterEvent(SDKMSG_GET_DEV_DOT_WATCHER, &CQzSdk::OnGetDevDotWatcherRsp);
  RegisterEvent(SDKMSG_GET_DEV_DOT_NAME_LIST_ITEM, &CQzSdk::OnDevDotNamesRsp);
  RegisterEvent(SDKMSG_SNAP_SHOT_UPLOAD, &CQzSdk::OnSnapShotUploadRsp);
}

// True when the window already shows what the request would show, or a
// tour holds the window or the device: the preset slots then do nothing.
bool CQzSdk::IsPresetAskBlocked(const char* deviceSn, HWND window, int timeLow, int timeHigh) {
  HubletDevice* devices = CModuleSet::Existing() ? CModuleSet::Existing()->GetDevice() : nullptr;
  PlayRequest built{};
  // Fills the channel part that IsSamePresetStream compares later. Without a device store, a
  // serial number or a known device there is nothing to compare, and the request counts as
  // blocked.
  if (!devices || !deviceSn || !devices->GetDeviceInfoBySn(deviceSn, &built.stChannel)) return true;
  play_request::SetWindow(built, WindowKey(window));
  // Joins two 32-bit halves. Both pass through uint32_t so that a negative low half does not
  // spread its sign over the high one: high 1 and low -1 give 8589934591, where plain sign
  // extension would give -1.
  built.llPlayTime = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(timeHigh)) << 32) |
                                          static_cast<uint32_t>(timeLow));
  PlayWndInfo record{};
  const int32_t state = GetHwndPlayState(window, &record);
  if (IsPresetTourState(state)) return true;
  PlayWndInfo shown{};
  // The window asked about may be idle while the same device is on tour in another one, so the
  // window showing the device is checked too.
  if (HWND showing = FindPlayWndBySn(deviceSn); showing && IsPresetTourState(GetHwndPlayState(showing, &shown)))
    return true;
  // Only a live or playback window has a request worth comparing. In any other state nothing equal
  // is on show, and the preset request may go ahead.
  if (state != em_RVC && state != em_Playback) return false;
  const std::optional<PlayRequest> kept = CurrentRequestOf(record);
  // Without a kept request the result is false, so a window whose request cannot be found does not
  // block.
  return kept && IsSamePresetStream(built, *kept);
}

// Returns 0 when blocked and 1 otherwise, whether the list came from the cache or was asked for.
// The client gets WM_HUB_DEV_DOT_LIST_RSP in both cases and needs no second path for cached lists.
int CQzSdk::GetDevDotList(const char* deviceSn, HWND window, int deviceAutoId, int channelIndex, int timeLow,
                          int timeHigh) {
  if (IsPresetAskBlocked(deviceSn, window, timeLow, timeHigh)) return 0;
  if (const DevDotList* cached = registry_->Presets().FindDotList(deviceAutoId, channelIndex)) {
    // A cached answer has no service result, so a fresh value-initialised one is passed in its
    // place. It lives only for this call.
    const SdkResult none{};
    TellClient(WM_HUB_DEV_DOT_LIST_RSP, &none, cached);
    return 1;
  }
  Sdk_Get_Dev_Dot_List(deviceAutoId, channelIndex);
  return 1;
}

// The caller names a place in the list, and the service wants the preset id, so the cache
// translates. If the place is not cached nothing is sent, yet the return is still 1; SetDevDot and
// DelDevDot behave the same way.
int CQzSdk::SnapShotUpload(int deviceAutoId, int channelIndex, int index) {
  if (const DevDot* dot = registry_->Presets().DotAt(deviceAutoId, channelIndex, index))
    Sdk_SnapShot_Upload(deviceAutoId, channelIndex, dot->presetId);
  return 1;
}

int CQzSdk::SetDevDot(int deviceAutoId, int channelIndex, const char* name, int index) {
  if (const DevDot* dot = registry_->Presets().DotAt(deviceAutoId, channelIndex, index))
    Sdk_Set_Dev_Dot(deviceAutoId, channelIndex, dot->presetId, name, index);
  return 1;
}

int CQzSdk::DelDevDot(int deviceAutoId, int channelIndex, int index) {
  if (const DevDot* dot = registry_->Presets().DotAt(deviceAutoId, channelIndex, index))
    Sdk_Del_Dev_Dot(deviceAutoId, channelIndex, dot->presetId, index);
  return 1;
}

// A camera that moves makes the picture jump: a live window's reference
// clock stays off until the move has settled (timer 2989 turns it on).
void CQzSdk::PauseRefClockForTurn(int storeId, int deviceAutoId, int channelIndex) {
  PlayWndInfo record{};
  // Only a live window is paused: a playback picture does not follow the camera's present
  // movement. A channel that is not playing leaves by the same line.
  if (GetChannelPlayState(storeId, deviceAutoId, channelIndex, &record) != em_RVC || !native_) return;
  const DeviceChannel key = NativeKeyOf(record);
  native_->disableRefClock(&key);
  QZSDK_LOG(Info, "[disableRefClock] TurnDevDot hWnd=%d", static_cast<int>(record.hWnd));
  // The window is queued only after its clock was switched off, which is how it gets the clock
  // back later. A disable without this entry would leave the clock off.
  QueueRefClockWindow(WindowHandle(record.hWnd));
}

// A turn moves the camera: it needs the right to move cameras.
int CQzSdk::TurnDevDotById(int storeId, int deviceAutoId, int channelIndex) {
  // Without the right nothing is looked up or sent, and -1 sets this apart from the 1 that the
  // other paths return.
  if (!HasPtzRight("[TurnDevDotById]")) return -1;
  const DevDotWatcher* watcher = registry_->Presets().FindWatcher(deviceAutoId, channelIndex);
  // The preset to turn to is the channel's watch position, so with no cached watcher there is no
  // target. The result is 1 although no turn was sent.
  if (!watcher) return 1;
  const int32_t presetId = watcher->watchPresetId;
  // The clock is paused before the turn is requested, so that it is already off when the picture
  // starts to move. The preset id was copied out first, and the cache pointer is not used after
  // this call.
  PauseRefClockForTurn(storeId, deviceAutoId, channelIndex);
  Sdk_Turn_Dev_Dot(deviceAutoId, channelIndex, presetId);
  return 1;
}

// Works as TurnDevDotById does, but finds the preset by its place in the channel's list instead of
// by the watcher.
int CQzSdk::TurnDevDot(int storeId, int deviceAutoId, int channelIndex, int index) {
  if (!HasPtzRight("[TurnDevDot]")) return -1;
  const DevDot* dot = registry_->Presets().DotAt(deviceAutoId, channelIndex, index);
  if (!dot) return 1;
  const int32_t presetId = dot->presetId;
  PauseRefClockForTurn(storeId, deviceAutoId, channelIndex);
  Sdk_Turn_Dev_Dot(deviceAutoId, channelIndex, presetId);
  return 1;
}

int CQzSdk::SetDevDotWatcher(int deviceAutoId, int channelIndex, int indexOrId, int time, int enable) {
  // The meaning of indexOrId depends on enable. Switching off sends the number unchanged;
  // switching on takes it as a place in the list and sends that preset's id. If place 3 holds
  // preset 12, enable 1 with 3 sends 12, and enable 0 with 12 also sends 12.
  if (enable == 0) {
    Sdk_Set_Dev_Dot_Watcher(deviceAutoId, channelIndex, indexOrId, time, 0);
    return 1;
  }
  DevDot dot;
  if (registry_->Presets().GetValidDotAt(deviceAutoId, channelIndex, indexOrId, &dot))
    Sdk_Set_Dev_Dot_Watcher(deviceAutoId, channelIndex, dot.presetId, time, enable);
  return 1;
}

int CQzSdk::GetDevDotWatcher(const char* deviceSn, HWND window, int deviceAutoId, int channelIndex, int timeLow,
                             int timeHigh) {
  if (IsPresetAskBlocked(deviceSn, window, timeLow, timeHigh)) return 0;
  // Follows GetDevDotList: a cached watcher is reported at once with an empty result, and only a
  // missing one costs a request.
  if (const DevDotWatcher* cached = registry_->Presets().FindWatcher(deviceAutoId, channelIndex)) {
    const SdkResult none{};
    TellClient(WM_HUB_DEV_DOT_WATCHER_RSP, &none, cached);
    return 1;
  }
  Sdk_Get_Dev_Dot_Watcher(deviceAutoId, channelIndex);
  return 1;
}

int CQzSdk::GetDevDotNameList() {
  // The names are asked for only while the cache has none; afterwards the call does nothing and
  // still returns 1.
  if (!registry_->Presets().HasDotNames()) Sdk_Get_Dev_Dot_NameList();
  return 1;
}

int CQzSdk::AddDevDotName(const char* name) {
  Sdk_Add_Dev_Dot_Name(name);
  return 1;
}

const DevDotList* CQzSdk::FindDevDot(int deviceAutoId, int channelIndex) {
  return registry_->Presets().FindDotList(deviceAutoId, channelIndex);
}

bool CQzSdk::GetDevDot(int deviceAutoId, int channelIndex, DevDotList* out) {
  return registry_->Presets().GetValidDots(deviceAutoId, channelIndex, out);
}

const DevDotWatcher* CQzSdk::FindDevDotTurn(int deviceAutoId, int channelIndex) {
  return registry_->Presets().FindWatcher(deviceAutoId, channelIndex);
}

bool CQzSdk::ClearDevDotTurn(int deviceAutoId, int channelIndex, int presetId) {
  return registry_->Presets().ClearWatcher(deviceAutoId, channelIndex, presetId);
}

// Gives null until names have arrived, so a caller can use the pointer itself as the test for
// loaded names.
const PresetCache* CQzSdk::GetDevDotCache() {
  return registry_->Presets().HasDotNames() ? &registry_->Presets() : nullptr;
}

// --- answers

int CQzSdk::OnDevDotItem(void* data, void* extra) {
  // Items are merged without telling the client; a failed item or one without a record is skipped.
  if (IsAnswerOk(data) && extra) registry_->Presets().MergeDotItem(*static_cast<const SdkDevDotInfo*>(extra));
  return 0;
}

// The client reads the channel's cached list, which the items built.
int CQzSdk::OnDevDotListEnd(void* data, void* extra) {
  LogAnswerFailure("[OnGetDevDotListRsp]", data);
  const auto* last = static_cast<const SdkDevDotInfo*>(extra);
  // The closing event's record only names the device and channel. Without it the client is told
  // with a null list, so it must check the lParam.
  const DevDotList* list = last ? registry_->Presets().FindDotList(last->nDeviceAutoId, last->nChannelId) : nullptr;
  TellClient(WM_HUB_DEV_DOT_LIST_RSP, data, list);
  return 0;
}

int CQzSdk::OnSetDevDotRsp(void* data, void* extra) {
  LogAnswerFailure("[OnSetDevDotRsp]", data);
  // The cache follows the service's answer and not the request, so a refused change leaves the old
  // name and flag. In the answer, nValue is the place in the list and not the preset id.
  if (IsAnswerOk(data) && extra) {
    const auto& dot = *static_cast<const SdkDevDotInfo*>(extra);
    registry_->Presets().SetDotFlag(dot.nDeviceAutoId, dot.nChannelId, dot.nValue, 1);
    registry_->Presets().RenameDotItem(dot.nDeviceAutoId, dot.nChannelId, dot.nValue,
                                       vexbase::FieldText(dot.achName));
  }
  TellClient(WM_HUB_SET_DEV_DOT_RSP, data, extra);
  return 0;
}

// A deleted preset keeps its place under its default name. The client is
// told with a renamed copy: the answer's record is shared with the other
// modules the event reaches.
int CQzSdk::OnDelDevDotRsp(void* data, void* extra) {
  LogAnswerFailure("[OnDelDevDotRsp]", data);
  // A failed delete passes the answer on unchanged: the name in the cache and in the record stays
  // as it was.
  if (!IsAnswerOk(data) || !extra) {
    TellClient(WM_HUB_DEL_DEV_DOT_RSP, data, extra);
    return 0;
  }
  SdkDevDotInfo dot = *static_cast<const SdkDevDotInfo*>(extra);
  const std::string name = DeletedDotName(dot.nDotId);
  vexbase::CopyToField(name.c_str(), dot.achName, sizeof(dot.achName));
  // Flag 0 marks the place as unset, the reverse of the 1 in OnSetDevDotRsp. The default name goes
  // into the cache and the copy alike, so the client sees the same name in the message and in the
  // list.
  registry_->Presets().SetDotFlag(dot.nDeviceAutoId, dot.nChannelId, dot.nValue, 0);
  registry_->Presets().RenameDotItem(dot.nDeviceAutoId, dot.nChannelId, dot.nValue, name);
  TellClient(WM_HUB_DEL_DEV_DOT_RSP, data, &dot);
  return 0;
}

int CQzSdk::OnTurnDevDotRsp(void* data, void* extra) {
  LogAnswerFailure("[OnTurnDevDotRsp]", data);
  TellClient(WM_HUB_TURN_DEV_DOT_RSP, data, extra);
  return 0;
}

int CQzSdk::OnSetDevDotWatcherRsp(void* data, void* extra) {
  LogAnswerFailure("[OnSetDevDotWatcherRsp]", data);
  if (IsAnswerOk(data) && extra) {
    const auto& dot = *static_cast<const SdkDevDotInfo*>(extra);
    // Goes in through SetWatcher because the service has just confirmed this setting. The braces
    // follow the field order of DevDotWatcher: device, channel, preset id, time, enable.
    registry_->Presets().SetWatcher({dot.nDeviceAutoId, dot.nChannelId, dot.nDotId, dot.nTime, dot.nEnable});
  }
  TellClient(WM_HUB_SET_DEV_DOT_WATCHER_RSP, data, extra);
  return 0;
}

int CQzSdk::OnGetDevDotWatcherRsp(void* data, void* extra) {
  LogAnswerFailure("[OnGetDevDotWatcherRsp]", data);
  if (IsAnswerOk(data) && extra) {
    const auto& watcher = *static_cast<const SdkDevDotWatcherInfo*>(extra);
    // The answer to a mere read goes in through AddWatcherIfAbsent instead of SetWatcher, so the
    // two answers treat an entry that is already held differently.
    registry_->Presets().AddWatcherIfAbsent(
        {watcher.nDeviceAutoId, watcher.nChannelId, watcher.nDefaultDotId, watcher.nTime, watcher.bEnable});
  }
  TellClient(WM_HUB_DEV_DOT_WATCHER_RSP, data, extra);
  return 0;
}

int CQzSdk::OnDevDotNamesRsp(void* data, void*) {
  LogAnswerFailure("[OnGetDevDotNameListRsp]", data);
  std::vector<SdkDevDotNameInfo> names;
  // The answer carries no names, so they are fetched from the web-API client. The client gets no
  // message about them and finds them through GetDevDotCache.
  Get_Dev_Dot_NameList(&names);
  for (const SdkDevDotNameInfo& name : names) registry_->Presets().AddDotName(name);
  return 0;
}

int CQzSdk::OnSnapShotUploadRsp(void* data, void*) {
  LogAnswerFailure("[OnSnapShotUploadRsp]", data);
  // The extra record is not passed on: its place in the lParam is taken by the fixed tag, so the
  // client learns the outcome from the result alone.
  TellClient(WM_HUB_SNAPSHOT_UPLOAD_RSP, data, reinterpret_cast<const void*>(kSnapshotUploadTag));
  return 0;
}
