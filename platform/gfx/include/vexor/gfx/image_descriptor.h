#pragma once
// Image descriptors as layouts and code write them: either a bare file name
// ("btn.png") or attributes
//   file='btn.png' source='0,0,60,30' dest='5,5,65,35' corner='4,4,4,4'
//   mask='#FFFF00FF' fade='200' hole='true' xtiled='true' ytiled='false'
//   res='101' restype='PNG'
// Values are quoted with ' or "; rectangles are left,top,right,bottom (the
// corner: the widths kept unscaled at the left, top, right and bottom).
// Unknown attributes are ignored; a malformed value makes the whole
// descriptor invalid.
#include "vexor/gfx/color.h"
#include "vexor/gfx/export.h"
#include "vexor/gfx/geometry.h"
#include <optional>
#include <string>
#include <string_view>

namespace vexgfx {

struct ImageDescriptor {
  std::string file;      // relative to the resource folder, or absolute
  std::string res;       // name of a resource the program registered ...
  std::string restype;   // ... and its type
  std::optional<Rect> source;  // part of the picture; whole picture when unset
  std::optional<Rect> dest;    // relative to the control; whole control when unset
  Rect corner;                 // nine-patch widths; all 0: plain stretching
  std::optional<Argb> mask;    // pixels of this colour are left out
  uint8_t fade = 255;          // opacity
  bool hole = false;           // nine-patch without its centre
  bool xtiled = false;
  bool ytiled = false;

  bool FromResource() const { return file.empty() && !res.empty(); }
};

VEXGFX_API std::optional<ImageDescriptor> ParseImageDescriptor(std::string_view text);

}  // namespace vexgfx
