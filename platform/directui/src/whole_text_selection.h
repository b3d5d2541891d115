#pragma once
// Ctrl+A in a one-line text field (an edit, an editable combo): the whole
// text is selected, drawn on a highlight; the next typed character replaces
// it and Backspace empties it; a click or a new text ends the selection.
#include <string>

#include "vexor/directui/ui_defs.h"
#include "vexor/gfx/draw_context.h"

namespace DirectUICore::detail {

// The character a field gets for Ctrl+A.
constexpr wchar_t kSelectAllKey = 0x01;

// Paints the highlight behind `text` where DrawText with `style` puts it
// in `rect`.
void PaintWholeTextSelection(vexgfx::DrawContext& dc, const std::string& text, const vexgfx::Rect& rect,
                             uint32_t style, const vexgfx::Font& font);

}  // namespace DirectUICore::detail
