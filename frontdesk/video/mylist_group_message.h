#pragma once
// How a my-list group reaches the live page (WM_UI_MYLIST_PLAY opens its
// channels, WM_UI_MYLIST_POLL closes them). The group name travels as a
// NUL-terminated UTF-16 copy held by the relay's delivery queue: it is
// freed once, after the message was delivered, whether a page handled it
// or not. Receivers only read it and never free it.
#include <vexor/win32/win_types.h>

#include <string>

// False when the message could not be queued (nothing is kept then).
bool PostMyListGroupMessage(HWND target, UINT message, const std::u16string& groupName);
