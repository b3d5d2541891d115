#pragma once
// One cell of the live-view grid ("VideoWndUI"): a control that owns the
// native window the player module draws into. It draws its chrome as small
// tool windows over the video (close and collection buttons, speed and
// recording badges, name label, the one-minute replay bar), shows the tip
// and loading animation, turns mouse input into selection, drag (format
// 1282 with the grid index), digital zoom and panning, offers the live
// cell's context menu, goes full screen or onto another monitor, and
// carries the point-of-sale and customer-flow overlays. GUI thread only.
#include <hublet/play_wnd_info.h>
#include <vexor/directui/control_wnd.h>

#include <cstdint>
#include <memory>
#include <string>

#include "video/cells/cell_record_clock.h"
#include "video/cells/play_state_codes.h"
#include "video/cells/video_cell_menu.h"

namespace DirectUICore {
class CAnimationUI;
class CButtonUI;
class COptionUI;
class CSliderUI;
class CMenuWnd;
}  // namespace DirectUICore

class CDlgTodayFlow;
class CDlgCashInfo;

class CVideoWndUI : public DirectUICore::CControlWndUI {
 public:
  static constexpr int kDragStartPx = 10;
  static constexpr int kRecordLimitSeconds = kCellRecordLimitSeconds;

  CVideoWndUI();
  ~CVideoWndUI() override;

  LPCWSTR GetClass() const override { return L"VideoWndUI"; }
  void* GetInterface(LPCWSTR name) override;
  UINT GetClassStyle() const override { return 8; }
  bool Notify(DirectUICore::TNotifyUI& msg) override;
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

  // Operations of the live page.
  void SetSelected(bool selected);
  bool IsSelected() const { return selected_ != 0; }
  void SetFullScreen(bool on);
  void SetTipText(const std::wstring& text);
  // Whether the cell's tip shows a text.
  bool ShowsTip() const;
  void StartRecordBadge();
  // Hides the recording badge and stops its clock (nothing when none shows).
  void StopRecordBadge();
  void LayoutNameLabel();
  void InitWindow();
  // The live page's play states: a stream is loading (tip with the
  // percentage, animation, timer 5312), or shown (play-state code 8).
  void StartLoading();
  // Loading ends and the cell says `text` over its last picture.
  void ShowWaiting(const std::wstring& text);
  // The stream went on: its pictures show again, with the camera's name.
  void EndWaiting();
  void ShowStream();

  // State the live page sets and reads.
  int32_t gridIndex = 0;
  int32_t playStateCode = kCellClosedQuiet;  // the live page's last CellPlayState
  std::wstring shownAlias;  // the name of the camera the cell shows, or was last asked to play
  uint8_t fullScreenMode = 0;        // "CancelFullScreen" mode
  uint8_t changeFullScreenMode = 0;  // "ChangeFullScreen" mode
  uint8_t expandedMode = 0;          // "CancelExpandScreen" mode
  // The live page's grid size (cells shown).
  int32_t gridCells = 4;

  bool IsOnMonitor() const { return onMonitor_ != 0; }
  int32_t RecordingSeconds() const { return recordClock_.Seconds(); }
  int32_t LoadingPercentage() const { return percentage_; }
  int DragsStarted() const { return dragsStarted_; }
  bool CashOverlayShown() const { return cashShown_; }
  // The point-of-sale receipt window, null before the first receipt.
  CDlgCashInfo* CashPopup() const { return cashDlg_.get(); }
  bool FlowOverlayShown() const { return flowShown_; }
  // Today's customer-flow pop-up, null before the first flow record.
  CDlgTodayFlow* FlowPopup() const { return flowDlg_.get(); }
  bool ReplayIdle() const { return replayIdle_ != 0; }
  // The menu of the last right click (its items), null once it closed.
  DirectUICore::CMenuWnd* OpenMenu() const;

  // A control of the cell's window or of one of its tool windows.
  DirectUICore::CControlUI* FindControl(const wchar_t* name) const;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void InitControl() override { InitWindow(); }

 private:
  PlayWndInfo PlayRecord() const;
  // The cursor left the cell, or went over its name label or one of its
  // overlays (which lie over the video).
  bool LeftForGood(POINT cursor) const;
  void OnMouseLeave();
  void NotifyPage(const wchar_t* type);
  void OnMouseMove(WPARAM wParam, LPARAM lParam);
  void OnLButtonDown(LPARAM lParam);
  void OnDoubleClick();
  void ShowContextMenu(POINT click);
  void OnMenuItem(const std::wstring& name, uint64_t tag);
  void OnLoadingTimer();
  // Ends the loading display of a cell whose play is gone: no text, no
  // animation, nothing shown.
  void StopLoadingWithoutPlay();
  // Counters, timer, animation and text of the loading display gone.
  void EndLoading();
  void OnStallTimer();
  void MoveToMonitor(int number);
  void ComeBackFromMonitor();
  void OnPosData(const void* trade);
  void OnDrawArea(const void* area);
  void PlaceToolWindows();
  CellMenuFacts MenuFacts(const PlayWndInfo& record) const;
  const char* ChannelKey(const PlayWndInfo& record) const;

  uint8_t tracking_ = 0;
  uint8_t selected_ = 0;
  uint8_t onMonitor_ = 0;
  int32_t ticks_ = 0;
  int32_t percentage_ = 0;
  POINT press_{-1, -1};
  bool pressed_ = false;
  int dragsStarted_ = 0;
  CellRecordClock recordClock_;
  char lastReceipt_[32] = {};
  bool cashShown_ = false;
  bool cashHasData_ = false;
  bool flowShown_ = false;
  std::unique_ptr<CDlgTodayFlow> flowDlg_;
  std::unique_ptr<CDlgCashInfo> cashDlg_;
  uint8_t replayIdle_ = 1;
  RECT savedRect_{};
  std::string channelKey_;

  DirectUICore::CLabelUI* nameText_ = nullptr;
  DirectUICore::CControlUI* nameWnd_ = nullptr;
  DirectUICore::CLabelUI* waitText_ = nullptr;
  DirectUICore::CControlUI* waitWnd_ = nullptr;  // the strip saying the cell waits for its service
  DirectUICore::CControlUI* closeWnd_ = nullptr;
  DirectUICore::CControlUI* collectionWnd_ = nullptr;
  DirectUICore::CControlUI* speedWnd_ = nullptr;
  DirectUICore::CButtonUI* speedButton_ = nullptr;
  DirectUICore::CLabelUI* tipLabel_ = nullptr;
  DirectUICore::CAnimationUI* anim_ = nullptr;
  DirectUICore::CControlUI* animRow_ = nullptr;
  DirectUICore::CControlUI* shortcutWnd_ = nullptr;
  DirectUICore::COptionUI* flushOption_ = nullptr;
  DirectUICore::COptionUI* playOption_ = nullptr;
  DirectUICore::CSliderUI* slider_ = nullptr;
  DirectUICore::CControlUI* recordWnd_ = nullptr;
};
