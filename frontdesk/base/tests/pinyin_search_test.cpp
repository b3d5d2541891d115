// The pinyin search of the search boxes: the pattern builder, the initials
// table file and the three forms a keyword is tried on.
#include <gtest/gtest.h>
#include <vexor/base/folders.h>
#include <vexor/testsupport/temp_dir.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/helpers/pinyin_search.h"

namespace {

// Opens and closes the readings of one character in the initials form, where \x08 separates them.
// The patterns use it to let a letter match any reading between two marks.
constexpr wchar_t kMark = L'\x07';

// Low byte first and without a byte order mark, so that WriteTable can put different marks in
// front.
std::string Utf16Le(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

class FrontdeskPinyinSearchTest : public ::testing::Test {
 protected:
  // The loaded table outlives a single test, so both it and its file are removed; otherwise a test
  // could pass on the table of the one before.
  void SetUp() override {
    UnloadPinyinTable();
    std::filesystem::remove(TablePath());
  }
  void TearDown() override {
    UnloadPinyinTable();
    std::filesystem::remove(TablePath());
  }
  static std::filesystem::path TablePath() { return vexbase::DataFolder() + "pytable.txt"; }
  // A table of our own: 张 z, 三 s, 调 d and t, 店 d, 门 m.
  static void WriteTable(const std::string& mark) {
    const std::string plain = mark + Utf16Le(u"d \u8C03\u5E97\r\nm \u95E8\r\ns \u4E09\r\nt \u8C03\r\nz \u5F20\r\n");
    std::filesystem::create_directories(TablePath().parent_path());
    // Written in binary so that the scrambled bytes reach the file unchanged.
    std::ofstream(TablePath(), std::ios::binary) << ScramblePinyinTable(plain);
  }
};

// A letter becomes a choice between itself and a reading inside marks, * becomes .* and ? a single
// dot, while other regex signs are escaped. After a closing ? no .* follows, so "1?" wants exactly
// one character after the 1.
TEST_F(FrontdeskPinyinSearchTest, PatternsFollowTheKeywordRules) {
  const std::wstring letterA = std::wstring(L"(a|") + kMark + L".*a.*" + kMark + L")";
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"", L"^.*$"},
      {L"a", L"^.*" + letterA + L".*$"},
      {L"*1", L"^.*1.*$"},
      {L"1?", L"^.*1.$"},
      {L"1.2", L"^.*1\\.2.*$"},
      {L"(x)", std::wstring(L"^.*\\((x|") + kMark + L".*x.*" + kMark + L")\\).*$"},
      {L"1+$", L"^.*1\\+\\$.*$"},
      {L"\\", L"^.*\\\\.*$"},
  };
  for (const auto& [keyword, pattern] : cases) EXPECT_EQ(BuildSearchPattern(keyword), pattern) << keyword.size();
}

// Initials must follow the order of the name: "zs" and "sd" are neighbours in z, s, d, but "ds" is
// not. Each reading of a character counts, so "dd" and "td" both find the same name.
TEST_F(FrontdeskPinyinSearchTest, KeywordsMatchByNameInitialsAndSyllables) {
  WriteTable("\xFF\xFE");
  ASSERT_TRUE(LoadPinyinTable());
  struct Case {
    const wchar_t* name;
    const wchar_t* keyword;
    bool match;
  };
  const Case cases[] = {
      {L"\u5F20\u4E09\u5E97", L"", true},          // empty keyword: any name
      {L"", L"", false},                            // empty name: never
      {L"\u5F20\u4E09\u5E97", L"zs", true},        // initials
      {L"\u5F20\u4E09\u5E97", L"sd", true},
      {L"\u5F20\u4E09\u5E97", L"ds", false},
      {L"\u5F20\u4E09\u5E97", L"ZHANG", true},     // syllables, capitals only
      {L"\u5F20\u4E09\u5E97", L"zhang", false},
      {L"\u5F20\u4E09\u5E97", L"SAN", true},
      {L"\u5F20\u4E09\u5E97", L"\u4E09\u5E97", true},  // the name itself
      {L"\u8C03\u5E97", L"dd", true},              // both readings of 调
      {L"\u8C03\u5E97", L"td", true},
      {L"\u8C03\u5E97", L"md", false},
      {L"Store 1.2", L"1.2", true},
      {L"Store 132", L"1.2", false},               // the dot is no wildcard
      {L"Store 132", L"1?2", true},
      {L"Store 132", L"*re 1", true},
      {L"Store 132", L"x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSearchMatch(c.name, c.keyword), c.match) << std::wstring(c.keyword).size();
}

TEST_F(FrontdeskPinyinSearchTest, TheInitialsFormMarksCharactersWithSeveralReadings) {
  WriteTable("\xFF\xFE");
  ASSERT_TRUE(LoadPinyinTable());
  EXPECT_EQ(GetCharInitials(L'\u8C03'), "dt");
  EXPECT_EQ(GetCharInitials(L'\u4E00'), "");  // not in this table
  // The letter A stays, a single reading gives a bare z, two readings stand between marks, and the
  // character missing from the table adds nothing.
  EXPECT_EQ(GetPinyinInitials(L"A\u5F20\u8C03\u4E00"), std::wstring(L"Az") + kMark + L"d\x08t" + kMark);
}

// Tries no mark, the UTF-8 mark and the big-endian mark. There is no unload before the last load,
// so a failed attempt must not be remembered as done.
TEST_F(FrontdeskPinyinSearchTest, OnlyATableWithTheLittleEndianMarkLoadsAndAFailedLoadIsTriedAgain) {
  for (const char* mark : {"", "\xEF\xBB\xBF", "\xFE\xFF"}) {
    WriteTable(mark);
    EXPECT_FALSE(LoadPinyinTable()) << std::strlen(mark);
    EXPECT_EQ(GetCharInitials(L'\u5F20'), "");
  }
  WriteTable("\xFF\xFE");
  EXPECT_TRUE(LoadPinyinTable());
  EXPECT_EQ(GetCharInitials(L'\u5F20'), "z");
}

// A code is area times 100 plus position. Codes between two syllable starts belong to the earlier
// one: 1602 is still A, and 1603 begins AI. Positions end at 94, so 5695 and 8795 give a question
// mark.
TEST_F(FrontdeskPinyinSearchTest, SyllablesComeFromTheGb2312Code) {
  const std::pair<int, std::string> codes[] = {
      {1601, "A"}, {1602, "A"}, {1603, "AI"}, {1615, "AI"}, {1616, "AN"}, {1637, "BA"}, {1761, "BI"},
      {5333, "ZHANG"}, {5589, "ZUO"}, {5590, "?"}, {5601, "CHU"}, {5603, "WU"}, {5604, "GAI"},
      {5605, "NIAN"}, {1500, "?"}, {8795, "?"}, {5695, "?"}};
  for (const auto& [code, syllable] : codes) EXPECT_EQ(QuweiToPinyin(code), syllable) << code;
  // 张 is GB2312 D5C5, area 53 position 37; 💡 has no GB2312 code.
  EXPECT_EQ(GetPinyinSyllables(L"1\u5F20\U0001F4A1\u4E09"), L"1ZHANGSAN");
  // A name of 513 characters is too long and gives an empty result, not a shortened one.
  EXPECT_EQ(GetPinyinSyllables(std::wstring(513, L'\u5F20')), L"");
}

// SetUp has removed the copy in the data folder, so the load can succeed only by fetching the
// table from the program folder.
TEST_F(FrontdeskPinyinSearchTest, TheShippedTableIsCopiedIntoTheDataFolderAndKnowsCommonNames) {
  ASSERT_TRUE(std::filesystem::exists(vexbase::ProgramFolder() + "pytable.txt"));
  ASSERT_TRUE(LoadPinyinTable());
  EXPECT_TRUE(std::filesystem::exists(TablePath()));
  // Scrambling and unscrambling must give back the same bytes, here a very low one and the
  // highest.
  EXPECT_EQ(UnscramblePinyinTable(ScramblePinyinTable("\x01\xFF")), "\x01\xFF");
  // 北京朝阳店: 朝 reads zhao and chao.
  EXPECT_TRUE(IsSearchMatch(L"\u5317\u4EAC\u671D\u9633\u5E97", L"bjcy"));
  // The third letter may be c or z, one for each reading of the third character; both searches
  // must find the store.
  EXPECT_TRUE(IsSearchMatch(L"\u5317\u4EAC\u671D\u9633\u5E97", L"bjzy"));
  EXPECT_TRUE(IsSearchMatch(L"\u5317\u4EAC\u671D\u9633\u5E97", L"BEIJING"));
  EXPECT_FALSE(IsSearchMatch(L"\u5317\u4EAC\u671D\u9633\u5E97", L"shz"));
}

}  // namespace
