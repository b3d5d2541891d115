// The device configuration dialog's frame: one hidden instance, its
// custom controls by builder name, the page table worked through its page
// buttons, closing that only hides, and the week buttons it wires up.
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <memory>

#include "devconfig/device_config_dlg.h"
#include "devconfig/keliu_draw_area_ui.h"
#include "devconfig/week_period_ui.h"
#include "testkit/fake_fixture.h"

namespace {

// Exercises the device configuration dialog through its single shared instance, which SetUp
// creates hidden and TearDown releases, so each test starts on a fresh dialog. Pages are switched
// either directly with SelectPage or by clicking their buttons, and Shown and Enabled read the
// resulting state of controls by name. The table of page cases ties an index to its button, its
// container and the shared parts visible with it.
class FrontdeskDeviceConfigDlgTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    CDeviceConfigDlg::Show(nullptr);
    dlg_ = CDeviceConfigDlg::Instance();
    ASSERT_NE(dlg_, nullptr);
    vexwin32::headless::PumpUntilIdle();
  }
  void TearDown() override {
    CDeviceConfigDlg::ReleaseInstance();
    FrontdeskUiTest::TearDown();
  }
  bool Shown(const wchar_t* name) {
    DirectUICore::CControlUI* control = dlg_->FindControl(name);
    // A control that is not found counts as hidden. The page test also expects each page name to
    // be shown on its own turn, so a misspelt name still fails there.
    return control && control->IsVisible();
  }
  bool Enabled(const wchar_t* name) {
    DirectUICore::CControlUI* control = dlg_->FindControl(name);
    return control && control->IsEnabled();
  }

  CDeviceConfigDlg* dlg_ = nullptr;
};

TEST_F(FrontdeskDeviceConfigDlgTest, OneHiddenInstanceBuildsItsControlsByNameWithoutRegardToCase) {
  EXPECT_FALSE(IsWindowVisible(dlg_->GetHWND()));
  CDeviceConfigDlg::Show(nullptr);
  EXPECT_EQ(CDeviceConfigDlg::Instance(), dlg_);
  EXPECT_NE(dlg_->keliuArea(), nullptr);
  EXPECT_NE(dlg_->weekPeriod(), nullptr);
  for (const wchar_t* name : {L"keliudrawarea", L"WEEKPERIOD", L"DeviceWnd"}) {
    // The created control is not added to the dialog's tree, so the test owns it and frees it.
    std::unique_ptr<DirectUICore::CControlUI> control(dlg_->CreateControl(name));
    // The narrow stream cannot print a wide string as text, so the first letter's code identifies
    // the name: 107, 87 or 68.
    EXPECT_NE(control, nullptr) << static_cast<int>(name[0]);
  }
  // One extra letter must be refused, so a matching beginning of the name is not enough.
  EXPECT_EQ(dlg_->CreateControl(L"KeliuDrawAreaX"), nullptr);
  EXPECT_EQ(dlg_->currentPage(), 0);
}

// The two flags say whether the shared VideoParamPage and the VtCurDevice header are visible
// together with this page.
struct PageCase {
  int index;
  const wchar_t* button;
  const wchar_t* page;
  bool videoParam;
  bool header;
};

TEST_F(FrontdeskDeviceConfigDlgTest, EachPageShowsItsContainerAndHeaderAndDisablesItsButton) {
  const PageCase cases[] = {
      {0, L"BtnStreamSet", L"StreamPage", true, true},       {1, L"BtnPicSet", L"PicPage", true, true},
      {2, L"BtnParamSet", L"ShowPage", false, true},         {3, L"BtnOSDSet", L"OSDPage", true, true},
      {4, L"BtnMoveSet", L"MovePage", true, true},           {5, L"BtnFlipImage", L"PageImageFlip", false, true},
      {6, L"BtnCaptureArea", L"CapAreaPage", true, true},    {7, L"BtnCaptureCar", L"CapCarPage", true, true},
      {8, L"BtnNameCarport", L"PageCarportName", false, false}, {9, L"BtnHumanDetect", L"HumanDetectPage", true, true},
      {10, L"BtnGB28181Set", L"PageGB28181", false, true},   {11, L"BtnSdCardSet", L"PageSDCard", true, true},
      {12, L"BtnAiParamSet", L"PageAIParam", true, true},    {13, L"BtnAcceptanceSet", L"PageAcceptance", false, false},
      {14, L"BtnKeliuSet", L"PageKeliu", false, false},
  };
  dlg_->ShowWindow(true);
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.index);
    dlg_->SelectPage(c.index);
    EXPECT_EQ(dlg_->currentPage(), c.index);
    EXPECT_EQ(dlg_->PageOfButton(dlg_->FindControl(c.button)), c.index);
    EXPECT_TRUE(Shown(c.page));
    EXPECT_EQ(Shown(L"VideoParamPage"), c.videoParam);
    EXPECT_EQ(Shown(L"VtCurDevice"), c.header);
    EXPECT_EQ(Shown(L"htStatisticSet"), c.index == 2);
    EXPECT_EQ(Shown(L"htScanCodeSet"), c.index == 2);
    // Each selection is checked against all the cases: with page 5 chosen, BtnFlipImage alone is
    // disabled and the other fourteen pages are hidden. This catches a page left open by the
    // selection before.
    for (const PageCase& other : cases) {
      EXPECT_EQ(Enabled(other.button), other.index != c.index);
      if (other.index != c.index) {
        EXPECT_FALSE(Shown(other.page));
      }
    }
  }
  // kPages is one past the last index; the call must leave the page of the last case, 14, in
  // place.
  dlg_->SelectPage(CDeviceConfigDlg::kPages);
  EXPECT_EQ(dlg_->currentPage(), 14);
}

TEST_F(FrontdeskDeviceConfigDlgTest, PageButtonsSwitchPagesAndClosingOnlyHides) {
  dlg_->ShowWindow(true);
  vexwin32::headless::PumpUntilIdle();
  ASSERT_TRUE(ui().Click(L"BtnPicSet"));
  EXPECT_EQ(dlg_->currentPage(), 1);
  EXPECT_FALSE(ui().Enabled(L"BtnPicSet"));
  ASSERT_TRUE(ui().Click(L"BtnFlipImage"));
  EXPECT_EQ(dlg_->currentPage(), 5);
  // Leaving page 1 for page 5 has to enable the button of page 1 again, or the user could not go
  // back.
  EXPECT_TRUE(ui().Enabled(L"BtnPicSet"));
  EXPECT_FALSE(ui().Click(L"BtnKeliuSet")) << "hidden until the device's capabilities show it";
  ASSERT_TRUE(ui().Click(L"BtnClose"));
  EXPECT_FALSE(IsWindowVisible(dlg_->GetHWND()));
  // The window handle and the instance both survive closing, so the dialog can be shown again
  // without being rebuilt.
  EXPECT_TRUE(IsWindow(dlg_->GetHWND()));
  EXPECT_EQ(CDeviceConfigDlg::Instance(), dlg_);
}

TEST_F(FrontdeskDeviceConfigDlgTest, TheSdCardButtonsDeleteAndClearTheWeekPeriods) {
  WeekPlan plan{};
  // Periods lie on two separate days, 8 to 9 on day 0 and 10 to 12 on day 2, so clearing just one
  // day would not pass.
  plan.days[0][0] = SdkPlanPeriod{{8, 0, 0}, {9, 0, 0}};
  plan.days[2][0] = SdkPlanPeriod{{10, 0, 0}, {12, 0, 0}};
  dlg_->weekPeriod()->SetPlan(&plan);
  // Page 11 holds the SD card buttons; it must be the current page for the clicks to reach them.
  dlg_->SelectPage(11);
  dlg_->ShowWindow(true);
  vexwin32::headless::PumpUntilIdle();
  // Nothing has been clicked in the week control yet, so deleting is off, while the two existing
  // periods are enough to allow clearing.
  EXPECT_FALSE(ui().Enabled(L"BtnSdTimeDel"));
  ASSERT_TRUE(ui().Enabled(L"BtnSdTimeClear"));
  ASSERT_TRUE(ui().Click(L"BtnSdTimeClear"));
  EXPECT_EQ(dlg_->weekPeriod()->PeriodCount(0), 0);
  EXPECT_EQ(dlg_->weekPeriod()->PeriodCount(2), 0);
  // Clearing counts as an edit of the plan, and with no period left the clear button turns itself
  // off.
  EXPECT_TRUE(dlg_->weekPeriod()->modified());
  EXPECT_FALSE(ui().Enabled(L"BtnSdTimeClear"));
}

}  // namespace
