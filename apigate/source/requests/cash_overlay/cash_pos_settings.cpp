// The device settings that reach the cash overlay family: the POS devices
// of a store (type 31), binding a POS device to a camera channel and
// deleting that binding (32, 33), each followed by the store's bindings,
// and the human-detection areas (38, 39). The closing result carries the
// working copy of the request as the sub-request left it.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "apigate/cash_overlay_api.h"
#include "apigate/result_ids.h"
#include "core/web_log.h"
#include "requests/cash_overlay/cash_commands.h"
#include "requests/cash_overlay/cash_setting_record.h"
#include "requests/cash_overlay/cash_steps.h"
#include "requests/web_request.h"

namespace cashpos {

using cashsetting::SettingRequest;
using cashsteps::Send;

constexpr int kTypePosDevices = 31;
constexpr int kTypeBindPos = 32;
constexpr int kTypeUnbindPos = 33;
constexpr int kTypeDetectArea = 38;
constexpr int kTypeDetectAreas = 39;
// These three are the codes the closing result reports for a failed sub-request: 300 for types 31
// to 33, 314 for reading an area, 338 for writing one or several. Success is 0.
constexpr int kPosFailed = 300;
constexpr int kAreaReadFailed = 314;
constexpr int kAreaWriteFailed = 338;

// A null body makes it a GET, which only the device list uses; the other requests pass a form and
// are posted.
WebCall PosCall(const char* tag, const std::string& url, const std::string* body) {
  WebCall call = body != nullptr ? WebCall::Post(tag, url, *body) : WebCall::Get(tag, url);
  call.bodySeparator = " [post]=";
  call.logLimit = 1000;
  call.logDecoded = true;
  call.failureLine = SendFailureLine::SendFailed;
  return call;
}

// Cuts the text to one less than the field and clears the field first, so it always ends in a
// zero.
void SetText(SdkResult& result, const std::string& text) {
  std::memset(result.achReserved, 0, sizeof(result.achReserved));
  std::memcpy(result.achReserved, text.data(), std::min(text.size(), sizeof(result.achReserved) - 1));
}

// The bindings of the working copy's store: its announcement, each binding
// and the end; the end alone when the service refused; nothing when the
// request could not be sent.
void OnGetPosCameraBindReq(CCashOverlayInterface& self, const SettingRequest& work) {
  static constexpr char kTag[] = "[OnGetPosCameraBindReq]";
  std::string url;
  self.Pos().BuildPosCameraBindUrl(&url);
  const std::string body = FormBody(true).Key("store_id", work.storeId).Text();
  std::string answer;
  if (!SendRequest(PosCall(kTag, url, &body), answer)) return;
  // Besides returning the code, the parser leaves the bindings in the request's PosOption, from
  // which they are sent below.
  const int code = self.Pos().ParsePosCameraBindResponse(answer);
  if (code != 0) {
    WEB_LOG_ERROR("%s request failed, code=%d", kTag, code);
  } else {
    SdkResult result{};
    SetText(result, std::to_string(work.storeId));
    Send(self, SDKMSG_GET_STORES_POS_BIND, result);
    for (PosBindInfo& binding : self.Pos().bindings) {
      self.Notify(SDKMSG_GET_STORES_POS_BIND2, nullptr, &binding, 0, sizeof(binding));
    }
  }
  self.Notify(SDKMSG_GET_STORES_POS_BIND_ITEM, nullptr, nullptr, 0, 0);
}

bool OnGetPosMachineReq(CCashOverlayInterface& self, SettingRequest& work) {
  static constexpr char kTag[] = "[OnGetPosMachineReq]";
  PosOption& pos = self.Pos();
  // Hands over a pointer to the working copy, which lives in the handler until the closing result
  // is sent. It must be set before the URL is built, as the builder gets no other input.
  pos.SetSetting(&work);
  std::string url;
  pos.BuildPosMachineUrl(&url);
  std::string answer;
  if (!SendRequest(PosCall(kTag, url, nullptr), answer)) return false;
  const int code = pos.ParsePosMachineResponse(answer);
  if (code != 0) {
    WEB_LOG_ERROR("%s request failed, code=%d", kTag, code);
    return false;
  }
  SdkResult result{};
  // A store without devices gets no announcement, and the end then goes out with an empty text.
  // Otherwise the same result, with the store id as text, accompanies the announcement, each
  // device and the end.
  if (!pos.devices.empty()) {
    SetText(result, std::to_string(work.storeId));
    Send(self, SDKMSG_GET_DEVICE_SETTING2, result);
  }
  for (PosMachineInfo& device : pos.devices) Send(self, SDKMSG_GET_DEVICE_SETTING4, result, &device, sizeof(device));
  Send(self, SDKMSG_GET_DEVICE_SETTING3, result);
  // Guarded on its own, so that an exception while listing the bindings does not turn the device
  // list already delivered into a failure.
  cashsteps::Guarded(kTag, "exception", [&] { OnGetPosCameraBindReq(self, work); });
  return true;
}

// Binds (32) or unbinds (33) the POS device of the working copy, then
// lists the store's bindings.
bool ChangePosBinding(CCashOverlayInterface& self, SettingRequest& work, bool bind) {
  const char* tag = bind ? "[OnGetCreatePosCameraReq]" : "[OnGetDeletePosCameraReq]";
  PosOption& pos = self.Pos();
  // The builders take the store, device and channel data from this record, so it has to be set
  // before either of them runs.
  pos.SetSetting(&work);
  std::string url, body;
  if (bind) {
    pos.BuildBindPosCameraUrl(&url, &body);
  } else {
    pos.BuildUnbindPosCameraUrl(&url, &body);
  }
  std::string answer;
  if (!SendRequest(PosCall(tag, url, &body), answer)) return false;
  const int code = PosOption::ParseResultCode(answer);
  if (code != 0) {
    WEB_LOG_ERROR("%s request failed, code=%d", tag, code);
    return false;
  }
  // Runs only after the service accepted the change, so the list shows the new state. Its own
  // failure does not alter the result, because the change has already taken place.
  cashsteps::Guarded(tag, "exception", [&] { OnGetPosCameraBindReq(self, work); });
  return true;
}

// Runs the sub-request of the type; an exception counts as its failure.
bool RunSubRequest(const char* tag, const std::function<bool()>& sub) {
  // Starts as false, so a sub-request that throws before returning leaves it so and the caller
  // sets its failure code.
  bool ok = false;
  cashsteps::Guarded(tag, "exception", [&] { ok = sub(); });
  return ok;
}

// Sends the whole record back on failure as well, including whatever the sub-request had already
// changed in it; the code alone tells whether the request succeeded.
void Close(CCashOverlayInterface& self, int msgId, const char* handler, int32_t code, SettingRequest& work) {
  if (code != 0) {
    WEB_LOG_ERROR("[CCashOverlayInterface] %s dwDeviceAutoId=%d, dwChannelId=%d, emType=%d, dwErrID=%d", handler,
                  work.deviceAutoId, work.channelId, work.type, code);
  }
  SdkResult result{};
  result.nCode = code;
  Send(self, msgId, result, &work, sizeof(work));
}

// Works on a copy, so the client's block is not changed. A block that is given must hold at least
// a full SettingRequest. Without one the record is all zeros: type 0 matches no sub-request, and
// the handler closes with code 0.
SettingRequest WorkingCopy(const void* param1) {
  SettingRequest work{};
  if (param1 != nullptr) std::memcpy(&work, param1, sizeof(work));
  return work;
}

}  // namespace cashpos

// The type chooses the sub-request. Binding and unbinding a POS device change data but arrive
// through this read command; the set command handles only 38 and 39. Any other type sends no
// request and is closed with code 0.
void OnGetDeviceSettingReq(CCashOverlayInterface& self, void* param1, void*) {
  using namespace cashpos;
  SettingRequest work = WorkingCopy(param1);
  int32_t code = 0;
  switch (work.type) {
    case kTypePosDevices:
      if (!RunSubRequest("[OnGetPosMachineReq]", [&] { return OnGetPosMachineReq(self, work); })) code = kPosFailed;
      break;
    case kTypeBindPos:
    case kTypeUnbindPos: {
      const bool bind = work.type == kTypeBindPos;
      const char* tag = bind ? "[OnGetCreatePosCameraReq]" : "[OnGetDeletePosCameraReq]";
      if (!RunSubRequest(tag, [&] { return ChangePosBinding(self, work, bind); })) code = kPosFailed;
      break;
    }
    case kTypeDetectArea:
      if (!RunSubRequest("[OnGetHumanDetectAreaReq]", [&] { return OnGetHumanDetectAreaReq(work); })) {
        code = kAreaReadFailed;
      }
      break;
    default:
      break;
  }
  Close(self, SDKMSG_GET_DEVICE_SETTING, "OnGetDeviceSettingReq", code, work);
}

void OnSetDeviceSettingReq(CCashOverlayInterface& self, void* param1, void*) {
  using namespace cashpos;
  SettingRequest work = WorkingCopy(param1);
  int32_t code = 0;
  // The two types exclude each other, so at most one sub-request runs. For 39 a single refused
  // area is enough for code 338, even if others were accepted; the returned record holds their
  // ids.
  if (work.type == kTypeDetectArea &&
      !RunSubRequest("[OnGetHumanDetectAreaReq]", [&] { return OnSetHumanDetectAreaReq(work); })) {
    code = kAreaWriteFailed;
  } else if (work.type == kTypeDetectAreas &&
             !RunSubRequest("[OnBatchSetHumanDetectAreaReq]", [&] { return OnBatchSetHumanDetectAreaReq(work); })) {
    code = kAreaWriteFailed;
  }
  Close(self, SDKMSG_SET_DEVICE_SETTING, "OnSetDeviceSettingReq", code, work);
}
