#pragma once
// The decoding side of the hardware renderer: it prepares the codec context
// (device, pixel-format choice, surfaces for the coded size) and turns a
// decoded picture into one in memory for presentation.
#include <memory>

#include "videorender/DxvaBackend.h"

struct AVCodecContext;
struct AVFrame;

namespace VEX_Common_Player {

// Surfaces in the pool, before the frame-threading allowance.
constexpr int kDecoderSurfaces = 4;

class IDxvaBackend {
 public:
  virtual ~IDxvaBackend() = default;
  // Before the codec is opened; 0, or 1 when the machine cannot decode so
  // (logged).
  virtual int Setup(AVCodecContext* codec, int codedWidth, int codedHeight) = 0;
  // The decoded picture in memory (NV12 or planar 4:2:0): `decoded` itself
  // or `scratch` filled from it; null on failure.
  virtual const AVFrame* InMemory(const AVFrame* decoded, AVFrame* scratch) = 0;
};

std::unique_ptr<IDxvaBackend> MakeDxvaBackend();
std::unique_ptr<IDxvaBackend> MakeVaapiBackend();
std::unique_ptr<IDxvaBackend> MakeSoftwareSurfaceBackend();

}  // namespace VEX_Common_Player
