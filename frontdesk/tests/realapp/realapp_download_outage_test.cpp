// A record server that dies in the middle of a download, in the real
// client: the running row fails at once with the reason on the screen
// (its reconnect is refused), no MP4 file is left that looks finished, and
// started again once the server is back, the download goes on from where
// it stopped into one MP4 of every picture of the span.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "realapp_export_fixture.h"

namespace {

// The notice of a download whose record server refused the reconnect.
constexpr char kLoginFailedNotice[] = "Video download failure, The server login failed!";

class FrontdeskRealAppDownloadOutage : public FrontdeskRealAppExport {};

TEST_F(FrontdeskRealAppDownloadOutage, ARecordServerDownMidwayFailsTheRowWithWhyAndItsStartGoesOnToTheWholeSpan) {
  int64_t from = 0, to = 0;
  ASSERT_NO_FATAL_FAILURE(StartAPacedSpanDownload(40, &from, &to));
  ASSERT_TRUE(realapp::WaitUntil([&] { return ShownPercent() >= 5 && VideoSideFileBytes() > 0; }, 30000))
      << "the download does not run: " << session_.probe().Text("LbPer").value_or("");

  ASSERT_TRUE(session_.sim().Command("/record/stop", Json::Value(Json::objectValue))) << "the record server stops";
  EXPECT_TRUE(realapp::WaitUntil([&] { return NoticeShown(kLoginFailedNotice); }, 20000))
      << "no reason shown for the failed download";
  const int stoppedAt = ShownPercent();
  EXPECT_GT(stoppedAt, 0);
  EXPECT_LT(stoppedAt, 40) << "the row of a download cut midway";
  EXPECT_EQ(session_.probe().Text("LbSpeed").value_or(""), "0B/s");
  EXPECT_FALSE(DownloadedMp4()) << "a cut download left an MP4 file";
  session_.SaveScreen("record-server-down");

  ASSERT_TRUE(session_.sim().Command("/record/start", Json::Value(Json::objectValue))) << "the record server is back";
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return session_.ClickIn("CMessageBoxDlg", "OK_Center") || session_.ClickIn("CMessageBoxDlg", "OK"); }, 5000))
      << "the notice's button";
  const std::optional<realapp::Control> row = session_.probe().Find("LbFileName");
  ASSERT_TRUE(row && row->visible) << "the failed row";
  session_.screen().Click(row->rect.CentreX(), row->rect.CentreY());
  // The rest at full speed.
  Json::Value fullSpeed(Json::objectValue);
  fullSpeed["pictures_per_second"] = 0;
  ASSERT_TRUE(session_.sim().Command("/record/pace", fullSpeed));
  ASSERT_TRUE(session_.Click("BtnDLStart"));
  ASSERT_NO_FATAL_FAILURE(SeeItCompleted());
  ExpectTheFileOfTheSpan(static_cast<double>(to - from));
}

}  // namespace
