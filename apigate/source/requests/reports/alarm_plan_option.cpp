/*
 * Builds the URLs for listing alarm messages and for changing a message's state, and turns the
 * service's answers into records and result codes. A caller builds a URL, does the transfer itself
 * and hands the answer text to the matching parser. List answers add up in items over successive
 * calls, so reading several pages with one object collects them all. Exceptions stop inside the
 * parsers and come back as -1.
 */
#include "requests/reports/alarm_plan_option.h"

#include <json/json.h>

#include <cstring>

#include "requests/answer_reader.h"
#include "requests/web_request.h"
#include "vexor/base/text.h"

namespace {

// index is the position inside one group, while num and md5 belong to the group and to the whole
// answer and are repeated in each record.
SdkAlarmInfoItem ReadAlarmItem(const Json::Value& item, int index, int32_t num, const std::string& md5) {
  SdkAlarmInfoItem message{};
  message.nIndex = index;
  message.nId = TextNumber(Member(item, "id"));
  message.nBAutoId = TextNumber(Member(item, "b_auto_id"));
  message.nStoreId = TextNumber(Member(item, "store_id"));
  message.nDeviceAutoId = TextNumber(Member(item, "device_auto_id"));
  message.nChannelId = TextNumber(Member(item, "channel_id"));
  message.nType = TextNumber(Member(item, "type"));
  message.nStatus = TextNumber(Member(item, "status"));
  message.nTimes = TextNumber(Member(item, "times"));
  CopyJsonText(Member(item, "msg"), message.achMsg);
  CopyJsonText(Member(item, "alias"), message.achAlias);
  CopyJsonText(Member(item, "create_time"), message.achCreateTime);
  CopyJsonText(Member(item, "last_update_time"), message.achLastUpdateTime);
  CopyJsonText(Member(item, "location"), message.achLocation);
  message.nNum = num;
  // The record starts zeroed and the copy stops one byte short of the field, so the text stays
  // terminated.
  std::strncpy(message.achDataMd5, md5.c_str(), sizeof(message.achDataMd5) - 1);
  return message;
}

}  // namespace

AlarmPlanOption::AlarmPlanOption() { std::memset(&query_, 0, sizeof(query_)); }

// Status, page and limit are sent even when they are 0; an empty text or a type of 0 means no
// filter and leaves its key out. A null query leaves *out as it was.
void AlarmPlanOption::BuildQueryAlarmUrl(std::string* out, const SdkAlarmInfoParam* query) const {
  if (query == nullptr) return;
  RequestUrl url(kServiceBase, "/service/msg_list");
  url.Standard(1).Key("status", query->nStatus).Key("page", query->nPage).Key("limit", query->nLimit);
  // The filters come from the user: each stays one value of the query.
  if (query->achCreateTime[0] != '\0') url.Key("create_time", vexbase::FieldText(query->achCreateTime));
  if (query->achDoTime[0] != '\0') url.Key("do_time", vexbase::FieldText(query->achDoTime));
  if (query->achStore[0] != '\0') url.Key("store", vexbase::FieldText(query->achStore));
  if (query->nType != 0) url.Key("type", query->nType);
  *out = url.Text();
}

void AlarmPlanOption::BuildModifyAlarmUrl(std::string* out, const std::string& id, int status) const {
  RequestUrl url(kServiceBase, "/service/msg_status");
  url.Standard(1).Key("id", id).Key("status", status);
  *out = url.Text();
}

int AlarmPlanOption::ParseQueryAlarmResponse(const std::string& answer) {
  try {
    Json::Value root;
    if (!ParseJsonObject(answer, root)) return -1;
    const int code = TextNumber(Member(root, "code"));
    char md5[33] = {};
    CopyJsonText(Member(root, "data_md5"), md5);
    const Json::Value& groups = Member(root, "data");
    if (code != 0 || !groups.isArray()) return code;
    // Records gather here first, so an exception halfway through the answer leaves items
    // unchanged.
    std::vector<SdkAlarmInfoItem> found;
    for (const Json::Value& group : groups) {
      const int32_t num = TextNumber(Member(group, "num"));
      const Json::Value& list = Member(group, "list");
      if (!list.isArray()) continue;
      for (Json::ArrayIndex j = 0; j < list.size(); ++j) {
        // The index restarts with each group: groups of 2 and 3 messages give 0, 1, 0, 1, 2.
        found.push_back(ReadAlarmItem(list[j], static_cast<int>(j), num, md5));
      }
    }
    items.insert(items.end(), found.begin(), found.end());
    return code;
  } catch (...) {
    return -1;
  }
}

int AlarmPlanOption::ParseModifyAlarmResponse(const std::string& answer, std::string* msg) {
  try {
    Json::Value root;
    if (!ParseJsonObject(answer, root)) return -1;
    const int code = TextNumber(Member(root, "code"));
    // For code 0 and for -1 *msg keeps its old content, so a caller that shows it must set it
    // beforehand.
    if (code != 0 && msg != nullptr) {
      char text[128] = {};
      CopyJsonText(Member(root, "msg"), text);
      *msg = text;
    }
    return code;
  } catch (...) {
    return -1;
  }
}
