// A record download covers the span its client asks for: the device's
// clip played over and over from the record's start, from the time the
// client cuts the record at, or from the last key picture a resuming
// client holds, to the span's end, at the clip's rate and with the
// device's clock as timestamps (milliseconds since 1970, modulo 2^32).
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <vexor/testsupport/loopback_socket.h>
#include <vexor/testsupport/temp_dir.h>

#include "cloudsim/record_server.h"
#include "cloudsim/stream/stream_media.h"
#include "curl_client.h"
#include "loopback_ports.h"
#include "sim_start.h"

namespace cloudsim {
namespace {

constexpr char kSpanToken[] = "span-token";
constexpr int64_t kRecordStart = 1700000000;
constexpr uint8_t kVideoPayload = 96;
constexpr uint8_t kAudioPayload = 8;

// What a download sent: the RTP timestamp of every picture and every
// audio block, in order.
struct SentMedia {
  std::vector<uint32_t> pictures;
  std::vector<uint32_t> audio;
  bool finished = false;
};

uint32_t Read32(const std::string& bytes, size_t at) {
  return (uint32_t{static_cast<uint8_t>(bytes[at])} << 24) | (uint32_t{static_cast<uint8_t>(bytes[at + 1])} << 16) |
         (uint32_t{static_cast<uint8_t>(bytes[at + 2])} << 8) | static_cast<uint8_t>(bytes[at + 3]);
}

// Splits what the server sent into its text frames and '$'-framed RTP
// packets; a picture is counted at its packet with the marker bit.
SentMedia ReadSent(const std::string& received) {
  SentMedia sent;
  size_t at = 0;
  while (at < received.size()) {
    if (received[at] == '$') {
      if (at + 4 > received.size()) break;
      const size_t length = (size_t{static_cast<uint8_t>(received[at + 2])} << 8) | static_cast<uint8_t>(received[at + 3]);
      if (at + 4 + length > received.size() || length < 12) break;
      const std::string packet = received.substr(at + 4, length);
      const uint8_t type = static_cast<uint8_t>(packet[1]) & 0x7F;
      const bool marker = (static_cast<uint8_t>(packet[1]) & 0x80) != 0;
      const uint32_t timestamp = Read32(packet, 4);
      if (type == kVideoPayload && marker) sent.pictures.push_back(timestamp);
      if (type == kAudioPayload) sent.audio.push_back(timestamp);
      at += 4 + length;
      continue;
    }
    const size_t end = received.find("\r\n\r\n", at);
    if (end == std::string::npos) break;
    if (received.substr(at, end - at).find("download_finish_notify") != std::string::npos) sent.finished = true;
    at = end + 4;
  }
  return sent;
}

// Logs in to the server, asks for a download with `data` and reads until
// the finish notice (or 30 s without a byte).
std::string Download(int port, const std::string& data) {
  const int fd = vextest::ConnectLoopback(port);
  if (fd < 0) return "";
  const std::string asks =
      std::string("{\"cmd\":\"client_login_download_req\",\"data\":{\"token\":\"") + kSpanToken +
      "\"},\"serial\":\"1\"}\r\n\r\n{\"cmd\":\"start_download_req\",\"serial\":\"2\",\"data\":" + data + "}\r\n\r\n";
  std::string received;
  if (send(fd, asks.data(), asks.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(asks.size())) {
    char chunk[65536];
    pollfd wait{fd, POLLIN, 0};
    while (received.find("download_finish_notify") == std::string::npos && poll(&wait, 1, 30000) > 0) {
      const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
      if (got <= 0) break;
      received.append(chunk, static_cast<size_t>(got));
    }
  }
  close(fd);
  return received;
}

// The device clock's timestamp `ms` after the record's start.
uint32_t ClockAt(uint64_t ms) { return static_cast<uint32_t>(static_cast<uint64_t>(kRecordStart) * 1000 + ms); }

struct SpanCase {
  const char* name;
  int64_t end;        // seconds after the record's start; 0: no span
  int64_t cut;        // start_i_timestamp as seconds after the record's start; 0: none
  int64_t heldKeyMs;  // a resuming client's last key picture, ms after the record's start; -1: none held
  uint32_t firstMs;   // the first picture, ms after the record's start
  size_t pictures;    // pictures sent
};

class CloudsimRecordSpan : public ::testing::TestWithParam<SpanCase> {};

TEST_P(CloudsimRecordSpan, PicturesCoverTheAskedSpanAtTheClipsRate) {
  vextest::TempDir folder;
  // One second of clip: a key picture every 25 pictures, on every second.
  const auto media = std::make_shared<const stream::StreamMedia>(
      stream::MakeTestMedia(stream::VideoCodec::kH264, folder.path(), 1000, true));
  ASSERT_FALSE(media->empty()) << "ffmpeg made no clip";
  RecordServer server([](const std::string& token) { return token == kSpanToken; });
  server.SetMediaSource([&](const RecordDownloadAsk&) { return media; });
  ASSERT_TRUE(server.Start());
  const SpanCase& c = GetParam();
  const int64_t end = c.end == 0 ? 0 : kRecordStart + c.end;
  const bool held = c.heldKeyMs >= 0;
  const uint32_t key = held ? ClockAt(static_cast<uint64_t>(c.heldKeyMs))
                            : static_cast<uint32_t>(c.cut != 0 ? kRecordStart + c.cut : 0);
  const uint32_t heldVideo = held ? ClockAt(static_cast<uint64_t>(c.heldKeyMs) + 80) : 0;
  const std::string data = "{\"device_id\":1,\"channel\":0,\"record_name\":\"r\",\"s_tm\":" + std::to_string(kRecordStart) +
                           ",\"e_tm\":" + std::to_string(end) +
                           ",\"start_rtp_video_timestamp\":" + std::to_string(heldVideo) +
                           ",\"start_i_timestamp\":" + std::to_string(key) + "}";
  // An ask without a span has no clock: the clip's own timestamps.
  const uint32_t first = c.end == 0 ? c.firstMs : ClockAt(c.firstMs);
  const SentMedia sent = ReadSent(Download(server.Port(), data));
  ASSERT_TRUE(sent.finished) << "no finish notice";
  ASSERT_EQ(sent.pictures.size(), c.pictures);
  EXPECT_EQ(sent.pictures.front(), first);
  for (size_t i = 1; i < sent.pictures.size(); ++i) {
    ASSERT_EQ(sent.pictures[i], sent.pictures[i - 1] + stream::kFrameIntervalMs) << "picture " << i;
  }
  ASSERT_EQ(sent.audio.size(), c.pictures) << "an audio block beside every picture";
  EXPECT_EQ(sent.audio.front(), first);
  EXPECT_EQ(sent.audio.back(), sent.pictures.back());
}

INSTANTIATE_TEST_SUITE_P(
    Asks, CloudsimRecordSpan,
    ::testing::Values(SpanCase{"WholeRecord", 10, 0, -1, 0, 250}, SpanCase{"CutAtASecond", 10, 4, -1, 4000, 150},
                      SpanCase{"ResumedAtTheHeldKeyPicture", 10, 0, 7000, 7000, 75},
                      SpanCase{"NoSpanIsOnePass", 0, 0, -1, 0, 25}),
    [](const ::testing::TestParamInfo<SpanCase>& info) { return std::string(info.param.name); });

// The program's control endpoint paces its record server's downloads; a
// pace that is no count of pictures is refused and changes nothing.
TEST(CloudsimRecordPace, TheProgramsControlEndpointTakesACountOfPicturesASecond) {
  testing::ProgramProcess program;
  std::string error;
  ASSERT_TRUE(program.Launch(testing::WorldFile("small"), {"--plain"}, &error)) << error;
  const std::string pace = program.Ready()["control"].asString() + "/record/pace";
  EXPECT_EQ(testing::HttpPost(pace, "{\"pictures_per_second\": 100}").status, 200);
  EXPECT_EQ(testing::HttpPost(pace, "{\"pictures_per_second\": 0}").status, 200) << "the pace lifted";
  for (const char* refused : {"{\"pictures_per_second\": -1}", "{\"pictures_per_second\": \"fast\"}", "{}",
                              "{\"pictures_per_second\": 100001}", "not json"}) {
    EXPECT_EQ(testing::HttpPost(pace, refused).status, 400) << refused;
  }
  EXPECT_EQ(program.Stop(), 0);
}

}  // namespace
}  // namespace cloudsim
