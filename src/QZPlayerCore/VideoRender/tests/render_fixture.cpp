/*
 * Supplies the renderer tests with pictures, windows and pixel reading. Patterns are made by
 * running ffmpeg into a temporary file and splitting the raw bytes into planes, while solid
 * pictures are filled directly. The fixture installs its manual clock and clears injected Direct3D
 * faults before a test, then undoes both afterwards along with the windows and the registry.
 */
#include "render_fixture.h"

#include <unistd.h>

#include <cstdlib>

#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/pixel_buffer.h"
#include "vexor/win32/windows.h"
#include "videorender/D3DFaultInjection.h"
#include "videorender/RenderWindowRegistry.h"

namespace videorender_test {

bool WriteLavfiImage(const std::string& graph, const std::string& file) {
  return RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", graph, "-frames:v", "1", file}) == 0;
}

// The overlay is initialised before its settings are passed. The caller receives the raw pointer
// and has to release it.
VEX_Common_Player::IVideoProcess* NewWatermarkOverlay(const std::string& imagePath) {
  VEX_Common_Player::IVideoProcess* overlay = nullptr;
  if (!VEX_Common_Player::CreateVideoWaterMark(&overlay) || !overlay) return nullptr;
  overlay->Init(0, 0, 3);
  VEX_Common_Player::WaterMarkSettings settings{};
  // A path longer than the field is cut short but still ends in a null character.
  snprintf(settings.imagePath, sizeof(settings.imagePath), "%s", imagePath.c_str());
  overlay->SetParam(0, &settings);
  return overlay;
}

using namespace VEX_Common_Player;

YuvPicture YuvPicture::Solid(int width, int height, uint8_t y, uint8_t u, uint8_t v) {
  YuvPicture p;
  p.width = width;
  p.height = height;
  // Widening before the multiplication keeps the product out of int range limits.
  p.y.assign(static_cast<size_t>(width) * static_cast<size_t>(height), y);
  p.u.assign(static_cast<size_t>(width / 2) * static_cast<size_t>(height / 2), u);
  p.v.assign(p.u.size(), v);
  return p;
}

YuvPicture YuvPicture::FromLavfi(const std::string& graph, int width, int height) {
  vextest::TempDir dir;
  const std::string out = dir.File("picture.yuv");
  // The conversion is appended after a comma, so it continues the graph's last filter; the graph
  // must therefore end in one unlabelled output, as hstack and vstack do here.
  const int status = RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                 graph + ",scale=out_color_matrix=bt601:out_range=tv,format=yuv420p[out0]", "-frames:v",
                                 "1", "-f", "rawvideo", out});
  const std::string bytes = vextest::ReadFile(out);
  const size_t lumaBytes = static_cast<size_t>(width) * static_cast<size_t>(height);
  const size_t chromaBytes = lumaBytes / 4;
  YuvPicture p;
  // The exact size check also catches a graph whose picture does not match width and height. A
  // 64x64 picture needs 4096 + 2 * 1024 = 6144 bytes.
  if (status != 0 || bytes.size() != lumaBytes + 2 * chromaBytes) return p;
  p.width = width;
  p.height = height;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  p.y.assign(data, data + lumaBytes);
  p.u.assign(data + lumaBytes, data + lumaBytes + chromaBytes);
  p.v.assign(data + lumaBytes + chromaBytes, data + lumaBytes + 2 * chromaBytes);
  return p;
}

// Two colours, red and lime, at 64x32 give color=c=red:s=64x32,format=rgb24[c0]; then the same for
// lime with [c1]; and last [c0][c1]hstack=inputs=2. The hstack filter needs at least two inputs,
// so pass two or more colours.
YuvPicture YuvPicture::Bars(const std::vector<std::string>& colours, int columnWidth, int height) {
  std::string graph, inputs;
  for (size_t i = 0; i < colours.size(); ++i) {
    const std::string label = "[c" + std::to_string(i) + "]";
    graph += "color=c=" + colours[i] + ":s=" + std::to_string(columnWidth) + "x" + std::to_string(height) +
             ",format=rgb24" + label + ";";
    inputs += label;
  }
  graph += inputs + "hstack=inputs=" + std::to_string(colours.size());
  return FromLavfi(graph, columnWidth * static_cast<int>(colours.size()), height);
}

// The view borrows the vectors' memory and becomes invalid when the picture is destroyed or its
// planes are reallocated. Rows are packed, so the line sizes equal the plane widths.
VideoPicture YuvPicture::View() {
  VideoPicture picture;
  picture.planes[0] = y.data();
  picture.planes[1] = u.data();
  picture.planes[2] = v.data();
  picture.lineSizes[0] = width;
  picture.lineSizes[1] = width / 2;
  picture.lineSizes[2] = width / 2;
  picture.formatCode = kVideoFormatYuv420p;
  return picture;
}

// Compares red, green and blue separately and ignores the top byte, so alpha has to be checked on
// its own.
bool IsNearColour(uint32_t pixel, uint32_t expected, int tolerance) {
  for (int shift : {16, 8, 0}) {
    const int got = static_cast<int>((pixel >> shift) & 0xFF);
    const int want = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(got - want) > tolerance) return false;
  }
  return true;
}

::testing::AssertionResult NearColour(uint32_t pixel, uint32_t expected, int tolerance) {
  if (IsNearColour(pixel, expected, tolerance)) return ::testing::AssertionSuccess();
  char text[64];
  snprintf(text, sizeof(text), "pixel %06X, expected %06X", pixel & 0xFFFFFF, expected & 0xFFFFFF);
  return ::testing::AssertionFailure() << text;
}

void RenderTest::SetUp() {
  // The global clock now points at a member of this fixture, so TearDown must reset it before the
  // fixture is destroyed.
  vexbase::SetClock(&clock_);
  d3dfaults::Clear();
}

void RenderTest::TearDown() {
  for (HWND window : windows_) {
    // A test may have destroyed its window already, and such a handle is skipped.
    if (IsWindow(window)) DestroyWindow(window);
  }
  RenderWindowRegistry::DestroyInstance();
  d3dfaults::Clear();
  vexbase::SetClock(nullptr);
}

HWND RenderTest::MakeWindow(int width, int height, bool visible) {
  // A popup style has no border or caption, so the client area is the full width x height that was
  // asked for.
  const DWORD style = WS_POPUP | (visible ? WS_VISIBLE : 0);
  HWND window = CreateWindowExW(0, L"Static", L"video", style, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(window, nullptr);
  windows_.push_back(window);
  return window;
}

uint32_t RenderTest::PixelAt(HWND window, int x, int y) {
  VexPixelBuffer buffer{};
  // A failed read or a point outside the window gives 0, which NearColour cannot tell from kBlack.
  if (!VexGetWindowPixels(window, &buffer) || x < 0 || y < 0 || x >= buffer.width || y >= buffer.height) return 0;
  return buffer.pixels[static_cast<size_t>(y) * static_cast<size_t>(buffer.strideBytes / 4) + static_cast<size_t>(x)];
}

std::vector<uint32_t> RenderTest::PixelsOf(HWND window, int width, int height) {
  VexPixelBuffer buffer{};
  if (!VexGetWindowPixels(window, &buffer) || width > buffer.width || height > buffer.height) return {};
  std::vector<uint32_t> pixels;
  pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  // The stride is in bytes and a pixel takes four, so it is divided to step in pixels. Copying row
  // by row leaves out whatever lies right of the requested width.
  const size_t stride = static_cast<size_t>(buffer.strideBytes / 4);
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = buffer.pixels + static_cast<size_t>(y) * stride;
    pixels.insert(pixels.end(), row, row + width);
  }
  return pixels;
}

}  // namespace videorender_test
