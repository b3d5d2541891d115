#pragma once
// The recorder of a player whose decoders were built from the stream's own
// description (the RTMP source and the FFmpeg-demuxed sources): the MP4
// streams are described by those decoders and the encoded frames copied
// unchanged; only without a video description does it analyse a side file
// ("<target>_tmp.h264"). Timestamps are rebuilt as continuous clocks.
#include "ComposingRecord.h"
#include "TrackClock.h"

class CRtmpRecord final : public ComposingRecord {
 public:
  CRtmpRecord();
  ~CRtmpRecord() override;

  int32_t addSample(int32_t trackType, const QZMediaSample* sample) override;

 private:
  void SetParamLocked(int32_t id, const void* value) override;
  bool ReadyLocked(bool waitedLong) const override;
  uint32_t ReadyWaitMs() const override;
  bool AddStreams() override;

  void SetAudioDecoderLocked(const void* decoder);

  CodecParametersPtr audioParameters_;
  bool keySeen_ = false;
  bool audioStarted_ = false;
  uint32_t firstVideoTimestamp_ = 0;
  TrackClock videoClock_;
  TrackClock audioClock_;
};
