#pragma once
// Slides a pop-up window up from the bottom-right corner of the screen,
// 10 pixels per 50 ms tick, then counts the seconds it stays (stay time 10
// unless the owner sets another between Init and Start). The multimedia
// timers' callbacks run on the timer thread; they only post to a hidden
// window of the slider, so every move and every field change happens on
// the thread that called Init (the owner's GUI thread). The owner calls
// StopSlide before its window is destroyed; the destructor stops too.
#include <vexor/win32/win_types.h>

#include <cstdint>

class PopupSlider {
 public:
  static constexpr UINT kSlideTickMs = 50;
  static constexpr UINT kStayTickMs = 1000;
  static constexpr int32_t kRisePerHalfTick = 5;

  PopupSlider();
  ~PopupSlider();
  PopupSlider(const PopupSlider&) = delete;
  PopupSlider& operator=(const PopupSlider&) = delete;

  void Init(HWND window);
  void Start(HWND window);
  void ComputePositions();
  void StopSlide();

  int32_t stayTime = 0;
  int32_t elapsed = 0;
  int32_t movingTop = 0;
  int32_t finalLeft = 0;
  int32_t finalTop = 0;
  bool Sliding() const { return slideTimer_ != 0; }
  bool Staying() const { return stayTimer_ != 0; }

 private:
  static void TimerCallback(UINT timerId, UINT msg, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
  static LRESULT Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void OnTimer(UINT timerId);
  void SlideTick();
  void StayTick();
  void KillTimers();

  HWND window_ = nullptr;
  HWND relay_ = nullptr;
  UINT slideTimer_ = 0;
  UINT stayTimer_ = 0;
};
