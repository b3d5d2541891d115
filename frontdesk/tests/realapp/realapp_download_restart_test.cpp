// A record download cut midway, in the real client started again: the
// Downloads page lists the kept task with the percentage it showed before,
// its download's share of a task whose watermark pass is still to come.
// Before, the rows listed at start took the account's watermark setting
// only for later tasks: a task a quarter downloaded came back at 25% where
// it had stood at 10%, and one downloaded whole at 99% (then fell back to
// 40% once it was started again).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "realapp_export_fixture.h"

namespace {

// The notice of a download whose record server went away.
constexpr char kCutDownloadNotice[] = "Video download failure, The server login failed!";
// The download's share of a watermarked task's percentage.
constexpr int kWatermarkedDownloadShareShown = 40;

class FrontdeskRealAppDownloadRestart : public FrontdeskRealAppExport {};

TEST_F(FrontdeskRealAppDownloadRestart, AStartedAgainClientListsACutDownloadAtThePercentageItShowed) {
  int64_t from = 0, to = 0;
  ASSERT_NO_FATAL_FAILURE(StartAPacedSpanDownload(40, &from, &to));
  ASSERT_TRUE(realapp::WaitUntil([&] { return ShownPercent() >= 8; }, 120000))
      << "the download does not run: " << session_.probe().Text("LbPer").value_or("");

  // The record server goes away: the download stops where it stood.
  ASSERT_TRUE(session_.sim().Command("/record/stop", Json::Value(Json::objectValue))) << "the record server stops";
  ASSERT_TRUE(realapp::WaitUntil([&] { return NoticeShown(kCutDownloadNotice); }, 20000)) << "the cut download";
  const int shown = ShownPercent();
  ASSERT_GE(shown, 8);
  ASSERT_LT(shown, kWatermarkedDownloadShareShown) << "the share of the download in a watermarked task";

  std::string error;
  ASSERT_TRUE(session_.RestartClient(true, &error, [&] {
    session_.sim().Command("/record/start", Json::Value(Json::objectValue));
  })) << error;
  ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kExportSignInWaitMs)) << "signed in again";
  // The Downloads tab, clicked until the kept task's row is drawn on the
  // screen (the main window may still be on its way up).
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        const std::optional<realapp::Control> percent = session_.probe().Find("LbPer");
        if (percent && percent->visible && !percent->rect.Empty() &&
            session_.screen().Grab(percent->rect).DistinctColours() > 1)
          return true;
        session_.Click("BtnDownload");
        return false;
      },
      30000))
      << "the kept task's row is not drawn";
  // The account's settings come a moment after the sign-in.
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const int now = ShownPercent();
        return now >= shown - 1 && now <= shown + 1;
      },
      30000))
      << "the kept task shows " << session_.probe().Text("LbPer").value_or("") << " where it showed " << shown << "%";
  session_.SaveScreen("kept-download-after-restart");
}

}  // namespace
