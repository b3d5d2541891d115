#pragma once
// The base of the video cells that show a stream in a native child window
// (the player module draws into it and names the cell by its handle): it
// routes the window's sizing, timer and mouse messages to virtual
// handlers, shows the cell's play state as a tip with a loading animation
// and percentage, and restarts or stops streams that never start (timer
// 5312) or stall (timer 5314). CReplayWndImp adds the record-time scale of
// a playback cell. GUI thread only.
#include <hublet/play_wnd_info.h>
#include <vexor/directui/control_wnd.h>

#include <cstdint>
#include <string>

#include "video/cells/play_state_codes.h"

namespace DirectUICore {
class CAnimationUI;
}

// Cell window timers shared by the live page and the cells.
inline constexpr UINT kCellRecordTimer = 5311;
inline constexpr UINT kCellLoadingTimer = 5312;
inline constexpr UINT kCellHideTipTimer = 5313;
inline constexpr UINT kCellStallTimer = 5314;
inline constexpr UINT kCellLoadingMs = 300;
inline constexpr UINT kCellStallMs = 20000;

// One 300-ms loading step: the tick count goes up by one, the percentage
// by one while the pacing allows (every tick up to 50, every third up to
// 120, every sixth up to 200, then every tenth), so 100 % comes at tick 230.
void AdvanceLoading(int32_t* ticks, int32_t* percentage);

class CVideoWndImp : public DirectUICore::CControlWndUI {
 public:
  CVideoWndImp();

  virtual void InitWindow();
  virtual LRESULT OnTimer(UINT msg, WPARAM timerId, LPARAM lParam, bool& handled);
  virtual LRESULT OnSize(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnLButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnLButtonUp(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnRButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnRButtonUp(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual void OnPlayOpened(HWND window);
  virtual void OnPlayStarted(HWND window);
  virtual void OnPlayInfo(const PlayWndInfo& record);
  virtual void OnPlayStopped(HWND window);
  // kind 1 time-out, 2 closed quietly, 3 viewing limit, else closed.
  virtual void OnPlayError(const PlayWndInfo& record, int kind);
  virtual void ShowPlayState(const PlayWndInfo& record, int code);
  virtual int GetPlayStateCode() const { return stateCode_; }

  void SetTipText(const std::wstring& text);
  int32_t LoadingPercentage() const { return percentage_; }
  int32_t LoadingTicks() const { return ticks_; }
  // The device serial of the attached time scale (none in this base).
  virtual std::string GetScaleDeviceSn() const { return std::string(); }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void InitControl() override { InitWindow(); }
  PlayWndInfo PlayRecord() const;
  void PaintRootBlack();
  void StopLoadingAnimation();

  DirectUICore::CLabelUI* tipLabel_ = nullptr;
  DirectUICore::CAnimationUI* anim_ = nullptr;
  int32_t ticks_ = 0;
  int32_t percentage_ = 0;
  int32_t stateCode_ = 0;
};

class CReplayWndImp : public CVideoWndImp {
 public:
  // The device serial the scale names (a time scale of the playback page).
  struct TimeScale {
    std::string deviceSn;
  };

  virtual void OnPlaybackOpened(const PlayWndInfo& record);
  // A record list of this cell's device: kind 2 cloud records, 3 device
  // records. Nothing in the base.
  virtual void OnRecordList(WPARAM wParam, int kind);
  std::string GetScaleDeviceSn() const override { return scale ? scale->deviceSn : std::string(); }

  // Handlers for the record-list messages (lParam the device's serial as a
  // wide text): the cell of that device takes them.
  LRESULT OnCloudRecordListMsg(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnRecordListMsg(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);

  const TimeScale* scale = nullptr;

 protected:
  LRESULT RecordListFor(WPARAM wParam, LPARAM lParam, int kind, bool& handled);
};
