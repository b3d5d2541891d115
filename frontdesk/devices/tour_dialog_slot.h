#pragma once
// The tour dialogs' window handle in AppContext: the manager and the
// configuration dialog share one slot (the relay sends their results
// there), the order and the sharing dialog the other. A dialog registers
// when its window is built and clears the slot when it closes, unless a
// later dialog took the slot; its owner is enabled again then.
#include <vexor/win32/win_types.h>

enum class TourDialogSlot { kEditing, kOrdering };

void RegisterTourDialog(TourDialogSlot slot, HWND window);
void ReleaseTourDialog(TourDialogSlot slot, HWND window);
