// The login chain as the client meets it: InitHublet, the relay window,
// the Login export against the simulator, and the rights that end the
// chain.
#include <algorithm>
#include <filesystem>

#include <apigate/widget_api.h>
#include <corekit/log_file.h>
#include <vexor/base/folders.h>
#include <vexor/testsupport/temp_dir.h>

#include "activity/act_report_link.h"
#include "hub/folders.h"
#include "hub/module_set.h"
#include "hub/notify_queue.h"
#include "hublet/hublet_device.h"
#include "hublet/netlet_link.h"
#include "login_fixture.h"
#include "modules/login/hublet_user_info.h"
#include "modules/login/store_registry.h"
#include "modules/main/data_cache.h"

namespace logintest {
namespace {

// The tests ask for rights by the number in emPermission. Items that share the default id text
// still count as separate rights.
PermissionItem Right(int number, const char* id = "1000") {
  PermissionItem item{};
  std::strncpy(item.achPermissionID, id, sizeof(item.achPermissionID) - 1);
  item.emPermission = number;
  return item;
}

// What the web-API client reports for one permission chain, handed to the
// notify callback exactly as its workers do.
void ReportRights(int32_t code, const std::vector<int>& rights) {
  SdkResult result{};
  result.nCode = code;
  OnHubNotify(SDKMSG_GET_PERMISSION_LIST, &result, nullptr, sizeof(result), 0);
  // After a failure code neither items nor an end marker follow, so the result alone has to end
  // the login.
  if (code != 0) return;
  for (int number : rights) {
    // The record is a local of this round, so the pointer handed to the callback is good only
    // until the round ends.
    PermissionItem item = Right(number);
    OnHubNotify(SDKMSG_GET_ALL_MODULE_ITEM, &item, nullptr, sizeof(item), 0);
  }
  // The end marker completes the sign-in. Items without it already count as rights but leave
  // IsLogin at 0.
  OnHubNotify(SDKMSG_GET_ALL_MODULE_END, nullptr, nullptr, 0, 0);
}

// What the login module tells the activity reporter.
class ReportLink final : public IActReportLink {
 public:
  // Kept in call order, so a test can check that "start" comes before "last".
  void ReportLast(bool start) override { calls.push_back(start ? "start" : "last"); }
  std::vector<std::string> calls;
};

// The record client's side of a login: the user folder it is given.
class FolderNetlet final : public INetletLink {
 public:
  int Net_SetNotify(HubNotifyCallback) override { return 0; }
  void Net_Free() override {}
  int Net_SetUserDirPath(const char* folder, int flag) override {
    // Folder and flag are joined into one text, such as "<folder>#0", so one comparison covers
    // both.
    folders.push_back(std::string(folder) + "#" + std::to_string(flag));
    return 0;
  }
  std::vector<std::string> folders;
};

class HubletLoginChain : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // A fixed name makes the reported system the same on every machine.
    SetOsNameProvider([] { return std::string("TestOS 7"); });
    // LogHolding walks this folder, and directory_iterator throws when the folder does not exist.
    std::filesystem::create_directories(vexbase::DataFolder() + "log");
    LogFile::GetInstance()->SetLogPath(vexbase::DataFolder());
    LogFile::GetInstance()->SetLogIsActive(true);
  }
  void TearDown() override {
    HostFixture::TearDown();
    SetOsNameProvider(nullptr);
    // The links may point to netlet_ and reports_, which are destroyed with the fixture, so they
    // are taken back here, after the base class has finished its own teardown.
    SetNetletLink(nullptr);
    SetActReportLink(nullptr);
  }

  // Every log file's text once one holds `expected`.
  std::string LogHolding(const std::string& expected) {
    std::string text;
    vextest::WaitUntil([&] {
      // Each try reads the files afresh, so text from an earlier try is not doubled. After a
      // timeout the last text is returned even without `expected`, so a caller still has to search
      // it.
      text.clear();
      for (const auto& entry : std::filesystem::directory_iterator(vexbase::DataFolder() + "log/")) {
        text += vextest::ReadFile(entry.path());
      }
      return text.find(expected) != std::string::npos;
    });
    return text;
  }

  FolderNetlet netlet_;
  ReportLink reports_;
};

TEST_F(HubletLoginChain, APasswordLoginEndsWithTheUsersRights) {
  // Both links are in place before the sign-in, because the folder and the "start" report are
  // handed over in the course of it.
  SetNetletLink(&netlet_);
  SetActReportLink(&reports_);
  ASSERT_TRUE(SignIn(kOwner, kOwnerPassword));
  EXPECT_EQ(CountOf(WM_HUB_LOGIN_FAILED), 0u) << "nothing failed on the way";
  EXPECT_EQ(CountOf(WM_HUB_LOGIN_KICKED), 0u);
  EXPECT_EQ(login().IsLogin(), 1);
  // The world's rights of this user, by number.
  for (int right : {1, 11, 15, 21, 70, 123, 124}) EXPECT_EQ(login().HasRight(right), 1) << right;
  // Rights 30 and 71 are missing here because the owner does not hold them in the simulator's
  // initial world; other tests grant them by editing the world before they sign in.
  for (int right : {12, 30, 71, 90, 125}) EXPECT_EQ(login().HasRight(right), 0) << right;
  const std::vector<cloudsim::JournalEntry> journal = sim_->Journal();
  std::vector<std::string> paths;
  for (const cloudsim::JournalEntry& entry : journal) paths.push_back(entry.request.path);
  const auto position = [&](const std::string& path) {
    // A path that was not requested gets the position paths.size(), behind each real one, so a
    // missing login request fails the comparison below.
    return std::find(paths.begin(), paths.end(), path) - paths.begin();
  };
  EXPECT_LT(position("/access/login"), position("/user/userinfor"));
  // The server time starts the activity reports; the logout ends them.
  ASSERT_TRUE(WaitForRequests(cloudsim::kStatsService, "/act/get_server_time", 1));
  // The request being in the simulator's journal does not mean that its answer was handled;
  // pumping goes on until the reporter has heard of it.
  ASSERT_TRUE(hubtest::PumpUntil([&] { return !reports_.calls.empty(); }));
  EXPECT_EQ(reports_.calls, std::vector<std::string>{"start"});
  EXPECT_TRUE(WaitForRequests(cloudsim::kStandardService, "/business/config/detail", 1));
  EXPECT_EQ(netlet_.folders, (std::vector<std::string>{vexbase::DataFolder() + "Users/13800000001/#0"}));
  ASSERT_EQ(login().Logout(), 0);
  WaitFor(WM_HUB_LOGOUT_SUCCESS);
  EXPECT_EQ(reports_.calls, (std::vector<std::string>{"start", "last"}));
}

// With the events right the chain ends by reading the event levels, which
// reach the device module's list of levels.
TEST_F(HubletLoginChain, ALoginWithTheEventsRightReadsTheEventLevels) {
  // The widget id added here is the one that turns into right 30. The rights are read during the
  // sign-in, so the world is changed first.
  sim_->EditWorld([](cloudsim::World& world) {
    for (cloudsim::UserRights& rights : world.widgets.rights) {
      if (rights.userId == 501) rights.permissions.push_back("1000067");
    }
  });
  ASSERT_TRUE(SignIn(kOwner, kOwnerPassword));
  ASSERT_TRUE(hubtest::PumpUntil([&] { return login().HasRight(30) == 1; }));
  ASSERT_TRUE(WaitForRequests(cloudsim::kEventService, "/priority/config", 1));
  EXPECT_TRUE(WaitForRequests(cloudsim::kStandardService, "/business/config/detail", 1));
  std::vector<EventLevelInfo> levels;
  // GetEventLevels returns the number of levels, which stays short of 3 until the answer to the
  // request has been handled.
  ASSERT_TRUE(hubtest::PumpUntil([&] { return CModuleSet::Existing()->GetDevice()->GetEventLevels(&levels) == 3; }));
  EXPECT_STREQ(levels[0].achTitle, "Urgent");
}

// The log names its day files once per process, in the data folder of the
// first line: the test runs where this test's folder is that folder.
TEST_F(HubletLoginChain, AWrongPasswordReachesTheRelayAsLoginFailed) {
  hubtest::InFreshProcess([&] {
    EXPECT_FALSE(SignIn(kOwner, "not-the-pass-42"));
    const Seen failed = WaitFor(WM_HUB_LOGIN_FAILED);
    ASSERT_TRUE(failed.hasResult);
    EXPECT_EQ(failed.result.nCode, 12) << "wrong password";
    EXPECT_EQ(RecordOf<SdkLoginInfo>(failed).nResidue, 4) << "attempts left, handed on with the result";
    EXPECT_EQ(CountOf(WM_HUB_LOGIN_SUCCESS), 0u);
    EXPECT_EQ(login().IsLogin(), 0);
    // The refused login stops the chain, so the request for the user information is not made.
    EXPECT_TRUE(sim_->JournalFor(cloudsim::kAuthService, "/user/userinfor").empty());
    // Waiting for the error line makes sure the log covers the refused answer before the password
    // is searched for.
    const std::string log = LogHolding("[OnLoginRsp] login error");
    // Finding the login line shows that the attempt was logged, so the missing password below is
    // not just the result of an empty log.
    EXPECT_NE(log.find("[Login] achUser=13800000001"), std::string::npos);
    EXPECT_EQ(log.find("not-the-pass-42"), std::string::npos) << "the password never reaches a log";
  });
}

TEST_F(HubletLoginChain, TheUserInformationAnswerSettlesTheAccount) {
  vexbase::EnsureFolder(vexbase::DataFolder() + "Users/" + kOwner + "/");
  // The file has to exist before the sign-in, which reads it; the Count of 2 returns below as
  // alarmCount.
  vextest::WriteFile(vexbase::DataFolder() + "Users/" + kOwner + "/config.ini", "[AlarmNight]\r\nCount=2\r\n");
  SignIn(kOwner, kOwnerPassword);
  ASSERT_TRUE(WaitForRequests(cloudsim::kBaseService, "/user/userinfor", 1)) << "the extended information";
  // The authentication service has a path of the same name, so the journal is asked for the base
  // service's requests only.
  EXPECT_EQ(sim_->JournalFor(cloudsim::kBaseService, "/user/userinfor")[0].request.Value("user_id"), "501");
  EXPECT_EQ(login().GetUserInfo()->dwUserId, 501);
  EXPECT_STREQ(login().GetUserInfo()->achRealName, "Alice Owner");
  EXPECT_FALSE(std::string(login().GetLoginResult()).empty()) << "the token";
  EXPECT_EQ(login().GetUserConfig()->alarmCount, 2) << "the account's config.ini was read";
  EXPECT_EQ(login().GetReportInfo().osName, "TestOS 7");
  EXPECT_EQ(login().GetReportInfo().appVersion, "app4.9.1");
  EXPECT_EQ(login().GetReportInfo().userId, "501");
  const std::vector<SdkLoginParam> remembered = login().GetUserInfoList();
  // The account is listed although its password is not kept.
  ASSERT_EQ(remembered.size(), 1u);
  EXPECT_STREQ(remembered[0].achUser, kOwner);
  EXPECT_STREQ(remembered[0].achPwd, "") << "not asked to be remembered";
  // The extended information's flags: "pc,web", affiliated, billed.
  ASSERT_TRUE(hubtest::PumpUntil([&] { return login().IsWebPlatform() == 1; }));
  EXPECT_FALSE(login().IsNotAffiliatedCompany());
}

// The billed owner's flags and rights are asked for at once; whichever
// answer is held, the payment deadline is asked for once both are in.
TEST_F(HubletLoginChain, ABilledUsersPaymentDeadlineIsAskedForWhicheverAnswerComesLast) {
  constexpr char kPaymentDeadlinePath[] = "/billing/account/payment_deadline";
  struct Order {
    const char* name;
    const char* heldPath;  // of the base service
  };
  // Each name says which answer comes first, and the path beside it is that of the other one,
  // which is held back.
  const Order orders[] = {{"the rights first", "/user/userinfor"},
                          {"the flags first", "/role/user_permissions_functional_list"}};
  size_t signIns = 0;
  // In round one the flags are held and the rights raise the count of successes to 1, above
  // signIns at 0. In round two the rights are held, the count stays at 1, and the flags end the
  // wait by turning IsWebPlatform to 1.
  for (const Order& order : orders) {
    SCOPED_TRACE(order.name);
    Logout();
    // The journal and the recorded messages run on across the rounds, so each round measures from
    // its own starting counts.
    const size_t asked = sim_->JournalFor(cloudsim::kStandardService, kPaymentDeadlinePath).size();
    const size_t accountAnswers = CountOf(WM_HUB_BUS_ACCOUNT_RSP);
    // The delay is far longer than the waits of this test, so in practice the answer stays back
    // until ReleaseHeld. The limit of one use keeps the fault from holding later requests to the
    // same path.
    cloudsim::Fault held = cloudsim::Fault::Delay(600000);
    held.times = 1;
    sim_->InjectFault({cloudsim::kBaseService, "", order.heldPath}, held);
    const SdkLoginParam param = LoginOf(kOwner, kOwnerPassword);
    Login(&param);
    ASSERT_TRUE(WaitForRequests(cloudsim::kBaseService, "/user/userinfor", signIns + 1));
    ASSERT_TRUE(WaitForRequests(cloudsim::kBaseService, "/role/user_permissions_functional_list", signIns + 1));
    // The answer not held is taken in full: the rights sign in, the flags
    // say web platform.
    ASSERT_TRUE(hubtest::PumpUntil(
        [&] { return CountOf(WM_HUB_LOGIN_SUCCESS) > signIns || login().IsWebPlatform() == 1; }));
    // Whatever the first answer sets off has to be delivered before the counts can show that
    // nothing was decided.
    hubtest::PumpIdle();
    EXPECT_EQ(sim_->JournalFor(cloudsim::kStandardService, kPaymentDeadlinePath).size(), asked)
        << "nothing is decided on one answer";
    EXPECT_EQ(CountOf(WM_HUB_BUS_ACCOUNT_RSP), accountAnswers) << "not answered as an account without billing";
    sim_->ReleaseHeld();
    ASSERT_TRUE(WaitForRequests(cloudsim::kStandardService, kPaymentDeadlinePath, asked + 1));
    // With the rights first this message is already recorded; with the flags first it comes only
    // after the release. Raising signIns here also sets the request counts the next round waits
    // for.
    WaitFor(WM_HUB_LOGIN_SUCCESS, ++signIns);
    hubtest::PumpIdle();
    EXPECT_EQ(sim_->JournalFor(cloudsim::kStandardService, kPaymentDeadlinePath).size(), asked + 1) << "once";
    EXPECT_EQ(CountOf(WM_HUB_BUS_ACCOUNT_RSP), accountAnswers) << "the owner has no role 101";
  }
}

TEST_F(HubletLoginChain, ATokenLoginReadsTheAccountSettingsButRemembersNobody) {
  vexbase::EnsureFolder(vexbase::DataFolder() + "Users/" + kOwner + "/");
  vextest::WriteFile(vexbase::DataFolder() + "Users/" + kOwner + "/config.ini", "[AlarmNight]\r\nCount=1\r\n");
  // The simulator issues the token directly, so the client makes no password login, and the check
  // for /access/login at the end can expect an empty journal.
  const std::string token = sim_->SignIn(kOwner);
  ASSERT_FALSE(token.empty());
  KefuLoginParam param{};
  std::strncpy(param.achToken, token.c_str(), sizeof(param.achToken) - 1);
  std::strncpy(param.achName, "Test Mart", sizeof(param.achName) - 1);
  // The account name travels in achFrom and is what GetLoginParam returns afterwards.
  std::strncpy(param.achFrom, kOwner, sizeof(param.achFrom) - 1);
  param.nStoreId = 7;
  login().SetKefuMode(1);
  ASSERT_EQ(login().LoginKefu(&param), 0);
  // The name and the token are in place as soon as LoginKefu returns, whereas the user id below
  // has to wait for an answer.
  EXPECT_STREQ(login().GetLoginParam(), kOwner);
  EXPECT_EQ(std::string(login().GetLoginResult()), token);
  ASSERT_TRUE(hubtest::PumpUntil([&] { return login().GetUserInfo()->dwUserId == 501; }));
  EXPECT_EQ(login().GetUserConfig()->alarmCount, 1);
  EXPECT_TRUE(login().GetUserInfoList().empty());
  EXPECT_TRUE(sim_->JournalFor(cloudsim::kAuthService, "/access/login").empty());
}

// A hand-over's token session ended by the logout: the password sign-in
// after it is a sign-in of its own, whose account the login dialog lists.
TEST_F(HubletLoginChain, APasswordLoginAfterATokenSessionLoggedOutRemembersItsAccount) {
  const std::string token = sim_->SignIn(kOwner);
  ASSERT_FALSE(token.empty());
  KefuLoginParam param{};
  std::strncpy(param.achToken, token.c_str(), sizeof(param.achToken) - 1);
  std::strncpy(param.achFrom, kOwner, sizeof(param.achFrom) - 1);
  login().SetKefuMode(1);
  ASSERT_EQ(login().LoginKefu(&param), 0);
  // The token session is complete before it is ended, so the logout has a real session to close.
  WaitFor(WM_HUB_LOGIN_SUCCESS);
  Logout();
  EXPECT_EQ(login().GetKefuMode(), 0) << "the session's way in ends with it";
  ASSERT_TRUE(SignIn(kOwner, kOwnerPassword));
  const std::vector<SdkLoginParam> remembered = login().GetUserInfoList();
  // A token session lists nobody, so the single entry comes from the password sign-in.
  ASSERT_EQ(remembered.size(), 1u);
  EXPECT_STREQ(remembered[0].achUser, kOwner);
}

// These tests look at neither the log nor the links, so the plain fixture is enough.
class HubletLoginRights : public HostFixture {};

TEST_F(HubletLoginRights, RightsCountAsTheyArriveAndTheLastOneSignsIn) {
  EXPECT_EQ(login().HasRight(21), 0);
  PermissionItem early = Right(21, "1000091");
  // Sent without the list's result or end marker, to show that a single right counts before the
  // sign-in is complete.
  OnHubNotify(SDKMSG_GET_ALL_MODULE_ITEM, &early, nullptr, sizeof(early), 0);
  ASSERT_TRUE(hubtest::PumpUntil([&] { return login().HasRight(21) == 1; })) << "an item before the list's answer";
  EXPECT_EQ(login().IsLogin(), 0);
  ReportRights(0, {12, 70});
  WaitFor(WM_HUB_LOGIN_SUCCESS);
  EXPECT_EQ(login().IsLogin(), 1);
  EXPECT_EQ(login().HasRight(12), 1);
  EXPECT_EQ(login().HasRight(70), 1);
  EXPECT_EQ(login().HasRight(71), 0);
  // Right 21 from before the answer plus 12 and 70 make three: the successful answer does not
  // clear what came early.
  EXPECT_EQ(login().RightCount(), 3u);
}

TEST_F(HubletLoginRights, FailuresOfTheRightsEndTheLogin) {
  struct Case {
    int32_t code;
    std::vector<int> rights;
    int32_t expected;
  };
  // A successful answer without a single right fails with 22, while the error codes 1 and 2 are
  // passed on unchanged.
  const Case cases[] = {{0, {}, 22}, {1, {}, 1}, {2, {}, 2}};
  size_t failures = 0;
  for (const Case& c : cases) {
    ReportRights(c.code, c.rights);
    // The failures add up over the cases, so each round waits for one more than the last and
    // cannot take an earlier case's message for its own.
    const Seen failed = WaitFor(WM_HUB_LOGIN_FAILED, ++failures);
    EXPECT_EQ(failed.result.nCode, c.expected);
  }
  EXPECT_EQ(CountOf(WM_HUB_LOGIN_SUCCESS), 0u);
  EXPECT_EQ(login().IsLogin(), 0);
  EXPECT_EQ(login().LoginActive(), 0) << "no keep-alive without a session";
}

TEST_F(HubletLoginRights, RightsDoNotCarryOverToTheNextLogin) {
  ASSERT_TRUE(SignIn(kOwner, kOwnerPassword));
  ASSERT_EQ(login().HasRight(15), 1);
  const SdkLoginParam next = LoginOf(kClerk, kClerkPassword);
  Login(&next);
  // Read right after Login, before pumping for an answer, so the 0 comes from the start of the new
  // login and not from the clerk's rights.
  EXPECT_EQ(login().HasRight(15), 0) << "a new sign-in starts without rights";
  EXPECT_EQ(login().IsLogin(), 0);
  // The owner's sign-in was the first success, so the clerk's is complete at two.
  ASSERT_TRUE(hubtest::PumpUntil([&] { return CountOf(WM_HUB_LOGIN_SUCCESS) == 2; }));
  EXPECT_EQ(login().GetUserInfo()->dwUserId, 502);
  EXPECT_EQ(login().HasRight(71), 1) << "the clerk's own";
  EXPECT_EQ(login().HasRight(15), 0);
  EXPECT_EQ(login().HasRight(123), 0);
  Logout();
  EXPECT_EQ(login().HasRight(71), 0) << "and a logout forgets them";
}

TEST_F(HubletLoginRights, LogoutForgetsTheAccountsOrganisationAndCaches) {
  ASSERT_TRUE(SignIn(kOwner, kOwnerPassword));
  SdkStoreInfo store{};
  store.nStoreId = 77;
  // The store and the face are put straight into the shared registry and cache, so the test knows
  // that they were there before the logout.
  CStoreRegistry::GetInstance()->AddStore(store);
  SdkFaceTagItem face{};
  std::strncpy(face.id, "face-1", sizeof(face.id) - 1);
  face.tag_id = 3;
  CDataCache::GetInstance()->AddFaceUserItem(&face);
  // The sign-out request, then what the export forgets.
  ASSERT_EQ(login().Logout(), 0);
  const Seen out = WaitFor(WM_HUB_LOGOUT_SUCCESS);
  EXPECT_EQ(out.result.nCode, 0);
  EXPECT_EQ(login().IsLogin(), 0);
  EXPECT_EQ(sim_->JournalFor(cloudsim::kAuthService, "/access/logout").size(), 1u);
  // The call above asked the service to sign out; this one is the export, after which the stores,
  // faces, user record and token are checked.
  Logout();
  EXPECT_FALSE(CStoreRegistry::GetInstance()->IsStoreKnown(77));
  std::vector<SdkFaceTagItem> faces;
  // The face is looked up by the id it was added under, so an empty result means that its entry is
  // gone.
  CDataCache::GetInstance()->GetFaceUserItems("face-1", &faces);
  EXPECT_TRUE(faces.empty());
  EXPECT_EQ(login().IsLogin(), 0);
  EXPECT_EQ(login().GetUserInfo()->dwUserId, 0);
  EXPECT_STREQ(login().GetLoginResult(), "") << "the token is forgotten";
}

}  // namespace
}  // namespace logintest
