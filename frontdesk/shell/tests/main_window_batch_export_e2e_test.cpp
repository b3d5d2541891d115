// End to end in the real main window: the batch export dialog of the
// online check, opened from the app centre's finished list against the
// demonstration world, hears the creators, administrators and auditors
// that the app centre asks for while the dialog is open.
#include <gtest/gtest.h>

#include "inspection/export/batch_export_dlg.h"
#include "shell/tests/main_window_pages_fixture.h"

namespace {

class FrontdeskMainWindowBatchExportE2eTest : public MainWindowPagesTest {
 protected:
  void TearDown() override {
    if (inspection::CBatchExportDlg* open = inspection::CBatchExportDlg::Current())
      ::SendMessageW(open->GetHWND(), WM_CLOSE, 0, 0);
    MainWindowPagesTest::TearDown();
  }
};

TEST_F(FrontdeskMainWindowBatchExportE2eTest, TheOpenDialogHearsThePeopleTheAppCentreAsksFor) {
  ASSERT_NO_FATAL_FAILURE(SignIntoDemo());
  // The finished list's filter bar is wider than the window of a first
  // start on this screen: the window is made as wide as the bar needs.
  ::SetWindowPos(GetAppContext()->hMainWnd, nullptr, 0, 0, 1900, 1000, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_TRUE(ui().Click(L"BtnAppCenter"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().Visible(L"BtnExamComplete"); }, kPagesWaitMs));
  ASSERT_TRUE(ui().Click(L"BtnExamComplete"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().Visible(L"BtnBatchExport"); }, kPagesWaitMs));
  ASSERT_TRUE(ui().Click(L"BtnBatchExport"));
  ui().Pump();
  inspection::CBatchExportDlg* dialog = nullptr;
  ASSERT_TRUE(PumpUntilRealTime([&] { return (dialog = inspection::CBatchExportDlg::Current()) != nullptr; },
                                kPagesWaitMs));
  // A dialog whose pickers have no people yet (it opened before the
  // answers came).
  dialog->SetFilter({});

  // The next visit of the app centre asks for the people again.
  ASSERT_TRUE(ui().Click(L"BtnRealVideo"));
  ASSERT_TRUE(ui().Click(L"BtnAppCenter"));
  EXPECT_TRUE(PumpUntilRealTime(
      [&] {
        inspection::CBatchExportDlg* open = inspection::CBatchExportDlg::Current();
        return open && !open->Filter().creatorCandidates.empty() && !open->Filter().auditorCandidates.empty();
      },
      kPagesWaitMs))
      << "creators and auditors reach the open dialog";
}

}  // namespace
