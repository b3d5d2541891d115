/*
 * Raises a window in steps from below the screen to its bottom-right corner, then counts how long
 * it stays. Init creates the relay window and so must come before Start, whose timer posts its
 * ticks there. OnTimer tells slide ticks from stay ticks by timer id, and the last slide tick
 * starts the stay timer. When the stay is over just that timer stops; hiding or closing the window
 * is left to the owner.
 */
#include "ui/controls/popup_slider.h"

#include <vexor/win32/windows.h>

namespace {

constexpr UINT kSliderTimerFired = WM_USER + 1;
constexpr wchar_t kSliderRelayClass[] = L"FrontdeskPopupSliderRelay";
constexpr UINT kSliderResolutionMs = 100;

}  // namespace

PopupSlider::PopupSlider() {
  // The window class is registered once per process, by the first slider built, and later sliders
  // share it.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &PopupSlider::Procedure;
    wc.lpszClassName = kSliderRelayClass;
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
}

PopupSlider::~PopupSlider() {
  // The timers stop before the window they post to is destroyed.
  KillTimers();
  if (relay_ && IsWindow(relay_)) DestroyWindow(relay_);
}

void PopupSlider::Init(HWND window) {
  window_ = window;
  finalLeft = 0;
  finalTop = 0;
  KillTimers();
  stayTime = 10;
  movingTop = GetSystemMetrics(SM_CYSCREEN);
  if (!relay_) {
    relay_ = CreateWindowExW(0, kSliderRelayClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(relay_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
}

void PopupSlider::Start(HWND window) {
  window_ = window;
  // Counting starts at 1, so with a stay time of 10 the tenth stay tick finds 10 and ends the
  // count, about ten seconds after the slide.
  elapsed = 1;
  ComputePositions();
  if (slideTimer_) timeKillEvent(slideTimer_);
  slideTimer_ = timeSetEvent(kSlideTickMs, kSliderResolutionMs, &PopupSlider::TimerCallback,
                             reinterpret_cast<DWORD_PTR>(relay_), TIME_PERIODIC);
}

void PopupSlider::ComputePositions() {
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  RECT rect{};
  GetWindowRect(window_, &rect);
  movingTop = screenHeight;
  finalLeft = screenWidth - (rect.right - rect.left) - 2;
  // On a 1920 by 1080 screen, a 300 by 200 window ends at left 1618, top 878.
  finalTop = screenHeight - (rect.bottom - rect.top) - 2;
}

void PopupSlider::StopSlide() { KillTimers(); }

void PopupSlider::KillTimers() {
  if (slideTimer_) timeKillEvent(slideTimer_);
  if (stayTimer_) timeKillEvent(stayTimer_);
  // With the ids at 0, OnTimer drops ticks still in the queue and a second call has nothing to
  // kill.
  slideTimer_ = 0;
  stayTimer_ = 0;
}

// Timer thread: hands the tick to the slider's own thread.
void PopupSlider::TimerCallback(UINT timerId, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  PostMessageW(reinterpret_cast<HWND>(user), kSliderTimerFired, timerId, 0);
}

LRESULT PopupSlider::Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Messages sent while the window is being created arrive before its user data is set, so the
  // pointer may be null.
  auto* self = reinterpret_cast<PopupSlider*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self && msg == kSliderTimerFired) {
    self->OnTimer(static_cast<UINT>(wParam));
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void PopupSlider::OnTimer(UINT timerId) {
  // A tick queued before its timer was stopped is dropped here.
  if (timerId != 0 && timerId == slideTimer_) SlideTick();
  else if (timerId != 0 && timerId == stayTimer_) StayTick();
}

// Each tick rises twice by 5 pixels and shows the window between the two. From 1080 it appears at
// 1075, 1065 and so on; with a final top of 878 the 21st tick shows it at 875, reaches 870 and
// ends the slide.
void PopupSlider::SlideTick() {
  movingTop -= kRisePerHalfTick;
  SetWindowPos(window_, HWND_TOPMOST, finalLeft, movingTop, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE);
  ShowWindow(window_, SW_SHOW);
  movingTop -= kRisePerHalfTick;
  if (movingTop <= finalTop) {
    timeKillEvent(slideTimer_);
    slideTimer_ = 0;
    stayTimer_ = timeSetEvent(kStayTickMs, kSliderResolutionMs, &PopupSlider::TimerCallback,
                              reinterpret_cast<DWORD_PTR>(relay_), TIME_PERIODIC);
  }
}

void PopupSlider::StayTick() {
  if (elapsed >= stayTime) {
    timeKillEvent(stayTimer_);
    stayTimer_ = 0;
  }
  ++elapsed;
}
