/*
 * Bodies of the record-stream fixture and its helpers. SignInAndLoad must run first: it fills the
 * store registry from the simulator's world and waits until the channel list and the push login
 * are in. QueryOf then looks a channel up in that registry to build a query, and ListAndWait sends
 * it and pumps messages until a finish or failure message is counted. TearDown deletes the
 * download records before the base fixture ends.
 */
#include "avstream_test_support.h"

#include <ctime>
#include <filesystem>

#include "hublet/hublet.h"
#include "hublet/wm_hub_ids.h"
#include "modules/avstream/avstream_records.h"
#include "modules/login/store_registry.h"
#include "vexor/base/text.h"

namespace avtest {

// Month counts from 1 and the year is the full one, so March 2024 becomes tm_mon 2 and tm_year
// 124. The -1 in tm_isdst lets mktime decide whether daylight saving applies on that date.
int64_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&local));
}

void AvStreamHub::TearDown() {
  // The lambda returns its own list, which lives for the whole loop, so removing records does not
  // disturb the iteration.
  for (const DownloadRecord& task : [] {
         std::vector<DownloadRecord> list;
         Net_GetDownloadFileList(&list);
         return list;
       }())
  {
    Net_Dustbin_Download_Record(task.achRecordID);
    Net_Remove_Download_Record(task.achRecordID);
  }
  MainHub::TearDown();
}

void AvStreamHub::SignInAndLoad() {
  ASSERT_TRUE(SignIn());
  CStoreRegistry* registry = CStoreRegistry::GetInstance();
  // Emptied first, so that the registry holds the simulator's stores and nothing from an earlier
  // load.
  registry->ClearChannels();
  registry->ClearFetchEntries();
  registry->ClearStores();
  for (const cloudsim::Store& store : sim_->WorldCopy().stores) {
    SdkStoreInfo info{};
    info.nStoreId = static_cast<int32_t>(store.id);
    vexbase::CopyToField(store.name, info.achStoreName, sizeof(info.achStoreName));
    registry->AddStore(info);
    registry->AddFetchEntry({static_cast<int32_t>(store.id), 0, 0});
  }
  // Counted before the refresh, so that a ready message from before cannot end the wait.
  const size_t before = CountOf(WM_HUB_FAST_CHANNEL_LIST_READY);
  GetDevicePtr()->RefreshDeviceStatus();
  WaitFor(WM_HUB_FAST_CHANNEL_LIST_READY, before + 1);
  // The session's push connection comes first, so the record server's
  // connections that follow are the tests' own (faults go by connection).
  ASSERT_TRUE(hubtest::PumpUntil(
      [&] {
        for (const cloudsim::RecordConnectionInfo& c : sim_->record().server().Connections())
          if (c.loggedIn && c.loginCommand == "client_login_pushmessage_req") return true;
        return false;
      },
      20000))
      << "no push login";
  HubletCfg* config = GetConfigPtr();
  downloadDir_ = config->GetRecordSavePath();
}

SdkChannelInfo AvStreamHub::ChannelOf(int deviceAutoId, int channelId) const {
  const SdkChannelInfo* channel = CStoreRegistry::GetInstance()->FindChannelByDevice(deviceAutoId, channelId);
  // An unknown channel gives a zeroed record, not a failure.
  return channel ? *channel : SdkChannelInfo{};
}

RecordQueryParam AvStreamHub::QueryOf(int deviceAutoId, int channelId, int64_t from, int64_t to,
                                      uint32_t purpose) const {
  const SdkChannelInfo channel = ChannelOf(deviceAutoId, channelId);
  RecordQueryParam query{};
  query.key.emType = 1;
  vexbase::CopyToField(vexbase::FieldText(channel.achSerial), query.key.achDeviceSn, sizeof(query.key.achDeviceSn));
  vexbase::CopyToField(vexbase::FieldText(channel.achDeviceId), query.key.achSn, sizeof(query.key.achSn));
  query.key.dwAutoID = static_cast<uint32_t>(deviceAutoId);
  // As the download dialog fills it: a GB28181 channel keeps its number,
  // any other is counted from 0, as the record server counts it.
  const bool gb28181 = channel.nDeviceTypeId == 28181;
  // Channel 1 is sent as 0, but stays 1 on a GB28181 device.
  query.key.dwChannel = static_cast<uint32_t>(gb28181 ? channelId : channelId - 1);
  query.key.dwQueryKind = purpose;
  query.s_tm = from;
  query.e_tm = to;
  return query;
}

// Both counts are taken before the query, so only new messages end the wait. A timeout fails the
// expectation and still returns the failed message's id.
UINT AvStreamHub::ListAndWait(RecordQueryParam query) {
  const size_t fins = CountOf(WM_HUB_RECORD_QUERY_FIN);
  const size_t fails = CountOf(WM_HUB_RECORD_QUERY_FAILED);
  EXPECT_EQ(Stream().QueryRecordList(&query), 0);
  const bool ended = hubtest::PumpUntil(
      [&] { return CountOf(WM_HUB_RECORD_QUERY_FIN) > fins || CountOf(WM_HUB_RECORD_QUERY_FAILED) > fails; }, 20000);
  EXPECT_TRUE(ended) << "the list did not end";
  return CountOf(WM_HUB_RECORD_QUERY_FIN) > fins ? WM_HUB_RECORD_QUERY_FIN : WM_HUB_RECORD_QUERY_FAILED;
}

size_t AvStreamHub::RecordNodeRequests() const {
  size_t count = 0;
  for (const cloudsim::JournalEntry& entry : sim_->JournalFor(kDiscoveryService, kNodePath))
    if (entry.request.Value("type_id") == "10001") ++count;
  return count;
}

std::string ShowName(const RecordSegment& segment) {
  return vexbase::FieldText(avstream::ShowNameOf(segment), avstream::kTextBytes);
}

std::string RecordId(const RecordSegment& segment) { return avstream::SegmentRecordId(segment); }

}  // namespace avtest
