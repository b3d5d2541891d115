/*
 * Ties a C++ object to a Win32 window and passes the window's messages to the virtual
 * HandleMessage. The object's address travels through CreateWindowExW into the window's user data
 * at WM_NCCREATE and is cleared at WM_NCDESTROY, where OnFinalMessage is the last call made on the
 * object. Close stores a result and posts WM_CLOSE; ShowModal runs a message loop until the window
 * is gone and returns that result. The modal hook and the home monitor are shared by the whole
 * process, each behind its own mutex.
 */
#include "vexor/directui/window.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace DirectUICore {

namespace {

std::mutex& HookMutex() {
  static std::mutex m;
  return m;
}

std::function<void(CWindowWnd&)>& ModalHook() {
  static std::function<void(CWindowWnd&)> hook;
  return hook;
}

constexpr UINT kDefaultCloseResult = 2;

std::mutex& HomeMonitorMutex() {
  static std::mutex m;
  return m;
}

std::wstring& HomeMonitor() {
  static std::wstring device;
  return device;
}

struct MonitorSearch {
  std::wstring device;
  HMONITOR found = nullptr;
};

BOOL CALLBACK FindMonitorByDevice(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto* search = reinterpret_cast<MonitorSearch*>(data);
  MONITORINFOEXW info{};
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(monitor, &info) || search->device != info.szDevice) return TRUE;
  search->found = monitor;
  // FALSE ends the enumeration at the first match; TRUE above lets it go on.
  return FALSE;
}

// The home monitor when one is set and shown, else the primary.
HMONITOR MonitorForUnownedWindow(HWND hwnd) {
  std::wstring device;
  {
    // The name is copied under the lock, so the enumeration below runs without holding it.
    std::lock_guard<std::mutex> lock(HomeMonitorMutex());
    device = HomeMonitor();
  }
  if (!device.empty()) {
    MonitorSearch search{device};
    EnumDisplayMonitors(nullptr, nullptr, &FindMonitorByDevice, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
  }
  // Without a home monitor this is the one the window stands on, or the primary if it stands on
  // none.
  return MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY);
}

}  // namespace

CWindowWnd::CWindowWnd() = default;

CWindowWnd::~CWindowWnd() {
  if (hwnd_ && IsWindow(hwnd_)) {
    // The object goes first: the window must not call into it any more.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

void CWindowWnd::SetModalHook(std::function<void(CWindowWnd&)> hook) {
  std::lock_guard lock(HookMutex());
  ModalHook() = std::move(hook);
}

void CWindowWnd::SetHomeMonitor(const std::wstring& device) {
  std::lock_guard<std::mutex> lock(HomeMonitorMutex());
  HomeMonitor() = device;
}

LPCWSTR CWindowWnd::GetWindowClassName() const { return L"UIWindow"; }

bool CWindowWnd::RegisterWindowClass() {
  WNDCLASSEXW existing{};
  if (GetClassInfoExW(nullptr, GetWindowClassName(), &existing)) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = GetClassStyle();
  wc.lpfnWndProc = WindowProcedure;
  wc.lpszClassName = GetWindowClassName();
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CWindowWnd::Create(HWND parent, LPCWSTR name, DWORD style, DWORD exStyle, const RECT& rc) {
  return Create(parent, name, style, exStyle, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

HWND CWindowWnd::Create(HWND parent, LPCWSTR name, DWORD style, DWORD exStyle, int x, int y, int cx, int cy) {
  if (!RegisterWindowClass()) return nullptr;
  // Passing this as the last argument is what lets WM_NCCREATE find the object; hwnd_ is thus
  // already set for the messages handled during creation.
  hwnd_ = CreateWindowExW(exStyle, GetWindowClassName(), name, style, x, y, cx, cy, parent, nullptr, nullptr, this);
  return hwnd_;
}

LRESULT CALLBACK CWindowWnd::WindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CWindowWnd* self = nullptr;
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    self = static_cast<CWindowWnd*>(create->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<CWindowWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  // Some messages arrive before WM_NCCREATE, when no object is attached yet.
  if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
  if (msg == WM_CLOSE) {
    // A close that did not come through Close, such as one from the system menu, gives the default
    // result. It is written before the handler runs, since the handler may destroy the window.
    if (self->modalResult_) *self->modalResult_ = self->closePending_ ? self->pendingResult_ : kDefaultCloseResult;
    self->closePending_ = false;
  }
  if (msg == WM_NCDESTROY) {
    const LRESULT result = self->HandleMessage(msg, wParam, lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    // The object may delete itself in this call, so nothing after it touches self.
    self->OnFinalMessage(hwnd);
    return result;
  }
  return self->HandleMessage(msg, wParam, lParam);
}

LRESULT CWindowWnd::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND) {}

void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
  if (!hwnd_) return;
  ::ShowWindow(hwnd_, show ? (takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

UINT CWindowWnd::ShowModal() {
  if (!hwnd_) return kDefaultCloseResult;
  const HWND hwnd = hwnd_;
  HWND owner = GetWindow(hwnd, GW_OWNER);
  if (!owner) owner = GetParent(hwnd);
  // The result lives on this stack: the object may delete itself when its
  // window is destroyed, before the loop ends.
  UINT result = kDefaultCloseResult;
  modalResult_ = &result;
  if (owner) EnableWindow(owner, FALSE);
  ShowWindow(true, true);
  std::function<void(CWindowWnd&)> hook;
  {
    std::lock_guard lock(HookMutex());
    // The hook is copied so that it runs outside the lock and may itself call SetModalHook.
    hook = ModalHook();
  }
  if (hook) hook(*this);
  MSG msg{};
  bool quit = false;
  while (IsWindow(hwnd)) {
    if (!GetMessageW(&msg, nullptr, 0, 0)) {
      quit = true;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // WM_QUIT ended the loop while the window still lives, so its pointer into this stack frame has
  // to go.
  if (IsWindow(hwnd)) {
    auto* self = reinterpret_cast<CWindowWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self) self->modalResult_ = nullptr;
  }
  if (owner) {
    EnableWindow(owner, TRUE);
    SetFocus(owner);
  }
  // The loop swallowed WM_QUIT; posting it again ends the outer message loop too.
  if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
  return result;
}

void CWindowWnd::Close(UINT result) {
  if (!hwnd_ || !IsWindow(hwnd_)) return;
  // Stored before the message is posted; a second Close before WM_CLOSE is handled replaces the
  // result.
  closePending_ = true;
  pendingResult_ = result;
  ::PostMessageW(hwnd_, WM_CLOSE, static_cast<WPARAM>(result), 0);
}

void CWindowWnd::CenterWindow() {
  if (!hwnd_) return;
  RECT window{};
  GetWindowRect(hwnd_, &window);
  HWND owner = GetWindow(hwnd_, GW_OWNER);
  if (!owner) owner = GetParent(hwnd_);
  const bool overOwner = owner && IsWindowVisible(owner);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(overOwner ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST) : MonitorForUnownedWindow(hwnd_), &info);
  const RECT work = info.rcWork;
  RECT area = work;
  if (overOwner) GetWindowRect(owner, &area);
  const int w = window.right - window.left, h = window.bottom - window.top;
  // Over an owner from 100 to 500, a window 200 wide starts at 100 + (400 - 200) / 2 = 200. One
  // wider than its owner would start left of it and is moved back to the owner's edge.
  int x = area.left + (area.right - area.left - w) / 2;
  int y = area.top + (area.bottom - area.top - h) / 2;
  if (x < area.left) x = area.left;
  if (y < area.top) y = area.top;
  // A window taller or wider than the room below or right of its owner
  // stays on the screen (its buttons at the bottom within reach).
  x = std::max(work.left, std::min(x, work.right - w));
  // The outer max lets the top edge win: in a work area from 0 to 1040, a window 1200 high gets
  // -160 from the min and ends at 0.
  y = std::max(work.top, std::min(y, work.bottom - h));
  SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::ResizeClient(int cx, int cy) {
  if (!hwnd_) return;
  RECT rc{};
  GetClientRect(hwnd_, &rc);
  // A negative size keeps the present one, so one direction can change alone.
  if (cx < 0) cx = rc.right - rc.left;
  if (cy < 0) cy = rc.bottom - rc.top;
  SetWindowPos(hwnd_, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CWindowWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return ::SendMessageW(hwnd_, msg, wParam, lParam);
}

LRESULT CWindowWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return ::PostMessageW(hwnd_, msg, wParam, lParam);
}

}  // namespace DirectUICore
