// Window capture into a 24-bit bottom-up bitmap file.
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "corekit/common_func.h"
#include "corekit/window_pixels.h"
#include "vexor/win32/pixel_buffer.h"

namespace {

// Builds a complete bitmap image in memory from 32-bit pixels and writes it out in one call.
// SaveHwndToBmpFile wraps the window in a pixel source and hands it to WriteBitmapFile, which
// turns exceptions from WriteBitmap into false. The size checks and the pixel read come before the
// file is opened, so a failure there leaves an existing file untouched.
constexpr uint32_t kHeaderBytes = 54;
constexpr uint32_t kInfoHeaderBytes = 40;
// The file size field is 32 bits wide.
constexpr uint64_t kMaxFileBytes = 0xFFFFFFFFull;

// Low byte first, as the format stores numbers: 54 goes out as 36 00 in hex.
void PutU16(std::vector<unsigned char>& out, uint32_t value) {
  out.push_back(static_cast<unsigned char>(value));
  out.push_back(static_cast<unsigned char>(value >> 8));
}

void PutU32(std::vector<unsigned char>& out, uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

std::vector<unsigned char> Header(int width, int height, uint32_t fileBytes) {
  std::vector<unsigned char> header;
  header.reserve(kHeaderBytes);
  header.push_back('B');
  header.push_back('M');
  PutU32(header, fileBytes);
  PutU32(header, 0);  // two reserved words
  PutU32(header, kHeaderBytes);
  PutU32(header, kInfoHeaderBytes);
  PutU32(header, static_cast<uint32_t>(width));
  // A positive height declares bottom-up rows, matching the order WriteBitmap emits them.
  PutU32(header, static_cast<uint32_t>(height));
  PutU16(header, 1);   // planes
  PutU16(header, 24);  // bits per pixel
  // These 24 bytes complete the 40-byte info header; with the 14 bytes before it that makes
  // kHeaderBytes.
  for (int field = 0; field < 6; ++field) PutU32(header, 0);  // compression, size, resolutions, colours
  return header;
}

bool WriteBitmap(const IWindowPixelSource& source, const char* path);

// A window's pixels as the window layer holds them. The window's size is
// read once, when the capture starts, as the window rectangle was.
class WindowLayerPixels final : public IWindowPixelSource {
 public:
  // When the window cannot be read the size stays 0 by 0, which WriteBitmap refuses.
  explicit WindowLayerPixels(HWND window) : window_(window) {
    VexPixelBuffer buffer{};
    if (VexGetWindowPixels(window_, &buffer)) {
      width_ = buffer.width;
      height_ = buffer.height;
    }
  }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  bool ReadPixels(uint32_t* out) const override {
    VexPixelBuffer buffer{};
    // The caller sized its array from the first reading, so a window resized since then is refused
    // rather than copied past the end.
    if (!VexGetWindowPixels(window_, &buffer) || buffer.width != width_ || buffer.height != height_) return false;
    for (int y = 0; y < height_; ++y) {
      // Rows lie strideBytes apart, which need not be width * 4, hence the byte arithmetic; the
      // output is packed.
      const auto* row = reinterpret_cast<const unsigned char*>(buffer.pixels) + static_cast<size_t>(y) * buffer.strideBytes;
      std::memcpy(out + static_cast<size_t>(y) * width_, row, static_cast<size_t>(width_) * 4);
    }
    return true;
  }

 private:
  HWND window_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace

bool WriteBitmapFile(const IWindowPixelSource& source, const char* path) {
  try {
    return WriteBitmap(source, path);
  } catch (const std::exception&) {
    return false;  // out of memory for the image
  }
}

bool CommonFunc::SaveHwndToBmpFile(const void* window, const char* path) const {
  if (!window || !path) return false;
  const WindowLayerPixels source(static_cast<HWND>(const_cast<void*>(window)));
  return WriteBitmapFile(source, path);
}

namespace {

bool WriteBitmap(const IWindowPixelSource& source, const char* path) {
  const int width = source.Width();
  const int height = source.Height();
  if (!path || width <= 0 || height <= 0) return false;
  // Rows are padded to a multiple of four bytes: width 5 gives (120 + 31) / 32 * 4 = 16.
  const uint64_t rowBytes = (uint64_t{static_cast<uint32_t>(width)} * 24 + 31) / 32 * 4;
  const uint64_t imageBytes = rowBytes * static_cast<uint32_t>(height);
  // Must precede the narrowing to 32 bits in the Header call.
  if (kHeaderBytes + imageBytes > kMaxFileBytes) return false;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  if (!source.ReadPixels(pixels.data())) return false;

  std::vector<unsigned char> file = Header(width, height, static_cast<uint32_t>(kHeaderBytes + imageBytes));
  file.reserve(kHeaderBytes + imageBytes);
  for (int y = height - 1; y >= 0; --y) {
    const uint32_t* row = pixels.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      // Blue, green, red; the alpha byte is dropped.
      file.push_back(static_cast<unsigned char>(row[x]));
      file.push_back(static_cast<unsigned char>(row[x] >> 8));
      file.push_back(static_cast<unsigned char>(row[x] >> 16));
    }
    // Zero padding up to rowBytes, one byte for width 5.
    file.resize(file.size() + rowBytes - static_cast<uint64_t>(width) * 3, 0);
  }

  FILE* out = std::fopen(path, "wb");
  if (!out) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  // fclose comes first so that the file is closed even after a short write; it also reports a
  // failed flush.
  return std::fclose(out) == 0 && written;
}

}  // namespace
