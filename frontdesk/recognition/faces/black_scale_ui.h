#pragma once
// The timeline of a blacklist arrival's playback ("BlackScale" in layouts):
// the playback timeline that tells where the time it points at stands
// against the device's and the cloud's recorded stretches.
#include "ui/controls/replay_scale_ui.h"

class CBlackScaleUI : public playback::CReplayScaleUI {
 public:
  LPCWSTR GetClass() const override { return L"BlackScaleUI"; }
  void* GetInterface(LPCWSTR name) override;
  // kind 1 device records (when loaded) else cloud, 2 cloud, 3 device: 0
  // when the centre time is recorded, else the end of the list's last
  // stretch; -1 without a serial, segments or a loaded list.
  int32_t CheckRecordAt(int kind) const;
  // The scale belongs to a detail window.
  bool detailWindow = false;
};
