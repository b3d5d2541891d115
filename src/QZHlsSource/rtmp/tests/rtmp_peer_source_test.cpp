// The RTMP source against the simulator's scripted RTMP server, for what a
// real server does not send: repeated and changed sequence headers, video
// tags that are not AVC or too short, audio without video, and silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "CQZRtmpSource.h"
#include "cloudsim/flv_tags.h"
#include "cloudsim/rtmp_peer.h"
#include "media_files.h"
#include "rtmp_test_support.h"
#include "vexor/base/clock.h"
#include "vexor/base/debug_output.h"
#include "vexor/testsupport/scoped_clock.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

using VEX_Common_HLS::CQZRtmpSource;
using cloudsim::RtmpScript;
using cloudsim::RtmpStep;
namespace flv = cloudsim::flv;
using Bytes = std::vector<uint8_t>;

constexpr uint8_t kVideo = flv::kMessageVideo;
constexpr uint8_t kAudio = flv::kMessageAudio;

// The test clip as FLV video tags: its configuration record and pictures.
struct AvcClip {
  // The record goes into sequence headers; the pictures hold length-prefixed data, as AVC tags
  // need it.
  Bytes record;
  std::vector<flv::AvcPicture> pictures;
};

// Converts the shared ffmpeg clip once and keeps it for later calls. Without ffmpeg the picture
// list is empty, which the test using it checks first.
const AvcClip& Clip() {
  static const AvcClip clip = [] {
    AvcClip made;
    Bytes sps, pps;
    for (const cloudsim::CameraPicture& picture : camtest::GeneratedCameraMedia().pictures)
      made.pictures.push_back(flv::AvcFromAnnexB(picture.bytes, sps, pps));
    // The record needs the parameter sets that the conversions above collect in sps and pps, so it
    // is built after the loop.
    made.record = flv::AvcConfigurationRecord(sps, pps);
    return made;
  }();
  return clip;
}

RtmpStep Video(uint32_t timestamp, Bytes payload) { return RtmpStep::Tag(kVideo, timestamp, std::move(payload)); }
RtmpStep Audio(uint32_t timestamp, Bytes payload) { return RtmpStep::Tag(kAudio, timestamp, std::move(payload)); }
// One NAL unit with a 4-byte length of 2. The low five bits of 0x65 are 5, an IDR slice; those of
// 0x41 in Inter are 1, a non-IDR slice. These bytes only have to pass through the source, not
// decode.
RtmpStep Key(uint32_t timestamp) { return Video(timestamp, flv::AvcNalUnits(true, 0, {0, 0, 0, 2, 0x65, 0x88})); }
RtmpStep Inter(uint32_t timestamp) { return Video(timestamp, flv::AvcNalUnits(false, 0, {0, 0, 0, 2, 0x41, 0x9A})); }
RtmpStep AvcHeader(const Bytes& record) { return Video(0, flv::AvcSequenceHeader(record)); }
// The tag header byte is a parameter because the source reads sample rate, sample size and
// channels from it, not from the configuration.
RtmpStep AacHeader(uint8_t tagHeader, const Bytes& config) {
  return Audio(0, flv::AacSequenceHeader(tagHeader, config));
}
RtmpStep AacFrame(uint32_t timestamp) { return Audio(timestamp, flv::AacRaw(flv::kAacTagHeader, {0x21, 0x10, 0x05})); }

// Both records are 17 bytes long, so the source can tell them apart only by comparing their
// content.
const Bytes kRecordA = {1, 0x42, 0xC0, 0x0D, 0xFF, 0xE1, 0, 4, 0x67, 0x42, 0xC0, 0x0D, 1, 0, 2, 0x68, 0xCE};
const Bytes kRecordB = {1, 0x4D, 0x40, 0x1E, 0xFF, 0xE1, 0, 4, 0x67, 0x4D, 0x40, 0x1E, 1, 0, 2, 0x68, 0xEE};

class RtmpSourcePeer : public ::testing::Test {
 protected:
  // When this fails, gtest skips the test body but still runs TearDown, which is why TearDown
  // checks source for null.
  void SetUp() override { ASSERT_TRUE(peer.Start()); }
  void TearDown() override {
    // The source is stopped and destroyed while the server, the callback and the log capture still
    // exist.
    if (source) source->stopSource();
    source.reset();
    peer.Stop();
  }
  // Starts a source against the given scripts, where each script serves one connection in order.
  // They are set before run, since the worker connects at once. The samples arrive later, so tests
  // have to wait for them with Next or Received.
  void Open(std::vector<RtmpScript> scripts) {
    peer.SetScripts(std::move(scripts));
    source = std::make_unique<CQZRtmpSource>();
    std::string url = peer.Url("live", "cam");
    MediaSourceOpenParam param{MEDIA_SOURCE_TYPE_STREAM, url.c_str(), &callback, nullptr};
    ASSERT_EQ(source->setOpenParam(&param), 0);
    source->run();
  }
  // Polls getSample until the track yields a sample or the time runs out. The pointers in `sample`
  // last only until the next call for that track, so data needed later has to be copied out.
  bool Next(int32_t track, QZMediaSample& sample, int timeoutMs = 8000) {
    return vextest::WaitUntil([&] { return source->getSample(track, &sample) == 0; }, timeoutMs);
  }
  // Counts captured log lines containing `text`. Tests use the source's own messages to see reads
  // and failures that leave no sample, so changing those log texts breaks them.
  size_t Lines(const std::string& text) {
    auto lines = debug.Lines();
    return static_cast<size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != l.npos; }));
  }
  // Waits until the source has read `count` messages of `type` in all.
  bool Received(const std::string& type, size_t count) {
    return vextest::WaitUntil([&] { return Lines("get packet type=" + type) >= count; });
  }

  vexbase::DebugOutputCapture debug;
  cloudsim::RtmpPeer peer;
  // Declared before source and therefore destroyed after it, as the source reports to it.
  rtmptest::StatusCallback callback;
  std::unique_ptr<CQZRtmpSource> source;
};

TEST_F(RtmpSourcePeer, ASequenceHeaderRepeatedBeforeEveryKeyFrameGivesOneHeaderAndSamplesThatDecode) {
  const AvcClip& clip = Clip();
  ASSERT_GE(clip.pictures.size(), 50u) << "ffmpeg made no clip";
  const Bytes aacConfig = {0x12, 0x10};
  // This frame should vanish without using up a number: the first audio sample expected below is
  // the one at 20 ms with avSeq 1.
  RtmpScript script = {Audio(0, flv::AacRaw(flv::kAacTagHeader, {1, 2, 3}))};  // before any key frame
  for (size_t i = 0; i < clip.pictures.size(); ++i) {
    // 25 pictures a second are 40 ms apart, and each audio frame lies halfway to the next picture.
    const uint32_t time = static_cast<uint32_t>(i * 40);
    if (clip.pictures[i].key) {
      // With a key picture every 25, the 50 pictures bring the same headers at least twice, at
      // pictures 0 and 25.
      script.push_back(AvcHeader(clip.record));
      script.push_back(AacHeader(flv::kAacTagHeader, aacConfig));
    }
    script.push_back(Video(time, flv::AvcNalUnits(clip.pictures[i].key, 0, clip.pictures[i].lengthPrefixed)));
    script.push_back(AacFrame(time + 20));
  }
  Open({script});
  QZMediaSample sample{};
  ASSERT_TRUE(Next(QZ_TRACK_VIDEO, sample));
  ASSERT_EQ(sample.flags, SAMPLE_FLAG_MEDIA_HEADER);
  EXPECT_EQ(sample.trackInfo->codecType, QZ_VIDEO_CODEC_H264);
  // The extra data must be the bare record, without the five tag bytes in front of it.
  ASSERT_EQ(Bytes(sample.trackInfo->extraData, sample.trackInfo->extraData + sample.trackInfo->extraSize), clip.record);
  rtmptest::H264Decoder decoder(*sample.trackInfo);
  ASSERT_TRUE(decoder.opened());
  int decoded = 0;
  for (uint32_t n = 1; n <= clip.pictures.size(); ++n) {
    ASSERT_TRUE(Next(QZ_TRACK_VIDEO, sample)) << n;
    ASSERT_EQ(sample.flags & SAMPLE_FLAG_MEDIA_HEADER, 0u) << "a header again at picture " << n;
    // The header took number 0, so picture n carries avSeq n and, counting from zero, time (n - 1)
    // * 40.
    EXPECT_EQ(sample.avSeq, n);
    EXPECT_EQ(sample.timestamp, (n - 1) * 40);
    decoded = decoder.Decode(sample);
  }
  // Only the last result of Decode is compared, as a running total that may fall two pictures
  // short.
  EXPECT_GE(decoded, static_cast<int>(clip.pictures.size()) - 2);

  ASSERT_TRUE(Next(QZ_TRACK_AUDIO, sample));
  ASSERT_EQ(sample.flags, SAMPLE_FLAG_MEDIA_HEADER);
  EXPECT_EQ(sample.trackInfo->codecType, QZ_AUDIO_CODEC_AAC);
  EXPECT_EQ(Bytes(sample.trackInfo->extraData, sample.trackInfo->extraData + sample.trackInfo->extraSize), aacConfig);
  for (uint32_t n = 1; n <= clip.pictures.size(); ++n) {
    ASSERT_TRUE(Next(QZ_TRACK_AUDIO, sample)) << n;
    ASSERT_EQ(sample.flags & SAMPLE_FLAG_MEDIA_HEADER, 0u) << "an audio header again at frame " << n;
    EXPECT_EQ(sample.avSeq, n);
    EXPECT_EQ(sample.timestamp, (n - 1) * 40 + 20) << "the frame before the first key frame is dropped";
  }
  // One connection and no status show that the whole clip played without a reconnect or a fatal
  // report.
  EXPECT_EQ(peer.Connections(), 1u);
  EXPECT_TRUE(callback.Statuses().empty());
}

struct HeaderCase {
  const char* name;
  std::vector<Bytes> records;  // one before each key frame
  // Indexes into records: {0, 1} means that headers are expected before the first and second key
  // frames and none before the third.
  std::vector<size_t> headersBefore;  // index of each key frame's headers
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class RtmpSourcePeerHeaders : public RtmpSourcePeer, public ::testing::WithParamInterface<HeaderCase> {};

// Plays each record followed by a key frame and an inter frame, then checks how many frames came
// before each header. In the "changed" case the records A, B, B give headers after 0 and 2 frames.
TEST_P(RtmpSourcePeerHeaders, AHeaderComesForEachConfigurationThatDiffersFromTheLast) {
  const HeaderCase& c = GetParam();
  RtmpScript script;
  for (size_t i = 0; i < c.records.size(); ++i) {
    script.push_back(AvcHeader(c.records[i]));
    script.push_back(Key(static_cast<uint32_t>(i * 80)));
    script.push_back(Inter(static_cast<uint32_t>(i * 80 + 40)));
  }
  Open({script});
  ASSERT_TRUE(Received("Video", script.size()));
  std::vector<Bytes> headers;
  std::vector<size_t> framesBefore;
  size_t frames = 0;
  QZMediaSample sample{};
  // Notes for each header how many frames came before it, and copies its bytes because the next
  // getSample may invalidate them.
  auto count = [&] {
    if (sample.flags & SAMPLE_FLAG_MEDIA_HEADER) {
      headers.emplace_back(sample.trackInfo->extraData, sample.trackInfo->extraData + sample.trackInfo->extraSize);
      framesBefore.push_back(frames);
    } else {
      ++frames;
    }
  };
  // A tag's debug line comes before its sample is queued: wait for the last
  // frame's sample, then take whatever else is queued.
  while (frames < 2 * c.records.size() && Next(QZ_TRACK_VIDEO, sample)) count();
  while (source->getSample(QZ_TRACK_VIDEO, &sample) == 0) count();
  EXPECT_EQ(frames, 2 * c.records.size());
  ASSERT_EQ(framesBefore.size(), c.headersBefore.size());
  for (size_t i = 0; i < framesBefore.size(); ++i) {
    // Each record is followed by two frames, so the header of record i has 2 * i frames before it.
    EXPECT_EQ(framesBefore[i], 2 * c.headersBefore[i]) << i;
    EXPECT_EQ(headers[i], c.records[c.headersBefore[i]]) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Configurations, RtmpSourcePeerHeaders,
    ::testing::Values(HeaderCase{"same", {kRecordA, kRecordA, kRecordA}, {0}},
                      HeaderCase{"changed", {kRecordA, kRecordB, kRecordB}, {0, 1}},
                      HeaderCase{"changed_back", {kRecordA, kRecordB, kRecordA}, {0, 1, 2}},
                      // Too large to keep: passed on each time it arrives.
                      HeaderCase{"large", {Bytes(1100, 0x5A), Bytes(1100, 0x5A), Bytes(1100, 0x5A)}, {0, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// Sends four tag header bytes that between them cover the four rate indexes, both sample sizes and
// both channel counts, with no video at all. Headers must come through, while the AAC frames must
// not.
TEST_F(RtmpSourcePeer, AudioHeadersDescribeTheTagHeaderAndAudioAloneGivesNoSamples) {
  struct Expected {
    uint8_t tagHeader;
    uint32_t rate;
    uint16_t bits;
    uint16_t channels;
  };
  // 0xA2 ends in the bits 0010: rate index 0, 16-bit flag set, stereo flag clear. 0xA5 ends in
  // 0101: rate index 1, 8 bits, stereo.
  const Expected expected[] = {{0xAF, 44100, 16, 2}, {0xA2, 5500, 16, 1}, {0xA5, 11025, 8, 2}, {0xAA, 22050, 16, 1}};
  RtmpScript script;
  uint8_t config = 0x10;
  for (const Expected& e : expected) {
    // The second configuration byte goes up each time, because a repeated configuration would give
    // no new header.
    script.push_back(AacHeader(e.tagHeader, {0x12, config++}));
    script.push_back(AacFrame(static_cast<uint32_t>(script.size() * 23)));
  }
  // The high nibble of 0x2F is 2 and not 10, so the source logs the message but makes no sample of
  // it.
  script.push_back(Audio(500, {0x2F, 0x01, 0x02}));  // MP3: not taken
  Open({script});
  // Once the last of the nine messages is logged, those before it have been handled, so the loop
  // below can take samples without waiting.
  ASSERT_TRUE(Received("Audio", script.size()));
  QZMediaSample sample{};
  for (const Expected& e : expected) {
    ASSERT_EQ(source->getSample(QZ_TRACK_AUDIO, &sample), 0) << int(e.tagHeader);
    ASSERT_EQ(sample.flags, SAMPLE_FLAG_MEDIA_HEADER) << "no samples before a video key frame";
    EXPECT_EQ(sample.trackInfo->sampleRate, e.rate) << int(e.tagHeader);
    EXPECT_EQ(sample.trackInfo->sampleBits, e.bits) << int(e.tagHeader);
    EXPECT_EQ(sample.trackInfo->channels, e.channels) << int(e.tagHeader);
  }
  // Both queues must now be empty: neither the AAC frames nor the MP3 tag left a sample.
  EXPECT_NE(source->getSample(QZ_TRACK_AUDIO, &sample), 0);
  EXPECT_NE(source->getSample(QZ_TRACK_VIDEO, &sample), 0);
}

struct BadTagCase {
  const char* name;
  // The whole tag, head included, as it goes out between good frames.
  Bytes payload;
};

void PrintTo(const BadTagCase& c, std::ostream* os) { *os << c.name; }

class RtmpSourcePeerBadTags : public RtmpSourcePeer, public ::testing::WithParamInterface<BadTagCase> {};

// A bad tag makes the source drop the connection at once, without the twelve failed reads that
// silence needs. The second script must then play on with continued numbering.
TEST_P(RtmpSourcePeerBadTags, AVideoTagItCannotUseMakesItReconnectAndPlayOn) {
  // Key(120) follows the bad tag and would show up as a sample if the source went on reading this
  // connection.
  RtmpScript first = {AvcHeader(kRecordA), Key(0), Inter(40), Video(80, GetParam().payload), Key(120)};
  RtmpScript second = {AvcHeader(kRecordA), Key(1000), Inter(1040)};
  Open({first, second});
  struct Seen {
    bool header;
    uint32_t timestamp;
    uint32_t avSeq;
  };
  std::vector<Seen> seen;
  QZMediaSample sample{};
  // Six samples are expected: a header and two frames from each connection.
  for (int n = 0; n < 6; ++n) {
    ASSERT_TRUE(Next(QZ_TRACK_VIDEO, sample)) << n;
    seen.push_back({(sample.flags & SAMPLE_FLAG_MEDIA_HEADER) != 0, sample.timestamp, sample.avSeq});
  }
  // The header comes again on the new connection, numbered on from the
  // frames before; the frame after the bad tag never arrives.
  const Seen expected[] = {{true, 0, 0}, {false, 0, 1}, {false, 40, 2}, {true, 0, 3}, {false, 1000, 4}, {false, 1040, 5}};
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].header, expected[i].header) << i;
    EXPECT_EQ(seen[i].avSeq, expected[i].avSeq) << i;
    // The time of a header is not compared, as the source sets none on it.
    if (!expected[i].header) {
      EXPECT_EQ(seen[i].timestamp, expected[i].timestamp) << i;
    }
  }
  // The log line with 3042 must come once, since only the first script holds a bad tag.
  EXPECT_EQ(Lines("srs_utils_parse_timestamp ret=3042"), 1u);
  auto plays = peer.Plays();
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[1].stream, "cam");
  EXPECT_TRUE(vextest::WaitUntil([&] { return peer.Plays()[0].closed; })) << "the old connection is closed";
  EXPECT_TRUE(callback.Statuses().empty());
}

// The low nibble of the first byte is the codec: 2 in 0x22 and 12 in 0x1C, where AVC is 7. 0x27
// does name AVC, but its three bytes are fewer than the five of the tag head.
INSTANTIATE_TEST_SUITE_P(
    Tags, RtmpSourcePeerBadTags,
    ::testing::Values(BadTagCase{"not_avc", {0x22, 0x01, 0x00, 0x00, 0x00, 0x11}},  // Sorenson H.263
                      BadTagCase{"hevc_id", {0x1C, 0x01, 0x00, 0x00, 0x00, 0x11}},
                      BadTagCase{"too_short", {0x27, 0x01, 0x00}},
                      BadTagCase{"empty", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RtmpSourcePeer, AServerThatClosesMidStreamIsPlayedAgainAndThePlayerLivesOn) {
  // The close makes every read fail at once, and the client's goodbye
  // writes go to a closed socket.
  Open({{AvcHeader(kRecordA), Key(0), Inter(40), RtmpStep::Close()}, {AvcHeader(kRecordB), Key(3000), Inter(3040)}});
  QZMediaSample sample{};
  // Takes the header and both frames of the first connection, so the next sample has to come from
  // the second.
  for (int n = 0; n < 3; ++n) ASSERT_TRUE(Next(QZ_TRACK_VIDEO, sample)) << n;
  ASSERT_TRUE(Next(QZ_TRACK_VIDEO, sample));
  ASSERT_EQ(sample.flags, SAMPLE_FLAG_MEDIA_HEADER);
  EXPECT_EQ(Bytes(sample.trackInfo->extraData, sample.trackInfo->extraData + sample.trackInfo->extraSize), kRecordB);
  ASSERT_TRUE(Next(QZ_TRACK_VIDEO, sample));
  EXPECT_EQ(sample.timestamp, 3000u);
  // Reads on the closed connection fail until the twelfth failure in a row makes the source
  // reconnect.
  EXPECT_EQ(Lines("srs_rtmp_read_packet ret="), 12u);
  EXPECT_EQ(peer.Connections(), 2u);
  EXPECT_TRUE(callback.Statuses().empty());
}

TEST_F(RtmpSourcePeer, AfterAReconnectTwoMoreAttemptsAreMadeBeforeTheLocationIsReported) {
  // The first connection, index 0, plays; those after it are refused.
  peer.RefuseFrom(1);
  // The bad tag ends the first connection without any wait for failed reads.
  Open({{AvcHeader(kRecordA), Key(0), Inter(40), Video(80, {0x22, 0x01, 0, 0, 0})}});
  ASSERT_TRUE(vextest::WaitUntil([&] { return !callback.Statuses().empty(); }));
  // The 2 is VMS_STATUS_FATAL. The played connection set the attempt count to 1, and two refused
  // connects raise it to the limit of 3.
  EXPECT_EQ(callback.Statuses(), (std::vector<std::string>{"2:can't open url\n"}));
  EXPECT_EQ(peer.Connections(), 3u) << "the played one and two attempts";
}

// A null value is rejected before setParam stops the source or resets a counter, so the running
// connection must go on as if nothing had been asked.
TEST_F(RtmpSourcePeer, AMediaSourceFromWithoutARecordLeavesItPlaying) {
  Open({{AvcHeader(kRecordA), Key(0), Inter(40), RtmpStep::Silence(), Inter(80)}});
  QZMediaSample sample{};
  for (int n = 0; n < 3; ++n) ASSERT_TRUE(Next(QZ_TRACK_VIDEO, sample));
  // The value is VMS_E_INVALID_ARG.
  EXPECT_EQ(source->setParam(VMS_PID_MEDIA_SOURCE_FROM, nullptr), static_cast<int32_t>(0x80000004));
  peer.EndSilences();
  ASSERT_TRUE(Next(QZ_TRACK_VIDEO, sample));
  EXPECT_EQ(sample.timestamp, 80u);
  // Number 3 follows the two frames taken before the call; a restarted source would have begun
  // counting again.
  EXPECT_EQ(sample.avSeq, 3u);
  EXPECT_EQ(peer.Connections(), 1u);
}

// Silence on a manual clock: each read waits out its receive time-out only
// when the test moves the clock.
class RtmpSourcePeerSilence : public RtmpSourcePeer {
 protected:
  void SetUp() override {
    RtmpSourcePeer::SetUp();
    clock->SetAutoAdvance(true);
  }
  // Each failed read logs one such line, so this is a total over the whole test and not the
  // current run of failures.
  size_t ReadFailures() { return Lines("srs_rtmp_read_packet ret="); }
  // Moves the clock in steps until `done` holds.
  template <typename Done>
  bool AdvanceUntil(Done done) {
    // The condition is checked before each step, so the clock stands still once it holds. A
    // receive time-out of 1000 ms takes ten steps of 100 ms.
    return vextest::WaitUntil([&] {
      if (done()) return true;
      clock->AdvanceMs(100);
      return false;
    }, 20000);
  }

  // TearDown destroys the source before this member goes, so no read is left waiting on the manual
  // clock.
  vextest::ScopedManualClock clock;
};

TEST_F(RtmpSourcePeerSilence, TwelveSilentReadsInARowMakeItReconnect) {
  // Key(500) lies behind a silence that the test never ends, so it must not be seen.
  Open({{AvcHeader(kRecordA), Key(0), Inter(40), RtmpStep::Silence(), Key(500)},
        {AvcHeader(kRecordA), Key(2000), Inter(2040)}});
  QZMediaSample sample{};
  // The header has number 0 and the two frames 1 and 2. Taking all three first makes sure that the
  // silence is what the source reads next.
  for (uint32_t avSeq : {0u, 1u, 2u}) {
    ASSERT_TRUE(Next(QZ_TRACK_VIDEO, sample));
    EXPECT_EQ(sample.avSeq, avSeq);
  }
  const uint64_t silenceStart = clock->MonotonicMs();
  ASSERT_TRUE(AdvanceUntil([&] { return peer.Connections() == 2; }));
  EXPECT_EQ(ReadFailures(), 12u);
  // Twelve reads that each wait out 1000 ms need at least 12000 ms on the manual clock.
  EXPECT_GE(clock->MonotonicMs() - silenceStart, 12u * 1000u);
  ASSERT_TRUE(Next(QZ_TRACK_VIDEO, sample));
  EXPECT_EQ(sample.flags, SAMPLE_FLAG_MEDIA_HEADER);
  ASSERT_TRUE(Next(QZ_TRACK_VIDEO, sample));
  EXPECT_EQ(sample.timestamp, 2000u) << "the frame after the silence is not taken from the old connection";
  EXPECT_TRUE(callback.Statuses().empty());
}

// Two silences of at least eight failed reads each add up to 16, more than the limit of 12. The
// source must still keep its connection, because the frame between them resets the count.
TEST_F(RtmpSourcePeerSilence, AMessageBetweenSilencesStartsTheCountAgain) {
  Open({{AvcHeader(kRecordA), Key(0), Inter(40), RtmpStep::Silence(), Inter(80), RtmpStep::Silence(), Inter(120)}});
  QZMediaSample sample{};
  for (int n = 0; n < 3; ++n) ASSERT_TRUE(Next(QZ_TRACK_VIDEO, sample));
  for (uint32_t expected : {80u, 120u}) {
    const size_t before = ReadFailures();
    // Waits for eight more failures than before this silence, which stays under the twelve that
    // would make the source reconnect.
    ASSERT_TRUE(AdvanceUntil([&] { return ReadFailures() >= before + 8; }));
    peer.EndSilences();
    ASSERT_TRUE(Next(QZ_TRACK_VIDEO, sample)) << expected;
    EXPECT_EQ(sample.timestamp, expected);
  }
  EXPECT_GE(ReadFailures(), 16u);
  // A count that ran on over the frame at 80 ms would have reached twelve during the second
  // silence and opened a second connection.
  EXPECT_EQ(peer.Connections(), 1u);
}

}  // namespace
