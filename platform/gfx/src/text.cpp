/*
 * Draws and measures text by laying it out with pango and then showing or reading the layout. The
 * drawing and measuring paths share the same steps: a box with flags, PrepareText, a LaidOutText,
 * then its placement. Each layout is made, used and destroyed under TextMutex. DrawText can also
 * report what it drew to an observer, which is called after the lock has been released.
 */
#include "context_impl.h"
#include "font_system.h"
#include "text_layout.h"
#include <cmath>
#include <vector>

namespace vexgfx {
namespace {

TextBox BoxOf(const Rect& rect, uint32_t flags) {
  return TextBox{double(rect.left), double(rect.top), double(rect.Width()), double(rect.Height()), flags};
}

// Sizes are rounded up so that the text fits: a width of 40.2 gives 41. The top left corner stays
// where the caller put it.
Rect CalcRect(const Rect& rect, const LaidOutText& text) {
  if (text.empty()) return Rect{rect.left, rect.top, rect.left, rect.top};
  const TextPlacement& p = text.placement();
  return Rect{rect.left, rect.top, rect.left + int32_t(std::ceil(p.width)),
              rect.top + int32_t(std::ceil(p.height))};
}

}  // namespace

// Tells whether part of the text was lost, through an ellipsis or through ink more than one pixel
// outside the box. With box.right at 100, ink.right 101 passes and 102 counts as cut.
bool DrawnText::Cut() const {
  constexpr int32_t kOverhang = 1;
  if (ellipsized) return true;
  if (ink.IsEmpty()) return false;
  return ink.left < box.left - kOverhang || ink.top < box.top - kOverhang || ink.right > box.right + kOverhang ||
         ink.bottom > box.bottom + kOverhang;
}

void DrawContext::SetTextObserver(TextObserver observer) { impl_->textObserver = std::move(observer); }

std::optional<DrawnText> DrawContext::Impl::DrawnTextOf(std::string_view text, const Rect& box, PangoLayout* layout,
                                                       double originX, double originY) const {
  // Without an observer the ink is not measured at all.
  if (!textObserver) return std::nullopt;
  PangoRectangle ink;
  pango_layout_get_extents(layout, &ink, nullptr);
  DrawnText drawn;
  drawn.text = text;
  drawn.box = box;
  // Ink is relative to the layout's origin, in units of 1/PANGO_SCALE pixel, and is widened to
  // whole pixels. With a scale of 1024, originX 10, ink.x 512 and ink.width 2048, the sides 10.5
  // and 12.5 become 10 and 13.
  if (ink.width > 0 && ink.height > 0) {
    drawn.ink = Rect{int32_t(std::floor(originX + double(ink.x) / PANGO_SCALE)),
                     int32_t(std::floor(originY + double(ink.y) / PANGO_SCALE)),
                     int32_t(std::ceil(originX + double(ink.x + ink.width) / PANGO_SCALE)),
                     int32_t(std::ceil(originY + double(ink.y + ink.height) / PANGO_SCALE))};
  }
  drawn.ellipsized = pango_layout_is_ellipsized(layout);
  drawn.ellipsizedInTheMiddle = drawn.ellipsized && pango_layout_get_ellipsize(layout) == PANGO_ELLIPSIZE_MIDDLE;
  drawn.missingGlyphs = pango_layout_get_unknown_glyphs_count(layout);
  return drawn;
}

void DrawContext::Impl::TellObserver(const std::optional<DrawnText>& drawn) const {
  if (drawn && textObserver) textObserver(*drawn);
}

int32_t DrawContext::DrawText(std::string_view text, Rect& rect, uint32_t flags, const Font& font,
                              Argb color) {
  // The observer hears of the text once the text lock is free again: it
  // may call on other locks that threads holding them take it under.
  std::optional<DrawnText> drawn;
  const int32_t height = DrawTextLocked(text, rect, flags, font, color, &drawn);
  impl_->TellObserver(drawn);
  return height;
}

// Returns the text's height in whole pixels, or 0 when the layout is empty. drawn is filled only
// after the text has been shown, so calls that just measure, or have no cairo context, tell the
// observer nothing.
int32_t DrawContext::DrawTextLocked(std::string_view text, Rect& rect, uint32_t flags, const Font& font, Argb color,
                                    std::optional<DrawnText>* drawn) {
  // Declared before laid, so the layout is destroyed while the lock is still held.
  std::lock_guard textLock(TextMutex());
  cairo_t* cr = impl_->cr;
  TextBox box = BoxOf(rect, flags);
  LaidOutText laid(cr, PrepareText(text, flags), font, box, impl_->state.textAntialias);
  if (laid.empty()) {
    if (flags & DT_CALCRECT) rect = CalcRect(rect, laid);
    return 0;
  }
  int32_t height = int32_t(std::ceil(laid.placement().height));
  if (flags & DT_CALCRECT) {
    rect = CalcRect(rect, laid);
    return height;
  }
  if (!cr) return height;
  cairo_save(cr);
  if (!(flags & DT_NOCLIP)) {
    cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
    cairo_clip(cr);
  }
  impl_->SetSourceColor(color);
  // Whole pixels, as GDI places text.
  const double originX = std::floor(laid.placement().originX), originY = std::floor(laid.placement().originY);
  cairo_move_to(cr, originX, originY);
  pango_cairo_show_layout(cr, laid.layout());
  cairo_restore(cr);
  *drawn = impl_->DrawnTextOf(text, rect, laid.layout(), originX, originY);
  return height;
}

// Unlike DrawText, this keeps the fractional origin and does not report to the observer.
void DrawContext::DrawString(std::string_view text, const Font& font, const RectF& box,
                             const StringFormat& format, Argb color) {
  std::lock_guard textLock(TextMutex());
  cairo_t* cr = impl_->cr;
  if (!cr) return;
  TextBox textBox{box.x, box.y, box.width, box.height, FlagsForFormat(format)};
  LaidOutText laid(cr, PrepareText(text, textBox.flags), font, textBox, impl_->state.textAntialias);
  if (laid.empty()) return;
  cairo_save(cr);
  // A box without area sets no clip, since clipping to it would hide all of the text.
  if (box.width > 0 && box.height > 0) {
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_clip(cr);
  }
  impl_->SetSourceColor(color);
  cairo_move_to(cr, laid.placement().originX, laid.placement().originY);
  pango_cairo_show_layout(cr, laid.layout());
  cairo_restore(cr);
}

Rect MeasureText(std::string_view text, const Rect& rect, uint32_t flags, const Font& font) {
  std::lock_guard textLock(TextMutex());
  TextBox box = BoxOf(rect, flags);
  LaidOutText laid(nullptr, PrepareText(text, flags), font, box, true);
  return CalcRect(rect, laid);
}

Rect MeasureTextLine(std::string_view text, const Font& font) {
  return MeasureText(text, Rect{}, DT_SINGLELINE | DT_NOPREFIX, font);
}

// Returns one stop for each character and one for the end, in pixels rounded up; empty text gives
// the single stop 0. Take an e with a combining accent, 3 bytes that pango puts in one cluster:
// clusterX holds 0, -1, -1 and the width, byte 2 is skipped as a continuation, and the stops are
// 0, 0 and the width.
std::vector<int32_t> MeasureCaretStops(std::string_view text, const Font& font) {
  std::lock_guard textLock(TextMutex());
  constexpr uint32_t kFlags = DT_SINGLELINE | DT_NOPREFIX | DT_LEFT;
  LaidOutText laid(nullptr, PrepareText(text, kFlags), font, TextBox{0, 0, 0, 0, kFlags}, true);
  // Where each byte that starts a cluster is drawn, in pango units.
  std::vector<int> clusterX(text.size() + 1, -1);
  PangoRectangle logical;
  if (!laid.empty()) {
    PangoLayoutIter* iter = pango_layout_get_iter(laid.layout());
    do {
      pango_layout_iter_get_cluster_extents(iter, nullptr, &logical);
      const int index = pango_layout_iter_get_index(iter);
      if (index >= 0 && size_t(index) < text.size()) clusterX[size_t(index)] = logical.x;
    } while (pango_layout_iter_next_cluster(iter));
    pango_layout_iter_free(iter);
  }
  pango_layout_get_extents(laid.layout(), nullptr, &logical);
  // The end lies one past the last byte, where no cluster starts, so the line's width is used.
  clusterX[text.size()] = laid.empty() ? 0 : logical.width;
  const auto pixels = [](int units) { return int32_t(std::ceil(double(units) / PANGO_SCALE)); };
  std::vector<int32_t> stops;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && (uint8_t(text[i]) & 0xC0) == 0x80) continue;  // inside a character's encoding
    // A character inside a cluster (a combining mark) stands with its cluster.
    stops.push_back(clusterX[i] >= 0 ? pixels(clusterX[i]) : (stops.empty() ? 0 : stops.back()));
  }
  return stops;
}

RectF MeasureString(std::string_view text, const Font& font, const RectF& box,
                    const StringFormat& format) {
  std::lock_guard textLock(TextMutex());
  TextBox textBox{box.x, box.y, box.width, box.height, FlagsForFormat(format)};
  LaidOutText laid(nullptr, PrepareText(text, textBox.flags), font, textBox, true);
  if (laid.empty()) return RectF{box.x, box.y, 0, 0};
  // The position is the box's own corner, not the place where alignment would put the text.
  return RectF{box.x, box.y, laid.placement().width, laid.placement().height};
}

}  // namespace vexgfx
