/*
 * Turns mouse input on seven day bars into lists of periods and converts them from and to plan
 * times. SetPlan fills the slots; DoEvent passes the mouse to handlers that toggle a selection or
 * track one drag, and CommitDrag merges or inserts the finished range. A slot is unused when its
 * start equals its end, and a day's used slots stay packed at the front, because counting,
 * painting and writing stop at the first unused one. SetControls should come before SetPlan, which
 * sets the buttons' first state.
 */
#include "devconfig/week_period_ui.h"

#include <vexor/directui/ui_defs.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

namespace {

// Sizes at 100 %, passed through Scale where they are used. The bar runs from 50 to 50 + 24 * 20 =
// 530.
constexpr int kWeekBarLeft = 50;
constexpr int kWeekHourWidth = 20;
constexpr int kWeekHours = 24;
constexpr int kWeekRowPitch = 45;
constexpr int kWeekBarTop = 20;
constexpr int kWeekBarBottom = 35;
// Presses count from 45 up to 540, a little beyond both ends of the bar, so 0:00 and 24:00 are
// easy to reach. BarPosition clamps the surplus.
constexpr int kWeekHitLeft = 45;
constexpr int kWeekHitExtra = 10;
constexpr int kWeekLabelWidth = 80;
constexpr int kWeekLabelHeight = 20;
constexpr int kWeekLabelTop = 38;
// The bar's left edge less half the label's width, 50 - 80 / 2, which centres the label under a
// bar position.
constexpr int kWeekLabelCentring = 10;
constexpr DWORD kWeekButtonOn = 0xFFFF860D;
constexpr DWORD kWeekButtonOff = 0xFF999999;

struct WeekClock {
  int hour;
  int minute;
};

}  // namespace

void* CWeekPeriodUI::GetInterface(LPCWSTR name) {
  if (name && std::wcscmp(name, L"WeekPeriod") == 0) return this;
  return CContainerUI::GetInterface(name);
}

int CWeekPeriodUI::HourWidth() const { return Scale(kWeekHourWidth); }

// The pointers are kept and used on later events, so the controls must outlive their use here.
// Null is accepted: without the label no time is shown, and without either button UpdateButtons
// does nothing.
void CWeekPeriodUI::SetControls(DirectUICore::CControlUI* timeLabel, DirectUICore::CControlUI* deleteButton,
                                DirectUICore::CControlUI* clearButton) {
  timeLabel_ = timeLabel;
  deleteButton_ = deleteButton;
  clearButton_ = clearButton;
}

// Leaves modified_ and the buttons alone; SetPlan and ClearAll set them as each needs.
void CWeekPeriodUI::Reset() {
  dragDay_ = -1;
  dragStart_ = dragCurrent_ = 0;
  dragging_ = false;
  for (int day = 0; day < kDays; ++day) {
    for (int i = 0; i < kPeriods; ++i) SetSlot(day, i, 0, 0);
  }
  selected_.fill(-1);
}

void CWeekPeriodUI::SetPlan(const WeekPlan* plan) {
  Reset();
  if (plan) {
    const int hourWidth = HourWidth();
    const auto position = [hourWidth](const uint8_t* t) {
      // Minutes and seconds are scaled together and cut down to a whole pixel: 8:10:00 gives 20 *
      // 600 / 3600 = 3, plus 160 for the hours, so 163.
      return hourWidth * (t[2] + t[1] * 60) / 3600 + hourWidth * t[0];
    };
    for (int day = 0; day < kDays; ++day) {
      for (int i = 0; i < kPeriods; ++i) {
        const SdkPlanPeriod& period = plan->days[day][i];
        if (std::equal(std::begin(period.start), std::end(period.start), std::begin(period.end))) break;
        SetSlot(day, i, position(period.start), position(period.end));
        // These two lines must follow SetSlot, which switches keepsLoaded_ off.
        loadedTimes_[day][i] = period;
        keepsLoaded_[day][i] = true;
      }
    }
  }
  UpdateButtons();
  modified_ = false;
  Redraw();
}

// The plan is written whether or not anything changed; the result tells the caller if it differs
// by the user's hand.
bool CWeekPeriodUI::GetPlan(WeekPlan* plan) const {
  if (!plan) return false;
  *plan = WeekPlan{};
  const int hourWidth = HourWidth();
  const auto write = [hourWidth](int x, uint8_t* t) {
    // Position 23 at 20 pixels an hour becomes hour 1 and minute 3 * 60 / 20 = 9. The bar's right
    // end, 480, becomes 24:00.
    t[0] = static_cast<uint8_t>(x / hourWidth);
    t[1] = static_cast<uint8_t>((x % hourWidth) * 60 / hourWidth);
    t[2] = 0;
  };
  for (int day = 0; day < kDays; ++day) {
    for (int i = 0; i < kPeriods && Used(day, i); ++i) {
      if (keepsLoaded_[day][i]) {
        plan->days[day][i] = loadedTimes_[day][i];
        continue;
      }
      write(starts_[day][i], plan->days[day][i].start);
      write(ends_[day][i], plan->days[day][i].end);
    }
  }
  return modified_;
}

int CWeekPeriodUI::PeriodCount(int day) const {
  if (day < 0 || day >= kDays) return 0;
  int count = 0;
  while (count < kPeriods && Used(day, count)) ++count;
  return count;
}

void CWeekPeriodUI::DeleteSelected() {
  for (int day = 0; day < kDays; ++day) {
    const int index = selected_[day];
    if (index < 0 || index >= kPeriods) continue;
    // Closes the gap from the left, so each slot is copied before it is overwritten. The last slot
    // is then cleared, or it would remain as a duplicate.
    for (int j = index; j + 1 < kPeriods; ++j) MoveSlot(day, j + 1, j);
    SetSlot(day, kPeriods - 1, 0, 0);
    selected_[day] = -1;
  }
  modified_ = true;
  UpdateButtons();
  Redraw();
}

void CWeekPeriodUI::ClearAll() {
  modified_ = true;
  Reset();
  UpdateButtons();
  Redraw();
}

void CWeekPeriodUI::UpdateButtons() {
  if (!deleteButton_ || !clearButton_) return;
  bool anySelected = false, anyUsed = false;
  for (int day = 0; day < kDays; ++day) {
    anySelected = anySelected || selected_[day] >= 0;
    // Slot 0 speaks for the whole day, since used slots are packed at the front.
    anyUsed = anyUsed || Used(day, 0);
  }
  deleteButton_->SetEnabled(anySelected);
  deleteButton_->SetBorderColor(anySelected ? kWeekButtonOn : kWeekButtonOff);
  clearButton_->SetEnabled(anyUsed);
  clearButton_->SetBorderColor(anyUsed ? kWeekButtonOn : kWeekButtonOff);
}

// Just the bars' own height counts: at 100 % day 0 answers for y 20 to 34 and day 1 for 65 to 79,
// with no row in between.
int CWeekPeriodUI::HitRow(POINT pt) const {
  const int x = pt.x - rcItem_.left, y = pt.y - rcItem_.top;
  const int left = Scale(kWeekHitLeft), right = Scale(kWeekHitLeft + kWeekHours * kWeekHourWidth + kWeekHitExtra);
  if (x < left || x >= right) return -1;
  for (int day = 0; day < kDays; ++day) {
    if (y >= Scale(kWeekBarTop + kWeekRowPitch * day) && y < Scale(kWeekBarBottom + kWeekRowPitch * day)) return day;
  }
  return -1;
}

int CWeekPeriodUI::BarPosition(int x) const {
  return std::clamp<int>(x - rcItem_.left - Scale(kWeekBarLeft), 0, Scale(kWeekHours * kWeekHourWidth));
}

// Three kinds of answer: a slot index, kPeriods for a miss on a full day, and -1 for a miss where
// a place is free. Press starts a drag on -1 alone.
int CWeekPeriodUI::FindPeriod(int x, int day) const {
  if (day < 0 || day >= kDays) return -1;
  int found = -1;
  const int count = PeriodCount(day);
  for (int i = 0; i < count; ++i) {
    // Both ends belong to a period, and the later one wins: with 40 to 80 and 80 to 120 loaded,
    // position 80 finds the second.
    if (starts_[day][i] <= x && x <= ends_[day][i]) found = i;
  }
  if (found >= 0) return found;
  return count == kPeriods ? kPeriods : -1;
}

void CWeekPeriodUI::DoEvent(DirectUICore::TEventUI& event) {
  const bool mouse = event.type > DirectUICore::UIEVENT__MOUSEBEGIN && event.type < DirectUICore::UIEVENT__MOUSEEND;
  // With the mouse disabled the event goes to the parent, so the week cannot be edited but the
  // surroundings still get it.
  if (mouse && !IsMouseEnabled()) {
    if (parent_) {
      parent_->DoEvent(event);
    } else {
      CControlUI::DoEvent(event);
    }
    return;
  }
  switch (event.type) {
    case DirectUICore::UIEVENT_BUTTONDOWN:
      Press(event.mouse);
      break;
    case DirectUICore::UIEVENT_MOUSEMOVE:
      Move(event.mouse);
      break;
    case DirectUICore::UIEVENT_BUTTONUP:
      Release(event.mouse);
      break;
    case DirectUICore::UIEVENT_MOUSELEAVE:
    case DirectUICore::UIEVENT_KILLFOCUS:
      Leave();
      break;
    default:
      break;
  }
  CContainerUI::DoEvent(event);
}

void CWeekPeriodUI::Press(POINT pt) {
  dragging_ = false;
  dragDay_ = HitRow(pt);
  if (dragDay_ < 0) {
    dragStart_ = dragCurrent_ = 0;
    return;
  }
  dragStart_ = BarPosition(pt.x);
  const int index = FindPeriod(dragStart_, dragDay_);
  if (index < 0) {
    dragging_ = true;
    dragCurrent_ = dragStart_;
    return;
  }
  // kPeriods means a full day and leaves the selection as it is. The buttons follow in Release,
  // not here.
  if (index < kPeriods) selected_[dragDay_] = selected_[dragDay_] == index ? -1 : index;
  dragStart_ = dragCurrent_ = 0;
  Redraw();
}

void CWeekPeriodUI::Move(POINT pt) {
  const int row = HitRow(pt);
  if (row < 0) {
    HideTimeLabel();
    return;
  }
  const int x = BarPosition(pt.x);
  // On another day's row dragCurrent_ stays put, so a drag that strays keeps its last position on
  // its own row.
  if (row == dragDay_ && dragging_) {
    dragCurrent_ = x;
    Redraw();
  }
  ShowTimeLabel(row, FindPeriod(x, row));
}

// The range ends where the button goes up when that is on the drag row,
// else where the mouse last was on it.
void CWeekPeriodUI::Release(POINT pt) {
  if (dragging_) {
    if (HitRow(pt) == dragDay_) dragCurrent_ = BarPosition(pt.x);
    if (dragStart_ != dragCurrent_) {
      CommitDrag();
      Redraw();
    }
  }
  dragDay_ = -1;
  dragStart_ = dragCurrent_ = 0;
  dragging_ = false;
  UpdateButtons();
}

// Leaving the control or losing focus finishes a drag as a release would. With dragging_ off, a
// button-up that comes later commits nothing.
void CWeekPeriodUI::Leave() {
  if (dragging_) {
    CommitDrag();
    Redraw();
  }
  dragStart_ = dragCurrent_ = 0;
  dragging_ = false;
  UpdateButtons();
  HideTimeLabel();
}

void CWeekPeriodUI::CommitDrag() {
  const int day = dragDay_;
  if (day < 0 || day >= kDays || dragStart_ == dragCurrent_) return;
  const int lo = std::min(dragStart_, dragCurrent_), hi = std::max(dragStart_, dragCurrent_);
  int place = -1, merged = 0, mergedStart = 0, mergedEnd = 0;
  for (int i = 0; i < kPeriods; ++i) {
    if (!Used(day, i)) {
      if (place < 0) place = i;
      break;
    }
    const int s = starts_[day][i], e = ends_[day][i];
    if (lo <= s && place < 0) place = i;
    // Two ranges overlap or touch when their lengths add up to at least their joint span. 40 to 80
    // and 80 to 120 give 80 against 80 and merge; from 81 on it is 79 against 80 and they stay
    // apart.
    if ((e - s) + (hi - lo) >= std::max(e, hi) - std::min(s, lo)) {
      if (place < 0) place = i;
      if (merged == 0) mergedStart = std::min(s, lo);
      mergedEnd = std::max({mergedEnd, e, hi});
      SetSlot(day, i, 0, 0);
      if (selected_[day] == i) selected_[day] = -1;
      ++merged;
    }
    // Counts on the day's periods being in rising order: past one that ends at or after the range,
    // no later one needs a look.
    if (e >= hi) break;
  }
  if (place < 0) place = PeriodCount(day);
  if (place >= kPeriods) place = 0;
  if (merged > 0) {
    SetSlot(day, place, mergedStart, mergedEnd);
    // Merging n periods frees n - 1 slots, and the later periods move down by that many. Three
    // merged into slot 0 bring slot 3 to slot 1.
    const int gap = merged - 1;
    if (gap > 0) {
      for (int j = place + 1; j < kPeriods; ++j) {
        const int from = j + gap;
        if (from < kPeriods) {
          MoveSlot(day, from, j);
        } else {
          SetSlot(day, j, 0, 0);
        }
      }
      // The selection follows its period down.
      if (selected_[day] > place) selected_[day] -= gap;
    }
  } else {
    InsertRange(day, place, lo, hi);
  }
  modified_ = true;
}

void CWeekPeriodUI::InsertRange(int day, int place, int lo, int hi) {
  // Runs from the top down so that no slot is overwritten before it is copied. The last slot drops
  // out; it is free, as Press starts a drag just on a day with room.
  for (int j = kPeriods - 1; j > place; --j) MoveSlot(day, j - 1, j);
  SetSlot(day, place, lo, hi);
  // Keeps the selection on the same period after the shift.
  if (selected_[day] >= place) {
    ++selected_[day];
    if (selected_[day] >= kPeriods) selected_[day] = -1;
  }
}

// A period set here is new or reshaped: it no longer keeps a loaded time.
void CWeekPeriodUI::SetSlot(int day, int index, int start, int end) {
  starts_[day][index] = start;
  ends_[day][index] = end;
  keepsLoaded_[day][index] = false;
}

// The source slot keeps its content, so callers must overwrite or clear it afterwards.
void CWeekPeriodUI::MoveSlot(int day, int from, int to) {
  starts_[day][to] = starts_[day][from];
  ends_[day][to] = ends_[day][from];
  loadedTimes_[day][to] = loadedTimes_[day][from];
  keepsLoaded_[day][to] = keepsLoaded_[day][from];
}

void CWeekPeriodUI::HideTimeLabel() {
  if (timeLabel_) timeLabel_->SetVisible(false);
}

void CWeekPeriodUI::ShowTimeLabel(int day, int index) {
  if (!timeLabel_) return;
  if (day < 0 || day >= kDays) {
    HideTimeLabel();
    return;
  }
  int start = dragStart_, end = dragCurrent_;
  // A period under the mouse takes precedence; otherwise the range being dragged is shown, and
  // with no such range the label hides.
  if (index >= 0 && index < kPeriods) {
    start = starts_[day][index];
    end = ends_[day][index];
  } else if (start == end) {
    HideTimeLabel();
    return;
  }
  if (start > end) std::swap(start, end);
  const int hourWidth = HourWidth();
  // Same rounding as in GetPlan, so a loaded 8:10 at position 163 is shown as 08:09 although it is
  // still written back as 8:10.
  const auto clock = [hourWidth](int x) { return WeekClock{x / hourWidth, (x % hourWidth) * 60 / hourWidth}; };
  const WeekClock from = clock(start), to = clock(end);
  wchar_t text[32];
  std::swprintf(text, 32, L"%02d:%02d-%02d:%02d", from.hour, from.minute, to.hour, to.minute);
  DirectUICore::CControlUI* label = timeLabel_;
  // When the label is a container, the text goes to its first child, while position and visibility
  // apply to the container.
  if (auto* box = dynamic_cast<DirectUICore::CContainerUI*>(timeLabel_); box && box->GetCount() > 0) {
    label = box->GetItemAt(0);
  }
  label->SetText(text);
  const int left = rcItem_.left + Scale(kWeekLabelCentring) + (start + end) / 2;
  const int top = rcItem_.top + Scale(kWeekLabelTop + kWeekRowPitch * day);
  timeLabel_->SetPos(RECT{left, top, left + Scale(kWeekLabelWidth), top + Scale(kWeekLabelHeight)});
  timeLabel_->SetVisible(true);
}

void CWeekPeriodUI::SetPos(RECT rc, bool needInvalidate) {
  // Comes before the base call, while the control still has its old rectangle.
  Invalidate();
  CContainerUI::SetPos(rc, needInvalidate);
}
