// The page's rows on a narrow window: the day row shows the days around the
// chosen one when all of the month's do not fit, the tool row breaks into
// lines between fixed groups of controls, and the side panel starts
// collapsed when the rows need its room.
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/paint_manager.h>

#include <vector>

#include "playback/calendar_strip.h"
#include "playback/page/video_replay_page.h"

namespace {

// The first control of each group of the tool row after the first: a line
// breaks only before one of these, so the controls of a group stay side by
// side, and the ones before a group that appears while a record plays
// (htFullFrameRate) keep their places.
constexpr const wchar_t* kToolGroupStarts[] = {L"BtnReplayScale", L"htFullFrameRate", L"ReplayToolSpace"};
// The lines the tool row may take before the side panel gives up its room.
constexpr int kToolLinesBesidePanel = 2;
constexpr const wchar_t* kToolLineNames[] = {L"ReplayToolLine", L"ReplayToolLine2", L"ReplayToolLine3",
                                             L"ReplayToolLine4"};

// The width `row` needs to show controls of `fixedWidths` in all side by
// side, with its insets and child padding.
int RowWidthFor(const DirectUICore::CContainerUI& row, int fixedWidths, int controls) {
  const RECT inset = row.GetInset();
  return inset.left + inset.right + fixedWidths + row.GetChildPadding() * (controls > 0 ? controls - 1 : 0);
}

bool StartsToolGroup(const DirectUICore::CControlUI& control) {
  for (const wchar_t* name : kToolGroupStarts) {
    if (control.GetName() == name) return true;
  }
  return false;
}

}  // namespace

void CVideoReplayPage::FindFittedRows() {
  pCalendarRow = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"ReplayCalendarRow"));
  pToolRow = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"ReplayToolRow"));
  for (const wchar_t* name : kToolLineNames) {
    if (auto* line = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(name))) pToolLines.push_back(line);
  }
  // The rows fit themselves whenever they get another width, in the same
  // layout pass, whatever changed it (window, splitter or side panels).
  if (pCalendarRow) calendarSizeKey = pCalendarRow->AddSizeHandler([this](DirectUICore::CControlUI&) { ShowDayButtons(); });
  if (pToolRow) toolRowSizeKey = pToolRow->AddSizeHandler([this](DirectUICore::CControlUI&) { FitToolRow(); });
}

void CVideoReplayPage::ForgetFittedRows() {
  if (pCalendarRow && calendarSizeKey) pCalendarRow->RemoveSizeHandler(calendarSizeKey);
  if (pToolRow && toolRowSizeKey) pToolRow->RemoveSizeHandler(toolRowSizeKey);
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

// The tool row's controls in their order, wherever they stand now.
std::vector<DirectUICore::CControlUI*> CVideoReplayPage::ToolControls() const {
  std::vector<DirectUICore::CControlUI*> controls;
  for (const DirectUICore::CContainerUI* line : pToolLines) {
    for (int index = 0; index < line->GetCount(); ++index) controls.push_back(line->GetItemAt(index));
  }
  return controls;
}

// The line of each tool control when the row is `width` wide: groups go on
// a line while they fit, each with every control it can show (so the lines
// stay put while a record starts or stops); a group wider than the row
// still gets a line of its own.
std::vector<int> CVideoReplayPage::ToolLinesFor(const std::vector<DirectUICore::CControlUI*>& controls,
                                                int width) const {
  const DirectUICore::CContainerUI& model = *pToolLines.front();
  const int last = static_cast<int>(pToolLines.size()) - 1;
  std::vector<int> lines(controls.size(), 0);
  int line = 0;
  int lineWidths = 0;
  int lineControls = 0;
  for (size_t begin = 0; begin < controls.size();) {
    size_t end = begin + 1;
    while (end < controls.size() && !StartsToolGroup(*controls[end])) ++end;
    int groupWidths = 0;
    for (size_t index = begin; index < end; ++index) groupWidths += controls[index]->GetFixedWidth();
    const int groupControls = static_cast<int>(end - begin);
    const bool fits = RowWidthFor(model, lineWidths + groupWidths, lineControls + groupControls) <= width;
    if (!fits && lineControls > 0 && line < last) {
      ++line;
      lineWidths = 0;
      lineControls = 0;
    }
    lineWidths += groupWidths;
    lineControls += groupControls;
    for (size_t index = begin; index < end; ++index) lines[index] = line;
    begin = end;
  }
  return lines;
}

void CVideoReplayPage::FitToolRow() {
  if (!pToolRow || pToolLines.empty() || pToolRow->GetWidth() <= 0) return;
  const std::vector<DirectUICore::CControlUI*> controls = ToolControls();
  const std::vector<int> lines = ToolLinesFor(controls, pToolRow->GetWidth());
  bool placed = true;
  for (size_t index = 0; index < controls.size(); ++index) {
    placed = placed && controls[index]->GetParent() == pToolLines[lines[index]];
  }
  if (placed) return;
  for (DirectUICore::CContainerUI* line : pToolLines) {
    line->SetAutoDestroy(false);
    while (line->GetCount() > 0) line->RemoveAt(0);
    line->SetAutoDestroy(true);
  }
  int height = 0;
  for (size_t line = 0; line < pToolLines.size(); ++line) {
    bool used = false;
    for (int at : lines) used = used || at == static_cast<int>(line);
    // Shown before the controls arrive, so they arrive shown.
    pToolLines[line]->SetVisible(used);
    if (used) height += pToolLines[line]->GetFixedHeight();
  }
  for (size_t index = 0; index < controls.size(); ++index) pToolLines[lines[index]]->Add(controls[index]);
  pToolRow->SetFixedHeight(height);
}

// Once, when the page first shows: a side panel that takes the room the
// rows need (the day row short of a month, the tool row on more than two
// lines) starts collapsed; its own show button brings it back.
void CVideoReplayPage::CollapseSidePanelWhenNarrow() {
  if (sidePanelFitted_ || !m_pPaintManager || !pToolRow || pToolLines.empty()) return;
  if (pToolRow->GetWidth() <= 0) return;
  sidePanelFitted_ = true;
  const std::vector<DirectUICore::CControlUI*> controls = ToolControls();
  const std::vector<int> lines = ToolLinesFor(controls, pToolRow->GetWidth());
  const bool fewLines = lines.empty() || lines.back() < kToolLinesBesidePanel;
  if (fewLines && DayRoom() >= 31) return;
  DirectUICore::CControlUI* hide = FindControl(L"BtnReplayHideRight");
  if (!hide || !hide->IsVisible()) return;
  m_pPaintManager->SendNotify(hide, L"click");
  // The rows have the panel's room now: fit them to it.
  ApplyResizeRule();
}
