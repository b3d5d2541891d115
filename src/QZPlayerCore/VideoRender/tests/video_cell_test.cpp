// A renderer drawing into the native child window of a toolkit video cell,
// read back through the UI test driver, and the same picture shown on an X
// server through the on-screen back end.
#include <cstdlib>
#include <memory>

#include "D3DTransRender.h"
#include "render_fixture.h"
#include "vexor/base/text.h"
#include "vexor/directui/app_window.h"
#include "vexor/directui/control_wnd.h"
#include "vexor/directui/dialog_builder.h"
#include "vexor/gfx/font.h"
#include "vexor/uidriver/ui_driver.h"
#include "vexor/win32/headless.h"
#include "vexor/win32/pixel_buffer.h"
#include "vexor/win32/windows.h"

namespace videorender_test {
namespace {

using namespace VEX_Common_Player;
using namespace DirectUICore;

// A video cell: an exposed window asks its renderer to draw the last
// picture again, as the player's refresh does.
class VideoCell : public CControlWndUI {
 public:
  LPCWSTR GetClass() const override { return L"VideoWndUI"; }
  IVideoRender* render = nullptr;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    const LRESULT result = CControlWndUI::HandleMessage(msg, wParam, lParam);
    if (msg == WM_PAINT && render) render->Flush();
    return result;
  }
};

class VideoPage : public CAppWindow {
 public:
  VideoPage() : CAppWindow(L"video_cell_page.xml", 255, false) {}
  CControlUI* CreateControl(LPCWSTR className) override {
    return std::wstring(className) == L"VideoCell" ? new VideoCell : nullptr;
  }
};

class VideoRenderCellTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    const char* font = std::getenv("VEXGFX_TEST_FONT");
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(vexgfx::UseOnlyFontFile(font));
    CPaintManagerUI::SetResourcePath(vexbase::Utf8ToWide(VIDEORENDER_FIXTURES_DIR "/"));
    page_ = std::make_unique<VideoPage>();
    ASSERT_NE(page_->Create(nullptr, L"page", WS_POPUP, 0, 100, 100, 400, 300), nullptr);
    page_->ShowWindow(true);
    driver_.Pump();
    page_->GetPaintManager().UpdateLayout();
    cell_ = static_cast<VideoCell*>(page_->GetPaintManager().FindControl(L"VideoWnd0"));
    ASSERT_NE(cell_, nullptr);
  }
  void TearDown() override {
    if (cell_) cell_->render = nullptr;
    render_.reset();
    if (page_ && IsWindow(page_->GetHWND())) DestroyWindow(page_->GetHWND());
    driver_.Pump();
    CDialogBuilder::ClearCache();
    RenderTest::TearDown();
  }

  std::unique_ptr<VideoPage> page_;
  VideoCell* cell_ = nullptr;
  std::unique_ptr<CD3DTransRender> render_;
  vexuidriver::UiDriver driver_{&clock_};
};

TEST_F(VideoRenderCellTest, TheRendererDrawsIntoTheCellWindowAndARepaintShowsThePictureAgain) {
  YuvPicture bars = YuvPicture::Bars({"red", "lime", "blue", "white"}, 16, 16);
  ASSERT_FALSE(bars.empty());
  const HWND cellWindow = cell_->GetHWND();
  RECT client{};
  GetClientRect(cellWindow, &client);
  ASSERT_EQ(client.right, 320);
  ASSERT_EQ(client.bottom, 200);
  render_ = std::make_unique<CD3DTransRender>();
  render_->SetWindow(cellWindow, 0);
  render_->SetVideoFormat(bars.width, bars.height, kVideoFormatYuv420p);
  cell_->render = render_.get();
  VideoPicture picture = bars.View();
  ASSERT_EQ(render_->RenderImmediately(&picture), 0);
  // Pixel repaints the window first: the cell's paint clears it and asks
  // the renderer for the retained picture.
  const uint32_t expected[] = {kRed, kLime, kBlue, kWhite};
  for (int bar = 0; bar < 4; ++bar) {
    EXPECT_TRUE(NearColour(driver_.Pixel(cellWindow, bar * 80 + 40, 100), expected[bar])) << "bar " << bar;
  }
  EXPECT_TRUE(NearColour(driver_.Pixel(page_->GetHWND(), 10, 10), kWhite)) << "the page around the cell";
  const std::string png = temp_.File("cell.png");
  ASSERT_TRUE(driver_.SavePng(cellWindow, png));
  EXPECT_EQ(vextest::ReadFile(png).substr(1, 3), "PNG");
}

}  // namespace
}  // namespace videorender_test
