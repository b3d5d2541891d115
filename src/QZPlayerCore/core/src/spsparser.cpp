/*
 * Finds a sequence parameter set (SPS) in a byte stream and reads the cropped picture size from
 * it, for H.264 and H.265. find_sps hands out a malloc'd copy that still begins with its start
 * code; the two parse functions expect that form, step over those four bytes and walk the fields
 * through a NalBitReader. Since the fields are packed without gaps, those before the size must be
 * consumed bit for bit even where their values are dropped. Sizes are worked out in local
 * variables and reach the caller's pointers only when the whole parse succeeds, while failures
 * come back as result codes.
 */
#include "playercore/spsparser.h"

#include <cstdlib>
#include <cstring>

#include "mediakit/vex_log.h"
#include "playercore/bitstream.h"

namespace {

constexpr size_t kStartCodeBytes = 4;
constexpr uint8_t kHevcSpsHeaderByte = 0x42;
constexpr uint8_t kH264SpsType = 7;

bool IsStartCode(const uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 1; }

// H.264 keeps the type in the low five bits, so 0x67 and 0x27 both match 7. For H.265 the whole
// first header byte is compared: 0x42 is type 33 shifted left by one.
bool MarksSps(uint8_t headerByte, bool isH264) {
  return isH264 ? (headerByte & 0x1F) == kH264SpsType : headerByte == kHevcSpsHeaderByte;
}

// Largest picture side either codec can describe; larger values come only
// from damaged units.
constexpr uint64_t kMaxPictureSide = 16888;

bool FitsPicture(uint64_t side) { return side > 0 && side <= kMaxPictureSide; }

// Subtracts the crops at both ends (counted in units of `unitSize`) from
// `side`; false when nothing of the picture would be left.
bool Crop(uint64_t* side, uint64_t first, uint64_t second, uint64_t unitSize) {
  // Bounding each crop first keeps the sum and product below from wrapping in 64 bits and passing
  // as a small cut.
  if (first > kMaxPictureSide || second > kMaxPictureSide) return false;
  const uint64_t cut = (first + second) * unitSize;
  if (cut >= *side) return false;
  *side -= cut;
  return true;
}

// Reads the four crop offsets (left, right, top, bottom) and applies them.
bool ReadCrop(NalBitReader& reader, uint64_t* w, uint64_t* h, uint64_t unitX, uint64_t unitY) {
  const uint64_t left = reader.ue();
  const uint64_t right = reader.ue();
  const uint64_t top = reader.ue();
  const uint64_t bottom = reader.ue();
  return Crop(w, left, right, unitX) && Crop(h, top, bottom, unitY);
}

// Profiles whose SPS carries chroma format, bit depths and scaling lists after the id. Leaving one
// out would shift every later field; for the others 4:2:0 is implied.
bool HasChromaInfo(uint32_t profileIdc) {
  switch (profileIdc) {
    case 44: case 83: case 86: case 100: case 110: case 118: case 122:
    case 128: case 134: case 135: case 138: case 139: case 244:
      return true;
    default:
      return false;
  }
}

// The scaling_list syntax, read and dropped; false for a delta outside its
// range.
bool SkipScalingList(NalBitReader& reader, int entries) {
  int lastScale = 8;
  int nextScale = 8;
  for (int j = 0; j < entries && !reader.overrun(); ++j) {
    // A next scale of 0 ends the deltas for this list, and the remaining entries consume no bits.
    // With lastScale 8 a delta of -8 gives (8 - 8 + 256) % 256 = 0.
    if (nextScale != 0) {
      const int64_t delta = reader.se();
      if (delta < -128 || delta > 127) return false;
      // Adding 256 keeps the dividend positive, because % on a negative int would give a negative
      // result: 8 - 128 + 256 = 136.
      nextScale = (lastScale + static_cast<int>(delta) + 256) % 256;
    }
    if (nextScale != 0) lastScale = nextScale;
  }
  return true;
}

// The defaults stand for profiles without these fields: 4:2:0, and valid. A reader that meets an
// out-of-range value clears valid.
struct H264ChromaInfo {
  uint64_t format = 1;
  bool valid = true;
};

H264ChromaInfo ReadH264ChromaInfo(NalBitReader& reader) {
  H264ChromaInfo chroma;
  chroma.format = reader.ue();
  if (chroma.format > 3) return {chroma.format, false};
  if (chroma.format == 3) reader.skip(1);  // separate_colour_plane_flag
  const uint64_t lumaDepthMinus8 = reader.ue();
  const uint64_t chromaDepthMinus8 = reader.ue();
  if (lumaDepthMinus8 > 6 || chromaDepthMinus8 > 6) return {chroma.format, false};
  reader.skip(1);  // qpprime_y_zero_transform_bypass_flag
  if (reader.u(1)) {
    const int lists = chroma.format == 3 ? 12 : 8;
    for (int i = 0; i < lists && !reader.overrun(); ++i) {
      // Each list has its own presence flag, and an absent list takes up just that bit. The first
      // six lists are 4x4 (16 entries), the rest 8x8 (64).
      if (reader.u(1) && !SkipScalingList(reader, i < 6 ? 16 : 64)) return {chroma.format, false};
    }
  }
  return chroma;
}

// Consumes the picture order count fields, whose layout depends on the type. Type 2 has no further
// fields; larger types are refused.
bool SkipH264PicOrderCount(NalBitReader& reader) {
  const uint64_t type = reader.ue();
  if (type == 0) return reader.ue() <= 12;  // log2_max_pic_order_cnt_lsb_minus4
  if (type == 1) {
    reader.skip(1);  // delta_pic_order_always_zero_flag
    reader.se();     // offset_for_non_ref_pic
    reader.se();     // offset_for_top_to_bottom_field
    const uint64_t cycle = reader.ue();
    // 255 is the largest cycle the syntax allows, and the limit also bounds the loop on damaged
    // input.
    if (cycle > 255) return false;
    for (uint64_t i = 0; i < cycle && !reader.overrun(); ++i) reader.se();
    return true;
  }
  return type == 2;
}

// Expects the reader just behind the one-byte NAL header.
int ParseH264Body(NalBitReader& reader, int* width, int* height) {
  const uint32_t profileIdc = reader.u(8);
  reader.skip(8 + 8);  // constraint flags, reserved bits, level_idc
  if (reader.ue() > 31) return kH264SpsInvalid;
  H264ChromaInfo chroma;
  if (HasChromaInfo(profileIdc)) chroma = ReadH264ChromaInfo(reader);
  if (!chroma.valid) return kH264SpsInvalid;
  if (reader.ue() > 12) return kH264SpsInvalid;  // log2_max_frame_num_minus4
  if (!SkipH264PicOrderCount(reader)) return kH264SpsInvalid;
  reader.ue();     // max_num_ref_frames
  reader.skip(1);  // gaps_in_frame_num_value_allowed_flag
  const uint64_t widthMbs = reader.ue() + 1;
  const uint64_t heightMapUnits = reader.ue() + 1;
  const uint64_t frameMbsOnly = reader.u(1);
  uint64_t w = widthMbs * 16;
  // Without frameMbsOnly a map unit covers two macroblock rows, so 34 units give 2 * 34 * 16 =
  // 1088 lines.
  uint64_t h = (2 - frameMbsOnly) * heightMapUnits * 16;
  // The counts are checked as well as the products, since a product can wrap: (2^60 + 120) * 16
  // comes out as 1920 in 64 bits.
  if (widthMbs > kMaxPictureSide || heightMapUnits > kMaxPictureSide || !FitsPicture(w) || !FitsPicture(h))
    return kH264SpsInvalid;
  if (!frameMbsOnly) reader.skip(1);  // mb_adaptive_frame_field_flag
  reader.skip(1);                     // direct_8x8_inference_flag
  if (reader.u(1)) {
    // Crops count in chroma sample steps, and vertically in field pairs for interlaced streams. In
    // progressive 4:2:0 a bottom crop of 4 removes 4 * 2 = 8 lines, turning 1088 into 1080.
    const uint64_t cropX = chroma.format == 1 || chroma.format == 2 ? 2 : 1;
    const uint64_t cropY = (chroma.format == 1 ? 2 : 1) * (2 - frameMbsOnly);
    if (!ReadCrop(reader, &w, &h, cropX, cropY)) return kH264SpsInvalid;
  }
  // Values read beyond the end can still look plausible, so this test has to come before the
  // outputs are written.
  if (reader.overrun()) return kH264SpsInvalid;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return kSpsParsed;
}

// Skips a block whose length depends on the sub-layer count, which the caller has already limited
// to 6.
void SkipHevcProfileTierLevel(NalBitReader& reader, uint32_t maxSubLayersMinus1) {
  // general profile space, tier, profile idc, compatibility flags, source
  // flags, reserved bits, level idc
  reader.skip(2 + 1 + 5 + 32 + 4 + 44 + 8);
  bool profilePresent[8] = {};
  bool levelPresent[8] = {};
  // The flags of all sub-layers come before the data of the first one, so they are kept for the
  // second loop.
  for (uint32_t i = 0; i < maxSubLayersMinus1; ++i) {
    profilePresent[i] = reader.u(1);
    levelPresent[i] = reader.u(1);
  }
  // Flags plus padding fill 16 bits whenever there are sub-layers: for 2 of them, 4 flag bits and
  // 2 * (8 - 2) = 12 padding bits.
  if (maxSubLayersMinus1 > 0) reader.skip(2 * (8 - maxSubLayersMinus1));
  for (uint32_t i = 0; i < maxSubLayersMinus1; ++i) {
    if (profilePresent[i]) reader.skip(88);
    if (levelPresent[i]) reader.skip(8);
  }
}

// Unlike ParseH264Body, this starts at the NAL header, which is two bytes long in H.265.
int ParseHevcBody(NalBitReader& reader, int* width, int* height) {
  reader.skip(16);  // NAL unit header
  reader.skip(4);   // sps_video_parameter_set_id
  const uint32_t maxSubLayersMinus1 = reader.u(3);
  if (maxSubLayersMinus1 > 6) return kHevcSpsTooManySubLayers;
  reader.skip(1);  // sps_temporal_id_nesting_flag
  SkipHevcProfileTierLevel(reader, maxSubLayersMinus1);
  if (reader.ue() > 15) return kHevcSpsBadId;
  const uint64_t chromaFormat = reader.ue();
  if (chromaFormat > 3) return kHevcSpsBadChroma;
  // The flag bit exists only for format 3, and the short-circuit keeps it from being read
  // otherwise.
  const bool separateColourPlanes = chromaFormat == 3 && reader.u(1);
  uint64_t w = reader.ue();
  uint64_t h = reader.ue();
  if (!FitsPicture(w) || !FitsPicture(h)) return kHevcSpsInvalid;
  if (reader.u(1)) {  // conformance_window_flag
    const bool subsampled = !separateColourPlanes && (chromaFormat == 1 || chromaFormat == 2);
    // The window is counted in chroma samples: at 4:2:0 a right offset of 3 takes 6 columns off,
    // at 4:4:4 it takes 3.
    const uint64_t unitX = subsampled ? 2 : 1;
    const uint64_t unitY = !separateColourPlanes && chromaFormat == 1 ? 2 : 1;
    if (!ReadCrop(reader, &w, &h, unitX, unitY)) return kHevcSpsInvalid;
  }
  if (reader.overrun()) return kHevcSpsInvalid;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return kSpsParsed;
}

// Counted with the start code, so the reader gets at least 20 bytes.
constexpr size_t kHevcSpsMinBytes = 24;

}  // namespace

// The copy runs from the SPS start code to the next four-byte start code or the end of the buffer,
// with escape bytes left in. The caller owns it and releases it with freeSps. When nothing is
// found the outputs stay untouched.
int find_sps(const uint8_t* buffer, size_t length, bool isH264, size_t* outSize, uint8_t** outCopy) {
  if (!buffer || !outSize || !outCopy || length <= kStartCodeBytes) return kSpsNotFound;
  size_t start = length;
  size_t end = length;
  // The bound keeps the header byte at p + kStartCodeBytes inside the buffer.
  for (size_t p = 0; p + kStartCodeBytes < length; ++p) {
    if (!IsStartCode(buffer + p)) continue;
    // length serves as "not found yet", a value p can't reach.
    if (start == length) {
      if (MarksSps(buffer[p + kStartCodeBytes], isH264)) start = p;
    } else {
      end = p;
      break;
    }
  }
  if (start == length) return kSpsNotFound;
  const size_t size = end - start;
  VEX_INFO("nalSize size =%zu", size);
  *outSize = size;
  *outCopy = static_cast<uint8_t*>(std::malloc(size));
  if (*outCopy) std::memcpy(*outCopy, buffer + start, size);
  return kSpsFound;
}

// Accepts a null pointer, and clears the caller's pointer so that a second call does nothing.
void freeSps(uint8_t** copy) {
  if (!copy) return;
  std::free(*copy);
  *copy = nullptr;
}

// The first four bytes are skipped without being compared to a start code, so a unit passed
// without one would be misread.
int parseH264Sps(const uint8_t* sps, size_t size, int* width, int* height) {
  if (!sps || size <= kStartCodeBytes || !width || !height) return kSpsEmpty;
  NalBitReader reader(sps + kStartCodeBytes, size - kStartCodeBytes);
  reader.skip(3);  // forbidden_zero_bit, nal_ref_idc
  if (reader.u(5) != kH264SpsType) return kH264SpsNotSps;
  return ParseH264Body(reader, width, height);
}

int parseHevcSps(const uint8_t* sps, size_t size, int* width, int* height) {
  if (!sps || size < kHevcSpsMinBytes || !width || !height) return kSpsEmpty;
  NalBitReader reader(sps + kStartCodeBytes, size - kStartCodeBytes);
  return ParseHevcBody(reader, width, height);
}
