#pragma once
// The pre-record cache of a player: the encoded video from the most recent
// key frame on, the player's audio that belongs to it and the audio of an
// attached player, so that a recording begins with the group of pictures
// already on screen. Each track is handed to a recording once (take).
//
// The video track is used by the player's video thread alone; the two audio
// tracks each have a lock, because the video thread trims them while the
// audio threads store into them.
//
// Bounded: a stream whose key frames are rare would otherwise grow the
// video group without end. Past kMaxVideoFrames frames or kMaxVideoBytes
// bytes the cache drops the group (and the audio with it), says so in the
// log, and caches nothing until the next key frame. Each audio track keeps
// at most kMaxAudioFrames frames and kMaxAudioBytes bytes, dropping its
// oldest.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mediakit/vex_mutex.h"

struct QZMediaSample;

// One cached frame. Entries are reused from group to group; their buffers
// only grow, so a steady stream caches without allocating.
struct CacheEntry {
  int32_t key = 0;
  std::vector<uint8_t> payload;
  uint32_t timestamp = 0;
  int32_t valid = 0;
};

// What take hands out: a copy of the track made under its lock, so a trim
// on another thread cannot change the frames while the taker feeds them.
struct CachedFrame {
  int32_t key;
  uint32_t timestamp;
  std::vector<uint8_t> payload;
};

class CMediaCache {
 public:
  static constexpr size_t kMaxVideoFrames = 1500;
  static constexpr size_t kMaxVideoBytes = 64u << 20;
  static constexpr size_t kMaxAudioFrames = 3000;
  static constexpr size_t kMaxAudioBytes = 8u << 20;
  static constexpr uint32_t kNoTimestamp = 0xFFFFFFFFu;

  CMediaCache() = default;
  CMediaCache(const CMediaCache&) = delete;
  CMediaCache& operator=(const CMediaCache&) = delete;

  // Track 2 video, 1 audio, 4 second audio. 0x80000004 for a null sample,
  // 1 when nothing is cached (before the first key frame, or after the
  // group was dropped until the next key frame), else 0.
  int32_t addSample(int32_t trackType, const QZMediaSample* sample);
  // The track's valid frames in order; sets its taken flag. 0x80000005
  // without copying when the track was already taken.
  int32_t take(int32_t trackType, std::vector<CachedFrame>* out);
  bool isEmpty(int32_t trackType);
  // Whether the track was handed to the current recording.
  bool taken(int32_t trackType);
  void resetTaken();
  void clear();

  uint32_t keyTimestamp() const { return keyTimestamp_.load(); }

 private:
  struct Track {
    std::vector<CacheEntry> entries;
    size_t fill = 0;
    size_t bytes = 0;
    bool taken = false;
  };

  // A key frame was seen (a timestamp with the top bit set counts as none).
  bool HasKey() const { return static_cast<int32_t>(keyTimestamp_.load()) >= 0; }
  int32_t AddVideo(const QZMediaSample& sample);
  int32_t AddAudio(Track& track, VEX_Common_Player::vex_CMutex& lock, const QZMediaSample& sample);
  void RestartGroup();
  void DropGroup();
  void TrimAudio();
  void TrimSecondAudio();
  Track* TrackOf(int32_t trackType);
  VEX_Common_Player::vex_CMutex* LockOf(int32_t trackType);

  static bool Store(Track& track, const QZMediaSample& sample, int32_t key);
  static void DropOldest(Track& track);
  static void KeepFrom(Track& track, bool (*keep)(const CacheEntry&, const void*), const void* context);

  Track video_;
  Track audio_;
  Track audio2_;
  VEX_Common_Player::vex_CMutex audioLock_;
  VEX_Common_Player::vex_CMutex audio2Lock_;
  // Written by the video thread, read by the audio threads.
  std::atomic<uint32_t> keyTimestamp_{kNoTimestamp};
  uint32_t previousKeyTimestamp_ = kNoTimestamp;
  // Set when the group outgrew the bounds: nothing is cached until a key frame.
  std::atomic<bool> waitingForKey_{false};
};
