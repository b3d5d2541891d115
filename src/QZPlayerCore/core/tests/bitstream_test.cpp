/*
 * Tests the bit-level readers and the SPS parsers built on them, mostly with units crafted field
 * by field. H264Sps and HevcSps turn a struct of field values into an escaped unit with a start
 * code, mirroring the order in which the parsers read. Small helper functions change a few
 * defaults for each case, and the tables pair them with the expected result code and size. The
 * writers and parsers must stay in step: a field added to one side alone shifts everything behind
 * it. The last tests cut units out of longer buffers with find_sps.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bit_writer.h"
#include "playercore/bitstream.h"
#include "playercore/spsparser.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct EscapeCase {
  Bytes input;
  Bytes output;
};

class EscapeTest : public ::testing::TestWithParam<EscapeCase> {};

// Runs the copying and the in-place removal on the same input and expects equal results. Removal
// never lengthens the data, so a buffer of the input's size is enough.
TEST_P(EscapeTest, BothRemovalsDropOnlyBytesAfterTwoZeros) {
  const EscapeCase& c = GetParam();
  Bytes copy(c.input.size());
  copy.resize(removeEmulationPrevention(copy.data(), c.input.data(), c.input.size()));
  EXPECT_EQ(copy, c.output);
  Bytes inPlace = c.input;
  size_t length = inPlace.size();
  removeEmulationPreventionInPlace(inPlace.data(), &length);
  inPlace.resize(length);
  EXPECT_EQ(inPlace, c.output);
}

// In {0, 0, 3, 0, 3} the last 3 stays: dropping the first one restarts the zero count, and a
// single zero precedes the second. In {0, 0, 3, 3} the second 3 is data for the same reason.
INSTANTIATE_TEST_SUITE_P(Samples, EscapeTest,
                         ::testing::Values(EscapeCase{{0, 0, 3, 1}, {0, 0, 1}}, EscapeCase{{0, 0, 3, 3}, {0, 0, 3}},
                                           EscapeCase{{3, 0, 0}, {3, 0, 0}},
                                           EscapeCase{{0, 0, 3, 0, 3}, {0, 0, 0, 3}},
                                           EscapeCase{{0, 0, 3, 0, 0, 3, 2}, {0, 0, 0, 0, 2}},
                                           EscapeCase{{}, {}}));

TEST(EscapeTest, UnescapeIntoStopsAtItsCapacity) {
  const Bytes input = {1, 0, 0, 3, 0, 0, 3, 9, 9};
  // The fourth byte lies beyond the capacity of 3 passed below, and its 0xEE shows whether
  // anything was written there.
  Bytes out(4, 0xEE);
  EXPECT_EQ(unescapeInto(out.data(), 3, input.data(), input.size()), 3u);
  EXPECT_EQ(out, (Bytes{1, 0, 0, 0xEE}));
}

// One bit pattern with its unsigned and signed reading. The signed value follows from the unsigned
// one: odd codes are positive, even ones negative or zero.
struct GolombCase {
  Bytes data;  // the code, then padding
  uint64_t ue;
  int64_t se;
  size_t bitsUsed;
};

class GolombTest : public ::testing::TestWithParam<GolombCase> {};

TEST_P(GolombTest, ReadsTheCodeAndMovesPastIt) {
  const GolombCase& c = GetParam();
  size_t pos = 0;
  EXPECT_EQ(readUe(c.data.data(), c.data.size(), &pos), c.ue);
  EXPECT_EQ(pos, c.bitsUsed);
  pos = 0;
  EXPECT_EQ(readSe(c.data.data(), c.data.size(), &pos), c.se);
}

// 00111 has two leading zeros, then 111 = 7, so the unsigned value is 7 - 1 = 6 and the signed one
// -3, in 5 bits. 00100 gives 4 - 1 = 3, which is +2 signed.
INSTANTIATE_TEST_SUITE_P(Codes, GolombTest,
                         ::testing::Values(GolombCase{{0b10000000}, 0, 0, 1}, GolombCase{{0b01000000}, 1, 1, 3},
                                           GolombCase{{0b00111000}, 6, -3, 5}, GolombCase{{0b00100000}, 3, 2, 5},
                                           GolombCase{{0b00101000}, 4, -2, 5}));

TEST(BitReadTest, ReadsMostSignificantFirstAndZerosPastTheEnd) {
  const Bytes data = {0xA5, 0xFF};
  size_t pos = 4;
  // Starting at bit 4, the read takes the low half of 0xA5 and the high half of 0xFF.
  EXPECT_EQ(readBits(data.data(), data.size(), &pos, 8), 0x5Fu);
  EXPECT_EQ(readBits(data.data(), data.size(), &pos, 8), 0xF0u);  // 4 bits past the end read as 0
  // The position moves on by the full width even past the 16 bits of data, which is how a caller
  // can notice the overrun.
  EXPECT_EQ(pos, 20u);
}

// A code made only of zeros has no end marker, so the search for one must stop at the end of the
// data.
TEST(BitReadTest, ExpGolombOfOnlyZerosStopsAtTheEnd) {
  const Bytes zeros(4, 0);
  size_t pos = 0;
  readUe(zeros.data(), zeros.size(), &pos);
  EXPECT_GT(pos, zeros.size() * 8);  // seen as a read past the end
  const Bytes empty;
  pos = 0;
  EXPECT_EQ(readUe(empty.data(), 0, &pos), 0u);
}

TEST(NalBitReaderTest, ReadsThroughEscapesAndReportsOverrun) {
  const Bytes nal = {0x00, 0x00, 0x03, 0x01, 0x80};
  NalBitReader reader(nal.data(), nal.size());
  // The 03 is dropped, so the first 24 bits are 00 00 01 and 32 bits remain in total.
  EXPECT_EQ(reader.u(24), 0x000001u);
  EXPECT_EQ(reader.u(1), 1u);
  EXPECT_FALSE(reader.overrun());
  // After 25 bits only 7 are left, so reading 8 goes one bit too far.
  reader.u(8);
  EXPECT_TRUE(reader.overrun());
}

// An H.264 SPS of the profile given, 4:2:0 unless the profile carries chroma
// information; the fields after the size are fixed.
struct H264Fields {
  uint32_t profile = 66;
  uint64_t chromaFormat = 1;
  bool scalingMatrix = false;
  uint64_t pocType = 2;
  uint64_t pocCycle = 0;
  // The defaults describe 120 * 16 = 1920 by 68 * 16 = 1088, uncropped.
  uint64_t widthMbsMinus1 = 119;
  uint64_t heightUnitsMinus1 = 67;
  bool frameMbsOnly = true;
  bool crop = false;
  uint64_t cropLeft = 0, cropRight = 0, cropTop = 0, cropBottom = 0;
};

Bytes H264Sps(const H264Fields& f) {
  BitWriter w;
  // The first three fields form the header byte 0x67; then come profile, constraint flags, level
  // and SPS id 0.
  w.u(1, 0).u(2, 3).u(5, 7).u(8, f.profile).u(8, 0).u(8, 40).ue(0);
  // Only these two profiles get chroma fields here, although the parser expects them for more. A
  // case with another such profile would have to extend this condition.
  if (f.profile == 100 || f.profile == 244) {
    w.ue(f.chromaFormat);
    if (f.chromaFormat == 3) w.u(1, 0);
    w.ue(0).ue(0).u(1, 0).u(1, f.scalingMatrix);
    if (f.scalingMatrix) {
      const int lists = f.chromaFormat == 3 ? 12 : 8;
      for (int i = 0; i < lists; ++i) {
        w.u(1, 1);
        // The scale starts at 8, rises to 16 and then grows by one per entry, to 79 at most. It
        // never becomes 0, so the parser must read a delta for every entry.
        for (int j = 0; j < (i < 6 ? 16 : 64); ++j) w.se(j == 0 ? 8 : 1);
      }
    }
  }
  w.ue(0).ue(f.pocType);
  if (f.pocType == 0) w.ue(2);
  if (f.pocType == 1) {
    w.u(1, 0).se(-2).se(3).ue(f.pocCycle);
    for (uint64_t i = 0; i < f.pocCycle; ++i) w.se(static_cast<int64_t>(i));
  }
  w.ue(1).u(1, 0).ue(f.widthMbsMinus1).ue(f.heightUnitsMinus1).u(1, f.frameMbsOnly);
  if (!f.frameMbsOnly) w.u(1, 0);
  w.u(1, 1).u(1, f.crop);
  if (f.crop) w.ue(f.cropLeft).ue(f.cropRight).ue(f.cropTop).ue(f.cropBottom);
  w.u(1, 0);  // no VUI
  return w.AnnexB();
}

struct H264Case {
  const char* name;
  H264Fields fields;
  int result;
  int width;
  int height;
};

class H264SpsTest : public ::testing::TestWithParam<H264Case> {};

TEST_P(H264SpsTest, ParsesTheCroppedSize) {
  const Bytes sps = H264Sps(GetParam().fields);
  // -1 can't be a parsed size, so it reveals any write to the outputs on failure.
  int width = -1;
  int height = -1;
  ASSERT_EQ(parseH264Sps(sps.data(), sps.size(), &width, &height), GetParam().result);
  if (GetParam().result != kSpsParsed) {
    EXPECT_EQ(width, -1);  // outputs untouched on failure
    return;
  }
  EXPECT_EQ(width, GetParam().width);
  EXPECT_EQ(height, GetParam().height);
}

H264Fields Crop1080() {
  H264Fields f;
  f.crop = true;
  // A unit is two lines in progressive 4:2:0, so this removes 8 of the 1088 lines.
  f.cropBottom = 4;
  return f;
}
H264Fields Fields422Crop() {
  H264Fields f;
  f.profile = 244;
  f.chromaFormat = 2;
  f.frameMbsOnly = false;
  // 34 map units of two macroblock rows each make 1088 lines. The crops then take 3 * 2 columns
  // and 4 * 2 lines, leaving 1914 x 1080.
  f.heightUnitsMinus1 = 33;
  f.crop = true;
  f.cropRight = 3;
  f.cropBottom = 4;
  return f;
}
// Takes the longest path through the H.264 parser: twelve scaling lists and three POC offsets come
// before the size. The crops count single samples, so 1920 - 1 = 1919 and 1088 - 3 = 1085.
H264Fields Fields444Scaling() {
  H264Fields f;
  f.profile = 244;
  f.chromaFormat = 3;
  f.scalingMatrix = true;
  f.pocType = 1;
  f.pocCycle = 3;
  f.crop = true;
  f.cropLeft = 1;
  f.cropTop = 3;
  return f;
}
// Used on both sides of the limit: 255 offsets are accepted, 256 are refused.
H264Fields WithPocCycle(uint64_t cycle) {
  H264Fields f;
  f.pocType = 1;
  f.pocCycle = cycle;
  return f;
}
H264Fields WithChroma(uint64_t chroma) {
  H264Fields f;
  f.profile = 100;
  f.chromaFormat = chroma;
  return f;
}
H264Fields CropAll() {
  H264Fields f = Crop1080();
  // 544 * 2 = 1088 equals the full height. Nothing would remain, so the parser has to refuse it.
  f.cropBottom = 544;
  return f;
}
H264Fields HugeWidth() {
  H264Fields f;
  // Far more macroblocks than any picture has, but still a code that can be written and read.
  f.widthMbsMinus1 = uint64_t{1} << 40;
  return f;
}

// Width and height aren't compared in rows that expect a failure, so their zeros mean nothing.
INSTANTIATE_TEST_SUITE_P(
    Crafted, H264SpsTest,
    ::testing::Values(H264Case{"uncropped", H264Fields{}, kSpsParsed, 1920, 1088},
                      H264Case{"bottom_crop", Crop1080(), kSpsParsed, 1920, 1080},
                      // 4:2:2 interlaced: crop units 2 x 2.
                      H264Case{"interlaced_422", Fields422Crop(), kSpsParsed, 1914, 1080},
                      // 4:4:4 with scaling lists and POC type 1: crop units 1 x 1.
                      H264Case{"scaling_444", Fields444Scaling(), kSpsParsed, 1919, 1085},
                      H264Case{"poc_cycle_255", WithPocCycle(255), kSpsParsed, 1920, 1088},
                      H264Case{"poc_cycle_reserved", WithPocCycle(256), kH264SpsInvalid, 0, 0},
                      H264Case{"chroma_reserved", WithChroma(4), kH264SpsInvalid, 0, 0},
                      H264Case{"crop_everything", CropAll(), kH264SpsInvalid, 0, 0},
                      H264Case{"huge_width", HugeWidth(), kH264SpsInvalid, 0, 0}),
    [](const ::testing::TestParamInfo<H264Case>& info) { return std::string(info.param.name); });

TEST(H264SpsTest, NotAnSpsAndEmptyInputAreTold) {
  Bytes pps = H264Sps(H264Fields{});
  // Index 4 is the header byte behind the start code; the low five bits of 0x68 are 8, not 7.
  pps[4] = 0x68;
  int width = 0;
  int height = 0;
  EXPECT_EQ(parseH264Sps(pps.data(), pps.size(), &width, &height), kH264SpsNotSps);
  EXPECT_EQ(parseH264Sps(nullptr, 10, &width, &height), kSpsEmpty);
  // Four bytes hold the start code alone and leave no unit to read.
  EXPECT_EQ(parseH264Sps(pps.data(), 4, &width, &height), kSpsEmpty);
}

TEST(H264SpsTest, EveryTruncationFailsWithoutReadingPastTheCopy) {
  const Bytes sps = H264Sps(Fields444Scaling());
  // Starts at the first size that leaves a byte behind the start code. It stops two bytes short of
  // the full unit because the last byte may hold only bits the parser doesn't read.
  for (size_t size = 5; size + 1 < sps.size(); ++size) {
    // A separate vector of exactly this size, so that a memory checker can notice a read past the
    // cut.
    const Bytes cut(sps.begin(), sps.begin() + static_cast<std::ptrdiff_t>(size));
    int width = 0;
    int height = 0;
    EXPECT_EQ(parseH264Sps(cut.data(), cut.size(), &width, &height), kH264SpsInvalid) << size;
  }
}

// An H.265 SPS: the NAL header, PTL with the given sub-layers, then ids,
// chroma format, size and conformance window.
struct HevcFields {
  uint32_t maxSubLayersMinus1 = 0;
  uint64_t spsId = 0;
  uint64_t chromaFormat = 1;
  uint64_t width = 1920;
  uint64_t height = 1080;
  bool window = false;
  uint64_t winLeft = 0, winRight = 0, winTop = 0, winBottom = 0;
};

Bytes HevcSps(const HevcFields& f) {
  BitWriter w;
  w.u(8, 0x42).u(8, 0x01).u(4, 0).u(3, f.maxSubLayersMinus1).u(1, 1);
  // The general profile, tier and level part, 96 bits in total, which the parser skips in one
  // step.
  w.u(2, 0).u(1, 0).u(5, 1).u(32, 0x60000000).u(4, 0b1001).u(44, 0).u(8, 120);
  const uint32_t subLayers = std::min<uint32_t>(f.maxSubLayersMinus1, 7);
  // Each sub-layer has a profile, but only the odd ones have a level, so the parser must honour
  // the two flags separately.
  for (uint32_t i = 0; i < subLayers; ++i) w.u(1, 1).u(1, i % 2);
  // Padding that completes the flags to 16 bits; it is absent when there are no sub-layers.
  if (subLayers > 0) w.u(2 * (8 - subLayers), 0);
  for (uint32_t i = 0; i < subLayers; ++i) {
    // 88 bits of sub-layer profile, split up into narrower fields.
    w.u(32, 0).u(32, 0).u(24, 0);
    if (i % 2) w.u(8, 90);
  }
  w.ue(f.spsId).ue(f.chromaFormat);
  if (f.chromaFormat == 3) w.u(1, 0);
  w.ue(f.width).ue(f.height).u(1, f.window);
  if (f.window) w.ue(f.winLeft).ue(f.winRight).ue(f.winTop).ue(f.winBottom);
  w.ue(0).ue(0).ue(4).u(1, 1);  // bit depths, log2_max_poc_lsb_minus4, sub-layer ordering
  return w.AnnexB();
}

struct HevcCase {
  const char* name;
  HevcFields fields;
  int result;
  int width;
  int height;
};

class HevcSpsTest : public ::testing::TestWithParam<HevcCase> {};

TEST_P(HevcSpsTest, ParsesTheSize) {
  const Bytes sps = HevcSps(GetParam().fields);
  int width = -1;
  int height = -1;
  ASSERT_EQ(parseHevcSps(sps.data(), sps.size(), &width, &height), GetParam().result);
  if (GetParam().result != kSpsParsed) return;
  EXPECT_EQ(width, GetParam().width);
  EXPECT_EQ(height, GetParam().height);
}

HevcFields SpsId(uint64_t id) {
  HevcFields f;
  f.spsId = id;
  return f;
}
HevcFields SubLayers(uint32_t minus1) {
  HevcFields f;
  f.maxSubLayersMinus1 = minus1;
  f.width = 640;
  f.height = 360;
  return f;
}
HevcFields Chroma(uint64_t format) {
  HevcFields f;
  f.chromaFormat = format;
  return f;
}
// The same window gives different sizes by chroma format. At 4:2:0 a unit is 2 x 2, so 328 - 6 =
// 322 and 184 - 2 = 182; at 4:4:4 it is 1 x 1, giving 325 x 183.
HevcFields Window(uint64_t chroma) {
  HevcFields f;
  f.chromaFormat = chroma;
  f.width = 328;
  f.height = 184;
  f.window = true;
  f.winRight = 3;
  f.winBottom = 1;
  return f;
}

// The sub-layer field is stored minus one, so SubLayers(6) is the largest accepted count, seven,
// and SubLayers(7) the first refused.
INSTANTIATE_TEST_SUITE_P(
    Crafted, HevcSpsTest,
    ::testing::Values(HevcCase{"sps_id_5", SpsId(5), kSpsParsed, 1920, 1080},
                      HevcCase{"sps_id_16", SpsId(16), kHevcSpsBadId, 0, 0},
                      HevcCase{"three_sub_layers", SubLayers(2), kSpsParsed, 640, 360},
                      HevcCase{"seven_sub_layers", SubLayers(6), kSpsParsed, 640, 360},
                      HevcCase{"eight_sub_layers", SubLayers(7), kHevcSpsTooManySubLayers, 0, 0},
                      HevcCase{"chroma_4", Chroma(4), kHevcSpsBadChroma, 0, 0},
                      HevcCase{"window_420", Window(1), kSpsParsed, 322, 182},
                      HevcCase{"window_444", Window(3), kSpsParsed, 325, 183}),
    [](const ::testing::TestParamInfo<HevcCase>& info) { return std::string(info.param.name); });

TEST(HevcSpsTest, ShortOrTruncatedUnitsFail) {
  const Bytes sps = HevcSps(SubLayers(3));
  int width = 0;
  int height = 0;
  // 23 is one byte below the minimum, so the unit is turned away before any field is read.
  EXPECT_EQ(parseHevcSps(sps.data(), 23, &width, &height), kSpsEmpty);
  // 26 bytes pass the length check but end inside the sub-layer data, ahead of the picture size.
  EXPECT_EQ(parseHevcSps(sps.data(), 26, &width, &height), kHevcSpsInvalid);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The SPS sits between two other units, so both its start and its end have to be found. The copy
// must equal the crafted unit, start code included.
TEST(FindSpsTest, CopiesTheSpsUpToTheNextFourByteStartCode) {
  const Bytes sps = H264Sps(Crop1080());
  const Bytes aud = {0, 0, 0, 1, 0x09, 0xF0};
  const Bytes pps = {0, 0, 0, 1, 0x68, 0xCE, 0x38, 0x80};
  const Bytes unit = Concat({aud, sps, pps});
  size_t size = 0;
  uint8_t* copy = nullptr;
  ASSERT_EQ(find_sps(unit.data(), unit.size(), true, &size, &copy), kSpsFound);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Bytes(copy, copy + size), sps);
  int width = 0;
  int height = 0;
  EXPECT_EQ(parseH264Sps(copy, size, &width, &height), kSpsParsed);
  // Compares both sides at once; the factor keeps them apart because the height is below 10000.
  EXPECT_EQ(width * 10000 + height, 1920 * 10000 + 1080);
  freeSps(&copy);
  EXPECT_EQ(copy, nullptr);
}

TEST(FindSpsTest, AnSpsEndingTheBufferIsFound) {
  const Bytes sps = HevcSps(SpsId(5));
  // The leading unit has header byte 0x40, so the search must pass over it. No start code follows
  // the SPS, so the end of the buffer closes it.
  const Bytes unit = Concat({{0, 0, 0, 1, 0x40, 0x01, 0x0C}, sps});
  size_t size = 0;
  uint8_t* copy = nullptr;
  ASSERT_EQ(find_sps(unit.data(), unit.size(), false, &size, &copy), kSpsFound);
  EXPECT_EQ(Bytes(copy, copy + size), sps);
  freeSps(&copy);
}

TEST(FindSpsTest, ThreeByteStartCodesAndMissingSpsAreNotFound) {
  const Bytes sps = H264Sps(H264Fields{});
  // Dropping the first zero leaves a three-byte start code. The SPS ends in a byte with the stop
  // bit set, so the zeros that follow can't form a four-byte code with it.
  const Bytes threeByte = Concat({Bytes(sps.begin() + 1, sps.end()), {0, 0, 1, 0x68, 0xCE}});
  size_t size = 0;
  uint8_t* copy = nullptr;
  EXPECT_EQ(find_sps(threeByte.data(), threeByte.size(), true, &size, &copy), kSpsNotFound);
  // Searched as H.265, the H.264 header byte 0x67 doesn't match 0x42.
  EXPECT_EQ(find_sps(sps.data(), sps.size(), false, &size, &copy), kSpsNotFound);
  EXPECT_EQ(find_sps(sps.data(), 4, true, &size, &copy), kSpsNotFound);
  EXPECT_EQ(copy, nullptr);
}

}  // namespace
