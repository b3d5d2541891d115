// Cloud storage: the record list of a channel around a time (into the
// segment cache, source 2) and the playback address that completes the
// cloud playback request a window left pending. The list answers echo the
// caller's value in the query they carry back (their result counts items).
#include <apigate/apigate.h>
#include <apigate/device_records.h>
#include <apigate/result_ids.h>
#include <apigate/sdk_records.h>
#include <apigate/sdk_result.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>

#include <cstddef>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "hub/module_set.h"
#include "hublet/hublet_device.h"
#include "hublet/wm_hub_ids.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"

namespace {

// Fetches the list of cloud records around a moment and starts a waiting cloud playback once its
// address arrives. A list request carries the channel's live device id; each item answer adds a
// span to the segment cache, and the closing answer merges the spans and tells the client. A
// failed request tells the client with the same message but merges nothing. The answers name the
// device by its live id while the cache and the client use the serial, so the registry's tokens
// translate, and an answer without a token is dropped. The address answer is matched to the
// registry's pending request by window and time.
constexpr int32_t kCloudDefaultHalfSpan = 43200;
// The item's device id runs over its last 52 bytes.
constexpr size_t kCloudItemDeviceIdBytes = 52;
constexpr size_t kCloudAddressBytes = 1024;

// Reads by offset from the start of the item, so the length comes from the constant above and not
// from the member's declared type.
std::string CloudItemDeviceId(const SdkCloudStorageItem& item) {
  const char* field = reinterpret_cast<const char*>(&item) + offsetof(SdkCloudStorageItem, achDid);
  return vexbase::FieldText(field, kCloudItemDeviceIdBytes);
}

}  // namespace

void CQzSdk::RegisterCloudEvents() {
  RegisterEvent(SDKMSG_GET_CLOUD_STORAGE_CONTENT, &CQzSdk::OnGetCloudStorageListRsp);
  RegisterEvent(SDKMSG_GET_CLOUD_STORAGE_CONTENT_ITEM, &CQzSdk::OnGetCloudStorageItem);
  RegisterEvent(SDKMSG_GET_CLOUD_STORAGE_CONTENT2, &CQzSdk::OnGetCloudStorageListFin);
  RegisterEvent(SDKMSG_GET_CLOUD_STORAGE, &CQzSdk::OnGetCloudStorageRsp);
}

// The window around `time` is `span` wide (twelve hours each side when it
// is under two seconds) and never asks beyond now.
int CQzSdk::GetCloudStorageContent(const std::string& deviceSn, int userValue, int time, int span) {
  HubletDevice* devices = CModuleSet::Existing() ? CModuleSet::Existing()->GetDevice() : nullptr;
  SdkChannelInfo channel{};
  if (devices) devices->GetDeviceInfoBySn(deviceSn.c_str(), &channel);
  SdkCloudStorageParam ask;
  if (std::optional<DeviceTokenInfo> token = registry_->FindToken(channel.nDeviceAutoId, channel.nChannelId))
    vexbase::CopyToField(vexbase::FieldText(token->achLiveDeviceId), ask.achDeviceId, sizeof(ask.achDeviceId));
  // A span of 0 or 1 halves to 0 and a negative one stays below 1, so these take the default; a
  // span of 7200 gives 3600 each side.
  int32_t half = span / 2;
  if (half < 1) half = kCloudDefaultHalfSpan;
  const int64_t now = vexbase::Clock().WallTimeMs() / 1000;
  // Here the start, time - half, is already at or past now, so there can be no records yet. The 0
  // returned means that no request went out and no list answer will follow.
  if (time >= now + half) return 0;
  const int32_t start = time - half;
  int32_t end = time + half;
  if (static_cast<uint32_t>(start) > static_cast<uint32_t>(now - half)) end = static_cast<int32_t>(now);
  // The tag returns in the query of the answers and becomes the WPARAM of the client's message,
  // which ties the answer to the call.
  ask.nTag = userValue;
  ask.nChannelId = channel.nChannelId;
  ask.strStartTime = std::to_string(start);
  ask.strEndTime = std::to_string(end);
  return Sdk_Get_CloudStorageContent(&ask);
}

int CQzSdk::OnGetCloudStorageListRsp(void* result, void* param) {
  const auto* answer = static_cast<const SdkResult*>(result);
  const auto* ask = static_cast<const SdkCloudStorageParam*>(param);
  // Success is left to the closing answer, which merges before it tells; telling here as well
  // would announce the list twice.
  if (!answer || !ask || answer->nCode == 0) return 0;
  const std::string deviceId = vexbase::FieldText(ask->achDeviceId);
  QZSDK_LOG(Error, "[OnGetCloudStorageListRsp] get cloud storage content failed dwErrID=%d(%s)", answer->nCode,
            deviceId.c_str());
  if (std::optional<DeviceTokenInfo> token = registry_->FindTokenByLiveId(deviceId.c_str(), ask->nChannelId)) {
    const std::string serial = vexbase::FieldText(token->achSerial);
    // The LPARAM points into a local string, so it is good only while Tell runs.
    Tell(WM_HUB_CLOUD_STORAGE_LIST_RSP, static_cast<WPARAM>(ask->nTag),
              reinterpret_cast<LPARAM>(serial.c_str()));
  }
  return 0;
}

int CQzSdk::OnGetCloudStorageItem(void* data, void*) {
  const auto* item = static_cast<const SdkCloudStorageItem*>(data);
  if (!item) return 0;
  const std::string deviceId = CloudItemDeviceId(*item);
  // The item has only the live id and channel index; the cache is keyed by serial, so an item that
  // matches no token is skipped.
  if (std::optional<DeviceTokenInfo> token = registry_->FindTokenByLiveId(deviceId.c_str(), item->nChannelIndex)) {
    const std::string serial = vexbase::FieldText(token->achSerial);
    registry_->Segments().AddSegment(serial.c_str(), kRecordSourceCloud,
                                     RecordSpan{static_cast<uint32_t>(item->nStartTime),
                                                static_cast<uint32_t>(item->nEndTime)});
  }
  return 0;
}

int CQzSdk::OnGetCloudStorageListFin(void* result, void* param) {
  const auto* answer = static_cast<const SdkResult*>(result);
  const auto* ask = static_cast<const SdkCloudStorageParam*>(param);
  if (!answer || !ask) return 0;
  const std::string deviceId = vexbase::FieldText(ask->achDeviceId);
  std::optional<DeviceTokenInfo> token = registry_->FindTokenByLiveId(deviceId.c_str(), ask->nChannelId);
  if (!token) return 0;
  const std::string serial = vexbase::FieldText(token->achSerial);
  // Merging comes before the message, so a client that reads the segments on being told finds them
  // joined.
  registry_->Segments().MergeSegments(kRecordSourceCloud, serial.c_str());
  Tell(WM_HUB_CLOUD_STORAGE_LIST_RSP, static_cast<WPARAM>(ask->nTag),
            reinterpret_cast<LPARAM>(serial.c_str()));
  return 0;
}

// Only the window's pending request for the very time asked for starts;
// a failure drops it, so the window can ask again.
int CQzSdk::OnGetCloudStorageRsp(void* result, void* data) {
  const auto* answer = static_cast<const SdkResult*>(result);
  if (!answer) return 0;
  // The answer brings the play time as decimal text and the window in nExtra; text without digits
  // reads as 0.
  const int64_t time = std::strtoll(vexbase::FieldText(answer->achReserved).c_str(), nullptr, 10);
  const uint32_t window = static_cast<uint32_t>(answer->nExtra);
  std::optional<PlayRequest> pending = registry_->GetPendingRequest(window);
  // The answer's time is cut to 32 bits before it is compared. A mismatch clears only this local
  // copy, so a newer request of the same window stays pending in the registry and a late error
  // cannot remove it.
  if (pending && pending->llPlayTime != static_cast<int64_t>(static_cast<int32_t>(time))) pending.reset();
  if (answer->nCode != 0) {
    if (pending) registry_->RemovePendingRequest(window);
    QZSDK_LOG(Error, "[OnGetCloudStorageRsp] start player failed dwErrID=%d bHave=%d", answer->nCode, pending ? 1 : 0);
    return 0;
  }
  if (!pending || !data) {
    QZSDK_LOG(Error, "[OnGetCloudStorageRsp] start player failed dwErrID=%d bHave=%d", 0, 0);
    return 0;
  }
  try {
    // The address arrives as a bare pointer without a size, so the read is bounded at 1024 bytes.
    StartPlay(*pending, vexbase::FieldText(static_cast<const char*>(data), kCloudAddressBytes));
  } catch (const std::exception& failure) {
    QZSDK_LOG(Error, "[OnGetCloudStorageRsp] start player exception msg=%s", failure.what());
  }
  return 0;
}
