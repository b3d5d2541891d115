#pragma once
// Shared pieces of the renderer tests: the manual clock, headless windows,
// Y'CbCr test pictures (solid ones built here, patterns made by the ffmpeg
// program with BT.601 limited-range conversion) and pixel reading.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vexor/base/clock.h"
#include "vexor/testsupport/run_program.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/win_types.h"
#include "videorender/IVideoRender.h"
#include "videorender/VideoWaterMark.h"

namespace videorender_test {

// A planar 4:2:0 picture that owns its planes.
struct YuvPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> y, u, v;

  static YuvPicture Solid(int width, int height, uint8_t y, uint8_t u, uint8_t v);
  // The first frame of an ffmpeg lavfi graph (RGB sources), converted with
  // the BT.601 limited-range matrix. Empty when ffmpeg fails.
  static YuvPicture FromLavfi(const std::string& graph, int width, int height);
  // Columns of the given RGB colours, each `columnWidth` wide, `height` high.
  static YuvPicture Bars(const std::vector<std::string>& colours, int columnWidth, int height);
  VEX_Common_Player::VideoPicture View();
  bool empty() const { return y.empty(); }
};

// The 0x00RRGGBB colours the tests paint and read back.
constexpr uint32_t kRed = 0xFF0000, kLime = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0x000000;

// A watermark overlay of the image at `imagePath`, initialised as a player
// does; null when none could be made.
VEX_Common_Player::IVideoProcess* NewWatermarkOverlay(const std::string& imagePath);

// Writes the first frame of an ffmpeg lavfi graph to an image file; false
// when ffmpeg fails.
bool WriteLavfiImage(const std::string& graph, const std::string& file);

// Runs a program (no shell, standard input on /dev/null); its exit status.
using vextest::RunProgram;

// 0x00RRGGBB of a pixel, within `tolerance` per channel of `expected`.
::testing::AssertionResult NearColour(uint32_t pixel, uint32_t expected, int tolerance = 3);
// The same without a message, for scans of many pixels.
bool IsNearColour(uint32_t pixel, uint32_t expected, int tolerance = 3);

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A visible top-level headless window with the given client size.
  HWND MakeWindow(int width, int height, bool visible = true);
  uint32_t PixelAt(HWND window, int x, int y);
  // The window's top-left width x height pixels, row after row, read at once
  // (a scan of every pixel through PixelAt reads the window each time).
  std::vector<uint32_t> PixelsOf(HWND window, int width, int height);

  vexbase::ManualClock clock_;
  vextest::TempDir temp_;
  std::vector<HWND> windows_;
};

}  // namespace videorender_test
