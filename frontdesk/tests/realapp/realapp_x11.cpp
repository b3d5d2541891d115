// The X side of the harness: input through XTest and pixels from the root
// window. Built apart from the other sources (no unity batch): Xlib's
// macros (None, Status, Success ...) would break the test headers.
#include "realapp_harness.h"
#include "realapp_x11_handle.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace realapp {
namespace {

// How long a click holds the button down.
constexpr int kClickHoldMs = 120;

}  // namespace

struct Screen::Connection {
  Display* display = nullptr;
  ~Connection() {
    if (display) XCloseDisplay(display);
  }
  void Sync() {
    XFlush(display);
    XSync(display, False);
  }
};

Screen::Screen() = default;
Screen::~Screen() = default;

bool Screen::Open(const std::string& display, std::string* error) {
  auto x = std::make_unique<Connection>();
  TolerateGoneWindows();
  x->display = XOpenDisplay(display.c_str());
  if (!x->display) {
    *error = "cannot open the X display " + display;
    return false;
  }
  int event = 0, errorBase = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(x->display, &event, &errorBase, &major, &minor)) {
    *error = "the X server has no XTEST extension";
    return false;
  }
  x_ = std::move(x);
  return true;
}

void Screen::Close() { x_.reset(); }

int Screen::Width() const { return x_ ? DisplayWidth(x_->display, DefaultScreen(x_->display)) : 0; }
int Screen::Height() const { return x_ ? DisplayHeight(x_->display, DefaultScreen(x_->display)) : 0; }

void Screen::Move(int x, int y) {
  if (!x_) return;
  XTestFakeMotionEvent(x_->display, DefaultScreen(x_->display), x, y, CurrentTime);
  x_->Sync();
}

void Screen::Press(int button) {
  if (!x_) return;
  XTestFakeButtonEvent(x_->display, static_cast<unsigned>(button), True, CurrentTime);
  x_->Sync();
}

void Screen::Release(int button) {
  if (!x_) return;
  XTestFakeButtonEvent(x_->display, static_cast<unsigned>(button), False, CurrentTime);
  x_->Sync();
}

void Screen::Click(int x, int y, int button) {
  Move(x, y);
  Press(button);
  // A click lasts as long as a user's does. A press and release that
  // reach the client in one batch of X events are lost at times (the
  // button sees no click), which no user's click exposes.
  std::this_thread::sleep_for(std::chrono::milliseconds(kClickHoldMs));
  Release(button);
}

void Screen::Drag(int fromX, int fromY, int toX, int toY) {
  constexpr int kSteps = 8;
  constexpr int kStepMs = 30;
  Move(fromX, fromY);
  Press(1);
  for (int step = 1; step <= kSteps; ++step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
    Move(fromX + (toX - fromX) * step / kSteps, fromY + (toY - fromY) * step / kSteps);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
  Release(1);
}

void Screen::DoubleClick(int x, int y) {
  if (!x_) return;
  Move(x, y);
  // The client tells a double click by the X server's times of the two
  // presses. The four button events go in one request without delays, so
  // the server stamps them in one pass: a test process, or a server
  // waking from a delay, held up by a loaded machine between them would
  // split the double click into two clicks.
  for (const Bool down : {True, False, True, False}) XTestFakeButtonEvent(x_->display, 1, down, CurrentTime);
  x_->Sync();
}

bool Screen::Type(const std::string& text) {
  if (!x_) return false;
  for (const char c : text) {
    const KeySym symbol = static_cast<unsigned char>(c);  // Latin-1 keysyms are the character codes
    const KeyCode code = XKeysymToKeycode(x_->display, symbol);
    if (code == 0) return false;
    const bool shifted = XkbKeycodeToKeysym(x_->display, code, 0, 0) != symbol;
    const KeyCode shift = XKeysymToKeycode(x_->display, XK_Shift_L);
    if (shifted) XTestFakeKeyEvent(x_->display, shift, True, CurrentTime);
    XTestFakeKeyEvent(x_->display, code, True, CurrentTime);
    XTestFakeKeyEvent(x_->display, code, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent(x_->display, shift, False, CurrentTime);
    x_->Sync();
  }
  return true;
}

bool Screen::Key(const std::string& keysymName, bool control, bool shift) {
  if (!x_) return false;
  const KeySym symbol = XStringToKeysym(keysymName.c_str());
  const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(x_->display, symbol);
  if (code == 0) return false;
  std::vector<KeyCode> held;
  if (control) held.push_back(XKeysymToKeycode(x_->display, XK_Control_L));
  if (shift) held.push_back(XKeysymToKeycode(x_->display, XK_Shift_L));
  for (const KeyCode modifier : held) XTestFakeKeyEvent(x_->display, modifier, True, CurrentTime);
  XTestFakeKeyEvent(x_->display, code, True, CurrentTime);
  XTestFakeKeyEvent(x_->display, code, False, CurrentTime);
  for (const KeyCode modifier : held) XTestFakeKeyEvent(x_->display, modifier, False, CurrentTime);
  x_->Sync();
  return true;
}

uint32_t Screen::TopWindowAt(int x, int y) {
  if (!x_) return 0;
  Display* display = x_->display;
  const Window root = DefaultRootWindow(display);
  Window child = 0;
  int childX = 0, childY = 0;
  if (!XTranslateCoordinates(display, root, root, x, y, &childX, &childY, &child) || child == 0) return 0;
  const Atom property = XInternAtom(display, "_VEXOR_HWND", True);
  if (property == None) return 0;
  return VexorHandleOf(display, child, property);
}

Image Screen::Grab(const Rect& wanted) {
  Image image;
  if (!x_) return image;
  Rect area = wanted;
  area.left = std::max(area.left, 0);
  area.top = std::max(area.top, 0);
  area.right = std::min(area.right, Width());
  area.bottom = std::min(area.bottom, Height());
  if (area.Empty()) return image;
  XImage* shot = XGetImage(x_->display, DefaultRootWindow(x_->display), area.left, area.top,
                           static_cast<unsigned>(area.Width()), static_cast<unsigned>(area.Height()), AllPlanes,
                           ZPixmap);
  if (!shot) return image;
  image.width = area.Width();
  image.height = area.Height();
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      image.pixels[static_cast<size_t>(y) * image.width + x] = static_cast<uint32_t>(XGetPixel(shot, x, y)) & 0xFFFFFF;
    }
  }
  XDestroyImage(shot);
  return image;
}

Image Screen::GrabAll() { return Grab(Rect{0, 0, Width(), Height()}); }

bool Screen::SavePng(const std::string& path) { return GrabAll().SavePng(path); }

}  // namespace realapp
