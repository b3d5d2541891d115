#pragma once
// The picture API for still pictures: a picture loaded from a file or from
// memory (JPEG or PNG) or made empty, drawn on through PictureGraphics (a
// drawing context: transforms, text in boxes, anti-aliasing on request), and
// saved as JPEG at a quality or as PNG.
#include "vexor/gfx/draw_context.h"
#include "vexor/gfx/export.h"
#include "vexor/gfx/image_codec.h"
#include "vexor/gfx/surface.h"
#include <optional>
#include <string>
#include <vector>

namespace vexgfx {

class VEXGFX_API Picture {
 public:
  // A new picture of the given size filled with one colour (transparent by
  // default); invalid when the size is not usable.
  Picture(int32_t width, int32_t height, Argb fill = 0);
  static std::optional<Picture> FromFile(const std::string& path);
  static std::optional<Picture> FromMemory(const uint8_t* data, size_t size);

  bool IsValid() const { return surface_.IsValid(); }
  int32_t Width() const { return surface_.Width(); }
  int32_t Height() const { return surface_.Height(); }
  Surface& surface() { return surface_; }
  const Surface& surface() const { return surface_; }

  // Replaces every pixel's alpha, keeping its colour.
  void SetAlpha(uint8_t alpha);

  bool SaveJpeg(const std::string& path, int quality = kDefaultJpegQuality) const;
  bool Save(const std::string& path, ImageFormat format, int jpegQuality = kDefaultJpegQuality) const;
  bool SavePng(const std::string& path) const;
  // By the path's extension (.jpg/.jpeg or .png).
  bool Save(const std::string& path) const;

 private:
  explicit Picture(Surface surface);
  Surface surface_;
};

// Drawing on a picture. As with the picture API's defaults, shapes start
// aliased (SetAntialias(true) smooths them) and text anti-aliased.
class VEXGFX_API PictureGraphics : public DrawContext {
 public:
  explicit PictureGraphics(Picture& picture);
};

// The encoders pictures can be saved with, by MIME type, in a fixed order.
struct ImageEncoderInfo {
  const char* mimeType;
  ImageFormat format;
};
VEXGFX_API std::vector<ImageEncoderInfo> ImageEncoders();

}  // namespace vexgfx
