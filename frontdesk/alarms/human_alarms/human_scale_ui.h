#pragma once
// The timeline of a human alarm's playback ("HumanScale" in layouts): the
// playback timeline with the alarm's 15 seconds marked over the recorded
// stretches, and where the alarm time stands against them.
#include "ui/controls/replay_scale_ui.h"

class CHumanScaleUI : public playback::CReplayScaleUI {
 public:
  LPCWSTR GetClass() const override { return L"HumanScaleUI"; }
  void* GetInterface(LPCWSTR name) override;
  bool HasRecords() const override;
  void DrawRecords(uint32_t span, uint32_t windowStart, uint32_t windowEnd, const vexgfx::Rect& rect,
                   vexgfx::DrawContext& dc) override;
  bool ReusesLayer() const override { return false; }
  // 0: no alarm to mark.
  void SetAlarmTime(uint32_t t);
  uint32_t AlarmTime() const { return alarmTime_; }
  // As the blacklist scale's check, for the alarm time.
  int32_t FindRecordEnd(int kind) const;

 private:
  void DrawAlarmMarker(uint32_t span, uint32_t windowStart, uint32_t windowEnd, const vexgfx::Rect& rect,
                       vexgfx::DrawContext& dc);

  uint32_t alarmTime_ = 0;
};
