#pragma once
// The playback cell of a blacklist arrival: the record-list answers of its
// device set the linked timeline's cloud or device state (1 found, -2 not)
// and redraw it. GUI thread only.
#include "video/cells/video_wnd_imp.h"

class CBlackScaleUI;

class CBlackWndUI : public CReplayWndImp {
 public:
  CBlackWndUI();
  LPCWSTR GetClass() const override { return L"BlackWndUI"; }
  std::string GetScaleDeviceSn() const override;
  void OnRecordList(WPARAM found, int kind) override;

  CBlackScaleUI* linkedScale = nullptr;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
};
