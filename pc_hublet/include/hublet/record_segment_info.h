#pragma once
// The recorded time spans of one device, per record source, as the player
// module hands them to the timeline. It holds vectors, so it is copied
// member by member (its own copy operations), never as bytes.
#include <cstdint>
#include <vector>

struct RecordSpan {
  uint32_t start;
  uint32_t end;  // not before start
  bool operator==(const RecordSpan&) const = default;
};

// The record sources: 2 the cloud-storage lists, 3 and 4 the device-side
// history lists (the device's own storage and its recorder's).
inline constexpr int kRecordSourceCloud = 2;
inline constexpr int kRecordSourceDevice = 3;
inline constexpr int kRecordSourceRecorder = 4;

struct RecordSegmentInfo {
  char achDeviceSn[128] = {};  // NUL-terminated
  std::vector<RecordSpan> deviceSpans;    // source 3
  std::vector<RecordSpan> cloudSpans;     // source 2 (and any unknown source)
  std::vector<RecordSpan> recorderSpans;  // source 4
};
