#pragma once
// The horizontal time scale under a playback cell ("ReplayScale" in
// layouts): the recorded stretches of one device drawn off-screen and copied
// in one block, the ticks and time labels of its zoom level, and the play
// position as a line in the middle. It plays nothing; the host seeks.
//
// Its whole look is kept in an off-screen layer between paints: a paint
// whose size, box, zoom level and record columns (the recorded stretches
// and listening clips as drawn) are those of the layer copies it in one
// block. While the play position is followed, the layer keeps the centre of
// its last redraw until `SetPlayTime` redraws. Derived scales that draw
// records of their own call `ResetDC` when those change.
#include <apigate/tymbr_api.h>
#include <vexor/directui/container.h>
#include <vexor/gfx/color.h>
#include <vexor/gfx/geometry.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/controls/time_segment.h"

namespace playback {

class CReplayScaleUI : public DirectUICore::CContainerUI {
 public:
  // Record sources: 1 all, 2 cloud, 3 device lists (device and third), 4
  // the third list only (queries).
  static constexpr int kSourceAll = 1;
  static constexpr int kSourceCloud = 2;
  static constexpr int kSourceDevice = 3;
  static constexpr int kSourceThird = 4;
  // Record-list states: not yet queried, queried without records, records.
  static constexpr int kUnknown = -1;
  static constexpr int kNoRecords = -2;
  static constexpr int kHasRecords = 1;
  static constexpr int kMinZoom = 1;
  static constexpr int kMaxZoom = 4;

  CReplayScaleUI();
  ~CReplayScaleUI() override;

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
  // Whether a paint may copy the kept layer while the record columns are
  // unchanged; a scale that marks things of its own over the records
  // (trades, scans, alarms) redraws at every paint instead.
  virtual bool ReusesLayer() const { return true; }

  void SetDeviceSn(const std::string& serial);
  const std::string& GetDeviceSn() const { return deviceSn_; }
  const std::string& GetPrevDeviceSn() const { return prevDeviceSn_; }
  void SetPrevDeviceSn(const std::string& serial) { prevDeviceSn_ = serial; }
  void SetSourceMode(int mode) { sourceMode_ = mode; }
  int GetSourceMode() const { return sourceMode_; }
  void SetCloudState(int state) { cloudState_ = state; }
  void SetDeviceState(int state) { deviceState_ = state; }
  void SetThirdState(int state) { thirdState_ = state; }
  int GetCloudState() const { return cloudState_; }
  int GetDeviceState() const { return deviceState_; }
  int GetThirdState() const { return thirdState_; }
  void ResetSegmentStates() { cloudState_ = deviceState_ = thirdState_ = kUnknown; }
  // Listening clips are shown and chosen only while it is 0 or more.
  void SetAudioState(int state) { audioState_ = state; }
  int GetAudioState() const { return audioState_; }
  void SetClipRecent(bool on) { clipRecent_ = on; }
  void SetSelected(bool on) { selected_ = on; }
  void SetWindowNumber(int number) { windowNumber_ = number; }
  void SetBoxWidth(int width) { boxWidth_ = width; }
  void SetFollowPlay(bool on) { followPlay_ = on; }
  // Out-of-range levels are refused.
  bool SetZoomLevel(int level);
  int GetZoomLevel() const { return zoomLevel_; }
  void SetCentreTime(uint32_t t);
  uint32_t GetCentreTime() const { return centreTime_; }
  // The centre becomes t, or today's local midnight for 0; no redraw.
  uint32_t SetDayTime(uint32_t t);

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
  // Discards the cached look and repaints; hosts call it after changing
  // what is drawn.
  void ResetDC();
  int RedrawCount() const { return redraws_; }

  // Whether the player module holds cloud, device and third-list records
  // for the device (states and source mode aside); outputs are left alone
  // without a device key or segments.
  void GetSegmentInfo(bool* hasCloud, bool* hasDevice, bool* hasThird) const;
  bool IsTimeInRecord(uint32_t t, int sourceType) const;
  // t itself when recorded, else the next recorded start within half a day
  // of the centre, else 0.
  uint32_t FindPlayableTime(uint32_t t, int sourceType) const;

  // Listening audio; all three need a device key and an audio state of 0
  // or more. SyncTymbrRecords cuts the device's listening clips of the day
  // around the centre to its recorded video and merges the pieces into the
  // listening store; false when there is nothing to match.
  bool SyncTymbrRecords();
  // Chooses the clip to listen with from t on (the camera's remembered
  // audio device first) and moves the centre to t; the empty item when none.
  SdkTymbrAudioItem SelectTymbrAudio(uint32_t t);
  // The chosen clip while one of the device's clips covers t + 2 to t + 3
  // (those clips are left in `out`), else the empty item.
  SdkTymbrAudioItem GetCurrentTymbrAudio(uint32_t t, std::vector<SdkTymbrAudioItem>* out);
  // The clip that plays now and the clip chosen to follow (the playback
  // page's listening bar and clip chaining).
  const SdkTymbrAudioItem& GetCurrentAudio() const { return currentAudio_; }
  void SetCurrentAudio(const SdkTymbrAudioItem& item) { currentAudio_ = item; }
  const SdkTymbrAudioItem& GetAudioChoice() const { return audioChoice_; }
  void SetAudioChoice(const SdkTymbrAudioItem& item) { audioChoice_ = item; }

  // Columns [left, right) of the scale area covered by a record.
  struct ScaleColumn {
    int32_t left;
    int32_t right;
    vexgfx::Argb colour;
    bool operator==(const ScaleColumn&) const = default;
  };

 protected:
  void DrawRecordSegments(uint32_t span, uint32_t windowStart, uint32_t windowEnd, const vexgfx::Rect& rect,
                          vexgfx::DrawContext& dc);
  // Draws each stretch of `list` as whole pixel columns of the scale.
  void DrawSegmentList(const std::vector<TimeSegment>& list, uint32_t clipTime, uint32_t span, uint32_t windowStart,
                       uint32_t windowEnd, vexgfx::DrawContext& dc, vexgfx::Argb color, const vexgfx::Rect& rect);
  void DrawTymbrRecords(uint32_t span, uint32_t windowStart, uint32_t windowEnd, const vexgfx::Rect& rect,
                        vexgfx::DrawContext& dc);
  // The columns of `list` in a scale area `width` pixels wide.
  void AppendSegmentColumns(const std::vector<TimeSegment>& list, uint32_t clipTime, uint32_t span,
                            uint32_t windowStart, uint32_t windowEnd, int width, vexgfx::Argb colour,
                            std::vector<ScaleColumn>* out) const;
  // The columns of the cloud, device and third lists shown.
  void AppendRecordColumns(uint32_t span, uint32_t windowStart, uint32_t windowEnd, int width,
                           std::vector<ScaleColumn>* out) const;
  // The device's record segments (the player module's copy).
  virtual bool LoadSegments(RecordSegmentInfo* out) const;

 private:
  struct ScaleLook;
  struct ScaleLookKey;
  // What the look shows with `centre` in the middle.
  ScaleLookKey LookKeyAt(uint32_t centre);
  // Cloud, device, third-list and listening columns at the current centre.
  std::vector<ScaleColumn> RecordColumns();
  void DrawLook(const ScaleLookKey& key);
  void DropLook();
  std::vector<TimeSegment> ListeningSegments();
  void PaintFrame(vexgfx::DrawContext& dc);
  void PaintIndexBox(vexgfx::DrawContext& dc);
  void PaintRecordLayer(vexgfx::DrawContext& dc);
  // Draws the ticks and their labels; the place of a label the play line
  // crosses, else an empty rectangle.
  vexgfx::Rect PaintTicks(vexgfx::DrawContext& dc);
  // The label's place, empty when it is not drawn.
  vexgfx::Rect PaintLabel(vexgfx::DrawContext& dc, uint32_t t, int x);
  // The play line, broken where it would run through a label.
  void PaintPlayLine(vexgfx::DrawContext& dc, const vexgfx::Rect& crossedLabel);
  int MiddleX() const;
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
  int audioState_ = -1;
  SdkTymbrAudioItem currentAudio_{};
  SdkTymbrAudioItem audioChoice_{};
  // "Now" - 300 s, read once per paint.
  uint32_t paintClip_ = 0;
  std::unique_ptr<ScaleLook> look_;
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
