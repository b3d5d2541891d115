// The watermark pass: downloaded records whose MP4 files carry the user's
// watermark picture or the record's scrolling overlay, checked pixel by
// pixel in the composed file with libavcodec; the pass on its own over
// side files (codec from the stream's parameters, the filtered index's
// numbering and times); the overlay window's scrolling.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <vexwatermark/IVEXWaterMarks.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "media/filter_video.h"
#include "media_check.h"
#include "mp4_check.h"
#include "net_text.h"
#include "url_fixture.h"

namespace netlet {
namespace {

bool IsRed(const testing::Yuv& p) { return p.v > 200 && p.u < 110; }
bool IsBlue(const testing::Yuv& p) { return p.u > 200 && p.v < 140; }
bool IsGrey(const testing::Yuv& p) { return std::abs(p.u - 128) < 12 && std::abs(p.v - 128) < 12; }

class NetletWatermark : public testing::UrlDownloadFixture {};

// Watermarking on: every picture of the composed file carries the picture
// (scaled from 1920x1080 to the video), every picture of the record is in
// it (the last ones the plug-in still held when the pass ended included),
// and the progress reaches 1000 per mille.
TEST_F(NetletWatermark, TheWatermarkIsOnEveryPictureOfTheComposedFile) {
  ASSERT_TRUE(testing::MakePicture(userDir_.File("watermark.png"), 1920, 1080, 960, 540, "red"));
  Net_SetUserDirPath(userDir_.path().c_str(), true);
  testing::ClipRecipe recipe;
  recipe.drawBox = "gray";
  const std::string clip = MakeServedClip("plain.mp4", recipe);
  ASSERT_FALSE(clip.empty());
  const testing::ClipPackets source = testing::CountPackets(clip);
  const DownloadRecord record = Record("VXT0000009_1_marked", 3, recipe.seconds);

  ASSERT_TRUE(Start(record, server_.Url("plain.mp4")));
  ASSERT_TRUE(WaitForState(record, kRecordFinished));

  const SidePaths paths = SidePathsOf(record);
  const testing::Mp4Facts mp4 = testing::ReadMp4(paths.mp4);
  ASSERT_NE(mp4.Video(), nullptr);
  EXPECT_EQ(mp4.Video()->codec, "h264");
  EXPECT_EQ(mp4.Video()->packets, source.video) << "the plug-in's last frames are in the file";
  ASSERT_FALSE(mp4.Video()->ptsMs.empty());
  EXPECT_EQ(mp4.Video()->ptsMs.back(), (source.video - 1) * 40);
  EXPECT_NE(mp4.Audio(), nullptr);
  const auto pictures = testing::SamplePictures(paths.mp4, {{40, 30}, {280, 200}});
  ASSERT_EQ(static_cast<int>(pictures.size()), source.video);
  for (size_t i = 0; i < pictures.size(); ++i) {
    ASSERT_TRUE(IsRed(pictures[i][0])) << "picture " << i << " v=" << pictures[i][0].v;
    ASSERT_TRUE(IsGrey(pictures[i][1])) << "picture " << i;
  }
  const std::vector<testing::UrlNotification> progress = Seen(NET_NTF_DOWNLOAD_RECORD_COMPOSE);
  ASSERT_GE(progress.size(), 3u);
  EXPECT_EQ(progress.back().record.nTickBytes, 1000);
  EXPECT_EQ(progress.back().record.emRecordState, kRecordComposing);
  for (const std::string* side : {&paths.filterVideo, &paths.filterIndex, &paths.video, &paths.videoIndex}) {
    EXPECT_LT(FileBytes(*side), 0) << *side;
  }
}

// A record of query kind 5 with watermarking off: its own tall overlay
// picture, cut to a 100x310 window at (5, 100) that scrolls down (by 30
// rows at frame 20, 60 more at frame 40, where it stops at 400 - 310). The
// record id holds quotes and filter-graph punctuation; the picture named
// from it is found, taken as one file, and deleted with the side files.
TEST_F(NetletWatermark, AnOverlayRecordScrollsItsOwnPictureAndSendsNoProgress) {
  testing::ClipRecipe recipe;
  recipe.drawBox = "gray";
  recipe.seconds = 3;
  const std::string clip = MakeServedClip("receipt.mp4", recipe);
  ASSERT_FALSE(clip.empty());
  DownloadRecord record = Record("VXT0000009_1_receipt", 5, recipe.seconds);
  CopyText(record.achRecordID, "VXT0000009#7009@1&it's;[in]overlay,x:y=1");
  record.nOverlayWidth = 100;
  record.nOverlayHeight = 400;
  const SidePaths paths = SidePathsOf(record);
  ASSERT_TRUE(testing::MakePicture(paths.overlay, 100, 400, 100, 200, "blue"));

  ASSERT_TRUE(Start(record, server_.Url("receipt.mp4")));
  ASSERT_TRUE(WaitForState(record, kRecordFinished));

  const auto pictures = testing::SamplePictures(paths.mp4, {{50, 150}, {50, 230}, {280, 50}});
  ASSERT_EQ(pictures.size(), 75u);
  EXPECT_TRUE(IsBlue(pictures[0][0]));
  EXPECT_TRUE(IsBlue(pictures[0][1])) << "row 130 of the picture, before it scrolls";
  EXPECT_TRUE(IsBlue(pictures.back()[0]));
  EXPECT_TRUE(IsGrey(pictures.back()[1])) << "row 220 of the picture, past its blue part, once scrolled";
  EXPECT_TRUE(IsGrey(pictures.back()[2]));
  EXPECT_TRUE(Seen(NET_NTF_DOWNLOAD_RECORD_COMPOSE).empty());
  EXPECT_LT(FileBytes(paths.overlay), 0);
}

// The client draws an overlay record's picture first and lists its size
// after, so a download may finish, and its composition start, with the
// picture on disk and no size listed yet, or with no picture at all (the
// receipt came too late, or never). The window is cut from the picture's
// own size: 100 wide, 310 rows scrolling to 400 - 310 as when the size was
// listed, or the whole of a picture shorter than that; without a picture
// the video is composed as it came. Every time the download finishes with
// every picture of the clip.
TEST_F(NetletWatermark, AnOverlayRecordTakesThePicturesOwnSizeAndFinishesWithoutOne) {
  testing::ClipRecipe recipe;
  recipe.drawBox = "gray";
  recipe.seconds = 3;
  ASSERT_FALSE(MakeServedClip("receipt.mp4", recipe).empty());
  const struct Case {
    const char* name;
    int pictureHeight;  // 0: no picture
    int blueRows;
    bool firstBlueAt230, lastBlueAt230;
  } cases[] = {{"receipt_size_not_listed", 400, 200, true, false},
               {"receipt_shorter_than_the_window", 200, 100, false, false},
               {"receipt_missing", 0, 0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DownloadRecord record = Record(c.name, 5, recipe.seconds);
    record.nOverlayWidth = 0;
    record.nOverlayHeight = 0;
    const SidePaths paths = SidePathsOf(record);
    if (c.pictureHeight > 0) {
      ASSERT_TRUE(testing::MakePicture(paths.overlay, 100, c.pictureHeight, 100, c.blueRows, "blue"));
    }

    ASSERT_TRUE(Start(record, server_.Url("receipt.mp4")));
    ASSERT_TRUE(WaitForState(record, kRecordFinished)) << "state " << Listed(record).emRecordState;

    EXPECT_EQ(testing::ProbedVideoStream(paths.mp4), "h264,320,240,75");
    const auto pictures = testing::SamplePictures(paths.mp4, {{50, 150}, {50, 230}, {120, 150}});
    ASSERT_EQ(pictures.size(), 75u);
    const bool laid = c.pictureHeight > 0;
    EXPECT_EQ(IsBlue(pictures[0][0]), laid) << "row 50 of the picture, in its window at (5, 100)";
    EXPECT_EQ(IsBlue(pictures.back()[0]), laid);
    EXPECT_EQ(IsBlue(pictures[0][1]), c.firstBlueAt230) << "row 130 of the picture, before it scrolls";
    EXPECT_EQ(IsBlue(pictures.back()[1]), c.lastBlueAt230) << "row 220 of the picture, once scrolled";
    for (const auto& picture : {pictures[0], pictures.back()}) {
      EXPECT_FALSE(IsBlue(picture[2])) << "right of the window's 100 columns";
      EXPECT_TRUE(IsGrey(picture[2]));
    }
    EXPECT_LT(FileBytes(paths.overlay), 0);
  }
}

// Side files of an H.264 stream whose IDR units have nal_ref_idc 1 (header
// byte 0x25, which read as an H.265 header is an IDR unit): the plug-in is
// set up for H.264 from the stream's parameters, every frame comes back,
// and the filtered index starts at the first key frame's index (7) and
// carries the pass's continuous milliseconds.
TEST_F(NetletWatermark, ThePassTakesTheCodecFromTheStreamAndNumbersFromTheFirstKeyFrame) {
  const std::string elementary = mediaDir_.File("low_ref.h264");
  const std::string make = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i color=c=gray:size=320x240:rate=25 -t 2 "
                           "-c:v libx264 -bf 0 -g 25 -pix_fmt yuv420p -f h264 '" + elementary + "'";
  ASSERT_EQ(std::system(make.c_str()), 0);
  std::vector<std::pair<std::string, bool>> units;
  int lowRefIdrUnits = 0;
  AVFormatContext* in = nullptr;
  ASSERT_GE(avformat_open_input(&in, elementary.c_str(), nullptr, nullptr), 0);
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(in, packet) >= 0) {
    std::string unit(reinterpret_cast<const char*>(packet->data), static_cast<size_t>(packet->size));
    for (size_t at = 0; at + 3 < unit.size(); ++at) {
      if (unit.compare(at, 3, std::string("\0\0\1", 3)) == 0 && static_cast<uint8_t>(unit[at + 3]) == 0x65) {
        unit[at + 3] = 0x25;
        ++lowRefIdrUnits;
      }
    }
    units.emplace_back(unit, (packet->flags & AV_PKT_FLAG_KEY) != 0);
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&in);
  ASSERT_EQ(units.size(), 50u);
  ASSERT_EQ(lowRefIdrUnits, 2) << "one IDR unit a second";

  DownloadRecord record = Record("VXT0000009_1_lowref", 0, 2);
  const SidePaths paths = SidePathsOf(record);
  {
    SideStream video;
    ASSERT_TRUE(video.Open(paths.video, paths.videoIndex));
    MediaIndexEntry before{};
    before.frameIndex = 6;
    video.SetLast(before);
    for (size_t i = 0; i < units.size(); ++i) {
      ASSERT_TRUE(video.Append(1, units[i].second, reinterpret_cast<const uint8_t*>(units[i].first.data()),
                               units[i].first.size(), static_cast<uint32_t>(90000 + 40 * i)));
    }
    record.lastVideoEntry = video.Last();
  }
  const std::string watermark = userDir_.File("watermark.png");
  ASSERT_TRUE(testing::MakePicture(watermark, 1920, 1080, 960, 540, "red"));
  const std::atomic<bool> work{true};

  ASSERT_EQ(FilterVideo(&record, paths, watermark, work), 0);

  std::vector<MediaIndexEntry> entries;
  FILE* index = std::fopen(paths.filterIndex.c_str(), "rb");
  ASSERT_NE(index, nullptr);
  MediaIndexEntry entry{};
  while (ReadIndexEntry(index, &entry)) entries.push_back(entry);
  std::fclose(index);
  ASSERT_EQ(entries.size(), units.size()) << "every frame, the last ones included";
  std::vector<std::string> frames;
  const std::string filtered = vextest::ReadFile(paths.filterVideo);
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].frameIndex, static_cast<int32_t>(7 + i));
    EXPECT_EQ(entries[i].timestamp, static_cast<uint32_t>(90000 + 40 * i));
    frames.push_back(filtered.substr(entries[i].offset, entries[i].size));
  }
  EXPECT_EQ(entries[0].keyFrame, 1);
  const testing::DecodeResult decoded = testing::DecodeFrames(false, frames);
  EXPECT_FALSE(decoded.failed);
  EXPECT_EQ(decoded.pictures, 50);
  EXPECT_EQ(record.emRecordState, kRecordComposing);
  EXPECT_EQ(record.nTickBytes, 1000);
}

TEST(NetletOverlayScroll, TheWindowMovesEveryTwentiethFrameUpToThePicturesEnd) {
  struct Row {
    int height;
    std::vector<std::pair<int, int>> frameAndCropY;
  } rows[] = {
      {1000, {{19, 0}, {20, 30}, {39, 30}, {40, 90}, {60, 180}, {80, 300}, {100, 450}, {120, 630}, {140, 690}, {160, 690}}},
      {310, {{20, 0}, {40, 0}, {100, 0}}},
      {200, {{20, 0}, {60, 0}}},
  };
  for (const Row& row : rows) {
    WaterMarkParam overlay{};
    std::strcpy(overlay.path, "\\'/tmp/receipt.png\\'");
    int frame = 0;
    for (const auto& [number, cropY] : row.frameAndCropY) {
      while (frame < number) ScrollOverlay(&overlay, ++frame, row.height);
      EXPECT_EQ(overlay.cropY, cropY) << "height " << row.height << ", frame " << number;
    }
  }
  WaterMarkParam none{};
  for (int frame = 1; frame <= 40; ++frame) ScrollOverlay(&none, frame, 1000);
  EXPECT_EQ(none.cropY, 0) << "no picture, nothing scrolls";
}

TEST(NetletOverlayScroll, PathsAreQuotedForTheFilterGraphWithForwardSlashes) {
  EXPECT_EQ(FilterQuotedPath("C:\\records\\a b.png"), "\\'C:/records/a b.png\\'");
}

}  // namespace
}  // namespace netlet
