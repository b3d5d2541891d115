// Device checks of request group 9: whether a widget is enabled on a device
// channel, the function list of a device's model and one ability of an NVR
// channel.
#include <cstring>
#include <string>
#include <vector>

#include "apigate/widget_api.h"
#include "core/interface_classes.h"
#include "core/result_codes.h"
#include "core/web_log.h"
#include "corekit/common_func.h"
#include "requests/web_request.h"
#include "requests/widgets/device_widget_commands.h"
#include "requests/widgets/widget_answer.h"
#include "requests/widgets/widget_params.h"

namespace {

// The function codes of the model list, one slot each in this order.
constexpr int kFunctionSlotCodes[kDeviceFunctionSlots] = {4, 9, 10, 5, 6, 11, 12, 18, 20};
// A model with this function code is a device of function type 8.
constexpr char kFunctionTypeEightCode[] = "22";
constexpr int32_t kFunctionTypeEight = 8;

// Folds every outcome into two codes: success when "has_widget" is 1, and the unparsable-answer
// code for all else. The receiver therefore cannot tell a service error from a widget that is not
// enabled; the service's own code and message appear only in the log line.
int32_t ParseCheckDevicePermsisionResponse(const std::string& answer) {
  static constexpr char kTag[] = "[ParseCheckDevicePermsisionResponse]";
  Json::Value root;
  if (!ParseWidgetAnswer(kTag, answer, root)) return kSdkCodeUnparsableAnswer;
  const int32_t serviceCode = AnswerServiceCode(root);
  if (serviceCode != 0) {
    const std::string message = AnswerMessage(root);
    WEB_LOG_ERROR("%s parse error; nCode=%d, achReserved=%s", kTag, serviceCode, message.c_str());
    return kSdkCodeUnparsableAnswer;
  }
  const Json::Value& data = Member(root, "data");
  // TextNumber accepts the flag as the text "1" or the number 1. A "data" that is missing or null
  // ends here before the flag is looked up.
  if (data.isNull() || TextNumber(Member(data, "has_widget")) != 1) return kSdkCodeUnparsableAnswer;
  return kSdkCodeSuccess;
}

// Sets the slot of each listed function code; a piece is compared exactly.
void ReadFunctionList(SdkDeviceFunctionInfo& info) {
  std::vector<std::string> pieces;
  // Splits the copy already stored in the record, so the caller must have filled achDeviceFunction
  // first, and codes beyond that field's capacity are not seen.
  CommonFunc::GetInstance()->SplitString(vexbase::FieldText(info.achDeviceFunction, sizeof(info.achDeviceFunction)), pieces,
                                         ",");
  // A slot receives the code itself, not a flag. For "4,10,22", slots 0 and 2 become 4 and 10, and
  // the function type becomes 8. Slots of unlisted codes are not written, so they keep the zero
  // the caller put there.
  for (const std::string& piece : pieces) {
    for (int slot = 0; slot < kDeviceFunctionSlots; ++slot) {
      if (piece == std::to_string(kFunctionSlotCodes[slot])) info.anFunction[slot] = kFunctionSlotCodes[slot];
    }
    if (piece == kFunctionTypeEightCode) info.nDeviceFuncType = kFunctionTypeEight;
  }
}

// True for an answer whose service code is 0; otherwise false with the
// result's code set: 2 for an answer that is no JSON object, else the
// service's code as this library reports it.
bool ReadSuccessAnswer(const char* tag, const std::string& answer, SdkResult& result, Json::Value& root) {
  if (!ParseWidgetAnswer(tag, answer, root)) {
    result.nCode = kSdkCodeUnparsableAnswer;
    return false;
  }
  const int32_t serviceCode = AnswerServiceCode(root);
  if (serviceCode != 0) {
    WEB_LOG_ERROR("%s code=%d,respond error", tag, serviceCode);
    // The receiver gets the translated code, while the log line above keeps the number the service
    // sent.
    result.nCode = ServerCodeToSdkCode(serviceCode);
    return false;
  }
  return true;
}

// Leaves a zeroed record when the answer cannot be used; result.nExtra carries the channel id on
// every path, so the receiver can still match the reply to its request.
void ParseDeviceFunctionResponse(const std::string& answer, int32_t channelId, SdkResult& result,
                                 SdkDeviceFunctionInfo& info) {
  static constexpr char kTag[] = "[ParseDeviceFunctionResponse]";
  // Must come before the early return and before ReadFunctionList, which writes only the slots it
  // finds.
  std::memset(&info, 0, sizeof(info));
  result.nExtra = channelId;
  Json::Value root;
  if (!ReadSuccessAnswer(kTag, answer, result, root)) return;
  const Json::Value& data = Member(root, "data");
  info.nActiveStatus = TextNumber(Member(data, "active_status"));
  info.nDeviceAutoId = TextNumber(Member(data, "device_auto_id"));
  info.nChannelId = channelId;
  CopyJsonText(Member(data, "device_id"), info.achDeviceId);
  CopyJsonText(Member(data, "oem_device_sn"), info.achOemDeviceSn);
  const Json::Value& functionType = Member(data, "device_func_type");
  // Provisional: ReadFunctionList runs later and overwrites this with 8 when the model's list
  // holds code 22, so the two steps must stay in this order.
  if (!functionType.isNull()) info.nDeviceFuncType = TextNumber(functionType);
  const Json::Value& model = Member(data, "modelinfo");
  // A missing or empty "modelinfo" is no failure: the function slots stay zero and the result
  // still reports success.
  if (model.isObject() && !model.empty()) {
    CopyJsonText(Member(model, "device_function"), info.achDeviceFunction);
    ReadFunctionList(info);
  }
  result.nCode = kSdkCodeSuccess;
}

// Writes the answer into the request's own record, so the value returns beside the caller's
// device, channel and ability type. On a failed answer nAbilityValue keeps whatever the caller
// passed in, so it may be read only when nCode is success.
void ParseQueryDeviceFunctionResponse(const std::string& answer, SdkResult& result,
                                      SdkQueryDeviceFunctionParam& param) {
  static constexpr char kTag[] = "[ParseQueryDeviceFunctionResponse]";
  Json::Value root;
  if (!ReadSuccessAnswer(kTag, answer, result, root)) return;
  param.nAbilityValue = TextNumber(Member(Member(root, "data"), "abl_val"));
  result.nCode = kSdkCodeSuccess;
}

// The service counts NVR channels from 0.
int32_t NvrChannelIndex(int32_t channelId) { return channelId > 1 ? channelId - 1 : 0; }

}  // namespace

// Notifies once whatever happens, and hands the request's parameters back with the result.
void OnCheckDevicePermissionReq(CDeviceWidgetInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnCheckDevicePermissionReq]";
  SdkCheckDevicePermissionParam param = CopyOrZero<SdkCheckDevicePermissionParam>(param1);
  RequestUrl url(kServiceStandard, "/widget/device/check");
  url.Standard(1)
      .Key("widget_id", vexbase::FieldText(param.achWidgetID, sizeof(param.achWidgetID)))
      .Key("device_auto_id", param.nDeviceAutoId)
      .Key("channel_id", param.nChannelId);
  std::string answer;
  SdkResult result{};
  if (!SendRequest(WebCall::Get(kTag, url.Text()), answer)) {
    MarkTransportFailure(result);
  } else {
    result.nCode = ParseCheckDevicePermsisionResponse(answer);
  }
  // Set after both branches, because MarkTransportFailure zeroes the result and would wipe an
  // earlier value.
  result.nExtra = static_cast<int32_t>(param.hReplyWnd);
  self.Notify(SDKMSG_CHECK_DEVICE_PERMISSION, &result, &param, sizeof(result), sizeof(param));
}

// The two blocks differ in kind: param1 is read as NUL-terminated text, param2 points to an int32
// channel id.
void OnGetDeviceFunctionReq(CDeviceWidgetInterface& self, void* param1, void* param2) {
  static constexpr char kTag[] = "[OnGetDeviceFunctionReq]";
  const std::string deviceAutoId = param1 != nullptr ? static_cast<const char*>(param1) : "";
  const int32_t channelId = CopyOrZero<int32_t>(param2);
  // The leading-ampersand form gives "?&av=1&platform=pc&token=...&device_auto_id=...".
  RequestUrl url(kServiceBase, "/device/device_model_list", true);
  url.Key("av", 1).Key("platform", "pc").Token().Key("device_auto_id", deviceAutoId);
  // Channel 0 leaves the key out of the request, yet is still echoed in the result.
  if (channelId != 0) url.Key("channel_id", channelId);
  std::string answer;
  SdkResult result{};
  if (!SendWidgetRequest(kTag, url.Text(), answer)) {
    MarkTransportFailure(result);
    result.nExtra = channelId;
    // A transport failure carries no second record, whereas an unusable answer goes out with a
    // zeroed one. Receivers have to allow for a null record here.
    self.Notify(SDKMSG_GET_DEVICE_FUNCTION_USER, &result, nullptr, sizeof(result), 0);
    return;
  }
  SdkDeviceFunctionInfo info{};
  ParseDeviceFunctionResponse(answer, channelId, result, info);
  self.Notify(SDKMSG_GET_DEVICE_FUNCTION_USER, &result, &info, sizeof(result), sizeof(info));
}

void OnQueryDeviceFunctionReq(CDeviceWidgetInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnQueryDeviceFunctionReq]";
  SdkQueryDeviceFunctionParam param = CopyOrZero<SdkQueryDeviceFunctionParam>(param1);
  RequestUrl url(kServiceBase, "/device/common/get_nvrchannel_abl_req", true);
  // The channel is converted on the way out only: a caller's 3 is sent as 2 and 1 as 0, and 0 or a
  // negative id also gives 0. The record returned to the caller keeps the original id.
  url.Key("av", 1)
      .Key("platform", "pc")
      .Token()
      .Key("device_auto_id", param.nDeviceAutoId)
      .Key("channel", NvrChannelIndex(param.nChannelId));
  // Only the talk ability is named in the request; for other types the key is absent, and
  // "abl_val" is read from the answer all the same.
  if (param.nAbilityType == kAbilityTalk) url.Key("abl_name", "talk");
  std::string answer;
  SdkResult result{};
  if (!SendWidgetRequest(kTag, url.Text(), answer)) {
    MarkTransportFailure(result);
  } else {
    ParseQueryDeviceFunctionResponse(answer, result, param);
  }
  self.Notify(SDKMSG_QUERY_DEVICE_FUNCTION, &result, &param, sizeof(result), sizeof(param));
}
