#pragma once
// The relay's in-place rows that feed other areas' dialogs and caches:
// store-keep plans, customer-flow areas, the device configuration dialog,
// inspection results, report events and the scan-code details. Dialogs and
// caches that are not built yet are reached through their stand-ins. GUI
// thread only.
#include <vexor/win32/win_types.h>

bool IsInPlaceDialogRow(unsigned id);
bool HandleInPlaceDialogRow(unsigned id, WPARAM wParam, LPARAM lParam);
