#pragma once
// The horizontal time scale under a playback cell ("ReplayScale" in
// layouts): the recorded stretches of one device drawn off-screen and copied
// in one block, the ticks and time labels of its zoom level, and the play
// position as a line in the middle. It plays nothing; the host seeks.
//
// It lives in its own namespace while the playback cell still works with the
// stand-in of the same name.
#include <vexor/directui/container.h>
#include <vexor/gfx/color.h>
#include <vexor/gfx/geometry.h>

#include <cstdint>
#include <string>
#include <vector>

#include "playback/time_segment.h"


namespace playback {

class CReplayScaleUI : public DirectUICore::CContainerUI {
 public:
  // Record sources: 1 all, 2 cloud, 3 device lists (device and third), 4
  // the third list only (queries).
  static constexpr int kSourceAll = 1;
  static constexpr int kSourceCloud = 2;
  static constexpr int kSourceDevice = 3;
  static constexpr int kSourceThird = 4;
  static constexpr int kMinZoom = 1;
  static constexpr int kMaxZoom = 4;

  CReplayScaleUI();

  LPCWSTR GetClass() const override { return L"ReplayScaleUI"; }
  void* GetInterface(LPCWSTR name) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoPaint(vexgfx::DrawContext& dc, const RECT& paint) override;
  // Drag, wheel, double click and hover become "scale_" notifications.
  void DoEvent(DirectUICore::TEventUI& event) override;
  bool IsDragging() const { return dragging_; }

  // Derived scales draw their own records.
  virtual bool HasRecords() const;
  virtual void DrawRecords(uint32_t span, uint32_t windowStart, uint32_t windowEnd, const vexgfx::Rect& rect,
                           vexgfx::DrawContext& dc);

  void SetDeviceSn(const std::string& serial);
  const std::string& GetDeviceSn() const { return deviceSn_; }
  const std::string& GetPrevDeviceSn() const { return prevDeviceSn_; }
  void SetSourceMode(int mode) { sourceMode_ = mode; }
  void SetCloudState(int state) { cloudState_ = state; }
  void SetDeviceState(int state) { deviceState_ = state; }
  void SetThirdState(int state) { thirdState_ = state; }
  void SetClipRecent(bool on) { clipRecent_ = on; }
  void SetSelected(bool on) { selected_ = on; }
  void SetWindowNumber(int number) { windowNumber_ = number; }
  void SetBoxWidth(int width) { boxWidth_ = width; }
  void SetFollowPlay(bool on) { followPlay_ = on; }
  // Out-of-range levels are refused.
  bool SetZoomLevel(int level);
  int GetZoomLevel() const { return zoomLevel_; }
  void SetCentreTime(uint32_t t) { centreTime_ = t; }
  uint32_t GetCentreTime() const { return centreTime_; }

  // Width of the scale area right of the index box (0 or more).
  int ScaleWidth() const;
  // Seconds across the scale area at the current level.
  uint32_t Span() const;
  uint32_t WindowStart() const;
  uint32_t WindowEnd() const;
  // The time under a point of the control (the centre time when the scale
  // area has no width).
  uint32_t TimeAtX(int x) const;

  // Moves the centre to the play time; true when this call redrew (every
  // 2nd, 4th, 8th or 12th call by zoom level). Ignored while not following.
  bool SetPlayTime(uint32_t t);  // also ignored while dragging
  int RedrawCount() const { return redraws_; }

  // Record-list states read by derived scales (above 0 loaded, -2 failed,
  // -1 unknown).
  int GetCloudState() const { return cloudState_; }
  int GetDeviceState() const { return deviceState_; }

  bool IsTimeInRecord(uint32_t t, int sourceType) const;
  // t itself when recorded, else the next recorded start within half a day
  // of the centre, else 0.
  uint32_t FindPlayableTime(uint32_t t, int sourceType) const;

 protected:
  void DrawRecordSegments(uint32_t span, uint32_t windowStart, uint32_t windowEnd, const vexgfx::Rect& rect,
                          vexgfx::DrawContext& dc);
  // Draws each stretch of `list` as whole pixel columns of the scale.
  void DrawSegmentList(const std::vector<TimeSegment>& list, uint32_t clipTime, uint32_t span, uint32_t windowStart,
                       uint32_t windowEnd, vexgfx::DrawContext& dc, vexgfx::Argb color, const vexgfx::Rect& rect);
  bool LoadSegments(RecordSegmentInfo* out) const;
  // Discards the cached look and repaints.
  void ResetDC();

 private:
  void PaintFrame(vexgfx::DrawContext& dc);
  void PaintIndexBox(vexgfx::DrawContext& dc);
  void PaintRecordLayer(vexgfx::DrawContext& dc);
  void PaintTicks(vexgfx::DrawContext& dc);
  void PaintLabel(vexgfx::DrawContext& dc, uint32_t t, int x);
  int XOfTime(uint32_t t) const;
  // 0 for a time more than half a day after the centre.
  uint32_t WithinHalfDay(uint32_t t) const;
  bool InScaleArea(POINT p) const;
  void Send(LPCWSTR type, WPARAM wParam, LPARAM lParam, POINT mouse);
  // True when the event was the wheel's inside the scale area (consumed).
  bool WheelZoom(const DirectUICore::TEventUI& event);
  void DragTo(POINT p);
  bool ExaminesCloud(int sourceType) const;
  bool ExaminesDevice(int sourceType) const;
  bool ExaminesThird(int sourceType) const;

  std::string deviceSn_;
  std::string prevDeviceSn_;
  bool clipRecent_ = false;
  int sourceMode_ = kSourceAll;
  int cloudState_ = -1;
  int deviceState_ = -1;
  int thirdState_ = -1;
  bool selected_ = false;
  int redrawCounter_ = 0;
  int redraws_ = 0;
  int boxWidth_ = 24;
  int zoomLevel_ = 1;
  uint32_t centreTime_ = 0;
  bool followPlay_ = true;
  int windowNumber_ = 0;
  bool dragging_ = false;
  POINT pressPoint_{};
  POINT lastPoint_{};
};

}  // namespace playback
