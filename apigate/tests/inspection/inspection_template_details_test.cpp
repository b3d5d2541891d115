// All templates, one template's details and an inspection task's details
// against the simulator.
#include <cstring>

#include "inspection_fixture.h"

namespace {

// Reads the notice's data, not its extra part. A wrong size is recorded as a failure without
// ending the test; the copy then takes the smaller size, and what is missing stays zero. T must be
// copyable byte by byte.
template <typename T>
T RecordOf(const RecordedNotice& notice) {
  T record{};
  EXPECT_EQ(notice.data.size(), sizeof(T));
  std::memcpy(&record, notice.data.data(), std::min(sizeof(T), notice.data.size()));
  return record;
}

using ApigateInspectionTemplateDetails = InspectionTest;

TEST_F(ApigateInspectionTemplateDetails, AllTemplatesThenDetailsCarryTheUploadFlag) {
  ASSERT_EQ(Sdk_Get_Exam_Template_ALL(12), 0);
  ASSERT_TRUE(vextest::WaitUntil([] { return !InspectionHost::AllTemplates().empty(); }));
  const SdkExamPageInfo all = InspectionHost::AllTemplates().at(0);
  EXPECT_EQ(all.nTag, 12);
  ASSERT_EQ(all.vecTemplates.size(), 22u);
  EXPECT_EQ(all.vecTemplates[1].nId, 1002);
  EXPECT_STREQ(all.vecTemplates[1].achTitle, "Template 2");
  EXPECT_EQ(Sent("/examine/config").size(), 1u);

  // The request's values can be followed through the checks: 301 goes out as store_id, 1 as
  // event_link, and 9 comes back to the caller in the notice's nExtra.
  ASSERT_EQ(Sdk_Get_Exam_Template_Details(1002, 1, 301, 9), 0);
  // The detail is kept by the host when it is handed over, before the
  // notice that carries it is recorded: wait for both.
  ASSERT_TRUE(vextest::WaitUntil([this] {
    return !InspectionHost::TemplateDetails().empty() && !NoticesOf(SDKMSG_GET_EXAM_TEMPLATE_DETAILS).empty();
  }));
  const SdkExamTemplateDetail detail = InspectionHost::TemplateDetails().at(0);
  EXPECT_EQ(NoticesOf(SDKMSG_GET_EXAM_TEMPLATE_DETAILS).at(0).Result().nExtra, 9);
  EXPECT_EQ(detail.stHead.nTemplateId, 1002);
  EXPECT_EQ(detail.stHead.nIsUpSource, 1);
  EXPECT_STREQ(detail.stHead.achHash, "md5-1002");
  const auto sent = Sent("/business/examine/template");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].request.Value("store_id"), "301");
  EXPECT_EQ(sent[0].request.Value("event_link"), "1");
  ASSERT_EQ(detail.vecCategories.size(), 2u);
  // Items lie in one flat list over both categories, two for each. Index 3 is the last item of the
  // second category, and nCategoryIndex counts from 0, so it holds 1.
  ASSERT_EQ(detail.vecItems.size(), 4u);
  // The second category deducts: its items' scores are negative.
  EXPECT_FLOAT_EQ(detail.vecItems[0].fScore, 5.0f);
  EXPECT_FLOAT_EQ(detail.vecItems[3].fScore, -10.0f);
  EXPECT_EQ(detail.vecItems[3].nCategoryIndex, 1);
  EXPECT_EQ(detail.vecItems[0].nCriterionImageCount, 3);
  EXPECT_STREQ(detail.vecItems[0].achLastExamineTime, "2026-02-10 10:00:00");
}

TEST_F(ApigateInspectionTemplateDetails, TaskDetailsReportHeadStoresCategoriesItemsAndEnd) {
  ASSERT_EQ(Sdk_Get_Exam_Task_Details(61, 0, 301), 0);
  // The ITEM3 message closes the report, so once it is in, the notices before it are complete and
  // their order can be compared.
  ASSERT_TRUE(WaitFor(SDKMSG_GET_EXAM_TASK_DETAILS_ITEM3));
  std::vector<int> order;
  for (const RecordedNotice& notice : host_.Notices()) order.push_back(notice.msgId);
  // Ten notices in a fixed order: the head at index 0, two stores at 1 and 2, two categories at 3
  // and 4, four items at 5 to 8, and the end at 9. The indexes used below rely on this.
  const std::vector<int> expected = {SDKMSG_GET_EXAM_TEMPLATE_ITEM,      SDKMSG_GET_EXAM_TASK_DETAILS,
                                     SDKMSG_GET_EXAM_TASK_DETAILS,       SDKMSG_GET_EXAM_TASK_DETAILS_ITEM,
                                     SDKMSG_GET_EXAM_TASK_DETAILS_ITEM,  SDKMSG_GET_EXAM_TASK_DETAILS_ITEM2,
                                     SDKMSG_GET_EXAM_TASK_DETAILS_ITEM2, SDKMSG_GET_EXAM_TASK_DETAILS_ITEM2,
                                     SDKMSG_GET_EXAM_TASK_DETAILS_ITEM2, SDKMSG_GET_EXAM_TASK_DETAILS_ITEM3};
  EXPECT_EQ(order, expected);
  const auto head = RecordOf<ExamTemplateInfo>(host_.Notices()[0]);
  EXPECT_EQ(head.nOwnerId, 61);
  EXPECT_EQ(head.nTemplateId, 1001);
  EXPECT_EQ(head.nIsUpSource, 2);
  EXPECT_EQ(head.nIsDefaultZero, 1);
  const auto store = RecordOf<SdkExamTaskStore>(host_.Notices()[2]);
  EXPECT_EQ(store.nMissionId, 61);
  // Index 2 is the second store. It is 302 although the request named 301, so the task's other
  // stores are reported too.
  EXPECT_EQ(store.nStoreId, 302);
  // The first item carries the same default-zero flag as the head, so a host can read it from the
  // item alone.
  EXPECT_EQ(RecordOf<SdkExamItem>(host_.Notices()[5]).nIsDefaultZero, 1);
}

// The end message comes even when the service refuses the task, so a host that waits for it is not
// left hanging. A single notice in total means that no head, store, category or item came with it.
TEST_F(ApigateInspectionTemplateDetails, RefusedTaskDetailsReportOnlyTheEnd) {
  ASSERT_EQ(Sdk_Get_Exam_Task_Details(4242, 0, 301), 0);
  ASSERT_TRUE(WaitFor(SDKMSG_GET_EXAM_TASK_DETAILS_ITEM3));
  ASSERT_EQ(host_.Notices().size(), 1u);
}

}  // namespace
