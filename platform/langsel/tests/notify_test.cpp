/*
 * Checks when change listeners run: after a load or reload that altered the texts or the name, and
 * not after a failed or unchanged one. The tests count calls or collect letters from the
 * listeners, and let listeners call back into the table, which works only because no lock is held
 * while they run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixture_paths.h"
#include "vexor/langsel/language_table.h"

namespace {

using langsel::LanguageTable;
using langseltest::Fixtures;

TEST(LangselNotify, FiresOncePerChange) {
  LanguageTable table;
  int calls = 0;
  // Added before the first load, so going from an empty table to English counts as the first
  // change.
  table.AddChangeListener([&] { ++calls; });
  ASSERT_TRUE(table.Load(Fixtures(), "English"));
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(table.Load(Fixtures(), "English"));
  EXPECT_EQ(calls, 1) << "the same texts again are no change";
  ASSERT_TRUE(table.Reload());
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(table.Load(Fixtures(), "chinese"));
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(table.Load(Fixtures(), "Klingon"));
  EXPECT_EQ(calls, 2) << "a failed load changes nothing";
}

TEST(LangselNotify, EveryListenerInOrderAndRemovedOnesNot) {
  LanguageTable table;
  std::string order;
  table.AddChangeListener([&] { order += "a"; });
  const int b = table.AddChangeListener([&] { order += "b"; });
  table.AddChangeListener([&] { order += "c"; });
  EXPECT_GT(b, 0);
  ASSERT_TRUE(table.Load(Fixtures(), "English"));
  EXPECT_EQ(order, "abc");
  table.RemoveChangeListener(b);
  ASSERT_TRUE(table.Load(Fixtures(), "chinese"));
  // The first load adds "abc"; the second, with the middle listener gone, adds "ac".
  EXPECT_EQ(order, "abcac");
}

TEST(LangselNotify, ListenersSeeTheNewTextsAndMayChangeTheList) {
  LanguageTable table;
  std::string seen;
  int selfId = 0;
  int selfCalls = 0;
  table.AddChangeListener([&] { seen = table.Text("STRING_OK"); });
  // Captured by reference because the id is known only after AddChangeListener returns. Removing
  // itself mid-round is possible since the round walks a copy of the list.
  selfId = table.AddChangeListener([&] {
    ++selfCalls;
    table.RemoveChangeListener(selfId);
  });
  ASSERT_TRUE(table.Load(Fixtures(), "chinese"));
  EXPECT_EQ(seen, "确定");
  ASSERT_TRUE(table.Load(Fixtures(), "English"));
  EXPECT_EQ(seen, "OK");
  EXPECT_EQ(selfCalls, 1);
}

TEST(LangselNotify, ReloadPicksUpAChangedFile) {
  vextest::TempDir dir;
  langseltest::CopyFixture("English.lang", dir.path(), "English.lang");
  LanguageTable table;
  int calls = 0;
  table.AddChangeListener([&] { ++calls; });
  ASSERT_TRUE(table.Load(dir.path(), "English"));
  ASSERT_EQ(calls, 1);
  // The new file has two keys, so a reload that merged instead of replacing would leave
  // STRING_CANCEL behind.
  vextest::WriteFile(dir.File("English.lang"), "STRING_OK=Okay\nSTRING_NEW=new text\n");
  ASSERT_TRUE(table.Reload()) << table.LastError();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(table.Text("STRING_OK"), "Okay");
  EXPECT_EQ(table.Text("STRING_NEW"), "new text");
  EXPECT_FALSE(table.Has("STRING_CANCEL")) << "texts gone from the file are gone";

  // With the file gone, Reload fails at the lookup, before anything in the table is touched.
  std::filesystem::remove(dir.File("English.lang"));
  EXPECT_FALSE(table.Reload());
  EXPECT_FALSE(table.LastError().empty());
  EXPECT_EQ(table.Text("STRING_OK"), "Okay") << "the texts in force stay";
  EXPECT_EQ(calls, 2);
}

TEST(LangselNotify, ReloadBeforeAnyLoadFails) {
  LanguageTable table;
  int calls = 0;
  table.AddChangeListener([&] { ++calls; });
  // Reload repeats the last folder and name, and here there are none.
  EXPECT_FALSE(table.Reload());
  EXPECT_FALSE(table.LastError().empty());
  EXPECT_EQ(calls, 0);
}

}  // namespace
