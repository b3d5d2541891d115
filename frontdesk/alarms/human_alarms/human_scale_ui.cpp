/*
 * Paints a single coloured mark over the inherited playback timeline. SetAlarmTime stores the time
 * and resets the drawing context; at paint time the base draws its records first and the mark goes
 * on top of them. A non-zero alarm time alone is enough for the timeline to count as having
 * records.
 */
#include "alarms/human_alarms/human_scale_ui.h"

#include <vexor/gfx/draw_context.h>

#include <cwchar>

#include "playback/scale_marks.h"

namespace {

constexpr vexgfx::Argb kHumanMarkColour = 0xFFD07E95;
constexpr int64_t kHumanMarkLength = 15;

}  // namespace

void* CHumanScaleUI::GetInterface(LPCWSTR name) {
  if (name && std::wcscmp(name, L"HumanScale") == 0) return this;
  return CReplayScaleUI::GetInterface(name);
}

bool CHumanScaleUI::HasRecords() const { return CReplayScaleUI::HasRecords() || alarmTime_ != 0; }

void CHumanScaleUI::SetAlarmTime(uint32_t t) {
  alarmTime_ = t;
  ResetDC();
}

int32_t CHumanScaleUI::FindRecordEnd(int kind) const {
  RecordSegmentInfo info;
  // -1 means the segments could not be loaded; CHumanWndUI asks for playback on exactly 0.
  if (!LoadSegments(&info)) return -1;
  return playback::RecordEndAt(info, kind, GetDeviceState(), GetCloudState(), alarmTime_);
}

void CHumanScaleUI::DrawRecords(uint32_t span, uint32_t windowStart, uint32_t windowEnd, const vexgfx::Rect& rect,
                                vexgfx::DrawContext& dc) {
  CReplayScaleUI::DrawRecords(span, windowStart, windowEnd, rect, dc);
  DrawAlarmMarker(span, windowStart, windowEnd, rect, dc);
}

void CHumanScaleUI::DrawAlarmMarker(uint32_t span, uint32_t windowStart, uint32_t windowEnd, const vexgfx::Rect& rect,
                                    vexgfx::DrawContext& dc) {
  if (alarmTime_ == 0) return;
  const playback::ScaleMarkView view{GetZoomLevel(), rect.right - rect.left, span, windowStart, windowEnd};
  // Widened to 64 bits so the end cannot wrap: 4294967290 + 15 stays 4294967305 rather than
  // becoming 9.
  const auto columns = playback::MarkColumnsOf(view, alarmTime_, int64_t(alarmTime_) + kHumanMarkLength, false);
  if (!columns) return;
  dc.FillRect(vexgfx::Rect{rect.left + columns->left, rect.top + 1, rect.left + columns->right, rect.bottom},
              kHumanMarkColour);
}
