// The algorithm parameters of a camera: the switches of its extra
// algorithm (device commands shaped by the algorithm kind), the
// customer-flow camera parameters and the customer-flow cloud filter (both
// kept by the standard service).
#include <cstdio>

#include "core/interface_classes.h"
#include "core/web_log.h"
#include "requests/device_settings/device_setting_handlers.h"
#include "requests/web_request.h"

namespace {

// Values of wAlgType that decide how the switches travel: 2 uses a "PT" object, 8 a "JJ" object,
// and 1 has no object of its own. Other values carry only the region switch.
constexpr int kAlgJZ = 1;
constexpr int kAlgPT = 2;
constexpr int kAlgJJ = 8;

// The AI switches live in the first four entries of anWidthList.
enum AiSwitch { kUploadInStore = 0, kUploadPass = 1, kUploadOutStore = 2, kShowRegion = 3 };

// Any nonzero switch counts as true.
const char* JsonBool(int32_t value) { return value != 0 ? "true" : "false"; }

// A member that is present but null counts as missing.
bool HasAlgorithmMember(const Json::Value& object, const char* key) { return !Member(object, key).isNull(); }

// Fills the switches that belong to the record's algorithm kind. Data without "show_detect_region"
// leaves the record untouched and is not an error. The return value is true on every path; a value
// of the wrong kind shows up in data.Ok(), which the caller has to test afterwards.
bool ReadAIParam(DataReader& data, SdkDeviceSettingParam& record) {
  int32_t* switches = record.value.anWidthList;
  if (data.Data().empty() || !HasAlgorithmMember(data.Data(), "show_detect_region")) return true;
  // Deferred in a lambda so that the region switch is written only after a kind's own members were
  // found. An incomplete "PT" or "JJ" object thus changes no switch at all.
  const auto show = [&] { switches[kShowRegion] = data.Bool(data.Member("show_detect_region")) ? 1 : 0; };
  switch (record.wAlgType) {
    case kAlgJZ:
      // This kind has no upload switches in the answer. Writing 0 replaces the -1 set by the
      // handler and so marks the record as read.
      switches[kUploadInStore] = 0;
      show();
      break;
    case kAlgPT: {
      const Json::Value& kind = data.Object(data.Member("PT"));
      // Both members are required. If one is missing, the first switch keeps the -1 from the
      // handler, which tells the host that no settings were read.
      if (HasAlgorithmMember(kind, "upload_in_store") && HasAlgorithmMember(kind, "upload_pass")) {
        switches[kUploadInStore] = data.Bool(Member(kind, "upload_in_store")) ? 1 : 0;
        switches[kUploadPass] = data.Bool(Member(kind, "upload_pass")) ? 1 : 0;
        show();
      }
      break;
    }
    case kAlgJJ: {
      const Json::Value& kind = data.Object(data.Member("JJ"));
      // Same rule as for "PT", with the third switch required as well.
      if (HasAlgorithmMember(kind, "upload_in_store") && HasAlgorithmMember(kind, "upload_pass") && HasAlgorithmMember(kind, "upload_out_store")) {
        switches[kUploadInStore] = data.Bool(Member(kind, "upload_in_store")) ? 1 : 0;
        switches[kUploadPass] = data.Bool(Member(kind, "upload_pass")) ? 1 : 0;
        switches[kUploadOutStore] = data.Bool(Member(kind, "upload_out_store")) ? 1 : 0;
        show();
      }
      break;
    }
    default:
      // Other kinds get the region switch alone, so the first switch still holds the handler's -1
      // afterwards.
      show();
      break;
  }
  return true;
}

// A null device leaves device_id out, for requests that name their device in the body.
std::string StandardUrl(const char* path, const SdkDeviceSettingParam* device) {
  RequestUrl url(kServiceStandard, path);
  url.Token().RawKey("platform", "pc");
  if (device != nullptr) url.Key("device_id", FieldString(device->achDeviceSn));
  return url.Text();
}

// Returns 0 on success. A failed transfer and a refused write both give the caller's `failure`
// code, so the host cannot tell them apart by the number; the log line for the timeout does.
int PostStandardWrite(const char* tag, std::string url, const std::string& body, const char* name, int failure) {
  WebCall call = WebCall::Post(tag, std::move(url), body);
  call.failureLine = SendFailureLine::TimeoutSpaced;
  std::string answer;
  if (!SendRequest(call, answer)) return failure;
  return ParseDeviceSettingResponse(name, answer) ? 0 : failure;
}

// One decimal place, so 0.349 is sent as "0.3". Old and new values that differ only beyond the
// first decimal look the same to the service.
std::string Overlap(float value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(value));
  return text;
}

// Keeps the command word, the log tags and the answer's envelope of this read in one place. The
// handler below takes them from here but calls ReadAIParam directly.
constexpr RelayRead kAIParamRead{"[OnGetDeviceAIParamReq]", "get_extra_alg_parameter_req",
                                 "[ParseGetAIParamResponse]", RelayEnvelope::ErrorOrCode, true, true, ReadAIParam};

}  // namespace

bool OnGetDeviceAIParamReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool) {
  const std::string body = BuildDeviceAlgGetCmd(CommandSerial(self), kAIParamRead.word, false, record);
  std::string answer;
  if (!PostDeviceCommand(kAIParamRead.handlerTag, body, answer, true)) return false;
  RelayAnswer relay;
  const bool usable = ReadRelayAnswer(kAIParamRead.parserTag, answer, kAIParamRead.envelope, relay, true);
  // An answer that is not a JSON object ends the read before the record is touched, which is why
  // this test comes ahead of `usable`.
  if (!relay.root.isObject()) return false;
  // Marks the switches as not read. It is set even when the device refused, and must come before
  // ReadAIParam, which overwrites it when the answer has the switches.
  record.value.anWidthList[kUploadInStore] = -1;
  if (!usable) return false;
  DataReader data(kAIParamRead.parserTag, relay.Data());
  // Ok() has to be asked second: the reading itself is what can make it false.
  return ReadAIParam(data, record) && data.Ok();
}

// Each part opens with its own comma, so the pieces join correctly whichever branch ran. Kind 2
// with switches 1, 0 and region 1 starts with ,"PT":{"upload_in_store":true,"upload_pass":false}
// and then the region members. Kinds other than 2 and 8 send the region members only.
int OnSetDevicAIParamReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record) {
  const int32_t* switches = record.value.anWidthList;
  std::string data;
  if (record.wAlgType == kAlgPT) {
    data += ",\"PT\":{\"upload_in_store\":" + std::string(JsonBool(switches[kUploadInStore])) +
            ",\"upload_pass\":" + JsonBool(switches[kUploadPass]) + "}";
  } else if (record.wAlgType == kAlgJJ) {
    data += ",\"JJ\":{\"upload_in_store\":" + std::string(JsonBool(switches[kUploadInStore])) +
            ",\"upload_pass\":" + JsonBool(switches[kUploadPass]) +
            ",\"upload_out_store\":" + JsonBool(switches[kUploadOutStore]) + "}";
  }
  // One switch of the record drives three members of the command; reading takes it back from
  // "show_detect_region" alone.
  const char* show = JsonBool(switches[kShowRegion]);
  data += std::string(",\"show_detect_region\":") + show + ",\"show_detect_target_main\":" + show +
          ",\"show_detect_target_sub\":" + show;
  const std::string body = BuildDeviceSetCmd(CommandSerial(self), "set_extra_alg_parameter_req", data, false, record);
  std::string answer;
  if (!PostDeviceCommand("[OnSetDevicAIParamReq]", body, answer, false, false)) {
    WEB_LOG_ERROR(
        "[OnSetDevicAIParamReq] emSettingAIParam Request to send timeout, please check whether the network is "
        "normal.");
    // Unlike the writes to the standard service, a failed transfer has its own code here, separate
    // from a refusal by the device.
    return kSettingCodePostTimeout;
  }
  return ParseDeviceSettingResponse("set_extra_alg_parameter_req", answer) ? 0 : kSettingCodeWriteAIParam;
}

bool OnGetDeviceKeliuIpcParamReq(CDeviceSettingInterface&, SdkDeviceSettingParam& record, bool) {
  static constexpr char kParser[] = "[ParseGetKeliuIpcParamResponse]";
  WebCall call = WebCall::Get("[OnGetDeviceKeliuIpcParamReq] ", StandardUrl("/device_param_setting/jj/setting", &record));
  std::string answer;
  if (!SendRequest(call, answer)) return false;
  ServiceAnswer service;
  // Empty data is a failure here, since there would be no parameters to show.
  if (!ReadServiceAnswer(kParser, answer, service) || !IsUsable(service) || service.data.empty()) return false;
  const Json::Value& payload = service.data;
  DataReader data(kParser, payload);
  // Only `current` is filled. OnSetDeviceKeliuIpcParamReq later compares it with `wanted`, so it
  // must hold what the service last reported.
  SdkKeliuIpcValues& current = record.keliuIpc.current;
  // Each value may arrive as a number or as text and is narrowed to 16 bits.
  current.dis = static_cast<int16_t>(data.NumberOrText(data.Member("dis")));
  current.dur = static_cast<int16_t>(data.NumberOrText(data.Member("dur")));
  current.fr = static_cast<int16_t>(data.NumberOrText(data.Member("fr")));
  current.rs = static_cast<int16_t>(data.NumberOrText(data.Member("rs")));
  current.hm = static_cast<int16_t>(data.NumberOrText(data.Member("hm")));
  current.pic_num = static_cast<int16_t>(data.NumberOrText(data.Member("pic_num")));
  current.ass = static_cast<int16_t>(data.NumberOrText(data.Member("ass")));
  // Optional: without it the previous overlap stays and the read can still succeed.
  if (HasAlgorithmMember(payload, "overlap")) current.overlap = static_cast<float>(data.Double("overlap"));
  // Checked once, after the fields were assigned, so a false return can leave `current` partly
  // updated.
  return data.Ok();
}

// Makes one write per call, chosen by what changed: pic_num first, then ass, otherwise the
// remaining parameters together. If pic_num goes from 3 to 5 and dis changes too, the body is
// old_pic_num=3&pic_num=5 and goes to save_pic; dis is not part of that call.
int OnSetDeviceKeliuIpcParamReq(CDeviceSettingInterface&, SdkDeviceSettingParam& record) {
  const SdkKeliuIpcValues& was = record.keliuIpc.current;
  const SdkKeliuIpcValues& wanted = record.keliuIpc.wanted;
  const char* path = "/device_param_setting/jj/save_algo";
  std::string body;
  // Adds the old value and the new one for a key, with "&" only between pairs because the first
  // finds the body empty.
  const auto pair = [&](const char* key, const std::string& old, const std::string& now) {
    body += std::string(body.empty() ? "" : "&") + "old_" + key + "=" + old + "&" + key + "=" + now;
  };
  if (wanted.pic_num != was.pic_num) {
    path = "/device_param_setting/jj/save_pic";
    pair("pic_num", DecimalText(was.pic_num), DecimalText(wanted.pic_num));
  } else if (wanted.ass != was.ass) {
    path = "/device_param_setting/jj/save_ass";
    pair("ass", DecimalText(was.ass), DecimalText(wanted.ass));
  } else {
    // All six go out together, changed or not, each with its old value beside it.
    pair("dis", DecimalText(was.dis), DecimalText(wanted.dis));
    pair("dur", DecimalText(was.dur), DecimalText(wanted.dur));
    pair("fr", DecimalText(was.fr), DecimalText(wanted.fr));
    pair("rs", DecimalText(was.rs), DecimalText(wanted.rs));
    pair("hm", DecimalText(was.hm), DecimalText(wanted.hm));
    pair("overlap", Overlap(was.overlap), Overlap(wanted.overlap));
  }
  return PostStandardWrite("[OnSetDeviceKeliuIpcParamReq] ", StandardUrl(path, &record), body, "SetKeliuIpcParam",
                           kSettingCodeWriteKeliuIpc);
}

bool OnGetDeviceKeliuCloudParamReq(CDeviceSettingInterface&, SdkDeviceSettingParam& record, bool) {
  static constexpr char kParser[] = "[ParseGetKeliuCloudParamResponse]";
  RequestUrl url(kServiceStandard, "/service_setting/jj_setting");
  // The URL is built here rather than with StandardUrl, because this setting is looked up by
  // device_auto_id and not by device_id.
  url.Token().RawKey("platform", "pc").Key("device_auto_id", int64_t{record.dwDeviceAutoId});
  std::string answer;
  if (!SendRequest(WebCall::Get("[OnGetDeviceKeliuCloudParamReq] ", url.Text()), answer)) return false;
  ServiceAnswer service;
  if (!ReadServiceAnswer(kParser, answer, service) || !IsUsable(service) || service.data.isNull()) return false;
  DataReader data(kParser, service.data);
  const Json::Value& list = data.List(data.Member("list"));
  if (list.isNull() || !data.Ok()) return false;
  // Only the first entry counts. An empty list is a success that leaves nValue as it was, whereas
  // a missing list has already failed above.
  if (!list.empty()) record.value.nValue = data.Int(Member(data.Object(list[0]), "filter"));
  return data.Ok();
}

// The device is named inside the body as a list of one, with both ids as texts: store 5 and device
// 12 give [{"store_id":"5","device_auto_id":"12"}]. That is why StandardUrl gets a null device.
int OnSetDeviceKeliuCloudParamReq(CDeviceSettingInterface&, SdkDeviceSettingParam& record) {
  FormBody body;
  body.Key("b_auto_id", int64_t{record.dwBAutoId})
      .Key("filter", int64_t{record.value.nValue})
      .RawKey("store_devices", "[{\"store_id\":\"" + DecimalText(record.dwStoreId) + "\",\"device_auto_id\":\"" +
                                   DecimalText(record.dwDeviceAutoId) + "\"}]");
  return PostStandardWrite("[OnSetDeviceKeliuCloudParamReq] ",
                           StandardUrl("/service_setting/jj_setting/save_human_filter", nullptr), body.Text(),
                           "SetKeliuCloudParam", kSettingCodeWriteKeliuCloud);
}
