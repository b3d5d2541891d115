/*
 * Works out the playing time in milliseconds by running system ticks on from the last rendered
 * video timestamp. The first running query after a render notes the tick; an anchor pairs a media
 * time with a system time, and later queries scale the ticks since then by the play speed.
 * Pausing, resets and speed changes clear the anchor, so the next running query builds a new one.
 * Audio times and signed seconds are tracked beside it. The methods share one lock, and
 * GetPlayingTime calls a method that locks again, so the lock must be re-entrant.
 */
#include "playercore/CMediaRefClock.h"

#include "mediakit/vex_log.h"
#include "mediakit/vex_time.h"

using VEX_Common_Player::vex_tick_count;

namespace {

// A timestamp this small after one this much larger is a restart of the
// media's time line (NVR playback), not a step back.
constexpr uint32_t kRollbackWindowMs = 5000;

// elapsed x speed in floating point, truncated toward zero, low 32 bits.
uint32_t Scaled(uint32_t elapsed, float speed) {
  // Going through int64_t keeps results beyond 32 bits defined. An elapsed 1001 at speed 1.5 gives
  // 1501.
  return static_cast<uint32_t>(static_cast<int64_t>(static_cast<double>(elapsed) * static_cast<double>(speed)));
}

}  // namespace

// Keeps renderTime_, unlike ClearAnchor, so a new anchor can start from the moment noted for the
// latest frame. The caller holds the lock.
void CMediaRefClock::DropAnchor() {
  recordMediaTime_ = 0;
  recordSystemTime_ = 0;
  anchored_ = false;
}

void CMediaRefClock::ClearAnchor() {
  renderTime_ = 0;
  renderTimeTaken_ = false;
  DropAnchor();
}

int CMediaRefClock::SetType(int type) {
  CClockLockGuard guard(&lock_);
  type_.store(type);
  VEX_INFO("SetType: %d", type);
  return 0;
}

int CMediaRefClock::Start() {
  CClockLockGuard guard(&lock_);
  state_ = kStateRunning;
  return 0;
}

int CMediaRefClock::Pause() {
  CClockLockGuard guard(&lock_);
  state_ = kStatePaused;
  // playingTime_ stays, and a paused query returns it; without the clearing, the paused span would
  // count as played after Start.
  ClearAnchor();
  return 0;
}

int CMediaRefClock::Stop() {
  CClockLockGuard guard(&lock_);
  ClearAnchor();
  state_ = kStateStopped;
  return 0;
}

int CMediaRefClock::ResetToTime(uint32_t timestamp) {
  CClockLockGuard guard(&lock_);
  lastRenderTimestamp_ = timestamp;
  // With no frame counted, a query outside hold mode returns this timestamp until the next render,
  // unless the clock is stopped.
  videoRenderNum_.store(0);
  ClearAnchor();
  return 0;
}

int CMediaRefClock::Reset() {
  CClockLockGuard guard(&lock_);
  lastRenderTimestamp_ = 0;
  videoRenderNum_.store(0);
  audioUpdateCount_.store(0);
  ClearAnchor();
  audioRenderTick_ = audioRenderTimestamp_ = 0;
  audioRendered_ = false;
  audioPlayerTick_ = audioPlayerTimestamp_ = 0;
  seekTime_.store(0);
  renderedTime_ = signedTime_ = renderedTimeAtSign_ = 0;
  speed_ = 1.0f;
  return 0;
}

int CMediaRefClock::SetVideoAdjustTime(int ms) {
  CClockLockGuard guard(&lock_);
  if (type_.load() != kTypeReferVideo) {
    VEX_INFO("Only refer video clock can set video adjust time!");
    return 1;
  }
  adjustTime_ = ms;
  VEX_INFO("SetVideoAdjustTime: %d", ms);
  return 0;
}

int CMediaRefClock::SetHoldMode(uint8_t on) {
  CClockLockGuard guard(&lock_);
  holdMode_ = on;
  return 0;
}

int CMediaRefClock::SetHold(uint8_t on) {
  CClockLockGuard guard(&lock_);
  hold_ = on;
  return 0;
}

void CMediaRefClock::UpdateByVideoRender(uint32_t timestamp) {
  CClockLockGuard guard(&lock_);
  renderTime_ = 0;
  renderTimeTaken_ = false;
  uint32_t step = 0;
  // A timestamp of 200 after 6000 is a restart, since 200 + 5000 < 6000; 1000 after 5500 is not. A
  // restart adds nothing to renderedTime_. The first test also keeps the sum from overflowing.
  if (timestamp < kRollbackWindowMs && timestamp + kRollbackWindowMs < lastRenderTimestamp_) {
    VEX_INFO("timestamp rollback from %u to %u in NVR playback, we need reset refer clock!", lastRenderTimestamp_,
             timestamp);
    DropAnchor();
  } else if (lastRenderTimestamp_ != 0) {
    step = timestamp - lastRenderTimestamp_;
  }
  renderedTime_ += step;
  lastRenderTimestamp_ = timestamp;
  const uint32_t count = ++videoRenderNum_;
  VEX_INFO("m_nVideoRenderNum =%u", count);
}

void CMediaRefClock::UpdateByAudioRender(uint32_t timestamp) {
  CClockLockGuard guard(&lock_);
  audioRenderTick_ = vex_tick_count();
  audioRenderTimestamp_ = timestamp;
  audioRendered_ = true;
  // The count is shared with UpdateByAudioPlayer, so an audio render that comes first rules out
  // the fresh anchor there.
  ++audioUpdateCount_;
}

void CMediaRefClock::UpdateByAudioPlayer(uint32_t timestamp) {
  CClockLockGuard guard(&lock_);
  audioPlayerTick_ = vex_tick_count();
  audioPlayerTimestamp_ = timestamp;
  // The first audio after exactly one video frame: anchor afresh, so the
  // clock starts from where both streams meet.
  if (++audioUpdateCount_ == 1 && videoRenderNum_.load() == 1) ClearAnchor();
}

void CMediaRefClock::ForceUpdateByVideo(uint32_t timestamp) {
  CClockLockGuard guard(&lock_);
  VEX_INFO("force update by video %u", timestamp);
  ClearAnchor();
  lastRenderTimestamp_ = timestamp;
}

uint32_t CMediaRefClock::GetPlayingTime(uint8_t unused) {
  CClockLockGuard guard(&lock_);
  if (type_.load() == kTypeReferAudio) return GetPlayingTime_ReferAudio(unused);
  return GetPlayingTime_ReferVideo(unused);
}

uint32_t CMediaRefClock::GetAudioRenderTime() {
  CClockLockGuard guard(&lock_);
  if (!audioRendered_) return 0;
  // Timestamp 1000 taken at tick 5000 reads 1040 at tick 5040; unsigned arithmetic carries this
  // over a wrap of the tick.
  return vex_tick_count() + audioRenderTimestamp_ - audioRenderTick_;
}

uint32_t CMediaRefClock::GetAudioPlayerTime() {
  CClockLockGuard guard(&lock_);
  // Zero stands for no update here, where GetAudioRenderTime uses a flag.
  if (audioPlayerTick_ == 0 || audioPlayerTimestamp_ == 0) return 0;
  return vex_tick_count() + audioPlayerTimestamp_ - audioPlayerTick_;
}

void CMediaRefClock::SignTime(uint32_t seconds) {
  CClockLockGuard guard(&lock_);
  // Taking the same second again would move the base forward and hold GetSignedTime back.
  if (seconds == signedTime_ || seconds < seekTime_.load()) return;
  signedTime_ = seconds;
  renderedTimeAtSign_ = renderedTime_;
}

uint32_t CMediaRefClock::GetSignedTime() {
  CClockLockGuard guard(&lock_);
  const uint32_t seek = seekTime_.load();
  if (seek == 0) return 0;
  // Signed at 60 with 2000 ms rendered, a total of 4500 ms now gives 2500 / 1000 + 60 = 62.
  if (signedTime_ != 0) return (renderedTime_ - renderedTimeAtSign_) / 1000 + signedTime_;
  return renderedTime_ / 1000 + seek;
}

uint32_t CMediaRefClock::GetRenderedTime() {
  CClockLockGuard guard(&lock_);
  return renderedTime_;
}

bool CMediaRefClock::SetPlaySpeed(float speed) {
  CClockLockGuard guard(&lock_);
  if (speed == speed_) return false;
  VEX_INFO("set play speed %.1f", static_cast<double>(speed));
  speed_ = speed;
  // Otherwise the new speed would be applied to the time already played at the old one.
  ClearAnchor();
  return true;
}

float CMediaRefClock::GetPlaySpeed() {
  CClockLockGuard guard(&lock_);
  return speed_;
}

bool CMediaRefClock::IsAudioPlayerAttached() {
  CClockLockGuard guard(&lock_);
  return audioPlayerAttached_ != 0;
}

void CMediaRefClock::SetAudioPlayerAttached(uint8_t attached) {
  CClockLockGuard guard(&lock_);
  audioPlayerAttached_ = attached;
}

uint32_t CMediaRefClock::GetPlayingTime_ReferAudio(uint8_t) { return 0; }

// True (with the anchor dropped) when the rendered video has left the
// clock's line by more than the adjust time, either way.
bool CMediaRefClock::Drifted(uint32_t now) {
  // Take an anchor of 1000 at tick 5000, adjust 100 and speed 1. Frame 1500 noted at tick 5350
  // gives rendered 500 and expected 350; 500 > 450, so the video is fast.
  const uint32_t rendered = lastRenderTimestamp_ > recordMediaTime_ ? lastRenderTimestamp_ - recordMediaTime_ : 0;
  const uint32_t expected = Scaled(renderTime_ - recordSystemTime_, speed_);
  const uint32_t adjust = static_cast<uint32_t>(adjustTime_);
  const char* direction = nullptr;
  if (rendered > expected + adjust) {
    direction = "fast";
  } else if (expected > rendered + adjust) {
    direction = "slow";
  } else {
    return false;
  }
  VEX_INFO("Need re-adjust(%s): render %u, render record %u, render time %u, time record %u, adjust %u, now time %u, "
           "speed %.1f",
           direction, lastRenderTimestamp_, recordMediaTime_, renderTime_, recordSystemTime_, adjust, now,
           static_cast<double>(speed_));
  DropAnchor();
  return true;
}

uint32_t CMediaRefClock::GetPlayingTime_ReferVideo(uint8_t) {
  CClockLockGuard guard(&lock_);
  if (state_ == kStateStopped) return 0;
  // Hold mode replaces the wait for a first frame: time freezes while hold_ is set and can
  // otherwise run even before a render.
  if (holdMode_) {
    if (hold_) return playingTime_;
  } else if (videoRenderNum_.load() == 0) {
    playingTime_ = lastRenderTimestamp_;
    return playingTime_;
  }
  if (state_ == kStatePaused) return playingTime_;

  const uint32_t now = vex_tick_count();
  // Must come before the anchoring, which copies renderTime_.
  if (!renderTimeTaken_) {
    renderTime_ = now;
    renderTimeTaken_ = true;
  }
  if (!anchored_) {
    anchored_ = true;
    recordSystemTime_ = renderTime_;
    recordMediaTime_ = lastRenderTimestamp_;
    VEX_INFO("Need reset: m_nRecordSystemTime %u, m_nRecordMediaTime %u", recordSystemTime_, recordMediaTime_);
  }
  if (adjustTime_ == kAdjustOff) {
    playingTime_ = now + recordMediaTime_ - recordSystemTime_;
  } else if (Drifted(now)) {
    // Drifted has dropped the anchor but kept renderTime_. The next query anchors to this same
    // pair if no frame comes between, so time runs on along this line.
    playingTime_ = lastRenderTimestamp_ + Scaled(now - renderTime_, speed_);
  } else {
    playingTime_ = recordMediaTime_ + Scaled(now - recordSystemTime_, speed_);
  }
  return playingTime_;
}
