// The user's configuration, widget subscription status, device
// authorisation, the service's clock, bulletins and the upgrade check.
#include <vexor/base/program_version.h>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "apigate/account_records.h"
#include "apigate/result_ids.h"
#include "apigate/sdk_records.h"
#include "apigate/url_paths.h"
#include "core/main_manager.h"
#include "core/web_log.h"
#include "requests/account/webinterface_account.h"
#include "requests/account_steps.h"
#include "requests/web_interface.h"
#include "requests/web_request.h"

namespace {

// Handlers for settings, widget status, server time, bulletins and upgrades build an address, send
// it and turn the answer's envelope into a message for the host. They differ in what they report:
// some always send a result, while the configuration read and the bulletin list stay silent when
// they fail. Server time and device authorisation share RunGuarded and ParseGuardedAnswer, where
// exceptions from reading JSON are caught and logged. Bulletins are kept in the manager, which
// also holds the service domains that BuildUpgradeUrl looks up.
constexpr char kPackageName[] = "com.vexor.corvane";
constexpr size_t kShortLogLine = 500;

// The widgets of the combined status request, with the keys the host knows
// them by.
struct WidgetKey {
  int32_t widgetId;
  int32_t key;
};
// The order counts: the combined request tries the widgets from left to right and stops at the
// first one it can read.
constexpr WidgetKey kStatusWidgets[] = {{1000131, 2}, {1000132, 3}, {1000133, 4}, {1000079, 5}};

// The block must hold a whole record, as its full size is copied. A null block gives a record with
// its initial values.
SdkControlUserStatusInfo StatusParam(const void* block) {
  SdkControlUserStatusInfo param{};
  if (block != nullptr) std::memcpy(&param, block, sizeof(param));
  return param;
}

std::string StatusUrl(int32_t widgetId) {
  RequestUrl url(kServiceStandard, "/widget/controluserstatus/get");
  url.Standard(1).Key("widget_id", widgetId);
  return url.Text();
}

// Fills `out` from a status answer; true only when the service said 0.
bool ReadControlUserStatus(const std::string& answer, const SdkControlUserStatusInfo& request, SdkResult& result,
                           SdkControlUserStatusInfo& out) {
  static constexpr char kTag[] = "[ParseControlUserStatusJsonStr]";
  // Whatever the caller had in out is dropped first, so a failed reading leaves the two echo
  // values and nothing from an earlier answer.
  out = SdkControlUserStatusInfo{};
  out.nEchoValue1 = request.nEchoValue1;
  out.nEchoValue2 = request.nEchoValue2;
  Json::Value root;
  int serviceCode = 0;
  if (!ParseEnvelope(kTag, answer, result, root, serviceCode)) return false;
  if (serviceCode != 0) {
    WEB_LOG_ERROR("%s parse error, code=%d achReserved=%s", kTag, serviceCode, result.achReserved);
    return false;
  }
  const Json::Value& data = Member(root, "data");
  // The widget id comes from the answer and not from the request, so it stays at its initial value
  // when the reading fails before this point.
  out.nWidgetId = TextNumber(Member(data, "widget_id"));
  CopyJsonText(Member(data, "start_date"), out.achStartDate);
  CopyJsonText(Member(data, "expire_date"), out.achExpireDate);
  out.nRegStatus = TextNumber(Member(data, "reg_status"));
  return true;
}

// A missing or null message gives an empty text. In JsonCpp asString throws for an array or
// object, so callers need a guard such as RunGuarded around them.
std::string MessageText(const Json::Value& root) {
  const Json::Value& message = root["msg"];
  return message.isNull() ? std::string() : message.asString();
}

// The service clock and the device authorisation: the strict reading whose
// reader failures reach the handler's guard.
template <typename ReadData>
void ParseGuardedAnswer(CWebInterface& self, const char* tag, int msgId, const std::string& answer, ReadData read) {
  SdkResult result{};
  Json::Value root;
  int serviceCode = 0;
  // The reader runs only when the service said 0, and it may change the result before that is
  // sent. An exception from the message or the reader skips the notification at the end and goes
  // up to RunGuarded.
  if (ParseEnvelopeStrict(tag, answer, result, root, serviceCode)) {
    const std::string message = MessageText(root);
    if (serviceCode != 0) {
      WEB_LOG_ERROR("%srespond error; code=%d, msg=%s", tag, serviceCode, message.c_str());
    } else {
      read(root, result);
    }
  }
  NotifyResult(self, msgId, result);
}

// The guard covers both the transfer and the parsing. An exception ends the request with a log
// line, while a failed transfer is reported to the host and parse is not called.
template <typename Parse>
void RunGuarded(CWebInterface& self, const char* tag, int msgId, const std::string& url, Parse parse) {
  try {
    WebCall call = WebCall::Get(tag, url);
    call.failureLine = SendFailureLine::SendFailed;
    std::string answer;
    if (!SendRequest(call, answer)) {
      NotifyTransportFailure(self, msgId);
      return;
    }
    parse(answer);
  } catch (const std::exception& error) {
    WEB_LOG_ERROR("%s exception code=%s", tag, error.what());
  }
}

void ParseUpdatePopupListResponse(const std::string& answer, CWebInterface& self) {
  static constexpr char kTag[] = "[ParseUpdatePopupListResponse]";
  SdkResult result{};
  Json::Value root;
  int serviceCode = 0;
  // An answer that does not parse (logged) or a refusal leaves the kept
  // list as it was and is not reported.
  if (!ParseEnvelope(kTag, answer, result, root, serviceCode) || result.nCode != kSdkCodeSuccess) return;
  std::vector<SdkUpdatePopupInfo> popups;
  const Json::Value& items = Member(Member(root, "data"), "items");
  // A successful answer without an items array leaves popups empty, and that empty list then
  // replaces the kept one. Only a refusal or an unreadable answer keeps the old list.
  if (items.isArray()) {
    for (const Json::Value& item : items) {
      SdkUpdatePopupInfo popup{};
      popup.nBulletinId = static_cast<int32_t>(CWebInterface::JsonToInt64(Member(item, "bulletin_id")));
      CopyJsonText(Member(item, "title"), popup.achTitle);
      CopyJsonText(Member(item, "description"), popup.achDescription);
      CopyJsonText(Member(item, "create_time"), popup.achCreateTime);
      popups.push_back(popup);
    }
  }
  CMainManager* manager = CMainManager::GetInstance();
  // The message below carries no data, so the list must already be in the manager when the host
  // reacts to it.
  if (manager != nullptr) manager->SetUpdatePopupList(&popups);
  self.Notify(SDKMSG_GET_UPDATE_POPUP_INFO_ITEM, nullptr, nullptr, 0, 0);
}

void ParseCheckUpgradeResponse(CWebInterface& self, int32_t isAuto, const std::string& answer) {
  static constexpr char kTag[] = "[ParseCheckUpgradeResponse]";
  SdkResult result{};
  UpgradeInfo info{};
  // Set before anything is parsed, so the host gets its flag back with a failed answer too.
  info.bAuto = isAuto;
  Json::Value root;
  int serviceCode = 0;
  if (ParseEnvelope(kTag, answer, result, root, serviceCode)) {
    // The upgrade fields are filled only on success; otherwise the record goes out with them at
    // their initial values.
    if (result.nCode == kSdkCodeSuccess) {
      const Json::Value& data = Member(root, "data");
      CopyJsonText(Member(data, "link"), info.achLink);
      CopyJsonText(Member(data, "build"), info.achBuild);
      CopyJsonText(Member(data, "version"), info.achVersion);
      CopyJsonText(Member(data, "create_time"), info.achCreateTime);
      info.nStrategy = CWebInterface::JsonToInt(Member(data, "strategy"));
      CopyJsonText(Member(data, "info"), info.achDesInfo);
    }
    if (serviceCode != 0) {
      WEB_LOG_ERROR("%s parse error, nCode=%d, achReserved=%s &bAuto=%d &achVersion=%s &achDesInfo=%s &nStrategy=%d",
                    kTag, serviceCode, result.achReserved, info.bAuto, info.achVersion, info.achDesInfo,
                    info.nStrategy);
    }
  }
  NotifyResult(self, SDKMSG_CHECK_UPGRADE, result, &info, sizeof(info));
}

}  // namespace

void OnGetUserConfigReq(CWebInterface& self, void*, void*) {
  static constexpr char kTag[] = "[OnGetUserConfigReq]";
  RequestUrl url(kServiceExamine, "/user/config");
  url.Standard(3);
  SdkUserConfigInfo config{};
  config.nReserved3 = -1;
  // Both -1 values are set before the request. This one is replaced by the service's value before
  // the report, while nReserved3 goes out as -1.
  config.nIsShowOverdue = -1;
  std::string answer;
  SdkResult result{};
  Json::Value root;
  int serviceCode = 0;
  // Only a configuration that was read is reported: a failure leaves the
  // host with the switch it holds, and nobody waits for the answer.
  if (!SendOrMarkFailure(WebCall::Get(kTag, url.Text()), answer, result) ||
      !ParseEnvelope(nullptr, answer, result, root, serviceCode) || result.nCode != kSdkCodeSuccess) {
    return;
  }
  // The value may only be read here, after the send, the envelope and the result code have all
  // passed.
  config.nIsShowOverdue = TextNumber(Member(Member(root, "data"), "is_show_overdue"));
  NotifyResult(self, SDKMSG_GET_USER_CONFIG, result, &config, sizeof(config));
}

void OnSetUserConfigReq(CWebInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnSetUserConfigReq]";
  // Kept as a local variable because its address is handed to the notification, which sends the
  // requested value back on failure as well as on success.
  int32_t value = IntParam(param1);
  RequestUrl url(kServiceExamine, "/user/set/config");
  url.Standard(3).Key("is_show_overdue", value);
  SdkResult result{};
  std::string answer;
  if (!SendRequest(WebCall::Get(kTag, url.Text()), answer)) {
    MarkTransportFailure(result);
  } else {
    Json::Value root;
    int serviceCode = 0;
    if (ParseEnvelope(nullptr, answer, result, root, serviceCode)) {
      // The individual service code is dropped on purpose of this mapping: 0 is success, and any
      // other code, such as 1001, becomes the unknown code.
      result.nCode = serviceCode == 0 ? kSdkCodeSuccess : kSdkCodeUnknownServiceCode;
    }
  }
  NotifyResult(self, SDKMSG_SET_USER_CONFIG, result, &value, sizeof(value));
}

void OnGetControlUserStatus(CWebInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnGetControlUserStatus]";
  const SdkControlUserStatusInfo request = StatusParam(param1);
  WebCall call = WebCall::Get(kTag, StatusUrl(request.nWidgetId));
  call.failureLine = SendFailureLine::TimeoutSpaced;
  SdkResult result{};
  SdkControlUserStatusInfo status{};
  // The echo values are set before sending, so a failed transfer returns them as well. They let
  // the host match the answer to its request.
  status.nEchoValue1 = request.nEchoValue1;
  status.nEchoValue2 = request.nEchoValue2;
  std::string answer;
  if (!SendRequest(call, answer)) {
    MarkTransportFailure(result);
  } else {
    // The return value is not needed: result already holds the outcome and status holds what could
    // be read, and both are reported either way.
    ReadControlUserStatus(answer, request, result, status);
  }
  NotifyResult(self, SDKMSG_GET_CONTROL_USER_STATUS, result, &status, sizeof(status));
}

void OnGetControlUserStatus2(CWebInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnGetControlUserStatus2]";
  SdkControlUserStatusInfo request = StatusParam(param1);
  // An item message without data opens the sequence. At most one item with a key and a status
  // follows, and then the closing result.
  self.Notify(SDKMSG_GET_CONTROL_USER_STATUS2_ITEM, nullptr, nullptr, 0, 0);
  // The first widget whose status is read ends the walk. A widget whose
  // status could not be read gives no item; when none could be read, the
  // closing result carries the first failure, so a walk that read nothing
  // never closes as a success.
  SdkResult result{};
  for (const WidgetKey& widget : kStatusWidgets) {
    WebCall call = WebCall::Get(kTag, StatusUrl(widget.widgetId));
    call.failureLine = SendFailureLine::TimeoutSpaced;
    std::string answer;
    // Result and status are fresh for each widget, so a failure of one does not mark the next.
    SdkResult itemResult{};
    SdkControlUserStatusInfo status{};
    if (!SendOrMarkFailure(call, answer, itemResult) || !ReadControlUserStatus(answer, request, itemResult, status)) {
      // Only the first failure is kept, because after it result no longer holds the success code.
      if (result.nCode == kSdkCodeSuccess) result = itemResult;
      continue;
    }
    // The host gets the small key and not the widget id. If 1000131 fails and 1000132 is read, the
    // item carries key 3 and the last two widgets are not asked.
    int32_t key = widget.key;
    self.Notify(SDKMSG_GET_CONTROL_USER_STATUS2_ITEM, &key, &status, sizeof(key), sizeof(status));
    // Clears a failure kept from an earlier widget, since one status that was read makes the whole
    // walk a success.
    result = SdkResult{};
    break;
  }
  // The closing message uses the id of the single status request and returns the request record,
  // not the status that was found.
  NotifyResult(self, SDKMSG_GET_CONTROL_USER_STATUS, result, &request, sizeof(request));
}

void OnGetServerTimerReq(CWebInterface& self, void*, void*) {
  static constexpr char kTag[] = "[OnGetServerTimerReq]";
  RequestUrl url(kServiceStats, vexpaths::kServerTime, true);
  url.Key("av", 1).RawKey("platform", "pc").Token();
  RunGuarded(self, kTag, SDKMSG_GET_SERVER_TIMER_REQUEST, url.Text(), [&](const std::string& answer) {
    ParseGuardedAnswer(self, "[ParseGetServerTimerResponse]", SDKMSG_GET_SERVER_TIMER_REQUEST, answer,
                       [](const Json::Value& root, SdkResult& result) {
                         const Json::Value& time = Member(Member(root, "data"), "time");
                         // The time has no payload of its own: it reaches the host as a number in
                         // nExtra.
                         result.nExtra = TextNumber(time);
                       });
  });
}

// The first block is the device and the second the channel. The reader is empty because the host
// is told only the result, and nothing is taken from the answer's data.
void OnGetUserDeviceAuthReq(CWebInterface& self, void* param1, void* param2) {
  static constexpr char kTag[] = "[OnGetUserDeviceAuthReq]";
  RequestUrl url(kServiceBase, vexpaths::kDeviceUserAuth);
  url.Standard(1).Key("deviceid", IntParam(param1)).Key("channelid", IntParam(param2));
  RunGuarded(self, kTag, SDKMSG_GET_USER_DEVICE_AUTH_REQUEST, url.Text(), [&](const std::string& answer) {
    ParseGuardedAnswer(self, "[ParaseGetUserDeviceAuthResponse]", SDKMSG_GET_USER_DEVICE_AUTH_REQUEST, answer,
                       [](const Json::Value&, SdkResult&) {});
  });
}

void OnRequestUpdatePopupList(CWebInterface& self, void*, void*) {
  static constexpr char kTag[] = "[OnRequestUpdatePopupList]";
  RequestUrl url(kServiceStandard, "/common/log/bulletin/popup");
  url.Standard(1);
  WebCall call = WebCall::Get(kTag, url.Text());
  call.logLimit = kShortLogLine;
  std::string answer;
  // A failed transfer reports nothing.
  if (!SendRequest(call, answer)) return;
  ParseUpdatePopupListResponse(answer, self);
}

// The out pointer is written without a check, so it must not be null. Without a manager the
// address is built on an empty base.
void BuildUpgradeUrl(std::string* out) {
  CMainManager* manager = CMainManager::GetInstance();
  std::string base = manager != nullptr ? manager->GetDomain(kServiceClientUpdate) : std::string();
  // The list is fetched at most once per call, without an account, and limited to this one
  // service. A return of 0 does not promise that a domain was filed, so base can still be empty
  // after the second lookup.
  if (base.empty() && manager != nullptr && OnGetDomainReq(nullptr, kServiceClientUpdate) == 0) {
    base = manager->GetDomain(kServiceClientUpdate);
  }
  RequestUrl url = RequestUrl::FromBase(base, "/app/upgrade", true);
  url.Key("av", 1)
      .RawKey("version", vexbase::ProgramVersion())
      .RawKey("platform", "pc")
      .RawKey("package_name", kPackageName);
  *out = url.Text();
}

void OnCheckUpgradeReq(CWebInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnCheckUpgradeReq]";
  const int32_t isAuto = IntParam(param1);
  std::string url;
  BuildUpgradeUrl(&url);
  WebCall call = WebCall::Get(kTag, url);
  call.failureLine = SendFailureLine::TimeoutSpaced;
  std::string answer;
  if (!SendRequest(call, answer)) {
    SdkResult result{};
    MarkTransportFailure(result);
    // A failed transfer still sends an upgrade record, so the host can tell from bAuto which kind
    // of check it was that failed.
    UpgradeInfo info{};
    info.bAuto = isAuto;
    NotifyResult(self, SDKMSG_CHECK_UPGRADE, result, &info, sizeof(info));
    return;
  }
  ParseCheckUpgradeResponse(self, isAuto, answer);
}
