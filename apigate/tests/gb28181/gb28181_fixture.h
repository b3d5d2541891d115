#pragma once
// End-to-end fixture of the GB28181 and in-store listening requests: the
// duty fixture's simulator (small world with its "gb28181" and "listening"
// parts, plain http, its settings file as the process's, which names the
// GB28181 service's host), a signed-in user with an id (sent as
// "client_id"), a fixed time zone, and a loopback media server that serves
// a clip made by ffmpeg for every recorded-segment address.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "apigate/gb28181_api.h"
#include "apigate/tymbr_api.h"
#include "cloudsim/media_server.h"
#include "store_keep/duty_fixture.h"
#include "netlet/netlet.h"

inline constexpr int kDomain = 0;
inline constexpr char kGbDevice[] = "Gb34020000001320000005";  // device 7005, store 302
inline constexpr int32_t kGbDeviceAutoId = 7005;
inline constexpr int32_t kOwnerUserId = 501;
// Seconds east of UTC of the fixed zone "CST-8".
inline constexpr int64_t kZoneOffset = 8 * 3600;

class Gb28181Fixture : public DutyFixture {
 protected:
  void AdjustOptions(cloudsim::Options& options) override {
    setenv("TZ", "CST-8", 1);
    tzset();
    clip_ = media_folder_.File("clip.ts");
    const std::string command =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=64x64:rate=10 -t 3 "
        "-c:v libx264 -g 5 -bf 0 -pix_fmt yuv420p -f mpegts '" + clip_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << "ffmpeg could not make the clip";
    media_ = std::make_unique<cloudsim::MediaServer>(media_folder_.path());
    media_->AddAlias("gb", "clip.ts");
    ASSERT_TRUE(media_->Start());
    options.recordedSegmentsUrl = "http://127.0.0.1:" + std::to_string(media_->Port());
  }

  void SetUp() override {
    DutyFixture::SetUp();
    manager_->SetUserId(kOwnerUserId);
  }

  void TearDown() override {
    DutyFixture::TearDown();
    if (media_) media_->Stop();
    unsetenv("TZ");
    tzset();
  }

  // As the duty fixture's, with the user id carried over to the fresh
  // manager.
  std::vector<RecordedNotice> Run(const std::function<int()>& post, int lastId, size_t count = 1) {
    auto notices = DutyFixture::Run(post, lastId, count);
    manager_->SetUserId(kOwnerUserId);
    return notices;
  }

  // A stream record of device 7005's channel 1.
  static GB28181Session Session(int32_t start = 0, int32_t rate = 512) {
    GB28181Session session{};
    session.hPlayWnd = 1;
    std::snprintf(session.achSn, sizeof(session.achSn), "%s", kGbDevice);
    session.dwDeviceAutoId = kGbDeviceAutoId;
    session.dwChannelId = 1;
    session.dwStoreId = 302;
    session.nRate = rate;
    session.tStart = start;
    return session;
  }

  // The streams the simulator holds open, as "kind@start" texts.
  std::vector<std::string> OpenStreams() {
    std::vector<std::string> open;
    for (const cloudsim::GbStream& s : sim_->WorldCopy().gb28181.open) {
      open.push_back(s.kind + "@" + std::to_string(s.start));
    }
    return open;
  }

  // Paths of the requests to the GB28181 host, in order, from `from` on.
  std::vector<std::string> GbPaths(size_t from = 0) {
    std::vector<std::string> paths;
    const auto sent = SentTo(kDomain);
    for (size_t i = from; i < sent.size(); ++i) paths.push_back(sent[i].request.path);
    return paths;
  }

  vextest::TempDir media_folder_;
  std::string clip_;
  std::unique_ptr<cloudsim::MediaServer> media_;
};
