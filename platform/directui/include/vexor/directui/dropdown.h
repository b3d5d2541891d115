#pragma once
// Drop-down windows under a control: the combo's item list (installed as
// the combo's drop-down handler when the library loads) and a calendar.
// A drop-down opens below its anchor control (above it, or lined up with
// its right edge, where its window or the monitor has no room: PlacePopup),
// takes the focus, and closes on focus loss or Escape,
// and on a press or Escape in its owner's window too (on screen the owner
// may keep the keyboard and take the click without the focus moving); the
// other keys the owner takes while it is open go to a drop-down that asks
// for them (the calendar's, for a typed date). Keys reach the window under
// the pointer: those that reach a drop-down that does not ask for keys (the
// combo's list) go on to its owner's focused control.
// Its owner is the anchor's window, so it goes with that window.
#include <functional>

#include "vexor/directui/app_window.h"
#include "vexor/directui/calendar.h"
#include "vexor/directui/calendar_ex.h"
#include "vexor/directui/combo.h"

namespace DirectUICore {

class DUI_API CDropDownWnd : public CAppWindow {
 public:
  CDropDownWnd(const UIString& markup, CControlUI* anchor);
  // Creates and shows the window; false when it cannot be created.
  bool Open(int width, int height);
  CControlUI* GetAnchor() const { return anchor_; }
  // The drop-down open now, or null.
  static CDropDownWnd* GetCurrent();

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hwnd) override;
  // Whether the keys the owner window takes while it is open come here.
  virtual bool TakesOwnerKeys() const { return false; }
  // A character the owner window takes while it is open (before the
  // owner's control has it).
  virtual void OwnerTyped() {}

 private:
  // Sees the owner window's messages while the drop-down is open.
  class OwnerFilter : public IMessageFilterUI {
   public:
    explicit OwnerFilter(CDropDownWnd& drop) : drop_(drop) {}
    LRESULT MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;

   private:
    CDropDownWnd& drop_;
  };
  void StopWatchingOwner();

  CControlUI* anchor_;
  CPaintManagerUI* ownerPm_ = nullptr;
  OwnerFilter ownerFilter_{*this};
};

// The combo's list: one row per item, named "<combo name>_item<index>";
// a click selects the item in the combo ("itemselect" from the combo) and
// closes the list. At most ten rows show; more scroll. Typing into an
// editable combo under its open list offers again the items its
// "textchanged" left shown, and closes the list when none is left.
DUI_API void OpenComboDropDown(CComboUI& combo);

// A calendar under a control; a day picked calls `onPick` and closes it.
class DUI_API CCalendarDropDown : public CDropDownWnd {
 public:
  CCalendarDropDown(CControlUI* anchor, std::function<void(const UIDate&)> onPick);
  // Opens showing `selected` (today when it is zero) within the range;
  // the calendar takes the keyboard focus for a typed date.
  bool OpenCalendar(const UIDate& selected, const UIDate& first = {}, const UIDate& last = {});
  CCalendarUI* GetCalendar() const;
  bool Notify(TNotifyUI& msg) override;

 protected:
  bool TakesOwnerKeys() const override { return true; }

 private:
  std::function<void(const UIDate&)> onPick_;
};

// The pop-up of a date-range field: the first day picked starts the range
// (earlier days are then refused), the second ends it, calls `onPick`
// with both and closes.
class DUI_API CCalendarRangeDropDown : public CCalendarDropDown {
 public:
  CCalendarRangeDropDown(CControlUI* anchor, std::function<void(const UIDateRange&)> onPick);
  // Opens on the month of the range's first day (today's without one),
  // the range marked, days outside `first`..`last` refused.
  bool OpenRange(const UIDateRange& shown, const UIDate& first = {}, const UIDate& last = {});
  // The first day picked so far; zero before it.
  UIDate GetStart() const { return start_; }
  bool Notify(TNotifyUI& msg) override;

 private:
  std::function<void(const UIDateRange&)> onRange_;
  UIDate start_;
  UIDate lastAllowed_;
};

}  // namespace DirectUICore
