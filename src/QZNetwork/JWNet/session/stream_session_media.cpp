// The media side of a stream session: complete frames into the buffer
// manager, the receive-rate report, and the queries of the camera's
// media-source view.
#include <cstdio>

#include "stream_session_base.h"
#include "mediakit/vex_log.h"

namespace qznet {

namespace {
// Strictly greater counts as slow: a hand-over of 5 ms passes silently, one of 6 ms is logged.
constexpr uint32_t kSlowHandOffMs = 5;
constexpr uint32_t kRateWindowSeconds = 30;
// As a signed value this is negative, -2147483647. GetVideoCacheDuration and GetBufferInfo return
// it when there is no buffer manager; the per-track queries return 0 in that case.
constexpr int32_t kNoBufferManager = static_cast<int32_t>(0x80000001u);
}  // namespace

// Drains both managers into one list, so the second call has to append to what the first one left.
// Audio frames come before video frames in each batch, whatever their timestamps.
void CStreamSessionBase::GetFrameData() {
  if (!audioFrames_ || !videoFrames_ || !buffer_) return;
  const uint32_t start = Now();
  std::vector<SFrameData> frames;
  audioFrames_->GetFrameData(&frames);
  videoFrames_->GetFrameData(&frames);
  bool audio = false;
  bool video = false;
  for (const SFrameData& frame : frames) {
    (frame.audio ? audio : video) = true;
    // The time is counted from the start of the latest login, so it includes the login exchange
    // itself.
    if (frame.keyFrame && frame.firstKeyFrame) {
      char text[64];
      std::snprintf(text, sizeof text, "recv first key frame:%ums.\n", Now() - lastLoginStartTick_);
      Report(play_state::kFirstKeyFrame, text);
    }
    // The whole batch is pushed before either signal below goes out, so a reader that is woken
    // does not find half of it.
    samples_.Push(frame, buffer_.get());
  }
  // A player's video and sound wait on their own tracks: each is rung only
  // for its own, which halves the wake-ups of a stream with sound.
  if (arrived_ && audio) arrived_(QZ_TRACK_AUDIO);
  if (arrived_ && video) arrived_(QZ_TRACK_VIDEO);
  const uint32_t took = Now() - start;
  if (took > kSlowHandOffMs) VEX_INFO("%s handed %zu frames in %u ms", KindName(kind_), frames.size(), took);
}

// A last tick of 0 means no report yet: the first call just starts the clock. After that more than
// 1000 ms must pass: with a last tick of 5000, 6000 is too early and 6001 reports. The unsigned
// difference stays right when the tick count wraps.
void CStreamSessionBase::ReportRate() {
  const uint32_t now = Now();
  if (lastRateReportTick_ != 0 && now - lastRateReportTick_ <= kRateReportMs) return;
  if (lastRateReportTick_ != 0) {
    const std::string text =
        FormatRate(counter_.Rate(kRateWindowSeconds)) + "(" + FormatVolume(counter_.TotalReceived()) + ")";
    Report(play_state::kReceiveRate, text);
  }
  lastRateReportTick_ = now;
}

uint64_t CStreamSessionBase::GetStreamStatistic() { return counter_.TotalReceived(); }

FrameHolding CStreamSessionBase::HeldFrames() {
  FrameHolding holding;
  if (audioFrames_) holding += audioFrames_->Holding();
  if (videoFrames_) holding += videoFrames_->Holding();
  return holding;
}

int32_t CStreamSessionBase::GetVideoCacheDuration(int32_t* out) {
  if (!buffer_) return kNoBufferManager;
  return buffer_->query(VMM_PID_VIDEO_CACHE_DURATION, out);
}

// With no buffer manager the answer is the same as for an empty track, so a polling reader needs
// no special case.
int32_t CStreamSessionBase::GetSample(int32_t track, QZMediaSample* sample) {
  if (!buffer_) return VMM_NOTHING_READY;
  return buffer_->getFrame(track, sample);
}

int32_t CStreamSessionBase::GetBufferInfo(int32_t* out) {
  if (!buffer_) return kNoBufferManager;
  return buffer_->query(VMM_PID_BUFFER_INFO, out);
}

// Without a buffer manager, or for another track number, this returns 0 and leaves *out unwritten,
// so callers should initialise it.
int32_t CStreamSessionBase::GetTrackTime(int32_t track, int32_t* out) {
  if (!buffer_) return 0;
  if (track == QZ_TRACK_AUDIO) return buffer_->query(VMM_PID_AUDIO_LAST_TIME, out);
  if (track == QZ_TRACK_VIDEO) return buffer_->query(VMM_PID_VIDEO_LAST_TIME, out);
  return 0;
}

int32_t CStreamSessionBase::GetArrivedVideoTime(int32_t* out) {
  return buffer_ ? buffer_->query(VMM_PID_VIDEO_ARRIVED_TIME, out) : 0;
}

int32_t CStreamSessionBase::GetTrackInfo(int32_t track, int32_t* out) {
  if (!buffer_) return 0;
  if (track == QZ_TRACK_AUDIO) return buffer_->query(VMM_PID_AUDIO_TRACK_INFO, out);
  if (track == QZ_TRACK_VIDEO) return buffer_->query(VMM_PID_VIDEO_TRACK_INFO, out);
  return 0;
}

int32_t CStreamSessionBase::FlushTrack(int32_t track) {
  if (!buffer_ || (track != QZ_TRACK_AUDIO && track != QZ_TRACK_VIDEO)) return 0;
  return buffer_->flushTrack(track);
}

}  // namespace qznet
