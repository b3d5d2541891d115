// Device-side record lists for the playback timeline: the device's own
// storage or its recorder asked through a short query stream of the
// facade, a GB28181 camera through the web API; the answers fill the
// registry's segment cache, and the client is told when a list is whole.
#include <apigate/gb28181_api.h>
#include <apigate/sdk_result.h>
#include <netlet/netlet.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>

#include <algorithm>
#include <optional>
#include <string>

#include "hub/module_set.h"
#include "hublet/hublet_device.h"
#include "hublet/wm_hub_ids.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"
#include "qzsdk_play_events.h"

namespace {

// One second less than a day: a start at 00:00:00 gives an end at 23:59:59 of the same day.
constexpr int32_t kHistoryDaySpan = 86399;
// Part of the key of the query stream. OnNvrHistoryListEvent builds its stop key with the same
// rate, so the two uses must not drift apart.
constexpr uint16_t kHistoryQueryRate = 1;
// The flags are bits and may be combined: 18 is the last part of a recorder's list, 48 the last
// part of a device's own list with the stream to be closed.
constexpr int32_t kHistoryFlagRecorder = 2;
constexpr int32_t kHistoryFlagLast = 16;
constexpr int32_t kHistoryFlagClose = 32;
constexpr size_t kHistoryDeviceIdChars = 63;
// Put into each timeline query and compared in OnGB28181QueryRecordItem, so that items of a query
// with another purpose stay out of the cache.
constexpr uint32_t kTimelinePurpose = 0;

int32_t HistoryNowSeconds() { return static_cast<int32_t>(vexbase::Clock().WallTimeMs() / 1000); }

bool HistoryHasText(const char* field, size_t size) { return !vexbase::FieldText(field, size).empty(); }

// Puts the two times in order, so a pair that arrives as 200, 100 is stored as 100 to 200.
RecordSpan HistorySpan(int32_t a, int32_t b) {
  return RecordSpan{static_cast<uint32_t>(std::min(a, b)), static_cast<uint32_t>(std::max(a, b))};
}

}  // namespace

void CQzSdk::RegisterRecordEvents() {
  RegisterEvent(EV_NVR_HISTORY_LIST, &CQzSdk::OnNvrHistoryListEvent);
  RegisterEvent(SDKMSG_GB28181_QUERY_RECORD, &CQzSdk::OnGB28181QueryRecordRsp);
  RegisterEvent(SDKMSG_GB28181_QUERY_RECORD_ITEM, &CQzSdk::OnGB28181QueryRecordItem);
  RegisterEvent(SDKMSG_GB28181_LOSS_RATE, &CQzSdk::OnGB28181LossRateRsp);
}

// 0 means that no query could be made: empty serial, unknown device, or no token where one is
// needed. 1 does not promise a list, since a failure of the facade is only logged; the records
// arrive later through the events.
int CQzSdk::QueryLocalHistory(const std::string& deviceSn, int startTime, int endTime) {
  if (deviceSn.empty()) return 0;
  HubletDevice* devices = CModuleSet::Existing() ? CModuleSet::Existing()->GetDevice() : nullptr;
  SdkChannelInfo channel{};
  if (!devices || !devices->GetDeviceInfoBySn(deviceSn.c_str(), &channel)) return 0;
  // An end of 0 asks for a day from the start. The end is then cut to the present, so a query for
  // today does not reach into the future.
  const int32_t end = std::min(endTime != 0 ? endTime : startTime + kHistoryDaySpan, HistoryNowSeconds());
  if (channel.nDeviceTypeId == kGb28181DeviceTypeId) {
    RecordQueryParam query{};
    vexbase::CopyToField(vexbase::FieldText(channel.achSerial), query.key.achDeviceSn, 64);
    vexbase::CopyToField(vexbase::FieldText(channel.achDeviceId), query.key.achSn, sizeof(query.key.achSn));
    query.key.dwAutoID = static_cast<uint32_t>(channel.nDeviceAutoId);
    query.key.dwChannel = static_cast<uint32_t>(channel.nChannelId);
    query.key.dwQueryKind = kTimelinePurpose;
    query.s_tm = startTime;
    query.e_tm = end;
    Sdk_GB28181_QueryRecord(&query);
    return 1;
  }
  // The token must already be in the registry; it is not requested here.
  const std::optional<DeviceTokenInfo> token = registry_->FindTokenBySerial(deviceSn.c_str());
  if (!token) return 0;
  // The device's own storage is asked only if the token names no playback device; with both ids
  // present the recorder wins. Id, channel and token below must all come from the same side of
  // this choice.
  const bool sdCard = !HistoryHasText(token->achPlaybackDeviceId, sizeof(token->achPlaybackDeviceId)) &&
                      HistoryHasText(token->achLiveDeviceId, sizeof(token->achLiveDeviceId));
  DeviceChannel key;
  key.serial = vexbase::FieldText(sdCard ? token->achLiveDeviceId : token->achPlaybackDeviceId);
  key.channel = static_cast<uint8_t>(sdCard ? token->nLiveChannelId : token->nPlaybackChannelId);
  key.upload_rate = kHistoryQueryRate;
  const std::string deviceToken = vexbase::FieldText(sdCard ? token->achLiveToken : token->achPlaybackToken);
  const uint32_t from = static_cast<uint32_t>(startTime);
  const uint32_t to = static_cast<uint32_t>(end);
  if (native_) {
    native_->setUserName(vexbase::FieldText(token->achCustomer).c_str());
    const PlayOption none{};
    // The history query travels over this stream, so it has to be started first. It is ended in
    // OnNvrHistoryListEvent when a part carries the close flag.
    if (native_->startPlay(&key, deviceToken.c_str(), nullptr, &none)) {
      QZSDK_LOG(Info, "[QueryLocalHistory] deviceid=%s channelid=%d startTime=%u endTime=%u type=%s",
                key.serial.c_str(), static_cast<int>(key.channel), from, to, sdCard ? "SDCard" : "NVR");
      if (native_->queryNvrHistory(&key, from, to)) return 1;
    }
  }
  QZSDK_LOG(Error, "[QueryHistory] deviceid=%s channelid=%d startTime=%u endTime=%u", key.serial.c_str(),
            static_cast<int>(key.channel), from, to);
  return 1;
}

bool CQzSdk::GetRecordSegments(std::string deviceSn, RecordSegmentInfo* out) {
  // When false is returned, out has not been written.
  std::optional<RecordSegmentInfo> entry = registry_->Segments().GetSegments(deviceSn.c_str());
  if (!entry || !out) return false;
  *out = std::move(*entry);
  return true;
}

int CQzSdk::ClearRecordSegments(std::string deviceSn) {
  // An empty serial clears the segments of all devices, so a caller that means one device must
  // make sure it has its serial.
  if (deviceSn.empty()) {
    registry_->Segments().ClearSegments();
  } else {
    registry_->Segments().RemoveSegments(deviceSn.c_str());
  }
  return 0;
}

int CQzSdk::OnNvrHistoryListEvent(void* data, void* extra) {
  if (!data) return 0;
  const auto& key = *static_cast<const DeviceChannel*>(data);
  const std::string deviceId = key.serial.substr(0, kHistoryDeviceIdChars);
  // Extra may be null: flags and count are then 0, and the part adds no segments and tells
  // nothing.
  const auto* head = static_cast<const NvrHistoryHead*>(extra);
  const int32_t flags = head ? head->flags : 0;
  const bool recorder = (flags & kHistoryFlagRecorder) != 0;
  const int source = recorder ? kRecordSourceRecorder : kRecordSourceDevice;
  const UINT message = recorder ? WM_HUB_NVR_HISTORY_LIST : WM_HUB_GB28181_QUERY_RECORD_RSP;
  // Done before the token is looked up, because the return for a missing token would otherwise
  // leave the query stream open.
  if ((flags & kHistoryFlagClose) != 0 && native_) {
    const DeviceChannel query{deviceId, key.channel, kHistoryQueryRate};
    native_->stopPlay(&query);
  }
  // The event names the id that was queried, which QueryLocalHistory took from either the live or
  // the playback side, so both are tried. The token then gives the serial under which the segments
  // are kept.
  std::optional<DeviceTokenInfo> token = registry_->FindTokenByLiveId(deviceId.c_str(), key.channel);
  if (!token) token = registry_->FindTokenByPlaybackId(deviceId.c_str(), key.channel);
  if (!token) return 0;
  const std::string serial = vexbase::FieldText(token->achSerial);
  const int32_t count = head ? std::max(head->count, 0) : 0;
  // The times follow the head directly in memory, two for each record: a count of 2 reads pairs[0]
  // to pairs[3]. Without a head the count is 0 and nothing is read.
  const auto* pairs = reinterpret_cast<const int32_t*>(head + 1);
  for (int32_t i = 0; i < count; ++i)
    registry_->Segments().AddSegment(serial.c_str(), source, HistorySpan(pairs[2 * i], pairs[2 * i + 1]));
  if (count > 0) registry_->Segments().MergeSegments(source, serial.c_str());
  // Earlier parts only fill the cache. The count sent is that of this last part, and the serial's
  // text lives only until this method returns.
  if ((flags & kHistoryFlagLast) != 0)
    Tell(message, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(serial.c_str()));
  return 0;
}

int CQzSdk::OnGB28181QueryRecordItem(void* data, void* extra) {
  const auto* query = static_cast<const RecordQueryParam*>(data);
  const auto* pair = static_cast<const SdkTimelinePair*>(extra);
  // Items are added one at a time and left unmerged; OnGB28181QueryRecordRsp merges them when the
  // query ends.
  if (!query || !pair || query->key.dwQueryKind != kTimelinePurpose) return 0;
  const std::string serial = vexbase::FieldText(query->key.achDeviceSn);
  registry_->Segments().AddSegment(serial.c_str(), kRecordSourceDevice, HistorySpan(pair->begin, pair->end));
  return 0;
}

int CQzSdk::OnGB28181QueryRecordRsp(void* data, void* extra) {
  const auto* result = static_cast<const SdkResult*>(data);
  if (!result || result->nExtra != 0) return 0;
  // The query is needed only to know whose segments to merge; without it the client is still told
  // the result.
  if (const auto* query = static_cast<const RecordQueryParam*>(extra)) {
    const std::string serial = vexbase::FieldText(query->key.achDeviceSn);
    registry_->Segments().MergeSegments(kRecordSourceDevice, serial.c_str());
  }
  // For this message the WPARAM is 1 for success and 0 for failure, whereas OnNvrHistoryListEvent
  // sends a record count with it. The LPARAM points into the result and is good only as long as
  // that exists.
  Tell(WM_HUB_GB28181_QUERY_RECORD_RSP, result->nCode == 0 ? 1 : 0,
              reinterpret_cast<LPARAM>(result->achReserved));
  return 0;
}

// The kept session stays with the activity reporter: its heartbeats keep
// the stream alive and its close ends it when the window stops.
int CQzSdk::OnGB28181LossRateRsp(void* data, void* extra) {
  const auto* result = static_cast<const SdkResult*>(data);
  const auto* session = static_cast<const GB28181Session*>(extra);
  if (!result || !session) return 0;
  const std::optional<PlayWndInfo> record = registry_->FindPlayWnd(static_cast<uint32_t>(session->hPlayWnd));
  // The window may have closed or gone to another camera since the question was sent, so the
  // answer counts only if the serial still matches.
  if (!record || vexbase::FieldText(record->achDeviceSn) != vexbase::FieldText(session->achDeviceSn)) return 0;
  if (result->nExtra != 0) Tell(WM_HUB_GB28181_LOSS_RATE_RSP, 0, reinterpret_cast<LPARAM>(session));
  return 0;
}
