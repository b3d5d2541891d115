// Frame rebuilding and in-order hand-out, on the manual clock.
#include <gtest/gtest.h>

#include <vector>

#include "JWNet/camera/frame_mgr.h"
#include "vexor/testsupport/scoped_clock.h"

namespace qznet {
namespace {

class QZNetStreamFrames : public ::testing::Test {
 public:

  static S2CFrameInfoNofity Info(uint32_t avSeq, uint32_t size, bool key, bool audio = false) {
    S2CFrameInfoNofity info;
    info.options = (key ? kFrameKey : 0) | (audio ? kFrameAudio : 0);
    info.avSequence = avSeq;
    info.frameSequence = avSeq;
    info.frameSize = size;
    info.timestamp = avSeq * 40;
    return info;
  }
  // An announcement that brings its 16 bytes along, with 0x04 set in the mask, so the frame is
  // complete at once and needs no pieces.
  static S2CFrameInfoNofity WholeInfo(uint32_t avSeq, bool key, bool audio = false) {
    S2CFrameInfoNofity info = Info(avSeq, 16, key, audio);
    info.mask = 0x04;
    info.data.assign(16, static_cast<uint8_t>(avSeq));
    return info;
  }
  // Leaves 0x04 out of the mask and frameSize unset; tests that let a piece create its own frame
  // add both. The fill byte is the chunk number counted from 1: offset 0 gives 1, 16384 gives 2,
  // 32768 gives 3.
  static C2SFrameDataResponse Piece(uint32_t avSeq, uint32_t offset, uint32_t length, bool audio = false) {
    C2SFrameDataResponse piece;
    piece.mask = 0x01 | 0x02 | 0x08;
    piece.options = audio ? kFrameAudio : 0;
    piece.avSequence = avSeq;
    piece.offset = offset;
    piece.dataLength = length;
    piece.data.assign(length, static_cast<uint8_t>(offset / 16384 + 1));
    return piece;
  }
  static std::vector<uint32_t> Sequences(const std::vector<SFrameData>& frames) {
    std::vector<uint32_t> out;
    for (const auto& f : frames) out.push_back(f.avSequence);
    return out;
  }
  // Runs one hand-out pass. Stale frames are cleaned up in it too, but after the hand-out, so
  // frames they were blocking come out in the next pass. That is why some tests call this and
  // ignore the result.
  std::vector<uint32_t> Pass(FrameMgr& mgr) {
    std::vector<SFrameData> frames;
    mgr.GetFrameData(&frames);
    return Sequences(frames);
  }

  vextest::ScopedManualClock clock_{50'000'000};
};

TEST_F(QZNetStreamFrames, FortyThousandBytesInThreeChunks) {
  FrameMgr mgr;
  ASSERT_EQ(mgr.OnFrameInfoNotify(Info(1, 40000, true)), 0);
  EXPECT_FALSE(mgr.OnFrameDataResponse(Piece(1, 1000, 100))) << "misaligned offset";
  // 32768 + 7233 = 40001, one byte past the frame; the 7232 bytes sent below end exactly at 40000.
  EXPECT_FALSE(mgr.OnFrameDataResponse(Piece(1, 32768, 7233))) << "runs past the frame";
  EXPECT_TRUE(mgr.OnFrameDataResponse(Piece(1, 0, 16384)));
  EXPECT_TRUE(mgr.OnFrameDataResponse(Piece(1, 32768, 7232)));
  EXPECT_TRUE(Pass(mgr).empty()) << "the middle chunk is missing";
  EXPECT_TRUE(mgr.OnFrameDataResponse(Piece(1, 16384, 16384)));
  std::vector<SFrameData> frames;
  ASSERT_TRUE(mgr.GetFrameData(&frames));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(frames[0].firstKeyFrame);
  ASSERT_EQ(frames[0].data->size(), 40000u);
  // Bytes 0, 20000 and 39999 lie in the first, second and third chunk, so their fill values show
  // that pieces arriving out of order land at their own offsets.
  EXPECT_EQ((*frames[0].data)[0], 1);
  EXPECT_EQ((*frames[0].data)[20000], 2);
  EXPECT_EQ((*frames[0].data)[39999], 3);
}

// Announced sizes at and past the largest frame each link can carry.
struct AnnouncedSize {
  const char* name;
  bool direct;
  uint32_t size;
  bool stored;
};

class QZNetStreamFrameSizes : public QZNetStreamFrames, public ::testing::WithParamInterface<AnnouncedSize> {};

TEST_P(QZNetStreamFrameSizes, AboveTheLinksLargestFrameIsRefusedAndCountedLost) {
  const AnnouncedSize& size = GetParam();
  FrameMgr mgr;
  bool stored = false;
  if (size.direct) {
    D2CStreamFrameDataResponse piece;
    piece.mask = 0x01 | 0x02 | 0x04 | 0x08;
    piece.options = kFrameKey;
    piece.avSequence = 1;
    piece.frameSize = size.size;
    piece.data.assign(8192, 0x55);
    stored = mgr.OnDataResponse(piece);
  } else {
    stored = mgr.OnFrameInfoNotify(Info(1, size.size, true)) == 0;
  }
  EXPECT_EQ(stored, size.stored);
  EXPECT_EQ(mgr.FrameCount(false), size.stored ? 1u : 0u);
  // The announced size counts as held from the start, although no more than the first 8192 bytes
  // have arrived here.
  EXPECT_EQ(mgr.Holding().heldBytes, size.stored ? size.size : 0u) << "nothing is allocated for a refused frame";
  EXPECT_EQ(mgr.Holding().lostFrames, size.stored ? 0u : 1u);
}

// Both links are tried at the largest accepted size and one byte above it. 0xFFFFFFFF is the
// largest 32-bit value, where adding 16383 to round up to whole chunks would wrap in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Links, QZNetStreamFrameSizes,
    ::testing::Values(AnnouncedSize{"ServerLargest", false, Frame::kMaxServerFrameBytes, true},
                      AnnouncedSize{"ServerOneByteMore", false, Frame::kMaxServerFrameBytes + 1, false},
                      AnnouncedSize{"ServerLargestWord", false, 0xFFFFFFFFu, false},
                      AnnouncedSize{"DirectLargest", true, Frame::kMaxDirectFrameBytes, true},
                      AnnouncedSize{"DirectOneByteMore", true, Frame::kMaxDirectFrameBytes + 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// After a lost video frame the deltas that follow cannot be decoded: they
// are refused until a key frame starts the picture chain again.
void ExpectDeltasWaitForTheNextKeyFrame(QZNetStreamFrames& test, FrameMgr& mgr, uint32_t seq) {
  // Call this with no video frame held and the chain broken by a loss before seq. Delta seq is
  // then refused with -2, key frame seq + 1 restarts the chain, and delta seq + 2 is accepted
  // again. The loss count is read first, so that the refusal can be told from a new loss.
  const uint64_t lost = mgr.Holding().lostFrames;
  EXPECT_EQ(mgr.OnFrameInfoNotify(test.WholeInfo(seq, false)), -2);
  EXPECT_EQ(mgr.FrameCount(false), 0u);
  EXPECT_EQ(mgr.OnFrameInfoNotify(test.WholeInfo(seq + 1, true)), 0);
  EXPECT_EQ(mgr.OnFrameInfoNotify(test.WholeInfo(seq + 2, false)), 0);
  EXPECT_EQ(test.Pass(mgr), (std::vector<uint32_t>{seq + 1, seq + 2}));
  EXPECT_EQ(mgr.Holding().lostFrames, lost) << "a refused delta is not a further loss";
}

TEST_F(QZNetStreamFrames, TheHeldBytesBoundDropsTheFrameThatWouldPassIt) {
  FrameMgr mgr;
  // Frame 1 opens the picture chain, so the large deltas after it are accepted. The pass releases
  // its 16 bytes before the bound is filled.
  mgr.OnFrameInfoNotify(WholeInfo(1, true));
  EXPECT_EQ(Pass(mgr), (std::vector<uint32_t>{1}));
  const uint32_t large = Frame::kMaxServerFrameBytes;
  const uint32_t fitting = static_cast<uint32_t>(FrameMgr::kMaxHeldBytesPerTrack / large);
  for (uint32_t seq = 2; seq < 2 + fitting; ++seq) ASSERT_EQ(mgr.OnFrameInfoNotify(Info(seq, large, false)), 0);
  // Equality needs kMaxHeldBytesPerTrack to be a whole multiple of kMaxServerFrameBytes; changing
  // one constant alone may break this check.
  EXPECT_EQ(mgr.Holding().heldBytes, FrameMgr::kMaxHeldBytesPerTrack);
  const uint32_t over = 2 + fitting;
  EXPECT_EQ(mgr.OnFrameInfoNotify(Info(over, 16, false)), -2) << "sixteen bytes more pass the bound";
  C2SFrameDataResponse described = Piece(over, 0, 16);
  described.mask |= 0x04;
  described.frameSize = 16;
  EXPECT_FALSE(mgr.OnFrameDataResponse(described));
  EXPECT_EQ(mgr.Holding().lostFrames, 1u) << "the pieces of a lost frame count once";
  EXPECT_EQ(mgr.Holding().heldBytes, FrameMgr::kMaxHeldBytesPerTrack);

  clock_->AdvanceMs(8001);
  Pass(mgr);  // the incomplete frames age out
  EXPECT_EQ(mgr.Holding().heldBytes, 0u);
  ExpectDeltasWaitForTheNextKeyFrame(*this, mgr, over + 1);
}

TEST_F(QZNetStreamFrames, TheHeldFramesBoundDropsTheFrameThatWouldPassIt) {
  FrameMgr mgr;
  const uint32_t bound = static_cast<uint32_t>(FrameMgr::kMaxHeldFramesPerTrack);
  // No pass runs between these, so complete frames pile up until the count, not the bytes, reaches
  // its bound.
  for (uint32_t seq = 1; seq <= bound; ++seq) ASSERT_EQ(mgr.OnFrameInfoNotify(WholeInfo(seq, seq == 1)), 0);
  EXPECT_EQ(mgr.OnFrameInfoNotify(WholeInfo(bound + 1, true)), -2) << "a key frame too";
  EXPECT_EQ(mgr.FrameCount(false), FrameMgr::kMaxHeldFramesPerTrack);
  EXPECT_EQ(mgr.Holding().lostFrames, 1u);
  EXPECT_EQ(Pass(mgr).size(), FrameMgr::kMaxHeldFramesPerTrack) << "the frames before the loss still play";
  ExpectDeltasWaitForTheNextKeyFrame(*this, mgr, bound + 2);
}

TEST_F(QZNetStreamFrames, GapHoldsFramesBackOnlyWithinOnePass) {
  FrameMgr mgr;
  mgr.OnFrameInfoNotify(WholeInfo(10, true));
  mgr.OnFrameInfoNotify(WholeInfo(11, false));
  mgr.OnFrameInfoNotify(WholeInfo(13, false));
  // Frame 12 never arrives: the first pass stops at 11, and the second starts from the oldest
  // frame still held, 13. Unlike a refused frame, such a gap does not make delta 13 wait for a key
  // frame.
  EXPECT_EQ(Pass(mgr), (std::vector<uint32_t>{10, 11}));
  EXPECT_EQ(Pass(mgr), (std::vector<uint32_t>{13}));
}

TEST_F(QZNetStreamFrames, VideoBeforeTheFirstKeyFrameIsDroppedAndAResetNeedsOneAgain) {
  FrameMgr mgr;
  mgr.OnFrameInfoNotify(WholeInfo(1, false));
  EXPECT_EQ(mgr.FrameCount(false), 0u);
  mgr.OnFrameInfoNotify(WholeInfo(2, true));
  EXPECT_EQ(Pass(mgr), (std::vector<uint32_t>{2}));
  mgr.ResetVideo();
  // After a reset delta 3 is kept, unlike delta 1 on the new track, and it blocks key frame 4
  // until the clean-up finds it stale.
  mgr.OnFrameInfoNotify(WholeInfo(3, false));
  mgr.OnFrameInfoNotify(WholeInfo(4, true));
  EXPECT_TRUE(Pass(mgr).empty()) << "a delta frame cannot start the track and holds it back for a while";
  clock_->AdvanceMs(3001);
  Pass(mgr);  // the clean-up removes the stale delta frame
  std::vector<SFrameData> frames;
  mgr.GetFrameData(&frames);
  ASSERT_EQ(Sequences(frames), (std::vector<uint32_t>{4}));
  EXPECT_TRUE(frames[0].firstKeyFrame);
}

TEST_F(QZNetStreamFrames, IncompleteAudioHoldsBackUntilItAgesOut) {
  FrameMgr mgr;
  // None of this frame's 100 bytes ever come. At 1000 + 2000 = 3000 ms it still blocks the track;
  // one millisecond later it is stale. Audio needs no key frame, so 2 and 3 can then play.
  mgr.OnFrameInfoNotify(Info(1, 100, false, true));
  clock_->AdvanceMs(1000);
  mgr.OnFrameInfoNotify(WholeInfo(2, false, true));
  EXPECT_TRUE(Pass(mgr).empty());
  clock_->AdvanceMs(2000);
  mgr.OnFrameInfoNotify(WholeInfo(3, false, true));
  EXPECT_TRUE(Pass(mgr).empty()) << "still within 3000 ms";
  clock_->AdvanceMs(1);
  Pass(mgr);  // the clean-up removes the stale frame
  EXPECT_EQ(Pass(mgr), (std::vector<uint32_t>{2, 3}));
}

TEST_F(QZNetStreamFrames, RestartedNumberingEmptiesTheMap) {
  FrameMgr mgr;
  // All are key frames, so none is refused for want of one; 200000 to 200010 makes 11.
  for (uint32_t seq = 200000; seq <= 200010; ++seq) mgr.OnFrameInfoNotify(Info(seq, 100, true));
  EXPECT_EQ(mgr.FrameCount(false), 11u);
  // The step from 200010 back to 5 counts as new numbering, so the old frames go and only 5 stays.
  // Frame 3 is just two behind 5, so both are kept.
  mgr.OnFrameInfoNotify(Info(5, 100, true));
  EXPECT_EQ(mgr.FrameCount(false), 1u);
  mgr.OnFrameInfoNotify(Info(3, 100, true));
  EXPECT_EQ(mgr.FrameCount(false), 2u) << "a small step back keeps the map";
}

TEST_F(QZNetStreamFrames, PiecesWithoutAFrameNeedADescription) {
  FrameMgr mgr;
  // Using audio keeps the key-frame rule out of this test. Frame 7 was never announced, and its
  // bare piece does not give the frame's size.
  mgr.OnFrameInfoNotify(WholeInfo(1, false, true));
  EXPECT_FALSE(mgr.OnFrameDataResponse(Piece(7, 0, 10, true)));
  C2SFrameDataResponse described = Piece(7, 0, 10, true);
  described.mask |= 0x04;
  described.frameSize = 10;
  EXPECT_TRUE(mgr.OnFrameDataResponse(described));
  EXPECT_EQ(mgr.FrameCount(true), 2u);
}

TEST_F(QZNetStreamFrames, DirectLinkUsesEightKilobyteChunks) {
  FrameMgr mgr;
  D2CStreamFrameDataResponse piece;
  piece.mask = 0x01 | 0x02 | 0x04 | 0x08;
  piece.options = kFrameKey;
  piece.avSequence = 1;
  piece.frameSize = 10000;
  piece.offset = 0;
  piece.data.assign(8192, 0x55);
  EXPECT_TRUE(mgr.OnDataResponse(piece));
  // 10000 - 8192 = 1808 bytes are left for the second chunk. Offset 8192 would be misaligned on
  // the server link, whose chunks are 16384 bytes.
  piece.offset = 8192;
  piece.data.assign(1808, 0x66);
  EXPECT_TRUE(mgr.OnDataResponse(piece));
  EXPECT_EQ(Pass(mgr), (std::vector<uint32_t>{1}));
}

}  // namespace
}  // namespace qznet
