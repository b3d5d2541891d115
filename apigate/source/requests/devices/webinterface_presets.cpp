// Preset points: the list of a channel, set, delete, turn, snapshot, the
// watch point, and the account's preset names with their cache.
#include <json/json.h>

#include <vector>

#include "apigate/device_records.h"
#include "apigate/result_ids.h"
#include "apigate/sdk_records.h"
#include "core/main_manager.h"
#include "core/web_log.h"
#include "requests/answer_reader.h"
#include "requests/devices/webinterface_devices.h"
#include "requests/web_interface.h"
#include "requests/web_request.h"
#include "requests/webinterface_store_steps.h"

namespace {

// Starts the address the preset requests share. It returns the builder by value, not finished
// text, so a caller can append its own keys before calling Text().
RequestUrl ChannelUrl(const char* path, int deviceAutoId, int channelId) {
  RequestUrl url(kServiceBase, path);
  url.Standard(1).Key("device_auto_id", deviceAutoId).Key("channel_id", channelId);
  return url;
}

// Adds dot_id after the two channel keys. The requests that act on one point start here, while the
// list and the watch point query stop at ChannelUrl because they concern the whole channel.
RequestUrl DotUrl(const char* path, const SdkDevDotInfo& dot) {
  RequestUrl url = ChannelUrl(path, dot.nDeviceAutoId, dot.nChannelId);
  url.Key("dot_id", dot.nDotId);
  return url;
}

// The handler's own copy of the posted block (null for a missing block).
bool CopyDot(const void* block, SdkDevDotInfo* dot) {
  // A false return leaves *dot untouched, and each handler then ends without sending a request or
  // a message. The block must hold a constructed SdkDevDotInfo, since it is copied by assignment
  // and not byte by byte.
  if (block == nullptr) return false;
  *dot = *static_cast<const SdkDevDotInfo*>(block);
  return true;
}

// The common road of the change requests: send, then the result alone or
// with the request block.
void RunDotRequest(CWebInterface& self, const char* handlerTag, const char* parserTag, int msgId,
                   const std::string& url, SdkDevDotInfo* withBlock) {
  std::string answer;
  SdkResult result{};
  if (!SendRequest(WebCall::Get(handlerTag, url), answer)) {
    // A failed transfer is reported with the result alone, even when the caller passed withBlock.
    // A receiver of these messages therefore cannot count on the request block being there.
    MarkTransportFailure(result);
    storesteps::NotifyResult(self, msgId, result);
    return;
  }
  Json::Value root;
  // The return value is not needed: whatever code ReadAnswer leaves in result is reported. A
  // refused delete, for example, still sends the result together with the block of the point it
  // concerned.
  ReadAnswer(parserTag, answer, result, root);
  if (withBlock != nullptr) {
    self.Notify(msgId, &result, withBlock, sizeof(result), sizeof(SdkDevDotInfo));
  } else {
    storesteps::NotifyResult(self, msgId, result);
  }
}

// Builds one entry of the name list. A member that is missing or is not a JSON string, such as a
// numeric id, becomes an empty text, so one odd field does not drop the entry.
SdkDevDotNameInfo ReadName(const Json::Value& item) {
  auto text = [&](const char* key) {
    const Json::Value& v = Member(item, key);
    return v.isString() ? v.asString() : std::string();
  };
  SdkDevDotNameInfo name;
  name.id = text("id");
  name.point_name = text("point_name");
  name.b_auto_id = text("b_auto_id");
  name.ceate_time = text("ceate_time");
  name.last_update_time = text("last_update_time");
  return name;
}

}  // namespace

// Turns one answer into a series of messages: one SDKMSG_GET_DEV_DOT_LIST for each array element,
// in the order of the answer, then a single SDKMSG_GET_DEV_DOT_LIST2. Three points give three list
// messages and one closing message.
void OnGetDevDotListReq(CWebInterface& self, void* param1, void* param2) {
  const int deviceAutoId = storesteps::BlockInt(param1);
  const int channelId = storesteps::BlockInt(param2);
  std::string answer;
  SdkResult result{};
  const RequestUrl url = ChannelUrl("/point/listpoint", deviceAutoId, channelId);
  if (!SendRequest(WebCall::Get("[OnGetDevDotListReq]", url.Text()), answer)) {
    MarkTransportFailure(result);
    storesteps::NotifyResult(self, SDKMSG_GET_DEV_DOT_LIST, result);
    return;
  }
  Json::Value root;
  if (!ReadAnswer("[ParaseDevDotListRespond]", answer, result, root)) return;
  const Json::Value& data = Member(root, "data");
  // Past this check the loop runs at least once, so dot is filled from a real element by the time
  // the closing message uses it.
  if (!data.isArray() || data.empty()) return;
  // Declared outside the loop because the closing message still needs it afterwards.
  SdkDevDotInfo dot;
  for (const Json::Value& item : data) {
    // Starts each element from a fresh record, so nothing from the previous point carries over
    // into fields this answer does not set.
    dot = SdkDevDotInfo();
    dot.nDeviceAutoId = deviceAutoId;
    dot.nChannelId = channelId;
    const Json::Value& number = Member(item, "number");
    dot.nNumber = number.isInt() ? number.asInt() : 0;
    const Json::Value& name = Member(item, "name");
    dot.strName = name.isString() ? name.asString() : std::string();
    dot.nStatus = static_cast<int32_t>(JsonUnsigned(Member(item, "status")));
    self.Notify(SDKMSG_GET_DEV_DOT_LIST, &result, &dot, sizeof(result), sizeof(dot));
  }
  // Marks the end of the list. The block it carries repeats the last point already sent, so a
  // receiver must not add it as a further entry.
  self.Notify(SDKMSG_GET_DEV_DOT_LIST2, &result, &dot, sizeof(result), sizeof(dot));
}

// Passes no block to RunDotRequest, so the receiver gets the result without being told which point
// it belongs to; the turn request does the same.
void OnSnapShotUploadReq(CWebInterface& self, void* param1, void*) {
  SdkDevDotInfo dot;
  if (!CopyDot(param1, &dot)) return;
  RunDotRequest(self, "[OnSnapShotUploadReq]", "[ParseSnapShotUploadRespond]", SDKMSG_SNAP_SHOT_UPLOAD,
                DotUrl("/point/turn_print", dot).Text(), nullptr);
}

void OnSetDevDotReq(CWebInterface& self, void* param1, void*) {
  SdkDevDotInfo dot;
  if (!CopyDot(param1, &dot)) return;
  // The name is the user's text: encoded, so it stays one value.
  RequestUrl url = DotUrl("/point/set", dot);
  url.Key("dot_name", dot.achName);
  // Passing &dot returns the posted values with the result, name included, so the receiver can
  // apply the change without keeping its own copy of the request.
  RunDotRequest(self, "[OnSetDevDotReq]", "[ParseSetDevDotRespond]", SDKMSG_SET_DEV_DOT, url.Text(), &dot);
}

void OnDelDevDotReq(CWebInterface& self, void* param1, void*) {
  SdkDevDotInfo dot;
  if (!CopyDot(param1, &dot)) return;
  RunDotRequest(self, "[OnDelDevDotReq]", "[ParseDelDevDotRespond]", SDKMSG_DEL_DEV_DOT,
                DotUrl("/point/del", dot).Text(), &dot);
}

void OnTurnDevDotReq(CWebInterface& self, void* param1, void*) {
  SdkDevDotInfo dot;
  if (!CopyDot(param1, &dot)) return;
  RunDotRequest(self, "[OnTurnDevDotReq]", "[ParseTurnDevDotRespond]", SDKMSG_TURN_DEV_DOT,
                DotUrl("/point/turn", dot).Text(), nullptr);
}

// Sets the watch point through the shared steps, adding time and enable to the point's address.
// The posted block is echoed once an answer has arrived.
void OnSetDevDotWatcherReq(CWebInterface& self, void* param1, void*) {
  SdkDevDotInfo dot;
  if (!CopyDot(param1, &dot)) return;
  RequestUrl url = DotUrl("/point/setdefault", dot);
  url.Key("time", dot.nTime).Key("enable", dot.nEnable);
  RunDotRequest(self, "[OnSetDevDotWatcherReq]", "[ParseSetDevDotWatcherRespond]", SDKMSG_SET_DEV_DOT_WATCHER,
                url.Text(), &dot);
}

void OnGetDevDotWatcherReq(CWebInterface& self, void* param1, void*) {
  static constexpr char kParser[] = "[ParseGetDevDotWatcherRespond]";
  SdkDevDotInfo dot;
  if (!CopyDot(param1, &dot)) return;
  std::string answer;
  const RequestUrl url = ChannelUrl("/point/getdefault", dot.nDeviceAutoId, dot.nChannelId);
  // A failed transfer reports nothing.
  if (!SendRequest(WebCall::Get("[OnGetDevDotWatcherReq]", url.Text()), answer)) return;
  SdkResult result{};
  // Every answer is reported; one that does not parse or refuses gives
  // watch point -1, which counts as set.
  SdkDevDotWatcherInfo watcher{dot.nDeviceAutoId, dot.nChannelId, -1, 0, 0};
  Json::Value root;
  // A rejected answer skips this block, so watcher keeps the values it was built with and is still
  // reported.
  if (ReadAnswer(kParser, answer, result, root, ServiceErrorLine::Comma)) {
    const Json::Value& data = Member(root, "data");
    watcher.nDefaultDotId = TextNumber(Member(data, "default"));
    const Json::Value& time = Member(data, "time");
    // The type check keeps null, objects and fractional values away from TextNumber; for those the
    // time is 0.
    watcher.nTime = (time.isString() || time.isIntegral()) ? TextNumber(time) : 0;
  }
  // Derived from the point id and not read from the answer: a default of 0 gives 0, a default of 5
  // gives 1, and the initial -1 also gives 1.
  watcher.bEnable = watcher.nDefaultDotId != 0 ? 1 : 0;
  self.Notify(SDKMSG_GET_DEV_DOT_WATCHER, &result, &watcher, sizeof(result), sizeof(watcher));
}

void OnGetDevDotNameListReq(CWebInterface& self, void*, void*) {
  std::string answer;
  RequestUrl url(kServiceBase, "/point/namelist");
  url.Standard(1);
  // Without an answer nothing is reported and the kept list stays.
  if (!SendRequest(WebCall::Get("[OnGetDevDotNameListReq]", url.Text()), answer)) return;
  // Filled only from an accepted answer whose data is an array. In the other cases it stays empty
  // and is handed to the manager that way.
  std::vector<SdkDevDotNameInfo> names;
  SdkResult result{};
  Json::Value root;
  if (ReadAnswer("[ParseGetDevDotNameListRespond]", answer, result, root, ServiceErrorLine::Comma)) {
    const Json::Value& data = Member(root, "data");
    if (data.isArray()) {
      for (const Json::Value& item : data) names.push_back(ReadName(item));
    }
  }
  // Any answer replaces the kept list (one that does not parse or refuses
  // empties it) and is announced.
  if (CMainManager* manager = CMainManager::GetInstance()) manager->SetDevDotNameList(&names);
  // The message carries no names, so the list has to be stored in the manager before this is sent.
  storesteps::NotifyEmpty(self, SDKMSG_GET_DEV_DOT_NAME_LIST_ITEM);
}

// The answer is not read and nothing is reported; a failed transfer is
// logged.
void OnAddDevDotNameReq(CWebInterface&, void* param1, void*) {
  CMainManager* manager = CMainManager::GetInstance();
  // Checked before anything is built: the body needs the manager's token, and param1 is read as a
  // zero-terminated name.
  if (param1 == nullptr || manager == nullptr) return;
  FormBody body;
  body.Key("token", manager->GetToken()).Key("av", 1).Key("name", static_cast<const char*>(param1));
  RequestUrl url(kServiceBase, "/point/nameadd");
  std::string target = url.Text();
  target.pop_back();  // the token and the name travel in the body only
  std::string answer;
  SendRequest(WebCall::Post("[OnAddDevDotNameReq]", target, body.Text()), answer);
}
