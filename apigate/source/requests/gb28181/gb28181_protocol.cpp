// The stream transport protocol of a GB28181 device (device-setting types
// 40 live and 41 playback) and the loss-rate watch of a running stream.
#include <cstring>

#include "apigate/device_setting_records.h"
#include "apigate/gb28181_api.h"
#include "core/interface_classes.h"
#include "core/web_log.h"
#include "requests/gb28181/gb28181_commands.h"
#include "vexor/base/text.h"

namespace gb28181req {
namespace {

constexpr int32_t kGbProtocolUnread = -1;

int ProtocolType(const SdkDeviceSettingParam& setting) {
  return setting.emType == emSettingGBPlaybackProtocol ? 2 : 1;
}

SdkDeviceSettingParam SettingCopy(const void* block) {
  SdkDeviceSettingParam setting{};
  if (block != nullptr) std::memcpy(&setting, block, sizeof(setting));
  return setting;
}

// The loss warning of an answer into *warn; the result code of the
// answer (2 unreadable, the mapped service code otherwise).
int ParseLossRateResponse(const std::string& answer, int32_t* warn) {
  Json::Value root;
  const GbAnswer read = ReadGbAnswer("[ParseLossRateResponse]", answer, root);
  if (read.mappedCode != 0) return read.mappedCode;
  *warn = JsonUnsigned(Member(Member(root, "data"), "is_warn")) != 0 ? 1 : 0;
  return 0;
}

}  // namespace

int ReadProtocol(const SdkDeviceSettingParam& setting, int* code) {
  static constexpr char kTag[] = "[OnGetProtocolReq]";
  RequestUrl url = ServiceUrl("/gb28181/device/protocol/get");
  url.Key("sn", FieldText(setting.achDeviceSn, sizeof(setting.achDeviceSn))).Key("type", ProtocolType(setting));
  std::string answer;
  if (!SendRequest(Get(kTag, url.Text()), answer)) {
    *code = kSdkCodeTransportFailed;
    return kGbProtocolUnread;
  }
  Json::Value root;
  const GbAnswer read = ReadGbAnswer("[ParseGetProtocolResponse]", answer, root);
  if (!read.parsed) {
    *code = kSdkCodeUnparsableAnswer;
    return kGbProtocolUnread;
  }
  *code = read.serviceCode;
  if (read.serviceCode != 0) return kGbProtocolUnread;
  // An answer without a protocol value is no reading: it must not pass for
  // the first choice (0).
  const Json::Value& protocol = Member(Member(root, "data"), "protocol");
  if (!protocol.isIntegral() || !protocol.isConvertibleTo(Json::uintValue)) {
    WEB_LOG_ERROR("[ParseGetProtocolResponse] no protocol value");
    *code = kSdkCodeUnknownServiceCode;
    return kGbProtocolUnread;
  }
  return static_cast<int32_t>(JsonUnsigned(protocol));
}

void OnGetProtocolReq(CGB28181Interface& self, void* param1, void*) {
  SdkDeviceSettingParam setting = SettingCopy(param1);
  SdkResult result{};
  setting.gbProtocol.nProtocol = ReadProtocol(setting, &result.nCode);
  self.Notify(SDKMSG_GET_DEVICE_SETTING, &result, &setting, sizeof(result), sizeof(setting));
}

void OnSetProtocolReq(CGB28181Interface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnSetProtocolReq]";
  SdkDeviceSettingParam setting = SettingCopy(param1);
  FormBody body;
  body.Key("protocol", int64_t{setting.gbProtocol.nProtocol})
      .Key("type", int64_t{ProtocolType(setting)})
      .Key("sn", FieldText(setting.achDeviceSn, sizeof(setting.achDeviceSn)));
  const RequestUrl url = ServiceUrl("/gb28181/device/protocol/set");
  // The line names the request; the body is not written.
  LogRequestLine(kTag, url.Text());
  WebCall call = Post(kTag, url.Text(), body.Text());
  call.logRequest = false;
  SdkResult result{};
  std::string answer;
  if (SendOrMarkFailure(call, answer, result)) {
    Json::Value root;
    const GbAnswer read = ReadGbAnswer("[ParseSetProtocolResponse]", answer, root);
    result.nCode = read.parsed ? read.serviceCode : kSdkCodeUnparsableAnswer;
  }
  self.Notify(SDKMSG_SET_DEVICE_SETTING, &result, &setting, sizeof(result), sizeof(setting));
}

void OnLossRateReq(CGB28181Interface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnLossRateReq]";
  GB28181Session session{};
  if (param1 != nullptr) std::memcpy(&session, param1, sizeof(session));
  SdkResult result{};
  // A stream that starts loading first checks that it runs over the
  // protocol the loss rate is kept for (0); the reporter's repeated
  // queries carry its tick counter and skip the check.
  if (session.iSerialIndex == 0) {
    SdkDeviceSettingParam setting{};
    setting.emType = session.tStart == 0 ? emSettingGBLiveProtocol : emSettingGBPlaybackProtocol;
    vexbase::CopyToField(FieldText(session.achSn, sizeof(session.achSn)), setting.achDeviceSn,
                         sizeof(setting.achDeviceSn));
    int code = 0;
    const int protocol = ReadProtocol(setting, &code);
    // Another protocol, or one that could not be read: no loss rate is
    // asked and nothing is told.
    if (protocol != 0) return;
  }
  RequestUrl url = ServiceUrl("/gb28181/device/loss_rate_get");
  url.Key("store_id", session.dwStoreId);
  std::string answer;
  if (SendOrMarkFailure(Get(kTag, url.Text()), answer, result)) {
    int32_t warn = 0;
    result.nCode = ParseLossRateResponse(answer, &warn);
    result.nExtra = warn;
  }
  self.Notify(SDKMSG_GB28181_LOSS_RATE, &result, &session, sizeof(result), sizeof(session));
}

}  // namespace gb28181req
