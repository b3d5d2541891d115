// End to end: the device configuration dialog over the signed-in main
// window and the simulator's small world. The overlay switches follow the
// account's rights (customer flow 50, receipts 70), a language change
// renames the frame-rate items and keeps the choice, closing forgets the
// device, and the receipt-machine list is rebuilt from each refresh of the
// store's bindings.
#include <gtest/gtest.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/langsel/language_table.h>

#include <algorithm>
#include <string>
#include <vector>

#include "devconfig/tests/devconfig_e2e_fixture.h"

namespace {

constexpr int kRightsDevice = 7003;
constexpr int kRightsChannel = 2;
constexpr int kOverlayPage = 2;
const char* const kCustomerFlowWidget = "1000029";  // right 50
const char* const kReceiptWidget = "1000032";       // right 70

class FrontdeskDevconfigRightsE2eTest : public DevconfigE2eBase {
 protected:
  void SetUp() override {}
  void TearDown() override {
    langsel::CurrentLanguage().Load(std::string(FRONTDESK_PROGRAM_DIR) + "I18N", "English");
    DevconfigE2eBase::TearDown();
  }
  // The first account's widget list with `add` and without `remove`.
  void SetFirstAccountsWidgets(const char* add, const char* remove) {
    const int64_t user = world_.accounts.front().userId;
    sim_->EditWorld([&](cloudsim::World& world) {
      for (auto& rights : world.widgets.rights) {
        if (rights.userId != user) continue;
        auto& list = rights.permissions;
        list.erase(std::remove(list.begin(), list.end(), remove), list.end());
        if (std::find(list.begin(), list.end(), add) == list.end()) list.push_back(add);
      }
    });
  }
  void OpenSignedIn() {
    ASSERT_NO_FATAL_FAILURE(SignIn(app_));
    ASSERT_NO_FATAL_FAILURE(OpenOnMainStream(kRightsDevice, kRightsChannel));
  }
  // On the overlay page.
  void ExpectOverlaySwitches(bool customerFlow, bool receipts) {
    ASSERT_TRUE(ClickPageTab(kOverlayPage)) << "either right shows the overlay tab";
    dlg_->GetPaintManager().UpdateLayout();
    EXPECT_EQ(Shown(L"LblStatisticSet"), customerFlow);
    EXPECT_EQ(Shown(L"BtnStatisticSet"), customerFlow);
    EXPECT_EQ(Shown(L"LblPosSet"), receipts);
    EXPECT_EQ(Shown(L"BtnCashInfoSet"), receipts);
  }
  CFrontdeskApp app_{L"vexor"};
};

TEST_F(FrontdeskDevconfigRightsE2eTest, WithoutTheCustomerFlowRightItsOverlaySwitchIsHidden) {
  ASSERT_NO_FATAL_FAILURE(StartWorld(""));
  SetFirstAccountsWidgets(kReceiptWidget, kCustomerFlowWidget);
  ASSERT_NO_FATAL_FAILURE(OpenSignedIn());
  ExpectOverlaySwitches(false, true);
}

TEST_F(FrontdeskDevconfigRightsE2eTest, WithoutTheReceiptRightItsOverlaySwitchIsHidden) {
  ASSERT_NO_FATAL_FAILURE(StartWorld(""));
  SetFirstAccountsWidgets(kCustomerFlowWidget, kReceiptWidget);
  ASSERT_NO_FATAL_FAILURE(OpenSignedIn());
  ExpectOverlaySwitches(true, false);
}

TEST_F(FrontdeskDevconfigRightsE2eTest, ALanguageChangeRenamesTheFrameRatesAndClosingForgetsTheDevice) {
  ASSERT_NO_FATAL_FAILURE(StartWorld(""));
  ASSERT_NO_FATAL_FAILURE(OpenSignedIn());
  auto* frames = dynamic_cast<DirectUICore::CComboUI*>(dlg_->FindControl(L"CbFrame"));
  ASSERT_NE(frames, nullptr);
  ASSERT_EQ(frames->GetCount(), 13);
  // The stream page shows the camera's own rate (not the list's first).
  ASSERT_TRUE(PumpUntilRealTime([&] { return Shown(L"SetPage") && frames->GetCurSel() > 0; }, kDevconfigE2eWaitMs))
      << "the page loaded";
  const int shown = frames->GetCurSel();
  // The client starts in Chinese (no language setting); the user picks
  // English.
  ASSERT_EQ(frames->GetItemAt(0)->GetText(), L"25\u5E27/\u79D2");
  ASSERT_TRUE(langsel::CurrentLanguage().Load(std::string(FRONTDESK_PROGRAM_DIR) + "I18N", "English"));
  EXPECT_TRUE(PumpUntilRealTime([&] { return frames->GetItemAt(0)->GetText() == L"25 frame/s"; },
                                kDevconfigE2eWaitMs))
      << "the items take the new language";
  EXPECT_EQ(frames->GetItemAt(12)->GetText(), L"1 frame/s");
  EXPECT_EQ(frames->GetCount(), 13);
  EXPECT_EQ(frames->GetCurSel(), shown) << "the choice stays";

  ASSERT_NE(dlg_->currentRequest().dwDeviceAutoId, 0);
  ASSERT_TRUE(ui().Click(L"BtnClose"));
  EXPECT_FALSE(IsWindowVisible(dlg_->GetHWND()));
  EXPECT_EQ(dlg_->currentRequest().dwDeviceAutoId, 0) << "the dialog forgets its device";
  EXPECT_EQ(dlg_->currentRequest().dwStoreId, 0);
}

TEST_F(FrontdeskDevconfigRightsE2eTest, TheReceiptMachineListIsRebuiltWhenTheRefreshedBindingsArrive) {
  ASSERT_NO_FATAL_FAILURE(StartWorld(""));
  ASSERT_NO_FATAL_FAILURE(SignIn(app_));
  // Channel 1 of camera 7003 is bound to the front till of store 301, which
  // has two tills.
  ASSERT_NO_FATAL_FAILURE(OpenOnMainStream(kRightsDevice, 1));
  ASSERT_TRUE(ui().Click(L"BtnParamSet"));
  auto* container = dynamic_cast<DirectUICore::CContainerUI*>(dlg_->FindControl(L"ContainerPosMachine"));
  ASSERT_NE(container, nullptr);
  const auto tiles = [&]() -> DirectUICore::CContainerUI* {
    return container->GetCount() > 0 ? dynamic_cast<DirectUICore::CContainerUI*>(container->GetItemAt(0)) : nullptr;
  };
  ASSERT_TRUE(PumpUntilRealTime([&] { return tiles() && tiles()->GetCount() == 2; }, kDevconfigE2eWaitMs))
      << "the store's tills as check boxes";
  auto* back = dynamic_cast<DirectUICore::COptionUI*>(tiles()->GetItemAt(1));
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->IsSelected()) << "the back till is not bound to the channel";

  // The page again: its load empties the list, and the store's bindings,
  // now known, are refreshed; the refresh's end rebuilds the list.
  ASSERT_TRUE(ui().Click(L"BtnStreamSet"));
  ASSERT_TRUE(ui().Click(L"BtnParamSet"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return tiles() && tiles()->GetCount() == 2; }, kDevconfigE2eWaitMs))
      << "the list is built again from the refreshed bindings";
  auto* front = dynamic_cast<DirectUICore::COptionUI*>(tiles()->GetItemAt(0));
  ASSERT_NE(front, nullptr);
  EXPECT_TRUE(front->IsSelected()) << "the front till is bound to the channel";
}

}  // namespace
