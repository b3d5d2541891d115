// Store inspections end to end: templates listed by cursor into the
// inspection cache, a save with pictures reaching the service, the page,
// count, details, audit and delete answers, each through hublet's queue to
// the relay window and answered from the cache where it holds the data.
#include <gtest/gtest.h>
#include <json/json.h>

#include <apigate/apigate.h>
#include <cloudsim/services.h>

#include <cstring>
#include <string>
#include <vector>

#include "hublet/wm_hub_ids.h"
#include "qzsdk_request_hub.h"

namespace {

using requesthub::kStoreId;

constexpr int32_t kTemplateId = 1001;  // the simulator's first template
constexpr int32_t kListTemplates = 22;
constexpr int32_t kQueryKind = 1;

class Inspections : public requesthub::RequestHub {
 protected:
  // The call only starts the listing; the templates arrive while the loop is pumped, so the
  // changed flag is awaited before a test reads the cache. An ASSERT here ends this helper only,
  // not the test that called it.
  void ListTemplates() {
    ASSERT_EQ(Sdk_Get_Exam_Template(), 0);
    ASSERT_TRUE(PumpUntil([&] { return Module().IsExamChanged() == 1; }));
  }
  static SdkStoreExamInfo Inspection(int32_t templateId) {
    SdkStoreExamInfo exam;
    // Every field not set below is zero, so a test that needs another one, such as
    // bWithExamineTimes, sets it on the returned copy.
    std::memset(&exam, 0, sizeof(exam));
    exam.nStoreId = kStoreId;
    // The template id travels in nReserved1; a save has to find a template for it.
    exam.nReserved1 = templateId;
    exam.nAuditStatus = 1;  // a new inspection, not an edit
    return exam;
  }
  // Builds one category with one checked item. These records hold containers, so they are filled
  // field by field and must not be cleared with memset as the flat exam record is.
  static SdkStoreExamDetail CheckedDetail() {
    SdkExamResultItem sub;
    sub.nItemId = 100100;
    sub.nCategoryId = 10010;
    sub.fScore = 5;
    std::strcpy(sub.achTitle, "Template 1 area 1 check 1");
    std::strcpy(sub.achRemark, "shelves tidy");
    SdkExamItemPicture stored;
    stored.nExaminePicId = 55;
    stored.nDeviceAutoId = 7003;
    stored.nChannelId = 2;
    std::strcpy(stored.achUrl, "https://files.example/stored.jpg");
    // The item gets two pictures, one already stored with a URL and an id and one blank; the save
    // is expected to send just the first.
    sub.lstPictures.push_back(stored);
    sub.lstPictures.push_back(SdkExamItemPicture{});  // nothing to send
    SdkExamCategory category;
    std::strcpy(category.achTitle, "Template 1 area 1");
    category.lstItems.push_back(sub);
    SdkStoreExamDetail detail;
    detail.lstCategories.push_back(category);
    return detail;
  }
};

TEST_F(Inspections, TemplatesComeByCursorIntoTheCacheAndAComingAgainReplacesTheOld) {
  ListTemplates();
  std::vector<ExamTemplateInfo> templates;
  ASSERT_TRUE(Module().GetExamTemplates(&templates));
  EXPECT_EQ(templates.size(), static_cast<size_t>(kListTemplates));
  const ExamTemplateInfo* first = Module().FindExamTemplate(kTemplateId);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->achTitle, "Template 1");
  // The value returned for a template is its nIsLinkEventAudit, and -1 stands for an id the cache
  // does not hold, here 1.
  EXPECT_EQ(Module().GetExamTemplateValue(kTemplateId), first->nIsLinkEventAudit);
  EXPECT_EQ(Module().GetExamTemplateValue(1), -1);

  ListTemplates();
  // Emptied before the second read, so the size compared below counts that read alone.
  templates.clear();
  Module().GetExamTemplates(&templates);
  EXPECT_EQ(templates.size(), static_cast<size_t>(kListTemplates)) << "each template replaced, none doubled";
}

TEST_F(Inspections, ASaveWithPicturesReachesTheServiceWithItsItemsAndIsToldAsCreated) {
  ListTemplates();
  // A template chosen on its own: the record's template-set flag, with the
  // template handed over.
  SdkStoreExamInfo exam = Inspection(kTemplateId);
  exam.bWithExamineTimes = 1;
  ExamTemplateInfo chosen{};
  chosen.nTemplateId = kTemplateId;
  const SdkStoreExamDetail detail = CheckedDetail();
  // A return of 0 means the save was accepted; the service's answer comes later as a window
  // message, so it has to be waited for.
  ASSERT_EQ(Module().CreateStoreExam(&exam, &detail, chosen), 0);
  const requesthub::Heard told = WaitFor(WM_HUB_EXAM_RESULT);
  EXPECT_EQ(told.result.nCode, 0);
  // The audit test below expects the same 1979, so this number alone does not tell a save from an
  // audit.
  EXPECT_EQ(told.lParam, 1979);

  const auto saves = Sim().JournalFor(cloudsim::kExamineService, "/store/examine/add");
  ASSERT_EQ(saves.size(), 1u);
  Json::Value items;
  // The items travel as JSON text inside one request field and need a parse of their own. Category
  // and item are flattened: the single checked item becomes one array entry that names its
  // category by id.
  ASSERT_TRUE(Json::Reader().parse(saves[0].request.Value("items"), items));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]["items_id"].asString(), "100100");
  EXPECT_EQ(items[0]["categories_id"].asString(), "10010");
  // Ids and scores are sent as strings, the score with two decimals, so 5 becomes "5.00".
  EXPECT_EQ(items[0]["score"].asString(), "5.00");
  EXPECT_EQ(items[0]["remark"].asString(), "shelves tidy");
  // Two pictures were in the detail; the blank one is dropped.
  ASSERT_EQ(items[0]["pic_list"].size(), 1u);
  EXPECT_EQ(items[0]["pic_list"][0]["url"].asString(), "https://files.example/stored.jpg");
  EXPECT_EQ(items[0]["pic_list"][0]["examine_pic_id"].asInt64(), 55);
}

TEST_F(Inspections, ASaveWithoutAKnownTemplateFailsAtOnceAndAsksNothing) {
  const SdkStoreExamInfo exam = Inspection(kTemplateId);
  const SdkStoreExamDetail detail = CheckedDetail();
  // Neither a listed template nor one handed over matches here, since no templates were fetched
  // and the last argument is empty. The loop is not pumped before the next check, so the failure
  // message must have been delivered during this call.
  EXPECT_EQ(Module().CreateStoreExam(&exam, &detail, ExamTemplateInfo{}), 2);
  EXPECT_EQ(CountOf(WM_HUB_EXAM_CREATE_FAILED), 1u) << "told inside the call";
  EXPECT_TRUE(Sim().JournalFor(cloudsim::kExamineService, "/store/examine/add").empty());
}

TEST_F(Inspections, APageQueryFillsTheRecordsAndTheCounterAndTheDetailsComeFromTheCache) {
  // Asks for page 1 with two records a page; the counter checks below depend on that page size.
  ASSERT_EQ(Module().SendQueryExamData(kQueryKind, 0, "North", "", "", 1, 2, "", "", "", "", ""), 0);
  const requesthub::Heard page = WaitFor(WM_HUB_EXAM_QUERY_RESULT);
  ASSERT_GE(CountOf(WM_HUB_EXAM_QUERY_RESULT), 1u);
  std::vector<SdkStoreExamInfo> records;
  // The first message may come before the records can be read, so the cache itself is polled. The
  // list is emptied on each try so that it holds the result of one read only.
  ASSERT_TRUE(PumpUntil([&] {
    records.clear();
    return Module().GetExamRecords(&records, kQueryKind) > 0;
  }));
  const std::vector<requesthub::Heard> results = HeardOf(WM_HUB_EXAM_QUERY_RESULT);
  bool counted = false;
  for (const requesthub::Heard& heard : results) {
    // Several messages share this id and lParam tells them apart; the one with 1987 carries the
    // page counter as its record, which is copied out bytewise.
    if (heard.lParam != 1987) continue;
    ExamPageCounter counter;
    std::memcpy(&counter, heard.record.data(), sizeof counter);
    EXPECT_EQ(counter.queryType, kQueryKind);
    EXPECT_EQ(counter.pageSize, 2);
    // Page count is the total divided by the page size of 2, rounded up: 5 records give (5 + 1) /
    // 2 = 3 pages, and 4 give 2.
    EXPECT_EQ(counter.pageCount, (counter.totalCount + 1) / 2);
    counted = true;
  }
  EXPECT_TRUE(counted);
  EXPECT_TRUE(PumpUntil([&] { return CountOf(WM_HUB_EXAM_QUERY_RESULT) >= 2; }));
  // The counter's message must come before the closing one, because 1989 is expected last.
  EXPECT_EQ(HeardOf(WM_HUB_EXAM_QUERY_RESULT).back().lParam, 1989);
  (void)page;

  // Taken from the cached page, as the details, audit and delete calls below all work on a record
  // the cache knows.
  const int32_t examId = records.front().nExamineId;
  ASSERT_NE(Module().FindExamRecord(examId), nullptr);
  ASSERT_EQ(Module().SendQueryExamDetails(examId, 0), 0);
  // Nothing is pumped since the query was sent, so the draft must be set by the call itself and
  // not by the service's answer.
  ASSERT_NE(Module().GetExamDraft(examId), nullptr) << "the opened record became the draft";
  EXPECT_EQ(Module().GetExamDraft(examId + 1), nullptr);
  ASSERT_TRUE(PumpUntil([&] {
    for (const requesthub::Heard& heard : HeardOf(WM_HUB_EXAM_QUERY_RESULT))
      if (heard.lParam == 1991) return true;
    return false;
  }));
  // The details message names its inspection in its word, so a receiver can match it to the record
  // it asked about.
  EXPECT_EQ(HeardOf(WM_HUB_EXAM_QUERY_RESULT).back().word, examId);
  SdkStoreExamDetail detail;
  // Returns 1 with the detail filled in when the cache has it, and 0 for an id it does not hold.
  ASSERT_EQ(Module().GetExamDetail(&detail, examId), 1);
  EXPECT_EQ(detail.nExamineId, examId);
  EXPECT_EQ(Module().GetExamDetail(&detail, examId + 1000), 0);

  ASSERT_EQ(Module().AduitStoreExam(examId, 1), 0);
  const requesthub::Heard audited = WaitFor(WM_HUB_EXAM_RESULT);
  EXPECT_EQ(audited.result.nCode, 0);
  EXPECT_EQ(audited.lParam, 1979);

  EXPECT_FALSE(Module().DeleteStoreExam(examId + 1000)) << "not cached: nothing is sent";
  EXPECT_TRUE(Module().DeleteStoreExam(examId)) << "true once the request is queued";
  // The audit's answer had the same message id, so the delete's answer is the second one to wait
  // for.
  const requesthub::Heard deleted = WaitFor(WM_HUB_EXAM_RESULT, 2);
  EXPECT_EQ(deleted.result.nCode, 0);
  EXPECT_EQ(deleted.lParam, 1988);
  // The record leaves the cache by the time the successful answer has been told.
  EXPECT_EQ(Module().FindExamRecord(examId), nullptr);
}

TEST_F(Inspections, AFailedPageLeavesTheLastGoodRecordsOfItsQuery) {
  ASSERT_EQ(Module().SendQueryExamData(kQueryKind, 0, "", "", "", 1, 10, "", "", "", "", ""), 0);
  std::vector<SdkStoreExamInfo> records;
  ASSERT_TRUE(PumpUntil([&] {
    records.clear();
    return Module().GetExamRecords(&records, kQueryKind) > 0;
  }));
  // The fault is set after the first page has loaded, so the cache already holds records that the
  // failing request could damage.
  Sim().InjectFault({cloudsim::kExamineService, "GET", "/examine/page"}, cloudsim::Fault::ServiceCode(500));
  // Counting first makes the wait below accept only a message that arrives after the failing
  // query.
  const size_t before = CountOf(WM_HUB_EXAM_RESULT);
  ASSERT_EQ(Module().SendQueryExamData(kQueryKind, 0, "", "", "", 2, 10, "", "", "", "", ""), 0);
  const requesthub::Heard failed = WaitFor(WM_HUB_EXAM_RESULT, before + 1);
  EXPECT_NE(failed.result.nCode, 0);
  // A failed page is told through the general result message, with 1989 naming the page query,
  // while a good page uses the query result message.
  EXPECT_EQ(failed.lParam, 1989);
  std::vector<SdkStoreExamInfo> kept;
  // Page 2 failed, so the query still answers with as many records as page 1 brought.
  EXPECT_EQ(Module().GetExamRecords(&kept, kQueryKind), static_cast<int>(records.size()));
}

}  // namespace
