/*
 * Measures and draws tagged text and reports where its links lie. DrawHtmlText calls
 * DrawHtmlTextLocked, which holds the text lock while it parses, lays out, fills the link
 * rectangles, and then either returns the measured size or paints the text and its pictures. The
 * observer is told after that lock is released. Positions from pango are in layout units relative
 * to the layout origin, so each is divided by PANGO_SCALE and shifted by the floored origin.
 * HtmlPlainText uses just the parser and needs no drawing context.
 */
#include "context_impl.h"
#include "font_system.h"
#include "html_parse.h"
#include <cmath>

namespace vexgfx {
namespace {

// Layout coordinates (pango units) of the baseline of the line holding the
// byte `index`.
int BaselineAt(PangoLayout* layout, size_t index) {
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  // The first line's baseline is the fallback for an index that no line holds, such as one on a
  // line separator.
  int baseline = pango_layout_iter_get_baseline(it);
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
    if (index >= size_t(line->start_index) && index < size_t(line->start_index + line->length)) {
      baseline = pango_layout_iter_get_baseline(it);
      break;
    }
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  return baseline;
}

// Finds the pixel rectangles of a link, at least one for each line it visibly touches. Its byte
// range is cut to each line in turn, and an empty link gives no rectangles.
std::vector<Rect> LinkRects(PangoLayout* layout, const HtmlLinkRange& link, double originX,
                            double originY) {
  std::vector<Rect> rects;
  if (link.end <= link.start) return rects;
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
    int lineStart = line->start_index, lineEnd = line->start_index + line->length;
    int from = std::max(lineStart, int(link.start)), to = std::min(lineEnd, int(link.end));
    // In a do-while loop, continue goes to the condition, so the iterator still moves to the next
    // line.
    if (from >= to) continue;
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(it, nullptr, &logical);
    int* ranges = nullptr;
    int count = 0;
    // Text of mixed direction can split one byte range into several x ranges, returned as pairs in
    // an array that must be freed with g_free.
    pango_layout_line_get_x_ranges(line, from, to, &ranges, &count);
    double top = originY + double(logical.y) / PANGO_SCALE;
    double bottom = top + double(logical.height) / PANGO_SCALE;
    for (int i = 0; i < count; ++i) {
      // Rounds outward so that the rectangle covers partly touched pixels. With originX 10, a
      // range from 1536 to 5120 units is 11.5 to 15 and becomes 11 to 15.
      Rect r{int32_t(std::floor(originX + double(ranges[2 * i]) / PANGO_SCALE)), int32_t(std::floor(top)),
             int32_t(std::ceil(originX + double(ranges[2 * i + 1]) / PANGO_SCALE)), int32_t(std::ceil(bottom))};
      // Ranges of neighbouring runs on one line make one rectangle.
      if (i > 0 && !rects.empty() && r.left <= rects.back().right) {
        // The test on i keeps the join within one line, because from the second range on the last
        // rectangle belongs to this line.
        rects.back().right = std::max(rects.back().right, r.right);
      } else {
        rects.push_back(r);
      }
    }
    g_free(ranges);
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  return rects;
}

int32_t DrawHtmlTextLocked(DrawContext& dc, std::string_view text, Rect& rect, uint32_t flags,
                           const HtmlTextStyle& style, std::vector<HtmlLink>* links, std::optional<DrawnText>* drawn) {
  std::lock_guard textLock(TextMutex());
  // Ampersands stay plain characters, as this text is not treated as a label with prefix marks.
  flags |= DT_NOPREFIX;
  DrawContext::Impl* ctx = dc.impl();
  cairo_t* cr = ctx->cr;
  ParsedHtml parsed = ParseHtml(text, flags, style);
  TextBox box{double(rect.left), double(rect.top), double(rect.Width()), double(rect.Height()), flags};
  // Links and pictures are taken out before the prepared text is moved into the layout; their byte
  // offsets refer to that same text.
  std::vector<HtmlLinkRange> linkRanges = std::move(parsed.links);
  std::vector<HtmlPicture> pictures = std::move(parsed.pictures);
  LaidOutText laid(cr, std::move(parsed.prepared), style.font, box, ctx->state.textAntialias);
  const TextPlacement& place = laid.placement();
  // Whole-pixel origins are shared by the link rectangles, the glyphs and the pictures, so the
  // three stay aligned.
  double originX = std::floor(place.originX), originY = std::floor(place.originY);
  if (links) {
    // Filled before the early returns below, so a caller that just measures gets the link
    // rectangles too.
    links->clear();
    for (const HtmlLinkRange& range : linkRanges) {
      links->push_back(HtmlLink{range.target, LinkRects(laid.layout(), range, originX, originY)});
    }
  }
  int32_t height = laid.empty() ? 0 : int32_t(std::ceil(place.height));
  if (flags & DT_CALCRECT) {
    // Measuring keeps the top left corner and replaces the size; empty text collapses the
    // rectangle to that point.
    rect = laid.empty() ? Rect{rect.left, rect.top, rect.left, rect.top}
                        : Rect{rect.left, rect.top, rect.left + int32_t(std::ceil(place.width)),
                               rect.top + height};
    return height;
  }
  // Without a cairo target, or with nothing to draw, the height is still returned and the drawn
  // text stays unset.
  if (!cr || laid.empty()) return height;
  dc.Save();
  if (!(flags & DT_NOCLIP)) dc.IntersectClip(rect);
  // Sets the base colour; the parser's foreground attributes override it run by run.
  ctx->SetSourceColor(style.textColor);
  cairo_move_to(cr, originX, originY);
  pango_cairo_show_layout(cr, laid.layout());
  for (const HtmlPicture& picture : pictures) {
    PangoRectangle pos;
    pango_layout_index_to_pos(laid.layout(), int(picture.byteIndex), &pos);
    int baseline = BaselineAt(laid.layout(), picture.byteIndex);
    int32_t x = int32_t(std::lround(originX + double(pos.x) / PANGO_SCALE));
    // The picture's bottom edge stands on the baseline: with originY 10, a baseline of 20480 units
    // (20 pixels) and a height of 16, y is 14.
    int32_t y = int32_t(std::lround(originY + double(baseline) / PANGO_SCALE)) - picture.source.Height();
    dc.AlphaBlend(Rect::FromSize(x, y, picture.source.Width(), picture.source.Height()), *picture.image,
                  picture.source);
  }
  dc.Restore();
  *drawn = ctx->DrawnTextOf(text, rect, laid.layout(), originX, originY);
  return height;
}

}  // namespace

int32_t DrawHtmlText(DrawContext& dc, std::string_view text, Rect& rect, uint32_t flags,
                     const HtmlTextStyle& style, std::vector<HtmlLink>* links) {
  // The observer hears of the text outside the text lock (see DrawText).
  std::optional<DrawnText> drawn;
  // The lock guard ends with this call, which is why the observer is called from here and not from
  // inside it.
  const int32_t height = DrawHtmlTextLocked(dc, text, rect, flags, style, links, &drawn);
  dc.impl()->TellObserver(drawn);
  return height;
}

std::string HtmlPlainText(std::string_view text) {
  HtmlTextStyle style;
  ParsedHtml parsed = ParseHtml(text, 0, style);
  // No layout takes over the attribute list here, so it has to be released by hand.
  pango_attr_list_unref(parsed.prepared.attrs);
  std::string plain;
  const std::string& s = parsed.prepared.text;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s.compare(i, 3, "\xEF\xBF\xBC") == 0) {
      // Together with the loop's own step this skips the three bytes of a placeholder, so spaces
      // and pictures leave no trace in the plain text.
      i += 2;
      continue;
    }
    plain.push_back(s[i]);
  }
  return plain;
}

}  // namespace vexgfx
