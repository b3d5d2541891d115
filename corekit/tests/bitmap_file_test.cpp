/*
 * Checks the 24-bit BMP files made from a pixel source and from a headless window. Both routes use
 * pixels whose colour encodes their position, so swapped channels, a flipped row order or a wrong
 * row length show up as wrong bytes. The expected files are worked out here byte by byte, without
 * help from the writer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "corekit/common_func.h"
#include "corekit/window_pixels.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/pixel_buffer.h"
#include "vexor/win32/windows.h"

namespace {

// A window of a known size whose pixel (x, y) encodes its position.
class TestPixels : public IWindowPixelSource {
 public:
  // With readable false the size stays valid but ReadPixels fails, which stands for a source that
  // cannot be captured.
  TestPixels(int width, int height, bool readable = true) : width_(width), height_(height), readable_(readable) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  bool ReadPixels(uint32_t* out) const override {
    if (!readable_) return false;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) out[y * width_ + x] = Pixel(x, y);
    return true;
  }
  static uint32_t Pixel(int x, int y) {
    // Red holds x, green holds y and blue is fixed, so pixel (50, 2) is 0xFF32025A. Positions stay
    // distinct only while x and y are below 256.
    return 0xFF000000u | (static_cast<uint32_t>(x) << 16) | (static_cast<uint32_t>(y) << 8) | 0x5A;
  }

 private:
  int width_, height_;
  bool readable_;
};

// Reads a little-endian value at a byte offset. Going through unsigned char keeps bytes from 0x80
// up from sign-extending over the others.
uint32_t U32(const std::string& bytes, size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8 |
         static_cast<unsigned char>(bytes[at + 2]) << 16 | static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

uint16_t U16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

}  // namespace

TEST(corekitBitmap, WritesBottomUpBgrRowsPaddedToFourBytes) {
  vextest::TempDir dir;
  const std::string path = dir.File("shot.bmp");
  // Longer than the 966 bytes to come, so any leftover would show in the file size.
  vextest::WriteFile(path, std::string(100000, 'o'));  // replaced, not appended to
  ASSERT_TRUE(WriteBitmapFile(TestPixels(101, 3), path.c_str()));
  const std::string file = vextest::ReadFile(path);
  // 101 pixels of 3 bytes make 303, rounded up to a multiple of four.
  const size_t rowBytes = 304;
  ASSERT_EQ(file.size(), 54 + 3 * rowBytes);
  EXPECT_EQ(file.substr(0, 2), "BM");
  EXPECT_EQ(U32(file, 2), file.size());
  EXPECT_EQ(U32(file, 6), 0u);
  EXPECT_EQ(U32(file, 10), 54u);
  EXPECT_EQ(U32(file, 14), 40u);
  EXPECT_EQ(U32(file, 18), 101u);
  // A positive height marks the rows as stored bottom-up.
  EXPECT_EQ(U32(file, 22), 3u);
  EXPECT_EQ(U16(file, 26), 1);
  EXPECT_EQ(U16(file, 28), 24);
  // The rest of the 40-byte info header, from the compression field on, is expected to be zero.
  for (size_t at = 30; at < 54; at += 4) EXPECT_EQ(U32(file, at), 0u) << at;
  for (int fileRow = 0; fileRow < 3; ++fileRow) {
    const int y = 2 - fileRow;  // stored bottom-up
    const size_t row = 54 + fileRow * rowBytes;
    // The first, middle and last columns catch a wrong row start as well as a wrong pixel step.
    for (int x : {0, 50, 100}) {
      const uint32_t pixel = TestPixels::Pixel(x, y);
      const size_t at = row + 3 * x;
      EXPECT_EQ(static_cast<unsigned char>(file[at]), pixel & 0xFF);
      EXPECT_EQ(static_cast<unsigned char>(file[at + 1]), (pixel >> 8) & 0xFF);
      EXPECT_EQ(static_cast<unsigned char>(file[at + 2]), (pixel >> 16) & 0xFF);
    }
    EXPECT_EQ(file[row + 303], '\0');  // the padding byte
  }
}

TEST(corekitBitmap, RefusesWhatCannotBeWritten) {
  vextest::TempDir dir;
  EXPECT_FALSE(WriteBitmapFile(TestPixels(0, 5), dir.File("a.bmp").c_str()));
  EXPECT_FALSE(WriteBitmapFile(TestPixels(4, 4, false), dir.File("b.bmp").c_str()));
  // At 3 bytes a pixel this needs 14.7 billion bytes, more than the 32-bit size field can hold.
  EXPECT_FALSE(WriteBitmapFile(TestPixels(70000, 70000, true), dir.File("c.bmp").c_str()));
  EXPECT_FALSE(WriteBitmapFile(TestPixels(4, 4), dir.File("missing/d.bmp").c_str()));
  EXPECT_FALSE(WriteBitmapFile(TestPixels(4, 4), nullptr));
}

// A real window of the headless window layer, its buffer painted with the
// same position-coded pixels.
TEST(corekitBitmap, SaveHwndCapturesAHeadlessWindow) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = L"corekitCaptureTest";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  // WS_POPUP alone brings no caption or border, so the pixel area is the full 101 by 3 that the
  // asserts below expect.
  HWND hwnd = CreateWindowExW(0, L"corekitCaptureTest", L"capture", WS_POPUP, 0, 0, 101, 3, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  VexPixelBuffer buffer{};
  ASSERT_TRUE(VexGetWindowPixels(hwnd, &buffer));
  ASSERT_EQ(buffer.width, 101);
  ASSERT_EQ(buffer.height, 3);
  for (int y = 0; y < buffer.height; ++y) {
    // The stride counts bytes, so the row offset is added to a byte pointer before the cast to
    // pixels.
    auto* row = reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(buffer.pixels) + y * buffer.strideBytes);
    for (int x = 0; x < buffer.width; ++x) row[x] = TestPixels::Pixel(x, y);
  }

  vextest::TempDir dir;
  const std::string path = dir.File("window.bmp");
  CommonFunc* common = CommonFunc::GetInstance();
  ASSERT_TRUE(common->SaveHwndToBmpFile(hwnd, path.c_str()));
  const std::string file = vextest::ReadFile(path);
  ASSERT_EQ(file.size(), 54u + 3 * 304u);
  EXPECT_EQ(U32(file, 2), file.size());
  std::string expected;
  for (int y = 2; y >= 0; --y) {  // bottom-up rows, BGR, padded to 304 bytes
    for (int x = 0; x < 101; ++x) {
      const uint32_t p = TestPixels::Pixel(x, y);
      expected.push_back(static_cast<char>(p & 0xFF));
      expected.push_back(static_cast<char>((p >> 8) & 0xFF));
      expected.push_back(static_cast<char>((p >> 16) & 0xFF));
    }
    expected.push_back('\0');
  }
  EXPECT_EQ(file.substr(54), expected);

  DestroyWindow(hwnd);
  // The handle no longer names a window, so the save must fail and leave no file behind.
  EXPECT_FALSE(common->SaveHwndToBmpFile(hwnd, dir.File("gone.bmp").c_str()));
  EXPECT_FALSE(common->IsExistFile(dir.File("gone.bmp"))) << "nothing written for a window that is gone";
}
