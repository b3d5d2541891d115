// Event creation end to end against the small world and the simulator's
// storage: the upload configuration, the pictures uploaded in order, then
// the event posted (and for a store event the link to its inspection); a
// refusing storage stops the post, and every failure is answered.
#include <json/json.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include "event_fixture.h"

namespace {

// Formats in the machine's own time zone, so the expected screenshot times are worked out at run
// time and the tests do not depend on where they run.
std::string LocalText(int64_t seconds) {
  const time_t when = static_cast<time_t>(seconds);
  std::tm local{};
  localtime_r(&when, &local);
  char text[64];
  std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// A text that does not parse is a non-fatal failure that prints the text, so the caller's own
// checks still run afterwards.
Json::Value ParsedJson(const std::string& text) {
  Json::Value value;
  EXPECT_TRUE(Json::Reader().parse(text, value)) << text;
  return value;
}

// Adds builders for events and pictures to the shared fixture. A test creates an event, takes the
// notice that answers it, and compares the simulator's journal of requests with what was put in.
class EventCreateTest : public EventFixture {
 protected:
  SdkEventPicture Slot(int32_t device, const char* name, size_t bytes, int64_t when) {
    SdkEventPicture slot{};
    slot.device_auto_id = device;
    slot.channel_id = 2;
    slot.file_size = static_cast<int32_t>(bytes);
    slot.screenshot_time = when;
    std::strcpy(slot.local_path, PictureFile(name, bytes).c_str());
    std::strcpy(slot.upload_name, name);
    return slot;
  }

  // An event of store 301 with pictures in slots 0 and 2, 25 responsible
  // users (their own array) and 3 users to inform.
  SdkEventInfo TwoPictureEvent() {
    SdkEventInfo event{};
    event.store_id = 301;
    event.event_type = 12;
    event.template_id = 11;
    event.property_id = 77;
    event.got_score = -3.5f;
    event.total_score = 10;
    event.priority = 2;
    event.pictures[0] = Slot(4001, "ev one.jpg", 2000, 1717225200);
    // Slot 1 stays empty on purpose: the posted list must close the gap, so this picture becomes
    // entry 1.
    event.pictures[2] = Slot(4001, "ev-two.jpg", 3000, 1717228800);
    // Quotes and ampersands would break a JSON text or a form body if they were put in unescaped.
    std::strcpy(event.description, "Shelf \"B\" empty & dusty");
    std::strcpy(event.trade_id, "T-9 & 1");
    // The event holds just a pointer to these ids, so they live in the fixture. The pointer is
    // taken after the loop because growing the vector can move its storage. The function is meant
    // to be called once per test, as a second call would append another 25.
    for (int32_t i = 0; i < 25; ++i) users_.push_back(600 + i);
    event.user_count = 25;
    event.user_id_array = users_.data();
    event.concern_count = 3;
    event.concern_ids[0] = 7;
    event.concern_ids[1] = 8;
    event.concern_ids[2] = 9;
    return event;
  }

  // Sends the event with a deal whose byte 4 is 42, a marker that the test looks for when the deal
  // comes back in the notice's extra data.
  RecordedNotice Create(const SdkEventInfo& event) {
    uint8_t deal[kHumanAlarmDealBytes] = {1, 0, 0, 0, 42};
    return Last(SDKMSG_CREATE_REPORT_EVENT, Run(SDKMSG_CREATE_REPORT_EVENT, [&] {
                  return Sdk_Upload_UPYUN(reinterpret_cast<const SdkHumanAlarmDeal*>(deal), &event);
                }));
  }

  std::string Domain() { return sim_->BaseUrl(kStorage) + "/vexor-sim/"; }

  std::vector<int32_t> users_;
};

// Follows one event through the whole chain: configuration, uploads, post, answer and listing.
// Journal sequence numbers prove the order across services, and the id in the answer must be the
// one the simulator lists.
TEST_F(EventCreateTest, AnEventWithTwoPicturesIsUploadedThenPostedAndListed) {
  const SdkEventInfo event = TwoPictureEvent();
  const RecordedNotice n = Create(event);
  EXPECT_EQ(n.Result().nCode, 0);
  // The event type given by the caller comes back here, which lets a host match the answer to its
  // request.
  EXPECT_EQ(n.Result().nExtra, 12);
  EXPECT_STREQ(n.Result().achReserved, "");
  ASSERT_EQ(n.extra.size(), kHumanAlarmDealBytes);
  EXPECT_EQ(n.extra[4], 42) << "the rest of the deal comes back as it was";
  // The new id is written into the returned deal as zero-terminated text at this offset.
  const std::string eventId(reinterpret_cast<const char*>(n.extra.data() + kHumanAlarmDealEventIdOffset));
  EXPECT_FALSE(eventId.empty());

  // The journal: configuration, both uploads in slot order, then the post.
  const auto config = Sent(kBase, "/other/upai_config");
  const auto puts = StoragePuts();
  const auto adds = Sent(kEvent, "/event/add");
  ASSERT_EQ(config.size(), 1u);
  ASSERT_EQ(puts.size(), 2u);
  ASSERT_EQ(adds.size(), 1u);
  EXPECT_LT(config[0].sequence, puts[0].sequence);
  EXPECT_EQ(puts[0].request.path, "/vexor-sim/ev one.jpg");
  EXPECT_EQ(puts[1].request.path, "/vexor-sim/ev-two.jpg");
  EXPECT_LT(puts[1].sequence, adds[0].sequence);

  const cloudsim::Request& post = adds[0].request;
  EXPECT_EQ(post.target, "/event/add?token=" + Token() + "&av=2&platform=pc");
  std::vector<std::string> keys;
  // The form keeps its pairs in the order they were sent, so this checks order, missing keys and
  // surplus keys in one comparison. An unescaped "&" in the trade id would show up as one more
  // key.
  for (const auto& [key, value] : post.form) keys.push_back(key);
  const std::vector<std::string> order = {"store_id", "property_ids", "pic_info", "priority", "event_type",
                                          "trade_id", "event_description", "user_ids", "concern_ids",
                                          "template_id", "score"};
  EXPECT_EQ(keys, order) << "an ampersand in a text adds no key";
  EXPECT_EQ(post.Value("property_ids"), "77");
  EXPECT_EQ(post.Value("trade_id"), "T-9 & 1");
  EXPECT_EQ(post.Value("event_description"), "Shelf \"B\" empty & dusty");
  std::string users;
  // Gives "600,601" and so on up to "624", with no comma in front of the first id.
  for (int32_t i = 0; i < 25; ++i) users += (i ? "," : "") + std::to_string(600 + i);
  EXPECT_EQ(post.Value("user_ids"), users);
  EXPECT_EQ(post.Value("concern_ids"), "7,8,9");
  const Json::Value pictures = ParsedJson(post.Value("pic_info"));
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0]["url"].asString(), Domain() + "ev one.jpg");
  EXPECT_EQ(pictures[0]["pic_id"].asString(), "0");
  EXPECT_EQ(pictures[0]["device_auto_id"].asString(), "4001");
  EXPECT_EQ(pictures[0]["channel_id"].asString(), "2");
  // Entry 1 carries the time of slot 2, which shows that the data moved along with the picture
  // when the gap was closed.
  EXPECT_EQ(pictures[1]["screenshot_time"].asString(), LocalText(1717228800));
  // Points are sent as text with two decimals, so 10 becomes "10.00". Here flag and kind are both
  // zero, and the negative score leads to type 2.
  EXPECT_EQ(post.Value("score"), R"({"type":2,"total":"10.00","get_score":"-3.50"})");

  // The simulator lists the new event for its store.
  Run(SDKMSG_GET_EXAM_RELATED_EVENT, [] { return Sdk_Get_Event_List("all", 10, 1, "", "", 77, 301); });
  const CopiedEventList list = EventHost::CopiedLists().back();
  ASSERT_FALSE(list.list.items.empty());
  EXPECT_EQ(std::to_string(list.list.items[0].event_id), eventId);
  EXPECT_STREQ(list.list.items[0].pic_name, "ev one.jpg");
}

TEST_F(EventCreateTest, TheScoreObjectFollowsTheFlagAndKind) {
  struct Row {
    int32_t flag;
    int32_t kind;
    float got;
    const char* score;
  };
  // Flag 1 with kind 0 gives type 1 and no points. The other two rows send the points: -3.5 gives
  // type 2, and 4.0 gives type 0.
  const Row rows[] = {
      {1, 3, -3.5f, R"({"type":2,"total":"10.00","get_score":"-3.50"})"},
      {1, 0, -3.5f, R"({"type":1})"},
      {0, 0, 4.0f, R"({"type":0,"total":"10.00","get_score":"4.00"})"},
  };
  for (const Row& row : rows) {
    SdkEventInfo event{};
    event.store_id = 301;
    event.score_flag = row.flag;
    event.score_kind = row.kind;
    event.got_score = row.got;
    event.total_score = 10;
    event.offline = 1;
    EXPECT_EQ(Create(event).Result().nCode, 0);
    // The journal grows by one post per row, so the last entry belongs to the current row.
    const cloudsim::Request post = Sent(kEvent, "/event/add").back().request;
    EXPECT_EQ(post.Value("score"), row.score);
    EXPECT_EQ(post.Value("pic_info"), "[]") << "no used slot";
    // Unset fields are treated differently: the user list is sent as an empty value, whereas the
    // ids to inform and the trade id are left out altogether.
    EXPECT_EQ(post.Value("user_ids"), "");
    EXPECT_EQ(post.Find("concern_ids"), nullptr);
    EXPECT_EQ(post.Find("trade_id"), nullptr);
    EXPECT_EQ(post.Value("offline_event"), "1");
  }
  EXPECT_TRUE(StoragePuts().empty());
}

// The wildcard refuses uploads of any name while the configuration is still served, so the failure
// falls exactly between the two steps. The caller still gets its event type and the deal back.
TEST_F(EventCreateTest, ARefusingStorageStopsThePost) {
  sim_->InjectFault({kStorage, "PUT", "*"}, cloudsim::Fault::Refuse());
  const RecordedNotice n = Create(TwoPictureEvent());
  EXPECT_EQ(n.Result().nCode, 1);
  EXPECT_EQ(n.Result().nExtra, 12);
  EXPECT_EQ(n.extra.size(), kHumanAlarmDealBytes);
  EXPECT_TRUE(Sent(kEvent, "/event/add").empty()) << "no event without its pictures";
}

// Covers two failures at different stages. In the first, the service refuses but its answer holds
// an id, which must still reach the deal. In the second, the chain already breaks at the
// configuration.
TEST_F(EventCreateTest, ARefusalStillNamesTheEventAndAMissingConfigurationIsAnswered) {
  sim_->Script({kEvent, "POST", "/event/add"},
               cloudsim::Answer::Envelope(300009, "refused", R"({"event_id":"555"})"));
  const RecordedNotice refused = Create(SdkEventInfo{});
  EXPECT_NE(refused.Result().nCode, 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(refused.extra.data() + kHumanAlarmDealEventIdOffset), "555");
  sim_->ClearScripts();
  // An event was created just before, so this fault can only bite because the configuration is
  // requested anew for the next one.
  Fault(kBase, "/other/upai_config", cloudsim::Fault::Close());
  EXPECT_EQ(Create(SdkEventInfo{}).Result().nCode, 1);
}

// The report event takes another path: it is posted to the marking service, its picture goes as a
// plain address instead of a JSON list, and its template is wrapped in a JSON object.
TEST_F(EventCreateTest, AReportEventGoesToTheMarkingServiceWithItsTemplate) {
  SdkReportEventInfo event{};
  event.store_id = 301;
  event.device_auto_id = 4001;
  event.channel_id = 1;
  event.pictures[1] = Slot(4001, "rep.jpg", 1500, 1717225200);
  std::strcpy(event.remarks, "left & right");
  event.template_id = 21;
  std::strcpy(event.template_title, "Safety \"A\"");
  const auto notices = Run(SDKMSG_CREATE_REPORT_EVENT2, [&] { return Sdk_Create_Report_Event(&event); });
  EXPECT_EQ(Last(SDKMSG_CREATE_REPORT_EVENT2, notices).Result().nCode, 0);
  ASSERT_EQ(StoragePuts().size(), 1u);
  const auto sent = Sent(kMarking, "/report/event/add");
  ASSERT_EQ(sent.size(), 1u);
  const cloudsim::Request& post = sent[0].request;
  const auto bodyToken = std::find_if(post.form.begin(), post.form.end(), [](const auto& p) { return p.first == "token"; });
  // Must stop the test on failure, since the next line dereferences the iterator.
  ASSERT_NE(bodyToken, post.form.end());
  EXPECT_EQ(bodyToken->second, "\"" + Token() + "\"") << "the body carries the token in quotes";
  EXPECT_EQ(post.Value("pic_urls"), Domain() + "rep.jpg");
  EXPECT_EQ(post.Value("event_remarks"), "left & right");
  const Json::Value content = ParsedJson(post.Value("event_content"));
  EXPECT_EQ(content["template_title"].asString(), "Safety \"A\"") << "titles are JSON-escaped";
  // jsoncpp returns member names in sorted order, so the comparison is stable and also rules out
  // further members.
  EXPECT_EQ(content.getMemberNames(), (std::vector<std::string>{"template_id", "template_title"}));
}

// The three pictures take three routes. One has no address and is uploaded first, one has a video
// address, and one has an ordinary picture address. After the event is accepted, its new id is
// sent on to link it with inspection 4242.
TEST_F(EventCreateTest, AStoreEventIsPostedThenLinkedToItsInspection) {
  SdkStoreEventInfo event;
  event.property_id = 77;
  event.store_id = 301;
  event.event_type = 3;
  event.examine_id = 4242;
  event.caller_value = 99;
  event.score_mode = 1;
  event.user_ids = "501,502";
  std::strcpy(event.description, "door & window");
  ExamPicture fresh;
  fresh.nFileSize = 1200;
  fresh.nDeviceAutoId = 4001;
  fresh.nChannelId = 1;
  // A picture without an id of its own is posted under this number, so "5" is expected as its
  // `pic_id` below.
  fresh.nPicNumber = 5;
  fresh.nScreenshotTime = 1717225200;
  std::strcpy(fresh.achFileName, "store ev.jpg");
  std::strcpy(fresh.achLocalPath, PictureFile("store ev.jpg", 1200).c_str());
  ExamPicture video;
  video.nPicId = 7;
  std::strcpy(video.achUrl, "http://img.example/v/clip.MOV");
  ExamPicture held;
  held.nPicId = 8;
  std::strcpy(held.achUrl, "http://img.example/p/held.jpg");
  event.pictures = {fresh, video, held};
  const auto notices = Run(SDKMSG_CREATE_STORE_EVENT2, [&] { return Sdk_Create_Store_Event(&event); });
  const RecordedNotice done = Last(SDKMSG_CREATE_STORE_EVENT2, notices);
  EXPECT_EQ(done.Result().nCode, 0);
  // The caller's own value is handed back, where the other creation call returns the event type.
  EXPECT_EQ(done.Result().nExtra, 99);
  ASSERT_EQ(EventHost::CopiedStoreEvents().size(), 1u);
  const SdkStoreEventInfo answered = EventHost::CopiedStoreEvents()[0];
  EXPECT_NE(answered.created_at[0], '\0');
  EXPECT_EQ(answered.user_ids, "501,502");

  ASSERT_EQ(StoragePuts().size(), 1u) << "only the picture without an address";
  const cloudsim::Request post = Sent(kEvent, "/event/add").at(0).request;
  // A search limited to position 0 is a prefix test. This body starts with an ampersand and has
  // its own key order, different from that of the other creation call.
  EXPECT_EQ(post.body.rfind("&property_ids=77&store_id=301&pic_info=", 0), 0u) << post.body;
  EXPECT_EQ(post.Value("event_description"), "door & window");
  EXPECT_EQ(post.Find("concern_ids"), nullptr);
  // The type is a quoted string here, not a number, and the text ends in a line break, so the two
  // creation calls need separate expectations.
  EXPECT_EQ(post.Value("score"), "{\"type\":\"1\"}\n");
  const Json::Value pictures = ParsedJson(post.Value("pic_info"));
  ASSERT_EQ(pictures.size(), 3u);
  EXPECT_EQ(pictures[0]["pic_id"].asString(), "5");
  EXPECT_EQ(pictures[0]["url"].asString(), Domain() + "store ev.jpg") << "posted with its stored address";
  EXPECT_EQ(pictures[0]["screenshot_time"].asString(), LocalText(1717225200));
  // The ending "MOV" in capitals is still taken as a video. Its address moves to `video_url`, and
  // `url` holds a single space.
  EXPECT_EQ(pictures[1]["video_url"].asString(), "http://img.example/v/clip.MOV");
  EXPECT_EQ(pictures[1]["url"].asString(), " ");
  // A picture that already had an address is posted without repeating it under either key.
  EXPECT_FALSE(pictures[2].isMember("url"));
  EXPECT_FALSE(pictures[2].isMember("video_url"));

  // The link follows the answer to the post as a request of its own, so it may not be in the
  // journal yet and has to be waited for.
  ASSERT_TRUE(WaitSent(kExamine, "/examine/event/link", 1));
  const cloudsim::Request link = Sent(kExamine, "/examine/event/link")[0].request;
  EXPECT_EQ(link.Value("examine_id"), "4242");
  EXPECT_EQ(link.Value("event_id"), "903") << "the new event, after the seeded 900-902";
  EXPECT_EQ(link.target.find("/examine/event/link?token="), 0u);
}

// Runs three creations in turn: one that succeeds, one whose connection is closed, and one for an
// unknown store. The final counts show that just the third was reported as a failure and just the
// first was linked.
TEST_F(EventCreateTest, AStoreEventWithoutPicturesSendsNullAndOnlyItsAnswersAreReported) {
  SdkStoreEventInfo event;
  event.store_id = 301;
  event.score_mode = 2;
  event.got_score = -1.0f;
  event.total_score = 5.0f;
  event.concern_ids = "9";
  Run(SDKMSG_CREATE_STORE_EVENT2, [&] { return Sdk_Create_Store_Event(&event); });
  const cloudsim::Request post = Sent(kEvent, "/event/add").at(0).request;
  // An empty picture list becomes the JSON text null, not "[]" as in the other creation call.
  EXPECT_EQ(post.Value("pic_info"), "null\n");
  EXPECT_EQ(post.Value("concern_ids"), "9");
  // Mode 2 adds the points with two decimals, whereas mode 1 sent the type alone.
  EXPECT_EQ(post.Value("score"), "{\"get_score\":\"-1.00\",\"total\":\"5.00\",\"type\":\"2\"}\n");

  // A refusal is answered; an event that cannot be sent is not, so the
  // refusal posted after it is the only failure told.
  sim_->InjectFault({kEvent, "POST", "/event/add"}, cloudsim::Fault::Close());
  // The call returns 0 even though the post is going to fail, so the return value says nothing
  // about the outcome.
  ASSERT_EQ(Sdk_Create_Store_Event(&event), 0);
  // The journal must hold the second post before the simulator is set back, or the fault could
  // miss the request it is meant for.
  ASSERT_TRUE(vextest::WaitUntil([&] { return Sent(kEvent, "/event/add").size() == 2; }));
  sim_->ClearScripts();
  event.store_id = 999;
  // Refusals arrive under this message id, while successes use SDKMSG_CREATE_STORE_EVENT2, so a
  // host has to listen for both.
  const auto refused = Run(SDKMSG_CREATE_STORE_EVENT, [&] { return Sdk_Create_Store_Event(&event); });
  EXPECT_NE(Last(SDKMSG_CREATE_STORE_EVENT, refused).Result().nCode, 0);
  EXPECT_STREQ(Last(SDKMSG_CREATE_STORE_EVENT, refused).Result().achReserved, "unknown store");
  Sdk_Free();  // joins the workers: whatever they reported is in
  size_t failures = 0;
  for (const RecordedNotice& notice : host_.Notices()) failures += notice.msgId == SDKMSG_CREATE_STORE_EVENT ? 1 : 0;
  EXPECT_EQ(failures, 1u) << "an event that could not be sent was told";
  EXPECT_EQ(Sent(kExamine, "/examine/event/link").size(), 1u) << "only the success is linked";
}

}  // namespace
