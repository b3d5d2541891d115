// Custom channel groups: add, modify, delete and list. Each channel goes
// into the body as a one-member JSON object, device id to channel id, both
// as texts.
#include <json/json.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "apigate/device_group_records.h"
#include "core/web_log.h"
#include "requests/answer_reader.h"
#include "requests/device_groups/device_group_blocks.h"
#include "requests/device_groups/device_group_handlers.h"
#include "requests/device_groups/device_group_steps.h"

namespace {

constexpr char kListParser[] = "[ParseGetCustomChannelResponse]";
// A list element with this status has been removed.
constexpr int32_t kRemovedStatus = 1;

// One listed group in two parts: the fixed-size head the host receives first and the channels that
// follow it. ItemOf joins them into a single block, so head.channel_count must agree with entries.
struct ChannelGroup {
  SdkCustomChannelItem head{};
  std::vector<SdkCustomChannelEntry> entries;
};

// Builds the device_str value. Channels 3 and 4 of device 12 become [{"12":"3"},{"12":"4"}]. One
// object per channel lets a device appear several times, which a single object could not express
// without repeating its key. A group without channels gives "[]".
std::string ChannelList(const SdkCustomChannelInfo& group) {
  std::string list = "[";
  for (size_t i = 0; i < group.channels.size(); ++i) {
    if (i > 0) list += ",";
    list += "{\"" + std::to_string(group.channels[i].device_auto_id) + "\":\"" +
            std::to_string(group.channels[i].channel_id) + "\"}";
  }
  return list + "]";
}

// Takes the URL by value, so a caller can chain further keys onto GroupUrl before handing it over.
// The defaults of Send stay in force: no post, no body, and a failed transfer is logged.
groupsteps::Send Request(const char* tag, RequestUrl url) {
  groupsteps::Send send;
  send.tag = tag;
  send.url = url.Text();
  return send;
}

// bodyLineLimit keeps its default 0 here, so the posted body of a custom group does not get a log
// line of its own.
groupsteps::Send PostTo(const char* tag, const char* path, std::string body) {
  groupsteps::Send send = Request(tag, groupsteps::GroupUrl(path));
  send.post = true;
  send.body = std::move(body);
  return send;
}

// Sends a change and reports the service's code; `idWhenNotSent` goes into
// nExtra when the request could not be sent.
void RunChange(CDeviceGroupInterface& self, const groupsteps::Send& send, const char* parserTag, int msgId,
               int32_t idWhenNotSent) {
  SdkResult result{};
  Json::Value root;
  // SendChange has already put code 1 into result when nothing was sent. Only the id is added in
  // that case; for an answered request nExtra stays as SendChange left it.
  if (groupsteps::SendChange(send, parserTag, result, root) == groupsteps::ChangeOutcome::NotSent) {
    result.nExtra = idWhenNotSent;
  }
  groupsteps::NotifyResult(self, msgId, result);
}

// False for an element the list leaves out (removed, or without channels).
bool ReadChannelGroup(const Json::Value& element, ChannelGroup* group) {
  // Tested before anything is copied, since a removed group is dropped whatever else the element
  // holds.
  if (TextNumber(Member(element, "status")) == kRemovedStatus) return false;
  CopyJsonText(Member(element, "group_name"), group->head.group_name);
  group->head.group_id = TextNumber(Member(element, "id"));
  const Json::Value& custom = Member(element, "custom");
  // A "custom" that is not an array adds no entries, so the group ends up empty and is left out by
  // the return value below.
  if (custom.isArray()) {
    for (const Json::Value& channel : custom) {
      group->entries.push_back(
          SdkCustomChannelEntry{TextNumber(Member(channel, "device_auto_id")), TextNumber(Member(channel, "channel_id"))});
    }
  }
  // Set from the vector rather than from a count in the answer, because ItemOf sizes its block by
  // channel_count but copies entries.size() elements. The two must not drift apart.
  group->head.channel_count = static_cast<int32_t>(group->entries.size());
  return !group->entries.empty();
}

std::vector<ChannelGroup> ReadChannelGroups(const Json::Value& root) {
  std::vector<ChannelGroup> groups;
  const Json::Value& data = Member(root, "data");
  // An answer without a "data" array counts as an empty list, not as an error: no items go out and
  // the closing result keeps the service's code.
  if (!data.isArray()) return groups;
  for (const Json::Value& element : data) {
    if (element.isNull()) continue;
    ChannelGroup group;
    if (ReadChannelGroup(element, &group)) groups.push_back(std::move(group));
  }
  return groups;
}

// Lays out head and entries back to back, so the host can read the group from one pointer. An
// empty vector stands for a failed allocation; it cannot be mistaken for a group, because a real
// item holds at least the head. CustomChannelItemSize has to cover the head plus channel_count
// entries, or the copies below would run past the block.
std::vector<unsigned char> ItemOf(const ChannelGroup& group) {
  std::vector<unsigned char> item;
  try {
    item.resize(CustomChannelItemSize(group.head.channel_count));
  } catch (const std::bad_alloc&) {
    return {};
  }
  std::memcpy(item.data(), &group.head, sizeof(group.head));
  std::memcpy(item.data() + sizeof(group.head), group.entries.data(),
              group.entries.size() * sizeof(SdkCustomChannelEntry));
  return item;
}

// Sends one message per group in list order. When an item cannot be allocated the rest of the list
// is dropped, while items already sent stay sent and the handler still reports its result.
void NotifyItems(CDeviceGroupInterface& self, const std::vector<ChannelGroup>& groups) {
  bool first = true;
  for (const ChannelGroup& group : groups) {
    std::vector<unsigned char> item = ItemOf(group);
    if (item.empty()) {
      WEB_LOG_ERROR("%s parse error(new failed)", kListParser);
      return;
    }
    // Only the first item carries itself as extra, with 4 as the extra length, which marks the
    // start of a list. For three groups that means three messages, the second and third with a
    // null extra and length 0.
    self.Notify(SDKMSG_GET_CUSTOM_CHANNEL_ITEM, item.data(), first ? item.data() : nullptr,
                static_cast<int>(item.size()), first ? 4 : 0);
    first = false;
  }
}

}  // namespace

// An unreadable block is answered with code 1 and no request is made. The 0 passed to RunChange is
// the id to report when sending fails, as the new group has no id at that point.
void OnAddCustomChannelReq(CDeviceGroupInterface& self, void* param1, void*) {
  SdkCustomChannelInfo group;
  if (!ReadCustomChannelAddBlock(param1, &group)) return groupsteps::NotifyNotSent(self, SDKMSG_ADD_CUSTOM_CHANNEL);
  FormBody body;
  body.Key("group_name", group.group_name).RawKey("device_str", ChannelList(group));
  RunChange(self, PostTo("[OnAddCustomChannelReq]", "/device/channel_custom_add", body.Text()),
            "[ParseAddCustomChannelResponse]", SDKMSG_ADD_CUSTOM_CHANNEL, 0);
}

void OnUpdateCustomChannelReq(CDeviceGroupInterface& self, void* param1, void*) {
  SdkCustomChannelInfo group;
  if (!ReadCustomChannelModifyBlock(param1, &group)) return groupsteps::NotifyNotSent(self, SDKMSG_MODIFY_CUSTOM_CHANNEL);
  FormBody body;
  body.Key("group_id", group.group_id);
  // The name goes along only when name_flag is 0. With any other value the body has just the id
  // and the channel list, which are sent either way.
  if (group.name_flag == 0) body.Key("group_name", group.group_name);
  body.RawKey("device_str", ChannelList(group));
  // The group's own id is handed over, so the report of a change that was not sent still tells the
  // host which group it concerns.
  RunChange(self, PostTo("[OnUpdateCustomChannelReq]", "/device/channel_custom_update", body.Text()),
            "[ParseUpdateCustomChannelResponse]", SDKMSG_MODIFY_CUSTOM_CHANNEL, group.group_id);
}

void OnDeleteCustomChannelReq(CDeviceGroupInterface& self, void* param1, void*) {
  const int32_t groupId = groupsteps::BlockInt(param1);
  groupsteps::RunGroupDelete(
      self,
      Request("[OnDeleteCustomChannelReq]", groupsteps::GroupUrl("/device/channel_custom_delete").Key("group_id", groupId)),
      "[ParseDeleteCustomChannelResponse]", SDKMSG_DELETE_CUSTOM_CHANNEL, groupId);
}

// The result message closes the exchange on each path: after the items when the answer was read,
// alone when the transfer failed or the answer was not accepted.
void OnGetCustomChannelReq(CDeviceGroupInterface& self, void*, void*) {
  std::string answer;
  SdkResult result{};
  if (!groupsteps::SendGroupRequest(Request("[OnGetCustomChannelReq]", groupsteps::GroupUrl("/device/channel_custom")),
                                    answer)) {
    MarkTransportFailure(result);
    groupsteps::NotifyResult(self, SDKMSG_GET_CUSTOM_CHANNEL, result);
    return;
  }
  Json::Value root;
  if (ReadAnswer(kListParser, answer, result, root, ServiceErrorLine::Comma)) NotifyItems(self, ReadChannelGroups(root));
  groupsteps::NotifyResult(self, SDKMSG_GET_CUSTOM_CHANNEL, result);
}
