/*
 * Converts between JPEG bytes and surfaces through libjpeg, using in-memory sources and
 * destinations. Inner functions deal with the library and plain buffers, while the outer ones own
 * the surfaces and vectors. Library errors jump back to a setjmp point in the inner function,
 * which cleans up and returns false; the outer functions turn that into an empty result.
 */
#include "codecs.h"
#include <cstdio>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

namespace vexgfx {
namespace {

// The library's struct must stay the first member, because OnError casts the pointer to it back to
// the whole ErrorManager.
struct ErrorManager {
  jpeg_error_mgr base;
  jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default ends the process. The jump
// lands in the setjmp of the function that started the work, which must still be running.
void OnError(j_common_ptr info) {
  longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Replaces the default handler, which prints messages to stderr.
void Quiet(j_common_ptr) {}

void InitErrors(ErrorManager* errors) {
  jpeg_std_error(&errors->base);
  errors->base.error_exit = OnError;
  errors->base.output_message = Quiet;
}

// Decoding into malloc'd BGRA rows (the byte order of 0xAARRGGBB words on a
// little-endian machine). Only plain data lives across setjmp.
bool DecodeToBuffer(const uint8_t* data, size_t size, unsigned char** pixels, int* width, int* height) {
  jpeg_decompress_struct info;
  ErrorManager errors;
  InitErrors(&errors);
  info.err = &errors.base;
  *pixels = nullptr;
  // The first pass returns 0 and goes on; a library error comes back here with 1. The buffer
  // pointer lives in the caller, so its value survives the jump, and freeing it while still null
  // does nothing.
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    std::free(*pixels);
    *pixels = nullptr;
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // The size comes from the header alone, so an oversized picture is turned down before pixel
  // memory is allocated. CMYK and YCCK are refused because they are not converted to BGRA here.
  if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK ||
      !ImageSizeWithinBound(info.image_width, info.image_height) ||
      info.image_width > unsigned(kMaxSurfaceSide) || info.image_height > unsigned(kMaxSurfaceSide)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // This output format sets alpha to 255, so the pixels are already valid premultiplied words.
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  size_t stride = size_t(info.output_width) * 4;
  *pixels = static_cast<unsigned char*>(std::malloc(stride * info.output_height));
  if (!*pixels) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // The library advances output_scanline as it delivers rows, which both picks the next row
  // address and ends the loop.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = *pixels + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  *width = int(info.output_width);
  *height = int(info.output_height);
  jpeg_destroy_decompress(&info);
  return true;
}

// The library allocates the output buffer because the caller passes a null pointer; the caller
// releases it with free.
bool EncodeFromBuffer(const unsigned char* pixels, int width, int height, int quality,
                      unsigned char** out, unsigned long* outSize) {
  jpeg_compress_struct info;
  ErrorManager errors;
  InitErrors(&errors);
  info.err = &errors.base;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, out, outSize);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = 4;
  // The fourth byte of each pixel is skipped, so the alpha left in the words has no effect.
  info.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&info);
  // This must follow jpeg_set_defaults, which would otherwise reset the quantization tables.
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  size_t stride = size_t(width) * 4;
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<unsigned char*>(pixels + stride * info.next_scanline);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

// The surface is created only after decoding has ended, since a longjmp past a C++ object would
// skip its destructor.
std::optional<Surface> DecodeJpeg(const uint8_t* data, size_t size) {
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  if (!DecodeToBuffer(data, size, &pixels, &width, &height)) return std::nullopt;
  Surface surface(width, height);
  if (surface.IsValid()) {
    // Rows are copied one by one because the surface's stride may differ from the tightly packed
    // buffer.
    for (int y = 0; y < height; ++y) {
      std::memcpy(surface.Row(y), pixels + size_t(y) * size_t(width) * 4, size_t(width) * 4);
    }
  }
  std::free(pixels);
  if (!surface.IsValid()) return std::nullopt;
  return surface;
}

// Reads only the header and applies no size limit; the outputs are written only on success.
bool ReadJpegSize(const uint8_t* data, size_t size, int32_t* width, int32_t* height) {
  jpeg_decompress_struct info;
  ErrorManager errors;
  InitErrors(&errors);
  info.err = &errors.base;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  *width = int32_t(info.image_width);
  *height = int32_t(info.image_height);
  jpeg_destroy_decompress(&info);
  return true;
}

std::vector<uint8_t> EncodeJpeg(const Surface& surface, int quality) {
  if (!surface.IsValid()) return {};
  int width = surface.Width(), height = surface.Height();
  // Straight colours of every pixel (alpha dropped).
  std::vector<uint32_t> straight(size_t(width) * size_t(height));
  // With alpha gone, a half-transparent red 0x80800000 is saved as full red, and a fully
  // transparent pixel as black.
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = surface.Row(y);
    for (int x = 0; x < width; ++x) straight[size_t(y) * size_t(width) + size_t(x)] = Unpremultiply(row[x]);
  }
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  // Clamps to 1 to 100, so 0 becomes 1 and 150 becomes 100.
  quality = quality < 1 ? 1 : (quality > 100 ? 100 : quality);
  bool ok = EncodeFromBuffer(reinterpret_cast<const unsigned char*>(straight.data()), width, height,
                             quality, &out, &outSize);
  std::vector<uint8_t> bytes;
  if (ok && out) bytes.assign(out, out + outSize);
  std::free(out);
  return bytes;
}

}  // namespace vexgfx
