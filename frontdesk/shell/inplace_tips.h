#pragma once
// The relay's in-place rows that end in a tip or pass a result on to the
// main window or a dialog: results of feedback, PTZ rights, presets and
// watchers, picture uploads, downloads, the store-widget check, the
// message centre and the user lists. GUI thread only.
#include <vexor/win32/win_types.h>

bool IsInPlaceTip(unsigned id);
// True when `id` is one of them; records are read during the call only.
bool HandleInPlaceTip(unsigned id, WPARAM wParam, LPARAM lParam);
