#include "vexor/win32x11/x11_backend.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/shape.h>
#include <X11/extensions/Xrandr.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "vexor/base/debug_output.h"
#include "vexor/base/text.h"
#include "vexor/win32/headless.h"
#include "vexor/win32/windows.h"
#include "x11_input.h"

namespace vexwin32x11 {

namespace {

using vexwin32::MonitorDesc;
using vexwin32::WindowState;

uint32_t Value(HWND hwnd) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd)); }

// No pointer or key input reaches a disabled window or a child inside one
// (the owner of a modal dialog, the main window a dialog holds disabled).
// A parent of another process does not count.
bool TakesInput(HWND hwnd) {
  for (HWND window = hwnd; window && IsWindow(window);) {
    if (!IsWindowEnabled(window)) return false;
    if ((GetWindowLongW(window, GWL_STYLE) & WS_CHILD) == 0) break;
    window = GetParent(window);
  }
  return true;
}
// A shown window that `owner` owns (a modal dialog over it); null if none.
HWND X11ShownOwnedWindow(HWND owner) {
  struct Search {
    HWND owner;
    HWND found;
  } search{owner, nullptr};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        if (GetWindow(window, GW_OWNER) != s->owner || !IsWindowVisible(window)) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Keys go where the pointer is (there is no window manager to move the
// focus), except over a window that takes no input, the owner of a modal
// dialog: then the dialog over it gets them (or the one over that), as on
// a desktop the dialog holds the keyboard.
HWND X11KeyTarget(HWND under) {
  if (TakesInput(under)) return under;
  HWND target = under;
  while (target && (GetWindowLongW(target, GWL_STYLE) & WS_CHILD) && GetParent(target)) target = GetParent(target);
  for (int depth = 0; depth < 8 && !TakesInput(target); ++depth) {
    const HWND owned = X11ShownOwnedWindow(target);
    if (!owned) return under;
    target = owned;
  }
  return TakesInput(target) ? target : under;
}
HWND Handle(uint32_t value) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(value)); }

// X errors (a window another process destroyed, a refused shared-memory
// attach) must not end the program, as the default handler would.
int g_lastError = 0;
int RecordError(::Display*, XErrorEvent* error) {
  g_lastError = error->error_code;
  return 0;
}

// The X library's own handler of a lost connection runs exit(), whose
// destructors drop the thread's windows through this back end and wait for
// its lock, which the thread that found the connection lost may hold: the
// program would never end. It ends here at once, its message first.
int EndOnLostServer(::Display*) {
  static constexpr char kLost[] = "x11: the connection to the X server is lost\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kLost, sizeof kLost - 1);
  std::_Exit(1);
}

// A window's rows are a whole number of cache lines long, so in the shared
// segment (which starts on a page) every row starts on a line: a picture
// drawn into them streams whole lines past the cache from each row's first
// pixel, whatever the window's width, where a row starting inside a line
// was drawn in part plainly, or staged and copied.
constexpr int kRowAlignPixels = 64 / 4;
int RowPixels(int width) { return (width + kRowAlignPixels - 1) / kRowAlignPixels * kRowAlignPixels; }

struct Surface {
  Window xid = 0;
  uint32_t parent = 0;
  int width = 0;
  int height = 0;
  int stride = 0;  // pixels from one row to the next
  bool mapped = false;
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  bool shared = false;
  // The same shared pixels as an image of the presenting connection.
  XImage* presentImage = nullptr;
  XShmSegmentInfo presentShm{};
  // The presenting connection's request that last put the pixels; until
  // the server has done it they must not be drawn again.
  unsigned long putSerial = 0;
  std::vector<uint32_t> pixels;  // when not shared
  bool colourKeyed = false;
  uint32_t colourKey = 0;  // 0xRRGGBB
  bool shaped = false;     // a shape mask is set on the X window
  // The first request of our last own geometry change: a ConfigureNotify
  // older than it tells of a geometry that change replaces.
  unsigned long configuredSerial = 0;
  bool framed = false;  // a window manager put it into a frame of its own
  bool named = false;   // title and class are set on the X window
  std::string title;
  uint32_t owner = 0;             // a top-level window's owner, kept below it
  bool toolWindow = false;        // a pop-up of its owner (a drop-down, a menu), not managed
  Window transientFor = 0;        // the owner's X window named in WM_TRANSIENT_FOR
  // A top-level window's: the window in it (itself or a child) that last
  // took the keyboard, clicked or given the focus; its keys go there.
  uint32_t keyWindow = 0;

  uint32_t* Data() { return shared ? reinterpret_cast<uint32_t*>(shm.shmaddr) : pixels.data(); }
};

struct Posted {
  HWND hwnd;
  UINT msg;
  int x;
  int y;
  WPARAM wParam;
  std::wstring text;
  // Where the pointer is on the screen, for input and leave events.
  bool hasRoot = false;
  POINT root{};
  // A button event the window did not get (one sent to an owned window
  // that is gone): x and y are taken from root, in the window's client
  // area.
  bool atRoot = false;
  // A geometry that came from outside (WM_SIZE stands for it): x, y and
  // this size; wParam is 1 when x and y are screen coordinates.
  SIZE size{};
};

// A top-level window's geometry changed from outside (a window manager, a
// resize by another client): the window table follows, so the window lays
// itself out for its new size.
void FollowOutsideGeometry(const Posted& p) {
  RECT now{};
  if (!GetWindowRect(p.hwnd, &now)) return;
  const bool moved = p.wParam != 0 && (now.left != p.x || now.top != p.y);
  const bool resized = now.right - now.left != p.size.cx || now.bottom - now.top != p.size.cy;
  if (!moved && !resized) return;
  SetWindowPos(p.hwnd, nullptr, p.x, p.y, p.size.cx, p.size.cy,
               SWP_NOZORDER | SWP_NOACTIVATE | (moved ? 0u : static_cast<UINT>(SWP_NOMOVE)));
}

// The program's name for the class hint: "vexor" names its instance,
// "Vexor" its class.
std::pair<std::string, std::string> ProgramClassHint() {
  std::string name = program_invocation_short_name ? program_invocation_short_name : "";
  if (name.empty()) name = "vexor";
  std::string cls = name;
  cls[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(cls[0])));
  return {name, cls};
}

// Any request that waits for a reply (a sync after presenting, a geometry
// or monitor query), on whatever thread, reads the events that came before
// the reply into the connection's queue; the descriptor the waiting threads
// poll then stays quiet. Declared before a method's lock, this wakes them
// after the lock is released, so they take the events in.
struct WakeForQueuedEvents {
  ::Display* dpy;
  ~WakeForQueuedEvents() {
    if (XEventsQueued(dpy, QueuedAlready) > 0) vexwin32::WakeMessageLoops();
  }
};

class X11Backend;
X11Backend* g_backend = nullptr;
std::mutex g_backendMutex;

class X11Backend final : public vexwin32::IDisplayBackend {
 public:
  // `presenter`, a second connection to the same server, or null: shared
  // pictures go out through it (see Present).
  X11Backend(::Display* display, ::Display* presenter) : dpy_(display), presenter_(presenter) {
    screen_ = DefaultScreen(dpy_);
    if (presenter_) {
      presentGc_ = DefaultGC(presenter_, DefaultScreen(presenter_));
      completionEvent_ = XShmGetEventBase(presenter_) + ShmCompletion;
    }
    root_ = RootWindow(dpy_, screen_);
    visual_ = DefaultVisual(dpy_, screen_);
    depth_ = DefaultDepth(dpy_, screen_);
    hwndAtom_ = XInternAtom(dpy_, "_VEXOR_HWND", False);
    netNameAtom_ = XInternAtom(dpy_, "_NET_WM_NAME", False);
    utf8Atom_ = XInternAtom(dpy_, "UTF8_STRING", False);
    activeAtom_ = XInternAtom(dpy_, "_NET_ACTIVE_WINDOW", False);
    int major = 0, minor = 0;
    Bool pixmaps = False;
    shmAvailable_ = XShmQueryVersion(dpy_, &major, &minor, &pixmaps) == True;
    // A window raised from outside (a window manager on a click, another
    // program) may cover the windows it owns: the restacks of the screen's
    // top-level windows tell of it.
    XSelectInput(dpy_, root_, SubstructureNotifyMask);
  }

  ~X11Backend() override {
    {
      std::lock_guard lock(g_backendMutex);
      if (g_backend == this) g_backend = nullptr;
    }
    std::lock_guard lock(mutex_);
    for (auto& [handle, surface] : surfaces_) Release(surface);
    if (presenter_) XCloseDisplay(presenter_);
    XCloseDisplay(dpy_);
  }

  const char* Name() const override { return "x11"; }

  void WindowCreated(HWND hwnd, const WindowState& state) override {
    const WakeForQueuedEvents wake{dpy_};
    std::lock_guard lock(mutex_);
    Surface& surface = surfaces_[Value(hwnd)];
    const Window parent = ParentOf(state.parent);
    const POINT at = PlaceInParent(state, parent);
    const int x = at.x, y = at.y;
    XSetWindowAttributes attributes{};
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                            KeyReleaseMask | LeaveWindowMask | StructureNotifyMask;
    attributes.override_redirect = (state.exStyle & WS_EX_TOOLWINDOW) ? True : False;
    attributes.background_pixmap = None;
    surface.xid = XCreateWindow(dpy_, parent, x, y, static_cast<unsigned>(std::max(state.clientWidth, 1)),
                                static_cast<unsigned>(std::max(state.clientHeight, 1)), 0, CopyFromParent,
                                InputOutput, CopyFromParent, CWEventMask | CWOverrideRedirect | CWBackPixmap,
                                &attributes);
    surface.parent = state.parent;
    surface.toolWindow = (state.exStyle & WS_EX_TOOLWINDOW) != 0;
    const unsigned long value = Value(hwnd);
    XChangeProperty(dpy_, surface.xid, hwndAtom_, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    byX_[surface.xid] = Value(hwnd);
    // A transparent window (an overlay drawn over another) takes no pointer
    // input: every press and move goes to what lies below it.
    if (state.exStyle & WS_EX_TRANSPARENT) XShapeCombineRectangles(dpy_, surface.xid, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    Resize(surface, state.clientWidth, state.clientHeight);
    TakeColourKey(surface, state);
    Name(surface, state);
    TakeOwner(surface, state);
    Map(surface, state.visible);
    KeepOwnedAbove();
    FlushWindowChanges();
  }

  void WindowChanged(HWND hwnd, const WindowState& state) override {
    const WakeForQueuedEvents wake{dpy_};
    std::lock_guard lock(mutex_);
    auto found = surfaces_.find(Value(hwnd));
    if (found == surfaces_.end()) return;
    Surface& surface = found->second;
    const Window parent = ParentOf(state.parent);
    const POINT at = PlaceInParent(state, parent);
    const int x = at.x, y = at.y;
    if (state.parent != surface.parent) {
      XReparentWindow(dpy_, surface.xid, parent, x, y);
      surface.parent = state.parent;
    }
    surface.configuredSerial = NextRequest(dpy_);
    XMoveResizeWindow(dpy_, surface.xid, x, y, static_cast<unsigned>(std::max(state.clientWidth, 1)),
                      static_cast<unsigned>(std::max(state.clientHeight, 1)));
    Resize(surface, state.clientWidth, state.clientHeight);
    TakeColourKey(surface, state);
    Name(surface, state);
    TakeOwner(surface, state);
    const bool shown = Map(surface, state.visible);
    if (shown) KeepOwnedAbove();
    if (!state.visible) HandBackKeyboard(surface);
    FlushWindowChanges();
  }

  void WindowDestroyed(HWND hwnd) override {
    const WakeForQueuedEvents wake{dpy_};
    std::lock_guard lock(mutex_);
    auto found = surfaces_.find(Value(hwnd));
    if (found == surfaces_.end()) return;
    byX_.erase(found->second.xid);
    if (found->second.owner && found->second.toolWindow) KeepOwnerOfGone(found->second.xid, found->second.owner);
    HandBackKeyboard(found->second);
    Release(found->second);
    XDestroyWindow(dpy_, found->second.xid);
    FlushWindowChanges();
    surfaces_.erase(found);
  }

  bool Pixels(HWND hwnd, VexPixelBuffer* out) override {
    WaitUntilPutDone(hwnd);
    std::lock_guard lock(mutex_);
    auto found = surfaces_.find(Value(hwnd));
    if (found == surfaces_.end()) return false;
    Surface& s = found->second;
    *out = {s.width > 0 && s.height > 0 ? s.Data() : nullptr, s.width, s.height, s.stride * 4};
    return true;
  }

  void Present(HWND hwnd, const RECT* dirty) override {
    std::lock_guard lock(mutex_);
    auto found = surfaces_.find(Value(hwnd));
    if (found == surfaces_.end() || !found->second.image || !found->second.mapped) return;
    Surface& s = found->second;
    RECT rc{0, 0, s.width, s.height};
    if (dirty) {
      rc = RECT{std::max<LONG>(0, dirty->left), std::max<LONG>(0, dirty->top), std::min<LONG>(s.width, dirty->right),
                std::min<LONG>(s.height, dirty->bottom)};
    }
    if (rc.right <= rc.left || rc.bottom <= rc.top) return;
    if (s.presentImage && !s.colourKeyed) {
      PresentApart(s, rc);
      return;
    }
    const WakeForQueuedEvents wake{dpy_};
    GC gc = DefaultGC(dpy_, screen_);
    const unsigned w = static_cast<unsigned>(rc.right - rc.left), h = static_cast<unsigned>(rc.bottom - rc.top);
    if (s.colourKeyed) ShapeByColourKey(s);
    if (s.shared) {
      XShmPutImage(dpy_, s.xid, gc, s.image, rc.left, rc.top, rc.left, rc.top, w, h, False);
      XSync(dpy_, False);  // the buffer may be drawn again only once the server read it
    } else {
      XPutImage(dpy_, s.xid, gc, s.image, rc.left, rc.top, rc.left, rc.top, w, h);
      XFlush(dpy_);
    }
  }

  std::vector<MonitorDesc> Monitors() override {
    const WakeForQueuedEvents wake{dpy_};
    std::lock_guard lock(mutex_);
    std::vector<MonitorDesc> monitors;
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(dpy_, root_, True, &count);
    for (int i = 0; i < count; ++i) {
      MonitorDesc m;
      m.area = RECT{info[i].x, info[i].y, info[i].x + info[i].width, info[i].y + info[i].height};
      m.work = m.area;
      m.primary = info[i].primary != 0;
      monitors.push_back(m);
    }
    if (info) XRRFreeMonitors(info);
    if (monitors.empty()) {
      MonitorDesc m;
      m.area = m.work = RECT{0, 0, DisplayWidth(dpy_, screen_), DisplayHeight(dpy_, screen_)};
      m.primary = true;
      monitors.push_back(m);
    }
    std::stable_partition(monitors.begin(), monitors.end(), [](const MonitorDesc& m) { return m.primary; });
    for (size_t i = 0; i < monitors.size(); ++i) {
      monitors[i].primary = i == 0;
      monitors[i].deviceName = L"\\\\.\\DISPLAY" + std::to_wstring(i + 1);
    }
    return monitors;
  }

  // Raised on the server, and asked of a window manager, which stacks the
  // frames it put the top-level windows in (source 1: an application).
  void WindowRaised(HWND hwnd) override {
    const WakeForQueuedEvents wake{dpy_};
    std::lock_guard lock(mutex_);
    auto found = surfaces_.find(Value(hwnd));
    if (found == surfaces_.end() || found->second.parent != 0) return;
    XRaiseWindow(dpy_, found->second.xid);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = found->second.xid;
    request.xclient.message_type = activeAtom_;
    request.xclient.format = 32;
    request.xclient.data.l[0] = 1;
    request.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    KeepOwnedAbove();
    FlushWindowChanges();
  }

  int EventDescriptor() override { return ConnectionNumber(dpy_); }

  void DispatchNativeEvents() override {
    const WakeForQueuedEvents wake{dpy_};
    std::vector<Posted> posted;
    {
      std::lock_guard lock(mutex_);
      restackSeen_ = false;
      while (XPending(dpy_) > 0) {
        XEvent event;
        XNextEvent(dpy_, &event);
        Translate(event, &posted);
      }
      if (restackSeen_) {
        KeepOwnedAbove();
        FlushWindowChanges();
      }
    }
    namespace hl = vexwin32::headless;
    for (const Posted& p : posted) {
      const bool key = p.msg == WM_KEYDOWN || p.msg == WM_KEYUP || p.msg == WM_CHAR;
      const HWND target = key ? X11KeyTarget(p.hwnd) : p.hwnd;
      // A disabled window takes no input, but is still drawn, told of a
      // leave and resized from outside.
      const bool input = p.msg != WM_PAINT && p.msg != WM_MOUSELEAVE && p.msg != WM_SIZE;
      if (input && !TakesInput(target)) continue;
      if (p.msg == WM_PAINT) {
        InvalidateRect(p.hwnd, nullptr, FALSE);
      } else if (p.msg == WM_SIZE) {
        FollowOutsideGeometry(p);
      } else if (p.msg == WM_KEYDOWN || p.msg == WM_KEYUP) {
        hl::InjectKey(target, static_cast<UINT>(p.wParam), p.msg == WM_KEYDOWN);
      } else if (p.msg == WM_CHAR) {
        hl::InjectText(target, p.text);
      } else if (p.msg == WM_MOUSELEAVE) {
        // The window asks where the pointer went (over a tool window of its
        // own, or away): the cursor is where the server says.
        SetCursorPos(p.root.x, p.root.y);
        PostMessageW(p.hwnd, WM_MOUSELEAVE, 0, 0);
      } else {
        POINT at{p.x, p.y};
        if (p.atRoot) {
          at = p.root;
          ScreenToClient(p.hwnd, &at);
        }
        hl::InjectMouse(p.hwnd, p.msg, at.x, at.y, p.wParam);
        // The window's place in the table may have changed since the server
        // placed the event (a window dragged by its border moves under the
        // pointer): the cursor takes the server's screen position.
        if (p.hasRoot) SetCursorPos(p.root.x, p.root.y);
      }
    }
  }

  unsigned long XWindowOf(HWND hwnd) {
    std::lock_guard lock(mutex_);
    auto found = surfaces_.find(Value(hwnd));
    return found == surfaces_.end() ? 0 : found->second.xid;
  }

 private:
  // A picture goes out on the presenting connection, which no message loop
  // waits on: a loop waiting on the window connection's descriptor would
  // wake for every completion another thread's picture brings and find
  // nothing to do. The window connection's requests that changed windows
  // (a move, a resize, a map) and are not yet known to be done are finished
  // first, so the server does not take the picture before them. The server
  // tells when it has read the pixels by an event, which the next drawing
  // into them waits for (see WaitUntilPutDone): the presenting thread does
  // not wait for a round trip of each picture, and by the time the next
  // picture is drawn the event has mostly come already. The picture is
  // sent before the lock is let go, and a surface released meanwhile is
  // detached on the same connection after it, so the server has read it
  // first.
  void PresentApart(Surface& s, const RECT& rc) {
    if (LastKnownRequestProcessed(dpy_) < structureSerial_) {
      const WakeForQueuedEvents wake{dpy_};
      XSync(dpy_, False);
    }
    TakeCompletions();
    XShmPutImage(presenter_, s.xid, presentGc_, s.presentImage, rc.left, rc.top, rc.left, rc.top,
                 static_cast<unsigned>(rc.right - rc.left), static_cast<unsigned>(rc.bottom - rc.top), True);
    // Another thread's request may have come in between: waiting for a
    // later one is safe, for an earlier one would not be.
    s.putSerial = NextRequest(presenter_) - 1;
    XFlush(presenter_);  // on its way before a later change of the window leaves
  }

  // Before a window's pixels are drawn again the server must have read the
  // last picture put from them, or it would show a mix of both. The wait
  // is without the surfaces' lock, which the message loop takes before
  // every wait.
  void WaitUntilPutDone(HWND hwnd) {
    unsigned long serial = 0;
    {
      std::lock_guard lock(mutex_);
      auto found = surfaces_.find(Value(hwnd));
      if (found == surfaces_.end()) return;
      serial = found->second.putSerial;
    }
    if (serial == 0) return;
    TakeCompletions();
    if (LastKnownRequestProcessed(presenter_) < serial) XSync(presenter_, False);
  }

  // Reads, without waiting, what the server has sent on the presenting
  // connection (which tells how far it has got) and drops the completion
  // events: nothing else reads that connection, and they would pile up.
  void TakeCompletions() {
    XEventsQueued(presenter_, QueuedAfterReading);
    XEvent event;
    while (XCheckTypedEvent(presenter_, completionEvent_, &event)) {
    }
  }

  // Sends the requests that made, moved, sized, mapped or stacked windows,
  // noting the last: a picture presented apart waits until the server has
  // done them. The window connection's other requests (the controls' own
  // drawing) need no such wait, and a round trip for them before each
  // cell's picture cost the video threads a wake-up each time the interface
  // had drawn.
  void FlushWindowChanges() {
    structureSerial_ = NextRequest(dpy_) - 1;
    XFlush(dpy_);
  }

  // The X window of a parent handle: ours, or one of another process found
  // by its handle property; the root for none.
  // Where a window goes in its X parent. A child of one of ours keeps the
  // place the window table gives it: its parent may have been moved or
  // maximised in the table before the server has moved it, and a place
  // worked out from the parent's server position then lands off by that
  // move, and stays so until the child changes again.
  POINT PlaceInParent(const WindowState& state, Window parent) {
    if ((state.style & WS_CHILD) && surfaces_.count(state.parent)) return state.inParent;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(dpy_, root_, parent, state.screenRect.left, state.screenRect.top, &x, &y, &child);
    return POINT{x, y};
  }

  Window ParentOf(uint32_t parent) {
    if (!parent) return root_;
    auto local = surfaces_.find(parent);
    if (local != surfaces_.end()) return local->second.xid;
    const Window foreign = FindByHandle(root_, parent, 0);
    return foreign ? foreign : root_;
  }

  Window FindByHandle(Window under, uint32_t handle, int depth) {
    if (depth > 32) return 0;
    Window rootReturn = 0, parentReturn = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy_, under, &rootReturn, &parentReturn, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      if (HandleProperty(children[i]) == handle) found = children[i];
    }
    for (unsigned i = 0; i < count && !found; ++i) found = FindByHandle(children[i], handle, depth + 1);
    if (children) XFree(children);
    return found;
  }

  uint32_t HandleProperty(Window xid) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    uint32_t value = 0;
    if (XGetWindowProperty(dpy_, xid, hwndAtom_, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
            Success &&
        data && format == 32 && items == 1) {
      value = static_cast<uint32_t>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data) XFree(data);
    return value;
  }

  // A window that stops being colour-keyed shows every pixel again.
  void TakeColourKey(Surface& surface, const WindowState& state) {
    surface.colourKeyed = state.colourKeyed;
    surface.colourKey = state.colourKey & 0xFFFFFF;
    if (surface.colourKeyed || !surface.shaped) return;
    XShapeCombineMask(dpy_, surface.xid, ShapeBounding, 0, 0, None, ShapeSet);
    surface.shaped = false;
  }

  // The X window keeps only its pixels of another colour than the key, so
  // what lies below shows through the rest and takes the pointer there.
  void ShapeByColourKey(Surface& s) {
    if (s.width <= 0 || s.height <= 0) return;
    const int rowBytes = (s.width + 7) / 8;
    std::vector<char> bits(static_cast<size_t>(rowBytes) * static_cast<size_t>(s.height), 0);
    const uint32_t* pixels = s.Data();
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) {
        if ((pixels[static_cast<size_t>(y) * s.stride + x] & 0xFFFFFF) == s.colourKey) continue;
        bits[static_cast<size_t>(y) * rowBytes + x / 8] |= static_cast<char>(1 << (x % 8));
      }
    }
    const Pixmap mask = XCreateBitmapFromData(dpy_, s.xid, bits.data(), static_cast<unsigned>(s.width),
                                              static_cast<unsigned>(s.height));
    XShapeCombineMask(dpy_, s.xid, ShapeBounding, 0, 0, mask, ShapeSet);
    XFreePixmap(dpy_, mask);
    s.shaped = true;
  }

  // A top-level window carries its text as its title and the program's
  // class hint, so a window manager and a task bar can name it.
  void Name(Surface& surface, const WindowState& state) {
    if (state.parent != 0) return;
    std::string title = vexbase::WideToUtf8(state.title);
    if (surface.named && title == surface.title) return;
    char* list[] = {title.data()};
    XTextProperty text{};
    if (Xutf8TextListToTextProperty(dpy_, list, 1, XUTF8StringStyle, &text) >= Success) {
      XSetWMName(dpy_, surface.xid, &text);
      XSetWMIconName(dpy_, surface.xid, &text);
      if (text.value) XFree(text.value);
    }
    XChangeProperty(dpy_, surface.xid, netNameAtom_, utf8Atom_, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    if (!surface.named) {
      auto [name, cls] = ProgramClassHint();
      XClassHint hint{name.data(), cls.data()};
      XSetClassHint(dpy_, surface.xid, &hint);
    }
    surface.title = std::move(title);
    surface.named = true;
  }

  // An outside change of a top-level window's geometry, once our own last
  // change is behind it. Without a frame (or in a window manager's own
  // notice) x and y are screen coordinates; inside a frame only the size
  // is known here.
  void TakeOutsideGeometry(HWND hwnd, const XConfigureEvent& e, std::vector<Posted>* out) {
    auto found = surfaces_.find(Value(hwnd));
    if (found == surfaces_.end()) return;
    const Surface& s = found->second;
    if (s.parent != 0 || e.override_redirect || e.serial < s.configuredSerial) return;
    const bool onScreen = e.send_event || !s.framed;
    Posted p{hwnd, WM_SIZE, e.x, e.y, onScreen ? 1u : 0u, {}};
    p.size = SIZE{e.width, e.height};
    out->push_back(std::move(p));
  }

  void WindowFocused(HWND hwnd) override {
    std::lock_guard lock(mutex_);
    if (Surface* top = TopOf(Value(hwnd))) GiveKeyboard(*top, Value(hwnd));
    XFlush(dpy_);
  }

  // The top-level window of ours a window lies in (itself when it is one,
  // or when its parent belongs to another process).
  const Surface* TopOf(uint32_t handle) const {
    for (int depth = 0; depth < kMaxDepth; ++depth) {
      const auto found = surfaces_.find(handle);
      if (found == surfaces_.end()) return nullptr;
      if (!surfaces_.count(found->second.parent)) return &found->second;
      handle = found->second.parent;
    }
    return nullptr;
  }
  Surface* TopOf(uint32_t handle) { return const_cast<Surface*>(std::as_const(*this).TopOf(handle)); }

  // Whether a window of ours and every parent of ours it lies in are shown.
  bool Shown(uint32_t handle) const {
    if (!surfaces_.count(handle)) return false;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
      const auto found = surfaces_.find(handle);
      if (found == surfaces_.end()) return true;
      if (!found->second.mapped) return false;
      handle = found->second.parent;
    }
    return false;
  }

  // Without a window manager the server sends keys to the window under the
  // pointer; once given the input focus, it sends them to this window (or
  // the child of it under the pointer), wherever the pointer is. A window
  // not yet mapped (a manager holds its map request) takes it when it is.
  // `window` (the top-level window or a child of it; 0 keeps the one it
  // had) takes the keys from then on.
  void GiveKeyboard(Surface& top, uint32_t window) {
    if (window) top.keyWindow = window;
    keyboard_ = top.xid;
    keyboardSerial_ = NextRequest(dpy_);
    if (top.mapped) XSetInputFocus(dpy_, top.xid, RevertToParent, CurrentTime);
  }

  // The server sends the holder's keys to its child under the pointer,
  // but they belong to the window in it that took the keyboard (a field
  // clicked keeps its keys while the pointer rests over a video cell; a
  // cell clicked takes them wherever the pointer is), or to the holder
  // when that window is gone or hidden. A key the server sent before it
  // took the focus change (typed right after the click that gave another
  // window the keyboard, or as a pop-up opened for typing) belongs to the
  // window that holds the keyboard now.
  HWND KeyWindow(const XEvent& event, uint32_t handle) const {
    if (!keyboard_) return Handle(handle);
    const auto holder = byX_.find(keyboard_);
    const Surface* top = TopOf(handle);
    const bool held = top && top->xid == keyboard_;
    if (holder == byX_.end() || (!held && event.xany.serial >= keyboardSerial_)) return Handle(handle);
    const uint32_t taker = surfaces_.at(holder->second).keyWindow;
    return Handle(Shown(taker) ? taker : holder->second);
  }

  // A window that goes while it holds the keyboard gives it to its owner,
  // as a closed dialog or pop-up does on a desktop; without one the server
  // gives it to the root, and keys go where the pointer is again.
  void HandBackKeyboard(const Surface& going) {
    if (going.xid != keyboard_) return;
    keyboard_ = 0;
    Surface* owner = going.owner ? TopOf(going.owner) : nullptr;
    if (owner && owner->mapped) GiveKeyboard(*owner, 0);
  }

  // True when the window was shown now.
  bool Map(Surface& surface, bool visible) {
    if (visible == surface.mapped) return false;
    if (visible) {
      XMapWindow(dpy_, surface.xid);
    } else {
      XUnmapWindow(dpy_, surface.xid);
    }
    surface.mapped = visible;
    return visible;
  }

  // A top-level window owned by one of ours names it as the window it is
  // transient for, so a window manager keeps it above its owner.
  void TakeOwner(Surface& surface, const WindowState& state) {
    surface.owner = state.parent == 0 ? state.owner : 0;
    auto owner = surfaces_.find(surface.owner);
    const Window ownerX = owner != surfaces_.end() ? owner->second.xid : 0;
    if (ownerX == surface.transientFor) return;
    if (ownerX) {
      XSetTransientForHint(dpy_, surface.xid, ownerX);
    } else {
      XDeleteProperty(dpy_, surface.xid, XA_WM_TRANSIENT_FOR);
    }
    surface.transientFor = ownerX;
  }

  // The window on the root that holds `xid`: itself, or the frame a window
  // manager put it in.
  Window OnRoot(Window xid) {
    for (int depth = 0; depth < 8; ++depth) {
      Window rootReturn = 0, parent = 0;
      Window* children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(dpy_, xid, &rootReturn, &parent, &children, &count)) return 0;
      if (children) XFree(children);
      if (parent == root_ || parent == 0) return xid;
      xid = parent;
    }
    return xid;
  }

  // Every shown window stays above its shown owner: one found below it (its
  // owner was shown or raised after it) is raised, and in turn the windows
  // it owns. The screen's stacking order comes from the server.
  void KeepOwnedAbove() {
    const bool anyOwnedShown = std::any_of(surfaces_.begin(), surfaces_.end(), [](const auto& entry) {
      return entry.second.mapped && entry.second.parent == 0 && entry.second.owner != 0;
    });
    if (!anyOwnedShown) return;
    for (int pass = 0; pass < 8; ++pass) {
      Window rootReturn = 0, parent = 0;
      Window* children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(dpy_, root_, &rootReturn, &parent, &children, &count)) return;
      std::map<Window, unsigned> level;  // bottom 0
      for (unsigned i = 0; i < count; ++i) level[children[i]] = i;
      if (children) XFree(children);
      bool raised = false;
      for (auto& [handle, surface] : surfaces_) {
        if (!surface.mapped || surface.parent != 0 || !surface.owner) continue;
        auto owner = surfaces_.find(surface.owner);
        if (owner == surfaces_.end() || !owner->second.mapped) continue;
        const auto ownerLevel = level.find(OnRoot(owner->second.xid));
        const auto ownedLevel = level.find(OnRoot(surface.xid));
        if (ownerLevel == level.end() || ownedLevel == level.end() || ownedLevel->second > ownerLevel->second) continue;
        XRaiseWindow(dpy_, surface.xid);
        raised = true;
      }
      if (!raised) return;
    }
  }

  void Release(Surface& s) {
    if (!s.image) return;
    if (s.presentImage) {
      XShmDetach(presenter_, &s.presentShm);
      XSync(presenter_, False);
      s.presentImage->data = nullptr;
      XDestroyImage(s.presentImage);
      s.presentImage = nullptr;
      s.putSerial = 0;
    }
    if (s.shared) {
      XShmDetach(dpy_, &s.shm);
      XSync(dpy_, False);
      shmdt(s.shm.shmaddr);
    }
    s.image->data = nullptr;  // the pixels are ours
    XDestroyImage(s.image);
    s.image = nullptr;
    s.shared = false;
    s.pixels.clear();
  }

  bool AttachShared(Surface& s, int width, int height) {
    s.image = XShmCreateImage(dpy_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &s.shm,
                              static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!s.image) return false;
    if (s.image->bytes_per_line != width * 4 || s.image->bits_per_pixel != 32) {
      XDestroyImage(s.image);
      s.image = nullptr;
      return false;
    }
    s.shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(width) * static_cast<size_t>(height) * 4, IPC_CREAT | 0600);
    if (s.shm.shmid < 0) {
      XDestroyImage(s.image);
      s.image = nullptr;
      return false;
    }
    s.shm.shmaddr = static_cast<char*>(shmat(s.shm.shmid, nullptr, 0));
    s.shm.readOnly = False;
    g_lastError = 0;
    const bool attached = s.shm.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(dpy_, &s.shm) &&
                          (XSync(dpy_, False), g_lastError == 0);
    if (attached) AttachForPresenting(s, width, height);
    shmctl(s.shm.shmid, IPC_RMID, nullptr);  // goes when both sides detach
    if (!attached) {
      if (s.shm.shmaddr != reinterpret_cast<char*>(-1)) shmdt(s.shm.shmaddr);
      s.image->data = nullptr;
      XDestroyImage(s.image);
      s.image = nullptr;
      shmAvailable_ = false;  // a remote server: plain images from now on
      return false;
    }
    s.image->data = s.shm.shmaddr;
    s.shared = true;
    return true;
  }

  // The surface's shared pixels attached on the presenting connection too
  // (before the segment is marked for removal); without it the surface is
  // presented through the window connection.
  void AttachForPresenting(Surface& s, int width, int height) {
    if (!presenter_) return;
    s.presentShm = XShmSegmentInfo{};
    XImage* image = XShmCreateImage(presenter_, DefaultVisual(presenter_, DefaultScreen(presenter_)),
                                    static_cast<unsigned>(depth_), ZPixmap, nullptr, &s.presentShm,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image) return;
    s.presentShm.shmid = s.shm.shmid;
    s.presentShm.shmaddr = s.shm.shmaddr;
    s.presentShm.readOnly = False;
    g_lastError = 0;
    if (image->bytes_per_line != width * 4 || !XShmAttach(presenter_, &s.presentShm) ||
        (XSync(presenter_, False), g_lastError != 0)) {
      XDestroyImage(image);
      return;
    }
    image->data = s.shm.shmaddr;
    s.presentImage = image;
  }

  void Resize(Surface& s, int width, int height) {
    if (s.image && s.width == width && s.height == height) return;
    Release(s);
    s.width = std::max(width, 0);
    s.height = std::max(height, 0);
    s.stride = RowPixels(s.width);
    if (s.width == 0 || s.height == 0) return;
    // The image is as wide as its rows; only the window's width of it is put.
    if (shmAvailable_ && AttachShared(s, s.stride, s.height)) {
      std::fill_n(s.Data(), static_cast<size_t>(s.stride) * static_cast<size_t>(s.height), 0u);
      return;
    }
    s.pixels.assign(static_cast<size_t>(s.stride) * static_cast<size_t>(s.height), 0);
    s.image = XCreateImage(dpy_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                           reinterpret_cast<char*>(s.pixels.data()), static_cast<unsigned>(s.stride),
                           static_cast<unsigned>(s.height), 32, s.stride * 4);
  }

  void Translate(const XEvent& event, std::vector<Posted>* out) {
    if (event.xany.window == root_) {
      restackSeen_ = restackSeen_ || event.type == ConfigureNotify || event.type == MapNotify;
      return;
    }
    const auto found = byX_.find(event.xany.window);
    if (found == byX_.end()) {
      TranslateInputOfGone(event, out);
      return;
    }
    const HWND hwnd = Handle(found->second);
    switch (event.type) {
      case Expose:
        if (event.xexpose.count == 0) out->push_back({hwnd, WM_PAINT, 0, 0, 0, {}});
        break;
      case MotionNotify: {
        Posted p{hwnd, WM_MOUSEMOVE, event.xmotion.x, event.xmotion.y, detail::KeyStateOf(event.xmotion.state), {}};
        p.hasRoot = true;
        p.root = POINT{event.xmotion.x_root, event.xmotion.y_root};
        out->push_back(std::move(p));
        break;
      }
      case ButtonPress:
      case ButtonRelease:
        if (event.type == ButtonPress) TakeClick(found->second);
        TranslateButton(hwnd, event.xbutton, event.type == ButtonPress, out);
        break;
      case MapNotify:
        if (event.xmap.window == keyboard_) XSetInputFocus(dpy_, keyboard_, RevertToParent, CurrentTime);
        break;
      case KeyPress:
      case KeyRelease:
        TranslateKey(KeyWindow(event, found->second), event.xkey, out);
        break;
      case LeaveNotify: {
        Posted p{hwnd, WM_MOUSELEAVE, 0, 0, 0, {}};
        p.hasRoot = true;
        p.root = POINT{event.xcrossing.x_root, event.xcrossing.y_root};
        out->push_back(std::move(p));
        break;
      }
      case ConfigureNotify:
        TakeOutsideGeometry(hwnd, event.xconfigure, out);
        break;
      case ReparentNotify: {
        auto surface = surfaces_.find(found->second);
        if (surface != surfaces_.end()) surface->second.framed = event.xreparent.parent != root_;
        break;
      }
      default:
        break;
    }
  }

  // A click gives its window the keyboard, as a window manager (for its
  // top-level window) and the window itself would.
  void TakeClick(uint32_t clicked) {
    Surface* top = TopOf(clicked);
    if (!top) return;
    if (top->xid != keyboard_) {
      GiveKeyboard(*top, clicked);
    } else {
      top->keyWindow = clicked;
    }
  }

  void TranslateKey(HWND hwnd, XKeyEvent key, std::vector<Posted>* out) {
    char text[16] = {};
    KeySym symbol = 0;
    const int length = XLookupString(&key, text, sizeof text, &symbol, nullptr);
    const UINT vk = detail::VirtualKeyOf(symbol);
    const bool down = key.type == KeyPress;
    if (vk) out->push_back({hwnd, down ? static_cast<UINT>(WM_KEYDOWN) : static_cast<UINT>(WM_KEYUP), 0, 0, vk, {}});
    if (down && length > 0) {
      std::wstring chars;
      for (int i = 0; i < length; ++i) chars += static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
      out->push_back({hwnd, WM_CHAR, 0, 0, 0, chars});
    } else if (const wchar_t unicode = down ? detail::UnicodeOf(symbol) : 0) {
      out->push_back({hwnd, WM_CHAR, 0, 0, 0, std::wstring(1, unicode)});
    }
  }

  // Keys and clicks go where the pointer is, and the server may have sent
  // some to an owned pop-up that is gone by the time they are read (a
  // drop-down list the typing closed, over the box the user then clicked
  // into and typed in): they are its owner's, a click at its place on the
  // screen, as the owner lies below the pop-up it owned and takes the
  // keyboard back when it goes. (Input for a gone dialog stays dropped: a
  // second click on its OK must not press what lay below it.)
  void KeepOwnerOfGone(Window xid, uint32_t owner) {
    goneOwners_.emplace_back(xid, owner);
    if (goneOwners_.size() > kGoneOwnersKept) goneOwners_.erase(goneOwners_.begin());
  }
  void TranslateInputOfGone(const XEvent& event, std::vector<Posted>* out) {
    const bool key = event.type == KeyPress || event.type == KeyRelease;
    const bool button = event.type == ButtonPress || event.type == ButtonRelease;
    if (!key && !button) return;
    for (const auto& [xid, owner] : goneOwners_) {
      if (xid != event.xany.window || !surfaces_.count(owner)) continue;
      const size_t before = out->size();
      if (key) TranslateKey(Handle(owner), event.xkey, out);
      if (button) TranslateButton(Handle(owner), event.xbutton, event.type == ButtonPress, out);
      for (size_t i = before; button && i < out->size(); ++i) {
        (*out)[i].atRoot = true;
        (*out)[i].hasRoot = true;
        (*out)[i].root = POINT{event.xbutton.x_root, event.xbutton.y_root};
      }
    }
  }

  void TranslateButton(HWND hwnd, const XButtonEvent& b, bool down, std::vector<Posted>* out) {
    WPARAM keys = detail::KeyStateOf(b.state);
    if (b.button == Button4 || b.button == Button5) {
      if (!down) return;
      const int delta = b.button == Button4 ? 120 : -120;
      keys |= static_cast<WPARAM>(static_cast<uint16_t>(static_cast<int16_t>(delta))) << 16;
      out->push_back({hwnd, WM_MOUSEWHEEL, b.x, b.y, keys, {}});
      return;
    }
    UINT msg = 0;
    if (b.button == Button1) {
      keys = down ? (keys | MK_LBUTTON) : (keys & ~static_cast<WPARAM>(MK_LBUTTON));
      const bool doubled = down && b.time - lastPress_ < kDoubleClickMs && lastPressWindow_ == b.window &&
                           std::abs(b.x - lastPressAt_.x) <= kDoubleClickSlop &&
                           std::abs(b.y - lastPressAt_.y) <= kDoubleClickSlop;
      msg = down ? (doubled ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
      if (down) {
        lastPress_ = doubled ? 0 : b.time;
        lastPressWindow_ = b.window;
        lastPressAt_ = POINT{b.x, b.y};
      }
    } else if (b.button == Button3) {
      keys = down ? (keys | MK_RBUTTON) : (keys & ~static_cast<WPARAM>(MK_RBUTTON));
      msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    } else {
      return;
    }
    Posted p{hwnd, msg, b.x, b.y, keys, {}};
    p.hasRoot = true;
    p.root = POINT{b.x_root, b.y_root};
    out->push_back(std::move(p));
  }

  static constexpr Time kDoubleClickMs = 500;
  static constexpr int kDoubleClickSlop = 4;

  std::mutex mutex_;
  ::Display* dpy_;
  ::Display* presenter_ = nullptr;
  GC presentGc_ = nullptr;
  int completionEvent_ = 0;  // the type of the presenting connection's put completions
  int screen_ = 0;
  Window root_ = 0;
  Window keyboard_ = 0;  // the top-level X window given the input focus
  unsigned long keyboardSerial_ = 0;  // the request that gave it
  unsigned long structureSerial_ = 0;  // the last request of FlushWindowChanges
  Visual* visual_ = nullptr;
  int depth_ = 24;
  Atom hwndAtom_ = 0;
  Atom netNameAtom_ = 0;
  Atom utf8Atom_ = 0;
  Atom activeAtom_ = 0;
  bool shmAvailable_ = false;
  bool restackSeen_ = false;  // a top-level window of the screen was restacked or shown
  std::map<uint32_t, Surface> surfaces_;
  std::map<Window, uint32_t> byX_;
  // The owners of the last owned pop-ups destroyed, by their X window.
  static constexpr size_t kGoneOwnersKept = 8;
  static constexpr int kMaxDepth = 64;
  std::vector<std::pair<Window, uint32_t>> goneOwners_;
  Time lastPress_ = 0;
  Window lastPressWindow_ = 0;
  POINT lastPressAt_{};
};

}  // namespace

std::unique_ptr<vexwin32::IDisplayBackend> MakeX11Backend(const std::string& display) {
  static std::once_flag threads;
  std::call_once(threads, [] {
    XInitThreads();
    XSetErrorHandler(RecordError);
    XSetIOErrorHandler(EndOnLostServer);
  });
  ::Display* dpy = XOpenDisplay(display.empty() ? nullptr : display.c_str());
  if (!dpy) {
    vexbase::OutputDebugText("x11: cannot open the display\n");
    return nullptr;
  }
  const int screen = DefaultScreen(dpy);
  if (DefaultDepth(dpy, screen) < 24 || DefaultVisual(dpy, screen)->c_class != TrueColor) {
    vexbase::OutputDebugText("x11: the display has no 24-bit true-colour visual\n");
    XCloseDisplay(dpy);
    return nullptr;
  }
  // Pictures presented through a connection of their own (see Present);
  // without one, through the window connection.
  ::Display* presenter = XOpenDisplay(display.empty() ? nullptr : display.c_str());
  return std::make_unique<X11Backend>(dpy, presenter);
}

bool InstallX11Backend(const std::string& display) {
  std::unique_ptr<vexwin32::IDisplayBackend> backend = MakeX11Backend(display);
  if (!backend) return false;
  {
    std::lock_guard lock(g_backendMutex);
    g_backend = static_cast<X11Backend*>(backend.get());
  }
  vexwin32::SetDisplayBackend(std::move(backend));
  return true;
}

unsigned long XWindowOf(HWND hwnd) {
  std::lock_guard lock(g_backendMutex);
  return g_backend ? g_backend->XWindowOf(hwnd) : 0;
}

}  // namespace vexwin32x11
