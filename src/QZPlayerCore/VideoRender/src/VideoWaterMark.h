#pragma once
// The watermark overlay: a filter graph of a buffer source, the movie source
// reading the image (scaled to the picture's size unless that is
// 1920 x 1080), an overlay at (0, 0) and a buffer sink, built with the first
// picture it burns the mark into and built again whenever a picture comes in
// another size or format (a camera that changes its resolution); or, for a
// renderer that draws the mark, the shared image of the picture's size
// (made again when the size changes). While the image cannot be read
// the pictures pass unmarked, and the graph is tried again once the image
// file has changed (appeared, been replaced or rewritten).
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
  void KeepEveryPicture(bool keep) override { keepEvery_ = keep; }
  bool WithholdsPicture() override;
  std::shared_ptr<const WatermarkImage> ImageFor(const AVFrame& picture) override;

  // The graph description for an image and a picture size.
  static std::string GraphDescription(const char* imagePath, int width, int height);

 private:
  int BuildFilterGraph();
  // Builds the graph for `in` (again when `in` differs in size or format
  // from the pictures it was built for) unless the last attempt failed on
  // the image file as it still is; true when the graph is there.
  bool EnsureFilterGraph(const AVFrame& in);
  // Hands `in`'s references to the output picture, unmarked.
  int PassUnmarked(AVFrame* in, AVFrame** out);
  bool PrepareOutput();
  void Say(const std::string& text) const;
  // Whether the last attempt failed on the image file as it still is.
  bool StillFailing(const std::string& imageState) const { return failing_ && imageState == failedImageState_; }
  void NoteFailure(const std::string& imageState, const std::string& why);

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
  bool keepEvery_ = false;
  int64_t untimed_ = 0;
  std::shared_ptr<const WatermarkImage> image_;
  // The image file as it was when building failed; quiet after the first
  // failure's report until a graph is built.
  std::string failedImageState_;
  bool failing_ = false;
};

}  // namespace VEX_Common_Player
