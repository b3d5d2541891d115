// Settings models on the fake business layer: read on Load, written back
// by Apply only when a tab changed them.
#include "shell/settings/settings_models.h"
#include "testkit/fake_fixture.h"

namespace {

using FrontdeskSettingsModelTest = FrontdeskUiTest;

TEST_F(FrontdeskSettingsModelTest, TheUpdateModeIsWrittenBackOnlyWhenChanged) {
  hub().Script("HubletCfg.GetUpdateMode", 0);
  CCfgUpdate& model = CCfgUpdate::Get();
  model.Load();
  EXPECT_EQ(model.updateMode, 0);
  EXPECT_TRUE(model.Apply());
  EXPECT_FALSE(hub().Called("HubletCfg.SetUpdateMode"));
  model.updateMode = 1;
  model.changed = 1;
  EXPECT_TRUE(model.Apply());
  EXPECT_EQ(model.changed, 0);
  EXPECT_EQ(hub().CallCount("HubletCfg.SetUpdateMode"), 1);
}

TEST_F(FrontdeskSettingsModelTest, APasswordChangeIsSentOnlyWhenChanged) {
  CCfgModifyPwd& model = CCfgModifyPwd::Get();
  model.currentPassword = L"old123";
  model.newPassword = L"new123";
  model.changed = 0;
  EXPECT_TRUE(model.Apply());
  EXPECT_FALSE(hub().Called("HubletLogin.ModifyPwd"));
  model.changed = 1;
  EXPECT_TRUE(model.Apply());
  EXPECT_EQ(hub().CallCount("HubletLogin.ModifyPwd"), 1);
}

}  // namespace
