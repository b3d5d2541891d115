#include "WatermarkPipeline.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "WatermarkLog.h"
#include "WatermarkParams.h"
#include "mediakit/vex_time.h"

namespace vexwatermark {
namespace {

constexpr int32_t kCodecH264 = 1;
constexpr int32_t kCodecH265 = 2;

template <typename Interface>
std::unique_ptr<Interface> Owned(Interface* raw) {
  return std::unique_ptr<Interface>(raw);
}

}  // namespace

WatermarkPipeline::WatermarkPipeline(PacketSink sink) : sink_(std::move(sink)), filtered_(av_frame_alloc()) {}

WatermarkPipeline::~WatermarkPipeline() {
  Clear();
  av_frame_free(&filtered_);
}

bool WatermarkPipeline::SetDecoder(int32_t codec) {
  decoder_.reset();
  graph_.Release();
  IVideoDecoder* created = nullptr;
  if (codec == kCodecH264) CreateH264Decoder(&created);
  if (codec == kCodecH265) CreateH265Decoder(&created);
  decoder_ = Owned(created);
  return decoder_ != nullptr;
}

void WatermarkPipeline::Clear() {
  graph_.Release();
  decoder_.reset();
  encoder_.reset();
  if (filtered_) av_frame_unref(filtered_);
}

FrameResult WatermarkPipeline::Process(const uint8_t* data, int32_t size, int64_t pts,
                                       const WaterMarkParam& frameImage, const WaterMarkParam* baseImage) {
  if (!decoder_ || size <= 0) {
    Say("watermark decoder args error!");
    return FrameResult::kDropped;
  }
  if (!decoder_->PushEncodedFrame(data, size, pts)) {
    Say("watermark decode error!\n");
    return FrameResult::kDropped;
  }
  // A frame that completes no picture yet (decoder delay) is consumed; its
  // picture comes out with a later frame and keeps its own time stamp.
  AVFrame* picture = nullptr;
  while (decoder_->GetDecodedFrame(&picture)) {
    const FrameResult result = FilterAndEncode(picture, frameImage, baseImage);
    if (result != FrameResult::kDone) return result;
  }
  return FrameResult::kDone;
}

void WatermarkPipeline::Drain(const WaterMarkParam* baseImage) {
  if (decoder_ && decoder_->Drain()) {
    AVFrame* picture = nullptr;
    while (decoder_->GetDecodedFrame(&picture)) FilterAndEncode(picture, current_, baseImage);
  }
  FinishEncoder();
}

bool WatermarkPipeline::GraphFits(const AVFrame* picture, const WaterMarkParam& frameImage,
                                  const WaterMarkParam* baseImage) const {
  if (!graph_.IsBuilt()) return false;
  if (!SameParameters(frameImage, current_)) {
    Say("need init filter\n");
    return false;
  }
  const GraphInput& input = graph_.input();
  return input.width == picture->width && input.height == picture->height && input.pixelFormat == picture->format &&
         baseInGraph_ == (baseImage != nullptr);
}

FrameResult WatermarkPipeline::FilterAndEncode(AVFrame* picture, const WaterMarkParam& frameImage,
                                               const WaterMarkParam* baseImage) {
  const uint32_t start = VEX_Common_Player::vex_tick_count();
  if (!GraphFits(picture, frameImage, baseImage)) {
    const AVCodecContext* context = decoder_->GetCodecContext();
    if (!context) {
      Say("watermark get codec codex context   error!");
      return FrameResult::kDropped;
    }
    const GraphInput input{picture->width, picture->height, picture->format, context->sample_aspect_ratio};
    const int built = graph_.Build(frameImage, baseImage, input);
    if (built < 0) {
      SayFormatted("watermark init filters failed[%d]!\n", built);
      return FrameResult::kDropped;
    }
    current_ = frameImage;
    baseInGraph_ = baseImage != nullptr;
  }
  // The encoder makes a key frame of every picture the source had as one.
  picture->pict_type = picture->key_frame ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
  if (graph_.Feed(picture) < 0) {
    Say("watermark Error while feeding the filter graph\n");
    return FrameResult::kDropped;
  }
  while (graph_.Take(filtered_)) {
    SayFormatted("watermark add filter cost %u ms\n", VEX_Common_Player::vex_tick_count() - start);
    const FrameResult encoded = Encode(filtered_);
    av_frame_unref(filtered_);
    if (encoded != FrameResult::kDone) return encoded;
  }
  return FrameResult::kDone;
}

bool WatermarkPipeline::EnsureEncoder(const AVFrame* picture) {
  // A stream that changes its picture size gets a new encoder for the new
  // size, after the old one has given out what it holds.
  if (encoder_ && (encoderWidth_ != picture->width || encoderHeight_ != picture->height)) FinishEncoder();
  if (encoder_) return true;
  const AVCodecContext* settings = decoder_ ? decoder_->GetCodecContext() : nullptr;
  IVideoEncoder* created = nullptr;
  if (!settings || !CreateVideoEncoder(&created, settings)) return false;
  encoder_ = Owned(created);
  encoderWidth_ = settings->width;
  encoderHeight_ = settings->height;
  return true;
}

FrameResult WatermarkPipeline::Encode(AVFrame* picture) {
  if (!EnsureEncoder(picture)) return FrameResult::kNoEncoder;
  const bool taken = encoder_->PushYuvFrame(picture) == 0;
  CollectPackets();
  return taken ? FrameResult::kDone : FrameResult::kDropped;
}

void WatermarkPipeline::FinishEncoder() {
  if (!encoder_) return;
  if (encoder_->Finish()) CollectPackets();
  encoder_.reset();
}

void WatermarkPipeline::CollectPackets() {
  AVPacket* packet = nullptr;
  while (encoder_->GetEncodedFrame(&packet) == 0) {
    AVPacket* copy = av_packet_clone(packet);
    if (copy) sink_(copy);
  }
}

}  // namespace vexwatermark
