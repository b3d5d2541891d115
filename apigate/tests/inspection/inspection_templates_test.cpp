// The template listing against the simulator: every page through the
// cursor, each template followed by its content, and the bounds that keep a
// bad cursor from looping.
#include <cstring>

#include "inspection_fixture.h"

namespace {

template <typename T>
T TemplateRecordOf(const RecordedNotice& notice) {
  T record{};
  EXPECT_EQ(notice.data.size(), sizeof(T));
  std::memcpy(&record, notice.data.data(), std::min(sizeof(T), notice.data.size()));
  return record;
}

const cloudsim::RouteKey kCursorRoute{4, "GET", "/business/examine/template/cursor"};

using ApigateInspectionTemplates = InspectionTest;

TEST_F(ApigateInspectionTemplates, ListingFollowsTheCursorAndReportsEachTemplateWithItsContent) {
  ASSERT_EQ(Sdk_Get_Exam_Template(), 0);
  ASSERT_TRUE(WaitFor(SDKMSG_GET_EXAM_TEMPLATE_END, 10000));

  const std::vector<RecordedNotice> all = host_.Notices();
  // Two pages (20 and 2 templates), one end marker at the very end.
  ASSERT_EQ(NoticesOf(SDKMSG_GET_EXAM_TEMPLATE).size(), 2u);
  for (const RecordedNotice& page : NoticesOf(SDKMSG_GET_EXAM_TEMPLATE)) EXPECT_EQ(page.Result().nCode, 0);
  EXPECT_EQ(NoticesOf(SDKMSG_GET_EXAM_TEMPLATE_END).size(), 1u);
  EXPECT_EQ(all.back().msgId, SDKMSG_GET_EXAM_TEMPLATE_END);
  // Each template: its list head and its content head (2289 twice), two
  // categories and four items.
  EXPECT_EQ(NoticesOf(SDKMSG_GET_EXAM_TEMPLATE_ITEM).size(), 44u);
  EXPECT_EQ(NoticesOf(SDKMSG_GET_EXAM_TASK_DETAILS_ITEM).size(), 44u);
  EXPECT_EQ(NoticesOf(SDKMSG_GET_EXAM_TASK_DETAILS_ITEM2).size(), 88u);

  // The first template in order: head, content head, categories, items.
  ASSERT_GE(all.size(), 9u);
  EXPECT_EQ(all[0].msgId, SDKMSG_GET_EXAM_TEMPLATE);
  const auto listed = TemplateRecordOf<ExamTemplateInfo>(all[1]);
  EXPECT_EQ(listed.nTemplateId, 1001);
  EXPECT_STREQ(listed.achTitle, "Template 1");
  EXPECT_EQ(listed.nItemCount, 4);
  const auto content = TemplateRecordOf<ExamTemplateInfo>(all[2]);
  EXPECT_EQ(content.nTemplateId, 1001);
  EXPECT_STREQ(content.achHash, "md5-1001");
  EXPECT_EQ(content.nAutoId, 9001);
  EXPECT_EQ(content.nUserId, 501);
  EXPECT_EQ(all[3].msgId, SDKMSG_GET_EXAM_TASK_DETAILS_ITEM);
  EXPECT_STREQ(TemplateRecordOf<SdkExamItem>(all[3]).achCategoryTitle, "Template 1 area 1");
  EXPECT_EQ(all[5].msgId, SDKMSG_GET_EXAM_TASK_DETAILS_ITEM2);
  const auto item = TemplateRecordOf<SdkExamItem>(all[6]);
  EXPECT_STREQ(item.achTitle, "Template 1 area 1 check 2");
  EXPECT_FLOAT_EQ(item.fScore, 10.0f);
  EXPECT_EQ(all[9].msgId, SDKMSG_GET_EXAM_TEMPLATE_ITEM);
  EXPECT_EQ(TemplateRecordOf<ExamTemplateInfo>(all[9]).nTemplateId, 1002);

  const auto pages = Sent("/business/examine/template/cursor");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].request.Find("cursor"), nullptr);
  EXPECT_EQ(pages[1].request.Value("cursor"), "1020");
  EXPECT_EQ(pages[1].request.Value("count"), "20");
  EXPECT_EQ(Sent("/business/examine/template").size(), 22u);
}

TEST_F(ApigateInspectionTemplates, RepeatedCursorEndsTheListingInsteadOfLooping) {
  sim_.Script(kCursorRoute,
              cloudsim::Answer::Envelope(
                  0, "ok", R"({"items":[{"template_id":"1001","title":"Loop","count":"1","type":"0"}],"next_cursor":"7"})"));
  ASSERT_EQ(Sdk_Get_Exam_Template(), 0);
  ASSERT_TRUE(WaitFor(SDKMSG_GET_EXAM_TEMPLATE_END));
  // The first page and the page behind cursor 7; cursor 7 again is not
  // followed a second time.
  EXPECT_EQ(Sent("/business/examine/template/cursor").size(), 2u);
  EXPECT_EQ(NoticesOf(SDKMSG_GET_EXAM_TEMPLATE_END).size(), 1u);
}

TEST_F(ApigateInspectionTemplates, FailedPageReportsTransportFailureAndNoEnd) {
  cloudsim::Fault fault;
  fault.kind = cloudsim::Fault::Kind::Close;
  sim_.InjectFault(kCursorRoute, fault);
  ASSERT_EQ(Sdk_Get_Exam_Template(), 0);
  ASSERT_TRUE(WaitFor(SDKMSG_GET_EXAM_TEMPLATE));
  const auto pages = NoticesOf(SDKMSG_GET_EXAM_TEMPLATE);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].Result().nCode, 1);
  EXPECT_TRUE(NoticesOf(SDKMSG_GET_EXAM_TEMPLATE_END).empty());
  EXPECT_TRUE(NoticesOf(SDKMSG_GET_EXAM_TEMPLATE_ITEM).empty());
}

TEST_F(ApigateInspectionTemplates, RefusedContentOfOneTemplateLeavesTheOthersListed) {
  sim_.Script(kCursorRoute,
              cloudsim::Answer::Envelope(0, "ok",
                                         R"({"items":[{"template_id":"4242","title":"Gone"},)"
                                         R"({"template_id":"1002","title":"Kept"}],"next_cursor":""})"));
  ASSERT_EQ(Sdk_Get_Exam_Template(), 0);
  ASSERT_TRUE(WaitFor(SDKMSG_GET_EXAM_TEMPLATE_END));
  // Both list heads, but content only for the template the service knows.
  const auto heads = NoticesOf(SDKMSG_GET_EXAM_TEMPLATE_ITEM);
  ASSERT_EQ(heads.size(), 3u);
  EXPECT_EQ(TemplateRecordOf<ExamTemplateInfo>(heads[0]).nTemplateId, 4242);
  EXPECT_EQ(TemplateRecordOf<ExamTemplateInfo>(heads[1]).nTemplateId, 1002);
  EXPECT_EQ(TemplateRecordOf<ExamTemplateInfo>(heads[2]).nTemplateId, 1002);
  EXPECT_EQ(NoticesOf(SDKMSG_GET_EXAM_TASK_DETAILS_ITEM2).size(), 4u);
}

}  // namespace
