#pragma once
// The playback cell of a human alarm's detail: over a playback it offers
// the "real-time" button (notification "rtVideo"); the first record list
// of its device that covers the alarm time asks the detail dialog to start
// playing (WM_UI_PLAY_REQUEST), and at most two answers are watched.
// GUI thread only.
#include "video/cells/video_wnd_imp.h"

class CHumanScaleUI;

class CHumanWndUI : public CReplayWndImp {
 public:
  CHumanWndUI();
  LPCWSTR GetClass() const override { return L"HumanWndUI"; }
  void InitWindow() override;
  std::string GetScaleDeviceSn() const override;
  void OnRecordList(WPARAM found, int kind) override;
  int ListsAwaited() const { return awaited_; }
  bool RealTimeButtonShown() const;
  // Presses go on to the toolkit, which clicks the real-time button.
  LRESULT OnLButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  LRESULT OnLButtonUp(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;

  CHumanScaleUI* linkedScale = nullptr;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;

 private:
  void RequestPlayback();
  bool AlarmInCloudRecord() const;

  DirectUICore::CControlUI* picWnd_ = nullptr;
  bool tracking_ = false;
  int awaited_ = 2;
};
