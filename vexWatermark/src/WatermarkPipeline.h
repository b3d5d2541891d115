#pragma once
// Decode, overlay and re-encode, one frame at a time: the worker's side of
// the plug-in. Not locked: one thread uses it at a time.
#include <cstdint>
#include <functional>
#include <memory>

#include "IVideoDecoder.h"
#include "IVideoEncoder.h"
#include "WatermarkGraph.h"
#include "vexwatermark/IVEXWaterMarks.h"

struct AVPacket;

namespace vexwatermark {

enum class FrameResult {
  kDone,           // processed; packets (if any) went to the sink
  kDropped,        // failed to decode or filter; nothing of it went out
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

  // Decoder for codec 1 (H.264) or 2 (H.265), replacing the current one;
  // false (and no decoder) for any other code.
  bool SetDecoder(int32_t codec);
  // One frame with its per-frame image; `baseImage` may be null. `data`
  // must be followed by AV_INPUT_BUFFER_PADDING_SIZE readable bytes.
  FrameResult Process(const uint8_t* data, int32_t size, int64_t pts, const WaterMarkParam& frameImage,
                      const WaterMarkParam* baseImage);
  // Ends the stream: pictures and packets the decoder and encoder still
  // hold go out; the encoder is released, the decoder takes a new stream.
  void Drain(const WaterMarkParam* baseImage);
  // Releases the filter graph, the decoder and the encoder.
  void Clear();

 private:
  FrameResult FilterAndEncode(AVFrame* picture, const WaterMarkParam& frameImage, const WaterMarkParam* baseImage);
  bool GraphFits(const AVFrame* picture, const WaterMarkParam& frameImage, const WaterMarkParam* baseImage) const;
  FrameResult Encode(AVFrame* picture);
  bool EnsureEncoder(const AVFrame* picture);
  void FinishEncoder();
  void CollectPackets();

  PacketSink sink_;
  std::unique_ptr<IVideoDecoder> decoder_;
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
