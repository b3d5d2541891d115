// The records an online check sends: the inspection record of each kind of
// send in a table, the score and total computed from a real check list
// (pass rate, capped sums), the detail and assessed users, the checks
// before sending, the material rules over the list, the store events of an
// accepted check and the strict reading of the new inspection id.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "inspection/online_check/online_check_records.h"
#include "inspection/tests/check_list_fixture.h"

namespace {

using DirectUICore::Node;
using inspection::CheckSend;
using inspection::CheckSendContext;

// Feeds the record builders with known values and compares the structures they fill. SendContext
// gives each id a number of its own, so an expected value shows which source a field was taken
// from. The first tests pass hand-made structures straight in, covering the record, the checks
// before sending, the returned id, the store events and the assessed users. The later ones fill a
// real check list, click its rows and pass its counts, totals and results to the same helpers, so
// they also depend on how the list adds up.
CheckSendContext SendContext() {
  CheckSendContext c;
  c.checkKind = inspection::kCheckScored;
  c.headerKind = inspection::kCheckPassFail;
  c.dialogTemplateId = 501;
  c.headerTemplateId = 902;
  // The user's sends use 7001 as the inspection id and 7003 as the draft id. Autosaves use 8800 as
  // the inspection id, and their draft id is 7044 by task and 0 by template.
  c.examId = 7001;
  c.draftId = 8800;
  c.loadedSecondId = 7003;
  c.cachedDraftDraftId = 7044;
  c.storeId = 301;
  c.videoType = 1;
  // Bits above the low 32 are set on purpose: the record's start must come out as 1700000000, with
  // the upper half dropped.
  c.startTime = (int64_t{5} << 32) | 1700000000;
  c.now = 1700000600;
  c.storeCode = "N-301";
  c.score = 42.5f;
  c.total = 50.0f;
  return c;
}

// The fields up to final are the input of a case and the rest are the expected record. The state
// passed in and the state sent are kept apart because an autosave changes it.
struct RecordCase {
  const char* what;
  CheckSend how;
  int state;  // argument of the user's sends
  bool final;
  int kind, templateId, examId, draftId, sentState, auditOnSave;
  uint8_t byTemplate, autoSave;
};

TEST(FrontdeskOnlineCheckRecordsTest, EachSendFillsTheInspectionRecordsFields) {
  // Both autosave rows pass state 1 and final true, yet expect state 3 and no audit on save, so an
  // autosave ignores these two arguments. In the user's sends the state goes through unchanged,
  // and final alone sets the audit flag.
  const RecordCase cases[] = {
      {"submit by task", CheckSend::kByTask, 1, false, 0, 501, 7001, 7003, 1, 0, 0, 0},
      {"draft save by task", CheckSend::kByTask, 3, false, 0, 501, 7001, 7003, 3, 0, 0, 0},
      {"audit edit", CheckSend::kByTask, 0, false, 0, 501, 7001, 7003, 0, 0, 0, 0},
      {"audit passed (final)", CheckSend::kByTask, 0, true, 0, 501, 7001, 7003, 0, 1, 0, 0},
      {"submit by template", CheckSend::kByTemplate, 1, false, 1, 902, 7001, 7003, 1, 0, 1, 0},
      {"final by template", CheckSend::kByTemplate, 0, true, 1, 902, 7001, 7003, 0, 1, 1, 0},
      {"autosave by task", CheckSend::kAutoSaveByTask, 1, true, 0, 501, 8800, 7044, 3, 0, 0, 1},
      {"autosave by template", CheckSend::kAutoSaveByTemplate, 1, true, 1, 902, 8800, 0, 3, 0, 1, 1},
  };
  // Three different counts show a mix-up: 9 goes to nItemCount, 7 to nFullMark and 4 to
  // nPicItemCount.
  inspection::StoreExamRecord counters;
  counters.itemCount = 9;
  counters.validItemCount = 7;
  counters.pictureCount = 4;
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.what);
    const SdkStoreExamInfo r = inspection::BuildCheckRecord(c.how, c.state, c.final, SendContext(), counters);
    EXPECT_EQ(r.nType, c.kind);
    // The record has no field named for these two ids: the template id travels in nReserved1 and
    // the draft id in nReserved2.
    EXPECT_EQ(r.nReserved1, c.templateId);
    EXPECT_EQ(r.nExamineId, c.examId);
    EXPECT_EQ(r.nReserved2, c.draftId);
    EXPECT_EQ(r.nAuditStatus, c.sentState);
    EXPECT_EQ(r.nAuditOnSave, c.auditOnSave);
    EXPECT_EQ(r.bWithExamineTimes, c.byTemplate);
    EXPECT_EQ(r.bAutoSave, c.autoSave);
    EXPECT_FLOAT_EQ(r.fScore, 42.5f);
    EXPECT_FLOAT_EQ(r.fTotalScore, 50.0f);
    EXPECT_EQ(r.nStoreId, 301);
    EXPECT_EQ(r.nVideoType, 1);
    EXPECT_EQ(r.nStartExamine, 1700000000);
    EXPECT_EQ(r.nEndExamine, 1700000600);
    EXPECT_STREQ(r.achStoreCode, "N-301");
    EXPECT_EQ(r.nItemCount, 9);
    EXPECT_EQ(r.nFullMark, 7);
    EXPECT_EQ(r.nPicItemCount, 4);
    // The builder leaves the user id at 0 in each kind of send.
    EXPECT_EQ(r.nUserId, 0);
  }
}

TEST(FrontdeskOnlineCheckRecordsTest, ChecksBeforeSendingAndTheMaterialRuleOfEachWay) {
  // The conditions are tested in order and the first that fails decides the message. A false first
  // flag stops the save without one, and an unfinished download is reported before pictures still
  // uploading, as (true, false, true) shows.
  EXPECT_FALSE(inspection::CanSaveCheck(false, false, true).ok);
  EXPECT_STREQ(inspection::CanSaveCheck(false, false, true).messageKey, "");
  EXPECT_STREQ(inspection::CanSaveCheck(true, false, true).messageKey, "STRING_DOWNLOAD_UNFINISHED");
  EXPECT_STREQ(inspection::CanSaveCheck(true, true, true).messageKey, "STRING_PICTURE_UPLOAD_TIP");
  EXPECT_TRUE(inspection::CanSaveCheck(true, true, false).ok);

  using inspection::CheckWay;
  struct RuleCase {
    int tag;
    CheckWay way;
    bool taskKnown;
    int rule;
  };
  // Tag 1 picks the rule by the way of the check: 1 by task if the task is known, 3 by template,
  // otherwise 0. Tag 3 gives 5 even with no way and no known task. Tags 0 and 2 ask for nothing.
  const RuleCase rules[] = {
      {1, CheckWay::kByTask, true, 1},     {1, CheckWay::kByTask, false, 0}, {1, CheckWay::kByTemplate, true, 3},
      {1, CheckWay::kNone, true, 0},       {3, CheckWay::kNone, false, 5},   {2, CheckWay::kByTask, true, 0},
      {0, CheckWay::kByTemplate, true, 0},
  };
  for (const RuleCase& c : rules) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(inspection::MaterialRuleOf(c.tag, c.way, c.taskKnown, 1, 3, 5), c.rule);
  }
}

TEST(FrontdeskOnlineCheckRecordsTest, TheNewInspectionIdIsReadStrictly) {
  struct IdCase {
    const char* text;
    bool ok;
    int32_t id;
  };
  // Only digits are accepted, so a sign, a leading space or a trailing line break refuses the
  // text. The largest id is 2147483647, and one more must be refused instead of wrapping to a
  // negative number.
  const IdCase cases[] = {{"7101", true, 7101}, {"0", true, 0},        {"", false, -1},
                          {"71a", false, -1},   {" 7101", false, -1},  {"-5", false, -1},
                          {"2147483647", true, 2147483647},           {"2147483648", false, -1},
                          {"99999999999", false, -1}, {"7101\n", false, -1}};
  for (const IdCase& c : cases) {
    SCOPED_TRACE(c.text);
    char field[132] = {};
    std::strcpy(field, c.text);
    // The id starts at -1 and must still be -1 after a refused text, so a partly read number such
    // as 71 from "71a" can't slip out.
    int32_t id = -1;
    EXPECT_EQ(inspection::ParseInspectionId(field, sizeof(field), &id), c.ok);
    EXPECT_EQ(id, c.id);
  }
  // A message text without its NUL ends at the field.
  char full[4] = {'1', '2', '3', '4'};
  int32_t id = 0;
  // The size passed in is the only limit here, as the four digits fill the array with no end mark.
  EXPECT_TRUE(inspection::ParseInspectionId(full, sizeof(full), &id));
  EXPECT_EQ(id, 1234);
}

TEST(FrontdeskOnlineCheckRecordsTest, AcceptedItemsThatLostPointsWithPicturesBecomeStoreEvents) {
  inspection::ExamResultDetail result;
  result.groups.resize(2);
  // Each item made here has 2 of 5 points; the arguments vary only the id and the three things
  // that decide about an event: passed, the event flag and the number of pictures.
  auto item = [](int id, uint8_t passed, uint8_t event, int pictures) {
    inspection::ExamResultItem it;
    it.itemId = id;
    it.passed = passed;
    it.createEvent = event;
    it.score = 2;
    it.totalScore = 5;
    it.checkKind = 0;
    it.itemType = 1;
    std::strcpy(it.remark, "shelf empty");
    for (int i = 0; i < pictures; ++i) {
      inspection::ExamResultPicture p;
      std::snprintf(p.fileName, sizeof(p.fileName), "pc_%d.jpg", i);
      std::strcpy(p.localPath, "/keep/pc.jpg");
      std::strcpy(p.url, "https://files.test/pc.jpg");
      p.fileSize = 900 + i;
      p.pictureKind = 31;
      p.pictureOwnerId = 23;
      it.pictures.push_back(p);
    }
    return it;
  };
  // None of these becomes an event: 11 has passed, 12 has no event flag and 13 has no picture.
  result.groups[0].items = {item(11, 1, 1, 1), item(12, 0, 0, 1), item(13, 0, 1, 0)};
  inspection::ExamResultItem chosen = item(14, 0, 1, 2);
  // The chosen users take the place of the manager as handlers, the second list goes to
  // concern_ids, and the batch tag 3 becomes the priority.
  chosen.appointeeIds = "5,6";
  chosen.secondAppointeeIds = "9";
  chosen.batchTag = 3;
  // Both items qualify. 15 stands before 14 so that the checks below show the events keeping the
  // order of the list rather than that of the ids.
  result.groups[1].items = {item(15, 0, 1, 1), chosen};

  inspection::ItemEventContext context{301, 7101, 902, "77"};
  const std::vector<SdkStoreEventInfo> events = inspection::BuildItemEvents(result, context);
  // The count is asserted first, because the elements are then read by index.
  ASSERT_EQ(events.size(), 2u);
  // Without chosen users the store's manager handles it, at grade 2.
  EXPECT_EQ(events[0].property_id, 15);
  EXPECT_EQ(events[0].user_ids, "77");
  EXPECT_EQ(events[0].priority, 2);
  EXPECT_EQ(events[0].event_type, 11);
  EXPECT_EQ(events[0].examine_id, 7101);
  EXPECT_EQ(events[0].store_id, 301);
  EXPECT_EQ(events[0].template_id, 902);
  EXPECT_STREQ(events[0].description, "shelf empty");
  EXPECT_FLOAT_EQ(events[0].got_score, 2);
  EXPECT_FLOAT_EQ(events[0].total_score, 5);
  ASSERT_EQ(events[0].pictures.size(), 1u);
  // Picture numbers start at 1, although the file names made above count from 0.
  EXPECT_EQ(events[0].pictures[0].nPicNumber, 1);
  EXPECT_STREQ(events[0].pictures[0].achUrl, "https://files.test/pc.jpg");
  EXPECT_STREQ(events[0].pictures[0].achLocalPath, "/keep/pc.jpg");
  EXPECT_EQ(events[0].pictures[0].nFileSize, 900);

  EXPECT_EQ(events[1].property_id, 14);
  EXPECT_EQ(events[1].user_ids, "5,6");
  EXPECT_EQ(events[1].concern_ids, "9");
  EXPECT_EQ(events[1].priority, 3);
  ASSERT_EQ(events[1].pictures.size(), 2u);
  EXPECT_STREQ(events[1].pictures[1].achFileName, "pc_1.jpg");

  // A store the registry does not know leaves the handlers empty.
  context.managerUserId.clear();
  EXPECT_EQ(inspection::BuildItemEvents(result, context)[0].user_ids, "");
}

TEST(FrontdeskOnlineCheckRecordsTest, AssessedUsersReplaceTheDetailsOnlyWhenTheirButtonIsSelected) {
  SdkStoreExamDetail detail;
  SdkUserInfo kept{};
  kept.dwUserId = 3;
  detail.lstAssessors.push_back(kept);
  std::vector<SdkUserInfo> chosen(2);
  chosen[0].dwUserId = 40;
  chosen[1].dwUserId = 41;
  // With the button not selected the chosen users are ignored and the user already in the detail
  // stays.
  inspection::FillExamUserIds(false, chosen, &detail);
  ASSERT_EQ(detail.lstAssessors.size(), 1u);
  EXPECT_EQ(detail.lstAssessors.front().dwUserId, 3);
  inspection::FillExamUserIds(true, chosen, &detail);
  // Two entries, not three: the chosen users replace the old one and are not added to it.
  ASSERT_EQ(detail.lstAssessors.size(), 2u);
  EXPECT_EQ(detail.lstAssessors.front().dwUserId, 40);
  EXPECT_EQ(detail.lstAssessors.back().dwUserId, 41);
  // A selected button with nobody chosen empties the list; the earlier users don't come back.
  inspection::FillExamUserIds(true, {}, &detail);
  EXPECT_TRUE(detail.lstAssessors.empty());
}

// Adds nothing to CheckListTest; it only gives the tests that need a filled list a suite name of
// their own.
class FrontdeskOnlineCheckSentFiguresTest : public CheckListTest {};

// TZ is UTC in the UI fixtures.
TEST_F(FrontdeskOnlineCheckSentFiguresTest, RelatedEventsAreAskedFromTheItemsTaskStartUntilNow) {
  std::vector<SdkExamItem> items(4);
  for (auto& item : items) std::memset(&item, 0, sizeof(item));
  // Two records share the id 11 with different times. The first one must win: the later one's time
  // of 1 would give a start in 1970.
  items[0].nItemId = 11;
  std::strcpy(items[0].achLastExamineTime, "1700000000");
  items[1].nItemId = 12;
  // A date without a time is neither a count of seconds nor a full local time, so no range can be
  // made for item 12.
  std::strcpy(items[1].achLastExamineTime, "2023-11-14");
  items[2].nItemId = 11;
  std::strcpy(items[2].achLastExamineTime, "1");
  items[3].nItemId = 14;
  std::strcpy(items[3].achLastExamineTime, "2026-02-10 10:00:00");
  inspection::EventTimeRange range;
  ASSERT_TRUE(inspection::RelatedEventRange(items, 11, 1700086400, &range));
  // 1700000000 seconds is 2023-11-14 22:13:20 in UTC, and the given now is 86400 seconds later,
  // exactly one day.
  EXPECT_EQ(range.start, "2023-11-14 22:13:20");
  EXPECT_EQ(range.end, "2023-11-15 22:13:20");
  EXPECT_FALSE(inspection::RelatedEventRange(items, 12, 1700086400, &range));  // not a number
  ASSERT_TRUE(inspection::RelatedEventRange(items, 14, 1700086400, &range)) << "local time as the service writes it";
  // This start lies after the given now, and the range is still returned: the two ends are not
  // compared.
  EXPECT_EQ(range.start, "2026-02-10 10:00:00");
  EXPECT_FALSE(inspection::RelatedEventRange(items, 13, 1700086400, &range));  // no such item
}

// The figures come from the rows, not from label text: a pass-rate check
// sends its rate and its eligible count; a scored check its capped sum.
TEST_F(FrontdeskOnlineCheckSentFiguresTest, ScoreAndTotalAreComputedFromTheRows) {
  std::vector<Node*> rows =
      Fill(inspection::kCheckPassFail, {{CheckGroup(1, L"g"), {PassFailItem(1, L"a", L""), PassFailItem(2, L"b", L""),
                                                               PassFailItem(3, L"c", L""), PassFailItem(4, L"d", L"")}}});
  ASSERT_EQ(rows.size(), 4u);
  ASSERT_TRUE(ClickInRow(rows[0], L"BtnEligible"));
  ASSERT_TRUE(ClickInRow(rows[1], L"BtnEligible"));
  ASSERT_TRUE(ClickInRow(rows[2], L"BtnEligible"));
  ASSERT_TRUE(ClickInRow(rows[3], L"BtnIneligible"));
  // Three of the four valid rows are eligible, so the score is 3 / 4 * 100 = 75 and the total
  // carries the eligible count of 3, not the number of rows.
  inspection::CheckFigures figures = inspection::ComputeCheckFigures(
      inspection::kCheckPassFail, list().GetCheckScore(), list().GetCheckTotal(), list().CountEligibleRows(),
      list().CountValidRows());
  EXPECT_FLOAT_EQ(figures.score, 75.0f);
  EXPECT_FLOAT_EQ(figures.total, 3.0f);
  // With no valid row the rate is 0.
  figures = inspection::ComputeCheckFigures(inspection::kCheckPassFail, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(figures.score, 0.0f);

  rows = Fill(inspection::kCheckScored,
              {{CheckGroup(1, L"g"), {ScoredItem(1, L"a", L"4.50", L"5"), ScoredItem(2, L"b", L"3", L"5")}}});
  // The scored sum is 4.50 + 3 = 7.5 out of 5 + 5 = 10. The two row counts are passed as 0 because
  // this kind doesn't use them.
  figures = inspection::ComputeCheckFigures(inspection::kCheckScored, list().GetCheckScore(), list().GetCheckTotal(),
                                            0, 0);
  EXPECT_FLOAT_EQ(figures.score, 7.5f);
  EXPECT_FLOAT_EQ(figures.total, 10.0f);
  // A taboo check caps the score at the total, so 12 of 10 becomes 10, while a mixed check lets
  // the 12 stand.
  EXPECT_FLOAT_EQ(inspection::ComputeCheckFigures(inspection::kCheckTaboo, 12, 10, 0, 0).score, 10.0f);
  EXPECT_FLOAT_EQ(inspection::ComputeCheckFigures(inspection::kCheckMixed, 12, 10, 0, 0).score, 12.0f);

  // The list's result becomes the detail the business layer flattens.
  inspection::StoreExamRecord counters;
  inspection::ExamResultDetail result;
  // The result has to be built from the rows before FillExamDetail can copy it, and a failure here
  // ends the test before groups[0] is read.
  ASSERT_TRUE(list().BuildExamResult(counters, result, inspection::kCheckScored));
  SdkStoreExamDetail detail;
  inspection::FillExamDetail(result, &detail);
  ASSERT_EQ(detail.lstCategories.size(), 1u);
  const SdkExamCategory& category = detail.lstCategories.front();
  EXPECT_STREQ(category.achTitle, result.groups[0].name);
  ASSERT_EQ(category.lstItems.size(), 2u);
  // The items keep the order of the rows, so the front one is item 1 with 4.5 points and the back
  // one is item 2.
  EXPECT_EQ(category.lstItems.front().nItemId, 1);
  EXPECT_FLOAT_EQ(category.lstItems.front().fScore, 4.5f);
  EXPECT_FLOAT_EQ(category.lstItems.back().fTotalScore, 5.0f);
}

TEST_F(FrontdeskOnlineCheckSentFiguresTest, MaterialRulesAskTheRowsForEvidence) {
  // One row has full marks and the other has lost points, and neither has a picture yet. That
  // separates the rule for all rows from the rule for rows that lost points.
  std::vector<Node*> rows = Fill(inspection::kCheckScored, {{CheckGroup(1, L"g"), {ScoredItem(1, L"full", L"5.00", L"5.00"),
                                                                                   ScoredItem(2, L"lost", L"1.00", L"5.00")}}});
  // The rule checker gets the list only through this callback, which answers whether the rows
  // satisfy a rule number.
  const auto holds = [this](int rule) { return list().IsComplete(nullptr, rule); };
  EXPECT_EQ(inspection::CheckMaterialRule(1, holds), "STRING_NEED_UP_SOURCE_TIP1");
  EXPECT_EQ(inspection::CheckMaterialRule(3, holds), "STRING_NEED_UP_SOURCE_TIP2");
  // Rules 2 and 0 give no message even though both rows still lack pictures.
  EXPECT_EQ(inspection::CheckMaterialRule(2, holds), "");
  EXPECT_EQ(inspection::CheckMaterialRule(0, holds), "");
  // A picture on the row that lost points is enough for rule 3. Rule 1 still fails because the row
  // with full marks has none.
  list().SetRowPictures(rows[1], {LocalPicture(WriteJpeg("lost.jpg"))});
  EXPECT_EQ(inspection::CheckMaterialRule(3, holds), "");
  EXPECT_EQ(inspection::CheckMaterialRule(1, holds), "STRING_NEED_UP_SOURCE_TIP1");
  // Now each row has a picture, which is what rule 1 asks for whatever the score.
  list().SetRowPictures(rows[0], {LocalPicture(WriteJpeg("full.jpg"))});
  EXPECT_EQ(inspection::CheckMaterialRule(1, holds), "");
}

}  // namespace
