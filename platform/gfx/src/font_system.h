#pragma once
// The process-wide font map text is laid out with, and the pango objects
// made from a Font.
#include "vexor/gfx/font.h"
#include <pango/pangocairo.h>
#include <mutex>

namespace vexgfx {

// Held while text is laid out or rendered: the font map and its caches are
// shared by every thread of the process.
std::recursive_mutex& TextMutex();

// A new reference to the current font map (unref it when done).
PangoFontMap* AcquireFontMap();
// A font description for `font` (free it with pango_font_description_free).
PangoFontDescription* DescribeFont(const Font& font);
// A pango context on the current font map with the fixed rendering options
// (no hinting, so that measurement does not depend on the target).
PangoContext* CreateTextContext(bool antialias);

}  // namespace vexgfx
