#pragma once
// Reading and writing pictures: JPEG and PNG, from files or memory, into and
// out of surfaces. Bad input gives an empty result, never a crash; a picture
// whose width * height exceeds kMaxImagePixels is refused. Files are written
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

constexpr int64_t kMaxImagePixels = int64_t(1) << 26;
// Quality of a JPEG written with default settings.
constexpr int kDefaultJpegQuality = 90;

// The format by content (magic bytes) and by a file name's extension.
VEXGFX_API ImageFormat DetectImageFormat(const uint8_t* data, size_t size);
VEXGFX_API ImageFormat FormatForPath(const std::string& path);

VEXGFX_API std::optional<Surface> DecodeImage(const uint8_t* data, size_t size);
VEXGFX_API std::optional<Surface> LoadImageFile(const std::string& path);
// Width and height from the file's header, without decoding the pixels.
VEXGFX_API bool ReadImageFileSize(const std::string& path, int32_t* width, int32_t* height);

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
