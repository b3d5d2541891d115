// Inspection record pages against the simulator: the kept list with its
// count, and the page sent with its result.
#include <cstring>

#include "inspection_fixture.h"

namespace {

using ApigateInspectionPages = InspectionTest;

SdkExamPageParam Query(int kind) {
  SdkExamPageParam query;
  query.nQueryType = kind;
  query.nPage = 1;
  query.nCount = 10;
  return query;
}

TEST_F(ApigateInspectionPages, AuditPageIsKeptWithItsCountAndMissionUser) {
  manager_->SetUserId(501);
  SdkExamPageParam query = Query(0);
  query.strStoreIds = "301,302";
  ASSERT_EQ(Sdk_Get_Exam_QueryData(&query), 0);
  ASSERT_TRUE(WaitFor(SDKMSG_GET_STORE_EXAM_PAGE));
  const auto counts = NoticesOf(SDKMSG_GET_STORE_EXAM_COUNT);
  ASSERT_EQ(counts.size(), 1u);
  SdkExamCountInfo count{};
  std::memcpy(&count, counts[0].extra.data(), sizeof(count));
  EXPECT_EQ(count.nTotalCount, 2);
  EXPECT_EQ(Sent("/examine/audit/page")[0].request.Value("store_ids"), "301,302");

  std::vector<SdkStoreExamInfo> kept;
  ASSERT_EQ(Sdk_Get_Query_ExamData_List(&kept), 1);
  ASSERT_EQ(kept.size(), 2u);
  const SdkStoreExamInfo& first = kept[0];
  EXPECT_EQ(first.nExamineId, 7001);
  EXPECT_EQ(first.bLinkEvent, 1);
  EXPECT_STREQ(first.achMissionUser, "501");
  EXPECT_EQ(first.nCanCreateEvent, 1);
  EXPECT_STREQ(first.achStoreCode, "C301");
  EXPECT_STREQ(kept[1].achStoreCode, "C302");
  // Recorded without times: dated by its creation, with no duration made
  // up, the same however often it is read; never sent on a save.
  EXPECT_EQ(first.nStartExamine, 1767226300);
  EXPECT_EQ(first.nEndExamine, 1767226300);
  ASSERT_EQ(Sdk_Get_Exam_QueryData(&query), 0);
  ASSERT_TRUE(vextest::WaitUntil([&] { return NoticesOf(SDKMSG_GET_STORE_EXAM_PAGE).size() >= 2; }, 30000));
  std::vector<SdkStoreExamInfo> again;
  ASSERT_EQ(Sdk_Get_Query_ExamData_List(&again), 1);
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again[0].nEndExamine, first.nEndExamine) << "read again";
  EXPECT_EQ(first.bWithExamineTimes, 0);
  // "5015" names another user, not user 501.
  EXPECT_EQ(kept[1].bLinkEvent, 0);
  EXPECT_STREQ(kept[1].achMissionUser, "");
  EXPECT_EQ(kept[1].nFullMark, 15);  // the template's full marks
  EXPECT_NEAR(kept[1].fScore, 1000.0 / 15, 0.001);  // 10 of them, as a percentage
}

TEST_F(ApigateInspectionPages, PagesSentWithTheResultByKind) {
  struct Case {
    int kind;
    const char* path;
    size_t items;
    int firstId;
    int auditStatus;
  };
  const Case cases[] = {{1, "/examine/page", 1, 7001, 1}, {2, "/examine/draft/page", 1, 7003, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const size_t before = NoticesOf(SDKMSG_GET_STORE_EXAM_PAGE2).size();
    const SdkExamPageParam query = Query(c.kind);
    ASSERT_EQ(Sdk_Get_Exam_Page_Data(&query), 0);
    ASSERT_TRUE(vextest::WaitUntil([&] { return NoticesOf(SDKMSG_GET_STORE_EXAM_PAGE2).size() == before + 1; }));
    EXPECT_EQ(NoticesOf(SDKMSG_GET_STORE_EXAM_PAGE2).back().Result().nCode, 0);
    ASSERT_FALSE(Sent(c.path).empty());
  }
  const auto pages = InspectionHost::Pages();
  ASSERT_EQ(pages.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    ASSERT_EQ(pages[i].vecItems.size(), cases[i].items);
    EXPECT_EQ(pages[i].vecItems[0].nExamineId, cases[i].firstId);
    EXPECT_EQ(pages[i].vecItems[0].nAuditStatus, cases[i].auditStatus);
    EXPECT_EQ(pages[i].nPages, 1);
  }
  EXPECT_STREQ(pages[0].vecItems[0].achStoreCode, "C301");
  // The inspection page always asks for audit status 1.
  EXPECT_EQ(Sent("/examine/page")[0].request.Value("audit_status"), "1");
}

}  // namespace
