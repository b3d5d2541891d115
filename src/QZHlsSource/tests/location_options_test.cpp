#include <gtest/gtest.h>
#include <vexor/testsupport/temp_dir.h>

#include <cstdlib>
#include <string>

#include "LocationText.h"
#include "OpenOptions.h"

extern "C" {
#include <libavutil/dict.h>
}

namespace VEX_Common_HLS {
namespace {

TEST(QZHlsSourceLocation, MasksCredentialsInLocations) {
  struct Case {
    const char* location;
    const char* shown;
  } cases[] = {
      {"http://127.0.0.1:80/live/a.m3u8", "http://127.0.0.1:80/live/a.m3u8"},
      {"http://h/a.m3u8?token=abc123&ch=1", "http://h/a.m3u8?token=***&ch=1"},
      {"https://h/p?ch=2&playToken=x&Sign=y#frag", "https://h/p?ch=2&playToken=***&Sign=***#frag"},
      {"rtsp://admin:secret@10.0.0.1/stream?accessKey=k", "rtsp://***@10.0.0.1/stream?accessKey=***"},
      {"http://h/a?flag", "http://h/a?flag"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskLocation(c.location), c.shown) << c.location;
}

std::string Value(AVDictionary* options, const char* key) {
  AVDictionaryEntry* entry = av_dict_get(options, key, nullptr, 0);
  return entry != nullptr ? entry->value : "<none>";
}

TEST(QZHlsSourceOptions, OptionsFollowTheLocationPrefix) {
  AVDictionary* rtmpFast = BuildOpenOptions("rtmp://h/app", true);
  EXPECT_EQ(Value(rtmpFast, "rtmp_buffer"), "1000");
  EXPECT_EQ(Value(rtmpFast, "probesize"), "1024");
  EXPECT_EQ(Value(rtmpFast, "analyzeduration"), "100000");
  av_dict_free(&rtmpFast);
  EXPECT_EQ(BuildOpenOptions("rtmp://h/app", false), nullptr);

  AVDictionary* https = BuildOpenOptions("https://h/a.m3u8", true);
  EXPECT_EQ(Value(https, "rw_timeout"), "5000000");
  av_dict_free(&https);

  AVDictionary* rtsp = BuildOpenOptions("rtsp://h/s", true);
  EXPECT_EQ(Value(rtsp, "buffer_size"), "1024000");
  EXPECT_EQ(Value(rtsp, "max_delay"), "500000");
  av_dict_free(&rtsp);

  EXPECT_EQ(BuildOpenOptions("HTTP://h/a", true), nullptr);
  EXPECT_EQ(BuildOpenOptions("/tmp/a.ts", true), nullptr);
}

TEST(QZHlsSourceOptions, TlsIsVerifiedWithTheConfiguredCaFile) {
  vextest::TempDir dir;
  vextest::WriteFile(dir.File("service.ini"), "[service]\r\nca_file=/etc/test-ca.pem\r\n");
  ::setenv("VEXOR_SERVICE_INI", dir.File("service.ini").c_str(), 1);
  EXPECT_EQ(ServiceCaFile(), "/etc/test-ca.pem");
  ::setenv("VEXOR_SERVICE_INI", dir.File("missing.ini").c_str(), 1);
  EXPECT_EQ(ServiceCaFile(), "");
  ::unsetenv("VEXOR_SERVICE_INI");

  AVDictionary* options = nullptr;
  AddTlsVerification(&options, "/etc/test-ca.pem");
  EXPECT_EQ(Value(options, "tls_verify"), "1");
  EXPECT_EQ(Value(options, "ca_file"), "/etc/test-ca.pem");
  av_dict_free(&options);
  AddTlsVerification(&options, "");
  EXPECT_EQ(Value(options, "tls_verify"), "1");
  EXPECT_EQ(Value(options, "ca_file"), "<none>");
  av_dict_free(&options);
}

}  // namespace
}  // namespace VEX_Common_HLS
