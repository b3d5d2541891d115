// A download whose watermark composition failed, in the real client: the
// box that says so offers "ReDownload", and that button downloads the task
// again into a whole MP4 of its span. Before, the answer to the new
// download's request found the task neither waiting nor failed and started
// nothing: the row stood failed, and its Start did nothing either.
#include <gtest/gtest.h>

#include <string>

#include "realapp_export_fixture.h"

namespace {

constexpr int64_t kSpanSeconds = 30;
constexpr char kFailureTitle[] = "Watermark Synthesis Failed";

class FrontdeskRealAppDownloadRedo : public FrontdeskRealAppExport {};

TEST_F(FrontdeskRealAppDownloadRedo, ReDownloadAfterAFailedCompositionDownloadsTheTaskAgain) {
  int64_t from = 0, to = 0;
  ASSERT_NO_FATAL_FAILURE(StartAPacedSpanDownload(kSpanSeconds, &from, &to));
  ASSERT_TRUE(realapp::WaitUntil([&] { return ShownPercent() >= 5; }, 120000))
      << "the download does not run: " << session_.probe().Text("LbPer").value_or("");
  ASSERT_NO_FATAL_FAILURE(RemoveTheSideFiles());
  Json::Value unpaced(Json::objectValue);
  unpaced["pictures_per_second"] = 0;
  ASSERT_TRUE(session_.sim().Command("/record/pace", unpaced)) << "the record server's pace lifted";

  ASSERT_TRUE(realapp::WaitUntil([&] { return NoticeShown(kFailureTitle) && NoticeShown("ReDownload"); }, 120000))
      << "no box of the failed composition: " << session_.SaveScreen("no-failure-box");
  session_.SaveScreen("composition-failed");
  ASSERT_TRUE(session_.ClickIn("CMessageBoxDlg", "OK")) << "the box's ReDownload";

  SeeItCompleted();
  ExpectTheFileOfTheSpan(static_cast<double>(to - from));
  session_.SaveScreen("downloaded-again");
}

}  // namespace
