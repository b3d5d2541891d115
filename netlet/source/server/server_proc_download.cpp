// Record download control on a server session: the request, the start
// answer and the server's notices, the stop, and the session writers that
// append every received frame to the record's side files.
#include <cjson/cJSON.h>
#include <vexor/base/json_number.h>

#include <cstdio>
#include <cstdlib>

#include <corekit/log_file.h>

#include "records/download_list_file.h"
#include "wire/frame_reader.h"
#include "wire/rtp_depacketizer.h"
#include "server_manager.h"
#include "server_proc.h"
#include "session_blocks.h"

namespace netlet {
namespace {

constexpr int kDownloadTagStart = 2191;
constexpr int kDownloadTagStop = 2194;
constexpr uint32_t kNoStamp = 0xFFFFFFFF;

DownloadList& TheList() { return CServerManager::Instance().List(); }

// Nothing of the stream is held when no frame beyond the first slot was
// counted (a fresh record counts -1, a restarted one 0).
bool NothingHeld(const MediaIndexEntry& last) { return last.frameIndex <= 0; }

std::string StartDownloadData(const ::DownloadRecord& r) {
  char data[2048];
  std::snprintf(data, sizeof data,
                "{\"sn\":%s,\"device_id\":%d,\"channel\":%d,\"record_name\":%s,\"size\":%lld,\"audio_frame_index\":%d,"
                "\"video_frame_index\":%d,\"s_tm\":%lld,\"e_tm\":%lld,\"transport_protocol\": \"tcp\","
                "\"start_rtp_video_timestamp\":%u,\"start_rtp_audio_timestamp\":%u,\"start_i_timestamp\":%u}",
                JsonString(FieldText(r.key.achSn)).c_str(), static_cast<int32_t>(r.key.dwAutoID),
                static_cast<int32_t>(r.key.dwChannel), JsonString(FieldText(r.achRecordName)).c_str(),
                static_cast<long long>(r.dwFileSize), r.lastAudioEntry.frameIndex, r.lastVideoEntry.frameIndex,
                static_cast<long long>(r.s_tm), static_cast<long long>(r.e_tm), r.start_rtp_video_timestamp,
                r.start_rtp_audio_timestamp, r.start_i_timestamp);
  return data;
}

// The video bit rate of a start answer's "a" ("<word>/<bit/s>"), in kbit/s.
int BitRateOf(const cJSON* data) {
  const cJSON* a = cJSON_GetObjectItemCaseSensitive(data, "a");
  if (!cJSON_IsString(a) || !a->valuestring) return -1;
  const char* slash = std::strrchr(a->valuestring, '/');
  return slash ? std::atoi(slash + 1) / 1000 : 0;
}

uint32_t BigEndian32(const std::string& bytes, size_t at) {
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data() + at);
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

// The record update of one written frame: its bytes and its entry.
::DownloadRecord FrameUpdate(const std::string& id, const MediaIndexEntry& entry, bool video) {
  ::DownloadRecord update{};
  CopyText(update.achRecordID, id);
  update.dwDownSize = entry.size;
  update.nTickBytes = static_cast<int32_t>(entry.size);
  (video ? update.lastVideoEntry : update.lastAudioEntry) = entry;
  return update;
}

}  // namespace

void CServerProc::SetCurrent(const std::string& id) {
  currentRecordId_ = id;
  std::lock_guard<std::mutex> guard(queueLock_);
  sharedRecordId_ = id;
}

void CServerProc::CloseSideFiles() {
  video_.Close();
  audio_.Close();
}

void CServerProc::OnDownloadRequest(const Message& message) {
  const ::DownloadRecord record = FromBlock<::DownloadRecord>(message.block);
  const bool force = message.block.size() > sizeof record && message.block[sizeof record] != '\0';
  const std::string id = FieldText(record.achRecordID);
  if (id == currentRecordId_) return;
  if (!currentRecordId_.empty() && !force) return;
  // Deleted while the request waited behind a composition: nothing to fetch.
  ::DownloadRecord listed{};
  if (TheList().StateOf(id, &listed) == kRecordDustbin) return;
  if (session_.State() == kLoggedIn) {
    if (downloading_) {
      downloading_ = false;
      StopDownloadRecord(kStopWaiting, false, true);
      // The old record is stopped and the socket closed: the request runs
      // again at once and logs in anew for the new record.
      SetCurrent("");
      std::lock_guard<std::mutex> guard(queueLock_);
      queues_[0].push_front(message);
      return;
    }
    DownloadRecord(id);
    return;
  }
  SetCurrent(id);
  LoginRecordServer();
}

void CServerProc::DownloadRecord(const std::string& id) {
  ::DownloadRecord record{};
  if (!TheList().FindRecord(id, &record)) return;
  downloading_ = true;
  SetCurrent(id);
  const SidePaths paths = SidePathsOf(record);
  // A later part of a custom download continues in the side files of the
  // part before it; every other record starts again from nothing when its
  // side files no longer hold what its frame indexes count.
  bool restart = false;
  if (!(record.nRecordKind == 1 && record.fileIndex > 1)) {
    const bool videoGone = FileBytes(paths.video) < 0 || FileBytes(paths.videoIndex) < 0;
    const bool audioGone = FileBytes(paths.g711) < 0 || FileBytes(paths.g711Index) < 0;
    if (NothingHeld(record.lastVideoEntry) || (videoGone && !NothingHeld(record.lastVideoEntry)) ||
        (audioGone && !NothingHeld(record.lastAudioEntry))) {
      restart = true;
      record.lastVideoEntry = MediaIndexEntry{};
      record.lastAudioEntry = MediaIndexEntry{};
      record.lastVideoEntry.frameIndex = record.lastAudioEntry.frameIndex = -1;
      record.start_rtp_video_timestamp = record.start_rtp_audio_timestamp = 0;
      for (const std::string* path : {&paths.video, &paths.videoIndex, &paths.g711, &paths.g711Index}) {
        RemoveIfPresent(*path);
      }
    }
  }
  RemoveIfPresent(paths.mp4);
  TheList().SetStart(record, restart);
  const std::string data = StartDownloadData(record);
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kSessionLogChannel,
                                       "[DownloadRecord] start download record; fileIndex=%u, fileCount=%u",
                                       record.fileIndex, record.fileCount);
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kSessionLogChannel,
                                       "[DownloadRecord] start download record; request=start_download_req, data=%s",
                                       data.c_str());
  const std::string frame = BuildRequest(CServerManager::Instance().NextSerial(), "start_download_req", data);
  if (!session_.SessionSend(kDownloadTagStart, frame)) {
    LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kSessionLogChannel,
                                          "[OnQueryRecordReq] start download record failed; request=start_download_req, "
                                          "data=%s",
                                          data.c_str());
  }
  SetTimer(kTimerDownloadStart, kDownloadStartTimeoutMs);
}

void CServerProc::OnStartAnswer(const SocketEvent& event, const std::string& text) {
  KillTimer(kTimerDownloadStart);
  NetResult result = MakeResult(kNetOk, 0, "");
  if (text.empty()) {
    result = MakeResult(kNetNoText, 0, "has no data");
    downloading_ = false;
  } else {
    cJSON* root = cJSON_ParseWithLength(text.data(), text.size());
    const int bitrate = BitRateOf(cJSON_GetObjectItemCaseSensitive(root, "data"));
    cJSON_Delete(root);
    if (bitrate >= 0) {
      ::DownloadRecord update{};
      CopyText(update.achRecordID, currentRecordId_);
      update.bitrate = bitrate;
      TheList().SetData(update);
    }
    TextMessage message;
    ReadTextMessage(text.data(), text.size(), &message);
    CopyText(result.achReserved, message.reason);
    ::DownloadRecord record{};
    if (event.error != 0) {
      result.dwErrID = kNetServerError;
      downloading_ = false;
    } else if (!TheList().FindRecord(currentRecordId_, &record)) {
      result.dwErrID = kNetNotInList;
      downloading_ = false;
    } else {
      // A later part of a custom download goes on from the entries of the
      // part before it, which wrote into the same side files.
      ::DownloadRecord previous{};
      const bool continues = record.nRecordKind == 1 && record.fileIndex > 1 &&
                             TheList().FindPreviousPart(FieldText(record.achGroupName), record.fileIndex, &previous);
      const ::DownloadRecord& from = continues ? previous : record;
      video_.SetLast(from.lastVideoEntry);
      audio_.SetLast(from.lastAudioEntry);
      const SidePaths paths = SidePathsOf(record);
      // A folder the user removed since the task was made is made again:
      // the download goes on where the task says it is saved.
      EnsureFolder(FieldText(record.achSavePath));
      if (!video_.Open(paths.video, paths.videoIndex)) {
        result = MakeResult(kNetFileNotOpened, 0, "open file h264 failed.");
        downloading_ = false;
      } else if (!audio_.Open(paths.g711, paths.g711Index)) {
        CloseSideFiles();
        result = MakeResult(kNetFileNotOpened, 0, "open file aac failed.");
        downloading_ = false;
      }
    }
  }
  if (downloading_) {
    SetTimer(kTimerDownloadTick, kDownloadTickMs);
  } else {
    StopDownloadRecord(kStopFailed, false, true);
  }
  Notify(NET_NTF_DOWNLOAD_START_RSP, &result, sizeof result);
}

void CServerProc::OnDownloadStartNtf(const std::string& text) {
  cJSON* root = cJSON_ParseWithLength(text.data(), text.size());
  const cJSON* audio = cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(root, "data"), "audio");
  ::DownloadRecord update = FreshDownloadRecord();
  if (cJSON_IsObject(audio) && TheList().FindRecord(currentRecordId_, &update)) {
    auto read = [&](const char* name, int32_t* field) {
      const cJSON* item = cJSON_GetObjectItemCaseSensitive(audio, name);
      if (cJSON_IsNumber(item)) *field = vexbase::JsonNumberAs<int32_t>(item->valuedouble).value_or(*field);
    };
    read("bit_depth", &update.nPCMBitSize);
    read("sample_rate", &update.nSampleRate);
    read("channel_number", &update.nChannels);
    LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kSessionLogChannel,
                                         "[OnDownloadStartNtf] nChannels = %d, nPCMBitSize = %d, nSampleRate = %d",
                                         update.nChannels, update.nPCMBitSize, update.nSampleRate);
    TheList().SetParam(update, true);
  }
  cJSON_Delete(root);
}

void CServerProc::OnIFrameInfoNtf(const SocketEvent& event, const std::string& data) {
  if (!downloading_ || !video_.IsOpen() || data.size() < 12) return;
  dataReceived_ = true;
  uint32_t stamps[3] = {event.extension[0], event.extension[1], event.extension[2]};
  if (stamps[0] == 0 && stamps[1] == 0 && stamps[2] == 0) {
    for (int i = 0; i < 3; ++i) stamps[i] = BigEndian32(data, 4 * static_cast<size_t>(i));
    if (stamps[0] == kNoStamp || stamps[1] == kNoStamp || stamps[2] == kNoStamp) return;
  }
  ::DownloadRecord update{};
  CopyText(update.achRecordID, currentRecordId_);
  update.start_i_timestamp = stamps[0];
  update.start_rtp_video_timestamp = stamps[1];
  update.start_rtp_audio_timestamp = stamps[2];
  TheList().UpdateStartStamps(update);
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kSessionLogChannel,
                                       "[OnIFrameInfoNtf] tsLastIFrame = %u, tsLastVFrame = %u, tsLastAFrame = %u",
                                       stamps[0], stamps[1], stamps[2]);
}

void CServerProc::SendStopDownload() {
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kSessionLogChannel,
                                       "[StopDownloadRecord] stop download record; request=stop_download_req, data=%s",
                                       "{}");
  if (!session_.SessionSend(kDownloadTagStop,
                            BuildRequest(CServerManager::Instance().NextSerial(), "stop_download_req", "{}"))) {
    LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kSessionLogChannel,
                                          "[OnQueryRecordReq] stop download record failed; request=stop_download_req, "
                                          "data=%s",
                                          "{}");
  }
  DropMedia();
}

void CServerProc::OnDownloadFail() {
  KillTimer(kTimerDownloadStart);
  KillTimer(kTimerDownloadTick);
  downloading_ = false;
  SendStopDownload();
  session_.SessionClose();
  CloseSideFiles();
  if (!currentRecordId_.empty()) TheList().SetFailed(currentRecordId_, true);
  SetCurrent("");
}

void CServerProc::OnDownloadStartTimeout() {
  KillTimer(kTimerDownloadStart);
  // Requests are taken before answers: a start answer that came in time can
  // still wait behind the time-out's request (the thread was held until the
  // time had run out). It is handled next, and the download goes on.
  if (AnswerQueued(NET_EVT_START_DOWNLOAD_ACK)) return;
  downloading_ = false;
  StopDownloadRecord(kStopFailed, false, true);
  const NetResult result = MakeResult(kNetTimeout, 0, "Download Req Timeout!");
  Notify(NET_NTF_DOWNLOAD_START_RSP, &result, sizeof result);
}

// A frame its file does not take (a full disk) fails the download at once
// and says why: going on dropped every later frame, and the download ended
// as finished with a cut video. What is on disk stays for its Start, which
// goes on from the last frame written once there is room.
void CServerProc::FailOnUnwrittenFrame() {
  downloading_ = false;
  StopDownloadRecord(kStopFailed, false, true);
  const NetResult result = MakeResult(kNetFileNotWritten, 0, "write file failed.");
  Notify(NET_NTF_DOWNLOAD_START_RSP, &result, sizeof result);
}

void CServerProc::OnDownloadTick() {
  if (!currentRecordId_.empty()) TheList().Tick(currentRecordId_);
}

int CServerProc::StopDownloadRecord(int result, bool restart, bool close) {
  KillTimer(kTimerDownloadTick);
  // A worker has no server to tell.
  if (!worker_) {
    SendStopDownload();
    if (close) session_.SessionClose();
  }
  CloseSideFiles();
  switch (result) {
    case kStopWaiting: TheList().SetWaiting(currentRecordId_); return 0;
    case kStopFailed: TheList().SetFailed(currentRecordId_, restart); break;
    case kStopFinished: TheList().SetFinish(currentRecordId_); break;
    case kStopDustbin: TheList().SetDustbin(currentRecordId_); break;
    default: return result;
  }
  SetCurrent("");
  return 0;
}

void CServerProc::OnDownloadVideoData(bool hevc, const SocketEvent& event, const std::string& frame) {
  if (!downloading_ || !video_.IsOpen()) return;
  dataReceived_ = true;
  const auto* bytes = reinterpret_cast<const uint8_t*>(frame.data());
  const bool key = IsKeyFrame(hevc, bytes, frame.size());
  const MediaIndexEntry last = video_.Last();
  if (!video_.Append(1, key, bytes, frame.size(), event.timestamp)) {
    LogShortWrite(kSessionLogChannel, "OnDownloadVideoData", hevc ? "h265" : "h264", last,
                  event.timestamp, video_, frame.size());
    FailOnUnwrittenFrame();
    return;
  }
  const MediaIndexEntry& entry = video_.Last();
  if (key) {
    LogFile::GetInstance()->WriteInfoLog(
        __FILE__, __LINE__, kSessionLogChannel,
        "[OnDownloadVideoData] %s I frame; dwIndex = %d, frame ts :%u, bKeyFrame = %d, dwSeek = %llu, len = %u",
        hevc ? "h265" : "h264", entry.frameIndex, entry.timestamp, 1, static_cast<unsigned long long>(entry.offset),
        entry.size);
  }
  ::DownloadRecord update = FrameUpdate(currentRecordId_, entry, true);
  if (event.extension[0] != 0 || event.extension[1] != 0 || event.extension[2] != 0) {
    update.start_i_timestamp = event.extension[0];
    update.start_rtp_video_timestamp = event.extension[1];
    update.start_rtp_audio_timestamp = event.extension[2];
    TheList().UpdateStartStamps(update);
  }
  TheList().AddVideoBytes(update);
}

void CServerProc::OnDownloadAudioData(const SocketEvent& event, const std::string& frame) {
  if (!downloading_ || !audio_.IsOpen()) return;
  dataReceived_ = true;
  const MediaIndexEntry last = audio_.Last();
  if (!audio_.Append(0, false, reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), event.timestamp)) {
    LogShortWrite(kSessionLogChannel, "OnDownloadAudioData", "g711a", last, event.timestamp, audio_, frame.size());
    FailOnUnwrittenFrame();
    return;
  }
  const MediaIndexEntry& entry = audio_.Last();
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kSessionLogChannel,
                                       "[OnDownloadAudioData] g711a;dwIndex = %d, frame ts :%u, dwSeek = %llu, len = %u",
                                       entry.frameIndex, entry.timestamp, static_cast<unsigned long long>(entry.offset),
                                       entry.size);
  TheList().AddAudioBytes(FrameUpdate(currentRecordId_, entry, false));
}

// A record whose composition was cancelled is still the current one, no
// longer downloading: it goes back to waiting all the same.
void CServerProc::OnPause(const ::DownloadRecord& record) {
  const std::string id = FieldText(record.achRecordID);
  if (id.empty() || id != currentRecordId_) return;
  if (downloading_) {
    downloading_ = false;
    StopDownloadRecord(kStopWaiting, false, true);
  } else {
    TheList().SetWaiting(id);
  }
  SetCurrent("");
}

void CServerProc::OnDustbin(const ::DownloadRecord& record) {
  const std::string id = FieldText(record.achRecordID);
  if (!id.empty() && id == currentRecordId_) {
    downloading_ = false;
    StopDownloadRecord(kStopDustbin, false, true);
    return;
  }
  TheList().SetDustbin(id);
}

}  // namespace netlet
