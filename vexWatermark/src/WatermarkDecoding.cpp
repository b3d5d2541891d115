/*
 * Feeds encoded frames to one decoder and passes the pictures that come out to the sink. Decode
 * and Drain both end in EmitPictures, which pulls until the decoder has nothing ready. The cached
 * settings describe the current decoder's stream, so SetDecoder and Clear drop both together.
 */
#include "WatermarkDecoding.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "EncoderSettings.h"
#include "WatermarkLog.h"

namespace vexwatermark {
namespace {

constexpr int32_t kCodecH264 = 1;
constexpr int32_t kCodecH265 = 2;

}  // namespace

WatermarkDecoding::WatermarkDecoding(PictureSink sink) : sink_(std::move(sink)) {}

WatermarkDecoding::~WatermarkDecoding() = default;

bool WatermarkDecoding::SetDecoder(int32_t codec) {
  decoder_.reset();
  settings_.reset();
  // Has to start as null, because the create functions refuse a filled slot.
  IVideoDecoder* created = nullptr;
  if (codec == kCodecH264) CreateH264Decoder(&created);
  if (codec == kCodecH265) CreateH265Decoder(&created);
  decoder_.reset(created);
  // A decoder whose codec failed to open still counts as set; its pushes then fail in Decode.
  return decoder_ != nullptr;
}

void WatermarkDecoding::Clear() {
  decoder_.reset();
  settings_.reset();
}

bool WatermarkDecoding::Decode(const uint8_t* data, int32_t size, int64_t pts, const WaterMarkParam& frameImage) {
  if (!decoder_ || size <= 0) {
    Say("watermark decoder args error!");
    return false;
  }
  if (!decoder_->PushEncodedFrame(data, size, pts)) {
    Say("watermark decode error!\n");
    return false;
  }
  // Kept for Drain, which has no frame of its own to bring an image.
  lastImage_ = frameImage;
  return EmitPictures(frameImage);
}

void WatermarkDecoding::Drain() {
  if (decoder_ && decoder_->Drain()) EmitPictures(lastImage_);
}

bool WatermarkDecoding::EmitPictures(const WaterMarkParam& frameImage) {
  bool allOut = true;
  AVFrame* picture = nullptr;
  // One push can complete no picture, one or several, so pulling goes on until none is left.
  while (decoder_->GetDecodedFrame(&picture)) {
    DecodedPicture decoded;
    // The decoder reuses its frame on the next pull. The clone holds its own reference to the same
    // buffers, without copying pixels.
    decoded.picture.reset(av_frame_clone(picture));
    decoded.settings = SettingsFor(*picture);
    if (!decoded.picture || !decoded.settings) {
      Say("watermark get codec codex context   error!");
      allOut = false;
      // A picture that cannot be passed on is dropped, but the ones after it are still pulled.
      continue;
    }
    decoded.frameImage = frameImage;
    sink_(std::move(decoded));
  }
  return allOut;
}

const std::shared_ptr<const AVCodecContext>& WatermarkDecoding::SettingsFor(const AVFrame& picture) {
  // A new copy only when the stream changes its picture, so the pictures in
  // flight keep the settings they were decoded with.
  if (!settings_ || settings_->width != picture.width || settings_->height != picture.height) {
    const AVCodecContext* context = decoder_->GetCodecContext();
    // A failed copy leaves settings_ null, so the next picture tries again.
    settings_ = context ? CopyStreamSettings(*context) : nullptr;
  }
  return settings_;
}

}  // namespace vexwatermark
