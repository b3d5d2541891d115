#pragma once
// NvrHistoryBook: the bookkeeping of a record-list query. One query asks
// the recorder twice (kind 1 and kind 2); the outstanding answers are
// counted by weight (kind 1 weighs 2, kind 2 weighs 1) so the host can be
// told which answer a list belongs to, when both have come, and, 3000 ms
// after the queries were sent without them, that they are missing. The
// queries wait in the session until it has connected and logged in, which
// on a busy machine takes seconds: that wait is not the answer's. A
// session that has not sent them within 30 s reports them missing too.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "mediakit/vex_mutex.h"

namespace qznet {

using HistoryRanges = std::vector<std::pair<uint32_t, uint32_t>>;
// (flags, ranges) as the host's record-list callback takes them.
using HistoryReport = std::function<void(int flags, const HistoryRanges& ranges)>;

class NvrHistoryBook {
 public:
  static constexpr uint32_t kAnswerWaitMs = 3000;
  static constexpr uint32_t kUnsentWaitMs = 30000;
  static constexpr int kHasEntries = 16;
  static constexpr int kNothingPending = 32;

  // A new query: both answers outstanding.
  void OnQuery();
  // The queries were sent: the wait for their answers starts.
  void OnSent();
  // An answer of `kind` whose continuation word is `continuation`.
  void OnAnswer(uint8_t kind, uint32_t continuation, const HistoryRanges& ranges, const HistoryReport& report);
  // Worker turn: reports the answers still missing after the wait.
  void CheckMissing(const HistoryReport& report);
  int Pending();

 private:
  VEX_Common_Player::vex_CMutex lock_;
  int pending_ = 0;
  bool sent_ = false;
  // When the query was made, and once sent, when it was sent.
  uint32_t tick_ = 0;
};

}  // namespace qznet
