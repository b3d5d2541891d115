/*
 * Plays a one-second clip over HTTPS twice, once without a configured CA and once with the
 * simulator's own. The fixture starts the simulator and scripts the clip as its answer;
 * OpenTrusting then writes the CA path to an ini file, names that file in the environment and
 * starts the source. Each test checks both ends: what the source reported or delivered, and
 * whether the simulator's journal saw a request.
 */
#include <gtest/gtest.h>
#include <vexor/testsupport/temp_dir.h>

#include <cstdlib>

#include "cloudsim/services.h"
#include "cloudsim/simulator.h"
#include "media_fixture.h"

namespace qzhls_test {
namespace {

// A stream served over HTTPS by the simulator, whose certificate comes from
// a CA made at start: trusted only through the CA-file setting.
class QZHlsSourceTls : public ::testing::Test {
 protected:
  void SetUp() override {
    cloudsim::Options options;
    options.tls = true;
    sim_ = std::make_unique<cloudsim::Simulator>(options);
    ASSERT_TRUE(sim_->Start());
    ASSERT_TRUE(MakeTransportStream(dir_.File("a.ts"), 1.0, 0));
    sim_->Script({cloudsim::kBaseService, "GET", "/live/a.ts"},
                 cloudsim::Answer::Text(200, vextest::ReadFile(dir_.File("a.ts")), "video/mp2t"));
    url_ = sim_->BaseUrl(cloudsim::kBaseService) + "/live/a.ts";
  }
  void TearDown() override {
    // Closing stops the worker before callback_ and sim_ are destroyed; source_ is still null if
    // SetUp failed, which closeMediaSource ignores.
    closeMediaSource(source_);
    ::unsetenv("VEXOR_SERVICE_INI");
  }

  void OpenTrusting(const std::string& caFile) {
    vextest::WriteFile(dir_.File("service.ini"), "[service]\r\nca_file=" + caFile + "\r\n");
    ::setenv("VEXOR_SERVICE_INI", dir_.File("service.ini").c_str(), 1);
    // The source calls callback_ from its worker thread, so the recorder must live until the
    // source is closed.
    MediaSourceOpenParam param{MEDIA_SOURCE_TYPE_STREAM, url_.c_str(), &callback_, nullptr};
    ASSERT_TRUE(openMediaSource(&param, &source_));
    ASSERT_EQ(source_->run(), 0);
  }

  vextest::TempDir dir_;
  std::unique_ptr<cloudsim::Simulator> sim_;
  std::string url_;
  CallbackRecorder callback_;
  IQZMediaSource* source_ = nullptr;
};

TEST_F(QZHlsSourceTls, UntrustedCertificateIsRefused) {
  OpenTrusting("");
  // run returns before the connection is tried, so the test polls for the worker's report.
  ASSERT_TRUE(vextest::WaitUntil([&] { return callback_.Count() >= 1; }));
  EXPECT_EQ(callback_.Events()[0].text, "can't open url\n");
  // The handshake failed: no request ever reached the service.
  EXPECT_TRUE(sim_->JournalFor(cloudsim::kBaseService, "/live/a.ts").empty());
}

TEST_F(QZHlsSourceTls, CertificateFromTheConfiguredCaIsTrusted) {
  OpenTrusting(sim_->CaFile());
  std::vector<Taken> video;
  ASSERT_TRUE(vextest::WaitUntil([&] {
    // Drain appends, so samples from successive polls add up to the three needed.
    Drain(source_, QZ_TRACK_VIDEO, &video);
    return video.size() >= 3;
  }));
  EXPECT_TRUE(video[0].flags & SAMPLE_FLAG_MEDIA_HEADER);
  EXPECT_FALSE(sim_->JournalFor(cloudsim::kBaseService, "/live/a.ts").empty());
  EXPECT_TRUE(callback_.Events().empty());
}

}  // namespace
}  // namespace qzhls_test
