#pragma once
// How often and how soon the page on show is loaded again after it was
// lost (a load that failed, a web process that ended): a few tries with a
// growing pause, so a portal that is down does not make the host spin.
// A page that stayed for a while since the last try counts afresh; a
// client's order starts the count again.
#include <cstdint>
#include <optional>

inline constexpr int kPageRetryTries = 5;
inline constexpr uint32_t kPageRetryFirstPauseMs = 2000;
// Longer than the last pause and a slow load: troubles closer together
// belong to one outage.
inline constexpr uint64_t kPageRetrySettledMs = 120000;

class PageRetry {
 public:
  // The pause before the next try, counted as made; nullopt once the tries
  // are spent.
  std::optional<uint32_t> NextPauseMs(uint64_t nowMs);
  void Reset() { tries_ = 0; }
  int Tries() const { return tries_; }

 private:
  int tries_ = 0;
  uint64_t lastTryMs_ = 0;
};
