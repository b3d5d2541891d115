#pragma once
// A month calendar: a title row with the previous and next month arrows,
// a row of weekday names and six rows of days. A click on a day inside the
// allowed range selects it and sends "itemselect"; days outside the range
// are greyed and do not react. Setting the date by code sends nothing.
//
// Placed lower than a readable month grid needs (`kGridMinHeight`), the
// calendar is a date field instead: it shows its text (or, with none, the
// chosen date as "YYYY-MM-DD") with a calendar mark, and a click opens the
// month grid in a pop-up under it (`CCalendarDropDown`); a day picked
// there is chosen as if clicked in the grid ("itemselect", wParam the day).
#include <memory>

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

  static int DaysInMonth(int year, int month);
  // 0 Sunday .. 6 Saturday.
  static int DayOfWeek(const UIDate& date);

  // Heights below this show the calendar as a date field.
  static constexpr int kGridMinHeight = 120;
  bool IsField() const { return GetHeight() < kGridMinHeight; }
  // Opens the month pop-up of a field; false for a grid or when it cannot open.
  bool OpenPopup();

  void DoEvent(TEventUI& event) override;
  void DoPaint(vexgfx::DrawContext& dc, const RECT& paint) override;

 private:
  bool InRange(const UIDate& date) const;
  void PickDay(const UIDate& date);
  void PaintGrid(vexgfx::DrawContext& dc);
  void PaintField(vexgfx::DrawContext& dc);
  int CellWidth() const { return GetWidth() / 7; }
  int RowHeight() const { return GetHeight() / 8; }

  UIDate selected_;
  UIDate shown_;
  UIDate first_;
  UIDate last_;
  // Lets a pop-up still open when the calendar goes know it is gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace DirectUICore
