// Painting of the week rows: day names, hour texts and ticks, the grey
// bars, the periods (the selected one red) and the range being dragged.
#include <vexor/base/text.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/draw_context.h>
#include <vexor/gfx/surface.h>

#include <algorithm>
#include <string>

#include "devconfig/control_layer_paint.h"
#include "devconfig/week_period_ui.h"
#include "ui/lang_text.h"

namespace {

constexpr vexgfx::Argb kWeekBackground = 0xFFFFFFFF;
constexpr vexgfx::Argb kWeekText = 0xFF333333;
// The week period test compares painted pixels with this colour and the two below, so a change
// here needs one there.
constexpr vexgfx::Argb kWeekBar = 0xFFCCCCCC;
constexpr vexgfx::Argb kWeekPeriod = 0xFFFF860D;
constexpr vexgfx::Argb kWeekSelected = 0xFFFF3A3A;
// Indexed by day, so the order must match the plan's.
constexpr const char* kWeekDayKeys[CWeekPeriodUI::kDays] = {
    "STRING_WEEK_PERIOD_MON", "STRING_WEEK_PERIOD_TUE", "STRING_WEEK_PERIOD_WED", "STRING_WEEK_PERIOD_THU",
    "STRING_WEEK_PERIOD_FRI", "STRING_WEEK_PERIOD_SAT", "STRING_WEEK_PERIOD_SUN"};

}  // namespace

// The base class paints first and the grid goes over it as a layer. PaintGrid draws from 0,0, the
// control's own corner, not in window coordinates.
void CWeekPeriodUI::DoPaint(vexgfx::DrawContext& dc, const RECT& paint) {
  RECT meet{};
  if (!IntersectRect(&meet, &paint, &rcItem_)) return;
  CContainerUI::DoPaint(dc, paint);
  PaintControlLayer(dc, rcItem_, meet, kWeekBackground, [this](vexgfx::DrawContext& layerDc) { PaintGrid(layerDc); });
}

void CWeekPeriodUI::PaintGrid(vexgfx::DrawContext& dc) {
  dc.FillRect(vexgfx::Rect{0, 0, GetWidth(), GetHeight()}, kWeekBackground);
  const vexgfx::Font font = manager_ ? manager_->GetDefaultFont() : vexgfx::Font{};
  const uint32_t single = vexgfx::DT_SINGLELINE | vexgfx::DT_VCENTER | vexgfx::DT_NOPREFIX;
  // These numbers repeat the bar geometry that HitRow and BarPosition use in week_period_ui.cpp.
  // If the two differ, the mouse no longer matches the drawing.
  const int barLeft = Scale(50), barRight = Scale(530), hour = HourWidth();
  for (int day = 0; day < kDays; ++day) {
    const int rowY = Scale(45 * day);
    vexgfx::Rect name{0, Scale(5) + rowY, Scale(30), Scale(35) + rowY};
    dc.DrawText(vexbase::WideToUtf8(LangText(kWeekDayKeys[day])), name, single, font, kWeekText);
    const int barTop = Scale(20) + rowY, barBottom = Scale(35) + rowY;
    dc.FillRect(vexgfx::Rect{barLeft, barTop, barRight, barBottom}, kWeekBar);
    for (int h = 0; h <= 24; ++h) {
      // An hour is 20 pixels wide and a text box 30, so at 100 % boxes two hours apart stay clear
      // of each other, while hourly ones would overlap.
      if (h % 2 == 0) {
        const std::wstring text = h == 24 ? LangFormat("STRING_WEEK_PERIOD_HOUR_END", h) : std::to_wstring(h);
        vexgfx::Rect box{Scale(35) + hour * h, Scale(5) + rowY, Scale(65) + hour * h, Scale(17) + rowY};
        dc.DrawText(vexbase::WideToUtf8(text), box, single | vexgfx::DT_CENTER, font, kWeekText);
      }
      const int tickX = barLeft + hour * h;
      dc.FillRect(vexgfx::Rect{tickX, Scale(18) + rowY, tickX + 1, Scale(20) + rowY}, kWeekBar);
    }
    for (int i = 0; i < kPeriods && Used(day, i); ++i) {
      dc.FillRect(vexgfx::Rect{barLeft + starts_[day][i], barTop, barLeft + ends_[day][i], barBottom},
                  selected_[day] == i ? kWeekSelected : kWeekPeriod);
    }
    // Drawn after the periods, so the range shows on top. Release resets dragDay_ and Leave makes
    // both ends equal, so neither leaves a stale range on the bar.
    if (day == dragDay_ && dragStart_ != dragCurrent_) {
      // A drag to the left has its start on the right, so the ends are sorted first.
      const int lo = std::min(dragStart_, dragCurrent_), hi = std::max(dragStart_, dragCurrent_);
      dc.FillRect(vexgfx::Rect{barLeft + lo, barTop, std::min(barRight, barLeft + hi), barBottom}, kWeekPeriod);
    }
  }
}
