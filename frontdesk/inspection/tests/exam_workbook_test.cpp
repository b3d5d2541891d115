// The inspection result workbook read back by openpyxl: the plain layout
// of a scored and of a judged inspection, the typed-item layout, pictures
// by anchor and size, video links, and the typed score summary.
#include <gtest/gtest.h>
#include <vexor/base/text.h>

#include <filesystem>

#include "inspection/export/exam_workbook_writer.h"
#include "testkit/fake_fixture.h"
#include "inspection/tests/exam_export_fixture.h"

namespace {

using examexport::Item;
using examexport::Picture;
using examexport::Put;
using examexport::Section;

// Fills are compared as text with the last word of an "f <cell> <colour>" line, so these are eight
// hex digits in capitals with the alpha byte first. A colour in another notation would never
// match.
constexpr const char* kTitleFill = "FF1794C7";
constexpr const char* kHeaderFill = "FFF5912F";
constexpr const char* kSectionFill = "FFC6EBFB";
// One point is 12700 EMU: 120 x 12700 = 1524000 and 70 x 12700 = 889000, and for the icons 18 x
// 12700 = 228600. The two numbers are compared as text, with one space between them.
constexpr const char* kPictureSize = "1524000 889000";  // 120 x 70 points in EMU
constexpr const char* kIconSize = "228600 228600";      // 18 x 18 points

class FrontdeskExamWorkbookTest : public FrontdeskUiTest {
 protected:
  // The base fixture comes first. The sources start from the defaults, so a test replaces just the
  // member it is about, such as the download or the icon folder, before it writes. The picture
  // folder ends in a slash because Pic() appends the file name directly to it.
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    sources_ = inspection::DefaultExamWorkbookSources();
    sources_.pictureFolder = scratch_.File("pics/");
    std::filesystem::create_directories(sources_.pictureFolder);
    tag_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  std::string Pic(const std::string& name) { return sources_.pictureFolder + name; }
  // Writes the workbook and returns what the reader reports, one line of text per fact. The write
  // is checked with EXPECT because gtest's ASSERT needs a function returning void, so the read
  // still runs after a failed write. The multiset keeps repeated lines, which lets a count of 1
  // prove that something is there and not there twice.
  std::multiset<std::string> Written(const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail) {
    const std::string path = scratch_.File(tag_ + ".xlsx");
    EXPECT_TRUE(inspection::WriteExamWorkbook(record, detail, vexbase::Utf8ToWide(path), sources_));
    return examexport::ReadWorkbook(path, scratch_, tag_);
  }
  // Looks at the ten cells A to J of one row one by one, so a row coloured only in its first cell
  // or in a part of its columns fails with the name of the cell.
  static void ExpectFilled(const std::multiset<std::string>& lines, int row, const char* fill) {
    for (char column = 'A'; column <= 'J'; ++column)
      EXPECT_EQ(lines.count(std::string("f ") + column + std::to_string(row) + " " + fill), 1u) << column << row;
  }

  vextest::TempDir scratch_;
  inspection::ExamWorkbookSources sources_;
  std::string tag_;
};

// Two sections of three items of a scored inspection: head rows 1 to 10,
// template 11, users 12, header 13, sections 14 and 18, total 22.
TEST_F(FrontdeskExamWorkbookTest, AScoredInspectionHasItsHeadSectionsItemsPicturesLinksAndTotal) {
  // The sources are 320 x 180 and 64 x 48, two different proportions, yet the checks below want
  // one size for them all: the writer sizes to the cell and not to the image.
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(examexport::MakeJpeg(Pic("p" + std::to_string(i) + ".jpg"), 320, 180));
  ASSERT_TRUE(examexport::MakeJpeg(Pic("wide.jpg"), 64, 48));
  // These 200 bytes are no JPEG at all. The file exists under its cached name, so what is tested
  // is that existence alone does not get a picture placed.
  vextest::WriteFile(Pic("tiny.jpg"), std::string(200, 'x'));

  SdkStoreExamDetail detail = examexport::Detail(0);
  // Level 3 admits the first three names. The second is not set here and is skipped without a
  // doubled dash, and "Dan" at index 3 is past the level, which gives "Ann-Cid" in row 4.
  detail.nAuditType = 2;
  detail.nAuditLevel = 3;
  Put(detail.achAuditRealNames[0], "Ann");
  Put(detail.achAuditRealNames[2], "Cid");
  Put(detail.achAuditRealNames[3], "Dan");  // beyond the audit level
  detail.lstAssessors = {examexport::User("Eve"), examexport::User("Fay")};
  // Seven pictures are two more than the columns D to H hold, so this item shows where the surplus
  // goes.
  SdkExamResultItem seven = Item("front shelf", 8, 10);
  for (int i = 0; i < 7; ++i)
    seven.lstPictures.push_back(Picture(100 + i, "p" + std::to_string(i) + ".jpg", "http://pics/p.jpg"));
  SdkExamResultItem movie = Item("back shelf", 5, 5);
  // The file name says jpg and the address ends in a capital MOV. The cell gets the address as
  // text, so the ending of the address decides, whatever its case.
  movie.lstPictures.push_back(Picture(200, "m.jpg", "http://pics/clip.MOV"));
  // An ignored item keeps its row: its score turns into "--" while its 5.00 points still stand in
  // column B.
  SdkExamResultItem ignored = Item("side shelf", 0, 5);
  ignored.nIgnore = 1;
  ignored.lstPictures.push_back(Picture(300, "v.jpg", "http://pics/v.jpg"));
  ignored.lstPictures.push_back(Picture(301, "tiny.jpg", "http://pics/tiny.jpg"));
  ignored.lstPictures.push_back(Picture(302, "", "http://pics/unnamed.jpg"));
  SdkExamVideo video;
  // The video belongs to picture 300 through this id. Cell D17 therefore shows the video's address
  // in place of the picture's own.
  video.nExaminePicId = 300;
  Put(video.achUrl, "http://videos/side.mp4");
  detail.lstVideos.push_back(video);
  SdkExamResultItem wide = Item("till", 3, 4);
  wide.lstPictures.push_back(Picture(400, "wide.jpg", "http://pics/wide.jpg"));
  detail.lstCategories = {Section("Shelves", {seven, movie, ignored}),
                          Section("Counter", {wide, Item("floor", 2, 2), Item("door", 1, 2)})};

  // The record's numbers agree with the items: 8 + 5 + 0 + 3 + 2 + 1 = 19 points out of 10 + 5 + 5
  // + 4 + 2 + 2 = 28, the ignored item's 5 included.
  const auto lines = Written(examexport::Record(0, 19, 28, 6, 6), detail);
  // Stops here when the file could not be read back; otherwise each expected line below would fail
  // for the same reason.
  ASSERT_EQ(lines.count("unreadable"), 0u);
  // The first letter of a line says what it reports: v a cell's text, m a merged range, h a row's
  // height, f a fill, i an image with its anchor and size. Rows with pictures or links are 70
  // high, and row 20, an item without any, stays at 18.
  for (const char* line : {"t assessment details",
                           "v A1 assessment details",
                           "m A1:J1",
                           "h 1 18",
                           "v A2 Exam Task：Morning round",
                           "v A3 exam from：PC client",
                           "v A4 reviewer：Ann-Cid",
                           "v A5 Shop name：North One",
                           "v A6 Shop code： C301",
                           "v A7 Exam time： 2026/01/01 00:00:00-2026/01/01 00:11:01",
                           "v A8 Result： 19.00",
                           "v A9 assessment item： 6",
                           "v A10 screenshots： 2",
                           "v A11 exam template：Template 1",
                           "m A11:J11",
                           "v A12 assessed users：Eve,Fay",
                           "m A12:J12",
                           "v A13 evaluation content",
                           "v B13 score value",
                           "v C13 score",
                           "v D13 The picture",
                           "v J13 note",
                           "v A14 Shelves",
                           "m A14:J14",
                           "h 14 18",
                           "v A15 front shelf",
                           "v B15 10.00",
                           "v C15 8.00",
                           "v J15 note front shelf",
                           "h 15 70",
                           "v D16 http://pics/clip.MOV",
                           "w D16",
                           "h 16 70",
                           "v C17 --",
                           "v B17 5.00",
                           "v D17 http://videos/side.mp4",
                           "w D17",
                           "v A18 Counter",
                           "m A18:J18",
                           "v A19 till",
                           "h 20 18",
                           "v A22 Score",
                           "v B22 28.00",
                           "v C22 19.00"})
    EXPECT_EQ(lines.count(line), 1u) << line;
  // These head rows merge just A and B, unlike the title, template and user rows, which run across
  // to J.
  for (int row = 2; row <= 10; ++row) EXPECT_EQ(lines.count("m A" + std::to_string(row) + ":B" + std::to_string(row)), 1u);
  EXPECT_EQ(lines.count("v A23 Score"), 0u) << "nothing after the total row";
  EXPECT_EQ(lines.count("f A1 " + std::string(kTitleFill)), 1u);
  ExpectFilled(lines, 13, kHeaderFill);
  ExpectFilled(lines, 22, kSectionFill);
  EXPECT_EQ(lines.count("f A14 " + std::string(kSectionFill)), 1u);
  EXPECT_EQ(lines.count("f A15 " + std::string(kSectionFill)), 0u);
  // Pictures 0 to 4 in D to H, 5 and 6 both in I; the link and the too
  // small file leave no picture; the wide one is sized like the others.
  for (const char* cell : {"D15", "E15", "F15", "G15", "H15", "D19"})
    EXPECT_EQ(lines.count(std::string("i ") + cell + " " + kPictureSize), 1u) << cell;
  EXPECT_EQ(lines.count(std::string("i I15 ") + kPictureSize), 2u);
  // Seven pictures of the front shelf and one of the till make 8. The total catches an image in a
  // cell that no check above names, for example one for the unnamed picture 302. The comparison
  // with rfind at position 0 tests the start of the line, and its bool adds 0 or 1.
  size_t images = 0;
  for (const std::string& line : lines) images += line.rfind("i ", 0) == 0;
  EXPECT_EQ(images, 8u);
  EXPECT_EQ(lines.count("v E17 http://pics/tiny.jpg"), 0u);
  for (const std::string& line : lines) EXPECT_EQ(line.find("unaligned"), std::string::npos) << line;
  // The margin is 182/256 = 0.7109375, added to the 20 characters asked for.
  EXPECT_EQ(lines.count("c A:J 20.7109375"), 1u) << "column width 20 (with the cell margin)";
}

// A judged inspection: the invalid count in row 11, the percentage, an
// empty score-value heading, icons in C and passed\valid in the total.
TEST_F(FrontdeskExamWorkbookTest, AJudgedInspectionShowsIconsPercentagesAndThePassedCount) {
  // With audit type 1 row 4 shows one reviewer, where type 2 in the test above joined the names of
  // the levels.
  SdkStoreExamDetail detail = examexport::Detail(0);
  detail.nAuditType = 1;
  // The invalid item has score 1 and still gets its icon in C18, but it counts neither as passed
  // nor as valid: the total reads 2\3 and not 3\4.
  SdkExamResultItem invalid = Item("mirror", 1, 1);
  invalid.nIgnore = 1;
  detail.lstCategories = {Section("Entrance", {Item("door", 1, 1), Item("mat", 0, 1), invalid, Item("odd", 2, 1)})};
  // Two of three valid items passed: the service's percentage as a float.
  const float percent = 2.0f / 3.0f * 100.0f;
  const auto lines = Written(examexport::Record(1, percent, 3, 4, 3), detail);
  // The extra row 11 moves everything after it down by one: header 14, section 15, items 16 to 19,
  // total 20.
  for (const char* line :
       {"v A4 reviewer：Bob Clerk", "v A8 Result： 66.67%", "v A11 invalid items： 1", "h 11 18",
        "v A12 exam template：Template 1", "v A13 assessed users：No assessed users", "v A14 evaluation content",
        "v C14 score", "v A15 Entrance", "v A16 door", "m A16:B16", "m A17:B17", "v A20 Score", "v B20 2\\3",
        "v C20 66.67%"})
    EXPECT_EQ(lines.count(line), 1u) << line;
  EXPECT_EQ(lines.count("v B14 score value"), 0u);
  for (const char* cell : {"C16", "C17", "C18"}) EXPECT_EQ(lines.count(std::string("i ") + cell + " " + kIconSize), 1u);
  EXPECT_EQ(lines.count(std::string("i C19 ") + kIconSize), 0u) << "no icon for a score other than 0 and 1";
  EXPECT_EQ(lines.count("v C16 1.00"), 0u) << "judged items show no numbers";
  ExpectFilled(lines, 14, kHeaderFill);
  ExpectFilled(lines, 20, kSectionFill);
}

// The typed-item layout: the summary in rows 8 and the total, the ignored
// count in row 11, scores only for kinds 2 to 5 and icons for kind 6.
TEST_F(FrontdeskExamWorkbookTest, ATypedInspectionTakesItsSummaryAndScoresByItemKind) {
  // The summary adds up 4 + 2 + 1 = 7.00 from the kinds 1, 2 and 3, and the one item of kind 6
  // gives 1/1.
  SdkStoreExamDetail detail = examexport::Detail(3);
  SdkExamResultItem redLine = Item("fridge", 2, 5, 2);
  // A score of 2 stays above the limit of 1, so this red line is not reached and takes nothing
  // away.
  redLine.fRedLimit = 1;
  SdkExamResultItem judged = Item("label", 1, 1, 6);
  detail.lstCategories = {Section("Cold", {Item("base", 4, 5, 1), redLine, judged, Item("bonus", 1, 0, 3)})};
  // Score and total of the record are 0 on purpose: the 7.00 in row 8 and in the total row can
  // then come from the items alone.
  const auto lines = Written(examexport::Record(0, 0, 0, 4, 4), detail);
  const std::string summary = "7.00 points    Judged items passed 1/1";
  for (const std::string& line : std::vector<std::string>{
           "v A8 Result： " + summary, "v A11 invalid items： 1", "v A12 exam template：Template 1",
           "v B14 score value", "v A15 Cold", "v A16 base", "v B17 5.00", "v C17 2.00", "m A18:B18", "v C19 1.00",
           "v B19 0.00", "v A20 Score", "v B20 " + summary})
    EXPECT_EQ(lines.count(line), 1u) << line;
  EXPECT_EQ(lines.count("v B16 5.00"), 0u) << "kind 1 shows no scores";
  EXPECT_EQ(lines.count("v C16 4.00"), 0u);
  EXPECT_EQ(lines.count(std::string("i C18 ") + kIconSize), 1u);
  EXPECT_EQ(lines.count("v C20 0.00"), 0u);
}

// The batch export fetches each picture into its cached file, named from
// the service's name made safe, before placing it.
TEST_F(FrontdeskExamWorkbookTest, PicturesAreFetchedIntoSafeCacheFilesBeforeTheyArePlaced) {
  const std::string source = scratch_.File("source.jpg");
  ASSERT_TRUE(examexport::MakeJpeg(source, 160, 90));
  std::vector<std::pair<std::string, std::string>> fetched;
  sources_.download = [&](const std::string& url, const std::string& file) {
    fetched.emplace_back(url, file);
    std::error_code error;
    return std::filesystem::copy_file(source, file, std::filesystem::copy_options::overwrite_existing, error);
  };
  SdkStoreExamDetail detail = examexport::Detail(0);
  SdkExamResultItem item = Item("shelf", 1, 1);
  item.lstPictures.push_back(Picture(9, "../../escape.jpg", "http://pics/9.jpg"));
  detail.lstCategories = {Section("Only", {item})};
  const auto lines = Written(examexport::Record(0, 1, 1, 1, 1), detail);
  ASSERT_EQ(fetched.size(), 1u);
  EXPECT_EQ(fetched[0].first, "http://pics/9.jpg");
  // The folder of the fetched file has to be the picture folder itself, however many steps upwards
  // the service's name contains. The slash is added back because parent_path() drops it.
  EXPECT_EQ(std::filesystem::path(fetched[0].second).parent_path().string() + "/", sources_.pictureFolder);
  EXPECT_EQ(lines.count(std::string("i D15 ") + kPictureSize), 1u);
  EXPECT_FALSE(std::filesystem::exists(scratch_.File("escape.jpg")));
}

// A missing icon or an unwritable place fails the write and leaves no
// file, partial or whole.
TEST_F(FrontdeskExamWorkbookTest, AFailedWriteReportsFalseAndLeavesNothing) {
  SdkStoreExamDetail detail = examexport::Detail(0);
  detail.lstCategories = {Section("Only", {Item("door", 1, 1)})};
  sources_.iconFolder = scratch_.File("no-icons/");
  const std::string path = scratch_.File("judged.xlsx");
  // The record's kind 1 makes this a judged inspection, which needs the icons. The scored write
  // below uses the same path, so the file found at the end comes from that second write.
  EXPECT_FALSE(inspection::WriteExamWorkbook(examexport::Record(1, 100, 1, 1, 1), detail,
                                             vexbase::Utf8ToWide(path), sources_));
  EXPECT_TRUE(inspection::WriteExamWorkbook(examexport::Record(0, 1, 1, 1, 1), detail, vexbase::Utf8ToWide(path),
                                            sources_))
      << "a scored inspection needs no icon";
  EXPECT_FALSE(inspection::WriteExamWorkbook(examexport::Record(0, 1, 1, 1, 1), detail,
                                             vexbase::Utf8ToWide(scratch_.File("missing/folder.xlsx")), sources_));
  // A directory is listed in no particular order, hence the sort. "pics" was made by SetUp; a
  // temporary file left by one of the failed writes would show up here as a third name.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(scratch_.path())) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"judged.xlsx", "pics"}));
}

// A detail without sections: head, header and total rows only.
TEST_F(FrontdeskExamWorkbookTest, ADetailWithoutSectionsHasTheHeadHeaderAndTotal) {
  // Kind 2 gets the plain head with its header in row 13. With no items to add up, the 4.00 of the
  // total row is the record's own total.
  const auto lines = Written(examexport::Record(2, 3, 4, 0, 0), examexport::Detail(0));
  EXPECT_EQ(lines.count("v A13 evaluation content"), 1u);
  EXPECT_EQ(lines.count("v A14 Score"), 1u);
  EXPECT_EQ(lines.count("v B14 4.00"), 1u);
  EXPECT_EQ(lines.count("v A15 Score"), 0u);
}

// One case: the items by section, and the exact text expected, spaces at the end included.
struct TypedSummaryCase {
  const char* name;
  std::vector<std::vector<SdkExamResultItem>> sections;
  const char* summary;
};

// The default limit of -100 lies far below the scores used here, so an item has a red line only
// when a case gives it one. Scope 1 strikes the item's section and scope 2 the whole inspection.
SdkExamResultItem TypedItem(int kind, float score, float total, float redLimit = -100, int scope = 0,
                            int ignore = 0) {
  SdkExamResultItem item = Item("i", score, total, kind);
  item.fRedLimit = redLimit;
  item.nRedScope = scope;
  item.nIgnore = ignore;
  return item;
}

TEST_F(FrontdeskExamWorkbookTest, TheTypedSummaryFollowsScoresJudgementsAndRedLines) {
  // A red line is reached at its limit, not just below it: 2 with limit 2 strikes, 4 does not. It
  // clears points and passes but keeps the number of judged items, so the section case leaves 3.00
  // and 1/2. The bonus case cuts 5 + 4 = 9 to 5, the total of the kind 1 item, and the negative
  // section keeps -3 + 1 = -2. A judged score of 0.5 is no pass.
  const std::vector<TypedSummaryCase> cases = {
      {"scored kinds 1 and 5", {{TypedItem(1, 4, 5), TypedItem(5, 3, 5)}}, "7.00 points    "},
      {"exam red line", {{TypedItem(2, 2, 5, 2, 2), TypedItem(6, 1, 1)}, {TypedItem(1, 4, 5)}},
       "0.00 points    Judged items passed 0/1"},
      {"section red line", {{TypedItem(2, 1, 5, 2, 1), TypedItem(6, 1, 1)}, {TypedItem(1, 3, 5), TypedItem(6, 1, 1)}},
       "3.00 points    Judged items passed 1/2"},
      {"bonus capped at the total", {{TypedItem(3, 5, 9), TypedItem(1, 4, 5)}}, "5.00 points    "},
      {"ignored items count nothing", {{TypedItem(1, 4, 5, -100, 0, 1), TypedItem(6, 1, 1, -100, 0, 1)}},
       "0.00 points    Judged items passed 0/0"},
      {"judged only", {{TypedItem(6, 0, 1), TypedItem(6, 1, 1), TypedItem(6, 0.5f, 1)}}, "Judged items passed 1/3"},
      {"red line not reached", {{TypedItem(2, 4, 5, 2, 2)}}, "4.00 points    "},
      {"a negative section stays negative", {{TypedItem(4, -3, 0), TypedItem(2, 1, 5, 2, 1)}}, "-2.00 points    "},
      {"other kinds are ignored", {{TypedItem(7, 4, 5)}}, ""},
      {"no sections", {}, ""},
  };
  for (const TypedSummaryCase& c : cases) {
    SdkStoreExamDetail detail = examexport::Detail(3);
    for (const auto& items : c.sections) {
      SdkExamCategory category;
      category.lstItems.assign(items.begin(), items.end());
      detail.lstCategories.push_back(category);
    }
    EXPECT_EQ(vexbase::WideToUtf8(inspection::TypedScoreSummary(detail)), c.summary) << c.name;
  }
}

}  // namespace
