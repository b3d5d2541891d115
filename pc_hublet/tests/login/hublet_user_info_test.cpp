/*
 * Checks how remembered logins are kept: what SaveUser writes to the table, what GetUsers lists
 * from memory, and where the two differ. Each test body runs through InFreshProcess, because the
 * table is read once per process and the list in memory outlives a cleared table. Rows are read
 * and written through separate CDBUserInfo objects, so the table is checked apart from that list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <vexor/recdb/db_user_info.h>
#include <vexor/testsupport/temp_dir.h>

#include "hub/folders.h"
#include "hub/hublet_manager.h"
#include "hub_test_support.h"
#include "modules/login/hublet_user_info.h"
#include "modules/login/login_module.h"

namespace {

SdkLoginParam LoginOf(const char* account, const char* password, int remember, int autoLogin = 0) {
  // Zeroed first, and the copies stop one byte short of each field, so a name or password that is
  // too long is cut and still terminated.
  SdkLoginParam param{};
  std::strncpy(param.achUser, account, sizeof(param.achUser) - 1);
  std::strncpy(param.achPwd, password, sizeof(param.achPwd) - 1);
  param.bRememberMe = remember;
  param.bAutoLogin = autoLogin;
  return param;
}

int TableRows() {
  std::vector<tagDBUserInfo> rows;
  CDBUserInfo(CHubletUserInfo::GetInstance()->DatabasePath().c_str(), "user_info_table").Lookup(rows);
  return static_cast<int>(rows.size());
}

class HubletUsersRemembered : public ::testing::Test {
 protected:
  // The child of InFreshProcess runs the test from its start, so it fetches its own instance here.
  CHubletUserInfo* users_ = CHubletUserInfo::GetInstance();
};

TEST_F(HubletUsersRemembered, ARememberedPasswordRoundTripsAndIsNeverInClearOnDisk) {
  hubtest::InFreshProcess([&] {
    EXPECT_EQ(users_->DatabasePath(), GetDataFolder() + "user_info.db");
    const char* secret = "Zq9-secret-Passw0rd";
    EXPECT_NE(users_->SaveUser(LoginOf("ann", secret, 1, 1)), 0);
    std::vector<SdkLoginParam> list = users_->GetUsers();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_STREQ(list[0].achUser, "ann");
    EXPECT_STREQ(list[0].achPwd, secret);
    EXPECT_EQ(list[0].bAutoLogin, 1);
    // A recent write may still be in the -wal file, so searching the .db file alone could miss a
    // password in clear text.
    for (const char* file : {"user_info.db", "user_info.db-wal", "user_info.db.key"}) {
      const std::string bytes = vextest::ReadFile(GetDataFolder() + file);
      EXPECT_EQ(bytes.find(secret), std::string::npos) << file;
    }
    std::vector<tagDBUserInfo> rows;
    ASSERT_NE(CDBUserInfo(users_->DatabasePath().c_str(), "user_info_table").Lookup(rows), 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_STREQ(rows[0].password, secret) << "read back through the table";
    EXPECT_STREQ(rows[0].version, "user_info_ver 1.0");
  });
}

TEST_F(HubletUsersRemembered, AUserWhoDidNotAskKeepsNoPassword) {
  hubtest::InFreshProcess([&] {
    // Automatic login is asked for without remembering, and the missing password wins: both the
    // password and the flag are dropped.
    users_->SaveUser(LoginOf("ben", "pw-ben", 0, 1));
    std::vector<SdkLoginParam> list = users_->GetUsers();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_STREQ(list[0].achPwd, "");
    EXPECT_EQ(list[0].bAutoLogin, 0) << "no automatic login without a password";
    std::vector<tagDBUserInfo> rows;
    CDBUserInfo(users_->DatabasePath().c_str(), "user_info_table").Lookup(rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_STREQ(rows[0].password, "");
  });
}

TEST_F(HubletUsersRemembered, ARepeatedLoginKeepsOneRowNowTheNewest) {
  hubtest::InFreshProcess([&] {
    users_->SaveUser(LoginOf("cat", "1", 1));
    users_->SaveUser(LoginOf("dan", "2", 1));
    // The second save of "cat" replaces password "1" by "3" and moves the entry behind "dan", so
    // there are two rows, not three.
    users_->SaveUser(LoginOf("cat", "3", 1));
    std::vector<SdkLoginParam> list = users_->GetUsers();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[0].achUser, "dan");
    EXPECT_STREQ(list[1].achUser, "cat");
    EXPECT_STREQ(list[1].achPwd, "3");
    EXPECT_EQ(TableRows(), 2);
  });
}

TEST_F(HubletUsersRemembered, DeletingAndClearingThroughTheLoginModule) {
  hubtest::InFreshProcess([&] {
    ASSERT_NE(GetMainManager(), nullptr);
    CLogin login;
    users_->SaveUser(LoginOf("eve", "x", 1));
    users_->SaveUser(LoginOf("fay", "y", 1));
    // An unknown name gives -1 and leaves both rows in place.
    EXPECT_EQ(login.DelUserInfo("nobody"), -1);
    EXPECT_EQ(TableRows(), 2);
    EXPECT_EQ(login.DelUserInfo("eve"), 0);
    EXPECT_EQ(TableRows(), 1);
    EXPECT_EQ(login.ClearUserInfo(), 0);
    EXPECT_EQ(TableRows(), 0);
    // Deleting "eve" took her out of the list as well, while clearing emptied the table only, so
    // "fay" is still listed.
    ASSERT_EQ(login.GetUserInfoList().size(), 1u) << "the list stays until the next start";
    // Saving "fay" again updates her listed entry and gives her a row in the table once more.
    users_->SaveUser(LoginOf("fay", "z", 1));
    EXPECT_EQ(login.GetUserInfoList().size(), 1u);
    EXPECT_EQ(TableRows(), 1);
  });
}

TEST_F(HubletUsersRemembered, TheTableIsReadOncePerProcess) {
  hubtest::InFreshProcess([&] {
    {
      // The row goes in without SaveUser, so the list can learn of "gil" only by reading the
      // table.
      CDBUserInfo table(users_->DatabasePath().c_str(), "user_info_table");
      tagDBUserInfo row{};
      std::strcpy(row.name, "gil");
      std::strcpy(row.password, "pw");
      row.remember = 1;
      ASSERT_NE(table.Insert(row), 0);
    }
    EXPECT_NE(users_->LoadUsers(), 0);
    ASSERT_EQ(users_->GetUsers().size(), 1u);
    EXPECT_STREQ(users_->GetUsers()[0].achPwd, "pw");
    // The second load returns 0 and does not add "gil" again.
    EXPECT_EQ(users_->LoadUsers(), 0);
    EXPECT_EQ(users_->GetUsers().size(), 1u);
  });
}

}  // namespace
