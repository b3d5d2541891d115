// The cloud recording reaches the world's record days back from now: the
// history lists no upload stream for an older span and leaves the slots
// before the recording's start empty, and the playlist of an older span is
// refused while one that starts before the recording begins where it does.
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cctype>
#include <string>

#include "sim_fixture.h"

namespace cloudsim::testing {
namespace {

constexpr int kCloudDaysService = 2;
constexpr char kCloudDaysDevice[] = "CAM-0001";
constexpr int64_t kCloudDaysRecorded = 7 * 86400;

std::string CloudDaysQueryValue(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0) {
      out.push_back(c);
    } else {
      out += {'%', kHex[byte >> 4], kHex[byte & 15]};
    }
  }
  return out;
}

class CloudsimCloudRecordDays : public SimFixture {
 protected:
  // The query of a span, signed as the client signs it (the cloud-storage
  // application number and key the client's settings default to).
  std::string SignedSpan(int64_t start, int64_t end) {
    const std::string plain = "100168;3600;" + std::to_string(NowSeconds()) + ";4321";
    const std::string span = std::to_string(start) + ";" + std::to_string(end);
    const std::string text = std::string(kCloudDaysDevice) + ";1;" + span + ";" + plain;
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), "vx9Kc2m7Q", 9, reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, &length);
    const std::string sign = Base64(std::string_view(reinterpret_cast<const char*>(mac), length)) + ";" + Base64(plain);
    return "?device_id=" + std::string(kCloudDaysDevice) + "&channel_id=1&start_time=" + std::to_string(start) +
           "&end_time=" + std::to_string(end) + "&sign=" + CloudDaysQueryValue(sign);
  }
};

TEST_F(CloudsimCloudRecordDays, HistoryAndPlaylistHoldOnlyTheRecordedDays) {
  const int64_t now = NowSeconds();
  const int64_t from = now - kCloudDaysRecorded;
  struct Case {
    const char* what;
    int64_t start;
    int64_t end;
    const char* bitmap;  // nullptr: no upload stream at all
    long playlistStatus;
    int64_t firstSegment;
  };
  const Case cases[] = {
      {"an hour ago", now - 3600, now - 3120, "ff0ff0", 200, now - 3600},
      {"ten days ago", now - 10 * 86400, now - 10 * 86400 + 480, nullptr, 404, 0},
      {"the last minutes before the recording", from - 480, from, nullptr, 404, 0},
      {"across the recording's start", from - 160, from + 320, "000ff0", 200, from},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Json::Value history = GetJson(kCloudDaysService, "/video/history" + SignedSpan(c.start, c.end));
    ASSERT_EQ(history["code"].asInt(), 0) << history;
    if (c.bitmap) {
      ASSERT_EQ(history["data"].size(), 1u) << history;
      EXPECT_EQ(history["data"][0]["uploadinfo"].asString(), c.bitmap);
    } else {
      EXPECT_EQ(history["data"].size(), 0u) << history;
    }
    const HttpResult playlist =
        HttpGet(sim_->BaseUrl(kCloudDaysService) + "/video/playlist.m3u8" + SignedSpan(c.start, c.end), Http());
    ASSERT_EQ(playlist.curlCode, 0);
    EXPECT_EQ(playlist.status, c.playlistStatus) << playlist.body;
    if (c.playlistStatus == 200) {
      EXPECT_NE(playlist.body.find(std::string(kCloudDaysDevice) + "_" + std::to_string(c.firstSegment) + ".ts\n"),
                std::string::npos)
          << playlist.body;
      EXPECT_EQ(playlist.body.find("_" + std::to_string(c.firstSegment - 20) + ".ts"), std::string::npos)
          << "nothing before the recording: " << playlist.body;
    }
  }
}

// The play token's cloud window begins a minute before the recording does,
// and the client asks a playlist from its play time to now: one asked in
// that first minute spans the cycle and a little more, and begins where the
// recording does (it was refused as too long, so a play of the day a week
// back failed).
TEST_F(CloudsimCloudRecordDays, APlaylistFromThePlayWindowsFirstMinuteToNowBeginsWithTheRecording) {
  const int64_t now = NowSeconds();
  const int64_t from = now - kCloudDaysRecorded;
  const HttpResult playlist =
      HttpGet(sim_->BaseUrl(kCloudDaysService) + "/video/playlist.m3u8" + SignedSpan(from - 40, now), Http());
  ASSERT_EQ(playlist.curlCode, 0);
  ASSERT_EQ(playlist.status, 200) << playlist.body.substr(0, 200);
  EXPECT_NE(playlist.body.find(std::string(kCloudDaysDevice) + "_" + std::to_string(from) + ".ts\n"), std::string::npos)
      << playlist.body.substr(0, 300);
  EXPECT_EQ(playlist.body.find("_" + std::to_string(from - 20) + ".ts"), std::string::npos)
      << "nothing before the recording: " << playlist.body.substr(0, 300);
  // Further back than the play window reaches is still refused.
  const HttpResult older =
      HttpGet(sim_->BaseUrl(kCloudDaysService) + "/video/playlist.m3u8" + SignedSpan(from - 120, now), Http());
  ASSERT_EQ(older.curlCode, 0);
  EXPECT_EQ(older.status, 400) << older.body;
}

}  // namespace
}  // namespace cloudsim::testing
