// The service domain table, the token and the session reset.
#include <gtest/gtest.h>

#include "apigate/apigate.h"
#include "core/main_manager.h"
#include "core/web_runable.h"

namespace {

// Files values through the manager singleton and reads them back from it and from the exports,
// which shows that both sides work on one shared state. SetUp fetches the instance and TearDown
// ends it with Sdk_Free, so that addresses and tokens do not carry over into the next test.
class ApigateDomains : public ::testing::Test {
 protected:
  void SetUp() override { manager_ = CMainManager::GetInstance(); }
  void TearDown() override { Sdk_Free(); }
  CMainManager* manager_ = nullptr;
};

// The second address for index 1 is ignored, yet AddDomain still returns 0, so the result does not
// tell a caller whether its address was kept.
TEST_F(ApigateDomains, FirstAddressFiledForAnIndexStays) {
  EXPECT_EQ(manager_->AddDomain(1, "https://event.one"), 0);
  EXPECT_EQ(manager_->AddDomain(1, "https://event.two"), 0);
  EXPECT_EQ(manager_->AddDomain(14, "https://base"), 0);
  EXPECT_EQ(manager_->GetDomain(1), "https://event.one");
  EXPECT_EQ(Sdk_GetDomain(14), "https://base");
  EXPECT_EQ(Sdk_GetDomain(3), "");
}

TEST_F(ApigateDomains, ResetForgetsTokenTableAndWidgetFlagOnly) {
  manager_->AddDomain(14, "https://base");
  manager_->SetToken("tok");
  manager_->SetLoggedIn(true);
  manager_->SetWidgetFlag(1);
  manager_->SetStoreList({SdkStoreInfo{}});
  Sdk_Reset();
  EXPECT_EQ(Sdk_GetDomain(14), "");
  EXPECT_EQ(manager_->GetToken(), "");
  EXPECT_EQ(manager_->GetWidgetFlag(), 0);
  EXPECT_TRUE(manager_->IsLoggedIn());
  std::vector<SdkStoreInfo> stores;
  EXPECT_EQ(Get_StoreList(&stores), 1) << "caches survive a reset";
  // The next login refills the table from scratch.
  manager_->AddDomain(14, "https://base-2");
  // Since a filed address stays, base-2 can show up here only if the reset really emptied entry
  // 14.
  EXPECT_EQ(Sdk_GetDomain(14), "https://base-2");
}

TEST_F(ApigateDomains, MessageServerNodeUrl) {
  std::string url;
  webRunable::BuildTwsNodeUrl("", url);
  EXPECT_EQ(url, "/middleware/tws/node_sorted_get?token=&av=1&platform=pc&type_id=");
  manager_->AddDomain(17, "https://127.0.0.1:9");
  manager_->SetToken("a+b");
  webRunable::BuildTwsNodeUrl("3", url);
  EXPECT_EQ(url, "https://127.0.0.1:9/middleware/tws/node_sorted_get?token=a+b&av=1&platform=pc&type_id=3");
}

}  // namespace
