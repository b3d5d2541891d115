// The inspection result text file: UTF-16LE with its byte-order mark, the
// language texts filled with the record's values and written as received,
// its path, and the filler that never lets a service text act as a format.
#include <gtest/gtest.h>
#include <vexor/base/text.h>

#include <filesystem>

#include "inspection/export/exam_text_format.h"
#include "inspection/export/exam_text_writer.h"
#include "testkit/fake_fixture.h"
#include "inspection/tests/exam_export_fixture.h"
#include "base/helpers/app_paths.h"

namespace {

using examexport::Item;
using examexport::Put;
using examexport::Section;

// Builds the expected bytes by hand instead of with the writer's own conversion. The low byte goes
// first, so U+4E00 becomes 00 4E.
std::string Utf16LeBytes(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

class FrontdeskExamTextTest : public FrontdeskUiTest {
 protected:
  vextest::TempDir scratch_;
};

TEST_F(FrontdeskExamTextTest, TheFileHoldsTheBomAndEveryBlockByteForByte) {
  // The item count is 6 and nFullMark is 5; the text must show 5.
  SdkStoreExamInfo record = examexport::Record(0, 19, 28, 6, 5);
  // Format signs inside a service text must reach the file unchanged, and the Chinese characters
  // test units above one byte.
  Put(record.achStoreName, "North %s %d 一号");
  SdkStoreExamDetail detail = examexport::Detail(0);
  // The second section has no items, so only its heading is expected.
  detail.lstCategories = {Section("Shelves", {Item("front shelf", 8, 10), Item("back", 0.5f, 2)}),
                          Section("Counter", {})};
  // The path names a workbook on purpose: the writer must swap the extension, return the new path
  // and leave this one uncreated.
  const std::string path = scratch_.File("report.xlsx");
  std::wstring written;
  ASSERT_TRUE(inspection::WriteExamTextFile(record, detail, vexbase::Utf8ToWide(path), &written));
  EXPECT_EQ(vexbase::WideToUtf8(written), scratch_.File("report.txt"));
  // Each item shows its full score first and the score reached second, 10.00 before 8.00. The
  // creation time has no space between date and time, so 2026-1-1 and 01:05:09 run together.
  const std::u16string expected =
      u"assessment details\r\n exam task:Morning round\r\n exam template：Template 1 \r\n audit user:Bob Clerk\r\n"
      u"Shop name: North %s %d 一号\r\n assessment item: 5\r\n screenshots: 2\r\n total score: 19.00/28.00\r\n"
      u" creation time: 2026-1-101:05:09\r\n\r\n"
      u"Shelves-appraisal content\r\n\r\n"
      u"front shelf\r\n score: 10.00\r\n score: 8.00\r\n note: note front shelf\r\n\r\n"
      u"back\r\n score: 2.00\r\n score: 0.50\r\n note: note back\r\n\r\n"
      u"Counter-appraisal content\r\n\r\n";
  EXPECT_EQ(vextest::ReadFile(scratch_.File("report.txt")), Utf16LeBytes(expected));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(FrontdeskExamTextTest, WithoutSectionsOnlyTheHeadAndSummaryAreWrittenOverAnOldFile) {
  const std::string path = scratch_.File("plain.txt");
  // The old file is longer than the new text, so any bytes left over from it would break the
  // comparison.
  vextest::WriteFile(path, std::string(5000, 'o'));
  ASSERT_TRUE(inspection::WriteExamTextFile(examexport::Record(1, 50, 2, 3, 2), examexport::Detail(0),
                                            vexbase::Utf8ToWide(path)));
  const std::u16string expected =
      u"assessment details\r\n exam task:Morning round\r\n exam template：Template 1 \r\n audit user:Bob Clerk\r\n"
      u"Shop name: North One\r\n assessment item: 2\r\n screenshots: 2\r\n total score: 50.00/2.00\r\n"
      u" creation time: 2026-1-101:05:09\r\n\r\n";
  EXPECT_EQ(vextest::ReadFile(path), Utf16LeBytes(expected));
}

TEST_F(FrontdeskExamTextTest, APlaceThatCannotBeWrittenFailsAndLeavesNoFile) {
  const std::string path = scratch_.File("missing/report.xlsx");
  EXPECT_FALSE(inspection::WriteExamTextFile(examexport::Record(0, 1, 1, 1, 1), examexport::Detail(0),
                                             vexbase::Utf8ToWide(path)));
  // The missing folder must not be created along the way either.
  EXPECT_FALSE(std::filesystem::exists(scratch_.File("missing")));
}

TEST_F(FrontdeskExamTextTest, ThePathReplacesTheFinalExtensionOrFallsBackToASafeNameInTheUserFolder) {
  const SdkStoreExamInfo record = examexport::Record(0, 1, 1, 1, 1);
  SdkStoreExamDetail detail = examexport::Detail(0);
  // The separators here matter only for the fallback name at the end; paths that are given do not
  // use the title.
  Put(detail.achMissionTitle, "../round/one");
  struct PathCase {
    std::wstring given;
    std::wstring expected;
  };
  // Only an extension in the last component counts, so the dots in the folder names stay. A name
  // without one gets .txt added, and ".xlsx" alone is treated as a name and not as an extension.
  for (const PathCase& c : std::vector<PathCase>{{L"/a.xls.d/r.xlsx", L"/a.xls.d/r.txt"},
                                                 {L"/x/r.xls", L"/x/r.txt"},
                                                 {L"/x.d/noext", L"/x.d/noext.txt"},
                                                 {L"/x/.xlsx", L"/x/.xlsx.txt"}})
    EXPECT_EQ(inspection::ExamTextPath(c.given, record, detail), c.expected) << vexbase::WideToUtf8(c.given);
  const std::wstring fallback = inspection::ExamTextPath(L"", record, detail);
  // Separators in the title turn into underscores, so "../round/one" becomes the single component
  // ".._round_one" and cannot leave the user folder.
  EXPECT_EQ(fallback, GetUserDataPath() + L"assessment-.._round_one(20260101010509).txt");
}

TEST_F(FrontdeskExamTextTest, TheFillerPutsTypedValuesInPlaceAndLeavesTheRestAsWritten) {
  using inspection::FillExamText;
  // A row pairs a format with typed values: whole numbers, decimals or wide strings.
  struct FillCase {
    std::wstring format;
    std::vector<inspection::ExamTextValue> values;
    std::wstring expected;
  };
  // An inserted text is not scanned again, so the %s inside "a%sb" stays. A placeholder whose type
  // does not fit is left as written and uses up no value: in "%d %s" the text skips %d and fills
  // %s. Placeholders without a value and unsupported forms such as %-5d also stay. 1.005 prints as
  // 1.00 because the stored double is slightly smaller, and a padded width includes the minus
  // sign, so -4 in %03d gives -04.
  const std::vector<FillCase> cases = {
      {L"%04d%02d%02d %.2d:%.2d", {7, 3, 4, 5, 6}, L"00070304 05:06"},
      {L"%s=%.2f/%.02f%%", {std::wstring(L"a%sb"), 1.005, 2.0}, L"a%sb=1.00/2.00%"},
      {L"%d %s", {std::wstring(L"text"), 5}, L"%d text"},
      {L"%s and %s", {std::wstring(L"one")}, L"one and %s"},
      {L"%-5d %x %", {1}, L"%-5d %x %"},
      {L"%d", {-4}, L"-4"},
      {L"%03d", {-4}, L"-04"},
  };
  for (const FillCase& c : cases) EXPECT_EQ(FillExamText(c.format, c.values), c.expected) << vexbase::WideToUtf8(c.format);
}

}  // namespace
