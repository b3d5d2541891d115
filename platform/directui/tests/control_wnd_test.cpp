/*
 * Checks a control that owns a real child window: built from its own skin, it follows the
 * control's place and visibility, can leave to cover another monitor and come back, and ends with
 * the control. The page makes the VideoCell when its skin asks for one by class name, and the
 * fixture lays the page out before fetching the cell, so each test starts with the window in
 * place. The tests then compare the window's rectangle on screen with numbers or with the
 * control's own place. Monitors are set up by the fixture, so the results don't depend on the
 * machine.
 */
#include "vexor/directui/control_wnd.h"

#include "vexor/directui/container.h"

#include "ui_driver.h"
#include "vexor/base/text.h"
#include "vexor/uidriver/ui_driver.h"
#include "vexor/win32/headless.h"

namespace directui_test {
namespace {

class VideoCell : public CControlWndUI {
 public:
  LPCWSTR GetClass() const override { return L"VideoWndUI"; }
  bool Notify(TNotifyUI& msg) override {
    if (msg.sender) seen.push_back(vexbase::WideToUtf8(msg.type + L":" + msg.sender->GetName()));
    return CControlWndUI::Notify(msg);
  }
  std::vector<std::string> seen;
  int inits = 0;

 protected:
  // The sum tells three cases apart: 1 means one call with the skin's button already there, 2
  // means two calls, and 100 or more means a call before the button could be found.
  void InitControl() override { inits += FindWindowControl(L"BtnCellClose") ? 1 : 100; }
};

class VideoPage : public RecordingWindow {
 public:
  VideoPage() : RecordingWindow(L"video_page.xml") {}
  CControlUI* CreateControl(LPCWSTR className) override {
    // A new cell is made for this exact name only; any other name gets null.
    return std::wstring(className) == L"VideoCell" ? new VideoCell : nullptr;
  }
};

class DirectUIControlWndTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The second monitor stands to the right of the first, so it covers x from 1920 to 3200 and y
    // from 0 to 1024, the numbers the detach test expects.
    vexwin32::headless::SetMonitors(vexwin32::headless::ParseMonitors("1920x1080+0+0,1280x1024+1920+0"));
    page_ = new VideoPage;
    ASSERT_NE(page_->Create(nullptr, L"page", WS_POPUP, 0, 100, 100, 400, 300), nullptr);
    page_->ShowWindow(true);
    Pump();
    page_->GetPaintManager().UpdateLayout();
    cell_ = static_cast<VideoCell*>(page_->FindControl(L"VideoWnd0"));
    ASSERT_NE(cell_, nullptr);
  }
  void TearDown() override {
    // The check keeps DestroyWindow from being called on a handle that is already gone.
    if (IsWindow(page_->GetHWND())) DestroyWindow(page_->GetHWND());
    UiTest::TearDown();
  }
  RECT WindowRect() {
    RECT rc{};
    GetWindowRect(cell_->GetHWND(), &rc);
    return rc;
  }
  RECT ControlScreenRect() {
    const RECT rc = cell_->GetPos();
    // GetPos counts from the page's client area and GetWindowRect from the screen, so both corners
    // are converted before the two are compared.
    POINT a{rc.left, rc.top}, b{rc.right, rc.bottom};
    ClientToScreen(page_->GetHWND(), &a);
    ClientToScreen(page_->GetHWND(), &b);
    return RECT{a.x, a.y, b.x, b.y};
  }
  static bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }

  VideoPage* page_ = nullptr;
  VideoCell* cell_ = nullptr;
  vexuidriver::UiDriver driver_{&clock_};
};

TEST_F(DirectUIControlWndTest, OwnsAChildWindowBuiltFromItsSkinThatFollowsTheControl) {
  ASSERT_TRUE(IsWindow(cell_->GetHWND()));
  EXPECT_EQ(GetParent(cell_->GetHWND()), page_->GetHWND());
  EXPECT_EQ(cell_->inits, 1) << "InitControl runs once, after the skin is built";
  // The page stands at 100,100, so this is the control's place 50,50 to 250,200 within it.
  EXPECT_TRUE(Same(WindowRect(), RECT{150, 150, 350, 300})) << "the control's place on screen";
  EXPECT_TRUE(IsWindowVisible(cell_->GetHWND()));
  cell_->SetVisible(false);
  EXPECT_FALSE(IsWindowVisible(cell_->GetHWND()));
  cell_->SetVisible(true);
  EXPECT_TRUE(IsWindowVisible(cell_->GetHWND()));
  ASSERT_TRUE(driver_.Click(L"BtnCellClose"));
  EXPECT_NE(std::find(cell_->seen.begin(), cell_->seen.end(), "click:BtnCellClose"), cell_->seen.end());
}

TEST_F(DirectUIControlWndTest, DetachesToCoverTheSecondMonitorAndComesBack) {
  ASSERT_TRUE(cell_->DetachToMonitor(MonitorFromPoint(POINT{2000, 10}, MONITOR_DEFAULTTONEAREST)));
  EXPECT_TRUE(cell_->IsDetached());
  EXPECT_EQ(GetParent(cell_->GetHWND()), nullptr);
  EXPECT_TRUE(Same(WindowRect(), RECT{1920, 0, 3200, 1024}));
  // This moves the control itself to a wrong place on purpose; the detached window must stay where
  // it is.
  cell_->SetPos(RECT{0, 0, 100, 100});
  EXPECT_TRUE(Same(WindowRect(), RECT{1920, 0, 3200, 1024})) << "a detached window ignores the layout";
  // The forced layout puts the control back to the place its skin gives it. Without it the control
  // would still hold the 100 by 100 rectangle set above, and the window would come back to that.
  page_->GetPaintManager().NeedUpdate();
  page_->GetPaintManager().UpdateLayout();
  ASSERT_TRUE(cell_->Reattach());
  EXPECT_FALSE(cell_->IsDetached());
  EXPECT_EQ(GetParent(cell_->GetHWND()), page_->GetHWND());
  EXPECT_TRUE(Same(WindowRect(), ControlScreenRect()));
  EXPECT_TRUE(Same(WindowRect(), RECT{150, 150, 350, 300}));
  EXPECT_FALSE(cell_->Reattach()) << "only a detached window comes back";
  EXPECT_FALSE(cell_->DetachToMonitor(nullptr));
}

TEST_F(DirectUIControlWndTest, TheWindowGoesWithItsControl) {
  // The handle is read before the removal, since cell_ must not be touched once its control has
  // been taken out.
  const HWND child = cell_->GetHWND();
  auto* parent = static_cast<CContainerUI*>(cell_->GetParent());
  ASSERT_TRUE(parent->Remove(cell_));
  EXPECT_FALSE(IsWindow(child));
}

}  // namespace
}  // namespace directui_test
