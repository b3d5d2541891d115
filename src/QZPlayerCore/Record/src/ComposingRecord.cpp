/*
 * Runs a recording on two sides that share lock_: callers set parameters and queue frames, while a
 * worker thread waits until the derived class finds enough of them, creates the streams, writes
 * the header and merges both queues into the file by timestamp. Streams are described by a decoder
 * or by a side file made of the queued frames. Clearing running_ ends the intake but lets the
 * worker drain the queues; close does that, stops the worker and finishes the file.
 */
#include "ComposingRecord.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "SideFile.h"
#include "playercore/IVideoDecoder.h"

extern "C" {
#include <libavcodec/codec_par.h>
}
#include "mediakit/vex_log.h"
#include "mediakit/vex_time.h"

using VEX_Common_Player::vex_AutoMutex;
using VEX_Common_Player::vex_tick_count;

namespace {

constexpr size_t kMaxPathBytes = 511;
constexpr uint32_t kReadyPollMs = 10;
constexpr uint32_t kWritePollMs = 5;
constexpr const char* kExtensions[] = {".mp4", ".MP4"};

bool EndsWith(const std::string& text, const char* suffix) {
  const size_t length = std::strlen(suffix);
  return text.size() > length && text.compare(text.size() - length, length, suffix) == 0;
}

bool IsRecordPath(const std::string& path) {
  if (path.size() > kMaxPathBytes) return false;
  for (const char* extension : kExtensions)
    if (EndsWith(path, extension)) return true;
  return false;
}

}  // namespace

ComposingRecord::ComposingRecord(SideStem stem, const char* videoSuffix, const char* audioSuffix)
    : video_(kMaxQueuedVideoFrames, kMaxQueuedBytes, true),
      audio_(kMaxQueuedAudioFrames, kMaxQueuedBytes, false),
      stem_(stem),
      videoSuffix_(videoSuffix),
      audioSuffix_(audioSuffix) {}

// A derived destructor has to call close itself, as its overrides are out of reach here; this call
// then only returns the stored result.
ComposingRecord::~ComposingRecord() { close(); }

void ComposingRecord::StartWorker(const char* name) { vex_thread::start(0, name); }

int32_t ComposingRecord::setParam(int32_t id, void* value) {
  if (!value) return VMR_E_FAIL;
  vex_AutoMutex guard(&lock_);
  if (id == VMR_PID_FILE)
    SetTargetLocked(value);
  else if (id == VMR_PID_MEDIA_KINDS && mediaKinds_ == 0)
    mediaKinds_ = *static_cast<const int32_t*>(value);
  else if (id != VMR_PID_MEDIA_KINDS)
    SetParamLocked(id, value);
  return VMR_OK;
}

void ComposingRecord::SetTargetLocked(const void* value) {
  const std::string path(static_cast<const char*>(value));
  if (!target_.empty()) {
    VEX_INFO("record file already set, %s kept\n", target_.c_str());
    return;
  }
  if (!IsRecordPath(path)) {
    VEX_ERROR("record file %s is not an .mp4 path; nothing is recorded\n", path.c_str());
    return;
  }
  target_ = path;
  // Both extensions have four characters. For a/b.mp4 and the suffix _tmp.h264 the side file is
  // a/b_tmp.h264 without the extension and a/b.mp4_tmp.h264 with the whole path.
  const std::string stemText = stem_ == SideStem::WholePath ? path : path.substr(0, path.size() - 4);
  videoSide_ = stemText + videoSuffix_;
  // A null audio suffix leaves just the stem, which can be the target itself, so such a recorder
  // must not ask for an audio side file.
  audioSide_ = stemText + (audioSuffix_ ? audioSuffix_ : "");
  output_.Open(target_);
}

bool ComposingRecord::QueueVideoLocked(RecordFrame&& frame) {
  frame.trackType = RECORD_TRACK_VIDEO;
  if (!running_ || !video_.Push(std::move(frame))) return false;
  Wake();
  return true;
}

bool ComposingRecord::QueueAudioLocked(RecordFrame&& frame) {
  if (!running_) return false;
  // Audio times must rise: after 500, a frame at 480 or 500 goes to 501. The last time moves only
  // when the queue took the frame.
  if (haveAudioTime_ && frame.timestamp <= lastAudioTime_) frame.timestamp = lastAudioTime_ + 1;
  const uint32_t time = frame.timestamp;
  if (!audio_.Push(std::move(frame))) return false;
  haveAudioTime_ = true;
  lastAudioTime_ = time;
  Wake();
  return true;
}

void ComposingRecord::EndFileLocked(const char* why) {
  if (!running_) return;
  VEX_WARNING("recording of %s ends here: %s\n", target_.c_str(), why);
  running_ = false;
  Wake();
}

void ComposingRecord::OfferVideoDecoderLocked(const void* value) {
  const auto* decoder = static_cast<const IVideoDecoder*>(value);
  // A description without a width can still be replaced by a later decoder's; once the width is
  // known it is fixed.
  if (videoParameters_ && videoParameters_->width > 0) return;
  if (CodecParametersPtr parameters = ParametersFromContext(decoder->codecContext))
    videoParameters_ = std::move(parameters);
}

bool ComposingRecord::AddVideoStream() {
  {
    vex_AutoMutex guard(&lock_);
    if (videoParameters_) return AddStreamFromParameters(true, *videoParameters_);
  }
  return AddStreamFromSideFile(true);
}

bool ComposingRecord::AddStreamFromSideFile(bool video) {
  const std::string& path = video ? videoSide_ : audioSide_;
  {
    // The dumped frames stay queued for the file. The lock covers the dump but not the analysis,
    // so callers can go on queueing meanwhile.
    vex_AutoMutex guard(&lock_);
    const FrameQueue& queue = video ? video_ : audio_;
    if (path.empty() || !output_.opened() || queue.empty()) return false;
    (video ? videoSideWritten_ : audioSideWritten_) = true;
    if (!DumpPayloads(path, queue.frames())) return false;
  }
  CodecParametersPtr parameters = AnalyseSideFile(path, video);
  return parameters && AddStreamFromParameters(video, *parameters);
}

bool ComposingRecord::AddStreamFromParameters(bool video, const AVCodecParameters& parameters) {
  const int stream = output_.AddStream(parameters);
  if (stream < 0) return false;
  (video ? videoStream_ : audioStream_) = stream;
  return true;
}

void ComposingRecord::ut_thread_function() {
  WaitUntilReady();
  if (!output_.opened() || !AddStreams()) {
    VEX_ERROR("video Analysis failed!\n");
    return;
  }
  if (audioStream_ < 0) VEX_INFO("audio Analysis failed, the file holds video only\n");
  if (!output_.WriteHeader()) {
    VEX_ERROR("write muxer header failed\n");
    return;
  }
  WriteFrames();
}

void ComposingRecord::WaitUntilReady() {
  const uint32_t started = vex_tick_count();
  for (;;) {
    {
      vex_AutoMutex guard(&lock_);
      const bool waitedLong = vex_tick_count() - started >= ReadyWaitMs();
      // A stop also ends the wait, so a short recording is made from the frames it has.
      if (!running_ || ReadyLocked(waitedLong)) return;
    }
    WaitForWork(kReadyPollMs);
  }
}

void ComposingRecord::WriteFrames() {
  RecordFrame frame;
  int stream = -1;
  bool finished = false;
  while (!finished) {
    if (!TakeNext(&frame, &stream, &finished)) {
      if (!finished) WaitForWork(kWritePollMs);
      continue;
    }
    const bool video = stream == videoStream_;
    if (output_.Write(stream, std::move(frame))) ++(video ? videoWritten_ : audioWritten_);
  }
  VEX_INFO("total %zu video frame in Mux!\n", videoWritten_);
}

bool ComposingRecord::TakeNext(RecordFrame* frame, int* stream, bool* finished) {
  vex_AutoMutex guard(&lock_);
  // Without an audio track these frames could not be written, and their timestamps would hold the
  // video back.
  if (audioStream_ < 0) audio_.Clear();
  const RecordFrame* video = video_.Front();
  const RecordFrame* audio = audio_.Front();
  const bool draining = !running_;
  bool takeVideo = false;
  // Video at 100 goes before audio at 100, and audio at 110 before video at 120. With one queue
  // empty the other is held until it has more than kMaxLeadFrames, as an earlier frame may still
  // come; draining lifts that, and so does a missing audio track for video.
  if (video && audio)
    takeVideo = video->timestamp <= audio->timestamp;
  else if (video)
    takeVideo = draining || audioStream_ < 0 || video_.size() > kMaxLeadFrames;
  else if (!audio || !(draining || audio_.size() > kMaxLeadFrames)) {
    *finished = draining && !audio;
    return false;
  }
  FrameQueue& queue = takeVideo ? video_ : audio_;
  // Video that is still held back ends up here: takeVideo is false and the audio queue is empty,
  // so nothing is taken.
  if (queue.empty()) return false;
  *frame = queue.PopFront();
  *stream = takeVideo ? videoStream_ : audioStream_;
  return true;
}

void ComposingRecord::WaitForWork(uint32_t ms) {
  std::unique_lock<std::mutex> lock(wakeMutex_);
  // The flag keeps a Wake that came before the wait, which would otherwise go unnoticed until the
  // timeout.
  wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return woken_; });
  woken_ = false;
}

void ComposingRecord::Wake() {
  {
    std::lock_guard<std::mutex> lock(wakeMutex_);
    woken_ = true;
  }
  wake_.notify_one();
}

int32_t ComposingRecord::close() {
  if (closed_) return closeResult_;
  {
    vex_AutoMutex guard(&lock_);
    // The last encoder output has to be queued before running_ is cleared; a file that has already
    // ended gets no more.
    if (running_) FinishInputLocked();
    running_ = false;
  }
  Wake();
  // The worker writes to output_, so it has to stop before the file is finished, files are removed
  // and the coders are released.
  stop();
  output_.Finish();
  RemoveFiles();
  ReleaseCoders();
  {
    vex_AutoMutex guard(&lock_);
    video_.Clear();
    audio_.Clear();
  }
  closed_ = true;
  closeResult_ = videoStream_ >= 0 ? 0 : 1;
  return closeResult_;
}

void ComposingRecord::RemoveFiles() {
  if (videoSideWritten_) std::remove(videoSide_.c_str());
  if (audioSideWritten_) std::remove(audioSide_.c_str());
  // An output that got audio but no video frame is deleted as well.
  if (output_.fileCreated() && videoWritten_ == 0) {
    VEX_INFO("no video frame recorded, %s removed\n", target_.c_str());
    std::remove(target_.c_str());
  }
}
