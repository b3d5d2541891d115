/*
 * Grows a window until a label's text fits, first in width and then in height, without growing it
 * past the work area of its monitor. A forced layout pass gives the label's real rectangle, the
 * text is measured against it, and the shortfall is added to the client size and to any fixed size
 * the label has. A second layout pass after the resize moves the controls to match.
 */
#include "vexor/directui/text_fit.h"

#include <algorithm>

#include "attributes.h"
#include "vexor/directui/label.h"
#include "vexor/directui/paint_manager.h"
#include "vexor/directui/window.h"
#include "vexor/gfx/draw_context.h"
#include "vexor/gfx/html_text.h"
#include "vexor/gfx/text_format.h"
#include "vexor/win32/windows.h"

namespace DirectUICore {
namespace {

// Far taller than a screen, so that the measured height comes from the text and not from the
// rectangle.
constexpr int32_t kUnboundedText = 100000;

// The most the window's client area may become on its monitor.
SIZE LargestClient(HWND hwnd) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  // The primary screen's size stands in when the monitor query fails.
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info)) work = info.rcWork;
  RECT outer{}, client{};
  GetWindowRect(hwnd, &outer);
  GetClientRect(hwnd, &client);
  // The frame is what the window has beyond its client area: 316 outside and 300 inside leave 16
  // to subtract.
  const LONG frameX = (outer.right - outer.left) - (client.right - client.left);
  const LONG frameY = (outer.bottom - outer.top) - (client.bottom - client.top);
  return SIZE{std::max<LONG>(0, work.right - work.left - frameX), std::max<LONG>(0, work.bottom - work.top - frameY)};
}

std::string ShownText(const CLabelUI& label) {
  const std::string text = detail::ToUtf8(label.GetText());
  return label.IsShowHtml() ? vexgfx::HtmlPlainText(text) : text;
}

}  // namespace

void FitWindowToText(CWindowWnd& window, CPaintManagerUI& manager, CLabelUI* label, int maxClientWidth) {
  const HWND hwnd = window.GetHWND();
  if (!label || !hwnd || label->GetText().empty()) return;
  manager.NeedUpdate();
  manager.UpdateLayout();
  const std::string text = ShownText(*label);
  const vexgfx::Font font = manager.GetFont(label->GetFont());
  const SIZE client = manager.GetClientSize();
  const SIZE largest = LargestClient(hwnd);
  const RECT item = label->GetPos();
  const RECT padding = label->GetTextPadding();
  int32_t textWidth = (item.right - item.left) - padding.left - padding.right;
  const int32_t lineWidth = vexgfx::MeasureTextLine(text, font).Width();

  LONG width = client.cx;
  if (lineWidth > textWidth && maxClientWidth > client.cx) {
    // The smallest limit wins: a 260 wide line in a 200 wide label lacks 60, but a 300 wide client
    // with a maximum of 340 gains only 40.
    const LONG wider = std::min<LONG>({lineWidth - textWidth, maxClientWidth - client.cx, largest.cx - client.cx});
    if (wider > 0) {
      width += wider;
      textWidth += wider;
      if (label->GetFixedWidth() > 0) label->SetFixedWidth(label->GetFixedWidth() + wider);
    }
  }
  UINT style = label->GetTextStyle();
  // Widening was not enough, so a one-line label starts to wrap and gets its missing room in
  // height.
  if (lineWidth > textWidth && (style & vexgfx::DT_SINGLELINE)) {
    style = (style & ~vexgfx::DT_SINGLELINE) | vexgfx::DT_WORDBREAK;
    label->SetTextStyle(style);
  }
  const uint32_t measureFlags = (style & vexgfx::DT_SINGLELINE) ? vexgfx::DT_SINGLELINE : vexgfx::DT_WORDBREAK;
  const int32_t textHeight =
      vexgfx::MeasureText(text, vexgfx::Rect{0, 0, std::max(textWidth, 1), kUnboundedText},
                          measureFlags | vexgfx::DT_NOPREFIX, font)
          .Height();
  const LONG shownHeight = (item.bottom - item.top) - padding.top - padding.bottom;
  LONG height = client.cy;
  if (textHeight > shownHeight) {
    const LONG taller = std::min<LONG>(textHeight - shownHeight, largest.cy - client.cy);
    if (taller > 0) {
      height += taller;
      if (label->GetFixedHeight() > 0) label->SetFixedHeight(label->GetFixedHeight() + taller);
    }
  }
  if (width == client.cx && height == client.cy) return;
  window.ResizeClient(width, height);
  manager.NeedUpdate();
  manager.UpdateLayout();
}

}  // namespace DirectUICore
