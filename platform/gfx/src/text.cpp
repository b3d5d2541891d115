#include "context_impl.h"
#include "font_system.h"
#include "text_layout.h"
#include <cmath>

namespace vexgfx {
namespace {

// A layout of one text in one box, with the pango objects it owns.
class LaidOutText {
 public:
  LaidOutText(cairo_t* cr, std::string_view text, const Font& font, const TextBox& box,
              bool antialias)
      : context_(CreateTextContext(antialias)) {
    if (cr) pango_cairo_update_context(cr, context_);
    layout_ = pango_layout_new(context_);
    PangoFontDescription* desc = DescribeFont(font);
    pango_layout_set_font_description(layout_, desc);
    pango_font_description_free(desc);
    PreparedText prepared = PrepareText(text, box.flags);
    AddFontAttributes(prepared.attrs, font, prepared.text.size());
    pango_layout_set_text(layout_, prepared.text.data(), int(prepared.text.size()));
    pango_layout_set_attributes(layout_, prepared.attrs);
    pango_attr_list_unref(prepared.attrs);
    ConfigureLayout(layout_, box);
    placement_ = PlaceLayout(layout_, box);
    empty_ = prepared.text.empty();
  }
  ~LaidOutText() {
    g_object_unref(layout_);
    g_object_unref(context_);
  }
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

TextBox BoxOf(const Rect& rect, uint32_t flags) {
  return TextBox{double(rect.left), double(rect.top), double(rect.Width()), double(rect.Height()), flags};
}

Rect CalcRect(const Rect& rect, const LaidOutText& text) {
  if (text.empty()) return Rect{rect.left, rect.top, rect.left, rect.top};
  const TextPlacement& p = text.placement();
  return Rect{rect.left, rect.top, rect.left + int32_t(std::ceil(p.width)),
              rect.top + int32_t(std::ceil(p.height))};
}

}  // namespace

int32_t DrawContext::DrawText(std::string_view text, Rect& rect, uint32_t flags, const Font& font,
                              Argb color) {
  cairo_t* cr = impl_->cr;
  LaidOutText laid(cr, text, font, BoxOf(rect, flags), impl_->state.textAntialias);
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
  cairo_move_to(cr, std::floor(laid.placement().originX), std::floor(laid.placement().originY));
  pango_cairo_show_layout(cr, laid.layout());
  cairo_restore(cr);
  return height;
}

void DrawContext::DrawString(std::string_view text, const Font& font, const RectF& box,
                             const StringFormat& format, Argb color) {
  cairo_t* cr = impl_->cr;
  if (!cr) return;
  TextBox textBox{box.x, box.y, box.width, box.height, FlagsForFormat(format)};
  LaidOutText laid(cr, text, font, textBox, impl_->state.textAntialias);
  if (laid.empty()) return;
  cairo_save(cr);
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
  LaidOutText laid(nullptr, text, font, BoxOf(rect, flags), true);
  return CalcRect(rect, laid);
}

RectF MeasureString(std::string_view text, const Font& font, const RectF& box,
                    const StringFormat& format) {
  TextBox textBox{box.x, box.y, box.width, box.height, FlagsForFormat(format)};
  LaidOutText laid(nullptr, text, font, textBox, true);
  if (laid.empty()) return RectF{box.x, box.y, 0, 0};
  return RectF{box.x, box.y, laid.placement().width, laid.placement().height};
}

}  // namespace vexgfx
