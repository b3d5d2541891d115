// Saving inspections against the simulator: pictures in the item list,
// audit on save, drafts, the answer rules, and count and delete.
#include <json/json.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "inspection_fixture.h"

namespace {

// An inspection of a template chosen on its own (the template-set flag).
SdkStoreExamInfo Exam(int mode) {
  // Value initialisation zeroes the fields not set here, so audit on save and automatic save are
  // off unless a test turns them on.
  SdkStoreExamInfo exam{};
  exam.nStoreId = 301;
  exam.nAuditStatus = mode;
  exam.nCanCreateEvent = 1;
  exam.bWithExamineTimes = 1;
  // The two times are 600 seconds apart and end at 2026-01-01 00:00:00 UTC. In UTC the start is
  // 2025-12-31 23:50:00, so the pair also crosses a day and a year.
  exam.nStartExamine = 1767225000;
  exam.nEndExamine = 1767225600;
  return exam;
}

// The saves send their times as local wall-clock text. Building the expected text with the
// machine's own zone, instead of writing it out, lets the checks hold in whatever zone the tests
// run. The 19 characters and the terminator fit the buffer.
std::string LocalTimeOf(int32_t seconds) {
  const std::time_t time = seconds;
  std::tm local{};
  localtime_r(&time, &local);
  char text[32];
  std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// nOwnerId stays 0 here; HeadKeysFollowTheTemplateSetFlag fills it with a mission id. The hash is
// what the save sends as md5.
ExamTemplateInfo Template() {
  ExamTemplateInfo info{};
  info.nTemplateId = 1001;
  std::strcpy(info.achHash, "md5-1001");
  std::strcpy(info.achTitle, "Template 1");
  return info;
}

// The remark travels in achReserved and is sent as the item's remark. strcpy checks no length, so
// the text must fit the field with its terminator and must not be null.
SdkExamItem Item(int itemId, float score, const char* remark = "") {
  SdkExamItem item{};
  item.nItemId = itemId;
  item.nCategoryId = 10010;
  item.fScore = score;
  std::strcpy(item.achReserved, remark);
  return item;
}

// A picId of 0 stands for a picture the service does not hold yet, which needs an address to be
// sent; a held one goes out by its id. The url and path must be non-null and fit their fields.
ExamPicture Picture(int itemId, int64_t picId, const char* url, const char* path) {
  ExamPicture picture;
  picture.nItemId = itemId;
  picture.nPicId = picId;
  picture.nDeviceAutoId = 88;
  picture.nChannelId = 2;
  picture.nUploadTime = 1767225600;
  picture.nScreenshotTime = 1767225500;
  std::strcpy(picture.achUrl, url);
  std::strcpy(picture.achLocalPath, path);
  return picture;
}

// The item list is JSON text inside one form field. Parsing it lets the tests check members
// without depending on spacing or key order.
Json::Value ItemsSent(const cloudsim::JournalEntry& entry) {
  Json::Value items;
  Json::Reader().parse(entry.request.Value("items"), items);
  return items;
}

// A size mismatch is recorded as a failure but does not stop the test, so the copy is limited to
// the smaller size and cannot read past a short payload; the rest of the record stays zero. T must
// be a plain record that can be copied byte by byte.
template <typename T>
T ExtraOf(const RecordedNotice& notice) {
  T record{};
  EXPECT_EQ(notice.extra.size(), sizeof(T));
  std::memcpy(&record, notice.extra.data(), std::min(sizeof(T), notice.extra.size()));
  return record;
}

using ApigateInspectionSave = InspectionTest;

// With nAuditOnSave set, one call leads to two requests: the add, then an audit that uses the id
// from the add's answer. The host hears of both through a single SDKMSG_CREATE_STORE_EXAM2.
TEST_F(ApigateInspectionSave, AddWithPicturesGoesToAuditAndReportsOnlyTheAudit) {
  SdkStoreExamInfo exam = Exam(1);
  exam.nAuditOnSave = 1;
  const ExamTemplateInfo info = Template();
  // The & in the remark tests the form encoding: sent unescaped, it would end the items field in
  // the middle of the JSON.
  const std::vector<SdkExamItem> items = {Item(100100, 5.0f, "dirty floor & door"), Item(100101, 2.5f)};
  // The video has both an id and an address, so neither of them is what keeps it out. All three
  // pictures belong to item 100100, which leaves the second item to show that pic_list is left out
  // when there is nothing to list.
  const std::vector<ExamPicture> pictures = {Picture(100100, 0, "http://pics/1.jpg", "/tmp/a.jpg"),
                                             Picture(100100, 555, "", "/tmp/b.jpg"),
                                             Picture(100100, 556, "http://pics/c.mov", "/tmp/c.MOV")};
  const std::vector<int32_t> assessors = {501, 502};
  ASSERT_EQ(Sdk_Create_Store_Exam(&exam, &info, &items, &pictures, &assessors), 0);
  ASSERT_TRUE(WaitFor(SDKMSG_CREATE_STORE_EXAM2));

  EXPECT_TRUE(NoticesOf(SDKMSG_CREATE_STORE_EXAM).empty());
  ASSERT_EQ(NoticesOf(SDKMSG_CREATE_STORE_EXAM2).size(), 1u);
  EXPECT_EQ(NoticesOf(SDKMSG_CREATE_STORE_EXAM2)[0].Result().nCode, 0);

  ASSERT_EQ(Sent("/other/upai_config", 14).size(), 1u);
  const auto adds = Sent("/store/examine/add");
  ASSERT_EQ(adds.size(), 1u);
  const cloudsim::Request& add = adds[0].request;
  EXPECT_EQ(add.Value("template_id"), "1001");
  EXPECT_EQ(add.Value("md5"), "md5-1001");
  EXPECT_EQ(add.Value("store_id"), "301");
  EXPECT_EQ(add.Value("assess_user_ids"), "501,502");
  EXPECT_EQ(add.Value("can_create_event"), "1");
  EXPECT_EQ(add.Value("start_examine"), LocalTimeOf(exam.nStartExamine));
  EXPECT_EQ(add.Value("end_examine"), LocalTimeOf(exam.nEndExamine));
  const Json::Value sent = ItemsSent(adds[0]);
  ASSERT_EQ(sent.size(), 2u);
  // Scores are sent as text with two decimals, so 5 becomes 5.00 and 2.5 becomes 2.50.
  EXPECT_EQ(sent[0]["score"].asString(), "5.00");
  EXPECT_EQ(sent[0]["remark"].asString(), "dirty floor & door");
  EXPECT_EQ(sent[0]["items_id"].asString(), "100100");
  // The new picture with its address, the held one with its id; the video
  // stays out.
  const Json::Value& list = sent[0]["pic_list"];
  ASSERT_EQ(list.size(), 2u);
  EXPECT_FALSE(list[0].isMember("examine_pic_id"));
  EXPECT_EQ(list[0]["url"].asString(), "http://pics/1.jpg");
  EXPECT_EQ(list[0]["device_auto_id"].asInt(), 88);
  EXPECT_EQ(list[1]["examine_pic_id"].asInt64(), 555);
  EXPECT_FALSE(sent[1].isMember("pic_list"));
  EXPECT_EQ(sent[1]["score"].asString(), "2.50");

  // The audit names the inspection the service just created.
  const auto audits = Sent("/examine/audit");
  ASSERT_EQ(audits.size(), 1u);
  EXPECT_EQ(audits[0].request.Value("examine_id"), "9001");
  EXPECT_EQ(audits[0].request.Value("audit_status"), "1");
}

TEST_F(ApigateInspectionSave, EachQueuedSaveSendsItsOwnLists) {
  // Holding the workers keeps the first save from being sent before the second is queued. If
  // queued saves shared one list, both would then send the same items and the sizes below would
  // not be 1 and 2.
  HoldWorkers();
  const SdkStoreExamInfo exam = Exam(1);
  const ExamTemplateInfo info = Template();
  const std::vector<SdkExamItem> first = {Item(100100, 1.0f)};
  const std::vector<SdkExamItem> second = {Item(100101, 2.0f), Item(100110, 3.0f)};
  ASSERT_EQ(Sdk_Create_Store_Exam(&exam, &info, &first, nullptr, nullptr), 0);
  ASSERT_EQ(Sdk_Create_Store_Exam(&exam, &info, &second, nullptr, nullptr), 0);
  gate_.Open();
  ASSERT_TRUE(vextest::WaitUntil([&] { return NoticesOf(SDKMSG_CREATE_STORE_EXAM).size() == 2; }));

  // The two saves may reach the simulator in either order, so the sizes are sorted before they are
  // compared.
  std::vector<unsigned> sizes;
  for (const auto& entry : Sent("/store/examine/add")) sizes.push_back(ItemsSent(entry).size());
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<unsigned>{1, 2}));
}

TEST_F(ApigateInspectionSave, AnswerWordUndefinedIsNoFailureAndTheRecordComesBack) {
  // The envelope's code is 0 while its message contains the word Undefined, so the outcome has to
  // come from the code and not from the message text.
  sim_.Script({4, "POST", "/store/examine/add"},
              cloudsim::Answer::Envelope(0, "Undefined remark kept", "\"1234\""));
  const SdkStoreExamInfo exam = Exam(1);
  const ExamTemplateInfo info = Template();
  ASSERT_EQ(Sdk_Create_Store_Exam(&exam, &info, nullptr, nullptr, nullptr), 0);
  ASSERT_TRUE(WaitFor(SDKMSG_CREATE_STORE_EXAM));
  const auto notices = NoticesOf(SDKMSG_CREATE_STORE_EXAM);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].Result().nCode, 0);
  EXPECT_STREQ(notices[0].Result().achReserved, "1234");
  // For this add the new id comes back as text in achReserved and nExtra is 1, not 1234. An
  // automatic draft, in the next test, has its id in both.
  EXPECT_EQ(notices[0].Result().nExtra, 1);
  const auto saved = ExtraOf<SdkStoreExamResult>(notices[0]);
  EXPECT_EQ(saved.nStoreId, 301);
  EXPECT_EQ(saved.nTemplateId, 1001);
  EXPECT_STREQ(saved.achTitle, "Template 1");
}

TEST_F(ApigateInspectionSave, OutcomesByModeAndPictures) {
  struct Case {
    const char* name;
    int mode;
    bool autoSave;
    bool unstoredPicture;
    int msgId;
    int code;
    size_t adds;
  };
  // The last column counts the requests to the add route. It is 0 in every row: the first two
  // saves end before an add is sent, and the draft goes to a route of its own.
  const Case cases[] = {
      {"unknown mode fails as a transfer", 2, false, false, SDKMSG_CREATE_STORE_EXAM, 1, 0},
      {"picture without address stops before the form", 1, false, true, SDKMSG_CREATE_STORE_EXAM, 246, 0},
      {"automatic draft reports the draft result", 3, true, false, SDKMSG_CREATE_STORE_EXAM_DRAFT, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim_.ClearJournal();
    InspectionHost::Clear();
    // The first two cases wait for the same message id, so the wait counts from what is already
    // there and cannot take an earlier case's notice for its own.
    const size_t before = NoticesOf(c.msgId).size();
    SdkStoreExamInfo exam = Exam(c.mode);
    exam.bAutoSave = c.autoSave ? 1 : 0;
    const ExamTemplateInfo info = Template();
    const std::vector<SdkExamItem> items = {Item(100100, 1.0f)};
    const std::vector<ExamPicture> pictures = {Picture(100100, 0, "", "/tmp/new.jpg")};
    ASSERT_EQ(Sdk_Create_Store_Exam(&exam, &info, &items, c.unstoredPicture ? &pictures : nullptr, nullptr), 0);
    ASSERT_TRUE(vextest::WaitUntil([&] { return NoticesOf(c.msgId).size() == before + 1; }));
    const RecordedNotice notice = NoticesOf(c.msgId).back();
    EXPECT_EQ(notice.Result().nCode, c.code);
    EXPECT_EQ(Sent("/store/examine/add").size(), c.adds);
    if (c.autoSave) {
      ASSERT_EQ(Sent("/examine/draft/save").size(), 1u);
      EXPECT_EQ(Sent("/examine/draft/save")[0].request.Value("templates_id"), "1001");
      // atoi gives 0 for text that is no number, which would match an nExtra of 0. The check above
      // 9000 rules that out.
      EXPECT_EQ(notice.Result().nExtra, std::atoi(notice.Result().achReserved));
      EXPECT_GT(notice.Result().nExtra, 9000);
    }
  }
}

// The head keys follow the record's template-set flag, not the template's
// mission id (mission 61 of the world); add and draft always carry the
// times.
TEST_F(ApigateInspectionSave, HeadKeysFollowTheTemplateSetFlag) {
  struct Case {
    const char* name;
    int mode;
    bool templateSet;
    int32_t missionId;
    const char* path;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // The key names are easy to mix up. An add of a template sends template_id, but a draft of one
  // sends templates_id; a draft of a task sends template_id next to mission_id, while an add of a
  // task sends mission_id without it.
  const Case cases[] = {
      {"add of a template", 1, true, 61, "/store/examine/add", {"template_id"}, {"mission_id", "templates_id"}},
      {"add of a task", 1, false, 61, "/store/examine/add", {"mission_id"}, {"template_id", "templates_id"}},
      {"draft of a template", 3, true, 61, "/examine/draft/save", {"templates_id", "video_type"},
       {"mission_id", "template_id"}},
      {"draft of a task", 3, false, 61, "/examine/draft/save", {"mission_id", "template_id", "video_type"},
       {"templates_id"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim_.ClearJournal();
    // The message id differs between adds and drafts, so this counts all notices and takes the
    // first new one as the end of the case.
    const size_t before = host_.Notices().size();
    SdkStoreExamInfo exam = Exam(c.mode);
    exam.bWithExamineTimes = c.templateSet ? 1 : 0;
    ExamTemplateInfo info = Template();
    info.nOwnerId = c.missionId;
    ASSERT_EQ(Sdk_Create_Store_Exam(&exam, &info, nullptr, nullptr, nullptr), 0);
    ASSERT_TRUE(vextest::WaitUntil([&] { return host_.Notices().size() > before; }));
    const auto saves = Sent(c.path);
    ASSERT_EQ(saves.size(), 1u);
    const cloudsim::Request& sent = saves[0].request;
    // Find is compared with null so that a key counts as present whatever its value, and an absent
    // key is not confused with an empty one.
    for (const std::string& key : c.present) EXPECT_NE(sent.Find(key), nullptr) << key;
    for (const std::string& key : c.absent) EXPECT_EQ(sent.Find(key), nullptr) << key;
    if (!c.templateSet) {
      EXPECT_EQ(sent.Value("mission_id"), "61");
    }
    EXPECT_EQ(sent.Value("md5"), "md5-1001");
    EXPECT_EQ(sent.Value("start_examine"), LocalTimeOf(exam.nStartExamine));
    EXPECT_EQ(sent.Value("end_examine"), LocalTimeOf(exam.nEndExamine));
  }
}

// An audit asked for on its own reports under the same message as an audit on save. The service's
// refusal text is passed on in achReserved.
TEST_F(ApigateInspectionSave, AuditOfUnknownInspectionReportsTheServiceRefusal) {
  ASSERT_EQ(Sdk_Aduit_Store_Exam(4242, 2), 0);
  ASSERT_TRUE(WaitFor(SDKMSG_CREATE_STORE_EXAM2));
  const auto notices = NoticesOf(SDKMSG_CREATE_STORE_EXAM2);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].Result().nCode, 0);
  EXPECT_STREQ(notices[0].Result().achReserved, "examine not found");
  EXPECT_EQ(Sent("/examine/audit")[0].request.body, "examine_id=4242&audit_status=2");
}

TEST_F(ApigateInspectionSave, CountEchoesTheCallerValuesOnceOnEveryPath) {
  // The query's 77 and 0 show which fields the answer replaces. On success nSecond turns from 77
  // to 0 and the total becomes 2; on a failed transfer nSecond is still 77. The caller values 4, 5
  // and 6 come back both ways.
  const SdkExamCountInfo query{2, 77, 0, {4, 5, 6}};
  ASSERT_EQ(Sdk_Get_Store_Exam_Count(&query), 0);
  ASSERT_TRUE(WaitFor(SDKMSG_GET_STORE_EXAM_COUNT));
  auto notices = NoticesOf(SDKMSG_GET_STORE_EXAM_COUNT);
  ASSERT_EQ(notices.size(), 1u);
  auto count = ExtraOf<SdkExamCountInfo>(notices[0]);
  EXPECT_EQ(notices[0].Result().nCode, 0);
  EXPECT_EQ(count.nQueryType, 2);
  EXPECT_EQ(count.nSecond, 0);
  EXPECT_EQ(count.nTotalCount, 2);  // the seeded finished inspections
  EXPECT_EQ(count.anCallerValues[2], 6);

  cloudsim::Fault fault;
  fault.kind = cloudsim::Fault::Kind::Close;
  sim_.InjectFault({4, "GET", "/store/examine/count"}, fault);
  ASSERT_EQ(Sdk_Get_Store_Exam_Count(&query), 0);
  ASSERT_TRUE(vextest::WaitUntil([&] { return NoticesOf(SDKMSG_GET_STORE_EXAM_COUNT).size() >= 2; }));
  ASSERT_TRUE(WaitFor(SDKMSG_GET_STORE_EXAM_COUNT));
  notices = NoticesOf(SDKMSG_GET_STORE_EXAM_COUNT);
  ASSERT_EQ(notices.size(), 2u);
  count = ExtraOf<SdkExamCountInfo>(notices[1]);
  EXPECT_EQ(notices[1].Result().nCode, 1);
  EXPECT_EQ(count.nSecond, 77);
  EXPECT_EQ(count.anCallerValues[0], 4);
}

// Kind 2 deletes an inspection by examine_id, and kind 7 deletes a draft by draft_id without a
// notice. Kind 3 is used last because it does report, which makes the effect of the quiet deletion
// visible as a refusal.
TEST_F(ApigateInspectionSave, DeleteRoutesByKindAndTheQuietKindReportsNothing) {
  ASSERT_EQ(Sdk_Delete_Store_Exam(7002, 2), 0);
  ASSERT_TRUE(WaitFor(SDKMSG_DELETE_STORE_EXAM));
  auto notices = NoticesOf(SDKMSG_DELETE_STORE_EXAM);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].Result().nCode, 0);
  EXPECT_EQ(ExtraOf<int32_t>(notices[0]), 7002);
  EXPECT_EQ(Sent("/store/examine/destroy")[0].request.body, "examine_id=7002");

  ASSERT_EQ(Sdk_Delete_Store_Exam(7003, 7), 0);
  // Kind 7 gives no notice to wait for, so the journal has to show that the request went out.
  ASSERT_TRUE(vextest::WaitUntil([&] { return Sent("/examine/draft/destroy").size() == 1; }));
  EXPECT_EQ(Sent("/examine/draft/destroy")[0].request.body, "draft_id=7003");
  ASSERT_TRUE(WaitFor(SDKMSG_DELETE_STORE_EXAM));
  EXPECT_EQ(NoticesOf(SDKMSG_DELETE_STORE_EXAM).size(), 1u);

  // The draft is gone: deleting it again is refused.
  ASSERT_EQ(Sdk_Delete_Store_Exam(7003, 3), 0);
  ASSERT_TRUE(vextest::WaitUntil([&] { return NoticesOf(SDKMSG_DELETE_STORE_EXAM).size() == 2; }));
  EXPECT_NE(NoticesOf(SDKMSG_DELETE_STORE_EXAM)[1].Result().nCode, 0);
}

}  // namespace
