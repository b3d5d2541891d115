// A cloud recording played end to end: the playlist address the client
// reports is opened by a real player, whose segments come from a loopback
// media server holding clips made by ffmpeg at test time.
#include <cstdio>
#include <cstdlib>

#include "apigate/device_records.h"
#include "cloudsim/media_server.h"
#include "stores/store_fixture.h"

namespace {

// Signs in against a local simulator, asks for the cloud recording of two consecutive slots, and
// lets ffprobe open the address that comes back. The fixture makes two short clips, serves them
// from a media server and starts the simulator with that server's URL for its recorded segments.
// The media server's request log then shows which segments a player really fetched, both for a
// signed address and for one with a bad signature.
constexpr int kSlotSeconds = 20;
constexpr char kDevice[] = "CAM-0001";

// One second of 64x64 video as an MPEG transport stream, starting at
// `offsetSeconds` so the clips follow each other.
bool MakeClip(const std::string& path, int offsetSeconds) {
  const std::string command =
      "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=64x64:rate=10 -t 1 "
      "-c:v libx264 -g 5 -bf 0 -pix_fmt yuv420p -output_ts_offset " +
      std::to_string(offsetSeconds) + " -f mpegts '" + path + "'";
  // True only when the shell reports exit status 0, so a missing ffmpeg fails here just like a
  // failed encode.
  return std::system(command.c_str()) == 0;
}

class ApigatePresetRecording : public StoreFixture {
 protected:
  void SetUp() override {
    // The base SetUp is not called, because the simulator needs the media server's URL in its
    // options and the port is read only after Start().
    start_ = cloudsim::testing::RecentCloudSlot();
    for (int i = 0; i < 2; ++i) {
      // Clips are named by slot start, not by their own timestamps: with start_ at 1000 the names
      // end in _1000.ts and _1020.ts, while the video inside starts at 0 and 1 seconds.
      const std::string name = std::string(kDevice) + "_" + std::to_string(start_ + i * kSlotSeconds) + ".ts";
      ASSERT_TRUE(MakeClip(media_folder_.File(name), i)) << "ffmpeg could not make " << name;
    }
    media_ = std::make_unique<cloudsim::MediaServer>(media_folder_.path());
    ASSERT_TRUE(media_->Start());
    cloudsim::Options options = cloudsim::testing::PlainSmallWorld();
    options.recordedSegmentsUrl = "http://127.0.0.1:" + std::to_string(media_->Port());
    std::string error;
    sim_ = cloudsim::testing::StartSmallWorld<cloudsim::Simulator>(options, &error);
    ASSERT_TRUE(sim_) << error;
    manager_ = CMainManager::GetInstance();
    ASSERT_NE(manager_, nullptr);
    Sdk_SetNotify(&RecordingHost::Callback);
    SignIn(kOwner);
  }

  void TearDown() override {
    StoreFixture::TearDown();
    media_->Stop();
  }

  // The first recorded slot, inside the simulator's cloud recording.
  int64_t start_ = 0;
  vextest::TempDir media_folder_;
  std::unique_ptr<cloudsim::MediaServer> media_;
};

TEST_F(ApigatePresetRecording, ThePlaylistAddressPlaysItsRecordedSegments) {
  SdkCloudStorageParam param;
  param.nTag = 3;
  std::strcpy(param.achDeviceId, kDevice);
  param.nChannelId = 1;
  param.strStartTime = std::to_string(start_);
  // The range spans 40 seconds, exactly the two slots that have clips.
  param.strEndTime = std::to_string(start_ + 2 * kSlotSeconds);
  ASSERT_EQ(Sdk_Get_CloudStorage(&param), 0);
  const auto notices = WaitNotices(1);
  ASSERT_EQ(notices[0].msgId, SDKMSG_GET_CLOUD_STORAGE);
  ASSERT_EQ(notices[0].Result().nCode, 0);
  const std::string playlist(reinterpret_cast<const char*>(notices[0].extra.data()));

  const std::string streams = ProbeStreams(playlist);
  EXPECT_NE(streams.find("video"), std::string::npos) << "ffprobe read: " << streams;
  // The whole request log is compared in order, so a repeated, extra or swapped fetch fails as
  // well as a missing one.
  const std::vector<std::string> segments{"GET " + std::string(kDevice) + "_" + std::to_string(start_) + ".ts",
                                          "GET " + std::string(kDevice) + "_" +
                                              std::to_string(start_ + kSlotSeconds) + ".ts"};
  EXPECT_EQ(media_->Requests(), segments) << "the player read both recorded segments from the media server";
}

TEST_F(ApigatePresetRecording, AnUnsignedPlaylistRequestIsRefused) {
  const std::string url = sim_->BaseUrl(2) + "/video/playlist.m3u8?device_id=" + kDevice +
                          "&channel_id=1&start_time=" + std::to_string(start_) +
                          "&end_time=" + std::to_string(start_ + kSlotSeconds) + "&sign=x";
  EXPECT_EQ(ProbeStreams(url), "");
  EXPECT_TRUE(media_->Requests().empty()) << "no segment is handed out without a sound token";
}

}  // namespace
