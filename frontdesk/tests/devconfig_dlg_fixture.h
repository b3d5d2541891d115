/*
 * Gives each test name-based access to the dialog's controls. SetUp starts the base fixture before
 * showing the dialog, and TearDown releases the dialog before the base goes.
 */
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
  DirectUICore::CControlUI* Control(const wchar_t* name) { return dlg_->FindControl(name); }
  bool Shown(const wchar_t* name) { return Control(name) && Control(name)->IsVisible(); }
  bool Enabled(const wchar_t* name) { return Control(name) && Control(name)->IsEnabled(); }
  std::wstring Text(const wchar_t* name) { return Control(name) ? Control(name)->GetText() : L"<none>"; }

  CDeviceConfigDlg* dlg_ = nullptr;
};
