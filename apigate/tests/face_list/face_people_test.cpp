// The face requests end to end against the simulator's small world: the
// privacy setting and its role check, arrival lists, face users and their
// details with the shopping guide, look-alikes and merging, tags, guides
// and VIP registration; user texts with blanks, quotes, "&" and CJK travel
// every query and form intact.
#include <cstring>
#include <ctime>
#include <string>

#include "face_fixture.h"

namespace {

using ApigateFacePeople = FaceFixture;

// The privacy record of the last result.
SdkFacePrivacyInfo PrivacyOf(const std::vector<RecordedNotice>& notices) {
  SdkFacePrivacyInfo info{};
  EXPECT_EQ(notices.back().msgId, SDKMSG_GET_FACE_PRIVACY_SETTING);
  EXPECT_EQ(notices.back().extra.size(), sizeof(info));
  // The expectations above do not stop the function, so the copy is made only for an exact size;
  // otherwise the caller gets a zeroed record.
  if (notices.back().extra.size() == sizeof(info)) std::memcpy(&info, notices.back().extra.data(), sizeof(info));
  return info;
}

TEST_F(ApigateFacePeople, PrivacyIsReadAndAnUnreadableAnswerHidesTheRecords) {
  // The argument 0 asks for the setting alone; 1 also asks for the role check.
  auto notices = Run(SDKMSG_GET_FACE_PRIVACY_SETTING, [] { return Sdk_Get_FacePrivacy_Setting(0); });
  SdkFacePrivacyInfo info = PrivacyOf(notices);
  EXPECT_EQ(notices.back().Result().nCode, 0);
  EXPECT_EQ(info.arrive_record_hide_switch, 0);
  EXPECT_EQ(info.arrive_img_hide_switch, 1);
  EXPECT_EQ(info.arrive_img_hide_day, 7);
  EXPECT_TRUE(Sent(kFaceBase, "/ygRole/getRoleList").empty()) << "no role check was asked for";

  // The privacy switch does not fail open: an answer that cannot be read
  // is a refusal, and the record says to hide.
  sim_->InjectFault({kFaceStandard, "GET", "/privacytreaty/treaty_config"}, cloudsim::Fault::NonJson());
  notices = Run(SDKMSG_GET_FACE_PRIVACY_SETTING, [] { return Sdk_Get_FacePrivacy_Setting(1); });
  info = PrivacyOf(notices);
  // Code 2 marks the unreadable answer. All three switches are set to 1, so a host that looks only
  // at the record and not at the code hides the arrivals too.
  EXPECT_EQ(notices.back().Result().nCode, 2);
  EXPECT_EQ(info.arrive_num_hide_switch, 1);
  EXPECT_EQ(info.arrive_record_hide_switch, 1);
  EXPECT_EQ(info.arrive_img_hide_switch, 1);
  EXPECT_TRUE(Sent(kFaceWebsite, "/face/get").empty());
}

// The small world's own setting leaves the records visible, so a hidden value of 1 here can only
// come from the role check. It looks at the first role's modules, and only without a role at the
// default of the module list.
TEST_F(ApigateFacePeople, RoleModulesOpenOrCloseTheArrivalRecords) {
  struct Case {
    const char* modules;  // the first role's "module_id"; null: no role, the module list decides
    int moduleDefault;
    int hidden;
  } const cases[] = {
      {"3,9", 1, 0}, {"19", 1, 0},  // the text holds the face module's 9
      {"3,5", 1, 1}, {nullptr, 1, 0}, {nullptr, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modules != nullptr ? c.modules : "module list");
    if (c.modules != nullptr) {
      Script(kFaceBase, "GET", "/ygRole/getRoleList", 0, std::string(R"([{"module_id":")") + c.modules + "\"}]");
    } else {
      // With an empty role list the client goes on to the module list, where the entry with id 9
      // decides: a default of 1 keeps the records open, 0 hides them.
      Script(kFaceBase, "GET", "/ygRole/getRoleList", 0, "[]");
      // Module 3 is open in both cases, so taking the wrong entry would show in the last case. One
      // default is a text and the other a bare number, and both forms must be read.
      Script(
          kFaceBase, "GET", "/ygRole/moduleList", 0,
          R"([{"id":"3","is_default_open":"1"},{"id":"9","is_default_open":)" + std::to_string(c.moduleDefault) + "}]");
    }
    const auto notices = Run(SDKMSG_GET_FACE_PRIVACY_SETTING, [] { return Sdk_Get_FacePrivacy_Setting(1); });
    EXPECT_EQ(PrivacyOf(notices).arrive_record_hide_switch, c.hidden);
    sim_->ClearScripts();
  }
}

TEST_F(ApigateFacePeople, ArrivalPageOfStoresAndDaysAndOneUsersArrivals) {
  SdkFaceListParam query{};
  query.limit = 2;
  query.page = 1;
  // Local midnight, because the client turns the seconds back into a calendar date for the query.
  query.start_time = static_cast<int32_t>(LocalTimeOf(2024, 5, 20));
  query.days = 1;
  auto notices = Run(SDKMSG_GET_FACE_LIST, [&] { return Sdk_Get_FaceList(&query, "301"); });
  const RecordedNotice& page = notices.back();
  ASSERT_EQ(page.Result().nCode, 0);
  EXPECT_EQ(page.Result().nExtra, 0);
  // The extra is one block: the head, then the items directly behind it. The limit of 2 cuts the
  // three matching arrivals, so the head reports 3 in total and 2 on this page.
  ASSERT_EQ(page.extra.size(), sizeof(SdkFaceListInfo) + 2 * sizeof(SdkFaceListItem));
  SdkFaceListInfo head{};
  std::memcpy(&head, page.extra.data(), sizeof(head));
  EXPECT_EQ(head.total_count, 3);
  EXPECT_EQ(head.item_count, 2);
  EXPECT_EQ(head.limit, 2);
  SdkFaceListItem first{};
  std::memcpy(&first, page.extra.data() + sizeof(head), sizeof(first));
  EXPECT_STREQ(first.id, "A1");
  EXPECT_STREQ(first.user_id, "FU1001");
  EXPECT_EQ(first.device_auto_id, 7001);
  EXPECT_EQ(first.arrive_num, 2);
  EXPECT_STREQ(first.group_name, "North One");
  // The end date is the start plus the number of days, so one day from May 20 ends at May 21.
  // Month and day are sent without leading zeros.
  EXPECT_EQ(LastValue(kFaceWebsite, "/face/get", "start_arrive_time"), "2024-5-20");
  EXPECT_EQ(LastValue(kFaceWebsite, "/face/get", "end_arrive_time"), "2024-5-21");

  SdkFaceListParam mine{};
  std::strcpy(mine.user_id, kAwkwardUser);
  notices = Run(SDKMSG_GET_FACE_LIST, [&] { return Sdk_Get_FaceList(&mine, nullptr); });
  // nExtra tells the two kinds of list apart: 1 for the arrivals of one user, 0 for the page of
  // stores asked above.
  EXPECT_EQ(notices.back().Result().nExtra, 1);
  ASSERT_EQ(notices.back().extra.size(), sizeof(SdkFaceListInfo) + sizeof(SdkFaceListItem));
  EXPECT_EQ(LastValue(kFaceWebsite, "/face/get", "user_id"), kAwkwardUser);
  // A start time left at 0 puts no date in the query, so the user's arrivals are not limited to a
  // period.
  EXPECT_FALSE(LastHas(kFaceWebsite, "/face/get", "start_arrive_time"));

  SdkFaceListParam vips{};
  vips.isvip = 1;
  notices = Run(SDKMSG_GET_FACE_LIST, [&] { return Sdk_Get_FaceList(&vips, "301,302"); });
  ASSERT_EQ(notices.back().extra.size(), sizeof(SdkFaceListInfo) + 2 * sizeof(SdkFaceListItem));
  for (size_t i = 0; i < 2; ++i) {
    SdkFaceListItem item{};
    // Item i starts at the size of the head plus i times the size of an item. The size asserted
    // above keeps both copies inside the block.
    std::memcpy(&item, notices.back().extra.data() + sizeof(SdkFaceListInfo) + i * sizeof(item), sizeof(item));
    EXPECT_EQ(item.isvip, 1) << item.id;
  }
  EXPECT_EQ(LastValue(kFaceWebsite, "/face/get", "store_ids"), "301,302");

  SdkFaceUserParam check{};
  std::strcpy(check.user_id, "FU1001");
  notices = Run(SDKMSG_HAVE_FACE_USER, [&] { return Sdk_Have_FaceUser(&check); });
  const auto user = Record<SdkFaceUserInfo>(notices.back().extra);
  EXPECT_EQ(user.count, 2);
  EXPECT_STREQ(user.user_id, "FU1001");

  notices = Run(SDKMSG_GET_FACE_STORE, [] { return Sdk_Get_FaceStore(); });
  // The stores with arrivals, by their own ids.
  EXPECT_EQ(ExtraText(notices.back()), "301,302,");
  notices = Run(SDKMSG_GET_FACE_PLAY, [] { return Sdk_Get_FacePlay("VXF0000301", 1, 0); });
  EXPECT_EQ(ExtraText(notices.back()), "7001,1");
  // Six characters and the terminating zero, which ExtraText relies on to find the end of the
  // text.
  EXPECT_EQ(notices.back().extra.size(), 7u);
}

// The parts come in a fixed order before the end id: consumption, then a notice for each tag, then
// the detail. The part records travel in the data of their notices, while the end carries the
// request in its extra.
TEST_F(ApigateFacePeople, DetailsComeWithConsumptionTagsAndTheShoppingGuide) {
  SdkFaceUserParam request{};
  request.store_id = 301;
  std::strcpy(request.user_id, "FU1002");
  auto notices = Run(SDKMSG_GET_FACE_USER_DETAI, [&] { return Sdk_Get_FaceUserDetai(&request); });
  // The whole sequence is asserted first, because the lines below pick the notices by index. This
  // user has no tags, so no ITEM3 appears between consumption and detail.
  ASSERT_EQ(Ids(notices), (std::vector<int>{SDKMSG_GET_FACE_USER_DETAI_ITEM2, SDKMSG_GET_FACE_USER_DETAI_ITEM,
                                            SDKMSG_GET_FACE_USER_DETAI}));
  const auto detail = Record<SdkFaceUserDetailInfo>(notices[1].data);
  EXPECT_STREQ(detail.realname, "Bo Chen");
  EXPECT_STREQ(detail.sales_id, "G301B");
  EXPECT_STREQ(detail.sales_name, "Guide Ben") << "the guide request fills the name the detail lacked";
  EXPECT_EQ(Record<SdkFaceUserParam>(notices[2].extra).store_id, 301);
  // The guide's name comes from a second request, made with the user's id as member id, before the
  // detail is told.
  EXPECT_EQ(LastValue(kFaceWebsite, "/member/sales/member_sales", "member_id"), "FU1002");

  std::strcpy(request.user_id, "FU1001");
  notices = Run(SDKMSG_GET_FACE_USER_DETAI, [&] { return Sdk_Get_FaceUserDetai(&request); });
  ASSERT_EQ(Ids(notices), (std::vector<int>{SDKMSG_GET_FACE_USER_DETAI_ITEM2, SDKMSG_GET_FACE_USER_DETAI_ITEM3,
                                            SDKMSG_GET_FACE_USER_DETAI_ITEM, SDKMSG_GET_FACE_USER_DETAI}));
  const auto consumption = Record<SdkFaceConsumptionInfo>(notices[0].data);
  EXPECT_STREQ(consumption.user_id, "FU1001");
  EXPECT_STREQ(consumption.order_amount, "120.50");
  const auto tag = Record<SdkFaceTagItem>(notices[1].data);
  EXPECT_EQ(tag.tag_id, 5);
  EXPECT_STREQ(tag.tag_name, "frequent");
  const auto vip = Record<SdkFaceUserDetailInfo>(notices[2].data);
  EXPECT_STREQ(vip.level_name, "Gold");
  // This customer has no guide assigned, so the id stays empty.
  EXPECT_STREQ(vip.sales_id, "");

  std::strcpy(request.user_id, "nobody");
  notices = Run(SDKMSG_GET_FACE_USER_DETAI, [&] { return Sdk_Get_FaceUserDetai(&request); });
  // An unknown user gives the end id alone, with a code other than 0 and no partial records before
  // it.
  EXPECT_EQ(Ids(notices), (std::vector<int>{SDKMSG_GET_FACE_USER_DETAI}));
  EXPECT_NE(notices.back().Result().nCode, 0);
}

// The steps build on each other: the merge changes the simulator's world, and the arrival list and
// the second look-alike request then read the changed state.
TEST_F(ApigateFacePeople, LookAlikesAreMergedByTheirWholeIds) {
  SdkFaceUserLikeParam like{};
  std::strcpy(like.user_id, "FU1001");
  std::strcpy(like.url, "https://pictures.example/face 1.jpg");
  like.store_id = 301;
  auto notices = Run(SDKMSG_GET_FACE_USER_LIKE, [&] { return Sdk_Get_FaceUserLike(&like); });
  ASSERT_EQ(Ids(notices), (std::vector<int>{SDKMSG_GET_FACE_USER_LIKE_ITEM, SDKMSG_GET_FACE_USER_LIKE_ITEM,
                                            SDKMSG_GET_FACE_USER_LIKE}));
  const auto second = Record<SdkFaceUserLikeItem>(notices[1].data);
  EXPECT_STREQ(second.uid, kAwkwardUser);
  EXPECT_DOUBLE_EQ(second.similarity, 0.87);
  EXPECT_EQ(Record<SdkFaceUserLikeParam>(notices[2].extra).store_id, 301);
  // The address holds a blank; the comparison is with the decoded value, so it shows that the text
  // survived the encoding.
  EXPECT_EQ(LastValue(kFaceWebsite, "/face/get_like_user", "url"), like.url);

  // The look-alikes' id (the first, merged into the customer shown) is
  // longer than 15 characters and names two users.
  const std::string merged = std::string("FU1002,") + kAwkwardUser;
  notices = Run(SDKMSG_MERGE_FACE_USER, [&] { return Sdk_Merge_FaceUser(merged.c_str(), "FU1001"); });
  EXPECT_EQ(notices.back().Result().nCode, 0) << notices.back().Result().achReserved;
  // Both ids must arrive as one uncut text. A shortened value would name only part of the second
  // user.
  EXPECT_EQ(LastValue(kFaceWebsite, "/face/mergeuser", "user1"), merged);

  SdkFaceListParam mine{};
  std::strcpy(mine.user_id, "FU1001");
  notices = Run(SDKMSG_GET_FACE_LIST, [&] { return Sdk_Get_FaceList(&mine, nullptr); });
  SdkFaceListInfo head{};
  // Only the head is read here, so a minimum size is enough; the items follow it in the same
  // block.
  ASSERT_GE(notices.back().extra.size(), sizeof(head));
  std::memcpy(&head, notices.back().extra.data(), sizeof(head));
  EXPECT_EQ(head.total_count, 4) << "the merged users' arrivals are FU1001's now";

  notices = Run(SDKMSG_GET_FACE_USER_LIKE, [&] { return Sdk_Get_FaceUserLike(&like); });
  // The look-alikes are part of FU1001 now, so none is left to report and only the end comes.
  EXPECT_EQ(Ids(notices), (std::vector<int>{SDKMSG_GET_FACE_USER_LIKE}));
}

// The field id holds the user and not the tag. A tag id of 0 marks a tag that is still to be
// created under its name; any other id is attached as it is.
SdkFaceTagItem TagRecord(const char* user, int32_t tagId, const char* name) {
  SdkFaceTagItem tag{};
  std::strcpy(tag.id, user);
  tag.tag_id = tagId;
  std::strcpy(tag.tag_name, name);
  return tag;
}

TEST_F(ApigateFacePeople, NewTagsAreCreatedThenAttached) {
  const char* const name = "新 \"tag\" & more";
  // Only the first record names the user, and the second is an existing tag given by its id alone.
  // The array is handed to the call and is not deleted here.
  auto* tags = new SdkFaceTagItem[2]{TagRecord("FU1004", 0, name), TagRecord("", 5, "")};
  auto notices = Run(SDKMSG_SET_FACE_USER_TAG, [&] { return Sdk_Set_FaceUserTag(2, tags); });
  ASSERT_EQ(notices.back().Result().nCode, 0) << notices.back().Result().achReserved;
  const auto first = Record<SdkFaceTagItem>(notices.back().extra);
  // The id created for the new tag replaces the 0 in the record that is handed back. The ids are
  // then attached in the order of the array: the new 100, then the given 5.
  EXPECT_EQ(first.tag_id, 100);
  EXPECT_EQ(LastValue(kFaceWebsite, "/face/add_user_tag", "tag_id_str"), "100,5");

  notices = Run(SDKMSG_GET_FACE_USER_TAG, [] { return Sdk_Get_FaceUserTag(); });
  const auto listed = OfId(notices, SDKMSG_GET_FACE_USER_TAG_ITEM);
  ASSERT_EQ(listed.size(), 3u);
  // The new tag is listed last, and its name with quotes, "&" and CJK reads back unchanged.
  EXPECT_STREQ(Record<SdkFaceTagItem>(listed[2].data).tag_name, name);

  SdkFaceUserParam request{};
  std::strcpy(request.user_id, "FU1004");
  notices = Run(SDKMSG_GET_FACE_USER_DETAI, [&] { return Sdk_Get_FaceUserDetai(&request); });
  // Both the created and the existing tag are now on the user, which gives one tag notice for
  // each.
  EXPECT_EQ(OfId(notices, SDKMSG_GET_FACE_USER_DETAI_ITEM3).size(), 2u);
}

// Ids are given out in the order of the new tags. Only A and B have id 0, so their names are sent;
// the single id 41 goes to A, and K keeps its 7 because it was never waiting for one.
TEST_F(ApigateFacePeople, AnAnswerNamingFewerIdsThanNewTagsBindsTheIdsItNamed) {
  Script(kFaceWebsite, "POST", "/face/addtag", 0, R"([{"id":"41"}])");
  auto* tags = new SdkFaceTagItem[3]{TagRecord("FU1004", 0, "A"), TagRecord("", 7, "K"), TagRecord("", 0, "B")};
  const auto notices = Run(SDKMSG_SET_FACE_USER_TAG, [&] { return Sdk_Set_FaceUserTag(3, tags); });
  EXPECT_EQ(Ids(notices), (std::vector<int>{SDKMSG_SET_FACE_USER_TAG}));
  EXPECT_EQ(LastValue(kFaceWebsite, "/face/addtag", "tag_name"), "A,B");
  EXPECT_EQ(LastValue(kFaceWebsite, "/face/add_user_tag", "tag_id_str"), "41,7") << "B kept id 0 and is left out";
  ASSERT_FALSE(notices.back().extra.empty());
  EXPECT_EQ(Record<SdkFaceTagItem>(notices.back().extra).tag_id, 41);
}

TEST_F(ApigateFacePeople, AnAnswerWithoutIdsBindsNothing) {
  for (const char* answer : {"[]", "null"}) {
    SCOPED_TRACE(answer);
    Script(kFaceWebsite, "POST", "/face/addtag", 0, answer);
    auto* tags = new SdkFaceTagItem[1]{TagRecord("FU1004", 0, "A")};
    // Taken before each run and compared afterwards, so that the check holds for both passes of
    // the loop.
    const size_t bound = Sent(kFaceWebsite, "/face/add_user_tag").size();
    const auto notices = Run(SDKMSG_SET_FACE_USER_TAG, [&] { return Sdk_Set_FaceUserTag(1, tags); });
    EXPECT_EQ(Ids(notices), (std::vector<int>{SDKMSG_SET_FACE_USER_TAG}));
    // The service itself answered with code 0; the 3 is the client's own code for an answer that
    // gives no ids.
    EXPECT_EQ(notices.back().Result().nCode, 3);
    EXPECT_TRUE(notices.back().extra.empty());
    EXPECT_EQ(Sent(kFaceWebsite, "/face/add_user_tag").size(), bound);
    sim_->ClearScripts();
  }
}

TEST_F(ApigateFacePeople, GuidesAreListedAndAssignedAndAVipIsRegistered) {
  auto notices = Run(SDKMSG_GET_FACE_USER_GUIDE, [] { return Sdk_Get_FaceUserGuide(301); });
  const auto guides = OfId(notices, SDKMSG_GET_FACE_USER_GUIDE_ITEM);
  ASSERT_EQ(guides.size(), 2u);
  EXPECT_EQ(notices.back().Result().nExtra, 301);
  SdkFaceUserGuideInfo guide = Record<SdkFaceUserGuideInfo>(guides[0].data);
  EXPECT_STREQ(guide.name, "Guide Amy");
  // The record read from the list serves as the assignment too, once the customer's id is filled
  // in as member id.
  std::strcpy(guide.member_id, kAwkwardUser);
  notices = Run(SDKMSG_SET_FACE_USER_GUIDE, [&] { return Sdk_Set_FaceUserGuide(&guide); });
  EXPECT_EQ(notices.back().Result().nCode, 0) << notices.back().Result().achReserved;

  SdkFaceUserVipParam vip{};
  vip.store_id = 301;
  // Sex 0 is a value and is sent as "0", while the age left at 0 counts as not given and stays out
  // of the form.
  vip.sex = 0;
  std::strcpy(vip.user_id, kAwkwardUser);
  std::strcpy(vip.realname, "王 \"Wang\" & Sons");
  // The semicolon, percent sign and "&" all have a meaning in a form body, so this text arrives
  // whole only if it is encoded.
  std::strcpy(vip.info, "likes tea; asks for 50% off & more");
  notices = Run(SDKMSG_SET_FACE_USER_VIP, [&] { return Sdk_Set_FaceUserVip(&vip); });
  EXPECT_EQ(notices.back().Result().nCode, 0) << notices.back().Result().achReserved;
  // The end hands back a record of the full size of the registration.
  EXPECT_EQ(notices.back().extra.size(), sizeof(vip));
  EXPECT_FALSE(LastHas(kFaceWebsite, "/face/updateuser", "age"));
  EXPECT_EQ(LastValue(kFaceWebsite, "/face/updateuser", "sex"), "0");
  EXPECT_EQ(LastValue(kFaceWebsite, "/face/updateuser", "info"), vip.info);

  // Reads the customer back to show that both writes reached the same user: the guide's name comes
  // from the assignment, the real name and the VIP mark from the registration.
  SdkFaceUserParam request{};
  std::strcpy(request.user_id, kAwkwardUser);
  notices = Run(SDKMSG_GET_FACE_USER_DETAI, [&] { return Sdk_Get_FaceUserDetai(&request); });
  const auto details = OfId(notices, SDKMSG_GET_FACE_USER_DETAI_ITEM);
  ASSERT_EQ(details.size(), 1u);
  const auto detail = Record<SdkFaceUserDetailInfo>(details[0].data);
  EXPECT_STREQ(detail.id, kAwkwardUser);
  EXPECT_STREQ(detail.realname, vip.realname);
  EXPECT_EQ(detail.isvip, 1);
  EXPECT_STREQ(detail.sales_name, "Guide Amy");
}

// The refusal is the return value itself. No end id follows, so the calls are made directly and
// not through Run, which expects 0 and waits for a notice.
TEST_F(ApigateFacePeople, RequiredArgumentsThatAreNullPostNothing) {
  SdkFaceTagItem tag{};
  // Each argument of the merge is left out in turn, and the tag call is refused both for a count
  // of 0 with a valid pointer and for a null pointer with a count of 1.
  const int refused[] = {
      Sdk_Get_FaceList(nullptr, "301"), Sdk_Have_FaceUser(nullptr),
      Sdk_Get_FaceUserDetai(nullptr),   Sdk_Get_FaceUserLike(nullptr),
      Sdk_Merge_FaceUser(nullptr, "x"), Sdk_Merge_FaceUser("x", nullptr),
      Sdk_Set_FaceUserGuide(nullptr),   Sdk_Set_FaceUserVip(nullptr),
      Sdk_Set_FaceUserTag(0, &tag),     Sdk_Set_FaceUserTag(1, nullptr),
      Sdk_Get_Hot_Keliu(nullptr),       Sdk_Get_HotPic(nullptr),
      Sdk_Set_MuliHotCad(nullptr),      Sdk_Set_MuliHotDeviceMark(nullptr, nullptr),
  };
  for (const int result : refused) EXPECT_EQ(result, -1);
  EXPECT_TRUE(SentTo(kFaceWebsite).empty());
  EXPECT_TRUE(SentTo(kFaceStandard).empty());
}

}  // namespace
