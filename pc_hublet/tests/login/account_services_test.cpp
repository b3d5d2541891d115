// The account services of a signed-in user against the simulator: user
// lists, feedback, password change, business account, upgrade check and
// the sign-up relays.
#include <apigate/result_ids.h>

#include "hub/notify_queue.h"
#include "login_fixture.h"
#include "modules/login/account_services.h"

namespace logintest {
namespace {

class HubletLoginAccount : public HostFixture {
 protected:
  size_t Requests(int service, const char* path) { return sim_->JournalFor(service, path).size(); }
  // The login record is handed out as bytes that begin with the account name; the password text
  // starts at offset 64.
  std::string AccountPassword() { return std::string(login().GetLoginParam() + 64); }
};

TEST_F(HubletLoginAccount, TheRoleUserListFillsAndIsReadByRole) {
  ASSERT_TRUE(SignIn(kOwner, kOwnerPassword));
  // The 0 says only that the request was taken. Its outcome comes later as relay messages, and the
  // 7 comes back in the end record.
  ASSERT_EQ(login().GetUserList(11, 7), 0);
  EXPECT_EQ(WaitFor(WM_HUB_USER_LIST_RSP).result.nCode, 0);
  EXPECT_EQ(WaitFor(WM_HUB_USER_LIST_FIN).wParam, 7u) << "the first word of the end record: the request's echo";
  ASSERT_FALSE(login().GetUserListData()->empty());
  std::vector<SdkUserInfo> users;
  const int total = login().GetUserListByRole(1, 701, &users);
  ASSERT_EQ(users.size(), 1u) << "total " << total;
  EXPECT_STREQ(users[0].achRealName, "Alice Owner");
  EXPECT_GE(total, 2) << "the size of the whole list";
  // A leftover entry goes in first, so the empty vector below shows that the call clears it and
  // does not merely add nothing. The return value is still the size of the whole list.
  users.push_back(SdkUserInfo{});
  EXPECT_EQ(login().GetUserListByRole(9, 9, &users), total);
  EXPECT_TRUE(users.empty()) << "no match leaves the list empty";

  // A refused list keeps nothing it did not deliver and says so.
  sim_->InjectFault(cloudsim::RouteKey{cloudsim::kBaseService, "GET", "/user/user_list_by_group"},
                    cloudsim::Fault::ServiceCode(300003, "no such store"));
  // The first request left users in the list, so the empty list after this refusal shows that
  // older entries are dropped as well.
  ASSERT_EQ(login().GetUserList(11, 1), 0);
  EXPECT_NE(WaitFor(WM_HUB_USER_LIST_FAILED).result.nCode, 0);
  EXPECT_TRUE(login().GetUserListData()->empty());
}

TEST(HubletLoginAccountLists, RoleUsersAreSortedOnlyForRoleTypeTwoAndStably) {
  const auto entry = [](int sort, int type, int id) {
    RoleUserEntry e{};
    e.dwRoleSort = sort;
    e.dwRoleType = type;
    e.dwRoleAutoId = id;
    return e;
  };
  // The first entry is of type 2, so the whole vector is sorted, the type 1 entry included. Ids 2
  // and 4 have sort value 1 and come first, ids 1 and 3 have 3; within each pair the arrival order
  // stays.
  std::vector<RoleUserEntry> sorted = {entry(3, 2, 1), entry(1, 2, 2), entry(3, 1, 3), entry(1, 2, 4)};
  SortRoleUsers(sorted);
  std::vector<int> ids;
  for (const RoleUserEntry& e : sorted) ids.push_back(e.dwRoleAutoId);
  EXPECT_EQ(ids, (std::vector<int>{2, 4, 1, 3}));
  // By sort value id 2 would move ahead of id 1 (1 before 3), but the type 1 entry in front
  // prevents the sort.
  std::vector<RoleUserEntry> kept = {entry(3, 1, 1), entry(1, 2, 2)};
  SortRoleUsers(kept);
  EXPECT_EQ(kept[0].dwRoleAutoId, 1) << "first entry not of type 2: arrival order";
}

TEST_F(HubletLoginAccount, TheExtendedListIsAskedForOnceAndThenAnnounced) {
  ASSERT_TRUE(SignIn(kOwner, kOwnerPassword));
  ASSERT_EQ(login().GetUserListEx(), 0);
  ASSERT_TRUE(hubtest::PumpUntil([&] { return login().GetUserListExData()->size() >= 2; }));
  // Two users end the wait above, yet more may be queued; they have to be in before `count` is
  // taken.
  hubtest::PumpIdle();
  const size_t count = login().GetUserListExData()->size();
  EXPECT_EQ(CountOf(WM_HUB_USER_LIST_EX_READY), 0u);
  // The list is already filled, so this call announces it at once: the ready message is counted
  // without pumping, and the journal still holds a single request.
  ASSERT_EQ(login().GetUserListEx(), 0);
  EXPECT_EQ(CountOf(WM_HUB_USER_LIST_EX_READY), 1u);
  EXPECT_EQ(Requests(cloudsim::kBaseService, "/user/user_list2"), 1u);
  // The same users listed again replace their entries.
  sim_->ClearJournal();
  // A copy is passed, so the notification does not point into the list it is about to update.
  SdkUserInfo again = login().GetUserListExData()->front();
  OnHubNotify(SDKMSG_GET_USER_LIST_EX_ITEM, &again, nullptr, sizeof(again), 0);
  hubtest::PumpIdle();
  EXPECT_EQ(login().GetUserListExData()->size(), count);
}

TEST_F(HubletLoginAccount, FeedbackFormValuesCannotAddKeys) {
  ASSERT_TRUE(SignIn(kClerk, kClerkPassword));
  // Put into a form body unescaped, this text would split at each & and add two more keys. The key
  // list below would then have eight entries instead of six.
  ASSERT_EQ(login().AddFeedBack("slow & token=stolen&content=x"), 0);
  EXPECT_EQ(WaitFor(WM_HUB_FEEDBACK_RSP).result.nCode, 0);
  const auto sent = sim_->JournalFor(cloudsim::kWebsiteService, "/form/add");
  ASSERT_EQ(sent.size(), 1u);
  const cloudsim::Request& form = sent[0].request;
  std::vector<std::string> keys;
  for (const auto& [key, value] : form.form) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "contact", "email", "company", "token", "content"}));
  EXPECT_EQ(form.Value("content"), "slow & token=stolen&content=x");
  EXPECT_EQ(form.Value("contact"), kFeedbackNoMobile) << "a user without mobile number";
  EXPECT_EQ(form.Value("email"), "feedback@vexor.invalid");
  EXPECT_EQ(form.Value("token"), std::string(login().GetLoginResult()));
  EXPECT_EQ(form.Value("name"), "bob");
}

TEST_F(HubletLoginAccount, APasswordChangeIsKeptLocallyAndNeverEchoed) {
  ASSERT_TRUE(SignIn(kOwner, kOwnerPassword));
  // A wrong old password does not fail the call itself, which returns 0; the refusal is code 10 in
  // the relayed answer.
  ASSERT_EQ(login().ModifyPwd("not-the-old-one", "fresh-pass-7"), 0);
  EXPECT_EQ(WaitFor(WM_HUB_MODIFY_PWD_RSP).result.nCode, 10);
  EXPECT_EQ(AccountPassword(), kOwnerPassword) << "a refused change keeps the record";

  ASSERT_EQ(login().ModifyPwd(kOwnerPassword, "fresh-pass-7"), 0);
  // The 2 asks for the second answer with this id, since the refusal above was the first.
  const Seen changed = WaitFor(WM_HUB_MODIFY_PWD_RSP, 2);
  EXPECT_EQ(changed.result.nCode, 0);
  EXPECT_EQ(std::string(changed.result.achReserved).find("fresh-pass-7"), std::string::npos);
  EXPECT_EQ(AccountPassword(), "fresh-pass-7");
  const auto* record = reinterpret_cast<const SdkLoginParam*>(login().GetLoginParam());
  EXPECT_EQ(record->bRememberMe, 0);
  // Signing in again with the new password shows that the service changed it too, not just the
  // local record.
  ASSERT_TRUE(SignIn(kOwner, "fresh-pass-7")) << "the service took it";
}

TEST_F(HubletLoginAccount, WithoutBillingTheBusinessAccountIsAnsweredAtOnce) {
  ASSERT_TRUE(SignIn(kClerk, kClerkPassword));
  // This answer belongs to the sign-in; nothing in the test has asked for the account yet.
  const Seen account = WaitFor(WM_HUB_BUS_ACCOUNT_RSP);
  EXPECT_EQ(account.wParam, 1u);
  // Twenty zero bytes are the five 32-bit words of the record, all zero.
  EXPECT_EQ(account.record, std::string(20, '\0'));
  EXPECT_EQ(login().GetBusAccount(0, 1), 0);
  hubtest::PumpIdle();
  // Still the one answer from the sign-in: the explicit GetBusAccount call returned 0 and left no
  // second message to deliver.
  EXPECT_EQ(CountOf(WM_HUB_BUS_ACCOUNT_RSP), 1u);
}

TEST_F(HubletLoginAccount, ABilledBusinessAccountReachesOnlyAUserWithRole101) {
  ASSERT_TRUE(SignIn(kOwner, kOwnerPassword));
  // The extended information (billing) may come after the rights; once it
  // is in, the account is asked for and kept from a user without role 101.
  ASSERT_TRUE(hubtest::PumpUntil([&] { return login().IsWebPlatform() == 1; }));
  // The sign-in may already have caused answers and requests, so both counts are compared with
  // their values from before the call.
  const size_t before = CountOf(WM_HUB_BUS_ACCOUNT_RSP);
  const size_t asked = sim_->Journal().size();
  ASSERT_EQ(login().GetBusAccount(0, 0), 0);
  ASSERT_TRUE(hubtest::PumpUntil([&] { return sim_->Journal().size() > asked; }));
  // The request has gone out by now. This wait is expected to time out, so its result is ignored;
  // it gives an answer that should have been held back one second to show up.
  hubtest::PumpUntil([&] { return CountOf(WM_HUB_BUS_ACCOUNT_RSP) > before; }, 1000);
  EXPECT_EQ(CountOf(WM_HUB_BUS_ACCOUNT_RSP), before) << "billed, but without role 101";

  sim_->EditWorld([](cloudsim::World& world) {
    cloudsim::Role role;
    role.roleId = 101;
    role.roleName = "Finance";
    world.FindAccount(kOwner)->roles.push_back(role);
  });
  // The role was added on the simulator's side, so a new sign-in is needed before the client knows
  // of it.
  ASSERT_TRUE(SignIn(kOwner, kOwnerPassword));
  EXPECT_TRUE(login().HasRole101());
  ASSERT_TRUE(hubtest::PumpUntil([&] {
    // Answers from the earlier sign-in are still recorded and zero records do not count, so the
    // wait looks through all of them for a record with content.
    for (const Seen& seen : SeenOf(WM_HUB_BUS_ACCOUNT_RSP)) {
      if (seen.record != std::string(20, '\0')) return true;
    }
    return false;
  }));
  Seen account;
  for (const Seen& seen : SeenOf(WM_HUB_BUS_ACCOUNT_RSP)) {
    if (seen.record != std::string(20, '\0')) account = seen;
  }
  int32_t words[5] = {};
  // Five words of four bytes make the 20 bytes of the record; the size is checked before the copy
  // relies on it.
  ASSERT_EQ(account.record.size(), sizeof(words));
  std::memcpy(words, account.record.data(), sizeof(words));
  EXPECT_EQ(words[2], 1) << "key account";
  EXPECT_EQ(words[3], 1798761600);
  EXPECT_EQ(account.wParam, static_cast<WPARAM>(words[4])) << "the account status is the value";
}

TEST_F(HubletLoginAccount, TheUpgradeInformationStaysUntilAFailedCheck) {
  UpgradeInfo info{};
  // GetUpgradeInfo returns 0 while it has nothing to give and 1 once a check has filled the
  // information.
  EXPECT_EQ(login().GetUpgradeInfo(&info), 0);
  ASSERT_EQ(login().CheckUpgrade(1), 0);
  const Seen checked = WaitFor(WM_HUB_CHECK_UPGRADE_RSP);
  EXPECT_EQ(checked.result.nCode, 0);
  EXPECT_STREQ(RecordOf<UpgradeInfo>(checked).achVersion, "4.9.2");
  ASSERT_EQ(login().GetUpgradeInfo(&info), 1);
  EXPECT_EQ(info.bAuto, 1);
  EXPECT_EQ(std::string(info.achLink), sim_->BaseUrl(cloudsim::kClientUpdateService) + "/update/4.9.2");

  sim_->InjectFault(cloudsim::RouteKey{cloudsim::kClientUpdateService, "GET", "/app/upgrade"},
                    cloudsim::Fault::Refuse());
  // The call still returns 0 although the service refuses. The failure arrives as code 1 in the
  // second answer, and the information of the first check is then gone.
  ASSERT_EQ(login().CheckUpgrade(0), 0);
  EXPECT_EQ(WaitFor(WM_HUB_CHECK_UPGRADE_RSP, 2).result.nCode, 1);
  EXPECT_EQ(login().GetUpgradeInfo(&info), 0);
}

TEST_F(HubletLoginAccount, SignUpAnswersAreRelayed) {
  ASSERT_TRUE(SignIn(kOwner, kOwnerPassword));
  ASSERT_EQ(login().GetRegisterCode("13900000009"), 0);
  EXPECT_EQ(WaitFor(WM_HUB_REGISTER_RSP).result.nCode, 0);
  ASSERT_EQ(login().SendVerifyCode(kOwner), 0);
  // Both sign-up calls answer with the same message id, so the second answer is told apart by its
  // count.
  EXPECT_EQ(WaitFor(WM_HUB_REGISTER_RSP, 2).result.nCode, 0);
  const auto codes = sim_->JournalFor(cloudsim::kWebsiteService, "/sms/getvailno");
  // Still one entry after both calls, because SendVerifyCode goes to a path of its own.
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0].request.Value("account"), "13900000009");
  EXPECT_EQ(sim_->JournalFor(cloudsim::kWebsiteService, "/retrieve/get_verify_code")[0].request.Value("account"),
            kOwner);
}

}  // namespace
}  // namespace logintest
