/*
 * Pins down two lookups: service result codes into SDK codes, and widget id strings into indexes.
 * Fixed cases sample single mappings, while a sweep over the whole code range counts the entries
 * through the same function, so an entry added or dropped shows up even where no sample covers it.
 * Both lookups have a fixed answer for input they don't know: 3 for a code, 0 for an id.
 */
#include "core/result_codes.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(ApigateResultCodes, TableCases) {
  struct Case {
    int service;
    int sdk;
  };
  const Case cases[] = {
      {0, 0},           {1, 3},           {2, 3},           {100004, 3},     {999999, 3},      {-1, 3},
      {72007, 110},     {72009, 278},     {100000, 247},    {100002, 249},   {100003, 250},    {100005, 5},
      {301000, 7},      {301004, 11},     {301005, 13},     {301010, 18},    {301011, 18},     {301014, 21},
      {301018, 349},    {301019, 348},    {301026, 356},    {302027, 58},    {302030, 61},     {303009, 74},
      {303010, 74},     {303025, 89},     {305003, 110},    {305011, 3},     {305016, 116},    {305017, 110},
      {307026, 187},    {307029, 277},    {307035, 277},    {307124, 170},   {308000, 169},    {308001, 169},
      {313009, 369},    {313013, 3},      {314007, 375},    {701003, 10},    {701004, 12},     {701018, 16},
      {701020, 10},     {701022, 3},      {701023, 26},     {800001, 27},    {800008, 3},      {801029, 199},
      {801032, 186},    {801034, 214},    {1000105, 388},   {1500006, 278},  {1600023, 391},   {3000006, 385},
  };
  for (const Case& c : cases) EXPECT_EQ(ServerCodeToSdkCode(c.service), c.sdk) << c.service;
}

TEST(ApigateResultCodes, TableKnowsThreeHundredSixtySevenCodesAndNeverGivesFourOrSix) {
  int known = 1;  // 0 itself
  std::set<int> produced;
  for (int service = 1; service <= 3'100'000; ++service) {
    const int sdk = ServerCodeToSdkCode(service);
    // An answer of 3 is the only sign of an unknown code here, so an entry that mapped to 3 on
    // purpose would not be counted.
    if (sdk == 3) continue;
    ++known;
    produced.insert(sdk);
  }
  EXPECT_EQ(known, 367);
  EXPECT_EQ(produced.count(4), 0u);
  EXPECT_EQ(produced.count(6), 0u);
  // The set is ordered, so its two ends bound the rest: nonzero service codes yield only 3 or
  // values from 5 to 391.
  EXPECT_EQ(*produced.begin(), 5);
  EXPECT_EQ(*produced.rbegin(), 391);
}

TEST(ApigateResultCodes, WidgetIds) {
  struct Case {
    const char* id;
    int index;
  };
  // The whole string has to match: "1000" gives 1, yet "1000 " and "10001000" give 0.
  for (const Case& c : {Case{"1000091", 21}, Case{"1000", 1}, Case{"100010041008", 130}, Case{"10002", 2},
                        Case{"1000145", 135}, Case{"", 0}, Case{"1000 ", 0}, Case{"10001000", 0}, Case{"2002", 0},
                        Case{"10000", 0}, Case{"1000091x", 0}}) {
    EXPECT_EQ(WidgetIdToIndex(c.id), c.index) << c.id;
  }
  EXPECT_EQ(WidgetIdToIndex(nullptr), 0);
}

}  // namespace
