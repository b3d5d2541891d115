/*
 * Tracks who is signed in and who is locked out, in two maps behind one mutex. A token is born in
 * Issue, renewed by each successful Use, and leaves through End; expired ones stay in the map so
 * that they can still be told from unknown ones. Tokens can be mirrored to a file, while failure
 * counts live in memory only. The caller passes the time in, so all calls must use the same clock.
 */
#include "server/sessions.h"

#include <fstream>
#include <sstream>

#include <vexor/base/folders.h>

#include "server/digest.h"

namespace cloudsim {

namespace {

constexpr size_t kTokenBytes = 16;

// The form of every token Issue gives: 32 hexadecimal digits.
bool IsTokenForm(const std::string& token) {
  return token.size() == kTokenBytes * 2 &&
         token.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

}  // namespace

// A limit below 1 counts as 1, so the first wrong password locks.
Sessions::Sessions(int64_t lifetimeMs, int maxFailures, int64_t lockMs)
    : lifetimeMs_(lifetimeMs), maxFailures_(maxFailures < 1 ? 1 : maxFailures), lockMs_(lockMs) {}

std::string Sessions::Issue(const std::string& account, int64_t nowMs) {
  std::lock_guard lock(mutex_);
  std::string token;
  // Draws again on a clash; otherwise the new session would replace another account's.
  do {
    token = RandomHex(kTokenBytes);
  } while (sessions_.count(token) != 0);
  sessions_[token] = Session{account, nowMs, false};
  SaveLocked();
  return token;
}

// The form is checked before the lock is taken, as it needs no shared state. The account is
// written only when the result is Ok.
Sessions::Check Sessions::Use(const std::string& token, int64_t nowMs, std::string* account) {
  if (token.empty()) return Check::Missing;
  if (!IsTokenForm(token)) return Check::Malformed;
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(token);
  if (it == sessions_.end()) return Check::Unknown;
  Session& session = it->second;
  // Idle time equal to the lifetime still passes: with a lifetime of 1000 and a last use at 5000,
  // 6000 is live and 6001 expired. The mark then sticks, whatever time a later call gives.
  if (session.expired || nowMs - session.lastUseMs > lifetimeMs_) {
    session.expired = true;
    return Check::Expired;
  }
  session.lastUseMs = nowMs;
  if (account) *account = session.account;
  return Check::Ok;
}

void Sessions::End(const std::string& token) {
  std::lock_guard lock(mutex_);
  sessions_.erase(token);
  SaveLocked();
}

void Sessions::ExpireAll() {
  std::lock_guard lock(mutex_);
  for (auto& [token, session] : sessions_) session.expired = true;
  SaveLocked();
}

// One line a session: its token, whether it has expired, its account (the
// rest of the line). A line that does not read so is left out.
void Sessions::KeepIn(const std::string& file, int64_t nowMs) {
  std::lock_guard lock(mutex_);
  // A file that cannot be opened gives no lines, so a first start simply begins with no stored
  // sessions.
  file_ = file;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string token;
    int expired = 0;
    std::string account;
    if (!(fields >> token >> expired) || !IsTokenForm(token) || (expired != 0 && expired != 1)) continue;
    // Skips the one space after the flag, so the account is the exact rest of the line and may
    // itself hold spaces.
    fields.get();
    std::getline(fields, account);
    if (account.empty()) continue;
    sessions_[token] = Session{account, nowMs, expired == 1};
  }
}

// The caller must hold mutex_; locking it again here would deadlock. Without a file this does
// nothing.
void Sessions::SaveLocked() const {
  if (file_.empty()) return;
  std::string text;
  for (const auto& [token, session] : sessions_) {
    text += token + " " + (session.expired ? "1" : "0") + " " + session.account + "\n";
  }
  vexbase::ReplaceFileContents(file_, text);
}

// For example, 1500 ms left gives 2 and 1 ms gives 1, while the very moment the lock ends gives 0.
int Sessions::LockSecondsLeft(const std::string& account, int64_t nowMs) {
  std::lock_guard lock(mutex_);
  auto it = failures_.find(account);
  if (it == failures_.end() || it->second.lockedUntilMs <= nowMs) return 0;
  // Round up so a lock with a few milliseconds left still reads as locked.
  return static_cast<int>((it->second.lockedUntilMs - nowMs + 999) / 1000);
}

Sessions::Lockout Sessions::RecordFailure(const std::string& account, int64_t nowMs) {
  std::lock_guard lock(mutex_);
  Failures& failures = failures_[account];
  // A lock that has run out starts the count afresh; 0 means not locked yet, so a running count is
  // kept. With a limit of 5, the fourth failure leaves residue 1 and the fifth gives 0 and locks.
  // Another failure during the lock moves its end forward.
  if (failures.lockedUntilMs != 0 && failures.lockedUntilMs <= nowMs) failures = Failures{};
  ++failures.count;
  Lockout result;
  result.residue = failures.count >= maxFailures_ ? 0 : maxFailures_ - failures.count;
  if (result.residue == 0) {
    failures.lockedUntilMs = nowMs + lockMs_;
    result.lockSeconds = static_cast<int>(lockMs_ / 1000);
  }
  return result;
}

void Sessions::ClearFailures(const std::string& account) {
  std::lock_guard lock(mutex_);
  failures_.erase(account);
}

}  // namespace cloudsim
