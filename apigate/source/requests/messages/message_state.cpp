// The unread counts of the message centre (2050) and the state update of
// one message (2051).
#include <string>

#include "apigate/message_records.h"
#include "core/interface_classes.h"
#include "core/web_log.h"
#include "requests/answer_reader.h"
#include "requests/messages/message_commands.h"
#include "requests/web_request.h"
#include "requests/widgets/widget_params.h"
#include "vexor/base/text.h"

namespace {

// The categories the counts name, by the title the service gives them.
struct CountedTitle {
  const char* title;
  int32_t category;
};

constexpr CountedTitle kCountedTitles[] = {
    {"system", MSG_CATEGORY_SYSTEM},       {"event", MSG_CATEGORY_EVENT},
    {"human_alarm", MSG_CATEGORY_HUMAN_ALARM}, {"examine", MSG_CATEGORY_EXAMINE},
    {"black_list", MSG_CATEGORY_BLACK_LIST}, {"face", MSG_CATEGORY_FACE},
    {"detachment_detection", MSG_CATEGORY_DETACHMENT}, {"alarm", MSG_CATEGORY_ALARM},
    {"dianjian_vaduzo", MSG_CATEGORY_SPOT_INSPECTION},
};

int32_t CountedCategory(const Json::Value& title) {
  if (!title.isString()) return 0;
  for (const CountedTitle& row : kCountedTitles) {
    if (title.asString() == row.title) return row.category;
  }
  return 0;
}

// A count below 0 counts as none; the table holds 16 entries and a further
// recognised title is left out, so neither the count nor the total
// overflows.
void ReadCounts(const Json::Value& items, SdkMsgUnreadInfo& info) {
  if (!items.isArray()) return;
  for (const Json::Value& item : items) {
    const int32_t category = CountedCategory(Member(item, "title"));
    if (category == 0 || info.count >= kMsgUnreadItems) continue;
    int32_t unread = TextNumber(Member(item, "unread_count"));
    if (unread < 0) unread = 0;
    info.items[info.count++] = SdkMsgUnreadItem{category, unread};
    info.total = static_cast<int32_t>(std::min<int64_t>(int64_t{info.total} + unread, INT32_MAX));
  }
}

}  // namespace

void OnGetFirstMsg(CMsgInterface& self, void*, void*) {
  static constexpr char kTag[] = "[OnGetFirstMsg]";
  RequestUrl url(kServiceMessage, "/user/message/unread_count");
  url.Standard(4);
  std::string answer;
  if (!SendOrAnswerFailure(self, SDKMSG_GET_MSG_UNREAD, WebCall::Get(kTag, url.Text()), answer)) return;
  SdkResult result{};
  SdkMsgUnreadInfo info{};
  Json::Value root;
  if (ReadAnswer("[ParseGetFirstMsgResponse]", answer, result, root, ServiceErrorLine::Comma)) {
    ReadCounts(Member(Member(root, "data"), "items"), info);
  }
  self.Notify(SDKMSG_GET_MSG_UNREAD, &result, &info, sizeof(result), sizeof(info));
}

// Every answer is reported, code 2 for one that is no JSON object.
void OnUpdateMsgStateReq(CMsgInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnUpdateMsgStateReq]";
  const SdkMsgInfo msg = CopyOrZero<SdkMsgInfo>(param1);
  RequestUrl url(kServiceMessage, "/user/message/updateState");
  url.Standard(2);
  FormBody body(true);
  body.Key("message_id", vexbase::FieldText(msg.message_id, sizeof(msg.message_id)))
      .Key("sub_type", int64_t{msg.sub_type})
      .Key("widget_id", int64_t{msg.widget_id});
  std::string answer;
  // A failed transfer is only logged: nobody waits for the state change.
  if (!SendRequest(WebCall::Post(kTag, url.Text(), body.Text()), answer)) return;
  SdkResult result{};
  Json::Value root;
  ReadAnswer("[ParseUpdateMsgStateResponse]", answer, result, root, ServiceErrorLine::None);
  if (!root.isNull()) {
    WEB_LOG_INFO("[ParseUpdateMsgStateResponse] nCode=%d achReserved=%s", result.nCode, result.achReserved);
  }
  self.Notify(SDKMSG_UPDATE_MSG_STATE, &result, nullptr, sizeof(result), 0);
}
