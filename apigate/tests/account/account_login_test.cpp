// Sign-in end to end against the simulator: the domain list with its
// signature, the login query, the token in later requests, lock-out,
// expiry and the mapping of the service's refusals.
#include "account_fixture.h"
#include "corekit/md5.h"
#include "requests/web_request.h"

namespace {

using cloudsim::Fault;
using cloudsim::RouteKey;

std::string Md5(const std::string& text) { return MD5(text).toString(); }

// Keeps the order of the query, so comparing the result checks the order of the keys as well as
// their presence, and an extra or repeated key fails the comparison.
std::vector<std::string> Keys(const cloudsim::Pairs& pairs) {
  std::vector<std::string> keys;
  for (const auto& pair : pairs) keys.push_back(pair.first);
  return keys;
}

class ApigateAccountSignIn : public AccountFixture {};

// Follows one session through login, user record, keep-alive and logout, checks the exact requests
// in the simulator's journal, and finally searches the log for secrets.
TEST_F(ApigateAccountSignIn, WholeSignInAsTheClientPerformsIt) {
  const SdkLoginInfo info = SignIn("13800000001", "small-pass-1");
  EXPECT_EQ(std::string(info.achToken), manager_->GetToken());
  EXPECT_FALSE(manager_->GetToken().empty());
  EXPECT_STREQ(info.achBusiness, sim_.WorldCopy().business.name.c_str());
  // After a successful login neither the remaining tries nor the lock time applies, and both stay
  // at -1.
  EXPECT_EQ(info.nResidue, -1);
  EXPECT_EQ(info.nLockSeconds, -1);
  EXPECT_TRUE(manager_->IsLoggedIn());

  const auto domains = sim_.JournalFor(cloudsim::kDomainService, "/domain/get_list");
  ASSERT_EQ(domains.size(), 1u);
  EXPECT_EQ(Keys(domains[0].request.query), (std::vector<std::string>{"user_type", "platform", "account", "rt", "s"}));
  // The signature is the MD5 of the account directly followed by the application key.
  EXPECT_EQ(domains[0].request.Value("s"), Md5("13800000001" + sim_.AppKey()));

  const auto logins = sim_.JournalFor(cloudsim::kAuthService, "/access/login");
  ASSERT_EQ(logins.size(), 1u);
  // The whole target is compared, so this pins the key order too, and shows that the password
  // leaves the client only as its digest. There is no token yet to send.
  EXPECT_EQ(logins[0].request.target, "/access/login?account=13800000001&av=3&pwd=" + Md5("small-pass-1") +
                                          "&platform=pc&user_type=1");

  // A return of 0 says that the request was taken on, not that it succeeded; the outcome arrives
  // in the notice waited for next.
  ASSERT_EQ(Sdk_Get_User_Info(), 0);
  const RecordedNotice user = WaitFor(SDKMSG_GET_USER_INFO);
  EXPECT_EQ(user.Result().nCode, 0);
  const SdkUserInfo record = Extra<SdkUserInfo>(user);
  EXPECT_EQ(record.dwUserId, 501);
  EXPECT_STREQ(record.achRealName, "Alice Owner");
  EXPECT_STREQ(record.achEmail, "alice@testmart.example");
  EXPECT_EQ(record.nRoleCount, 1);
  EXPECT_EQ(record.stRoles[0].nRoleId, 71);
  EXPECT_EQ(manager_->GetUserId(), 501);
  // The manager takes both ids from the user record, so they are checked after its notice has
  // arrived.
  EXPECT_EQ(manager_->GetBusinessId(), record.dwBAutoId);
  const auto infos = sim_.JournalFor(cloudsim::kAuthService, "/user/userinfor");
  ASSERT_EQ(infos.size(), 1u);
  // From here on a request carries the token that the login returned.
  EXPECT_EQ(infos[0].request.target, "/user/userinfor?token=" + manager_->GetToken() + "&av=1&platform=pc");

  ASSERT_EQ(Sdk_Login_Active(), 0);
  EXPECT_EQ(WaitFor(SDKMSG_LOGIN_ACTIVE).Result().nCode, 0);
  ASSERT_EQ(Sdk_Logout(), 0);
  EXPECT_EQ(WaitFor(SDKMSG_LOGOUT).Result().nCode, 0);
  EXPECT_EQ(manager_->GetToken(), info.achToken) << "signing out keeps the token until the reset";
  EXPECT_TRUE(sim_.Unimplemented().empty());

  // Neither the digest nor the token reaches the log.
  const std::string log = WebLogHolding("[OnLogoutReq]");
  // The log was awaited up to the logout, the last request of the session. Without that, the
  // searches for absent text below could pass merely because the lines were not written yet.
  EXPECT_NE(log.find("[OnLoginReq]"), std::string::npos);
  // Finding the mask proves that the line was written and masked, and not simply left out.
  EXPECT_NE(log.find("pwd=" + std::string(kCredentialMask)), std::string::npos) << log;
  EXPECT_EQ(log.find(Md5("small-pass-1")), std::string::npos) << log;
  EXPECT_EQ(log.find(info.achToken), std::string::npos) << log;
  EXPECT_EQ(log.find("small-pass-1"), std::string::npos);
  EXPECT_NE(log.find("account=13800000001"), std::string::npos) << "the account stays readable";
  // Nor the domain list's signature, nor the personal data of the answers.
  EXPECT_EQ(log.find(domains[0].request.Value("s")), std::string::npos) << log;
  EXPECT_NE(log.find("&s=" + std::string(kCredentialMask)), std::string::npos) << log;
  EXPECT_EQ(log.find("Alice Owner"), std::string::npos) << log;
  EXPECT_EQ(log.find("alice@testmart.example"), std::string::npos) << log;
  EXPECT_NE(log.find("achMobile=" + std::string(kCredentialMask)), std::string::npos) << log;
  EXPECT_NE(log.find("achUserName=13800000001"), std::string::npos) << "the account name stays readable";
}

TEST_F(ApigateAccountSignIn, AnEmailAccountSendsNoUserTypeAndTheReloginFlagIsEchoed) {
  const SdkLoginParam param = LoginParam("bob@testmart.example", "small-pass-2", 5);
  ASSERT_EQ(Sdk_Login(&param), 0);
  const RecordedNotice notice = WaitFor(SDKMSG_LOGIN);
  EXPECT_EQ(notice.Result().nCode, 0);
  // The flag went in as 5 and comes back as 1, so the host gets a yes and not its own number.
  EXPECT_EQ(notice.Result().nExtra, 1);
  EXPECT_EQ(Extra<SdkLoginInfo>(notice).nWeakPswFlag, 1);
  const auto logins = sim_.JournalFor(cloudsim::kAuthService, "/access/login");
  ASSERT_EQ(logins.size(), 1u);
  // The phone account of the first test sends user_type=1; for an email account the key has to be
  // missing altogether, so the raw query is searched.
  EXPECT_EQ(logins[0].request.rawQuery.find("user_type"), std::string::npos) << logins[0].request.rawQuery;
  EXPECT_EQ(logins[0].request.Value("account"), "bob@testmart.example");
}

TEST_F(ApigateAccountSignIn, WrongPasswordsLockTheAccountOut) {
  // The small world allows five wrong passwords in a row.
  const int allowed = sim_.options().maxLoginFailures;
  // Goes one attempt past the limit. With five allowed, attempts 1 to 4 report 4, 3, 2 and 1 tries
  // left, attempt 5 reports 0 and locks the account, and attempt 6 meets an account that is
  // already locked.
  for (int attempt = 1; attempt <= allowed + 1; ++attempt) {
    const SdkLoginParam param = LoginParam("13800000001", "wrong");
    ASSERT_EQ(Sdk_Login(&param), 0);
    // The host keeps all notices, so waiting for the one numbered like the attempt avoids reading
    // an earlier answer again.
    const RecordedNotice notice = WaitFor(SDKMSG_LOGIN, static_cast<size_t>(attempt));
    const SdkLoginInfo info = Extra<SdkLoginInfo>(notice);
    EXPECT_EQ(notice.Result().nCode, 12) << attempt;
    EXPECT_EQ(info.achToken[0], '\0');
    if (attempt < allowed) {
      EXPECT_EQ(info.nResidue, allowed - attempt) << attempt;
      EXPECT_EQ(info.nLockSeconds, 0) << attempt;
    } else {
      EXPECT_EQ(info.nResidue, 0) << attempt;
      EXPECT_GT(info.nLockSeconds, 0) << attempt;
      // The lock time counts down, so an upper bound is checked instead of an exact number.
      EXPECT_LE(info.nLockSeconds, sim_.options().lockSeconds) << attempt;
    }
  }
  EXPECT_FALSE(manager_->IsLoggedIn());
  // A refusal with another code leaves both values at -1.
  const SdkLoginParam unknown = LoginParam("carol", "small-pass-3");
  ASSERT_EQ(Sdk_Login(&unknown), 0);
  // With five allowed, six wrong attempts came before, which makes this the seventh login notice.
  const RecordedNotice notice = WaitFor(SDKMSG_LOGIN, static_cast<size_t>(allowed + 2));
  EXPECT_EQ(notice.Result().nCode, 9) << "a disabled account";
  EXPECT_EQ(Extra<SdkLoginInfo>(notice).nResidue, -1);
  EXPECT_EQ(Extra<SdkLoginInfo>(notice).nLockSeconds, -1);
}

TEST_F(ApigateAccountSignIn, AnExpiredTokenAsksForANewSignIn) {
  SignIn("13800000001", "small-pass-1");
  // Expires the tokens on the simulator's side only; the client still holds its token and sends it
  // with the next request.
  sim_.ExpireTokens();
  ASSERT_EQ(Sdk_Login_Active(), 0);
  const RecordedNotice expired = WaitFor(SDKMSG_LOGIN_ACTIVE);
  EXPECT_EQ(expired.Result().nCode, 15) << "the code on which the host signs in again";
  EXPECT_STRNE(expired.Result().achReserved, "");

  // A new login has to work after an expiry, and its token is the one signed out next.
  SignIn("13800000001", "small-pass-1");
  ASSERT_EQ(Sdk_Logout(), 0);
  EXPECT_EQ(WaitFor(SDKMSG_LOGOUT).Result().nCode, 0);
  // The manager keeps the token after the logout, so this request still goes out with it and it is
  // the service that refuses it.
  ASSERT_EQ(Sdk_Login_Active(), 0);
  EXPECT_EQ(WaitFor(SDKMSG_LOGIN_ACTIVE, 2).Result().nCode, 15) << "a token that was signed out no longer exists";
}

// The domain list comes before the login, so when it fails the login must end there, with a mapped
// code and without sending the password digest anywhere.
TEST_F(ApigateAccountSignIn, RefusedDomainListsNeverReachTheAuthService) {
  struct Case {
    Fault fault;
    int code;
  };
  // Clock and account refusals have codes of their own, 6 and 9; a refused signature and a refused
  // connection both end as 3.
  const Case cases[] = {
      {Fault::ServiceCode(100000, "clock"), 6},
      {Fault::ServiceCode(100002, "no account"), 9},
      {Fault::ServiceCode(100001, "signature"), 3},
      {Fault::Refuse(), 3},
  };
  const RouteKey domainList{cloudsim::kDomainService, "GET", "/domain/get_list"};
  size_t n = 0;
  for (const Case& c : cases) {
    // Removes what is left of the previous case's fault, so that it cannot answer this one.
    sim_.ClearScripts();
    sim_.InjectFault(domainList, c.fault);
    const SdkLoginParam param = LoginParam("13800000001", "small-pass-1", 1);
    ASSERT_EQ(Sdk_Login(&param), 0);
    const RecordedNotice notice = WaitFor(SDKMSG_LOGIN, ++n);
    EXPECT_EQ(notice.Result().nCode, c.code) << n << "\n" << JournalAndLog();
    // The relogin flag comes back on failures too, so the host can still tell which kind of login
    // failed.
    EXPECT_EQ(notice.Result().nExtra, 1) << n;
    // No login record comes with the notice here, unlike a refusal by the login service itself,
    // which carries one.
    EXPECT_TRUE(notice.extra.empty()) << n;
  }
  EXPECT_TRUE(sim_.JournalFor(cloudsim::kAuthService, "/access/login").empty());

  // The simulator's own checks: an unknown account, and a client that signs
  // with another application key.
  sim_.ClearScripts();
  // The four cases used notices 1 to 4, so this login waits for the fifth and the one after it for
  // the sixth.
  const SdkLoginParam stranger = LoginParam("19900000000", "x");
  ASSERT_EQ(Sdk_Login(&stranger), 0);
  EXPECT_EQ(WaitFor(SDKMSG_LOGIN, ++n).Result().nCode, 9) << JournalAndLog();
  vextest::TempDir folder;
  const std::string otherKey = folder.path() + "service.ini";
  // The domain service and the CA file stay the right ones, so the application key is the only
  // difference that can cause the refusal.
  vextest::WriteFile(otherKey, "[service]\ndomain_service=" + sim_.DomainServiceUrl() + "\nca_file=" + sim_.CaFile() +
                                   "\napp_key=00000000000000000000000000000000\n");
  // The manager is not restarted, so the next login has to pick up the changed settings by itself.
  setenv("VEXOR_SERVICE_INI", otherKey.c_str(), 1);
  const SdkLoginParam param = LoginParam("13800000001", "small-pass-1");
  ASSERT_EQ(Sdk_Login(&param), 0);
  EXPECT_EQ(WaitFor(SDKMSG_LOGIN, ++n).Result().nCode, 3) << JournalAndLog();
  EXPECT_TRUE(sim_.JournalFor(cloudsim::kAuthService, "/access/login").empty());
}

// Three ways for the login to fail after a good domain list: an unreadable answer gives 2, an
// unknown service code gives 3 with the service's message, and a refused connection gives 1.
TEST_F(ApigateAccountSignIn, TransportAndAnswerFailuresOfTheLogin) {
  const RouteKey login{cloudsim::kAuthService, "GET", "/access/login"};
  sim_.InjectFault(login, Fault::NonJson());
  const SdkLoginParam param = LoginParam("13800000001", "small-pass-1");
  ASSERT_EQ(Sdk_Login(&param), 0);
  RecordedNotice notice = WaitFor(SDKMSG_LOGIN, 1);
  EXPECT_EQ(notice.Result().nCode, 2);
  // An answer that cannot be read still brings a login record, with its values at -1.
  EXPECT_EQ(Extra<SdkLoginInfo>(notice).nResidue, -1);
  EXPECT_FALSE(manager_->IsLoggedIn());

  sim_.ClearScripts();
  sim_.InjectFault(login, Fault::ServiceCode(42424242, "odd"));
  ASSERT_EQ(Sdk_Login(&param), 0);
  notice = WaitFor(SDKMSG_LOGIN, 2);
  EXPECT_EQ(notice.Result().nCode, 3) << "an unknown service code";
  EXPECT_STREQ(notice.Result().achReserved, "odd");

  sim_.ClearScripts();
  sim_.InjectFault(login, Fault::Refuse());
  ASSERT_EQ(Sdk_Login(&param), 0);
  notice = WaitFor(SDKMSG_LOGIN, 3);
  EXPECT_EQ(notice.Result().nCode, 1);
  // Without an answer there is nothing to put in a record, so the notice carries none.
  EXPECT_TRUE(notice.extra.empty());
  // The login's own line: an earlier test of the same process may still be
  // writing a domain list's failure line with the same ending.
  const std::string refused = "[OnLoginReq]Request to send timeout, please check whether the network is normal.Http error id=";
  const std::string log = WebLogHolding(refused);
  EXPECT_NE(log.find(refused), std::string::npos) << log;
  EXPECT_NE(log.find("[ParseLoginResponse] parse error; nCode=42424242, achReserved=odd, strToken="),
            std::string::npos);
}

TEST_F(ApigateAccountSignIn, AnAccountTextCannotAddKeysToTheQuery) {
  // Pasted into the URL unencoded, this account would add a `pwd` key and a second `user_type`.
  // Encoded, it arrives as one value.
  const SdkLoginParam param = LoginParam("x&pwd=0&user_type=2", "p");
  ASSERT_EQ(Sdk_Login(&param), 0);
  // The outcome does not matter here; the wait makes sure that the request is in the journal
  // before it is read.
  WaitFor(SDKMSG_LOGIN);
  const auto domains = sim_.JournalFor(cloudsim::kDomainService, "/domain/get_list");
  ASSERT_EQ(domains.size(), 1u);
  EXPECT_EQ(domains[0].request.Value("account"), "x&pwd=0&user_type=2");
  // The same five keys as for an ordinary account show that the text added none.
  EXPECT_EQ(Keys(domains[0].request.query), (std::vector<std::string>{"user_type", "platform", "account", "rt", "s"}));
}

TEST_F(ApigateAccountSignIn, PasswordChangeSendsDigestsAndNeverReturnsThePassword) {
  SignIn("13800000001", "small-pass-1");
  ASSERT_EQ(Sdk_ModifyPwd("small-pass-1", "new-pass-9"), 0);
  RecordedNotice changed = WaitFor(SDKMSG_MODIFY_PWD);
  EXPECT_EQ(changed.Result().nCode, 0);
  const std::string message = changed.Result().achReserved;
  EXPECT_EQ(message, "success") << "the service's message";
  EXPECT_EQ(message.find("new-pass-9"), std::string::npos) << message;
  EXPECT_EQ(message.find(Md5("new-pass-9")), std::string::npos) << message;
  const auto sent = sim_.JournalFor(cloudsim::kBaseService, "/user/change_pwd");
  ASSERT_EQ(sent.size(), 1u);
  // Both passwords travel as MD5 digests, the old one first, followed by the token of the current
  // login.
  EXPECT_EQ(sent[0].request.target, "/user/change_pwd?old_pwd=" + Md5("small-pass-1") + "&new_pwd=" +
                                        Md5("new-pass-9") + "&token=" + manager_->GetToken() + "&platform=pc&av=2");
  // Signing in with the new password proves that the service stored the change and did not just
  // answer with success.
  SignIn("13800000001", "new-pass-9");

  ASSERT_EQ(Sdk_ModifyPwd("not-it", "other"), 0);
  // The second password notice: the first one belongs to the change that succeeded.
  changed = WaitFor(SDKMSG_MODIFY_PWD, 2);
  EXPECT_EQ(changed.Result().nCode, 10) << "wrong old password";
  EXPECT_EQ(std::string(changed.Result().achReserved).find("other"), std::string::npos);

  // The delayed change reports only a failed transfer.
  ASSERT_EQ(Sdk_Delay_ChangePwd(), 0);
  // A delayed change that succeeds sends no notice, so the journal is watched instead.
  ASSERT_TRUE(vextest::WaitUntil([&] { return !sim_.JournalFor(cloudsim::kBaseService, "/user/delay_change_pwd").empty(); }));
  // This query has no keys of its own before the token, so it starts with the "&" that precedes
  // the token.
  EXPECT_EQ(sim_.JournalFor(cloudsim::kBaseService, "/user/delay_change_pwd")[0].request.rawQuery,
            "&token=" + manager_->GetToken() + "&platform=pc&av=1");
  // Another complete request gives an unwanted notice time to arrive before the count below, which
  // must still be the two from the password changes.
  ASSERT_EQ(Sdk_Login_Active(), 0);
  WaitFor(SDKMSG_LOGIN_ACTIVE);
  EXPECT_EQ(CountOf(SDKMSG_MODIFY_PWD), 2u);
  sim_.InjectFault(RouteKey{cloudsim::kBaseService, "GET", "/user/delay_change_pwd"}, Fault::Refuse());
  ASSERT_EQ(Sdk_Delay_ChangePwd(), 0);
  // The failed transfer is reported under the password change's id, as its third notice.
  EXPECT_EQ(WaitFor(SDKMSG_MODIFY_PWD, 3).Result().nCode, 1);

  const std::string log = WebLogHolding("[OnDelayChangePwdReq]");
  EXPECT_EQ(log.find(Md5("new-pass-9")), std::string::npos);
  EXPECT_EQ(log.find("new-pass-9"), std::string::npos);
}

TEST_F(ApigateAccountSignIn, TokenSignInFetchesTheDomainsFirst) {
  // The token comes straight from the simulator, so the client has not signed in and holds no
  // domain list yet.
  const std::string token = sim_.SignIn("13800000001");
  ASSERT_FALSE(token.empty());
  ASSERT_EQ(Sdk_Login_Token(token.c_str(), "url"), 0);
  // A token login answers with the user record's notice and not with a login notice.
  const RecordedNotice user = WaitFor(SDKMSG_GET_USER_INFO);
  EXPECT_EQ(user.Result().nCode, 0);
  EXPECT_EQ(Extra<SdkUserInfo>(user).dwUserId, 501);
  const auto domains = sim_.JournalFor(cloudsim::kDomainService, "/domain/get_list");
  ASSERT_EQ(domains.size(), 1u);
  EXPECT_EQ(domains[0].request.Value("qt"), "2");
  // No account is known at this point, so the signature covers the application key alone.
  EXPECT_EQ(domains[0].request.Value("s"), Md5(sim_.AppKey()));

  sim_.InjectFault(RouteKey{cloudsim::kDomainService, "GET", "/domain/get_list"}, Fault::ServiceCode(100001));
  ASSERT_EQ(Sdk_Login_Token(token.c_str(), "url"), 0);
  EXPECT_EQ(WaitFor(SDKMSG_GET_USER_INFO, 2).Result().nCode, 3);
  // The count stays at the one request of the first token login, so the second ended at the domain
  // list.
  EXPECT_EQ(sim_.JournalFor(cloudsim::kAuthService, "/user/userinfor").size(), 1u);
}

}  // namespace
