/*
 * Builds user-data SEI units byte by byte and checks what the overlay parser makes of them. A
 * record of boxes is serialised, put behind a UUID, given a size and escaped, and a picture slice
 * may follow. The tests then compare the parser's verdict and the boxes it read, for good samples,
 * short or overlong records and samples that must be turned away.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bit_writer.h"
#include "playercore/sei_overlay.h"

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes kUuid = {0x9a, 0xf1, 0x7e, 0x04, 0x41, 0xd1, 0x4f, 0x7c, 0x97, 0xc1, 0x43, 0x26, 0x4f, 0x99, 0xaf, 0x5a};

// A record of `count` with boxes i at (i/10, i/20) sized (0.5, 0.25), cut to
// `recordBytes`.
Bytes Record(uint8_t count, size_t recordBytes = sizeof(SeiOverlayInfo)) {
  SeiOverlayInfo info{};
  info.count = count;
  // The boxes are filled whatever the count says, so a count above the limit still has real data
  // behind it.
  for (int i = 0; i < kSeiOverlayMaxBoxes; ++i) info.boxes[i] = {i / 10.0f, i / 20.0f, 0.5f, 0.25f, {}};
  Bytes out(sizeof(info));
  std::memcpy(out.data(), &info, sizeof(info));
  // Cuts a short record and pads a long one with zeros: 900 bytes are the 848 of the structure and
  // 52 more.
  out.resize(recordBytes);
  return out;
}

// start code, 06 05, the ff-coded size, then UUID and record escaped as a
// camera sends them.
Bytes Sei(const Bytes& record, const Bytes& uuid = kUuid, bool fourByteStart = true) {
  Bytes out = fourByteStart ? Bytes{0, 0, 0, 1} : Bytes{0, 0, 1};
  out.push_back(0x06);
  out.push_back(0x05);
  size_t size = uuid.size() + record.size();
  // The size counts the bytes before escaping: 16 + 848 = 864 is three times 255 and a last byte
  // of 99. A multiple of 255 ends in a zero byte.
  for (; size >= 255; size -= 255) out.push_back(0xFF);
  out.push_back(static_cast<uint8_t>(size));
  Bytes payload = uuid;
  payload.insert(payload.end(), record.begin(), record.end());
  BitWriter::AppendEscaped(payload, &out);
  return out;
}

Bytes WithSlice(Bytes sample, size_t sliceBytes) {
  const Bytes slice = {0, 0, 0, 1, 0x65};
  sample.insert(sample.end(), slice.begin(), slice.end());
  sample.resize(sample.size() + sliceBytes, 0x5A);
  return sample;
}

TEST(SeiOverlayTest, SeiAloneGivesTheRecordWithUnescapedBoxes) {
  const Bytes sample = Sei(Record(3));
  ASSERT_GT(sample.size(), 4 + 2 + 4 + 864u);  // the zeros of 0.5f and 0.25f were escaped
  SeiOverlayInfo info{};
  ASSERT_EQ(parseOverlaySei(sample.data(), sample.size(), &info), kSeiOverlayOnly);
  ASSERT_EQ(info.count, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(info.boxes[i].x, i / 10.0f);
    EXPECT_FLOAT_EQ(info.boxes[i].y, i / 20.0f);
    EXPECT_FLOAT_EQ(info.boxes[i].w, 0.5f);
    EXPECT_FLOAT_EQ(info.boxes[i].h, 0.25f);
  }
}

TEST(SeiOverlayTest, ThreeByteStartCodeAndAFollowingPicture) {
  SeiOverlayInfo info{};
  const Bytes sample = WithSlice(Sei(Record(2), kUuid, false), 2000);
  EXPECT_EQ(parseOverlaySei(sample.data(), sample.size(), &info), kSeiOverlayWithPicture);
  EXPECT_EQ(info.count, 2);
}

struct CountCase {
  uint8_t sent;
  size_t recordBytes;
  uint8_t read;
};

class SeiOverlayCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(SeiOverlayCountTest, CountIsCutToTheBoxesTheRecordHolds) {
  const Bytes sample = Sei(Record(GetParam().sent, GetParam().recordBytes));
  SeiOverlayInfo info{};
  ASSERT_EQ(parseOverlaySei(sample.data(), sample.size(), &info), kSeiOverlayOnly);
  // The boxes start at byte 20 and take 28 bytes each, so 86 bytes hold (86 - 20) / 28 = 2 whole
  // ones, and 20 bytes hold none.
  EXPECT_EQ(info.count, GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(Counts, SeiOverlayCountTest,
                         ::testing::Values(CountCase{29, 848, 29}, CountCase{30, 848, 29}, CountCase{255, 848, 29},
                                           // a short record: two whole boxes and part of a third
                                           CountCase{29, 20 + 28 * 2 + 10, 2}, CountCase{1, 20, 0},
                                           // a payload longer than the record
                                           CountCase{5, 900, 5}));

TEST(SeiOverlayTest, ForeignOrBrokenSamplesAreNotOverlays) {
  Bytes otherUuid = kUuid;
  // One flipped bit in the last byte is enough to make the UUID foreign.
  otherUuid[15] ^= 1;
  const Bytes good = Sei(Record(4));
  Bytes notUserData = good;
  // The offsets rely on the four-byte start code: byte 4 is the unit header and byte 5 the payload
  // type.
  notUserData[5] = 0x04;
  Bytes notSei = good;
  notSei[4] = 0x65;
  const std::vector<Bytes> samples = {
      Sei(Record(4), otherUuid),
      Bytes(good.begin(), good.end() - 1),  // truncated inside the record
      Bytes(good.begin(), good.begin() + 8),  // inside the size
      notUserData,
      notSei,
      Bytes{0, 0, 0, 1, 0x06, 0x05, 0x10},  // size beyond the sample
      Bytes{},
  };
  for (size_t i = 0; i < samples.size(); ++i) {
    SeiOverlayInfo info{};
    // A stale count, so the 0 expected below shows that the parser clears it even when it rejects
    // the sample.
    info.count = 7;
    EXPECT_EQ(parseOverlaySei(samples[i].data(), samples[i].size(), &info), kSeiNotOverlay) << i;
    EXPECT_EQ(info.count, 0) << i;
  }
  // Neither the data nor the output may be touched here, although the size claims 10 bytes.
  EXPECT_EQ(parseOverlaySei(nullptr, 10, nullptr), kSeiNotOverlay);
}

}  // namespace
