#pragma once
// One overlay filter graph: a buffer source "in" fed with decoded pictures,
// the description of FilterDescription.h, and a buffer sink "out" that
// yields planar YUV 4:2:0 pictures.
#include "vexwatermark/IVEXWaterMarks.h"

extern "C" {
#include <libavutil/rational.h>
}

struct AVFilterContext;
struct AVFilterGraph;
struct AVFrame;

namespace vexwatermark {

// The pictures the graph is built for. Their time stamps are the host's
// milliseconds.
struct GraphInput {
  int width = 0;
  int height = 0;
  int pixelFormat = -1;
  AVRational sampleAspect{0, 1};
};

class WatermarkGraph {
 public:
  WatermarkGraph() = default;
  ~WatermarkGraph();
  WatermarkGraph(const WatermarkGraph&) = delete;
  WatermarkGraph& operator=(const WatermarkGraph&) = delete;

  // Replaces the graph; 0, or the FFmpeg error of the failing step (the
  // graph is then released).
  int Build(const WaterMarkParam& frameImage, const WaterMarkParam* baseImage, const GraphInput& input);
  void Release();
  bool IsBuilt() const { return graph_ != nullptr; }
  const GraphInput& input() const { return input_; }

  // Adds a picture (the caller keeps its reference); negative on failure.
  int Feed(AVFrame* picture);
  // The next filtered picture into `out` (unreferenced first); false when
  // none is ready.
  bool Take(AVFrame* out);

 private:
  int Configure(const WaterMarkParam& frameImage, const WaterMarkParam* baseImage);

  AVFilterGraph* graph_ = nullptr;
  AVFilterContext* source_ = nullptr;
  AVFilterContext* sink_ = nullptr;
  GraphInput input_;
};

}  // namespace vexwatermark
