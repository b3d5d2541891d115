/*
 * Shows a control's tooltip in a popup once the mouse has stayed on the control for a delay. The
 * filter watches the paint manager's messages: a move onto another control hides the old tip and
 * starts a timer, the timer opens the popup, and a click, a lost focus, the mouse leaving or the
 * window's end takes it down. The popup object deletes itself with its window, so the filter holds
 * a plain pointer and clears it when it destroys that window.
 */
#include "vexor/directui/tooltip.h"

#include <algorithm>

#include "attributes.h"
#include "vexor/directui/control.h"
#include "vexor/directui/label.h"
#include "vexor/gfx/draw_context.h"
#include "vexor/gfx/text_format.h"

namespace DirectUICore {

namespace {

constexpr UINT_PTR kToolTipTimer = 0x5EE0;
// The same distances as the inset in kTipMarkup; the two must change together or the text no
// longer fits its box.
constexpr int kPaddingX = 4, kPaddingY = 2;

const wchar_t kTipMarkup[] =
    L"<Window><VerticalLayout bkcolor=\"#FFFFFFE1\" bordersize=\"1\" bordercolor=\"#FF767676\" "
    L"inset=\"4,2,4,2\"><Label name=\"tooltip_text\" multiline=\"true\"/></VerticalLayout></Window>";

CToolTipWnd*& CurrentTip() {
  static CToolTipWnd* tip = nullptr;
  return tip;
}

}  // namespace

CToolTipWnd::CToolTipWnd() : CAppWindow(kTipMarkup, 255, true) {}

UIString CToolTipWnd::GetTipText() const {
  CControlUI* label = pm_.FindControl(L"tooltip_text");
  return label ? label->GetText() : UIString();
}

void CToolTipWnd::ShowTip(const UIString& text, POINT screen, int maxWidth) {
  auto* label = static_cast<CLabelUI*>(pm_.FindControl(L"tooltip_text"));
  if (!label) return;
  label->SetText(text);
  label->SetTextStyle(vexgfx::DT_WORDBREAK | vexgfx::DT_NOPREFIX);
  const vexgfx::Rect measured =
      vexgfx::MeasureText(detail::ToUtf8(text), vexgfx::Rect{0, 0, std::max(maxWidth, 1), 10000},
                          vexgfx::DT_WORDBREAK | vexgfx::DT_NOPREFIX | vexgfx::DT_CALCRECT, pm_.GetDefaultFont());
  // Padding on both sides plus a border of 1 on each: text 100 wide and 16 high gives a window of
  // 110 by 22.
  const int width = std::min(measured.Width(), std::max(maxWidth, 1)) + 2 * kPaddingX + 2;
  const int height = measured.Height() + 2 * kPaddingY + 2;
  SetWindowPos(hwnd_, nullptr, screen.x, screen.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(true, false);
}

CToolTipFilter::CToolTipFilter(CPaintManagerUI& pm) : pm_(pm) { pm.AddMessageFilter(this); }

CToolTipFilter::~CToolTipFilter() { Hide(); }

CToolTipWnd* CToolTipFilter::GetCurrentTip() { return CurrentTip(); }

void CToolTipFilter::Hide() {
  if (HWND hwnd = pm_.GetPaintWindow()) KillTimer(hwnd, kToolTipTimer);
  if (tip_) {
    // Another filter may have shown its own tip since, and that entry must stay.
    if (CurrentTip() == tip_) CurrentTip() = nullptr;
    DestroyWindow(tip_->GetHWND());  // self-deleting
    tip_ = nullptr;
  }
}

void CToolTipFilter::Show() {
  const POINT mouse = pm_.GetMousePos();
  CControlUI* control = pm_.FindControl(mouse);
  // The tip opens only if the mouse is still over the control the timer was started for.
  if (!control || control != hover_ || control->GetToolTip().empty()) return;
  auto* tip = new CToolTipWnd();
  if (!tip->Create(pm_.GetPaintWindow(), L"tooltip", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, 0, 0, 0, 0)) {
    delete tip;
    return;
  }
  POINT at = mouse;
  ClientToScreen(pm_.GetPaintWindow(), &at);
  at.y += 20;
  tip->ShowTip(control->GetToolTip(), at, control->GetToolTipWidth());
  tip_ = tip;
  CurrentTip() = tip;
}

LRESULT CToolTipFilter::MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool&) {
  switch (msg) {
    case WM_MOUSEMOVE: {
      const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      CControlUI* control = pm_.FindControl(pt);
      // Moves within one control do not restart the delay.
      if (control == hover_) break;
      Hide();
      hover_ = control;
      if (control && !control->GetToolTip().empty()) SetTimer(pm_.GetPaintWindow(), kToolTipTimer, kToolTipDelayMs, nullptr);
      break;
    }
    case WM_TIMER:
      if (wParam == kToolTipTimer) {
        // A Win32 timer repeats until it is killed, and one tick is enough here.
        KillTimer(pm_.GetPaintWindow(), kToolTipTimer);
        if (!tip_) Show();
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MOUSELEAVE:
    case WM_KILLFOCUS:
      Hide();
      hover_ = nullptr;
      break;
    case WM_DESTROY:
      Hide();
      hover_ = nullptr;
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace DirectUICore
