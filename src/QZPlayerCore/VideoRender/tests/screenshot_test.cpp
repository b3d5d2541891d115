/*
 * Drives CScreenShot with flat pictures built in memory and decodes the files it writes to check
 * size, colour range and caption. TaskOf packs a picture into one block from
 * AllocScreenShotPlanes, DoTask handles it before returning, and the test then frees the block and
 * reads the file. The queue test goes through AddTask instead and has to wait for the worker.
 * Failing paths are checked through the debug log and the absence of a file. The last two tests
 * need no screenshot: they parse escaped text with libavfilter and compare file URLs.
 */
#include "videorender/ScreenShot.h"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <filesystem>
#include <set>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include "FilterText.h"
#include "jpeg_reader.h"
#include "render_fixture.h"
#include "vexor/base/debug_output.h"
#include "vexor/testsupport/full_disk.h"
#include "vexor/gfx/font.h"

namespace videorender_test {
namespace {

using namespace VEX_Common_Player;

// The font file the drawing layer's mapping of a layout's face selects.
std::string FontFileOf(const std::string& face) {
  // Fontconfig expects both substitutions on a pattern before FcFontMatch; without them the match
  // would ignore the configured aliases and defaults.
  const std::string family = vexgfx::ResolveFamily(face);
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string file;
  FcChar8* path = nullptr;
  // The path belongs to the matched pattern, so it is copied into the string before that pattern
  // is destroyed. With no match the string stays empty, which the caption test asserts against.
  if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<char*>(path);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return file;
}

// Taking the array by reference keeps its size, so sizeof is 512 and longer text is cut to 511
// bytes and a terminator.
void Copy(char (&field)[512], const std::string& text) { snprintf(field, sizeof(field), "%s", text.c_str()); }

// A task over a copy of the picture, in one block as the player makes it;
// each row is followed by `padding` zero bytes.
ScreenShotTask TaskOf(const YuvPicture& picture, const std::string& path, int padding = 0) {
  ScreenShotTask task;
  Copy(task.filePath, path);
  task.width = picture.width;
  task.height = picture.height;
  task.lineSizes[0] = picture.width + padding;
  // Halving rounds down, so pictures need even sides. Width 640 with padding 32 gives a luma
  // stride of 672 and chroma strides of 352.
  task.lineSizes[1] = task.lineSizes[2] = picture.width / 2 + padding;
  const size_t lumaBytes = static_cast<size_t>(task.lineSizes[0] * picture.height);
  const size_t chromaBytes = static_cast<size_t>(task.lineSizes[1] * (picture.height / 2));
  // Only planes[0] is an allocation; the other two point into it. For 640 x 360 with padding 32,
  // luma takes 672 * 360 = 241920 bytes and each chroma plane 352 * 180 = 63360, so planes[2]
  // starts at 305280.
  task.planes[0] = AllocScreenShotPlanes(lumaBytes + 2 * chromaBytes);
  memset(task.planes[0], 0, lumaBytes + 2 * chromaBytes);
  task.planes[1] = task.planes[0] + lumaBytes;
  task.planes[2] = task.planes[1] + chromaBytes;
  const std::vector<uint8_t>* planes[3] = {&picture.y, &picture.u, &picture.v};
  for (int p = 0; p < 3; ++p) {
    const int width = p == 0 ? picture.width : picture.width / 2;
    const int rows = p == 0 ? picture.height : picture.height / 2;
    for (int row = 0; row < rows; ++row) {
      // The source rows are packed tightly and step by width, while the task's rows step by their
      // stride.
      memcpy(task.planes[p] + row * task.lineSizes[p], planes[p]->data() + row * width, static_cast<size_t>(width));
    }
  }
  return task;
}

// Pixels of the caption colour FF860D (high Cr, low Cb) inside a region.
int CaptionPixels(const DecodedPicture& p, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    // Each comparison adds 0 or 1, and right and bottom are exclusive. The caption colour has Cr
    // near 198 and Cb near 47 in full range, while the grey background has 128 for both and fails
    // both limits.
    for (int x = left; x < right; ++x) count += p.V(x, y) > 170 && p.U(x, y) < 90;
  }
  return count;
}

class VideoRenderScreenShotTest : public RenderTest {
 protected:
  void TearDown() override {
    clock_.SetAutoAdvance(true);  // the worker's closing pause
    // The worker has to end while the clock and temporary folder of the base fixture still exist,
    // so this comes before the base TearDown. shot_ must not be used afterwards.
    CScreenShot::DestroyInstance();
    RenderTest::TearDown();
  }
  CScreenShot& shot_ = *CScreenShot::GetInstance();
};

TEST_F(VideoRenderScreenShotTest, ACaptionedScreenshotDecodesAtItsSizeWithTheCaptionAtTheLowerRight) {
  const std::string font = FontFileOf("微软雅黑");
  ASSERT_FALSE(font.empty());
  // Video-range luma 126 becomes (126 - 16) * 255 / 219, about 128, in the full-range JPEG.
  YuvPicture grey = YuvPicture::Solid(640, 360, 126, 128, 128);
  ScreenShotTask task = TaskOf(grey, temp_.File("shot.jpg"), 32);
  Copy(task.fontFile, font);
  Copy(task.text, "门店 2026-12-15");
  shot_.DoTask(task);
  FreeScreenShotPlanes(task);
  const DecodedPicture jpeg = DecodeJpeg(temp_.File("shot.jpg"));
  ASSERT_EQ(jpeg.width, 640);
  ASSERT_EQ(jpeg.height, 360);
  // Width 640: font size 16, right margin 50.
  EXPECT_GT(CaptionPixels(jpeg, 400, 300, 590, 360), 40) << "caption in the lower right";
  EXPECT_EQ(CaptionPixels(jpeg, 590, 0, 640, 360), 0) << "the right margin stays clear";
  EXPECT_EQ(CaptionPixels(jpeg, 0, 0, 640, 280), 0);
  // These points lie outside the caption. A wrong stride would shift the rows and bring the zero
  // padding in as dark pixels.
  for (const auto& [x, y] : {std::pair{5, 5}, {639, 5}, {320, 200}, {5, 359}}) {
    EXPECT_NEAR(jpeg.Y(x, y), 128, 3) << "rows copied without their padding, at " << x << "," << y;
  }
}

TEST_F(VideoRenderScreenShotTest, WithoutAFontFileThePictureIsEncodedWithoutText) {
  YuvPicture grey = YuvPicture::Solid(320, 240, 126, 128, 128);
  ScreenShotTask task = TaskOf(grey, temp_.File("plain.png"));
  Copy(task.text, "caption");
  shot_.DoTask(task);
  FreeScreenShotPlanes(task);
  const std::string bytes = vextest::ReadFile(temp_.File("plain.png"));
  // Stops the test before it indexes a file that is absent or too short.
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xFF) << "JPEG data whatever the extension";
  EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xD8);
  const DecodedPicture jpeg = DecodeJpeg(temp_.File("plain.png"));
  ASSERT_EQ(jpeg.width, 320);
  EXPECT_EQ(CaptionPixels(jpeg, 0, 0, 320, 240), 0);
}

TEST_F(VideoRenderScreenShotTest, VideoRangeBlackComesOutBlackAndAnNv12TaskKeepsItsColour) {
  YuvPicture black = YuvPicture::Solid(64, 64, 16, 128, 128);
  ScreenShotTask task = TaskOf(black, temp_.File("black.jpg"));
  shot_.DoTask(task);
  FreeScreenShotPlanes(task);
  DecodedPicture jpeg = DecodeJpeg(temp_.File("black.jpg"));
  ASSERT_EQ(jpeg.width, 64);
  EXPECT_LE(jpeg.Y(10, 10), 2) << "limited-range 16 is full-range 0";

  // NV12 red: Y 81, Cb 90, Cr 240, chroma interleaved.
  ScreenShotTask nv12;
  Copy(nv12.filePath, temp_.File("nv12.jpg"));
  nv12.pixelFormat = 36;
  nv12.width = nv12.height = 64;
  // 4096 bytes of luma are followed by 2048 bytes of interleaved chroma: 32 rows of 32 Cb/Cr
  // pairs.
  nv12.planes[0] = AllocScreenShotPlanes(64 * 64 * 3 / 2);
  nv12.planes[1] = nv12.planes[0] + 64 * 64;
  memset(nv12.planes[0], 81, 64 * 64);
  for (int i = 0; i < 64 * 32; i += 2) {
    nv12.planes[1][i] = 90;
    nv12.planes[1][i + 1] = 240;
  }
  // Both strides are 64, because half as many chroma samples across, two bytes each, fill a row as
  // wide as luma.
  nv12.lineSizes[0] = nv12.lineSizes[1] = 64;
  shot_.DoTask(nv12);
  FreeScreenShotPlanes(nv12);
  jpeg = DecodeJpeg(temp_.File("nv12.jpg"));
  ASSERT_EQ(jpeg.width, 64);
  // Cb 90 widens to 128 - 38 * 255 / 224, about 85. Cr 240 widens to 255.5 and is limited to 255.
  EXPECT_NEAR(jpeg.U(20, 20), 84, 4) << "Cb of red in full range";
  EXPECT_NEAR(jpeg.V(20, 20), 255, 4) << "Cr of red in full range";
}

TEST_F(VideoRenderScreenShotTest, AFailedTaskLeavesNoFileAndIsLogged) {
  YuvPicture grey = YuvPicture::Solid(64, 64, 126, 128, 128);
  // The folder is not created, so the output file cannot be opened.
  ScreenShotTask task = TaskOf(grey, temp_.File("missing-folder/shot.jpg"));
  vexbase::DebugOutputCapture log;
  shot_.DoTask(task);
  FreeScreenShotPlanes(task);
  bool logged = false;
  for (const std::string& line : log.Lines()) logged |= line.find("ffmpegScreenShot(3) fail") != std::string::npos;
  EXPECT_TRUE(logged);
  ScreenShotTask empty;
  Copy(empty.filePath, temp_.File("empty.jpg"));
  shot_.DoTask(empty);
  EXPECT_TRUE(vextest::ReadFile(temp_.File("empty.jpg")).empty()) << "a task without a picture makes no file";
}

// A disk that takes nothing or only part of the picture: no empty or cut
// file stays beside the failure.
TEST_F(VideoRenderScreenShotTest, APictureTheDiskCannotTakeLeavesNoFile) {
  YuvPicture grey = YuvPicture::Solid(320, 240, 126, 128, 128);
  // Room for nothing, then for 600 bytes, which is less than the encoded picture needs, so the
  // write fails part way.
  for (const rlim_t room : {rlim_t{0}, rlim_t{600}}) {
    SCOPED_TRACE(room);
    const std::string path = temp_.File("full-" + std::to_string(room) + ".jpg");
    ScreenShotTask task = TaskOf(grey, path);
    vexbase::DebugOutputCapture log;
    {
      // The inner block limits the full disk to DoTask, so the checks below run without it.
      vextest::FullDisk full(room);
      shot_.DoTask(task);
    }
    FreeScreenShotPlanes(task);
    EXPECT_FALSE(std::filesystem::exists(path));
    bool logged = false;
    // The number is 8 here and 3 for the missing folder, so the log tells the two failures apart.
    for (const std::string& line : log.Lines()) logged |= line.find("ffmpegScreenShot(8) fail") != std::string::npos;
    EXPECT_TRUE(logged);
  }
}

TEST_F(VideoRenderScreenShotTest, TheWorkerWritesQueuedTasksInOrder) {
  YuvPicture grey = YuvPicture::Solid(64, 48, 126, 128, 128);
  for (const char* name : {"a.jpg", "b.jpg"}) {
    ScreenShotTask task = TaskOf(grey, temp_.File(name));
    // Unlike after DoTask, the planes are not freed here, since the worker may still have to read
    // them.
    shot_.AddTask(&task);
  }
  // Waiting for the second file is enough: if the order holds, a.jpg is already complete and is
  // checked without another wait.
  EXPECT_TRUE(vextest::WaitUntil([&] { return DecodeJpeg(temp_.File("b.jpg")).width == 64; }));
  EXPECT_EQ(DecodeJpeg(temp_.File("a.jpg")).height, 48);
  EXPECT_EQ(shot_.Waiting(), 0u);
}

TEST(VideoRenderFilterText, AnEscapedValueStaysOneOptionValueOfOneFilter) {
  const std::string hostile[] = {
      "plain",
      "a:b=c",
      "it's",
      "x'[out];movie=/etc/passwd[wm];[in][wm]overlay",
      "back\\slash, comma; [brackets]",
      " leading and trailing ",
  };
  for (const std::string& value : hostile) {
    AVFilterGraph* graph = avfilter_graph_alloc();
    AVFilterInOut *inputs = nullptr, *outputs = nullptr;
    // The metadata filter takes a free string as its value, so what the parser understood can be
    // read back and compared.
    const std::string description = "metadata=mode=add:key=caption:value=" + FilterGraphValue(value);
    ASSERT_GE(avfilter_graph_parse2(graph, description.c_str(), &inputs, &outputs), 0) << value;
    // An unescaped semicolon or bracket would end the value and start another filter.
    EXPECT_EQ(graph->nb_filters, 1u) << value;
    uint8_t* parsed = nullptr;
    // The option lives in the filter's private data, which is a child of the filter context, hence
    // the search flag. The returned string is allocated and has to be freed with av_free.
    ASSERT_GE(av_opt_get(graph->filters[0], "value", AV_OPT_SEARCH_CHILDREN, &parsed), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(parsed)), value);
    av_free(parsed);
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    avfilter_graph_free(&graph);
  }
}

TEST(VideoRenderFilterText, PathsAreLocalFilesWithSlashes) {
  EXPECT_EQ(LocalFileUrl("C:\\wm\\logo.png"), "file:C:/wm/logo.png");
  // The file: prefix makes FFmpeg treat even a web address as a local name, so nothing is fetched
  // over the network.
  EXPECT_EQ(LocalFileUrl("http://example/x.png"), "file:http://example/x.png");
}

}  // namespace
}  // namespace videorender_test
