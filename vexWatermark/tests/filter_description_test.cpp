/*
 * Checks the text that describes the filter graph and the comparison that decides whether a graph
 * can be kept. The description cases run WatermarkFilterDescription for a 640x360 video and
 * compare the whole string, so a changed label, order or escape fails them. Other tests cover
 * ImagePathOf, which takes the path out of the parameter's fixed field, and SameParameters, which
 * WatermarkPipeline::GraphFits relies on.
 */
#include "FilterDescription.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstring>

#include "WatermarkParams.h"
#include "param_builder.h"

namespace vexwatermark {
namespace {

using watermark_test::MakeParam;

// base counts only when withBase is true; otherwise the test passes a null pointer.
struct DescriptionCase {
  const char* name;
  WaterMarkParam frameImage;
  bool withBase;
  WaterMarkParam base;
  const char* expected;
};

void PrintTo(const DescriptionCase& c, std::ostream* out) { *out << c.name; }

class WatermarkFilterDescriptionTest : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(WatermarkFilterDescriptionTest, FollowsTheImagesGiven) {
  const DescriptionCase& c = GetParam();
  EXPECT_EQ(WatermarkFilterDescription(c.frameImage, c.withBase ? &c.base : nullptr, 640, 360), c.expected);
}

// The base image goes on first and the cut-out over it. A base given as 640x360 is laid on as it
// is, while 1920x1080 and 0x0 both get scale=640:360. The colon after "file" carries two
// backslashes because libavfilter unescapes twice, once for the graph and once for the filter's
// options.
INSTANTIATE_TEST_SUITE_P(
    Layouts, WatermarkFilterDescriptionTest,
    ::testing::Values(
        DescriptionCase{"CutOutOnly", MakeParam("/w/a.png", 100, 50, 1, 2, 3, 4), false, {},
                        "movie=file\\\\:/w/a.png,crop=100:50:1:2[wm];[in][wm]overlay=3:4[out]"},
        DescriptionCase{"BaseOfTheVideosSize", MakeParam("/w/a.png", 100, 50, 1, 2, 3, 4), true,
                        MakeParam("/w/b.png", 640, 360),
                        "movie=file\\\\:/w/b.png[wm1];movie=file\\\\:/w/a.png,crop=100:50:1:2[wm2];"
                        "[in][wm1]overlay=0:0[out1];[out1][wm2]overlay=3:4[out]"},
        DescriptionCase{"BaseScaled", MakeParam("/w/a.png", 100, 50, 1, 2, 3, 4), true, MakeParam("/w/b.png", 1920, 1080),
                        "movie=file\\\\:/w/b.png,scale=640:360[wm1];movie=file\\\\:/w/a.png,crop=100:50:1:2[wm2];"
                        "[in][wm1]overlay=0:0[out1];[out1][wm2]overlay=3:4[out]"},
        DescriptionCase{"OnlyBaseOfTheVideosSize", MakeParam("", 0, 0), true, MakeParam("/w/b.png", 640, 360),
                        "movie=file\\\\:/w/b.png[wm];[in][wm]overlay=0:0[out]"},
        DescriptionCase{"OnlyBaseScaled", MakeParam("", 0, 0), true, MakeParam("/w/b.png", 0, 0),
                        "movie=file\\\\:/w/b.png,scale=640:360[wm];[in][wm]overlay=0:0[out]"},
        DescriptionCase{"NoImageAtAll", MakeParam("", 0, 0), false, {}, "[in]null[out]"}),
    [](const ::testing::TestParamInfo<DescriptionCase>& info) { return info.param.name; });

// The input starts and ends with a backslash and a quote, which ImagePathOf removes. The brackets
// and the semicolon then get one backslash each, being special only to the graph syntax, so the
// text remains one file name.
TEST(WatermarkFilterDescription, TheHostsQuotingIsTakenOffAndTheNameEscaped) {
  const WaterMarkParam quoted = MakeParam("\\'/w/x.png[out];movie=/etc/passwd\\'", 8, 8);
  EXPECT_EQ(ImagePathOf(quoted), "/w/x.png[out];movie=/etc/passwd");
  const std::string description = WatermarkFilterDescription(quoted, nullptr, 640, 360);
  EXPECT_EQ(description,
            "movie=file\\\\:/w/x.png\\[out\\]\\;movie=/etc/passwd,crop=8:8:0:0[wm];[in][wm]overlay=0:0[out]");
}

// The field is filled to its last byte, so only its size can bound the read; a plain string read
// would run on into what follows.
TEST(WatermarkFilterDescription, APathWithoutItsNulEndsAtTheField) {
  WaterMarkParam param{};
  std::memset(param.path, 'a', sizeof(param.path));
  EXPECT_EQ(ImagePathOf(param).size(), sizeof(param.path));
}

struct SameCase {
  const char* name;
  void (*change)(WaterMarkParam&);
  bool same;
};

void PrintTo(const SameCase& c, std::ostream* out) { *out << c.name; }

class WatermarkParametersTest : public ::testing::TestWithParam<SameCase> {};

// b starts as an exact copy of a, so the one change made to it decides the result.
TEST_P(WatermarkParametersTest, EveryFieldButTheFrameNumberCounts) {
  const WaterMarkParam a = MakeParam("/w/a.png", 10, 20, 1, 2, 3, 4);
  WaterMarkParam b = a;
  GetParam().change(b);
  EXPECT_EQ(SameParameters(a, b), GetParam().same);
}

// Path turns /w/a.png into /x/a.png and must count; byte 1000 lies behind the end of that string
// and must not. The frame number is ignored so that a graph can serve picture after picture.
INSTANTIATE_TEST_SUITE_P(
    Fields, WatermarkParametersTest,
    ::testing::Values(SameCase{"Path", [](WaterMarkParam& p) { p.path[1] = 'x'; }, false},
                      SameCase{"Width", [](WaterMarkParam& p) { ++p.width; }, false},
                      SameCase{"Height", [](WaterMarkParam& p) { ++p.height; }, false},
                      SameCase{"CropX", [](WaterMarkParam& p) { ++p.cropX; }, false},
                      SameCase{"CropY", [](WaterMarkParam& p) { ++p.cropY; }, false},
                      SameCase{"PosX", [](WaterMarkParam& p) { ++p.posX; }, false},
                      SameCase{"PosY", [](WaterMarkParam& p) { ++p.posY; }, false},
                      SameCase{"Reserved1", [](WaterMarkParam& p) { ++p.reserved1; }, false},
                      SameCase{"FrameNumber", [](WaterMarkParam& p) { ++p.reserved2; }, true},
                      SameCase{"BytesAfterTheNul", [](WaterMarkParam& p) { p.path[1000] = 'z'; }, true}),
    [](const ::testing::TestParamInfo<SameCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vexwatermark
