/*
 * Lays watermark images on decoded pictures through a filter graph and sends the re-encoded
 * packets to a sink. Process reuses or rebuilds the graph, feeds it one picture and passes what
 * comes out to Encode, which opens an encoder on demand and hands on the packets that are ready.
 * Graph and encoder are kept between pictures, so the end of a stream needs Drain: Clear and the
 * destructor release the encoder without collecting its packets.
 */
#include "WatermarkPipeline.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "WatermarkLog.h"
#include "WatermarkParams.h"
#include "mediakit/vex_time.h"

namespace vexwatermark {

WatermarkPipeline::WatermarkPipeline(PacketSink sink) : sink_(std::move(sink)), filtered_(av_frame_alloc()) {}

WatermarkPipeline::~WatermarkPipeline() {
  Clear();
  av_frame_free(&filtered_);
}

void WatermarkPipeline::ReleaseGraph() { graph_.Release(); }

void WatermarkPipeline::Clear() {
  graph_.Release();
  encoder_.reset();
  if (filtered_) av_frame_unref(filtered_);
}

void WatermarkPipeline::Drain() { FinishEncoder(); }

bool WatermarkPipeline::GraphFits(const AVFrame* picture, const WaterMarkParam& frameImage,
                                  const WaterMarkParam* baseImage) const {
  if (!graph_.IsBuilt()) return false;
  if (!SameParameters(frameImage, current_)) {
    Say("need init filter\n");
    return false;
  }
  const GraphInput& input = graph_.input();
  // Only the presence of a base image is compared, not its contents. After a change from one base
  // image to another, ReleaseGraph must run before the next picture, or the old graph stays in
  // use.
  return input.width == picture->width && input.height == picture->height && input.pixelFormat == picture->format &&
         baseInGraph_ == (baseImage != nullptr);
}

FrameResult WatermarkPipeline::Process(DecodedPicture& decoded, const WaterMarkParam* baseImage) {
  const uint32_t start = VEX_Common_Player::vex_tick_count();
  AVFrame* picture = decoded.picture.get();
  const WaterMarkParam& frameImage = decoded.frameImage;
  const AVCodecContext& settings = *decoded.settings;
  if (!GraphFits(picture, frameImage, baseImage)) {
    const GraphInput input{picture->width, picture->height, picture->format, settings.sample_aspect_ratio};
    const int built = graph_.Build(frameImage, baseImage, input);
    if (built < 0) {
      SayFormatted("watermark init filters failed[%d]!\n", built);
      return FrameResult::kDropped;
    }
    // Recorded only after a successful build; GraphFits compares the next picture with these.
    current_ = frameImage;
    baseInGraph_ = baseImage != nullptr;
  }
  // The encoder makes a key frame of every picture the source had as one.
  picture->pict_type = picture->key_frame ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
  if (graph_.Feed(picture) < 0) {
    Say("watermark Error while feeding the filter graph\n");
    return FrameResult::kDropped;
  }
  // One fed picture can yield no picture or several, so the graph is read until it has no more.
  // filtered_ is the single reused holder and is unreferenced before each further Take and before
  // the early return.
  while (graph_.Take(filtered_)) {
    SayFormatted("watermark add filter cost %u ms\n", VEX_Common_Player::vex_tick_count() - start);
    const FrameResult encoded = Encode(filtered_, settings);
    av_frame_unref(filtered_);
    if (encoded != FrameResult::kDone) return encoded;
  }
  return FrameResult::kDone;
}

bool WatermarkPipeline::EnsureEncoder(const AVFrame* picture, const AVCodecContext& settings) {
  // A stream that changes its picture size gets a new encoder for the new
  // size, after the old one has given out what it holds.
  if (encoder_ && (encoderWidth_ != picture->width || encoderHeight_ != picture->height)) FinishEncoder();
  if (encoder_) return true;
  IVideoEncoder* created = nullptr;
  // encoder_ stays null on failure, so the next picture tries again to open one.
  if (!CreateVideoEncoder(&created, &settings)) return false;
  encoder_.reset(created);
  encoderWidth_ = settings.width;
  encoderHeight_ = settings.height;
  return true;
}

FrameResult WatermarkPipeline::Encode(AVFrame* picture, const AVCodecContext& settings) {
  if (!EnsureEncoder(picture, settings)) return FrameResult::kNoEncoder;
  const bool taken = encoder_->PushYuvFrame(picture) == 0;
  // Runs even when the picture was refused, since packets of earlier pictures may be waiting.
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
    // A failed clone is null and is skipped, so the sink never receives a null packet.
    if (copy) sink_(copy);
  }
}

}  // namespace vexwatermark
