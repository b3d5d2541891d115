/*
 * Converts between PNG bytes and surfaces through cairo's stream functions, with small callbacks
 * that read from a memory block or append to a vector. The size is read straight from the header
 * first, so that DecodePng can refuse an oversized picture before cairo decodes it. Failures give
 * an empty optional or an empty vector.
 */
#include "codecs.h"
#include <cstring>

namespace vexgfx {
namespace {

// Borrows the bytes, which must outlive the decoding; offset never exceeds size.
struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t offset;
};

cairo_status_t ReadChunk(void* closure, unsigned char* out, unsigned int length) {
  auto* reader = static_cast<MemoryReader*>(closure);
  // Since offset is at most size, the subtraction cannot wrap, and a truncated file becomes a read
  // error.
  if (reader->size - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, reader->data + reader->offset, length);
  reader->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t WriteChunk(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::vector<uint8_t>*>(closure)->insert(static_cast<std::vector<uint8_t>*>(closure)->end(),
                                                      data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// The casts come before the shifts so that a high first byte does not overflow a signed int. Bytes
// 00 00 01 00 give 256.
uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

}  // namespace

bool ReadPngSize(const uint8_t* data, size_t size, int32_t* width, int32_t* height) {
  // Signature (8), IHDR length and type (8), then width and height.
  if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
  uint32_t w = BigEndian32(data + 16), h = BigEndian32(data + 20);
  // Keeps the conversion to int32_t from turning negative.
  if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return false;
  *width = int32_t(w);
  *height = int32_t(h);
  return true;
}

std::optional<Surface> DecodePng(const uint8_t* data, size_t size) {
  int32_t width = 0, height = 0;
  if (!ReadPngSize(data, size, &width, &height) || !ImageSizeWithinBound(width, height) ||
      width > kMaxSurfaceSide || height > kMaxSurfaceSide) {
    return std::nullopt;
  }
  MemoryReader reader{data, size, 0};
  cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(ReadChunk, &reader);
  if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(decoded);
    return std::nullopt;
  }
  // Pictures without alpha come back in a format without it: paint them into
  // the surface format every caller expects.
  Surface surface(cairo_image_surface_get_width(decoded), cairo_image_surface_get_height(decoded));
  if (surface.IsValid()) {
    cairo_t* cr = cairo_create(NativeSurface(surface));
    // SOURCE copies colour and alpha as they are, and a picture without alpha arrives opaque.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, decoded, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Finishes pending drawing before callers read the pixel rows directly.
    cairo_surface_flush(NativeSurface(surface));
  }
  cairo_surface_destroy(decoded);
  if (!surface.IsValid()) return std::nullopt;
  return surface;
}

std::vector<uint8_t> EncodePng(const Surface& surface) {
  std::vector<uint8_t> bytes;
  cairo_surface_t* native = NativeSurface(surface);
  if (!native) return bytes;
  cairo_surface_flush(native);
  // A failed write may leave part of a file in the vector, so it is emptied and callers can take
  // empty as failure.
  if (cairo_surface_write_to_png_stream(native, WriteChunk, &bytes) != CAIRO_STATUS_SUCCESS) bytes.clear();
  return bytes;
}

}  // namespace vexgfx
