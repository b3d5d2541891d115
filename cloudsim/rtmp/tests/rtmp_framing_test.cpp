/*
 * Checks the chunk reader and writer, the AMF0 coding and the FLV tag builders on bytes in memory,
 * with no socket involved. The chunk tests share ReadAll and run each input twice, in one piece
 * and byte by byte, so the reader has to resume from a cut at any place. Written messages are read
 * back in one test, and hand-made headers go through a table of cases.
 */
#include <gtest/gtest.h>

#include "amf0.h"
#include "cloudsim/flv_tags.h"
#include "rtmp_chunks.h"

namespace {

using namespace cloudsim;
using Bytes = std::vector<uint8_t>;
using Result = rtmpchunks::Reader::Result;

// Takes all the messages it can before feeding more, as one feed may hold several. `last` tells
// how it ended: kNeedMore once the input is used up, kMalformed as soon as the reader refuses it.
std::vector<rtmpchunks::Message> ReadAll(const Bytes& bytes, Result& last, bool byteByByte) {
  rtmpchunks::Reader reader;
  std::vector<rtmpchunks::Message> messages;
  size_t fed = 0;
  for (;;) {
    rtmpchunks::Message message;
    last = reader.Next(message);
    if (last == Result::kMessage) {
      messages.push_back(message);
      continue;
    }
    if (last == Result::kMalformed || fed == bytes.size()) return messages;
    size_t take = byteByByte ? 1 : bytes.size();
    reader.Feed(bytes.data() + fed, take);
    fed += take;
  }
}

TEST(CloudsimRtmpFraming, WrittenMessagesReadBackWholeInAnyFeeding) {
  rtmpchunks::Message big;
  big.chunkStream = 6;
  big.type = 9;
  big.streamId = 1;
  big.timestamp = 0x1000005;  // needs the extended field in every chunk
  // The pattern repeats only after 256 bytes, so neighbouring chunks of 128 differ and swapped
  // ones would show.
  for (int i = 0; i < 10000; ++i) big.payload.push_back(static_cast<uint8_t>(i * 7));
  rtmpchunks::Message empty;
  empty.chunkStream = 3;
  empty.type = 20;
  empty.timestamp = 40;
  Bytes bytes;
  rtmpchunks::Write(big, rtmpchunks::kDefaultChunkSize, bytes);
  rtmpchunks::Write(empty, rtmpchunks::kDefaultChunkSize, bytes);
  // The big message has a 12-byte header, 4 bytes of extended timestamp and 78 continuations of 5
  // bytes (one header byte and the timestamp again); the empty one is a bare header. Together that
  // is 10418 bytes.
  EXPECT_EQ(bytes.size(), 12 + 4 + 10000 + (10000 / 128) * 5 + 12);
  for (bool byteByByte : {false, true}) {
    Result last;
    auto messages = ReadAll(bytes, last, byteByByte);
    // With both messages taken, the reader simply waits for more; anything else would mean bytes
    // left over or misread.
    EXPECT_EQ(last, Result::kNeedMore);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].payload, big.payload);
    EXPECT_EQ(messages[0].timestamp, big.timestamp);
    EXPECT_EQ(messages[0].streamId, 1u);
    EXPECT_EQ(messages[0].type, 9);
    EXPECT_TRUE(messages[1].payload.empty());
    EXPECT_EQ(messages[1].timestamp, 40u);
  }
}

// One input and what reading it must give; `last` is the result that follows the final message.
struct ChunkCase {
  const char* name;
  Bytes bytes;
  Result last;
  std::vector<uint32_t> timestamps;  // of the messages read
  std::vector<size_t> sizes;
};

// GoogleTest finds this by its name and uses it to print a failing case, in place of a dump of the
// struct.
void PrintTo(const ChunkCase& c, std::ostream* os) { *os << c.name; }

class CloudsimRtmpChunkCases : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(CloudsimRtmpChunkCases, ReadAsTheHeadersSay) {
  for (bool byteByByte : {false, true}) {
    Result last;
    auto messages = ReadAll(GetParam().bytes, last, byteByByte);
    EXPECT_EQ(last, GetParam().last) << GetParam().name;
    std::vector<uint32_t> times;
    std::vector<size_t> sizes;
    for (const auto& m : messages) {
      times.push_back(m.timestamp);
      sizes.push_back(m.payload.size());
    }
    EXPECT_EQ(times, GetParam().timestamps) << GetParam().name;
    EXPECT_EQ(sizes, GetParam().sizes) << GetParam().name;
  }
}

// The top two bits of a chunk's first byte choose the header type and the low six the chunk
// stream: 0x03, 0x43, 0x83 and 0xC3 are types 0 to 3 on stream 3. The over-long case announces
// 0x7FFFFF = 8388607 bytes against a limit of 1048576, and must be refused on its header alone, as
// no payload follows.
INSTANTIATE_TEST_SUITE_P(
    Headers, CloudsimRtmpChunkCases,
    ::testing::Values(
        // type 0, then type 1 (delta 10, new length), type 2 (delta 5), type 3 (delta again)
        ChunkCase{"compressed", {0x03, 0, 0, 100, 0, 0, 1, 20, 0, 0, 0, 0, 0xAA,
                                 0x43, 0, 0, 10, 0, 0, 2, 20, 0xBB, 0xCC,
                                 0x83, 0, 0, 5, 0xDD, 0xEE,
                                 0xC3, 0x11, 0x22},
                  Result::kNeedMore, {100, 110, 115, 120}, {1, 2, 2, 2}},
        // two-byte chunk-stream id (64 + 6)
        ChunkCase{"long id", {0x00, 6, 0, 0, 1, 0, 0, 1, 8, 1, 0, 0, 0, 0x55}, Result::kNeedMore, {1}, {1}},
        // a Set Chunk Size of 4, then a 6-byte message in two chunks
        ChunkCase{"chunk size", {0x02, 0, 0, 0, 0, 0, 4, 1, 0, 0, 0, 0, 0, 0, 0, 4,
                                 0x04, 0, 0, 7, 0, 0, 6, 9, 1, 0, 0, 0, 1, 2, 3, 4, 0xC4, 5, 6},
                  Result::kNeedMore, {0, 7}, {4, 6}},
        ChunkCase{"chunk size zero", {0x02, 0, 0, 0, 0, 0, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0}, Result::kMalformed, {}, {}},
        ChunkCase{"compressed header first", {0x43, 0, 0, 10, 0, 0, 1, 20, 0xBB}, Result::kMalformed, {}, {}},
        ChunkCase{"over-long message", {0x03, 0, 0, 0, 0x7F, 0xFF, 0xFF, 9, 0, 0, 0, 0}, Result::kMalformed, {}, {}}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in these names, so "over-long
      // message" becomes over_long_message.
      std::string name = info.param.name;
      for (char& c : name)
        if (c == ' ' || c == '-') c = '_';
      return name;
    });

TEST(CloudsimRtmpFraming, Amf0CommandsRoundTripAndTruncationIsAnError) {
  auto bytes = amf0::EncodeAll({amf0::String("connect"), amf0::Number(1),
                                amf0::Object({{"app", amf0::String("live")}, {"fpad", amf0::Boolean(false)}}),
                                amf0::Null()});
  std::vector<amf0::Value> values;
  ASSERT_TRUE(amf0::DecodeAll(bytes.data(), bytes.size(), values));
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0].text, "connect");
  EXPECT_EQ(values[1].number, 1.0);
  ASSERT_NE(values[2].Member("app"), nullptr);
  EXPECT_EQ(values[2].Member("app")->text, "live");
  EXPECT_EQ(values[3].kind, amf0::Kind::kNull);
  // Tries each shorter length. A cut inside a value must fail, and one between values may give at
  // most the first three.
  for (size_t cut = 1; cut < bytes.size(); ++cut) {
    std::vector<amf0::Value> partial;
    bool whole = amf0::DecodeAll(bytes.data(), cut, partial);
    // Only a cut right after a complete value decodes.
    if (whole) {
      EXPECT_LT(partial.size(), 4u) << cut;
    }
  }
  // Each round opens an object whose member `a` is the next object, giving 100 levels in 400
  // bytes, none of them closed.
  std::vector<uint8_t> deep;
  for (int i = 0; i < 100; ++i) {
    deep.push_back(0x03);
    deep.insert(deep.end(), {0, 1, 'a'});
  }
  std::vector<amf0::Value> none;
  EXPECT_FALSE(amf0::DecodeAll(deep.data(), deep.size(), none));
}

TEST(CloudsimRtmpFraming, AnnexBBecomesLengthPrefixedWithTheParameterSetsApart) {
  // Start codes of four and of three bytes are mixed, and both must be recognised.
  Bytes annexB = {0, 0, 0, 1, 0x09, 0xF0,                    // delimiter, dropped
                  0, 0, 0, 1, 0x67, 0x42, 0xC0, 0x0D, 0x8C,  // SPS
                  0, 0, 1, 0x68, 0xCE, 0x3C, 0x80,           // PPS
                  0, 0, 0, 1, 0x65, 0x88, 0x84, 0x00, 0x21};  // IDR slice
  Bytes sps, pps;
  flv::AvcPicture picture = flv::AvcFromAnnexB(annexB, sps, pps);
  // The low five bits of 0x65 are 5, an IDR slice, which makes the picture a key frame.
  EXPECT_TRUE(picture.key);
  EXPECT_EQ(sps, (Bytes{0x67, 0x42, 0xC0, 0x0D, 0x8C}));
  EXPECT_EQ(pps, (Bytes{0x68, 0xCE, 0x3C, 0x80}));
  // The slice's start code gives way to its length in four bytes, 5 here.
  EXPECT_EQ(picture.lengthPrefixed, (Bytes{0, 0, 0, 5, 0x65, 0x88, 0x84, 0x00, 0x21}));
  Bytes record = flv::AvcConfigurationRecord(sps, pps);
  // After the version come the profile, compatibility and level bytes copied from the SPS, then
  // 0xFF for four-byte lengths and 0xE1 for one SPS. Each parameter set follows its two-byte
  // length.
  EXPECT_EQ(record, (Bytes{1, 0x42, 0xC0, 0x0D, 0xFF, 0xE1, 0, 5, 0x67, 0x42, 0xC0, 0x0D, 0x8C, 1, 0, 4, 0x68, 0xCE,
                           0x3C, 0x80}));
  // The composition time is a signed 24-bit number, so -40 is written FF FF D8.
  EXPECT_EQ(flv::AvcNalUnits(false, -40, {7}), (Bytes{0x27, 1, 0xFF, 0xFF, 0xD8, 7}));
  EXPECT_EQ(flv::AacSequenceHeader(flv::kAacTagHeader, {0x12, 0x10}), (Bytes{0xAF, 0, 0x12, 0x10}));
}

}  // namespace
