#pragma once
// What the event timelines add to the playback timeline: the pixel columns
// of a marked stretch of time, and where a moment stands against the
// recorded lists (recorded, after the last record, or unknown).
#include <cstdint>
#include <optional>

#include "ui/controls/time_segment.h"

namespace playback {

// Columns [left, right) from the left of the drawing width.
struct ScaleMarkColumns {
  int left = 0;
  int right = 0;
};

struct ScaleMarkView {
  int zoomLevel = 1;  // 1 one day, 2 four hours, 3 one hour, 4 free
  int width = 0;      // drawing width in pixels
  uint32_t span = 0;  // seconds across the width
  uint32_t start = 0;
  uint32_t end = 0;
};

// The stretch [from, to] clamped into the view. Nothing when it lies wholly
// outside, when the view has no width or span, or when the clamped ends
// meet and `markTouching` is false (true gives one column there).
std::optional<ScaleMarkColumns> MarkColumnsOf(const ScaleMarkView& view, int64_t from, int64_t to, bool markTouching);

// Record lists: 1 device then cloud, 2 cloud, 3 device.
inline constexpr int kRecordListsBoth = 1;
inline constexpr int kRecordListsCloud = 2;
inline constexpr int kRecordListsDevice = 3;

// 0 when `t` lies in a segment of the first loaded list the kind examines
// (device before cloud), else the end of that list's last segment; -1 when
// no examined list is loaded or the loaded one has no segment.
int32_t RecordEndAt(const RecordSegmentInfo& info, int kind, int deviceState, int cloudState, uint32_t t);

}  // namespace playback
