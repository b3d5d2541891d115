/*
 * Checks loading and lookup through the public table class, with fixture files for the format and
 * temporary folders for name matching. The tests cover escapes, wide text, missing keys with and
 * without a fallback, failed loads, and the choice between spellings that differ in case. All but
 * the last build their own table, so what they load does not carry over.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "fixture_paths.h"
#include "vexor/langsel/language_table.h"

namespace {

using langsel::LanguageTable;
using langseltest::Fixtures;

TEST(LangselLoad, ReadsTextsWithEscapesAndEquals) {
  LanguageTable table;
  ASSERT_TRUE(table.Load(Fixtures(), "English")) << table.LastError();
  EXPECT_EQ(table.Name(), "English");
  EXPECT_EQ(std::filesystem::path(table.FilePath()).filename(), "English.lang");
  // The seven keys checked below are the whole file, and no line of it was skipped.
  EXPECT_EQ(table.Size(), 7u);
  EXPECT_TRUE(table.SkippedLines().empty());
  EXPECT_EQ(table.Text("STRING_OK"), "OK");
  EXPECT_EQ(table.Text("STRING_CANCEL"), "Cancel");
  EXPECT_EQ(table.Text("STRING_TWO_LINES"), "First line\nSecond line");
  EXPECT_EQ(table.Text("STRING_CRLF_LINES"), "Name: %s\r\nOrganization: %s");
  // In memory this is C:\Vexor\tab, a real tab, then "here": an escaped backslash before "tab"
  // must not be read as a tab escape.
  EXPECT_EQ(table.Text("STRING_PATH"), "C:\\Vexor\\tab\there");
  EXPECT_EQ(table.Text("STRING_EQUALS"), "a=b=c");
  EXPECT_EQ(table.Text("STRING_SPACED"), "  padded text  ") << "the key is trimmed, the text is kept as written";
  EXPECT_EQ(table.WideText("STRING_CANCEL"), L"Cancel");
}

TEST(LangselLoad, ChineseTextsRoundTripAsUtf8AndWide) {
  LanguageTable table;
  ASSERT_TRUE(table.Load(Fixtures(), "chinese")) << table.LastError();
  EXPECT_EQ(table.Text("STRING_OK"), "确定");
  EXPECT_EQ(table.WideText("STRING_OK"), L"确定");
  EXPECT_EQ(table.Text("STRING_STORE"), "门店「一号」：营业中 😀");
  // The last character lies outside the 16-bit range, so it takes one wchar_t where that type has
  // 32 bits and a surrogate pair where it has 16.
  EXPECT_EQ(table.WideText("STRING_STORE"), L"门店「一号」：营业中 \U0001F600");
}

TEST(LangselLoad, MissingKeysReturnTheKeyItself) {
  LanguageTable table;
  EXPECT_EQ(table.Text("STRING_OK"), "STRING_OK") << "before any language is loaded";
  EXPECT_FALSE(table.Has("STRING_OK"));
  ASSERT_TRUE(table.Load(Fixtures(), "English"));
  EXPECT_TRUE(table.Has("STRING_OK"));
  EXPECT_FALSE(table.Has("STRING_NOT_THERE"));
  EXPECT_EQ(table.Text("STRING_NOT_THERE"), "STRING_NOT_THERE");
  EXPECT_EQ(table.WideText("STRING_NOT_THERE"), L"STRING_NOT_THERE");
  // An empty key matches no entry, and the key handed back is itself empty.
  EXPECT_EQ(table.Text(""), "");
}

// A key the language lacks takes the other language's text; each missing
// key is reported once per load, with the file that lacks it.
TEST(LangselLoad, AMissingKeyTakesTheFallbacksTextAndIsReportedOnce) {
  LanguageTable table;
  std::vector<std::tuple<std::string, std::string, bool>> reported;
  table.SetMissingKeyReporter(
      [&](const std::string& file, const std::string& key, bool fellBack) { reported.emplace_back(file, key, fellBack); });
  ASSERT_TRUE(table.Load(Fixtures(), "English"));
  EXPECT_FALSE(table.LoadFallback("Klingon"));
  // This lookup already reports STRING_STORE, with fellBack false, because no fallback is loaded
  // yet.
  EXPECT_EQ(table.Text("STRING_STORE"), "STRING_STORE") << "no fallback";
  ASSERT_TRUE(table.LoadFallback("chinese"));
  // Loading the fallback does not clear the set of reported keys, so STRING_STORE stays silent in
  // all three rounds and STRING_IN_NEITHER is reported in the first. That makes two reports in
  // all.
  for (int look = 0; look < 3; ++look) {
    EXPECT_EQ(table.Text("STRING_OK"), "OK") << "the language's own text first";
    EXPECT_EQ(table.Text("STRING_STORE"), "门店「一号」：营业中 😀");
    EXPECT_EQ(table.Text("STRING_IN_NEITHER"), "STRING_IN_NEITHER");
  }
  ASSERT_EQ(reported.size(), 2u) << "once a key";
  EXPECT_EQ(reported[0], std::make_tuple(table.FilePath(), std::string("STRING_STORE"), false));
  EXPECT_EQ(std::get<1>(reported[1]), "STRING_IN_NEITHER");
  // The same file again changes no text, yet the reported keys are forgotten; the next lookup
  // reports once more, now with fellBack true.
  ASSERT_TRUE(table.Load(Fixtures(), "English"));
  EXPECT_EQ(table.Text("STRING_STORE"), "门店「一号」：营业中 😀") << "a new load keeps the fallback";
  ASSERT_EQ(reported.size(), 3u) << "and reports again";
  EXPECT_EQ(reported[2], std::make_tuple(table.FilePath(), std::string("STRING_STORE"), true));
}

TEST(LangselLoad, AFailedLoadKeepsTheLanguageInForce) {
  LanguageTable table;
  ASSERT_TRUE(table.Load(Fixtures(), "chinese"));
  // An absent language, an empty name, two names with path parts, and one that already carries the
  // extension, which would be looked up as "English.lang.lang".
  const char* badNames[] = {"Klingon", "", "../fixtures/English", "..", "English.lang"};
  for (const char* name : badNames) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(table.Load(Fixtures(), name));
    EXPECT_FALSE(table.LastError().empty());
    EXPECT_EQ(table.Name(), "chinese");
    EXPECT_EQ(table.Text("STRING_OK"), "确定");
  }
  // A folder that does not exist fails like a missing file, and the texts stay in force.
  EXPECT_FALSE(table.Load("/no/such/folder/", "English"));
  EXPECT_EQ(table.Text("STRING_OK"), "确定");
  ASSERT_TRUE(table.Load(Fixtures(), "English"));
  EXPECT_TRUE(table.LastError().empty()) << "a success clears the error";
}

TEST(LangselLoad, FolderAndFileNamesMatchWithoutCase) {
  vextest::TempDir dir;
  std::filesystem::create_directory(dir.File("I18N"));
  langseltest::CopyFixture("English.lang", dir.File("I18N/"), "English.lang");
  langseltest::CopyFixture("chinese.lang", dir.File("I18N/"), "chinese.lang");
  LanguageTable table;
  // The folder is given with a trailing slash here and without one further down; its last
  // component has to match either way.
  ASSERT_TRUE(table.Load(dir.File("i18n/"), "english")) << table.LastError();
  EXPECT_EQ(table.Text("STRING_OK"), "OK");
  // The path reported has the spelling found on disk, not the one asked for.
  EXPECT_EQ(table.FilePath(), dir.File("I18N/English.lang"));
  ASSERT_TRUE(table.Load(dir.File("i18n"), "Chinese")) << table.LastError();
  EXPECT_EQ(table.Text("STRING_OK"), "确定");
}

TEST(LangselLoad, TheExactSpellingWinsOverOtherCases) {
  vextest::TempDir dir;
  // Three names differing only in case can exist side by side only on a case-sensitive file
  // system.
  vextest::WriteFile(dir.File("English.lang"), "STRING_WHICH=exact\n");
  vextest::WriteFile(dir.File("ENGLISH.lang"), "STRING_WHICH=upper\n");
  vextest::WriteFile(dir.File("english.LANG"), "STRING_WHICH=lower\n");
  LanguageTable table;
  ASSERT_TRUE(table.Load(dir.path(), "English"));
  EXPECT_EQ(table.Text("STRING_WHICH"), "exact");
  // No file has this spelling, so byte order decides: upper-case letters sort before lower-case
  // ones, which puts "ENGLISH.lang" before "English.lang" (N before n) and both before
  // "english.LANG".
  ASSERT_TRUE(table.Load(dir.path(), "eNgLiSh"));
  EXPECT_EQ(table.Text("STRING_WHICH"), "upper") << "of several other spellings the first in byte order";
}

// The shared table outlives the test, so English stays loaded in it for whatever runs later in the
// same process.
TEST(LangselLoad, OneProcessWideLanguage) {
  EXPECT_EQ(&langsel::CurrentLanguage(), &langsel::CurrentLanguage());
  ASSERT_TRUE(langsel::CurrentLanguage().Load(Fixtures(), "English"));
  EXPECT_EQ(langsel::CurrentLanguage().Text("STRING_OK"), "OK");
}

}  // namespace
