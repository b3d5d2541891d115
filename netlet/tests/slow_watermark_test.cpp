// The watermark pass against a plug-in that is slow to give its first
// packets (a busy machine): no frame is given up while the pass waits, and
// a stop of the pass still ends the wait at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "media/filter_video.h"
#include "media_check.h"
#include "slow_watermark_plugin.h"
#include "url_fixture.h"
#include <vexor/testsupport/full_disk.h>

namespace netlet {
namespace {

constexpr int kFrames = 200;
constexpr uint32_t kFirstTimestamp = 90000;
constexpr uint32_t kFrameMs = 40;
// Far more than the plug-in's queues hold (64 frames in, 8 pictures, 64
// packets out), so pushes are refused while it starves.
constexpr int kStarvedPolls = 300;

class NetletSlowWatermark : public testing::UrlDownloadFixture {
 protected:
  void SetUp() override {
    UrlDownloadFixture::SetUp();
    testing::SlowPlugin() = testing::SlowPluginControl{};
  }

  // Side files of a 160x120 H.264 clip ffmpeg makes: kFrames frames, one key
  // frame a second, 40 ms apart.
  bool WriteSideFiles(DownloadRecord* record) {
    const std::string elementary = mediaDir_.File("slow.h264");
    const std::string make = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i color=c=gray:size=160x120:rate=25 -t 8 "
                             "-c:v libx264 -bf 0 -g 25 -pix_fmt yuv420p -f h264 '" + elementary + "'";
    if (std::system(make.c_str()) != 0) return false;
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, elementary.c_str(), nullptr, nullptr) < 0) return false;
    const SidePaths paths = SidePathsOf(*record);
    SideStream video;
    bool written = video.Open(paths.video, paths.videoIndex);
    AVPacket* packet = av_packet_alloc();
    for (uint32_t i = 0; written && av_read_frame(in, packet) >= 0; ++i) {
      written = video.Append(1, (packet->flags & AV_PKT_FLAG_KEY) != 0, packet->data,
                             static_cast<size_t>(packet->size), kFirstTimestamp + kFrameMs * i);
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&in);
    record->lastVideoEntry = video.Last();
    return written && record->lastVideoEntry.frameIndex == kFrames;
  }

  std::vector<MediaIndexEntry> FilteredEntries(const DownloadRecord& record) {
    std::vector<MediaIndexEntry> entries;
    FILE* index = std::fopen(SidePathsOf(record).filterIndex.c_str(), "rb");
    if (!index) return entries;
    MediaIndexEntry entry{};
    while (ReadIndexEntry(index, &entry)) entries.push_back(entry);
    std::fclose(index);
    return entries;
  }
};

TEST_F(NetletSlowWatermark, APluginSlowToStartLosesNoFrame) {
  DownloadRecord record = Record("VXT0000009_1_slow", 0, 8);
  ASSERT_TRUE(WriteSideFiles(&record));
  const std::string watermark = userDir_.File("watermark.png");
  ASSERT_TRUE(testing::MakePicture(watermark, 1920, 1080, 960, 540, "red"));
  testing::SlowPlugin().starvedPolls = kStarvedPolls;
  const std::atomic<bool> work{true};

  ASSERT_EQ(FilterVideo(&record, SidePathsOf(record), watermark, work), 0);

  EXPECT_GT(testing::SlowPlugin().polls, kStarvedPolls);
  EXPECT_GT(testing::SlowPlugin().refusedPushes, 0) << "the plug-in's queue filled while it starved";
  const std::vector<MediaIndexEntry> entries = FilteredEntries(record);
  ASSERT_EQ(entries.size(), static_cast<size_t>(kFrames)) << "every frame, none given up while the plug-in starved";
  std::vector<std::string> frames;
  const std::string filtered = vextest::ReadFile(SidePathsOf(record).filterVideo);
  for (size_t i = 0; i < entries.size(); ++i) {
    ASSERT_EQ(entries[i].timestamp, kFirstTimestamp + kFrameMs * i) << i;
    frames.push_back(filtered.substr(entries[i].offset, entries[i].size));
  }
  const testing::DecodeResult decoded = testing::DecodeFrames(false, frames);
  EXPECT_FALSE(decoded.failed);
  EXPECT_EQ(decoded.pictures, kFrames);
}

// A logout while the pass waits for a starving plug-in: the pass ends at
// the next look at the flag, without waiting any longer.
TEST_F(NetletSlowWatermark, ClearingTheWorkFlagEndsTheWaitForASlowPlugin) {
  DownloadRecord record = Record("VXT0000009_1_slowstop", 0, 8);
  ASSERT_TRUE(WriteSideFiles(&record));
  const std::string watermark = userDir_.File("watermark.png");
  ASSERT_TRUE(testing::MakePicture(watermark, 1920, 1080, 960, 540, "red"));
  std::atomic<bool> work{true};
  testing::SlowPluginControl& control = testing::SlowPlugin();
  control.starvedPolls = 1000000;
  control.clearWorkAtPoll = kStarvedPolls;
  control.work = &work;

  ASSERT_EQ(FilterVideo(&record, SidePathsOf(record), watermark, work), 0);

  EXPECT_EQ(control.polls, kStarvedPolls) << "no poll once the flag was cleared";
  EXPECT_EQ(control.pollsAfterWorkCleared, 0);
  EXPECT_TRUE(FilteredEntries(record).empty());
}

// A disk that fills during the pass (the filtered file may hold a sixteenth
// of what the pass writes): the pass reports the failure at the first
// frame it cannot write, without encoding the rest of the record.
TEST_F(NetletSlowWatermark, APassOntoAFullDiskEndsAtItsFirstFailedWrite) {
  const std::string watermark = userDir_.File("watermark.png");
  ASSERT_TRUE(testing::MakePicture(watermark, 1920, 1080, 960, 540, "red"));
  const std::atomic<bool> work{true};
  DownloadRecord whole = Record("VXT0000009_1_whole", 0, 8);
  ASSERT_TRUE(WriteSideFiles(&whole));
  ASSERT_EQ(FilterVideo(&whole, SidePathsOf(whole), watermark, work), 0);
  ASSERT_EQ(testing::SlowPlugin().acceptedPushes, kFrames);
  const int64_t filteredBytes = FileBytes(SidePathsOf(whole).filterVideo);
  ASSERT_GT(filteredBytes, 0);

  DownloadRecord record = Record("VXT0000009_1_full", 0, 8);
  ASSERT_TRUE(WriteSideFiles(&record));
  testing::SlowPlugin() = testing::SlowPluginControl{};
  int result = 0;
  {
    vextest::FullDisk full(static_cast<rlim_t>(filteredBytes / 16));
    result = FilterVideo(&record, SidePathsOf(record), watermark, work);
  }
  EXPECT_EQ(result, 1) << "a pass whose writes failed reports it";
  EXPECT_LT(testing::SlowPlugin().acceptedPushes, kFrames) << "every frame was encoded after the disk was full";
}

}  // namespace
}  // namespace netlet
