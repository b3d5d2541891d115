#pragma once
// The hit-test codes of a window's sizing border (what WM_NCHITTEST answers
// there) and the message that opens a size loop; its closing message,
// WM_EXITSIZEMOVE, is in win_constants.h.
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define WM_ENTERSIZEMOVE 0x0231
