// Sign-in and the session around it: sign-in with lock-out after repeated
// wrong passwords, sign-out, keep-alive and the two password changes.
#include "routes/routes.h"
#include "server/digest.h"
#include "server/json_util.h"
#include "server/service_codes.h"

#include <vexor/base/clock.h>

namespace cloudsim {
namespace {

// A stored digest wins over the plain password. ChangePassword sets only the digest, and
// ResetPassword in account_routes.cpp sets the password and clears the digest; both rely on this
// order.
std::string PasswordDigest(const Account& account) {
  return account.passwordDigest.empty() ? Md5Hex(account.password) : account.passwordDigest;
}

// Lower case only, because digests are compared as plain text.
bool IsDigest(const std::string& text) {
  if (text.size() != 32) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// A wrong password and a locked account share this service code. They differ in the message and in
// lock_seconds, which is above 0 only while the account is locked.
Answer Locked(int residue, int lockSeconds, const char* message) {
  Json::Value data(Json::objectValue);
  data["residue"] = residue;
  data["lock_seconds"] = lockSeconds;
  return JsonEnvelope(codes::kAccountLocked, message, data);
}

class Login {
 public:
  // Keeps a reference, so the session store must outlive the handler.
  explicit Login(Sessions& sessions) : sessions_(sessions) {}
  Answer operator()(const Request& request, RouteContext& context) const;

 private:
  Sessions& sessions_;
};

// The lock is tested before the account and the password are looked at, so even the right password
// is refused until the lock runs out. Unknown and disabled accounts are answered before
// RecordFailure; only a wrong password for an enabled account counts as a failure.
Answer Login::operator()(const Request& request, RouteContext& context) const {
  const std::string name = request.Value("account");
  const std::string pwd = request.Value("pwd");
  if (name.empty() || pwd.empty()) {
    return Answer::Envelope(codes::kMissingParameter, "account and pwd are required", "");
  }
  // Monotonic milliseconds, the clock the session store counts in.
  const auto nowMs = static_cast<int64_t>(vexbase::Clock().MonotonicMs());
  if (const int left = sessions_.LockSecondsLeft(name, nowMs); left > 0) {
    return Locked(0, left, "account is locked");
  }
  const Account* account = context.world().FindAccount(name);
  if (!account) return Answer::Envelope(codes::kWrongPassword, "account or password is wrong", "");
  if (account->status != 1) return Answer::Envelope(codes::kAccountDisabled, "account is disabled", "");
  // The client sends the password's digest in pwd, not the password itself.
  if (pwd != PasswordDigest(*account)) {
    // The failure that sets off the lock already comes back with its seconds, so that same answer
    // says the account is locked.
    const Sessions::Lockout lockout = sessions_.RecordFailure(name, nowMs);
    return Locked(lockout.residue, lockout.lockSeconds,
                  lockout.lockSeconds > 0 ? "account is locked" : "password is wrong");
  }
  sessions_.ClearFailures(name);
  Json::Value data(Json::objectValue);
  data["token"] = context.IssueToken(*account);
  data["business"] = context.world().business.name;
  data["domain"] = context.world().business.domain;
  data["weakpswflag"] = account->weakPswFlag;
  return JsonEnvelope(codes::kOk, "success", data);
}

Answer Logout(const Request&, RouteContext& context) {
  context.EndSession(context.token());
  return Answer::Envelope(codes::kOk, "success");
}

Answer KeepAlive(const Request&, RouteContext&) {
  // The token check before the handler has already renewed the session.
  return Answer::Envelope(codes::kOk, "success");
}

// Both values must look like digests before they are used, since the new one is stored as it comes
// and compared at the next sign-in.
Answer ChangePassword(const Request& request, RouteContext& context) {
  const std::string oldPwd = request.Value("old_pwd");
  const std::string newPwd = request.Value("new_pwd");
  if (!IsDigest(oldPwd) || !IsDigest(newPwd)) {
    return Answer::Envelope(codes::kMissingParameter, "old_pwd and new_pwd are required", "");
  }
  // Fetches the world's own entry, so that the change is there for later requests.
  Account* account = context.world().FindAccount(context.account()->account);
  if (oldPwd != PasswordDigest(*account)) {
    return Answer::Envelope(codes::kWrongPassword, "old password is wrong", "");
  }
  // The plain password stays as it was; PasswordDigest ignores it from now on because a digest is
  // set.
  account->passwordDigest = newPwd;
  account->isChangePwd = 0;
  // The client sends only a password that passed its strong-password rule.
  account->weakPswFlag = 0;
  return Answer::Envelope(codes::kOk, "success");
}

// Clears the same flag as a real change does, but leaves the password and weakPswFlag alone, so a
// weak password is still reported at the next sign-in.
Answer DelayChangePassword(const Request&, RouteContext& context) {
  context.world().FindAccount(context.account()->account)->isChangePwd = 0;
  return Answer::Envelope(codes::kOk, "success");
}

}  // namespace

// Only sign-in goes without a token, as the client has none yet. The other handlers act on the
// session or account that their token names.
void AddAuthRoutes(Dispatcher& dispatcher) {
  dispatcher.AddRoute(kAuthService, "GET", "/access/login", Login(dispatcher.sessions()),
                      TokenRule::None);
  dispatcher.AddRoute(kAuthService, "GET", "/access/logout", Logout, TokenRule::Required);
  dispatcher.AddRoute(kAuthService, "GET", "/access/login_active", KeepAlive,
                      TokenRule::Required);
  dispatcher.AddRoute(kBaseService, "GET", "/user/change_pwd", ChangePassword,
                      TokenRule::Required);
  dispatcher.AddRoute(kBaseService, "GET", "/user/delay_change_pwd", DelayChangePassword,
                      TokenRule::Required);
}

}  // namespace cloudsim
