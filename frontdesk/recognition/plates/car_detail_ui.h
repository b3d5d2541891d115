#pragma once
// The playback cell and the timeline of the car detail dialog ("CarVideoWnd"
// and "CarScale" in layouts). The cell's record-list answers set the
// linked timeline's cloud or device state (1 found, -2 not) and redraw it.
// GUI thread only.
#include "ui/controls/replay_scale_ui.h"
#include "video/cells/video_wnd_imp.h"

class CCarScaleUI : public playback::CReplayScaleUI {
 public:
  LPCWSTR GetClass() const override { return L"CarScaleUI"; }
  void* GetInterface(LPCWSTR name) override;
  // 0 when the centre time is recorded (device records when loaded, else
  // cloud); otherwise the end of the last stretch, -1 without records.
  int32_t CheckRecordAt() const;
};

class CCarWndUI : public CReplayWndImp {
 public:
  CCarWndUI();
  LPCWSTR GetClass() const override { return L"CarWndUI"; }
  std::string GetScaleDeviceSn() const override;
  void OnRecordList(WPARAM found, int kind) override;
  int PendingLists() const { return pending_; }

  CCarScaleUI* linkedScale = nullptr;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  int pending_ = 0;
};
