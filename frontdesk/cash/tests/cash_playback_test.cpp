// The cash playback scale drawn headless and probed (trade marks, the
// selected trade, record presence, finding a trade) and the cash video
// cell: its receipt window's place and life, and the 5050/5052/5102
// messages that end in a 5010 to the open cash playback dialog.
#include <vexor/directui/app_window.h>
#include <vexor/directui/container.h>
#include <vexor/gfx/draw_context.h>
#include <vexor/gfx/surface.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "ui/controls/cash_scale_ui.h"
#include "cash/overlay/cash_wnd_ui.h"
#include "video/overlays/dlg_cash_info.h"
#include "base/helpers/local_date.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"

namespace {

// Paints the cash scale into an off-screen surface and reads the pixels back, and runs the cash
// video cell inside a headless dialog. The scale tests use a bare control: the fake SDK holds
// trades under a window handle, and the scale marks them only once tradeWindow is that handle. The
// cell tests build cell and scale from a layout, link them by hand and send the cell messages; its
// play requests land in a recorder standing in for the playback dialog. Open must come first in a
// cell test, since the cell exists only after it.
constexpr int kCashScaleWidth = 800;
constexpr int kCashScaleHeight = 30;
constexpr uint32_t kCashCentre = 1797415200;  // 2026-12-16 10:00:00 UTC (TZ is fixed)

// Writes the time as local text, the form a trade record carries, so the code under test has to
// parse it back to seconds.
TradeInfo CashTradeAt(const char* number, uint32_t seconds) {
  TradeInfo trade{};
  std::strcpy(trade.achTradeNo, number);
  LocalSystemTime local;
  UnixTimeToLocalTime(seconds, &local);
  char text[64] = {};
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", local.wYear, local.wMonth, local.wDay,
                local.wHour, local.wMinute, local.wSecond);
  // Copies one byte less than the field, so the zeroed record keeps its terminator. The source
  // buffer is zero-filled too, so the bytes after the 19 characters are zeros.
  std::memcpy(trade.achTradeTime, text, sizeof(trade.achTradeTime) - 1);
  return trade;
}

class FrontdeskCashScaleTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    scale_.SetDeviceSn("CASHDEV");
    scale_.SetCentreTime(kCashCentre);
    scale_.SetZoomLevel(4);  // one second per pixel: 10:00:00 at x 400
    scale_.SetPos(RECT{0, 0, kCashScaleWidth, kCashScaleHeight});
  }
  // A first of -1 means the colour was not found at all; count is the number of matching pixels,
  // gaps left out.
  struct Run {
    int first = -1;
    int last = -1;
    int count = 0;
  };
  // Paints on a fresh opaque black surface and samples only the pixel row y = 10, so a mark must
  // cross that row. The colour is compared exactly: a blended mark would not be counted.
  Run Render(vexgfx::Argb colour) {
    vexgfx::Surface surface(kCashScaleWidth, kCashScaleHeight);
    surface.Clear(0xFF000000);
    vexgfx::DrawContext dc(surface);
    scale_.DoPaint(dc, RECT{0, 0, kCashScaleWidth, kCashScaleHeight});
    Run run;
    for (int x = 0; x < kCashScaleWidth; ++x) {
      if (surface.GetPixel(x, 10) != colour) continue;
      if (run.first < 0) run.first = x;
      run.last = x;
      ++run.count;
    }
    return run;
  }
  uint32_t LeftEdge() const { return scale_.WindowStart(); }

  CCashScaleUI scale_;
  // Not a real window, just a number that serves as the key of the fake SDK's trade map.
  const HWND window_ = reinterpret_cast<HWND>(0x6101);
};

// At one second per pixel, a trade at left + 110 starts at x 100 and fills 20 pixels. One at left
// + 5 would run from -5 to 15 and is clipped to 15 pixels from x 0; one at left - 10 ends at the
// edge itself and paints nothing.
TEST_F(FrontdeskCashScaleTest, TradesAreMarkedFromTheirAdvanceForTheDisplayTime) {
  ASSERT_EQ(scale_.ScaleWidth(), kCashScaleWidth) << "no index box";
  const uint32_t left = LeftEdge();
  const uint32_t right = scale_.WindowEnd();
  struct MarkCase {
    const char* what;
    uint32_t tradeTime;
    int first;
    int count;
  };
  // advance 10 s, display 20 s: a trade at t is marked over [t - 10, t + 10].
  const MarkCase cases[] = {
      {"inside", left + 110, 100, 20},
      {"straddling the left edge", left + 5, 0, 15},
      {"straddling the right edge", right - 5, kCashScaleWidth - 15, 15},
      {"wholly before the left edge", left - 30, -1, 0},
      {"ending exactly at the left edge", left - 10, -1, 0},
      {"wholly after the right edge", right + 11, -1, 0},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.what);
    hub().qzsdk().windowTrades[window_] = {CashTradeAt("T-1", c.tradeTime)};
    // The trades are already in the fake here, so an empty picture proves that the handle alone
    // switches the marks on.
    scale_.tradeWindow = nullptr;
    EXPECT_EQ(Render(CCashScaleUI::kTradeMarkColour).count, 0) << "no trade window, no marks";
    scale_.tradeWindow = window_;
    const Run run = Render(CCashScaleUI::kTradeMarkColour);
    EXPECT_EQ(run.first, c.first);
    EXPECT_EQ(run.count, c.count);
  }
}

// The selection is given as the start of the mark, not the trade's time: T-1 at left + 110 is
// selected by left + 100. Its mark is fully covered, so the first pixel left in the mark colour is
// T-2's, at 300 - 10 = 290.
TEST_F(FrontdeskCashScaleTest, TheSelectedTradeIsDrawnOverTheMarksAndANarrowMarkTakesOnePixel) {
  const uint32_t left = LeftEdge();
  hub().qzsdk().windowTrades[window_] = {CashTradeAt("T-1", left + 110), CashTradeAt("T-2", left + 300)};
  scale_.tradeWindow = window_;
  EXPECT_EQ(Render(CCashScaleUI::kSelectedTradeColour).count, 0) << "nothing selected";
  scale_.selectedTradeStart = left + 100;
  const Run selected = Render(CCashScaleUI::kSelectedTradeColour);
  EXPECT_EQ(selected.first, 100);
  EXPECT_EQ(selected.count, 20);
  EXPECT_EQ(Render(CCashScaleUI::kTradeMarkColour).first, 290) << "the other trade stays marked";

  // Zero means no selection, so both trades go back to the mark colour. 20 s is less than a fifth
  // of a 108-s pixel, and the trades lie 190 s apart, so two separate pixels are expected.
  scale_.selectedTradeStart = 0;
  scale_.SetZoomLevel(1);  // 108 s a pixel
  scale_.displaySeconds = 20;
  EXPECT_EQ(Render(CCashScaleUI::kTradeMarkColour).count, 2) << "each 20-s mark one pixel wide";
}

// State 1 means records are there; -1 and -2 both count as none. Mode 2 looks at the cloud state
// and ignores the device, mode 3 does the reverse. The last two cases differ only in the trade
// window, which is enough by itself to report records.
TEST_F(FrontdeskCashScaleTest, RecordPresenceFollowsTheSourceModeAndTheTradeWindow) {
  struct PresenceCase {
    int mode;
    int cloud;
    int device;
    bool tradeWindow;
    bool has;
  };
  const PresenceCase cases[] = {
      {1, 1, -1, false, true}, {2, 1, -1, false, true}, {3, 1, -1, false, false}, {3, -1, 1, false, true},
      {2, -1, 1, false, false}, {1, -2, -2, false, false}, {1, -2, -2, true, true},
  };
  for (const PresenceCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.cloud) + " " + std::to_string(c.device));
    scale_.SetSourceMode(c.mode);
    scale_.SetCloudState(c.cloud);
    scale_.SetDeviceState(c.device);
    scale_.SetThirdState(1);  // the third list alone never counts
    scale_.tradeWindow = c.tradeWindow ? window_ : nullptr;
    EXPECT_EQ(scale_.HasRecords(), c.has);
  }
}

// The result is 0 for a hit and -1 otherwise. Each miss takes away one thing: the trade window,
// the number, a matching trade and, last, the device serial.
TEST_F(FrontdeskCashScaleTest, FindTradeCopiesTheTradeOfThatNumber) {
  TradeInfo found{};
  EXPECT_EQ(scale_.FindTrade("T-2", &found), -1) << "no trade data yet";
  hub().qzsdk().windowTrades[window_] = {CashTradeAt("T-1", kCashCentre), CashTradeAt("T-2", kCashCentre + 60)};
  scale_.tradeWindow = window_;
  EXPECT_EQ(scale_.FindTrade("", &found), -1);
  EXPECT_EQ(scale_.FindTrade("T-9", &found), -1);
  ASSERT_EQ(scale_.FindTrade("T-2", &found), 0);
  // Only T-2 lies 60 s after the centre, so the time proves that the right record was copied.
  EXPECT_EQ(CashTradeSeconds(found), kCashCentre + 60);
  scale_.SetDeviceSn("");
  EXPECT_EQ(scale_.FindTrade("T-2", &found), -1) << "no device key";
}

// A dialog with the cash cell and its scale, built by the cash builder.
class CashTestDialog : public DirectUICore::CAppWindow {
 public:
  explicit CashTestDialog(const std::wstring& layout) : CAppWindow(layout, 255, false) {}
  // Called for the layout's tags; without it the dialog could not turn CashVideoWnd and CashScale
  // into their controls.
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override { return CreatePlaybackControlFor(className); }
  static DirectUICore::CControlUI* CreatePlaybackControlFor(LPCWSTR className) {
    return CreateCashPlaybackControl(className);
  }
  // The cast is unchecked and relies on the layout giving this name to that class. A missing
  // control stays null, which Open asserts against.
  CCashWndUI* cell() { return static_cast<CCashWndUI*>(FindControl(L"CashVideoWnd")); }
  CCashScaleUI* scale() { return static_cast<CCashScaleUI*>(FindControl(L"CashScale")); }
};

class FrontdeskCashCellTest : public FrontdeskUiTest {
 protected:
  // May be called again within a test to get another size, so a window left from the last call is
  // destroyed first.
  void Open(int width, int height) {
    if (dialog_ && IsWindow(dialog_->GetHWND())) DestroyWindow(dialog_->GetHWND());
    // The extra 30 is the scale's fixed height, which leaves the cell exactly the width and height
    // asked for.
    const std::wstring layout = L"<Window size=\"" + std::to_wstring(width) + L"," + std::to_wstring(height + 30) +
                                L"\"><VerticalLayout><CashVideoWnd name=\"CashVideoWnd\"/>"
                                L"<CashScale name=\"CashScale\" height=\"30\"/></VerticalLayout></Window>";
    dialog_ = std::make_unique<CashTestDialog>(layout);
    ASSERT_NE(dialog_->Create(nullptr, L"cash", WS_POPUP, 0, 100, 100, width, height + 30), nullptr);
    dialog_->ShowWindow(true);
    vexwin32::headless::PumpUntilIdle();
    // Layout is forced between two pumps, so the cell has its final place before a test measures
    // it.
    dialog_->GetPaintManager().UpdateLayout();
    vexwin32::headless::PumpUntilIdle();
    ASSERT_NE(dialog_->cell(), nullptr);
    ASSERT_NE(dialog_->scale(), nullptr);
    dialog_->scale()->SetDeviceSn("CASHDEV");
    dialog_->cell()->cashScale = dialog_->scale();
    // The cell's play requests go to the window in this handle, so it must be set before any
    // message is sent to the cell.
    GetAppContext()->hCashPlayDlg = playDialog_.hwnd();
  }
  void TearDown() override {
    // Drops the recorder's handle from the context before the dialog and its cell are destroyed.
    ResetAppContext();
    if (dialog_ && IsWindow(dialog_->GetHWND())) DestroyWindow(dialog_->GetHWND());
    dialog_.reset();
    FrontdeskUiTest::TearDown();
  }
  HWND Cell() { return dialog_->cell()->GetHWND(); }
  // Pumps first, so that requests still in the queue are counted. The list runs from the start of
  // the test; reading it clears nothing.
  std::vector<WPARAM> PlayRequests() {
    vexwin32::headless::PumpUntilIdle();
    std::vector<WPARAM> requests;
    for (const auto& received : playDialog_.received())
      if (received.msg == WM_UI_PLAY_REQUEST) requests.push_back(received.wParam);
    return requests;
  }

  RecordingTarget playDialog_;
  std::unique_ptr<CashTestDialog> dialog_;
};

// The five messages give four requests: trade data asks with 1, the failed query with 0, and each
// record list for the cell's own device with 2, whether it found records or not. The list of the
// other device asks for nothing.
TEST_F(FrontdeskCashCellTest, TradeDataQueryFailuresAndRecordListsAskTheDialogToPlay) {
  Open(800, 600);
  SendMessageW(Cell(), WM_UI_POS_DATA, 0, 0);
  EXPECT_EQ(dialog_->scale()->tradeWindow, Cell()) << "the cell's trades are marked";
  SendMessageW(Cell(), WM_UI_POS_QUERY_FAILED, 0, 0);
  const std::wstring serial = L"CASHDEV";
  // The serial travels as a bare pointer to a local string; SendMessageW returns only after the
  // message is handled, so the string lives long enough.
  SendMessageW(Cell(), WM_UI_RECORD_LIST, 1, reinterpret_cast<LPARAM>(serial.c_str()));
  EXPECT_EQ(dialog_->scale()->GetDeviceState(), 1);
  SendMessageW(Cell(), WM_UI_RECORD_LIST, 0, reinterpret_cast<LPARAM>(serial.c_str()));
  EXPECT_EQ(dialog_->scale()->GetDeviceState(), -2);
  const std::wstring other = L"OTHERDEV";
  SendMessageW(Cell(), WM_UI_RECORD_LIST, 1, reinterpret_cast<LPARAM>(other.c_str()));
  EXPECT_EQ(dialog_->scale()->GetDeviceState(), -2) << "another device's list";
  EXPECT_EQ(PlayRequests(), (std::vector<WPARAM>{1, 0, 2, 2}));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_QUERY_FAIL_VEP")) << "over the cell";
}

// The receipt starts a tenth of the cell's height below its top: 20 pixels in the 200-high cell,
// 60 in the 600-high one. Both rectangles are in screen coordinates.
TEST_F(FrontdeskCashCellTest, TheReceiptSitsOverTheTopLeftPartOfTheCell) {
  struct PlaceCase {
    int width;
    int height;
    int receiptWidth;
    int receiptHeight;
  };
  for (const PlaceCase& c : {PlaceCase{300, 200, 250, 150}, PlaceCase{800, 600, 450, 236}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    Open(c.width, c.height);
    TradeInfo trade = CashTradeAt("T-1", kCashCentre);
    dialog_->cell()->ShowTrade(trade);
    CDlgCashInfo* receipt = dialog_->cell()->ReceiptWindow();
    ASSERT_NE(receipt, nullptr);
    RECT cell{};
    GetWindowRect(Cell(), &cell);
    const RECT placed = receipt->ScreenRect();
    EXPECT_EQ(placed.left, cell.left);
    EXPECT_EQ(placed.top, cell.top + (cell.bottom - cell.top) / 10);
    EXPECT_EQ(placed.right - placed.left, c.receiptWidth);
    EXPECT_EQ(placed.bottom - placed.top, c.receiptHeight);
    EXPECT_TRUE(receipt->IsShown());
  }
}

TEST_F(FrontdeskCashCellTest, PlayStatesAndTheEndOfTheDisplayTimeTakeTheReceiptDown) {
  Open(800, 600);
  TradeInfo trade = CashTradeAt("T-1", kCashCentre);
  dialog_->cell()->ShowTrade(trade);
  // The pointer is read through to the end of the test, also after later trades, so the cell has
  // to reuse one receipt window instead of making a new one.
  CDlgCashInfo* receipt = dialog_->cell()->ReceiptWindow();
  dialog_->cell()->ShowPlayState(PlayWndInfo{}, kCellStreamStarting);
  EXPECT_TRUE(receipt->IsShown()) << "playing keeps it";
  dialog_->cell()->ShowPlayState(PlayWndInfo{}, kCellClosed);
  EXPECT_FALSE(receipt->IsShown());
  EXPECT_FALSE(receipt->HasReceipt());
  EXPECT_FALSE(dialog_->cell()->ReceiptWanted());

  dialog_->cell()->ShowTrade(trade);
  // The service's display time (5 s for none) passes on the manual clock.
  for (int tick = 0; tick < 10; ++tick) ui().Advance(CDlgCashInfo::kScrollPeriodMs);
  EXPECT_FALSE(receipt->IsShown());
  EXPECT_FALSE(dialog_->cell()->ReceiptWanted());
  // Both messages can make the cell place its receipt again; with ReceiptWanted false they must
  // leave it hidden.
  SendMessageW(Cell(), WM_MOVE, 0, 0);
  SendMessageW(Cell(), WM_SHOWWINDOW, 1, 0);
  EXPECT_FALSE(receipt->IsShown()) << "moving or showing the cell does not bring it back";
  dialog_->cell()->ShowTrade(trade);
  EXPECT_TRUE(receipt->IsShown()) << "the next trade does";
}

TEST_F(FrontdeskCashCellTest, ATradeTheRelaySendsIsMarkedAndPutUp) {
  Open(800, 600);
  // The test keeps ownership and passes only the address: the cell must neither free the record
  // nor hold on to the pointer, but copy what it needs before the call returns.
  auto trade = std::make_unique<TradeInfo>(CashTradeAt("T-5", kCashCentre));
  SendMessageW(Cell(), WM_UI_CELL_POS_DATA, reinterpret_cast<WPARAM>(trade.get()), 0);
  std::memset(trade.get(), 0x55, sizeof(TradeInfo));  // the sender's record is gone
  EXPECT_EQ(dialog_->scale()->tradeWindow, Cell());
  ASSERT_NE(dialog_->cell()->ReceiptWindow(), nullptr);
  EXPECT_TRUE(dialog_->cell()->ReceiptWindow()->IsShown());
  // The number may stand in any row of the receipt, so one match is enough. Finding T-5 after the
  // overwrite shows that the text came from the cell's own copy.
  bool numbered = false;
  for (DirectUICore::CContainerUI* row : dialog_->cell()->ReceiptWindow()->Rows())
    numbered = numbered || row->FindSubControl(L"KeyFive")->GetText() == L"T-5";
  EXPECT_TRUE(numbered);
}

}  // namespace
