// The receipt dialog of a cash-overlay order: its title, the header lines
// the service's setting leaves, and "look video", which closes the dialog
// before the page is asked to play.
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/win32/windows.h>

#include <memory>
#include <string>

#include "cash/overlay/dlg_cash_overlay_info.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"

namespace {

// Adds no override and only inherits the constructors, so the clicks in the test below run the
// dialog's real handlers, unlike the spy windows of the map tests.
class OverlayInfoWindow : public CDlgCashOverlayInfo {
 public:
  using CDlgCashOverlayInfo::CDlgCashOverlayInfo;
};

TEST(FrontdeskCashOverlayInfoNames, TheDialogIsCalledByItsLayout) {
  EXPECT_STREQ(CDlgCashOverlayInfo::kLayout, L"Cash_Overlay/Dlg_CashOverlay_Info.xml");
}

class FrontdeskCashOverlayInfoDlgTest : public FrontdeskUiTest {};

TEST_F(FrontdeskCashOverlayInfoDlgTest, HiddenFieldsLeaveThreeHeaderLinesAndLookVideoClosesFirst) {
  SdkCashOverlaySetting& setting = hub().main().cashSetting;
  // Both settings are made before the dialog is created, so the receipt is built with the device
  // and salesman lines hidden.
  setting.stDeviceSn.byIgnore = 1;
  setting.stSalesmanName.byIgnore = 1;
  RecordingTarget mainWindow;
  // The recording window stands in as the main window, so what the dialog sends there can be read
  // back after the click.
  GetAppContext()->hMainWnd = mainWindow.hwnd();
  auto dialog = std::make_unique<OverlayInfoWindow>();
  vexbase::CopyToField("North", dialog->trade.achStoreName, sizeof(dialog->trade.achStoreName));
  vexbase::CopyToField("Till 1", dialog->trade.achDeviceTitle, sizeof(dialog->trade.achDeviceTitle));
  vexbase::CopyToField("A-100", dialog->trade.achTradeNo, sizeof(dialog->trade.achTradeNo));
  // Taken before Create, so the expected texts come from the trade as filled here, whatever the
  // dialog does with its own.
  const TradeInfo copy = dialog->trade;
  ASSERT_TRUE(dialog->Create(nullptr, L"", WS_POPUP, 0));
  dialog->ShowWindow(true);
  ui().Pump();
  auto* receipt = dynamic_cast<DirectUICore::CContainerUI*>(dialog->FindControl(L"CashInfoExpend"));
  ASSERT_NE(receipt, nullptr);
  CashContainerInfoImp renderer;
  TradeInfo trade = copy;
  std::wstring label, value;
  // The expected text comes from the renderer itself, so the test checks which line stands where
  // and not the wording.
  renderer.GetReceiptField(kCashFieldTitle, trade, label, value);
  EXPECT_EQ(receipt->GetItemAt(0)->GetText(), value);
  EXPECT_EQ(receipt->GetItemAt(0)->GetToolTip(), value);
  ASSERT_GT(receipt->GetCount(), 6);
  for (int field : {kCashFieldTradeNo, kCashFieldTradeTime, kCashFieldCashier}) {
    SCOPED_TRACE(field);
    label.clear();
    renderer.GetReceiptField(field, trade, label, value);
    // The header lines start at item 2: the trade number gives 2 + 0, and the fields that follow
    // it take the next places, up to the separator at item 5.
    auto* row = dynamic_cast<DirectUICore::CContainerUI*>(receipt->GetItemAt(2 + field - kCashFieldTradeNo));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetItemAt(0)->GetText(), label);
  }
  // A hidden field that still took a row would push a labelled line into this place.
  auto* afterHeader = dynamic_cast<DirectUICore::CContainerUI*>(receipt->GetItemAt(5));
  ASSERT_NE(afterHeader, nullptr);
  EXPECT_EQ(afterHeader->GetItemAt(0)->GetText(), L"") << "the separator follows the three lines";

  ASSERT_TRUE(ClickControl(dialog->FindControl(L"BtnCashVideo")));
  ui().Pump();
  // The unique_ptr still owns the object after its window is gone, so the handle can be asked for
  // here.
  EXPECT_FALSE(IsWindow(dialog->GetHWND())) << "closed before the page plays";
  bool asked = false;
  for (const auto& message : mainWindow.received()) asked = asked || message.msg == WM_UI_CASH_OVERLAY_INFO;
  EXPECT_TRUE(asked);
  // The recording window is a local of this test, so its handle must not stay in the shared
  // context.
  GetAppContext()->hMainWnd = nullptr;
}

}  // namespace
