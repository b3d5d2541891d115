#pragma once
// A multi-line edit box in a child window of its own (window class "Edit"),
// for text typed in place over a window (the toolkit's CEditUI is one line
// drawn inside its window).
//
// Editing: the text is edited at its caret as every text box is (see
// TextEditor): WM_CHAR types at the caret or over the selection (Return
// starts a new line, Backspace takes the character before the caret or
// joins its line to the one before, Ctrl+A, C, X and V select all and go
// through the clipboard); WM_KEYDOWN moves the caret (the arrows, Home and
// End, Shift to select) and Delete takes the character after it; a click
// places it, a drag selects. Its lines wrap at the box's width while it is
// edited and it scrolls to keep the caret in sight. Text: WM_SETTEXT,
// WM_GETTEXT, WM_GETTEXTLENGTH (lines joined by "\r\n"), EM_GETLINECOUNT,
// EM_GETLINE (the lines between its line breaks; the buffer's first WORD
// holds its capacity; returns the characters copied, no NUL added).
// WM_SETFONT takes a `vexgfx::Font*` in wParam (copied).
//
// Each change by typing or WM_SETTEXT sends EN_UPDATE, then EN_CHANGE, as
// reflected commands (OCM_COMMAND, wParam MAKEWPARAM(id, code)) to the box
// itself and as WM_COMMAND to its parent. Painting asks the box itself for
// its colours with OCM_CTLCOLOREDIT (lParam: an EditColors* to fill), so a
// class deriving from it colours its own box.
#include <string>
#include <vector>

#include <vexor/gfx/font.h>

#include "vexor/directui/text_editor.h"

#include "vexor/directui/window.h"

#ifndef WM_SETFONT
#define WM_SETFONT 0x0030
#endif
#ifndef WM_CTLCOLOREDIT
#define WM_CTLCOLOREDIT 0x0133
#endif
#ifndef WM_CTLCOLORSTATIC
#define WM_CTLCOLORSTATIC 0x0138
#endif
#ifndef EM_GETLINECOUNT
#define EM_GETLINECOUNT 0x00BA
#endif
#ifndef EM_GETLINE
#define EM_GETLINE 0x00C4
#endif
#ifndef EN_CHANGE
#define EN_CHANGE 0x0300
#endif
#ifndef EN_UPDATE
#define EN_UPDATE 0x0400
#endif
#ifndef ES_MULTILINE
#define ES_MULTILINE 0x0004L
#endif
#ifndef ES_AUTOVSCROLL
#define ES_AUTOVSCROLL 0x0040L
#endif
#ifndef ES_WANTRETURN
#define ES_WANTRETURN 0x1000L
#endif
#ifndef OCM__BASE
#define OCM__BASE (WM_USER + 0x1c00)
#define OCM_COMMAND (OCM__BASE + WM_COMMAND)
#define OCM_CTLCOLOREDIT (OCM__BASE + WM_CTLCOLOREDIT)
#define OCM_CTLCOLORSTATIC (OCM__BASE + WM_CTLCOLORSTATIC)
#endif

namespace DirectUICore {

struct EditColors {
  DWORD text = 0xFF000000;
  DWORD background = 0xFFFFFFFF;
};

class DUI_API CMultiLineEditWnd : public CWindowWnd {
 public:
  // The lines of the text (at least one, maybe empty).
  const std::vector<std::wstring>& Lines() const { return lines_; }
  std::wstring Text() const;
  const vexgfx::Font& Font() const { return font_; }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"Edit"; }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void SetText(const std::wstring& text);
  // The editor with the box's place and font as they are now.
  TextEditor& Editor();
  void Handled(TextEditor::Effect effect);
  void Changed();
  LRESULT CopyLine(WPARAM index, LPARAM buffer) const;
  void Paint();

  TextEditor editor_;
  // The text's lines, as the model holds them between its line breaks.
  std::vector<std::wstring> lines_{std::wstring()};
  vexgfx::Font font_;
};

}  // namespace DirectUICore
