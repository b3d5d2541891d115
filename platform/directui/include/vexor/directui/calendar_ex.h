#pragma once
// A date-range field: a first and a last day, both picked in one pop-up.
// It shows its text (the page's own writing of the range) or, with none,
// the two days as "YYYY-MM-DD - YYYY-MM-DD", beside a calendar mark. A
// click opens the month grid under it (`CCalendarRangeDropDown`) on the
// month of the first day, the range marked; the title row's arrows browse
// months and years. The first day clicked starts a new range; the days
// before it are then greyed and refused, as a range never ends before it
// starts; the second day clicked ends it: the pop-up closes and the field
// sends "itemselect" with wParam a `const UIDateRange*` (valid while the
// notification is delivered). Setting the range by code sends nothing.
#include "vexor/directui/calendar.h"

namespace DirectUICore {

struct UIDateRange {
  UIDate first;
  UIDate last;
  friend bool operator==(const UIDateRange&, const UIDateRange&) = default;
};

class DUI_API CCalendarExUI : public CCalendarUI {
 public:
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;

  UIDateRange GetDateRange() const { return UIDateRange{GetSelectedDate(), last_}; }
  // Sets both days; false (nothing changed) when either is no day in the
  // allowed limits or the last lies before the first.
  bool SetDateRange(const UIDate& first, const UIDate& last);

  bool IsField() const override { return true; }
  bool OpenPopup() override;

 protected:
  std::string FieldText() const override;

 private:
  void PickRange(const UIDateRange& range);

  UIDate last_;
};

}  // namespace DirectUICore
