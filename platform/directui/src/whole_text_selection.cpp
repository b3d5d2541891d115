/*
 * Paints the highlight for a fully selected one-line text: it measures the text, limits the box to
 * the field, and fills it where the alignment flags put the text.
 */
#include "whole_text_selection.h"

#include <algorithm>

#include "vexor/gfx/text_format.h"

namespace DirectUICore::detail {
namespace {

constexpr vexgfx::Argb kSelectionColour = 0xFFB8D4F5;

}  // namespace

void PaintWholeTextSelection(vexgfx::DrawContext& dc, const std::string& text, const vexgfx::Rect& rect,
                             uint32_t style, const vexgfx::Font& font) {
  if (text.empty()) return;
  const vexgfx::Rect measured = vexgfx::MeasureText(text, vexgfx::Rect{0, 0, 99999, 99999},
                                                    vexgfx::DT_SINGLELINE | vexgfx::DT_NOPREFIX, font);
  const int width = std::min(measured.Width(), rect.Width());
  const int height = std::min(measured.Height(), rect.Height());
  int left = rect.left;
  // In a field from 0 to 200, text 80 wide starts at 60 when centred and at 120 when
  // right-aligned.
  if (style & vexgfx::DT_CENTER) left = rect.left + (rect.Width() - width) / 2;
  if (style & vexgfx::DT_RIGHT) left = rect.right - width;
  const int top = rect.top + (rect.Height() - height) / 2;
  dc.FillRect(vexgfx::Rect{left, top, left + width, top + height}, kSelectionColour);
}

}  // namespace DirectUICore::detail
