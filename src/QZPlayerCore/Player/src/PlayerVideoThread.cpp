// The video thread of the audio-and-video player: pull, media headers,
// one-minute replay, decoding, overlay boxes, pacing against the clock,
// live catch-up and the present decision.
#include "CQZMediaPlayer.h"
#include "mediakit/vex_log.h"
#include "mediakit/vex_time.h"
#include "playercore/CMediaRefClock.h"
#include "playercore/sei_overlay.h"
#include "record/PlayerRecording.h"
#include "replay/CMediaOneMinPlay.h"
#include "videorender/IVideoRender.h"
#include "videorender/LineDrawing.h"

namespace VEX_Common_Player {

namespace {
constexpr uint32_t kVideoIdleMs = 10;
// The longest pacing wait: the sound moving the clock, a setting or a stop
// wakes the wait sooner. A picture is often due more than a frame ahead (a
// player that shows every second picture waits 80 ms for the next at
// 25 frames a second), and each wait that ends before it is due costs the
// thread a wake-up for nothing.
constexpr uint32_t kPacingStepMs = 100;
constexpr uint32_t kMinimumTargetMs = 800;
constexpr uint32_t kLowMarkFloorMs = 500;
constexpr uint32_t kLowMarkMarginMs = 100;
constexpr uint32_t kCatchUpMarginMs = 500;
constexpr uint32_t kSkipAheadMs = 8000;
constexpr uint32_t kMaxLeadMs = 10000;
constexpr uint32_t kPositionReportMs = 1000;
constexpr int kLinkedAudioWaits = 600;
constexpr float kCatchUpSpeed = 1.2f;
constexpr uint32_t kBoxColour = 0xEEE322;
}  // namespace

// Waits until the picture is due by the clock's speed rather than in
// whole idle steps, which showed it up to a step late; at most the longest
// pacing wait, and the wait ends early when the sound moves the clock or a
// setting or a stop comes.
uint32_t CQZMediaPlayer::PacingWaitMs(uint32_t leadMs) {
  const float speed = clock_->GetPlaySpeed();
  const uint32_t due = speed > 0 ? static_cast<uint32_t>(static_cast<float>(leadMs) / speed) : leadMs;
  return due < 1 ? 1 : (due < kPacingStepMs ? due : kPacingStepMs);
}

uint32_t CQZMediaPlayer::SourceTrackTime(int32_t track) {
  uint32_t newest = 0;
  if (config_->sourceFuncs->getTrackTime(config_->sourceUser, track, &newest) != 0) return 0;
  return newest;
}

// Steers the clock between 1.0 and 1.2 so that live video stays close
// behind the source; with more than 8 s queued it skips to the next key
// frame, which then is this turn's sample (true).
bool CQZMediaPlayer::LiveDelayControl(QZMediaSample* sample) {
  const MediaSourceFuncs& funcs = *config_->sourceFuncs;
  const uint32_t newest = SourceTrackTime(QZ_TRACK_VIDEO);
  float speed = clock_->GetPlaySpeed();
  const uint32_t playing = clock_->GetPlayingTime();
  uint32_t maxDelay = 0;
  const uint32_t cacheTime = videoBufferCacheTime_.load();
  bool supplied = false;
  if (speed != kCatchUpSpeed) {
    const uint32_t target = cacheTime < kMinimumTargetMs ? kMinimumTargetMs : cacheTime;
    if (newest > playing + target && funcs.getBufferInfo(config_->sourceUser, &maxDelay) == 0) {
      maxDelay = maxDelay * 18 / 10;
      if ((newest - playing) * 8 / 10 > maxDelay + kCatchUpMarginMs) speed = kCatchUpSpeed;
    }
  } else if (funcs.getBufferInfo(config_->sourceUser, &maxDelay) == 0) {
    maxDelay = maxDelay * 18 / 10;
    uint32_t low = (maxDelay > kLowMarkFloorMs ? maxDelay : kLowMarkFloorMs) + kLowMarkMarginMs;
    if (cacheTime > low) low = cacheTime;
    if (newest < playing + low) {
      speed = 1.0f;
    } else if (newest - playing > kSkipAheadMs) {
      supplied = SkipToKeyFrame(sample);
    }
  }
  VEX_INFO("uMaxTs = %u, nPlaying =%u uMaxDelay = %u fplaySpeed=%f\n", newest, playing, maxDelay,
           static_cast<double>(speed));
  clock_->SetPlaySpeed(speed);
  return supplied;
}

bool CQZMediaPlayer::SkipToKeyFrame(QZMediaSample* sample) {
  while (videoRunning_.load()) {
    if (PullSample(QZ_TRACK_VIDEO, sample) != 0) {
      WaitForVideoSample(kVideoIdleMs);
      continue;
    }
    if ((sample->flags & SAMPLE_FLAG_KEY_FRAME) != 0) return true;
    RecordSkipped(*sample);
  }
  return false;
}

// The display skips the picture to catch up, but a recording keeps every
// picture the camera sent: it gets the sample, and the decoded picture
// when it is encoded from the pictures.
void CQZMediaPlayer::RecordSkipped(const QZMediaSample& sample) {
  if (!recording_->recording() || sample.data == nullptr || (sample.flags & SAMPLE_FLAG_MEDIA_HEADER) != 0) return;
  SeiOverlayInfo boxes{};
  if (parseOverlaySei(sample.data, sample.size, &boxes) == kSeiOverlayOnly) return;
  VideoPicture picture;
  const bool decoded = recording_->takesPictures() && !hardwareDecode_.load() &&
                       SoftwareDecode(sample, &picture) == VMP_RESULT_OK;
  FeedRecording(sample, decoded ? &picture : nullptr);
}

// The replay step of a turn: false ends the turn (sample dropped, or
// nothing to replay yet).
bool CQZMediaPlayer::ReplayVideoStep(QZMediaSample* sample, bool pulled, bool* replayStarted) {
  if (pulled) replay_->addFrame(QZ_TRACK_VIDEO, sample);
  if (replayStopping_.load()) {
    if ((sample->flags & SAMPLE_FLAG_KEY_FRAME) == 0) return false;
    replayStopping_.store(false);
  }
  if (!replayActive_.load()) {
    if (*replayStarted) {
      clock_->Reset();
      *replayStarted = false;
    }
    replay_->clearVideoReplay();
    return true;
  }
  if (!*replayStarted) {
    clock_->Reset();
    VEX_INFO("min player start\n");
    *replayStarted = true;
  }
  if (replayPaused_.load()) {
    videoWake_.WaitMs(kVideoIdleMs);
    return false;
  }
  const int32_t seek = pendingReplaySeek_.exchange(0);
  if (seek != 0) {
    replay_->seekReplay(static_cast<uint32_t>(seek));
    clock_->Reset();
  }
  if (replay_->getFrame(QZ_TRACK_VIDEO, sample) != 0) {
    videoWake_.WaitMs(kVideoIdleMs);
    return false;
  }
  uint32_t position = 0;
  replay_->getReplayElapsed(&position);
  NotifyNumber(VMP_STATUS_REPLAY_POSITION, position);
  return true;
}

void CQZMediaPlayer::DrawBoxes(const SeiOverlayInfo& boxes, VideoPicture* picture) {
  const uint32_t width = width_.load();
  const uint32_t height = height_.load();
  const int count = boxes.count > kSeiOverlayMaxBoxes ? kSeiOverlayMaxBoxes : boxes.count;
  for (int i = 0; i < count; ++i) {
    const SeiOverlayBox& box = boxes.boxes[i];
    const auto x1 = static_cast<uint32_t>(static_cast<float>(width) * box.x);
    const auto y1 = static_cast<uint32_t>(static_cast<float>(height) * box.y);
    const auto x2 = x1 + static_cast<uint32_t>(static_cast<float>(width) * box.w);
    const auto y2 = y1 + static_cast<uint32_t>(static_cast<float>(height) * box.h);
    drawLineInYUV(picture, width, height, x1, y1, x1, y2, kBoxColour);
    drawLineInYUV(picture, width, height, x1, y1, x2, y1, kBoxColour);
    drawLineInYUV(picture, width, height, x2, y1, x2, y2, kBoxColour);
    drawLineInYUV(picture, width, height, x1, y2, x2, y2, kBoxColour);
  }
}

// Before the first picture: by the audio clock, reporting each picture.
// After it: by the video clock, with the progress reports.
void CQZMediaPlayer::PaceVideo(const QZMediaSample& sample, VideoPacing* pacing) {
  const uint32_t timestamp = sample.timestamp;
  if (!clock_->HasVideoRender()) {
    // Asked for before the first look, so a write of sound between the look
    // and the wait still ends the wait.
    videoWantsSound_.store(true);
    uint32_t audio = clock_->GetAudioRenderTime();
    while (audio != 0 && audio < timestamp && videoRunning_.load()) {
      videoWake_.WaitMs(PacingWaitMs(timestamp - audio));
      audio = clock_->GetAudioRenderTime();
      ApplyRenderSettings();
    }
    videoWantsSound_.store(false);
    shownBeforeSound_.store(audio == 0);
    if ((sample.flags & SAMPLE_FLAG_NO_RENDER) == 0) {
      char text[32];
      std::snprintf(text, sizeof text, "%d:%d", static_cast<int>(width_.load()), static_cast<int>(height_.load()));
      Notify(VMP_STATUS_FIRST_PICTURE, text);
    }
    return;
  }
  if (firstTimestampAfterRender_ == 0) {
    firstTimestampAfterRender_ = timestamp | 1u;
    pacing->frameCounter = 0;
    WaitForLinkedAudio();
    pacing->frameCounter = 0;
    Notify(VMP_STATUS_RECORD_READY, "player open record function");
  }
  const uint32_t rendered = clock_->GetRenderedTime();
  const int32_t duration = playDuration_.load();
  if (duration > 0 && rendered >= static_cast<uint32_t>(duration) * 1000u) {
    playDuration_.store(0);
    Notify(VMP_STATUS_PLAY_DURATION, "");
  }
  if (startNotice_ > 0 && rendered >= static_cast<uint32_t>(startNotice_)) {
    startNotice_ = 0;
    Notify(VMP_STATUS_STARTED, "");
  }
  uint32_t playing = clock_->GetPlayingTime();
  VEX_INFO("playing %u timestamp %u diff %d\n", playing, timestamp, static_cast<int>(timestamp - playing));
  while (refClockEnable_.load() != 0 && playing < timestamp && videoRunning_.load() &&
         timestamp - playing <= kMaxLeadMs && !SeekCameSincePull()) {
    videoWake_.WaitMs(PacingWaitMs(timestamp - playing));
    playing = clock_->GetPlayingTime();
    ApplyRenderSettings();
  }
  if (clock_->GetSeekTime() != 0 && rendered - pacing->last504 >= kPositionReportMs) {
    pacing->last504 = rendered;
    NotifyNumber(VMP_STATUS_POSITION, static_cast<int32_t>(clock_->GetSignedTime()));
  }
}

void CQZMediaPlayer::WaitForLinkedAudio() {
  bool linked;
  {
    vex_AutoMutex guard(&renderLock_);
    linked = linked_ != nullptr;
  }
  if (!linked || !clock_->IsAudioPlayerAttached()) return;
  videoWantsSound_.store(true);
  for (int wait = 0; wait < kLinkedAudioWaits && !clock_->HasAudioUpdate() && videoRunning_.load(); ++wait) {
    ApplyRenderSettings();
    videoWake_.WaitMs(kVideoIdleMs);
  }
  videoWantsSound_.store(false);
}

void CQZMediaPlayer::FeedRecording(const QZMediaSample& sample, const VideoPicture* picture) {
  RecordPicture shown{};
  // A picture decoded just before the recording began does not carry its
  // mark; the recording takes the next one.
  if (picture != nullptr && picture->watermark != nullptr) picture = nullptr;
  if (picture != nullptr) {
    for (int i = 0; i < 3; ++i) {
      shown.planes[i] = picture->planes[i];
      shown.lineSizes[i] = picture->lineSizes[i];
    }
    shown.formatCode = picture->formatCode;
    shown.timestamp = picture->timestamp;
  }
  recording_->FeedVideo(sample, videoDecoder_, picture != nullptr ? &shown : nullptr, replayActive_.load(),
                        videoRunning_);
}

bool CQZMediaPlayer::PresentDecision(VideoPacing* pacing) {
  const uint32_t factor = speedFactor_.load();
  if (factor == 0) return true;
  uint32_t queued = 0;
  config_->sourceFuncs->getTrackInfo(config_->sourceUser, QZ_TRACK_VIDEO, &queued);
  // The counter counts every sample that reaches this decision, so that
  // samples 0, 4, 8 ... are shown at factor 4 (counting only the shown ones
  // would stop at the first).
  const bool present = static_cast<uint32_t>(pacing->frameCounter) % factor == 0 || queued < factor;
  ++pacing->frameCounter;
  return present;
}

void CQZMediaPlayer::VideoLoop() {
  QZMediaSample sample{};
  VideoPacing pacing;
  bool replayStarted = false;
  SeiOverlayInfo boxes{};
  int lastSei = kSeiNotOverlay;
  bool arrivalsSignalled = false;
  while (videoRunning_.load()) {
    if (config_ == nullptr || config_->sourceFuncs == nullptr) {
      videoWake_.WaitMs(kVideoIdleMs);
      continue;
    }
    if (!arrivalsSignalled) {
      SignalArrivals(true);
      arrivalsSignalled = true;
    }
    ApplyRenderSettings();
    if ((paused_.load() && playMode_.load() == kPlayModePlayback) || clock_ == nullptr) {
      videoWake_.WaitMs(kVideoIdleMs);
      continue;
    }
    if (ApplyClockRequests()) pacing = VideoPacing{};
    bool supplied = false;
    if (clock_->HasVideoRender() && playMode_.load() == kPlayModeLive && !replayActive_.load()) {
      supplied = LiveDelayControl(&sample);
    }
    if (!videoRunning_.load()) break;
    bool pulled = true;
    if (!supplied && PullSample(QZ_TRACK_VIDEO, &sample) != 0) {
      pulled = false;
      if (!replayActive_.load()) {
        WaitForVideoSample(kVideoIdleMs);
        continue;
      }
      videoWantsSample_.store(false);
      sample.flags = 0;
    }
    pulledAtSeek_ = seeks_.load();
    if (readFlagData(&sample) != 0 && !replayActive_.load()) {
      videoWake_.WaitMs(kVideoIdleMs);
      continue;
    }
    if (replay_ != nullptr && !ReplayVideoStep(&sample, pulled, &replayStarted)) continue;
    VEX_INFO("video sample timestamp %u seq %u size %u\n", sample.timestamp, sample.avSeq, sample.size);
    if (!videoRunning_.load()) break;

    VideoPicture picture;
    VideoPicture boxed;
    bool decoded = false;
    bool drewBoxes = false;
    const bool decodeOnly = (sample.flags & SAMPLE_FLAG_NO_RENDER) != 0;
    if (hardwareDecode_.load()) {
      if (HardwareDecode(sample) == 1) {
        VEX_INFO("dxva_decode_frame need retry!\n");
        continue;
      }
    }
    if (!hardwareDecode_.load() && sample.data != nullptr) {
      if (lastSei != kSeiOverlayOnly) {
        lastSei = parseOverlaySei(sample.data, sample.size, &boxes);
        if (lastSei == kSeiOverlayOnly) continue;
        if (lastSei == kSeiNotOverlay) boxes.count = 0;
      }
      if (SoftwareDecode(sample, &picture) != VMP_RESULT_OK) {
        VEX_INFO("video_decode_frame faild!\n");
        lastSei = kSeiNotOverlay;
        continue;
      }
      decoded = true;
      if (boxes.count > 0) {
        vex_AutoMutex guard(&renderLock_);
        drewBoxes = CopyToPrivatePicture(picture, &boxed);
        if (drewBoxes) DrawBoxes(boxes, &boxed);
      }
      lastSei = kSeiNotOverlay;
    }
    PaceVideo(sample, &pacing);
    if (SeekCameSincePull()) continue;
    FeedRecording(sample, decoded ? (drewBoxes ? &boxed : &picture) : nullptr);
    if (sample.absTime != 0) clock_->SignTime(sample.absTime);
    if (!PresentDecision(&pacing)) continue;
    if (hardwareDecode_.load()) {
      PresentHardware(sample.timestamp, decodeOnly);
    } else if (decoded) {
      PresentSoftware(drewBoxes ? &boxed : &picture, decodeOnly);
    }
  }
  if (arrivalsSignalled) SignalArrivals(false);
  DestroyVideoObjects();
}

}  // namespace VEX_Common_Player
