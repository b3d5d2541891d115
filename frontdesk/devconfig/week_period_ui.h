#pragma once
// A weekly schedule edited with the mouse ("WeekPeriod" in layouts): seven
// day rows, Monday first, each a 24-hour bar 20 (scaled) pixels an hour on
// which up to 8 periods are dragged; a press on a period selects it (again:
// clears it) for the delete button. Periods are kept as bar positions, so
// a new or reshaped period is written at the bar's resolution (3 minutes
// at 100 %); a loaded period the user leaves alone keeps its loaded time.
#include <apigate/device_setting_records.h>
#include <vexor/directui/container.h>

#include <array>

// The schedule of one week: 7 days, Monday first, 8 periods a day; a
// period whose start equals its end ends that day's list.
struct WeekPlan {
  SdkPlanPeriod days[kPlanDays][kPlanPeriods];
};
static_assert(sizeof(WeekPlan) == 336);
static_assert(sizeof(WeekPlan) == sizeof(SdkSettingStorageLayout::week));

// The plan of a storage record's week.
inline WeekPlan WeekPlanOf(const SdkPlanPeriod (&week)[kPlanDays][kPlanPeriods]) {
  WeekPlan plan{};
  for (int day = 0; day < kPlanDays; ++day) {
    for (int period = 0; period < kPlanPeriods; ++period) plan.days[day][period] = week[day][period];
  }
  return plan;
}

class CWeekPeriodUI : public DirectUICore::CContainerUI {
 public:
  static constexpr int kDays = kPlanDays;
  static constexpr int kPeriods = kPlanPeriods;

  LPCWSTR GetClass() const override { return L"WeekPeriodUI"; }
  void* GetInterface(LPCWSTR name) override;

  void SetControls(DirectUICore::CControlUI* timeLabel, DirectUICore::CControlUI* deleteButton,
                   DirectUICore::CControlUI* clearButton);
  void SetPlan(const WeekPlan* plan);
  // Writes the periods as times; returns whether they changed since the
  // last SetPlan (false and nothing written for a null plan).
  bool GetPlan(WeekPlan* plan) const;
  void DeleteSelected();
  void ClearAll();
  void Reset();
  void UpdateButtons();

  // Read-outs for the page and for tests.
  bool modified() const { return modified_; }
  int selectedPeriod(int day) const { return day >= 0 && day < kDays ? selected_[day] : -1; }
  int PeriodCount(int day) const;
  int periodStart(int day, int index) const { return starts_[day][index]; }
  int periodEnd(int day, int index) const { return ends_[day][index]; }
  int HourWidth() const;
  // The row under a window point (-1: none) and a window x on the bar.
  int HitRow(POINT pt) const;
  int BarPosition(int x) const;
  int FindPeriod(int x, int day) const;

  void DoEvent(DirectUICore::TEventUI& event) override;
  void DoPaint(vexgfx::DrawContext& dc, const RECT& paint) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;

 private:
  bool Used(int day, int index) const { return starts_[day][index] != ends_[day][index]; }
  void Press(POINT pt);
  void Move(POINT pt);
  void Release(POINT pt);
  void Leave();
  void CommitDrag();
  void InsertRange(int day, int place, int lo, int hi);
  void SetSlot(int day, int index, int start, int end);
  void MoveSlot(int day, int from, int to);
  void ShowTimeLabel(int day, int index);
  void HideTimeLabel();
  void PaintGrid(vexgfx::DrawContext& dc);
  void Redraw() { Invalidate(); }

  DirectUICore::CControlUI* timeLabel_ = nullptr;
  DirectUICore::CControlUI* deleteButton_ = nullptr;
  DirectUICore::CControlUI* clearButton_ = nullptr;
  int dragDay_ = -1;
  std::array<int, kDays> selected_{-1, -1, -1, -1, -1, -1, -1};
  int dragStart_ = 0;
  int dragCurrent_ = 0;
  bool dragging_ = false;
  int starts_[kDays][kPeriods]{};
  int ends_[kDays][kPeriods]{};
  // The time each period was loaded with, written back as it was while the
  // user leaves that period alone (the bar cannot show every minute).
  SdkPlanPeriod loadedTimes_[kDays][kPeriods]{};
  bool keepsLoaded_[kDays][kPeriods]{};
  bool modified_ = false;
};
