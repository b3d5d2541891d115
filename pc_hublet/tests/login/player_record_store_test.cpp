/*
 * Signs accounts in through the Login export and checks that saved player rows and video flips
 * follow the signed-in account, with a separate database file for another account. The stores and
 * the channel registry are process-wide singletons whose state outlives a test, so each test signs
 * in under account names no other test uses. Cached() shows the loaded rows unfiltered, while the
 * login module hands out just those whose channel the registry holds.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hub/folders.h"
#include "hub/hublet_manager.h"
#include "hub_test_support.h"
#include "hublet/hublet.h"
#include "modules/login/login_module.h"
#include "modules/login/player_record_store.h"
#include "modules/login/store_registry.h"

namespace {

// The record starts zeroed and the copy stops one byte short of the buffer, so the key stays
// terminated at any length.
PlayWndInfo Window(const char* key, int store, int device, int channel) {
  PlayWndInfo window{};
  std::strncpy(window.achDeviceSn, key, sizeof(window.achDeviceSn) - 1);
  window.nStoreId = store;
  window.nDeviceAutoId = device;
  window.nChannelIndex = channel;
  return window;
}

SdkChannelInfo Channel(const char* key) {
  SdkChannelInfo info{};
  std::strncpy(info.achSerial, key, sizeof(info.achSerial) - 1);
  return info;
}

class HubletUsersPlayerRecords : public ::testing::Test {
 protected:
  // Applies the account right after Login without pumping for an outcome, so the stores have
  // switched to it when this returns.
  void SignIn(const char* account) {
    ASSERT_NE(GetMainManager(), nullptr);
    SdkLoginParam param{};
    std::strncpy(param.achUser, account, sizeof(param.achUser) - 1);
    std::strncpy(param.achPwd, "pw", sizeof(param.achPwd) - 1);
    Login(&param);
    login().ApplySignedInAccount();
  }
  CLogin& login() { return *static_cast<CLogin*>(GetLoginPtr()); }
  PlayerRecordStore* store_ = PlayerRecordStore::GetInstance();
};

TEST_F(HubletUsersPlayerRecords, RowsAreSavedSwappedAndFilteredByTheRegistry) {
  SignIn("jon");
  EXPECT_EQ(store_->DatabasePath(), GetUserFolder() + "user_info.db");
  PlayWndInfo a = Window("1#0@1", 10, 1, 1);
  PlayWndInfo b = Window("2#0@1", 10, 2, 1);
  PlayWndInfo c = Window("3#0@1", 10, 3, 1);
  EXPECT_EQ(store_->InsertPlayerRecord(&a, 0, 1), -1);
  EXPECT_EQ(store_->SelectPlayerRecords(), 0) << "kind 0 wrote nothing";
  EXPECT_NE(store_->InsertPlayerRecord(&a, 1, 2), 0);
  EXPECT_NE(store_->InsertPlayerRecord(&b, 1, 5), 0);
  EXPECT_NE(store_->InsertPlayerRecord(&c, 2, 2), 0);
  // Swaps windows 2 and 5 among the kind 1 rows: a goes from 2 to 5, b from 5 to 2, and c stays at
  // 2 because its kind is 2. The 3 returned equals the rows held, not the two that changed.
  EXPECT_EQ(store_->UpdatePlayerRecord(2, 5), 3);
  std::vector<Player_Record> rows = store_->Cached();
  ASSERT_EQ(rows.size(), 3u);
  for (const Player_Record& row : rows) {
    const int expected = row.kind == 2 ? 2 : (row.channelKey == "1#0@1" ? 5 : 2);
    EXPECT_EQ(row.window, expected) << row.kind << " " << row.channelKey << ": live rows swap, playback rows stay";
    EXPECT_EQ(row.account, "jon");
    EXPECT_EQ(row.time.size(), 19u);
  }
  EXPECT_EQ(store_->SelectPlayerRecords(), 3) << "reloaded whole, not appended";

  // Starts with one stale row, so an empty result proves that the call replaces the vector's
  // contents.
  std::vector<Player_Record> out(1);
  login().GetPlayerRecords(&out);
  EXPECT_TRUE(out.empty()) << "an empty registry confirms nothing";
  // Store, device and channel are all 0 here while the row of b has 10, 2 and 1, so the match
  // rests on the key alone.
  CStoreRegistry::GetInstance()->AddChannel(Channel("2#0@1"));
  login().GetPlayerRecords(&out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].channelKey, "2#0@1");

  EXPECT_NE(store_->DeletePlayerRecord(&b, 1), 0);
  EXPECT_EQ(store_->SelectPlayerRecords(), 2);
  EXPECT_NE(login().ClearPlayerRecords(), 0);
  EXPECT_EQ(store_->SelectPlayerRecords(), 0);
}

TEST_F(HubletUsersPlayerRecords, ARepeatedLoginListsEachRowOnce) {
  SignIn("kim");
  PlayWndInfo a = Window("1#0@1", 10, 1, 1);
  store_->InsertPlayerRecord(&a, 1, 0);
  SignIn("kim");
  EXPECT_EQ(store_->Cached().size(), 1u);
}

TEST_F(HubletUsersPlayerRecords, AnotherAccountHasItsOwnFileAndRows) {
  SignIn("lee");
  PlayWndInfo a = Window("1#0@1", 10, 1, 1);
  store_->InsertPlayerRecord(&a, 1, 0);
  VideoFlipStore::GetInstance()->SetVideoFlip("1#0@1", 1, 1);
  EXPECT_EQ(VideoFlipStore::GetInstance()->GetVideoFlip("1#0@1", 1), 1);
  const std::string leeFile = store_->DatabasePath();
  SignIn("max");
  EXPECT_NE(store_->DatabasePath(), leeFile);
  EXPECT_TRUE(store_->Cached().empty());
  EXPECT_EQ(VideoFlipStore::GetInstance()->GetVideoFlip("1#0@1", 1), 0);
  // Coming back to the first account must bring its row and flip back from what was saved, since
  // the sign-in of max left neither visible.
  SignIn("lee");
  EXPECT_EQ(store_->Cached().size(), 1u);
  EXPECT_EQ(VideoFlipStore::GetInstance()->GetVideoFlip("1#0@1", 1), 1);
  VideoFlipStore::GetInstance()->DeleteVideoFlip("1#0@1", 1, 0);
  EXPECT_EQ(VideoFlipStore::GetInstance()->GetVideoFlip("1#0@1", 1), 0);
}

TEST_F(HubletUsersPlayerRecords, ASignedInUserWhoDidNotAskIsListedWithoutPassword) {
  // Remembered accounts are read once per process and the other tests sign in too, so a list of
  // exactly one needs a process of its own.
  hubtest::InFreshProcess([&] {
    SignIn("ned");
    std::vector<SdkLoginParam> users = login().GetUserInfoList();
    ASSERT_EQ(users.size(), 1u);
    EXPECT_STREQ(users[0].achUser, "ned");
    EXPECT_STREQ(users[0].achPwd, "");
  });
}

}  // namespace
