// The online check's quick searches over a small pinyin table of our own:
// the item search (case-sensitive substring), the task and template
// filters (substring for Chinese input, initials for plain letters) and
// choosing a match by its id.
#include <gtest/gtest.h>
#include <vexor/base/folders.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "inspection/online_check/online_check_search.h"
#include "base/helpers/pinyin_search.h"

namespace {

using inspection::ComboListEntry;
using inspection::SearchIndexEntry;

std::string Utf16LeOf(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

class FrontdeskOnlineCheckSearchTest : public ::testing::Test {
 protected:
  // 货 h, 架 j, 门 m, 店 d, 卫 w, 生 s.
  void SetUp() override {
    UnloadPinyinTable();
    const std::filesystem::path table = vexbase::DataFolder() + "pytable.txt";
    std::filesystem::create_directories(table.parent_path());
    const std::string plain =
        "\xFF\xFE" + Utf16LeOf(u"d \u5E97\r\nh \u8D27\r\nj \u67B6\r\nm \u95E8\r\ns \u751F\r\nw \u536B\r\n");
    std::ofstream(table, std::ios::binary) << ScramblePinyinTable(plain);
  }
  void TearDown() override {
    UnloadPinyinTable();
    std::filesystem::remove(vexbase::DataFolder() + "pytable.txt");
  }
  static std::vector<int32_t> Ids(const std::vector<inspection::ExamListEntry>& matches) {
    std::vector<int32_t> ids;
    for (const auto& m : matches) ids.push_back(m.id);
    return ids;
  }
};

TEST_F(FrontdeskOnlineCheckSearchTest, ItemSearchIsACaseSensitiveSubstringInRowOrder) {
  const std::vector<SearchIndexEntry> index = {
      {10, L"Shelf labels"}, {11, L"\u8D27\u67B6 tidy"}, {12, L"Door shelf"}, {13, L"Floor"}};
  struct Case {
    const wchar_t* text;
    std::vector<uint32_t> rows;
  };
  const Case cases[] = {
      {L"shelf", {12}},          {L"Shelf", {10}},        {L"SHELF", {}}, {L"oo", {12, 13}},
      {L"\u8D27\u67B6", {11}},   {L"hj", {}},            {L"", {}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> rows;
    for (const auto& match : inspection::FindCheckItems(index, c.text)) rows.push_back(match.row);
    EXPECT_EQ(rows, c.rows) << std::wstring(c.text).size();
  }
}

TEST_F(FrontdeskOnlineCheckSearchTest, FiltersMatchChineseBySubstringAndLettersByPinyinInitials) {
  const std::vector<ComboListEntry> tasks = {
      {61, L"\u8D27\u67B6\u68C0\u67E5"},  // 货架检查
      {62, L"\u95E8\u5E97\u536B\u751F"},  // 门店卫生
      {0, L"\u95E8\u5E97\u8D27\u67B6"},   // 门店货架, no id
      {63, L"Opening round"},
  };
  struct Case {
    const wchar_t* typed;
    std::vector<int32_t> ids;
  };
  const Case cases[] = {
      {L"\u8D27\u67B6", {61, 0}},  // Chinese: substring
      {L"\u95E8\u5E97", {62, 0}},
      {L"hj", {61, 0}},           // initials of 货架
      {L"mdws", {62}},
      {L"round", {63}},
      {L"xyz", {}},
      {L"", {}},  // plain input goes to the pinyin match, empty finds nothing
  };
  for (const Case& c : cases) EXPECT_EQ(Ids(inspection::FilterComboEntries(tasks, c.typed)), c.ids)
      << std::wstring(c.typed).size();
  const auto named = inspection::FilterComboEntries(tasks, L"\u536B\u751F");
  ASSERT_EQ(named.size(), 1u);
  EXPECT_STREQ(named[0].name, "\xE9\x97\xA8\xE5\xBA\x97\xE5\x8D\xAB\xE7\x94\x9F");
}

TEST_F(FrontdeskOnlineCheckSearchTest, AChosenMatchSelectsTheEntryWithThatIdAndIdZeroNothing) {
  const std::vector<ComboListEntry> templates = {
      {0, L"none"}, {(uint64_t{1} << 32) | 902, L"high half set"}, {902, L"book"}, {903, L"other"}};
  EXPECT_EQ(inspection::FindChosenComboEntry(templates, 902), 2);
  EXPECT_EQ(inspection::FindChosenComboEntry(templates, 903), 3);
  EXPECT_EQ(inspection::FindChosenComboEntry(templates, 0), -1);
  EXPECT_EQ(inspection::FindChosenComboEntry(templates, 904), -1);
  // A long name is cut to 127 bytes at a character boundary.
  const std::vector<ComboListEntry> longOne = {{5, std::wstring(60, L'\u95E8')}};
  const auto match = inspection::FilterComboEntries(longOne, L"\u95E8");
  ASSERT_EQ(match.size(), 1u);
  EXPECT_EQ(std::string(match[0].name).size(), 126u);
}

}  // namespace
