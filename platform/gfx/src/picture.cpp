/*
 * Holds an image in one owned Surface and hands loading, saving and drawing on to the image codecs
 * and DrawContext. A decoded Surface is moved into the Picture, so its pixels are not copied here.
 * A failed load comes back as nullopt.
 */
#include "vexor/gfx/picture.h"

namespace vexgfx {

Picture::Picture(int32_t width, int32_t height, Argb fill) : surface_(width, height) {
  // A fill of 0 is transparent black, which a new cairo surface already holds, so the pass is
  // skipped.
  if (surface_.IsValid() && fill != 0) surface_.Clear(fill);
}

Picture::Picture(Surface surface) : surface_(std::move(surface)) {}

std::optional<Picture> Picture::FromFile(const std::string& path) {
  auto surface = LoadImageFile(path);
  if (!surface) return std::nullopt;
  return Picture(std::move(*surface));
}

std::optional<Picture> Picture::FromMemory(const uint8_t* data, size_t size) {
  auto surface = DecodeImage(data, size);
  if (!surface) return std::nullopt;
  return Picture(std::move(*surface));
}

void Picture::SetAlpha(uint8_t alpha) {
  for (int32_t y = 0; y < Height(); ++y) {
    uint32_t* row = surface_.Row(y);
    for (int32_t x = 0; x < Width(); ++x) {
      // Stored colours are premultiplied, so the old alpha is divided out before the new one is
      // applied. Opaque red 0xFFFF0000 with alpha 0x80 becomes 0x80FF0000 and is stored as
      // 0x80800000.
      Argb color = Unpremultiply(row[x]);
      row[x] = Premultiply((color & 0x00FFFFFFu) | (Argb(alpha) << 24));
    }
  }
}

bool Picture::SaveJpeg(const std::string& path, int quality) const {
  return vexgfx::SaveJpeg(surface_, path, quality);
}

bool Picture::SavePng(const std::string& path) const { return vexgfx::SavePng(surface_, path); }

bool Picture::Save(const std::string& path, ImageFormat format, int jpegQuality) const {
  switch (format) {
    case ImageFormat::Jpeg: return SaveJpeg(path, jpegQuality);
    case ImageFormat::Png: return SavePng(path);
    case ImageFormat::Unknown: break;
  }
  return false;
}

bool Picture::Save(const std::string& path) const { return SaveImage(surface_, path); }

PictureGraphics::PictureGraphics(Picture& picture) : DrawContext(picture.surface()) {
  SetAntialias(false);
  SetTextAntialias(true);
}

std::vector<ImageEncoderInfo> ImageEncoders() {
  return {{"image/jpeg", ImageFormat::Jpeg}, {"image/png", ImageFormat::Png}};
}

}  // namespace vexgfx
