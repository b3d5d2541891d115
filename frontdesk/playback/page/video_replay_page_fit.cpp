// The page's rows on a narrow window: the day row shows the days around the
// chosen one when all of the month's do not fit, the tool row breaks into
// two lines at a fixed place, and the side panel starts collapsed when the
// rows need its room.
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/paint_manager.h>

#include "playback/calendar_strip.h"
#include "playback/page/video_replay_page.h"

namespace {

// The first control of the tool row's second line: the ones before it are
// always there, so they keep their places on either layout.
constexpr const wchar_t* kToolLineBreak = L"htFullFrameRate";

// The width `row` needs to show `controls` of its children side by side at
// their fixed widths, with its insets and child padding.
int RowWidthFor(const DirectUICore::CContainerUI& row, int fixedWidths, int controls) {
  const RECT inset = row.GetInset();
  return inset.left + inset.right + fixedWidths + row.GetChildPadding() * (controls > 0 ? controls - 1 : 0);
}

int FixedWidthsOf(const DirectUICore::CContainerUI& row) {
  int widths = 0;
  for (int index = 0; index < row.GetCount(); ++index) widths += row.GetItemAt(index)->GetFixedWidth();
  return widths;
}

}  // namespace

void CVideoReplayPage::FindFittedRows() {
  pCalendarRow = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"ReplayCalendarRow"));
  pToolRow = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"ReplayToolRow"));
  pToolLine = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"ReplayToolLine"));
  pToolLine2 = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"ReplayToolLine2"));
}

void CVideoReplayPage::FitRowsToWidth() {
  FitToolRow();
  ShowDayButtons();
}

// How many day buttons the day row holds beside its other controls; all 31
// before the row has a width.
int CVideoReplayPage::DayRoom() const {
  const DirectUICore::COptionUI* firstDay = pBtnDay[0];
  if (!pCalendarRow || !firstDay || pCalendarRow->GetWidth() <= 0) return 31;
  int others = 0;
  int otherWidths = 0;
  for (int index = 0; index < pCalendarRow->GetCount(); ++index) {
    const DirectUICore::CControlUI* control = pCalendarRow->GetItemAt(index);
    if (control->GetName().rfind(L"BtnReDay", 0) == 0) continue;
    ++others;
    otherWidths += control->GetFixedWidth();
  }
  const int pitch = firstDay->GetFixedWidth() + pCalendarRow->GetChildPadding();
  const int free = pCalendarRow->GetWidth() - RowWidthFor(*pCalendarRow, otherWidths, others);
  return pitch > 0 && free > 0 ? free / pitch : 0;
}

void CVideoReplayPage::ShowDayButtons() {
  const int days = calendar_strip::ShownDays(shownDate_.wYear, shownDate_.wMonth);
  if (days == 0) return;
  const calendar_strip::DayRun run = calendar_strip::ShownDayRun(days, shownDate_.wDay, DayRoom());
  for (int day = 1; day <= 31; ++day) {
    DirectUICore::COptionUI* button = pBtnDay[day - 1];
    if (!button) continue;
    button->SetBorderColor(calendar_strip::DayBorder(day, shownDate_.wDay));
    button->SetVisible(day >= run.first && day <= run.last);
  }
}

// The width the tool row needs on one line with every control it can show,
// so that the choice of lines does not change while a record starts or
// stops.
int CVideoReplayPage::OneLineToolWidth() const {
  const int controls = pToolLine->GetCount() + pToolLine2->GetCount();
  return RowWidthFor(*pToolLine, FixedWidthsOf(*pToolLine) + FixedWidthsOf(*pToolLine2), controls);
}

void CVideoReplayPage::FitToolRow() {
  if (!pToolRow || !pToolLine || !pToolLine2 || pToolRow->GetWidth() <= 0) return;
  const bool wrap = pToolRow->GetWidth() < OneLineToolWidth();
  if (wrap == (pToolLine2->GetCount() > 0)) return;
  DirectUICore::CContainerUI& from = wrap ? *pToolLine : *pToolLine2;
  DirectUICore::CContainerUI& to = wrap ? *pToolLine2 : *pToolLine;
  // Shown before the controls arrive, so they arrive shown.
  pToolLine2->SetVisible(wrap);
  int first = 0;
  if (wrap) {
    first = from.GetCount();
    for (int index = 0; index < from.GetCount(); ++index) {
      if (from.GetItemAt(index)->GetName() == kToolLineBreak) first = index;
    }
  }
  from.SetAutoDestroy(false);
  while (from.GetCount() > first) {
    DirectUICore::CControlUI* control = from.GetItemAt(first);
    from.RemoveAt(first);
    to.Add(control);
  }
  from.SetAutoDestroy(true);
  pToolRow->SetFixedHeight(pToolLine->GetFixedHeight() + (wrap ? pToolLine2->GetFixedHeight() : 0));
}

// Once, when the page first shows: a side panel that takes the room the
// rows need starts collapsed (its own show button brings it back).
void CVideoReplayPage::CollapseSidePanelWhenNarrow() {
  if (sidePanelFitted_ || !m_pPaintManager || !pToolRow || !pToolLine || !pToolLine2) return;
  if (pToolRow->GetWidth() <= 0) return;
  sidePanelFitted_ = true;
  const int mainLine = RowWidthFor(*pToolLine, FixedWidthsOf(*pToolLine), pToolLine->GetCount());
  if (pToolRow->GetWidth() >= mainLine && DayRoom() >= 31) return;
  DirectUICore::CControlUI* hide = FindControl(L"BtnReplayHideRight");
  if (hide && hide->IsVisible()) m_pPaintManager->SendNotify(hide, L"click");
}
