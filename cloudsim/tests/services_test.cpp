// The first services: the domain list with its signature and clock checks,
// sign-in with lock-out, token checks on every token-carrying route, and the
// user information.
#include "sim_fixture.h"

namespace cloudsim {
namespace {

using testing::SimFixture;

// Sends requests to a simulator running the small test world and checks the numeric codes and data
// of the domain list, sign-in, token and user routes. Each fixture builds on SimFixture, which
// makes a new simulator for each test, so lock-outs, changed passwords and ended sessions do not
// carry over. Time comes from a manual clock: tests move it forward to reach the end of a lock or
// of a token's lifetime without waiting. Tests that need a session but are not about signing in
// take a token straight from the simulator.
constexpr const char* kOwner = "13800000001";
constexpr const char* kOwnerPassword = "small-pass-1";

class CloudsimDomainList : public SimFixture {
 protected:
  // The signature is passed in rather than computed, so that a test can pair any account and time
  // with a wrong one. The values go into the URL unescaped and must not hold characters that are
  // special there.
  std::string Query(const std::string& account, int64_t rt, const std::string& signature) {
    return "/domain/get_list?user_type=1&platform=pc&account=" + account +
           "&rt=" + std::to_string(rt) + "&s=" + signature;
  }
};

TEST_F(CloudsimDomainList, SignedRequestListsEveryServiceBase) {
  // The signature is the MD5 in hex of the account followed directly by the app key. The request
  // time is not part of it.
  const std::string s = Md5Hex(std::string(kOwner) + sim_->AppKey());
  const Json::Value answer = GetJson(kDomainService, Query(kOwner, NowSeconds(), s));
  EXPECT_EQ(answer["code"].asInt(), 0);
  const Json::Value& data = answer["data"];
  ASSERT_TRUE(data.isArray());
  ASSERT_EQ(data.size(), ServiceIndexes().size());
  for (const Json::Value& entry : data) {
    const int index = ServiceIndexOf(entry["short_name"].asString());
    // The index is asserted before it is used to ask for a base URL, so an unknown short name
    // stops the test with that name in the message.
    ASSERT_GT(index, 0) << entry["short_name"].asString();
    EXPECT_EQ(entry["domain"].asString(), sim_->BaseUrl(index));
  }
}

// Leaving the account out signs like an empty account: nothing precedes the app key in the hashed
// text.
TEST_F(CloudsimDomainList, WithoutAccountIsSignedByTheAppKeyAlone) {
  const std::string query = "/domain/get_list?user_type=1&platform=pc&qt=2&rt=" +
                            std::to_string(NowSeconds()) + "&s=" + Md5Hex(sim_->AppKey());
  EXPECT_EQ(GetJson(kDomainService, query)["code"].asInt(), 0);
}

TEST_F(CloudsimDomainList, RefusalsByCheck) {
  // Since the time is not signed, this one signature serves all the clock cases, and only the
  // clock can be what refuses them.
  const std::string good = Md5Hex(std::string(kOwner) + sim_->AppKey());
  // The allowed clock difference is 300 seconds inclusive: 300 passes and 301 is refused, tested
  // in both directions. The unknown account carries a correct signature for its own name, so it
  // gets past that check to its own code.
  struct Case {
    const char* name;
    std::string account;
    int64_t rtOffset;
    std::string signature;
    int code;
  } cases[] = {
      {"signature of another key", kOwner, 0, Md5Hex(std::string(kOwner) + "x"), 100001},
      {"clock too far behind", kOwner, -301, good, 100000},
      {"clock too far ahead", kOwner, 301, good, 100000},
      {"clock at the edge", kOwner, 300, good, 0},
      {"unknown account", "nobody", 0, Md5Hex("nobody" + sim_->AppKey()), 100002},
  };
  for (const Case& c : cases) {
    // NowSeconds reads the manual clock, which stands still between building the query and
    // checking it, so the case at the edge cannot slip by a second.
    const Json::Value answer =
        GetJson(kDomainService, Query(c.account, NowSeconds() + c.rtOffset, c.signature));
    EXPECT_EQ(answer["code"].asInt(), c.code) << c.name;
    // A refusal must leave the data member out altogether, not send it empty.
    EXPECT_EQ(answer.isMember("data"), c.code == 0) << c.name;
  }
}

class CloudsimSignIn : public SimFixture {};

TEST_F(CloudsimSignIn, GoodPasswordGivesTokenAndBusiness) {
  const Json::Value answer = GetJson(kAuthService, LoginQuery(kOwner, kOwnerPassword));
  EXPECT_EQ(answer["code"].asInt(), 0);
  const std::string token = answer["data"]["token"].asString();
  // The unknown token tried in the token tests has this same length, which sets it apart from a
  // malformed one.
  EXPECT_EQ(token.size(), 32u);
  EXPECT_EQ(answer["data"]["business"].asString(), "Test Mart");
  EXPECT_EQ(answer["data"]["domain"].asString(), "testmart");
  EXPECT_EQ(answer["data"]["weakpswflag"].asInt(), 0);
  // The token from the sign-in answer is used at once, which shows that it opens a session.
  const Json::Value info = GetJson(kAuthService, "/user/userinfor?token=" + token + "&av=1&platform=pc");
  EXPECT_EQ(info["code"].asInt(), 0);
}

// The fixture allows 3 failures and locks for 120 seconds. The remaining tries therefore go 2, 1,
// 0, and the lock starts with the third failure, not with a fourth attempt.
TEST_F(CloudsimSignIn, WrongPasswordsCountDownThenLockForLockSeconds) {
  const std::string wrong = LoginQuery(kOwner, "guess");
  int residues[3];
  int lockSeconds[3];
  for (int i = 0; i < 3; ++i) {
    const Json::Value answer = GetJson(kAuthService, wrong);
    EXPECT_EQ(answer["code"].asInt(), 701004);
    residues[i] = answer["data"]["residue"].asInt();
    lockSeconds[i] = answer["data"]["lock_seconds"].asInt();
  }
  EXPECT_EQ(residues[0], 2);
  EXPECT_EQ(residues[1], 1);
  EXPECT_EQ(residues[2], 0);
  EXPECT_EQ(lockSeconds[1], 0);
  EXPECT_EQ(lockSeconds[2], 120);

  // 20 of the 120 seconds have passed, so 100 remain. The attempt made here must not start the
  // lock afresh, or the sign-in after the next step would fail.
  clock_.AdvanceMs(20'000);
  const Json::Value locked = GetJson(kAuthService, LoginQuery(kOwner, kOwnerPassword));
  EXPECT_EQ(locked["code"].asInt(), 701004) << "the right password does not open a locked account";
  EXPECT_EQ(locked["data"]["lock_seconds"].asInt(), 100);

  // This brings the total to exactly 120 seconds, at which point the lock is already over.
  clock_.AdvanceMs(100'000);
  EXPECT_EQ(GetJson(kAuthService, LoginQuery(kOwner, kOwnerPassword))["code"].asInt(), 0);
  // Without the reset the three earlier failures would still count; a first failure after a
  // success leaves 2 tries again.
  EXPECT_EQ(GetJson(kAuthService, wrong)["data"]["residue"].asInt(), 2)
      << "a successful sign-in resets the count";
}

TEST_F(CloudsimSignIn, RefusedAccounts) {
  // The last query leaves out the password and user type that LoginQuery adds, and gets a code of
  // its own rather than the one for a wrong password.
  struct Case {
    std::string query;
    int code;
  } cases[] = {
      {LoginQuery("nobody", "x"), 701003},
      {LoginQuery("carol", "small-pass-3"), 701002},
      {"/access/login?account=13800000001&av=3&platform=pc", 300001},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetJson(kAuthService, c.query)["code"].asInt(), c.code) << c.query;
  }
}

TEST_F(CloudsimSignIn, PasswordChangeReplacesThePassword) {
  const std::string token = sim_->SignIn(kOwner);
  // Both passwords travel as MD5 hex, as at sign-in. A wrong old password is refused with 701003,
  // not with the 701004 that sign-in uses.
  const std::string change = "/user/change_pwd?old_pwd=" + Md5Hex("wrong") + "&new_pwd=" +
                             Md5Hex("new-pass") + "&token=" + token + "&platform=pc&av=2";
  EXPECT_EQ(GetJson(kBaseService, change)["code"].asInt(), 701003);
  // The same token is used again, so the refused change has not ended the session.
  const std::string good = "/user/change_pwd?old_pwd=" + Md5Hex(kOwnerPassword) + "&new_pwd=" +
                           Md5Hex("new-pass") + "&token=" + token + "&platform=pc&av=2";
  EXPECT_EQ(GetJson(kBaseService, good)["code"].asInt(), 0);
  EXPECT_EQ(GetJson(kAuthService, LoginQuery(kOwner, "new-pass"))["code"].asInt(), 0);
  // The old password now counts as any wrong one.
  EXPECT_EQ(GetJson(kAuthService, LoginQuery(kOwner, kOwnerPassword))["code"].asInt(), 701004);
}

// A changed password passed the client's rule for a strong one, so the service
// no longer marks it weak nor asks for another; else the reminder came back at
// every sign-in after the user had done what it asked.
TEST_F(CloudsimSignIn, APasswordChangedIsNoLongerMarkedWeak) {
  const std::string weak = "bob@testmart.example";
  // The account has to start out marked weak, or the check at the end would prove nothing.
  EXPECT_EQ(GetJson(kAuthService, LoginQuery(weak, "small-pass-2"))["data"]["weakpswflag"].asInt(), 1);
  const std::string token = sim_->SignIn(weak);
  const std::string change = "/user/change_pwd?old_pwd=" + Md5Hex("small-pass-2") + "&new_pwd=" +
                             Md5Hex("Strong-pass-22") + "&token=" + token + "&platform=pc&av=2";
  ASSERT_EQ(GetJson(kBaseService, change)["code"].asInt(), 0);
  const Json::Value again = GetJson(kAuthService, LoginQuery(weak, "Strong-pass-22"));
  // This must be fatal: a refused sign-in could lack the flag, and JsonCpp reads a missing value
  // as 0, which the next check would accept.
  ASSERT_EQ(again["code"].asInt(), 0);
  EXPECT_EQ(again["data"]["weakpswflag"].asInt(), 0);
}

class CloudsimTokens : public SimFixture {
 protected:
  // Every token-carrying route with a query that is good apart from the token.
  struct TokenRoute {
    int service;
    std::string pathAndQuery;  // ends where "&token=" is appended
  };
  // Each entry already holds a question mark and at least one parameter, because the token is
  // appended with an ampersand. A new entry must do the same.
  std::vector<TokenRoute> Routes() {
    return {
        {kAuthService, "/access/login_active?av=1&platform=pc"},
        {kAuthService, "/user/userinfor?av=1&platform=pc"},
        {kBaseService, "/user/userinfor?user_id=501"},
        {kBaseService, "/user/user_list_by_group?av=1&platform=pc&group_id=11&normal=1"},
        {kBaseService, "/user/user_list2?av=3&user_status=1&page_count=10000000&platform=pc"},
        {kBaseService, "/user/delay_change_pwd?av=1&platform=pc"},
        {kEventService, "/event/user/recent/create?av=1&platform=pc&store_id=301"},
        {kAuthService, "/access/logout?av=1&platform=pc"},
    };
  }
  int CodeWith(const TokenRoute& route, const std::string& token) {
    return GetJson(route.service, route.pathAndQuery + "&token=" + token)["code"].asInt();
  }
};

// Three bad tokens get three codes: 701006 when it is absent, 701007 when it has the right form
// but is not held, and 701008 when the form itself is wrong.
TEST_F(CloudsimTokens, EveryTokenRouteChecksTheToken) {
  for (const TokenRoute& route : Routes()) {
    EXPECT_EQ(GetJson(route.service, route.pathAndQuery)["code"].asInt(), 701006)
        << route.pathAndQuery << " without token";
    EXPECT_EQ(CodeWith(route, "0000000000000000000000000000000f"), 701007)
        << route.pathAndQuery << " with a token it does not hold: it no longer exists";
    EXPECT_EQ(CodeWith(route, "not-a-token"), 701008) << route.pathAndQuery << " with no token it could issue";
    // Signing in again for each route keeps them independent; the sign-out route ends the session
    // it is called with, and a shared token would be dead after it.
    const std::string token = sim_->SignIn(kOwner);
    EXPECT_EQ(CodeWith(route, token), 0) << route.pathAndQuery;
  }
}

// An expired token gets the same code as a well-formed one that was never issued, so a client
// cannot tell the two apart.
TEST_F(CloudsimTokens, ExpiredTokensAreRefusedAsExpired) {
  const std::string token = sim_->SignIn(kOwner);
  sim_->ExpireTokens();
  for (const TokenRoute& route : Routes()) {
    EXPECT_EQ(CodeWith(route, token), 701007) << route.pathAndQuery;
  }
}

// The fixture's token lifetime is 600 seconds, counted from the last renewal rather than from
// sign-in.
TEST_F(CloudsimTokens, KeepAliveRenewsAndIdleTokensExpire) {
  const TokenRoute keepAlive{kAuthService, "/access/login_active?av=1&platform=pc"};
  const std::string token = sim_->SignIn(kOwner);
  clock_.AdvanceMs(590'000);
  EXPECT_EQ(CodeWith(keepAlive, token), 0);
  // By now 1180 seconds have passed since sign-in, well beyond 600, so the token is valid only
  // because the first call renewed it.
  clock_.AdvanceMs(590'000);
  EXPECT_EQ(CodeWith(keepAlive, token), 0) << "the keep-alive renewed the token";
  // 601 seconds without a call is one more than the lifetime.
  clock_.AdvanceMs(601'000);
  EXPECT_EQ(CodeWith(keepAlive, token), 701007);
}

TEST_F(CloudsimTokens, SignOutEndsTheSession) {
  const std::string token = sim_->SignIn(kOwner);
  // A second sign-in of the same account gives a separate session and leaves the first one open;
  // signing out of one must not touch the other.
  const std::string other = sim_->SignIn(kOwner);
  EXPECT_EQ(GetJson(kAuthService, "/access/logout?token=" + token + "&av=1&platform=pc")["code"].asInt(), 0);
  EXPECT_EQ(CodeWith({kAuthService, "/access/login_active?av=1&platform=pc"}, token), 701007);
  EXPECT_EQ(CodeWith({kAuthService, "/access/login_active?av=1&platform=pc"}, other), 0);
}

class CloudsimUsers : public SimFixture {};

TEST_F(CloudsimUsers, OwnInformationCarriesIdsAsText) {
  const std::string token = sim_->SignIn(kOwner);
  const Json::Value data =
      GetJson(kAuthService, "/user/userinfor?token=" + token + "&av=1&platform=pc")["data"];
  // Comparing whole JSON values also compares their types, so a number 501 would fail here.
  // asString would turn the number into text and hide the difference.
  EXPECT_EQ(data["user_id"], Json::Value("501"));
  EXPECT_EQ(data["status"], Json::Value("1"));
  EXPECT_EQ(data["b_auto_id"], Json::Value("9001"));
  EXPECT_EQ(data["is_system"], Json::Value("1"));
  // This member is the exception among the values around it: it must be a number, not text.
  EXPECT_TRUE(data["is_change_pwd"].isUInt());
  EXPECT_EQ(data["username"].asString(), "13800000001");
  EXPECT_EQ(data["realname"].asString(), "Alice Owner");
  EXPECT_EQ(data["email"].asString(), "alice@testmart.example");
  EXPECT_EQ(data["create_time"].asString(), "2024-01-02 03:04:05");
  ASSERT_EQ(data["role_list"].size(), 1u);
  EXPECT_EQ(data["role_list"][0]["role_id"], Json::Value("71"));
  EXPECT_EQ(data["role_list"][0]["role_name"].asString(), "Owner");
}

TEST_F(CloudsimUsers, FlagsOfAnotherUser) {
  const std::string token = sim_->SignIn(kOwner);
  // The same path exists on the auth service, but here the user is chosen by user_id and not by
  // the token. 501 happens to be the signed-in account itself.
  const Json::Value alice = GetJson(kBaseService, "/user/userinfor?token=" + token + "&user_id=501");
  EXPECT_EQ(alice["data"]["is_bill"].asInt(), 1);
  EXPECT_EQ(alice["data"]["is_affiliated_company"].asInt(), 1);
  EXPECT_EQ(alice["data"]["platform"].asString(), "pc,web");
  // A valid token with an unknown user id is refused for the user, with a code apart from the
  // token codes.
  EXPECT_EQ(GetJson(kBaseService, "/user/userinfor?token=" + token + "&user_id=999")["code"].asInt(),
            300002);
}

TEST_F(CloudsimUsers, ListsOfAGroupAndOfActiveUsers) {
  const std::string token = sim_->SignIn(kOwner);
  const Json::Value group = GetJson(
      kBaseService, "/user/user_list_by_group?token=" + token + "&av=1&platform=pc&group_id=11&normal=1");
  // The group list is the data array itself, while the list of active users below wraps its array
  // in an item member.
  ASSERT_EQ(group["data"].size(), 2u);
  EXPECT_EQ(group["data"][0]["user_id"], Json::Value("501"));
  EXPECT_EQ(group["data"][0]["role_auto_id"], Json::Value("701"));
  EXPECT_EQ(group["data"][1]["roles_name"].asString(), "Clerk");
  EXPECT_EQ(group["data"][1]["user_name"].asString(), "bob");

  const Json::Value all = GetJson(
      kBaseService, "/user/user_list2?token=" + token + "&av=3&user_status=1&page_count=10000000&platform=pc");
  ASSERT_EQ(all["data"]["item"].size(), 2u) << "the disabled account is not listed";
  EXPECT_EQ(all["data"]["item"][1]["realname"].asString(), "Bob Clerk");
}

TEST_F(CloudsimUsers, RecentCreatorsOfAStore) {
  const std::string token = sim_->SignIn(kOwner);
  const std::string query = "/event/user/recent/create?token=" + token + "&av=1&platform=pc&store_id=";
  // The order of the entries is part of what is checked: user 502 comes first.
  const Json::Value north = GetJson(kEventService, query + "301");
  ASSERT_EQ(north["data"].size(), 2u);
  EXPECT_EQ(north["data"][0]["user_id"], Json::Value("502"));
  EXPECT_EQ(north["data"][0]["real_name"].asString(), "Bob Clerk");
  EXPECT_EQ(north["data"][1]["user_type"].asInt(), 1);
  // Store 302 has no recent creators and yields no entries, while the unknown store 999 is refused
  // with its own code.
  EXPECT_EQ(GetJson(kEventService, query + "302")["data"].size(), 0u);
  EXPECT_EQ(GetJson(kEventService, query + "999")["code"].asInt(), 300003);
}

}  // namespace
}  // namespace cloudsim
