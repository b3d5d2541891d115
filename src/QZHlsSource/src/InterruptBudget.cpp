#include "InterruptBudget.h"

#include "mediakit/vex_time.h"

namespace VEX_Common_HLS {

void InterruptBudget::restart(uint32_t budgetMs) {
  budgetMs_.store(budgetMs);
  start_.store(VEX_Common_Player::vex_tick_count());
}

bool InterruptBudget::expired() const {
  if (aborted_.load()) return true;
  uint32_t spent = VEX_Common_Player::vex_tick_count() - start_.load();
  return spent > budgetMs_.load();
}

int InterruptBudget::interruptCallback(void* opaque) {
  if (opaque == nullptr) return 0;
  return static_cast<const InterruptBudget*>(opaque)->expired() ? 1 : 0;
}

}  // namespace VEX_Common_HLS
