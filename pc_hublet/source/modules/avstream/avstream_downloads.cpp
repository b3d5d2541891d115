// Download tasks: adding records of the segment list, the node and
// GB28181 answers that start them in the record client, start, resume,
// pause, and the finish chain that fetches a channel's tasks one after
// another.
#include <apigate/apigate.h>
#include <apigate/device_records.h>
#include <apigate/gb28181_api.h>

#include <cinttypes>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "activity/act_report.h"
#include "hub/module_set.h"
#include "hublet/netlet_link.h"
#include "hublet/wm_hub_ids.h"
#include "modules/avstream/avstream_module.h"
#include "modules/avstream/avstream_records.h"

namespace {

constexpr int32_t kDownloadReportKind = 5;

void LogTask(const char* tag, const DownloadRecord& task) {
  AV_LOG(Info, "%s achDeviceSn=%s, dwChannel=%d, achRecordID=%s, achShowName=%s, emRecordState=%d, nRecordKind=%d",
         tag, avstream::TextOf(task.key.achDeviceSn).c_str(), static_cast<int>(task.key.dwChannel),
         avstream::TextOf(task.achRecordID).c_str(), avstream::TextOf(task.achShowName).c_str(),
         task.emRecordState, static_cast<int>(task.nRecordKind));
}

void ReportFinished(const DownloadRecord& task) {
  ActDownloadResult report;
  report.status = kDownloadReportKind;
  SdkChannelInfo device;
  if (avstream::LookUpDevice(task.key.achDeviceSn, &device)) {
    report.channelId = device.nChannelId;
    report.deviceAutoId = device.nDeviceAutoId;
  } else {
    report.channelId = static_cast<int32_t>(task.key.dwChannel) + 1;
    report.deviceAutoId = static_cast<int32_t>(task.key.dwAutoID);
  }
  report.start = static_cast<int32_t>(task.s_tm);
  report.end = static_cast<int32_t>(task.e_tm);
  CActReport::GetInstance()->AddDownloadReport(report);
}

}  // namespace

bool CAVStream::TransferHeld(const std::string& recordId) {
  if (m_nodeAsked.count(recordId) != 0) return true;
  DownloadRecord scratch = FreshDownloadRecord();
  const int state = NetletLink().Net_RecordDownloadState(recordId.c_str(), &scratch);
  return state == kRecordWaiting || state == kRecordDownloading || state == kRecordFailed;
}

void CAVStream::AskNode(const DownloadRecord& task, bool resume) {
  m_nodeAsked.insert(avstream::TextOf(task.achRecordID));
  Sdk_Download_Record(&task, resume ? 1 : 0);
}

void CAVStream::AskGbUrl(const DownloadRecord& task, bool resume) {
  m_nodeAsked.insert(avstream::TextOf(task.achRecordID));
  Sdk_GB28181_DownloadRecord(&task, resume);
}

int CAVStream::AddDownloadRecord(std::vector<DownloadRecord>* tasks, int resumeMode) {
  if (!tasks) return 0;
  FollowAccount();
  bool gb = false;
  for (size_t index = 0; index < tasks->size(); ++index) {
    DownloadRecord& task = (*tasks)[index];
    const std::string recordId = avstream::TextOf(task.achRecordID);
    const RecordSegment* segment = nullptr;
    for (const RecordSegment& held : m_segments) {
      if (avstream::SegmentRecordId(held) == recordId) {
        segment = &held;
        break;
      }
    }
    if (!segment) continue;
    if (index == 0) {
      SdkChannelInfo device;
      if (!avstream::LookUpDevice(segment->key.achDeviceSn, &device)) continue;
      gb = device.nDeviceTypeId == avstream::kGbDeviceType;
    }
    // A second download of a record whose transfer is asked for, running or
    // paused would fetch it twice.
    if (TransferHeld(recordId)) {
      AV_LOG(Info, "[AddDownloadRecord] already in the list, achRecordID=%s", recordId.c_str());
      continue;
    }
    task.key = segment->key;
    task.key.emType = avstream::kKindDownload;
    std::memcpy(task.achShowName, avstream::ShowNameOf(*segment), sizeof(task.achShowName));
    task.achShowName[sizeof(task.achShowName) - 1] = '\0';
    std::memcpy(task.achFileName, segment->achLabel, sizeof(task.achFileName));
    std::memcpy(task.achRecordName, segment->achRecordName, sizeof(task.achRecordName));
    avstream::FillSaveFolder(task);
    if (task.s_tm == 0 && task.e_tm == 0) {
      task.s_tm = segment->tStart;
      task.e_tm = segment->tEnd;
      task.dwFileSize = segment->dwFileSize;
    } else {
      task.dwFileSize = 0;
    }
    task.dwDownSize = 0;
    if (resumeMode == 2) {
      task.lastVideoEntry.frameIndex = 0;
    } else if (resumeMode == 1) {
      task.lastAudioEntry.frameIndex = 0;
    } else {
      task.lastAudioEntry.frameIndex = 0;
      task.lastVideoEntry.frameIndex = 0;
    }
    task.emRecordState = kRecordWaiting;
    task.tListTime = avstream::NowSeconds();
    if (gb) {
      task.nDeviceType = avstream::kGbDeviceType;
      NetletLink().Net_Add_Download_Record(&task);
      if (index == 0) AskGbUrl(task, false);
    } else {
      AskNode(task, false);
    }
  }
  return 0;
}

// A task of the list whose start the web API refused would stay waiting and
// hold its channel for ever: it fails (the list shows it with its retry),
// and that failure hands the channel on (OnUpdateDowningRecordNtf). A new
// task the refusal kept out of the list has nothing to fail.
void CAVStream::FailRefusedStart(const DownloadRecord& task) {
  NetletLink().Net_Fail_Download_Record(avstream::TextOf(task.achRecordID).c_str());
}

bool CAVStream::StillToStart(const DownloadRecord& task) {
  DownloadRecord scratch = FreshDownloadRecord();
  const int state = NetletLink().Net_RecordDownloadState(avstream::TextOf(task.achRecordID).c_str(), &scratch);
  // A task whose composition failed is downloaded again on the user's
  // word (the failure box's "ReDownload", Start) as a failed one is.
  return state == kRecordWaiting || state == kRecordFailed || state == kRecordComposeFailed;
}

int CAVStream::OnSdkDownloadRecordRsp(void* data, void* extra) {
  FollowAccount();
  const auto* result = static_cast<const SdkResult*>(data);
  const auto* node = static_cast<const SdkRecordNodeInfo*>(extra);
  if (!result || !node) return 0;
  DownloadRecord task;
  std::memcpy(&task, node->stDownload, sizeof(task));
  // An answer the signed-in account did not ask for starts nothing.
  if (m_nodeAsked.erase(avstream::TextOf(task.achRecordID)) == 0) return 0;
  if (result->nCode != 0) {
    AV_LOG(Info, "[OnSdkDownloadRecordRsp] failed dwErrID=%d, achReserved=%s", result->nCode,
           avstream::TextOf(result->achReserved).c_str());
    const SdkResult failed = avstream::NewResult(1);
    avstream::NotifyClient(WM_HUB_RECORD_DOWNLOAD_FAILED, &failed, nullptr);
    FailRefusedStart(task);
    return 0;
  }
  // A restart answered after its task was started by another request,
  // finished, or was recycled or removed meanwhile starts nothing: it would
  // put a running task back to waiting, fetch a record again, or take a
  // task out of the recycle bin.
  if (result->nExtra != 0 && !StillToStart(task)) {
    AV_LOG(Info, "[OnSdkDownloadRecordRsp] no longer to start, achRecordID=%s",
           avstream::TextOf(task.achRecordID).c_str());
    return 0;
  }
  NetServerParam server = avstream::ServerOf(task.key, node->achIP, node->wPort, node->achToken);
  AV_LOG(Info, "[OnSdkDownloadRecordRsp] start download record achIP=%s, wPort=%d",
         avstream::TextOf(node->achIP).c_str(), node->wPort);
  NetletLink().Net_Start_Download_Record(&task, result->nExtra != 0, &server);
  if (task.key.dwQueryKind == avstream::kPurposeCashClip && !(task.nOverlayWidth != 0 && task.nOverlayHeight != 0))
    avstream::AskTradeInfo(task.achGroupName, task.achRecordID);
  return 0;
}

int CAVStream::OnGB28181DownloadRecordRsp(void* data, void* extra) {
  FollowAccount();
  const auto* result = static_cast<const SdkResult*>(data);
  const auto* answered = static_cast<const DownloadRecord*>(extra);
  if (!result || !answered) return 0;
  DownloadRecord task = *answered;
  if (m_nodeAsked.erase(avstream::TextOf(task.achRecordID)) == 0) return 0;
  if (result->nCode != 0) {
    const int32_t code = (result->nCode == -984 || result->nCode == -986) ? result->nCode : 1;
    AV_LOG(Info, "[OnGB28181DownloadRecordRsp] failed dwErrID=%d, achReserved=%s", result->nCode,
           avstream::TextOf(result->achReserved).c_str());
    const SdkResult failed = avstream::NewResult(code);
    avstream::NotifyClient(WM_HUB_RECORD_DOWNLOAD_FAILED, &failed, nullptr);
    FailRefusedStart(task);
    return 0;
  }
  const std::string url = avstream::TextOf(task.achGroupName);
  AV_LOG(Info, "[OnGB28181DownloadRecordRsp] start download record url=%s", url.c_str());
  GB28181Session session{};
  avstream::CopyText(avstream::TextOf(task.achFileName), session.achKeepAliveUrl, sizeof(session.achKeepAliveUrl));
  avstream::CopyText(avstream::TextOf(task.key.achDeviceSn), session.achDeviceSn, sizeof(session.achDeviceSn));
  avstream::CopyText(avstream::TextOf(task.key.achSn), session.achSn, sizeof(session.achSn));
  session.dwChannelId = static_cast<int32_t>(task.key.dwChannel);
  session.tStart = static_cast<int32_t>(task.s_tm);
  NetServerParam server = avstream::ServerOf(task.key, nullptr, 0, url.c_str());
  std::memcpy(task.achFileName, task.achShowName, sizeof(task.achFileName));
  if (NetletLink().Net_Start_Download_Record(&task, result->nExtra != 0, &server) == 0) {
    session.hPlayWnd = 1;
    session.iSerialIndex = 1;
    session.nRate = 1;
    CActReport::GetInstance()->UpdateGbSession(session);
  }
  return 0;
}

int CAVStream::StartDownloadRecord(const char* recordId, bool compose) {
  if (!recordId) return 0;
  FollowAccount();
  DownloadRecord task = FreshDownloadRecord();
  const int state = NetletLink().Net_RecordDownloadState(recordId, &task);
  AV_LOG(Info,
         "[StartDownloadRecord] achDeviceSn=%s, dwAutoID=%d, dwChannel=%d, achRecordID=%s, dwAudioIndex=%d, "
         "dwVideoIndex=%d",
         avstream::TextOf(task.key.achDeviceSn).c_str(), static_cast<int>(task.key.dwAutoID),
         static_cast<int>(task.key.dwChannel), recordId, task.lastAudioEntry.frameIndex,
         task.lastVideoEntry.frameIndex);
  if (compose) {
    NetletLink().Net_Start_Compose_Record(&task);
    return 0;
  }
  // A record being fetched, or whose node is asked for, is not fetched twice.
  if (state == kRecordDownloading || m_nodeAsked.count(recordId) != 0) return 0;
  if (avstream::IsGbTask(task)) {
    NetletLink().Net_Pause_Download_Record(recordId, true);
    AskGbUrl(task, true);
  } else if (task.key.dwQueryKind == avstream::kPurposeEventCloud ||
             task.key.dwQueryKind == avstream::kPurposeCashCloud) {
    NetletLink().Net_Pause_Download_Record(recordId, true);
    GB28181Session session{};
    session.hPlayWnd = static_cast<int32_t>(task.key.dwQueryKind);
    session.dwDeviceAutoId = static_cast<int32_t>(task.key.dwAutoID);
    session.dwChannelId = static_cast<int32_t>(task.key.dwChannel);
    avstream::CopyText(avstream::TextOf(task.achGroupName).substr(0, sizeof(session.achGroupName) - 1),
                       session.achGroupName, sizeof(session.achGroupName));
    const int32_t lead = task.e_tm - task.s_tm > 100 ? 480 : 60;
    session.tStart = static_cast<int32_t>(task.s_tm) + lead;
    avstream::CopyText(avstream::TextOf(task.key.achDeviceSn), session.achDeviceSn, sizeof(session.achDeviceSn));
    avstream::CopyText(avstream::TextOf(task.key.achSecondText), session.achKeepAliveUrl,
                       sizeof(session.achKeepAliveUrl));
    ++m_cloudAsks;
    Sdk_Get_PosCloud_Download(&session);
  } else {
    AskNode(task, true);
  }
  return 0;
}

int CAVStream::PauseDownloadRecord(const char* recordId) {
  if (!recordId) return -1;
  AV_LOG(Info, "[PauseDownloadRecord] achRecordID=%s", recordId);
  DownloadRecord task = FreshDownloadRecord();
  if (NetletLink().Net_RecordDownloadState(recordId, &task) == kRecordDownloading && avstream::IsGbTask(task))
    avstream::CloseGbDownloadSession(task);
  return NetletLink().Net_Pause_Download_Record(recordId, false);
}

int CAVStream::OnReDownloadRecordNtf(void* data, void*) {
  const auto* task = static_cast<const DownloadRecord*>(data);
  if (!task || !IsCurrentTask(*task)) return 0;
  LogTask("[OnReDownloadRecordNtf]", *task);
  SdkChannelInfo device;
  if (avstream::LookUpDevice(task->key.achDeviceSn, &device) && device.nDeviceTypeId == avstream::kGbDeviceType)
    AskGbUrl(*task, true);
  else
    AskNode(*task, true);
  return 0;
}

int CAVStream::OnDownloadRecordFinNtf(void* data, void* extra) {
  const auto* finished = static_cast<const DownloadRecord*>(data);
  if (!finished || !IsCurrentTask(*finished)) return 0;
  LogTask("[OnDownloadRecordFinNtf]", *finished);
  avstream::NotifyClient(WM_HUB_DOWNLOAD_RECORD_FIN_NTF, data, extra);
  ReportFinished(*finished);
  if (avstream::IsGbTask(*finished)) avstream::CloseGbDownloadSession(*finished);
  m_downloading.erase(avstream::TextOf(finished->achRecordID));
  StartNextOfChannel(*finished, true);
  return 0;
}

namespace {

bool OfChannel(const DownloadRecord& task, const DownloadRecord& ended) {
  return avstream::SameKey(task.key, ended.key) || avstream::SameChannel(task.key, ended.key);
}

bool OfGroup(const DownloadRecord& task, const DownloadRecord& ended) {
  return ended.nRecordKind == 1 && task.nRecordKind == 1 &&
         avstream::TextOf(task.achGroupName) == avstream::TextOf(ended.achGroupName);
}

// After a finish: the next piece of the same custom download, else the
// channel's next waiting task, else a failed task of the same key.
std::string NextAfterFinish(const std::vector<DownloadRecord>& list, const DownloadRecord& finished) {
  const bool piece = finished.nRecordKind == 1;
  const bool lastPiece = piece && finished.fileIndex == finished.fileCount;
  uint32_t next = finished.fileIndex + 1;
  for (const DownloadRecord& task : list) {
    if (!OfChannel(task, finished)) continue;
    if (piece && !lastPiece) {
      if (task.emRecordState == kRecordWaiting && task.fileIndex == next && OfGroup(task, finished))
        return avstream::TextOf(task.achRecordID);
      if (task.emRecordState == kRecordFinished && task.fileIndex == next) next = task.fileIndex + 1;
    } else if (task.emRecordState == kRecordWaiting) {
      return avstream::TextOf(task.achRecordID);
    }
  }
  for (const DownloadRecord& task : list)
    if (avstream::SameKey(task.key, finished.key) && task.emRecordState == kRecordFailed)
      return avstream::TextOf(task.achRecordID);
  return {};
}

// After a failure or a recycle: the channel's first waiting task, leaving
// out the rest of a custom download whose piece stopped (its file cannot be
// composed without that piece). Failed tasks are not tried again here, so
// tasks that keep failing cannot start each other for ever; each keeps its
// state and its retry.
std::string NextAfterStop(const std::vector<DownloadRecord>& list, const DownloadRecord& stopped) {
  const std::string stoppedId = avstream::TextOf(stopped.achRecordID);
  for (const DownloadRecord& task : list)
    if (OfChannel(task, stopped) && task.emRecordState == kRecordWaiting && !OfGroup(task, stopped) &&
        avstream::TextOf(task.achRecordID) != stoppedId)
      return avstream::TextOf(task.achRecordID);
  return {};
}

}  // namespace

// A channel's downloads run one after another: whenever one of its tasks
// ends, finished or stopped, the next one starts, unless another task of
// the channel holds it already (running, or its node asked for).
void CAVStream::StartNextOfChannel(const DownloadRecord& ended, bool finished) {
  std::vector<DownloadRecord> list;
  NetletLink().Net_GetDownloadFileList(&list);
  const std::string endedId = avstream::TextOf(ended.achRecordID);
  for (const DownloadRecord& task : list) {
    const std::string id = avstream::TextOf(task.achRecordID);
    if (id != endedId && OfChannel(task, ended) &&
        (task.emRecordState == kRecordDownloading || m_nodeAsked.count(id) != 0))
      return;
  }
  const std::string chosen = finished ? NextAfterFinish(list, ended) : NextAfterStop(list, ended);
  if (!chosen.empty()) StartDownloadRecord(chosen.c_str(), false);
}
