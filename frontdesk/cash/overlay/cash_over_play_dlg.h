#pragma once
// The playback dialog of the cash-overlay page: plays the POS trades of one
// camera one after another, each from advance seconds before its trade
// time for display seconds, with the trade's receipt over the video, then
// the next trade (or the same again while looping). Device-day mode starts
// at the day's midnight and shows the store's cameras as tiles to switch
// to; trade mode starts at one order. The chain runs by itself: the trades
// arrive (5010 wParam 1), a clip plays, its end (5025) or a stop of kind 1
// moves on; after the last trade of a list the next range is fetched and
// added. One dialog at a time: opening another closes the first. GUI
// thread only; the records sent with messages are copied before they are
// kept.
#include <apigate/cash_records.h>
#include <vexor/directui/dialog_builder.h>

#include <cstdint>
#include <memory>

#include "cash/overlay/cash_play_dialog.h"

struct PlayWndInfo;
class CDeviceItem;

namespace DirectUICore {
class CContainerUI;
}

class CCashOverPlayDlg : public CCashPlayDialog {
  UI_DECLARE_EVENT_TABLE(CCashOverPlayDlg)

 public:
  static constexpr const wchar_t* kLayout = L"Cash_Overlay/Dlg_CashOverlay_Play.xml";
  static constexpr int kTradePageSize = 20;
  // One camera tile of the device-day mode: picture, name, button.
  static constexpr const wchar_t* kCameraTileLayout = L"Cash_Overlay/WIDGET_CASH_PLAY_CAMERA.xml";

  // Device-day mode for the query's camera and day.
  explicit CCashOverPlayDlg(const SdkTradeListParam& query);
  // Trade mode for one order.
  CCashOverPlayDlg(const SdkTradeListParam& query, const TradeInfo& trade);

  bool Notify(DirectUICore::TNotifyUI& msg) override;

  bool DeviceDayMode() const { return mode_ == 1; }
  bool Looping() const { return loop_ != 0; }
  const SdkTradeListParam& Query() const { return query_; }
  const TradeInfo& CurrentTrade() const { return *current_; }

  // Query fields the page fills: camera device id, channel, start time.
  static int32_t QueryDeviceId(const SdkTradeListParam& q) { return q.anCallerValues[0]; }
  static int32_t QueryChannelId(const SdkTradeListParam& q) { return q.anCallerValues[1]; }
  static int32_t QueryTime(const SdkTradeListParam& q) { return q.anCallerValues[2]; }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CCashOverPlayDlg"; }
  void Init() override;

  void ShowTradeLabels();
  void ShowStoreAndCameras();
  void QueryTrades(int keep);
  void QueryDeviceRecords(uint32_t t);
  void PlayTradeAt(uint32_t s);
  void OnTradesReady(WPARAM wParam);
  void PlayNextTrade();
  void OnClipEnd();
  void OnPlayStopped(const PlayWndInfo& record, int kind);
  void OnPlayerLoading(WPARAM window);
  void MarkCameraButtons(bool playing);
  // The message map's handlers (virtual so that each entry can be traced).
  virtual void OnCameraClick(DirectUICore::TNotifyUI& msg);
  virtual void OnPosSearch(DirectUICore::TNotifyUI& msg);
  virtual void OnSearchFocus(DirectUICore::TNotifyUI& msg);
  virtual void OnSearchBlur(DirectUICore::TNotifyUI& msg);
  virtual void OnPlayClick(DirectUICore::TNotifyUI& msg);
  virtual void OnLoopClick(DirectUICore::TNotifyUI& msg);
  virtual LRESULT OnPlayStartResult(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnPlayerLoadingMsg(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnPlayerLoaded(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnPlayFailedMsg(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnClipEndMsg(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnTradesReadyMsg(WPARAM wParam, LPARAM lParam, bool& handled);

 private:
  void EnableQueryControls(bool on);
  void AddCameraTile(const CDeviceItem& device);
  // The scale's day moves to `s` less the advance, and is redrawn.
  void MoveScaleTo(uint32_t s);

  DirectUICore::CContainerUI* cameraRow_ = nullptr;
  DirectUICore::CDialogBuilder tileBuilder_;
  bool tileLayoutRead_ = false;
  DirectUICore::CControlUI* searchEdit_ = nullptr;
  DirectUICore::CControlUI* searchButton_ = nullptr;
  DirectUICore::CControlUI* playButton_ = nullptr;
  DirectUICore::CControlUI* loopButton_ = nullptr;
  DirectUICore::CControlUI* storeGroup_ = nullptr;
  DirectUICore::CControlUI* tradeGroup_ = nullptr;
  DirectUICore::CControlUI* orderLabel_ = nullptr;
  DirectUICore::CControlUI* timeLabel_ = nullptr;
  SdkTradeListParam query_{};
  std::unique_ptr<TradeInfo> current_;  // 46 KB: kept on the heap
  uint8_t loop_ = 0;
  uint8_t mode_ = 1;
};

// The window of the open playback dialog and the dialog, or null.
HWND OpenCashOverPlayWindow();
CCashOverPlayDlg* OpenCashOverPlayDialog();
// Closes an open dialog, then opens a new one over `owner` in device-day
// mode, or in trade mode for `trade`. Returns the new dialog (it frees
// itself when its window is gone), or null when it could not be made.
CCashOverPlayDlg* OpenCashOverPlayDlg(HWND owner, const SdkTradeListParam& query);
CCashOverPlayDlg* OpenCashOverPlayDlg(HWND owner, const SdkTradeListParam& query, const TradeInfo& trade);
