#pragma once
// Laying text out in a box under DT_ flags, shared by plain and HTML-lite
// text and by the picture API's strings.
#include "vexor/gfx/font.h"
#include <pango/pangocairo.h>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexgfx {

struct TextBox {
  double x = 0, y = 0;
  double width = 0, height = 0;  // 0 or less: no limit (picture strings)
  uint32_t flags = 0;            // DT_ flags
};

// Text prepared for pango: line ends per the flags, "&" prefixes taken out
// (unless DT_NOPREFIX) and the characters they marked underlined.
struct PreparedText {
  std::string text;
  PangoAttrList* attrs = nullptr;  // owned by the caller
};
PreparedText PrepareText(std::string_view text, uint32_t flags);

// Adds the font's whole-text attributes (underline, strike-out).
void AddFontAttributes(PangoAttrList* attrs, const Font& font, size_t textBytes);

// Width, wrapping, ellipsis and alignment of the layout for the box.
void ConfigureLayout(PangoLayout* layout, const TextBox& box);

// Where the laid-out text goes: the point to draw the layout at and the
// text's own extent there.
struct TextPlacement {
  double originX = 0, originY = 0;
  double left = 0, top = 0, width = 0, height = 0;
};
TextPlacement PlaceLayout(PangoLayout* layout, const TextBox& box);

// A layout of one prepared text in one box, owning its pango objects. The
// font is the base font; the prepared attributes apply over it.
class LaidOutText {
 public:
  LaidOutText(cairo_t* cr, PreparedText prepared, const Font& font, const TextBox& box, bool antialias);
  ~LaidOutText();
  LaidOutText(const LaidOutText&) = delete;
  LaidOutText& operator=(const LaidOutText&) = delete;

  PangoLayout* layout() const { return layout_; }
  const TextPlacement& placement() const { return placement_; }
  bool empty() const { return empty_; }

 private:
  PangoContext* context_;
  PangoLayout* layout_ = nullptr;
  TextPlacement placement_;
  bool empty_ = true;
};

// The DT_ flags of a picture-API string format.
struct StringFormat;
uint32_t FlagsForFormat(const StringFormat& format);

}  // namespace vexgfx
