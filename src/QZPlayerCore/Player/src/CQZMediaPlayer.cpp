// Control and parameters of the audio-and-video player.
#include "CQZMediaPlayer.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "CQZMediaPlayerThread.h"
#include "IQZMediaSource.h"
#include "ParamValue.h"
#include "mediakit/vex_log.h"
#include "playercore/CMediaRefClock.h"
#include "record/PlayerRecording.h"
#include "replay/CMediaOneMinPlay.h"
#include "videorender/IVideoRender.h"
#include "videorender/VideoWaterMark.h"

namespace VEX_Common_Player {

// The linked audio-only player as a recording sees it: it is handed the
// recorder it feeds with its audio.
class LinkedRecordTarget final : public IAttachedRecordTarget {
 public:
  // The pointer is borrowed: Link and a detach replace or drop this object together with linked_,
  // so it does not outlive the link.
  explicit LinkedRecordTarget(IQZMediaPlayer* linked) : linked_(linked) {}
  void SetMasterRecorder(CRecord* recorder) override { linked_->setParam(VMP_PID_MASTER_EXTRA, recorder); }

 private:
  IQZMediaPlayer* linked_;
};

namespace {
constexpr float kClockSpeedFloor = 0.0001f;
constexpr size_t kWatermarkPathBytes = 512;
// A source that rings its arrivals ends the wait for a sample, and a stop,
// a pause, a seek or a setting ends it too; the wait's own end only covers
// a sample put in without a ring (a session's media headers at its login,
// which the pictures that follow ring for anyway), so it is long: a
// camera without sound would otherwise wake its sound thread ten times a
// second for nothing. A source without the ring is looked at again every
// 10 ms.
constexpr uint32_t kSignalledSampleWaitMs = 1000;
}  // namespace

// Members are initialised in the order of their declaration, so cache_ has to stay declared before
// recording_, which is given its raw pointer.
CQZMediaPlayer::CQZMediaPlayer(MediaPlayerConfig* config)
    : config_(config),
      clock_(new CMediaRefClock()),
      cache_(std::make_unique<CMediaCache>()),
      recording_(std::make_unique<::PlayerRecording>(cache_.get())) {
  clock_->SetType(CMediaRefClock::kTypeReferVideo);
  audio_.SetRoomSignal(&audioWake_);
}

CQZMediaPlayer::~CQZMediaPlayer() {
  // The workers end first, so that nothing below is destroyed while a loop still uses it.
  stop();
  DestroyAudioObjects();
  DestroyVideoObjects();
  // A linked player still attached must not keep reading this clock.
  {
    vex_AutoMutex guard(&renderLock_);
    if (linked_ != nullptr) linked_->setParam(VMP_PID_DETACH_PLAYER, nullptr);
    linked_ = nullptr;
    linkedTarget_.reset();
  }
  delete clock_;
  clock_ = nullptr;
  cache_->clear();
  recording_->Stop();
  DestroyVideoWaterMark(&watermark_);
  delete replay_;
  replay_ = nullptr;
  delete[] displayDevice_;
}

int32_t CQZMediaPlayer::run() {
  VEX_INFO("player start run!\n");
  // Each worker is taken down before its successor starts, so a second run replaces both threads.
  // The flag must be true again before the new thread exists, or its loop could read false and end
  // at once.
  audioRunning_.store(false);
  audioThread_.reset();
  audioRunning_.store(true);
  audioThread_ = std::make_unique<CQZMediaPlayerThread>([this] { AudioLoop(); }, "PlayerAudio");
  videoRunning_.store(false);
  videoThread_.reset();
  videoRunning_.store(true);
  videoThread_ = std::make_unique<CQZMediaPlayerThread>([this] { VideoLoop(); }, "PlayerVideo");
  return VMP_RESULT_OK;
}

int32_t CQZMediaPlayer::pause() {
  VEX_INFO("player pause!\n");
  paused_.store(true);
  // Only live mode turns the output off as well; a paused playback keeps outputOn_ as it was.
  // resume sets it in either mode.
  if (playMode_.load() == kPlayModeLive) outputOn_.store(false);
  WakeWorkers();
  return VMP_RESULT_OK;
}

int32_t CQZMediaPlayer::resume() {
  VEX_INFO("player resume!\n");
  paused_.store(false);
  outputOn_.store(true);
  WakeWorkers();
  return VMP_RESULT_OK;
}

int32_t CQZMediaPlayer::stop() {
  VEX_INFO("player stop!\n");
  StopThreads();
  return VMP_RESULT_OK;
}

// Each worker is joined before anything it uses can go: the objects a loop
// made are destroyed by the loop itself as it ends.
void CQZMediaPlayer::StopThreads() {
  // Flag before event: a worker woken by the event must find its flag already false, or it could
  // go back to waiting for up to a second.
  audioRunning_.store(false);
  audioWake_.Set();
  audioThread_.reset();
  videoRunning_.store(false);
  videoWake_.Set();
  videoThread_.reset();
}

void CQZMediaPlayer::WakeWorkers() {
  videoWake_.Set();
  audioWake_.Set();
}

// Asks the source to call OnSamplesArrived for new samples, or with false withdraws that. The
// signal carries a raw pointer to this player, so it has to be withdrawn before the player goes.
// Only a source that answers VMS_OK earns the long wait in SampleWaitMs.
void CQZMediaPlayer::SignalArrivals(bool wanted) {
  if (config_ == nullptr || config_->sourceFuncs == nullptr || config_->sourceFuncs->setParam == nullptr) return;
  const VmsArrivalSignal signal{&CQZMediaPlayer::OnSamplesArrived, this};
  const int32_t answer =
      config_->sourceFuncs->setParam(config_->sourceUser, VMS_PID_ARRIVAL_SIGNAL, wanted ? &signal : nullptr);
  arrivalsSignalled_.store(wanted && answer == VMS_OK);
}

int32_t CQZMediaPlayer::PullSample(int32_t track, QZMediaSample* sample) {
  std::atomic<bool>& wants = track == QZ_TRACK_VIDEO ? videoWantsSample_ : audioWantsSample_;
  // Raised before the source is asked, so that a sample arriving during an empty look already
  // rings the event. After success the flag falls, which spares the worker rings it does not need;
  // after an empty answer it stays up into the wait.
  wants.store(true);
  const int32_t answer = config_->sourceFuncs->getSample(config_->sourceUser, track, sample);
  if (answer == 0) wants.store(false);
  return answer;
}

// The long wait needs both a source that rings and events that can cut a timed wait short; if
// either is missing, the worker looks again after idleMs, for example every 10 ms.
uint32_t CQZMediaPlayer::SampleWaitMs(uint32_t idleMs) const {
  return arrivalsSignalled_.load() && vex_CEvent::SetEndsTimedWaits() ? kSignalledSampleWaitMs : idleMs;
}

// The source may call this on a thread of its own, so it touches only atomics and events and takes
// no lock. A worker that wants no sample is not woken.
void CQZMediaPlayer::OnSamplesArrived(void* player, int32_t track) {
  auto* self = static_cast<CQZMediaPlayer*>(player);
  if (track == QZ_TRACK_VIDEO && self->videoWantsSample_.load()) self->videoWake_.Set();
  if (track == QZ_TRACK_AUDIO && self->audioWantsSample_.load()) self->audioWake_.Set();
}

// A sample arriving between the empty look and the wait is seen at the
// wait's end at the latest, as without a signal.
void CQZMediaPlayer::WaitForVideoSample(uint32_t ms) {
  videoWantsSample_.store(true);
  videoWake_.WaitMs(SampleWaitMs(ms));
  videoWantsSample_.store(false);
}

void CQZMediaPlayer::WakeVideoForSound() {
  if (videoWantsSound_.load()) videoWake_.Set();
}

void CQZMediaPlayer::WaitForAudioSample(uint32_t ms) {
  audioWantsSample_.store(true);
  audioWake_.WaitMs(SampleWaitMs(ms));
  audioWantsSample_.store(false);
}

// The source's queue is emptied before the seek is counted: a sample the
// video thread pulls after the count is of the new time, one it pulled
// before is not shown. The count changes under the render lock, where a
// present checks it, so no picture of the old time is drawn once the seek
// has returned.
int32_t CQZMediaPlayer::seekTo(const int32_t* position) {
  if (position == nullptr) return VMP_RESULT_OK;
  FlushSource();
  {
    vex_AutoMutex guard(&renderLock_);
    // A seek turns live into playback, so a later pause leaves the output on unless the mode is
    // set to live again.
    playMode_.store(kPlayModePlayback);
    pendingSeek_ = *position;
    seeks_.fetch_add(1);
  }
  pendingSilence_.store(0);
  WakeWorkers();
  return VMP_RESULT_OK;
}

void CQZMediaPlayer::FlushSource() {
  if (config_ == nullptr || config_->sourceFuncs == nullptr || config_->sourceFuncs->flushTrack == nullptr) return;
  config_->sourceFuncs->flushTrack(config_->sourceUser, QZ_TRACK_VIDEO);
  config_->sourceFuncs->flushTrack(config_->sourceUser, QZ_TRACK_AUDIO);
}

// A count instead of a flag lets seeks in quick succession add up: a sample pulled at count 3 is
// stale at 4 and at 5 alike.
bool CQZMediaPlayer::SeekCameSincePull() const { return seeks_.load() != pulledAtSeek_; }

int32_t CQZMediaPlayer::setParam(uint32_t id, void* value) {
  const int32_t answer = ApplyParam(id, value);
  // Rings both workers for every id, after ApplyParam has released its locks; a worker in a wait
  // of up to a second would otherwise notice a new setting late.
  WakeWorkers();
  return answer;
}

int32_t CQZMediaPlayer::ApplyParam(uint32_t id, void* value) {
  switch (id) {
    case VMP_PID_WINDOW: {
      window_.store(static_cast<HWND>(value));
      {
        // The render lock is released before the audio lock is taken, so this path does not hold
        // both at once and sets no order between them.
        vex_AutoMutex guard(&renderLock_);
        if (videoRender_) videoRender_->SetWindow(window_.load(), static_cast<int>(reinterpret_cast<intptr_t>(renderOption_)));
      }
      vex_AutoMutex guard(&audioLock_);
      audio_.SetWindow(window_.load());
      return VMP_RESULT_OK;
    }
    case VMP_PID_RENDER_OPTION: {
      vex_AutoMutex guard(&renderLock_);
      // The option is the pointer value itself, not something it points to, so null stands for
      // option 0.
      renderOption_ = value;
      if (videoRender_) videoRender_->SetWindow(window_.load(), static_cast<int>(reinterpret_cast<intptr_t>(value)));
      return VMP_RESULT_OK;
    }
    case VMP_PID_AUDIO_FORMAT:
      if (value != nullptr) {
        auto format = ParamValue<VmpAudioFormat>(value);
        vex_AutoMutex guard(&audioLock_);
        audio_.SetFormat(format.sampleRate, format.channels, format.bitsPerSample);
      }
      return VMP_RESULT_OK;
    case VMP_PID_VIDEO_FORMAT:
      if (value != nullptr) {
        auto format = ParamValue<VmpVideoFormat>(value);
        width_.store(format.width);
        height_.store(format.height);
      }
      return VMP_RESULT_OK;
    case VMP_PID_PLAY_MODE:
      if (value != nullptr) playMode_.store(ParamValue<int32_t>(value));
      return VMP_RESULT_OK;
    case VMP_PID_RENDER_TYPE:
      if (value != nullptr) renderType_.store(ParamValue<uint32_t>(value));
      return VMP_RESULT_OK;
    case VMP_PID_PLAY_DURATION:
      if (value != nullptr) playDuration_.store(ParamValue<int32_t>(value));
      return VMP_RESULT_OK;
    case VMP_PID_REF_CLOCK_ENABLE:
      if (value != nullptr) refClockEnable_.store(ParamValue<int32_t>(value));
      return VMP_RESULT_OK;
    case VMP_PID_TEXT:
      return SetText(static_cast<const char*>(value));
    case VMP_PID_AUDIO_VOLUME: {
      if (value == nullptr) return VMP_RESULT_OK;
      vex_AutoMutex guard(&audioLock_);
      volume_ = ParamValue<int32_t>(value);
      audio_.SetVolume(volume_);
      return VMP_RESULT_OK;
    }
    case VMP_PID_AUDIO_ENABLE:
      if (value != nullptr) soundOn_.store(ParamValue<int32_t>(value) == 1);
      return VMP_RESULT_OK;
    case VMP_PID_DECODE_OPTION: {
      if (value == nullptr) return VMP_RESULT_UNKNOWN_ID;
      vex_AutoMutex guard(&renderLock_);
      hardwareDecode_.store(ParamValue<int32_t>(value) > 0);
      return VMP_RESULT_OK;
    }
    case VMP_PID_ROTATE_ANGLE: {
      if (value == nullptr) return VMP_RESULT_OK;
      vex_AutoMutex guard(&renderLock_);
      pendingRotation_ = ParamValue<float>(value);
      return VMP_RESULT_OK;
    }
    case VMP_PID_WINDOW_RATIO: {
      if (value == nullptr) return VMP_RESULT_OK;
      vex_AutoMutex guard(&renderLock_);
      pendingRatio_ = ParamValue<int32_t>(value);
      return VMP_RESULT_OK;
    }
    case VMP_PID_REFRESH_RENDER: {
      vex_AutoMutex guard(&renderLock_);
      pendingRefresh_ = true;
      return VMP_RESULT_OK;
    }
    case VMP_PID_WINDOW_SCALE:
      if (value != nullptr && videoRender_) {
        auto scale = ParamValue<VmpWindowScale>(value);
        videoRender_->SetScale(scale.x, scale.y, scale.operation);
      }
      return VMP_RESULT_OK;
    case VMP_PID_PLAYER_SPEED: {
      if (value == nullptr) return VMP_RESULT_OK;
      const int32_t exponent = ParamValue<int32_t>(value);
      vex_AutoMutex guard(&audioLock_);
      // The value is an exponent of two: 3 gives a factor of 8, below 1 gives 0, and from 31 on it
      // stays at 0x80000000, since a shift by 32 or more is undefined.
      speedFactor_.store(exponent < 1 ? 0u : (exponent >= 31 ? 0x80000000u : 1u << exponent));
      return VMP_RESULT_OK;
    }
    case VMP_PID_CLOCK_SPEED:
    case VMP_PID_MIN_PLAY_SPEED: {
      if (value == nullptr) return VMP_RESULT_OK;
      vex_AutoMutex guard(&renderLock_);
      // Both ids share this one slot, so the later request wins if ApplyClockRequests has not run
      // between them.
      pendingClockSpeed_ = ParamValue<float>(value);
      return VMP_RESULT_OK;
    }
    case VMP_PID_RESET_REF_CLOCK: {
      vex_AutoMutex guard(&renderLock_);
      pendingReset_ = true;
      return VMP_RESULT_OK;
    }
    case VMP_PID_WATERMARK_IMAGE:
      return SetWatermark(static_cast<const char*>(value));
    case VMP_PID_MIN_PLAY_BUFFER:
    case VMP_PID_MIN_PLAY:
    case VMP_PID_MIN_PLAY_PAUSE:
    case VMP_PID_MIN_PLAY_SEEK:
      return SetReplay(id, value);
    case VMP_PID_RECORD:
      // Only a 0 acts here, by stopping; a recording is started through VMP_PID_RECORD_FILE.
      if (value != nullptr && ParamValue<int32_t>(value) == 0) recording_->Stop();
      return VMP_RESULT_OK;
    case VMP_PID_RECORD_FILE:
      StartRecording(static_cast<const char*>(value));
      return VMP_RESULT_OK;
    case VMP_PID_ATTACH_PLAYER:
      return Link(static_cast<IQZMediaPlayer*>(value));
    case VMP_PID_DETACH_PLAYER: {
      vex_AutoMutex guard(&renderLock_);
      linked_ = nullptr;
      linkedTarget_.reset();
      return VMP_RESULT_OK;
    }
    default:
      return VMP_RESULT_UNKNOWN_ID;
  }
}

int32_t CQZMediaPlayer::getParam(uint32_t id, void* out) {
  switch (id) {
    case VMP_PID_SCREENSHOT:
      // Here out is an input: it describes the screenshot to take.
      return Screenshot(static_cast<const VmpScreenshot*>(out));
    case VMP_PID_MIN_PLAY_DURATION: {
      vex_AutoMutex guard(&renderLock_);
      // Without a replay buffer the answer is still VMP_RESULT_OK and out stays untouched, so a
      // caller should preset it.
      if (replay_ && out != nullptr) {
        uint32_t seconds = 0;
        replay_->getReplayDuration(&seconds);
        const auto value = static_cast<int32_t>(seconds);
        std::memcpy(out, &value, sizeof value);
      }
      return VMP_RESULT_OK;
    }
    case VMP_PID_PLAYING_TIME: {
      if (out == nullptr || clock_ == nullptr) return 1;
      const auto value = static_cast<int32_t>(clock_->GetRenderedTime());
      std::memcpy(out, &value, sizeof value);
      return VMP_RESULT_OK;
    }
    case VMP_PID_PRESENTED_TIMESTAMP: {
      // 1 tells that no picture has been presented yet, which a timestamp of 0 could not.
      if (out == nullptr || !presentedAny_.load()) return 1;
      const auto value = static_cast<int32_t>(presentedTimestamp_.load());
      std::memcpy(out, &value, sizeof value);
      return VMP_RESULT_OK;
    }
    default:
      return VMP_RESULT_UNKNOWN_ID;
  }
}

int32_t CQZMediaPlayer::SetText(const char* text) {
  if (text == nullptr) return VMP_RESULT_UNKNOWN_ID;
  vex_AutoMutex guard(&renderLock_);
  const size_t needed = std::strlen(text) + 1;
  // The buffer only grows: a text of 12 characters takes 13 bytes, and a later one of 5 reuses
  // them.
  if (displayDevice_ == nullptr || displayDeviceBytes_ < needed) {
    delete[] displayDevice_;
    displayDevice_ = new char[needed];
    displayDeviceBytes_ = needed;
  }
  std::memcpy(displayDevice_, text, needed);
  if (videoRender_) videoRender_->SetDisplayDevice(displayDevice_);
  return VMP_RESULT_OK;
}

int32_t CQZMediaPlayer::SetWatermark(const char* path) {
  vex_AutoMutex guard(&renderLock_);
  // The old watermark goes first, so a null path simply removes it, and a failed creation leaves
  // none while still answering VMP_RESULT_OK.
  DestroyVideoWaterMark(&watermark_);
  if (path == nullptr) return VMP_RESULT_OK;
  if (!CreateVideoWaterMark(&watermark_) || watermark_ == nullptr) return VMP_RESULT_OK;
  watermark_->Init(0, 0, 3);
  WaterMarkSettings settings{};
  std::snprintf(settings.imagePath, kWatermarkPathBytes, "%s", path);
  watermark_->SetParam(0, &settings);
  return VMP_RESULT_OK;
}

int32_t CQZMediaPlayer::SetReplay(uint32_t id, void* value) {
  // A null value reads as 0: it ends or unpauses a replay, and for a replay seek it means position
  // 0.
  const int32_t number = value != nullptr ? ParamValue<int32_t>(value) : 0;
  vex_AutoMutex guard(&renderLock_);
  switch (id) {
    case VMP_PID_MIN_PLAY_BUFFER:
      if (number != 0) {
        // A non-zero value starts over with a new buffer, dropping the one before; 0 leaves the
        // current one in place.
        delete replay_;
        replay_ = new CMediaOneMinPlay();
      }
      break;
    case VMP_PID_MIN_PLAY:
      if (replay_ == nullptr) break;
      if (number != 0) {
        replayActive_.store(true);
        replay_->startVideoReplay();
        replay_->startAudioReplay();
      } else {
        replayActive_.store(false);
        // The buffer is kept; ending the replay is only requested through this flag.
        replayStopping_.store(true);
      }
      break;
    case VMP_PID_MIN_PLAY_PAUSE:
      if (replay_) replayPaused_.store(number != 0);
      break;
    case VMP_PID_MIN_PLAY_SEEK:
      pendingReplaySeek_.store(number);
      break;
    default:
      break;
  }
  return VMP_RESULT_OK;
}

// The linked player follows this player's clock and feeds its cache. The
// linked player's setParam runs under the render lock; it takes only its
// own lock.
int32_t CQZMediaPlayer::Link(IQZMediaPlayer* linked) {
  vex_AutoMutex guard(&renderLock_);
  linked_ = linked;
  linkedTarget_.reset(linked_ != nullptr ? new LinkedRecordTarget(linked_) : nullptr);
  if (linked_ != nullptr) {
    // With a CQZAudioPlayer on the other side, this call drops its own clock and makes it count as
    // linked, so its Loop waits for this player's picture. The cache passed next is the one it
    // feeds its samples to.
    linked_->setParam(VMP_PID_REF_CLOCK, clock_);
    linked_->setParam(VMP_PID_MASTER_INFO, cache_.get());
  }
  return VMP_RESULT_OK;
}

void CQZMediaPlayer::StartRecording(const char* path) {
  // The choice is gathered under each lock in turn and Start is called with neither held, so a
  // slow start of the recording does not block the workers on these locks.
  RecordingChoice choice;
  {
    vex_AutoMutex guard(&renderLock_);
    choice.attached = linkedTarget_.get();
    choice.watermark = watermark_ != nullptr;
    choice.videoDecoder = videoDecoder_;
  }
  {
    vex_AutoMutex guard(&audioLock_);
    choice.audioFromStream = audio_.decoder() != nullptr && audio_.codecParametersFlag() == 1;
  }
  recording_->Start(path, choice);
}

void CQZMediaPlayer::Notify(int32_t code, const char* text) {
  if (config_ == nullptr || config_->callback == nullptr || config_->callbackUser == nullptr) return;
  config_->callback->OnPlayerNotify(config_->callbackUser, code, text);
}

void CQZMediaPlayer::NotifyNumber(int32_t code, int64_t value) {
  // 32 bytes suffice: the longest int64_t takes 20 characters and a terminator.
  char text[32];
  std::snprintf(text, sizeof text, "%" PRId64, value);
  Notify(code, text);
}

void CQZMediaPlayer::ApplyRenderSettings() {
  bool refresh = false;
  IVideoRender* render = nullptr;
  {
    vex_AutoMutex guard(&renderLock_);
    // Without a renderer the requests stay pending and are applied once one exists.
    if (videoRender_ == nullptr) return;
    render = videoRender_;
    refresh = pendingRefresh_;
    pendingRefresh_ = false;
    // -1 means no request, for the rotation and the ratio alike, so it cannot be asked for as a
    // value.
    if (pendingRotation_ != -1.0f) {
      videoRender_->SetRotation(pendingRotation_);
      pendingRotation_ = -1.0f;
    }
    if (pendingRatio_ != -1) {
      videoRender_->SetRatio(pendingRatio_);
      pendingRatio_ = -1;
    }
  }
  if (refresh) {
    VEX_INFO("setVideoRenderParam \n");
    // Only this thread replaces the renderer, so it is still the one read.
    render->Flush();
  }
}

// Hands pending requests to the clock and returns whether a reset was among them. The reset goes
// first, so a speed or seek from the same turn is set on the clock after it and is not undone by
// it.
bool CQZMediaPlayer::ApplyClockRequests() {
  if (clock_ == nullptr) return false;
  vex_AutoMutex guard(&renderLock_);
  const bool reset = pendingReset_;
  if (pendingReset_) {
    clock_->Reset();
    pendingReset_ = false;
  }
  if (pendingClockSpeed_ > kClockSpeedFloor) {
    clock_->SetPlaySpeed(pendingClockSpeed_);
    pendingClockSpeed_ = 0.0f;
  }
  if (pendingSeek_ != 0) {
    clock_->SetSeekTime(static_cast<uint32_t>(pendingSeek_));
    pendingSeek_ = 0;
  }
  return reset;
}

}  // namespace VEX_Common_Player
