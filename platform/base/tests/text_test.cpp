/*
 * Checks the conversions between UTF-8, UTF-16 and wide text, the copying into and reading from
 * fixed-size character fields, and ASCII-only case handling. The tests share no state, and the
 * expected values spell out bytes or code units so that sizes and cut points are exact.
 */
#include <gtest/gtest.h>

#include "vexor/base/text.h"

using namespace vexbase;

TEST(Text, RoundTripsAcrossForms) {
  const std::string samples[] = {"", "plain", "门店 €", "\xF0\x9F\x98\x80 emoji"};
  for (const auto& s : samples) {
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(s)), s);
    EXPECT_EQ(WideToUtf8(Utf8ToWide(s)), s);
    EXPECT_EQ(Utf16ToWide(WideToUtf16(Utf8ToWide(s))), Utf8ToWide(s));
  }
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80").size(), 2u);  // surrogate pair
  // One wide unit per character holds where wchar_t has 32 bits, as on Linux.
  EXPECT_EQ(Utf8ToWide("\xF0\x9F\x98\x80").size(), 1u);
}

TEST(Text, MalformedInputBecomesReplacement) {
  struct Case {
    const char* bytes;
    std::u16string expected;
  } cases[] = {
      {"a\xFF" "b", u"a\uFFFDb"},
      {"\xC3", u"\uFFFD"},                 // truncated at the end
      {"\xC0\xAF", u"\uFFFD\uFFFD"},       // overlong slash
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
  };
  // Each byte that cannot be decoded gives its own U+FFFD, so the three bytes of the encoded
  // surrogate give three.
  for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.bytes), c.expected) << c.bytes;
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Text, FieldCopyIsBoundedAndCutsOnCharacterBoundary) {
  char field[6];
  // Two letters, three bytes and the terminator fill all 6 bytes, so "xyz" is dropped.
  CopyToField("ab\xE9\x97\xA8xyz", field, sizeof field);  // "ab门xyz"
  EXPECT_STREQ(field, "ab\xE9\x97\xA8");
  CopyToField("ab\xE9\x97\xA8", field, 5);  // the 3-byte character no longer fits
  EXPECT_STREQ(field, "ab");
  EXPECT_EQ(FieldLength(field, 5), 2u);

  char16_t wide[3];
  // The letter, the pair and a terminator would need 4 units.
  CopyToField(u"a\U0001F600", wide, 3);  // pair would be split
  EXPECT_EQ(std::u16string(wide), u"a");
  char full[3] = {'x', 'y', 'z'};
  EXPECT_EQ(FieldLength(full, 3), 3u);
}

TEST(Text, FieldTextStopsAtTheTerminatorOrTheFieldsEnd) {
  const char terminated[6] = {'a', 'b', '\0', 'c', 'd', 'e'};
  EXPECT_EQ(FieldText(terminated), "ab");
  EXPECT_EQ(FieldText(terminated + 3, 3), "cde") << "a field without terminator is read to its end only";
  char empty[4] = {};
  EXPECT_EQ(FieldText(empty), "");
}

TEST(Text, AsciiCaseFolding) {
  EXPECT_TRUE(EqualsIgnoreAsciiCase("Log", "LOG"));
  EXPECT_FALSE(EqualsIgnoreAsciiCase("Log", "Logs"));
  EXPECT_FALSE(EqualsIgnoreAsciiCase("\xC3\x84", "\xC3\xA4"));  // not Unicode folding
  EXPECT_EQ(ToLowerAscii("RetainDays"), "retaindays");
}
