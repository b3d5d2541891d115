// The compose drivers of a server session: a finished download, and the
// client's request to compose a downloaded record, become the record's MP4
// file (the G.711 audio converted to AAC first). A run that the work flag
// cancelled deletes nothing and sets no state; a failed run keeps every
// side file so that a later request can compose the record again.
#include <corekit/log_file.h>
#include <vexor/base/clock.h>

#include "media/compose_steps.h"
#include "media/filter_video.h"
#include "media/g711_to_aac.h"
#include "media/mp4_composer.h"
#include "server_manager.h"
#include "server_proc.h"
#include "session_blocks.h"

namespace netlet {
namespace {

constexpr int64_t kLeastAacIndexBytes = 10;
// How long a record cut off in its watermark pass waits for the account's
// watermark before it is composed as the account now stands.
constexpr uint32_t kWatermarkWaitMs = 60000;

// The watermark picture is switched on and drawn.
bool WatermarkReady() {
  const std::string path = CServerManager::Instance().GetWaterMarkPath();
  return !path.empty() && FileBytes(path) > 0;
}

// A record cut off in its watermark pass (the program quit) is composed
// again at the next sign-in, while the account's settings that switch the
// watermark on and draw its picture may still be on their way: it waits
// for them a while rather than being composed without the watermark it was
// being given, or failing on a picture not yet drawn.
void WaitForTheWatermark(const ::DownloadRecord& record, const std::atomic<bool>& work) {
  if (record.emRecordState != kRecordComposing) return;
  for (uint32_t waited = 0; waited < kWatermarkWaitMs && work && !WatermarkReady(); waited += kComposeWaitMs) {
    vexbase::Clock().SleepMs(kComposeWaitMs);
  }
}

}  // namespace

// The video goes through the watermark pass first when the record needs
// it, and the MP4 file is then made of the filtered video.
int ComposeVideoAndAudio(::DownloadRecord* record, const SidePaths& paths, const std::string& audio,
                         const std::string& audioIndex, const std::atomic<bool>& work) {
  CServerManager& manager = CServerManager::Instance();
  const std::string watermark = manager.GetWaterMarkPath();
  ComposeInputs inputs;
  inputs.output = paths.mp4;
  inputs.video = paths.video;
  inputs.videoIndex = paths.videoIndex;
  int r = 0;
  if (NeedsWatermark(*record, watermark)) {
    if (!watermark.empty()) {
      manager.List().SetCompose(FieldText(record->achRecordID));
      record->emRecordState = kRecordComposing;
    }
    r = FilterVideo(record, paths, watermark, work);
    inputs.video = paths.filterVideo;
    inputs.videoIndex = paths.filterIndex;
  }
  inputs.audio = audio;
  inputs.audioIndex = audioIndex;
  inputs.videoOnly = audio.empty();
  // A watermark pass that failed (a full disk) fails the record: an MP4
  // made of the part it filtered would only be removed.
  if (r == 0) r = SwitchToShow(*record, inputs, work);
  // A cancelled or failed run (a full disk) leaves no file that holds only
  // part of the record.
  if (!work || r != 0) RemoveIfPresent(paths.mp4);
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kSessionLogChannel,
                                       "[SwitchToShow] merge mp4 file; mp4 file=%s, res code=%d", paths.mp4.c_str(), r);
  return r;
}

void DeleteComposedSideFiles(const SidePaths& paths) {
  for (const std::string* path : {&paths.video, &paths.videoIndex, &paths.g711, &paths.g711Index, &paths.aac,
                                  &paths.aacIndex, &paths.filterVideo, &paths.filterIndex}) {
    RemoveIfPresent(*path);
  }
}

namespace {

// The end of a run that was not cancelled: the side files go only with a
// composed MP4 file.
void ReportComposed(const ::DownloadRecord& record, const SidePaths* paths, int r) {
  const std::string id = FieldText(record.achRecordID);
  DownloadList& list = CServerManager::Instance().List();
  if (r != 0) {
    list.SetComposeFailed(id);
    return;
  }
  if (paths) DeleteComposedSideFiles(*paths);
  list.SetFinish(id);
}

}  // namespace

void CServerProc::OnDownloadFinish() {
  // The end of a download that was stopped already (paused, failed, the
  // next record of the channel current since) ends nothing: composing the
  // current record then made a failed file of a record not yet downloaded.
  if (!downloading_) return;
  downloading_ = false;
  KillTimer(kTimerDownloadTick);
  ::DownloadRecord record{};
  const bool found = CServerManager::Instance().List().FindRecord(currentRecordId_, &record);
  // Every part of a custom download writes into the same side files; the
  // last part composes them all.
  if (found && record.nRecordKind == 1 && record.fileIndex != record.fileCount) {
    if (work_) {
      CServerManager::Instance().List().SetFinish(currentRecordId_);
      SetCurrent("");
    }
    return;
  }
  CloseSideFiles();
  int r = 0;
  SidePaths paths;
  if (found) {
    paths = SidePathsOf(record);
    for (const std::string* path : {&paths.mp4, &paths.aac, &paths.aacIndex}) RemoveIfPresent(*path);
    const bool hasAac = ConvertG711ToAac(record, paths.g711, paths.g711Index, paths.aac, paths.aacIndex);
    r = ComposeVideoAndAudio(&record, paths, hasAac ? paths.aac : "", paths.aacIndex, work_);
  }
  if (!work_) return;
  if (!found) CopyText(record.achRecordID, currentRecordId_);
  ReportComposed(record, found ? &paths : nullptr, r);
  SetCurrent("");
}

void CServerProc::OnComposeRequest(const ::DownloadRecord& request) {
  SetCurrent(FieldText(request.achRecordID));
  // The session that downloaded the record may still be closing its files.
  vexbase::Clock().SleepMs(kComposeWaitMs);
  ::DownloadRecord record{};
  if (!CServerManager::Instance().List().FindRecord(currentRecordId_, &record)) {
    SetCurrent("");
    return;
  }
  WaitForTheWatermark(record, work_);
  const SidePaths paths = SidePathsOf(record);
  RemoveIfPresent(paths.mp4);
  // G.711 side files are converted again whatever the record's kind (the
  // AAC files are written afresh); AAC written by an earlier run is used
  // only when there is no G.711 to convert.
  bool hasAac = FileBytes(paths.aacIndex) > kLeastAacIndexBytes;
  if (FileBytes(paths.g711Index) >= static_cast<int64_t>(kIndexEntryBytes)) {
    hasAac = ConvertG711ToAac(record, paths.g711, paths.g711Index, paths.aac, paths.aacIndex);
  }
  const int r = ComposeVideoAndAudio(&record, paths, hasAac ? paths.aac : "", paths.aacIndex, work_);
  if (!work_) return;
  ReportComposed(record, &paths, r);
  SetCurrent("");
}

}  // namespace netlet
