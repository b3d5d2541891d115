// Video stall statistics on the manual clock, near and across the tick wrap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manager_fixture.h"
#include "vexor/base/debug_output.h"

namespace {

using namespace mediabuf_test;

class MediaBufferStall : public ManagerTest {
 protected:
  explicit MediaBufferStall(uint64_t startTick = 0xFFFFF000u) : ManagerTest(startTick) {}

  // Starts video flowing: two samples handed out, then nothing.
  void Flow() {
    Add(manager(), QZ_TRACK_VIDEO, MakeSample(nextSeq_, nextSeq_ * 40, nextSeq_ == 1 ? SAMPLE_FLAG_KEY_FRAME : 0));
    ++nextSeq_;
    Add(manager(), QZ_TRACK_VIDEO, MakeSample(nextSeq_, nextSeq_ * 40, 0));
    ++nextSeq_;
    ASSERT_EQ(2u, TakeAll(manager(), QZ_TRACK_VIDEO).size());  // the last take finds nothing
  }
  // Ends the stall under way with a hand-out after `ms`.
  void StallFor(uint32_t ms) {
    clock().AdvanceMs(ms);
    Flow();
  }
  int32_t Query(int32_t id) {
    int32_t value = -1;
    EXPECT_EQ(VMM_OK, manager().query(id, &value)) << std::hex << id;
    return value;
  }

 private:
  uint32_t nextSeq_ = 1;
};

TEST_F(MediaBufferStall, NoStallBeforeVideoHasFlowed) {
  QZMediaSample out{};
  EXPECT_EQ(VMM_NOTHING_READY, manager().getFrame(QZ_TRACK_VIDEO, &out));
  clock().AdvanceMs(10000);
  EXPECT_EQ(0, Query(VMM_PID_COUNT));
  EXPECT_EQ(0, Query(VMM_PID_TOTAL));
  EXPECT_EQ(0, Query(VMM_PID_BLOCK_INFO));
  int32_t entry = 0;
  EXPECT_EQ(VMM_E_FAIL, manager().query(VMM_PID_BLOCK_ENTRY, &entry));
}

TEST_F(MediaBufferStall, StallsOfTwoSecondsOrMoreAreRecordedInWholeSeconds) {
  vexbase::DebugOutputCapture capture;
  Flow();
  const uint32_t stalls[] = {1999, 2000, 5999, 3000, 500};
  for (uint32_t ms : stalls) StallFor(ms);
  EXPECT_EQ(3, Query(VMM_PID_COUNT));
  EXPECT_EQ(2 + 5 + 3, Query(VMM_PID_TOTAL));
  EXPECT_EQ(2, Query(VMM_PID_BLOCK_INFO));
  std::vector<int32_t> entries;
  int32_t entry = 0;
  while (manager().query(VMM_PID_BLOCK_ENTRY, &entry) == VMM_OK) entries.push_back(entry);
  EXPECT_EQ((std::vector<int32_t>{2, 5, 3}), entries);
  EXPECT_EQ(VMM_E_FAIL, manager().query(VMM_PID_BLOCK_ENTRY, &entry));
  EXPECT_EQ(3, Query(VMM_PID_COUNT));  // reading entries leaves the totals

  int traces = 0;
  for (const std::string& line : capture.Lines()) {
    if (line.find("VEX_Common_HLS::QZMediaBufferManager::singleBlockDurationStatistic") == std::string::npos) continue;
    ++traces;
    if (traces == 2) {
      EXPECT_NE(std::string::npos, line.find("    m_uBlockMinDuration=2,nSingleBlockDuration=5\n\n"));
    }
  }
  EXPECT_EQ(3, traces);
}

TEST_F(MediaBufferStall, AStatisticsQueryClosesAStallUnderWay) {
  Flow();
  clock().AdvanceMs(4500);
  EXPECT_EQ(4, Query(VMM_PID_TOTAL));
  clock().AdvanceMs(4500);  // the query ended that stall; nothing is under way
  EXPECT_EQ(1, Query(VMM_PID_COUNT));
  QZMediaSample out{};
  EXPECT_EQ(VMM_NOTHING_READY, manager().getFrame(QZ_TRACK_VIDEO, &out));  // a new stall begins
  clock().AdvanceMs(2000);
  EXPECT_EQ(2, Query(VMM_PID_COUNT));
  EXPECT_EQ(2, Query(VMM_PID_BLOCK_INFO));
}

TEST_F(MediaBufferStall, UnreadRecordsAreBounded) {
  Flow();
  const size_t stalls = VEX_Common_HLS::VideoStallStatistics::kMaxUnreadRecords + 44;
  for (size_t i = 0; i < stalls; ++i) StallFor(2000 + 1000 * (i % 3));
  EXPECT_EQ(static_cast<int32_t>(stalls), Query(VMM_PID_COUNT));
  size_t read = 0;
  int32_t entry = 0;
  int32_t first = 0;
  while (manager().query(VMM_PID_BLOCK_ENTRY, &entry) == VMM_OK) {
    if (read++ == 0) first = entry;
  }
  EXPECT_EQ(VEX_Common_HLS::VideoStallStatistics::kMaxUnreadRecords, read);
  EXPECT_EQ(2 + static_cast<int32_t>(44 % 3), first);  // the oldest 44 gave way
}

// The multimedia timer reads 0 once per wrap; a stall that starts right then
// still counts.
class MediaBufferStallAtTheWrap : public MediaBufferStall {
 protected:
  MediaBufferStallAtTheWrap() : MediaBufferStall(0xFFFFFFFFull + 1) {}
};

TEST_F(MediaBufferStallAtTheWrap, StallStartingAtTickZeroIsRecorded) {
  Flow();  // the empty take happens at tick 0
  StallFor(3000);
  EXPECT_EQ(1, Query(VMM_PID_COUNT));
  EXPECT_EQ(3, Query(VMM_PID_TOTAL));
}

TEST_F(MediaBufferStall, StallAcrossTheWrapIsMeasuredByDifference) {
  // Starts at 0xFFFFF000: 4096 ms to the wrap.
  Flow();
  StallFor(7000);
  EXPECT_EQ(7, Query(VMM_PID_TOTAL));
}

}  // namespace
