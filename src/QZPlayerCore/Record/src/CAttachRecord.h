#pragma once
// The recorder of a video player with an attached audio-only player: the
// video of the one (track 2) with the audio of the other (track 4),
// decoded, resampled and re-encoded into AAC of one configuration, whatever
// the attached player plays. When the second audio stays away for more
// than 400 ms of video, silent frames keep the audio track up with the
// video. The player's own audio (track 1) is not recorded. Side files:
// "<target without .mp4>_tmp1.h264" and "_tmp2.aac".
#include <vector>

#include "AacTrack.h"
#include "ComposingRecord.h"
#include "TrackClock.h"

class IAudioDecoder;

class CAttachRecord final : public ComposingRecord {
 public:
  CAttachRecord();
  ~CAttachRecord() override;

  int32_t addSample(int32_t trackType, const QZMediaSample* sample) override;

 private:
  void SetParamLocked(int32_t id, const void* value) override;
  bool ReadyLocked(bool waitedLong) const override;
  uint32_t ReadyWaitMs() const override;
  bool AddStreams() override;
  void FinishInputLocked() override;
  void ReleaseCoders() override;

  void SetFormatLocked(const RecordAudioFormat& format);
  void SetDecoderLocked(const void* decoder);
  void OpenEncoderLocked();
  int32_t QueueVideoSampleLocked(const QZMediaSample& sample, bool key);
  int32_t QueueSecondAudioLocked(const QZMediaSample& sample);
  void NoteVideoWithoutAudioLocked();
  void PushSilenceLocked();

  RecordAudioFormat format_{48000, 1, 16};
  AacTranscoder aac_;
  std::vector<uint8_t> silence_;
  IAudioDecoder* decoder_ = nullptr;  // owned, built from the attached player's
  CodecParametersPtr decoderSource_;  // what decoder_ was built from
  bool keySeen_ = false;
  bool silenceMode_ = false;
  uint32_t silenceStartTick_ = 0;
  bool silenceTickSet_ = false;
  TrackClock videoClock_;
  TrackClock audioClock_;
  // Where the next re-encoded frame goes on the file's time line.
  uint32_t nextAacTime_ = 0;
};
