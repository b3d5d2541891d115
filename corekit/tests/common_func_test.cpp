/*
 * Tests the CommonFunc helpers for paths, texts, numbers, times, files, wide text and ids, through
 * the one instance that Common() returns. Many cases are tables of inputs and expected results.
 * The time tests run on a fixture with a fixed clock and UTC as the local zone. Where a helper
 * fills a vector, the vector starts with "kept" to show that results are appended and earlier
 * entries survive.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "corekit/common_func.h"
#include "vexor/base/clock.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/testsupport/scoped_clock.h"

namespace {

CommonFunc& Common() { return *CommonFunc::GetInstance(); }

// 2026-12-15 10:20:30.456 UTC on a manual clock, for the time helpers.
class corekitCommonTime : public testing::Test {
 protected:
  void SetUp() override {
    // The expected texts and day start hold only in UTC, and tzset makes the C library take up the
    // changed variable.
    setenv("TZ", "UTC", 1);
    tzset();
  }

  vextest::ScopedManualClock clock_{1'000'000, 1'797'330'030'456};
};

}  // namespace

TEST(corekitCommon, GetInstanceIsOneObject) { EXPECT_EQ(CommonFunc::GetInstance(), &Common()); }

// Either slash kind separates, and the last one of either counts. A path that ends in a separator
// has no name behind it and comes back whole.
TEST(corekitCommon, GetBaseFileNameTable) {
  const struct {
    const char *path, *base;
  } cases[] = {{"plain.cpp", "plain.cpp"},
               {"..\\source\\login.cpp", "login.cpp"},
               {"src/net/session.cpp", "session.cpp"},
               {"mixed/dir\\file.h", "file.h"},
               {"ends\\with\\", "ends\\with\\"},
               {"folder/", "folder/"},
               {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(Common().GetBaseFileName(c.path), c.base) << c.path;
  EXPECT_EQ(Common().GetBaseFileName(nullptr), "");
}

// Leading, doubled and trailing separators give empty pieces, so "_a__b" yields four. An empty
// separator leaves the text whole, and an empty text yields one empty piece.
TEST(corekitCommon, SplitStringTable) {
  const struct {
    std::string text, separator;
    std::vector<std::string> pieces;
  } cases[] = {
      {"", "_", {""}},
      {"a_b", "_", {"a", "b"}},
      {"a_b_", "_", {"a", "b", ""}},
      {"_a__b", "_", {"", "a", "", "b"}},
      {"1,2,3", ",", {"1", "2", "3"}},
      {"12:30", ":", {"12", "30"}},
      {"a::b", "::", {"a", "b"}},
      {"whole", "", {"whole"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> out{"kept"};
    Common().SplitString(c.text, out, c.separator);
    std::vector<std::string> expected{"kept"};
    expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(out, expected) << c.text;
  }
}

// Leading spaces vanish and each later run shrinks to one space, so a trailing run still leaves
// one. Tabs are not spaces here: " \ty" keeps its tab.
TEST(corekitCommon, DelSpacesTable) {
  const struct {
    std::string in, out;
  } cases[] = {{"  a   b  ", "a b "}, {"a b", "a b"}, {"   ", ""}, {"", ""}, {"x  ", "x "}, {" \ty", "\ty"}};
  for (const auto& c : cases) {
    std::string text = c.in;
    EXPECT_EQ(Common().DelSpaces(text.data()), text.data());
    // The text is shortened in place while the std::string keeps its old size, so it is compared
    // as a C string.
    EXPECT_STREQ(text.c_str(), c.out.c_str()) << '"' << c.in << '"';
  }
  EXPECT_EQ(Common().DelSpaces(nullptr), nullptr);
}

// The expected bits are the low four of each character's code: '9' (0x39) gives 1001, 'F' (0x46)
// gives 0110, and 'A' and 'a' both give 0001. The count caps the characters read, and a shorter
// text ends the output early.
TEST(corekitCommon, HexToBitTable) {
  const struct {
    std::string text;
    int count;
    std::string bits;
  } cases[] = {{"0", 1, "0000"},           {"9F", 2, "10010110"},     {"Aa", 2, "00010001"},
               {"1234", 2, "00010010"},    {"7", 0, ""},              {"5", 9, "0101"}};
  for (const auto& c : cases) EXPECT_EQ(Common().HexToBit(c.text.c_str(), c.count), c.bits) << c.text;
  EXPECT_EQ(Common().HexToBit(nullptr, 3), "");
}

// The set spells its escapes out: "\\r\\n" is four characters that stand for CR and LF. Only the
// end is stripped, so the inner newline of "a\nb\n\n" stays.
TEST(corekitCommon, DelLastNewLineCharterStripsLineEndsOfTheEscapedSet) {
  const struct {
    std::string text, set, out;
  } cases[] = {{"done\r\n", "\\r\\n", "done"}, {"a\nb\n\n", "\\r\\n", "a\nb"}, {"no end", "\\r\\n", "no end"},
               {"\r\n", "\\r\\n", ""},         {"tab\t", "\\t", "tab"},      {"x!!", "!", "x"}};
  for (const auto& c : cases) EXPECT_EQ(Common().DelLastNewLineCharter(c.text, c.set), c.out);
}

TEST(corekitCommon, NumbersAndRandom) {
  EXPECT_EQ(Common().Int2string(0), "0");
  EXPECT_EQ(Common().Int2string(-42), "-42");
  EXPECT_EQ(Common().Int2string(2147483647), "2147483647");
  EXPECT_EQ(Common().Random(5, 5), 5);
  for (int i = 0; i < 50; ++i) {
    const int value = Common().Random(-3, 3);
    EXPECT_GE(value, -3);
    EXPECT_LE(value, 3);
  }
  // A reversed range gives back the first argument.
  EXPECT_EQ(Common().Random(9, 2), 9);
}

TEST_F(corekitCommonTime, SameSecondGivesTheSameRandomValue) {
  // The clock stands still between the two calls, and with 1000001 possible values a match by
  // chance is unlikely.
  const int first = Common().Random(0, 1000000);
  EXPECT_EQ(Common().Random(0, 1000000), first);
}

TEST_F(corekitCommonTime, DateAndTimeTexts) {
  EXPECT_EQ(Common().GetDateTime("%04d-%02d-%02d %02d:%02d:%02d"), "2026-12-15 10:20:30");
  EXPECT_EQ(Common().GetDate("%04d-%02d-%02d"), "2026-12-15");
  // The start of the day: 10:20:30 is 37230 seconds, and 1797330030 - 37230 = 1797292800.
  EXPECT_EQ(Common().GetCurrentZeroTime(), 1797292800);
  EXPECT_EQ(Common().StringToDataTime("2024-2-29 13:05:09"), 1709211909);
  // A date without a time is refused with 0, just as null is.
  EXPECT_EQ(Common().StringToDataTime("2026-12-15"), 0);
  EXPECT_EQ(Common().StringToDataTime(nullptr), 0);
}

TEST(corekitCommon, FileTestsAndDelete) {
  vextest::TempDir dir;
  vextest::WriteFile(dir.File("x.txt"), "x");
  EXPECT_TRUE(Common().IsExistFile(dir.File("x.txt")));
  // A directory does not count as a file, and DelFile below refuses it too.
  EXPECT_FALSE(Common().IsExistFile(dir.path()));
  EXPECT_FALSE(Common().IsExistFile(dir.File("missing")));
  EXPECT_EQ(Common().DelFile(dir.File("missing")), -1);
  EXPECT_EQ(Common().DelFile(dir.path()), -1);
  EXPECT_EQ(Common().DelFile(dir.File("x.txt")), 0);
  EXPECT_FALSE(Common().IsExistFile(dir.File("x.txt")));
}

TEST(corekitCommon, TraversalFloderListsFilesDepthFirst) {
  vextest::TempDir dir;
  vextest::WriteFile(dir.File("x"), "1");
  ASSERT_EQ(mkdir(dir.File("s").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(dir.File("s/t").c_str(), 0700), 0);
  vextest::WriteFile(dir.File("s/y"), "2");
  vextest::WriteFile(dir.File("s/t/z"), "3");
  std::vector<std::string> files{"kept"};
  EXPECT_TRUE(Common().TraversalFloder(dir.path(), files));
  // The order in which a directory lists its entries is not fixed, so the paths behind the seed
  // are sorted before the comparison.
  std::sort(files.begin() + 1, files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"kept", dir.File("s/t/z"), dir.File("s/y"), dir.File("x")}));
  std::vector<std::string> none;
  EXPECT_FALSE(Common().TraversalFloder(dir.File("missing/"), none));
  EXPECT_TRUE(none.empty());
}

TEST(corekitCommon, WideConversionsAreBoundedAndWhole) {
  char narrow[16];
  EXPECT_TRUE(Common().WcharToChar(L"caf\u00e9 \u4e2d", narrow, sizeof narrow));
  EXPECT_STREQ(narrow, "caf\xc3\xa9 \xe4\xb8\xad");
  char small[5];
  // The accented letter takes two bytes, so "caf" with it and a terminator needs six bytes, one
  // more than there is.
  EXPECT_FALSE(Common().WcharToChar(L"caf\u00e9!", small, sizeof small));
  EXPECT_STREQ(small, "caf");  // never half a character
  wchar_t wide[8];
  EXPECT_TRUE(Common().CharToWchar("\xe4\xb8\xad\xf0\x9f\x98\x80x", wide, 8));
  EXPECT_EQ(std::wstring(wide), L"\u4e2d\U0001F600x");
  wchar_t tiny[3];
  // Three units hold two characters and the terminator; the cut text is still written although the
  // call reports false.
  EXPECT_FALSE(Common().CharToWchar("abcdef", tiny, 3));
  EXPECT_EQ(std::wstring(tiny), L"ab");
  EXPECT_FALSE(Common().CharToWchar(nullptr, tiny, 3));
  // With no room even for a terminator the call must fail.
  EXPECT_FALSE(Common().WcharToChar(L"a", narrow, 0));
}

TEST(corekitCommon, ProcessAndThreadIds) {
  EXPECT_EQ(Common().GetCurrentProcessID(), static_cast<int>(getpid()));
  // On Linux the main thread's id equals the process id.
  EXPECT_EQ(Common().GetCurrentThreadID(), static_cast<int>(getpid()));  // the main thread
}
