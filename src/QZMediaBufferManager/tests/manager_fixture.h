#pragma once
// Samples as producers make them, and a manager on a manual clock, for the
// buffer-manager tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "QZMediaBufferManager.h"
#include "vexor/testsupport/scoped_clock.h"

namespace mediabuf_test {

// A sample whose payload is `size` copies of the low byte of `avSeq`, so a
// taker can tell which sample's bytes it reads.
inline QZMediaSample* MakeSample(uint32_t avSeq, uint32_t timestamp, uint32_t flags = 0, uint32_t size = 16) {
  QZMediaSample* sample = createMediaSample(size);
  sample->avSeq = avSeq;
  sample->timestamp = timestamp;
  sample->flags = flags;
  if (size) std::memset(sample->data, static_cast<int>(avSeq & 0xFF), size);
  return sample;
}

inline QZMediaSample* MakeHeader(uint32_t trackType, uint32_t codec) {
  QZMediaSample* sample = createMediaSample(0);
  sample->flags = SAMPLE_FLAG_MEDIA_HEADER;
  sample->trackInfo = createMediaTrackInfo(4);
  sample->trackInfo->trackType = trackType;
  sample->trackInfo->codecType = codec;
  return sample;
}

// Takes samples until the manager has nothing more; returns their avSeqs.
inline std::vector<uint32_t> TakeAll(IQZMediaBufferManager& manager, int32_t track) {
  std::vector<uint32_t> seqs;
  QZMediaSample out{};
  while (manager.getFrame(track, &out) == VMM_OK) seqs.push_back(out.avSeq);
  return seqs;
}

inline bool PayloadIs(const QZMediaSample& out, uint32_t avSeq) {
  for (uint32_t i = 0; i < out.size; ++i) {
    if (out.data[i] != static_cast<uint8_t>(avSeq & 0xFF)) return false;
  }
  return out.size > 0;
}

// Adds a sample and expects the manager to queue it.
inline void Add(IQZMediaBufferManager& manager, int32_t track, QZMediaSample* sample) {
  ASSERT_EQ(VMM_OK, manager.addFrame(track, sample));
}

inline void SetMaxCache(IQZMediaBufferManager& manager, int32_t ms) {
  ASSERT_EQ(VMM_OK, manager.setParam(VMM_PID_MAX_CACHE_DURATION, &ms));
}

// A fresh manager with the process clock on a manual clock whose tick starts
// at `startTick` (near the 32-bit wrap by default).
class ManagerTest : public ::testing::Test {
 protected:
  explicit ManagerTest(uint64_t startTick = 0xFFFFF000u) : clock_(startTick) {}
  VEX_Common_HLS::QZMediaBufferManager& manager() { return *manager_; }
  vexbase::ManualClock& clock() { return *clock_; }

 private:
  // Declared first, so the manager goes before the clock is put back.
  vextest::ScopedManualClock clock_;
  std::unique_ptr<VEX_Common_HLS::QZMediaBufferManager> manager_ =
      std::make_unique<VEX_Common_HLS::QZMediaBufferManager>();
};

}  // namespace mediabuf_test
