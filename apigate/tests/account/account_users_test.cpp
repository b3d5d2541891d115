// User information and user lists end to end: the group list with its
// role de-duplication, the flat list, another user's flags and the recent
// creators of a store.
#include "account_fixture.h"

namespace {

using cloudsim::Answer;
using cloudsim::RouteKey;

// Signs in before each test, so every recorded sequence of notices begins with SDKMSG_LOGIN; the
// exact comparisons below include it.
class ApigateAccountUsers : public AccountFixture {
 protected:
  void SetUp() override {
    AccountFixture::SetUp();
    if (!HasFatalFailure()) SignIn("13800000001", "small-pass-1");
  }
  // Replaces the answer of one GET path of the base service. A code other than 0 turns the same
  // envelope into a refusal.
  void ScriptBase(const char* path, const std::string& dataJson, int code = 0) {
    sim_.Script(RouteKey{cloudsim::kBaseService, "GET", path}, Answer::Envelope(code, "m", dataJson));
  }
};

// Builds one member of a group answer, with numbers written as JSON strings. roleAutoId is
// inserted as raw JSON, so a caller decides between text ("\"9\"") and a bare number (8), a
// difference the de-duplication test depends on.
std::string GroupMember(int userId, int userStatus, const std::string& roleAutoId, int rolesStatus, int level) {
  return "{\"user_id\":\"" + std::to_string(userId) + "\",\"user_status\":\"" + std::to_string(userStatus) +
         "\",\"user_name\":\"u" + std::to_string(userId) + "\",\"real_name\":\"R\",\"role_auto_id\":" + roleAutoId +
         ",\"role_level\":\"" + std::to_string(level) + "\",\"roles_status\":\"" + std::to_string(rolesStatus) +
         "\",\"roles_name\":\"Clerks\",\"role_sort\":null,\"role_type\":\"2\"}";
}

// The second argument, 77, is not sent to the service: the exact target below has no trace of it.
// It returns as nExtra of the result and as data of the closing notice, so the host can match both
// to its call.
TEST_F(ApigateAccountUsers, GroupListFromTheWorld) {
  ASSERT_EQ(Sdk_Get_User_List(11, 77), 0);
  const RecordedNotice end = WaitFor(SDKMSG_GET_USER_LIST_ITEM3);
  EXPECT_EQ(Data<int32_t>(end), 77);
  EXPECT_EQ(WaitFor(SDKMSG_GET_USER_LIST).Result().nExtra, 77);
  EXPECT_EQ(CountOf(SDKMSG_GET_USER_LIST_ITEM), 2u) << "Alice and Bob hold different roles";
  EXPECT_EQ(CountOf(SDKMSG_GET_USER_LIST_ITEM2), 2u);
  const auto sent = sim_.JournalFor(cloudsim::kBaseService, "/user/user_list_by_group");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].request.target,
            "/user/user_list_by_group?token=" + manager_->GetToken() + "&av=1&platform=pc&group_id=11&normal=1");
}

// Users 1, 2 and 3 are active and share role 9, giving one role notice and three user notices. The
// others add nothing: user 4 is inactive, user 5 has its role id as a bare number, user 6 has a
// role with status 0, and the last entry is null.
TEST_F(ApigateAccountUsers, GroupListKeepsActiveUsersAndEachRoleOnce) {
  ScriptBase("/user/user_list_by_group",
             "[" + GroupMember(1, 1, "\"9\"", 1, 2) + "," + GroupMember(2, 1, "\"9\"", 1, 2) + "," +
                 GroupMember(3, 1, "\"9\"", 1, 2) + "," + GroupMember(4, 0, "\"8\"", 1, 2) + "," +
                 GroupMember(5, 1, "8", 1, 2) + "," + GroupMember(6, 1, "\"7\"", 0, 2) + ",null]");
  ASSERT_EQ(Sdk_Get_User_List(11, 5), 0);
  WaitFor(SDKMSG_GET_USER_LIST_ITEM3);
  // The order is part of the contract: the result first, then the role before the users that refer
  // to it, then the closing notice. Comparing the full list also rejects any additional notice.
  const std::vector<int> expected = {SDKMSG_LOGIN,
                                     SDKMSG_GET_USER_LIST,
                                     SDKMSG_GET_USER_LIST_ITEM,
                                     SDKMSG_GET_USER_LIST_ITEM2,
                                     SDKMSG_GET_USER_LIST_ITEM2,
                                     SDKMSG_GET_USER_LIST_ITEM2,
                                     SDKMSG_GET_USER_LIST_ITEM3};
  EXPECT_EQ(NoticeIds(), expected);
  const SdkRoleInfo role = Data<SdkRoleInfo>(WaitFor(SDKMSG_GET_USER_LIST_ITEM));
  EXPECT_EQ(role.dwRoleAutoId, 9);
  EXPECT_EQ(role.dwRoleLevel, 2);
  EXPECT_EQ(role.dwRolesStatus, 1);
  EXPECT_EQ(role.dwRoleType, 2);
  EXPECT_STREQ(role.achRolesName, "Clerks");
  const SdkUserInfo third = Data<SdkUserInfo>(WaitFor(SDKMSG_GET_USER_LIST_ITEM2, 3));
  EXPECT_EQ(third.dwUserId, 3);
  EXPECT_EQ(third.dwRoleAutoId, 9);
  EXPECT_STREQ(third.achUserName, "u3");
}

// After a refusal or a failed transfer the host gets the result alone, without the closing notice,
// so it must not wait for that one. nExtra still holds the caller's value, 3 and then 4.
TEST_F(ApigateAccountUsers, RefusedGroupListSendsOnlyItsResult) {
  ScriptBase("/user/user_list_by_group", "[]", 300002);
  ASSERT_EQ(Sdk_Get_User_List(11, 3), 0);
  const RecordedNotice result = WaitFor(SDKMSG_GET_USER_LIST);
  EXPECT_EQ(result.Result().nCode, 28);
  EXPECT_EQ(result.Result().nExtra, 3);
  sim_.InjectFault(RouteKey{cloudsim::kBaseService, "GET", "/user/user_list_by_group"}, cloudsim::Fault::Refuse());
  ASSERT_EQ(Sdk_Get_User_List(11, 4), 0);
  const RecordedNotice failed = WaitFor(SDKMSG_GET_USER_LIST, 2);
  EXPECT_EQ(failed.Result().nCode, 1);
  EXPECT_EQ(failed.Result().nExtra, 4);
  EXPECT_EQ(CountOf(SDKMSG_GET_USER_LIST_ITEM3), 0u);
}

TEST_F(ApigateAccountUsers, FlatListAndItsEmptyCase) {
  ASSERT_EQ(Sdk_Get_User_List_Ex(), 0);
  const RecordedNotice end = WaitFor(SDKMSG_GET_USER_LIST_EX);
  EXPECT_EQ(end.Result().nCode, 0);
  // Kept as the baseline for the empty case: the later count must equal it, which shows that the
  // second call sent no item.
  const size_t users = CountOf(SDKMSG_GET_USER_LIST_EX_ITEM);
  EXPECT_GE(users, 2u);
  const SdkUserInfo first = Data<SdkUserInfo>(WaitFor(SDKMSG_GET_USER_LIST_EX_ITEM));
  // The query asks for user_status=1, so the first user delivered has to be an active one.
  EXPECT_EQ(first.dwState, 1);
  EXPECT_NE(first.dwUserId, 0);
  const auto sent = sim_.JournalFor(cloudsim::kBaseService, "/user/user_list2");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].request.rawQuery,
            "token=" + manager_->GetToken() + "&av=3&user_status=1&page_count=10000000&platform=pc");
  EXPECT_NE(sent[0].request.Header("Accept-Encoding"), "") << "compressed answers are accepted";

  ScriptBase("/user/user_list2", "{\"item\":[]}");
  ASSERT_EQ(Sdk_Get_User_List_Ex(), 0);
  EXPECT_EQ(WaitFor(SDKMSG_GET_USER_LIST_EX, 2).Result().nCode, 3) << "an empty list reads as a failure";
  EXPECT_EQ(CountOf(SDKMSG_GET_USER_LIST_EX_ITEM), users);
}

// The flags are packed as decimal digits of nExtra, so all three set read 111. In the second
// answer the affiliated company alone counts and gives 10, because the bill flag is text and the
// platform lacks web.
TEST_F(ApigateAccountUsers, AnotherUsersFlags) {
  ASSERT_EQ(Sdk_Get_User_InfoEx(501), 0);
  const RecordedNotice alice = WaitFor(SDKMSG_GET_USER_INFO_EX);
  EXPECT_EQ(alice.Result().nCode, 0);
  EXPECT_EQ(alice.Result().nExtra, 111) << "bill, affiliated company and a platform with web";
  const auto sent = sim_.JournalFor(cloudsim::kBaseService, "/user/userinfor");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].request.rawQuery, "token=" + manager_->GetToken() + "&user_id=501");

  ScriptBase("/user/userinfor", R"({"is_bill":"1","is_affiliated_company":1,"platform":"pc"})");
  ASSERT_EQ(Sdk_Get_User_InfoEx(501), 0);
  EXPECT_EQ(WaitFor(SDKMSG_GET_USER_INFO_EX, 2).Result().nExtra, 10) << "a bill flag given as text counts 0";
}

// Of twenty roles with ids 1 to 20 the first sixteen are kept in order, so index 15 holds id 16.
// The fixed array limits the count, and the surplus must not be written behind it.
TEST_F(ApigateAccountUsers, OwnInformationWithManyRolesKeepsSixteen) {
  std::string roles;
  for (int i = 0; i < 20; ++i) roles += std::string(i ? "," : "") + "{\"role_id\":\"" + std::to_string(i + 1) + "\",\"role_name\":\"r\"}";
  // The signed-in user's own data comes from the auth service, whereas another user's flags come
  // from the same path on the base service. The id 4294967298 is 2^32 + 2, so its low 32 bits are
  // 2.
  sim_.Script(RouteKey{cloudsim::kAuthService, "GET", "/user/userinfor"},
              Answer::Envelope(0, "ok", "{\"user_id\":\"4294967298\",\"b_auto_id\":\"9\",\"is_change_pwd\":1,\"role_list\":[" + roles + "]}"),
              1);
  ASSERT_EQ(Sdk_Get_User_Info(), 0);
  const SdkUserInfo user = Extra<SdkUserInfo>(WaitFor(SDKMSG_GET_USER_INFO));
  EXPECT_EQ(user.nRoleCount, 16);
  EXPECT_EQ(user.stRoles[15].nRoleId, 16);
  EXPECT_EQ(user.dwUserId, 2) << "low 32 bits of a 64-bit id";
  EXPECT_EQ(user.dwIsChangePwd, 1);
  // Reading one's own information also updates the manager: b_auto_id, given as text, becomes its
  // business id.
  EXPECT_EQ(manager_->GetBusinessId(), 9);

  sim_.Script(RouteKey{cloudsim::kAuthService, "GET", "/user/userinfor"}, Answer::Envelope(701008, "gone", "{}"));
  ASSERT_EQ(Sdk_Get_User_Info(), 0);
  const RecordedNotice refused = WaitFor(SDKMSG_GET_USER_INFO, 2);
  EXPECT_EQ(refused.Result().nCode, 16);
  EXPECT_EQ(Extra<SdkUserInfo>(refused).dwUserId, 0) << "a zeroed user comes with a refusal";
}

// A list is framed by an opening notice without data and a closing one, with one record notice per
// creator between them.
TEST_F(ApigateAccountUsers, RecentCreatorsOfAStore) {
  ASSERT_EQ(Sdk_Get_Recent_Create(301), 0);
  WaitFor(SDKMSG_GET_RECENT_CREATE_ITEM3);
  const std::vector<int> expected = {SDKMSG_LOGIN, SDKMSG_GET_RECENT_CREATE_ITEM, SDKMSG_GET_RECENT_CREATE_ITEM2,
                                     SDKMSG_GET_RECENT_CREATE_ITEM2, SDKMSG_GET_RECENT_CREATE_ITEM3};
  EXPECT_EQ(NoticeIds(), expected);
  for (size_t i = 1; i <= 2; ++i) {
    const RecordedNotice item = WaitFor(SDKMSG_GET_RECENT_CREATE_ITEM2, i);
    // The raw size is checked before the bytes are read as a structure, so a change in the
    // record's layout fails here and not as odd field values.
    ASSERT_EQ(item.data.size(), 140u);
    const SdkRecentCreatorInfo creator = Data<SdkRecentCreatorInfo>(item);
    EXPECT_EQ(creator.nStoreId, 301);
    // Either creator may come first; the test fixes who can appear, not their order.
    EXPECT_TRUE(creator.nUserId == 501 || creator.nUserId == 502) << creator.nUserId;
  }
  EXPECT_TRUE(WaitFor(SDKMSG_GET_RECENT_CREATE_ITEM).data.empty()) << "the list opens without a record";

  // An answer that does not parse opens and closes an empty list; a failed
  // transfer tells nothing.
  const RouteKey recent{cloudsim::kEventService, "GET", "/event/user/recent/create"};
  cloudsim::Fault nonJson = cloudsim::Fault::NonJson();
  // Restricted to one request so that it does not linger when the closed connection is set up for
  // the next call.
  nonJson.times = 1;
  sim_.InjectFault(recent, nonJson);
  ASSERT_EQ(Sdk_Get_Recent_Create(301), 0);
  EXPECT_TRUE(WaitFor(SDKMSG_GET_RECENT_CREATE_ITEM3, 2).data.empty());
  EXPECT_TRUE(WaitFor(SDKMSG_GET_RECENT_CREATE_ITEM, 2).data.empty());
  EXPECT_EQ(CountOf(SDKMSG_GET_RECENT_CREATE_ITEM2), 2u) << "an unreadable answer is an empty list";
  sim_.InjectFault(recent, cloudsim::Fault::Close(0));
  ASSERT_EQ(Sdk_Get_Recent_Create(301), 0);
  // The third request, after the good one and the unreadable one. Nothing is reported for it, so
  // its arrival is awaited in the journal and the join below lets the worker finish before the
  // counts.
  ASSERT_TRUE(vextest::WaitUntil([&] { return sim_.JournalFor(recent.service, recent.path).size() == 3; }));
  Sdk_Free();  // joins the workers: whatever they reported is in
  EXPECT_EQ(CountOf(SDKMSG_GET_RECENT_CREATE_ITEM), 2u) << "a failed transfer was told";
  EXPECT_EQ(CountOf(SDKMSG_GET_RECENT_CREATE_ITEM3), 2u);
}

}  // namespace
