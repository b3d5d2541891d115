/*
 * Collects recorded spans per device serial and source and joins them into fewer, longer ones on
 * request. AddSegment only appends, so a source's spans may be unsorted and overlap until
 * MergeSegments sorts and joins them; GetSegments returns a copy of whatever state the entry is
 * in. The methods that take a serial find the entry through IndexLocked, with the lock held.
 */
#include "record_segment_cache.h"

#include <algorithm>
#include <utility>

#include "registry_lists.h"

namespace {

// Source 3 and 4 have lists of their own; every other source shares the
// cloud list.
std::vector<RecordSpan>& SegmentSpansOf(RecordSegmentInfo& entry, int source) {
  if (source == kRecordSourceDevice) return entry.deviceSpans;
  if (source == kRecordSourceRecorder) return entry.recorderSpans;
  return entry.cloudSpans;
}

bool SegmentSourceIsKnown(int source) {
  return source == kRecordSourceCloud || source == kRecordSourceDevice || source == kRecordSourceRecorder;
}

// The gap is measured in 64 bits, so an end close to 2^32 cannot wrap
// round and keep two overlapping spans apart.
std::vector<RecordSpan> SegmentMerged(std::vector<RecordSpan> spans) {
  std::stable_sort(spans.begin(), spans.end(),
                   [](const RecordSpan& a, const RecordSpan& b) { return a.start < b.start; });
  std::vector<RecordSpan> merged;
  // Needs at least one span, which MergeSegments ensures by returning early below two. With a gap
  // of 2, the spans 10-20, 22-30 and 33-40 become 10-30 and 33-40: 20 + 2 is not below 22, but 30
  // + 2 is below 33.
  RecordSpan current = spans.front();
  for (size_t i = 1; i < spans.size(); ++i) {
    const RecordSpan& next = spans[i];
    if (uint64_t{current.end} + RecordSegmentCache::kMergeGap < next.start) {
      merged.push_back(current);
      current = next;
    } else {
      // A span can lie inside the current one: 10-50 followed by 20-30 must still end at 50.
      current.end = std::max(current.end, next.end);
    }
  }
  merged.push_back(current);
  return merged;
}

}  // namespace

int RecordSegmentCache::IndexLocked(const char* serial) const {
  if (qzsdk::IsBlankKey(serial)) return -1;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (qzsdk::FieldView(entries_[i].achDeviceSn) == serial) return static_cast<int>(i);
  }
  return -1;
}

// The index holds only while the list stays unchanged; a removal or an eviction by AddSegment can
// shift it once the lock is released.
int RecordSegmentCache::FindSegmentIndex(const char* serial) const {
  vex_AutoLock hold(&lock_);
  return IndexLocked(serial);
}

// The lookup and the change happen under one hold, so another thread's
// removal cannot move the entry in between.
void RecordSegmentCache::AddSegment(const char* serial, int source, RecordSpan span) {
  if (qzsdk::IsBlankKey(serial)) return;
  if (span.end < span.start) std::swap(span.start, span.end);
  vex_AutoLock hold(&lock_);
  if (const int index = IndexLocked(serial); index >= 0) {
    std::vector<RecordSpan>& spans = SegmentSpansOf(entries_[index], source);
    if (spans.size() < kMaxSpansPerSource) spans.push_back(span);
    return;
  }
  RecordSegmentInfo entry;
  vexbase::CopyToField(serial, entry.achDeviceSn, sizeof(entry.achDeviceSn));
  if (SegmentSourceIsKnown(source)) SegmentSpansOf(entry, source).push_back(span);
  // A device beyond the bound pushes out the entry created longest ago with all its spans; adding
  // spans to an existing entry does not renew its place.
  qzsdk::AppendBounded(entries_, std::move(entry), kMaxDevices);
}

void RecordSegmentCache::MergeSegments(int source, const char* serial) {
  vex_AutoLock hold(&lock_);
  const int index = IndexLocked(serial);
  if (index < 0) return;
  std::vector<RecordSpan>& spans = SegmentSpansOf(entries_[index], source);
  if (spans.size() < 2) return;
  spans = SegmentMerged(std::move(spans));
}

std::optional<RecordSegmentInfo> RecordSegmentCache::GetSegments(const char* serial) const {
  vex_AutoLock hold(&lock_);
  const int index = IndexLocked(serial);
  if (index < 0) return std::nullopt;
  return entries_[index];
}

void RecordSegmentCache::RemoveSegments(const char* serial) {
  vex_AutoLock hold(&lock_);
  const int index = IndexLocked(serial);
  if (index >= 0) entries_.erase(entries_.begin() + index);
}

void RecordSegmentCache::ClearSegments() {
  vex_AutoLock hold(&lock_);
  entries_.clear();
}
