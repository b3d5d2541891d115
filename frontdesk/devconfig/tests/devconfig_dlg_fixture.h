#pragma once
// The device configuration dialog's single instance on the fake business
// layer: created hidden for each test, released after it.
#include <vexor/directui/control.h>
#include <vexor/win32/headless.h>

#include <string>

#include "devconfig/device_config_dlg.h"
#include "devconfig/tests/devconfig_page_tabs.h"
#include "testkit/fake_fixture.h"

// A channel record as the device list gives it.
inline DeviceConfigChannel DevconfigChannelOf(const wchar_t* name, const char* serial, int32_t storeId,
                                              int32_t deviceId, int32_t channelId, int32_t deviceType) {
  DeviceConfigChannel channel;
  channel.name = name;
  channel.serial = serial;
  channel.storeId = storeId;
  channel.deviceId = deviceId;
  channel.channelId = channelId;
  channel.deviceType = deviceType;
  return channel;
}

class DevconfigDialogFixture : public FrontdeskUiTest {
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
  // A new dialog: it reads the account's rights when it is built.
  void RebuildDialog() {
    CDeviceConfigDlg::ReleaseInstance();
    CDeviceConfigDlg::Show(nullptr);
    dlg_ = CDeviceConfigDlg::Instance();
    ASSERT_NE(dlg_, nullptr);
    vexwin32::headless::PumpUntilIdle();
  }
  // Scripts the business layer's answers that offer `page`'s tab: the AI or
  // face capability, the editing role or the overlay right it needs; what
  // the test scripted stays where it offers the tab already.
  void ScriptAnswersOffering(int page) {
    const long long capability = hub().Scripted("HubletQzSdk.GetDeviceFunctionUser");
    const bool faceOrAi = capability == 1 || capability == 2;
    if (page == CDeviceConfigDlg::kCaptureAreaPage && !faceOrAi) hub().Script("HubletQzSdk.GetDeviceFunctionUser", 2);
    if (page == kAiParamPage && !faceOrAi && capability != kFlowCapability) {
      hub().Script("HubletQzSdk.GetDeviceFunctionUser", kFlowCapability);
    }
    if (page == CDeviceConfigDlg::kAcceptancePage || page == CDeviceConfigDlg::kKeliuPage) {
      hub().Script("HubletQzSdk.GetDeviceFunctionUser", kFlowCapability);
    }
    if (page == CDeviceConfigDlg::kHumanPage || page == CDeviceConfigDlg::kKeliuPage) hub().Script("HubletLogin.HasRole101", 1);
    if (page == kOverlayPage) hub().Script("HubletLogin.HasRight", 1);
  }
  // A click on `page`'s tab in the left column; false when the tab is not
  // shown.
  bool ClickPageTab(int page) { return ::ClickPageTab(ui(), *dlg_, page); }
  // Binds the dialog to the channel, hands it the channel's capability
  // answer (the tabs it offers appear), shows it and opens the page by its
  // tab, as the device list and the user do; the page the binding opens
  // needs no click.
  void OpenPage(const DeviceConfigChannel& channel, int page) {
    ScriptAnswersOffering(page);
    dlg_->SetDevice(channel);
    dlg_->ShowLoading(true);
    dlg_->ShowWindow(true);
    if (dlg_->currentPage() != page) {
      ASSERT_TRUE(ClickPageTab(page)) << "the tab of page " << page;
    }
    ASSERT_EQ(dlg_->currentPage(), page);
  }
  // Binds the shown dialog, for an administrator, to channel 1 of device
  // 345 in store 12 and opens the page.
  void BindShown(const wchar_t* name, const char* serial, int page) {
    hub().Script("HubletLogin.HasRole101", 1);
    ASSERT_NO_FATAL_FAILURE(OpenPage(DevconfigChannelOf(name, serial, 12, 345, 1, kSdCardDeviceType), page));
  }
  DirectUICore::CControlUI* Control(const wchar_t* name) { return dlg_->FindControl(name); }
  bool Shown(const wchar_t* name) { return Control(name) && Control(name)->IsVisible(); }
  bool Enabled(const wchar_t* name) { return Control(name) && Control(name)->IsEnabled(); }
  std::wstring Text(const wchar_t* name) { return Control(name) ? Control(name)->GetText() : L"<none>"; }

  static constexpr int kOverlayPage = 2;
  static constexpr int kGb28181Page = 10;
  static constexpr int kAiParamPage = 12;
  // The AI capability of a customer-flow camera: the AI, acceptance and
  // customer-flow tabs.
  static constexpr int kFlowCapability = 8;

  CDeviceConfigDlg* dlg_ = nullptr;
};
