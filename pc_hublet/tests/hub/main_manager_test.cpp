// The manager made on first use while other threads ask for it: none of
// them is handed a manager whose modules are still being built.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "hub/hublet_manager.h"
#include "hub/module_set.h"
#include "hub_test_support.h"

namespace {

TEST(HubletMainManager, AThreadAskingWhileTheModulesAreBuiltGetsTheManagerOnceTheyAre) {
  hubtest::InFreshProcess([&] {
    std::atomic<bool> builtWhenHanded{false};
    std::thread asker([&] {
      // The module set appears as soon as its building starts.
      while (CModuleSet::Existing() == nullptr) std::this_thread::yield();
      ASSERT_NE(GetMainManager(), nullptr);
      builtWhenHanded = CModuleSet::Existing()->QzSdkIfAny() != nullptr;
    });
    ASSERT_NE(GetMainManager(), nullptr);
    asker.join();
    EXPECT_TRUE(builtWhenHanded) << "the asking thread was handed a half-built module set";
    EXPECT_EQ(ExistingMainManager(), GetMainManager());
  });
}

}  // namespace
