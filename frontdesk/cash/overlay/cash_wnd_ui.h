#pragma once
// The video cell of the cash playback dialogs ("CashVideoWnd" in layouts,
// skin Cash_Overlay/Video_Wnd_Cash.xml): a playback cell with a receipt
// window floating over the top-left part of its video while a trade plays.
// It marks its window's trades on the dialog's scale when their data
// arrives (5052), reports a failed trade query over itself (5050), tells
// the scale which records the device holds (5102) and hides the receipt
// when its display time is over (5053); a trade the relay sends it (5051)
// goes up at once. GUI thread only.
#include <cstdint>
#include <memory>

#include "video/cells/video_wnd_imp.h"

struct TradeInfo;
class CCashScaleUI;
class CDlgCashInfo;

namespace DirectUICore {
class CControlUI;
}

// The builder callback of the cash playback dialogs: a CCashScaleUI for
// "CashScale", a CCashWndUI for "CashVideoWnd", else null.
DirectUICore::CControlUI* CreateCashPlaybackControl(LPCWSTR className);

class CCashWndUI : public CReplayWndImp {
 public:
  static constexpr int kReceiptWidth = 450;
  static constexpr int kReceiptHeight = 236;
  static constexpr int kReceiptMargin = 50;

  CCashWndUI();
  ~CCashWndUI() override;

  LPCWSTR GetClass() const override { return L"CashWndUI"; }
  void* GetInterface(LPCWSTR name) override;
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  std::string GetScaleDeviceSn() const override;

  void ShowPlayState(const PlayWndInfo& record, int code) override;
  void OnRecordList(WPARAM wParam, int kind) override;
  // kind 2 cloud, 3 device: the scale's state becomes 1 or -2.
  void OnRecordPresence(WPARAM flag, int kind);

  void ShowTrade(TradeInfo& trade);
  void EnsureReceiptWindow();
  void PlaceReceiptWindow();

  // The dialog's scale (not owned) and the receipt mode copied into the
  // receipt window when it is created.
  CCashScaleUI* cashScale = nullptr;
  int32_t receiptMode = 0;

  bool ReceiptWanted() const { return receiptWanted_; }
  bool Tracking() const { return tracking_ != 0; }
  CDlgCashInfo* ReceiptWindow() const { return receiptWnd_.get(); }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnSize(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  virtual void OnMouseMove();
  virtual void OnMouseLeave();
  virtual void OnMove();
  virtual void OnShowWindow(bool showing);

 private:
  void SyncReceiptVisibility(bool visible);
  void OnQueryFailed();
  void OnTradeData();
  // A trade of this window's channel sent by the relay (5051): marked on
  // the scale and put up at once.
  void OnPosTrade(const TradeInfo* trade);
  void PostToPlayDialog(WPARAM wParam);

  int32_t tracking_ = 0;
  bool receiptWanted_ = false;
  std::unique_ptr<CDlgCashInfo> receiptWnd_;
};
