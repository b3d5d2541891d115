/*
 * Checks the text helpers at their edges: URL coding, conversion between wide and UTF-8 text,
 * suffix matching, bounded formatting and day text. The conversions and the formatter write into
 * buffers of the caller, so their tests use buffers that are too small and look at what lies
 * behind the end.
 */
#include "core/text_helpers.h"

#include <gtest/gtest.h>

#include <cstring>

#include "vexor/base/debug_output.h"

namespace {

TEST(ApigateText, UrlEncodeAndDecode) {
  EXPECT_EQ(UrlEncode("a b&c=d~e"), "a+b%26c%3Dd~e");
  EXPECT_EQ(UrlEncode("A-z_0.9/"), "A-z_0.9%2F");
  EXPECT_EQ(UrlEncode("\xE4\xB8\xAD"), "%E4%B8%AD");
  EXPECT_EQ(UrlDecode("a+b%26c%3dd"), "a b&c=d");
  EXPECT_EQ(UrlDecode("%E4%b8%AD"), "\xE4\xB8\xAD");
  // A '%' without two hex digits stays as it is.
  EXPECT_EQ(UrlDecode("100%"), "100%");
  EXPECT_EQ(UrlDecode("%4"), "%4");
  EXPECT_EQ(UrlDecode("%zz1"), "%zz1");
  // 0xff is not valid UTF-8 on its own; it survives because the coding works byte by byte and not
  // by character.
  EXPECT_EQ(UrlDecode(UrlEncode("x y/\xff")), "x y/\xff");
}

TEST(ApigateText, WideToUtf8CutsToTheBuffer) {
  char out[4] = {'x', 'x', 'x', 'x'};
  // Four bytes hold three letters and the terminator, so "abcdef" becomes "abc".
  WideToUtf8(out, L"abcdef", sizeof(out));
  EXPECT_STREQ(out, "abc");
  char big[16];
  WideToUtf8(big, L"\u4e2d1", sizeof(big));
  // The literal is split because a hex escape takes in every hex digit after it, and the "1" would
  // otherwise become part of \xAD.
  EXPECT_STREQ(big, "\xE4\xB8\xAD" "1");
  WideToUtf8(nullptr, L"a", 4);  // nothing happens
  char untouched[2] = {'k', '\0'};
  WideToUtf8(untouched, nullptr, 2);
  EXPECT_STREQ(untouched, "k");
}

TEST(ApigateText, Utf8ToWideNeverRunsPastTheBuffer) {
  wchar_t out[8];
  EXPECT_EQ(Utf8ToWide("\xE4\xB8\xAD" "ab", out, 8), 1);
  EXPECT_EQ(std::wstring(out), L"\u4e2dab");
  wchar_t small[4] = {L'z', L'z', L'z', L'z'};
  // The size counts wide characters, not bytes: 3 leaves room for two letters and the terminator,
  // and the fourth element must keep its 'z'.
  Utf8ToWide("abcdef", small, 3);
  EXPECT_EQ(std::wstring(small), L"ab");
  EXPECT_EQ(small[3], L'z');
}

TEST(ApigateText, EndsWithNoCase) {
  EXPECT_TRUE(EndsWithNoCase("CLIP.MP4", ".mp4"));
  // Only the text is folded to lower case, so callers have to pass the suffix in lower case.
  EXPECT_FALSE(EndsWithNoCase("clip.mp4", ".MP4"));
  EXPECT_FALSE(EndsWithNoCase("clip", ".mp4"));
  EXPECT_TRUE(EndsWithNoCase("clip", ""));
  EXPECT_TRUE(EndsWithNoCase("a.mov.MOV", ".mov"));
  EXPECT_FALSE(EndsWithNoCase("a.mov.x", ".mov"));
}

TEST(ApigateText, FormattingIsBoundedAndDebugLinesEndWithALineFeed) {
  std::vector<char> out(kFormatBufferBytes + 16, '#');
  const std::string longText(3000, 'q');
  // The result is the number of characters written after the cut, unlike snprintf, which returns
  // the length the full text would have had.
  EXPECT_EQ(FormatToBuffer(out.data(), "%s", longText.c_str()), static_cast<int>(kFormatBufferBytes) - 1);
  EXPECT_EQ(std::strlen(out.data()), kFormatBufferBytes - 1);
  // The first byte behind the formatter's bound; the 16 spare bytes are there to show a write past
  // it.
  EXPECT_EQ(out[kFormatBufferBytes], '#');
  EXPECT_EQ(FormatToBuffer(out.data(), "%d-%s", 7, "x"), 3);

  vexbase::DebugOutputCapture capture;
  EXPECT_EQ(DebugPrintf("%s %s", "url", "body"), 1);
  EXPECT_EQ(DebugPrintf("%s", longText.c_str()), 1);
  const std::vector<std::string> lines = capture.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "url body\n");
  // The bound includes the line feed, so a long line loses text to make room for it.
  EXPECT_LE(lines[1].size(), kFormatBufferBytes - 1);
  EXPECT_EQ(lines[1].back(), '\n');
}

}  // namespace

TEST(ApigateText, LocalDaysAreWrittenWithoutLeadingZeros) {
  const char* const pattern = "%d-%d-%d %d:%d:%d";
  const struct {
    const char* local;
    const char* day;
  } cases[] = {
      {"2020-03-05 00:00:00", "2020-3-5"},
      {"2020-12-31 23:59:59", "2020-12-31"},
      {"2024-02-29 12:00:00", "2024-2-29"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LocalDayText(LocalTimeFromText(c.local, pattern)), c.day) << c.local;
  }
}
