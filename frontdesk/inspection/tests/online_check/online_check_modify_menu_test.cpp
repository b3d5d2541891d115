// The modify-all menu: each element's name leads to its command and its
// confirmation, and the pass/fail score line after a command.
#include <gtest/gtest.h>

#include "inspection/online_check/online_check_modify_menu.h"
#include "testkit/fake_fixture.h"

namespace {

using inspection::ModifyAllCommand;
using FrontdeskOnlineCheckModifyMenuTest = FrontdeskUiTest;

// Compares the modify-all helpers with small tables and needs no dialog. An element name is turned
// into a command, and that command into the key of its confirmation text, so a wrong step shows up
// in either lookup. The pass/fail line is built separately from two counts.
TEST_F(FrontdeskOnlineCheckModifyMenuTest, TheMenuListsItsThreeCommandsEachWithItsConfirmation) {
  const struct {
    const wchar_t* name;
    ModifyAllCommand command;
    const char* confirm;
  } expected[] = {{L"menu_modify_max", ModifyAllCommand::kHighest, "STRING_MODIFY_ALL_MAX_TIP"},
                  {L"menu_modify_min", ModifyAllCommand::kLowest, "STRING_MODIFY_ALL_MIN_TIP"},
                  {L"menu_modify_clear", ModifyAllCommand::kClear, "STRING_MODIFY_ALL_CLEAR_TIP"}};
  for (int i = 0; i < 3; ++i) {
    const ModifyAllCommand command = inspection::ModifyAllCommandOf(expected[i].name);
    EXPECT_EQ(command, expected[i].command);
    EXPECT_EQ(inspection::ModifyAllConfirmKey(command), expected[i].confirm);
  }
  // A name outside the table is no error: it gives kNone, which must not lead to a confirmation.
  EXPECT_EQ(inspection::ModifyAllCommandOf(L"Separator"), ModifyAllCommand::kNone);
  EXPECT_EQ(inspection::ModifyAllConfirmKey(ModifyAllCommand::kNone), "");
}

TEST_F(FrontdeskOnlineCheckModifyMenuTest, PassFailLinesShowCountsAndTheRate) {
  struct Case {
    int eligible, valid;
    const wchar_t* counts;
    float rate;
  };
  // With 0 valid rows the rate is 0 and nothing is divided by zero. 1 of 3 gives 33.33 and more,
  // hence the float comparison below.
  const Case cases[] = {{4, 4, L"4/4", 100.0f}, {0, 4, L"0/4", 0.0f}, {0, 0, L"0/0", 0.0f}, {1, 3, L"1/3", 100.0f / 3}};
  for (const Case& c : cases) {
    const inspection::PassFailLine line = inspection::PassFailLineOf(c.eligible, c.valid);
    EXPECT_EQ(line.counts, c.counts);
    EXPECT_FLOAT_EQ(line.rate, c.rate);
  }
}

}  // namespace
