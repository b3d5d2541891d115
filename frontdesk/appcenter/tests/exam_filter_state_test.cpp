// The online check's filter rules under TZ=UTC: calendar picks limited to
// today and refused when they reverse the range, the request texts, the
// forgotten reversed range and the creator groups merged by key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "appcenter/exam_filter_state.h"

namespace {

// Runs each rule against a fixed instant and a fixed zone. SetUp pins the zone before every test,
// Day builds the calendar picks, and kNow is handed in as the current time, so no result depends
// on the machine's clock.
class FrontdeskExamFilterStateTest : public ::testing::Test {
 protected:
  // The expected texts are local times, so the zone must be set first. tzset makes the C library
  // reread TZ after setenv has changed it.
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
  // Value initialisation leaves the time-of-day fields at zero. The 00:00:00 and 23:59:59 in the
  // expected texts therefore come from the pick functions, not from the pick.
  static LocalSystemTime Day(int year, int month, int day) {
    LocalSystemTime t{};
    t.wYear = static_cast<uint16_t>(year);
    t.wMonth = static_cast<uint16_t>(month);
    t.wDay = static_cast<uint16_t>(day);
    return t;
  }
  // 2026-12-16 10:30:15 UTC
  static constexpr int64_t kNow = 1797417015;
};

TEST_F(FrontdeskExamFilterStateTest, CalendarPicksAreLimitedToNowAndRefusedWhenReversed) {
  struct Case {
    const char* what;
    bool start;
    LocalSystemTime picked;
    // The opposite end of the range, passed as an argument because each case starts from a fresh
    // state. An all-zero value means that end is not chosen yet, so nothing can be reversed.
    LocalSystemTime other;
    bool accepted;
    std::string text;
  };
  // A future start becomes the current time, while a future end becomes the last second of today.
  // So the 17th gives 10:30:15 as a start and 23:59:59 as an end, both on the 16th. The limit
  // applies before the comparison: the 17th as start with the 16th as end is accepted, since
  // 10:30:15 lies before 23:59:59.
  const Case cases[] = {
      {"tomorrow as start is now", true, Day(2026, 12, 17), Day(2026, 12, 31), true, "2026-12-16 10:30:15"},
      {"a past start at midnight", true, Day(2026, 12, 1), Day(2026, 12, 31), true, "2026-12-01 00:00:00"},
      {"the same day both ways", true, Day(2026, 12, 5), Day(2026, 12, 5), true, "2026-12-05 00:00:00"},
      {"today as start with today's end", true, Day(2026, 12, 16), Day(2026, 12, 16), true, "2026-12-16 00:00:00"},
      {"tomorrow as start with today's end", true, Day(2026, 12, 17), Day(2026, 12, 16), true, "2026-12-16 10:30:15"},
      {"today as start with yesterday's end", true, Day(2026, 12, 16), Day(2026, 12, 15), false, ""},
      {"no end day yet", true, Day(2026, 12, 3), LocalSystemTime{}, true, "2026-12-03 00:00:00"},
      {"no start day yet", false, Day(2026, 12, 3), LocalSystemTime{}, true, "2026-12-03 23:59:59"},
      {"tomorrow as end is today's end", false, Day(2026, 12, 17), Day(2026, 12, 16), true, "2026-12-16 23:59:59"},
      {"a start after the end", true, Day(2026, 12, 10), Day(2026, 12, 5), false, ""},
      {"the end of the same day", false, Day(2026, 12, 5), Day(2026, 12, 5), true, "2026-12-05 23:59:59"},
      {"an end before the start", false, Day(2026, 12, 4), Day(2026, 12, 5), false, ""},
  };
  for (const Case& c : cases) {
    ExamFilterState state;
    // A sentinel that an accepted pick must overwrite and a refused one must leave alone.
    int64_t shown = -1;
    const bool accepted = c.start ? PickExamStartDate(state, c.picked, kNow, c.other, &shown)
                                  : PickExamEndDate(state, c.picked, kNow, c.other, &shown);
    EXPECT_EQ(accepted, c.accepted) << c.what;
    EXPECT_EQ(c.start ? state.startText : state.endText, c.text) << c.what;
    EXPECT_EQ(shown == -1, !c.accepted) << c.what;
  }
}

TEST_F(FrontdeskExamFilterStateTest, RequestTextsJoinTheChoicesAndAReversedRangeIsForgotten) {
  ExamFilterState state;
  // The -1 entry must drop out of the joined text without leaving an empty place between the
  // commas.
  state.storeIds = {2001, -1, 2003};
  SdkUserInfo ann{};
  ann.dwUserId = 41;
  SdkUserInfo bob{};
  bob.dwUserId = 42;
  state.creators = {ann, bob};
  state.auditors = {bob};
  state.startText = "2026-12-01 00:00:00";
  state.endText = "2026-12-05 23:59:59";
  struct Case {
    int status;
    int templateTag;
    std::string auditStatus;
    std::string templateIds;
  };
  // The audit status is sent one lower than the chosen status, so 1 becomes "0" and 3 becomes "2",
  // while 0 sends nothing. A template tag of 0 or -1 also sends nothing.
  for (const Case& c : {Case{0, 0, "", ""}, Case{1, 7, "0", "7"}, Case{3, -1, "2", ""}}) {
    const ExamFilterTexts texts = BuildExamFilterTexts(state, c.status, c.templateTag);
    EXPECT_EQ(texts.storeIds, "2001,2003");
    EXPECT_EQ(texts.creatorIds, "41,42");
    EXPECT_EQ(texts.auditorIds, "42");
    EXPECT_EQ(texts.startTime, "2026-12-01 00:00:00");
    EXPECT_EQ(texts.endTime, "2026-12-05 23:59:59");
    EXPECT_EQ(texts.auditStatus, c.auditStatus);
    EXPECT_EQ(texts.templateIds, c.templateIds);
  }
  // The end now lies one day before the start of 2026-12-01. This step comes last because the call
  // also clears both texts in the state itself.
  state.endText = "2026-11-30 23:59:59";
  const ExamFilterTexts reversed = BuildExamFilterTexts(state, 0, 0);
  EXPECT_TRUE(reversed.startTime.empty());
  EXPECT_TRUE(reversed.endTime.empty());
  EXPECT_TRUE(state.startText.empty() && state.endText.empty()) << "the page forgets the range";
}

TEST_F(FrontdeskExamFilterStateTest, OverlappingCreatorAnswersKeepEachGroupOnce) {
  auto group = [](int key) {
    SdkExamUserGroup g{};
    g.nRoleId = key;
    return g;
  };
  std::vector<SdkExamUserGroup> held;
  MergeExamUserGroups(held, {group(1), group(2)});
  // Groups 2 and 1 are already held, so only 3 is appended. The expected 1, 2, 3 also shows that
  // held entries keep their order whatever the order of the new answer.
  MergeExamUserGroups(held, {group(2), group(3), group(1)});
  std::vector<int> keys;
  for (const SdkExamUserGroup& g : held) keys.push_back(g.nRoleId);
  EXPECT_EQ(keys, (std::vector<int>{1, 2, 3}));
}

}  // namespace
