/*
 * Turns the calendar field into one for a span of dates, with the base class's selected date as
 * the start. A choice in the range drop-down reaches PickRange, which stores both ends through
 * SetDateRange and then notifies listeners.
 */
#include "vexor/directui/calendar_ex.h"

#include <cstdio>

#include "attributes.h"
#include "vexor/directui/dropdown.h"

namespace DirectUICore {

using namespace detail;

namespace {

std::string RangeDayText(const UIDate& date) {
  char text[16];
  std::snprintf(text, sizeof(text), "%.4d-%.2d-%.2d", date.year, date.month, date.day);
  return text;
}

}  // namespace

LPCWSTR CCalendarExUI::GetClass() const { return L"CalendarExUI"; }

void* CCalendarExUI::GetInterface(LPCWSTR name) {
  return EqualsNoCase(name, L"CalendarEx") ? this : CCalendarUI::GetInterface(name);
}

bool CCalendarExUI::SetDateRange(const UIDate& first, const UIDate& last) {
  if (CompareDates(last, first) < 0) return false;
  const UIDate before = GetSelectedDate();
  // Selecting the end first tests it against the allowed range. The start is selected second, so
  // it remains the selected date and its month stays in view.
  if (!SetSelectedDate(last)) return false;
  if (!SetSelectedDate(first)) {
    if (before.year) SetSelectedDate(before);
    return false;
  }
  last_ = last;
  Invalidate();
  return true;
}

std::string CCalendarExUI::FieldText() const {
  const UIDateRange range = GetDateRange();
  return range.first.year ? RangeDayText(range.first) + " - " + RangeDayText(range.last) : std::string();
}

void CCalendarExUI::PickRange(const UIDateRange& range) {
  if (!SetDateRange(range.first, range.last)) return;
  // The notification carries a pointer to this local variable, so a listener must copy the span
  // before it returns.
  const UIDateRange picked = GetDateRange();
  SendNotify(L"itemselect", reinterpret_cast<WPARAM>(&picked));
}

bool CCalendarExUI::OpenPopup() {
  if (!GetManager()) return false;
  std::weak_ptr<int> alive = AliveToken();
  auto* popup = new CCalendarRangeDropDown(this, [this, alive](const UIDateRange& range) {
    if (!alive.expired()) PickRange(range);
  });
  if (!popup->OpenRange(GetDateRange(), GetFirstAllowed(), GetLastAllowed())) {
    delete popup;
    return false;
  }
  return true;
}

}  // namespace DirectUICore
