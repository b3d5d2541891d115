// Results and queries, held samples, bounds, stalls and the trace lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manager_fixture.h"
#include "vexor/base/debug_output.h"

namespace {

using namespace mediabuf_test;

constexpr uint32_t kKeyFlag = SAMPLE_FLAG_KEY_FRAME;

using MediaBufferResults = ManagerTest;

// Bad calls are answered before anything is written or stored. The pre-buffer threshold can be set
// but not queried, and the stall total can be queried but not set.
TEST_F(MediaBufferResults, RefusedTracksAndArgumentsTable) {
  QZMediaSample out{};
  int32_t value = 5;
  EXPECT_EQ(VMM_E_INVALID_ARG, manager().addFrame(QZ_TRACK_VIDEO, nullptr));
  EXPECT_EQ(VMM_E_NOT_SUPPORTED, manager().getFrame(QZ_TRACK_UNQUEUED, &out));
  EXPECT_EQ(VMM_E_INVALID_ARG, manager().getFrame(7, &out));
  EXPECT_EQ(VMM_E_INVALID_ARG, manager().getFrame(QZ_TRACK_VIDEO, nullptr));
  EXPECT_EQ(VMM_E_INVALID_ARG, manager().setParam(VMM_PID_MAX_CACHE_DURATION, nullptr));
  EXPECT_EQ(VMM_E_UNKNOWN_ID, manager().setParam(VMM_PID_TOTAL, &value));
  EXPECT_EQ(VMM_E_INVALID_ARG, manager().query(VMM_PID_COUNT, nullptr));
  EXPECT_EQ(VMM_OK, manager().reserved());
  for (int32_t id = 0x500100A; id <= 0x500100F; ++id) {
    EXPECT_EQ(VMM_E_UNKNOWN_ID, manager().query(id, &value)) << std::hex << id;
  }
  EXPECT_EQ(VMM_E_UNKNOWN_ID, manager().query(VMM_PID_MAX_CACHE_DURATION, &value));
  // Still the initial 5: none of the failed queries wrote to its output.
  EXPECT_EQ(5, value);
}

// These tracks never reach Store, so the sample isn't taken over and the test has to release it.
// That differs from VMM_E_FAIL on a full or refusing track, where the sample is already freed.
TEST_F(MediaBufferResults, SampleOnAnUnqueuedTrackStaysTheCallers) {
  struct Case {
    int32_t track;
    int32_t result;
  };
  for (const Case& c : {Case{QZ_TRACK_UNQUEUED, VMM_E_NOT_SUPPORTED}, Case{9, VMM_E_UNKNOWN_ID},
                        Case{0, VMM_E_UNKNOWN_ID}}) {
    QZMediaSample* sample = MakeSample(1, 0, kKeyFlag);
    EXPECT_EQ(c.result, manager().addFrame(c.track, sample));
    EXPECT_TRUE(PayloadIs(*sample, 1));  // still intact, still ours to release
    releaseMediaSample(sample);
  }
}

// Last time and cache duration read the ready list only, while the track count adds the samples
// still in the reorder map. getFrame moves samples from one to the other even when it then hands
// out nothing.
TEST_F(MediaBufferResults, TimeQueriesLookOnlyAtReadySamples) {
  int32_t value = 4321;
  // With no ready sample the last time fails and leaves the output alone, whereas the cache
  // duration succeeds with 0.
  EXPECT_EQ(VMM_E_NO_SAMPLE, manager().query(VMM_PID_VIDEO_LAST_TIME, &value));
  EXPECT_EQ(VMM_E_NO_SAMPLE, manager().query(VMM_PID_AUDIO_LAST_TIME, &value));
  EXPECT_EQ(4321, value);
  EXPECT_EQ(VMM_OK, manager().query(VMM_PID_VIDEO_CACHE_DURATION, &value));
  EXPECT_EQ(0, value);

  SetMaxCache(manager(), 1000);
  for (uint32_t seq = 1; seq <= 5; ++seq) Add(manager(), QZ_TRACK_VIDEO, MakeSample(seq, 100 * seq, seq == 1 ? kKeyFlag : 0));
  for (uint32_t seq = 1; seq <= 3; ++seq) Add(manager(), QZ_TRACK_AUDIO, MakeSample(seq, 100 + 20 * seq));
  // Nothing taken yet: all queued, none ready.
  EXPECT_EQ(VMM_E_NO_SAMPLE, manager().query(VMM_PID_VIDEO_LAST_TIME, &value));
  ASSERT_EQ(VMM_OK, manager().query(VMM_PID_VIDEO_TRACK_INFO, &value));
  EXPECT_EQ(5, value);

  QZMediaSample out{};
  EXPECT_EQ(VMM_NOTHING_READY, manager().getFrame(QZ_TRACK_VIDEO, &out));  // span 400 of 1000
  // The audio times are 120, 140 and 160: a span of 40 ms and three samples, short of both start
  // conditions, but the samples are ready from now on.
  EXPECT_EQ(VMM_NOTHING_READY, manager().getFrame(QZ_TRACK_AUDIO, &out));
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(6, 600, 0));  // queued, not ready
  struct Expect {
    int32_t id;
    int32_t value;
  };
  // Sample 6 shows the difference: it raises the video count to 6, while the last time stays 500
  // and the duration 500 - 100 = 400.
  const Expect expected[] = {
      {VMM_PID_VIDEO_LAST_TIME, 500},     {VMM_PID_VIDEO_CACHE_DURATION, 400}, {VMM_PID_VIDEO_TRACK_INFO, 6},
      {VMM_PID_AUDIO_LAST_TIME, 160},     {VMM_PID_AUDIO_CACHE_DURATION, 40},  {VMM_PID_AUDIO_TRACK_INFO, 3},
  };
  for (const Expect& e : expected) {
    ASSERT_EQ(VMM_OK, manager().query(e.id, &value)) << std::hex << e.id;
    EXPECT_EQ(e.value, value) << std::hex << e.id;
  }
}

// The arrival time follows what reached the buffer, where the ready time
// loses a picture its taker took at once: a live player takes each picture
// as it comes, and a lag measured from the ready samples never sees it come.
TEST_F(MediaBufferResults, TheArrivedTimeIsTheNewestSampleAddedWhetherTakenOrNot) {
  int32_t value = 4321;
  EXPECT_EQ(VMM_E_NO_SAMPLE, manager().query(VMM_PID_VIDEO_ARRIVED_TIME, &value));
  EXPECT_EQ(4321, value);
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(1, 1000, kKeyFlag));
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(2, 1040, 0));
  ASSERT_EQ(VMM_OK, manager().query(VMM_PID_VIDEO_ARRIVED_TIME, &value)) << "queued";
  EXPECT_EQ(1040, value);
  QZMediaSample out{};
  ASSERT_EQ(VMM_OK, manager().getFrame(QZ_TRACK_VIDEO, &out));
  // The second take needs no span of its own, because the first one started the track.
  ASSERT_EQ(VMM_OK, manager().getFrame(QZ_TRACK_VIDEO, &out));
  EXPECT_EQ(VMM_E_NO_SAMPLE, manager().query(VMM_PID_VIDEO_LAST_TIME, &value)) << "both taken: none ready";
  ASSERT_EQ(VMM_OK, manager().query(VMM_PID_VIDEO_ARRIVED_TIME, &value)) << "taken";
  EXPECT_EQ(1040, value);
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(4, 1120, 0));
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(3, 1080, 0));  // late, of an older picture
  ASSERT_EQ(VMM_OK, manager().query(VMM_PID_VIDEO_ARRIVED_TIME, &value));
  // Sample 3 came last, but its 1080 lies 40 ms behind the 1120 already noted, so the newest time
  // stays.
  EXPECT_EQ(1120, value);
  Add(manager(), QZ_TRACK_AUDIO, MakeSample(1, 5000));
  ASSERT_EQ(VMM_OK, manager().query(VMM_PID_VIDEO_ARRIVED_TIME, &value)) << "audio is not video";
  EXPECT_EQ(1120, value);
  manager().flushTrack(QZ_TRACK_VIDEO);
  // A flush also forgets the arrival time, so the query fails until another sample is stored.
  EXPECT_EQ(VMM_E_NO_SAMPLE, manager().query(VMM_PID_VIDEO_ARRIVED_TIME, &value));
}

// The result's payload pointer leads into the sample that the manager holds. Only a later hand-out
// on the same track, or a reset, frees it.
TEST_F(MediaBufferResults, HeldSampleStaysReadableUntilTheNextTakeOfItsTrack) {
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(1, 0, kKeyFlag));
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(2, 40, 0));
  QZMediaSample first{};
  ASSERT_EQ(VMM_OK, manager().getFrame(QZ_TRACK_VIDEO, &first));
  // More input, a flush and traffic on the other track leave it alone.
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(3, 80, 0));
  Add(manager(), QZ_TRACK_AUDIO, MakeSample(1, 0));
  QZMediaSample audio{};
  manager().flushTrack(QZ_TRACK_VIDEO);
  manager().getFrame(QZ_TRACK_AUDIO, &audio);
  EXPECT_TRUE(PayloadIs(first, 1));
  // The flush left the held sample but dropped 2 and 3.
  QZMediaSample next{};
  // A take that finds nothing doesn't reach the hand-out step, so the held sample isn't replaced.
  EXPECT_EQ(VMM_NOTHING_READY, manager().getFrame(QZ_TRACK_VIDEO, &next));
  EXPECT_TRUE(PayloadIs(first, 1));
  // The first take had already pumped samples 1 and 2, so the last number is 2 and 4 comes after a
  // gap; without the key flag it would be dropped. It passes alone because a flush leaves the
  // track started.
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(4, 120, kKeyFlag));
  ASSERT_EQ(VMM_OK, manager().getFrame(QZ_TRACK_VIDEO, &next));
  EXPECT_EQ(4u, next.avSeq);
  EXPECT_TRUE(PayloadIs(next, 4));
}

// A source that moved to another time: what both tracks queued of the old
// time goes at once, what still arrives of it is released, and once the new
// time's samples come the video track starts again at a key frame.
TEST_F(MediaBufferResults, RefusedArrivalsEmptyBothTracksUntilTheyAreAcceptedAgain) {
  for (uint32_t seq = 1; seq <= 3; ++seq) {
    Add(manager(), QZ_TRACK_VIDEO, MakeSample(seq, 40 * seq, seq == 1 ? kKeyFlag : 0));
    Add(manager(), QZ_TRACK_AUDIO, MakeSample(seq, 40 * seq));
  }
  QZMediaSample held{};
  ASSERT_EQ(VMM_OK, manager().getFrame(QZ_TRACK_VIDEO, &held));
  QZMediaSample heard{};
  ASSERT_EQ(VMM_OK, manager().getFrame(QZ_TRACK_AUDIO, &heard));
  int32_t refuse = 1;
  // Turning refusal on empties both queues within this call, before any further take or add.
  ASSERT_EQ(VMM_OK, manager().setParam(VMM_PID_REFUSE_ARRIVALS, &refuse));
  int32_t count = -1;
  ASSERT_EQ(VMM_OK, manager().query(VMM_PID_VIDEO_TRACK_INFO, &count));
  EXPECT_EQ(0, count);
  ASSERT_EQ(VMM_OK, manager().query(VMM_PID_AUDIO_TRACK_INFO, &count));
  EXPECT_EQ(0, count);
  EXPECT_TRUE(PayloadIs(held, 1)) << "the taker's sample stays readable";
  // The manager has released both samples by the time it answers, so the test must not release
  // them again.
  EXPECT_EQ(VMM_E_FAIL, manager().addFrame(QZ_TRACK_VIDEO, MakeSample(4, 160, kKeyFlag)));
  EXPECT_EQ(VMM_E_FAIL, manager().addFrame(QZ_TRACK_AUDIO, MakeSample(4, 160)));
  EXPECT_EQ(std::vector<uint32_t>{}, TakeAll(manager(), QZ_TRACK_VIDEO));
  EXPECT_EQ(std::vector<uint32_t>{}, TakeAll(manager(), QZ_TRACK_AUDIO));

  int32_t accept = 0;
  ASSERT_EQ(VMM_OK, manager().setParam(VMM_PID_REFUSE_ARRIVALS, &accept));
  // The last video number that passed was 3. Sample 5 leaves a gap and isn't a key frame, so it is
  // dropped; 6 is one and 7 follows it. Audio knows no gap, so its sample 5 passes.
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(5, 9000, 0));
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(6, 9040, kKeyFlag));
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(7, 9080, 0));
  Add(manager(), QZ_TRACK_AUDIO, MakeSample(5, 9000));
  EXPECT_EQ((std::vector<uint32_t>{6, 7}), TakeAll(manager(), QZ_TRACK_VIDEO));
  EXPECT_EQ(std::vector<uint32_t>{5}, TakeAll(manager(), QZ_TRACK_AUDIO));
  EXPECT_EQ(VMM_E_INVALID_ARG, manager().setParam(VMM_PID_REFUSE_ARRIVALS, nullptr));
}

TEST_F(MediaBufferResults, HeaderTravelsWithItsTrackInfo) {
  QZMediaSample* header = MakeHeader(2, QZ_VIDEO_CODEC_H265);
  header->trackInfo->extraData[0] = 0x67;
  Add(manager(), QZ_TRACK_VIDEO, header);
  // A second sample is needed for the hand-out: a lone one spans 0 ms, which is not past the zero
  // threshold.
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(1, 40, kKeyFlag));
  QZMediaSample out{};
  ASSERT_EQ(VMM_OK, manager().getFrame(QZ_TRACK_VIDEO, &out));
  // The track info still belongs to the sample held by the manager, so the test only reads it.
  ASSERT_NE(nullptr, out.trackInfo);
  EXPECT_EQ(SAMPLE_FLAG_MEDIA_HEADER, out.flags);
  EXPECT_EQ(QZ_VIDEO_CODEC_H265, out.trackInfo->codecType);
  EXPECT_EQ(4u, out.trackInfo->extraSize);
  EXPECT_EQ(0x67, out.trackInfo->extraData[0]);
}

// Payloads of one byte keep the track far below its byte limit, so the sample count alone is what
// refuses number 99999.
TEST_F(MediaBufferResults, TracksAreBoundedInSamples) {
  for (uint32_t seq = 0; seq < VEX_Common_HLS::QZMediaBufferManager::kMaxSamplesPerTrack; ++seq) {
    ASSERT_EQ(VMM_OK, manager().addFrame(QZ_TRACK_AUDIO, MakeSample(seq, seq * 20, 0, 1)));
  }
  EXPECT_EQ(VMM_E_FAIL, manager().addFrame(QZ_TRACK_AUDIO, MakeSample(99999, 0, 0, 1)));
  // A repeat of a queued number still replaces.
  EXPECT_EQ(VMM_OK, manager().addFrame(QZ_TRACK_AUDIO, MakeSample(7, 140, 0, 1)));
  int32_t count = 0;
  ASSERT_EQ(VMM_OK, manager().query(VMM_PID_AUDIO_TRACK_INFO, &count));
  EXPECT_EQ(static_cast<int32_t>(VEX_Common_HLS::QZMediaBufferManager::kMaxSamplesPerTrack), count);
  // Taking makes room again.
  QZMediaSample out{};
  // The take pumps the whole map into the ready list and hands one sample out. Map and list
  // together then hold 4095, leaving room for one more.
  ASSERT_EQ(VMM_OK, manager().getFrame(QZ_TRACK_AUDIO, &out));
  EXPECT_EQ(VMM_OK, manager().addFrame(QZ_TRACK_AUDIO, MakeSample(99999, 0, 0, 1)));
}

TEST_F(MediaBufferResults, TracksAreBoundedInBytesAndALossWaitsForAKeyFrame) {
  const uint32_t frameBytes = 1u << 20;
  // 64 MiB over 1 MiB makes 64 frames, which fill the track exactly. The limit itself is allowed,
  // so the 64th is still stored and the next payload is refused.
  const uint32_t fit = static_cast<uint32_t>(VEX_Common_HLS::QZMediaBufferManager::kMaxBytesPerTrack / frameBytes);
  for (uint32_t seq = 1; seq <= fit; ++seq) {
    QZMediaSample* sample = createMediaSample(frameBytes);
    sample->avSeq = seq;
    sample->timestamp = seq * 40;
    sample->flags = seq == 1 ? kKeyFlag : 0;
    ASSERT_EQ(VMM_OK, manager().addFrame(QZ_TRACK_VIDEO, sample)) << seq;
  }
  EXPECT_EQ(VMM_E_FAIL, manager().addFrame(QZ_TRACK_VIDEO, MakeSample(fit + 1, (fit + 1) * 40, 0)));
  EXPECT_EQ(fit, TakeAll(manager(), QZ_TRACK_VIDEO).size());
  // Frame 65 was lost, so 66 doesn't follow 64 and is dropped as an ordinary frame. The key frame
  // 67 passes without its predecessors.
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(fit + 2, (fit + 2) * 40, 0));
  EXPECT_EQ(std::vector<uint32_t>{}, TakeAll(manager(), QZ_TRACK_VIDEO));
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(fit + 3, (fit + 3) * 40, kKeyFlag));
  EXPECT_EQ(std::vector<uint32_t>{fit + 3}, TakeAll(manager(), QZ_TRACK_VIDEO));
}

// An estimate needs two measured arrivals, and only ordinary and key frames are measured. The
// header, the hidden sample and the end mark leave the window at one pair, so the query keeps
// failing.
TEST_F(MediaBufferResults, BufferInfoIsTheNetworkEstimateOfOrdinaryVideo) {
  int32_t lag = -1;
  EXPECT_EQ(VMM_E_FAIL, manager().query(VMM_PID_BUFFER_INFO, &lag));
  Add(manager(), QZ_TRACK_VIDEO, MakeHeader(2, QZ_VIDEO_CODEC_H264));       // not measured
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(1, 0, kKeyFlag));
  EXPECT_EQ(VMM_E_FAIL, manager().query(VMM_PID_BUFFER_INFO, &lag));
  clock().AdvanceMs(5000);
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(2, 40, SAMPLE_FLAG_NO_RENDER));  // not measured
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(3, 80, SAMPLE_FLAG_END_OF_STREAM));  // not measured
  EXPECT_EQ(VMM_E_FAIL, manager().query(VMM_PID_BUFFER_INFO, &lag));
  clock().AdvanceMs(5000);  // the tick wraps in between
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(4, 120, 0));
  clock().AdvanceMs(40);
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(5, 160, 0));
  ASSERT_EQ(VMM_OK, manager().query(VMM_PID_BUFFER_INFO, &lag));
  // Sample 4 arrives 10000 ms after sample 1 with 120 ms of media time between them, a late step
  // of 9880. Sample 5 comes on time and adds 0; the drift over the whole window is 10040 - 160,
  // again 9880.
  EXPECT_EQ(10000 - 120, lag);
}

// The first and last captured lines are checked rather than exactly two, because the network
// estimate writes a trace line of its own in between when a key frame is added.
TEST_F(MediaBufferResults, AddFrameWritesItsTraceLines) {
  vexbase::DebugOutputCapture capture;
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(3, 40, kKeyFlag, 16));
  const std::vector<std::string> lines = capture.Lines();
  ASSERT_GE(lines.size(), 2u);
  const std::string method = "  VEX_Common_HLS::QZMediaBufferManager::addFrame  ";
  EXPECT_EQ(0u, lines.front().find("VEXInfo: ["));
  EXPECT_NE(std::string::npos, lines.front().find(method));
  EXPECT_NE(std::string::npos, lines.front().find("    add frame  type 2 timestamp = 40 ,avSeq = 3 ,size =16"));
  EXPECT_NE(std::string::npos, lines.back().find(method));
  EXPECT_NE(std::string::npos, lines.back().find("    add frame done"));
}

}  // namespace
