// Sign-up and password reset with text-message codes, feedback, the user's
// configuration, widget subscription status, device authorisation, the
// service clock, bulletins and the client upgrade check.
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "cloudsim/sms_codes.h"
#include "routes/routes.h"
#include "server/digest.h"
#include "server/json_util.h"
#include "server/service_codes.h"

namespace cloudsim {

// The code is a pure function of key and account, so the same pair gives the same code each time.
// The first eight hex digits of the digest are read as a number and cut to six decimal digits: a
// digest that begins 000f4245 is 1000005, which leaves 5 and gives "000005".
std::string SmsCodeFor(std::string_view appKey, std::string_view account) {
  const std::string digest = Md5Hex("sms:" + std::string(account) + std::string(appKey));
  // Eight hex digits are at most 4294967295, which fits an unsigned long even where that has 32
  // bits.
  const unsigned long value = std::stoul(digest.substr(0, 8), nullptr, 16) % 1000000UL;
  char code[8];
  std::snprintf(code, sizeof(code), "%06lu", value);
  return code;
}

namespace {

// What the account routes remember between requests: the codes sent and
// each user's overdue switch.
struct AccountState {
  // Guards the three maps below, which the handlers bound to this state share.
  std::mutex mutex;
  std::map<std::string, std::string> registerCodes;  // mobile number -> code
  // Kept apart from the sign-up codes because SmsCodeFor gives an account the same code for both
  // purposes; the map an entry stands in tells what it was asked for.
  std::map<std::string, std::string> resetCodes;
  // A user without an entry counts as "0".
  std::map<int64_t, std::string> showOverdue;  // user id -> "0" / "1"
};
using State = std::shared_ptr<AccountState>;

// Accepts 5 to 15 ASCII digits and nothing else, so a number written with "+" or spaces is
// refused.
bool IsMobile(const std::string& text) {
  if (text.size() < 5 || text.size() > 15) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Answers malformed values as well as absent ones; the service code is the same and only the text
// differs.
Answer AccountMissing(const char* what) { return Answer::Envelope(codes::kMissingParameter, what, ""); }

// Serves both flows, which want opposite things of the account: sign-up needs it to be unknown, a
// reset needs it to exist. Nothing is transmitted here; the code is only recorded for TakeCode to
// find. Asking again after a code was used records the same code anew.
Answer SendCode(const State& state, bool reset, const Request& request, RouteContext& context) {
  const std::string account = request.Value("account");
  if (!IsMobile(account)) return AccountMissing("account must be a mobile number");
  const bool known = context.world().FindAccount(account) != nullptr;
  if (!reset && known) return Answer::Envelope(codes::kAccountExists, "account is already registered", "");
  if (reset && !known) return Answer::Envelope(codes::kUserUnknown, "account does not exist", "");
  std::lock_guard<std::mutex> lock(state->mutex);
  (reset ? state->resetCodes : state->registerCodes)[account] = SmsCodeFor(context.options().appKey, account);
  return Answer::Envelope(codes::kOk, "code sent");
}

// True when `code` is the one sent to `account`; a used code is gone.
bool TakeCode(std::map<std::string, std::string>& codesSent, const std::string& account, const std::string& code) {
  // The caller holds the state's mutex. A wrong code leaves the entry in place, so the right one
  // still works after a mistyped one.
  const auto found = codesSent.find(account);
  if (found == codesSent.end() || found->second != code) return false;
  codesSent.erase(found);
  return true;
}

// The cheap checks and the test for an existing account come before TakeCode, so a request refused
// by them does not use up the code.
Answer Register(const State& state, const Request& request, RouteContext& context) {
  const std::string account = request.Value("account");
  const std::string password = request.Value("password");
  if (!IsMobile(account) || password.empty()) return AccountMissing("account, vailno and password are required");
  World& world = context.world();
  if (world.FindAccount(account) != nullptr) {
    return Answer::Envelope(codes::kAccountExists, "account is already registered", "");
  }
  {
    // One lock spans the lookup and the erase, so two requests with the same code cannot both
    // succeed.
    std::lock_guard<std::mutex> lock(state->mutex);
    if (!TakeCode(state->registerCodes, account, request.Value("vailno"))) {
      return Answer::Envelope(codes::kWrongSmsCode, "verification code is wrong", "");
    }
  }
  Account created;
  // The new id is one above the largest in use, not the number of accounts: with ids 3 and 7 in
  // the world it becomes 8.
  for (const Account& existing : world.accounts) created.userId = std::max(created.userId, existing.userId);
  ++created.userId;
  created.account = account;
  created.password = password;
  created.userName = account;
  created.realName = account;
  created.mobile = account;
  world.accounts.push_back(created);
  return Answer::Envelope(codes::kOk, "registered");
}

Answer ResetPassword(const State& state, Sessions& sessions, const Request& request, RouteContext& context) {
  const std::string account = request.Value("account");
  const std::string password = request.Value("password");
  if (!IsMobile(account) || password.empty()) return AccountMissing("account, verify and password are required");
  // Compared before the code is taken, so a typing slip does not cost the user the code.
  if (password != request.Value("password_again")) return AccountMissing("the two passwords differ");
  Account* found = context.world().FindAccount(account);
  if (found == nullptr) return Answer::Envelope(codes::kUserUnknown, "account does not exist", "");
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    if (!TakeCode(state->resetCodes, account, request.Value("verify"))) {
      return Answer::Envelope(codes::kWrongSmsCode, "verification code is wrong", "");
    }
  }
  found->password = password;
  // Sign-in prefers a stored digest to the plain password (see PasswordDigest in auth_routes.cpp).
  // A digest left here would keep the old password valid and the new one refused.
  found->passwordDigest.clear();
  // Drops the failures counted against the old password, as Login does after a right one.
  sessions.ClearFailures(account);
  return Answer::Envelope(codes::kOk, "password changed", "1");
}

// The form is neither read nor kept; only an empty body is refused.
Answer Feedback(const Request& request, RouteContext&) {
  if (request.body.empty()) return AccountMissing("feedback form is empty");
  return Answer::Envelope(codes::kOk, "thank you");
}

// Works on the signed-in account, so its route must keep TokenRule::Required; the same holds for
// SetUserConfig.
Answer UserConfig(const State& state, const Request&, RouteContext& context) {
  std::lock_guard<std::mutex> lock(state->mutex);
  const auto found = state->showOverdue.find(context.account()->userId);
  Json::Value data(Json::objectValue);
  data["is_show_overdue"] = found != state->showOverdue.end() ? found->second : std::string("0");
  return JsonEnvelope(codes::kOk, "success", data);
}

// The value is stored as the text it came in, because UserConfig sends it back unchanged. Anything
// but "0" and "1" is therefore refused here.
Answer SetUserConfig(const State& state, const Request& request, RouteContext& context) {
  const std::string value = request.Value("is_show_overdue");
  if (value != "0" && value != "1") return AccountMissing("is_show_overdue must be 0 or 1");
  std::lock_guard<std::mutex> lock(state->mutex);
  state->showOverdue[context.account()->userId] = value;
  return Answer::Envelope(codes::kOk, "success");
}

// Every numeric widget id gets the same fixed subscription with its own id echoed; the world is
// not consulted.
Answer WidgetStatus(const Request& request, RouteContext&) {
  const std::string widget = request.Value("widget_id");
  if (widget.empty() || widget.find_first_not_of("0123456789") != std::string::npos) {
    return AccountMissing("widget_id is required");
  }
  Json::Value data(Json::objectValue);
  data["widget_id"] = widget;
  data["start_date"] = "2026-01-01 00:00:00";
  data["expire_date"] = "2027-12-31 23:59:59";
  data["reg_status"] = "1";
  return JsonEnvelope(codes::kOk, "success", data);
}

Answer ServerTime(const Request&, RouteContext& context) {
  Json::Value data(Json::objectValue);
  data["time"] = AsText(context.NowSeconds());
  return JsonEnvelope(codes::kOk, "success", data);
}

// A device and channel pair found in the world is granted to whichever user asks. Ids are compared
// as decimal text, so "007" does not match 7, and text that is no number matches nothing without a
// separate check.
Answer DeviceAuthorisation(const Request& request, RouteContext& context) {
  const std::string device = request.Value("deviceid");
  const std::string channel = request.Value("channelid");
  if (device.empty() || channel.empty()) return AccountMissing("deviceid and channelid are required");
  for (const Device& candidate : context.world().devices) {
    if (std::to_string(candidate.autoId) != device) continue;
    for (const Channel& c : candidate.channels) {
      if (std::to_string(c.channelId) == channel) return Answer::Envelope(codes::kOk, "success");
    }
  }
  return Answer::Envelope(codes::kNoDeviceAuthority, "no authority for this device channel", "");
}

Answer Bulletins(const Request&, RouteContext&) {
  Json::Value items(Json::arrayValue);
  const char* const kTexts[][3] = {
      {"Maintenance tonight", "The service is maintained from 02:00 to 03:00.", "2026-12-01 10:00:00"},
      {"New reports", "Store reports now show weekly trends.", "2026-12-10 09:30:00"},
  };
  // The ids count up from the first text, so the two bulletins are 101 and 102.
  int id = 101;
  for (const auto& text : kTexts) {
    Json::Value item(Json::objectValue);
    item["bulletin_id"] = AsText(id++);
    item["title"] = text[0];
    item["description"] = text[1];
    item["create_time"] = text[2];
    items.append(item);
  }
  Json::Value data(Json::objectValue);
  data["items"] = items;
  return JsonEnvelope(codes::kOk, "success", data);
}

// Dotted versions compared number by number; a text that is no version
// counts as older than everything.
bool IsOlder(const std::string& version, const std::string& than) {
  std::istringstream left(version);
  std::istringstream right(than);
  for (;;) {
    // -1 stands for "no number here" and sorts below 0, so a shorter version is older than a
    // longer one: "1.2" is older than "1.2.0". Numbers are compared as numbers: for "4.9" and
    // "4.10" the first round ties at 4 and the second finds 9 below 10.
    long a = -1;
    long b = -1;
    char dot = 0;
    if (!(left >> a)) a = -1;
    if (!(right >> b)) b = -1;
    // Both texts ran out without a difference: the versions are equal, which is not older.
    if (a < 0 && b < 0) return false;
    if (a != b) return a < b;
    // Skips one separator on each side, whatever character it is. At the end of a text this read
    // fails and the stream stays failed, so the next number read from it is -1 and the loop comes
    // to an end.
    left >> dot;
    right >> dot;
  }
}

// A client that is up to date also gets a success, with an empty data object; the presence of the
// members is what announces an upgrade.
Answer UpgradeCheck(const Request& request, RouteContext& context) {
  const std::string version = request.Value("version");
  if (version.empty() || request.Value("package_name").empty()) return AccountMissing("version and package_name are required");
  Json::Value data(Json::objectValue);
  const std::string& latest = context.world().updateVersion;
  if (IsOlder(version, latest)) {
    data["version"] = latest;
    data["build"] = "4920";
    data["create_time"] = "2026-12-12 12:00:00";
    data["strategy"] = 1;
    data["info"] = "Faster store lists.";
    data["link"] = context.BaseUrl(kClientUpdateService) + kUpdateRepositoryPath + latest;
  }
  return JsonEnvelope(codes::kOk, "success", data);
}

}  // namespace

// The handlers that need the state each hold a copy of the shared pointer, so it lives as long as
// the last of them.
void AddAccountRoutes(Dispatcher& dispatcher) {
  const State state = std::make_shared<AccountState>();
  // Captured by reference in the reset route, so the session store must outlive the handlers.
  Sessions& sessions = dispatcher.sessions();
  // Fits a function that takes the state first to the two-argument handler form. SendCode and
  // ResetPassword take a further argument and so have lambdas of their own below.
  const auto bind = [state](Answer (*route)(const State&, const Request&, RouteContext&)) {
    return [state, route](const Request& request, RouteContext& context) { return route(state, request, context); };
  };
  dispatcher.AddRoute(
      kWebsiteService, "POST", "/sms/getvailno",
      [state](const Request& request, RouteContext& context) { return SendCode(state, false, request, context); },
      TokenRule::None);
  dispatcher.AddRoute(kWebsiteService, "POST", "/user/register", bind(Register), TokenRule::None);
  dispatcher.AddRoute(
      kWebsiteService, "POST", "/retrieve/get_verify_code",
      [state](const Request& request, RouteContext& context) { return SendCode(state, true, request, context); },
      TokenRule::None);
  dispatcher.AddRoute(
      kWebsiteService, "POST", "/retrieve/modify_ps",
      [state, &sessions](const Request& request, RouteContext& context) {
        return ResetPassword(state, sessions, request, context);
      },
      TokenRule::None);
  dispatcher.AddRoute(kWebsiteService, "POST", "/form/add", Feedback, TokenRule::None);
  dispatcher.AddRoute(kExamineService, "GET", "/user/config", bind(UserConfig), TokenRule::Required);
  dispatcher.AddRoute(kExamineService, "GET", "/user/set/config", bind(SetUserConfig), TokenRule::Required);
  dispatcher.AddRoute(kStandardService, "GET", "/widget/controluserstatus/get", WidgetStatus, TokenRule::Required);
  dispatcher.AddRoute(kStandardService, "GET", "/common/log/bulletin/popup", Bulletins, TokenRule::Required);
  dispatcher.AddRoute(kStatsService, "GET", "/act/get_server_time", ServerTime, TokenRule::Required);
  dispatcher.AddRoute(kBaseService, "GET", "/device/device_user_auth", DeviceAuthorisation, TokenRule::Required);
  dispatcher.AddRoute(kClientUpdateService, "GET", "/app/upgrade", UpgradeCheck, TokenRule::None);
}

}  // namespace cloudsim
