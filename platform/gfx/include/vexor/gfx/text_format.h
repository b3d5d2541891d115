#pragma once
// Flags of DrawText, with their GDI values (layouts and code combine them
// numerically).
#include <cstdint>

namespace vexgfx {

enum : uint32_t {
  DT_TOP = 0x0,
  DT_LEFT = 0x0,
  DT_CENTER = 0x1,
  DT_RIGHT = 0x2,
  DT_VCENTER = 0x4,
  DT_BOTTOM = 0x8,
  DT_WORDBREAK = 0x10,
  DT_SINGLELINE = 0x20,
  DT_EXPANDTABS = 0x40,
  DT_NOCLIP = 0x100,
  DT_CALCRECT = 0x400,
  DT_NOPREFIX = 0x800,
  // A single line too long for its box keeps its start and its end and
  // loses its middle ("/home/u…/records/").
  DT_PATH_ELLIPSIS = 0x4000,
  DT_END_ELLIPSIS = 0x8000,
};

// String layout of the picture API: alignment in each direction, wrapping
// and trimming.
enum class TextAlign { Near, Center, Far };

struct StringFormat {
  TextAlign horizontal = TextAlign::Near;
  TextAlign vertical = TextAlign::Near;
  bool noWrap = false;
  bool ellipsis = false;  // cut with "…" at the end when too long
};

}  // namespace vexgfx
