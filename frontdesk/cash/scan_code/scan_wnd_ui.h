#pragma once
// One cell of the scan-code playback dialog: the recorded video of a
// store's camera with its loading progress and play failures (the shared
// cell base), its timeline's record state, and the goods scans presented
// one after another in a tip window while the video plays: the first 10 s
// after the list arrives, each further one after the gap between scan
// times, hidden after 20 s of a longer gap. GUI thread only.
#include <apigate/scan_code_api.h>

#include <memory>
#include <vector>

#include "video/cells/video_wnd_imp.h"

class CScanScaleUI;
class CDlgScanCodeOverlayTip;

inline constexpr UINT kScanNextTipTimer = 5336;
inline constexpr UINT kScanHideTipTimer = 5337;
inline constexpr UINT kScanFirstTipMs = 10000;
inline constexpr UINT kScanTipHoldMs = 20000;

class CScanWndUI : public CReplayWndImp {
 public:
  CScanWndUI();
  ~CScanWndUI() override;
  LPCWSTR GetClass() const override { return L"ScanWndUI"; }
  void InitWindow() override;
  void ShowPlayState(const PlayWndInfo& record, int code) override;
  LRESULT OnTimer(UINT msg, WPARAM timerId, LPARAM lParam, bool& handled) override;
  LRESULT OnLButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  LRESULT OnRButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  std::string GetScaleDeviceSn() const override;
  void OnRecordList(WPARAM found, int kind) override;

  void SetTipRecords(const std::vector<ScanCodeRecord>& records);
  void UpdateTip(bool showAllowed, bool hideFirst);
  void SetTipsEnabled(bool on);
  void SetSelected(bool on);
  void SetScaleDeviceSn(const std::string& serial);
  bool TipVisible() const;
  const ScanCodeRecord& CurrentTip() const { return current_; }

  CScanScaleUI* scale = nullptr;
  bool selected = false;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void NextTip();
  void HideTip();
  void PostPlayRequest(WPARAM wParam);

  std::vector<ScanCodeRecord> records_;
  size_t next_ = 0;
  ScanCodeRecord current_;
  bool showing_ = false;
  bool tipsEnabled_ = true;
  std::unique_ptr<CDlgScanCodeOverlayTip> tip_;
};
