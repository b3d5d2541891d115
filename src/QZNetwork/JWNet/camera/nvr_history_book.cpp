/*
 * Tracks the two answers to a record-list query in one weighted counter, pending_, which OnQuery
 * fills, OnAnswer lowers and CheckMissing closes after a timeout. Reports are made with lock_
 * held.
 */
#include "nvr_history_book.h"

#include "vexor/base/clock.h"

namespace qznet {

using VEX_Common_Player::vex_AutoMutex;

namespace {
constexpr int kKindOneWeight = 2;
constexpr int kKindTwoWeight = 1;
constexpr int kClosed = -1;
constexpr uint32_t kMoreToCome = 0x80000000u;
}  // namespace

void NvrHistoryBook::OnQuery() {
  vex_AutoMutex guard(&lock_);
  // The sum is 3, and the weights are separate bits, so what remains names the answer still due: 2
  // for kind 1, 1 for kind 2.
  pending_ = kKindOneWeight + kKindTwoWeight;
  sent_ = false;
  tick_ = vexbase::Clock().TickCount();
}

void NvrHistoryBook::OnSent() {
  vex_AutoMutex guard(&lock_);
  sent_ = true;
  tick_ = vexbase::Clock().TickCount();
}

void NvrHistoryBook::OnAnswer(uint8_t kind, uint32_t continuation, const HistoryRanges& ranges,
                              const HistoryReport& report) {
  // A clear top bit in the continuation word adds 16, so a kind 1 answer with nothing to follow
  // reports 17, and a kind 2 answer with more to come reports 2.
  int flags = (continuation & kMoreToCome) == 0 ? kHasEntries : 0;
  flags += kind == 2 ? 2 : 1;
  vex_AutoMutex guard(&lock_);
  pending_ -= kind == 2 ? kKindTwoWeight : kKindOneWeight;
  if (pending_ == kClosed) return;
  report(flags, ranges);
  if (pending_ == 0) report(kNothingPending, ranges);
}

void NvrHistoryBook::CheckMissing(const HistoryReport& report) {
  vex_AutoMutex guard(&lock_);
  const uint32_t wait = sent_ ? kAnswerWaitMs : kUnsentWaitMs;
  // The unsigned difference stays right when the tick counter wraps.
  if (pending_ <= 0 || vexbase::Clock().TickCount() - tick_ <= wait) return;
  const HistoryRanges none;
  if ((pending_ & kKindOneWeight) != 0) report(18, none);
  if ((pending_ & kKindTwoWeight) != 0) report(49, none);
  // A closed book fails the test above, so later worker turns do not report the same query again.
  pending_ = kClosed;
}

int NvrHistoryBook::Pending() {
  vex_AutoMutex guard(&lock_);
  return pending_;
}

}  // namespace qznet
