#pragma once
// Room for the whole text of a window's label: message boxes, tips and
// prompts show texts of any length in either language, so the window grows
// to what its label's text needs rather than cutting the text.
#include "vexor/directui/ui_defs.h"

namespace DirectUICore {

class CLabelUI;
class CPaintManagerUI;
class CWindowWnd;

// The label's window grows, within the work area of its monitor, until the
// label shows its whole text. With `maxClientWidth` above the window's
// width the window first widens, up to that width, so that a text stays on
// one line where it can; a text still wider wraps (a one-line label becomes
// a word-wrapping one) and the window grows in height for its lines. With 0
// the width stays as the layout fixes it and only the height grows. A label
// with a fixed width or height in its layout keeps its place in the layout:
// its fixed size grows by what the window grows. The window keeps its
// top-left corner (callers centre it afterwards).
DUI_API void FitWindowToText(CWindowWnd& window, CPaintManagerUI& manager, CLabelUI* label, int maxClientWidth = 0);

}  // namespace DirectUICore
