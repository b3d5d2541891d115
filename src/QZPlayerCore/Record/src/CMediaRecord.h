#pragma once
// The recorder of device streams: H.264 or H.265 frames in Annex-B form
// and audio either AAC (passed through) or G.711 (decoded and re-encoded
// into AAC). Stream parameters come from FFmpeg's analysis of side files
// next to the target ("<target without .mp4>_tmp.h264" and "_tmp.aac").
// Audio that starts 500 ms or more after the first key frame is preceded by
// silent AAC frames, so the file's audio starts with its video.
#include <vector>

#include "AacTrack.h"
#include "ComposingRecord.h"
#include "TrackClock.h"

class IAudioDecoder;

class CMediaRecord final : public ComposingRecord {
 public:
  CMediaRecord();
  ~CMediaRecord() override;

  int32_t addSample(int32_t trackType, const QZMediaSample* sample) override;

 private:
  void SetParamLocked(int32_t id, const void* value) override;
  bool ReadyLocked(bool waitedLong) const override;
  uint32_t ReadyWaitMs() const override;
  bool AddStreams() override;
  void FinishInputLocked() override;
  void ReleaseCoders() override;

  void SetFormatLocked(const RecordAudioFormat& format);
  void SetCodecLocked(int32_t codec);
  int32_t QueueAudioSampleLocked(const QZMediaSample& sample);
  void StartAudioLocked(const QZMediaSample& sample);
  void FillLeadingSilenceLocked(uint32_t audioStart, const QZMediaSample& first);
  int32_t QueueTranscodedLocked(const QZMediaSample& sample, uint32_t stamp);

  AacTranscoder aac_;
  IAudioDecoder* g711_ = nullptr;
  RecordAudioFormat format_{};
  int32_t codec_ = 0;
  bool keySeen_ = false;
  bool audioStarted_ = false;
  uint32_t firstVideoTimestamp_ = 0;
  uint32_t audioStart_ = 0;
  bool shiftFixed_ = false;
  uint32_t aacShift_ = 0;
  TrackClock videoClock_;
  TrackClock audioClock_;
  // Where the next re-encoded frame goes on the file's time line.
  uint32_t nextAacTime_ = 0;
};
