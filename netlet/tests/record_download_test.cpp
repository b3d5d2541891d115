// Record downloads end to end through netlet's exports against the
// simulator's record server: ffmpeg makes the record's media at test time,
// the server sends it as RTP, netlet writes side files with their indexes,
// converts the G.711 audio to AAC and composes the MP4 file, which
// libavformat reads back. Server faults (a picture cut off by a failure or
// by the server going away) are reported and the download resumes behind
// what was written; a composition that fails keeps the media.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <cloudsim/record_server.h>
#include <cloudsim/stream/stream_media.h>
#include <sim_start.h>
#include <vexor/base/debug_output.h>
#include <vexor/testsupport/full_disk.h>
#include <vexor/testsupport/scoped_clock.h>
#include <vexor/testsupport/temp_dir.h>
#include <vexor/win32/windows.h>

#include "mp4_check.h"
#include "net_text.h"
#include "netlet/netlet.h"
#include "records/side_files.h"
#include "server/server_manager.h"
#include "server/server_proc.h"
#include "session_hold.h"
#include "url_media.h"

namespace netlet {
namespace {

using cloudsim::stream::MediaFrame;
using cloudsim::stream::StreamMedia;
using cloudsim::stream::VideoCodec;

constexpr uint64_t kFiveGiB = 5ull << 30;
constexpr uint32_t kClipMs = 2000;
// A clip whose watermark pass lasts some seconds (every picture is encoded
// again): long enough to act on another record while it runs.
constexpr uint32_t kLongClipMs = 10000;
constexpr int kPassWaitMs = 120000;
// Room for a few kilobytes: less than any composed MP4 of the record.
constexpr rlim_t kFullDiskRoomBytes = 4096;
constexpr uint32_t kPluginIdleMs = 20;

struct DownloadSeen {
  int id;
  NetResult result;
  DownloadRecord record;
};
std::mutex g_downloadLock;
std::vector<DownloadSeen> g_downloadSeen;

void CollectDownload(int32_t id, void* data, void*, int32_t dataSize, int32_t) {
  DownloadSeen seen{id, {}, {}};
  if (dataSize == sizeof(NetResult)) std::memcpy(&seen.result, data, sizeof seen.result);
  if (dataSize == sizeof(DownloadRecord)) std::memcpy(&seen.record, data, sizeof seen.record);
  std::lock_guard<std::mutex> guard(g_downloadLock);
  g_downloadSeen.push_back(seen);
}

using testing::PumpSessionWindows;

std::vector<MediaIndexEntry> IndexOf(const std::string& path) {
  std::vector<MediaIndexEntry> entries;
  FILE* index = std::fopen(path.c_str(), "rb");
  MediaIndexEntry entry{};
  while (index && ReadIndexEntry(index, &entry)) entries.push_back(entry);
  if (index) std::fclose(index);
  return entries;
}

class NetletDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      std::lock_guard<std::mutex> guard(g_downloadLock);
      g_downloadSeen.clear();
    }
    std::string error;
    ASSERT_TRUE(sim_.Start(&error)) << error;
    token_ = sim_.SignIn("13800000001");
    Net_SetNotify(&CollectDownload);
    Net_SetUserDirPath(userDir_.path().c_str(), false);
  }
  void TearDown() override {
    Net_Free();
    Net_SetNotify(nullptr);
  }

  void UseMedia(VideoCodec codec, uint32_t durationMs = kClipMs) {
    cloudsim::stream::MediaRecipe recipe;
    recipe.codec = codec;
    recipe.width = 320;
    recipe.height = 240;
    recipe.bitrateKbps = 600;  // key pictures travel in several packets
    recipe.durationMs = durationMs;
    media_ = std::make_shared<StreamMedia>(cloudsim::stream::MakeMedia(recipe, mediaDir_.path()));
    ASSERT_FALSE(media_->empty()) << "ffmpeg made no clip";
    sim_.record().server().SetMediaSource([media = media_](const cloudsim::RecordDownloadAsk&) { return media; });
  }

  std::vector<const MediaFrame*> Frames(bool audio) const {
    std::vector<const MediaFrame*> out;
    for (const MediaFrame& frame : media_->frames) {
      if (frame.audio == audio) out.push_back(&frame);
    }
    return out;
  }

  NetServerParam Server() {
    NetServerParam server{};
    server.key.emType = 2;
    CopyText(server.key.achDeviceSn, "VXT0000001");
    CopyText(server.key.achSn, "VXT0000001");
    server.key.dwAutoID = 7001;
    server.key.dwChannel = 0;  // the world's channel 1: the record server counts from 0
    CopyText(server.achIP, "127.0.0.1");
    server.wPort = static_cast<uint16_t>(sim_.record().Port());
    CopyText(server.achToken, token_);
    return server;
  }

  DownloadRecord Record(const std::string& name) {
    DownloadRecord record = FreshDownloadRecord();
    record.emRecordState = kRecordWaiting;
    record.key = Server().key;
    CopyText(record.achRecordID, "VXT0000001#7001@1&" + name);
    CopyText(record.achRecordName, name);
    CopyText(record.achFileName, name);
    CopyText(record.achShowName, name + ".mp4");
    CopyText(record.achSavePath, saveDir_.path());
    record.dwFileSize = kFiveGiB;  // past 4 GiB: no size field may wrap
    record.s_tm = 1700000000;
    record.e_tm = 1700000002;
    return record;
  }

  bool Start(DownloadRecord record, bool force = false) {
    NetServerParam server = Server();
    return Net_Start_Download_Record(&record, force, &server) == 0;
  }

  int StateOf(const DownloadRecord& record) {
    DownloadRecord out{};
    return Net_RecordDownloadState(record.achRecordID, &out);
  }

  bool WaitForState(const DownloadRecord& record, int state) {
    return vextest::WaitUntil([&] {
      PumpSessionWindows();
      return StateOf(record) == state;
    }, testing::kEventWaitMs);
  }

  DownloadRecord Listed(const DownloadRecord& record) {
    DownloadRecord out{};
    Net_RecordDownloadState(record.achRecordID, &out);
    return out;
  }

  std::vector<DownloadSeen> SeenOf(int id) {
    std::lock_guard<std::mutex> guard(g_downloadLock);
    std::vector<DownloadSeen> out;
    for (const DownloadSeen& seen : g_downloadSeen) {
      if (seen.id == id) out.push_back(seen);
    }
    return out;
  }
  // The notice `id` came, once. The list tells its host once it has let go
  // of its lock, so a notice may come just after the state it reports.
  bool NoticedOnce(int id) {
    return vextest::WaitUntil([&] { return !SeenOf(id).empty(); }, testing::kEventWaitMs) && SeenOf(id).size() == 1;
  }

  // The watermark plug-in idles on the session's clock between pictures:
  // the clock moves on by its idle step while the pass is waited for.
  bool WaitThroughThePass(const DownloadRecord& record, int state) {
    return vextest::WaitUntil([&] {
      clock_->AdvanceMs(kPluginIdleMs);
      PumpSessionWindows();
      return StateOf(record) == state;
    }, kPassWaitMs);
  }

  // A download of the H.264 camera that the record server cuts mid-picture
  // after 30 pictures: it fails with them on disk, ready to compose.
  void DownloadCutAfterThirtyPictures(DownloadRecord* record) {
    UseMedia(VideoCodec::kH264);
    cloudsim::RecordFaults cut;
    cut.failMidPictureAfter = 30;
    sim_.record().server().SetFaults({cut});
    *record = Record("VXT0000001_1_1700000000");
    ASSERT_TRUE(Start(*record));
    ASSERT_TRUE(WaitForState(*record, kRecordFailed));
  }

  // The compose request waits on the session's clock before it starts.
  bool ComposeAndWait(DownloadRecord record, int state) {
    if (Net_Start_Compose_Record(&record) != 0) return false;
    return vextest::WaitUntil([&] {
      clock_->AdvanceMs(2000);
      PumpSessionWindows();
      return StateOf(record) == state;
    }, testing::kEventWaitMs);
  }

  vextest::ScopedManualClock clock_;
  cloudsim::testing::StartedSimulator sim_{cloudsim::testing::WorldOptions("small")};
  std::string token_;
  vextest::TempDir userDir_, saveDir_, mediaDir_;
  std::shared_ptr<StreamMedia> media_;
};

class NetletDownloadClip : public NetletDownload, public ::testing::WithParamInterface<VideoCodec> {};

TEST_P(NetletDownloadClip, ARecordBecomesAnMp4WithEveryPictureAndAacAudio) {
  UseMedia(GetParam());
  const DownloadRecord record = Record("VXT0000001_1_1700000000");
  ASSERT_TRUE(Start(record));
  ASSERT_TRUE(WaitForState(record, kRecordFinished));

  ASSERT_FALSE(SeenOf(NET_NTF_DOWNLOAD_START_RSP).empty());
  EXPECT_EQ(SeenOf(NET_NTF_DOWNLOAD_START_RSP)[0].result.dwErrID, static_cast<uint32_t>(kNetOk));
  const auto connections = sim_.record().server().Connections();
  ASSERT_FALSE(connections.empty());
  ASSERT_EQ(connections[0].downloads.size(), 1u);
  EXPECT_EQ(connections[0].downloads[0].size, static_cast<int64_t>(kFiveGiB));
  EXPECT_EQ(connections[0].downloads[0].videoFrameIndex, -1);
  EXPECT_EQ(Listed(record).bitrate, 256) << "the start answer's bit rate, in kbit/s";

  const SidePaths paths = SidePathsOf(record);
  for (const std::string& side : {paths.video, paths.videoIndex, paths.g711, paths.g711Index, paths.aac, paths.aacIndex}) {
    EXPECT_FALSE(std::filesystem::exists(side)) << side;
  }
  const testing::Mp4Facts mp4 = testing::ReadMp4(paths.mp4);
  ASSERT_TRUE(mp4.opened);
  ASSERT_EQ(mp4.streams.size(), 2u);
  const testing::Mp4Stream* video = mp4.Video();
  const testing::Mp4Stream* audio = mp4.Audio();
  ASSERT_TRUE(video && audio);
  EXPECT_EQ(video->codec, GetParam() == VideoCodec::kH264 ? "h264" : "hevc");
  const std::vector<const MediaFrame*> pictures = Frames(false);
  ASSERT_EQ(video->packets, static_cast<int>(pictures.size()));
  ASSERT_FALSE(video->ptsMs.empty());
  EXPECT_EQ(video->ptsMs.front(), 0);
  for (size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(video->ptsMs[i], pictures[i]->timestampMs) << i;
  EXPECT_EQ(audio->codec, "aac");
  const long long audioMs = static_cast<long long>(Frames(true).size()) * 40;
  EXPECT_NEAR(audio->durationMs, audioMs, 130) << "one AAC frame of slack";
  EXPECT_NEAR(audio->durationMs, video->durationMs, 130);
  // The encoder's priming frame lies before 0 (the edit list drops it), so
  // the recorded sound starts with the first picture.
  ASSERT_GE(audio->ptsMs.size(), 2u);
  EXPECT_EQ(audio->ptsMs[0], -128);
  EXPECT_EQ(audio->ptsMs[1], 0);
}

INSTANTIATE_TEST_SUITE_P(Codecs, NetletDownloadClip, ::testing::Values(VideoCodec::kH264, VideoCodec::kH265),
                         [](const ::testing::TestParamInfo<VideoCodec>& info) {
                           return info.param == VideoCodec::kH264 ? "h264" : "h265";
                         });


TEST_F(NetletDownload, ARecordOfTheWorldDownloadsWithItsDevicesClip) {
  const DownloadRecord record = Record("VXT0000001_1_1700000000");
  ASSERT_TRUE(Start(record));
  ASSERT_TRUE(WaitForState(record, kRecordFinished));
  const testing::Mp4Facts mp4 = testing::ReadMp4(SidePathsOf(record).mp4);
  ASSERT_TRUE(mp4.Video() && mp4.Audio());
  EXPECT_GT(mp4.Video()->packets, 0);
  EXPECT_EQ(mp4.Video()->ptsMs.front(), 0);
  EXPECT_NEAR(mp4.Audio()->durationMs, mp4.Video()->durationMs, 130);
}

// A session tells how long its request, answer and media queues are, at
// most once every 2 s.
TEST_F(NetletDownload, TheSessionWritesItsQueueLengthsAtMostEveryTwoSeconds) {
  vexbase::DebugOutputCapture capture;
  clock_->AdvanceMs(60000);
  const DownloadRecord record = Record("VXT0000001_1_1700000000");
  ASSERT_TRUE(Start(record));
  ASSERT_TRUE(WaitForState(record, kRecordFinished));
  std::vector<std::string> lines;
  for (const std::string& line : capture.Lines())
    if (line.rfind("req [", 0) == 0) lines.push_back(line);
  ASSERT_EQ(lines.size(), 1u) << "the clock stood still for the whole download";
  int requests = -1, answers = -1, media = -1;
  EXPECT_EQ(std::sscanf(lines[0].c_str(), "req [%d], ack: [%d], data: [%d]", &requests, &answers, &media), 3)
      << lines[0];
  EXPECT_GE(requests + answers + media, 1) << "a line is written as a message is taken";
}

TEST_F(NetletDownload, AStartThatIsRefusedOrUnansweredFailsTheRecord) {
  struct Row {
    const char* name;
    bool silent;  // the server answers the login and nothing more
    uint32_t code;
    const char* text;
  };
  const Row rows[] = {
      {"no_media_for_the_record", false, kNetServerError, "record not found"},
      {"no_start_answer", true, kNetTimeout, "Download Req Timeout!"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cloudsim::RecordFaults faults;
    faults.silentAfterLogin = row.silent;
    sim_.record().server().SetFaults({faults});
    const DownloadRecord record = Record(row.name);
    const size_t answers = SeenOf(NET_NTF_DOWNLOAD_START_RSP).size();
    ASSERT_TRUE(Start(record));
    const size_t connection = static_cast<size_t>(&row - rows);
    ASSERT_TRUE(testing::WaitForCommand(sim_.record().server(), connection, "start_download_req"));
    // The time-out is set once the request is out: the clock goes on (a
    // few times at most) until it has run out.
    bool answered = false;
    for (int tries = 0; tries < 4 && !answered; ++tries) {
      if (row.silent) clock_->AdvanceMs(10001);
      answered = vextest::WaitUntil([&] {
        PumpSessionWindows();
        return SeenOf(NET_NTF_DOWNLOAD_START_RSP).size() > answers;
      }, 1000);
    }
    ASSERT_TRUE(answered);
    EXPECT_EQ(StateOf(record), kRecordFailed);
    const std::vector<DownloadSeen> seen = SeenOf(NET_NTF_DOWNLOAD_START_RSP);
    ASSERT_EQ(seen.size(), answers + 1);
    EXPECT_EQ(seen.back().result.dwErrID, row.code);
    EXPECT_STREQ(seen.back().result.achReserved, row.text);
    Net_Free();
  }
}

// The session takes requests before answers: the time-out's request must
// not fail a download whose start answer came before the time ran out and
// waits behind it, as when the session's thread was held all that time.
TEST_F(NetletDownload, AStartAnswerThatCameBeforeItsTimeRanOutStartsTheDownload) {
  cloudsim::RecordFaults faults;
  faults.silentAfterLogin = true;
  sim_.record().server().SetFaults({faults});
  const DownloadRecord record = Record("VXT0000001_1_1700000000");
  testing::SessionHold hold(&CollectDownload);
  Net_SetNotify(&testing::SessionHold::Notice);
  ASSERT_TRUE(Start(record));
  ASSERT_TRUE(testing::WaitForCommand(sim_.record().server(), 0, "start_download_req"));
  std::shared_ptr<CServerProc> session = CServerManager::Instance().Registry().FindServer(Server().key);
  ASSERT_TRUE(session);
  // Held once it is through the request it sent (its time-out set), while
  // the start answer comes and then the time runs out.
  ASSERT_TRUE(hold.Hold(*session));
  testing::PostAnswer(*session, NET_EVT_START_DOWNLOAD_ACK,
                      R"({"cmd":"start_download_ack","error":0,"data":{"a":"record/256000"}})");
  clock_->AdvanceMs(kDownloadStartTimeoutMs + 1);
  PumpSessionWindows();
  hold.Release();

  ASSERT_TRUE(vextest::WaitUntil([&] { return !SeenOf(NET_NTF_DOWNLOAD_START_RSP).empty(); }, testing::kEventWaitMs));
  const NetResult first = SeenOf(NET_NTF_DOWNLOAD_START_RSP).front().result;
  EXPECT_EQ(first.dwErrID, static_cast<uint32_t>(kNetOk)) << first.achReserved;
  EXPECT_EQ(StateOf(record), kRecordDownloading);
}

// The record server's end of a download the user paused meanwhile can
// still wait in the session's queue when the next record of the channel
// has become current: it ends nothing, and that record downloads whole.
// Before, the stale end "composed" the next record from side files it did
// not have yet, and the record stood failed before it had begun.
TEST_F(NetletDownload, TheEndOfAPausedDownloadDoesNotEndTheRecordStartedAfterIt) {
  UseMedia(VideoCodec::kH264);
  cloudsim::RecordFaults holding;
  holding.stallAfterPictures = 10;
  sim_.record().server().SetFaults({holding, cloudsim::RecordFaults{}});
  const DownloadRecord paused = Record("VXT0000001_1_1700000000");
  const DownloadRecord next = Record("VXT0000001_1_1700000600");
  testing::SessionHold hold(&CollectDownload);
  Net_SetNotify(&testing::SessionHold::Notice);
  ASSERT_TRUE(Start(paused));
  ASSERT_TRUE(vextest::WaitUntil([&] { return Listed(paused).lastVideoEntry.frameIndex == 9; }, testing::kEventWaitMs));
  std::shared_ptr<CServerProc> session = CServerManager::Instance().Registry().FindServer(Server().key);
  ASSERT_TRUE(session);
  // The server ends the download just as the user pauses it and starts the
  // next record: all three wait while the session is busy.
  ASSERT_TRUE(hold.Hold(*session));
  testing::PostAnswer(*session, NET_EVT_DOWNLOAD_FINISH, R"({"cmd":"download_finish_notify","error":0,"data":{}})");
  ASSERT_EQ(Net_Pause_Download_Record(paused.achRecordID, false), 0);
  ASSERT_TRUE(Start(next, true));
  hold.Release();

  ASSERT_TRUE(vextest::WaitUntil([&] {
    PumpSessionWindows();
    return StateOf(next) == kRecordFinished || StateOf(next) == kRecordComposeFailed;
  }, testing::kEventWaitMs)) << "state " << StateOf(next);
  EXPECT_EQ(StateOf(next), kRecordFinished);
  EXPECT_EQ(StateOf(paused), kRecordWaiting);
  const testing::Mp4Facts mp4 = testing::ReadMp4(SidePathsOf(next).mp4);
  ASSERT_TRUE(mp4.Video()) << "no MP4 of the record started next";
  EXPECT_EQ(mp4.Video()->packets, static_cast<int>(Frames(false).size()));
}

TEST_F(NetletDownload, AFailedCompositionKeepsTheMediaAndAComposeRequestTriesAgain) {
  DownloadRecord record{};
  ASSERT_NO_FATAL_FAILURE(DownloadCutAfterThirtyPictures(&record));
  const SidePaths paths = SidePathsOf(record);
  const std::string video = vextest::ReadFile(paths.video);
  const size_t written = IndexOf(paths.videoIndex).size();
  ASSERT_GE(written, 30u);

  // A damaged video side file: nothing FFmpeg can take for a picture.
  vextest::WriteFile(paths.video, std::string(video.size(), '\x5A'));
  ASSERT_TRUE(ComposeAndWait(record, kRecordComposeFailed));
  for (const std::string& side : {paths.video, paths.videoIndex, paths.g711, paths.g711Index}) {
    EXPECT_TRUE(std::filesystem::exists(side)) << side;
  }

  vextest::WriteFile(paths.video, video);
  ASSERT_TRUE(ComposeAndWait(record, kRecordFinished));
  const testing::Mp4Facts mp4 = testing::ReadMp4(paths.mp4);
  ASSERT_TRUE(mp4.Video() && mp4.Audio());
  EXPECT_EQ(mp4.Video()->packets, static_cast<int>(written));
  EXPECT_FALSE(std::filesystem::exists(paths.video)) << "a composed record's side files go";
}

// A composition the disk cannot hold fails and leaves no MP4 of part of the
// record (a cut file kept in the folder beside a failed row), only the
// media for another try.
TEST_F(NetletDownload, ACompositionOntoAFullDiskLeavesNoCutMp4) {
  DownloadRecord record{};
  ASSERT_NO_FATAL_FAILURE(DownloadCutAfterThirtyPictures(&record));
  const SidePaths paths = SidePathsOf(record);
  {
    vextest::FullDisk full(kFullDiskRoomBytes);
    ASSERT_TRUE(ComposeAndWait(record, kRecordComposeFailed));
  }
  EXPECT_FALSE(std::filesystem::exists(paths.mp4)) << FileBytes(paths.mp4) << " bytes of a cut MP4";
  EXPECT_TRUE(std::filesystem::exists(paths.video)) << "the media stays for another try";
}

// A record cut off in its watermark pass is composed again at the next
// start, perhaps before the account's settings have switched the watermark
// on: it waits for the watermark instead of being composed without it, and
// is composed with it once it comes.
TEST_F(NetletDownload, ARecordCutOffInItsWatermarkPassWaitsForTheWatermarkBeforeItIsComposedAgain) {
  DownloadRecord record{};
  ASSERT_NO_FATAL_FAILURE(DownloadCutAfterThirtyPictures(&record));
  const size_t written = IndexOf(SidePathsOf(record).videoIndex).size();
  CServerManager::Instance().List().SetCompose(FieldText(record.achRecordID));
  ASSERT_EQ(StateOf(record), kRecordComposing);
  ASSERT_TRUE(testing::MakePicture(userDir_.File("watermark.png"), 1920, 1080, 960, 540, "red"));

  ASSERT_EQ(Net_Start_Compose_Record(&record), 0);
  // Twenty seconds of the session's clock, a step at a time: far longer
  // than a composition of thirty pictures without the watermark.
  for (int step = 0; step < 10; ++step) {
    clock_->AdvanceMs(2000);
    PumpSessionWindows();
    vextest::WaitUntil([&] { return StateOf(record) != kRecordComposing; }, 500);
  }
  EXPECT_EQ(StateOf(record), kRecordComposing) << "composed before the watermark was switched on";
  EXPECT_FALSE(std::filesystem::exists(SidePathsOf(record).mp4));

  Net_SetUserDirPath(userDir_.path().c_str(), true);
  ASSERT_TRUE(vextest::WaitUntil([&] {
    clock_->AdvanceMs(kPluginIdleMs * 10);
    PumpSessionWindows();
    return StateOf(record) == kRecordFinished;
  }, kPassWaitMs)) << "state " << StateOf(record);
  const std::vector<DownloadSeen> progress = SeenOf(NET_NTF_DOWNLOAD_RECORD_COMPOSE);
  EXPECT_TRUE(std::any_of(progress.begin(), progress.end(),
                          [](const DownloadSeen& seen) { return seen.record.nTickBytes == 1000; }))
      << "no watermark pass ran";
  const testing::Mp4Facts mp4 = testing::ReadMp4(SidePathsOf(record).mp4);
  ASSERT_TRUE(mp4.Video());
  EXPECT_EQ(mp4.Video()->packets, static_cast<int>(written));
}

TEST_F(NetletDownload, APausedDownloadResumesWhereItsIndexesAndOffsetsStopped) {
  UseMedia(VideoCodec::kH264);
  cloudsim::RecordFaults first, second;
  first.stallAfterPictures = 20;
  second.stallAfterPictures = 15;
  sim_.record().server().SetFaults({first, second, cloudsim::RecordFaults{}});
  const DownloadRecord record = Record("VXT0000001_1_1700000000");
  const SidePaths paths = SidePathsOf(record);
  auto downloadUntilPaused = [&](int lastIndex) {
    ASSERT_TRUE(Start(record));
    ASSERT_TRUE(vextest::WaitUntil([&] { return Listed(record).lastVideoEntry.frameIndex == lastIndex; }, testing::kEventWaitMs));
    ASSERT_EQ(Net_Pause_Download_Record(record.achRecordID, false), 0);
    ASSERT_TRUE(WaitForState(record, kRecordWaiting));
  };
  downloadUntilPaused(19);
  const int64_t firstBytes = FileBytes(paths.video);
  const size_t firstAudio = IndexOf(paths.g711Index).size();
  downloadUntilPaused(34);

  const std::vector<MediaIndexEntry> video = IndexOf(paths.videoIndex);
  ASSERT_EQ(video.size(), 35u);
  EXPECT_EQ(video[20].frameIndex, 20) << "the numbering goes on";
  EXPECT_EQ(video[20].offset, static_cast<uint64_t>(firstBytes)) << "behind the bytes of the first attempt";
  for (size_t i = 1; i < video.size(); ++i) EXPECT_EQ(video[i].offset, video[i - 1].offset + video[i - 1].size) << i;
  const std::vector<MediaIndexEntry> audio = IndexOf(paths.g711Index);
  ASSERT_GT(audio.size(), firstAudio);
  EXPECT_EQ(audio[firstAudio].frameIndex, static_cast<int32_t>(firstAudio));
  EXPECT_TRUE(vextest::WaitUntil([&] {
    const auto connections = sim_.record().server().Connections();
    return connections.size() == 2 && connections[0].closed && connections[1].closed;
  }, testing::kEventWaitMs)) << "a pause ends the connection";
  for (const auto& connection : sim_.record().server().Connections()) {
    EXPECT_EQ(connection.commands.back(), "stop_download_req") << "the stop goes out before the close";
  }

  ASSERT_TRUE(Start(record));
  ASSERT_TRUE(WaitForState(record, kRecordFinished));
  const testing::Mp4Facts mp4 = testing::ReadMp4(paths.mp4);
  ASSERT_TRUE(mp4.Video() && mp4.Audio());
  EXPECT_EQ(mp4.Video()->packets, static_cast<int>(Frames(false).size()));
  EXPECT_NEAR(mp4.Audio()->durationMs, static_cast<long long>(Frames(true).size()) * 40, 130);
}

TEST_F(NetletDownload, AForcedDownloadSetsTheRunningOneWaitingAndStarts) {
  UseMedia(VideoCodec::kH264);
  cloudsim::RecordFaults holding;
  holding.stallAfterPictures = 10;
  sim_.record().server().SetFaults({holding, cloudsim::RecordFaults{}});
  const DownloadRecord running = Record("VXT0000001_1_1700000000");
  const DownloadRecord forced = Record("VXT0000001_1_1700000600");
  ASSERT_TRUE(Start(running));
  ASSERT_TRUE(vextest::WaitUntil([&] { return Listed(running).lastVideoEntry.frameIndex == 9; }, testing::kEventWaitMs));
  ASSERT_TRUE(Start(forced, false));
  ASSERT_TRUE(Start(forced, true));
  ASSERT_TRUE(WaitForState(forced, kRecordFinished));
  EXPECT_EQ(StateOf(running), kRecordWaiting);
  EXPECT_EQ(IndexOf(SidePathsOf(running).videoIndex).size(), 10u) << "the paused record keeps what it has";
  const auto connections = sim_.record().server().Connections();
  ASSERT_EQ(connections.size(), 2u) << "the unforced request changed nothing";
  EXPECT_EQ(connections[1].downloads.at(0).recordName, "VXT0000001_1_1700000600");
  const testing::Mp4Facts mp4 = testing::ReadMp4(SidePathsOf(forced).mp4);
  ASSERT_TRUE(mp4.Video());
  EXPECT_EQ(mp4.Video()->packets, static_cast<int>(Frames(false).size()));
}

// One device channel feeds one download at a time: starting a download of
// another query kind sends the channel's running one back to waiting; a
// download of another channel runs on.
TEST_F(NetletDownload, AnotherQueryKindOfTheChannelSendsItsRunningDownloadBackToWaiting) {
  UseMedia(VideoCodec::kH264);
  cloudsim::RecordFaults holding;
  holding.stallAfterPictures = 10;
  sim_.record().server().SetFaults({holding, holding, cloudsim::RecordFaults{}});
  const auto startWithKey = [&](DownloadRecord record) {
    NetServerParam server = Server();
    server.key = record.key;
    return Net_Start_Download_Record(&record, false, &server) == 0;
  };
  const DownloadRecord running = Record("VXT0000001_1_1700000000");
  DownloadRecord otherChannel = Record("VXT0000001_2_1700000000");
  otherChannel.key.dwChannel = 1;
  CopyText(otherChannel.achRecordID, "VXT0000001#7001@2&VXT0000001_2_1700000000");
  DownloadRecord otherKind = Record("VXT0000001_1_1700000600");
  otherKind.key.dwQueryKind = 1;
  ASSERT_TRUE(startWithKey(running));
  ASSERT_TRUE(vextest::WaitUntil([&] { return Listed(running).lastVideoEntry.frameIndex == 9; }, testing::kEventWaitMs));
  ASSERT_TRUE(startWithKey(otherChannel));
  ASSERT_TRUE(vextest::WaitUntil([&] { return Listed(otherChannel).lastVideoEntry.frameIndex == 9; }, testing::kEventWaitMs));

  ASSERT_TRUE(startWithKey(otherKind));
  ASSERT_TRUE(WaitForState(otherKind, kRecordFinished));
  EXPECT_EQ(StateOf(running), kRecordWaiting);
  EXPECT_EQ(StateOf(otherChannel), kRecordDownloading);
  const auto connections = sim_.record().server().Connections();
  ASSERT_EQ(connections.size(), 3u);
  EXPECT_EQ(connections[0].commands.back(), "stop_download_req") << "the running download was stopped";
  EXPECT_NE(connections[1].commands.back(), "stop_download_req");
}

// The parts of a custom download write into one set of side files, each
// part going on from the entries of the part before it; the last part
// composes them all into one MP4 file.
TEST_F(NetletDownload, TheLastPartOfACustomDownloadComposesEveryPart) {
  UseMedia(VideoCodec::kH264);
  constexpr int kParts = 3;
  // Three records of the device that follow each other, a clip long each.
  std::vector<DownloadRecord> records;
  for (int part = 1; part <= kParts; ++part) {
    DownloadRecord record = Record("part-" + std::to_string(part));
    record.s_tm += (part - 1) * kClipMs / 1000;
    record.e_tm = record.s_tm + kClipMs / 1000;
    record.nRecordKind = 1;
    record.fileIndex = static_cast<uint32_t>(part);
    record.fileCount = kParts;
    CopyText(record.achGroupName, "group-1");
    CopyText(record.achFileName, "group-1");
    CopyText(record.achShowName, "group-1.mp4");
    records.push_back(record);
  }
  const SidePaths paths = SidePathsOf(records[0]);
  for (int part = 0; part < kParts; ++part) {
    SCOPED_TRACE(part + 1);
    ASSERT_TRUE(Start(records[static_cast<size_t>(part)]));
    ASSERT_TRUE(WaitForState(records[static_cast<size_t>(part)], kRecordFinished));
    if (part + 1 < kParts) {
      EXPECT_FALSE(std::filesystem::exists(paths.mp4)) << "an earlier part composes nothing";
      EXPECT_EQ(IndexOf(paths.videoIndex).size(), (part + 1) * Frames(false).size());
    }
  }
  const testing::Mp4Facts mp4 = testing::ReadMp4(paths.mp4);
  ASSERT_TRUE(mp4.Video() && mp4.Audio());
  ASSERT_EQ(mp4.Video()->packets, static_cast<int>(kParts * Frames(false).size()));
  for (size_t i = 1; i < mp4.Video()->ptsMs.size(); ++i) {
    EXPECT_EQ(mp4.Video()->ptsMs[i] - mp4.Video()->ptsMs[i - 1], 40) << i;
  }
  EXPECT_NEAR(mp4.Audio()->durationMs, kParts * static_cast<long long>(Frames(true).size()) * 40, 130);
}

// A record server that sends more than the size it announced: the record
// stays at its whole size, and the second's progress tells the bytes that
// came in it, not a figure made up once the announced size was passed.
TEST_F(NetletDownload, ARecordLargerThanAnnouncedReportsTheBytesThatCame) {
  UseMedia(VideoCodec::kH264);
  cloudsim::RecordFaults holding;
  holding.stallAfterPictures = 20;
  sim_.record().server().SetFaults({holding});
  DownloadRecord record = Record("VXT0000001_1_1700000000");
  record.dwFileSize = 1024;  // less than the first key picture
  ASSERT_TRUE(Start(record));
  ASSERT_TRUE(vextest::WaitUntil([&] { return Listed(record).lastVideoEntry.frameIndex == 19; }, testing::kEventWaitMs));
  const SidePaths paths = SidePathsOf(record);
  const int64_t pictureBytes = FileBytes(paths.video);
  ASSERT_GT(pictureBytes, 1100) << "twenty pictures outweigh any made-up figure";

  ASSERT_TRUE(vextest::WaitUntil([&] {
    clock_->AdvanceMs(1000);
    PumpSessionWindows();
    return !SeenOf(NET_NTF_DOWNLOAD_PROGRESS).empty();
  }, testing::kEventWaitMs)) << "no progress told";
  const DownloadRecord told = SeenOf(NET_NTF_DOWNLOAD_PROGRESS).front().record;
  EXPECT_EQ(told.dwDownSize, record.dwFileSize) << "the record counts as whole";
  // The first second's figure holds every picture received, and the audio
  // that came with them, never more than the files took.
  EXPECT_GE(static_cast<int64_t>(told.nTickBytes), pictureBytes);
  EXPECT_LE(static_cast<int64_t>(told.nTickBytes), FileBytes(paths.video) + FileBytes(paths.g711));
}

// The folder a task saves into, removed by the user since the task was
// made, is made again when its download starts: the record is downloaded
// and composed there instead of failing to open its side files.
TEST_F(NetletDownload, ARemovedSaveFolderIsMadeAgainForTheDownload) {
  UseMedia(VideoCodec::kH264);
  DownloadRecord record = Record("VXT0000001_1_1700000000");
  const std::string folder = saveDir_.path() + "removed/day/";
  CopyText(record.achSavePath, folder);
  ASSERT_FALSE(std::filesystem::exists(folder));
  ASSERT_TRUE(Start(record));
  ASSERT_TRUE(vextest::WaitUntil([&] {
    PumpSessionWindows();
    return StateOf(record) == kRecordFinished || StateOf(record) == kRecordFailed;
  }, testing::kEventWaitMs));
  ASSERT_EQ(StateOf(record), kRecordFinished) << SeenOf(NET_NTF_DOWNLOAD_START_RSP).back().result.achReserved;
  const testing::Mp4Facts mp4 = testing::ReadMp4(SidePathsOf(record).mp4);
  ASSERT_TRUE(mp4.Video()) << "no MP4 in the folder made again";
  EXPECT_EQ(mp4.Video()->packets, static_cast<int>(Frames(false).size()));
}

TEST_F(NetletDownload, TheDustbinStopsTheRunningDownloadAndDeletesItsSideFiles) {
  UseMedia(VideoCodec::kH264);
  cloudsim::RecordFaults holding;
  holding.stallAfterPictures = 10;
  sim_.record().server().SetFaults({holding});
  const DownloadRecord record = Record("VXT0000001_1_1700000000");
  ASSERT_TRUE(Start(record));
  ASSERT_TRUE(vextest::WaitUntil([&] { return Listed(record).lastVideoEntry.frameIndex == 9; }, testing::kEventWaitMs));
  ASSERT_EQ(Net_Dustbin_Download_Record(record.achRecordID), 0);
  ASSERT_TRUE(WaitForState(record, kRecordDustbin));
  EXPECT_TRUE(NoticedOnce(NET_NTF_DUSTBIN_DOWNLOAD_RECORD));
  const SidePaths paths = SidePathsOf(record);
  for (const std::string& side : {paths.video, paths.videoIndex, paths.g711, paths.g711Index}) {
    EXPECT_FALSE(std::filesystem::exists(side)) << side;
  }
  EXPECT_TRUE(vextest::WaitUntil([&] { return sim_.record().server().Connections().at(0).closed; }, testing::kEventWaitMs));
}

// A composition holds its session's queue for the whole watermark pass. A
// waiting record of the same server deleted meanwhile goes to the dustbin
// at once, with its notice, while the pass goes on; the download asked for
// it behind the pass is not started once the pass ends.
TEST_F(NetletDownload, AWaitingRecordDeletedWhileTheWatermarkIsComposedGoesToTheDustbinAtOnce) {
  ASSERT_TRUE(testing::MakePicture(userDir_.File("watermark.png"), 1920, 1080, 960, 540, "red"));
  Net_SetUserDirPath(userDir_.path().c_str(), true);
  UseMedia(VideoCodec::kH264, kLongClipMs);
  const DownloadRecord composed = Record("VXT0000001_1_1700000000");
  const DownloadRecord waiting = Record("VXT0000001_1_1700000100");
  ASSERT_TRUE(Start(composed));
  ASSERT_TRUE(WaitThroughThePass(composed, kRecordComposing));
  ASSERT_TRUE(Start(waiting));
  ASSERT_EQ(StateOf(waiting), kRecordWaiting);

  ASSERT_EQ(Net_Dustbin_Download_Record(waiting.achRecordID), 0);
  EXPECT_EQ(StateOf(waiting), kRecordDustbin) << "the delete waits for the pass";
  EXPECT_EQ(StateOf(composed), kRecordComposing) << "the pass was cut short";
  EXPECT_TRUE(NoticedOnce(NET_NTF_DUSTBIN_DOWNLOAD_RECORD));

  ASSERT_TRUE(WaitThroughThePass(composed, kRecordFinished));
  EXPECT_TRUE(std::filesystem::exists(SidePathsOf(composed).mp4));
  // A record asked for after the pass is handled after the request queued
  // behind it: once it is finished, that request has been dealt with.
  Net_SetUserDirPath(userDir_.path().c_str(), false);
  const DownloadRecord later = Record("VXT0000001_1_1700000200");
  ASSERT_TRUE(Start(later));
  ASSERT_TRUE(WaitThroughThePass(later, kRecordFinished));
  EXPECT_EQ(StateOf(waiting), kRecordDustbin);
  size_t asked = 0;
  for (const auto& connection : sim_.record().server().Connections()) asked += connection.downloads.size();
  EXPECT_EQ(asked, 2u) << "the deleted record was downloaded after the pass";
}

struct FaultCase {
  const char* name;
  bool gone;  // the server goes away instead of giving up on the record
};

class NetletDownloadFault : public NetletDownload, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(NetletDownloadFault, APictureCutOffFailsTheDownloadAndItResumesBehindTheWrittenFrames) {
  UseMedia(VideoCodec::kH264);
  cloudsim::RecordFaults cut;
  (GetParam().gone ? cut.goneMidPictureAfter : cut.failMidPictureAfter) = 20;
  sim_.record().server().SetFaults({cut, cloudsim::RecordFaults{}});
  const DownloadRecord record = Record("VXT0000001_1_1700000000");
  ASSERT_TRUE(Start(record));
  ASSERT_TRUE(WaitForState(record, kRecordFailed));
  EXPECT_TRUE(NoticedOnce(NET_NTF_REDOWNLOAD_RECORD)) << "the client is asked to download it again";
  if (GetParam().gone) {
    EXPECT_TRUE(vextest::WaitUntil([&] { return SeenOf(NET_NTF_KEEPALIVE_FAILED).size() == 1; }, testing::kEventWaitMs));
  } else {
    EXPECT_TRUE(SeenOf(NET_NTF_KEEPALIVE_FAILED).empty());
  }

  // Every whole frame is in the side files, with entries that say exactly
  // where; the picture that was cut off is not.
  const SidePaths paths = SidePathsOf(record);
  const std::vector<MediaIndexEntry> video = IndexOf(paths.videoIndex);
  const std::vector<MediaIndexEntry> audio = IndexOf(paths.g711Index);
  const std::vector<const MediaFrame*> pictures = Frames(false);
  const std::vector<const MediaFrame*> blocks = Frames(true);
  ASSERT_GE(video.size(), 20u);
  ASSERT_LT(video.size(), pictures.size());
  uint64_t offset = 0;
  for (size_t i = 0; i < video.size(); ++i) {
    EXPECT_EQ(video[i].kind, 1u);
    EXPECT_EQ(video[i].frameIndex, static_cast<int32_t>(i));
    EXPECT_EQ(video[i].offset, offset) << i;
    // The server's timestamps are the device's clock: milliseconds since 1970.
    EXPECT_EQ(video[i].timestamp, static_cast<uint32_t>(static_cast<uint64_t>(record.s_tm) * 1000 +
                                                        pictures[i]->timestampMs))
        << i;
    EXPECT_EQ(video[i].keyFrame, pictures[i]->key ? 1 : 0) << i;
    offset += video[i].size;
  }
  EXPECT_EQ(FileBytes(paths.video), static_cast<int64_t>(offset));
  const std::string g711 = vextest::ReadFile(paths.g711);
  ASSERT_FALSE(audio.empty());
  for (size_t i = 0; i < audio.size(); ++i) {
    EXPECT_EQ(audio[i].kind, 0u);
    EXPECT_EQ(audio[i].frameIndex, static_cast<int32_t>(i));
    EXPECT_EQ(audio[i].offset, i * cloudsim::stream::kAudioBlockBytes);
    EXPECT_TRUE(g711.substr(audio[i].offset, audio[i].size) ==
                std::string(blocks[i]->bytes.begin(), blocks[i]->bytes.end()))
        << "audio block " << i;
  }
  const DownloadRecord failed = Listed(record);
  EXPECT_EQ(failed.lastVideoEntry.frameIndex, video.back().frameIndex);
  EXPECT_EQ(failed.lastVideoEntry.offset, video.back().offset);
  EXPECT_EQ(failed.lastAudioEntry.frameIndex, audio.back().frameIndex);

  ASSERT_TRUE(Start(record));
  ASSERT_TRUE(WaitForState(record, kRecordFinished));
  const auto connections = sim_.record().server().Connections();
  ASSERT_EQ(connections.size(), 2u);
  ASSERT_EQ(connections[1].downloads.size(), 1u);
  EXPECT_EQ(connections[1].downloads[0].videoFrameIndex, video.back().frameIndex);
  EXPECT_EQ(connections[1].downloads[0].audioFrameIndex, audio.back().frameIndex);
  const testing::Mp4Facts mp4 = testing::ReadMp4(paths.mp4);
  ASSERT_TRUE(mp4.Video() && mp4.Audio());
  ASSERT_EQ(mp4.Video()->packets, static_cast<int>(pictures.size())) << "no picture lost nor written twice";
  for (size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(mp4.Video()->ptsMs[i], pictures[i]->timestampMs) << i;
  EXPECT_NEAR(mp4.Audio()->durationMs, static_cast<long long>(blocks.size()) * 40, 130) << "no audio twice";
}

INSTANTIATE_TEST_SUITE_P(Faults, NetletDownloadFault,
                         ::testing::Values(FaultCase{"server_gives_up", false}, FaultCase{"server_gone", true}),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

}  // namespace
}  // namespace netlet
