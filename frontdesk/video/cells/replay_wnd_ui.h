#pragma once
// One cell of the playback page's grid ("ReplayWndUI"): a control that owns
// the native window the player module draws a recorded stream into. It
// shows the playback states (checking, loading, ready, no record, query in
// progress), a close and a collect button, a recording clock, a name label
// and a listen button as small tool windows, offers the playback context
// menu, goes full screen on its own or onto another monitor, starts the
// synchronous playback when its ready picture is clicked, carries the
// receipt, customer-flow and heat-area windows that follow it, and tells
// its timeline which record sources have records now. GUI thread only.
#include <hublet/play_wnd_info.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "video/overlays/flow_today_dlg.h"
#include "video/cells/replay_hot_area_dialog.h"
#include "video/cells/cell_record_clock.h"
#include "video/cells/video_cell_menu.h"
#include "video/cells/video_wnd_imp.h"

struct TradeInfo;
class CDlgCashInfo;
namespace DirectUICore {
class CButtonUI;
}
namespace playback {
class CReplayScaleUI;
}

inline constexpr UINT kReplayReceiptTimer = 5320;

// The playback menu: the live window's items for a live window, and for a
// playback window everything after them.
std::vector<CellMenuItem> ReplayCellMenuItems(const CellMenuFacts& facts);

class CReplayWndUI : public CReplayWndImp {
 public:
  static constexpr int kDragStartPx = 10;
  static constexpr int kRecordLimitSeconds = kCellRecordLimitSeconds;

  CReplayWndUI();
  ~CReplayWndUI() override;

  LPCWSTR GetClass() const override { return L"ReplayWndUI"; }
  void* GetInterface(LPCWSTR name) override;
  UINT GetClassStyle() const override { return 8; }
  bool Notify(DirectUICore::TNotifyUI& msg) override;
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

  // Operations of the playback page.
  void InitWindow() override;
  void SetSelected(bool selected);
  bool IsSelected() const { return selected_; }
  void UpdatePlayState(const PlayWndInfo& record, int code) { ShowPlayState(record, code); }
  void ShowPlayState(const PlayWndInfo& record, int code) override;
  // The player module asks the service again for the camera's play token:
  // the cell says so until the play starts.
  void ShowWaiting(const std::wstring& text);
  // A waiting cell the user stops goes empty: the player module holds no
  // play of it to report stopped.
  void StopWaiting();
  void SetFullScreen(bool on);
  void ShowTimeLabel();
  void StopTimeLabel();
  void SetOverlayItems(const TradeInfo& item, bool replace);
  void ShowCashInfo();
  // The listening button's look for the record's sound state.
  void ApplyListenLook(const PlayWndInfo& record);
  ReplayHotAreaDialog* OpenHotArea();
  void AttachScale(playback::CReplayScaleUI* timeline) { timeline_ = timeline; }
  playback::CReplayScaleUI* Scale() const { return timeline_; }
  void SetScaleDeviceSn(const std::string& serial);
  std::string GetScaleDeviceSn() const override;
  std::string GetPrevScaleDeviceSn() const;
  void SetPrevScaleDeviceSn(const std::string& serial);

  // State the page sets.
  bool standAlone = false;
  bool expanded = false;
  int32_t cellIndex = 0;
  // The day the cell shows (seconds since 1970) and the one before.
  int64_t nPlayTime = 0;
  int64_t nPrevPlayTime = 0;
  // The name of the camera last asked for in the cell: before its play
  // token comes the player module holds no record of it.
  std::wstring askedName;
  // Whether the record lists asked for the cell's day (half a day either
  // side of nPlayTime) tell about t: outside them a gap on the timeline
  // is only what nobody asked for yet.
  bool ListsCover(int64_t t) const;

  int LastState() const { return lastState_; }
  bool IsFullScreen() const { return fullScreen_; }
  bool IsOnMonitor() const { return onMonitor_; }
  int32_t RecordingSeconds() const { return recordClock_.Seconds(); }
  int DragsStarted() const { return dragsStarted_; }
  size_t OverlayCount() const { return overlayItems_.size(); }
  bool ReplaceMode() const { return replaceMode_; }
  bool ReceiptShown() const { return receiptShown_; }
  bool FlowShown() const { return flowShown_; }
  const CDlgCashInfo* ReceiptWindow() const { return receiptWnd_.get(); }
  // The receipt's scrolling and display time hold while the playback is
  // paused (the receipt window keeps its own timer).
  void PauseReceipt(bool paused);
  CDlgTodayFlow* FlowWindow() const { return flowWnd_.get(); }
  const ReplayHotAreaDialog* HotAreaDialog() const { return hotAreaDlg_.get(); }
  ReplayHotAreaDialog* HotAreaDialog() { return hotAreaDlg_.get(); }
  // A control of the cell's window or of one of its tool windows.
  DirectUICore::CControlUI* FindControl(const wchar_t* name) const;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnTimer(UINT msg, WPARAM timerId, LPARAM lParam, bool& handled) override;
  LRESULT OnSize(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  LRESULT OnLButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  LRESULT OnLButtonUp(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  LRESULT OnRButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  LRESULT OnRButtonUp(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnRecordList(WPARAM wParam, int kind) override;

 private:
  bool HotAreaOpen() const { return hotAreaDlg_ && hotAreaDlg_->open; }
  void NotifyPage(const wchar_t* type, WPARAM wParam);
  void ShowReadyPicture(const char* image, const char* deviceKey, const char* namedKey);
  void StopToEmpty(const PlayWndInfo& record, int code);
  void StartLoadingState(bool replay);
  void ShowStoreName(const PlayWndInfo& record);
  void EndWaitStrip();
  void LayoutNameLabel();
  void OnMouseMove(WPARAM wParam, LPARAM lParam);
  bool LeftForGood() const;
  void OnDoubleClick();
  void ShowContextMenu(POINT click);
  void OnMenuItem(const std::wstring& name, uint64_t tag);
  void MoveToMonitor(int number);
  void LiftToRect(const RECT& screen);
  void ComeBackFromMonitor();
  void OnListen();
  void OnCollect();
  CellMenuFacts MenuFacts(const PlayWndInfo& record) const;
  void SetFloatingTopmost(bool on);
  // Overlays and record sources.
  void OnPosData(const TradeInfo* trade);
  void OnDrawArea(const void* flowRecord);
  void ReceiptStep();
  void PlaceFloatingWindows();
  void OnAudioList(WPARAM wParam);

  bool selected_ = false;
  bool fullScreen_ = false;
  bool onMonitor_ = false;
  POINT downPoint_{-1, -1};
  bool leftDown_ = false;
  int dragsStarted_ = 0;
  CellRecordClock recordClock_;
  int32_t lastState_ = 0;
  RECT savedRect_{};
  std::vector<std::unique_ptr<TradeInfo>> overlayItems_;
  int64_t receiptDueTime_ = 0;
  bool replaceMode_ = false;
  bool receiptShown_ = false;
  bool flowShown_ = false;
  std::unique_ptr<CDlgCashInfo> receiptWnd_;
  std::unique_ptr<CDlgTodayFlow> flowWnd_;
  std::unique_ptr<ReplayHotAreaDialog> hotAreaDlg_;
  playback::CReplayScaleUI* timeline_ = nullptr;

  DirectUICore::CLabelUI* nameText_ = nullptr;
  DirectUICore::CControlUI* nameWnd_ = nullptr;
  DirectUICore::CControlUI* closeWnd_ = nullptr;
  DirectUICore::CControlUI* collectionWnd_ = nullptr;
  DirectUICore::CControlUI* readyPicture_ = nullptr;
  DirectUICore::CControlUI* animRow_ = nullptr;
  DirectUICore::CControlUI* recordWnd_ = nullptr;
  DirectUICore::CControlUI* listenWnd_ = nullptr;
  DirectUICore::CButtonUI* listenButton_ = nullptr;
  DirectUICore::CControlUI* waitWnd_ = nullptr;  // the strip saying the cell waits for its service
  DirectUICore::CLabelUI* waitText_ = nullptr;
  // The name label the strip took the place of, shown again after it.
  bool nameBehindWait_ = false;
};
