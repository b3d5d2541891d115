/*
 * Declares the JPEG and PNG decoders, encoder and size readers, which take raw bytes and signal
 * failure by an empty optional or false.
 */
#pragma once
// The format-specific halves of image_codec.h.
#include "native.h"
#include "vexor/gfx/image_codec.h"

namespace vexgfx {

std::optional<Surface> DecodeJpeg(const uint8_t* data, size_t size);
bool ReadJpegSize(const uint8_t* data, size_t size, int32_t* width, int32_t* height);
std::optional<Surface> DecodePng(const uint8_t* data, size_t size);
bool ReadPngSize(const uint8_t* data, size_t size, int32_t* width, int32_t* height);

}  // namespace vexgfx
