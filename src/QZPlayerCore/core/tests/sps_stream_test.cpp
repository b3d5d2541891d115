/*
 * Encodes short test clips, finds and parses the SPS in their first bytes, and compares the
 * picture size with the one FFmpeg reports for the same file. The cases vary codec, chroma format,
 * interlacing and size, because these decide how the cropping in an SPS is scaled.
 */
#include <gtest/gtest.h>

#include <string>

#include "playercore/spsparser.h"
#include "test_media.h"
#include "vexor/testsupport/temp_dir.h"

extern "C" {
#include <libavcodec/codec_par.h>
}

namespace {

// The name becomes both the file name and the test's suffix, so it must be unique and hold only
// letters, digits and underscores.
struct StreamCase {
  const char* name;
  bool h264;
  const char* size;
  const char* encoding;  // encoder options after the source
};

class SpsStreamTest : public ::testing::TestWithParam<StreamCase> {};

// The first access unit of the raw stream: what the player hands the parser.
std::string FirstBytes(const std::string& path, size_t count) { return vextest::ReadFile(path).substr(0, count); }

TEST_P(SpsStreamTest, SizeMatchesWhatFfmpegReports) {
  const StreamCase& c = GetParam();
  vextest::TempDir dir;
  const std::string path = dir.File(std::string(c.name) + (c.h264 ? ".h264" : ".hevc"));
  ASSERT_TRUE(playercore_test::MakeMedia(std::string("-f lavfi -i testsrc=size=") + c.size + ":rate=25 -frames:v 2 " +
                                             c.encoding,
                                         path));
  playercore_test::MediaFile file(path, true);
  ASSERT_TRUE(file.ok());
  // The SPS has to lie within these 4096 bytes; a shorter file is simply taken whole.
  const std::string unit = FirstBytes(path, 4096);
  size_t spsSize = 0;
  uint8_t* sps = nullptr;
  ASSERT_EQ(find_sps(reinterpret_cast<const uint8_t*>(unit.data()), unit.size(), c.h264, &spsSize, &sps), kSpsFound);
  int width = 0;
  int height = 0;
  const int result = c.h264 ? parseH264Sps(sps, spsSize, &width, &height) : parseHevcSps(sps, spsSize, &width, &height);
  // Freed before the assertion, which would leave the test at once on failure and leak the copy.
  freeSps(&sps);
  ASSERT_EQ(result, kSpsParsed);
  EXPECT_EQ(width, file.parameters()->width);
  // This is the size after cropping: H.264 codes 1080 lines as 68 rows of 16, that is 1088, and
  // crops 8.
  EXPECT_EQ(height, file.parameters()->height);
}

// H.264 crops 4:2:0 in steps of 2 and 4:4:4 in steps of 1, hence the odd 321x241. Interlaced
// coding doubles the vertical step: 284 lines are 288 less one step of 4, and 570 lines in 4:4:4
// are 576 less three steps of 2.
INSTANTIATE_TEST_SUITE_P(
    Generated, SpsStreamTest,
    ::testing::Values(
        StreamCase{"h264_1080_crop", true, "1920x1080", "-c:v libx264 -pix_fmt yuv420p"},
        StreamCase{"h264_odd_crop_no_bframes", true, "642x362", "-c:v libx264 -pix_fmt yuv420p -bf 0"},
        StreamCase{"h264_interlaced_crop", true, "352x284", "-c:v libx264 -pix_fmt yuv420p -flags +ildct+ilme"},
        StreamCase{"h264_422_crop", true, "642x362", "-c:v libx264 -pix_fmt yuv422p"},
        StreamCase{"h264_444_crop", true, "321x241", "-c:v libx264 -pix_fmt yuv444p"},
        StreamCase{"h264_interlaced_444", true, "720x570", "-c:v libx264 -pix_fmt yuv444p -flags +ildct+ilme"},
        StreamCase{"hevc_1080", false, "1920x1080", "-c:v libx265 -pix_fmt yuv420p -x265-params log-level=error"},
        StreamCase{"hevc_window", false, "322x182", "-c:v libx265 -pix_fmt yuv420p -x265-params log-level=error"},
        StreamCase{"hevc_444_window", false, "321x241", "-c:v libx265 -pix_fmt yuv444p -x265-params log-level=error"},
        StreamCase{"hevc_sub_layers", false, "320x240",
                   "-c:v libx265 -pix_fmt yuv420p -x265-params log-level=error:temporal-layers=1"}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

}  // namespace
