#pragma once
// The toolkit's HTML-lite text: tags in <...> (or {...}, which layouts can
// write inside XML attributes) that change the style of what follows:
//   <b> </b> bold, <i> </i> italic, <u> </u> underline, <s> </s> strike-out,
//   <c #RRGGBB> or <c #AARRGGBB> </c> colour, <f n> </f> font n of the
//   window's font table, <a target> </a> a link, <n> a line break, <p> a
//   paragraph break, <x n> n pixels of space, <i name [frames] [index]> an
//   inline picture (frame `index` of a strip of `frames` side-by-side
//   frames), <r> ... </r> raw text without tags.
// A tag that is not one of these is shown as text. Layout follows the DT_
// flags as DrawText does (DT_NOPREFIX is implied).
#include "vexor/gfx/draw_context.h"
#include "vexor/gfx/export.h"
#include "vexor/gfx/image_cache.h"
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vexgfx {

struct HtmlTextStyle {
  Font font;                           // the text's own font
  std::function<Font(int)> fontAt;     // font table for <f n>; unset: <f> is ignored
  Argb textColor = 0xFF000000;
  Argb linkColor = 0xFF0000FF;
  Argb linkHoverColor = 0xFF0000FF;
  int hoverLink = -1;                  // index of the link under the mouse
  ImageCache* images = nullptr;        // for <i name ...>; unset: no pictures
};

struct HtmlLink {
  std::string target;                  // the text after "a " ("" for <a>)
  std::vector<Rect> rects;             // one per line the link covers
};

// Draws (or with DT_CALCRECT measures into `rect`) the text; returns its
// height. `links`, when given, receives every link in text order with the
// rectangles it occupies.
VEXGFX_API int32_t DrawHtmlText(DrawContext& dc, std::string_view text, Rect& rect, uint32_t flags,
                                const HtmlTextStyle& style, std::vector<HtmlLink>* links = nullptr);

// The plain text an HTML-lite text shows (tags taken out).
VEXGFX_API std::string HtmlPlainText(std::string_view text);

}  // namespace vexgfx
