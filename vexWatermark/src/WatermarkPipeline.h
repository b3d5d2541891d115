#pragma once
// Overlay and re-encode, one decoded picture at a time: the encoding side of
// the plug-in. Not locked: one thread uses it at a time.
#include <cstdint>
#include <functional>
#include <memory>

#include "DecodedPicture.h"
#include "IVideoEncoder.h"
#include "WatermarkGraph.h"
#include "vexwatermark/IVEXWaterMarks.h"

struct AVPacket;

namespace vexwatermark {

enum class FrameResult {
  kDone,           // processed; packets (if any) went to the sink
  kDropped,        // failed to filter or encode; nothing of it went out
  kNoEncoder,      // no H.264 encoder could be opened for the pictures
};

class WatermarkPipeline {
 public:
  // Receives each encoded packet as a new reference, which it then owns.
  using PacketSink = std::function<void(AVPacket*)>;

  explicit WatermarkPipeline(PacketSink sink);
  ~WatermarkPipeline();
  WatermarkPipeline(const WatermarkPipeline&) = delete;
  WatermarkPipeline& operator=(const WatermarkPipeline&) = delete;

  // One picture with its per-frame image; `baseImage` may be null.
  FrameResult Process(DecodedPicture& decoded, const WaterMarkParam* baseImage);
  // Ends the stream: the packets the encoder still holds go out and the
  // encoder is released.
  void Drain();
  // Releases the filter graph, so the next picture builds it afresh.
  void ReleaseGraph();
  // Releases the filter graph and the encoder.
  void Clear();

 private:
  bool GraphFits(const AVFrame* picture, const WaterMarkParam& frameImage, const WaterMarkParam* baseImage) const;
  FrameResult Encode(AVFrame* picture, const AVCodecContext& settings);
  bool EnsureEncoder(const AVFrame* picture, const AVCodecContext& settings);
  void FinishEncoder();
  void CollectPackets();

  PacketSink sink_;
  WatermarkGraph graph_;
  // The per-frame image the graph was built for, and whether a base image was.
  WaterMarkParam current_{};
  bool baseInGraph_ = false;
  std::unique_ptr<IVideoEncoder> encoder_;
  int encoderWidth_ = 0;
  int encoderHeight_ = 0;
  AVFrame* filtered_ = nullptr;
};

}  // namespace vexwatermark
