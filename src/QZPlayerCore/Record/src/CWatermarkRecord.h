#pragma once
// The recorder of a player that burns a watermark into its pictures: it
// sits before an ordinary recorder (the target), drops the player's encoded
// video, encodes the watermarked pictures again through the threaded video
// encoder, and hands the new frames to the target as its video. Everything
// else reaches the target unchanged.
//
// close() does nothing; destruction finishes the recording: the encoder
// wrapper first (it encodes the pictures still queued and flushes its
// encoder into the target), then the target, whose own destruction
// finishes the file.
#include <memory>

#include "SourceBitRate.h"
#include "encoder/CVideoEncoderWrap.h"
#include "record/CRecord.h"

class IVideoDecoder;

class CWatermarkRecord final : public CRecord, public IEncoderImageCallback {
 public:
  CWatermarkRecord() = default;
  ~CWatermarkRecord() override;

  int32_t close() override { return VMR_OK; }
  int32_t addSample(int32_t trackType, const QZMediaSample* sample) override;
  int32_t setParam(int32_t id, void* value) override;
  void onEncodedImage(QZMediaSample* sample) override;

 private:
  int32_t TakePicture(const RecordPicture& picture);

  std::unique_ptr<CRecord> target_;
  std::unique_ptr<CVideoEncoderWrap> encoder_;
  IVideoDecoder* decoder_ = nullptr;  // handed over with the picture that follows
  bool encoderOpened_ = false;
  SourceBitRate sourceBitRate_;  // of the player's frames, which the file does not take
};
