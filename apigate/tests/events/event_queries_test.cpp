// The reading requests of the store events end to end against the small
// world: priority levels, event and report templates flattened into nodes,
// one event's status and a store's events, and each failure answered with
// its own code.
#include <algorithm>
#include <cstring>
#include <string>

#include "event_fixture.h"

namespace {

// Adds two readers on top of the shared fixture. Nodes decodes flat records out of the recorded
// extra bytes, while List goes through EventHost, because a page of events holds a vector and can
// only be kept by copying it member by member during the callback.
class EventQueriesTest : public EventFixture {
 protected:
  // Keeps the order of arrival, so a test can compare the nodes with a table by index.
  static std::vector<SdkEventTemplateItem> Nodes(const std::vector<RecordedNotice>& notices, int nodeId) {
    std::vector<SdkEventTemplateItem> nodes;
    for (const RecordedNotice& n : OfId(notices, nodeId)) nodes.push_back(Record<SdkEventTemplateItem>(n.extra));
    return nodes;
  }

  // EventHost stores its copy before it forwards the notice to the recording host, so once Run has
  // seen the end id the copy is already in the list. The default window runs from May to the end
  // of June 2024, and the property is fixed at 77.
  CopiedEventList List(int32_t storeId, const char* start = "2024-05-01 00:00:00") {
    const size_t before = EventHost::CopiedLists().size();
    Run(SDKMSG_GET_EXAM_RELATED_EVENT,
        [&] { return Sdk_Get_Event_List("all", 10, 1, start, "2024-06-30 23:59:59", 77, storeId); });
    const std::vector<CopiedEventList> lists = EventHost::CopiedLists();
    // Without a new copy, back() would hand out the page of an earlier call; the size before the
    // request exposes that.
    EXPECT_GT(lists.size(), before);
    return lists.empty() ? CopiedEventList{} : lists.back();
  }
};

TEST_F(EventQueriesTest, LevelsComeOneByOneThenTheEnd) {
  const auto notices = Run(SDKMSG_GET_EVENT_LEVEL2, [] { return Sdk_Get_Event_Level(); });
  EXPECT_EQ(LastTarget(kEvent, "/priority/config"), "/priority/config?token=" + Token() + "&av=1&platform=pc");
  const auto levels = OfId(notices, SDKMSG_GET_EVENT_LEVEL);
  ASSERT_EQ(levels.size(), 3u);
  const SdkEventLevelInfo first = Record<SdkEventLevelInfo>(levels[0].extra);
  EXPECT_EQ(first.priority, 1);
  EXPECT_EQ(first.seconds, 3600);
  EXPECT_STREQ(first.title, "Urgent");
  // 259200 seconds are three days (3 * 86400).
  EXPECT_EQ(Record<SdkEventLevelInfo>(levels[2].extra).seconds, 259200) << "numbers as numbers too";
  EXPECT_EQ(notices.back().msgId, SDKMSG_GET_EVENT_LEVEL2);
  EXPECT_EQ(notices.back().Result().nCode, 0);
  EXPECT_TRUE(notices.back().extra.empty());
}

// The declared count, not the length of the list, decides how many level notices come: with 4
// declared and 2 listed, the last two are zeroed records.
TEST_F(EventQueriesTest, ACountBeyondTheListGivesEmptyLevelsAndTwoRequestsBothRun) {
  ScriptBody(kEvent, "/priority/config",
             R"({"code":0,"msg":"ok","data":{"current_count":"4","items":[{"priority":"1","title":"A"},)"
             R"({"priority":"2","title":"B"}]}})");
  // Posted directly instead of through Run, which would wait for the first end before the second
  // request starts.
  ASSERT_EQ(Sdk_Get_Event_Level(), 0);
  ASSERT_EQ(Sdk_Get_Event_Level(), 0);
  WaitFor(SDKMSG_GET_EVENT_LEVEL2, 2);
  const auto levels = OfId(host_.Notices(), SDKMSG_GET_EVENT_LEVEL);
  ASSERT_EQ(levels.size(), 8u) << "four levels each";
  // The two requests run side by side, so their notices may interleave:
  // each gives its two listed levels and two empty ones.
  const SdkEventLevelInfo zero{};
  // The size is checked before the memcmp, so a short extra is never read past its end. A level
  // counts as empty only when its whole record is zero.
  const auto empty = std::count_if(levels.begin(), levels.end(), [&](const auto& level) {
    return level.extra.size() >= sizeof(zero) && std::memcmp(level.extra.data(), &zero, sizeof(zero)) == 0;
  });
  // Two requests, each with 4 declared minus 2 listed levels, give 4.
  EXPECT_EQ(empty, 4);

  // A count no list could hold is cut, a negative one is none.
  sim_->ClearScripts();
  ScriptBody(kEvent, "/priority/config", R"({"code":0,"data":{"current_count":"-5","items":[]}})");
  const auto none = Run(SDKMSG_GET_EVENT_LEVEL2, [] { return Sdk_Get_Event_Level(); });
  EXPECT_TRUE(OfId(none, SDKMSG_GET_EVENT_LEVEL).empty());
  sim_->ClearScripts();
  // Two billion still fits a signed 32-bit integer, so the 256 below shows an upper limit and not
  // an overflow.
  ScriptBody(kEvent, "/priority/config", R"({"code":0,"data":{"current_count":"2000000000","items":[]}})");
  const auto cut = Run(SDKMSG_GET_EVENT_LEVEL2, [] { return Sdk_Get_Event_Level(); });
  EXPECT_EQ(OfId(cut, SDKMSG_GET_EVENT_LEVEL).size(), 256u);
}

// The nodes come depth first: the template, then a category followed by its items, then the next
// category. A receiver can therefore rebuild the tree in one pass, since a parent is told before
// its children.
TEST_F(EventQueriesTest, AnEventTemplateIsFlattenedTemplateCategoryItems) {
  const auto notices = Run(SDKMSG_GET_EVENT_TEMPLE2, [] { return Sdk_Get_Event_Temple(0); });
  EXPECT_EQ(LastTarget(kEvent, "/event/template"), "/event/template?token=" + Token() + "&av=2&platform=pc");
  const std::vector<SdkEventTemplateItem> nodes = Nodes(notices, SDKMSG_GET_EVENT_TEMPLE);
  // One template, two categories and three items in each make 9. The assertion must stop the test
  // on another count, because the loop below indexes the expected table by the number of nodes
  // received.
  ASSERT_EQ(nodes.size(), 9u);
  struct Expected {
    int32_t id, parent, parentOrdinal, ordinal, valueType, children, itemType;
    float score;
    const char* title;
  };
  // Columns follow the struct above. Categories are numbered from 10000 in their order, and their
  // items repeat that number as parent ordinal while their own ordinal stays 0. For example, item
  // 1201 has parent 120 and parent ordinal 10001. The child count is 2 for the template, 3 for a
  // category and 0 for an item.
  const Expected expected[] = {
      {11, 0, 0, 1, 1, 2, 0, 0.0f, "Shop floor"},         {110, 11, 1, 10000, 1, 3, 0, 0.0f, "Shelves"},
      {1101, 110, 10000, 0, 1, 0, 3, -2.5f, "Empty shelf"}, {1102, 110, 10000, 0, 2, 0, 1, 2.5f, "Price tags"},
      {1103, 110, 10000, 0, 1, 0, 1, 1.0f, "Facing"},       {120, 11, 1, 10001, 1, 3, 3, 0.0f, "Staff"},
      {1201, 120, 10001, 0, 1, 0, 3, -4.0f, "Uniform"},     {1202, 120, 10001, 0, 1, 0, 3, 0.0f, "Greeting"},
      {1203, 120, 10001, 0, 1, 0, 3, -1.0f, "Phone use"},
  };
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Expected& e = expected[i];
    EXPECT_EQ(nodes[i].template_id, 11) << i;
    EXPECT_EQ(nodes[i].id, e.id) << i;
    EXPECT_EQ(nodes[i].parent_id, e.parent) << i;
    EXPECT_EQ(nodes[i].parent_ordinal, e.parentOrdinal) << i;
    EXPECT_EQ(nodes[i].ordinal, e.ordinal) << i;
    EXPECT_EQ(nodes[i].value_type, e.valueType) << i;
    EXPECT_EQ(nodes[i].child_count, e.children) << i;
    EXPECT_EQ(nodes[i].item_type, e.itemType) << i;
    EXPECT_FLOAT_EQ(nodes[i].score, e.score) << i;
    EXPECT_STREQ(nodes[i].title, e.title) << i;
  }
  // The argument of the call, here 0, comes back in nExtra of the node notices as well as the end.
  for (const RecordedNotice& n : notices) EXPECT_EQ(n.Result().nExtra, 0) << n.msgId;
  EXPECT_EQ(notices.back().msgId, SDKMSG_GET_EVENT_TEMPLE2);
}

// The ids are the other way round than for event templates: here the one ending in 2 carries the
// nodes and the plain one is the end. The argument 7 does not travel in the request and is only
// handed back in nExtra.
TEST_F(EventQueriesTest, AReportTemplateReadsNumbersAndCarriesNoTemplateValueType) {
  const auto notices = Run(SDKMSG_GET_REPORT_EVENT_TEMPLE, [] { return Sdk_Get_Report_Event_Temple(7); });
  EXPECT_EQ(LastTarget(kBase, "/template/list_all"), "/template/list_all?token=" + Token() + "&av=2&platform=pc");
  const std::vector<SdkEventTemplateItem> nodes = Nodes(notices, SDKMSG_GET_REPORT_EVENT_TEMPLE2);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].id, 21);
  // Template and category carry 0 here, where the event template gives 1; only the item has a
  // value type of its own.
  EXPECT_EQ(nodes[0].value_type, 0);
  EXPECT_EQ(nodes[1].value_type, 0);
  EXPECT_EQ(nodes[2].value_type, 3);
  EXPECT_FLOAT_EQ(nodes[2].score, -2.5f);
  for (const RecordedNotice& n : notices) EXPECT_EQ(n.Result().nExtra, 7) << n.msgId;

  // A successful answer with an empty list is still reported as code 3, and no node is sent before
  // the end.
  ScriptBody(kBase, "/template/list_all", R"({"code":0,"msg":"ok","data":[]})");
  const auto empty = Run(SDKMSG_GET_REPORT_EVENT_TEMPLE, [] { return Sdk_Get_Report_Event_Temple(7); });
  EXPECT_EQ(Last(SDKMSG_GET_REPORT_EVENT_TEMPLE, empty).Result().nCode, 3);
  EXPECT_TRUE(OfId(empty, SDKMSG_GET_REPORT_EVENT_TEMPLE2).empty());
}

TEST_F(EventQueriesTest, AnEventsStatusIsTheSecondField) {
  const auto notices = Run(SDKMSG_GET_EVENT_DETAIL, [] { return Sdk_Get_Event_Detail(900); });
  EXPECT_EQ(LastTarget(kEvent, "/event/detail"), "/event/detail?token=" + Token() + "&event_id=900&av=1&platform=pc");
  EXPECT_EQ(Last(SDKMSG_GET_EVENT_DETAIL, notices).Result().nCode, 0);
  // nExtra carries the event's status instead of an echoed argument; 2 agrees with the status
  // event 900 shows in the list of store 301.
  EXPECT_EQ(Last(SDKMSG_GET_EVENT_DETAIL, notices).Result().nExtra, 2);
  const auto unknown = Run(SDKMSG_GET_EVENT_DETAIL, [] { return Sdk_Get_Event_Detail(12345); });
  EXPECT_NE(Last(SDKMSG_GET_EVENT_DETAIL, unknown).Result().nCode, 0);
  EXPECT_EQ(Last(SDKMSG_GET_EVENT_DETAIL, unknown).Result().nExtra, 0);
}

TEST_F(EventQueriesTest, AStoresEventsAreReadWithTheirFirstPicture) {
  const CopiedEventList page = List(301);
  EXPECT_EQ(page.result.nCode, 0);
  ASSERT_TRUE(page.hasList);
  EXPECT_EQ(page.list.property_id, 77);
  const std::string target = LastTarget(kEvent, "/event/page");
  EXPECT_EQ(target, "/event/page?token=" + Token() +
                        "&av=2&platform=pc&type=all&count=10&page=1&start_time=2024-05-01%2000:00:00"
                        "&end_time=2024-06-30%2023:59:59&property_ids=77&store_ids=301")
      << "times with blanks are encoded";
  // The newest event comes first, so 901 stands before 900.
  ASSERT_EQ(page.list.items.size(), 2u);
  const SdkExamEventItem& newest = page.list.items[0];
  EXPECT_EQ(newest.event_id, 901);
  EXPECT_EQ(newest.score_type, 1);
  EXPECT_STREQ(newest.score, "") << "only score type 0 carries the got score";
  const SdkExamEventItem& older = page.list.items[1];
  EXPECT_EQ(older.event_id, 900);
  EXPECT_EQ(older.pic_id, 71);
  // The name is the part after the last slash with each plus turned into a blank, while the
  // address below keeps its pluses.
  EXPECT_STREQ(older.pic_name, "front door 1.jpg");
  EXPECT_STREQ(older.pic_url, "http://img.example/ev/front+door+1.jpg");
  EXPECT_STREQ(older.score, "-2.50");
  EXPECT_STREQ(older.store_name, "North One");
  EXPECT_EQ(older.event_status, 2);
  EXPECT_STREQ(older.create_time, "2024-05-20 10:00:00");
  EXPECT_STREQ(older.event_type_name, "Hygiene");

  const CopiedEventList other = List(302);
  ASSERT_EQ(other.list.items.size(), 1u);
  EXPECT_STREQ(other.list.items[0].pic_name, "nofolder.jpg") << "an address without a folder is all name";
  EXPECT_STREQ(other.list.items[0].pic_url, "nofolder.jpg");
}

// Each reading request after a dropped connection and after a body that is
// not JSON: its end id carries the code.
TEST_F(EventQueriesTest, FailuresAreAnsweredOnTheEndIds) {
  // The lambdas capture nothing, so they convert to the plain function pointer in the last field.
  struct Row {
    int service;
    const char* path;
    int endId;
    int (*ask)();
  };
  const Row rows[] = {
      {kEvent, "/priority/config", SDKMSG_GET_EVENT_LEVEL2, [] { return Sdk_Get_Event_Level(); }},
      {kEvent, "/event/template", SDKMSG_GET_EVENT_TEMPLE2, [] { return Sdk_Get_Event_Temple(5); }},
      {kBase, "/template/list_all", SDKMSG_GET_REPORT_EVENT_TEMPLE, [] { return Sdk_Get_Report_Event_Temple(5); }},
      {kEvent, "/event/detail", SDKMSG_GET_EVENT_DETAIL, [] { return Sdk_Get_Event_Detail(900); }},
  };
  for (const Row& row : rows) {
    // A dropped connection gives code 1 and an unreadable body code 2. The scripts are cleared
    // after each of the two, so that neither answer is left for the next request.
    Fault(row.service, row.path, cloudsim::Fault::Close());
    const RecordedNotice dropped = Last(row.endId, Run(row.endId, row.ask));
    EXPECT_EQ(dropped.Result().nCode, 1) << row.path;
    EXPECT_TRUE(dropped.extra.empty()) << row.path;
    sim_->ClearScripts();
    ScriptBody(row.service, row.path, "not json");
    const auto garbled = Run(row.endId, row.ask);
    EXPECT_EQ(Last(row.endId, garbled).Result().nCode, 2) << row.path;
    EXPECT_EQ(garbled.size(), 1u) << row.path << ": only the end";
    sim_->ClearScripts();
  }
  // Searches the notices of the whole test; the last one with this id is from the unreadable
  // answer to the row that asked with 5.
  EXPECT_EQ(Last(SDKMSG_GET_EVENT_TEMPLE2, host_.Notices()).Result().nExtra, 5) << "the value on a failure too";
}

// The events of an inspection are reported only as a list with events: a
// dropped connection, a body that is not JSON, a refusal and a page without
// events tell nothing, so the list of the store asked last is the only one.
TEST_F(EventQueriesTest, TheEventsOfAnInspectionAreReportedOnlyWhenThereAreSome) {
  const cloudsim::Fault faults[] = {cloudsim::Fault::Close(), cloudsim::Fault::NonJson(),
                                    cloudsim::Fault::ServiceCode(10004, "busy")};
  // Counts the requests that have reached the simulator. No notice is expected for them, so the
  // journal is the only thing to wait on.
  size_t sent = 0;
  for (const cloudsim::Fault& fault : faults) {
    Fault(kEvent, "/event/page", fault);
    ASSERT_EQ(Sdk_Get_Event_List("all", 10, 1, "", "", 77, 301), 0);
    // The request must have arrived before the scripts are cleared; otherwise it could meet the
    // normal answer and report a list.
    ASSERT_TRUE(vextest::WaitUntil([&] { return sim_->JournalFor(kEvent, "/event/page").size() == sent + 1; }));
    ++sent;
    sim_->ClearScripts();
  }
  // No event lies in this window, so the request succeeds with an empty page.
  ASSERT_EQ(Sdk_Get_Event_List("all", 10, 1, "2030-01-01 00:00:00", "2030-01-02 00:00:00", 77, 301), 0);
  ASSERT_TRUE(vextest::WaitUntil([&] { return sim_->JournalFor(kEvent, "/event/page").size() == sent + 1; }));
  // The one request that does report; its end id also shows that the host still receives notices
  // after the silent ones.
  const CopiedEventList page = List(301);
  EXPECT_FALSE(page.list.items.empty());
  Sdk_Free();  // joins the workers: whatever they reported is in
  EXPECT_EQ(OfId(host_.Notices(), SDKMSG_GET_EXAM_RELATED_EVENT).size(), 1u) << "a failure or an empty page was told";
}

}  // namespace
