// The paint manager's handling of window messages: input routing, timers,
// layout on resize, hit testing of caption and sizing border, painting.
#include <algorithm>

#include "attributes.h"
#include "vexor/directui/control.h"
#include "vexor/directui/paint_manager.h"
#include "vexor/directui/text_cuts.h"
#include "vexor/gfx/draw_context.h"
#include "vexor/win32/hit_test.h"
#include "vexor/win32/pixel_buffer.h"

namespace DirectUICore {

using namespace detail;

namespace {

// The macros sign-extend each half, so a point left of or above the origin stays negative; a plain
// LOWORD would turn -5 into 65531.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

bool Interactive(const CControlUI* control) {
  return control && (control->GetControlFlags() & (UIFLAG_TABSTOP | UIFLAG_SETCURSOR)) != 0;
}

}  // namespace

// Filters get each message before the manager does. True means the message is finished and result
// holds the answer; false leaves it to the caller.
bool CPaintManagerUI::MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (!hwnd_) return false;
  if (PreMessage(msg, wParam, lParam, result)) return true;
  return OwnMessage(msg, wParam, lParam, result);
}

bool CPaintManagerUI::PreMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // The loop runs over a copy because a filter may add or remove filters while it handles the
  // message. The lookup in filters_ skips one that an earlier filter removed; one added now first
  // sees the next message.
  const std::vector<IMessageFilterUI*> filters = filters_;
  for (IMessageFilterUI* filter : filters) {
    if (std::find(filters_.begin(), filters_.end(), filter) == filters_.end()) continue;
    bool handled = false;
    const LRESULT r = filter->MessageHandler(msg, wParam, lParam, handled);
    if (handled) {
      result = r;
      return true;
    }
  }
  return false;
}

bool CPaintManagerUI::OwnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  switch (msg) {
    case WM_PAINT:
      Paint();
      return true;
    case WM_ERASEBKGND:
      // Claiming the background is erased stops the system from filling it first; PaintInto clears
      // the pixels itself.
      result = 1;
      return true;
    case WM_SIZE:
      HandleSize();
      return false;
    case WM_TIMER:
      // The loop is left right after HandleTimer, so a handler may change timers_ without breaking
      // the iteration.
      for (const TimerInfo& t : timers_) {
        if (t.windowTimerId == wParam) {
          HandleTimer(wParam);
          return true;
        }
      }
      return false;
    case WM_MOUSEMOVE:
      HandleMouseMove(PointOf(lParam), wParam);
      return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      HandleButton(msg, PointOf(lParam), wParam);
      return true;
    case WM_MOUSEWHEEL: {
      POINT pt = PointOf(lParam);
      // Wheel messages carry screen coordinates, unlike the other mouse messages here, so they are
      // converted before the hit test.
      ScreenToClient(hwnd_, &pt);
      UpdateLayout();
      if (CControlUI* c = FindControl(pt)) FireEvent(c, UIEVENT_SCROLLWHEEL, pt, wParam, lParam, LOWORD(wParam));
      return true;
    }
    case WM_MOUSELEAVE:
      if (hover_) {
        CControlUI* old = hover_;
        // Cleared before the event, so the handler no longer finds the old control hovered. The
        // message has no position of its own, hence mousePos_.
        hover_ = nullptr;
        FireEvent(old, UIEVENT_MOUSELEAVE, mousePos_);
      }
      return false;
    case WM_KEYDOWN:
      HandleKey(UIEVENT_KEYDOWN, wParam, lParam);
      // Read after the event was delivered, so the answer reflects the focus the handler left
      // behind.
      return focus_ != nullptr;
    case WM_KEYUP:
      HandleKey(UIEVENT_KEYUP, wParam, lParam);
      return focus_ != nullptr;
    case WM_CHAR:
      HandleKey(UIEVENT_CHAR, wParam, lParam);
      return focus_ != nullptr;
    case WM_NCHITTEST:
      result = HitTest(PointOf(lParam));
      return true;
    case WM_KILLFOCUS:
      if (capture_) ReleaseCapture();
      return false;
    case UIMSG_ASYNC_NOTIFY:
      DeliverAsync();
      return true;
    case WM_DESTROY:
      // The window handle is still valid here, so the system timers are stopped through it before
      // their ids are dropped.
      for (const TimerInfo& t : timers_) ::KillTimer(hwnd_, t.windowTimerId);
      timers_.clear();
      Unregister();
      return false;
    default:
      return false;
  }
}

void CPaintManagerUI::FireEvent(CControlUI* control, int type, POINT pt, WPARAM wParam, LPARAM lParam, WORD keys) {
  if (!control) return;
  TEventUI event;
  event.type = type;
  event.sender = control;
  event.timestamp = GetTickCount();
  event.mouse = pt;
  event.key = static_cast<wchar_t>(wParam);
  event.keyState = keys;
  event.wParam = wParam;
  event.lParam = lParam;
  control->Event(event);
}

// Marks the layout stale, then asks for another size if the client area breaks the limits.
void CPaintManagerUI::HandleSize() {
  updateNeeded_ = true;
  InvalidateRect(hwnd_, nullptr, FALSE);
  if (resizing_) return;
  const SIZE client = GetClientSize();
  SIZE wanted = client;
  // A limit of zero or less means no limit. The maximum is applied last and so wins a conflict:
  // minimum 400 with maximum 300 gives 300.
  if (minInfo_.cx > 0) wanted.cx = std::max(wanted.cx, minInfo_.cx);
  if (minInfo_.cy > 0) wanted.cy = std::max(wanted.cy, minInfo_.cy);
  if (maxInfo_.cx > 0) wanted.cx = std::min(wanted.cx, maxInfo_.cx);
  if (maxInfo_.cy > 0) wanted.cy = std::min(wanted.cy, maxInfo_.cy);
  if (wanted.cx == client.cx && wanted.cy == client.cy) return;
  // SetWindowPos sends WM_SIZE before it returns. The flag lets that nested call mark the layout
  // stale but not start another correction.
  resizing_ = true;
  SetWindowPos(hwnd_, nullptr, 0, 0, wanted.cx, wanted.cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  resizing_ = false;
}

void CPaintManagerUI::HandleMouseMove(POINT pt, WPARAM keys) {
  mousePos_ = pt;
  UpdateLayout();
  // While a control holds the capture it gets the moves wherever the pointer is, and hover_ stays
  // as it was.
  if (capture_) {
    FireEvent(capture_, UIEVENT_MOUSEMOVE, pt, 0, 0, LOWORD(keys));
    return;
  }
  CControlUI* now = FindControl(pt);
  if (now != hover_) {
    CControlUI* old = hover_;
    // Set before the leave event, whose handler may itself change hover_. The enter event is sent
    // only if hover_ is still the control found above, and the final move goes to whatever is
    // hovered by then.
    hover_ = now;
    if (old) FireEvent(old, UIEVENT_MOUSELEAVE, pt);
    if (hover_ == now && now) FireEvent(now, UIEVENT_MOUSEENTER, pt);
  }
  if (hover_) FireEvent(hover_, UIEVENT_MOUSEMOVE, pt, 0, 0, LOWORD(keys));
}

void CPaintManagerUI::HandleButton(UINT msg, POINT pt, WPARAM keys) {
  mousePos_ = pt;
  UpdateLayout();
  const WORD keyState = LOWORD(keys);
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      CControlUI* c = FindControl(pt);
      if (!c) return;
      // Pressing on a control that is disabled or not interactive takes the focus away from the
      // current one.
      SetFocus(Interactive(c) && c->IsEnabled() ? c : nullptr);
      if (FindControl(pt) != c) return;  // focus handling changed the tree
      if (msg == WM_RBUTTONDOWN) {
        FireEvent(c, UIEVENT_RBUTTONDOWN, pt, 0, 0, keyState);
        return;
      }
      // Taken before the event, so the control gets the moves and the release even when the
      // pointer leaves it, as a drag needs.
      SetCapture(c);
      FireEvent(c, UIEVENT_BUTTONDOWN, pt, 0, 0, keyState);
      return;
    }
    case WM_LBUTTONUP: {
      // Remembered before the release, because the button-up goes to the control that was pressed,
      // not to the one now under the pointer.
      CControlUI* c = capture_;
      ReleaseCapture();
      if (c) FireEvent(c, UIEVENT_BUTTONUP, pt, 0, 0, keyState);
      return;
    }
    case WM_LBUTTONDBLCLK: {
      CControlUI* c = FindControl(pt);
      if (!c) return;
      // Windows sends the double click in place of the second button-down, so the capture has to
      // be taken here for the following button-up to reach the control.
      SetCapture(c);
      FireEvent(c, UIEVENT_DBLCLICK, pt, 0, 0, keyState);
      return;
    }
    case WM_RBUTTONUP: {
      CControlUI* c = FindControl(pt);
      if (!c) return;
      FireEvent(c, UIEVENT_RBUTTONUP, pt, 0, 0, keyState);
      // The button-up handler may have changed the tree, so the menu event is sent only if the
      // same control is still found there.
      if (FindControl(pt) == c) FireEvent(c, UIEVENT_CONTEXTMENU, pt, 0, 0, keyState);
      return;
    }
    default:
      return;
  }
}

void CPaintManagerUI::HandleKey(int type, WPARAM wParam, LPARAM lParam) {
  if (focus_) FireEvent(focus_, type, mousePos_, wParam, lParam);
}

LRESULT CPaintManagerUI::HitTest(POINT screenPoint) const {
  POINT pt = screenPoint;
  ScreenToClient(hwnd_, &pt);
  const SIZE client = GetClientSize();
  // A maximized window has no sizing border, and a sizeBox_ of all zeros turns the border off.
  if (!IsZoomed(hwnd_) && (sizeBox_.left || sizeBox_.top || sizeBox_.right || sizeBox_.bottom)) {
    const bool left = pt.x < sizeBox_.left, right = pt.x >= client.cx - sizeBox_.right;
    const bool top = pt.y < sizeBox_.top, bottom = pt.y >= client.cy - sizeBox_.bottom;
    // Corners are tested first because a corner point also passes the side tests. With a border of
    // 4 on each side, (2, 1) is the top left corner rather than the left edge.
    if (top && left) return HTTOPLEFT;
    if (top && right) return HTTOPRIGHT;
    if (bottom && left) return HTBOTTOMLEFT;
    if (bottom && right) return HTBOTTOMRIGHT;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
  }
  // The right value is an inset from the client's right edge, but bottom is measured from the top:
  // {0, 0, 0, 30} in a client 200 wide covers x 0 to 200 and y 0 to 30.
  const RECT caption{caption_.left, caption_.top, client.cx - caption_.right, caption_.bottom};
  // Interactive controls lying in the caption report as client area, so they get their clicks
  // instead of dragging the window.
  if (Contains(caption, pt) && !Interactive(FindControl(pt))) return HTCAPTION;
  return HTCLIENT;
}

void CPaintManagerUI::Paint() {
  PAINTSTRUCT ps{};
  BeginPaint(hwnd_, &ps);
  UpdateLayout();
  VexPixelBuffer buffer{};
  RECT paint = ps.rcPaint;
  if (IsRectEmpty(&paint)) {
    const SIZE client = GetClientSize();
    paint = RECT{0, 0, client.cx, client.cy};
  }
  if (VexGetWindowPixels(hwnd_, &buffer) && buffer.pixels) {
    vexgfx::Surface surface = vexgfx::Surface::Bind(buffer.pixels, buffer.width, buffer.height, buffer.strideBytes);
    vexgfx::DrawContext dc(surface);
    if (dc.IsValid()) PaintInto(dc, paint);
  }
  ps.rcPaint = paint;
  EndPaint(hwnd_, &ps);
}

void CPaintManagerUI::PaintInto(vexgfx::DrawContext& dc, const RECT& paint) {
  const vexgfx::Rect area = ToGfx(paint);
  vexgfx::Surface& s = dc.target();
  // The row loops write straight to memory, past the context's clip, so the area must first be cut
  // to the surface.
  const vexgfx::Rect clipped = area.Intersect(s.Bounds());
  for (int32_t y = clipped.top; y < clipped.bottom; ++y) {
    std::fill(s.Row(y) + clipped.left, s.Row(y) + clipped.right, 0u);
  }
  dc.Save();
  dc.IntersectClip(area);
  dc.SetAntialias(IsPaintGdiplus());
  // The pixels were zeroed above, so what the round clip keeps out at the corners stays fully
  // transparent.
  if (roundCorner_.cx > 0 || roundCorner_.cy > 0) {
    const SIZE client = GetClientSize();
    dc.IntersectRoundClip(vexgfx::Rect{0, 0, client.cx, client.cy}, roundCorner_.cx, roundCorner_.cy);
  }
  if (root_) {
    detail::TextCutWatch watch(*this, dc);
    detail::PaintingControlScope painting(root_);
    root_->DoPaint(dc, paint);
  }
  dc.Restore();
  if (opacity_ == 255) return;
  // A translucent window: every pixel of the redrawn part carries the
  // window's opacity (pixels are premultiplied, so all four channels scale).
  for (int32_t y = clipped.top; y < clipped.bottom; ++y) {
    uint32_t* row = s.Row(y);
    for (int32_t x = clipped.left; x < clipped.right; ++x) {
      const uint32_t p = row[x];
      uint32_t out = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t channel = (p >> shift) & 0xFF;
        // Adding 127 rounds to the nearest value: channel 3 at opacity 128 gives (384 + 127) / 255
        // = 2, where plain division would give 1.
        out |= ((channel * opacity_ + 127) / 255) << shift;
      }
      row[x] = out;
    }
  }
}

}  // namespace DirectUICore
