// Today's customer-flow pop-up of the live cells on the fake: the flow
// cache hands a store's daily record to the two cells that play its cached
// cameras; each cell shows its own 80 x 80 pop-up at its bottom-left
// corner with the entries in orange, drawn and probed; a cell that is not
// playing keeps it hidden.
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include "video/overlays/flow_today_dlg.h"
#include "base/stores/keliu_logic.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "video/cells/video_wnd_ui.h"

namespace {

// Feeds a store's daily flow record into the CKeliuLogic singleton and checks the pop-ups of two
// live cells by their texts, window rectangles and drawn pixels. A cell takes part once Plays has
// entered its window in the fake's play states and its camera in the flow cache under the same
// store, device and channel. OnFlowMessage then reaches the cells playing those cameras, and
// whether a pop-up is visible depends on the state of its cell. The fixture resets the singleton
// before and after a test, since it outlives both.
class FlowCellsPage : public DirectUICore::CAppWindow {
 public:
  FlowCellsPage()
      : CAppWindow(L"<Window size=\"800,300\"><HorizontalLayout>"
                   L"<VideoWnd name=\"Left\" width=\"400\"/><VideoWnd name=\"Right\" width=\"400\"/>"
                   L"</HorizontalLayout></Window>",
                   255, false) {}
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override {
    if (std::wstring(className) == L"VideoWnd") return new CVideoWndUI();
    return CAppWindow::CreateControl(className);
  }
  CVideoWndUI* Cell(const wchar_t* name) { return static_cast<CVideoWndUI*>(FindControl(name)); }
};

class FrontdeskTodayFlowTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    CKeliuLogic::GetInstance()->Reset();
    page_ = std::make_unique<FlowCellsPage>();
    ASSERT_NE(page_->Create(nullptr, L"cells", WS_POPUP, 0, 100, 100, 800, 300), nullptr);
    page_->ShowWindow(true);
    vexwin32::headless::PumpUntilIdle();
    page_->GetPaintManager().UpdateLayout();
    vexwin32::headless::PumpUntilIdle();
  }
  void TearDown() override {
    // The cache is emptied while the page and its cells still exist, before their windows are
    // destroyed.
    CKeliuLogic::GetInstance()->Reset();
    if (page_ && IsWindow(page_->GetHWND())) DestroyWindow(page_->GetHWND());
    page_.reset();
    FrontdeskUiTest::TearDown();
  }
  // Both halves are needed and must agree on store 5, the device and channel 1: the play state
  // ties the camera to this cell's window, and the cached channel ties it to the store. A position
  // above 0 stands for a picture being shown; 0 is used for a cell that has none yet.
  void Plays(CVideoWndUI* cell, int device, int position) {
    PlayWndInfo record{};
    record.hWnd = VexHandleValue(cell->GetHWND());
    record.emState = em_RVC;
    record.nStoreId = 5;
    record.nDeviceAutoId = device;
    record.nChannelIndex = 1;
    record.nPosition = position;
    hub().qzsdk().playStates[cell->GetHWND()] = record;
    DeviceAreaInfo cached{};
    cached.dwStoreId = 5;
    cached.dwDeviceAutoId = static_cast<uint32_t>(device);
    cached.dwChannelId = 1;
    CKeliuLogic::GetInstance()->AddChannel(cached);
  }
  // Colours are divided by the opacity before they are compared: a stored 120 at opacity 175
  // becomes 120 * 255 / 175 = 174. The ranges for red, green and blue are wide enough to count
  // edge pixels that are close to orange.
  static int OrangePixels(vexuidriver::UiDriver& driver, HWND window) {
    int count = 0;
    for (int y = 0; y < CDlgTodayFlow::kSize; ++y) {
      for (int x = 0; x < CDlgTodayFlow::kSize; ++x) {
        // The window's pixels carry its opacity, premultiplied.
        const uint32_t pixel = driver.Pixel(window, x, y);
        const int alpha = static_cast<int>(pixel >> 24);
        // A fully transparent pixel has no colour to recover, and dividing by its alpha would be a
        // division by zero.
        if (alpha == 0) continue;
        const int r = ((pixel >> 16) & 0xFF) * 255 / alpha, g = ((pixel >> 8) & 0xFF) * 255 / alpha,
                  b = (pixel & 0xFF) * 255 / alpha;
        if (r > 200 && g > 110 && g < 180 && b < 90) ++count;
      }
    }
    return count;
  }

  std::unique_ptr<FlowCellsPage> page_;
};

TEST_F(FrontdeskTodayFlowTest, EachPlayingCellOfTheStoreShowsItsOwnPopUpAtItsBottomLeftCorner) {
  CVideoWndUI* left = page_->Cell(L"Left");
  CVideoWndUI* right = page_->Cell(L"Right");
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  Plays(left, 51, 12);
  Plays(right, 52, 30);
  // Drops requests made while the cells were set up, so that the one counted below comes from
  // ShowStream.
  hub().main().flowRequests.clear();
  left->ShowStream();
  ASSERT_EQ(hub().main().flowRequests.size(), 1u) << "a cached channel that shows its stream asks the flow";
  EXPECT_EQ(hub().main().flowRequests[0], std::vector<int>{5});
  SdkKeliuDailyInfo flow{};
  flow.store_id = 5;
  // Zero entries must appear as "0" and not as an empty label. The record carries 17 passers-by as
  // well, to show that this text is filled in although its label stays hidden.
  flow.entry_count = 0;
  flow.pass_count = 17;
  CKeliuLogic::GetInstance()->OnFlowMessage(flow);
  // The right cell did not call ShowStream, yet its pop-up must show too: one flow message serves
  // both cells that play cameras of store 5.
  for (CVideoWndUI* cell : {left, right}) {
    CDlgTodayFlow* popup = cell->FlowPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(cell->FlowOverlayShown());
    EXPECT_TRUE(IsWindowVisible(popup->GetHWND()));
    EXPECT_EQ(popup->FindControl(L"LblEnterCount")->GetText(), L"0");
    EXPECT_FALSE(popup->FindControl(L"LblPassCount")->IsVisible()) << "the passers-by line stays hidden";
    EXPECT_NE(popup->FindControl(L"LblPassCount")->GetText().find(L"17"), std::wstring::npos);
    RECT cellRect{}, popupRect{};
    GetWindowRect(cell->GetHWND(), &cellRect);
    GetWindowRect(popup->GetHWND(), &popupRect);
    EXPECT_EQ(popupRect.left, cellRect.left);
    EXPECT_EQ(popupRect.bottom, cellRect.bottom);
    EXPECT_EQ(popupRect.right - popupRect.left, CDlgTodayFlow::kSize);
    EXPECT_EQ(popupRect.bottom - popupRect.top, CDlgTodayFlow::kSize);
  }
  EXPECT_NE(left->FlowPopup(), right->FlowPopup());
  flow.entry_count = 1234;
  CKeliuLogic::GetInstance()->OnFlowMessage(flow);
  CDlgTodayFlow* popup = left->FlowPopup();
  ASSERT_EQ(popup->FindControl(L"LblEnterCount")->GetText(), L"1234");
  EXPECT_EQ(right->FlowPopup()->FindControl(L"LblEnterCount")->GetText(), L"1234");
  // The text has changed since the last painting, so the pop-up is redrawn and pumped before its
  // pixels are read.
  popup->GetPaintManager().GetRoot()->Invalidate();
  ui().Pump();
  // #FF252525 at opacity 175, premultiplied.
  const uint32_t background = ui().Pixel(popup->GetHWND(), 2, 2);
  EXPECT_EQ(background >> 24, static_cast<uint32_t>(CDlgTodayFlow::kOpacity));
  // Each channel is 0x25 = 37, and 37 * 175 / 255 is 25 after rounding down, which is 0x19.
  EXPECT_EQ(background & 0xFFFFFF, 0x191919u) << "the pop-up's background";
  EXPECT_GT(OrangePixels(ui(), popup->GetHWND()), 20) << "the entries are drawn in orange";
  // The cell is told to clear its overlay: the pop-up hides.
  SendMessageW(left->GetHWND(), WM_UI_CELL_CLEAR_AREA, 0, 0);
  // The message was sent rather than posted, so the pop-up must be hidden at once. The right cell
  // got no message and keeps its own.
  EXPECT_FALSE(IsWindowVisible(left->FlowPopup()->GetHWND()));
  EXPECT_TRUE(IsWindowVisible(right->FlowPopup()->GetHWND()));
  // The right cell starts loading another stream: its pop-up hides too.
  right->StartLoading();
  EXPECT_FALSE(IsWindowVisible(right->FlowPopup()->GetHWND()));
  EXPECT_FALSE(right->FlowOverlayShown());
}

// Position 0 and no ShowStream call leave the cell without a picture. The record still creates the
// pop-up and fills in its count, so the number is ready although the window stays hidden.
TEST_F(FrontdeskTodayFlowTest, ACellWithoutAPictureYetKeepsItsPopUpHidden) {
  CVideoWndUI* left = page_->Cell(L"Left");
  Plays(left, 51, 0);
  SdkKeliuDailyInfo flow{};
  flow.store_id = 5;
  flow.entry_count = 9;
  CKeliuLogic::GetInstance()->OnFlowMessage(flow);
  ASSERT_NE(left->FlowPopup(), nullptr);
  EXPECT_FALSE(left->FlowOverlayShown());
  EXPECT_FALSE(IsWindowVisible(left->FlowPopup()->GetHWND()));
  EXPECT_EQ(left->FlowPopup()->FindControl(L"LblEnterCount")->GetText(), L"9");
  EXPECT_EQ(page_->Cell(L"Right")->FlowPopup(), nullptr) << "a cell that plays nothing gets no pop-up";
}

}  // namespace
