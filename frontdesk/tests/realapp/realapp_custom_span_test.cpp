// A custom span typed to begin in a record's last two minutes, in the real
// client: the record-stream module begins such a span with the next record
// (two minutes on, and two minutes longer when what is left is shorter),
// and the download of the span it made starts and completes, where it was
// listed as waiting and never started.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "realapp_export_fixture.h"

namespace {

// How far the module moves a start that lies so close to a record's end.
constexpr int64_t kNearEndSeconds = 120;

class FrontdeskRealAppCustomSpan : public FrontdeskRealAppExport {
 protected:
  // The end of a listed record that the next listed record begins at, both
  // on the dialog's day and long enough for a span of minutes around it.
  std::optional<int64_t> RecordBoundary() {
    const std::vector<ListedFile> files = ListedFiles();
    const int64_t dayStart = DialogDayStart();
    for (const ListedFile& first : files) {
      for (const ListedFile& next : files) {
        if (next.start == first.end && first.start >= dayStart && first.end - first.start >= 600 &&
            next.end - next.start >= 600)
          return first.end;
      }
    }
    return std::nullopt;
  }
};

TEST_F(FrontdeskRealAppCustomSpan, ASpanBeginningInARecordsLastMinutesStartsWithTheNextRecordAndCompletes) {
  ASSERT_NO_FATAL_FAILURE(OpenTheCameraInPlayback());
  ASSERT_NO_FATAL_FAILURE(OpenTheDownloadDialog());
  // Just after midnight the day holds no two such records yet: the day
  // before does.
  std::optional<int64_t> boundary;
  if (!realapp::WaitUntil([&] { return (boundary = RecordBoundary()).has_value(); }, 20000)) {
    ASSERT_NO_FATAL_FAILURE(ListTheDayBefore());
    ASSERT_TRUE(realapp::WaitUntil([&] { return (boundary = RecordBoundary()).has_value(); }, 20000))
        << "no two records of the day before follow each other";
  }
  // A minute before the boundary to three minutes after it: the module
  // begins at a minute after it, and the two minutes left stay.
  const int64_t from = *boundary - 60;
  const int64_t to = *boundary + 180;
  ASSERT_NO_FATAL_FAILURE(TypeTheSpan(from, to));
  ASSERT_TRUE(session_.Click("CBoxCustomTimer"));
  ASSERT_NO_FATAL_FAILURE(StartTheDownload());
  EXPECT_TRUE(realapp::WaitUntil([&] { return ShownPercent() >= 1; }, 30000))
      << "the download does not start: " << session_.probe().Text("LbPer").value_or("") << " "
      << session_.probe().Text("LbSpeed").value_or("");
  session_.SaveScreen("moved-span-downloading");
  ASSERT_NO_FATAL_FAILURE(SeeItCompleted());
  ExpectTheFileOfTheSpan(static_cast<double>(to - (from + kNearEndSeconds)));
}

}  // namespace
