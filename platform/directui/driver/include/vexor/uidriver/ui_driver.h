#pragma once
// The driver of headless UI tests. It finds controls by name in the
// toolkit windows of the process and works them through the window
// procedure as the devices would (mouse move, button down and up, wheel,
// keys, typed characters), so message filters, DoEvent and notifications
// run in their real order. It reads control state, advances the manual
// clock (timers fire in due order), answers modal windows by script,
// records the notifications and messages of the windows it watches, and
// renders a window to PNG.
//
// A press first gives the window the focus when it has not got it, as a
// click activates a window on screen (menus close on that focus loss).
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "vexor/base/clock.h"
#include "vexor/directui/calendar.h"
#include "vexor/directui/calendar_ex.h"
#include "vexor/directui/paint_manager.h"
#include "vexor/directui/window.h"

namespace vexuidriver {

using DirectUICore::CCalendarUI;
using DirectUICore::CCalendarExUI;
using DirectUICore::CControlUI;
using DirectUICore::CPaintManagerUI;
using DirectUICore::CWindowWnd;
using DirectUICore::UIDate;
using DirectUICore::UIString;

struct RecordedNotify {
  HWND window = nullptr;
  std::string type;
  std::string sender;  // the sender's name
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

struct RecordedMessage {
  HWND window = nullptr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

class UiDriver {
 public:
  // With a manual clock, Advance moves it; the driver does not install it.
  explicit UiDriver(vexbase::ManualClock* clock = nullptr);
  ~UiDriver();
  UiDriver(const UiDriver&) = delete;
  UiDriver& operator=(const UiDriver&) = delete;

  // Finding: in one window, or in every toolkit window (the most recently
  // created window that has a visible control of that name first).
  CControlUI* Find(const UIString& name) const;
  CControlUI* Find(CPaintManagerUI& pm, const UIString& name) const;
  CPaintManagerUI* ManagerOf(const UIString& name) const;

  // Input at the control's centre (or `offset` from its top-left corner
  // when given). False when the control is missing or hidden.
  bool Click(const UIString& name);
  bool DoubleClick(const UIString& name);
  bool RightClick(const UIString& name);
  bool Wheel(const UIString& name, int delta);
  bool ClickAt(CPaintManagerUI& pm, POINT client, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP);
  bool WheelAt(CPaintManagerUI& pm, POINT client, int delta);
  // Picks a day as the user does: a date field is clicked to open its
  // month pop-up, where the day's month is shown and the day clicked; a
  // month grid is shown the month and clicked on the day. False when a
  // click could not be made.
  bool PickDate(CCalendarUI& calendar, const UIDate& date);
  // Picks a range as the user does: the field is clicked to open its
  // pop-up, where the first day and then the last are clicked (each
  // month shown first). False when a click could not be made.
  bool PickDateRange(CCalendarExUI& field, const UIDate& first, const UIDate& last);
  // Press on one control, move in steps to the other (same window or not),
  // release there.
  bool Drag(const UIString& from, const UIString& to, int steps = 4);
  // The same between two client points of one window (`to` may lie
  // outside it: the moves go to the captured window).
  bool DragAt(CPaintManagerUI& pm, POINT from, POINT to, int steps = 4);
  // Focuses the control (a click) and types the text as characters.
  bool Type(const UIString& name, const std::wstring& text);
  // Key down and up to the window holding the focus (backspace also
  // brings its character).
  bool Key(UINT virtualKey);

  // State of a control; empty or false when it is missing.
  UIString Text(const UIString& name) const;
  bool Visible(const UIString& name) const;
  bool Enabled(const UIString& name) const;
  bool Selected(const UIString& name) const;
  uint64_t Tag(const UIString& name, int index = 0) const;

  // Runs pending messages; Advance also moves the manual clock first.
  void Pump();
  void Advance(uint64_t ms);

  // Modal windows: each modal loop that starts takes the next answer.
  // An answer with a name clicks that control; else the window closes
  // with the result. Unanswered modal windows close with 2.
  void AnswerModal(UINT result);
  void AnswerModalByClick(const UIString& controlName);
  void AnswerModal(std::function<void(CWindowWnd&)> answer);
  int ModalCount() const { return modalCount_; }

  // Recording of the notifications and messages of a window.
  void Watch(CPaintManagerUI& pm);
  const std::vector<RecordedNotify>& Notifications() const { return notifications_; }
  const std::vector<RecordedMessage>& Messages() const { return messages_; }
  // "type:sender" of every notification recorded.
  std::vector<std::string> NotifyLog() const;
  bool SawNotify(const std::string& type, const std::string& sender) const;
  bool SawMessage(UINT msg) const;
  void ClearRecords();

  // Paints the window now and writes it as PNG; reads one pixel
  // (0xAARRGGBB, 0 outside).
  bool SavePng(HWND hwnd, const std::string& path);
  uint32_t Pixel(HWND hwnd, int x, int y);

 private:
  class Recorder;
  bool Mouse(CPaintManagerUI& pm, UINT msg, POINT pt, WPARAM keys);
  bool Centre(const UIString& name, CPaintManagerUI** pm, POINT* pt) const;
  void Activate(CPaintManagerUI& pm);
  void RunModal(CWindowWnd& window);

  vexbase::ManualClock* clock_;
  std::deque<std::function<void(CWindowWnd&)>> answers_;
  int modalCount_ = 0;
  std::vector<Recorder*> recorders_;
  std::vector<RecordedNotify> notifications_;
  std::vector<RecordedMessage> messages_;
};

}  // namespace vexuidriver
