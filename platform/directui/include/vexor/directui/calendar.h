#pragma once
// A month calendar: a title row with the previous and next year ("<<",
// ">>") and month ("<", ">") arrows around the month, a row of weekday
// names and six rows of days. It opens on today's month until a date is
// set. A click on a day inside the allowed range selects it and sends
// "itemselect"; days outside the range are greyed and do not react.
// Setting the date by code sends nothing. With the keyboard focus it takes
// a typed date: digits and "-" or "/" show in the title row in place of
// the month, BackSpace takes the last one back, and Return picks the date
// ("YYYY-MM-DD", "YYYY/MM/DD" or "YYYYMMDD") when it is a day in range.
//
// Placed lower than a readable month grid needs (`kGridMinHeight`), the
// calendar is a date field instead: it shows its text (or, with none, the
// chosen date as "YYYY-MM-DD") with a calendar mark, and a click opens the
// month grid in a pop-up under it (`CCalendarDropDown`); a day picked
// there is chosen as if clicked in the grid ("itemselect", wParam the day).
// The pop-up opens on the field's date: the chosen one, else the date its
// text gives, else today.
#include <memory>
#include <string>

#include "vexor/directui/control.h"

namespace DirectUICore {

struct UIDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  friend bool operator==(const UIDate&, const UIDate&) = default;
};

class DUI_API CCalendarUI : public CControlUI {
 public:
  CCalendarUI();
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;
  UINT GetControlFlags() const override { return UIFLAG_TABSTOP; }

  UIDate GetSelectedDate() const { return selected_; }
  // Selects (and shows the month of) a date; false outside the range.
  bool SetSelectedDate(const UIDate& date);
  // Limits of selectable days (a zero year: no limit on that side).
  void SetRange(const UIDate& first, const UIDate& last);
  UIDate GetShownMonth() const { return shown_; }
  void ShowMonth(int year, int month);
  // The cell of a day of the shown month (for tests and tips).
  RECT GetDayRect(int day) const;

  // The text typed since the last pick (shown in the title row).
  const UIString& GetTypedText() const { return typed_; }

  static int DaysInMonth(int year, int month);
  // Today in local time, from the process clock.
  static UIDate Today();
  // A date written "YYYY-MM-DD", "YYYY/MM/DD" or "YYYYMMDD" (a valid day);
  // a zero date otherwise.
  static UIDate ParseDate(const UIString& text);
  // 0 Sunday .. 6 Saturday.
  static int DayOfWeek(const UIDate& date);
  // -1, 0 or 1 as `a` lies before, on or after `b`.
  static int CompareDates(const UIDate& a, const UIDate& b);
  // Short name of a weekday (0 Sunday) in the client's language.
  static UIString WeekdayName(int weekday);

  // Days outside these limits are greyed and cannot be picked (zero: none).
  UIDate GetFirstAllowed() const { return first_; }
  UIDate GetLastAllowed() const { return last_; }
  // Days from `first` to `last` drawn as one marked span (a range being
  // chosen or shown); a zero `first` marks none.
  void SetMarkedSpan(const UIDate& first, const UIDate& last);

  // Heights below this show the calendar as a date field.
  static constexpr int kGridMinHeight = 120;
  virtual bool IsField() const { return GetHeight() < kGridMinHeight; }
  // Opens the month pop-up of a field; false for a grid or when it cannot open.
  virtual bool OpenPopup();

  void DoEvent(TEventUI& event) override;
  void DoPaint(vexgfx::DrawContext& dc, const RECT& paint) override;

 protected:
  // The date the pop-up of a field opens on.
  UIDate FieldDate() const;
  // What a field shows when it has no text of its own.
  virtual std::string FieldText() const;
  // Lets a pop-up still open when the calendar goes know it is gone.
  std::weak_ptr<int> AliveToken() const { return alive_; }

 private:
  bool InRange(const UIDate& date) const;
  bool InMarkedSpan(const UIDate& date) const;
  void PickDay(const UIDate& date);
  void OnTitleClick(int x);
  void OnTypedChar(wchar_t ch);
  void PickTypedDate();
  void PaintTitle(vexgfx::DrawContext& dc);
  void PaintGrid(vexgfx::DrawContext& dc);
  void PaintField(vexgfx::DrawContext& dc);
  int CellWidth() const { return GetWidth() / 7; }
  int RowHeight() const { return GetHeight() / 8; }

  UIDate selected_;
  UIDate shown_;
  UIDate first_;
  UIDate last_;
  UIDate markedFirst_;
  UIDate markedLast_;
  UIString typed_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace DirectUICore
