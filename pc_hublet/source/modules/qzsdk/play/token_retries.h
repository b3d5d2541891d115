#pragma once
// The live windows (and the playbacks asked for again after their source
// gave up) whose play token the service did not give (it could not be
// reached, or its answer did not read): each is asked for again after a
// delay that doubles from one second to eight, until the service answers,
// the window is stopped or it is asked to play something else. GUI thread
// only.
#include <apigate/sdk_records.h>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class TokenRetries {
 public:
  static constexpr uint64_t kFirstDelayMs = 1000;
  static constexpr uint64_t kLongestDelayMs = 8000;

  // A live token was asked for the window.
  void Asked(uint32_t window);
  // Whether the window still wants the token it asked for: not stopped
  // since (Forget) nor answered with one.
  bool Wants(uint32_t window) const { return failures_.count(window) != 0; }
  // One more failed ask of the request's window; the ask is due again
  // after the delay its failures so far give. Nothing for a window that no
  // longer wants its token.
  void Failed(const PlayRequest& request, uint64_t nowMs);
  // The requests whose time has come, taken out of the list: they are
  // asked for again.
  std::vector<PlayRequest> TakeDue(uint64_t nowMs);
  // The window was stopped.
  void Forget(uint32_t window);
  // An answer for the window came; false when it answers an ask made again
  // for a window stopped since, which plays nothing.
  bool Answered(uint32_t window, bool gaveToken);
  bool Empty() const { return waiting_.empty(); }
  // The delay after `failures` failed asks in a row (1 and up).
  static uint64_t DelayAfter(int failures);

 private:
  struct Waiting {
    PlayRequest request;
    uint64_t dueMs = 0;
  };
  std::map<uint32_t, Waiting> waiting_;  // by window
  std::map<uint32_t, int> failures_;     // by window that wants its token: the failed asks in a row
  std::set<uint32_t> askedAgain_;        // windows whose ask made again is under way
  std::set<uint32_t> stoppedAsking_;     // windows stopped while such an ask was under way
};
