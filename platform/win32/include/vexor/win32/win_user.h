#pragma once
// Windows, window classes, message queues, timers, painting and monitors.
//
// Threads: every thread gets its own message queue on first use. A window
// belongs to the thread that created it; its procedure only ever runs on that
// thread. SendMessageW from another thread blocks until the owner has run the
// procedure, and every thread waiting in SendMessageW, GetMessageW or
// PeekMessageW runs the messages sent to its own windows meanwhile, so two
// threads sending to each other do not deadlock. Timers and geometry calls
// are allowed from any thread; ticks and the resulting WM_MOVE, WM_SIZE and
// WM_SHOWWINDOW reach the owner thread without blocking the caller.
//
// Processes: window handles are unique across the processes of one user
// runtime folder. FindWindowW, EnumWindows, IsWindow, PostMessageW and
// SendMessageW with integer parameters, WM_COPYDATA (the receiver gets a copy
// valid during the call), the geometry, show and parent calls, and the
// window queries work on windows of other processes. Other messages that
// carry pointers are refused across processes.
#include "vexor/win32/win_constants.h"
#include "vexor/win32/win_types.h"

// Window classes. "Static" is registered in every process.
VEXWIN32_API ATOM RegisterClassExW(const WNDCLASSEXW* wc);
VEXWIN32_API ATOM RegisterClassW(const WNDCLASSW* wc);
VEXWIN32_API BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
VEXWIN32_API BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* out);
VEXWIN32_API int GetClassNameW(HWND hwnd, LPWSTR buffer, int capacity);

// Creation, destruction and procedures.
VEXWIN32_API HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                                  int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
VEXWIN32_API BOOL DestroyWindow(HWND hwnd);
VEXWIN32_API LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
VEXWIN32_API LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
VEXWIN32_API LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
VEXWIN32_API LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
VEXWIN32_API LONG GetWindowLongW(HWND hwnd, int index);
VEXWIN32_API LONG SetWindowLongW(HWND hwnd, int index, LONG value);

// Relations.
VEXWIN32_API BOOL IsWindow(HWND hwnd);
VEXWIN32_API HWND GetParent(HWND hwnd);
VEXWIN32_API HWND SetParent(HWND hwnd, HWND newParent);
VEXWIN32_API HWND GetAncestor(HWND hwnd, UINT flags);
VEXWIN32_API HWND GetWindow(HWND hwnd, UINT relation);
VEXWIN32_API BOOL IsChild(HWND parent, HWND hwnd);
VEXWIN32_API HWND GetDesktopWindow(void);
VEXWIN32_API HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
VEXWIN32_API HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName);
VEXWIN32_API BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
VEXWIN32_API BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
VEXWIN32_API DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);

// Geometry (window rectangles in screen coordinates; a child's position is
// relative to its parent's client area; the client area is the whole window).
VEXWIN32_API BOOL GetWindowRect(HWND hwnd, LPRECT rect);
VEXWIN32_API BOOL GetClientRect(HWND hwnd, LPRECT rect);
VEXWIN32_API BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
VEXWIN32_API BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
VEXWIN32_API BOOL ClientToScreen(HWND hwnd, LPPOINT point);
VEXWIN32_API BOOL ScreenToClient(HWND hwnd, LPPOINT point);
VEXWIN32_API HWND WindowFromPoint(POINT point);

// Visibility, state and text.
VEXWIN32_API BOOL ShowWindow(HWND hwnd, int command);
VEXWIN32_API BOOL IsWindowVisible(HWND hwnd);
VEXWIN32_API BOOL IsIconic(HWND hwnd);
VEXWIN32_API BOOL IsZoomed(HWND hwnd);
VEXWIN32_API BOOL EnableWindow(HWND hwnd, BOOL enable);
VEXWIN32_API BOOL IsWindowEnabled(HWND hwnd);
// Layered windows (WS_EX_LAYERED): with LWA_COLORKEY the pixels of colour
// `key` (COLORREF) are see-through on the screen, and the pointer passes
// through them; LWA_ALPHA is kept but not shown. FALSE (and
// ERROR_INVALID_PARAMETER) for a window without WS_EX_LAYERED.
VEXWIN32_API BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
VEXWIN32_API BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags);
VEXWIN32_API BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
VEXWIN32_API int GetWindowTextW(HWND hwnd, LPWSTR buffer, int capacity);
VEXWIN32_API int GetWindowTextLengthW(HWND hwnd);
VEXWIN32_API HWND SetFocus(HWND hwnd);
VEXWIN32_API HWND GetFocus(void);
VEXWIN32_API HWND SetCapture(HWND hwnd);
VEXWIN32_API BOOL ReleaseCapture(void);
VEXWIN32_API HWND GetCapture(void);
VEXWIN32_API BOOL SetForegroundWindow(HWND hwnd);
// Raises the window's top-level window above the other windows of the
// display (a window of this process only).
VEXWIN32_API BOOL BringWindowToTop(HWND hwnd);
VEXWIN32_API HWND GetForegroundWindow(void);
VEXWIN32_API HWND GetActiveWindow(void);
VEXWIN32_API BOOL GetCursorPos(LPPOINT point);
VEXWIN32_API BOOL SetCursorPos(int x, int y);
VEXWIN32_API short GetKeyState(int virtualKey);
VEXWIN32_API short GetAsyncKeyState(int virtualKey);

// Messages.
VEXWIN32_API LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
VEXWIN32_API LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags,
                                         UINT timeoutMs, DWORD_PTR* result);
// Queues a message for the owner thread like a send, without waiting.
VEXWIN32_API BOOL SendNotifyMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
VEXWIN32_API BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
VEXWIN32_API BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
VEXWIN32_API void PostQuitMessage(int exitCode);
VEXWIN32_API BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
VEXWIN32_API BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
VEXWIN32_API BOOL WaitMessage(void);
VEXWIN32_API BOOL TranslateMessage(const MSG* msg);
VEXWIN32_API LRESULT DispatchMessageW(const MSG* msg);
VEXWIN32_API BOOL InSendMessage(void);
// The process that sent the message being handled on this thread: another
// process's id for a send across processes, this process's for a send from
// within it, 0 for a posted message (a post carries no sender).
VEXWIN32_API DWORD VexMessageSenderProcessId(void);

// Window timers on the process clock (vexbase::Clock()). Setting an existing
// id re-arms it; a timer that fell behind by several periods gives one
// WM_TIMER; WM_TIMER is generated only when no other message waits.
VEXWIN32_API UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
VEXWIN32_API BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Painting: invalidated windows get WM_PAINT when nothing but timers waits.
// BeginPaint leaves hdc empty; the drawing layer binds a context to the
// window's pixel buffer (vexor/win32/pixel_buffer.h).
VEXWIN32_API BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
VEXWIN32_API BOOL ValidateRect(HWND hwnd, const RECT* rect);
VEXWIN32_API BOOL UpdateWindow(HWND hwnd);
VEXWIN32_API BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
VEXWIN32_API HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
VEXWIN32_API BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

// Monitors of the display back end.
VEXWIN32_API BOOL EnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC proc, LPARAM lParam);
VEXWIN32_API BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);
VEXWIN32_API HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
VEXWIN32_API HMONITOR MonitorFromPoint(POINT point, DWORD flags);
VEXWIN32_API HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags);
VEXWIN32_API int GetSystemMetrics(int index);
VEXWIN32_API BOOL SystemParametersInfoW(UINT action, UINT uiParam, LPVOID pvParam, UINT winIni);

// Rectangle helpers.
VEXWIN32_API BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
VEXWIN32_API BOOL SetRectEmpty(LPRECT rect);
VEXWIN32_API BOOL IsRectEmpty(const RECT* rect);
VEXWIN32_API BOOL PtInRect(const RECT* rect, POINT point);
VEXWIN32_API BOOL OffsetRect(LPRECT rect, int dx, int dy);
VEXWIN32_API BOOL InflateRect(LPRECT rect, int dx, int dy);
VEXWIN32_API BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b);
VEXWIN32_API BOOL UnionRect(LPRECT out, const RECT* a, const RECT* b);
VEXWIN32_API BOOL EqualRect(const RECT* a, const RECT* b);
