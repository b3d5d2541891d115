// Record media end to end on one connection: ffmpeg makes H.264 and H.265
// clips with G.711 audio at test time, the simulator's record server sends
// them as interleaved RTP (fragmenting the large pictures), and netlet's
// transport hands on whole frames that equal the clip's pictures unit for
// unit and decode with libavcodec; packets whose header extension runs past
// their end change nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <cloudsim/record_server.h>
#include <cloudsim/stream/stream_media.h>
#include <vexor/testsupport/temp_dir.h>

#include "media_check.h"
#include "server/session.h"
#include "socket_driver.h"

namespace netlet {
namespace {

using cloudsim::stream::MediaFrame;
using cloudsim::stream::StreamMedia;
using cloudsim::stream::VideoCodec;

constexpr char kToken[] = "token-of-13800000001";
constexpr size_t kLargestUnitSent = 1400;  // the server fragments longer units

// The NAL units of an Annex-B frame, without start codes.
std::vector<std::string> Units(const std::string& frame) {
  std::vector<std::string> units;
  size_t begin = std::string::npos;
  for (size_t i = 0; i + 3 <= frame.size(); ++i) {
    if (frame[i] != 0 || frame[i + 1] != 0 || frame[i + 2] != 1) continue;
    if (begin != std::string::npos) {
      size_t end = i;
      while (end > begin && frame[end - 1] == 0) --end;
      units.push_back(frame.substr(begin, end - begin));
    }
    begin = i + 3;
  }
  if (begin != std::string::npos) units.push_back(frame.substr(begin));
  return units;
}

bool HevcSei(const std::string& unit) {
  const int type = (static_cast<uint8_t>(unit[0]) >> 1) & 0x3F;
  return type == 39 || type == 40;
}

// What netlet hands on for a clip's picture: its units, less H.265 SEI.
std::vector<std::string> ExpectedUnits(const MediaFrame& picture, bool hevc) {
  std::vector<std::string> units;
  for (std::string& unit : Units(std::string(picture.bytes.begin(), picture.bytes.end()))) {
    if (!hevc || !HevcSei(unit)) units.push_back(std::move(unit));
  }
  return units;
}

// The record asked for starts at this second; the server's timestamps are
// the device's clock, milliseconds since 1970 modulo 2^32.
constexpr int64_t kRecordStart = 1700000000;
uint32_t DeviceClock(uint32_t clipMs) { return static_cast<uint32_t>(static_cast<uint64_t>(kRecordStart) * 1000 + clipMs); }

struct Case {
  const char* name;
  VideoCodec codec;
  bool shortExtensions;
};

class NetletRtpDownload : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    cloudsim::stream::MediaRecipe recipe;
    recipe.codec = GetParam().codec;
    recipe.width = 320;
    recipe.height = 240;
    recipe.bitrateKbps = 600;  // camera-like pictures, the key ones past one packet
    recipe.durationMs = 1000;
    media_ = std::make_shared<StreamMedia>(cloudsim::stream::MakeMedia(recipe, folder_.path()));
    ASSERT_FALSE(media_->empty()) << "ffmpeg made no clip";
    server_.SetMediaSource([this](const cloudsim::RecordDownloadAsk&) { return media_; });
    cloudsim::RecordFaults faults;
    faults.shortExtensions = GetParam().shortExtensions;
    server_.SetFaults({faults});
    ASSERT_TRUE(server_.Start());
  }

  // Logs in and downloads the whole record; false when it did not finish.
  bool Download() {
    if (!driver_.ConnectLoopback(server_.Port())) return false;
    const std::string login = BuildLoginFrame({1, "client_login_download_req", kToken});
    if (!driver_.socket().Send(kTagLogin, login.data(), login.size()) ||
        !driver_.PollUntil([&] { return !driver_.Events(2217).empty(); })) {
      return false;
    }
    const std::string start = BuildRequest(
        2, "start_download_req",
        R"({"sn":"SN-1","device_id":11,"channel":1,"record_name":"r1","size":1000,"audio_frame_index":-1,)"
        R"("video_frame_index":-1,"s_tm":1700000000,"e_tm":1700000001,"transport_protocol": "tcp",)"
        R"("start_rtp_video_timestamp":0,"start_rtp_audio_timestamp":0,"start_i_timestamp":0})");
    return driver_.socket().Send(2191, start.data(), start.size()) &&
           driver_.PollUntil([&] { return !driver_.Events(2227).empty(); });
  }

  std::vector<const MediaFrame*> Frames(bool audio) const {
    std::vector<const MediaFrame*> out;
    for (const MediaFrame& frame : media_->frames) {
      if (frame.audio == audio) out.push_back(&frame);
    }
    return out;
  }

  vextest::TempDir folder_;
  std::shared_ptr<StreamMedia> media_;
  cloudsim::RecordServer server_{[](const std::string& token) { return token == kToken; }};
  testing::SocketDriver driver_;
};

TEST_P(NetletRtpDownload, FramesArriveWholeAndDecode) {
  const bool hevc = GetParam().codec == VideoCodec::kH265;
  const std::vector<const MediaFrame*> pictures = Frames(false);
  const std::vector<const MediaFrame*> blocks = Frames(true);
  bool fragmented = false;
  for (const MediaFrame* picture : pictures) {
    for (const std::string& unit : ExpectedUnits(*picture, hevc)) fragmented |= unit.size() > kLargestUnitSent;
  }
  ASSERT_TRUE(fragmented) << "the clip has no unit that travels in fragments";
  ASSERT_TRUE(Download());

  const std::vector<testing::SeenEvent> video = driver_.Events(hevc ? 2230 : 2229);
  ASSERT_EQ(video.size(), pictures.size());
  std::vector<std::string> frames;
  for (size_t i = 0; i < video.size(); ++i) {
    EXPECT_EQ(video[i].event.kind, kSocketMedia);
    EXPECT_EQ(video[i].event.timestamp, DeviceClock(pictures[i]->timestampMs)) << i;
    EXPECT_EQ(Units(video[i].data), ExpectedUnits(*pictures[i], hevc)) << "picture " << i;
    if (pictures[i]->key) {
      EXPECT_EQ(video[i].event.extension[0], DeviceClock(pictures[i]->timestampMs)) << "last key picture";
    }
    frames.push_back(video[i].data);
  }
  const testing::DecodeResult decoded = testing::DecodeFrames(hevc, frames);
  EXPECT_FALSE(decoded.failed);
  EXPECT_EQ(decoded.pictures, static_cast<int>(pictures.size()));
  EXPECT_EQ(decoded.width, 320);
  EXPECT_EQ(decoded.height, 240);

  const std::vector<testing::SeenEvent> audio = driver_.Events(2231);
  ASSERT_EQ(audio.size(), blocks.size());
  for (size_t i = 0; i < audio.size(); ++i) {
    EXPECT_TRUE(audio[i].data == std::string(blocks[i]->bytes.begin(), blocks[i]->bytes.end())) << i;
    EXPECT_EQ(audio[i].event.timestamp, DeviceClock(blocks[i]->timestampMs));
  }
  size_t keys = 0;
  for (const MediaFrame* picture : pictures) keys += picture->key ? 1 : 0;
  EXPECT_EQ(driver_.Events(2228).size(), keys) << "one I-frame information packet before each key picture";
  EXPECT_FALSE(driver_.Saw(kSocketLost));
}

INSTANTIATE_TEST_SUITE_P(Clips, NetletRtpDownload,
                         ::testing::Values(Case{"h264", VideoCodec::kH264, false},
                                           Case{"h265", VideoCodec::kH265, false},
                                           Case{"h264_short_extensions", VideoCodec::kH264, true},
                                           Case{"h265_short_extensions", VideoCodec::kH265, true}),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace netlet
