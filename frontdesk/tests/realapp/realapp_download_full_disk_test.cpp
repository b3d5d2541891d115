// A record download onto a disk that fills while it runs, in the real
// client (started under a file size limit a few megabytes above nothing, so
// the video side file stops growing as on a full file system): the first
// frame the file does not take fails the download with a notice that says
// the video file could not be written, and no MP4 is made. Before, every
// later frame was dropped with a log line, the download ended as finished
// and its watermark pass failed on a cut video, asking for the same
// download again.
#include <gtest/gtest.h>
#include <vexor/testsupport/full_disk.h>

#include <string>

#include "realapp_export_fixture.h"

namespace {

// Room for the first seconds of a span's video, far less than its minutes.
constexpr rlim_t kDiskRoomBytes = 8 * 1024 * 1024;
constexpr int64_t kSpanSeconds = 120;

class FrontdeskRealAppDownloadFullDisk : public FrontdeskRealAppExport {
 protected:
  // The visible text of a notice box starting with `start`, waited for;
  // empty when none came.
  std::string NoticeStartingWith(const std::string& start, int waitMs) {
    std::string text;
    realapp::WaitUntil(
        [&] {
          for (const realapp::Control& control : session_.probe().Controls("CMessageBoxDlg")) {
            if (control.visible && control.text.rfind(start, 0) == 0) text = control.text;
          }
          return !text.empty();
        },
        waitMs);
    return text;
  }
};

TEST_F(FrontdeskRealAppDownloadFullDisk, TheFirstFrameTheDiskDoesNotTakeFailsTheDownloadAndSaysSo) {
  {
    vextest::FullDisk full(kDiskRoomBytes);
    std::string error;
    ASSERT_TRUE(session_.RestartClient(true, &error)) << error;
  }
  ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kExportSignInWaitMs)) << "signed in again, the disk nearly full";
  ASSERT_TRUE(session_.WaitForControl("VideoWnd0")) << "the live grid";
  ASSERT_NO_FATAL_FAILURE(OpenTheCameraInPlayback());
  ASSERT_NO_FATAL_FAILURE(OpenTheDownloadDialog());
  int64_t from = 0;
  int64_t to = 0;
  ASSERT_NO_FATAL_FAILURE(AskForASpanOfTheLongestFile(kSpanSeconds, &from, &to));
  ASSERT_NO_FATAL_FAILURE(StartTheDownload());

  const std::string notice =
      NoticeStartingWith("Video download failure, The video file could not be written: the disk may be full!", 120000);
  EXPECT_FALSE(notice.empty()) << "no notice of the unwritten file; the row shows "
                               << session_.probe().Text("LbPer").value_or("?") << " "
                               << session_.probe().Text("LbSpeed").value_or("?") << "; "
                               << session_.SaveScreen("no-full-disk-notice");
  session_.SaveScreen("full-disk-notice");
  EXPECT_LE(VideoSideFileBytes(), static_cast<uintmax_t>(kDiskRoomBytes));
  EXPECT_FALSE(DownloadedMp4().has_value()) << "an MP4 of a cut video: " << DownloadedMp4().value_or("");
}

}  // namespace
