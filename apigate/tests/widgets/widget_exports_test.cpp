// The exports of the widget family: the message each posts (group, command,
// deep-copied blocks), that an older request of the same command is never
// dropped, and the answer to a request the pool cannot take.
#include <cstring>
#include <string>

#include "apigate/widget_api.h"
#include "core/param_block.h"
#include "core/sdk_request.h"
#include "held_pool.h"

namespace {

// Posts each export while the pool's workers are held, then reads the queued request back by its
// sequence number instead of letting it run. Last relies on the newest request having the number
// just below NextSequence, so nothing else may post between an export and that call. BlockText and
// BlockInt turn the untyped parameter blocks into comparable values. The last test fills the pool
// as well, so that requests are refused and their answers show up as notices.
class ApigateWidgetExports : public HeldWorkersTest {
 protected:
  // The message the last export posted.
  SdkRequest Last() { return Take(manager_->NextSequence() - 1); }

  // A null block and an empty text both come back as an empty string, so tests that expect no
  // block compare the pointer itself.
  static std::string BlockText(const void* block) { return block != nullptr ? static_cast<const char*>(block) : ""; }

  // Copies four bytes out of the untyped block, which must not be null.
  static int32_t BlockInt(const void* block) {
    int32_t value = 0;
    std::memcpy(&value, block, sizeof(value));
    return value;
  }
};

TEST_F(ApigateWidgetExports, EachExportPostsItsCommandToGroupNine) {
  SdkCheckDevicePermissionParam check{};
  std::strcpy(check.achWidgetID, "1000063");
  check.hReplyWnd = 0x10001;
  SdkQueryDeviceFunctionParam query{1, 2, 3, kAbilityTalk, 5, 6};
  SdkWidgetChannelListParam channels{};
  channels.nUserData = 9;
  SdkWidgetSceneParam scene{1, 2, 3, 4};

  struct Case {
    const char* name;
    int (*post)(void* context);
    void* context;
    int command;
    // Exact block sizes, terminator included for texts: 7001 takes 5 bytes and 1000094 takes 8,
    // while an int takes 4 and a 0 expects no block bytes.
    size_t firstBytes;
    size_t secondBytes;
  };
  const Case cases[] = {
      {"permissions", [](void*) { return Sdk_Get_Permission_List(501); }, nullptr, 1924, 4, 0},
      {"check", [](void* c) { return Sdk_Check_Device_Permission(static_cast<SdkCheckDevicePermissionParam*>(c)); },
       &check, 1925, 44, 0},
      {"functions", [](void*) { return Sdk_Get_DeviceFunction_User("7001", 3); }, nullptr, 2064, 5, 4},
      {"ability", [](void* c) { return Sdk_Query_DeviceFunction(static_cast<SdkQueryDeviceFunctionParam*>(c)); },
       &query, 2065, 24, 0},
      {"channels", [](void* c) { return Sdk_Get_Widget_Channel_List(static_cast<SdkWidgetChannelListParam*>(c)); },
       &channels, 1939, 40, 0},
      {"telephone", [](void* c) { return Sdk_Get_Hum_Tel_Channel_List(static_cast<SdkWidgetChannelListParam*>(c)); },
       &channels, 1940, 40, 0},
      {"stores", [](void*) { return Sdk_Get_Widget_Store_List("1000094"); }, nullptr, 1941, 8, 0},
      {"scene", [](void* c) { return Sdk_Get_Widget_Scence(static_cast<SdkWidgetSceneParam*>(c)); }, &scene, 1942, 16,
       0},
      {"account", [](void*) { return Sdk_Get_Business_Account(7, 8); }, nullptr, 1943, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two posts of one command both stay queued.
    ASSERT_EQ(c.post(c.context), 0);
    ASSERT_EQ(c.post(c.context), 0);
    const SdkRequest second = Last();
    // The two posts follow each other directly, so the older one has the number one below; had it
    // been dropped for the newer, there would be nothing to take here.
    const SdkRequest first = Take(second.nSeq - 1);
    for (const SdkRequest& request : {first, second}) {
      EXPECT_EQ(request.nGroup, 9);
      EXPECT_EQ(request.nCmd, c.command);
      EXPECT_EQ(ParamBlockSize(request.pParam1), c.firstBytes);
      EXPECT_EQ(ParamBlockSize(request.pParam2), c.secondBytes);
    }
    // Exports without a record argument have no context to compare with; their contents are
    // checked in the next test.
    if (c.context != nullptr) {
      EXPECT_NE(second.pParam1, c.context) << "a copy, not the caller's record";
      EXPECT_EQ(std::memcmp(second.pParam1, c.context, c.firstBytes), 0);
    }
  }
}

TEST_F(ApigateWidgetExports, TextsAndNumbersAreCopied) {
  std::string id = "7001";
  ASSERT_EQ(Sdk_Get_DeviceFunction_User(id.c_str(), 3), 0);
  // Changed after the post, so a block that only kept the caller's pointer would show up.
  id = "changed";
  SdkRequest request = Last();
  EXPECT_EQ(BlockText(request.pParam1), "7001");
  EXPECT_EQ(BlockInt(request.pParam2), 3);

  ASSERT_EQ(Sdk_Get_DeviceFunction_User(nullptr, 0), 0);
  request = Last();
  EXPECT_EQ(request.pParam1, nullptr) << "no block for a null text";
  ASSERT_EQ(Sdk_Get_Widget_Store_List(nullptr), 0);
  EXPECT_EQ(Last().pParam1, nullptr);

  ASSERT_EQ(Sdk_Get_Business_Account(-1, 2), 0);
  request = Last();
  EXPECT_EQ(BlockInt(request.pParam1), -1);
  EXPECT_EQ(BlockInt(request.pParam2), 2);
  ASSERT_EQ(Sdk_Get_Permission_List(502), 0);
  EXPECT_EQ(BlockInt(Last().pParam1), 502);
}

TEST_F(ApigateWidgetExports, RefusedRequestsAreAnsweredAsNotSent) {
  // Beside the held workers: forty waiting.
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(manager_->Pool()->Execute(new BlockingTask(gate_)));
  ASSERT_EQ(manager_->Pool()->WorkerCount(), CThreadPoolExecutor::kMostWorkers);

  ASSERT_EQ(Sdk_Get_Permission_List(501), 0);
  ASSERT_EQ(Sdk_Get_Widget_Scence(nullptr), 0);
  ASSERT_EQ(Sdk_Query_DeviceFunction(nullptr), 0);  // its receiver needs the record back: not answered
  // Read without waiting: the answers must be recorded by the time the exports return, and those
  // still return 0 although the pool refused the work.
  const auto notices = host_.Notices();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].msgId, SDKMSG_GET_PERMISSION_LIST);
  EXPECT_EQ(notices[0].Result().nCode, 1);
  EXPECT_EQ(notices[1].msgId, SDKMSG_GET_WIDGET_SCENCE);
  EXPECT_EQ(notices[1].Result().nCode, 1);
  EXPECT_EQ(manager_->PendingCount(), 0u) << "refused requests leave the list";
}

}  // namespace
