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

class FrontdeskRealAppDownloadRedo : public FrontdeskRealAppExport {};

TEST_F(FrontdeskRealAppDownloadRedo, ReDownloadAfterAFailedCompositionDownloadsTheTaskAgain) {
  int64_t from = 0, to = 0;
  ASSERT_NO_FATAL_FAILURE(DownloadASpanWhoseCompositionFails(kSpanSeconds, &from, &to));
  session_.SaveScreen("composition-failed");
  ASSERT_TRUE(session_.ClickIn("CMessageBoxDlg", "OK")) << "the box's ReDownload";

  SeeItCompleted();
  ExpectTheFileOfTheSpan(static_cast<double>(to - from));
  session_.SaveScreen("downloaded-again");
}

}  // namespace
