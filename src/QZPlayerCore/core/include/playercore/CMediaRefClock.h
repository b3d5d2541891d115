#pragma once
// The audio/video reference clock of a player. After an anchor (one frame's
// media time and the tick at which it was first seen) the playing time is
// the anchor's media time plus the ticks elapsed since, times the play
// speed; when the rendered video drifts from that line by more than the
// adjust time the clock re-anchors on the latest frame. Times are 32-bit
// milliseconds and all arithmetic on them wraps; ticks come from the
// process clock (vexbase::Clock()).
#include <atomic>
#include <cstdint>

#include "mediakit/vex_mutex.h"

// The clock's recursive lock and its scoped guard are the media kit's.
using CClockLock = VEX_Common_Player::vex_CMutex;
using CClockLockGuard = VEX_Common_Player::vex_AutoMutex;

class CMediaRefClock {
 public:
  static constexpr int kTypeReferVideo = 1;
  static constexpr int kTypeReferAudio = 2;
  static constexpr int kTypeAudioPlayer = 3;  // behaves as kTypeReferVideo
  static constexpr int kStateRunning = 0;
  static constexpr int kStatePaused = 1;
  static constexpr int kStateStopped = 2;
  static constexpr int32_t kDefaultAdjustMs = 200;
  static constexpr int32_t kAdjustOff = -1;

  CMediaRefClock() = default;
  virtual ~CMediaRefClock() = default;
  CMediaRefClock(const CMediaRefClock&) = delete;
  CMediaRefClock& operator=(const CMediaRefClock&) = delete;

  virtual int SetType(int type);
  virtual int GetType() { return type_.load(); }
  virtual int Start();
  virtual int Pause();
  virtual int Stop();
  virtual int ResetToTime(uint32_t timestamp);
  virtual int Reset();
  // Only a video-referred clock (type 1) takes it: 0; else 1.
  virtual int SetVideoAdjustTime(int ms);
  virtual int SetHoldMode(uint8_t on);
  virtual int SetHold(uint8_t on);
  virtual void UpdateByVideoRender(uint32_t timestamp);
  virtual void UpdateByAudioRender(uint32_t timestamp);
  virtual void UpdateByAudioPlayer(uint32_t timestamp);
  virtual void ForceUpdateByVideo(uint32_t timestamp);
  virtual uint32_t GetPlayingTime(uint8_t unused = 0);
  virtual uint32_t GetAudioRenderTime();
  virtual uint32_t GetAudioPlayerTime();
  virtual bool HasVideoRender() { return videoRenderNum_.load() != 0; }
  virtual bool HasAudioUpdate() { return audioUpdateCount_.load() != 0; }
  virtual void SetSeekTime(uint32_t seconds) { seekTime_.store(seconds); }
  virtual uint32_t GetSeekTime() { return seekTime_.load(); }
  virtual void SignTime(uint32_t seconds);
  virtual uint32_t GetSignedTime();
  virtual uint32_t GetRenderedTime();
  // True when the speed changed (the anchor is then dropped).
  virtual bool SetPlaySpeed(float speed);
  virtual float GetPlaySpeed();
  virtual bool IsAudioPlayerAttached();
  virtual void SetAudioPlayerAttached(uint8_t attached);
  virtual uint32_t GetPlayingTime_ReferAudio(uint8_t unused = 0);
  virtual uint32_t GetPlayingTime_ReferVideo(uint8_t unused = 0);

 private:
  void ClearAnchor();
  void DropAnchor();
  bool Drifted(uint32_t now);

  CClockLock lock_;
  std::atomic<int32_t> type_{kTypeReferVideo};
  int32_t state_ = kStateRunning;
  uint32_t playingTime_ = 0;
  int32_t adjustTime_ = kDefaultAdjustMs;
  uint8_t audioPlayerAttached_ = 0;
  uint8_t hold_ = 0;
  uint8_t holdMode_ = 0;
  uint32_t lastRenderTimestamp_ = 0;
  std::atomic<uint32_t> videoRenderNum_{0};  // m_nVideoRenderNum
  std::atomic<uint32_t> audioUpdateCount_{0};
  // Tick 0 is a tick like any other once the 32-bit tick wraps, so whether
  // the render time and the anchor are taken is kept apart from their values.
  uint32_t renderTime_ = 0;
  bool renderTimeTaken_ = false;
  uint32_t recordMediaTime_ = 0;   // m_nRecordMediaTime
  uint32_t recordSystemTime_ = 0;  // m_nRecordSystemTime
  bool anchored_ = false;
  uint32_t audioRenderTick_ = 0;
  uint32_t audioRenderTimestamp_ = 0;
  bool audioRendered_ = false;
  uint32_t audioPlayerTick_ = 0;
  uint32_t audioPlayerTimestamp_ = 0;
  std::atomic<uint32_t> seekTime_{0};
  uint32_t renderedTime_ = 0;
  uint32_t signedTime_ = 0;
  uint32_t renderedTimeAtSign_ = 0;
  float speed_ = 1.0f;
};
