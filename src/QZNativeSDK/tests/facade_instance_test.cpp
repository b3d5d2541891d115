// The facade's instance and key rules, over the real libraries.
#include <gtest/gtest.h>

#include "QZNativeSDK.h"

namespace facadetest {
namespace {

// After the first destroy, second still holds the old address and must not be used; only the
// pointer passed in is nulled. Destroying through a null pointer is a no-op, and a null out
// parameter makes creation return false.
TEST(FacadeInstance, OneInstancePerProcessUntilItIsDestroyed) {
  IQZNativeSDK* first = nullptr;
  IQZNativeSDK* second = nullptr;
  ASSERT_TRUE(CreateQZNativeSDKInstance(&first));
  ASSERT_TRUE(CreateQZNativeSDKInstance(&second));
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first->getVersion(), "1.17.09.1101");
  DestroyQZNativeSDKInstance(&first);
  EXPECT_EQ(first, nullptr);
  IQZNativeSDK* none = nullptr;
  DestroyQZNativeSDKInstance(&none);
  IQZNativeSDK* fresh = nullptr;
  ASSERT_TRUE(CreateQZNativeSDKInstance(&fresh));
  EXPECT_STREQ(fresh->getVersion(), "1.17.09.1101");
  DestroyQZNativeSDKInstance(&fresh);
  EXPECT_FALSE(CreateQZNativeSDKInstance(nullptr));
}

TEST(FacadeInstance, KeysOrderBySerialThenChannelThenKind) {
  const DeviceChannel ab{"ab", 1, 0};
  EXPECT_TRUE((DeviceChannel{"a", 9, 9}) < ab) << "a proper prefix first";
  // Channel 0 sorts before channel 1 although its kind 9 is larger than 0, so kind counts only
  // when serial and channel are equal.
  EXPECT_TRUE((DeviceChannel{"ab", 0, 9}) < ab);
  EXPECT_TRUE((DeviceChannel{"ab", 1, 0}) < (DeviceChannel{"ab", 1, 2}));
  EXPECT_FALSE((DeviceChannel{"ab", 1, 2}) == (DeviceChannel{"ab", 1, 10})) << "kinds name different channels";
  // As a signed char \x80 would be -128 and sort before z (122); as an unsigned byte it is 128 and
  // sorts after it.
  EXPECT_TRUE((DeviceChannel{"z", 0, 0}) < (DeviceChannel{"\x80", 0, 0})) << "serials compare byte-wise";
}

}  // namespace
}  // namespace facadetest
