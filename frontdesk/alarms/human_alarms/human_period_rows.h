#pragma once
// The five period rows the two human-alarm settings dialogs share: row 1
// adds a row, rows 2 to 5 delete theirs, each with four edits (hours up to
// 23, minutes up to 59) and a red error label that timer 5336 empties after
// 3 s. The dialogs name the controls with their own prefixes.
#include <apigate/human_alarm_records.h>

#include <string>
#include <vector>

namespace DirectUICore {
class CControlUI;
class CPaintManagerUI;
}  // namespace DirectUICore

class HumanPeriodRows {
 public:
  static constexpr int kRows = 5;
  static constexpr unsigned kErrorTimer = 5336;
  static constexpr unsigned kErrorMs = 3000;

  // rowPrefix: "htHumanSetTime" or "htBatchHumanTime"; buttonPrefix:
  // "BtnHumanSetTime" or "BtnSetTime"; labelPrefix: "LbHumanSetTime" or
  // "LbSetTime".
  HumanPeriodRows(const wchar_t* rowPrefix, const wchar_t* buttonPrefix, const wchar_t* labelPrefix);
  // Finds the controls and gives them their tags and limits.
  void Attach(DirectUICore::CPaintManagerUI* manager);

  int VisibleRows() const;
  // Only row 1, with `value` in its four edits.
  void ShowFirstOnly(const std::wstring& value);
  // Shows the first hidden row with "0"s; false when all five are shown.
  bool AddRow();
  // Deletes row `tag` (2 to 5), moving the rows below up.
  bool DeleteRow(int tag);
  void SetRow(int row, const SdkHumanAlarmTime& period);
  void SetRowCount(int rows);
  void SetEnabled(bool on);
  // The visible rows' periods, in order.
  std::vector<SdkHumanAlarmTime> Read() const;
  // Checks the periods; a problem goes to its row's label and starts the
  // timer. False when a problem was found.
  bool Validate(std::vector<SdkHumanAlarmTime>* out);
  void ClearErrors();
  std::wstring ErrorText(int row) const;
  // The button whose timer empties the labels (row 1's).
  DirectUICore::CControlUI* TimerOwner() const { return buttons_[0]; }

 private:
  std::wstring Name(const wchar_t* prefix, int row) const;
  DirectUICore::CControlUI* Edit(int row, int field) const { return edits_[row][field]; }

  std::wstring rowPrefix_, buttonPrefix_, labelPrefix_;
  DirectUICore::CPaintManagerUI* manager_ = nullptr;
  DirectUICore::CControlUI* rows_[kRows] = {};
  DirectUICore::CControlUI* buttons_[kRows] = {};
  DirectUICore::CControlUI* labels_[kRows] = {};
  DirectUICore::CControlUI* edits_[kRows][4] = {};
};
