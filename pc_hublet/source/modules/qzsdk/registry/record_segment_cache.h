#pragma once
// The recorded spans of each device as the cloud-storage and history lists
// told them, merged per record source for the timeline. At most one entry
// per device serial; its own lock; bounded in devices and in spans.
#include <optional>
#include <vector>

#include <corekit/mutex.h>

#include "hublet/record_segment_info.h"

class RecordSegmentCache {
 public:
  static constexpr size_t kMaxDevices = 512;
  static constexpr size_t kMaxSpansPerSource = 20000;
  // Spans closer than this many seconds become one.
  static constexpr uint32_t kMergeGap = 2;

  // -1 when the serial has no entry or names nothing.
  int FindSegmentIndex(const char* serial) const;
  // Appends the span (its ends put in order) to the source's list of the
  // device, creating the device's entry; a new entry of an unknown source
  // holds no span. A list that is full refuses further spans.
  void AddSegment(const char* serial, int source, RecordSpan span);
  // Sorts the source's spans of the device and joins those that overlap,
  // touch or leave a gap of at most kMergeGap.
  void MergeSegments(int source, const char* serial);
  std::optional<RecordSegmentInfo> GetSegments(const char* serial) const;
  void RemoveSegments(const char* serial);
  void ClearSegments();

 private:
  // The position of the serial's entry, -1 when none; the caller holds
  // the lock.
  int IndexLocked(const char* serial) const;

  mutable lMutex lock_;
  std::vector<RecordSegmentInfo> entries_;
};
