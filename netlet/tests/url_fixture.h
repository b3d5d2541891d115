#pragma once
// A download by URL against the simulator's media server: a fresh user
// folder, save folder and media folder a test, the manual clock with its
// sleeps moving it on, and every notification netlet sends kept in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cloudsim/media_server.h>
#include <vexor/testsupport/scoped_clock.h>
#include <vexor/testsupport/temp_dir.h>

#include "netlet/netlet.h"
#include "url_media.h"

namespace netlet::testing {

struct UrlNotification {
  int id;
  DownloadRecord record;  // zero unless the data was a record
};

class UrlDownloadFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // query kind 3: a cloud file; 0: a stream (GB28181) download.
  DownloadRecord Record(const std::string& name, uint32_t queryKind, int seconds);
  bool Start(DownloadRecord record, const std::string& url);
  DownloadRecord Listed(const DownloadRecord& record);
  bool WaitForState(const DownloadRecord& record, int state);
  std::string MakeServedClip(const std::string& name, const ClipRecipe& recipe);
  std::vector<UrlNotification> Seen(int id);

  vextest::ScopedManualClock clock_;
  vextest::TempDir userDir_, saveDir_, mediaDir_;
  cloudsim::MediaServer server_{mediaDir_.path()};
};

}  // namespace netlet::testing
