// The marking shapes drawn on a real surface, the pop-up slide on the
// manual clock, the base page's hosting and the menu's close notice.
#include <vexor/directui/app_window.h>
#include <vexor/directui/container.h>
#include <vexor/gfx/draw_context.h>
#include <vexor/testsupport/temp_dir.h>
#include <vexor/win32/windows.h>

#include <vector>

#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "ui/base_page.h"
#include "ui/controls/popup_slider.h"
#include "ui/post_close_menu.h"
#include "ui/controls/shapes.h"

namespace {

// A surface whose pixel (x, y) has red x, green y and blue 7.
vexgfx::Surface GradientSurface(int width, int height) {
  vexgfx::Surface surface(width, height);
  for (int y = 0; y < height; ++y) {
    // The casts wrap at 256, so a colour gives back its coordinates only on surfaces of up to 256
    // pixels a side, which the 40 by 20 one below is.
    for (int x = 0; x < width; ++x) surface.SetPixel(x, y, vexgfx::MakeArgb(0xFF, uint8_t(x), uint8_t(y), 7));
  }
  return surface;
}

TEST(FrontdeskShapesTest, AMosaicFillsEachCellWithTheAverageOfItsEvenSamples) {
  vexgfx::Surface surface = GradientSurface(40, 20);
  vexgfx::DrawContext dc(surface);
  CMosaic mosaic;
  mosaic.SetRect(20, 0, 5, 10);  // right of left: the same area as 5..20
  mosaic.Draw(dc);
  // Cell 5..14: red samples 5,7,...,13 average 9; green 0,2,...,8 average 4.
  // Cell 15..19 (5 columns): red 15,17,19 average 17.
  for (int y = 0; y < 10; ++y) {
    // Columns 5 and 14 are the two ends of the first cell and 19 is the last column of the narrow
    // one, so a wrong cell width or origin shows here. Blue is 7 in every pixel and so averages to
    // 7.
    EXPECT_EQ(dc.GetPixel(5, y), vexgfx::MakeArgb(0xFF, 9, 4, 7));
    EXPECT_EQ(dc.GetPixel(14, y), vexgfx::MakeArgb(0xFF, 9, 4, 7));
    EXPECT_EQ(dc.GetPixel(19, y), vexgfx::MakeArgb(0xFF, 17, 4, 7));
  }
  EXPECT_EQ(dc.GetPixel(4, 3), vexgfx::MakeArgb(0xFF, 4, 3, 7)) << "left of the area";
  EXPECT_EQ(dc.GetPixel(20, 3), vexgfx::MakeArgb(0xFF, 20, 3, 7)) << "its end is excluded";
  EXPECT_EQ(dc.GetPixel(8, 10), vexgfx::MakeArgb(0xFF, 8, 10, 7)) << "below it";
}

TEST(FrontdeskShapesTest, ARectangleDrawsItsOutlineOnlyAndAnInvisibleShapeNothing) {
  vexgfx::Surface surface(30, 30);
  vexgfx::DrawContext dc(surface);
  dc.FillRectangle(vexgfx::RectF{0, 0, 30, 30}, 0xFFFFFFFF);
  dc.SetPen(vexgfx::Pen::Solid(0xFFFF0000));
  // The green brush would show at (12, 12) if the rectangle were filled with whatever brush the
  // context holds.
  dc.SetBrush(vexgfx::Brush::Solid(0xFF00FF00));
  CRectangle hidden(2, 2, 28, 28);
  hidden.visible = false;
  hidden.Draw(dc);
  EXPECT_EQ(dc.GetPixel(2, 2), 0xFFFFFFFFu);
  CRectangle shown(5, 5, 20, 20);
  shown.Draw(dc);
  EXPECT_EQ(dc.GetPixel(5, 5), 0xFFFF0000u);
  // The right edge is excluded: a rectangle ending at 20 has its last outline column at 19.
  EXPECT_EQ(dc.GetPixel(19, 12), 0xFFFF0000u);
  EXPECT_EQ(dc.GetPixel(12, 12), 0xFFFFFFFFu) << "not filled";
  EXPECT_EQ(dc.brush().color, 0xFF00FF00u) << "the brush comes back";
  CMosaic invisible;
  invisible.SetRect(0, 0, 30, 30);
  invisible.visible = false;
  invisible.Draw(dc);
  // A mosaic drawn here would turn this red pixel white: the even samples of the cell 0..9 are 0,
  // 2, 4, 6 and 8, which all miss the outline at 5.
  EXPECT_EQ(dc.GetPixel(5, 5), 0xFFFF0000u);
}

using FrontdeskPopupSliderTest = FrontdeskUiTest;

// A plain top-level window of the given size, hidden until the slide shows it.
HWND SliderTestWindow(int width, int height) {
  // A window class can be registered only once per process, so the static's initializer does it on
  // the first call and later calls go straight to creating the window.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"FrontdeskSliderTestWindow";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  // A bare WS_POPUP window has no caption or border, so its window rectangle is exactly the size
  // asked for. The caller destroys it.
  return CreateWindowExW(0, L"FrontdeskSliderTestWindow", L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                         nullptr, nullptr);
}

TEST_F(FrontdeskPopupSliderTest, TheWindowRisesTenPixelsATickAndThenCountsItsStay) {
  HWND window = SliderTestWindow(300, 200);
  PopupSlider slider;
  slider.Init(window);
  EXPECT_EQ(slider.stayTime, 10);
  slider.stayTime = 3;
  slider.Start(window);
  EXPECT_EQ(slider.finalLeft, GetSystemMetrics(SM_CXSCREEN) - 302);
  // The tops below are worked out for a screen 1080 pixels high, so another height stops the test
  // here. The final top is 1080 - 200 - 2 = 878, with the same gap of 2 as at the right edge.
  ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  EXPECT_EQ(slider.finalTop, 878);
  std::vector<int> tops;
  // Twenty ticks bring movingTop to 880, still short of 878; the twenty-first takes it to 870,
  // past the final top, and ends the slide.
  for (int tick = 1; tick <= 21; ++tick) {
    const int expectedAfter = 1080 - 10 * tick;
    clock().AdvanceMs(PopupSlider::kSlideTickMs);
    // The predicate pumps the messages itself, so the tick has been handled before the window's
    // position is read.
    ASSERT_TRUE(vextest::WaitUntil([&] {
      ui().Pump();
      return slider.movingTop == expectedAfter;
    })) << "tick " << tick;
    RECT rect{};
    GetWindowRect(window, &rect);
    tops.push_back(rect.top);
    EXPECT_EQ(rect.left, slider.finalLeft);
  }
  // The window stands 5 pixels below movingTop after each tick checked here: 1075 against 1070 on
  // the first, 875 against 870 on the last.
  EXPECT_EQ(tops.front(), 1075);
  EXPECT_EQ(tops[1], 1065);
  EXPECT_EQ(tops.back(), 875);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_FALSE(slider.Sliding());
  EXPECT_TRUE(slider.Staying());
  // elapsed runs one ahead of the ticks: 2, 3 and 4 over the three of them. At 4, with a stayTime
  // of 3, the stay is over.
  for (int second = 1; second <= 3; ++second) {
    clock().AdvanceMs(PopupSlider::kStayTickMs);
    ASSERT_TRUE(vextest::WaitUntil([&] {
      ui().Pump();
      return slider.elapsed == 1 + second;
    }));
  }
  EXPECT_FALSE(slider.Staying()) << "the stay time has been reached";
  EXPECT_EQ(tops.size(), 21u);
  DestroyWindow(window);
}

TEST_F(FrontdeskPopupSliderTest, StoppingTheSlideLeavesTheWindowWhereItIs) {
  HWND window = SliderTestWindow(100, 100);
  PopupSlider slider;
  slider.Init(window);
  slider.Start(window);
  clock().AdvanceMs(PopupSlider::kSlideTickMs);
  ASSERT_TRUE(vextest::WaitUntil([&] {
    ui().Pump();
    return slider.movingTop == 1070;
  }));
  slider.StopSlide();
  EXPECT_FALSE(slider.Sliding());
  // The predicate reports a movement, so this holds only while movingTop remains 1070. Four more
  // ticks of a running slide would have taken it to 1030.
  EXPECT_TRUE(clock().StaysQuietFor(PopupSlider::kSlideTickMs * 4, [&] {
    ui().Pump();
    return slider.movingTop != 1070;
  }));
  DestroyWindow(window);
}

// A page that keeps what its host hands it and counts the clicks its table
// receives.
class CountingPage : public CBasePage {
  UI_DECLARE_EVENT_TABLE(CountingPage)
 public:
  void InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                DirectUICore::CPaintManagerUI* paintManager) override {
    // The three pointers are borrowed from the host, so the page may use them only while it is
    // hosted.
    m_pRoot = root;
    m_pOwner = owner;
    m_pPaintManager = paintManager;
  }
  void OnAnyClick(DirectUICore::TNotifyUI&) { ++clicks; }
  LRESULT OnMenuClosed(WPARAM, LPARAM, bool& handled) {
    ++closes;
    handled = true;
    return 0;
  }
  DirectUICore::CContainerUI* Root() const { return m_pRoot; }
  int clicks = 0;
  int closes = 0;
};

UI_BEGIN_EVENT_TABLE(CountingPage, CNotifyUIImpl)
UI_ON_NOTIFY(L"click", L"", OnAnyClick)
UI_ON_MESSAGE(WM_UI_MENU_CLOSED, OnMenuClosed)
UI_END_EVENT_TABLE()

using FrontdeskBasePageTest = FrontdeskUiTest;

TEST_F(FrontdeskBasePageTest, AHostedPageGetsItsWindowsNotificationsAndTheMenuCloseNotice) {
  auto* host = new DirectUICore::CAppWindow(L"CLEAR_LOGIN_ACCOUNT_DLG.xml");
  ASSERT_TRUE(host->Create(nullptr, L"host", WS_POPUP, 0));
  host->ShowWindow(true);
  ui().Pump();
  auto* root = static_cast<DirectUICore::CContainerUI*>(host->GetPaintManager().GetRoot());
  CountingPage page;
  HostPage(page, root, host, host->GetPaintManager());
  EXPECT_EQ(page.Root(), root);
  ASSERT_TRUE(ui().Click(L"BtnOk"));
  EXPECT_GE(page.clicks, 1);

  auto* menu = new PostCloseMenuWnd(L"POPUP_MENU.xml", &host->GetPaintManager());
  // The menu is given the host's window as the one to notify, and the hosted page's own table then
  // receives the notice.
  ASSERT_TRUE(menu->CreateMenu(host->GetHWND()));
  menu->SetNotifyWnd(host->GetHWND());
  menu->AddItem(L"menu_item", L"item", 24);
  menu->ShowAt(POINT{300, 300});
  ui().Pump();
  EXPECT_EQ(page.closes, 0);
  // The notice is posted, not sent, so the count is read only after another pump.
  ui().Key(VK_ESCAPE);
  ui().Pump();
  EXPECT_EQ(page.closes, 1) << "posted once as the menu closed";
  EXPECT_EQ(DirectUICore::CMenuWnd::GetCurrent(), nullptr);
  // The page lives on the stack and the paint manager belongs to the host, so they are parted
  // while both still exist, before the window goes.
  UnhostPage(page, host->GetPaintManager());
  DestroyWindow(host->GetHWND());
}

}  // namespace
