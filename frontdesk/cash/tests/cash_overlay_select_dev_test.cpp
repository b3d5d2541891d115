// The camera choice of a cash-overlay order: each bound camera once, the
// store name from the store record, and the answer posted as store, device
// id and channel after the dialog closed.
#include <apigate/pos_records.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/win32/windows.h>

#include <memory>
#include <string>

#include "cash/overlay/dlg_cash_select_dev.h"
#include "base/stores/org_tree_cache.h"
#include "tests/north_store.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"

namespace {

// Checks how the camera picker turns POS bindings and channel records into rows, and which window
// hears about the click. The two builders make records for store 101; the tests put them into the
// fake hub before opening the dialog, since the rows are read as soon as it is up. A plain order
// is answered to the main window held in the application context, a case to the window that opened
// the dialog. Tests that point the context at a local recorder set the handle back to null at the
// end, because the recorder dies with the test.
PosBindInfo SelectDevBinding(int pos, int camera, int channel) {
  PosBindInfo binding{};
  binding.nStoreId = 101;
  binding.nPosDeviceId = pos;
  binding.nCameraDeviceId = camera;
  binding.nChannelId = channel;
  return binding;
}

// The serial is built from the alias, so "Door" gets "SN-Door"; different aliases therefore give
// different keys in the hub's channel map, which is indexed by serial.
SdkChannelInfo SelectDevChannel(int camera, int channel, const char* alias) {
  SdkChannelInfo c{};
  c.nStoreId = 101;
  c.nDeviceAutoId = camera;
  c.nChannelId = channel;
  vexbase::CopyToField(std::string("SN-") + alias, c.achSerial, sizeof(c.achSerial));
  vexbase::CopyToField(alias, c.achAlias, sizeof(c.achAlias));
  return c;
}

class FrontdeskCashOverlaySelectDevTest : public FrontdeskUiTest {};

// Of the six bindings, the three equal ones for camera 7 fold into one row, camera 9 drops out
// because it belongs to POS 12 while the order names POS 11, and camera 5 has no channel record.
// That leaves cameras 7 and 8, in binding order.
TEST_F(FrontdeskCashOverlaySelectDevTest, EachCameraOnceAndTheChoicePostedAsIds) {
  hub().device().posMachines[101] = {SelectDevBinding(11, 7, 1), SelectDevBinding(11, 7, 1), SelectDevBinding(11, 7, 1),
                                     SelectDevBinding(12, 9, 9), SelectDevBinding(11, 8, 2),
                                     SelectDevBinding(11, 5, 5)};  // camera 5 is unknown: no row
  for (const SdkChannelInfo& c : {SelectDevChannel(7, 1, "Door"), SelectDevChannel(8, 2, "Till cam"),
                                  SelectDevChannel(9, 9, "Other till")})
    hub().device().channels[vexbase::FieldText(c.achSerial)] = c;
  SdkStoreInfo north{};
  vexbase::CopyToField("North", north.achStoreName, sizeof(north.achStoreName));
  hub().main().stores[101] = north;
  RecordingTarget mainWindow;
  GetAppContext()->hMainWnd = mainWindow.hwnd();

  CashSelectOrder order;
  order.storeId = 101;
  order.tradeNo = "A-100";
  order.tradeTime = "2026-12-15 09:00:00";
  order.posDeviceId = 11;
  auto dialog = std::make_unique<CDlgCashSelectDev>(order);
  ASSERT_TRUE(dialog->Create(nullptr, L"", WS_POPUP, 0));
  dialog->ShowWindow(true);
  ui().Pump();
  EXPECT_EQ(ui().Text(L"LbOrderNo"), L"A-100");
  EXPECT_EQ(ui().Text(L"lbOrderTime"), L"2026-12-15 09:00:00");
  auto* devices = dynamic_cast<DirectUICore::CContainerUI*>(dialog->FindControl(L"cashDevices"));
  ASSERT_NE(devices, nullptr);
  ASSERT_EQ(devices->GetCount(), 3) << "two rows with a spacer between";
  auto& pm = dialog->GetPaintManager();
  EXPECT_EQ(pm.FindSubControlByName(devices->GetItemAt(0), L"LbCashStoreName")->GetText(), L"North");
  EXPECT_EQ(pm.FindSubControlByName(devices->GetItemAt(0), L"LbCashDeviceName")->GetText(), L"Door");
  EXPECT_EQ(pm.FindSubControlByName(devices->GetItemAt(2), L"LbCashDeviceName")->GetText(), L"Till cam");
  EXPECT_EQ(devices->GetItemAt(1)->GetFixedHeight(), 10);

  // Item 2 is the second camera because the spacer takes index 1. Its binding is camera 8, channel
  // 2, which is the pair the answer must carry.
  ASSERT_TRUE(ClickControl(pm.FindSubControlByName(devices->GetItemAt(2), L"BtnCashVideo")));
  ui().Pump();
  EXPECT_FALSE(IsWindow(dialog->GetHWND()));
  const RecordingTarget::Received* answer = nullptr;
  for (const auto& message : mainWindow.received())
    if (message.msg == WM_UI_CASH_SELECT_DEVICE) answer = &message;
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->wParam, 101u);
  EXPECT_EQ(answer->lParam, CDlgCashSelectDev::CameraParam(8, 2));
  GetAppContext()->hMainWnd = nullptr;
}

// Runs the modal entry point once per table row. The case's nDeviceAutoId of 11 equals the POS id
// of both bindings, so both cameras are listed; the second is typed as GB28181 to show that its
// download button is disabled while its play button still answers.
TEST_F(FrontdeskCashOverlaySelectDevTest, ACaseChoiceAnswersItsOwnerWithTheCameraAndTheDownloadCode) {
  hub().device().posMachines[101] = {SelectDevBinding(11, 7, 1), SelectDevBinding(11, 8, 2)};
  SdkChannelInfo door = SelectDevChannel(7, 1, "Door");
  SdkChannelInfo gb = SelectDevChannel(8, 2, "GB till");
  gb.nDeviceTypeId = CDlgCashSelectDev::kGb28181DeviceType;
  SeedNorthStore({door, gb});
  SdkStoreInfo north{};
  vexbase::CopyToField("North", north.achStoreName, sizeof(north.achStoreName));
  hub().main().stores[101] = north;
  SdkCashUnusualInfo head{};
  head.nStoreId = 101;
  head.nDeviceAutoId = 11;
  vexbase::CopyToField("C-7", head.achTradeNo, sizeof(head.achTradeNo));
  struct CaseAnswer {
    int32_t code;
    // An item index with the spacer counted: 0 is camera 7, 2 is camera 8.
    int row;
    const wchar_t* button;
    bool enabled;
    LPARAM answer;
    LPARAM camera;
  };
  // Code 5 comes back as 5 from BtnDlVideo but as 6 from BtnDlOverlayVideo, so the owner can tell
  // the two downloads apart; code 0 comes back as 0 from BtnCashVideo.
  const CaseAnswer cases[] = {
      {5, 0, L"BtnDlVideo", true, 5, CDlgCashSelectDev::CameraParam(7, 1)},
      {5, 0, L"BtnDlOverlayVideo", true, 6, CDlgCashSelectDev::CameraParam(7, 1)},
      {5, 2, L"BtnDlVideo", false, 0, 0},  // a GB28181 camera downloads nothing
      {0, 2, L"BtnCashVideo", true, 0, CDlgCashSelectDev::CameraParam(8, 2)},
  };
  for (const CaseAnswer& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + vexbase::WideToUtf8(c.button));
    RecordingTarget owner;
    RecordingTarget mainWindow;
    GetAppContext()->hMainWnd = mainWindow.hwnd();
    bool probed = false;
    // The handler must be in place before the dialog opens, because the test gets control back
    // only after the modal has ended. A failed ASSERT in here leaves just the lambda; probed tells
    // the test body that the button was really reached.
    ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
      auto* dialog = dynamic_cast<CDlgCashSelectDev*>(&window);
      ASSERT_NE(dialog, nullptr);
      auto* devices = dynamic_cast<DirectUICore::CContainerUI*>(dialog->FindControl(L"cashDevices"));
      ASSERT_NE(devices, nullptr);
      ASSERT_EQ(devices->GetCount(), 3);
      auto& pm = dialog->GetPaintManager();
      EXPECT_EQ(pm.FindSubControlByName(devices->GetItemAt(0), L"LbCashStoreName")->GetText(), L"North");
      DirectUICore::CControlUI* button = pm.FindSubControlByName(devices->GetItemAt(c.row), c.button);
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->IsEnabled(), c.enabled);
      probed = true;
      // A disabled button cannot end the dialog, so it is closed by hand to let the modal finish.
      if (!c.enabled) {
        dialog->Close(1);
        return;
      }
      ASSERT_TRUE(ClickControl(button));
    });
    OpenCashSelectDevDlgForCase(owner.hwnd(), head, c.code);
    ui().Pump();
    EXPECT_TRUE(probed);
    const RecordingTarget::Received* answer = nullptr;
    for (const auto& message : owner.received())
      if (message.msg == WM_UI_CASH_DEVICE_SELECTED) answer = &message;
    for (const auto& message : mainWindow.received())
      EXPECT_NE(message.msg, static_cast<UINT>(WM_UI_CASH_SELECT_DEVICE)) << "a case's choice is not the page's";
    // The zeros in the table's disabled row are never compared: what counts there is that the
    // owner got no message.
    if (!c.enabled) {
      EXPECT_EQ(answer, nullptr);
      continue;
    }
    ASSERT_NE(answer, nullptr);
    // The halves are swapped against the page's message: here wParam is the camera and lParam the
    // code, there wParam is the store and lParam the camera.
    EXPECT_EQ(static_cast<LPARAM>(answer->wParam), c.camera);
    EXPECT_EQ(answer->lParam, c.answer);
  }
  GetAppContext()->hMainWnd = nullptr;
  // The cache is a singleton, so its contents would otherwise still be there for the next test.
  OrgTreeCache::GetInstance()->Clear();
}

// Calls both entry points from inside the open modal. If either opened a dialog of its own, the
// handler would run again and modals would pass 1.
TEST_F(FrontdeskCashOverlaySelectDevTest, ASecondChoiceWhileOneIsOpenDoesNothing) {
  hub().device().posMachines[101] = {SelectDevBinding(11, 7, 1)};
  SdkChannelInfo door = SelectDevChannel(7, 1, "Door");
  hub().device().channels[vexbase::FieldText(door.achSerial)] = door;
  SdkCashUnusualInfo head{};
  head.nStoreId = 101;
  head.nDeviceAutoId = 11;
  int modals = 0;
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    ++modals;
    OpenCashSelectDevDlgForCase(nullptr, head, 0);  // returns at once: no second modal
    TradeInfo trade{};
    trade.nStoreId = 101;
    OpenCashSelectDevDlg(nullptr, trade);
    static_cast<DirectUICore::CAppWindow&>(window).Close(1);
  });
  OpenCashSelectDevDlgForCase(nullptr, head, 0);
  ui().Pump();
  EXPECT_EQ(modals, 1);
  EXPECT_EQ(ui().ModalCount(), 1);
}

}  // namespace
