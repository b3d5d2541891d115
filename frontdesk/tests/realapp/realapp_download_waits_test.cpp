// A download that waits its turn says so in the real client: while the
// watermark of one export is composed (which holds the record server's
// session to its end), a paused task started again on the Downloads page
// says "Waiting" in its row at once, and stays so while the pass goes on,
// where it showed the paused row's "0B/s" with nothing to tell it from a
// task never started.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "realapp_export_fixture.h"

namespace {

class FrontdeskRealAppDownloadWaits : public FrontdeskRealAppExport {
 protected:
  // The speed text of the running row whose name cell is `name` ("" when
  // the row is not listed).
  std::string SpeedOf(const std::string& name) {
    for (const auto& [cell, speed] : RunningRows()) {
      if (cell.text == name) return speed;
    }
    return std::string();
  }
  bool SomeRowComposes() {
    const auto rows = RunningRows();
    return std::any_of(rows.begin(), rows.end(), [](const auto& row) { return row.second == "Watermark Synthesis"; });
  }
  // A whole record file of the camera asked for at the camera's pace and
  // paused while it downloads; its name on the Downloads page.
  std::string PauseAShortDownload() {
    std::optional<ListedFile> listed = ShortestListedFile();
    EXPECT_TRUE(listed) << "no record file listed";
    if (!listed || !ScrollIntoView(&*listed)) return std::string();
    session_.screen().Click(listed->name.rect.left - 30, listed->name.rect.CentreY());
    Json::Value pace(Json::objectValue);
    pace["pictures_per_second"] = static_cast<int>(kExportFrameRate);
    EXPECT_TRUE(session_.sim().Command("/record/pace", pace)) << "the record server's pace";
    StartTheDownload();
    std::optional<realapp::Control> row;
    const bool downloading = realapp::WaitUntil(
        [&] {
          const auto rows = RunningRows();
          if (rows.size() == 1 && rows.front().second.find("/s") != std::string::npos && ShownPercent() >= 1)
            row = rows.front().first;
          return row.has_value();
        },
        30000);
    EXPECT_TRUE(downloading) << "the file does not download";
    if (!row) return std::string();
    session_.screen().Click(row->rect.CentreX(), row->rect.CentreY());
    EXPECT_TRUE(session_.Click("BtnDLPause"));
    EXPECT_TRUE(realapp::WaitUntil([&] { return SpeedOf(row->text) == "0B/s"; }, 10000))
        << "the paused row: " << SpeedOf(row->text);
    pace["pictures_per_second"] = 0;
    EXPECT_TRUE(session_.sim().Command("/record/pace", pace));
    return row->text;
  }
};

TEST_F(FrontdeskRealAppDownloadWaits, APausedTaskStartedWhileAWatermarkIsComposedSaysItWaits) {
  ASSERT_NO_FATAL_FAILURE(OpenTheCameraInPlayback());
  ASSERT_NO_FATAL_FAILURE(OpenTheDownloadDialog());
  const std::string paused = PauseAShortDownload();
  ASSERT_FALSE(paused.empty());
  session_.SaveScreen("paused");

  // Ten minutes of the camera as one file, until their watermark is composed.
  ASSERT_TRUE(session_.Click("BtnRecordReplay"));
  ASSERT_TRUE(session_.DoubleClickText(kExportChannel)) << "the camera's row, still open in the tree";
  ASSERT_NO_FATAL_FAILURE(OpenTheDownloadDialog());
  int64_t from = 0, to = 0;
  ASSERT_NO_FATAL_FAILURE(AskForASpanOfTheLongestFile(600, 300, &from, &to));
  ASSERT_NO_FATAL_FAILURE(StartTheDownload());
  ASSERT_TRUE(realapp::WaitUntil([&] { return SomeRowComposes(); }, kExportComposeWaitMs))
      << "the watermark is not composed";
  EXPECT_EQ(SpeedOf(paused), "0B/s") << "the paused task, not started";

  // The paused task started again: it waits behind the pass, and says so.
  const std::optional<realapp::Control> row = session_.probe().FindText(paused);
  ASSERT_TRUE(row && row->visible) << "the paused row";
  session_.screen().Click(row->rect.CentreX(), row->rect.CentreY());
  ASSERT_TRUE(session_.Click("BtnDLStart"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return SpeedOf(paused) == "Waiting"; }, 5000))
      << "the started row shows " << SpeedOf(paused);
  realapp::WaitUntil([] { return false; }, 3000);  // the pass goes on meanwhile
  EXPECT_TRUE(SomeRowComposes()) << "the pass goes on";
  EXPECT_EQ(SpeedOf(paused), "Waiting") << "while the pass goes on";
  session_.SaveScreen("started-behind-the-pass");
}

}  // namespace
