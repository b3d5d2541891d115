// One event's status (2003) and the events linked to an inspection (1977).
#include <algorithm>
#include <string>

#include "apigate/event_records.h"
#include "apigate/result_ids.h"
#include "core/interface_classes.h"
#include "core/text_helpers.h"
#include "requests/account_steps.h"
#include "requests/answer_reader.h"
#include "requests/events/event_commands.h"
#include "requests/web_interface.h"
#include "requests/web_request.h"
#include "vexor/base/text.h"

namespace {

// A page asks for a few dozen events; an answer is read this far at most.
constexpr Json::ArrayIndex kMaxListedEvents = 1000;

int64_t TextNumber64(const Json::Value& value) {
  return value.isString() || value.isNumeric() ? CWebInterface::JsonToInt64(value) : 0;
}

std::string JsonText(const Json::Value& value) { return value.isString() ? value.asString() : std::string(); }

// The first picture's address keeps its folder as it is and gets its
// file name URL-encoded; an address without a folder is all name.
void ReadFirstPicture(const Json::Value& pictures, SdkExamEventItem& item) {
  if (!pictures.isArray() || pictures.empty()) return;
  const Json::Value& first = pictures[0];
  item.pic_id = TextNumber64(Member(first, "pic_id"));
  const std::string url = JsonText(Member(first, "pic_url"));
  const size_t slash = url.rfind('/');
  const std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
  const std::string folder = slash == std::string::npos ? std::string() : url.substr(0, slash + 1);
  vexbase::CopyToField(name, item.pic_name, sizeof(item.pic_name));
  vexbase::CopyToField(folder + UrlEncode(name), item.pic_url, sizeof(item.pic_url));
}

SdkExamEventItem ReadListedEvent(const Json::Value& event) {
  SdkExamEventItem item{};
  const Json::Value& id = Member(event, "event_id");
  if (id.isString()) item.event_id = TextNumber64(id);
  ReadFirstPicture(Member(event, "pic_info"), item);
  const Json::Value& score = Member(event, "score");
  item.score_type = TextNumber(Member(score, "type"));
  if (item.score_type == 0) CopyJsonText(Member(score, "get_score"), item.score);
  CopyJsonText(Member(event, "store_name"), item.store_name);
  item.event_status = TextNumber(Member(event, "event_status"));
  CopyJsonText(Member(event, "create_time"), item.create_time);
  const Json::Value& typeName = Member(event, "event_type_name");
  if (typeName.isString()) CopyJsonText(typeName, item.event_type_name);
  return item;
}

}  // namespace

void OnGetEventDetailReq(CEventInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnGetEventDetailReq]";
  RequestUrl url(kServiceEvent, "/event/detail");
  url.Token().Key("event_id", IntParam(param1)).Key("av", 1).Key("platform", "pc");
  std::string answer;
  if (!SendOrAnswerEventFailure(self, SDKMSG_GET_EVENT_DETAIL, 0, WebCall::Get(kTag, url.Text()), answer)) return;
  SdkResult result{};
  Json::Value root;
  if (ReadAnswer("[ParaseEventDetailRespond]", answer, result, root, ServiceErrorLine::Comma)) {
    result.nExtra = static_cast<int32_t>(TextNumber64(Member(Member(root, "data"), "event_status")));
  }
  self.Notify(SDKMSG_GET_EVENT_DETAIL, &result, nullptr, sizeof(result), 0);
}

// The texts of the query are encoded (times carry blanks).
void OnGetExamRelatedEventReq(CEventInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnGetExamRelatedEventReq]";
  const SdkEventListParam empty;
  const SdkEventListParam& param = param1 != nullptr ? *static_cast<const SdkEventListParam*>(param1) : empty;
  RequestUrl url(kServiceEvent, "/event/page");
  url.Standard(2)
      .Key("type", param.type)
      .Key("count", param.count)
      .Key("page", param.page)
      .Key("start_time", vexbase::FieldText(param.startTime))
      .Key("end_time", vexbase::FieldText(param.endTime))
      .Key("property_ids", param.propertyId)
      .Key("store_ids", param.storeId);
  // Only a list with events is reported: the inspection's item keeps what
  // it shows after a failed transfer, an unreadable answer, a refusal or a
  // page without events.
  std::string answer;
  if (!SendRequest(WebCall::Get(kTag, url.Text()), answer)) return;
  SdkResult result{};
  Json::Value root;
  if (!ReadAnswer("[ParseExamRelatedEventJsonStr]", answer, result, root, ServiceErrorLine::Comma)) return;
  SdkEventListInfo list;
  list.property_id = param.propertyId;
  const Json::Value& items = Member(Member(root, "data"), "items");
  if (items.isArray()) {
    const Json::ArrayIndex count = std::min(items.size(), kMaxListedEvents);
    for (Json::ArrayIndex i = 0; i < count; ++i) list.items.push_back(ReadListedEvent(items[i]));
  }
  if (list.items.empty()) return;
  self.Notify(SDKMSG_GET_EXAM_RELATED_EVENT, &result, &list, sizeof(result), sizeof(list));
}
