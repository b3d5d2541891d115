/*
 * Edits up to five daily periods in controls that the layout already contains; rows are added and
 * removed by showing and hiding them. Attach must run first, since until then the control pointers
 * are null and the other methods find nothing to work on. The visible rows are kept as one block
 * from the top: AddRow shows the first hidden row, and DeleteRow moves values up and hides the
 * last. Validate reads the block, has it checked and marks the row at fault; the owning dialog
 * must handle the timer and call ClearErrors.
 */
#include "alarms/human_alarms/human_period_rows.h"

#include <vexor/directui/edit.h>
#include <vexor/directui/paint_manager.h>

#include <cwchar>

#include "alarms/human_alarms/human_alarm_periods.h"

namespace {

// The order start hour, start minute, end hour, end minute is shared by Attach, SetRow and Read;
// even indexes are hours.
const wchar_t* const kHumanPeriodEditNames[4] = {L"EditStartHour", L"EditStartMin", L"EditEndHour", L"EditEndMin"};

// Empty or non-numeric text gives 0. The value is clamped before the cast, so 300 becomes 255
// instead of wrapping to 44.
uint8_t HumanPeriodValue(DirectUICore::CControlUI* edit) {
  if (!edit) return 0;
  const long value = std::wcstol(edit->GetText().c_str(), nullptr, 10);
  return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

}  // namespace

HumanPeriodRows::HumanPeriodRows(const wchar_t* rowPrefix, const wchar_t* buttonPrefix, const wchar_t* labelPrefix)
    : rowPrefix_(rowPrefix), buttonPrefix_(buttonPrefix), labelPrefix_(labelPrefix) {}

// Rows count from 0 in the code and from 1 in the layout: row 0 with prefix "BtnSetTime" is
// "BtnSetTime1".
std::wstring HumanPeriodRows::Name(const wchar_t* prefix, int row) const { return prefix + std::to_wstring(row + 1); }

void HumanPeriodRows::Attach(DirectUICore::CPaintManagerUI* manager) {
  manager_ = manager;
  if (!manager_) return;
  for (int row = 0; row < kRows; ++row) {
    rows_[row] = manager_->FindControl(Name(rowPrefix_.c_str(), row));
    buttons_[row] = manager_->FindControl(Name(buttonPrefix_.c_str(), row));
    labels_[row] = manager_->FindControl(Name(labelPrefix_.c_str(), row));
    for (int field = 0; field < 4; ++field) {
      edits_[row][field] = manager_->FindControl(Name(kHumanPeriodEditNames[field], row));
      if (auto* edit = dynamic_cast<DirectUICore::CEditUI*>(edits_[row][field])) edit->SetMaxValue(field % 2 == 0 ? 23 : 59);
    }
    // Tags count from 1 like the control names, and DeleteRow expects them that way.
    for (DirectUICore::CControlUI* control : {rows_[row], buttons_[row], labels_[row]})
      if (control) control->SetTag(static_cast<uint64_t>(row + 1));
    for (DirectUICore::CControlUI* edit : edits_[row])
      if (edit) edit->SetTag(static_cast<uint64_t>(row + 1));
  }
}

// A row missing from the layout counts as hidden.
int HumanPeriodRows::VisibleRows() const {
  int count = 0;
  for (DirectUICore::CControlUI* row : rows_) count += row && row->IsVisible() ? 1 : 0;
  return count;
}

void HumanPeriodRows::ShowFirstOnly(const std::wstring& value) {
  for (int row = 0; row < kRows; ++row) {
    if (rows_[row]) rows_[row]->SetVisible(row == 0);
    for (DirectUICore::CControlUI* edit : edits_[row])
      if (edit) edit->SetText(row == 0 ? value : L"");
  }
  ClearErrors();
}

bool HumanPeriodRows::AddRow() {
  for (int row = 0; row < kRows; ++row) {
    if (!rows_[row] || rows_[row]->IsVisible()) continue;
    rows_[row]->SetVisible(true);
    for (DirectUICore::CControlUI* edit : edits_[row])
      if (edit) edit->SetText(L"0");
    // The label may still hold a message from when the row was last shown.
    if (labels_[row]) labels_[row]->SetText(L"");
    return true;
  }
  return false;
}

// Row 1 cannot be deleted. With four rows visible and tag 2, row 2 takes the values of row 3, row
// 3 those of row 4, and row 4 is hidden. This works only while the visible rows have no gap.
bool HumanPeriodRows::DeleteRow(int tag) {
  if (tag < 2 || tag > kRows) return false;
  const int visible = VisibleRows();
  for (int row = tag - 1; row + 1 < visible; ++row) {
    for (int field = 0; field < 4; ++field)
      if (edits_[row][field] && edits_[row + 1][field]) edits_[row][field]->SetText(edits_[row + 1][field]->GetText());
  }
  if (visible >= 1 && rows_[visible - 1]) rows_[visible - 1]->SetVisible(false);
  return true;
}

// Writes the values only; SetRowCount decides whether the row is visible. A row outside 0 to 4 is
// ignored.
void HumanPeriodRows::SetRow(int row, const SdkHumanAlarmTime& period) {
  if (row < 0 || row >= kRows) return;
  const int values[4] = {period.start_hour, period.start_minute, period.end_hour, period.end_minute};
  for (int field = 0; field < 4; ++field)
    if (edits_[row][field]) edits_[row][field]->SetText(std::to_wstring(values[field]));
}

// A count of 0 hides all rows, and one above kRows shows all of them.
void HumanPeriodRows::SetRowCount(int rows) {
  for (int row = 0; row < kRows; ++row)
    if (rows_[row]) rows_[row]->SetVisible(row < rows);
}

// Hidden rows are skipped and keep their state, so set the row count before calling this.
void HumanPeriodRows::SetEnabled(bool on) {
  for (int row = 0; row < kRows; ++row) {
    if (!rows_[row] || !rows_[row]->IsVisible()) continue;
    if (buttons_[row]) buttons_[row]->SetEnabled(on);
    for (DirectUICore::CControlUI* edit : edits_[row])
      if (edit) edit->SetEnabled(on);
  }
}

std::vector<SdkHumanAlarmTime> HumanPeriodRows::Read() const {
  std::vector<SdkHumanAlarmTime> periods;
  for (int row = 0; row < kRows; ++row) {
    if (!rows_[row] || !rows_[row]->IsVisible()) continue;
    periods.push_back(SdkHumanAlarmTime{HumanPeriodValue(Edit(row, 0)), HumanPeriodValue(Edit(row, 1)),
                                        HumanPeriodValue(Edit(row, 2)), HumanPeriodValue(Edit(row, 3))});
  }
  return periods;
}

// The output is filled even when the check fails, and must not be null.
bool HumanPeriodRows::Validate(std::vector<SdkHumanAlarmTime>* out) {
  *out = Read();
  const human_alarm::PeriodProblem problem = human_alarm::CheckPeriods(*out);
  if (problem.row < 0) return true;
  int seen = 0;
  for (int row = 0; row < kRows; ++row) {
    if (!rows_[row] || !rows_[row]->IsVisible()) continue;
    // problem.row is an index into the periods read, which counts visible rows only. With
    // problem.row 1, the first visible row is passed over and the second gets the text.
    if (seen++ != problem.row) continue;
    if (labels_[row]) labels_[row]->SetText(human_alarm::PeriodProblemText(problem, *out));
  }
  if (manager_ && TimerOwner()) manager_->SetTimer(TimerOwner(), kErrorTimer, kErrorMs);
  return false;
}

// Does not stop the timer; the dialog's timer handler does that.
void HumanPeriodRows::ClearErrors() {
  for (DirectUICore::CControlUI* label : labels_)
    if (label) label->SetText(L"");
}

// The row counts from 0; one out of range or without a label gives an empty string.
std::wstring HumanPeriodRows::ErrorText(int row) const {
  return row >= 0 && row < kRows && labels_[row] ? labels_[row]->GetText() : std::wstring();
}
