#pragma once
// The watermark overlay: a filter graph of a buffer source, the movie source
// reading the image (scaled to the picture's size unless that is
// 1920 x 1080), an overlay at (0, 0) and a buffer sink, built with the first
// picture and kept for the overlay's life.
#include <cstdint>
#include <string>

#include "videorender/VideoWaterMark.h"

struct AVFilterContext;
struct AVFilterGraph;

namespace VEX_Common_Player {

class CVideoWaterMark final : public IVideoProcess {
 public:
  static constexpr size_t kMaxWindowsWithoutShedding = 5;

  CVideoWaterMark() = default;
  ~CVideoWaterMark() override;
  int Init(int width, int height, int pixelFormat) override;
  int Uninit() override;
  int SetParam(int kind, const void* settings) override;
  int Process(AVFrame* in, AVFrame** out) override;

  // The graph description for an image and a picture size.
  static std::string GraphDescription(const char* imagePath, int width, int height);

 private:
  int BuildFilterGraph();

  bool initialised_ = false;
  int width_ = 0;
  int height_ = 0;
  int pixelFormat_ = 0;
  WaterMarkSettings settings_{};
  AVFilterGraph* graph_ = nullptr;
  AVFilterContext* source_ = nullptr;
  AVFilterContext* sink_ = nullptr;
  AVFrame* output_ = nullptr;
  int pictures_ = 0;
  int64_t untimed_ = 0;
};

}  // namespace VEX_Common_Player
