// Creating and destroying windows, procedures, window data and relations.
#include <algorithm>
#include <cstring>

#include "display.h"
#include "process/handle_space.h"
#include "pixel_lock.h"
#include "messages/remote.h"
#include "vexor/win32/win_system.h"
#include "vexor/win32/win_user.h"
#include "window_table.h"

namespace vexwin32 {
namespace {

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

bool WindowExists(uint32_t handle) {
  if (FindLocalWindow(ToHwnd(handle))) return true;
  return IsForeignHandle(handle) && RemoteIsWindow(handle);
}

// Climbs the parent links of child windows. A handle that is not in this process's table, such as
// another process's window, is returned as it stands, so the climb stops there.
uint32_t TopLevelOf(uint32_t handle) {
  std::lock_guard lock(TableMutex());
  // The bound ends the climb even if parent links form a loop.
  for (int depth = 0; depth < 64; ++depth) {
    auto found = Windows().find(handle);
    if (found == Windows().end() || !(found->second->style & WS_CHILD) || !found->second->parent) return handle;
    handle = found->second->parent;
  }
  return handle;
}

// Fills in a window for the calling thread but does not enter it in the table; CreateWindowExW
// does that. The procedure is copied from the class, so replacing it later through GWLP_WNDPROC
// affects this window alone.
WindowPtr MakeWindow(const std::shared_ptr<WindowClass>& cls, DWORD exStyle, LPCWSTR name, DWORD style, int x, int y,
                     int width, int height, uint32_t parent, HMENU menu, HINSTANCE instance) {
  auto window = std::make_shared<Window>();
  window->handle = NewWindowHandle();
  window->cls = cls;
  window->proc = cls->proc;
  window->style = style;
  window->exStyle = exStyle;
  window->instance = instance;
  window->text = TextOf(name);
  window->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
  window->queue = CurrentQueue();
  window->threadId = CurrentThreadId();
  const bool child = (style & WS_CHILD) != 0;
  // `parent` has three meanings. HWND_MESSAGE makes a message-only window with neither parent nor
  // owner. For a child it is the parent, and `menu` carries the control id. Otherwise it names the
  // owner, raised to its top-level window: a popup created with a button as parent is owned by the
  // window that contains the button.
  if (parent == Value(HWND_MESSAGE)) {
    window->messageOnly = true;
  } else if (child) {
    window->parent = parent;
    window->id = reinterpret_cast<LONG_PTR>(menu);
  } else if (parent) {
    window->owner = TopLevelOf(parent);
  }
  // A default x overrides y as well, whatever y was passed; a default width does the same to the
  // height.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    width = child ? 0 : kDefaultWidth;
    height = child ? 0 : kDefaultHeight;
  }
  // Negative sizes become 0, so the rectangle is not inverted.
  window->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
  window->restoreRect = window->rect;
  return window;
}

// Call under TableMutex, since it walks the table. A window is added before its own descendants,
// and DestroyWindow depends on that order.
void CollectDescendants(uint32_t handle, std::vector<uint32_t>* out) {
  for (auto& [child, window] : Windows()) {
    if (window->parent == handle && (window->style & WS_CHILD)) {
      out->push_back(child);
      CollectDescendants(child, out);
    }
  }
}

// Takes the window out in three steps: first the table, so lookups stop finding it, then its
// queue, then its pixels. The local pointer keeps the object alive after the table has let go of
// it.
void ForgetWindow(uint32_t handle) {
  WindowPtr window;
  {
    std::lock_guard lock(TableMutex());
    auto found = Windows().find(handle);
    if (found == Windows().end()) return;
    window = found->second;
    Windows().erase(found);
  }
  {
    std::lock_guard lock(window->queue->mutex);
    auto& timers = window->queue->timers;
    // Timers and posted messages for the handle go too, or the queue would still hold work for a
    // window that no longer exists.
    std::erase_if(timers, [&](const Timer& t) { return Value(t.hwnd) == handle; });
    auto& posted = window->queue->posted;
    std::erase_if(posted, [&](const MSG& m) { return Value(m.hwnd) == handle; });
  }
  // Waits for a thread that is drawing into the window, and stays held while the back end drops
  // it. The lock's table entry goes when the guard leaves scope, after that call.
  PixelBufferGuard drawing(handle, true);
  Display().WindowDestroyed(ToHwnd(handle));
}

}  // namespace
}  // namespace vexwin32

using namespace vexwin32;

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  auto cls = FindClass(className);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  const uint32_t parentValue = Value(parent);
  if ((style & WS_CHILD) && !parent) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }
  // HWND_MESSAGE is a marker and not a window, so it is exempt from the existence check.
  if (parent && parent != HWND_MESSAGE && !WindowExists(parentValue)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto window = MakeWindow(cls, exStyle, windowName, style, x, y, width, height, parentValue, menu, instance);
  const HWND hwnd = ToHwnd(window->handle);
  WindowState state;
  {
    std::lock_guard lock(TableMutex());
    // Entered before the first message, because the window is looked up by its handle. The state
    // is copied under the lock, as StateOf requires, and passed on after the lock is released.
    Windows()[window->handle] = window;
    state = StateOf(*window);
  }
  Display().WindowCreated(hwnd, state);
  // The structure lists height before width and y before x, the reverse of this function's
  // parameters.
  CREATESTRUCTW create{param,
                       instance,
                       menu,
                       window->parent ? ToHwnd(window->parent) : ToHwnd(window->owner),
                       window->rect.bottom - window->rect.top,
                       window->rect.right - window->rect.left,
                       static_cast<int>(window->rect.top),
                       static_cast<int>(window->rect.left),
                       static_cast<LONG>(style),
                       windowName,
                       cls->name.c_str(),
                       exStyle};
  const LPARAM createParam = reinterpret_cast<LPARAM>(&create);
  // The procedure can refuse the window with 0 from WM_NCCREATE, in which case WM_CREATE is not
  // sent, or with -1 from WM_CREATE. The error is set after DestroyWindow so that the teardown
  // cannot overwrite it.
  if (!CallWindowProcedure(hwnd, WM_NCCREATE, 0, createParam) ||
      CallWindowProcedure(hwnd, WM_CREATE, 0, createParam) == -1) {
    DestroyWindow(hwnd);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The procedure may have destroyed its own window during WM_CREATE.
  if (!IsWindow(hwnd)) return nullptr;
  // Read again from the window, not from the arguments: defaults have been resolved, and the
  // procedure may have resized it meanwhile.
  const int w = window->rect.right - window->rect.left, h = window->rect.bottom - window->rect.top;
  CallWindowProcedure(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w, h));
  CallWindowProcedure(hwnd, WM_MOVE, 0, MAKELPARAM(window->rect.left, window->rect.top));
  if (style & WS_VISIBLE) {
    CallWindowProcedure(hwnd, WM_SHOWWINDOW, TRUE, 0);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  // The back end got its first state before the procedure ran; this passes on what the handlers
  // changed since.
  NotifyDisplayChanged(window->handle);
  SetLastError(ERROR_SUCCESS);
  return hwnd;
}

// Tears down a window with its descendants and the windows it owns, and works only on the thread
// that created it. Owned windows go first, then focus and capture are given up, and the tree gets
// its last messages and is forgotten.
BOOL DestroyWindow(HWND hwnd) {
  auto window = FindLocalWindow(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (window->threadId != CurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::vector<uint32_t> owned;
  std::vector<uint32_t> tree{window->handle};
  {
    std::lock_guard lock(TableMutex());
    // A handler may call DestroyWindow again for the same window; the second call returns here, so
    // the messages are not sent twice.
    if (window->destroying) return TRUE;
    window->destroying = true;
    window->style &= ~WS_VISIBLE;
    for (auto& [handle, other] : Windows()) {
      // Handles are collected first and destroyed after the loop, because each DestroyWindow
      // erases from the table being walked.
      if (other->owner == window->handle && !other->destroying) owned.push_back(handle);
    }
    CollectDescendants(window->handle, &tree);
    // Starts at 1, as entry 0 is the window itself, marked above. Marking the descendants makes a
    // DestroyWindow on one of them from a handler return at once, leaving its teardown to this
    // call.
    for (size_t i = 1; i < tree.size(); ++i) Windows()[tree[i]]->destroying = true;
  }
  for (uint32_t handle : owned) DestroyWindow(ToHwnd(handle));
  // Done while the tree is still in the table, so that WM_KILLFOCUS and WM_CAPTURECHANGED have a
  // window to go to.
  if (GetFocus() == hwnd || IsChild(hwnd, GetFocus())) SetFocus(nullptr);
  if (GetCapture() == hwnd) ReleaseCapture();
  // WM_DESTROY runs from the top down while the whole tree still exists, then WM_NCDESTROY from
  // the bottom up. For A containing B containing C, that is A, B, C and then C, B, A. Each window
  // is forgotten right after its WM_NCDESTROY, so parents outlast their children.
  for (uint32_t handle : tree) CallWindowProcedure(ToHwnd(handle), WM_DESTROY, 0, 0);
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    CallWindowProcedure(ToHwnd(*it), WM_NCDESTROY, 0, 0);
    ForgetWindow(*it);
  }
  return TRUE;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  auto window = FindLocalWindow(hwnd);
  if (!window) {
    RemoteWindowInfo info;
    // For another process's window just the two styles and the owner can be read; other indexes
    // fail as for an invalid handle.
    if (IsForeignHandle(Value(hwnd)) && RemoteInfo(Value(hwnd), &info)) {
      if (index == GWL_STYLE) return static_cast<LONG>(info.style);
      if (index == GWL_EXSTYLE) return static_cast<LONG>(info.exStyle);
      if (index == GWLP_HWNDPARENT) return info.owner;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::lock_guard lock(TableMutex());
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(window->instance);
    // Despite the index's name this is the owner; the parent of a child window comes from
    // GetParent.
    case GWLP_HWNDPARENT: return window->owner;
    case GWLP_ID: return window->id;
    case GWL_STYLE: return static_cast<LONG>(window->style);
    case GWL_EXSTYLE: return static_cast<LONG>(window->exStyle);
    case GWLP_USERDATA: return window->userData;
    default: break;
  }
  // The whole value must fit in the extra bytes: with 16 of them and an 8-byte LONG_PTR, offsets 0
  // to 8 pass and 9 fails.
  if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= window->extra.size()) {
    LONG_PTR value;
    // Copied bytewise because the offset need not be aligned.
    memcpy(&value, window->extra.data() + index, sizeof(value));
    return value;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  auto window = FindLocalWindow(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LONG_PTR previous = 0;
  bool visibilityChanged = false;
  {
    std::lock_guard lock(TableMutex());
    switch (index) {
      case GWLP_WNDPROC:
        previous = reinterpret_cast<LONG_PTR>(window->proc);
        window->proc = reinterpret_cast<WNDPROC>(value);
        break;
      case GWLP_HINSTANCE:
        previous = reinterpret_cast<LONG_PTR>(window->instance);
        window->instance = reinterpret_cast<HINSTANCE>(value);
        break;
      case GWLP_HWNDPARENT:
        previous = window->owner;
        window->owner = static_cast<uint32_t>(value);
        break;
      case GWLP_ID:
        previous = window->id;
        window->id = value;
        break;
      case GWL_STYLE:
        previous = static_cast<LONG>(window->style);
        visibilityChanged = ((window->style ^ static_cast<DWORD>(value)) & WS_VISIBLE) != 0;
        window->style = static_cast<DWORD>(value);
        // An update recorded while the window was hidden is listed again once the style makes it
        // visible, so its paint is not lost.
        if (window->hasUpdate && (window->style & WS_VISIBLE)) WindowsWithUpdates().insert(window->handle);
        break;
      case GWL_EXSTYLE:
        previous = static_cast<LONG>(window->exStyle);
        window->exStyle = static_cast<DWORD>(value);
        break;
      case GWLP_USERDATA:
        previous = window->userData;
        window->userData = value;
        break;
      default:
        if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= window->extra.size()) {
          memcpy(&previous, window->extra.data() + index, sizeof(previous));
          memcpy(window->extra.data() + index, &value, sizeof(value));
          break;
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
  }
  // Styles are part of what the back end is told about. The call comes after the lock's scope has
  // ended.
  if (visibilityChanged || index == GWL_STYLE || index == GWL_EXSTYLE) NotifyDisplayChanged(window->handle);
  // A previous value of 0 is valid, so the cleared error is what tells success from failure.
  SetLastError(ERROR_SUCCESS);
  return previous;
}

// Cuts the value to a LONG, so on a 64-bit build a pointer such as GWLP_WNDPROC needs the LongPtr
// form.
LONG GetWindowLongW(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrW(hwnd, index)); }

LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, value));
}

BOOL IsWindow(HWND hwnd) {
  if (!hwnd) return FALSE;
  if (Value(hwnd) == kDesktopHandle) return TRUE;
  return WindowExists(Value(hwnd));
}

HWND GetParent(HWND hwnd) {
  auto window = FindLocalWindow(hwnd);
  if (window) {
    std::lock_guard lock(TableMutex());
    // The WS_CHILD style decides between parent and owner, so changing that style also changes the
    // answer.
    return ToHwnd((window->style & WS_CHILD) ? window->parent : window->owner);
  }
  RemoteWindowInfo info;
  if (IsForeignHandle(Value(hwnd)) && RemoteInfo(Value(hwnd), &info)) {
    return ToHwnd((info.style & WS_CHILD) ? info.parent : info.owner);
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}

HWND SetParent(HWND hwnd, HWND newParent) {
  auto window = FindLocalWindow(hwnd);
  if (!window) {
    uint32_t old = 0;
    if (IsForeignHandle(Value(hwnd)) && RemoteSetParent(Value(hwnd), Value(newParent), &old)) return ToHwnd(old);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (newParent && newParent != HWND_MESSAGE && !IsWindow(newParent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  uint32_t old;
  {
    std::lock_guard lock(TableMutex());
    // A window without a parent reports the desktop as its old one, so success does not look like
    // the null of a failure.
    old = window->parent ? window->parent : kDesktopHandle;
    window->messageOnly = newParent == HWND_MESSAGE;
    // Null, the desktop and HWND_MESSAGE are all stored as 0. The style is left alone: GetParent
    // and IsChild follow this link only while WS_CHILD is set, so a caller turning a top-level
    // window into a child must set that bit as well.
    window->parent = window->messageOnly || Value(newParent) == kDesktopHandle ? 0 : Value(newParent);
  }
  NotifyDisplayChanged(window->handle);
  return ToHwnd(old);
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  if (!IsWindow(hwnd)) return nullptr;
  if (flags == GA_PARENT) {
    auto window = FindLocalWindow(hwnd);
    if (!window) return GetParent(hwnd);
    std::lock_guard lock(TableMutex());
    // Unlike GetParent this ignores the owner: a top-level window answers with the desktop.
    return ToHwnd((window->style & WS_CHILD) && window->parent ? window->parent : kDesktopHandle);
  }
  uint32_t root = TopLevelOf(Value(hwnd));
  if (flags == GA_ROOTOWNER) {
    // From the top-level window the climb goes on along owners, and stops at a window without one
    // or one that is not in this process. The bound covers owner loops, which GWLP_HWNDPARENT can
    // create.
    for (int depth = 0; depth < 64; ++depth) {
      auto window = FindLocalWindow(ToHwnd(root));
      if (!window || !window->owner) break;
      root = window->owner;
    }
  }
  return ToHwnd(root);
}

HWND GetWindow(HWND hwnd, UINT relation) {
  auto window = FindLocalWindow(hwnd);
  if (!window) {
    RemoteWindowInfo info;
    if (relation == GW_OWNER && IsForeignHandle(Value(hwnd)) && RemoteInfo(Value(hwnd), &info)) {
      return ToHwnd(info.owner);
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  std::lock_guard lock(TableMutex());
  if (relation == GW_OWNER) return ToHwnd(window->owner);
  std::vector<uint32_t> siblings;
  // GW_CHILD lists the window's own children; the other relations list its siblings. For a
  // top-level window these are the other top-level windows of the process, leaving out
  // message-only ones.
  const uint32_t parentOfList = relation == GW_CHILD ? window->handle : window->parent;
  const bool childList = relation == GW_CHILD || (window->style & WS_CHILD);
  // First, next and last follow the order of this walk through the table, not a stacking order.
  for (auto& [handle, other] : Windows()) {
    const bool isChild = (other->style & WS_CHILD) != 0;
    if (childList ? (isChild && other->parent == parentOfList) : (!isChild && !other->messageOnly)) {
      siblings.push_back(handle);
    }
  }
  if (siblings.empty()) return nullptr;
  // The window can be absent from the list, as with GW_CHILD or a message-only window; hence the
  // end tests before the iterators are moved below.
  auto self = std::find(siblings.begin(), siblings.end(), window->handle);
  switch (relation) {
    case GW_CHILD:
    case GW_HWNDFIRST: return ToHwnd(siblings.front());
    case GW_HWNDLAST: return ToHwnd(siblings.back());
    case GW_HWNDNEXT: return self != siblings.end() && self + 1 != siblings.end() ? ToHwnd(*(self + 1)) : nullptr;
    case GW_HWNDPREV: return self != siblings.end() && self != siblings.begin() ? ToHwnd(*(self - 1)) : nullptr;
    default: return nullptr;
  }
}

// Climbs from `hwnd` until it meets `parent`, so indirect children count, but a window is not its
// own child. A window without WS_CHILD ends the climb, and owned windows are therefore not
// children.
BOOL IsChild(HWND parent, HWND hwnd) {
  if (!parent || !hwnd) return FALSE;
  std::lock_guard lock(TableMutex());
  uint32_t current = Value(hwnd);
  for (int depth = 0; depth < 64; ++depth) {
    auto found = Windows().find(current);
    if (found == Windows().end() || !(found->second->style & WS_CHILD)) return FALSE;
    current = found->second->parent;
    if (current == Value(parent)) return TRUE;
  }
  return FALSE;
}

HWND GetDesktopWindow(void) { return ToHwnd(kDesktopHandle); }

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  if (auto window = FindLocalWindow(hwnd)) {
    if (processId) *processId = GetCurrentProcessId();
    return window->threadId;
  }
  RemoteWindowInfo info;
  if (IsForeignHandle(Value(hwnd)) && RemoteInfo(Value(hwnd), &info)) {
    if (processId) *processId = info.processId;
    return info.threadId;
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  // On failure the process id is written as 0, so the caller does not read a leftover value.
  if (processId) *processId = 0;
  return 0;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int capacity) {
  std::wstring name;
  if (auto window = FindLocalWindow(hwnd)) {
    name = window->cls->name;
  } else if (RemoteWindowInfo info; IsForeignHandle(Value(hwnd)) && RemoteInfo(Value(hwnd), &info)) {
    name = info.className;
  } else {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!buffer || capacity <= 0) return 0;
  // The capacity includes the terminating zero: with 5, the name "Button" is cut to "Butt" and 4
  // is returned.
  const size_t count = std::min(name.size(), static_cast<size_t>(capacity - 1));
  wmemcpy(buffer, name.data(), count);
  buffer[count] = 0;
  return static_cast<int>(count);
}
