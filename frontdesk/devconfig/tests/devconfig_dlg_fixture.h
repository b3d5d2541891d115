#pragma once
// The device configuration dialog's single instance on the fake business
// layer: created hidden for each test, released after it.
#include <vexor/directui/control.h>
#include <vexor/win32/headless.h>

#include <string>

#include "devconfig/device_config_dlg.h"
#include "testkit/fake_fixture.h"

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
  // Binds the shown dialog, for an administrator, to channel 1 of device
  // 345 in store 12 and opens the page.
  void BindShown(const wchar_t* name, const char* serial, int page) {
    hub().Script("HubletLogin.HasRole101", 1);
    DeviceConfigChannel channel;
    channel.name = name;
    channel.serial = serial;
    channel.storeId = 12;
    channel.deviceId = 345;
    channel.channelId = 1;
    channel.deviceType = 3;
    dlg_->SetDevice(channel);
    dlg_->ShowWindow(true);
    dlg_->SelectPage(page);
  }
  DirectUICore::CControlUI* Control(const wchar_t* name) { return dlg_->FindControl(name); }
  bool Shown(const wchar_t* name) { return Control(name) && Control(name)->IsVisible(); }
  bool Enabled(const wchar_t* name) { return Control(name) && Control(name)->IsEnabled(); }
  std::wstring Text(const wchar_t* name) { return Control(name) ? Control(name)->GetText() : L"<none>"; }

  CDeviceConfigDlg* dlg_ = nullptr;
};
