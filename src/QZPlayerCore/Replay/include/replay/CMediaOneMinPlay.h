#pragma once
// The one-minute replay buffer of a live window. The player's threads add
// every live sample (video on track 2, audio on track 1); the buffer keeps
// the last minute of each track as private copies, video from a key frame
// on and whole groups of pictures at a time. Starting a replay moves the
// recorded minute into the replay lists, from which the threads then take
// samples with getFrame while recording starts afresh.
//
// Threads: the video thread uses the video half, the audio thread the audio
// half, the control thread the start, seek and timing operations; each half
// has its own lock, and a seek takes the video lock before the audio lock.
//
// getFrame: 0 a copy of the next replay sample is in *out (its payload
// stays owned by the buffer until that replay is cleared), kReplayNoMore
// past the end (or after a seek found nothing), VMM_E_FAIL on an empty
// replay, VMM_E_INVALID_ARG for another track or a null out.
#include <cstdint>
#include <deque>

#include "IQZMediaBufferManager.h"
#include "mediakit/vex_mutex.h"
#include "replay/SampleBlocks.h"

constexpr int32_t kReplayNoMore = static_cast<int32_t>(0x80000008u);

class CMediaOneMinPlay final : public IQZMediaBufferManager {
 public:
  // The window of each record, in milliseconds of media time.
  static constexpr uint32_t kRecordSpanMs = 60000;

  CMediaOneMinPlay() = default;
  ~CMediaOneMinPlay() override;
  CMediaOneMinPlay(const CMediaOneMinPlay&) = delete;
  CMediaOneMinPlay& operator=(const CMediaOneMinPlay&) = delete;

  int32_t reserved() override;
  // Drops both records; the replay lists stay.
  int32_t reset() override;
  int32_t flushTrack(int32_t) override { return 0; }
  // Keeps a copy of the sample (the caller keeps the sample); always 0.
  int32_t addFrame(int32_t track, QZMediaSample* sample) override;
  int32_t getFrame(int32_t track, QZMediaSample* out) override;
  int32_t setParam(int32_t, const int32_t*) override { return 0; }
  int32_t query(int32_t, int32_t*) override { return 0; }

  // Move the recorded minute to the end of the replay list.
  int32_t startVideoReplay();
  int32_t startAudioReplay();
  // Release the replay list and rewind its position.
  int32_t clearVideoReplay();
  int32_t clearAudioReplay();
  // Positions video on the key frame at or before the replay's start plus
  // `seconds` (the last key frame when that lies beyond the end), and audio
  // on the first sample at or after that key frame.
  int32_t seekReplay(uint32_t seconds);
  // Whole seconds from the first to the last replay video frame.
  int32_t getReplayDuration(uint32_t* out);
  // Whole seconds from the first replay video frame to the last handed out.
  int32_t getReplayElapsed(uint32_t* out);

 private:
  struct Stored {
    QZMediaSample* sample;
    uint32_t arrivalTick;  // process clock, ms
  };
  using StoredList = std::deque<Stored>;

  static void ReleaseAll(StoredList* list, SampleBlocks* blocks);
  static void MoveAll(StoredList* from, StoredList* to);
  static int32_t HandOut(const StoredList& list, int32_t* index, QZMediaSample* out);
  void AddVideo(const QZMediaSample& sample);
  void AddAudio(const QZMediaSample& sample);
  void SeekAudioTo(uint32_t timestamp);

  VEX_Common_Player::vex_CMutex videoLock_;
  SampleBlocks videoBlocks_{SampleBlocks::kVideoBlockBytes};
  StoredList videoRecord_;
  StoredList videoReplay_;
  int32_t videoIndex_ = 0;
  uint32_t elapsedMs_ = 0;

  VEX_Common_Player::vex_CMutex audioLock_;
  SampleBlocks audioBlocks_{SampleBlocks::kAudioBlockBytes};
  StoredList audioRecord_;
  StoredList audioReplay_;
  int32_t audioIndex_ = 0;
};
