/*
 * Supplies the steps around a human-alarm request: addresses and token from the manager before
 * sending, then the reading of the answer and the notification of its result. A handler zeroes a
 * result, has the answer read into it, builds records from the JSON and passes both to the
 * notifier. The readers start from zero records, so members they do not set stay zero. Nothing is
 * kept here between calls; the shared state is the manager's.
 */
#include "requests/human_alarm/human_alarm_steps.h"

#include <cstdio>
#include <ctime>

#include "core/interface_classes.h"
#include "core/main_manager.h"
#include "core/param_block.h"
#include "core/web_log.h"
#include "requests/account_steps.h"

// Without a manager the path comes back alone, with no domain before it.
std::string HumanServiceAddress(std::string_view path) {
  CMainManager* manager = CMainManager::GetInstance();
  std::string address = manager != nullptr ? manager->GetDomain(kServiceBase) : std::string();
  return address.append(path);
}

std::string HumanToken() {
  CMainManager* manager = CMainManager::GetInstance();
  return manager != nullptr ? manager->GetToken() : std::string();
}

std::string HumanTextParam(const void* block) { return TextParam(block, ParamBlockSize(block)); }

AnswerEnvelope ReadHumanAnswer(const char* parserTag, const std::string& answer, SdkResult& result, Json::Value& root,
                               ServiceErrorLine line) {
  AnswerRules rules;
  rules.line = line;
  return ReadEnvelope(rules, parserTag, answer, &result, root);
}

void NotifyHuman(CHumanAlarmInterface& self, int msgId, SdkResult& result, const void* extra, size_t extraSize) {
  // Notify takes a non-const pointer, hence the cast. The size is forced to 0 when there is no
  // block, so pointer and size cannot disagree.
  self.Notify(msgId, &result, const_cast<void*>(extra), sizeof(result),
              extra != nullptr ? static_cast<int>(extraSize) : 0);
}

void RefuseHumanRequest(CHumanAlarmInterface& self, const char* tag, int msgId, int32_t echo) {
  WEB_LOG_ERROR("%s the request carries no complete parameter record; not sent", tag);
  SdkResult result{};
  MarkTransportFailure(result);
  result.nExtra = echo;
  NotifyHuman(self, msgId, result);
}


SdkHumanAlarmInfo ReadHumanAlarmInfo(const Json::Value& alarm, bool withNames) {
  SdkHumanAlarmInfo info{};
  if (!alarm.isObject()) return info;
  info.id = TextNumber(Member(alarm, "id"));
  info.store_id = TextNumber(Member(alarm, "store_id"));
  info.device_auto_id = TextNumber(Member(alarm, "device_auto_id"));
  info.channel_id = TextNumber(Member(alarm, "channel_id"));
  CopyJsonText(Member(alarm, "alarm_time"), info.alarm_time);
  CopyJsonText(Member(alarm, "pic"), info.pic);
  info.is_deal = TextNumber(Member(alarm, "is_deal"));
  if (withNames) {
    info.b_auto_id = TextNumber(Member(alarm, "b_auto_id"));
    CopyJsonText(Member(alarm, "device_id"), info.device_id);
    CopyJsonText(Member(alarm, "store_name"), info.store_name);
    CopyJsonText(Member(alarm, "alias"), info.alias);
  }
  // A null rectangle keeps its zero slot and still counts.
  const Json::Value& rects = Member(alarm, "coordinates");
  // Rectangles beyond kHumanAlarmMaxRects are dropped; rect_count is the number kept.
  for (Json::ArrayIndex i = 0; rects.isArray() && i < rects.size() && i < kHumanAlarmMaxRects; ++i) {
    const Json::Value& rect = rects[i];
    info.rects[i] = SdkHumanAlarmRect{TextNumber(Member(rect, "x")), TextNumber(Member(rect, "y")),
                                      TextNumber(Member(rect, "w")), TextNumber(Member(rect, "h"))};
    info.rect_count = static_cast<int32_t>(i + 1);
  }
  return info;
}

// The three paging numbers are the service's own, while count is taken from the list received: a
// total of 45 with 20 elements on this page gives a count of 20.
SdkPageHeader ReadHumanPageHeader(const Json::Value& data) {
  SdkPageHeader header{};
  header.page_size = TextNumber(Member(data, "page_size"));
  header.page_num = TextNumber(Member(data, "page_num"));
  header.total = TextNumber(Member(data, "total"));
  const Json::Value& list = Member(data, "list");
  header.count = list.isArray() ? static_cast<int32_t>(list.size()) : 0;
  return header;
}
