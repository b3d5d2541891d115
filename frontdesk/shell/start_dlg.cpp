/*
 * Runs a slide show from two timers. The advance timer or a button leads to Next, which picks the
 * following slide and starts the slide timer, and that timer calls Step until the incoming slide
 * has taken the outgoing one's place. While a move runs, sliding_ turns further requests away, so
 * its saved position and step stay whole.
 */
#include "shell/start_dlg.h"

#include <vexor/directui/control.h>
#include <string>

using DirectUICore::CControlUI;
using DirectUICore::TNotifyUI;

namespace {

constexpr int kLastSlide = 2;

RECT ShiftedBy(const RECT& rc, int dx) { return RECT{rc.left + dx, rc.top, rc.right + dx, rc.bottom}; }

}  // namespace

UI_BEGIN_EVENT_TABLE(CStartDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnNext0", OnNext)
UI_ON_NOTIFY(L"click", L"BtnNext1", OnNext)
UI_ON_NOTIFY(L"click", L"BtnExperience", OnDone)
UI_ON_NOTIFY(L"click", L"BtnClose", OnDone)
UI_ON_NOTIFY(L"timer", L"StartDlg", OnTimer)
UI_END_EVENT_TABLE()

CControlUI* CStartDlg::Slide(int number) const { return FindControl(L"StartPhoto" + std::to_wstring(number)); }

void CStartDlg::Init() {
  root_ = FindControl(L"StartDlg");
  if (root_) pm_.SetTimer(root_, kAdvanceTimer, 4500);
}

void CStartDlg::OnNext(TNotifyUI&) { Next(); }

void CStartDlg::OnTimer(TNotifyUI& msg) {
  if (msg.wParam == kAdvanceTimer) Next();
  if (msg.wParam == kSlideTimer) Step();
}

void CStartDlg::Next() {
  if (sliding_ || current_ >= kLastSlide) return;
  previous_ = current_;
  current_ = current_ + 1;
  // The slides advance by themselves only up to the third.
  if (previous_ == 1 && root_) pm_.KillTimer(root_, kAdvanceTimer);
  CControlUI* leaving = Slide(previous_);
  if (!leaving || !Slide(current_)) return;
  // Kept before the slide floats, because the steps measure from this place and not from the moved
  // one.
  leaving_ = leaving->GetPos();
  if (root_) pm_.SetTimer(root_, kSlideTimer, 100);
  sliding_ = true;
}

void CStartDlg::Step() {
  CControlUI* leaving = Slide(previous_);
  CControlUI* coming = Slide(current_);
  if (!leaving || !coming) return;
  // With a width of 1000 the shifts are -800, -900 and -1000, so the incoming slide stands 200,
  // 100 and then 0 to the right of the old place.
  const int width = leaving_.right - leaving_.left;
  // Moving forward: both slides travel left by 80 %, 90 % and 100 % of the width.
  const int shift = -(width / 10 * (8 + step_));
  leaving->SetFloat(true);
  coming->SetFloat(true);
  leaving->SetFloatPos(ShiftedBy(leaving_, shift));
  coming->SetFloatPos(ShiftedBy(leaving_, shift + width));
  if (step_ == 1) coming->SetVisible(true);
  if (step_ < 2) {
    ++step_;
    return;
  }
  // Ending the float hands both slides back to the layout, so the positions set above last only
  // for the move.
  for (CControlUI* slide : {leaving, coming}) {
    slide->SetFloat(false);
    slide->SetFixedWidth(0);
    slide->SetFixedHeight(0);
  }
  leaving->SetVisible(false);
  if (root_) pm_.KillTimer(root_, kSlideTimer);
  step_ = 0;
  sliding_ = false;
}
