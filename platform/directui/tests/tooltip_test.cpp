#include "vexor/directui/tooltip.h"

#include "ui_driver.h"
#include "vexor/directui/control.h"
#include "vexor/uidriver/ui_driver.h"
#include "vexor/win32/headless.h"

namespace directui_test {
namespace {

class DirectUIMenuToolTipTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    main_ = new RecordingWindow(L"driver_main.xml");
    ASSERT_NE(main_->Create(nullptr, L"main", WS_POPUP, 0, 0, 0, 300, 300), nullptr);
    main_->ShowWindow(true);
    Pump();
  }
  void TearDown() override {
    if (IsWindow(main_->GetHWND())) DestroyWindow(main_->GetHWND());
    UiTest::TearDown();
  }
  void HoverOver(const UIString& name) {
    const RECT rc = main_->FindControl(name)->GetPos();
    vexwin32::headless::InjectMouse(main_->GetHWND(), WM_MOUSEMOVE, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    Pump();
  }
  RecordingWindow* main_ = nullptr;
  vexuidriver::UiDriver driver_{&clock_};
};

TEST_F(DirectUIMenuToolTipTest, ShowsAfterTheDelayWrappedToTheMaximumWidthAndHidesOnLeaving) {
  CControlUI* button = main_->FindControl(L"BtnMenu");
  button->SetToolTip(L"a rather long tooltip text that has to wrap onto several lines");
  button->SetToolTipWidth(120);
  HoverOver(L"BtnMenu");
  driver_.Advance(kToolTipDelayMs - 1);
  EXPECT_EQ(CToolTipFilter::GetCurrentTip(), nullptr);
  driver_.Advance(1);
  CToolTipWnd* tip = CToolTipFilter::GetCurrentTip();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->GetTipText(), button->GetToolTip());
  RECT rc{};
  GetWindowRect(tip->GetHWND(), &rc);
  EXPECT_LE(rc.right - rc.left, 120 + 10) << "the width limit (plus padding and border)";
  EXPECT_GT(rc.bottom - rc.top, 2 * 20) << "wrapped onto several lines";
  EXPECT_TRUE(IsWindowVisible(tip->GetHWND()));
  const HWND tipHwnd = tip->GetHWND();
  HoverOver(L"Status");
  EXPECT_FALSE(IsWindow(tipHwnd)) << "moving to another control hides it";
  driver_.Advance(kToolTipDelayMs);
  EXPECT_EQ(CToolTipFilter::GetCurrentTip(), nullptr) << "the label has no tooltip";
}

TEST_F(DirectUIMenuToolTipTest, APressBeforeTheDelayShowsNothing) {
  main_->FindControl(L"BtnMenu")->SetToolTip(L"tip");
  HoverOver(L"BtnMenu");
  ASSERT_TRUE(driver_.Click(L"BtnMenu"));
  driver_.Advance(kToolTipDelayMs * 2);
  EXPECT_EQ(CToolTipFilter::GetCurrentTip(), nullptr);
}

}  // namespace
}  // namespace directui_test
