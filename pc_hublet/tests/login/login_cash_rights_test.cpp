// The login chain of a user holding the cash overlay (70) and cash protect
// (71) rights: once the rights are known it asks the web-API client for the
// overlay's settings and the abnormal-trade types, which reach the
// simulator's pos and loss-prevention endpoints.
#include <algorithm>
#include <string>

#include "login_fixture.h"

namespace logintest {
namespace {

// The widget ids the service names the two rights by.
constexpr char kCashOverlayWidget[] = "1000032";
constexpr char kCashProtectWidget[] = "1000094";

class HubletLoginCashRights : public HostFixture {
 protected:
  // Gives the owner the cash protect right beside the overlay right it holds.
  void GrantCashProtect() {
    sim_->EditWorld([](cloudsim::World& world) {
      for (cloudsim::UserRights& rights : world.widgets.rights) {
        if (rights.userId == 501) rights.permissions.push_back(kCashProtectWidget);
      }
    });
  }
};

TEST_F(HubletLoginCashRights, BothRightsAskForTheOverlaySettingsAndTheAbnormalTypes) {
  GrantCashProtect();
  ASSERT_TRUE(SignIn(kOwner, kOwnerPassword));
  EXPECT_EQ(login().HasRight(70), 1);
  EXPECT_EQ(login().HasRight(71), 1);
  ASSERT_TRUE(WaitForRequests(cloudsim::kStandardService, "/pos/config/play", 1));
  ASSERT_TRUE(WaitForRequests(cloudsim::kStandardService, "/pos/abnormal/list", 1));
  // Each once for the sign-in.
  EXPECT_EQ(sim_->JournalFor(cloudsim::kStandardService, "/pos/config/play").size(), 1u);
  EXPECT_EQ(sim_->JournalFor(cloudsim::kStandardService, "/pos/abnormal/list").size(), 1u);
}

TEST_F(HubletLoginCashRights, WithoutTheRightsNeitherIsAskedFor) {
  sim_->EditWorld([](cloudsim::World& world) {
    for (cloudsim::UserRights& rights : world.widgets.rights) {
      auto& ids = rights.permissions;
      ids.erase(std::remove(ids.begin(), ids.end(), kCashOverlayWidget), ids.end());
    }
  });
  ASSERT_TRUE(SignIn(kOwner, kOwnerPassword));
  EXPECT_EQ(login().HasRight(70), 0);
  ASSERT_TRUE(WaitForRequests(cloudsim::kStandardService, "/business/config/detail", 1));
  EXPECT_TRUE(sim_->JournalFor(cloudsim::kStandardService, "/pos/config/play").empty());
  EXPECT_TRUE(sim_->JournalFor(cloudsim::kStandardService, "/pos/abnormal/list").empty());
}

}  // namespace
}  // namespace logintest
