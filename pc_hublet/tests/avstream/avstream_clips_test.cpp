// The clip of an event whose device record cannot be listed: the
// record-stream module falls back to the POS cloud clip, has its address
// signed and downloads it by URL from the simulator's recorded-segment
// (HLS media) server into an MP4 file. (A cash clip takes the same road and
// is composed with the trade's overlay picture.)
#include <gtest/gtest.h>

#include <cloudsim/media_server.h>

#include <memory>

#include "avstream_test_support.h"
#include "hublet/hublet.h"
#include "hublet/wm_hub_ids.h"
#include "mp4_check.h"
#include "url_media.h"
#include "vexor/base/text.h"
#include "vexor/testsupport/temp_dir.h"

namespace avtest {
namespace {

constexpr char kLabel[] = "Door 3";

class AvStreamClips : public AvStreamHub {
 protected:
  void EditOptions(cloudsim::Options& options) override {
    AvStreamHub::EditOptions(options);
    if (mediaReady_) options.recordedSegmentsUrl = media_.Url("").substr(0, media_.Url("").size() - 1);
  }
  void SetUp() override {
    netlet::testing::ClipRecipe recipe;
    recipe.transportStream = true;
    mediaReady_ = netlet::testing::MakeClip(mediaDir_.path() + "/pos_7001.ts", recipe) && media_.Start();
    ASSERT_TRUE(mediaReady_) << "no clip or no media server";
    AvStreamHub::SetUp();
    if (!HasFatalFailure()) SignInAndLoad();
  }
  void TearDown() override {
    AvStreamHub::TearDown();
    media_.Stop();
  }

  vextest::TempDir mediaDir_;
  cloudsim::MediaServer media_{mediaDir_.path()};
  bool mediaReady_ = false;
};

TEST_F(AvStreamClips, AnEventClipTheDeviceCannotListComesFromCloudStorage) {
  const int64_t eventTime = LocalTime(2026, 3, 10, 9, 30);
  // A channel the record server does not know: its list query is refused.
  RecordQueryParam query = QueryOf(kDoorDevice, 1, eventTime - 60, eventTime + 60, 2);
  query.key.dwChannel = 9;
  vexbase::CopyToField(kLabel, query.key.achSecondText, sizeof(query.key.achSecondText));
  ASSERT_EQ(Stream().QueryRecordList(&query), 0);

  const std::string recordId = vexbase::FieldText(query.key.achDeviceSn) + "#" + kLabel + "#" +
                               std::to_string(eventTime);
  ASSERT_TRUE(hubtest::PumpUntil([&] { return Stream().GetRecordDownloadState(recordId.c_str()) == kRecordFinished; },
                                 60000))
      << "state " << Stream().GetRecordDownloadState(recordId.c_str()) << ", media requests "
      << testing::PrintToString(media_.Requests());
  DownloadRecord task = FreshDownloadRecord();
  ASSERT_EQ(Stream().GetDownloadRecord(recordId.c_str(), &task), 1);
  EXPECT_EQ(task.key.dwQueryKind, 3u) << "an event clip from cloud storage";
  EXPECT_EQ(task.s_tm, eventTime - 2) << "the seconds the clip holds before the event";
  EXPECT_EQ(task.e_tm, eventTime + 2);
  EXPECT_GT(task.dwFileSize, 0u) << "the bytes fetched";
  const std::string name = vexbase::FieldText(task.achShowName);
  EXPECT_NE(name.find("-Door3-20260310093000.mp4"), std::string::npos) << name;
  const netlet::testing::Mp4Facts mp4 =
      netlet::testing::ReadMp4(vexbase::FieldText(task.achSavePath) + vexbase::FieldText(task.achShowName));
  ASSERT_TRUE(mp4.opened);
  ASSERT_TRUE(mp4.Video());
  EXPECT_GT(mp4.Video()->packets, 0);
  EXPECT_EQ(RequestsOf(cloudsim::kStandardService, "/marlisk/cos/get_signed_url"), 1u);
}

}  // namespace
}  // namespace avtest
