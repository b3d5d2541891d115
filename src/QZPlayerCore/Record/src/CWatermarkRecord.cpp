#include "CWatermarkRecord.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "playercore/IVideoDecoder.h"

namespace {

constexpr uint32_t kMeasuredSpanMs = 1000;

// The encoder's view of a player's picture: the same planes, not copied.
EncoderPicture EncoderPictureOf(const RecordPicture& picture) {
  EncoderPicture view{};
  for (int i = 0; i < 3; ++i) {
    view.planes[i] = picture.planes[i];
    view.lineSizes[i] = picture.lineSizes[i];
  }
  view.timestamp = picture.timestamp;
  return view;
}

}  // namespace

// The pictures still queued for encoding are encoded and handed to the
// target before it finishes its file: the tail of a recording is kept.
CWatermarkRecord::~CWatermarkRecord() {
  if (encoder_) encoder_->FinishQueued();
  encoder_.reset();
  target_.reset();
}

int32_t CWatermarkRecord::setParam(int32_t id, void* value) {
  if (!value) return VMR_E_FAIL;
  switch (id) {
    case VMR_PID_TARGET:
      if (target_) return VMR_OK;
      target_.reset(static_cast<CRecord*>(value));
      encoder_ = std::make_unique<CVideoEncoderWrap>();
      encoder_->SetCallback(this);
      return VMR_OK;
    case VMR_PID_VIDEO_DECODER:
      decoder_ = static_cast<IVideoDecoder*>(value);
      return VMR_OK;
    case VMR_PID_PICTURE: {
      const int32_t result = encoder_ ? TakePicture(*static_cast<const RecordPicture*>(value)) : VMR_OK;
      decoder_ = nullptr;
      return result;
    }
    default:
      return target_ ? target_->setParam(id, value) : VMR_OK;
  }
}

// The encoder opens with the first picture, at the bit rate the player's
// frames (the pre-record cache comes first) have shown so far, and keeps
// to the rate measured since, once a second of them has passed. The
// decoder is the one the player handed over with this picture.
int32_t CWatermarkRecord::TakePicture(const RecordPicture& picture) {
  if (!encoderOpened_) {
    if (!decoder_) return VMR_E_FAIL;
    encoderOpened_ = encoder_->InitEncoder(decoder_->codecContext, sourceBitRate_.BitsPerSecond());
    if (!encoderOpened_) return VMR_E_FAIL;
  }
  if (sourceBitRate_.SpanMs() >= kMeasuredSpanMs) encoder_->KeepToBitRate(sourceBitRate_.BitsPerSecond());
  const EncoderPicture view = EncoderPictureOf(picture);
  encoder_->addVideoBuffer(&view);
  return VMR_OK;
}

int32_t CWatermarkRecord::addSample(int32_t trackType, const QZMediaSample* sample) {
  if (trackType == RECORD_TRACK_VIDEO && sample) sourceBitRate_.Add(sample->timestamp, sample->size);
  if (trackType == RECORD_TRACK_VIDEO || !target_) return VMR_OK;
  return target_->addSample(trackType, sample);
}

void CWatermarkRecord::onEncodedImage(QZMediaSample* sample) {
  if (target_) target_->addSample(RECORD_TRACK_VIDEO, sample);
}
