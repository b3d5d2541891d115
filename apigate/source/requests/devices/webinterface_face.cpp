// Face-recognition camera settings: installation configuration, the
// eye-distance threshold, face snapshots with their measured eye distance,
// and a measurement by the camera itself through the middleware.
#include <json/json.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "apigate/device_records.h"
#include "apigate/result_ids.h"
#include "core/main_manager.h"
#include "core/result_codes.h"
#include "core/text_helpers.h"
#include "core/web_log.h"
#include "requests/answer_reader.h"
#include "requests/devices/webinterface_devices.h"
#include "requests/web_interface.h"
#include "requests/web_request.h"

namespace {

// Index of the middleware host in the manager's domain table.
constexpr int kFaceServiceMiddleware = 15;
constexpr char kSnapshotPageSize[] = "30";

// A record in which -1 marks group, eye distance and some reserved numbers as not delivered, which
// a plain 0 could not show. Clearing it with memset requires that the record stays plain data,
// without string or vector members.
SdkFaceDeviceInfo NewFaceRecord() {
  SdkFaceDeviceInfo info;
  std::memset(&info, 0, sizeof(info));
  info.nGroupId = -1;
  info.nIpd = -1;
  info.nIpdWidgetValue = -1;
  info.anReserved3[0] = info.anReserved3[1] = info.anReserved3[2] = -1;
  info.nReserved5 = -1;
  info.nReserved7 = -1;
  return info;
}

// The block must hold a complete record. The device id and start time are terminated here because
// the handlers pass them on as C strings, and a caller may have filled the fields to the last
// byte.
SdkFaceDeviceInfo CopyRequest(const void* block) {
  SdkFaceDeviceInfo info;
  std::memcpy(&info, block, sizeof(info));
  info.achDeviceId[sizeof(info.achDeviceId) - 1] = '\0';
  info.achStartTime[sizeof(info.achStartTime) - 1] = '\0';
  return info;
}

// "msg" (or another message key) and the mapped code; false for an answer
// that is no JSON object (code 2, no line).
bool ReadQuiet(const std::string& answer, SdkResult& result, Json::Value& root, const char* messageKey = "msg") {
  if (!ParseJsonObject(answer, root)) {
    result.nCode = kSdkCodeUnparsableAnswer;
    return false;
  }
  CopyJsonText(Member(root, messageKey), result.achReserved, kSdkResultMessageMaxChars + 1);
  // True is returned for a refusal as well, since it says merely that the answer was readable.
  // Callers that need success must test the code themselves.
  result.nCode = ServerCodeToSdkCode(CWebInterface::JsonToInt(root["code"]));
  return true;
}

// Tests the service's own code, whereas result.nCode holds the mapped one.
bool ServiceCodeIsZero(const Json::Value& root) { return CWebInterface::JsonToInt(root["code"]) == 0; }

// An optional addition to the eye-distance answer: whenever the request, the parsing or the search
// fails, the group id stays as it was and the caller's result is not affected.
void LookUpGroup(SdkFaceDeviceInfo& info) {
  RequestUrl url(kServiceWebsite, "/recognition/face/device/get_device_list");
  url.Standard(1).Key("store_id", info.nStoreId);
  WebCall call = WebCall::Get("[OnGetFaceIpdReq]", url.Text());
  call.logRequest = false;
  // Both log lines are off, so this second request leaves no trace of its own under the tag it
  // shares with the handler.
  call.failureLine = SendFailureLine::None;
  std::string answer;
  Json::Value root;
  if (!SendRequest(call, answer) || !ParseJsonObject(answer, root) || !ServiceCodeIsZero(root)) return;
  const Json::Value& list = Member(Member(root, "data"), "list");
  if (!list.isArray()) return;
  for (const Json::Value& device : list) {
    // Ids are compared as 64-bit numbers, and the first matching device decides the group.
    if (CWebInterface::JsonToInt64(Member(device, "device_auto_id")) == info.nDeviceAutoId) {
      info.nGroupId = TextNumber(Member(device, "group_id"));
      return;
    }
  }
}

// The measured eye distance of a snapshot, rounded up; 0 without one.
int32_t SnapshotEyeDistance(const Json::Value& extra) {
  if (!extra.isObject() || extra.empty()) return 0;
  const Json::Value& value = Member(extra, "calibration_eyedist");
  // The service's value may be text or a number; both are brought to text so that one conversion
  // serves them. "61.2" becomes 62, and text that is no number becomes 0, which the snapshot
  // handler treats as not measured.
  const std::string text = value.isString() ? value.asString() : (value.isNumeric() ? value.asString() : "");
  const double distance = std::strtod(text.c_str(), nullptr);
  // Converting infinity or NaN to an integer is undefined, and strtod accepts the words "inf" and
  // "nan", so they are sorted out first.
  if (!std::isfinite(distance)) return 0;
  return static_cast<int32_t>(std::ceil(distance));
}

}  // namespace

void OnGetFaceCheckConfigReq(CWebInterface& self, void* param1, void*) {
  static constexpr char kParser[] = "[ParseFaceCheckConfigResponse]";
  if (param1 == nullptr) return;
  const SdkFaceDeviceInfo request = CopyRequest(param1);
  RequestUrl url(kServiceStandard, "/face/check_config/get");
  url.Standard(1)
      .Key("device_auto_id", request.nDeviceAutoId)
      .Key("b_auto_id", request.nBAutoId)
      .Key("store_id", request.nStoreId)
      .Key("channel_id", request.nChannelId);
  std::string answer;
  SdkResult result{};
  SdkFaceDeviceInfo info = NewFaceRecord();
  if (!SendRequest(WebCall::Get("[OnGetFaceCheckConfigReq]", url.Text()), answer)) {
    MarkTransportFailure(result);
    // A failed transfer is reported without a second block. After any received answer the info
    // record is sent along, on a refusal still with its starting values.
    self.Notify(SDKMSG_GET_FACE_CHECK_CONFIG, &result, nullptr, sizeof(result), 0);
    return;
  }
  Json::Value root;
  if (ReadAnswer(kParser, answer, result, root)) {
    const Json::Value& data = Member(root, "data");
    info.nGroupId = TextNumber(Member(data, "group_id"));
    // The raw text is searched, so the name must be followed directly by its colon. When it is not
    // found, just the group id is taken over and the other ids stay 0.
    if (answer.find("\"parameter_json\":") != std::string::npos) {
      info.nBAutoId = TextNumber(Member(data, "b_auto_id"));
      info.nStoreId = TextNumber(Member(data, "store_id"));
      info.nDeviceAutoId = TextNumber(Member(data, "device_auto_id"));
      const Json::Value& parameters = Member(data, "parameter_json");
      CopyJsonText(Member(parameters, "config_install_site"), info.achInstallSite);
      CopyJsonText(Member(parameters, "config_lens_type"), info.achLensType);
      CopyJsonText(Member(parameters, "config_install_high"), info.achInstallHigh);
      CopyJsonText(Member(parameters, "config_install_size"), info.achInstallSize);
    }
  }
  self.Notify(SDKMSG_GET_FACE_CHECK_CONFIG, &result, &info, sizeof(result), sizeof(info));
}

void OnGetFaceIpdReq(CWebInterface& self, void* param1, void*) {
  if (param1 == nullptr) return;
  // The reply record starts as the request, so its ids and texts return to the caller and the
  // answer overwrites just the measured values.
  SdkFaceDeviceInfo info = CopyRequest(param1);
  RequestUrl url(kServiceStandard, "/face/ipd/get");
  url.Standard(1).Key("device_id", info.achDeviceId).Key("store_id", info.nStoreId).Key("channel_id", info.nChannelId);
  WebCall call = WebCall::Get("[OnGetFaceIpdReq]", url.Text());
  call.logRequest = false;
  // Stands in for the standard request line, which is off for this call, and shows the tag without
  // the URL.
  LogRequestLine("[OnGetFaceIpdReq]", "");
  std::string answer;
  SdkResult result{};
  Json::Value root;
  if (!SendRequest(call, answer)) {
    MarkTransportFailure(result);
  } else if (ReadQuiet(answer, result, root) && ServiceCodeIsZero(root)) {
    const Json::Value& data = Member(root, "data");
    info.nIpd = TextNumber(Member(data, "ipd"));
    info.nIpdWidgetValue = TextNumber(Member(data, "1000062"));
    // Asked after a good answer only, because it costs a second request to another service. It
    // runs before the notification, which therefore carries the group id.
    LookUpGroup(info);
  }
  self.Notify(SDKMSG_GET_FACE_IPD, &result, &info, sizeof(result), sizeof(info));
}

void OnSetFaceIpdReq(CWebInterface& self, void* param1, void*) {
  if (param1 == nullptr) return;
  SdkFaceDeviceInfo info = CopyRequest(param1);
  RequestUrl url(kServiceStandard, "/face/ipd/set");
  url.Standard(1).Key("device_id", info.achDeviceId).Key("ipd", info.nIpd).Key("channel_id", info.nChannelId);
  WebCall call = WebCall::Get("[OnSetFaceIpdReq]", url.Text());
  call.logRequest = false;
  LogRequestLine("[OnSetFaceIpdReq]", "");
  std::string answer;
  SdkResult result{};
  Json::Value root;
  if (!SendRequest(call, answer)) {
    MarkTransportFailure(result);
  } else {
    // The return value is not needed: the result holds a code either way, the unparsable one or
    // the service's mapped one.
    ReadQuiet(answer, result, root);
  }
  self.Notify(SDKMSG_SET_FACE_IPD, &result, &info, sizeof(result), sizeof(info));
}

void OnGetFaceSnappicListReq(CWebInterface& self, void* param1, void*) {
  if (param1 == nullptr) return;
  const SdkFaceDeviceInfo request = CopyRequest(param1);
  RequestUrl url(kServiceStandard, "/face/snappic/list");
  url.Standard(1)
      .Key("device_auto_id", request.nDeviceAutoId)
      .Key("store_id", request.nStoreId)
      .Key("channel_id", request.nChannelId)
      .Key("start_time", request.achStartTime)
      .RawKey("page_size", kSnapshotPageSize);
  std::string answer;
  SdkResult result{};
  Json::Value root;
  // Only a list with snapshots is reported: a failed transfer, an answer
  // that does not parse, a refusal and a list without eye distances are not.
  if (!SendRequest(WebCall::Get("[OnGetFaceSnappicListReq]", url.Text()), answer)) return;
  if (!ReadQuiet(answer, result, root) || !ServiceCodeIsZero(root) || result.nCode != 0) return;
  std::vector<SdkFaceDeviceInfo> snapshots;
  const Json::Value& list = Member(Member(root, "data"), "list");
  if (list.isArray()) {
    for (const Json::Value& element : list) {
      // The answer describes just the picture, so the device, store and channel of the request are
      // written into each snapshot to make the records complete on their own.
      SdkFaceDeviceInfo snap = NewFaceRecord();
      snap.nBAutoId = request.nBAutoId;
      snap.nStoreId = request.nStoreId;
      snap.nDeviceAutoId = request.nDeviceAutoId;
      snap.nChannelId = request.nChannelId;
      // Copies 64 bytes and puts the terminator at index 64, so the id field needs at least 65
      // bytes on both sides.
      std::memcpy(snap.achDeviceId, request.achDeviceId, 64);
      snap.achDeviceId[64] = '\0';
      snap.llPicId = CWebInterface::JsonToInt64(Member(element, "id"));
      CopyJsonText(Member(element, "url"), snap.achPicUrl);
      snap.nIpd = SnapshotEyeDistance(Member(element, "extra"));
      // A distance of 0 means there is no measurement, so the picture is dropped; if all are
      // dropped, nothing is reported.
      if (snap.nIpd != 0) snapshots.push_back(snap);
    }
  }
  if (snapshots.empty()) return;
  // The second block is the vector object itself and the size is that of the object, not of its
  // elements. The receiver must read it as a vector of SdkFaceDeviceInfo, and the vector ends with
  // this handler.
  self.Notify(SDKMSG_GET_FACE_SNAPPIC_LIST, &result, &snapshots, sizeof(result), sizeof(snapshots));
}

void OnGetFacePupillaryDistanceReq(CWebInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnGetFacePupillaryDistanceReq]";
  if (param1 == nullptr) return;
  SdkFaceDeviceInfo info = CopyRequest(param1);
  CMainManager* manager = CMainManager::GetInstance();
  // This address is put together by hand from the manager's domain; without a manager just the
  // path remains.
  const std::string url = (manager != nullptr ? manager->GetDomain(kFaceServiceMiddleware) : std::string()) +
                          "/middleware/device/set?v=1";
  // The members keep their order; texts are quoted as JSON, so the camera's
  // serial cannot change the command's shape.
  const std::string command = "{\"serial\":" + Json::valueToQuotedString(std::to_string(self.Sequence()).c_str()) +
                              ",\"cmd\":\"get_pupillary_distance_req\",\"data\":{\"channel\":" +
                              std::to_string(info.nChannelId - 1) + ",\"device_id\":" +
                              std::to_string(info.nDeviceAutoId) + ",\"sn\":" +
                              Json::valueToQuotedString(info.achDeviceId) +
                              ",\"max_wait_frames\":75,\"sub_channel\":0,\"from\":\"web\"}}";
  DebugPrintf("%s ", url.c_str());
  // The JSON is encoded after it is complete, so its quotes, braces and commas arrive as one form
  // value.
  WebCall call = WebCall::Post(kTag, url, "cmd=" + UrlEncode(command));
  std::string answer;
  SdkResult result{};
  Json::Value root;
  if (!SendRequest(call, answer)) {
    MarkTransportFailure(result);
  } else if (ReadQuiet(answer, result, root, "message") && result.nCode == 0) {
    info.nIpd = JsonUnsigned(Member(Member(root, "data"), "value"));
  }
  self.Notify(SDKMSG_GET_PUPILLARY_DISTANCE, &result, &info, sizeof(result), sizeof(info));
}
