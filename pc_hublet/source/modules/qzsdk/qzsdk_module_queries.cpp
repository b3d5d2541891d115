// The player module's read-only queries and the token-only request.
#include <apigate/apigate.h>

#include <cstring>

#include "hub/hublet_manager.h"
#include "hub/module_set.h"
#include "hublet/wm_hub_ids.h"
#include "modules/qzsdk/play/play_request_access.h"
#include "modules/qzsdk/qzsdk_module.h"

namespace {

// The output is zeroed before the lookup result is examined, so a caller that gets em_NoPlay sees
// no leftovers from an earlier call. A null out is allowed and leaves the returned state as the
// whole answer.
int CopyRecordOut(const std::optional<PlayWndInfo>& record, PlayWndInfo* out) {
  if (out) std::memset(out, 0, sizeof(*out));
  if (!record) return em_NoPlay;
  if (out) *out = *record;
  return record->emState;
}

}  // namespace

int CQzSdk::GetDeviceTokenInfo(int deviceAutoId, int channelId, DeviceTokenInfo* out) {
  const std::optional<DeviceTokenInfo> token = registry_->FindToken(deviceAutoId, channelId);
  // On a miss the caller's struct stays untouched, so the return value has to be checked before
  // reading it.
  if (!token || !out) return 0;
  *out = *token;
  return 1;
}

// The result is 0 on every path and says nothing about success. A cached token is announced
// through a hub message that hands both parameters back, otherwise a token request is issued.
int CQzSdk::GetDeviceToken(const char* deviceSn, void* wParam, bool useCache, void* lParam) {
  if (!deviceSn) return 0;
  // A cache hit ends the call even when there is no main manager to notify.
  if (useCache && registry_->FindTokenBySerial(deviceSn)) {
    if (CHubletManager* manager = GetMainManager()) {
      manager->OnMessage(WM_HUB_DEVICE_TOKEN_RSP, reinterpret_cast<WPARAM>(wParam), reinterpret_cast<LPARAM>(lParam));
    }
    return 0;
  }
  SdkChannelInfo channel{};
  // The request needs the channel data behind the serial, so a missing module set or an unknown
  // device ends the call before anything is sent.
  HubletDevice* devices = CModuleSet::Existing() ? CModuleSet::Existing()->GetDevice() : nullptr;
  if (!devices || !devices->GetDeviceInfoBySn(deviceSn, &channel)) return 0;
  PlayRequest request{};
  play_request::SetWindow(request, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(wParam)));
  play_request::SetUserValue(request, static_cast<int32_t>(reinterpret_cast<intptr_t>(lParam)));
  request.stChannel = channel;
  Sdk_Get_Device_Token(&request, 0);
  return 0;
}

int CQzSdk::GetPlayWndCount() { return registry_->CountPlayWnds(); }

int CQzSdk::GetHwndPlayState(HWND window, PlayWndInfo* out) {
  return CopyRecordOut(registry_->FindPlayWnd(WindowKey(window)), out);
}

int CQzSdk::GetGroupPlayState(const char* groupName, PlayWndInfo* out) {
  return CopyRecordOut(registry_->FindPlayWndByGroup(groupName), out);
}

bool CQzSdk::IsRotatePollPaused() { return registry_->IsRotatePaused(); }

void CQzSdk::GetLiveDeviceIds(std::vector<int32_t>* out) {
  if (!out) return;
  // Ids are appended and existing entries stay: a vector holding 7 ends as 7, 3, 4 when the live
  // ids are 3 and 4. The list getters below replace the contents instead.
  for (int32_t id : registry_->CollectLiveDeviceIds()) out->push_back(id);
}

void CQzSdk::SavePlayWndList() { registry_->SavePlayWnds(); }

void CQzSdk::GetSavedPlayWndList(std::vector<PlayWndInfo>* out) {
  if (out) *out = registry_->GetSavedPlayWnds();
}

void CQzSdk::AddResumeWnd(const PlayWndInfo* record) {
  if (record) registry_->AppendResumeWnd(*record);
}

void CQzSdk::GetResumeWndList(std::vector<PlayWndInfo>* out) {
  if (out) *out = registry_->GetResumeWnds();
}

void CQzSdk::RemoveResumeWnd(const HWND* window) {
  if (window) registry_->EraseResumeWnd(WindowKey(*window));
}

std::vector<PlayWndInfo>* CQzSdk::GetPlayWndList(std::vector<PlayWndInfo>* out) {
  if (out) *out = registry_->GetPlayWnds();
  return out;
}

// Resolves the channel to a window first, then the window to its record. Without a window
// CopyRecordOut is not reached, so this branch clears the output itself.
int CQzSdk::GetChannelPlayState(int storeId, int deviceAutoId, int channelId, PlayWndInfo* out) {
  HWND window = FindPlayWndByChannel(storeId, deviceAutoId, channelId);
  if (!window) {
    if (out) std::memset(out, 0, sizeof(*out));
    return em_NoPlay;
  }
  return GetHwndPlayState(window, out);
}

int CQzSdk::HasPlayWndInState(int state) { return registry_->HasPlayWndInState(state) ? 1 : 0; }

void CQzSdk::GetPlayRequests(std::vector<PlayRequest>* out, HWND window) {
  if (out) *out = registry_->GetWindowRequests(WindowKey(window));
}

// A store id of 0 drops the store from the match: (0, 12, 1) searches by device 12 and channel 1
// alone, while (5, 12, 1) passes all three ids. Null means no request matched.
HWND CQzSdk::FindPlayWndByChannel(int storeId, int deviceAutoId, int channelId) {
  const std::optional<WindowRequest> found = storeId != 0
                                                 ? registry_->FindRequestByIds(storeId, deviceAutoId, channelId)
                                                 : registry_->FindRequestByChannel(deviceAutoId, channelId);
  return found ? WindowHandle(found->window) : nullptr;
}

HWND CQzSdk::FindPlayWndBySn(const std::string& deviceSn) {
  const std::optional<WindowRequest> found = registry_->FindRequestBySerial(deviceSn.c_str());
  return found ? WindowHandle(found->window) : nullptr;
}
