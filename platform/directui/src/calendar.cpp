/*
 * Draws and drives a month calendar that is either a full grid or, when IsField() is true, a
 * one-line date field that opens a drop-down calendar. A grid click, a typed date confirmed with
 * Return, or a choice in the drop-down ends in PickDay, which stores the date, turns to its month
 * and sends "itemselect". Painting and hit testing of the days share GetDayRect, so a day is
 * clicked where it is drawn. A UIDate with year 0 stands for "no date": an open range end, nothing
 * chosen, or text that did not parse.
 */
#include "vexor/directui/calendar.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "attributes.h"
#include "state_marks.h"
#include "vexor/directui/dropdown.h"
#include "vexor/base/clock.h"
#include "vexor/directui/paint_manager.h"
#include "vexor/langsel/language_table.h"
#include "vexor/gfx/text_format.h"

namespace DirectUICore {

using namespace detail;

namespace {

// The weekday names in the client's language, and the names shown where
// the language has none of them.
const char* const kWeekdayKeys[] = {"STRING_WEEK_PERIOD_SUN", "STRING_WEEK_PERIOD_MON", "STRING_WEEK_PERIOD_TUE",
                                    "STRING_WEEK_PERIOD_WED", "STRING_WEEK_PERIOD_THU", "STRING_WEEK_PERIOD_FRI",
                                    "STRING_WEEK_PERIOD_SAT"};
const wchar_t* const kWeekdays[] = {L"Su", L"Mo", L"Tu", L"We", L"Th", L"Fr", L"Sa"};
// The ground of the days of a marked span other than the chosen one.
constexpr DWORD kMarkedSpanColour = 0xFFD6E8FA;

// The title row's columns: year back, month back, the month over three
// columns, month forward, year forward.
constexpr int kYearBackColumn = 0;
constexpr int kMonthBackColumn = 1;
constexpr int kMonthForwardColumn = 5;
constexpr int kYearForwardColumn = 6;
constexpr size_t kTypedDateMaxLength = 10;  // "YYYY-MM-DD"

constexpr DWORD kCalendarFieldBorder = 0xFFD0D6E0;

// Pads to a form that ParseDate can read back: 2024, 3, 5 becomes "2024-03-05".
std::string CalendarShownDate(const UIDate& date) {
  char text[16];
  std::snprintf(text, sizeof(text), "%.4d-%.2d-%.2d", date.year, date.month, date.day);
  return text;
}

}  // namespace

CCalendarUI::CCalendarUI() {
  const UIDate today = Today();
  shown_ = UIDate{today.year, today.month, 1};
  bkColor_ = 0xFFFFFFFF;
}

LPCWSTR CCalendarUI::GetClass() const { return L"CalendarUI"; }

void* CCalendarUI::GetInterface(LPCWSTR name) {
  return EqualsNoCase(name, L"Calendar") ? this : CControlUI::GetInterface(name);
}

// A month outside 1 to 12 gives 0, so a loop over its days does not run and a check of a day
// against it fails. February has 29 days in 2000 (divisible by 400) but 28 in 1900 (divisible by
// 100 only).
int CCalendarUI::DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// The clock counts milliseconds and the result is the local date. tm_year counts from 1900 and
// tm_mon from 0, hence the two corrections.
UIDate CCalendarUI::Today() {
  const time_t now = static_cast<time_t>(vexbase::Clock().WallTimeMs() / 1000);
  struct tm local {};
  localtime_r(&now, &local);
  return UIDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Accepts "2024-3-5", "2024/03/05" and "20240305", and returns the empty date for anything else.
// The checks at the end also refuse days that do not exist, such as 2023-02-29.
UIDate CCalendarUI::ParseDate(const UIString& text) {
  int parts[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  int part = 0;
  // One separator anywhere switches the whole text to the separated form, where only a separator
  // moves on to the next part.
  const bool separated = text.find_first_of(L"-/") != UIString::npos;
  for (wchar_t ch : text) {
    if (ch == L'-' || ch == L'/') {
      if (!separated || ++part > 2) return {};
      continue;
    }
    if (ch < L'0' || ch > L'9') return {};
    // Without separators the digits run 4, 2, 2.
    if (!separated && digits[part] == (part == 0 ? 4 : 2)) ++part;
    // The test of part must come first, because digits has three entries: a ninth digit in a text
    // without separators moves part to 3.
    if (part > 2 || ++digits[part] > (part == 0 ? 4 : 2)) return {};
    parts[part] = parts[part] * 10 + (ch - L'0');
  }
  // The year needs all four digits, while month and day may have one. "2024--5" fails here because
  // its month has no digit.
  if (part != 2 || digits[0] != 4 || digits[1] == 0 || digits[2] == 0) return {};
  const UIDate date{parts[0], parts[1], parts[2]};
  if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > DaysInMonth(date.year, date.month)) return {};
  return date;
}

int CCalendarUI::CompareDates(const UIDate& a, const UIDate& b) {
  if (a.year != b.year) return a.year < b.year ? -1 : 1;
  if (a.month != b.month) return a.month < b.month ? -1 : 1;
  if (a.day != b.day) return a.day < b.day ? -1 : 1;
  return 0;
}

// Takes the numbering of DayOfWeek, 0 for Sunday to 6 for Saturday, and gives an empty string
// outside it.
UIString CCalendarUI::WeekdayName(int weekday) {
  if (weekday < 0 || weekday > 6) return UIString();
  const langsel::LanguageTable& language = langsel::CurrentLanguage();
  return language.Has(kWeekdayKeys[weekday]) ? language.WideText(kWeekdayKeys[weekday]) : kWeekdays[weekday];
}

// Returns 0 for Sunday to 6 for Saturday. January and February count towards the year before, so
// that a leap day comes at the end of the counted year. For 2024-03-01 the sum is 2024 + 506 - 20
// + 5 + 2 + 1 = 2518, and 2518 % 7 = 5, a Friday.
int CCalendarUI::DayOfWeek(const UIDate& date) {
  // Sakamoto's method.
  static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  int y = date.year;
  if (date.month < 3) --y;
  return (y + y / 4 - y / 100 + y / 400 + offsets[(date.month + 11) % 12] + date.day) % 7;
}

// Refuses impossible dates as well as those outside the limits, so the empty date is never in
// range. Both limits are inclusive, and one with year 0 is open.
bool CCalendarUI::InRange(const UIDate& date) const {
  if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > DaysInMonth(date.year, date.month)) return false;
  if (first_.year && CompareDates(date, first_) < 0) return false;
  if (last_.year && CompareDates(date, last_) > 0) return false;
  return true;
}

// Both ends belong to the span, and a first date with year 0 means that nothing is marked.
bool CCalendarUI::InMarkedSpan(const UIDate& date) const {
  return markedFirst_.year && CompareDates(date, markedFirst_) >= 0 && CompareDates(date, markedLast_) <= 0;
}

void CCalendarUI::SetMarkedSpan(const UIDate& first, const UIDate& last) {
  markedFirst_ = first;
  markedLast_ = last;
  Invalidate();
}

// Sets the date without a notification, unlike PickDay. A refused date leaves both the choice and
// the shown month as they were.
bool CCalendarUI::SetSelectedDate(const UIDate& date) {
  if (!InRange(date)) return false;
  selected_ = date;
  ShowMonth(date.year, date.month);
  return true;
}

void CCalendarUI::SetRange(const UIDate& first, const UIDate& last) {
  first_ = first;
  last_ = last;
  Invalidate();
}

// Callers may step past either end of the year: month 0 of 2024 becomes December 2023, and month
// 13 becomes January 2025.
void CCalendarUI::ShowMonth(int year, int month) {
  while (month < 1) {
    month += 12;
    --year;
  }
  while (month > 12) {
    month -= 12;
    ++year;
  }
  shown_ = UIDate{year, month, 1};
  Invalidate();
}

// Row 0 is the title and row 1 the weekday names, so the days begin in row 2. In March 2024 the
// first is a Friday, offset 5: day 1 is cell 5, in row 2 and column 5, and day 3 is cell 7, in row
// 3 and column 0.
RECT CCalendarUI::GetDayRect(int day) const {
  const int offset = DayOfWeek(UIDate{shown_.year, shown_.month, 1});
  const int cell = offset + day - 1;
  const int row = cell / 7 + 2, column = cell % 7;
  const int left = rcItem_.left + column * CellWidth(), top = rcItem_.top + row * RowHeight();
  return RECT{left, top, left + CellWidth(), top + RowHeight()};
}

// Does not test the range itself; the grid click and PickTypedDate do so before calling. Clearing
// typed_ brings the month back into the title, and the notification goes last so that listeners
// find the new date in place.
void CCalendarUI::PickDay(const UIDate& date) {
  typed_.clear();
  selected_ = date;
  ShowMonth(date.year, date.month);
  SendNotify(L"itemselect", static_cast<WPARAM>(date.day));
}

// Decides which date the drop-down opens on: the chosen one, else the field's own text if it
// parses, else today.
UIDate CCalendarUI::FieldDate() const {
  if (selected_.year) return selected_;
  const UIDate written = ParseDate(GetText());
  return written.year ? written : Today();
}

std::string CCalendarUI::FieldText() const { return selected_.year ? CalendarShownDate(selected_) : std::string(); }

bool CCalendarUI::OpenPopup() {
  if (!IsField() || !manager_) return false;
  // The drop-down's callback holds a raw this, so it checks this token first and does nothing once
  // the calendar is gone.
  std::weak_ptr<int> alive = alive_;
  auto* popup = new CCalendarDropDown(this, [this, alive](const UIDate& date) {
    if (!alive.expired()) PickDay(date);
  });
  // Only a drop-down that failed to open is deleted here; one that opened must outlive this call.
  if (!popup->OpenCalendar(FieldDate(), first_, last_)) {
    delete popup;
    return false;
  }
  return true;
}

void CCalendarUI::DoEvent(TEventUI& event) {
  if (event.type == UIEVENT_BUTTONUP && IsEnabled() && Contains(rcItem_, event.mouse)) {
    if (IsField()) {
      OpenPopup();
      return;
    }
    // The title row is handled first, so the search through the days only sees clicks below it.
    if (event.mouse.y < rcItem_.top + RowHeight()) {
      OnTitleClick(event.mouse.x);
      return;
    }
    for (int day = 1; day <= DaysInMonth(shown_.year, shown_.month); ++day) {
      if (!Contains(GetDayRect(day), event.mouse)) continue;
      const UIDate date{shown_.year, shown_.month, day};
      if (InRange(date)) PickDay(date);
      // A click on a day out of range ends here too, without a pick.
      return;
    }
    return;
  }
  if (event.type == UIEVENT_BUTTONDOWN) return;
  if (event.type == UIEVENT_CHAR && IsEnabled() && !IsField()) {
    OnTypedChar(event.key);
    return;
  }
  if (event.type == UIEVENT_KEYDOWN && event.key == VK_RETURN && IsEnabled() && !IsField()) {
    PickTypedDate();
    return;
  }
  CControlUI::DoEvent(event);
}

void CCalendarUI::OnTitleClick(int x) {
  // A control with no width gets column -1, which matches no arrow and avoids a division by zero.
  // Columns 2 to 4, the month itself, do nothing.
  const int column = CellWidth() > 0 ? (x - rcItem_.left) / CellWidth() : -1;
  if (column == kYearBackColumn) ShowMonth(shown_.year - 1, shown_.month);
  if (column == kMonthBackColumn) ShowMonth(shown_.year, shown_.month - 1);
  if (column == kMonthForwardColumn) ShowMonth(shown_.year, shown_.month + 1);
  if (column == kYearForwardColumn) ShowMonth(shown_.year + 1, shown_.month);
}

void CCalendarUI::OnTypedChar(wchar_t ch) {
  if (ch == L'\b') {
    if (!typed_.empty()) typed_.pop_back();
  } else if (((ch >= L'0' && ch <= L'9') || ch == L'-' || ch == L'/') && typed_.size() < kTypedDateMaxLength) {
    typed_ += ch;
  } else {
    return;
  }
  // A whole date typed shows its month before Return picks it.
  const UIDate date = ParseDate(typed_);
  // The month can turn before typing is finished: "2024-03-1" already parses. The range is not
  // tested until the date is picked.
  if (date.year) ShowMonth(date.year, date.month);
  Invalidate();
}

void CCalendarUI::PickTypedDate() {
  const UIDate date = ParseDate(typed_);
  if (date.year && InRange(date)) PickDay(date);
}

void CCalendarUI::DoPaint(vexgfx::DrawContext& dc, const RECT& paint) {
  CControlUI::DoPaint(dc, paint);
  if (!manager_ || !Intersects(paint, rcItem_)) return;
  dc.Save();
  dc.IntersectClip(ToGfx(rcItem_));
  if (IsField()) {
    PaintField(dc);
  } else {
    PaintGrid(dc);
  }
  dc.Restore();
}

void CCalendarUI::PaintField(vexgfx::DrawContext& dc) {
  const bool enabled = IsEnabled();
  // The field draws its own frame only where the control has no border set.
  if (borderSize_ <= 0) {
    dc.SetPen(vexgfx::Pen::Solid(kCalendarFieldBorder, 1));
    dc.SetBrush(vexgfx::Brush::Hollow());
    dc.Rectangle(ToGfx(rcItem_));
  }
  const RECT mark = CalendarMarkPlace(rcItem_);
  DrawCalendarMark(dc, mark, enabled);
  // A field no wider than its mark is a picker button: its date is shown
  // elsewhere, so it draws no text it could only cut.
  vexgfx::Rect place{rcItem_.left + kCalendarFieldPadding, rcItem_.top, mark.left - 2, rcItem_.bottom};
  if (place.Width() < kCalendarMarkSize) return;
  // Text set on the control wins; the chosen date is shown only when there is none.
  const std::string text = !GetText().empty() ? ToUtf8(GetText()) : FieldText();
  const uint32_t style = vexgfx::DT_LEFT | vexgfx::DT_VCENTER | vexgfx::DT_SINGLELINE | vexgfx::DT_NOPREFIX |
                         vexgfx::DT_END_ELLIPSIS;
  const DWORD colour = enabled ? manager_->GetDefaultTextColor() : manager_->GetDefaultDisabledColor();
  dc.DrawText(text, place, style, manager_->GetFont(font_), colour);
}

void CCalendarUI::PaintTitle(vexgfx::DrawContext& dc) {
  const vexgfx::Font font = manager_->GetFont(font_);
  const uint32_t centred = vexgfx::DT_CENTER | vexgfx::DT_VCENTER | vexgfx::DT_SINGLELINE | vexgfx::DT_NOPREFIX;
  const DWORD text = manager_->GetDefaultTextColor();
  const auto column = [&](int first, int count) {
    return vexgfx::Rect{rcItem_.left + first * CellWidth(), rcItem_.top, rcItem_.left + (first + count) * CellWidth(),
                        rcItem_.top + RowHeight()};
  };
  const struct {
    const char* arrow;
    int column;
  } arrows[] = {{"<<", kYearBackColumn}, {"<", kMonthBackColumn}, {">", kMonthForwardColumn}, {">>", kYearForwardColumn}};
  for (const auto& arrow : arrows) {
    vexgfx::Rect cell = column(arrow.column, 1);
    dc.DrawText(arrow.arrow, cell, centred, font, text);
  }
  char month[16];
  std::snprintf(month, sizeof(month), "%.4d-%.2d", shown_.year, shown_.month);
  // With the arrows in columns 1 and 5 this starts at column 2 and spans 5 - 1 - 1 = 3 columns.
  vexgfx::Rect middle = column(kMonthBackColumn + 1, kMonthForwardColumn - kMonthBackColumn - 1);
  if (typed_.empty()) {
    dc.DrawText(month, middle, centred, font, text);
  } else {
    // While a date is being typed it takes the month's place, with an underscore as its cursor.
    dc.DrawText(ToUtf8(typed_) + "_", middle, centred, font, kMarkAccent);
  }
}

void CCalendarUI::PaintGrid(vexgfx::DrawContext& dc) {
  const vexgfx::Font font = manager_->GetFont(font_);
  const uint32_t centred = vexgfx::DT_CENTER | vexgfx::DT_VCENTER | vexgfx::DT_SINGLELINE | vexgfx::DT_NOPREFIX;
  const DWORD text = manager_->GetDefaultTextColor(), grey = manager_->GetDefaultDisabledColor();
  PaintTitle(dc);
  for (int i = 0; i < 7; ++i) {
    vexgfx::Rect cell{rcItem_.left + i * CellWidth(), rcItem_.top + RowHeight(), rcItem_.left + (i + 1) * CellWidth(),
                      rcItem_.top + 2 * RowHeight()};
    dc.DrawText(ToUtf8(WeekdayName(i)), cell, centred, font, grey);
  }
  for (int day = 1; day <= DaysInMonth(shown_.year, shown_.month); ++day) {
    const UIDate date{shown_.year, shown_.month, day};
    vexgfx::Rect cell = ToGfx(GetDayRect(day));
    // The chosen day's fill and white text take precedence over the marked span and over the grey
    // of days out of range.
    const bool chosen = date == selected_;
    if (chosen) {
      dc.FillRect(cell, kMarkAccent);
    } else if (InMarkedSpan(date)) {
      dc.FillRect(cell, kMarkedSpanColour);
    }
    dc.DrawText(std::to_string(day), cell, centred, font, chosen ? 0xFFFFFFFF : (InRange(date) ? text : grey));
  }
}

}  // namespace DirectUICore
