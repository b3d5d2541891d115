// Sign-up, password reset, feedback, the user's configuration, widget
// status, device authorisation, server time, bulletins and the upgrade
// check, end to end against the simulator.
#include <functional>

#include "account_fixture.h"
#include "cloudsim/sms_codes.h"
#include "core/result_codes.h"
#include "requests/account/webinterface_account.h"
#include "requests/web_request.h"
#include "vexor/base/clock.h"

namespace {

using cloudsim::Answer;
using cloudsim::Fault;
using cloudsim::RouteKey;

// The simulated world must not hold this number at the start: the sign-up test registers it and
// expects "already registered" only afterwards.
constexpr char kNewMobile[] = "13900000009";

// The code-request calls take a bare pointer with no length, so the account goes in a buffer of
// the full block size. Zero filling and copying at most size - 1 characters leave the last byte as
// terminator; a longer account is cut.
std::vector<char> AccountBlock(const std::string& account) {
  std::vector<char> block(kSdkAccountBlockBytes, '\0');
  account.copy(block.data(), block.size() - 1);
  return block;
}

// std::string::copy writes no terminator. The value-initialised struct supplies it, because each
// copy stops one byte short of its field, and an overlong text is cut, not overrun.
SdkRegisterParam RegisterParam(const std::string& account, const std::string& code, const std::string& password) {
  SdkRegisterParam param{};
  account.copy(param.achAccount, sizeof(param.achAccount) - 1);
  code.copy(param.achCode, sizeof(param.achCode) - 1);
  password.copy(param.achPassword, sizeof(param.achPassword) - 1);
  return param;
}

// These tests start signed out, since registering and resetting a password must work without a
// session. A test that needs one calls SignIn itself, which also proves that the new password took
// effect.
class ApigateAccountSignUp : public AccountFixture {
 protected:
  void SetUp() override {
    AccountFixture::SetUp();
    // Sign-up runs before any sign-in: the website address comes from an
    // account-less domain list.
    if (!HasFatalFailure()) {
      // A failed ASSERT in the base SetUp only returns from that function, so HasFatalFailure has
      // to be asked before going on. The null account with length 0 asks for the account-less
      // domain list.
      ASSERT_EQ(OnGetDomainReq(nullptr, 0), 0);
    }
  }
};

// Walks one number through its whole sign-up: request a code, fail with a wrong one, register with
// the right one, sign in, then ask for a code again. The order matters, because each step relies
// on the account state the previous one left in the simulator.
TEST_F(ApigateAccountSignUp, RegisterWithTheTextMessageCodeThenSignIn) {
  const std::vector<char> account = AccountBlock(kNewMobile);
  ASSERT_EQ(Sdk_Get_Register_Code(account.data()), 0);
  const RecordedNotice sent = WaitFor(SDKMSG_GET_REGISTER_CODE);
  EXPECT_EQ(sent.Result().nCode, 0);
  const auto codes = sim_.JournalFor(9, "/sms/getvailno");
  // The size is asserted before indexing, so a missing request ends the test here and does not
  // read past the end of the journal copy.
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0].request.body, std::string("&account=") + kNewMobile);
  EXPECT_EQ(codes[0].request.target, "/sms/getvailno");

  const SdkRegisterParam wrong = RegisterParam(kNewMobile, "000000x", "fresh-pass");
  ASSERT_EQ(Sdk_Get_Register(&wrong), 0);
  EXPECT_EQ(WaitFor(SDKMSG_GET_REGISTER).Result().nCode, 8) << "wrong code";

  // The code is computed from the app key and the number, so the test obtains the value the
  // simulator expects without reading any text message.
  const std::string code = cloudsim::SmsCodeFor(sim_.AppKey(), kNewMobile);
  // The space and the ampersand are deliberate input: sent unescaped, "fresh pass&1" would end at
  // the ampersand and leave a stray field "1". The checks on the posted value and on the count of
  // three fields below catch that.
  const SdkRegisterParam param = RegisterParam(kNewMobile, code, "fresh pass&1");
  ASSERT_EQ(Sdk_Get_Register(&param), 0);
  // The second argument of WaitFor counts notices of that id since the test began. The wrong code
  // produced the first one, so this registration is number 2.
  const RecordedNotice registered = WaitFor(SDKMSG_GET_REGISTER, 2);
  // A completed registration reports 344, not 0; the sign-in below confirms that the account
  // really exists.
  EXPECT_EQ(registered.Result().nCode, 344);
  EXPECT_STREQ(registered.Result().achReserved, "") << "the service's message is not copied";
  const auto posts = sim_.JournalFor(9, "/user/register");
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[1].request.Value("password"), "fresh pass&1") << "the form value arrives whole";
  EXPECT_EQ(posts[1].request.form.size(), 3u);

  SignIn(kNewMobile, "fresh pass&1");

  ASSERT_EQ(Sdk_Get_Register_Code(account.data()), 0);
  EXPECT_EQ(WaitFor(SDKMSG_GET_REGISTER_CODE, 2).Result().nCode, 7) << "already registered";

  // The second code request is the last line logged: every line before it
  // is in the file too.
  const std::string log = WebLogHolding("[OnGetRegisterCodeReq]", 2);
  EXPECT_EQ(log.find(code), std::string::npos) << log;
  EXPECT_EQ(log.find("fresh pass"), std::string::npos);
  // The password is searched in its plain and its percent-encoded form, because a logged request
  // body would carry the encoded one.
  EXPECT_EQ(log.find("fresh%20pass"), std::string::npos);
  // Finding the mask shows that the register line was logged at all; without this check the
  // searches above would also pass on a log that lacks the line.
  EXPECT_NE(log.find("vailno=" + std::string(kCredentialMask)), std::string::npos) << log;
}

// Resets the password of an account that already exists. Success reads 357 here, and the same
// parameters sent again must fail, since the first reset used up the code.
TEST_F(ApigateAccountSignUp, ResetThePasswordWithAVerificationCode) {
  const std::vector<char> account = AccountBlock("13800000001");
  ASSERT_EQ(Sdk_Send_VerifyCode(account.data()), 0);
  EXPECT_EQ(WaitFor(SDKMSG_SEND_VERIFY_CODE).Result().nCode, 0);
  const std::string code = cloudsim::SmsCodeFor(sim_.AppKey(), "13800000001");
  const SdkRegisterParam param = RegisterParam("13800000001", code, "reset-pass-7");
  ASSERT_EQ(Sdk_Send_ModifyPwd(&param), 0);
  EXPECT_EQ(WaitFor(SDKMSG_SEND_MODIFY_PWD).Result().nCode, 357);
  const auto posts = sim_.JournalFor(9, "/retrieve/modify_ps");
  ASSERT_EQ(posts.size(), 1u);
  // The caller gives the new password once; the request repeats it as password_again. Comparing
  // the whole body also fixes the field order and the leading ampersand.
  EXPECT_EQ(posts[0].request.body,
            "&account=13800000001&verify=" + code + "&password=reset-pass-7&password_again=reset-pass-7");
  SignIn("13800000001", "reset-pass-7");

  ASSERT_EQ(Sdk_Send_ModifyPwd(&param), 0);
  EXPECT_EQ(WaitFor(SDKMSG_SEND_MODIFY_PWD, 2).Result().nCode, 8) << "a used code is gone";
  const std::string log = WebLogHolding("[OnRegisterModifyPwdReq]", 2);
  EXPECT_EQ(log.find("reset-pass-7"), std::string::npos) << log;
  EXPECT_EQ(log.find("verify=" + code), std::string::npos);
}

// Covers how failures map to result codes: an answer that is not JSON gives 2, a service code
// without a mapping of its own gives 3, and a refused connection gives 1. A code of the wrong JSON
// type gives no notice, so that case is followed through the log.
TEST_F(ApigateAccountSignUp, AnswerFailuresOfTheSignUpFamily) {
  const std::vector<char> account = AccountBlock(kNewMobile);
  sim_.InjectFault(RouteKey{9, "POST", "/retrieve/get_verify_code"}, Fault::NonJson());
  ASSERT_EQ(Sdk_Send_VerifyCode(account.data()), 0);
  EXPECT_EQ(WaitFor(SDKMSG_SEND_VERIFY_CODE).Result().nCode, 2);

  // The service code 4242 does not reach the host, which sees 3; the number itself is found only
  // in the log line checked further down.
  sim_.Script(RouteKey{9, "POST", "/sms/getvailno"}, Answer::Envelope(4242, "odd", ""), 1);
  ASSERT_EQ(Sdk_Get_Register_Code(account.data()), 0);
  EXPECT_EQ(WaitFor(SDKMSG_GET_REGISTER_CODE).Result().nCode, 3);

  // A "code" that is no number is a reader failure: logged, nothing sent.
  sim_.Script(RouteKey{9, "POST", "/sms/getvailno"}, Answer::Text(200, R"({"code":{"x":1}})", "application/json"), 1);
  ASSERT_EQ(Sdk_Get_Register_Code(account.data()), 0);
  // With no notice to wait for, the exception line in the log is the sign that the worker has
  // dealt with the malformed answer.
  const std::string log = WebLogHolding("[OnGetRegisterCodeReq] exception code=");
  EXPECT_NE(log.find("[ParseRegisterCodeResponse] code=4242,respond error"), std::string::npos) << log;

  sim_.InjectFault(RouteKey{9, "POST", "/user/register"}, Fault::Refuse());
  // Code and password can be arbitrary here, because the connection is refused before the service
  // could judge them.
  const SdkRegisterParam param = RegisterParam(kNewMobile, "1", "p");
  ASSERT_EQ(Sdk_Get_Register(&param), 0);
  EXPECT_EQ(WaitFor(SDKMSG_GET_REGISTER).Result().nCode, 1);
  EXPECT_NE(WebLogHolding("request send failed").find("[OnRegisterUserReq] request send failed,please check up network"),
            std::string::npos);
  // Two code requests were made but one notice is expected: the one for 4242. The malformed answer
  // must not have added a second.
  EXPECT_EQ(CountOf(SDKMSG_GET_REGISTER_CODE), 1u);
}

// The caller's text becomes the body unchanged, so "slow+video" keeps its plus sign and the caller
// is responsible for encoding. The exact target proves that no token parameter is added.
TEST_F(ApigateAccountSignUp, FeedbackGoesWithoutToken) {
  ASSERT_EQ(Sdk_Add_Feed_Back("content=slow+video&contact=138"), 0);
  EXPECT_EQ(WaitFor(SDKMSG_ADD_FEED_BACK).Result().nCode, 0);
  const auto posts = sim_.JournalFor(9, "/form/add");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].request.target, "/form/add?&av=1&platform=pc");
  EXPECT_EQ(posts[0].request.body, "content=slow+video&contact=138");
  sim_.InjectFault(RouteKey{9, "POST", "/form/add"}, Fault::Refuse());
  ASSERT_EQ(Sdk_Add_Feed_Back("content=x"), 0);
  EXPECT_EQ(WaitFor(SDKMSG_ADD_FEED_BACK, 2).Result().nCode, 1);
}

// Each test here begins with a live session, so the token is available from manager_ and a login
// notice is already recorded.
class ApigateAccountServices : public AccountFixture {
 protected:
  void SetUp() override {
    AccountFixture::SetUp();
    if (!HasFatalFailure()) SignIn("13800000001", "small-pass-1");
  }
};

// Reads the switch, sets it and reads it again, so the second read shows that the service stored
// the value and the set call did more than answer 0.
TEST_F(ApigateAccountServices, UserConfigurationRoundTrip) {
  ASSERT_EQ(Sdk_Get_User_Config(), 0);
  SdkUserConfigInfo config = Extra<SdkUserConfigInfo>(WaitFor(SDKMSG_GET_USER_CONFIG));
  EXPECT_EQ(config.nIsShowOverdue, 0);
  EXPECT_EQ(config.nReserved3, -1);
  ASSERT_EQ(Sdk_Set_User_Config(1), 0);
  const RecordedNotice set = WaitFor(SDKMSG_SET_USER_CONFIG);
  EXPECT_EQ(set.Result().nCode, 0);
  // The notice of a set request carries the requested value as its extra data. It does so for a
  // refusal too, as the value 7 shows below, so a host can tell which request the result belongs
  // to.
  EXPECT_EQ(Extra<int32_t>(set), 1);
  ASSERT_EQ(Sdk_Get_User_Config(), 0);
  config = Extra<SdkUserConfigInfo>(WaitFor(SDKMSG_GET_USER_CONFIG, 2));
  EXPECT_EQ(config.nIsShowOverdue, 1);
  const auto sets = sim_.JournalFor(4, "/user/set/config");
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].request.rawQuery, "token=" + manager_->GetToken() + "&av=3&platform=pc&is_show_overdue=1");

  ASSERT_EQ(Sdk_Set_User_Config(7), 0);
  const RecordedNotice refused = WaitFor(SDKMSG_SET_USER_CONFIG, 2);
  EXPECT_EQ(refused.Result().nCode, 3) << "every refusal reads 3";
  EXPECT_EQ(Extra<int32_t>(refused), 7);
  sim_.InjectFault(RouteKey{4, "GET", "/user/set/config"}, Fault::Refuse());
  ASSERT_EQ(Sdk_Set_User_Config(0), 0);
  EXPECT_EQ(WaitFor(SDKMSG_SET_USER_CONFIG, 3).Result().nCode, 1);
}

// Only a configuration that was read is reported; a refusal, an answer
// that is no JSON object and a failed transfer report nothing.
TEST_F(ApigateAccountServices, UserConfigurationIsReportedOnlyWhenRead) {
  const RouteKey config{4, "GET", "/user/config"};
  sim_.Script(config, Answer::Envelope(0, "ok", "{}"), 1);
  ASSERT_EQ(Sdk_Get_User_Config(), 0);
  EXPECT_EQ(Extra<SdkUserConfigInfo>(WaitFor(SDKMSG_GET_USER_CONFIG)).nIsShowOverdue, 0)
      << "an absent switch reads 0, not -1";
  // Taken after the one legitimate configuration notice has arrived, so the final scan starts
  // behind it and any further notice of that id is an error.
  const size_t before = host_.Notices().size();
  // Limits a fault to one request. Otherwise the non-JSON fault would still be in force when the
  // next case sets up its closed connection.
  const auto once = [](Fault fault) {
    fault.times = 1;
    return fault;
  };
  const std::function<void()> failures[] = {
      [&] { sim_.Script(config, Answer::Envelope(701008, "gone", "{}"), 1); },
      [&] { sim_.InjectFault(config, once(Fault::NonJson())); },
      [&] { sim_.InjectFault(config, once(Fault::Close(0))); },
  };
  // One request is already in the journal, so the three failing cases wait for totals of 2, 3 and
  // 4.
  size_t sent = sim_.JournalFor(4, "/user/config").size();
  for (const std::function<void()>& arrange : failures) {
    arrange();
    ASSERT_EQ(Sdk_Get_User_Config(), 0);
    ++sent;
    // These cases must stay silent, so there is no notice to wait for and the simulator's journal
    // is watched instead. It shows that the request arrived, not that the worker has finished; the
    // join after the loop covers that.
    ASSERT_TRUE(vextest::WaitUntil([&] { return sim_.JournalFor(4, "/user/config").size() == sent; }));
  }
  Sdk_Free();  // joins the workers: whatever they reported is in
  const std::vector<RecordedNotice> all = host_.Notices();
  for (size_t i = before; i < all.size(); ++i) EXPECT_NE(all[i].msgId, SDKMSG_GET_USER_CONFIG);
}

// The two echo values are the caller's own and come back untouched in each kind of notice, even
// when the answer cannot be read. A host can use them to match a result to its request.
TEST_F(ApigateAccountServices, WidgetStatusEchoesTheCallersValues) {
  SdkControlUserStatusInfo request{};
  request.nWidgetId = 1000131;
  request.nEchoValue1 = 2;
  request.nEchoValue2 = 6;
  ASSERT_EQ(Sdk_Get_Control_User_Status(&request), 0);
  const RecordedNotice one = WaitFor(SDKMSG_GET_CONTROL_USER_STATUS);
  EXPECT_EQ(one.Result().nCode, 0);
  const SdkControlUserStatusInfo status = Extra<SdkControlUserStatusInfo>(one);
  EXPECT_EQ(status.nWidgetId, 1000131);
  EXPECT_EQ(status.nRegStatus, 1);
  EXPECT_STRNE(status.achExpireDate, "");
  EXPECT_EQ(status.nEchoValue1, 2);
  EXPECT_EQ(status.nEchoValue2, 6);

  ASSERT_EQ(Sdk_Get_Control_User_Status2(&request), 0);
  // The walk ends with the same message id as the single query, hence count 2. Waiting for it
  // first means the item notices have been recorded before the loop reads them.
  WaitFor(SDKMSG_GET_CONTROL_USER_STATUS, 2);
  std::vector<int32_t> keys;
  for (const RecordedNotice& notice : host_.Notices()) {
    if (notice.msgId != SDKMSG_GET_CONTROL_USER_STATUS2_ITEM) continue;
    // An item without data is the opening mark, so it must be seen before any key is collected.
    // Later items carry the widget's key as data and its status as extra.
    if (notice.data.empty()) {
      EXPECT_TRUE(keys.empty()) << "the opening notice comes first";
      continue;
    }
    keys.push_back(Data<int32_t>(notice));
    EXPECT_EQ(Extra<SdkControlUserStatusInfo>(notice).nEchoValue2, 6);
  }
  // The first widget whose status is read ends the walk.
  EXPECT_EQ(keys, (std::vector<int32_t>{2}));
  // One request belongs to the single query above, which leaves exactly one for the walk: it
  // stopped after its first readable widget.
  EXPECT_EQ(sim_.JournalFor(16, "/widget/controluserstatus/get").size(), 2u);

  sim_.InjectFault(RouteKey{16, "GET", "/widget/controluserstatus/get"}, Fault::NonJson());
  ASSERT_EQ(Sdk_Get_Control_User_Status(&request), 0);
  const RecordedNotice broken = WaitFor(SDKMSG_GET_CONTROL_USER_STATUS, 3);
  EXPECT_EQ(broken.Result().nCode, 2);
  EXPECT_EQ(Extra<SdkControlUserStatusInfo>(broken).nEchoValue1, 2);
}

TEST_F(ApigateAccountServices, ServerTimeAndDeviceAuthorisation) {
  ASSERT_EQ(Sdk_Get_ServerTimer_Request(), 0);
  const RecordedNotice time = WaitFor(SDKMSG_GET_SERVER_TIMER_REQUEST);
  EXPECT_EQ(time.Result().nCode, 0);
  const int64_t now = vexbase::Clock().WallTimeMs() / 1000;
  // Going through uint32_t keeps seconds above 2147483647 positive: a stored -2147483648 reads as
  // 2147483648. The five seconds allow for the time between the answer and the local clock
  // reading.
  EXPECT_LE(std::llabs(static_cast<int64_t>(static_cast<uint32_t>(time.Result().nExtra)) - now), 5);
  const auto sent = sim_.JournalFor(8, "/act/get_server_time");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].request.rawQuery, "&av=1&platform=pc&token=" + manager_->GetToken());

  ASSERT_EQ(Sdk_Get_UserDeviceAuth_Request(7002, 2), 0);
  EXPECT_EQ(WaitFor(SDKMSG_GET_USER_DEVICE_AUTH_REQUEST).Result().nCode, 0);
  // Same device with another channel: the service's refusal has to reach the host as a result code
  // of its own, distinct from the transfer failure that reads 1.
  ASSERT_EQ(Sdk_Get_UserDeviceAuth_Request(7002, 9), 0);
  EXPECT_EQ(WaitFor(SDKMSG_GET_USER_DEVICE_AUTH_REQUEST, 2).Result().nCode, 9);
  const auto auths = sim_.JournalFor(14, "/device/device_user_auth");
  ASSERT_EQ(auths.size(), 2u);
  EXPECT_EQ(auths[0].request.rawQuery, "token=" + manager_->GetToken() + "&av=1&platform=pc&deviceid=7002&channelid=2");
  sim_.InjectFault(RouteKey{8, "GET", "/act/get_server_time"}, Fault::Refuse());
  ASSERT_EQ(Sdk_Get_ServerTimer_Request(), 0);
  EXPECT_EQ(WaitFor(SDKMSG_GET_SERVER_TIMER_REQUEST, 2).Result().nCode, 1);
}

TEST_F(ApigateAccountServices, BulletinsLandInTheManagersList) {
  ASSERT_EQ(Sdk_Get_Update_Popup_Info(), 0);
  WaitFor(SDKMSG_GET_UPDATE_POPUP_INFO_ITEM);
  std::vector<SdkUpdatePopupInfo> popups;
  // The return value is not a count: it is 1 for the two bulletins here and again for the empty
  // list at the end. Callers must look at the vector's size.
  EXPECT_EQ(Sdk_Get_Update_Popup_List(&popups), 1);
  ASSERT_EQ(popups.size(), 2u);
  EXPECT_EQ(popups[0].nBulletinId, 101);
  EXPECT_STREQ(popups[1].achTitle, "New reports");

  // A refusal and a failed transfer keep the list and tell nothing; "items"
  // that is no array empties it, announced without data, as the next notice.
  const RouteKey popup{16, "GET", "/common/log/bulletin/popup"};
  sim_.Script(popup, Answer::Envelope(701008, "gone", "{}"), 1);
  ASSERT_EQ(Sdk_Get_Update_Popup_Info(), 0);
  // A refusal sends no notice, so the arrival of the second request is awaited before the next
  // fault is set; otherwise that fault could hit this request.
  ASSERT_TRUE(vextest::WaitUntil([&] { return sim_.JournalFor(16, popup.path).size() == 2; }));
  sim_.InjectFault(popup, Fault::Close(0));
  ASSERT_EQ(Sdk_Get_Update_Popup_Info(), 0);
  ASSERT_TRUE(vextest::WaitUntil([&] { return sim_.JournalFor(16, popup.path).size() == 3; }));
  // The closed-connection fault was set without a limit, so it has to be removed before the next
  // answer can get through.
  sim_.ClearScripts();
  EXPECT_EQ(Sdk_Get_Update_Popup_List(&popups), 1);
  EXPECT_EQ(popups.size(), 2u);
  sim_.Script(popup, Answer::Envelope(0, "ok", R"({"items":{}})"), 1);
  ASSERT_EQ(Sdk_Get_Update_Popup_Info(), 0);
  EXPECT_TRUE(WaitFor(SDKMSG_GET_UPDATE_POPUP_INFO_ITEM, 2).data.empty());
  Sdk_Free();  // joins the workers: whatever they reported is in
  // One notice for the first list and one for the emptied list. The count is taken after the join,
  // so a late notice from the refused or failed request would be included.
  EXPECT_EQ(CountOf(SDKMSG_GET_UPDATE_POPUP_INFO_ITEM), 2u) << "a refused or failed list was told";
  EXPECT_EQ(Sdk_Get_Update_Popup_List(&popups), 1);
  EXPECT_TRUE(popups.empty());
}

// The argument comes back as bAuto, 1 here and 0 in the failing case. The service is offered
// version 4.9.1 and answers with the newer 4.9.2.
TEST_F(ApigateAccountServices, UpgradeCheckFindsTheClientUpdateService) {
  ASSERT_EQ(Sdk_Check_Upgrade(1), 0);
  const RecordedNotice notice = WaitFor(SDKMSG_CHECK_UPGRADE);
  EXPECT_EQ(notice.Result().nCode, 0);
  const UpgradeInfo info = Extra<UpgradeInfo>(notice);
  EXPECT_EQ(info.bAuto, 1);
  EXPECT_STREQ(info.achVersion, "4.9.2");
  EXPECT_EQ(info.nStrategy, 1);
  // rfind with start position 0 can match only at the beginning, so a result of 0 means that the
  // link starts with the update service's address.
  EXPECT_EQ(std::string(info.achLink).rfind(sim_.BaseUrl(19), 0), 0u) << info.achLink;
  const auto sent = sim_.JournalFor(19, "/app/upgrade");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].request.rawQuery, "&av=1&version=4.9.1&platform=pc&package_name=com.vexor.corvane");

  sim_.InjectFault(RouteKey{19, "GET", "/app/upgrade"}, Fault::Refuse());
  ASSERT_EQ(Sdk_Check_Upgrade(0), 0);
  const RecordedNotice failed = WaitFor(SDKMSG_CHECK_UPGRADE, 2);
  EXPECT_EQ(failed.Result().nCode, 1);
  // A failed check still delivers the whole structure, with the caller's flag kept and the version
  // empty, so a host may read the extra data whatever the result.
  const UpgradeInfo empty = Extra<UpgradeInfo>(failed);
  EXPECT_EQ(empty.bAuto, 0);
  EXPECT_STREQ(empty.achVersion, "");
}

// The requests place the token differently: directly after the question mark in the user list,
// behind an ampersand at the end of the server time query. Masking has to work in both positions.
TEST_F(ApigateAccountServices, EveryLoggedLineMasksTheToken) {
  const std::string token = manager_->GetToken();
  ASSERT_EQ(Sdk_Get_User_Config(), 0);
  ASSERT_EQ(Sdk_Get_ServerTimer_Request(), 0);
  ASSERT_EQ(Sdk_Get_User_List(11, 1), 0);
  WaitFor(SDKMSG_GET_USER_CONFIG);
  WaitFor(SDKMSG_GET_SERVER_TIMER_REQUEST);
  WaitFor(SDKMSG_GET_USER_LIST_ITEM3);
  const std::string log = WebLogHolding("[OnGetUserListReq]");
  EXPECT_NE(log.find("[OnGetServerTimerReq]"), std::string::npos);
  // This form comes from a query where the token is not the first parameter, such as the server
  // time request. It proves masking took place, while the last check proves that the raw token is
  // nowhere in the log.
  EXPECT_NE(log.find("&token=" + std::string(kCredentialMask)), std::string::npos) << log;
  EXPECT_EQ(log.find(token), std::string::npos) << log;
}

}  // namespace
