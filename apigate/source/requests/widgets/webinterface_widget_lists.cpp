// Widget lists of request group 9: the channels of a widget (with a refresh
// of the human-alarm telephone map), the telephone map alone, the stores of
// a widget, a widget's scene settings and the business account. The lists
// go to the manager's caches; the results carry the service's code as it
// arrived (2 for an answer that is no JSON object, 3 for the business
// account), with an empty message.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "apigate/sdk_records.h"
#include "apigate/widget_api.h"
#include "core/interface_classes.h"
#include "core/main_manager.h"
#include "core/web_log.h"
#include "requests/web_request.h"
#include "requests/widgets/device_widget_commands.h"
#include "requests/widgets/widget_answer.h"
#include "requests/widgets/widget_params.h"

namespace {

constexpr char kChannelListPath[] = "/device/get_widget_control_device";
// The widget of the human-alarm telephone channels.
constexpr char kTelephoneWidgetId[] = "1000128";
// The human-alarm widget, listed when the caller names none.
constexpr char kHumanAlarmWidgetId[] = "1000063";
// Joins the three ids of a telephone channel into one map key: device 12, channel 3 and property 7
// give "12&&3&&7". Code that looks up the map has to build its keys the same way.
constexpr char kTelephoneKeyJoint[] = "&&";
constexpr int32_t kTelephoneChannelOn = 1;
constexpr int32_t kBusinessAccountUnparsable = 3;
// A business account answer's "data" with fewer members says nothing.
constexpr Json::ArrayIndex kBusinessAccountMinMembers = 2;

// The array test comes first because size() also counts the members of an object, which must not
// pass as a list.
bool HasElements(const Json::Value& data) { return data.isArray() && data.size() >= 1; }

// A key text of the telephone map, cut to 63 bytes as the service sent it.
std::string KeyPart(const Json::Value& value) {
  // Numbers become decimal text, so 12 and "12" give the same key part; a missing id gives an
  // empty part and the joints stay in place.
  char field[64] = {};
  CopyJsonText(value, field);
  return field;
}

// Builds the address for the telephone map and for the widget's channels alike. Store 5 adds
// "store_ids=5" ahead of the widget id; zero or a negative store leaves that key out.
RequestUrl WidgetChannelListUrl(int32_t storeId, const std::string& widgetId) {
  RequestUrl url(kServiceBase, kChannelListPath, true);
  url.Key("av", 1).Key("platform", "pc").Token();
  if (storeId > 0) url.Key("store_ids", storeId);
  url.Key("widget_id", widgetId);
  return url;
}

// Collects the switched-on telephone channels and passes the map to the manager on every path, so
// an error code, an unreadable answer or an empty list hands over an empty map. Callers that want
// the old map kept must not call this without an answer, as happens when the transfer fails.
int32_t ParseHumTelChannelListResponse(const std::string& answer) {
  static constexpr char kTag[] = "[ParseGetWidgetChannelListResponse]";
  std::map<std::string, int32_t> channels;
  Json::Value root;
  // Preset so that an unreadable answer falls through to the shared ending instead of returning
  // before the manager is given the map.
  int32_t code = kSdkCodeUnparsableAnswer;
  if (ParseWidgetAnswer(kTag, answer, root)) {
    code = AnswerServiceCode(root);
    const Json::Value& data = Member(root, "data");
    if (code == 0 && !HasElements(data)) {
      WEB_LOG_INFO("%s count = 0", kTag);
    } else if (code == 0) {
      for (const Json::Value& element : data) {
        // Channels with another status are left out rather than stored with a different value, so
        // presence in the map is what marks a channel as on.
        if (element.isNull() || TextNumber(Member(element, "status")) != kTelephoneChannelOn) continue;
        const std::string key = KeyPart(Member(element, "device_auto_id")) + kTelephoneKeyJoint +
                                KeyPart(Member(element, "channel_id")) + kTelephoneKeyJoint +
                                KeyPart(Member(element, "property_id"));
        // Two elements with the same three ids share one entry.
        channels[key] = kTelephoneChannelOn;
      }
    }
  }
  CMainManager* manager = CMainManager::GetInstance();
  if (manager != nullptr) manager->SetHumanAlarmTelList(&channels);
  return code;
}

// Members not read here keep the zero value from the initialization.
SdkChannelInfo ReadWidgetChannel(const Json::Value& element) {
  SdkChannelInfo channel{};
  channel.nStoreId = TextNumber(Member(element, "store_id"));
  channel.nDeviceAutoId = TextNumber(Member(element, "device_auto_id"));
  channel.nChannelId = TextNumber(Member(element, "channel_id"));
  channel.nChannelStatus = TextNumber(Member(element, "status"));
  CopyJsonText(Member(element, "alias"), channel.achAlias);
  return channel;
}

// Reads the elements of a list answer's "data" into `records`; the service's
// code, or 2 for an answer that is no JSON object.
template <typename Record>
int32_t ReadWidgetList(const char* tag, const std::string& answer, Record (*read)(const Json::Value&),
                       std::vector<Record>& records) {
  Json::Value root;
  if (!ParseWidgetAnswer(tag, answer, root)) return kSdkCodeUnparsableAnswer;
  const int32_t code = AnswerServiceCode(root);
  if (code == 0) {
    const Json::Value& data = Member(root, "data");
    // An empty or missing list is not an error: code 0 is returned and `records` stays as the
    // caller passed it.
    if (!HasElements(data)) {
      WEB_LOG_INFO("%s count = 0", tag);
      return code;
    }
    for (const Json::Value& element : data) {
      // Null elements are skipped, so `records` can end up shorter than the array.
      if (!element.isNull()) records.push_back(read(element));
    }
  } else {
    const std::string message = AnswerMessage(root);
    WEB_LOG_ERROR("%s parse error, nCode=%d, achReserved=%s, listsize=%d", tag, code, message.c_str(),
                  static_cast<int>(records.size()));
  }
  return code;
}

int32_t ParseGetWidgetChannelListResponse(const std::string& answer) {
  std::vector<SdkChannelInfo> channels;
  const int32_t code = ReadWidgetList("[ParseGetWidgetChannelListResponse]", answer, ReadWidgetChannel, channels);
  // Covers both a failed answer and an empty list: the manager's channel list is not touched. This
  // differs from the telephone map, which is handed over even when empty.
  if (channels.empty()) return code;
  CMainManager* manager = CMainManager::GetInstance();
  if (manager != nullptr) manager->AppendChannelList(&channels);
  return code;
}

SdkStoreInfo ReadWidgetStore(const Json::Value& element) {
  SdkStoreInfo store{};
  store.nStoreId = TextNumber(Member(element, "group_id"));
  CopyJsonText(Member(element, "group_name"), store.achStoreName);
  // Reduces the flag to 0 or 1, so a 2 from the service is stored as 1.
  store.bIsStore = TextNumber(Member(element, "is_store")) != 0 ? 1 : 0;
  return store;
}

int32_t ParseGetWidgetStoreListResponse(const std::string& answer) {
  std::vector<SdkStoreInfo> stores;
  const int32_t code = ReadWidgetList("[ParseGetWidgetStoreListResponse]", answer, ReadWidgetStore, stores);
  // With no stores read, SetStoreList is not called, so an error or an empty answer does not
  // replace the cached list.
  if (stores.empty()) return code;
  CMainManager* manager = CMainManager::GetInstance();
  if (manager != nullptr) manager->SetStoreList(std::move(stores));
  return code;
}

SdkWidgetSceneItem ReadSceneItem(const Json::Value& element) {
  SdkWidgetSceneItem item{};
  CopyJsonText(Member(element, "widget_id"), item.achWidgetID);
  CopyJsonText(Member(element, "model_id"), item.achModelID);
  CopyJsonText(Member(element, "value"), item.achValue);
  CopyJsonText(Member(element, "title"), item.achTitle);
  return item;
}

// Sends the scene items as messages of their own and returns only the code; the caller sends the
// closing result afterwards. A receiver thus gets the items first and can take the closing message
// as the end of the set.
int32_t ParseGetWidgetSceneResponse(CDeviceWidgetInterface& self, const std::string& answer) {
  static constexpr char kTag[] = "[ParseGetWidgetSceneResponse]";
  Json::Value root;
  if (!ParseWidgetAnswer(kTag, answer, root)) return kSdkCodeUnparsableAnswer;
  const int32_t code = AnswerServiceCode(root);
  if (code != 0) {
    const std::string message = AnswerMessage(root);
    WEB_LOG_ERROR("%s parse error, nCode=%d, achReserved=%s, listsize=%d", kTag, code, message.c_str(), 0);
    return code;
  }
  const Json::Value& data = Member(root, "data");
  // A missing "data" returns the service's 0, so the closing result reports success without any
  // item before it. The same holds for an empty "items" below.
  if (data.isNull()) {
    WEB_LOG_INFO("%s data is null", kTag);
    return code;
  }
  const Json::Value& items = Member(data, "items");
  if (!HasElements(items)) {
    WEB_LOG_INFO("%s size is 0", kTag);
    return code;
  }
  // The array is read through before the first item is sent.
  std::vector<SdkWidgetSceneItem> collected;
  for (const Json::Value& element : items) {
    if (!element.isNull()) collected.push_back(ReadSceneItem(element));
  }
  for (SdkWidgetSceneItem& item : collected) {
    // The item takes the place where other messages carry an SdkResult, so the receiver must pick
    // the type by the message id.
    self.Notify(SDKMSG_GET_WIDGET_SCENCE_ITEM, &item, nullptr, sizeof(item), 0);
  }
  return code;
}

// Writes only the three account fields and only at the very end; the caller values already in the
// record survive every path.
int32_t ParseGetBussAccountResponse(SdkBusinessAccountInfo& record, const std::string& answer) {
  static constexpr char kTag[] = "[ParseGetBussAccountResponse]";
  Json::Value root;
  if (!ParseWidgetAnswer(kTag, answer, root)) return kBusinessAccountUnparsable;
  const int32_t code = AnswerServiceCode(root);
  if (code != 0) {
    const std::string message = AnswerMessage(root);
    WEB_LOG_ERROR("%s parse error, nCode=%d, achReserved=%s", kTag, code, message.c_str());
    return code;
  }
  const Json::Value& data = Member(root, "data");
  // Code 0 is returned here with the account fields untouched, so success alone does not prove
  // they were filled. A "data" of {"is_ka":1} has one member, below the minimum of 2, and is
  // passed over.
  if (!data.isObject() || data.size() < kBusinessAccountMinMembers) {
    WEB_LOG_INFO("%s data is null", kTag);
    return code;
  }
  record.nIsKa = TextNumber(Member(data, "is_ka"));
  record.nPaymentDueTime = TextNumber(Member(data, "payment_due_time"));
  record.nStatus = TextNumber(Member(data, "status"));
  return code;
}

// The result of a list GET: code 1 when it could not be sent, else the code
// `parse` reads from the answer.
template <typename Parse>
SdkResult FetchListResult(const char* tag, const RequestUrl& url, Parse parse, bool logRequest = true) {
  // `parse` runs only when an answer arrived, so whatever it does to the manager's caches or to a
  // record does not happen after a failed transfer. The result is built afresh here, so callers
  // add their nExtra after the call.
  std::string answer;
  SdkResult result{};
  if (!SendWidgetRequest(tag, url.Text(), answer, logRequest)) {
    MarkTransportFailure(result);
  } else {
    result.nCode = parse(answer);
  }
  return result;
}

// Sends no second record: the lists themselves travel through the manager or, for scenes, in item
// messages.
void NotifyListResult(CDeviceWidgetInterface& self, int msgId, SdkResult& result) {
  self.Notify(msgId, &result, nullptr, sizeof(result), 0);
}

}  // namespace

// Makes two transfers in a row: the telephone map first, then the channels of the requested
// widget. The map is therefore already handed to the manager when the receiver learns of the
// channel list. Only the second transfer decides the reported code.
void OnGetWidgetChannelListReq(CDeviceWidgetInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnGetWidgetChannelListReq]";
  const SdkWidgetChannelListParam param = CopyOrZero<SdkWidgetChannelListParam>(param1);
  std::string answer;
  WebCall telephone = WebCall::Get(kTag, WidgetChannelListUrl(param.nStoreId, kTelephoneWidgetId).Text());
  // This side request stays silent: neither its address nor a failure to send it is logged, and
  // its code is dropped, so the request reports the outcome of the widget list alone.
  telephone.logRequest = false;
  telephone.failureLine = SendFailureLine::None;
  // A telephone map that cannot be fetched stays as it was.
  if (SendRequest(telephone, answer)) ParseHumTelChannelListResponse(answer);

  std::string widgetId = vexbase::FieldText(param.achWidgetID, sizeof(param.achWidgetID));
  // With no widget named, the request asks for widget 1000063, which is not the telephone widget
  // 1000128 fetched above.
  if (widgetId.empty()) widgetId = kHumanAlarmWidgetId;
  SdkResult result =
      FetchListResult(kTag, WidgetChannelListUrl(param.nStoreId, widgetId), ParseGetWidgetChannelListResponse);
  // Returns the caller's own value unchanged, on success and failure alike, so it can match the
  // reply to its request.
  result.nExtra = param.nUserData;
  NotifyListResult(self, SDKMSG_GET_WIDGET_CHANNEL_LIST, result);
}

// Fetches the same map as the first step of OnGetWidgetChannelListReq, but here its code is the
// reported result. Only the store id and the user value of the block are used; the widget is
// fixed.
void OnGetHumTelChannelListReq(CDeviceWidgetInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnGetHumTelChannelListReq]";
  const SdkWidgetChannelListParam param = CopyOrZero<SdkWidgetChannelListParam>(param1);
  SdkResult result =
      FetchListResult(kTag, WidgetChannelListUrl(param.nStoreId, kTelephoneWidgetId), ParseHumTelChannelListResponse, false);
  result.nExtra = param.nUserData;
  NotifyListResult(self, SDKMSG_GET_HUM_TEL_CHANNEL_LIST, result);
}

void OnGetWidgetStoreListReq(CDeviceWidgetInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnGetWidgetStoreListReq]";
  // An absent block becomes an empty widget id, and the key is still added to the request.
  const std::string widgetId = param1 != nullptr ? static_cast<const char*>(param1) : "";
  RequestUrl url(kServiceStandard, "/widget/filter/store", true);
  url.Key("av", 1).Key("platform", "pc").Token().Key("widget_id", widgetId);
  SdkResult result = FetchListResult(kTag, url, ParseGetWidgetStoreListResponse);
  NotifyListResult(self, SDKMSG_GET_WIDGET_STORE_LIST, result);
}

void OnGetWidgetSceneReq(CDeviceWidgetInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnGetWidgetSceneReq]";
  const SdkWidgetSceneParam param = CopyOrZero<SdkWidgetSceneParam>(param1);
  RequestUrl url(kServiceStandard, "/business/config/widget_scene");
  url.Standard(1).Key("scene_type", param.nSceneType);
  // The store id decides for all three keys: with store 0 the device and channel ids are not sent,
  // even when the caller filled them.
  if (param.nStoreId != 0) {
    url.Key("store_id", param.nStoreId).Key("device_auto_id", param.nDeviceAutoId).Key("channel_id", param.nChannelId);
  }
  // The lambda supplies the extra argument the parser needs. It runs inside FetchListResult, so
  // the references it holds are still valid, and all item messages are sent before the closing one
  // below.
  SdkResult result =
      FetchListResult(kTag, url, [&self](const std::string& answer) { return ParseGetWidgetSceneResponse(self, answer); });
  NotifyListResult(self, SDKMSG_GET_WIDGET_SCENCE, result);
}

void OnGetBussAccountReq(CDeviceWidgetInterface& self, void* param1, void* param2) {
  static constexpr char kTag[] = "[OnGetBussAccountReq]";
  SdkBusinessAccountInfo record{};
  // Filled before the transfer, so both caller values go back even when the request fails and the
  // account fields are still zero.
  record.nCallerValue1 = CopyOrZero<int32_t>(param1);
  record.nCallerValue2 = CopyOrZero<int32_t>(param2);
  RequestUrl url(kServiceStandard, "/billing/account/payment_deadline");
  url.Standard(2);
  // The parser fills `record` through the captured reference, while the returned result carries
  // only the code.
  SdkResult result = FetchListResult(
      kTag, url, [&record](const std::string& answer) { return ParseGetBussAccountResponse(record, answer); });
  // The record goes along on failure too, so the receiver has to check nCode before it uses the
  // account fields.
  self.Notify(SDKMSG_GET_BUSINESS_ACCOUNT, &result, &record, sizeof(result), sizeof(record));
}
