/*
 * Turns a string and its DT_ flags into a pango layout with a known position. PrepareText rewrites
 * the string and starts the attribute list. The LaidOutText constructor adds the font's
 * attributes, hands both to pango and configures the layout. Only then does it measure, since
 * PlaceLayout depends on the width that ConfigureLayout set. The attribute list travels with the
 * prepared text and is released by the constructor.
 */
#include "text_layout.h"
#include "font_system.h"
#include "vexor/gfx/text_format.h"
#include <cmath>

namespace vexgfx {

PreparedText PrepareText(std::string_view text, uint32_t flags) {
  PreparedText out;
  out.attrs = pango_attr_list_new();
  const bool singleLine = (flags & DT_SINGLELINE) != 0;
  const bool prefixes = (flags & DT_NOPREFIX) == 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Drops the CR of a CR LF pair, so the pair gives one break, or one space under DT_SINGLELINE,
    // and not two.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if ((c == '\n' || c == '\r') && singleLine) {
      out.text.push_back(' ');
      continue;
    }
    if (c == '\r') c = '\n';
    // An '&' at the very end has nothing to mark and is kept as an ordinary character.
    if (c == '&' && prefixes && i + 1 < text.size()) {
      ++i;
      if (text[i] != '&') {
        // Underline the whole UTF-8 character after the '&'.
        size_t length = 1;
        while (i + length < text.size() && (uint8_t(text[i + length]) & 0xC0) == 0x80) ++length;
        PangoAttribute* underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        // Pango wants byte offsets into the final text, which is shorter than the input once
        // prefixes are gone: "A&B" becomes "AB" with bytes 1 to 2 underlined.
        underline->start_index = unsigned(out.text.size());
        underline->end_index = unsigned(out.text.size() + length);
        pango_attr_list_insert(out.attrs, underline);
        out.text.append(text.substr(i, length));
        // The loop's own increment steps over the last byte of the character.
        i += length - 1;
        continue;
      }
      c = '&';
    }
    out.text.push_back(c);
  }
  return out;
}

void AddFontAttributes(PangoAttrList* attrs, const Font& font, size_t textBytes) {
  auto whole = [&](PangoAttribute* attr) {
    attr->start_index = 0;
    attr->end_index = unsigned(textBytes);
    pango_attr_list_insert(attrs, attr);
  };
  if (font.underline) whole(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (font.strikeout) whole(pango_attr_strikethrough_new(TRUE));
}

void ConfigureLayout(PangoLayout* layout, const TextBox& box) {
  const uint32_t flags = box.flags;
  const bool singleLine = (flags & DT_SINGLELINE) != 0;
  const bool wrap = (flags & DT_WORDBREAK) && !singleLine;
  const bool middle = (flags & DT_PATH_ELLIPSIS) != 0;
  const bool ellipsis = (flags & DT_END_ELLIPSIS) != 0 || middle;
  const bool bounded = box.width > 0 && (wrap || ellipsis);
  // Line breaks stay active here, because PrepareText has already turned them into spaces for
  // DT_SINGLELINE.
  pango_layout_set_single_paragraph_mode(layout, FALSE);
  if (bounded) {
    pango_layout_set_width(layout, int(std::lround(box.width * PANGO_SCALE)));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  } else {
    pango_layout_set_width(layout, -1);
  }
  if (bounded && ellipsis) {
    pango_layout_set_ellipsize(layout, middle ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END);
    // Wrapped text gives up the lines that do not fit and ellipsises the last
    // one that does; otherwise every line is cut on its own.
    int height = (wrap && box.height > 0) ? int(std::lround(box.height * PANGO_SCALE)) : -1;
    // Pango reads a positive height as a limit in its own units and a negative one as a number of
    // lines per paragraph, so -1 keeps one line of each.
    pango_layout_set_height(layout, height);
  } else {
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
  }
  PangoAlignment align = PANGO_ALIGN_LEFT;
  if (flags & DT_CENTER) align = PANGO_ALIGN_CENTER;
  else if (flags & DT_RIGHT) align = PANGO_ALIGN_RIGHT;
  pango_layout_set_alignment(layout, align);
}

TextPlacement PlaceLayout(PangoLayout* layout, const TextBox& box) {
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout, &ink, &logical);
  TextPlacement p;
  p.width = double(logical.width) / PANGO_SCALE;
  p.height = double(logical.height) / PANGO_SCALE;
  double textLeft = double(logical.x) / PANGO_SCALE;
  p.originX = box.x;
  if (pango_layout_get_width(layout) < 0 && box.width > 0) {
    // The layout has no width of its own: align its block in the box.
    if (box.flags & DT_CENTER) p.originX += (box.width - p.width) / 2;
    else if (box.flags & DT_RIGHT) p.originX += box.width - p.width;
    // Cancels the layout's own left offset so that the block lands where it was aligned. With x
    // 10, box width 100, text width 40, DT_CENTER and an offset of 5, originX is 10 + 30 - 5 = 35
    // and left is 40 again.
    p.originX -= textLeft;
  }
  p.originY = box.y;
  if (box.height > 0) {
    // Text taller than the box gives a negative shift and sticks out equally at both ends: height
    // 20 with text 30 moves it up by 5.
    if (box.flags & DT_VCENTER) p.originY += (box.height - p.height) / 2;
    else if (box.flags & DT_BOTTOM) p.originY += box.height - p.height;
  }
  p.left = p.originX + textLeft;
  p.top = p.originY + double(logical.y) / PANGO_SCALE;
  return p;
}

uint32_t FlagsForFormat(const StringFormat& format) {
  // Picture strings have no prefix marks, so an '&' in them is shown as it is.
  uint32_t flags = DT_NOPREFIX;
  if (format.horizontal == TextAlign::Center) flags |= DT_CENTER;
  if (format.horizontal == TextAlign::Far) flags |= DT_RIGHT;
  if (format.vertical == TextAlign::Center) flags |= DT_VCENTER;
  if (format.vertical == TextAlign::Far) flags |= DT_BOTTOM;
  if (!format.noWrap) flags |= DT_WORDBREAK;
  if (format.ellipsis) flags |= DT_END_ELLIPSIS;
  return flags;
}

LaidOutText::LaidOutText(cairo_t* cr, PreparedText prepared, const Font& font, const TextBox& box,
                         bool antialias)
    : context_(CreateTextContext(antialias)) {
  // Matches the context to the transformation and target of cr. Without a cr the context stays as
  // it was created.
  if (cr) pango_cairo_update_context(cr, context_);
  layout_ = pango_layout_new(context_);
  PangoFontDescription* desc = DescribeFont(font);
  pango_layout_set_font_description(layout_, desc);
  pango_font_description_free(desc);
  AddFontAttributes(prepared.attrs, font, prepared.text.size());
  pango_layout_set_text(layout_, prepared.text.data(), int(prepared.text.size()));
  pango_layout_set_attributes(layout_, prepared.attrs);
  // The layout holds its own reference by now, so this gives up the one that came with the
  // prepared text.
  pango_attr_list_unref(prepared.attrs);
  ConfigureLayout(layout_, box);
  placement_ = PlaceLayout(layout_, box);
  empty_ = prepared.text.empty();
}

LaidOutText::~LaidOutText() {
  g_object_unref(layout_);
  g_object_unref(context_);
}

}  // namespace vexgfx
