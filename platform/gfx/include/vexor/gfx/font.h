#pragma once
// Fonts by face and size. Face names are those the layouts and the code use
// ("微软雅黑", "Microsoft YaHei", "宋体", "Arial" ...); Chinese faces of the
// original system map to the installed CJK face, other names go to the font
// configuration as they are, which falls back to a sans-serif face.
#include "vexor/gfx/export.h"
#include <string>
#include <string_view>

namespace vexgfx {

struct Font {
  std::string face;          // UTF-8 face name; empty means the default face
  double sizePixels = 12;    // em height in pixels
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
};

inline bool SameFont(const Font& a, const Font& b) {
  return a.face == b.face && a.sizePixels == b.sizePixels && a.bold == b.bold && a.italic == b.italic &&
         a.underline == b.underline && a.strikeout == b.strikeout;
}

// GDI+ sizes in points are turned into pixels at 96 dots per inch.
constexpr double PointsToPixels(double points) { return points * 96.0 / 72.0; }

// The family the font system is asked for when a layout names `face`.
VEXGFX_API std::string ResolveFamily(std::string_view face);

// Uses only the font file at `path` for every face (a fixed face makes text
// measurement the same on every machine; tests call it). False when the file
// cannot be loaded; the previous configuration then stays.
VEXGFX_API bool UseOnlyFontFile(const std::string& path);
// Back to the fonts installed on the system.
VEXGFX_API void UseSystemFonts();
// Uses only the font the client's layouts are measured with (the CJK face
// of the fonts package the client depends on, VEXGFX_LAYOUT_FONT at build),
// whatever fonts and preferences the desktop has. False when that file is
// missing; the system's fonts then stay.
VEXGFX_API bool UseLayoutFont();

// Whether every character of `text` has a glyph in the face `font` resolves
// to (with fall-back fonts the system offers).
VEXGFX_API bool HasGlyphsFor(const Font& font, std::string_view text);

}  // namespace vexgfx
