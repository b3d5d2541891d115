// Downloads by URL end to end: ffmpeg makes a cloud file or a stream at
// test time, the simulator's media server serves it over loopback HTTP
// (byte ranges, or the faults of a peer in the field), netlet's worker
// session reads it, writes the side files and composes the MP4 file, which
// libavformat reads back. The worker's sleeps run on the manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <InterruptBudget.h>
#include <corekit/base64.h>
#include <corekit/sha1.h>
#include <sim_start.h>

#include "mp4_check.h"
#include "records/side_files.h"
#include "url_fixture.h"
#include "records/url_reader.h"
#include "records/url_timeline.h"

namespace netlet {
namespace {

using cloudsim::MediaServer;

class NetletUrlDownload : public testing::UrlDownloadFixture {
 protected:
  int UrlSeenCount(int id) { return static_cast<int>(Seen(id).size()); }
  // The list tells its host after it has released its lock, so a state
  // already listed may still have its notice on the way.
  int UrlSeenCountOnceArrived(int id) {
    vextest::WaitUntil([&] { return UrlSeenCount(id) > 0; }, 10000);
    return UrlSeenCount(id);
  }
};

class NetletUrlDownloadClip : public NetletUrlDownload, public ::testing::WithParamInterface<const char*> {};

TEST_P(NetletUrlDownloadClip, ACloudFileBecomesAnMp4WithEveryPictureAndItsAudio) {
  testing::ClipRecipe recipe;
  recipe.videoEncoder = GetParam();
  const std::string clip = MakeServedClip("cloud.mp4", recipe);
  ASSERT_FALSE(clip.empty()) << "ffmpeg made no clip";
  const testing::ClipPackets source = testing::CountPackets(clip);
  const DownloadRecord record = Record("VXT0000009_1_cloud", 3, recipe.seconds);

  ASSERT_TRUE(Start(record, server_.Url("cloud.mp4")));
  ASSERT_TRUE(WaitForState(record, kRecordFinished));

  const SidePaths paths = SidePathsOf(record);
  const testing::Mp4Facts mp4 = testing::ReadMp4(paths.mp4);
  ASSERT_TRUE(mp4.opened);
  ASSERT_EQ(mp4.streams.size(), 2u);
  ASSERT_NE(mp4.Video(), nullptr);
  ASSERT_NE(mp4.Audio(), nullptr);
  EXPECT_EQ(mp4.Video()->codec, source.videoCodec) << "the codec comes from the stream's parameters";
  EXPECT_EQ(mp4.Audio()->codec, "aac");
  EXPECT_EQ(mp4.Video()->packets, source.video) << "every picture once";
  EXPECT_EQ(mp4.Video()->keyPackets, recipe.seconds);
  ASSERT_FALSE(mp4.Video()->ptsMs.empty());
  EXPECT_EQ(mp4.Video()->ptsMs.front(), 0);
  for (size_t i = 1; i < mp4.Video()->ptsMs.size(); ++i) {
    ASSERT_EQ(mp4.Video()->ptsMs[i] - mp4.Video()->ptsMs[i - 1], 40) << "picture " << i;
  }
  // Only audio ahead of the first key picture is left out.
  EXPECT_LE(mp4.Audio()->packets, source.audio);
  EXPECT_GE(mp4.Audio()->packets, source.audio - 2);
  for (const std::string* side : {&paths.video, &paths.videoIndex, &paths.g711, &paths.g711Index}) {
    EXPECT_LT(FileBytes(*side), 0) << *side;
  }
  const DownloadRecord done = Listed(record);
  EXPECT_GT(done.dwFileSize, 0u) << "the bytes read";
  EXPECT_GE(done.dwDownSize, static_cast<uint64_t>(recipe.seconds) * 1000 - 100);
  EXPECT_GT(UrlSeenCount(NET_NTF_DOWNLOAD_PROGRESS), 0);
  EXPECT_EQ(UrlSeenCountOnceArrived(NET_NTF_DOWNLOAD_RECORD_FIN), 1);
}

INSTANTIATE_TEST_SUITE_P(Codecs, NetletUrlDownloadClip, ::testing::Values("libx264", "libx265"));

// The reader's ADTS frames are byte for byte what FFmpeg's own ADTS muxer
// makes of the same AAC packets (all but those ahead of the first key
// picture, which the reader does not deliver).
TEST_F(NetletUrlDownload, AdtsHeadersOfTheReaderAreThoseOfFfmpegsMuxer) {
  const std::string clip = MakeServedClip("adts.mp4", {});
  ASSERT_FALSE(clip.empty());
  const std::vector<std::string> muxed = testing::MuxerAdtsFrames(clip);
  ASSERT_GT(muxed.size(), 100u);

  VEX_Common_HLS::InterruptBudget budget;
  CUrlReader reader(&budget);
  ASSERT_EQ(reader.Open(server_.Url("adts.mp4").c_str(), 0, true), CUrlReader::kOpened);
  std::vector<std::string> read;
  UrlFrame frame;
  while (reader.ReadFrame(&frame) == CUrlReader::kRead) {
    if (frame.length && frame.kind == UrlFrame::kAudio) {
      read.emplace_back(reinterpret_cast<const char*>(frame.buffer.data()), frame.length);
    }
  }
  ASSERT_GE(read.size(), muxed.size() - 2);
  ASSERT_LE(read.size(), muxed.size());
  const size_t skipped = muxed.size() - read.size();
  for (size_t i = 0; i < read.size(); ++i) ASSERT_EQ(read[i], muxed[skipped + i]) << "frame " << i;
}

// A stream download that the server holds up mid-body: the pause returns
// at once (the blocked read is aborted, not waited out), the record waits
// with what it has, and the next run continues behind it in the same side
// files, timed from the recorded offset on, up to the record's duration.
TEST_F(NetletUrlDownload, AStalledStreamStopsAtOnceAndResumesBehindTheRecordedOffset) {
  testing::ClipRecipe recipe;
  recipe.seconds = 8;
  const std::string clip = MakeServedClip("stream.mp4", recipe);
  ASSERT_FALSE(clip.empty());
  server_.SetFault(MediaServer::Fault::StallMidStream);
  server_.SetCloseAfterBytes(static_cast<size_t>(std::filesystem::file_size(clip) / 4));
  const DownloadRecord record = Record("VXT0000009_1_stream", 0, 4);

  const uint64_t startMs = clock_->MonotonicMs();
  ASSERT_TRUE(Start(record, server_.Url("stream.mp4")));
  // The quarter of the file the server sends holds about a second of media;
  // then the read blocks.
  ASSERT_TRUE(vextest::WaitUntil([&] { return Listed(record).dwDownSize > 500; }, 30000));
  ASSERT_TRUE(vextest::WaitUntil([&] {
    const uint64_t before = Listed(record).dwDownSize;
    return clock_->StaysQuietFor(100, [&] { return Listed(record).dwDownSize != before; }, 10);
  }, 30000));
  ASSERT_EQ(Net_Pause_Download_Record(record.achRecordID, false), 0);
  EXPECT_LT(clock_->MonotonicMs() - startMs, VEX_Common_HLS::InterruptBudget::kReadBudgetMs)
      << "the pause did not wait for the read's time limit";
  const DownloadRecord paused = Listed(record);
  EXPECT_EQ(paused.emRecordState, kRecordWaiting);
  const SidePaths paths = SidePathsOf(record);
  EXPECT_EQ(FileBytes(paths.videoIndex) / 32, paused.lastVideoEntry.frameIndex + 1) << "side files kept";
  ASSERT_GT(paused.dwDownSize, 500u);
  ASSERT_LT(paused.dwDownSize, 4000u);

  server_.SetFault(MediaServer::Fault::None);
  ASSERT_TRUE(Start(record, server_.Url("stream.mp4")));
  ASSERT_TRUE(WaitForState(record, kRecordFinished));
  const testing::Mp4Facts mp4 = testing::ReadMp4(paths.mp4);
  ASSERT_NE(mp4.Video(), nullptr);
  const std::vector<long long>& pts = mp4.Video()->ptsMs;
  EXPECT_NE(std::find(pts.begin(), pts.end(), static_cast<long long>(paused.dwDownSize) + 1), pts.end())
      << "the resumed run starts 1 ms behind the recorded offset";
  for (size_t i = 1; i < pts.size(); ++i) ASSERT_GT(pts[i], pts[i - 1]) << "picture " << i;
  EXPECT_GE(pts.back(), 3900);
  EXPECT_LE(pts.back(), 4040);
  EXPECT_NE(mp4.Audio(), nullptr);
}

enum class UrlStop { kDustbin, kFree };

class NetletUrlStop : public NetletUrlDownload, public ::testing::WithParamInterface<UrlStop> {};

// A cloud download whose server falls silent mid-body, stopped from the
// caller's thread: the call returns at once (the blocked read is aborted),
// and the record goes to the dustbin with its side files, or, when netlet
// ends, back to waiting with them.
TEST_P(NetletUrlStop, AStalledDownloadStopsAtOnce) {
  const std::string clip = MakeServedClip("stall.mp4", {});
  ASSERT_FALSE(clip.empty());
  server_.SetFault(MediaServer::Fault::StallMidStream);
  server_.SetCloseAfterBytes(static_cast<size_t>(std::filesystem::file_size(clip) / 3));
  const DownloadRecord record = Record("VXT0000009_1_stall", 3, 4);
  const SidePaths paths = SidePathsOf(record);
  ASSERT_TRUE(Start(record, server_.Url("stall.mp4")));
  ASSERT_TRUE(vextest::WaitUntil([&] { return Listed(record).dwDownSize > 500; }, 30000));
  ASSERT_TRUE(vextest::WaitUntil([&] {
    const uint64_t before = Listed(record).dwDownSize;
    return clock_->StaysQuietFor(100, [&] { return Listed(record).dwDownSize != before; }, 10);
  }, 30000));
  const uint64_t stoppedAt = clock_->MonotonicMs();

  if (GetParam() == UrlStop::kDustbin) {
    ASSERT_EQ(Net_Dustbin_Download_Record(record.achRecordID), 0);
    EXPECT_EQ(Listed(record).emRecordState, kRecordDustbin);
    EXPECT_LT(FileBytes(paths.video), 0);
    EXPECT_LT(FileBytes(paths.videoIndex), 0);
  } else {
    ASSERT_EQ(Net_Free(), 0);
    EXPECT_EQ(Listed(record).emRecordState, kRecordWaiting);
    EXPECT_GT(FileBytes(paths.videoIndex), 0);
  }
  EXPECT_LT(clock_->MonotonicMs() - stoppedAt, VEX_Common_HLS::InterruptBudget::kReadBudgetMs);
}

INSTANTIATE_TEST_SUITE_P(Stops, NetletUrlStop, ::testing::Values(UrlStop::kDustbin, UrlStop::kFree),
                         [](const ::testing::TestParamInfo<UrlStop>& info) {
                           return std::string(info.param == UrlStop::kDustbin ? "dustbin" : "free");
                         });

// The cloud-storage playlist the service signs: the device's recorded
// segments, one after another, read through the HLS demultiplexer (every
// segment a nested open of its own) into one MP4 file.
std::string SignedPlaylistQuery(const std::string& device, int64_t start, int64_t end, int64_t now) {
  const std::string plain = "100168;3600;" + std::to_string(now) + ";4321";
  const std::string text = device + ";1;" + std::to_string(start) + ";" + std::to_string(end) + ";" + plain;
  const std::string key = "vx9Kc2m7Q";
  unsigned char mac[20] = {};
  lHMacSha().GetHMacSha(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()),
                        reinterpret_cast<const unsigned char*>(key.data()), static_cast<int>(key.size()), mac);
  lBase64 base64;
  const std::string token = std::string(base64.Base64Encode(reinterpret_cast<const char*>(mac), sizeof mac)) + ";" +
                            base64.Base64Encode(plain.data(), static_cast<int>(plain.size()));
  std::string encoded;
  for (const char c : token) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      encoded.push_back(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      encoded += hex;
    }
  }
  return "/video/playlist.m3u8?device_id=" + device + "&channel_id=1&start_time=" + std::to_string(start) +
         "&end_time=" + std::to_string(end) + "&sign=" + encoded;
}

TEST_F(NetletUrlDownload, ACloudRecordIsFetchedThroughTheSignedPlaylistOfItsSegments) {
  const int64_t start = cloudsim::testing::RecentCloudSlot();
  constexpr int kSlotSeconds = 20;
  for (int i = 0; i < 2; ++i) {
    testing::ClipRecipe segment;
    segment.seconds = 2;
    segment.transportStream = true;
    segment.offsetSeconds = 2 * i;
    ASSERT_FALSE(MakeServedClip("VXT0000009_" + std::to_string(start + i * kSlotSeconds) + ".ts", segment).empty());
  }
  cloudsim::Options options = cloudsim::testing::PlainSmallWorld();
  options.recordedSegmentsUrl = "http://127.0.0.1:" + std::to_string(server_.Port());
  std::string error;
  auto sim = cloudsim::testing::StartSmallWorld<cloudsim::Simulator>(options, &error);
  ASSERT_TRUE(sim) << error;
  DownloadRecord record = Record("VXT0000009_1_playlist", 3, 4);
  const int64_t now = clock_->WallTimeMs() / 1000;
  const std::string url = sim->BaseUrl(2) + SignedPlaylistQuery("VXT0000009", start, start + 2 * kSlotSeconds, now);

  ASSERT_TRUE(Start(record, url));
  ASSERT_TRUE(WaitForState(record, kRecordFinished));
  const testing::Mp4Facts mp4 = testing::ReadMp4(SidePathsOf(record).mp4);
  ASSERT_NE(mp4.Video(), nullptr);
  EXPECT_EQ(mp4.Video()->packets, 100) << "both segments, every picture";
  const std::vector<long long>& pts = mp4.Video()->ptsMs;
  for (size_t i = 1; i < pts.size(); ++i) ASSERT_GT(pts[i], pts[i - 1]) << "picture " << i;
  EXPECT_NEAR(pts.back(), 99 * 40, 40) << "the second segment follows the first";
  EXPECT_NE(mp4.Audio(), nullptr);
  const std::vector<std::string> requests = server_.Requests();
  for (int i = 0; i < 2; ++i) {
    const std::string segment = "VXT0000009_" + std::to_string(start + i * kSlotSeconds) + ".ts";
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [&](const std::string& r) { return r.find(segment) != std::string::npos; }),
              1)
        << segment;
  }
  sim->Stop();
}

struct UrlFailureRow {
  const char* name;
  uint32_t queryKind;
  bool transportStream;
  MediaServer::Fault fault;
  bool truncateFile;
  int seconds;  // a cloud file that ends within the record's last 5 s is complete
};

class NetletUrlFailure : public NetletUrlDownload, public ::testing::WithParamInterface<UrlFailureRow> {};

// Each ends failed with the restart notice, once: a URL that does not open
// (two attempts), a stream cut off mid-body (five failed reads in a row),
// and a cloud file shorter than its record, which is not read again for
// ever.
TEST_P(NetletUrlFailure, EndsFailedWithARestart) {
  const UrlFailureRow& row = GetParam();
  testing::ClipRecipe recipe;
  recipe.transportStream = row.transportStream;
  recipe.seconds = row.seconds;
  const std::string clip = MakeServedClip("clip", recipe);
  ASSERT_FALSE(clip.empty());
  const auto size = std::filesystem::file_size(clip);
  if (row.truncateFile) std::filesystem::resize_file(clip, size / 2);
  server_.SetFault(row.fault);
  server_.SetCloseAfterBytes(static_cast<size_t>(size / 2));
  const DownloadRecord record = Record(std::string("VXT0000009_1_") + row.name, row.queryKind, recipe.seconds);

  ASSERT_TRUE(Start(record, server_.Url("clip")));
  ASSERT_TRUE(WaitForState(record, kRecordFailed));
  EXPECT_EQ(UrlSeenCountOnceArrived(NET_NTF_REDOWNLOAD_RECORD), 1);
  EXPECT_LT(FileBytes(SidePathsOf(record).mp4), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, NetletUrlFailure,
    ::testing::Values(UrlFailureRow{"not_found", 3, false, MediaServer::Fault::NotFound, false, 4},
                      UrlFailureRow{"cut_stream", 0, true, MediaServer::Fault::CloseMidStream, false, 4},
                      UrlFailureRow{"truncated_cloud_file", 3, false, MediaServer::Fault::None, true, 12}),
    [](const ::testing::TestParamInfo<UrlFailureRow>& info) { return std::string(info.param.name); });

TEST(NetletUrlTimeline, KeepsTimeContinuousAcrossRepeatsJumpsAndKinds) {
  UrlTimeline timeline;
  EXPECT_EQ(timeline.Video(90000), 0u) << "the first picture is 0";
  EXPECT_EQ(timeline.Audio(89980), 0u) << "audio ahead of it clamps to 0";
  EXPECT_EQ(timeline.Video(90040), 40u);
  EXPECT_EQ(timeline.Video(90040), 41u) << "a repeated timestamp moves 1 ms";
  EXPECT_EQ(timeline.Video(96040), 42u) << "a 6 s jump moves 1 ms";
  EXPECT_EQ(timeline.Video(96080), 82u);
  EXPECT_EQ(timeline.Video(1000), 83u) << "a jump back to the start moves 1 ms";
  EXPECT_EQ(timeline.Audio(90003), 23u);

  UrlTimeline late;
  late.Video(5000);
  late.Video(5040);
  EXPECT_EQ(late.Audio(5060), 60u) << "first audio: the video's output plus its distance to the last picture";
}

}  // namespace
}  // namespace netlet
