#pragma once
// The video alarm pop-up: six alarm cells in a grid that grows from one
// cell to six as alarms play. While the player module holds queued alarms,
// a step every second hands it the next free cell; a play request while
// all six cells play is refused (the alarm stays queued). It shows each
// cell's play state, selects, enlarges and closes cells, and closing it
// stops every alarm and empties the queue. Its cell windows are
// AlarmWndList's. GUI thread only.
#include <vexor/directui/app_window.h>

#include <array>

namespace DirectUICore {
class CTileLayoutUI;
}
class CAlarmWndUI;
struct PlayWndInfo;

inline constexpr UINT kAlarmStepTimer = 5327;
inline constexpr UINT kAlarmStepMs = 1000;
inline constexpr int kAlarmCellCount = 6;

class CDlgVedioAlarm : public DirectUICore::CAppWindow {
 public:
  CDlgVedioAlarm();

  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;
  // Lays the grid out for `n` cells: 1, 2, 2 x 2 or 3 x 2 shown.
  void LayoutGrid(int n);
  int VisibleCount() const { return visibleCount_; }
  bool TimerOn() const { return timerOn_; }
  CAlarmWndUI* Cell(int index) const { return cells_[static_cast<size_t>(index)]; }
  CAlarmWndUI* Selected() const { return selected_; }
  CAlarmWndUI* Expanded() const { return expandedCell_; }

 protected:
  void Init() override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;

 private:
  void OnCloseClick();
  void AlarmStep();
  void OnPlayRequest(const void* channelRecord);
  void OnPlayFailed(const PlayWndInfo& record, int kind);
  void LayoutSingle();
  void Select(CAlarmWndUI* cell);
  CAlarmWndUI* CellOf(HWND window) const;
  void RelayoutOnSize();

  DirectUICore::CTileLayoutUI* layout_ = nullptr;
  std::array<CAlarmWndUI*, kAlarmCellCount> cells_{};
  CAlarmWndUI* selected_ = nullptr;
  CAlarmWndUI* fullScreenCell_ = nullptr;
  CAlarmWndUI* expandedCell_ = nullptr;
  DirectUICore::CControlUI* btnMax_ = nullptr;
  DirectUICore::CControlUI* btnRestore_ = nullptr;
  int visibleCount_ = 1;
  bool timerOn_ = false;
};
