/*
 * Turns a stretch of time into pixel columns of a timeline view, and places a moment against the
 * recorded segments. Both entry points work from their arguments alone and keep no state. The
 * column calculation first cuts the stretch to the view, then scales it by a rule that depends on
 * the zoom level. The lookup picks one loaded list and lets that list alone decide the answer.
 */
#include "playback/scale_marks.h"

#include <algorithm>
#include <vector>

namespace playback {
namespace {

uint32_t FixedSpanOfLevel(int level) {
  switch (level) {
    case 1: return 86400;
    case 2: return 14400;
    default: return 3600;
  }
}

int32_t EndInList(const std::vector<TimeSegment>& list, uint32_t t) {
  if (list.empty()) return -1;
  for (const TimeSegment& segment : list)
    if (segment.start <= t && t <= segment.end) return 0;
  return static_cast<int32_t>(list.back().end);
}

}  // namespace

std::optional<ScaleMarkColumns> MarkColumnsOf(const ScaleMarkView& view, int64_t from, int64_t to, bool markTouching) {
  if (view.width <= 0 || view.span == 0 || view.end < view.start) return std::nullopt;
  // Widened to 64 bits, since a product of seconds and pixels such as 86400 * 100000 does not fit
  // in 32.
  const int64_t start = view.start, end = view.end;
  if (to < start || from > end) return std::nullopt;
  const int64_t l = std::clamp(from, start, end);
  const int64_t m = std::clamp(to, start, end);
  const int64_t width = view.width, span = view.span;
  ScaleMarkColumns columns;
  if (l >= m) {
    if (!markTouching) return std::nullopt;
    columns.left = static_cast<int>((l - start) * width / span);
    columns.right = columns.left + 1;
    return columns;
  }
  if (view.zoomLevel == 4) {
    columns.left = static_cast<int>(double(width) * double(l - start) / double(span));
    columns.right = static_cast<int>(double(width) * double(m - start) / double(span));
  } else {
    // Whole columns counted from a multiple of the seconds per pixel; a
    // view wider than its seconds still steps by one second.
    const int64_t perPixel = std::max<int64_t>(1, FixedSpanOfLevel(view.zoomLevel) / width);
    const int64_t aligned = start / perPixel * perPixel;
    columns.left = static_cast<int>(width * (l - aligned) / span);
    columns.right = columns.left + static_cast<int>((m - l) * width / span) + 1;
  }
  // Reached with equal ends only at level 4, as the other branch adds its own column.
  if (columns.right == columns.left) columns.right = columns.left + 1;
  return columns;
}

int32_t RecordEndAt(const RecordSegmentInfo& info, int kind, int deviceState, int cloudState, uint32_t t) {
  // A loaded device list settles the answer even when it is empty: the result is then -1 and the
  // cloud list is not asked.
  if ((kind == kRecordListsDevice || kind == kRecordListsBoth) && deviceState > 0)
    return EndInList(info.deviceSpans, t);
  if ((kind == kRecordListsCloud || kind == kRecordListsBoth) && cloudState > 0) return EndInList(info.cloudSpans, t);
  return -1;
}

}  // namespace playback
