// Tour groups: add, modify, delete, share and order. The add and modify
// bodies carry the group's name as an encoded value, its automatic window
// as "hh:mm:ss" texts and its channels as a JSON list.
#include <json/json.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "apigate/device_group_records.h"
#include "requests/answer_reader.h"
#include "requests/device_groups/device_group_blocks.h"
#include "requests/device_groups/device_group_handlers.h"
#include "requests/device_groups/device_group_steps.h"
#include "requests/web_interface.h"

namespace {

// Bodies shorter than this are logged on a line of their own.
constexpr size_t kBodyLineLimit = 2000;
// Seconds or not, this number stands in only for an interval of 0 in a new group; the tour list
// applies the same number to a zero interval it reads.
constexpr int32_t kDefaultInterval = 20;

// Turns a count of seconds into clock text: 30600 gives "08:30:00" and 3661 gives "01:01:01".
// Hours do not wrap at a day, so 90000 gives "25:00:00". ClockSeconds in the tour list is the
// reverse.
std::string ClockText(uint32_t seconds) {
  char text[32];
  std::snprintf(text, sizeof(text), "%02" PRIu32 ":%02" PRIu32 ":%02" PRIu32, seconds / 3600, seconds % 3600 / 60,
                seconds % 60);
  return text;
}

// One nonzero time is enough to switch the window on, because 0 is also a valid midnight: start 0
// and end 3600 send "00:00:00" and "01:00:00". Both at 0 mean no window, and then the two times
// are left out of the body.
void AddAutoWindow(FormBody& body, const PollGroupInfo& group) {
  if (group.auto_start_time > 0 || group.auto_end_time > 0) {
    body.RawKey("is_auto", "1")
        .RawKey("auto_start_time", ClockText(group.auto_start_time))
        .RawKey("auto_end_time", ClockText(group.auto_end_time));
  } else {
    body.RawKey("is_auto", "0");
  }
}

// Ids are written as bare numbers here, unlike the quoted ones of the custom channel groups:
// [{"store_id":5,"device_auto_id":12,"channel_id":3}]. A group without channels gives "[]".
std::string DeviceList(const PollGroupInfo& group) {
  std::string list = "[";
  for (size_t i = 0; i < group.channels.size(); ++i) {
    const SdkPollChannel& c = group.channels[i];
    if (i > 0) list += ",";
    list += "{\"store_id\":" + std::to_string(c.store_id) + ",\"device_auto_id\":" + std::to_string(c.device_auto_id) +
            ",\"channel_id\":" + std::to_string(c.channel_id) + "}";
  }
  return list + "]";
}

std::string AddBody(const PollGroupInfo& group) {
  FormBody body;
  // An interval of 0 is replaced before sending, so a group added without one starts with
  // kDefaultInterval.
  body.Key("group_name", group.group_name)
      .Key("time_interval", group.time_interval == 0 ? kDefaultInterval : group.time_interval)
      .Key("order_field", group.order_field);
  AddAutoWindow(body, group);
  body.RawKey("device_str", DeviceList(group));
  return body.Text();
}

// Differs from AddBody in three ways: it names the group by id, sends the interval exactly as
// given and has no order_field. The order of existing groups is set through OnOrderPollGroupReq
// instead.
std::string ModifyBody(const PollGroupInfo& group) {
  FormBody body;
  body.Key("group_id", group.group_id).Key("group_name", group.group_name).Key("time_interval", group.time_interval);
  AddAutoWindow(body, group);
  body.RawKey("device_str", DeviceList(group));
  return body.Text();
}

// Common to add, modify, share and order. The limit lets a body of up to 1999 characters into the
// log, while a group with a long channel list is posted without its body being logged.
groupsteps::Send PostTourChange(const char* tag, const char* path, std::string body) {
  groupsteps::Send send;
  send.tag = tag;
  send.url = groupsteps::GroupUrl(path).Text();
  send.post = true;
  send.body = std::move(body);
  send.bodyLineLimit = kBodyLineLimit;
  return send;
}

// The new group's id of a successful add or modify answer.
int32_t TaskId(const Json::Value& root) {
  return static_cast<int32_t>(CWebInterface::JsonToInt64(Member(Member(root, "data"), "task_id")));
}

// Sends and reports a change whose answer carries the group's id.
void RunTourChange(CDeviceGroupInterface& self, const groupsteps::Send& send, const char* parserTag, int msgId,
               int32_t idWhenNotSent) {
  SdkResult result{};
  Json::Value root;
  const groupsteps::ChangeOutcome outcome = groupsteps::SendChange(send, parserTag, result, root);
  if (outcome == groupsteps::ChangeOutcome::NotSent) result.nExtra = idWhenNotSent;
  // task_id is read only once the service agreed, since a refused answer need not hold one. On a
  // refusal nExtra stays as SendChange left it.
  if (outcome == groupsteps::ChangeOutcome::Agreed) result.nExtra = TaskId(root);
  groupsteps::NotifyResult(self, msgId, result);
}

// Sends and reports a change whose result is the service's code alone.
void RunSimple(CDeviceGroupInterface& self, const groupsteps::Send& send, const char* parserTag, int msgId) {
  SdkResult result{};
  Json::Value root;
  // The outcome can be ignored because result already holds the code to report, including 1 when
  // nothing was sent.
  groupsteps::SendChange(send, parserTag, result, root);
  groupsteps::NotifyResult(self, msgId, result);
}

// The block must hold zero-terminated text, as no length is passed along with it.
const char* Text(const void* block) { return static_cast<const char*>(block); }

}  // namespace

void OnAddPollGroupReq(CDeviceGroupInterface& self, void* param1, void*) {
  PollGroupInfo group;
  if (!ReadPollGroupAddBlock(param1, &group)) {
    groupsteps::NotifyNotSent(self, SDKMSG_ADD_POLL_GROUP);
    return;
  }
  // The host learns the id of the new group from nExtra of the result; 0 there covers the case
  // where the request was not sent.
  RunTourChange(self, PostTourChange("[OnAddPollGroupReq]", "/Round/add_group", AddBody(group)), "[ParseAddPollGroupResponse]",
            SDKMSG_ADD_POLL_GROUP, 0);
}

void OnUpdatePollGroupReq(CDeviceGroupInterface& self, void* param1, void*) {
  PollGroupInfo group;
  if (!ReadPollGroupModifyBlock(param1, &group)) {
    groupsteps::NotifyNotSent(self, SDKMSG_MODIFY_POLL_GROUP);
    return;
  }
  // Passing the known id keeps the report tied to its group even when the transfer fails.
  RunTourChange(self, PostTourChange("[OnUpdatePollGroupReq]", "/Round/update_group", ModifyBody(group)),
            "[ParseUpdatePollGroupResponse]", SDKMSG_MODIFY_POLL_GROUP, group.group_id);
}

void OnDeletePollGroupReq(CDeviceGroupInterface& self, void* param1, void*) {
  const int32_t groupId = groupsteps::BlockInt(param1);
  groupsteps::Send send;
  send.tag = "[OnDeletePollGroupReq]";
  send.url = groupsteps::GroupUrl("/Round/del_group").Key("group_id", groupId).Text();
  // The id is needed twice: in the URL for the service, and here so that RunGroupDelete can name
  // the group in its report.
  groupsteps::RunGroupDelete(self, send, "[ParseDeletePollGroupResponse]", SDKMSG_DELETE_POLL_GROUP, groupId);
}

void OnSharePollGroupReq(CDeviceGroupInterface& self, void* param1, void* param2) {
  FormBody body;
  // The two texts belong together, so neither key is written unless both blocks are present. The
  // request goes out in either case, and the host gets a result from it.
  if (param1 != nullptr && param2 != nullptr) body.Key("group_ids", Text(param1)).Key("user_ids", Text(param2));
  RunSimple(self, PostTourChange("[OnSharePollGroupReq]", "/Round/share_groups", body.Text()),
            "[ParseSharePollGroupResponse]", SDKMSG_SHARE_POLL_GROUP);
}

void OnOrderPollGroupReq(CDeviceGroupInterface& self, void* param1, void*) {
  FormBody body;
  // The order text is passed on as the host composed it; its layout is a matter between the host
  // and the service and is not parsed here.
  if (param1 != nullptr) body.Key("str_order_field", Text(param1));
  RunSimple(self, PostTourChange("[OnOrderPollGroupReq]", "/Round/set_order_group", body.Text()),
            "[ParseOrderPollGroupResponse]", SDKMSG_ORDER_POLL_GROUP);
}
