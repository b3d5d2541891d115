#pragma once
// The renderer of hardware decoding: it receives encoded H.264 or H.265
// samples, decodes them itself (VAAPI, or the software stand-in) into a
// small pool of surfaces, and on Flush presents the last decoded picture:
// converted into a back buffer of the coded size, turned upside down at
// rotation 180, with the overlay boxes of the camera's SEI drawn on it, and
// stretched into the window (zoom, pan and aspect choose the rectangles).
// A set-up that fails answers 2, and the player decodes in software instead.
#include <cstdint>
#include <memory>
#include <vector>

#include "VideoRenderBase.h"
#include "playercore/sei_overlay.h"

struct AVCodecContext;
struct AVFrame;
struct SwsContext;

namespace VEX_Common_Player {

class IDxvaBackend;

class CDXVARender final : public VideoRenderBase {
 public:
  static constexpr float kZoomCeiling = 8.0f;

  CDXVARender();
  ~CDXVARender() override;

  int Init() override;
  int Uninit() override;
  // 0 a picture was decoded; 1 none yet, an SEI-only sample or a bad
  // record; 2 the decoder cannot be made.
  int RenderImmediately(VideoPicture* sample) override;
  // 0, or 2 when presenting failed.
  int Flush() override;
  // Writes the last presented picture as a JPEG to snapshotPath: 0 written,
  // 1 nothing to write, 2 failed.
  int GetCurrentVideoData(VideoPicture* record) override;

 private:
  int CodecInit();
  bool ReadCodedSize(const VideoPicture& sample);
  int Decode(const VideoPicture& sample);
  int RetrieveData(const RECT& dest, const RECT& source);
  void UpdateBackBuffer();

  AVCodecContext* codec_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVFrame* scratch_ = nullptr;
  std::unique_ptr<IDxvaBackend> backend_;
  SwsContext* converter_ = nullptr;
  std::vector<uint32_t> backBuffer_;
  int backWidth_ = 0;
  int backHeight_ = 0;
  bool holdsBackBuffer_ = false;
  SeiOverlayInfo boxes_{};
  bool boxFlag_ = false;
};

}  // namespace VEX_Common_Player
