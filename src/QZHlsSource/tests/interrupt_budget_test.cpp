#include "InterruptBudget.h"

#include <gtest/gtest.h>
#include <vexor/testsupport/scoped_clock.h>

namespace VEX_Common_HLS {
namespace {

class QZHlsSourceBudget : public ::testing::Test {
 protected:
  vextest::ScopedManualClock clock_;
};

TEST_F(QZHlsSourceBudget, ExpiresOnlyAfterTheBudgetHasPassed) {
  InterruptBudget budget;
  clock_->AdvanceMs(InterruptBudget::kOpenBudgetMs);
  EXPECT_FALSE(budget.expired());
  EXPECT_EQ(InterruptBudget::interruptCallback(&budget), 0);
  clock_->AdvanceMs(1);
  EXPECT_TRUE(budget.expired());
  EXPECT_EQ(InterruptBudget::interruptCallback(&budget), 1);
  budget.restart(InterruptBudget::kReadBudgetMs);
  EXPECT_FALSE(budget.expired());
}

TEST_F(QZHlsSourceBudget, TickWrapIsHarmless) {
  vextest::ScopedManualClock nearWrap(0xFFFFFF00ull);
  InterruptBudget budget;
  budget.restart(1000);
  nearWrap->AdvanceMs(0x200);  // the 32-bit tick has wrapped
  EXPECT_FALSE(budget.expired());
  nearWrap->AdvanceMs(1000);
  EXPECT_TRUE(budget.expired());
}

TEST_F(QZHlsSourceBudget, AbortInterruptsWithoutTimePassing) {
  InterruptBudget budget;
  budget.abort();
  EXPECT_EQ(InterruptBudget::interruptCallback(&budget), 1);
  budget.clearAbort();
  EXPECT_EQ(InterruptBudget::interruptCallback(&budget), 0);
  EXPECT_EQ(InterruptBudget::interruptCallback(nullptr), 0);
}

}  // namespace
}  // namespace VEX_Common_HLS
