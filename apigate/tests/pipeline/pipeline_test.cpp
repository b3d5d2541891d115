// The request queue, its replacement rule, the tasks and the answers of
// requests that cannot run, on the real manager and pool.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>

#include "apigate/result_ids.h"
#include "core/param_block.h"
#include "held_pool.h"
#include "requests/web_interface.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

// Counts the live copies of a block's payload.
struct Tracked {
  // Shared by the tests here, so a test must end with its blocks released or the next one starts
  // from a wrong count. Atomic because a pool worker may destroy a payload while the test thread
  // reads the count.
  static std::atomic<int> live;
  Tracked() { ++live; }
  Tracked(const Tracked&) { ++live; }
  // A moved-from object is still destroyed, so a move counts like a copy. Moving a temporary into
  // a block takes the count from 1 to 2, and back to 1 when the temporary ends.
  Tracked(Tracked&&) noexcept { ++live; }
  ~Tracked() { --live; }
};
std::atomic<int> Tracked::live{0};

class ApigatePipeline : public HeldPoolTest {
 protected:
  // Looks by taking: TakePendingRequest removes the message, so it is posted again with
  // replacement off, which keeps other waiting messages of the same command. Hold the workers
  // first, or one may run the message before the look.
  bool IsPending(int sequence) {
    SdkRequest request{};
    if (manager_->TakePendingRequest(sequence, &request) == 0) return false;
    // Put it back: the test only looks.
    manager_->PostRequest(&request, false);
    return true;
  }
};

TEST_F(ApigatePipeline, FirstMessageIsNumberedOneAndAFreshManagerStartsAgain) {
  HoldWorkers();
  ASSERT_EQ(Sdk_Get_Store_List(0), 0);
  SdkRequest request{};
  // Taking a message hands its parameter blocks to the caller, so the test has to release them
  // itself.
  ASSERT_EQ(manager_->TakePendingRequest(1, &request), 1);
  EXPECT_EQ(request.nGroup, 0);
  EXPECT_EQ(request.nCmd, 1926);
  ReleaseRequestBlocks(request);

  gate_.Open();
  Sdk_Free();
  ASSERT_EQ(Sdk_Get_Store_List(0), 0);
  // The second post took number 1 on the fresh manager, leaving 2 as the next. Had the numbering
  // carried on, that post would be 2 and this call would give 3.
  EXPECT_EQ(CMainManager::GetInstance()->NextSequence(), 2);
}

TEST_F(ApigatePipeline, ReplacingPostLeavesOnlyTheNewestPendingMessage) {
  HoldWorkers();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Sdk_Get_Store_List(i), 0);
  EXPECT_EQ(manager_->PendingCount(), 1u);
  SdkRequest newest{};
  // The posts got the numbers 1, 2 and 3; each replaced the one before, so only 3 is left, and it
  // carries the last loop value, 2.
  ASSERT_EQ(manager_->TakePendingRequest(3, &newest), 1);
  int32_t isOwner = 0;
  std::memcpy(&isOwner, newest.pParam1, sizeof(isOwner));
  EXPECT_EQ(isOwner, 2);
  ReleaseRequestBlocks(newest);
}

TEST_F(ApigatePipeline, ExemptCommandsWaitSeveralTimes) {
  HoldWorkers();
  // Five commands posted three times each, all with replacement on, leave 5 * 3 = 15 messages.
  for (int command : {1930, 1932, 1937, 1938, 2066}) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(manager_->Post(0, command, nullptr, nullptr, true), 0);
  }
  EXPECT_EQ(manager_->PendingCount(), 15u);
}

TEST_F(ApigatePipeline, ReplacementRemovesTheOldestMatchOnlyAndAlsoMessagesPostedWithoutIt) {
  HoldWorkers();
  ASSERT_EQ(manager_->Post(0, 1933, nullptr, nullptr, false), 0);  // 1
  ASSERT_EQ(manager_->Post(0, 1933, nullptr, nullptr, false), 0);  // 2
  ASSERT_EQ(manager_->Post(0, 1915, nullptr, nullptr, false), 0);  // 3
  EXPECT_EQ(manager_->PendingCount(), 3u);
  ASSERT_EQ(manager_->Post(0, 1933, nullptr, nullptr, true), 0);   // 4 drops 1
  EXPECT_EQ(manager_->PendingCount(), 3u);
  EXPECT_FALSE(IsPending(1));
  EXPECT_TRUE(IsPending(2));
  EXPECT_TRUE(IsPending(3));
  EXPECT_TRUE(IsPending(4));
}

TEST_F(ApigatePipeline, ReplacedMessageReleasesItsBlocksOnce) {
  HoldWorkers();
  ASSERT_EQ(manager_->Post(0, 1926, NewObjectBlock(Tracked()), NewObjectBlock(Tracked()), true), 0);
  EXPECT_EQ(Tracked::live.load(), 2);
  ASSERT_EQ(manager_->Post(0, 1926, nullptr, nullptr, true), 0);
  // No wait is needed: the replacing Post releases both old blocks before it returns.
  EXPECT_EQ(Tracked::live.load(), 0);
}

TEST_F(ApigatePipeline, FreeReleasesEveryPendingBlock) {
  HoldWorkers();
  // 1937 is exempt from replacement, so all three blocks stay alive until the free.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(manager_->Post(0, 1937, NewObjectBlock(Tracked()), nullptr, true), 0);
  EXPECT_EQ(Tracked::live.load(), 3);
  gate_.Open();
  Sdk_Free();
  EXPECT_EQ(Tracked::live.load(), 0);
}

TEST_F(ApigatePipeline, TaskOfAnUnhandledCommandReleasesBlocksAndReportsNothing) {
  ASSERT_EQ(manager_->Post(0, 1924, NewObjectBlock(Tracked()), NewObjectBlock(Tracked()), false), 0);
  // A worker runs this task, so both effects are polled; an empty queue alone does not prove that
  // the blocks are released yet.
  ASSERT_TRUE(vextest::WaitUntil([&] { return manager_->PendingCount() == 0 && Tracked::live.load() == 0; }));
  EXPECT_TRUE(host_.Notices().empty());
}

TEST_F(ApigatePipeline, TaskWhoseMessageWasReplacedDispatchesNothing) {
  class SpyInterface : public CWebInterface {
   public:
    using CWebInterface::CWebInterface;
    int Dispatch(int command, void* first, void* second) override {
      ++dispatched;
      return CWebInterface::Dispatch(command, first, second);
    }
    int dispatched = 0;
  };
  // No message has this number, which is what a task finds once its message was replaced.
  SpyInterface missing(12345);
  missing.Run();
  EXPECT_EQ(missing.dispatched, 0);

  HoldWorkers();
  ASSERT_EQ(manager_->Post(0, 1924, nullptr, nullptr, false), 0);
  // The held workers leave message 1 in the queue, so Run on the test thread finds and dispatches
  // it.
  SpyInterface present(1);
  present.Run();
  EXPECT_EQ(present.dispatched, 1);
  EXPECT_EQ(manager_->PendingCount(), 0u);
}

TEST_F(ApigatePipeline, RequestRefusedByAFullPoolIsAnsweredAsNotSent) {
  FillPool();
  // The export still returns 0 when the pool refuses the task; the failure reaches the host as a
  // notice.
  ASSERT_EQ(Sdk_Get_Store_List(1), 0);
  ASSERT_TRUE(host_.WaitForCount(1));
  const RecordedNotice notice = host_.Notices().front();
  EXPECT_EQ(notice.msgId, SDKMSG_GET_STORE_LIST);
  ASSERT_EQ(notice.data.size(), sizeof(SdkResult));
  EXPECT_EQ(notice.Result().nCode, kSdkCodeTransportFailed);
  EXPECT_EQ(notice.Result().achReserved[0], '\0');
  EXPECT_EQ(manager_->PendingCount(), 0u) << "a refused request does not wait for ever";
}

// Each refused answer names what it was about, as the handler's own answer
// would: the caller can tell which of many requests failed.
TEST_F(ApigatePipeline, RefusedRequestsAnswerWithTheirOwnDeviceId) {
  FillPool();
  for (const int device : {7001, 7002, 7003}) ASSERT_EQ(Sdk_Get_Device_Viewing(device), 0);
  ASSERT_TRUE(host_.WaitForCount(3));
  std::vector<int32_t> extras;
  for (const RecordedNotice& notice : host_.Notices()) {
    EXPECT_EQ(notice.msgId, SDKMSG_GET_DEVICE_VIEWING);
    EXPECT_EQ(notice.Result().nCode, kSdkCodeTransportFailed);
    extras.push_back(notice.Result().nExtra);
  }
  EXPECT_EQ(extras, (std::vector<int32_t>{7001, 7002, 7003}));
  EXPECT_EQ(manager_->PendingCount(), 0u);
}

TEST_F(ApigatePipeline, RefusedRequestWithoutResultIsDroppedSilently) {
  FillPool();
  ASSERT_EQ(manager_->Post(0, 2178, NewObjectBlock(Tracked()), nullptr, false), 0);
  EXPECT_EQ(manager_->PendingCount(), 0u);
  EXPECT_EQ(Tracked::live.load(), 0);
  EXPECT_TRUE(host_.Notices().empty());
}

TEST_F(ApigatePipeline, GroupWithoutClassLeavesNoMessageBehind) {
  ASSERT_EQ(manager_->Post(15, 1926, NewObjectBlock(Tracked()), nullptr, false), 0);
  EXPECT_EQ(manager_->PendingCount(), 0u);
  EXPECT_EQ(Tracked::live.load(), 0);
}

// The callback may call back into the library from any thread: no lock of
// apigate is held while it runs.
TEST_F(ApigatePipeline, CallbackRunsWithoutApigateLocksHeld) {
  FillPool();
  std::atomic<int> completed{0};
  std::atomic<bool> reacted{false};
  host_.SetReaction([&](const RecordedNotice&) {
    // Sdk_Get_Group_List below is refused by the full pool too, and its notice comes back here.
    // The exchange lets the first notice alone react, which stops an endless chain.
    if (reacted.exchange(true)) return;
    // Another thread is needed because a recursive lock held by the callback's thread would let
    // calls from that same thread through.
    auto other = std::async(std::launch::async, [] {
      std::vector<SdkStoreInfo> stores;
      Get_StoreList(&stores);
      Sdk_GetDomain(14);
      Sdk_Get_Group_List();
      return 1;
    });
    if (other.wait_for(std::chrono::seconds(3)) == std::future_status::ready) completed += other.get();
  });
  ASSERT_EQ(Sdk_Get_Store_List(0), 0);
  // One notice answers the store list, the other the group list request made in the callback.
  ASSERT_TRUE(host_.WaitForCount(2));
  EXPECT_GE(completed.load(), 1);
}

TEST_F(ApigatePipeline, NotifyHoldsResultsBackAfterAResetOfALogin) {
  // The logins post requests; run by a worker, their answers would join the
  // notices counted here.
  HoldWorkers();
  CWebInterface task(1);
  SdkResult result{};
  EXPECT_EQ(task.Notify(SDKMSG_LOGOUT, &result, nullptr, sizeof(result), 0), 0)
      << "before any login results pass with an empty token";
  ASSERT_EQ(Sdk_Login_Token("T1", "from"), 0);
  EXPECT_EQ(task.Notify(SDKMSG_LOGOUT, &result, nullptr, sizeof(result), 0), 0);
  Sdk_Reset();
  EXPECT_EQ(task.Notify(SDKMSG_LOGOUT, &result, nullptr, sizeof(result), 0), -1);
  // Two calls returned 0 and reached the host; the one after the reset did not.
  EXPECT_EQ(host_.Notices().size(), 2u);
  SdkLoginParam login{};
  ASSERT_EQ(Sdk_Login(&login), 0);
  EXPECT_EQ(task.Notify(SDKMSG_LOGOUT, &result, nullptr, sizeof(result), 0), 0);

  Sdk_SetNotify(nullptr);
  EXPECT_EQ(task.Notify(SDKMSG_LOGOUT, &result, nullptr, sizeof(result), 0), -1);
}

TEST_F(ApigatePipeline, EmptyTokenLoginHoldsEveryResultBack) {
  ASSERT_EQ(Sdk_Login_Token("", "from"), 0);
  CWebInterface task(1);
  SdkResult result{};
  // In the test above an empty token let results pass before any login; after a login with one,
  // they are held.
  EXPECT_EQ(task.Notify(SDKMSG_LOGIN, &result, nullptr, sizeof(result), 0), -1);
  EXPECT_TRUE(host_.Notices().empty());
}

TEST_F(ApigatePipeline, TokenLoginStoresTheTokenAndPostsUserInformation) {
  HoldWorkers();
  ASSERT_EQ(Sdk_Login_Token("tok-9", "command line"), 0);
  EXPECT_EQ(manager_->GetToken(), "tok-9");
  EXPECT_TRUE(manager_->IsLoggedIn());
  SdkRequest request{};
  ASSERT_EQ(manager_->TakePendingRequest(1, &request), 1);
  EXPECT_EQ(request.nCmd, 1922);
  EXPECT_STREQ(static_cast<const char*>(request.pParam1), "command line");
  ReleaseRequestBlocks(request);
}

}  // namespace
