/*
 * Sends hand-built frames over loopback to a logged-in session and compares the units it hands out
 * byte by byte. Live pictures come out when the next one begins, playback units when their total
 * length is reached, and record lists when all entries have arrived. A parameterised suite puts a
 * malformed piece in front of a good audio frame and expects that frame intact. Each test has to
 * log in first, as the codecs in the login answer affect the tags and audio heads expected later.
 */
#include <gtest/gtest.h>

#include "session_fixture.h"

namespace camtest {
namespace {

using QZCameraFramesTest = SessionTest;

// The two starts differ in the second byte of the expected unit: 1 after kKeyStart and 2 after
// kPictureStart.
const Bytes kKeyStart{0, 0, 0, 1, 0x67, 0x42, 0, 0, 0, 1, 0x68, 0xCE, 0, 0, 0, 1, 0x65, 0x88, 0x84, 0x21};
const Bytes kPictureStart{0, 0, 0, 1, 0x41, 0x9A, 0x11};

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST_F(QZCameraFramesTest, LiveChunksBecomeWholePicturesWhenTheNextBegins) {
  ASSERT_EQ(Login(LoginAnswer(1, 1, 0, 1)), 0);
  Bytes tail1{0x10, 0x20, 0x30, 0x40, 0x50, 0x60}, tail2{0x70, 0x71};
  // A key picture in three chunks, one split inside a single send, then the
  // start of the next picture.
  Bytes wire = Join({LiveVideo(1, kKeyStart), LiveVideo(1, tail1)});
  Bytes third = LiveVideo(1, tail2);
  // Five bytes end inside the length field, which occupies bytes 2 to 5, so the reader has to keep
  // a partial head until the rest arrives.
  wire.insert(wire.end(), third.begin(), third.begin() + 5);
  ASSERT_TRUE(peer.Send(wire));
  // No unit may appear yet, since nothing has shown that the picture is complete.
  EXPECT_TRUE(NextUnit(30).empty());
  ASSERT_TRUE(peer.Send(Join({Bytes(third.begin() + 5, third.end()), LiveVideo(1, kPictureStart)})));
  EXPECT_EQ(NextUnit(), Join({{1, 1}, kKeyStart, tail1, tail2}));
  ASSERT_TRUE(peer.Send(Join({LiveVideo(1, tail1), LiveVideo(1, kKeyStart)})));
  EXPECT_EQ(NextUnit(), Join({{1, 2}, kPictureStart, tail1}));
}

TEST_F(QZCameraFramesTest, PerFrameCodecChoosesTheTagAndRejectsOthers) {
  ASSERT_EQ(Login(LoginAnswer(1, 3, 0, 1)), 0);
  ASSERT_TRUE(peer.Send(Join({LiveVideo(0x11, kKeyStart), LiveVideo(0x05, kPictureStart),
                              LiveVideo(0x01, kPictureStart)})));
  // Media 0x11 gives tag 2, while media 1 under login codec 1 gives tag 1 in the test above. The
  // unit must hold the key picture alone, with no bytes from the two frames after it.
  EXPECT_EQ(NextUnit(), Join({{2, 1}, kKeyStart}));
}

TEST_F(QZCameraFramesTest, LiveAudioUnitsCarryTheLoginCodec) {
  ASSERT_EQ(Login(LoginAnswer(1, 1, 2, 1)), 0);
  ASSERT_TRUE(peer.Send(LiveAudio({0xFF, 0xF1, 0x50, 0x80})));
  // The six bytes before the audio are tag, zero, sample rate in little-endian order, bits and
  // channels. Here 0x7D00 is 32000, with 16 bits and one channel.
  EXPECT_EQ(NextUnit(), (Bytes{17, 0, 0x00, 0x7D, 16, 1, 0xFF, 0xF1, 0x50, 0x80}));
}

TEST_F(QZCameraFramesTest, RecordListOverTwoFramesIsReadyWithTheSecond) {
  ASSERT_EQ(Login(LoginAnswer(1, 1, 0, 1)), 0);
  ASSERT_TRUE(peer.Send(RecordList(3, 0, {{100, 200}, {300, 400}})));
  // The first frame brings two of the three announced entries, so the list must be held back.
  EXPECT_TRUE(NextUnit(30).empty());
  ASSERT_TRUE(peer.Send(RecordList(3, 2, {{500, 600}})));
  Bytes unit = NextUnit();
  // The unit has a 6-byte head, tag 32 and the count at offset 2, then 8 bytes per range. The
  // 16-byte entries of the wire shrink to start and end.
  ASSERT_EQ(unit.size(), 6u + 3 * 8);
  EXPECT_EQ(unit[0], 32);
  EXPECT_EQ(Bytes(unit.begin() + 2, unit.begin() + 6), (Bytes{3, 0, 0, 0}));
  // Values are little-endian: 44, 1 is 44 + 256 = 300, and 88, 2 is 88 + 512 = 600.
  EXPECT_EQ(Bytes(unit.begin() + 6, unit.end()),
            (Bytes{100, 0, 0, 0, 200, 0, 0, 0, 44, 1, 0, 0, 144, 1, 0, 0, 244, 1, 0, 0, 88, 2, 0, 0}));
}

TEST_F(QZCameraFramesTest, PlaybackChunksFillAUnitToItsTotalLength) {
  ASSERT_EQ(Login(LoginAnswer(1, 1, 0, 1)), 0);
  // Both video chunks declare a total of 7, and 3 + 4 bytes reach it, so the unit is complete
  // without a following picture. The audio chunk fills its total of 2 alone.
  ASSERT_TRUE(peer.Send(Join({PlaybackVideo(1, true, 7, {1, 2, 3}), PlaybackVideo(1, true, 7, {4, 5, 6, 7}),
                              PlaybackAudio(0x21, 16000, 16, 2, 2, {9, 9})})));
  EXPECT_EQ(NextUnit(), (Bytes{2, 1, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(NextUnit(), (Bytes{16, 0, 0x80, 0x3E, 16, 2, 9, 9}));
}

// Each malformed piece is followed by a good audio frame, which must still
// come out whole: nothing overflows, nothing stalls the buffer.
struct MalformedCase {
  const char* name;
  Bytes bytes;
};

// Overwrites only the length field at bytes 2 to 5; the frame keeps its real size, so head and
// content disagree.
Bytes WithLength(Bytes frame, uint32_t length) {
  for (int i = 0; i < 4; ++i) frame[2 + i] = static_cast<uint8_t>(length >> (8 * i));
  return frame;
}

// The chunk length sits at payload offset 72, behind the 8-byte frame head. The frame really
// carries 4 chunk bytes, whatever value is written here.
Bytes PlaybackLying(uint32_t chunkLength) {
  Bytes frame = PlaybackVideo(0, true, 4, {1, 2, 3, 4});
  for (int i = 0; i < 4; ++i) frame[8 + 72 + i] = static_cast<uint8_t>(chunkLength >> (8 * i));
  return frame;
}

std::vector<MalformedCase> MalformedCases() {
  Bytes longList = RecordList(1, 0, {{1, 2}});
  // The entry count is at payload offset 16, and its low byte is enough to change 1 into 2. The
  // payload still holds a single 16-byte entry.
  longList[8 + 16] = 2;  // claims two entries
  Bytes hugeAudio(3000, 0x55);
  // The length cases surround the valid range: 0 and 9 are below the 10 bytes of an empty frame,
  // and 0xFFFFFFF0 would wrap to a small number if 16 or more were added in 32 bits. The others
  // have a sound frame head but a payload, class or end mark that does not fit.
  return {
      {"GarbageBeforeTheMark", {'Q', 'Q', 0, 0x37, 'x', 'Q'}},
      {"WrongEndMark", Frame(2, 4, {2, 0, 0, 0, 0, 0xEE}, 0x12)},
      {"OverLongLength", WithLength(LiveAudio({1, 2, 3}), 65537)},
      {"LengthZero", WithLength(LiveAudio({1, 2, 3}), 0)},
      {"LengthBelowTheFrameHead", WithLength(LiveAudio({1, 2, 3}), 9)},
      {"HugeLengthNearTheTop", WithLength(LiveAudio({1, 2, 3}), 0xFFFFFFF0u)},
      {"ShortLiveAudio", Frame(2, 4, {2, 0, 0})},
      {"EmptyLiveFrame", Frame(2, 4, {})},
      {"AudioOverItsUnit", LiveAudio(hugeAudio)},
      {"RecordListWrongLength", longList},
      {"PlaybackChunkBeyondItsFrame", PlaybackLying(5000)},
      {"PlaybackChunkNegativeLength", PlaybackLying(0xFFFFFFFFu)},
      {"PlaybackTotalZero", PlaybackVideo(0, true, 0, {})},
      {"PlaybackTotalOverTheUnit", PlaybackVideo(0, true, 2000000, {1})},
      {"PlaybackHeadTooShort", Frame(0x29, 4, Bytes(40, 0))},
      {"PlaybackUnknownCodec", PlaybackVideo(7, true, 1, {1})},
      {"UnknownClass", Frame(0x77, 4, {1, 2, 3})},
  };
}

class QZCameraMalformedTest : public SessionTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(QZCameraMalformedTest, IsDroppedAndTheNextFrameStillFound) {
  ASSERT_EQ(Login(LoginAnswer(1, 1, 1, 1)), 0);
  Bytes wire = GetParam().bytes;
  Bytes good = LiveAudio({0xD5, 0xD4});
  // Both pieces go out in one send, so the good frame directly follows the malformed bytes and a
  // reader that skips too far would lose it.
  wire.insert(wire.end(), good.begin(), good.end());
  ASSERT_TRUE(peer.Send(wire));
  // Login audio codec 1 gives tag 16 and a rate of 0x1F40, which is 8000.
  EXPECT_EQ(NextUnit(), (Bytes{16, 0, 0x40, 0x1F, 16, 1, 0xD5, 0xD4}));
  EXPECT_LE(session->writeCursor, ipc_tcp::kReceiveBufferBytes);
}

// The case name becomes part of the test name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Frames, QZCameraMalformedTest, ::testing::ValuesIn(MalformedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QZCameraFramesTest, APictureBeyondTheVideoUnitIsDroppedWhole) {
  ASSERT_EQ(Login(LoginAnswer(1, 1, 0, 1)), 0);
  ASSERT_TRUE(peer.Send(LiveVideo(1, kKeyStart)));
  Bytes filler(60000, 0x33);
  // Twenty chunks of 60000 bytes bring the key picture to 1,200,020 bytes. It must vanish
  // completely, not come out cut short, so the first unit seen is the small picture after it.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(peer.Send(LiveVideo(1, filler)));
  ASSERT_TRUE(peer.Send(Join({LiveVideo(1, kPictureStart), LiveVideo(1, kKeyStart)})));
  Bytes unit = NextUnit(2000);
  EXPECT_EQ(unit, Join({{1, 2}, kPictureStart}));
}

TEST_F(QZCameraFramesTest, AClosedCameraFailsTheReadStep) {
  ASSERT_EQ(Login(LoginAnswer(1, 1, 0, 1)), 0);
  peer.CloseClient();
  int step = 1;
  // The close may take a few read steps to show. A positive step means there is nothing to hand
  // out yet, so the loop goes on until the result changes or 100 steps have passed.
  for (int i = 0; i < 100 && step > 0; ++i) step = ipc_tcp_read_packet(session);
  EXPECT_LT(step, 0);
  EXPECT_EQ(session->client->status(), en_tcp_sts_failed);
}

}  // namespace
}  // namespace camtest
