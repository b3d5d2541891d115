// Tour groups: the list with its running groups, the running states alone
// and the check of one group. Every list element becomes a flat item: the
// 88-byte head followed by its channels.
#include <json/json.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "apigate/device_group_records.h"
#include "core/web_log.h"
#include "requests/answer_reader.h"
#include "requests/device_groups/device_group_handlers.h"
#include "requests/device_groups/device_group_steps.h"

namespace {

constexpr int32_t kTourListDefaultInterval = 20;
constexpr char kListPath[] = "/Round/groups";
constexpr char kTourListParser[] = "[ParseGetPollGroupResponse]";

struct TourGroup {
  SdkPollGroupItem head{};
  std::vector<SdkPollChannel> channels;
  bool running = false;
};

// "h:m:s" as seconds after midnight; 0 for a text without three numbers.
uint32_t ClockSeconds(const Json::Value& value) {
  if (!value.isString()) return 0;
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  if (std::sscanf(value.asCString(), "%d:%d:%d", &hours, &minutes, &seconds) != 3) return 0;
  return static_cast<uint32_t>(static_cast<int64_t>(hours) * 3600 + static_cast<int64_t>(minutes) * 60 + seconds);
}

TourGroup ReadTourGroup(const Json::Value& element) {
  TourGroup group;
  SdkPollGroupItem& head = group.head;
  CopyJsonText(Member(element, "group_name"), head.group_name);
  head.group_id = TextNumber(Member(element, "group_id"));
  head.order_field = TextNumber(Member(element, "order_field"));
  head.time_interval = TextNumber(Member(element, "time_interval"));
  if (head.time_interval == 0) head.time_interval = kTourListDefaultInterval;
  const Json::Value& isAuto = Member(element, "is_auto");
  if (!isAuto.isNull() && TextNumber(isAuto) != 0) {
    head.auto_start_time = ClockSeconds(Member(element, "auto_start_time"));
    head.auto_end_time = ClockSeconds(Member(element, "auto_end_time"));
  }
  const Json::Value& devices = Member(element, "devices");
  if (devices.isArray()) {
    for (const Json::Value& device : devices) {
      group.channels.push_back(SdkPollChannel{TextNumber(Member(device, "device_auto_id")),
                                              TextNumber(Member(device, "channel_id")),
                                              TextNumber(Member(device, "store_id"))});
    }
  }
  head.channel_count = static_cast<int32_t>(group.channels.size());
  const Json::Value& state = Member(element, "state");
  group.running = !state.isNull() && TextNumber(state) == 1;
  return group;
}

// The non-null elements of "data", in order.
std::vector<const Json::Value*> Elements(const Json::Value& root) {
  std::vector<const Json::Value*> out;
  const Json::Value& data = Member(root, "data");
  if (!data.isArray()) return out;
  for (const Json::Value& element : data) {
    if (!element.isNull()) out.push_back(&element);
  }
  return out;
}

// The flat item of a group; empty when it cannot be allocated.
std::vector<unsigned char> TourItemOf(const TourGroup& group) {
  std::vector<unsigned char> item;
  try {
    item.resize(PollGroupItemSize(group.head.channel_count));
  } catch (const std::bad_alloc&) {
    return {};
  }
  std::memcpy(item.data(), &group.head, sizeof(group.head));
  if (!group.channels.empty()) {
    std::memcpy(item.data() + sizeof(group.head), group.channels.data(),
                group.channels.size() * sizeof(SdkPollChannel));
  }
  return item;
}

void NotifyTourItems(CDeviceGroupInterface& self, const std::vector<TourGroup>& groups) {
  bool first = true;
  for (const TourGroup& group : groups) {
    std::vector<unsigned char> item = TourItemOf(group);
    if (item.empty()) {
      WEB_LOG_ERROR("%s parse error(new failed)", kTourListParser);
      return;
    }
    // The first item of a list carries itself as extra, which tells the host
    // that a new list begins.
    self.Notify(SDKMSG_GET_POLL_GROUP_ITEM, item.data(), first ? item.data() : nullptr, static_cast<int>(item.size()),
                first ? 4 : 0);
    first = false;
  }
}

void NotifyState(CDeviceGroupInterface& self, int32_t groupId, int32_t state) {
  self.Notify(SDKMSG_POLL_GROUP_STATE, &groupId, &state, sizeof(groupId), sizeof(state));
}

groupsteps::Send ListRequest(const char* tag, bool stateOnly, bool logFailure) {
  groupsteps::Send send;
  send.tag = tag;
  RequestUrl url = groupsteps::GroupUrl(kListPath);
  if (stateOnly) url.RawKey("stateonly", "1");
  send.url = url.Text();
  send.logFailure = logFailure;
  return send;
}

}  // namespace

void OnGetPollGroupReq(CDeviceGroupInterface& self, void*, void*) {
  std::string answer;
  SdkResult result{};
  if (!groupsteps::SendGroupRequest(ListRequest("[OnGetPollGroupReq]", false, true), answer)) {
    MarkTransportFailure(result);
    groupsteps::NotifyResult(self, SDKMSG_GET_POLL_GROUP, result);
    return;
  }
  Json::Value root;
  if (ReadAnswer(kTourListParser, answer, result, root, ServiceErrorLine::Comma)) {
    std::vector<TourGroup> groups;
    for (const Json::Value* element : Elements(root)) groups.push_back(ReadTourGroup(*element));
    NotifyTourItems(self, groups);
    for (const TourGroup& group : groups) {
      if (group.running) NotifyState(self, group.head.group_id, kPollGroupRunningState);
    }
  }
  groupsteps::NotifyResult(self, SDKMSG_GET_POLL_GROUP, result);
}

// States that could not be read (a failed transfer, an answer that does not
// parse, a refusal) report nothing: the host keeps the states it knows and
// asks again on its next round.
void OnGetPollGroupStateReq(CDeviceGroupInterface& self, void*, void*) {
  std::string answer;
  SdkResult result{};
  Json::Value root;
  if (!groupsteps::SendGroupRequest(ListRequest("[OnGetPollGroupReq]", true, false), answer) ||
      !ReadAnswer(kTourListParser, answer, result, root, ServiceErrorLine::None)) {
    return;
  }
  for (const Json::Value* element : Elements(root)) {
    const Json::Value& state = Member(*element, "state");
    if (state.isNull()) continue;
    NotifyState(self, TextNumber(Member(*element, "group_id")), TextNumber(state));
  }
}

// Only a group the list holds is reported; a group that could not be
// checked (a failed transfer, an answer that does not parse, a refusal)
// reports nothing, and the host keeps the group as it shows it.
void OnGetPollGroupItemStateReq(CDeviceGroupInterface& self, void* param1, void*) {
  if (param1 == nullptr) return;
  int32_t groupId = groupsteps::BlockInt(param1);
  std::string answer;
  SdkResult result{};
  Json::Value root;
  if (!groupsteps::SendGroupRequest(ListRequest("[OnGetPollGroupItemStateReq]", false, false), answer) ||
      !ReadAnswer("[ParseGetPollGroupItemStateResponse]", answer, result, root, ServiceErrorLine::None)) {
    return;
  }
  for (const Json::Value* element : Elements(root)) {
    if (TextNumber(Member(*element, "group_id")) != groupId) continue;
    std::vector<unsigned char> item = TourItemOf(ReadTourGroup(*element));
    if (item.empty()) {
      WEB_LOG_ERROR("%s parse error(new failed)", kTourListParser);
      return;
    }
    self.Notify(SDKMSG_CHECK_POLL_GROUP_STATE_ITEM, item.data(), &groupId, static_cast<int>(item.size()),
                sizeof(groupId));
    return;
  }
}
