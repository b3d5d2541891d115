// The single export of one inspection: the proposed name and a scripted
// chooser, a folder with or without its separator, an old file replaced or
// one that cannot be removed, text forced, and an inspection no longer
// listed.
#include <gtest/gtest.h>
#include <vexor/base/text.h>

#include <filesystem>

#include "inspection/export/exam_export_single.h"
#include "base/app_context.h"
#include "testkit/fake_fixture.h"
#include "base/helpers/app_paths.h"
#include "inspection/tests/exam_export_fixture.h"
#include "ui/lang_text.h"

namespace {

// Each test sets the chooser's answer in chosenFolder_ and chosenName_, calls ExportExam with the
// shared record and detail, then checks the returned path, the files in the scratch folder and the
// saved box's window handle.
class FrontdeskExamExportSingleTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    record_ = examexport::Record(0, 3, 4, 1, 1);
    detail_ = examexport::Detail(0);
    detail_.lstCategories = {examexport::Section("Only", {examexport::Item("door", 3, 4)})};
    // Keeps the picture folder inside the scratch folder, apart from the user's own data.
    options_.sources.pictureFolder = scratch_.File("pics/");
    // Stands in for the user at the folder chooser. It notes what was proposed before anything is
    // overwritten, and reads the chosen values when it is called, so a test may change them
    // between two exports.
    options_.choosePath = [this](std::wstring* folder, std::wstring* name) {
      proposedFolder_ = *folder;
      proposedName_ = *name;
      if (!chosenFolder_) return false;
      *folder = *chosenFolder_;
      *name = chosenName_;
      return true;
    };
  }
  // Run after each successful export, so that the box of one export is not still open when the
  // next one is checked.
  void CloseSavedBox() {
    if (GetAppContext()->hRecordSusDlg) DestroyWindow(GetAppContext()->hRecordSusDlg);
    ui().Pump();
  }

  vextest::TempDir scratch_;
  SdkStoreExamInfo record_{};
  SdkStoreExamDetail detail_;
  inspection::SingleExamExportOptions options_;
  // No value means the user cancels the chooser.
  std::optional<std::wstring> chosenFolder_;
  std::wstring chosenName_;
  std::wstring proposedFolder_;
  std::wstring proposedName_;
};

TEST_F(FrontdeskExamExportSingleTest, TheChosenPlaceGetsTheWorkbookAndTheSavedBox) {
  // Drops the last character of the scratch path, which is its separator, so the export has to add
  // one itself.
  const std::string bare = scratch_.path().substr(0, scratch_.path().size() - 1);
  chosenFolder_ = vexbase::Utf8ToWide(bare);  // without its separator
  chosenName_ = L"mine";
  // The old content is no workbook, so finding the Score cell below shows that the file was really
  // replaced.
  vextest::WriteFile(scratch_.File("mine.xlsx"), "old");
  std::wstring written;
  ASSERT_TRUE(inspection::ExportExam(record_, detail_, nullptr, options_, &written));
  EXPECT_EQ(proposedFolder_, GetUserDataPath());
  // The parts are mission title, template title, store name and store code, with the creation time
  // 2026-01-01 01:05:09 in brackets.
  EXPECT_EQ(proposedName_, L"assessment-Morning round-Template 1-North One-C301(20260101010509)");
  EXPECT_EQ(vexbase::WideToUtf8(written), scratch_.File("mine.xlsx"));
  EXPECT_EQ(examexport::ReadWorkbook(scratch_.File("mine.xlsx"), scratch_, "mine").count("v A16 Score"), 1u);
  EXPECT_NE(GetAppContext()->hRecordSusDlg, nullptr);
  CloseSavedBox();

  // A folder with its separator and a pasted name with separators: one
  // component in the chosen folder.
  chosenFolder_ = vexbase::Utf8ToWide(scratch_.path());
  // Taken as a path, this name would climb out of the chosen folder. The parent check below
  // requires the file to lie directly in that folder.
  chosenName_ = L"../up/name";
  ASSERT_TRUE(inspection::ExportExam(record_, detail_, nullptr, options_, &written));
  EXPECT_EQ(std::filesystem::path(vexbase::WideToUtf8(written)).parent_path().string() + "/", scratch_.path());
  EXPECT_TRUE(std::filesystem::exists(vexbase::WideToUtf8(written)));
  CloseSavedBox();
}

TEST_F(FrontdeskExamExportSingleTest, CancellingWritesNothingAndForcedTextWritesTheTextFile) {
  chosenFolder_.reset();
  // The path output is optional; here it is left out.
  EXPECT_FALSE(inspection::ExportExam(record_, detail_, nullptr, options_));
  EXPECT_EQ(GetAppContext()->hRecordSusDlg, nullptr);

  chosenFolder_ = vexbase::Utf8ToWide(scratch_.path());
  chosenName_ = L"text";
  // Asks for the text report directly, so the .txt file is the expected result and no workbook may
  // appear beside it.
  options_.textReport = true;
  std::wstring written;
  ASSERT_TRUE(inspection::ExportExam(record_, detail_, nullptr, options_, &written));
  EXPECT_EQ(vexbase::WideToUtf8(written), scratch_.File("text.txt"));
  // The first two bytes are the UTF-16 little-endian byte-order mark.
  EXPECT_EQ(vextest::ReadFile(scratch_.File("text.txt")).substr(0, 2), "\xFF\xFE");
  EXPECT_FALSE(std::filesystem::exists(scratch_.File("text.xlsx")));
  CloseSavedBox();
}

TEST_F(FrontdeskExamExportSingleTest, AnOldFileThatCannotBeRemovedOrAnUnwritablePlaceIsReportedNotSaved) {
  // A non-empty folder where the file would go cannot be removed.
  std::filesystem::create_directories(scratch_.File("busy.xlsx/inside"));
  // The name gets its extension during the export, so "busy" meets the folder busy.xlsx created
  // above.
  chosenFolder_ = vexbase::Utf8ToWide(scratch_.path());
  chosenName_ = L"busy";
  EXPECT_FALSE(inspection::ExportExam(record_, detail_, nullptr, options_));
  EXPECT_EQ(GetAppContext()->hRecordSusDlg, nullptr);
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_WRITE_FILE_ERR_AEP"));

  // This folder is never created, so the write itself has to fail, while the case before is about
  // removing the old file.
  chosenFolder_ = vexbase::Utf8ToWide(scratch_.File("missing/"));
  chosenName_ = L"gone";
  EXPECT_FALSE(inspection::ExportExam(record_, detail_, nullptr, options_));
  EXPECT_EQ(GetAppContext()->hRecordSusDlg, nullptr) << "a failed write is not shown as saved";
}

TEST_F(FrontdeskExamExportSingleTest, AnInspectionNoLongerListedIsReportedWithoutAChooser) {
  // Only the detail is registered, not a listed record, so the refusal comes from the missing
  // record and not from a missing detail.
  hub().qzsdk().examDetails[7001] = detail_;
  // A folder is set so that the chooser, if it were opened by mistake, would accept and leave a
  // proposed name behind for the check below to catch.
  chosenFolder_ = vexbase::Utf8ToWide(scratch_.path());
  EXPECT_FALSE(inspection::ExportExam(7001, nullptr, options_));
  EXPECT_TRUE(proposedName_.empty()) << "no chooser";
  EXPECT_EQ(GetAppContext()->hRecordSusDlg, nullptr);
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_EXAM_EXPORT_NO_RECORD"));
}

}  // namespace
