#pragma once
// The notifications the relay window handles itself instead of passing
// them to one page: they feed the client's caches (the organisation tree,
// the tour and my-list stores) or show a tip. GUI thread only.
#include <vexor/win32/win_types.h>

// True when `id` is one of them and was handled; records are read during
// the call only.
bool HandleInPlaceNotice(unsigned id, WPARAM wParam, LPARAM lParam);
// Whether the relay handles `id` here.
bool IsInPlaceNotice(unsigned id);
