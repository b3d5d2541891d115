/*
 * Adds a calendar to an edit field: releasing the button over it opens a drop-down, and the chosen
 * day is written back as text. The current text gives the calendar its starting date.
 */
#include "vexor/directui/date_edit.h"

#include <cstdio>

#include "attributes.h"
#include "state_marks.h"
#include "vexor/directui/dropdown.h"

namespace DirectUICore {

using namespace detail;

CDateEditUI::CDateEditUI() {
  // The text keeps clear of the calendar mark.
  textPadding_.right = kCalendarMarkSize + 2 * kCalendarFieldPadding;
}

LPCWSTR CDateEditUI::GetClass() const { return L"DateEditUI"; }

void* CDateEditUI::GetInterface(LPCWSTR name) {
  return EqualsNoCase(name, L"DateEdit") ? this : CEditUI::GetInterface(name);
}

bool CDateEditUI::OpenPopup() {
  if (!GetManager() || IsReadOnly() || !IsEnabled()) return false;
  // The popup's callback may run after this control is gone, so it tests a weak reference before
  // touching it.
  std::weak_ptr<int> alive = alive_;
  auto* popup = new CCalendarDropDown(this, [this, alive](const UIDate& day) {
    if (!alive.expired()) PickDay(day);
  });
  if (!popup->OpenCalendar(CCalendarUI::ParseDate(GetText()))) {
    // A popup that did not open is still ours to delete.
    delete popup;
    return false;
  }
  return true;
}

void CDateEditUI::PickDay(const UIDate& day) {
  wchar_t text[16];
  // The fifth of March 2024 becomes 2024-03-05: ten characters and the terminator, well within the
  // buffer.
  std::swprintf(text, std::size(text), L"%.4d-%.2d-%.2d", day.year, day.month, day.day);
  SetText(text);
  SendNotify(L"itemselect", static_cast<WPARAM>(day.day));
}

void CDateEditUI::DoEvent(TEventUI& event) {
  // The release ends here even if OpenPopup declines, as for a read-only field.
  if (event.type == UIEVENT_BUTTONUP && IsEnabled() && Contains(rcItem_, event.mouse)) {
    OpenPopup();
    return;
  }
  CEditUI::DoEvent(event);
}

void CDateEditUI::DoPaint(vexgfx::DrawContext& dc, const RECT& paint) {
  CEditUI::DoPaint(dc, paint);
  if (!manager_ || !Intersects(paint, rcItem_)) return;
  dc.Save();
  dc.IntersectClip(ToGfx(rcItem_));
  DrawCalendarMark(dc, CalendarMarkPlace(rcItem_), IsEnabled() && !IsReadOnly());
  dc.Restore();
}

}  // namespace DirectUICore
