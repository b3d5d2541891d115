#include "CWatermarkRecord.h"

#include "playercore/IVideoDecoder.h"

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
      if (!encoder_) return VMR_OK;
      return encoder_->InitEncoder(static_cast<IVideoDecoder*>(value)->codecContext, 0) ? VMR_OK : VMR_E_FAIL;
    case VMR_PID_PICTURE: {
      if (!encoder_) return VMR_OK;
      const auto* picture = static_cast<const RecordPicture*>(value);
      EncoderPicture copy{};
      for (int i = 0; i < 3; ++i) {
        copy.planes[i] = picture->planes[i];
        copy.lineSizes[i] = picture->lineSizes[i];
      }
      copy.timestamp = picture->timestamp;
      encoder_->addVideoBuffer(&copy);
      return VMR_OK;
    }
    default:
      return target_ ? target_->setParam(id, value) : VMR_OK;
  }
}

int32_t CWatermarkRecord::addSample(int32_t trackType, const QZMediaSample* sample) {
  if (trackType == RECORD_TRACK_VIDEO || !target_) return VMR_OK;
  return target_->addSample(trackType, sample);
}

void CWatermarkRecord::onEncodedImage(QZMediaSample* sample) {
  if (target_) target_->addSample(RECORD_TRACK_VIDEO, sample);
}
