// Inspection details against the simulator: the complete form kept for the
// host with its follow-up requests, and the lean form sent with its result.
#include <cstring>
#include <iterator>
#include <string>

#include "inspection_fixture.h"

namespace {

using ApigateInspectionDetails = InspectionTest;

// Reads the detail kept by the manager. This call returns 1 when it succeeds, whereas the calls
// that post a request return 0.
SdkStoreExamDetail QueryDetail() {
  SdkStoreExamDetail detail;
  EXPECT_EQ(Sdk_Get_Query_ExamDetails(&detail), 1);
  return detail;
}

TEST_F(ApigateInspectionDetails, CompleteFormReadsHeaderAuditorsAndContent) {
  // The second argument picks the source: 0 reads a submitted inspection, while 3, used further
  // down, reads a draft.
  ASSERT_EQ(Sdk_Get_Exam_Details(7002, 0), 0);
  ASSERT_TRUE(WaitFor(SDKMSG_GET_EXAM_DETAILS));
  // The follow-up requests must not add notices of their own. WaitFor lingers after the first one,
  // so a second would be counted here.
  ASSERT_EQ(NoticesOf(SDKMSG_GET_EXAM_DETAILS).size(), 1u);
  EXPECT_EQ(NoticesOf(SDKMSG_GET_EXAM_DETAILS)[0].Result().nCode, 0);
  // The notice only says that the detail is ready; the host fetches it with a separate call.
  EXPECT_TRUE(NoticesOf(SDKMSG_GET_EXAM_DETAILS)[0].extra.empty());

  const SdkStoreExamDetail detail = QueryDetail();
  EXPECT_EQ(detail.nStoreId, 302);
  EXPECT_EQ(detail.nExamineId, 7002);
  EXPECT_EQ(detail.nValueType, 1);
  // Scoring by percentage: 10 of the template's 15.
  EXPECT_NEAR(detail.fScore, 1000.0 / 15, 0.001);
  EXPECT_EQ(detail.nFullMark, 15);
  EXPECT_EQ(detail.nPlatform, 1);
  EXPECT_STREQ(detail.achAuditorName, "Bob Clerk");
  EXPECT_STREQ(detail.achAuditRealNames[4], "Auditor 5");
  EXPECT_EQ(detail.anAuditStatus[2], 2);
  EXPECT_EQ(detail.nAuditType, 2);
  // The audit check was asked and said no.
  ASSERT_EQ(Sent("/examine/audit/check").size(), 1u);
  // The check names the inspection it asks about, and its answer decides nMayAudit below.
  EXPECT_EQ(Sent("/examine/audit/check")[0].request.Value("examine_id"), "7002");
  EXPECT_EQ(detail.nMayAudit, 0);
  EXPECT_EQ(detail.nIsLinkEventAudit, 1);

  ASSERT_EQ(detail.lstCategories.size(), 2u);
  const SdkExamCategory& first = detail.lstCategories.front();
  ASSERT_EQ(first.lstItems.size(), 2u);
  const SdkExamResultItem& blank = first.lstItems.front();
  // An item nobody scored is marked as such, which sets it apart from a score of 0. Its missing
  // event is -1, not 0.
  EXPECT_EQ(blank.nScoreEmpty, 1);
  EXPECT_EQ(blank.nEventId, -1);
  EXPECT_EQ(blank.nState, 1);
  EXPECT_EQ(blank.nCriterionImageCount, 3);
  EXPECT_STREQ(blank.achCategoryTitle, "Template 2 area 1");
  EXPECT_STREQ(blank.achExplanation, "look closely");
  ASSERT_EQ(blank.lstPictures.size(), 1u);
  // The file name has a plain space where the address keeps its %20.
  EXPECT_STREQ(blank.lstPictures.front().achFileName, "shelf front.jpg");
  EXPECT_STREQ(blank.lstPictures.front().achUrl, "https://pics.example/exam/shelf%20front.jpg");
  EXPECT_EQ(blank.lstPictures.front().nExaminePicId, 880000 + 100200);
  const SdkExamResultItem& second = *std::next(first.lstItems.begin());
  EXPECT_EQ(second.nEventId, 44001);
  // This picture's name is generated, so only its fixed parts can be checked: the prefix and the
  // extension.
  const std::string madeName = second.lstPictures.front().achFileName;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(madeName.rfind("pc_", 0), 0u);
  EXPECT_EQ(madeName.substr(madeName.size() - 4), ".png");
  // A deduction category stores its scores negated.
  const SdkExamResultItem& deducted = *std::next(detail.lstCategories.back().lstItems.begin());
  EXPECT_FLOAT_EQ(deducted.fScore, -10.0f);
  EXPECT_FLOAT_EQ(deducted.fTotalScore, -10.0f);
  EXPECT_EQ(detail.lstVideos.size(), 1u);
  ASSERT_EQ(detail.lstAssessors.size(), 2u);
  EXPECT_STREQ(detail.lstAssessors.back().achUserName, "Bob Clerk");
}

// The detail lives in the manager: a freed library and a new manager hold
// none of it.
TEST_F(ApigateInspectionDetails, TheKeptDetailGoesWithTheManager) {
  ASSERT_EQ(Sdk_Get_Exam_Details(7002, 0), 0);
  ASSERT_TRUE(WaitFor(SDKMSG_GET_EXAM_DETAILS));
  // Shows that there was a detail to lose; otherwise the empty one below would prove nothing.
  ASSERT_EQ(QueryDetail().nExamineId, 7002);

  Sdk_Free();
  ASSERT_NE(CMainManager::GetInstance(), nullptr);
  const SdkStoreExamDetail fresh = QueryDetail();
  // Compared with a default record instead of a literal, so the test follows the record's own
  // defaults.
  EXPECT_EQ(fresh.nExamineId, SdkStoreExamDetail{}.nExamineId);
  EXPECT_EQ(fresh.nStoreId, SdkStoreExamDetail{}.nStoreId);
  EXPECT_TRUE(fresh.lstCategories.empty());
  // The fixture's pointer still names the manager freed above, so it is moved to the new one
  // before the teardown runs.
  manager_ = CMainManager::GetInstance();
}

TEST_F(ApigateInspectionDetails, DraftOfAMissionAsksTheMissionForItsUploadFlag) {
  ASSERT_EQ(Sdk_Get_Exam_Details(7003, 3), 0);
  ASSERT_TRUE(WaitFor(SDKMSG_GET_EXAM_DETAILS));
  const auto drafts = Sent("/examine/draft");
  ASSERT_EQ(drafts.size(), 1u);
  // A draft is requested from its own path, under draft_id instead of examine_id.
  EXPECT_EQ(drafts[0].request.Value("draft_id"), "7003");
  const SdkStoreExamDetail detail = QueryDetail();
  // For a draft both ids hold the requested number.
  EXPECT_EQ(detail.nExamineId, 7003);
  EXPECT_EQ(detail.nDraftId, 7003);
  EXPECT_EQ(detail.nMissionId, 61);
  ASSERT_EQ(Sent("/business/mission").size(), 1u);
  EXPECT_EQ(detail.nIsUpSource, 2);
  // A draft is not audited, so no check is asked.
  EXPECT_TRUE(Sent("/examine/audit/check").empty());
  EXPECT_EQ(detail.nMayAudit, 1);
}

TEST_F(ApigateInspectionDetails, RefusedAnswerResetsTheKeptDetail) {
  // A good answer comes first so that the refusal has something to reset.
  ASSERT_EQ(Sdk_Get_Exam_Details(7001, 0), 0);
  ASSERT_TRUE(WaitFor(SDKMSG_GET_EXAM_DETAILS));
  EXPECT_EQ(QueryDetail().nExamineId, 7001);
  EXPECT_EQ(QueryDetail().nMayAudit, 0) << "passed already";
  ASSERT_EQ(Sdk_Get_Exam_Details(4242, 0), 0);
  // WaitFor would be satisfied by the first notice, which is still recorded, so the wait is for a
  // count of two.
  ASSERT_TRUE(vextest::WaitUntil([&] { return NoticesOf(SDKMSG_GET_EXAM_DETAILS).size() == 2; }));
  EXPECT_NE(NoticesOf(SDKMSG_GET_EXAM_DETAILS)[1].Result().nCode, 0);
  const SdkStoreExamDetail detail = QueryDetail();
  EXPECT_EQ(detail.nExamineId, 0);
  // The reset value of the audit type is -1, while the inspection id goes back to 0.
  EXPECT_EQ(detail.nAuditType, -1);
  EXPECT_TRUE(detail.lstCategories.empty());
}

TEST_F(ApigateInspectionDetails, LeanFormSendsTheDetailWithFewerFields) {
  ASSERT_EQ(Sdk_Get_Exam_Details_2(7003, 3), 0);
  // The lean detail arrives inside the notice, so the wait watches the copies made during the
  // callback, not the recorded notices.
  ASSERT_TRUE(vextest::WaitUntil([] { return !InspectionHost::Details().empty(); }));
  // Details() returns a temporary vector, so the element is copied out before the references below
  // are taken.
  const CopiedDetail copied = InspectionHost::Details().at(0);
  EXPECT_EQ(copied.result.nCode, 0);
  const SdkStoreExamDetail& detail = copied.detail;
  EXPECT_EQ(detail.nExamineId, 7003);
  EXPECT_EQ(detail.nTemplateId, 1001);
  // The store, the audit permission and several item fields stay at zero or empty in this form,
  // even where the complete form fills them.
  EXPECT_EQ(detail.nStoreId, 0);
  EXPECT_EQ(detail.nMayAudit, 0);
  EXPECT_STREQ(detail.achTitle, "Template 1");
  ASSERT_EQ(detail.lstCategories.size(), 2u);
  const SdkExamResultItem& item = detail.lstCategories.back().lstItems.back();
  EXPECT_STREQ(item.achCategoryTitle, "");
  EXPECT_STREQ(item.achExplanation, "");
  EXPECT_EQ(item.nSeriousType, 0);
  EXPECT_EQ(item.nScoreEmpty, 0);
  // Only red-line scoring applies the deduction sign in the lean form.
  EXPECT_FLOAT_EQ(item.fScore, 10.0f);
  EXPECT_EQ(detail.lstAssessors.size(), 2u);
  // The complete form asks the mission about this same draft, 7003; the lean form makes no such
  // follow-up.
  EXPECT_TRUE(Sent("/business/mission").empty());

  cloudsim::Fault fault;
  fault.kind = cloudsim::Fault::Kind::Close;
  // Closes the connection on the request for a submitted inspection, so the next call fails in
  // transfer and not by a refusal.
  sim_.InjectFault({4, "GET", "/store/examine"}, fault);
  ASSERT_EQ(Sdk_Get_Exam_Details_2(7001, 0), 0);
  ASSERT_TRUE(vextest::WaitUntil([] { return InspectionHost::Details().size() == 2; }));
  EXPECT_EQ(InspectionHost::Details().at(1).result.nCode, 1);
  // Even then a detail is sent, carrying the id that was asked for, so the host can tell which
  // request failed.
  EXPECT_EQ(InspectionHost::Details().at(1).detail.nExamineId, 7001);
}

}  // namespace
