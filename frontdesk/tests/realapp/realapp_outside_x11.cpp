// Built apart from the other sources (no unity batch): Xlib's macros would
// break the test headers.
#include "realapp_outside_x11.h"
#include "realapp_x11_handle.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace realapp {

// Gives the tests a second X connection through which they look at and act on the client's windows
// as another program would. Open sets up the connection; until it succeeds, the other calls return
// empty, false or 0. View and Shown both scan the root's children through FindTopLevel and differ
// only in the test they pass, and DescribeWindow turns a window into an OutsideView. The xid in
// that view is what Resize, MoveResize, Raise and TransientFor take. Closing the display in the
// destructor also destroys windows made by Cover.
struct OutsideClient::Connection {
  Display* display = nullptr;
  ~Connection() {
    if (display) XCloseDisplay(display);
  }
};

namespace {

// Reads at most 1024 32-bit units, so text beyond 4096 bytes is cut. A missing property, another
// type or a format other than 8 bits gives an empty string.
std::string TextProperty(Display* display, Window window, Atom property, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actual, &format, &items, &after, &data) ==
          Success &&
      data && format == 8) {
    text.assign(reinterpret_cast<const char*>(data), items);
  }
  if (data) XFree(data);
  return text;
}

}  // namespace

OutsideClient::OutsideClient() = default;
// Defined here because destroying the unique_ptr needs the complete Connection, which the header
// only declares.
OutsideClient::~OutsideClient() = default;

bool OutsideClient::Open(const std::string& display, std::string* error) {
  auto x = std::make_unique<Connection>();
  TolerateGoneWindows();
  x->display = XOpenDisplay(display.c_str());
  if (!x->display) {
    *error = "cannot open the X display " + display;
    return false;
  }
  // Stored only once the display is open, so a failed Open leaves an earlier connection in place;
  // a successful one closes it.
  x_ = std::move(x);
  return true;
}

namespace {

// Each query stands alone: one that fails leaves its fields at their defaults, so a window without
// a title still gets its rectangle.
OutsideView DescribeWindow(Display* display, Window root, Window window) {
  OutsideView found;
  found.xid = window;
  XTextProperty name{};
  if (XGetWMName(display, window, &name) && name.value) {
    found.title.assign(reinterpret_cast<const char*>(name.value), name.nitems);
    XFree(name.value);
  }
  found.netTitle = TextProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                                XInternAtom(display, "UTF8_STRING", False));
  XClassHint hint{};
  if (XGetClassHint(display, window, &hint)) {
    if (hint.res_name) found.instance = hint.res_name;
    if (hint.res_class) found.cls = hint.res_class;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  }
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes)) {
    int x = 0, y = 0;
    Window child = 0;
    // The attributes' own x and y are relative to the parent, so the window's origin is translated
    // to the root. An 800x600 window at 100,50 gives the rectangle 100,50,900,650.
    XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
    found.rect = Rect{x, y, x + attributes.width, y + attributes.height};
  }
  return found;
}

// The first top-level window `accept` takes.
template <typename Accept>
std::optional<OutsideView> FindTopLevel(Display* display, Accept accept) {
  const Window root = DefaultRootWindow(display);
  Window rootReturn = 0, parentReturn = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, root, &rootReturn, &parentReturn, &children, &count)) return std::nullopt;
  std::optional<OutsideView> view;
  // XQueryTree lists children from the bottom of the stack up, so of several matches the lowest
  // one is returned.
  for (unsigned i = 0; i < count && !view; ++i) {
    if (accept(children[i])) view = DescribeWindow(display, root, children[i]);
  }
  if (children) XFree(children);
  return view;
}

}  // namespace

std::optional<OutsideView> OutsideClient::View(uint32_t handle) {
  if (!x_ || handle == 0) return std::nullopt;
  Display* display = x_->display;
  const Atom property = XInternAtom(display, "_VEXOR_HWND", False);
  return FindTopLevel(display, [&](Window window) { return VexorHandleOf(display, window, property) == handle; });
}

std::vector<OutsideView> OutsideClient::ShownChildren(uint32_t handle) {
  const std::optional<OutsideView> top = View(handle);
  if (!top) return {};
  Display* display = x_->display;
  const Window root = DefaultRootWindow(display);
  Window rootReturn = 0, parentReturn = 0;
  Window* children = nullptr;
  unsigned count = 0;
  std::vector<OutsideView> shown;
  if (!XQueryTree(display, top->xid, &rootReturn, &parentReturn, &children, &count)) return shown;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    // IsViewable also requires mapped ancestors, so a mapped child of an unmapped top-level window
    // is left out.
    if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
      shown.push_back(DescribeWindow(display, root, children[i]));
    }
  }
  if (children) XFree(children);
  return shown;
}

std::optional<OutsideView> OutsideClient::Shown(const std::string& title) {
  if (!x_) return std::nullopt;
  Display* display = x_->display;
  const Window root = DefaultRootWindow(display);
  return FindTopLevel(display, [&](Window window) {
    XWindowAttributes attributes{};
    // Checked before the title, so hidden windows cost no further queries and one that has gone is
    // skipped.
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return false;
    const OutsideView view = DescribeWindow(display, root, window);
    return view.netTitle == title || view.title == title;
  });
}

bool OutsideClient::Resize(unsigned long xid, int width, int height) {
  if (!x_) return false;
  XResizeWindow(x_->display, xid, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // Waits until the server has handled the request. True means it was sent, not that the window
  // took the size.
  XSync(x_->display, False);
  return true;
}

bool OutsideClient::MoveResize(unsigned long xid, int x, int y, int width, int height) {
  if (!x_) return false;
  XMoveResizeWindow(x_->display, xid, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(x_->display, False);
  return true;
}

unsigned long OutsideClient::Cover(const Rect& area) {
  if (!x_ || area.Empty()) return 0;
  Display* display = x_->display;
  XSetWindowAttributes attributes{};
  // Keeps a window manager from placing or framing the cover, so it lies exactly over the area.
  attributes.override_redirect = True;
  attributes.background_pixel = kCoverColour;
  const Window cover = XCreateWindow(display, DefaultRootWindow(display), area.left, area.top,
                                     static_cast<unsigned>(area.Width()), static_cast<unsigned>(area.Height()), 0,
                                     CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel,
                                     &attributes);
  XMapRaised(display, cover);
  XSync(display, False);
  return cover;
}

bool OutsideClient::Raise(unsigned long xid) {
  if (!x_) return false;
  XRaiseWindow(x_->display, xid);
  XSync(x_->display, False);
  return true;
}

unsigned long OutsideClient::TransientFor(unsigned long xid) {
  if (!x_) return 0;
  Window owner = 0;
  return XGetTransientForHint(x_->display, xid, &owner) ? owner : 0;
}

}  // namespace realapp
