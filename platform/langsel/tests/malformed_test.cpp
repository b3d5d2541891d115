/*
 * Feeds the parser broken and arbitrary content through LanguageTable::Load. Bad lines must be
 * listed while the good ones around them stay usable, and a load succeeds whatever bytes the file
 * holds, even none.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_paths.h"
#include "vexor/langsel/language_table.h"

namespace {

using langsel::LanguageTable;

TEST(LangselMalformed, BrokenLinesAreSkippedAndListed) {
  LanguageTable table;
  ASSERT_TRUE(table.Load(langseltest::Fixtures(), "malformed")) << table.LastError();
  EXPECT_EQ(table.Size(), 2u);
  EXPECT_EQ(table.Text("STRING_GOOD_1"), "first again") << "a later line of the same key wins";
  EXPECT_EQ(table.Text("STRING_GOOD_2"), "second") << "no carriage return is left in the text";
  for (const char* key : {"STRING_BAD_ESCAPE", "STRING_TRAILING", "STRING_BAD_UTF8", "BAD KEY", "BAD"}) {
    EXPECT_FALSE(table.Has(key)) << key;
  }
  std::vector<int> lines;
  for (const auto& skipped : table.SkippedLines()) {
    lines.push_back(skipped.lineNumber);
    EXPECT_FALSE(skipped.reason.empty());
  }
  // Numbers count from 1 and come in file order.
  EXPECT_EQ(lines, (std::vector<int>{3, 4, 5, 6, 7, 8}));
}

TEST(LangselMalformed, ArbitraryBytesNeverCrash) {
  vextest::TempDir dir;
  std::string noise;
  // Since 131 is odd, each run of 256 steps yields every byte value once, line feeds included;
  // 4096 steps make sixteen identical runs on every execution.
  for (int i = 0; i < 4096; ++i) noise.push_back(static_cast<char>((i * 131 + 7) % 256));
  const std::string contents[] = {
      noise,
      std::string("STRING_NUL=a\0b\nSTRING_AFTER=ok\n", 31),
      "STRING_LONG=" + std::string(1 << 20, 'x') + "\nSTRING_AFTER=ok",
      "\\\\\\\n====\n\r\r\n#\nSTRING_AFTER=ok",
      "",
  };
  for (const auto& content : contents) {
    vextest::WriteFile(dir.File("noise.lang"), content);
    LanguageTable table;
    ASSERT_TRUE(table.Load(dir.path(), "noise"));
    // The noise and the empty file have no such line; for them a successful load is the whole
    // check.
    if (content.find("STRING_AFTER=ok") != std::string::npos) {
      EXPECT_EQ(table.Text("STRING_AFTER"), "ok");
    }
  }
  LanguageTable table;
  // The explicit length carries the NUL; without it the string would end after "STRING_NUL=a".
  vextest::WriteFile(dir.File("nul.lang"), std::string("STRING_NUL=a\0b\n", 15));
  ASSERT_TRUE(table.Load(dir.path(), "nul"));
  EXPECT_EQ(table.Text("STRING_NUL"), std::string("a\0b", 3)) << "a NUL is text like any other byte";
}

}  // namespace
