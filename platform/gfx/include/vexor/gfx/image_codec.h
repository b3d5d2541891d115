#pragma once
// Reading and writing pictures: JPEG and PNG, from files or memory, into and
// out of surfaces. Bad input gives an empty result, never a crash. Every
// picture from outside (thumbnails, snapshots, report, face and floor-plan
// pictures) is decoded here, within one memory bound: a picture whose
// decoded pixels would take more than kMaxImageBytes (width * height above
// kMaxImagePixels) is refused on its header, before any pixel is decoded,
// so a small file that announces a huge picture costs nothing. Files are written
// to a temporary file beside the target and renamed over it, so a failed
// write leaves the old file as it was.
#include "vexor/gfx/export.h"
#include "vexor/gfx/surface.h"
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexgfx {

enum class ImageFormat { Unknown, Jpeg, Png };

// 64 MiB of 32-bit pixels: a 4096 x 4096 picture, or a 4K camera's frame
// twice over. A decode holds at most twice that (the decoder's rows and
// the surface) for a moment.
constexpr int64_t kMaxImageBytes = int64_t(64) << 20;
constexpr int64_t kMaxImagePixels = kMaxImageBytes / 4;
// Whether a picture of that size is within the bound.
constexpr bool ImageSizeWithinBound(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width * height <= kMaxImagePixels;
}
// Quality of a JPEG written with default settings.
constexpr int kDefaultJpegQuality = 90;

// The format by content (magic bytes) and by a file name's extension.
VEXGFX_API ImageFormat DetectImageFormat(const uint8_t* data, size_t size);
VEXGFX_API ImageFormat FormatForPath(const std::string& path);

VEXGFX_API std::optional<Surface> DecodeImage(const uint8_t* data, size_t size);
VEXGFX_API std::optional<Surface> LoadImageFile(const std::string& path);
// Width and height from the file's header, without decoding the pixels.
VEXGFX_API bool ReadImageFileSize(const std::string& path, int32_t* width, int32_t* height);
// Whether the file is a JPEG or PNG whose header announces a picture within
// the bound (the decode may still fail on a damaged body).
VEXGFX_API bool ImageFileWithinBound(const std::string& path);

// Encoded bytes; empty on failure. JPEG keeps no alpha: colours are written
// as they are, without their transparency. Quality is clamped to 1..100.
VEXGFX_API std::vector<uint8_t> EncodeJpeg(const Surface& surface, int quality = kDefaultJpegQuality);
VEXGFX_API std::vector<uint8_t> EncodePng(const Surface& surface);

VEXGFX_API bool SaveJpeg(const Surface& surface, const std::string& path,
                         int quality = kDefaultJpegQuality);
VEXGFX_API bool SavePng(const Surface& surface, const std::string& path);
// In the format of the path's extension (JPEG for .jpg/.jpeg, PNG for .png);
// false for any other extension.
VEXGFX_API bool SaveImage(const Surface& surface, const std::string& path);

}  // namespace vexgfx
