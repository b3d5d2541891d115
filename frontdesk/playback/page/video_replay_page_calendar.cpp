// The page's calendar strip: the date shown, the day of the selected cell,
// the day buttons and the month arrows.
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/calendar.h>
#include <vexor/directui/container.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "playback/calendar_strip.h"
#include "ui/controls/replay_scale_ui.h"
#include "playback/page/video_replay_page.h"
#include "base/app_context.h"
#include "ui/lang_text.h"
#include "video/cells/replay_wnd_ui.h"

namespace {

constexpr int kCalendarSyncGroupCells = 9;
constexpr int kCalendarNoRecordCode = 13;

}  // namespace

void CVideoReplayPage::ShowCalendarDate(const LocalSystemTime& date, bool textOnly) {
  if (pCalendar) {
    wchar_t text[16] = {};
    std::swprintf(text, 16, L"%.4d-%.2d-%.2d", date.wYear, date.wMonth, date.wDay);
    pCalendar->SetText(text);
    pCalendar->SetSelectedDate(DirectUICore::UIDate{date.wYear, date.wMonth, date.wDay});
  }
  if (textOnly) return;
  if (calendar_strip::ShownDays(date.wYear, date.wMonth) == 0) return;
  if (pLbMonth) pLbMonth->SetText(LangKey(calendar_strip::MonthLabelKey(date.wMonth)));
  shownDate_ = date;
  ShowDayButtons();
}

void CVideoReplayPage::ShowCellDay(uint32_t t) {
  const int state = PlayState(pCurCell);
  playback::CReplayScaleUI* scale = pCurCell ? Scale(pCurCell->cellIndex) : nullptr;
  const bool liveDay = t == 0 && state == em_RVC;
  // A playing cell keeps its timeline at its play time: today's midnight
  // there would leave the playing time outside the timeline's half day, and
  // a record list answering in that moment would stop the play as having
  // no record.
  if (t == 0 && state == em_Playback && pCurCell) t = static_cast<uint32_t>(pCurCell->nPlayTime);
  const uint32_t shown = liveDay && scale ? scale->GetCentreTime() : t;
  LocalSystemTime date = calendar_strip::Today();
  if (shown != 0) UnixTimeToLocalTime(shown, &date);
  ShowCalendarDate(date, false);
  if (liveDay || !scale) return;
  if (state != em_Playback) scale->SetZoomLevel(playback::CReplayScaleUI::kMinZoom);
  scale->SetDayTime(t);
  scale->ResetDC();
}

void CVideoReplayPage::OnDayButton(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender || !pCalendar) return;
  const DirectUICore::UIDate chosen = pCalendar->GetSelectedDate();
  const std::wstring& name = msg.sender->GetName();
  if (name == L"BtnReMonthLeft" || name == L"BtnReMonthRight") {
    LocalSystemTime date{};
    date.wYear = static_cast<uint16_t>(chosen.year);
    date.wMonth = static_cast<uint16_t>(chosen.month);
    date.wDay = static_cast<uint16_t>(chosen.day);
    const LocalSystemTime moved = calendar_strip::StepMonth(date, name == L"BtnReMonthLeft" ? -1 : 1);
    ShowDayAt(moved.wYear, moved.wMonth, moved.wDay);
    return;
  }
  int day = 0;
  if (std::swscanf(name.c_str(), L"BtnReDay%d", &day) != 1 || day < 1 || day > 31) return;
  ShowDayAt(chosen.year, chosen.month, day);
}

void CVideoReplayPage::ShowDayAt(int year, int month, int day) {
  playback::CReplayScaleUI* scale = pCurCell ? Scale(pCurCell->cellIndex) : nullptr;
  const uint32_t timeOfDay = scale ? scale->GetCentreTime() : 0;
  const uint32_t t = calendar_strip::DayAtTimeOf(year, month, day, timeOfDay);
  ShowCellDay(t);
  ReloadRecordsForDay(t);
}

void CVideoReplayPage::CopyCurrentScaleToGroup() {
  playback::CReplayScaleUI* current = pCurCell ? Scale(pCurCell->cellIndex) : nullptr;
  if (!current) return;
  for (int n = 1; n <= kCalendarSyncGroupCells; ++n) {
    playback::CReplayScaleUI* member = Scale(n);
    if (!member || member == current) continue;
    member->SetZoomLevel(current->GetZoomLevel());
    member->SetDayTime(current->GetCentreTime());
    member->ResetDC();
  }
}

// The group's timelines follow the day; the cells play there and ask the
// lists their timelines do not know at that time.
void CVideoReplayPage::ReloadRecordsForDay(uint32_t t) {
  if (Synchronous()) CopyCurrentScaleToGroup();
  if (pScaleBody) pScaleBody->Invalidate();
  const int mode = SourceOfButton();
  const bool known = HasRecordsAt(mode, t);
  auto askLists = [this, mode, t](CReplayWndUI* cell, const std::string& key) {
    if (mode == kSourceAll || mode == kSourceCloud) QueryCloudRecords(cell, t, key);
    if (mode == kSourceAll || mode == kSourceLocal) QueryLocalRecords(cell, t, vexbase::Utf8ToWide(key));
    QueryTymbrClips(t, key, cell);
  };
  if (Synchronous()) {
    for (int n = 1; n <= kCalendarSyncGroupCells; ++n) {
      playback::CReplayScaleUI* scale = Scale(n);
      if (!Cell(n) || !scale || scale->GetDeviceSn().empty()) continue;
      scale->SetSourceMode(mode);
      if (!known) askLists(Cell(n), scale->GetDeviceSn());
    }
    PlayAtTime(known ? 1 : 0, t);
    return;
  }
  if (!pCurCell) return;
  playback::CReplayScaleUI* scale = Scale(pCurCell->cellIndex);
  // A cell that found no record on its day still shows its camera, which
  // another day plays.
  const bool keepsCamera = scale && !scale->GetDeviceSn().empty() && pCurCell->LastState() == kCalendarNoRecordCode;
  if (PlayState(pCurCell) == em_NoPlay && !keepsCamera) {
    dayPickedBeforeStart[pCurCell->cellIndex] = t;
    return;
  }
  if (scale) scale->SetSourceMode(mode);
  PlayAtTime(pCurCell->cellIndex, t);
  if (!known && scale && !scale->GetDeviceSn().empty()) askLists(pCurCell, scale->GetDeviceSn());
}
