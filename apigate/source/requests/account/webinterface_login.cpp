// The domain list, sign-in, sign-out, keep-alive and the password changes.
#include <cstring>
#include <string>

#include "apigate/account_records.h"
#include "apigate/result_ids.h"
#include "core/main_manager.h"
#include "core/service_settings.h"
#include "core/web_log.h"
#include "corekit/md5.h"
#include "requests/account/webinterface_account.h"
#include "requests/account_steps.h"
#include "requests/web_interface.h"
#include "requests/web_request.h"
#include "transport/http_transport.h"
#include "vexor/base/clock.h"
#include "vexor/base/text.h"

namespace {

// Carries out sign-in, sign-out, keep-alive and password changes against the web services. Sign-in
// runs in two stages: the domain list is fetched and filed in the manager, then the sign-in
// request goes to the authentication service, and its answer puts the token and the logged-in flag
// into the manager. The other handlers build an address, send it through GetOrReport and read the
// answer's envelope. Outcomes reach the host as SDKMSG messages with an SdkResult. The manager is
// the shared state here, so the order of filing domains, storing the token and raising the flag
// matters.
struct ServiceName {
  const char* shortName;
  int index;
};

// The numbers are the indexes under which domains are filed in the manager, so they have to stay
// in step with the service constants used to build addresses. The list skips 3, so position in the
// table cannot stand in for the index.
constexpr ServiceName kServiceNames[] = {
    {"event", 1},     {"m3u8api", 2}, {"examine", 4},   {"keliu", 5},     {"message", 6},
    {"pos", 7},       {"stats", 8},   {"website", 9},   {"op", 10},       {"cheliu", 11},
    {"report", 12},   {"auth", 13},   {"base", 14},     {"middleware", 15}, {"standard", 16},
    {"discovery", 17}, {"config", 18}, {"client_update", 19}, {"marking", 20}, {"statgin", 21},
};

// The match is exact and case-sensitive. 0 means an unknown name, so no table entry may use 0 as
// its index.
int ServiceIndexOf(const std::string& shortName) {
  for (const ServiceName& name : kServiceNames) {
    if (shortName == name.shortName) return name.index;
  }
  return 0;
}

std::string Md5Hex(const std::string& text) { return MD5(text).toString(); }

// The signature "s" depends on the form of the request: with an account it is the digest of the
// account followed by the application key, without one it is the digest of the key alone and "qt"
// is added. Changing what is hashed in one branch must not touch the other.
std::string DomainListUrl(const char* account) {
  const ServiceSettings settings = LoadServiceSettings();
  // The path added below starts with a slash, so trailing slashes go first; a base ending in two
  // loses both.
  std::string base = settings.domainService;
  while (!base.empty() && base.back() == '/') base.pop_back();
  // The time is sent in whole seconds, with the rest cut off: 1999 ms gives 1.
  const int64_t seconds = vexbase::Clock().WallTimeMs() / 1000;
  RequestUrl url = RequestUrl::FromBase(base, "/domain/get_list");
  url.RawKey("user_type", "1").RawKey("platform", "pc");
  if (account != nullptr) {
    url.Key("account", account).Key("rt", seconds).RawKey("s", Md5Hex(std::string(account) + settings.appKey));
  } else {
    url.RawKey("qt", "2").Key("rt", seconds).RawKey("s", Md5Hex(settings.appKey));
  }
  return url.Text();
}

// Bad entries are skipped one by one, so a missing name or domain does not stop the rest from
// being filed. With serviceIndex 19 just "client_update" is filed; with 0 every known name is.
// Data that is no array files nothing.
void FileDomains(const Json::Value& data, int serviceIndex) {
  CMainManager* manager = CMainManager::GetInstance();
  if (manager == nullptr || !data.isArray()) return;
  for (const Json::Value& element : data) {
    const Json::Value& shortName = Member(element, "short_name");
    if (!shortName.isString()) continue;
    const int index = ServiceIndexOf(shortName.asString());
    if (index == 0 || (serviceIndex != 0 && serviceIndex != index)) continue;
    const Json::Value& domain = Member(element, "domain");
    if (domain.isString()) manager->AddDomain(index, domain.asString());
  }
}

// Reduces the flag to 0 or 1, so a value such as 5 reaches the host as 1.
int32_t ReloginExtra(int32_t flag) { return flag != 0 ? 1 : 0; }

// The sign-in answer: token and flag into the manager on success, the
// lock-out values when the account is locked.
void ParseLoginResponse(CWebInterface& self, const std::string& answer, int32_t reloginFlag) {
  static constexpr char kTag[] = "[ParseLoginResponse]";
  static constexpr int32_t kLockedOut = 12;
  SdkResult result{};
  result.nExtra = ReloginExtra(reloginFlag);
  SdkLoginInfo info{};
  // -1 stands for "not given", which keeps it apart from a real 0. The two values are replaced
  // only in the lock-out branch below.
  info.nResidue = -1;
  info.nLockSeconds = -1;
  Json::Value root;
  int serviceCode = 0;
  if (ParseEnvelope(kTag, answer, result, root, serviceCode)) {
    const Json::Value& data = Member(root, "data");
    if (result.nCode == kSdkCodeSuccess) {
      const Json::Value& token = Member(data, "token");
      CMainManager* manager = CMainManager::GetInstance();
      if (manager != nullptr) {
        // The flag goes up only after this answer's token is in place. A token that is not a
        // string replaces the old one with an empty text.
        manager->SetToken(token.isString() ? token.asString() : std::string());
        manager->SetLoggedIn(true);
      }
      CopyJsonText(token, info.achToken);
      CopyJsonText(Member(data, "business"), info.achBusiness);
      CopyJsonText(Member(data, "domain"), info.achDomain);
      info.nWeakPswFlag = CWebInterface::JsonToInt(Member(data, "weakpswflag"));
    } else if (result.nCode == kLockedOut) {
      info.nResidue = CWebInterface::JsonToInt(Member(data, "residue"));
      info.nLockSeconds = CWebInterface::JsonToInt(Member(data, "lock_seconds"));
    }
    if (serviceCode != 0) {
      // The line ends after "strToken=" with no value, so the token stays out of this log entry.
      WEB_LOG_ERROR("%s parse error; nCode=%d, achReserved=%s, strToken=", kTag, serviceCode, result.achReserved);
    }
  }
  // Reached on every path, so the host also hears of an answer that could not be parsed, with the
  // lock-out values still at -1.
  NotifyResult(self, SDKMSG_LOGIN, result, &info, sizeof(info));
}

// The answers that report nothing but the envelope.
void ParsePlainAnswer(CWebInterface& self, const char* tag, int msgId, const std::string& answer) {
  SdkResult result{};
  Json::Value root;
  int serviceCode = 0;
  // serviceCode is looked at only after the envelope was read; the notification below goes out in
  // either case.
  if (ParseEnvelope(tag, answer, result, root, serviceCode) && serviceCode != 0) {
    WEB_LOG_ERROR("%s parse error; nCode=%d, achReserved=%s", tag, serviceCode, result.achReserved);
  }
  NotifyResult(self, msgId, result);
}

// GET with the family's timeout line; code 1 under `msgId` when it fails.
bool GetOrReport(CWebInterface& self, const char* tag, const std::string& url, int msgId, std::string& answer) {
  // On false the failure has already been reported and the caller just returns; on true the caller
  // still owes the host its message. This split keeps a request from being reported twice.
  if (SendRequest(WebCall::Get(tag, url), answer)) return true;
  NotifyTransportFailure(self, msgId);
  return false;
}

}  // namespace

// Transport results and service codes share the one return value, so a caller has to treat any
// value other than 0 as a failure and sort out the kinds itself.
int OnGetDomainReq(const char* account, int serviceIndex) {
  static constexpr char kTag[] = "[OnGetDomainReq]";
  WebCall call = WebCall::Get(kTag, DomainListUrl(account));
  call.failureLine = SendFailureLine::TimeoutWithHttpId;
  std::string answer;
  const int transport = SendRequestResult(call, answer);
  if (transport != 0) return transport;
  SdkResult result{};
  Json::Value root;
  int serviceCode = 0;
  // An answer that cannot be read counts as success without filing anything, so a sign-in goes on
  // with the domains the manager already holds.
  if (!ParseEnvelope(kTag, answer, result, root, serviceCode)) return 0;
  if (serviceCode != 0) return serviceCode;
  FileDomains(Member(root, "data"), serviceIndex);
  return 0;
}

void OnLoginReq(CWebInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnLoginReq]";
  SdkLoginParam login{};
  // The block must hold a whole SdkLoginParam, since its full size is copied. A null block leaves
  // account and password empty, and the request is still sent.
  if (param1 != nullptr) std::memcpy(&login, param1, sizeof(login));
  const std::string account(login.achUser, vexbase::FieldLength(login.achUser, sizeof(login.achUser)));
  const std::string password(login.achPwd, vexbase::FieldLength(login.achPwd, sizeof(login.achPwd)));
  std::memset(login.achPwd, 0, sizeof(login.achPwd));
  SdkResult result{};
  result.nExtra = ReloginExtra(login.nFlag);

  // The list has to come before the sign-in address is built, because that address is named by
  // service and the list may have just changed where the service lives.
  const int domains = OnGetDomainReq(account.c_str(), 0);
  if (domains != 0) {
    // Domain failures are mapped by hand: 100000 becomes 6, 100002 becomes 9, and another value
    // such as 500 becomes the unknown code. The peer check that follows overrides this choice, so
    // it has to stay second.
    result.nCode = domains == 100000 ? 6 : domains == 100002 ? 9 : kSdkCodeUnknownServiceCode;
    if (IsUntrustedPeer(domains)) result.nCode = kSdkCodeUntrustedService;
    NotifyResult(self, SDKMSG_LOGIN, result);
    return;
  }
  RequestUrl url(kServiceAuth, "/access/login");
  url.Key("account", account).Key("av", 3).RawKey("pwd", Md5Hex(password)).RawKey("platform", "pc");
  // Only an account without "@" gets user_type 1; a name in mail form is sent without the
  // parameter.
  if (account.find('@') == std::string::npos) url.Key("user_type", 1);
  WebCall call = WebCall::Get(kTag, url.Text());
  call.failureLine = SendFailureLine::TimeoutWithHttpId;
  std::string answer;
  // Failures of this second stage go through TransportFailureCode, not through the mapping used
  // for the domain list.
  if (const int transport = SendRequestResult(call, answer); transport != 0) {
    result.nCode = TransportFailureCode(transport);
    NotifyResult(self, SDKMSG_LOGIN, result);
    return;
  }
  ParseLoginResponse(self, answer, login.nFlag);
}

void OnLogoutReq(CWebInterface& self, void*, void*) {
  static constexpr char kTag[] = "[OnLogoutReq]";
  RequestUrl url(kServiceAuth, "/access/logout");
  url.Standard(1);
  std::string answer;
  if (!GetOrReport(self, kTag, url.Text(), SDKMSG_LOGOUT, answer)) return;
  ParsePlainAnswer(self, "[ParseLogoutResponse]", SDKMSG_LOGOUT, answer);
}

void OnLoginActiveReq(CWebInterface& self, void*, void*) {
  static constexpr char kTag[] = "[OnLoginActiveReq]";
  RequestUrl url(kServiceAuth, "/access/login_active");
  url.Standard(1);
  std::string answer;
  if (!GetOrReport(self, kTag, url.Text(), SDKMSG_LOGIN_ACTIVE, answer)) return;
  ParsePlainAnswer(self, "[ParseLoginActiveResponse]", SDKMSG_LOGIN_ACTIVE, answer);
}

// The first block is the old password and the second the new one. Both go into the address as MD5
// digests, so the service compares digests and not the typed text.
void OnModifyPwdReq(CWebInterface& self, void* param1, void* param2) {
  static constexpr char kTag[] = "[OnModifyPwdReq]";
  static constexpr char kParserTag[] = "[ParseModifyPwdResponse]";
  const std::string oldPassword = TextParam(param1);
  const std::string newPassword = TextParam(param2);
  RequestUrl url(kServiceBase, "/user/change_pwd");
  url.RawKey("old_pwd", Md5Hex(oldPassword)).RawKey("new_pwd", Md5Hex(newPassword)).Token();
  url.RawKey("platform", "pc").Key("av", 2);
  std::string answer;
  if (!GetOrReport(self, kTag, url.Text(), SDKMSG_MODIFY_PWD, answer)) return;

  SdkResult result{};
  Json::Value root;
  int serviceCode = 0;
  // The result carries the service's message, never the new password: the
  // host keeps the password it asked for until this answer says it took.
  if (ParseEnvelope(kParserTag, answer, result, root, serviceCode) && serviceCode != 0) {
    WEB_LOG_ERROR("%s parse error; nCode=%d", kParserTag, serviceCode);
  }
  NotifyResult(self, SDKMSG_MODIFY_PWD, result);
}

void OnDelayChangePwdReq(CWebInterface& self, void*, void*) {
  static constexpr char kTag[] = "[OnDelayChangePwdReq]";
  static constexpr char kParserTag[] = "[ParseDelayChangePwdResponse]";
  RequestUrl url(kServiceBase, "/user/delay_change_pwd", true);
  url.Token().RawKey("platform", "pc").Key("av", 1);
  std::string answer;
  // A failed transfer is reported under the message id of the password change, so the host
  // receives both under one id.
  if (!GetOrReport(self, kTag, url.Text(), SDKMSG_MODIFY_PWD, answer)) return;
  // Only a failed transfer is reported.
  SdkResult result{};
  Json::Value root;
  int serviceCode = 0;
  if (ParseEnvelope(kParserTag, answer, result, root, serviceCode, false) && serviceCode != 0) {
    WEB_LOG_ERROR("%s parse error; nCode=%d, achReserved=%s", kParserTag, serviceCode, "");
  }
}
