#pragma once
// The device configuration dialog's end-to-end base: the simulator over a
// small world (the shipped one or a test's own file), a signed-in client
// with its device list loaded, and the dialog released after each test.
#include <vexor/base/debug_output.h>
#include <vexor/directui/control.h>

#include <memory>
#include <string>

#include <hublet/hublet.h>
#include <hublet/hublet_device.h>
#include <json/json.h>

#include "devconfig/device_config_dlg.h"
#include "devconfig/tests/devconfig_page_tabs.h"
#include "base/stores/device_item.h"
#include "base/stores/org_tree_cache.h"
#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "sim_start.h"
#include "testkit/real_time_pump.h"
#include "testkit/ui_fixture.h"

inline constexpr int kDevconfigE2eWaitMs = 20000;

// A world's first account in the administrator role (101), which offers the
// human detection and customer-flow tabs and makes the pages editable.
inline void MakeFirstAccountAdministrator(Json::Value& world) {
  Json::Value role;
  role["role_id"] = 101;
  role["role_name"] = "Administrator";
  role["role_level"] = 1;
  role["role_auto_id"] = 799;
  world["accounts"][0]["roles"].append(role);
}

// A device's AI capability in a world (its model's function type, which the
// capability answer gives).
inline void SetAiCapability(Json::Value& world, int deviceId, int capability) {
  for (Json::Value& model : world["widgets"]["device_models"]) {
    if (model["device_auto_id"].asInt() == deviceId) model["device_func_type"] = capability;
  }
}

class DevconfigE2eBase : public FrontdeskUiBase {
 protected:
  // Starts the simulator over `worldFile` (empty: the small world).
  void StartWorld(const std::string& worldFile) {
    cloudsim::Options options = cloudsim::testing::WorldOptions("small");
    if (!worldFile.empty()) options.worldFile = worldFile;
    std::string error;
    sim_ = cloudsim::testing::StartSmallWorld(options, &error);
    ASSERT_TRUE(sim_) << error;
    world_ = sim_->WorldCopy();
    FrontdeskUiBase::SetUp();
    OrgTreeCache::GetInstance()->Clear();
    OrgTreeCache::GetInstance()->ready = false;
  }
  void TearDown() override {
    CDeviceConfigDlg::ReleaseInstance();
    OrgTreeCache::GetInstance()->Clear();
    FreeHublet();
    FrontdeskUiBase::TearDown();
    if (sim_) sim_->Stop();
  }

  void SignIn(CFrontdeskApp& app) {
    const cloudsim::Account& account = world_.accounts.front();
    ASSERT_NO_FATAL_FAILURE(StartAndSignIn(app, account.account, account.password, kDevconfigE2eWaitMs));
    ASSERT_TRUE(PumpUntilRealTime([] { return OrgTreeCache::GetInstance()->ready; }, kDevconfigE2eWaitMs));
    ASSERT_TRUE(PumpUntilRealTime([this] { return DeviceListLoaderEnded(debug_); }, kDevconfigE2eWaitMs));
  }
  // Opens the dialog on a channel of the device list, kept on the main
  // stream so that it opens on the main stream's page.
  void OpenOnMainStream(int deviceId, int channelId) {
    // The tree is ready once its channels came; the stores that hold them
    // come from the loader after, later still on a loaded machine.
    CDeviceItem* item = nullptr;
    PumpUntilRealTime(
        [&] { return (item = OrgTreeCache::GetInstance()->FindDevice(deviceId, channelId, nullptr)) != nullptr; },
        kDevconfigE2eWaitMs);
    ASSERT_NE(item, nullptr) << "the world's channel is in the device list";
    CDeviceConfigDlg::Show(GetAppContext()->hMainWnd);
    dlg_ = CDeviceConfigDlg::Instance();
    ASSERT_NE(dlg_, nullptr);
    const DeviceConfigChannel channel = DeviceConfigChannelOf(*item);
    GetDevicePtr()->SetDeviceRateType(channel.serial.c_str(), 1);
    dlg_->SetDevice(channel);
    dlg_->ShowLoading(true);
    dlg_->ShowWindow(true);
    ASSERT_EQ(dlg_->currentRequest().nKind, 1);
    PumpUntilRealTime([] { return false; }, 50);
    dlg_->GetPaintManager().UpdateLayout();
  }
  // A click on a page's tab once the channel's capability answer, which
  // reaches the dialog through the device list, shows it.
  bool ClickPageTab(int page) {
    return PumpUntilRealTime([&] { return Shown(kDevconfigPageButtons[page]); }, kDevconfigE2eWaitMs) &&
           ::ClickPageTab(ui(), *dlg_, page);
  }
  bool Shown(const wchar_t* name) {
    DirectUICore::CControlUI* control = dlg_->FindControl(name);
    return control && control->IsVisible();
  }
  std::wstring Text(const wchar_t* name) {
    DirectUICore::CControlUI* control = dlg_->FindControl(name);
    return control ? control->GetText() : L"<none>";
  }

  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
  cloudsim::World world_;
  vexbase::DebugOutputCapture debug_;
  CDeviceConfigDlg* dlg_ = nullptr;
};
