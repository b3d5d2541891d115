// The clip around an event or a cash trade: from the device when its
// record server holds the record, else from cloud storage through the POS
// cloud clip and a signed URL.
#include <apigate/apigate.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "hublet/netlet_link.h"
#include "hublet/wm_hub_ids.h"
#include "hub/module_set.h"
#include "modules/avstream/avstream_module.h"
#include "modules/avstream/avstream_records.h"

namespace {

// Distance from the start of a requested clip to the moment it is about. Adding it to the start
// gives that moment back: a query from 1000 belongs to 1060.
constexpr int32_t kClipLeadSeconds = 60;

// In these requests hPlayWnd carries a purpose value instead of a window, which is how the answer
// handlers tell their own answers from others.
bool IsCloudWindow(int32_t window) {
  return window == static_cast<int32_t>(avstream::kPurposeEventCloud) ||
         window == static_cast<int32_t>(avstream::kPurposeCashCloud);
}

// "<device>-<label>-<time>.mp4", "-cash.mp4" for a trade, as one safe name.
std::string ClipName(const SdkChannelInfo& device, const std::string& label, const std::tm& local, bool cash) {
  return avstream::SafeFileName(avstream::DeviceNameOf(device) + "-" + label + "-" + avstream::TimeDigits(local) +
                                (cash ? "-cash.mp4" : ".mp4"));
}

}  // namespace

// Turns a segment found on the device into a waiting download task and hands it to AskNode. It
// gives up without a notice when the device is unknown, the time cannot be converted or
// TransferHeld reports the record id.
void CAVStream::StartDeviceClip(const RecordSegment& segment) {
  DownloadRecord task = FreshDownloadRecord();
  task.key = segment.key;
  task.key.emType = avstream::kKindDownload;
  avstream::CopyText(avstream::SegmentRecordId(segment), task.achRecordID, sizeof(task.achRecordID));
  // Copies the whole field by the destination's size, so the segment's achRecordName must be at
  // least as long.
  std::memcpy(task.achRecordName, segment.achRecordName, sizeof(task.achRecordName));
  SdkChannelInfo device;
  if (!avstream::LookUpDevice(segment.key.achDeviceSn, &device)) return;
  std::tm local{};
  if (!avstream::LocalTimeOf(segment.tStart + kClipLeadSeconds, &local)) return;
  const bool cash = segment.key.dwQueryKind == avstream::kPurposeCashClip;
  const std::string name = ClipName(device, avstream::TextOf(segment.key.achSecondText), local, cash);
  avstream::CopyText(name, task.achShowName, sizeof(task.achShowName));
  avstream::CopyText(name, task.achFileName, sizeof(task.achFileName));
  avstream::FillSaveFolder(task);
  task.s_tm = segment.tStart;
  task.e_tm = segment.tEnd;
  task.dwFileSize = segment.dwFileSize;
  task.lastAudioEntry.frameIndex = 0;
  task.lastVideoEntry.frameIndex = 0;
  task.emRecordState = kRecordWaiting;
  task.tListTime = avstream::NowSeconds();
  avstream::CopyText(avstream::TextOf(segment.achLabel), task.achGroupName, sizeof(task.achGroupName));
  if (TransferHeld(avstream::TextOf(task.achRecordID))) return;
  AskNode(task, false);
}

// Asks cloud storage for the clip instead. The session comes back with the answers, so whatever
// the later task needs is stored in it now, some of it in fields named for other uses:
// achKeepAliveUrl holds the second text of the key and achGroupName the label.
void CAVStream::StartCloudFallback(const RecordQueryParam& query) {
  SdkChannelInfo device;
  if (!avstream::LookUpDevice(query.key.achDeviceSn, &device)) return;
  GB28181Session session{};
  session.hPlayWnd = query.key.dwQueryKind == avstream::kPurposeEventClip
                         ? static_cast<int32_t>(avstream::kPurposeEventCloud)
                         : static_cast<int32_t>(avstream::kPurposeCashCloud);
  session.dwDeviceAutoId = device.nDeviceAutoId;
  session.dwChannelId = device.nChannelId;
  avstream::CopyText(avstream::TextOf(device.achDeviceId), session.achSn, sizeof(session.achSn));
  avstream::CopyText(avstream::TextOf(query.achLabel), session.achGroupName, sizeof(session.achGroupName));
  session.tStart = static_cast<int32_t>(query.s_tm) + kClipLeadSeconds;
  avstream::CopyText(avstream::TextOf(query.key.achDeviceSn), session.achDeviceSn, sizeof(session.achDeviceSn));
  avstream::CopyText(avstream::TextOf(query.key.achSecondText), session.achKeepAliveUrl,
                     sizeof(session.achKeepAliveUrl));
  // The pending clip query becomes a pending cloud ask. The test keeps the counter from going
  // below zero, and the ask is counted before the request goes out, so that its answer finds it.
  if (m_clipQueries > 0) --m_clipQueries;
  ++m_cloudAsks;
  Sdk_Get_PosCloud_Download(&session);
}

// First of two answers. Success leads to the request for a signed URL and leaves the ask counted,
// because OnGetSignedUrlRsp closes it; a failure closes it here and tells the client.
int CAVStream::OnGetPosCloudDownloadRsp(void* data, void* extra) {
  FollowAccount();
  const auto* result = static_cast<const SdkResult*>(data);
  const auto* session = static_cast<const GB28181Session*>(extra);
  if (!result || !session || !IsCloudWindow(session->hPlayWnd)) return 0;  // the player module's
  // With no ask pending, the answer belongs to nothing that is still waited for and is ignored.
  if (m_cloudAsks == 0) return 0;
  if (result->nCode == 0) {
    Sdk_Get_Marlisk_SignedUrl(session);
    return 0;
  }
  --m_cloudAsks;
  const SdkResult failed = avstream::NewResult(1, session->hPlayWnd);
  avstream::NotifyClient(WM_HUB_RECORD_DOWNLOAD_FAILED, &failed, nullptr);
  return 0;
}

// Second answer: builds the download task from the returned session and starts it with the signed
// URL.
int CAVStream::OnGetSignedUrlRsp(void* data, void* extra) {
  FollowAccount();
  const auto* result = static_cast<const SdkResult*>(data);
  const auto* session = static_cast<const GB28181Session*>(extra);
  if (!result || !session || !IsCloudWindow(session->hPlayWnd) || m_cloudAsks == 0) return 0;
  // Counted down before the result is examined, since this answer ends the ask whether it
  // succeeded or not.
  --m_cloudAsks;
  if (result->nCode != 0) {
    const SdkResult failed = avstream::NewResult(1, session->hPlayWnd);
    avstream::NotifyClient(WM_HUB_RECORD_DOWNLOAD_FAILED, &failed, nullptr);
    return 0;
  }
  const bool cash = session->hPlayWnd == static_cast<int32_t>(avstream::kPurposeCashCloud);
  DownloadRecord task = FreshDownloadRecord();
  task.key.emType = avstream::kKindDownload;
  task.key.dwQueryKind = static_cast<uint32_t>(session->hPlayWnd);
  avstream::CopyText(avstream::TextOf(session->achSn), task.key.achSn, sizeof(task.key.achSn));
  avstream::CopyText(avstream::TextOf(session->achDeviceSn), task.key.achDeviceSn, sizeof(task.key.achDeviceSn));
  const std::string label = avstream::TextOf(session->achKeepAliveUrl);
  avstream::CopyText(label, task.key.achSecondText, sizeof(task.key.achSecondText));
  task.key.dwAutoID = static_cast<uint32_t>(session->dwDeviceAutoId);
  task.key.dwChannel = static_cast<uint32_t>(session->dwChannelId);
  // The answer gives the seconds before and after the moment: with tStart 1060, iSerialIndex 60
  // and dwStoreId 120 the clip runs from 1000 to 1180. Widening to 64 bits comes first, so the
  // sums cannot overflow 32 bits.
  task.s_tm = static_cast<int64_t>(session->tStart) - session->iSerialIndex;
  task.e_tm = static_cast<int64_t>(session->tStart) + session->dwStoreId;
  avstream::SetSignedSize(task, session->dwPlayerData);
  const std::string tradeText = avstream::TextOf(session->achGroupName);
  avstream::CopyText(tradeText, task.achGroupName, sizeof(task.achGroupName));
  // Sized like the task's field, so a long id is cut once and the same text serves the task, the
  // state query and the trade request. Device "A1", label "L" and time 1060 give "A1#L#1060", with
  // "#overlay" added for a trade, which keeps it apart from an event clip of the same moment.
  char recordId[sizeof(task.achRecordID)];
  std::snprintf(recordId, sizeof recordId, cash ? "%s#%s#%d#overlay" : "%s#%s#%d",
                avstream::TextOf(session->achDeviceSn).c_str(), label.c_str(), session->tStart);
  avstream::CopyText(recordId, task.achRecordID, sizeof(task.achRecordID));
  SdkChannelInfo device;
  if (!avstream::LookUpDevice(session->achDeviceSn, &device)) return 0;
  std::tm local{};
  // A time that cannot be converted does not stop the download here; the three names then stay as
  // FreshDownloadRecord left them.
  if (avstream::LocalTimeOf(session->tStart, &local)) {
    const std::string name = ClipName(device, label, local, cash);
    avstream::CopyText(name, task.achShowName, sizeof(task.achShowName));
    avstream::CopyText(name, task.achFileName, sizeof(task.achFileName));
    avstream::CopyText(name, task.achRecordName, sizeof(task.achRecordName));
  }
  avstream::FillSaveFolder(task);
  task.lastAudioEntry.frameIndex = 0;
  task.lastVideoEntry.frameIndex = 0;
  task.emRecordState = kRecordWaiting;
  task.tListTime = avstream::NowSeconds();
  // The state query gets a record of its own to write to, so the prepared task is not overwritten.
  // A clip that is already downloading is not started a second time.
  DownloadRecord scratch = FreshDownloadRecord();
  if (NetletLink().Net_RecordDownloadState(recordId, &scratch) == kRecordDownloading) return 0;
  NetServerParam server = avstream::ServerOf(task.key, nullptr, 0, session->achUrl);
  NetletLink().Net_Start_Download_Record(&task, false, &server);
  // Trades alone need this: the request pairs the trade text with the record id of the clip just
  // started.
  if (cash) avstream::AskTradeInfo(session->achGroupName, recordId);
  return 0;
}
