/*
 * Checks how recorded time spans are gathered by device serial and source, and how neighbouring
 * spans are joined. Spans go in one at a time, a separate merge call works on one source's list of
 * one serial, and the entry is then read back. Adding does not join anything by itself: {3, 4} and
 * {5, 6} stay two spans until a merge is asked for. The tests also fix what blank serials, unknown
 * sources and a full list do.
 */
#include <gtest/gtest.h>

#include <vector>

#include "modules/qzsdk/registry/record_segment_cache.h"

namespace {

class RecordSegmentCacheTest : public ::testing::Test {
 protected:
  // Clears the cache first so that cases can share the serial "sn". The entry is dereferenced
  // unchecked, so `spans` must hold at least one span: without an add there is no entry.
  std::vector<RecordSpan> Merged(const std::vector<RecordSpan>& spans, int source = kRecordSourceDevice) {
    cache_.ClearSegments();
    for (const RecordSpan& span : spans) cache_.AddSegment("sn", source, span);
    cache_.MergeSegments(source, "sn");
    const RecordSegmentInfo entry = *cache_.GetSegments("sn");
    if (source == kRecordSourceDevice) return entry.deviceSpans;
    if (source == kRecordSourceRecorder) return entry.recorderSpans;
    return entry.cloudSpans;
  }
  RecordSegmentCache cache_;
};

TEST_F(RecordSegmentCacheTest, SpansWithinTwoSecondsOfEachOtherBecomeOne) {
  struct Case {
    const char* name;
    std::vector<RecordSpan> spans;
    std::vector<RecordSpan> merged;
  };
  // The gap is the next begin minus the previous end: 22 - 20 = 2 joins, 23 - 20 = 3 does not. The
  // unsorted case needs sorting first: 10-20 and 19-49 overlap into 10-49, and 50 is then one
  // second away.
  const Case cases[] = {
      {"gap of 2", {{10, 20}, {22, 30}}, {{10, 30}}},
      {"gap of 3", {{10, 20}, {23, 30}}, {{10, 20}, {23, 30}}},
      {"contained", {{10, 40}, {15, 20}}, {{10, 40}}},
      {"single", {{10, 20}}, {{10, 20}}},
      {"unsorted", {{50, 60}, {10, 20}, {19, 49}}, {{10, 60}}},
      {"ends given backwards", {{20, 10}, {22, 30}}, {{10, 30}}},
      // In 32 bits the end plus 2 would wrap to 0 and keep these apart.
      {"near the end of the range", {{0xFFFFFFF0u, 0xFFFFFFFEu}, {0xFFFFFFFFu, 0xFFFFFFFFu}},
       {{0xFFFFFFF0u, 0xFFFFFFFFu}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Merged(c.spans), c.merged) << c.name;
  EXPECT_EQ(Merged({{10, 20}, {21, 30}}, kRecordSourceCloud), (std::vector<RecordSpan>{{10, 30}}));
  EXPECT_EQ(Merged({{10, 20}, {21, 30}}, kRecordSourceRecorder), (std::vector<RecordSpan>{{10, 30}}));
}

TEST_F(RecordSegmentCacheTest, AnUnknownSourceCreatesTheEntryAndLaterSharesTheCloudList) {
  cache_.AddSegment("sn", 9, {1, 2});
  ASSERT_EQ(cache_.FindSegmentIndex("sn"), 0);
  EXPECT_TRUE(cache_.GetSegments("sn")->cloudSpans.empty());
  // The first add under source 9 only created the entry and its span was not kept. With the entry
  // present, {3, 4} goes to the cloud list, where {5, 6} joins it.
  cache_.AddSegment("sn", 9, {3, 4});
  cache_.AddSegment("sn", kRecordSourceCloud, {5, 6});
  EXPECT_EQ(cache_.GetSegments("sn")->cloudSpans.size(), 2u);
  EXPECT_STREQ(cache_.GetSegments("sn")->achDeviceSn, "sn");
}

TEST_F(RecordSegmentCacheTest, BlankSerialsAndAbsentDevicesChangeNothing) {
  cache_.AddSegment(nullptr, kRecordSourceCloud, {1, 2});
  cache_.AddSegment("", kRecordSourceCloud, {1, 2});
  EXPECT_EQ(cache_.FindSegmentIndex(nullptr), -1);
  EXPECT_EQ(cache_.FindSegmentIndex(""), -1);
  cache_.MergeSegments(kRecordSourceCloud, "absent");
  EXPECT_FALSE(cache_.GetSegments("absent"));
  cache_.AddSegment("a", kRecordSourceCloud, {1, 2});
  cache_.AddSegment("b", kRecordSourceCloud, {1, 2});
  cache_.RemoveSegments("a");
  // An index is a position and not a lasting handle: removing "a" moves "b" from 1 to 0.
  EXPECT_EQ(cache_.FindSegmentIndex("b"), 0);
  cache_.ClearSegments();
  EXPECT_EQ(cache_.FindSegmentIndex("b"), -1);
}

TEST_F(RecordSegmentCacheTest, AFullListRefusesFurtherSpans) {
  for (uint32_t i = 0; i < RecordSegmentCache::kMaxSpansPerSource + 5; ++i) {
    cache_.AddSegment("sn", kRecordSourceDevice, {i * 10, i * 10 + 1});
  }
  EXPECT_EQ(cache_.GetSegments("sn")->deviceSpans.size(), RecordSegmentCache::kMaxSpansPerSource);
}

}  // namespace
