// The loss-prevention page's window-free rules: kind masks and texts, the
// shared date range across a daylight-saving change, the store filter, the
// pager, popup lines and heights, verdict text and the clipboard cut.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "cash/protect/cash_protect_rules.h"

namespace {

// Holds the process's TZ at a chosen zone for one scope and puts the earlier state back at its
// end. TZ is shared by the whole process, so without the restore later tests would compute local
// times in the wrong zone.
class ScopedCashProtectZone {
 public:
  explicit ScopedCashProtectZone(const char* zone) {
    const char* current = std::getenv("TZ");
    had_ = current != nullptr;
    // The text is copied before setenv, because the pointer getenv returned may no longer be valid
    // after the environment changes.
    if (had_) saved_ = current;
    setenv("TZ", zone, 1);
    // localtime_r need not reread TZ by itself, so tzset has to follow each change of the
    // variable.
    tzset();
  }
  ~ScopedCashProtectZone() {
    if (had_) setenv("TZ", saved_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::string saved_;
  // Tells an unset TZ from one set to empty text, which saved_ alone could not; an unset one is
  // removed again, not written back.
  bool had_ = false;
};

using cash_protect::CalendarDay;

TEST(FrontdeskCashProtectRules, KindBitsStayInRangeForEveryCode) {
  struct Case {
    int code;
    uint32_t bit;
  };
  // Code n takes bit n - 1, so 7 gives 1 << 6 = 0x40 and 32 gives the top bit. Codes outside 1 to
  // 32 must give 0, since shifting a 32-bit value by a negative count or by 32 or more is
  // undefined.
  for (const Case& c : {Case{0, 0u}, Case{1, 1u}, Case{7, 0x40u}, Case{32, 0x80000000u}, Case{33, 0u},
                        Case{-1, 0u}, Case{64, 0u}}) {
    EXPECT_EQ(cash_protect::KindBit(c.code), c.bit) << c.code;
  }
  std::vector<int> upTo40;
  for (int code = 1; code <= 40; ++code) upTo40.push_back(code);
  struct Listed {
    std::vector<int> codes;
    uint32_t mask;
  };
  // Order does not matter: {5, 1} gives 0x10 | 0x01 = 0x11, and 40 adds no bit. In the last case
  // 40 still uses up a place: 32 is the 33rd entry and its bit stays clear, while upTo40 has 1 to
  // 32 in its first 32 places and fills the mask.
  for (const Listed& c : {Listed{{}, 0u}, Listed{{1, 2, 3, 4, 5, 6, 7}, 0x7Fu}, Listed{{5, 1}, 0x11u},
                          Listed{{1, 40}, 0x1u}, Listed{{32}, 0x80000000u}, Listed{upTo40, 0xFFFFFFFFu},
                          Listed{{40, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                  23, 24, 25, 26, 27, 28, 29, 30, 31, 32},
                                 0x7FFFFFFFu}}) {
    EXPECT_EQ(cash_protect::ListedKindsMask(c.codes), c.mask) << c.codes.size() << " codes";
  }
  EXPECT_EQ(cash_protect::CountKinds(0xFFFFFFFFu), 32);
}

TEST(FrontdeskCashProtectRules, KindTextIsZeroForAllOrNoneAndTheCodesOtherwise) {
  struct Case {
    uint32_t mask;
    uint32_t all;
    const char* text;
  };
  // "0" stands for no filter, whether nothing or everything is ticked. With `all` at 0 a set mask
  // is still listed, and 0x10 out of 0x11 is a real choice, bit 4, hence "5".
  for (const Case& c : {Case{0, 0x7F, "0"}, Case{0x7F, 0x7F, "0"}, Case{0x5, 0x7F, "1,3"}, Case{0x40, 0x7F, "7"},
                        Case{0x3F, 0x7F, "1,2,3,4,5,6"}, Case{0x80000001u, 0xFFFFFFFFu, "1,32"},
                        Case{0xFFFFFFFFu, 0xFFFFFFFFu, "0"}, Case{0x1, 0, "1"}, Case{0x11, 0x11, "0"},
                        Case{0x10, 0x11, "5"}}) {
    EXPECT_EQ(cash_protect::KindText(c.mask, c.all), c.text) << std::hex << c.mask;
  }
  // Codes 1..31 joined do not fit 63 characters: whole codes only are kept.
  const std::string longText = cash_protect::KindText(0x7FFFFFFFu, 0xFFFFFFFFu);
  EXPECT_LE(longText.size(), 63u);
  EXPECT_EQ(longText.substr(0, 18), "1,2,3,4,5,6,7,8,9,");
  EXPECT_NE(longText.back(), ',');
  // Codes 1 to 24 take 9 + 15 * 2 digits and 23 commas, 62 characters; ",25" would make 65, over
  // the limit of 63.
  EXPECT_EQ(longText.substr(longText.size() - 3), ",24");
}

TEST(FrontdeskCashProtectRules, DefaultRangeIsSevenCalendarDaysAlsoAcrossDaylightSaving) {
  ScopedCashProtectZone zone("Europe/Berlin");
  // Besides the clock changes, the cases step back over the end of February in a common and a leap
  // year, and over New Year.
  struct Case {
    CalendarDay today;
    CalendarDay first;
  };
  // Berlin leaves summer time on 2026-10-25 (a 25-hour day) and enters it on
  // 2026-03-29 (a 23-hour day).
  for (const Case& c : {Case{{2026, 10, 28}, {2026, 10, 22}}, Case{{2026, 3, 31}, {2026, 3, 25}},
                        Case{{2026, 3, 3}, {2026, 2, 25}}, Case{{2024, 3, 2}, {2024, 2, 25}},
                        Case{{2027, 1, 4}, {2026, 12, 29}}}) {
    // Noon is midnight plus 12 hours only because none of these days is itself a clock-change day.
    const int64_t noon = cash_protect::LocalMidnight(c.today) + 12 * 3600;
    const cash_protect::DateRange range = cash_protect::DefaultRange(noon);
    EXPECT_EQ(range.last, c.today);
    EXPECT_EQ(range.first, c.first);
    // The span is the difference of the two dates, so seven days counted with both ends give 6.
    EXPECT_EQ(cash_protect::DaySpan(range.first, range.last), 6);
    // The start is local midnight of the first day.
    const int64_t start = cash_protect::LocalMidnight(range.first);
    time_t t = static_cast<time_t>(start);
    std::tm local{};
    localtime_r(&t, &local);
    // Taking 6 * 86400 seconds off today's midnight would land at 01:00 across the autumn change,
    // and at 23:00 of the day before across the spring one.
    EXPECT_EQ(local.tm_hour, 0);
    EXPECT_EQ(local.tm_min, 0);
    EXPECT_EQ(local.tm_mday, c.first.day);
  }
  // Across the autumn change six calendar days hold 6 x 86400 + 3600 s:
  // seconds divided by 86400 would still give 6, but across spring the
  // seconds are 3600 short and a division would give 5.
  const CalendarDay a{2026, 3, 25};
  const CalendarDay b{2026, 3, 31};
  EXPECT_EQ((cash_protect::LocalMidnight(b) - cash_protect::LocalMidnight(a)) / 86400, 5);
  EXPECT_EQ(cash_protect::DaySpan(a, b), 6);
  EXPECT_EQ(cash_protect::RangeText({a, b}, "%d-%02d-%02d to %d-%02d-%02d"), "2026-03-25 to 2026-03-31");
}

TEST(FrontdeskCashProtectRules, StoreFilterDefaultsAndIdText) {
  // The default choice keeps the given groups in order and appends 2, so one group becomes two
  // entries. That is why the full choice below is 2 and 2 for a widget with two stores and one
  // group.
  EXPECT_EQ(cash_protect::DefaultChosenGroups({11}), (std::vector<int>{11, 2}));
  // Widget stores s1, s2 and group g1: the default choice reads "all".
  EXPECT_TRUE(cash_protect::StoresButtonShowsAll(2, 2, 2, 1));
  // Nothing chosen also reads as all; falling short in just one of the two counts does not.
  EXPECT_TRUE(cash_protect::StoresButtonShowsAll(0, 0, 2, 1));
  EXPECT_FALSE(cash_protect::StoresButtonShowsAll(1, 2, 2, 1));
  EXPECT_FALSE(cash_protect::StoresButtonShowsAll(2, 1, 2, 1));
  // A nonzero id wins over the list; with 0 the list is joined, and an empty list gives empty
  // text.
  EXPECT_EQ(cash_protect::StoreIdText(0, {101, 102}), "101,102");
  EXPECT_EQ(cash_protect::StoreIdText(7, {101, 102}), "7");
  EXPECT_EQ(cash_protect::StoreIdText(0, {}), "");
}

TEST(FrontdeskCashProtectRules, PagerEnableTableAndNewPages) {
  struct Case {
    int page;
    int pages;
    cash_protect::PagerButtons on;
  };
  // The first two buttons need a page before the current one, the last two a page after it. A page
  // count below 1 turns all four off, even on page 2.
  for (const Case& c : {Case{1, 1, {false, false, false, false}}, Case{1, 3, {false, false, true, true}},
                        Case{2, 3, {true, true, true, true}}, Case{3, 3, {true, true, false, false}},
                        Case{1, 0, {false, false, false, false}}, Case{2, -1, {false, false, false, false}}}) {
    EXPECT_EQ(cash_protect::PagerEnables(c.page, c.pages), c.on) << c.page << "/" << c.pages;
  }
  using cash_protect::PagerAction;
  // A typed page past the end is clamped to the last page, 99 of 3 becoming 3.
  EXPECT_EQ(cash_protect::NewPage(PagerAction::kEnter, 99, 3), 3);
  EXPECT_EQ(cash_protect::NewPage(PagerAction::kNext, 2, 3), 3);
  EXPECT_EQ(cash_protect::NewPage(PagerAction::kPrevious, 2, 3), 1);
  EXPECT_EQ(cash_protect::NewPage(PagerAction::kLast, 1, 3), 3);
  EXPECT_EQ(cash_protect::NewPage(PagerAction::kFirst, 3, 3), 1);
  // A new query starts again at page 1, whatever page was shown.
  EXPECT_EQ(cash_protect::NewPage(PagerAction::kQuery, 3, 3), 1);
  EXPECT_EQ(cash_protect::QueryPage(0), 1);
  EXPECT_EQ(cash_protect::QueryPage(-4), 1);

  const cash_protect::Paging zero = cash_protect::ApplyPagingDefaults({});
  EXPECT_EQ(zero.page, 1);
  EXPECT_EQ(zero.pageSize, 10);
  EXPECT_EQ(zero.pageCount, 1);
  // Each field is repaired on its own: page 9 is cut to the page count 4, size -5 becomes 10 and
  // total -3 becomes 0.
  const cash_protect::Paging wild = cash_protect::ApplyPagingDefaults({9, -5, -3, 4});
  EXPECT_EQ(wild.page, 4);
  EXPECT_EQ(wild.pageSize, 10);
  EXPECT_EQ(wild.total, 0);
  EXPECT_EQ(cash_protect::ClampedTradeCount(99), 17);
  EXPECT_EQ(cash_protect::ClampedTradeCount(-2), 0);
}

TEST(FrontdeskCashProtectRules, PlaceholdersAreNeverSentAndCutsKeepCharacters) {
  // Surrounding spaces are ignored in the comparison, so a padded placeholder and blank text both
  // count as nothing entered.
  EXPECT_FALSE(cash_protect::FieldTextIsSent(u"please input", u"please input"));
  EXPECT_FALSE(cash_protect::FieldTextIsSent(u"  please input ", u"please input"));
  EXPECT_FALSE(cash_protect::FieldTextIsSent(u"   ", u"please input"));
  EXPECT_TRUE(cash_protect::FieldTextIsSent(u"T-100", u"please input"));
  // "价" is three bytes: a cut at 4 bytes keeps "a价", one at 3 keeps "a".
  EXPECT_EQ(cash_protect::CutUtf8("a\xE4\xBB\xB7" "b", 4), "a\xE4\xBB\xB7");
  // The literal is split before "b" because b is a hex digit and would otherwise be read as part
  // of the \xB7 escape.
  EXPECT_EQ(cash_protect::CutUtf8("a\xE4\xBB\xB7" "b", 3), "a");
  EXPECT_EQ(cash_protect::CutUtf8("abc", 255), "abc");
}

TEST(FrontdeskCashProtectRules, PopupLinesHeightsVerdictsAndPictureNames) {
  EXPECT_EQ(cash_protect::TitleLines("vip;large"), (std::vector<std::string>{"vip", "large"}));
  // A closing semicolon yields an empty last line, so the line count is the number of semicolons
  // plus one.
  EXPECT_EQ(cash_protect::TitleLines("vip;"), (std::vector<std::string>{"vip", ""}));
  EXPECT_EQ(cash_protect::TitleLines("vip"), (std::vector<std::string>{"vip"}));
  EXPECT_EQ(cash_protect::FirstLineEnd("vip;large"), 3);
  // 0 means both no semicolon and one at the very start, so callers cannot tell these apart.
  EXPECT_EQ(cash_protect::FirstLineEnd(";vip"), 0);
  EXPECT_EQ(cash_protect::FirstLineEnd("vip"), 0);
  struct Case {
    int unusual;
    int extra;
    int height;
  };
  // The height depends on the sum of both counts, 306 + 24 for each: 3 and 2 give 306 + 120 = 426.
  for (const Case& c : {Case{1, 1, 354}, Case{2, 0, 354}, Case{3, 2, 426}, Case{1, 0, 330}}) {
    EXPECT_EQ(cash_protect::PopupHeight(c.unusual, c.extra), c.height);
  }
  // Pairs keep their given order, unsorted.
  EXPECT_EQ(cash_protect::VerdictText({{"id", 2}, {"id", 1}}), "id_2,id_1");
  EXPECT_EQ(cash_protect::VerdictText({}), "");
  EXPECT_EQ(cash_protect::ExceptPictureName("T100", 6), "T100_6.jpg");
  // The trade id becomes part of a file name, so slashes and ".." must not survive in it.
  const std::string unsafe = cash_protect::ExceptPictureName("../../etc/x", 2);
  EXPECT_EQ(unsafe.find('/'), std::string::npos);
  EXPECT_EQ(unsafe.find(".."), std::string::npos);
}

TEST(FrontdeskCashProtectRules, ARateShowsOnePercentSignWhetherTheServiceWroteOneOrNot) {
  struct Case {
    const char* rate;
    const wchar_t* shown;
  };
  // A sign already present, along with the space before it, is dropped before one is added, so
  // "12.5 %" gives 12.5%. An empty rate still shows the bare sign.
  for (const Case& c : {Case{"33", L"33%"}, Case{"33%", L"33%"}, Case{"12.5 %", L"12.5%"}, Case{"", L"%"}}) {
    EXPECT_EQ(cash_protect::PercentText(c.rate), c.shown) << c.rate;
  }
}

}  // namespace
