// The simulator program as the client meets it, end to end and in a process
// of its own: sign in through apigate, take the play token of every channel
// of the world, open each through libQZNetwork (entry list, entry server,
// stream server) and decode its pictures with libavcodec; a channel that is
// offline gets its refusal; a record-list query answers the world's recorded
// periods; a live login at the sub stream's rate gets the camera's smaller
// sub stream. The serials world names its devices with '+', '/', '=' and
// CJK characters, two of them longer than an identifier holds.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cloudsim/device_naming.h"
#include "cloudsim/world.h"
#include "picture_decoder.h"
#include "service_client.h"
#include "sim_start.h"
#include "stream_client.h"
#include "vexor/testsupport/temp_dir.h"

namespace cloudsim::e2e {
namespace {

constexpr int kDeviceOffline = 131;  // the client's play state for a login refused as offline
constexpr size_t kPictures = 10;
constexpr int kWaitMs = 30000;

struct WorldCase {
  const char* world;
  const char* account;
  const char* password;
};

void PrintTo(const WorldCase& world, std::ostream* out) { *out << world.world; }

class CloudsimChainE2E : public ::testing::TestWithParam<WorldCase> {
 protected:
  void SetUp() override {
    std::string error;
    const std::string file = testing::WorldFile(GetParam().world);
    ASSERT_TRUE(LoadWorldFile(file, &world_, &error)) << error;
    ASSERT_TRUE(program_.Launch(file, {}, &error)) << error;
    setenv("VEXOR_SERVICE_INI", program_.ClientSettingsFile().c_str(), 1);
    service_ = std::make_unique<ServiceClient>();
    ASSERT_EQ(service_->SignIn(GetParam().account, GetParam().password), 0);
    stream_ = std::make_unique<StreamClient>(folder_.path());
    ASSERT_TRUE(stream_->Started());
    ASSERT_TRUE(stream_->WaitReady()) << "the entry list named in the client settings file";
  }
  void TearDown() override {
    stream_.reset();
    service_.reset();
    unsetenv("VEXOR_SERVICE_INI");
  }

  // The channel's camera, opened with the play token apigate got for it.
  IQZRemoteCamera* OpenLive(const Device& device, const Channel& channel, std::string* id) {
    const PlayToken token = service_->TokenOf(device, channel.channelId);
    EXPECT_EQ(token.code, 0) << device.serial;
    EXPECT_EQ(token.liveDeviceId, StreamDeviceId(device)) << "the token names the device as the stream road does";
    *id = token.liveDeviceId;
    IQZRemoteCamera* camera = stream_->Open(token.liveDeviceId, static_cast<uint8_t>(channel.channelId),
                                            token.liveToken);
    EXPECT_NE(camera, nullptr) << device.serial;
    if (camera) {
      EXPECT_TRUE(camera->playLive());
    }
    return camera;
  }

  vextest::TempDir folder_;
  World world_;
  testing::ProgramProcess program_;
  std::unique_ptr<ServiceClient> service_;
  std::unique_ptr<StreamClient> stream_;
};

TEST_P(CloudsimChainE2E, EveryOnlineChannelStreamsDecodablePicturesAndAnOfflineOneIsRefused) {
  size_t online = 0;
  size_t offline = 0;
  for (const Device& device : world_.devices) {
    for (const Channel& channel : device.channels) {
      const std::string where = device.serial + " channel " + std::to_string(channel.channelId);
      std::string id;
      IQZRemoteCamera* camera = OpenLive(device, channel, &id);
      ASSERT_NE(camera, nullptr) << where;
      const uint8_t number = static_cast<uint8_t>(channel.channelId);
      if (device.online == 0 || channel.status != 1) {
        ++offline;
        EXPECT_TRUE(stream_->WaitPlayState(id, number, kDeviceOffline, kWaitMs)) << where;
        continue;
      }
      ++online;
      bool hevc = false;
      const std::vector<Picture> pictures = stream_->DrawPictures(camera, kPictures, kWaitMs, &hevc);
      ASSERT_EQ(pictures.size(), kPictures) << where;
      EXPECT_TRUE(pictures.front().key) << where;
      EXPECT_EQ(hevc, device.media.codec == "h265") << where;
      PictureDecoder decoder(hevc);
      ASSERT_TRUE(decoder.Ready());
      for (size_t i = 0; i < pictures.size(); ++i) {
        ASSERT_TRUE(decoder.Decode(pictures[i].bytes)) << where << " picture " << i;
        if (i > 0) {
          EXPECT_GT(pictures[i].timestamp, pictures[i - 1].timestamp) << where;
        }
      }
      EXPECT_GE(decoder.Pictures(), 1) << where;
      EXPECT_EQ(decoder.Width(), device.media.width) << where;
      EXPECT_EQ(decoder.Height(), device.media.height) << where;
      camera->stopPlay();
    }
  }
  EXPECT_GT(online, 0u);
  if (std::string(GetParam().world) == "small") {
    EXPECT_EQ(offline, 2u) << "the offline device and the off channel";
  }
}

INSTANTIATE_TEST_SUITE_P(Worlds, CloudsimChainE2E,
                         ::testing::Values(WorldCase{"small", "13800000001", "small-pass-1"},
                                           WorldCase{"serials", "13800000601", "serial-pass-1"}),
                         [](const ::testing::TestParamInfo<WorldCase>& info) { return std::string(info.param.world); });

class CloudsimRecordsE2E : public CloudsimChainE2E {};

TEST_P(CloudsimRecordsE2E, ARecordListQueryAnswersTheWorldsRecordedPeriods) {
  size_t asked = 0;
  for (const Device& device : world_.devices) {
    if (device.records.empty()) continue;
    const Channel& channel = device.channels.front();
    const PlayToken token = service_->TokenOf(device, channel.channelId);
    ASSERT_EQ(token.code, 0);
    const uint8_t number = static_cast<uint8_t>(channel.channelId);
    IQZRemoteCamera* camera = stream_->Open(token.playbackDeviceId, number, token.playbackToken);
    ASSERT_NE(camera, nullptr);
    std::vector<std::pair<int32_t, int32_t>> periods;
    const uint32_t from = static_cast<uint32_t>(device.records.front().start - 3600);
    const uint32_t to = static_cast<uint32_t>(device.records.back().end + 3600);
    ASSERT_TRUE(stream_->RecordPeriods(camera, token.playbackDeviceId, number, from, to, &periods, kWaitMs))
        << device.serial;
    std::vector<std::pair<int32_t, int32_t>> expected;
    for (const RecordPeriod& period : device.records) {
      expected.emplace_back(static_cast<int32_t>(period.start), static_cast<int32_t>(period.end));
    }
    EXPECT_EQ(periods, expected) << device.serial;
    ++asked;
  }
  EXPECT_EQ(asked, 2u) << "the small world's two recording devices";
}

INSTANTIATE_TEST_SUITE_P(Worlds, CloudsimRecordsE2E,
                         ::testing::Values(WorldCase{"small", "13800000001", "small-pass-1"}),
                         [](const ::testing::TestParamInfo<WorldCase>& info) { return std::string(info.param.world); });

class CloudsimSubStreamE2E : public CloudsimChainE2E {};

// The rate 700 (the "smooth" stream) rides as the link word to the stream
// server, which sends the camera's sub stream: 360 lines at the main
// stream's aspect; any other rate keeps the main stream.
TEST_P(CloudsimSubStreamE2E, ALiveLoginAtRateSevenHundredGetsTheCamerasSubStream) {
  const Device* fullHd = nullptr;
  for (const Device& device : world_.devices) {
    if (!fullHd && device.online != 0 && device.media.codec == "h264" && device.media.height == 1080 &&
        device.channels.front().status == 1) {
      fullHd = &device;
    }
  }
  ASSERT_NE(fullHd, nullptr) << "the demonstration world has online 1080p H.264 cameras";
  const Channel& channel = fullHd->channels.front();
  struct Case {
    uint16_t linkWord;
    int width, height;
  };
  for (const Case& c : {Case{700, 640, 360}, Case{1000, 1920, 1080}}) {
    const PlayToken token = service_->TokenOf(*fullHd, channel.channelId);
    ASSERT_EQ(token.code, 0);
    IQZRemoteCamera* camera =
        stream_->Open(token.liveDeviceId, static_cast<uint8_t>(channel.channelId), token.liveToken, c.linkWord);
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(camera->playLive());
    bool hevc = true;
    const std::vector<Picture> pictures = stream_->DrawPictures(camera, kPictures, kWaitMs, &hevc);
    ASSERT_EQ(pictures.size(), kPictures) << "link word " << c.linkWord;
    ASSERT_FALSE(hevc);
    PictureDecoder decoder(false);
    for (const Picture& picture : pictures) ASSERT_TRUE(decoder.Decode(picture.bytes)) << "link word " << c.linkWord;
    EXPECT_EQ(decoder.Width(), c.width) << "link word " << c.linkWord;
    EXPECT_EQ(decoder.Height(), c.height) << "link word " << c.linkWord;
    camera->stopPlay();
  }
}

INSTANTIATE_TEST_SUITE_P(Worlds, CloudsimSubStreamE2E,
                         ::testing::Values(WorldCase{"demo", "demo", "demo-Vexor-2026"}),
                         [](const ::testing::TestParamInfo<WorldCase>& info) { return std::string(info.param.world); });

}  // namespace
}  // namespace cloudsim::e2e
