// Store managers end to end against the simulator: both queries, the users
// visible in each store collected by the second, and the batch change of
// managers whose texts carry quotation marks, '&', '#' and CJK.
#include <map>
#include <string>
#include <vector>

#include <json/json.h>

#include "apigate/apigate.h"
#include "human_alarm_fixture.h"
#include "web_log_text.h"

namespace {

// The visible users, like the long log texts elsewhere, are not part of the notice. They are read
// back with a call of their own after the second query has finished.
class HumanStoreManagers : public HumanAlarmFixture {
 protected:
  // Both queries take the same arguments but answer under different message ids, so the id waited
  // for must change together with the call.
  RecordedNotice Query(bool full, const char* storeIds, int tag) {
    return full ? RunOne([&] { return Sdk_Get_Human_Store_Manager2(storeIds, tag); }, SDKMSG_GET_HUMAN_STORE_MANAGER2)
                : RunOne([&] { return Sdk_Get_Human_Store_Manager(storeIds, tag); }, SDKMSG_GET_HUMAN_STORE_MANAGER);
  }

  // The payload is an int32 count followed directly by that many manager records.
  static std::vector<SdkHumanStoreManager> Managers(const RecordedNotice& notice) {
    int32_t count = 0;
    EXPECT_GE(notice.extra.size(), sizeof(count));
    // EXPECT_GE records a failure but carries on, so this return is what keeps the copy below from
    // reading past a short payload.
    if (notice.extra.size() < sizeof(count)) return {};
    // Copied rather than cast, because a byte buffer promises no alignment for an int32.
    std::memcpy(&count, notice.extra.data(), sizeof(count));
    return Records<int32_t, SdkHumanStoreManager>(notice.extra, &count, static_cast<size_t>(count));
  }

  // The vector is passed by address and must live through the call. A braced list at the call site
  // does, since the temporary lasts until the full expression ends.
  RecordedNotice Edit(const std::vector<SdkHumanStoreManager>& managers, int tag) {
    return RunOne([&] { return Sdk_Update_Human_Store_Manager(&managers, tag); }, SDKMSG_UPDATE_HUMAN_STORE_MANAGER);
  }

  // Fields not set here stay zero, so a name or address seen in a later answer cannot have come
  // from the edit.
  static SdkHumanStoreManager Manager(int32_t storeId, int32_t managerId, const std::string& account,
                                      const char* mobile) {
    SdkHumanStoreManager manager{};
    manager.store_id = storeId;
    manager.manager_id = managerId;
    std::strcpy(manager.manager_account, account.c_str());
    std::strcpy(manager.manager_mobile, mobile);
    return manager;
  }

  static std::map<int32_t, std::vector<SdkUserInfo>> VisibleUsers() {
    std::map<int32_t, std::vector<SdkUserInfo>> users;
    Get_HumanAlarmUserList(&users);
    return users;
  }
};

TEST_F(HumanStoreManagers, TheSecondQueryAddsIdsAddressesAndTheVisibleUsers) {
  RecordedNotice notice = Query(false, "301,302", 7);
  EXPECT_EQ(notice.Result().nCode, 0);
  EXPECT_EQ(notice.Result().nExtra, 7);
  EXPECT_EQ(Sent(kBase, "/Human/get_store_manager").back().request.body, "store_ids=301,302");
  std::vector<SdkHumanStoreManager> managers = Managers(notice);
  ASSERT_EQ(managers.size(), 2u);
  EXPECT_EQ(managers[0].store_id, 301);
  EXPECT_EQ(managers[0].manager_id, 0) << "the first query leaves the id";
  EXPECT_STREQ(managers[0].store_name, "North One");
  EXPECT_STREQ(managers[0].manager_account, "13800000001");
  EXPECT_STREQ(managers[0].manager_name, "Alice Owner");
  EXPECT_STREQ(managers[0].store_detailed_addr, "");
  EXPECT_STREQ(managers[1].manager_account, "bob@testmart.example");
  // The first query asks for no users, so nothing has been collected yet.
  EXPECT_TRUE(VisibleUsers().empty());

  notice = Query(true, "301,302", 8);
  EXPECT_EQ(notice.Result().nExtra, 8);
  managers = Managers(notice);
  ASSERT_EQ(managers.size(), 2u);
  EXPECT_EQ(managers[0].manager_id, 501);
  EXPECT_STREQ(managers[0].store_detailed_addr, "1 North Road");
  // One request goes out for each of the two stores, with a page size large enough to take the
  // users in one page.
  EXPECT_EQ(Sent(kBase, "/user/visible_users").size(), 2u);
  EXPECT_EQ(SentValue(kBase, "/user/visible_users", "page_count"), "999999");
  std::map<int32_t, std::vector<SdkUserInfo>> users = VisibleUsers();
  // The size is checked before the lookups below, because operator[] on a map adds a missing key
  // and would hide a store that was left out.
  ASSERT_EQ(users.size(), 2u);
  ASSERT_EQ(users[301].size(), 2u);
  EXPECT_EQ(users[301][1].dwUserId, 502);
  EXPECT_STREQ(users[301][1].achUserName, "bob@testmart.example");
  EXPECT_STREQ(users[301][0].achRealName, "Alice Owner");
  EXPECT_STREQ(users[301][0].achMobile, "13800000001");
  EXPECT_EQ(users[302].size(), 2u);
}

TEST_F(HumanStoreManagers, AStoreWhoseUsersCannotBeFetchedIsLeftOut) {
  // Four elements: store 301, store 302, a null, and 301 again. The null names no store, so three
  // user requests are expected for four records.
  Script(kBase, "POST", "/Human/get_store_manager", 0,
         R"([{"store_id":"301","manager_id":"501"},{"store_id":"302"},null,{"store_id":"301"}])");
  cloudsim::Fault dropOnce = cloudsim::Fault::Close();
  // Only the first user request is dropped. That is the one for the first 301; 302 and the
  // repeated 301 are answered, so both stores end up in the map.
  dropOnce.times = 1;
  InjectFault("GET", "/user/visible_users", dropOnce);
  const RecordedNotice notice = Query(true, "", 3);
  EXPECT_EQ(notice.Result().nCode, 0);
  EXPECT_EQ(Managers(notice).size(), 4u) << "a null element is a zero record";
  EXPECT_EQ(Sent(kBase, "/user/visible_users").size(), 3u) << "the duplicate is asked again";
  const std::map<int32_t, std::vector<SdkUserInfo>> users = VisibleUsers();
  EXPECT_EQ(users.size(), 2u) << "301 from its second answer, 302";
}

TEST_F(HumanStoreManagers, ABatchEditSendsTheManagersTextsIntact) {
  // The account mixes the shared awkward text with a backslash, which has to be escaped in the
  // JSON and again survive the encoding of the request.
  const std::string account = "carol " + kHumanUserText + " \\ end";
  const std::vector<SdkHumanStoreManager> managers{Manager(302, 503, account, "139 0000 \"1\"")};
  RecordedNotice notice = Edit(managers, 9);
  EXPECT_EQ(notice.Result().nCode, 0);
  EXPECT_EQ(notice.Result().nExtra, 9);
  Json::Value sent;
  // Parsing the sent value checks the escaping by its meaning: the text must come out of the JSON
  // equal to what went in.
  ASSERT_TRUE(Json::Reader().parse(SentValue(kBase, "/Human/batch_edit_store_manager", "managers_json"), sent));
  EXPECT_EQ(sent[0]["manager_account"].asString(), account);

  // Reading the manager back shows that the service stored the same text. The name was never part
  // of the edit, so it comes from the service's own data for user 503.
  notice = Query(false, "302", 1);
  const std::vector<SdkHumanStoreManager> read = Managers(notice);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(std::string(read[0].manager_account), account);
  EXPECT_STREQ(read[0].manager_mobile, "139 0000 \"1\"");
  EXPECT_STREQ(read[0].manager_name, "Carol Gone");
}

TEST_F(HumanStoreManagers, TheManagersListHasOneFormAndTheCallersManagersStay) {
  const std::vector<SdkHumanStoreManager> two{Manager(301, 502, "bob", "1"), Manager(302, 501, "alice", "2")};
  // Called directly rather than through RunOne, so that the manager's own copy of the list can be
  // checked between posting and waiting for the notice.
  ASSERT_EQ(Sdk_Update_Human_Store_Manager(&two, 1), 0);
  EXPECT_EQ(manager_->GetHumanStoreManagers().size(), 2u) << "kept by the manager when posted";
  WaitFor(SDKMSG_UPDATE_HUMAN_STORE_MANAGER, 1);
  Drain();
  // The form is compared byte for byte, including its uneven spacing: a space follows the colon
  // only before the mobile, and none separates the two objects.
  EXPECT_EQ(SentValue(kBase, "/Human/batch_edit_store_manager", "managers_json"),
            R"([{"store_id":"301", "manager_id":"502", "manager_account":"bob", "manager_mobile": "1"},)"
            R"({"store_id":"302", "manager_id":"501", "manager_account":"alice", "manager_mobile": "2"}])");
  // An empty list is still sent, as an empty JSON array.
  Edit({}, 2);
  EXPECT_EQ(SentValue(kBase, "/Human/batch_edit_store_manager", "managers_json"), "[]");
}

TEST_F(HumanStoreManagers, TheBatchEditLineHidesMobilesAndALongEditIsNotLogged) {
  const WebLog log;
  Edit({Manager(301, 501, "alice", "13912345678")}, 1);
  const std::string text = log.Holding("[OnUpdateHumanStoreManager]");
  EXPECT_NE(text.find("[OnUpdateHumanStoreManager]"), std::string::npos);
  EXPECT_EQ(text.find("13912345678"), std::string::npos) << text;
  EXPECT_EQ(text.find(Token()), std::string::npos);

  // A second log is opened so that the line written for the first edit cannot be found in the
  // search below.
  const WebLog longLog;
  // Each manager takes 88 characters of JSON, so twelve take more than 1000 before encoding, well
  // over the 800 checked below.
  const std::vector<SdkHumanStoreManager> many(12, Manager(301, 501, "alice", "1"));
  EXPECT_EQ(Edit(many, 2).Result().nCode, 0);
  // This check ties the missing log line to the length of the request; without it a shorter form
  // would make the test pass or fail for another reason.
  EXPECT_GE(LastTarget(kBase, "/Human/batch_edit_store_manager").size(), 800u);
  EXPECT_EQ(longLog.Text().find("[OnUpdateHumanStoreManager]"), std::string::npos) << "sent, not logged";
}

TEST_F(HumanStoreManagers, EveryResultCarriesTheTag) {
  // The fault is injected once and meets both queries in the loop.
  InjectFault("POST", "/Human/get_store_manager", cloudsim::Fault::NonJson());
  for (const bool full : {false, true}) {
    const RecordedNotice notice = Query(full, "301", 21);
    EXPECT_EQ(notice.Result().nCode, 2);
    EXPECT_EQ(notice.Result().nExtra, 21);
    EXPECT_TRUE(notice.extra.empty());
  }
  // The second query stops at the unreadable list and does not go on to ask for users.
  EXPECT_TRUE(Sent(kBase, "/user/visible_users").empty());
  // The batch edit is a GET with the JSON in its query, unlike the two manager queries, which post
  // a body.
  InjectFault("GET", "/Human/batch_edit_store_manager", cloudsim::Fault::Close());
  const RecordedNotice notice = Edit({Manager(301, 501, "a", "1")}, 22);
  EXPECT_EQ(notice.Result().nCode, 1);
  EXPECT_EQ(notice.Result().nExtra, 22);
}

}  // namespace
