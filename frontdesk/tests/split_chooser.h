#pragma once
// The live page's split chooser as the user works it: its button opens the
// row of grids, one of them is clicked; the custom one opens a dialog whose
// two boxes (columns, then rows) are typed and saved.
#include <vexor/uidriver/ui_driver.h>

#include <string>

namespace splitchooser {

// False when the chooser or the grid's button could not be clicked.
inline bool Pick(vexuidriver::UiDriver& ui, const wchar_t* button) {
  return ui.Click(L"BtnChangeSCreen") && ui.Click(button);
}

// The custom grid of `rows` by `columns` (each 1 to 5).
inline bool PickCustom(vexuidriver::UiDriver& ui, int rows, int columns) {
  ui.AnswerModal([&ui, rows, columns](DirectUICore::CWindowWnd&) {
    // Each box holds one digit: a click puts the caret after it, Backspace
    // takes it away, then the new one is typed.
    for (const auto& [box, value] : {std::pair{L"edWndW", columns}, std::pair{L"edWndH", rows}}) {
      ui.Click(box);
      ui.Key(VK_BACK);
      ui.Type(box, std::to_wstring(value));
    }
    ui.Click(L"BtnSave");
  });
  const bool clicked = Pick(ui, L"BtnCustomScreen");
  ui.Pump();
  return clicked;
}

}  // namespace splitchooser
