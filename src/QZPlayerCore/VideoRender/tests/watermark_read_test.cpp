// The watermark's PNG file, read without the filter graph, gives the
// planes the graph's movie source gives, at every size it is laid on; a
// file of another kind is still read through the graph, and a damaged one
// is refused with a reason.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "WatermarkRead.h"
#include "render_fixture.h"
#include "vexor/testsupport/temp_dir.h"

namespace videorender_test {
namespace {

using namespace VEX_Common_Player;

// Colours, and an opacity that changes from pixel to pixel, as the
// client's tiled text has.
constexpr char kImageGraph[] =
    "testsrc2=s=%s,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='if(lt(mod(X+2*Y,97),40),mod(3*X+Y,256),0)'";

std::string ImageGraph(const std::string& size) {
  char text[256];
  std::snprintf(text, sizeof(text), kImageGraph, size.c_str());
  return text;
}

// The first plane and row where the two differ; empty when they are equal.
std::string Difference(const AVFrame& got, const AVFrame& expected) {
  if (got.width != expected.width || got.height != expected.height || got.format != expected.format) {
    return "the size or format differs";
  }
  for (int plane = 0; plane < 4; ++plane) {
    const bool chroma = plane == 1 || plane == 2;
    const int width = chroma ? (got.width + 1) / 2 : got.width;
    const int rows = chroma ? (got.height + 1) / 2 : got.height;
    for (int row = 0; row < rows; ++row) {
      if (std::memcmp(got.data[plane] + static_cast<ptrdiff_t>(row) * got.linesize[plane],
                      expected.data[plane] + static_cast<ptrdiff_t>(row) * expected.linesize[plane],
                      static_cast<size_t>(width)) != 0) {
        return "plane " + std::to_string(plane) + " row " + std::to_string(row);
      }
    }
  }
  return "";
}

class WatermarkReadTest : public RenderTest {};

TEST_F(WatermarkReadTest, APngIsReadAsTheFilterGraphReadsItAtEverySize) {
  struct Case {
    const char* image;
    int width, height;
  };
  // 1920 x 1080 lays the image on as it is, of whatever size; the others
  // stretch it, to odd sizes too.
  const Case cases[] = {{"1920x1080", 1920, 1080}, {"1280x720", 1920, 1080}, {"1920x1080", 640, 360},
                        {"1920x1080", 1711, 963},  {"1280x720", 481, 271}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.image) + " for " + std::to_string(c.width) + "x" + std::to_string(c.height));
    const std::string path = temp_.File(std::string("mark-") + c.image + ".png");
    ASSERT_TRUE(WriteLavfiImage(ImageGraph(c.image), path));
    std::string why, graphWhy;
    const FramePointer read = ReadWatermarkPicture(path, c.width, c.height, &why);
    const FramePointer reference = ReadWatermarkThroughGraph(path, c.width, c.height, &graphWhy);
    ASSERT_TRUE(read) << why;
    ASSERT_TRUE(reference) << graphWhy;
    EXPECT_EQ(read->format, AV_PIX_FMT_YUVA420P);
    EXPECT_EQ(Difference(*read, *reference), "");
  }
}

TEST_F(WatermarkReadTest, AnImageOfAnotherKindIsStillRead) {
  const std::string path = temp_.File("mark.bmp");
  ASSERT_TRUE(WriteLavfiImage(ImageGraph("640x360"), path));
  std::string why;
  const FramePointer read = ReadWatermarkPicture(path, 320, 180, &why);
  ASSERT_TRUE(read) << why;
  EXPECT_EQ(read->width, 320);
  EXPECT_EQ(read->height, 180);
}

TEST_F(WatermarkReadTest, ACutOrEmptyPngIsRefusedWithItsReason) {
  const std::string whole = temp_.File("whole.png");
  ASSERT_TRUE(WriteLavfiImage(ImageGraph("640x360"), whole));
  const std::string bytes = vextest::ReadFile(whole);
  ASSERT_GT(bytes.size(), 100u);
  for (const size_t kept : {bytes.size() / 2, size_t{9}}) {
    SCOPED_TRACE(kept);
    const std::string cut = temp_.File("cut-" + std::to_string(kept) + ".png");
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, kept);
    std::string why;
    EXPECT_FALSE(ReadWatermarkPicture(cut, 640, 360, &why));
    EXPECT_NE(why.find(cut), std::string::npos) << why;
  }
}

}  // namespace
}  // namespace videorender_test
