/*
 * Runs a drag and drop between windows of this process as a modal message loop. DoDragDropProc
 * copies the payload, captures the mouse and feeds a session, which turns pointer messages into
 * enter, over, leave and drop messages for registered windows. A map behind a mutex holds the
 * formats a window accepts. The data object lives on the stack of DoDragDropProc, so a target must
 * not keep its pointer once the drag is over.
 */
#include "vexor/directui/drag_drop.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace DirectUICore {

namespace {

std::mutex& TargetsMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<HWND, std::vector<UINT>>& Targets() {
  static std::map<HWND, std::vector<UINT>> targets;
  return targets;
}

// Holds the lock for the lookup alone, so no lock is held while a target handles a message and it
// may register or revoke windows there.
bool Accepts(HWND hwnd, UINT format) {
  std::lock_guard lock(TargetsMutex());
  const auto it = Targets().find(hwnd);
  return it != Targets().end() && std::find(it->second.begin(), it->second.end(), format) != it->second.end();
}

// The window under the point, or its nearest ancestor, that accepts the
// format; past a top-level window that accepts none, its owner's chain (an
// overlay lying over a video cell hands the drop to the cell's window).
HWND TargetAt(POINT screen, UINT format) {
  constexpr int kMostHops = 64;
  HWND hwnd = WindowFromPoint(screen);
  for (int hop = 0; hwnd && hop < kMostHops; ++hop) {
    if (Accepts(hwnd, format)) return hwnd;
    // GA_PARENT of a top-level window would be the desktop, so the climb follows the owner from
    // there.
    const bool child = (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) != 0;
    hwnd = child ? GetAncestor(hwnd, GA_PARENT) : GetWindow(hwnd, GW_OWNER);
  }
  return nullptr;
}

// One drag in progress: the window under the cursor and its last answer.
class DragSession {
 public:
  DragSession(CDragDataUI& data, HWND source) : data_(data), source_(source) {}

  void MoveTo(POINT screen) {
    const HWND target = TargetAt(screen, data_.GetFormat());
    if (target != target_) {
      // The old target hears of the leave before the new one hears of the enter.
      Leave();
      target_ = target;
      if (target_) SendMessageW(target_, WM_UI_DRAGENTER, reinterpret_cast<WPARAM>(&data_), 0);
    }
    // Reset before each over message: a target that writes no answer refuses the drop.
    effect_ = 0;
    if (target_) {
      SendMessageW(target_, WM_UI_DRAGOVER, static_cast<WPARAM>(MAKELPARAM(screen.x, screen.y)),
                   reinterpret_cast<LPARAM>(&effect_));
    }
  }

  DWORD Drop(POINT screen) {
    // Settles the target and its answer at the release point, which may differ from the last move.
    MoveTo(screen);
    DWORD result = 0;
    if (target_ && effect_ != 0 && IsWindow(target_)) {
      // Starts from the effect of the last over message; the target may overwrite it through
      // lParam.
      result = effect_;
      SendMessageW(target_, WM_UI_DROP, reinterpret_cast<WPARAM>(&data_), reinterpret_cast<LPARAM>(&result));
      // Cleared so that Leave sends nothing after a drop; a target that refused still gets its
      // leave message.
      target_ = nullptr;
    }
    Leave();
    return result;
  }

  void Leave() {
    if (target_ && IsWindow(target_)) SendMessageW(target_, WM_UI_DRAGLEAVE, 0, 0);
    target_ = nullptr;
  }

  HWND Source() const { return source_; }

 private:
  CDragDataUI& data_;
  HWND source_;
  HWND target_ = nullptr;
  DWORD effect_ = 0;
};

POINT ScreenPointOf(const MSG& msg) {
  // The macros keep the sign, as captured coordinates go negative left of or above the window.
  POINT pt{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
  ClientToScreen(msg.hwnd, &pt);
  return pt;
}

bool IsLeftButtonDown() { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }

// Runs the loop; returns the effect of the drop, 0 when cancelled. Input
// already queued is taken first; with none left and the button up, the
// drag ends where the cursor is.
DWORD RunDragLoop(DragSession& session) {
  MSG msg;
  for (;;) {
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      POINT cursor{};
      GetCursorPos(&cursor);
      if (!IsLeftButtonDown()) return session.Drop(cursor);
      if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        session.Leave();
        return 0;
      }
    } else if (msg.message == WM_QUIT) {
      // Posts the quit again, because taking it here would hide it from the caller's own message
      // loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      session.Leave();
      return 0;
    }
    switch (msg.message) {
      case WM_MOUSEMOVE:
        session.MoveTo(ScreenPointOf(msg));
        continue;
      case WM_LBUTTONUP:
        return session.Drop(ScreenPointOf(msg));
      case WM_KEYDOWN:
        if (msg.wParam == VK_ESCAPE) {
          session.Leave();
          return 0;
        }
        break;
      default:
        break;
    }
    DispatchMessageW(&msg);
  }
}

}  // namespace

CDragDataUI::CDragDataUI(UINT format, const void* payload, size_t size)
    : format_(format), payload_(size) {
  if (size) std::memcpy(payload_.data(), payload, size);
}

bool CDragDataUI::HasFormat(UINT format, DWORD aspect, DWORD medium) const {
  return format == format_ && aspect == DRAG_ASPECT_CONTENT && medium == DRAG_MEDIUM_GLOBAL;
}

const void* CDragDataUI::GetData(UINT format, size_t* size) const {
  if (format != format_) return nullptr;
  if (size) *size = payload_.size();
  return payload_.data();
}

bool RegisterDropTarget(HWND hwnd, const std::vector<UINT>& formats) {
  if (!IsWindow(hwnd)) return false;
  std::lock_guard lock(TargetsMutex());
  // Registering a window again replaces its formats.
  Targets()[hwnd] = formats;
  return true;
}

void RevokeDropTarget(HWND hwnd) {
  std::lock_guard lock(TargetsMutex());
  Targets().erase(hwnd);
}

DWORD DoDragDropProc(UINT format, const void* payload, size_t size, HWND source) {
  if (size && !payload) return 0;
  CDragDataUI data(format, payload, size);
  DragSession session(data, source);
  if (source) SetCapture(source);
  const DWORD effect = RunDragLoop(session);
  // Another window may have taken the capture during the loop, and that one is left alone.
  if (source && GetCapture() == source) ReleaseCapture();
  if (source && IsWindow(source)) SendMessageW(source, WM_UI_DRAGDONE, effect, 0);
  return effect;
}

}  // namespace DirectUICore
