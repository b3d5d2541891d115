#pragma once
// Sign-in state of the simulated service: issued tokens with their last use,
// and the wrong-password counts and lock-outs of accounts. Times are
// milliseconds of the simulator's monotonic clock.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace cloudsim {

class Sessions {
 public:
  // Unknown: a token of the form this service issues that it does not
  // hold (ended, or issued before a start that forgot its sessions): for
  // the caller it no longer exists. Malformed: no token it could issue.
  enum class Check { Ok, Missing, Malformed, Unknown, Expired };

  struct Lockout {
    int residue = 0;      // attempts left before the lock
    int lockSeconds = 0;  // seconds the account stays locked (0: not locked)
  };

  Sessions(int64_t lifetimeMs, int maxFailures, int64_t lockMs);

  std::string Issue(const std::string& account, int64_t nowMs);
  // Checks `token` and, when live, renews it and gives its account.
  Check Use(const std::string& token, int64_t nowMs, std::string* account);
  void End(const std::string& token);
  void ExpireAll();
  // Keeps the tokens in `file` from now on, so a service started again on
  // the same file knows the sessions it had issued: the tokens the file
  // holds are taken (their idle time counted from nowMs) and every later
  // issue, end or expiry rewrites it whole.
  void KeepIn(const std::string& file, int64_t nowMs);

  // Seconds `account` stays locked from nowMs, 0 when it is not locked.
  int LockSecondsLeft(const std::string& account, int64_t nowMs);
  // Counts a wrong password; locks the account when the count reaches the
  // limit.
  Lockout RecordFailure(const std::string& account, int64_t nowMs);
  void ClearFailures(const std::string& account);

 private:
  struct Session {
    std::string account;
    int64_t lastUseMs = 0;
    bool expired = false;
  };
  struct Failures {
    int count = 0;
    int64_t lockedUntilMs = 0;
  };

  void SaveLocked() const;

  const int64_t lifetimeMs_;
  const int maxFailures_;
  const int64_t lockMs_;
  std::mutex mutex_;
  std::map<std::string, Session> sessions_;
  std::map<std::string, Failures> failures_;
  std::string file_;  // where the tokens are kept; empty: nowhere
};

}  // namespace cloudsim
