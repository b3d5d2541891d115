// The download by URL on a worker session: the reader's frames go into the
// same side files a server download fills, and the finished files become
// the MP4 file. Cloud files (query kinds 3 and 5) start afresh every run
// and end with the file; streams continue what earlier runs saved and end
// at the record's duration. Whoever stops a run (pause, dustbin, the end
// of netlet) aborts its blocking call, joins the thread and reports the
// record's state itself; the worker reports only the outcomes it reached.
#include <cerrno>
#include <cstdio>

#include <InterruptBudget.h>
#include <corekit/log_file.h>
#include <vexor/base/clock.h>

#include "media/compose_steps.h"
#include "server_manager.h"
#include "server_proc.h"
#include "session_blocks.h"
#include "records/url_reader.h"

namespace netlet {
namespace {

// Progress and the first-failure text of a run go to kSessionLogChannel; this channel carries what
// the two frame writers log for single frames.
constexpr int kUrlWriterLogChannel = 2;
constexpr int kUrlOpenAttempts = 2;
constexpr uint32_t kUrlPauseMs = 10;
// Counts passes of the read loop, failed reads included. With a sleep of 10 ms in each pass, two
// progress notices are at least about 320 ms apart.
constexpr int kUrlReadsPerReport = 32;
// The fifth failed read in a row ends the run; one successful read starts the count again.
constexpr int kUrlFailuresInARow = 5;
// A cloud file that ends this close to the record's end is complete.
constexpr uint64_t kUrlEndSlackMs = 5000;
constexpr uint32_t kUrlAudioFrameLimit = 4096;

DownloadList& UrlList() { return CServerManager::Instance().List(); }

bool IsCloudDownload(const ::DownloadRecord& record) {
  return record.key.dwQueryKind == 3 || record.key.dwQueryKind == 5;
}

// Clears the four side files only; the old MP4 file is left to ComposeUrlRecord(). A path without
// a size is skipped, and a removal that fails is logged but does not stop the run.
void DeleteForFreshRun(const SidePaths& paths) {
  for (const std::string* path : {&paths.video, &paths.videoIndex, &paths.g711, &paths.g711Index}) {
    if (FileBytes(*path) < 0) continue;
    const bool removed = std::remove(path->c_str()) == 0;
    LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kSessionLogChannel,
                                          "[doUrlDownload] dustBin file; file=%s, error code=%d(%d)", path->c_str(),
                                          removed ? 1 : 0, removed ? 0 : errno);
  }
}

}  // namespace

// Returns a copy made under queueLock_, so the caller can go on using the id while another thread
// changes it.
std::string CServerProc::SharedCurrent() {
  std::lock_guard<std::mutex> guard(queueLock_);
  return sharedRecordId_;
}

// Returns 0 when the worker was started, 1 when it is busy and stays so, 2 when the thread did not
// start. A busy worker gives way only to a forced request for a different record; forcing the
// record already running changes nothing.
int CServerProc::StartUrlDownload(const ::DownloadRecord& record, bool force) {
  const std::string id = FieldText(record.achRecordID);
  if (Running()) {
    if (!force || id == SharedCurrent()) return 1;
    const std::string current = SharedCurrent();
    // The displaced record goes back to waiting only if its run had reached no outcome of its own.
    // Otherwise a finished or failed record would be queued again.
    if (StopUrlRun() && !current.empty()) UrlList().SetWaiting(current);
  }
  // Everything a previous stop or run left behind is reset before Start(), because the new thread
  // reads work_ at once and would leave its loops if it were still false.
  urlBudget_->clearAbort();
  urlConcluded_ = false;
  downloading_ = false;
  work_ = true;
  SetCurrent(id);
  return Start() ? 0 : 2;
}

// The order matters: work_ falls before the abort, so a worker woken from a blocking call already
// sees that it was stopped and reports nothing. Only after the join is urlConcluded_ final and can
// be read for the result.
bool CServerProc::StopUrlRun() {
  const bool wasRunning = Running();
  work_ = false;
  urlBudget_->abort();
  Stop(true);
  downloading_ = false;
  // True means the run was cut short and the caller has to set the record's state.
  return wasRunning && !urlConcluded_;
}

// Marks the run as concluded, so that StopUrlRun() returns false afterwards and its caller does
// not replace the reported result.
void CServerProc::EndUrlRun(int result, bool restart) {
  urlConcluded_ = true;
  downloading_ = false;
  StopDownloadRecord(result, restart, true);
}

bool CServerProc::OpenUrl(CUrlReader* reader, const ::DownloadRecord& copy) {
  std::string url;
  {
    // The URL is in token_, which is shared with other threads, so it is copied under the lock and
    // the slow open runs without it.
    std::lock_guard<std::mutex> guard(queueLock_);
    url = token_;
  }
  // In a download by URL dwDownSize holds a media position in milliseconds, not bytes: a stream
  // whose newest saved frame has timestamp 90000 asks to resume at 90000.
  const int32_t resumeMs = static_cast<int32_t>(static_cast<uint32_t>(copy.dwDownSize));
  for (int attempt = 0; attempt < kUrlOpenAttempts && work_; ++attempt) {
    const int opened = reader->Open(url.c_str(), resumeMs, true);
    if (opened == CUrlReader::kOpened) return true;
    LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kSessionLogChannel,
                                          "[doUrlDownload] open url failed; result=%d", opened);
    reader->Close();
    vexbase::Clock().SleepMs(kUrlPauseMs);
  }
  return false;
}

// Runs one record from open to MP4 on the worker thread. It returns false on every path, so the
// outcome is found in the list and in urlConcluded_, not in the return value. After each blocking
// stage work_ is checked again, since a stopped run must leave the report to the stopping thread.
bool CServerProc::doUrlDownload() {
  ::DownloadRecord copy{};
  if (UrlList().StateOf(currentRecordId_, &copy) == 0) return false;
  const bool cloud = IsCloudDownload(copy);
  const SidePaths paths = SidePathsOf(copy);
  if (cloud) {
    FullReset(&copy);
    copy.lastVideoEntry.frameIndex = copy.lastAudioEntry.frameIndex = -1;
    DeleteForFreshRun(paths);
  }
  UrlList().SetStart(copy, false);
  downloading_ = true;
  CUrlReader reader(urlBudget_.get());
  if (!OpenUrl(&reader, copy)) {
    if (work_) EndUrlRun(kStopFailed, true);
    return false;
  }
  UrlFrame frame;
  bool hasAudio = false;
  uint64_t totalBytes = 0;
  // Starts at 1 and is compared before it is raised, so it stands for the number of the failed
  // read being handled: four failures raise it to 5, and the fifth breaks the loop.
  int failures = 1;
  bool complete = false;
  copy.emRecordState = kRecordDownloading;
  copy.tListTime = vexbase::Clock().WallTimeMs() / 1000;
  copy.nTickBytes = 0;
  // The writers take up the index entries kept in the record, so a continued stream follows on
  // from its earlier frames.
  video_.SetLast(copy.lastVideoEntry);
  audio_.SetLast(copy.lastAudioEntry);
  const uint64_t durationMs = static_cast<uint64_t>(copy.e_tm - copy.s_tm) * 1000;
  uint32_t reportTick = vexbase::Clock().TickCount();
  for (int reads = 1; work_ && !complete; ++reads) {
    if (reads % kUrlReadsPerReport == 0) {
      const uint32_t now = vexbase::Clock().TickCount();
      // At least 1, so two equal ticks cannot cause a division by zero. The unsigned difference
      // also stays right when the 32-bit tick counter wraps.
      const uint32_t elapsed = now - reportTick > 0 ? now - reportTick : 1;
      // Turns the bytes gathered since the last notice into bytes per second: 48000 bytes in 400
      // ms give 120000. The product needs 64 bits, as 3000000 bytes times 1000 no longer fit in
      // 32. The field holds the rate just for the notice and then gathers bytes again.
      copy.nTickBytes = static_cast<int32_t>(static_cast<int64_t>(copy.nTickBytes) * 1000 / elapsed);
      Notify(NET_NTF_DOWNLOAD_PROGRESS, &copy, sizeof copy);
      copy.nTickBytes = 0;
      reportTick = now;
    }
    const int read = reader.ReadFrame(&frame);
    if (read != CUrlReader::kRead) {
      // For a cloud file a failed read may simply be its end. With a record of 60000 ms, a
      // position of 56000 counts as complete (61000 > 60000), while 55000 does not, because the
      // sum only equals the duration.
      if (cloud && copy.dwDownSize + kUrlEndSlackMs > durationMs) {
        copy.dwFileSize = totalBytes;
        copy.nTickBytes = 0;
        UrlList().UpdateUrl(copy, false);
        complete = true;
        break;
      }
      // A cloud file that ends short of the record is cut off: it fails
      // like a stream that stopped, instead of being read again forever.
      if (failures >= kUrlFailuresInARow) break;
      ++failures;
      vexbase::Clock().SleepMs(kUrlPauseMs);
      continue;
    }
    failures = 1;
    // An empty frame counts as a successful read but writes nothing and does not move the
    // position.
    if (frame.length > 0) {
      if (frame.kind == UrlFrame::kVideo) {
        WriteVideoFile(&copy, frame);
      } else {
        WriteAudioFile(&copy, frame);
        hasAudio = true;
      }
      totalBytes += frame.length;
      copy.nTickBytes += static_cast<int32_t>(frame.length);
      // The position only grows: an audio frame at 1980 that arrives after a video frame at 2000
      // leaves it at 2000.
      if (frame.timestamp > copy.dwDownSize) copy.dwDownSize = frame.timestamp;
      UrlList().UpdateUrl(copy, false);
    }
    // Streams end here by position. A cloud file is read on until a read fails, so that its last
    // frames are not lost.
    if (!cloud && copy.dwDownSize >= durationMs) complete = true;
    if (!complete) vexbase::Clock().SleepMs(kUrlPauseMs);
  }
  reader.Close();
  if (!work_) return false;  // stopped: the stopping thread reports it
  if (!complete) {
    EndUrlRun(kStopFailed, true);
    return false;
  }
  // The writers must let go of the side files before composing reads them by path.
  CloseSideFiles();
  UrlList().StateOf(currentRecordId_, &copy);
  const int r = ComposeUrlRecord(&copy, hasAudio);
  if (work_ && r == 0) EndUrlRun(kStopFinished, false);
  // ComposeUrlRecord() has already marked the failure in the list. Setting only the flag keeps a
  // later stop from turning that state into waiting.
  if (work_ && r != 0) urlConcluded_ = true;
  downloading_ = false;
  return false;
}

void CServerProc::WriteVideoFile(::DownloadRecord* record, const UrlFrame& frame) {
  const SidePaths paths = SidePathsOf(*record);
  if (!video_.Open(paths.video, paths.videoIndex) || frame.length == 0) return;
  // Copied before Append(), so a failed write can be logged next to the entry that preceded it.
  const MediaIndexEntry last = video_.Last();
  if (!video_.Append(1, frame.key != 0, frame.buffer.data(), frame.length, frame.timestamp)) {
    LogShortWrite(kUrlWriterLogChannel, "WriteVideoFile", "h264", last, frame.timestamp, video_, frame.length);
    return;
  }
  const MediaIndexEntry& entry = video_.Last();
  // The caller passes the record to UpdateUrl() after this, which is how the list learns the
  // newest entry.
  record->lastVideoEntry = entry;
  if (entry.keyFrame) {
    LogFile::GetInstance()->WriteInfoLog(
        __FILE__, __LINE__, kUrlWriterLogChannel,
        "[WriteVideoFile] h264 I frame; dwIndex = %d, frame ts :%u, bKeyFrame = %d, dwSeek = %llu, len = %u",
        entry.frameIndex, entry.timestamp, 1, static_cast<unsigned long long>(entry.offset), entry.size);
  }
}

void CServerProc::WriteAudioFile(::DownloadRecord* record, const UrlFrame& frame) {
  const SidePaths paths = SidePathsOf(*record);
  const bool open = audio_.Open(paths.g711, paths.g711Index);
  // A frame of exactly 4096 bytes is still written; a longer one is logged and dropped, and the
  // run goes on.
  if (!open || frame.length == 0 || frame.length > kUrlAudioFrameLimit) {
    LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kUrlWriterLogChannel,
                                          "[WriteAudioFile] error aac; open = %d, ts = %u size = %u", open ? 1 : 0,
                                          frame.timestamp, frame.length);
    return;
  }
  const MediaIndexEntry last = audio_.Last();
  if (!audio_.Append(0, false, frame.buffer.data(), frame.length, frame.timestamp)) {
    LogShortWrite(kUrlWriterLogChannel, "WriteAudioFile", "aac", last, frame.timestamp, audio_, frame.length);
    return;
  }
  record->lastAudioEntry = audio_.Last();
}

// Composes into a cleared MP4 path. The side files are deleted only after success; a failed or
// stopped run keeps them, and a stopped one also leaves the list untouched.
int CServerProc::ComposeUrlRecord(::DownloadRecord* record, bool hasAudio) {
  const SidePaths paths = SidePathsOf(*record);
  RemoveIfPresent(paths.mp4);
  // The audio side file of a download by URL already holds AAC with ADTS
  // headers, which the multiplexer takes as it is.
  const int r = ComposeVideoAndAudio(record, paths, hasAudio ? paths.g711 : "", paths.g711Index, work_);
  if (!work_) return r;
  if (r != 0) {
    UrlList().SetComposeFailed(FieldText(record->achRecordID));
    return r;
  }
  DeleteComposedSideFiles(paths);
  return r;
}

}  // namespace netlet
