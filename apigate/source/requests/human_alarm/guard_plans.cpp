// The guard-plan list (2106): a page of plans, their aliases, devices and
// receivers put into the manager's three lists, each plan naming its share
// by positions from 1 (Sdk_GetHumanSetExInfo hands the lists over).
#include <cstdio>
#include <string>
#include <vector>

#include "core/interface_classes.h"
#include "core/main_manager.h"
#include "core/param_block.h"
#include "requests/human_alarm/human_alarm_commands.h"
#include "requests/human_alarm/human_alarm_steps.h"
#include "vexor/base/text.h"

namespace {

// Positions of one plan's share of a list; the counter runs over the
// whole answer.
struct GuardListRange {
  // Zero in both fields means an empty share; a real position is at least 1, so 0 cannot be
  // mistaken for an entry.
  int32_t first = 0;
  int32_t last = 0;
};

// Turns the number of entries a plan just added into positions and moves the counter past them.
// With the counter at 1, a plan adding 3 gets 1 to 3 and leaves 4; a plan adding none gets 0 and 0
// and leaves 4 alone; the next one, adding 2, gets 4 to 5.
GuardListRange AdvanceGuardRange(int32_t& counter, Json::ArrayIndex added) {
  if (added == 0) return {};
  const GuardListRange range{counter, static_cast<int32_t>(counter + static_cast<int32_t>(added) - 1)};
  counter += static_cast<int32_t>(added);
  return range;
}

// "hh:mm"; what does not read as two numbers stays 0.
void ReadGuardClock(const Json::Value& value, uint8_t& hour, uint8_t& minute) {
  char text[16] = {};
  CopyJsonText(value, text);
  int h = 0;
  int m = 0;
  // Both numbers must read before either byte is written, so "8" alone does not leave an hour
  // without its minute. "08:30" gives 8 and 30, and text after the second number is ignored.
  if (std::sscanf(text, "%d:%d", &h, &m) != 2) return;
  hour = static_cast<uint8_t>(h);
  minute = static_cast<uint8_t>(m);
}

SdkHumanAlarmTime ReadGuardTime(const Json::Value& range) {
  SdkHumanAlarmTime time{};
  ReadGuardClock(Member(range, "s_tm"), time.start_hour, time.start_minute);
  ReadGuardClock(Member(range, "e_tm"), time.end_hour, time.end_minute);
  return time;
}

// One reader must serve a whole answer, with its plans read in order: the counters continue from
// plan to plan, and each Read also appends to the manager's lists. A second reader for the same
// page would start again at 1 and point at the first plan's entries.
class GuardPlanReader {
 public:
  explicit GuardPlanReader(CMainManager& manager) : manager_(manager) {}

  SdkHumanAlarmSet Read(const Json::Value& item) {
    SdkHumanAlarmSet plan{};
    // A plan that is not an object adds nothing to the lists and moves no counter, but its zero
    // record is still returned.
    if (!item.isObject()) return plan;
    plan.id = TextNumber(Member(item, "id"));
    plan.user_id = TextNumber(Member(item, "user_id"));
    plan.plan_status = TextNumber(Member(item, "plan_status"));
    plan.b_auto_id = TextNumber(Member(item, "b_auto_id"));
    plan.store_id = TextNumber(Member(item, "store_id"));
    plan.is_del = TextNumber(Member(item, "is_del"));
    CopyJsonText(Member(item, "pic"), plan.pic);
    CopyJsonText(Member(item, "store_name"), plan.store_name);
    CopyJsonText(Member(item, "sms_phone_notice"), plan.sms_phone_notice);
    const Json::Value& times = Member(item, "execute_time");
    // Ranges beyond kHumanAlarmMaxTimes are dropped, and time_count ends as the number kept. It
    // stays 0 when the member is not an array.
    for (Json::ArrayIndex i = 0; times.isArray() && i < times.size() && i < kHumanAlarmMaxTimes; ++i) {
      plan.times[i] = ReadGuardTime(times[i]);
      plan.time_count = static_cast<int32_t>(i + 1);
    }
    // The aliases are added while the argument is evaluated, so the range is worked out from the
    // number really put in. Devices and receivers below follow the same pattern with their own
    // counters.
    const GuardListRange aliases = AdvanceGuardRange(aliasCounter_, AddAliases(Member(item, "alias")));
    plan.alias_first = aliases.first;
    plan.alias_last = aliases.last;
    const GuardListRange devices = AdvanceGuardRange(deviceCounter_, AddDevices(Member(item, "devices")));
    plan.device_first = devices.first;
    plan.device_last = devices.last;
    const GuardListRange users = AdvanceGuardRange(userCounter_, AddUsers(Member(item, "accept_users")));
    plan.user_first = users.first;
    plan.user_last = users.last;
    return plan;
  }

 private:
  // An alias that is not a string goes in as an empty one instead of being skipped. Otherwise the
  // returned size would exceed the entries added, and the positions of later plans would shift.
  Json::ArrayIndex AddAliases(const Json::Value& aliases) {
    if (!aliases.isArray()) return 0;
    for (const Json::Value& alias : aliases) {
      manager_.AddAlarmSetAlias(alias.isString() ? alias.asString() : std::string(), false);
    }
    return aliases.size();
  }

  // One record goes in per element, so the array's size is also the number added.
  Json::ArrayIndex AddDevices(const Json::Value& devices) {
    if (!devices.isArray()) return 0;
    for (const Json::Value& device : devices) {
      manager_.AddAlarmSetDevice(SdkHumanAlarmSetDevice{TextNumber(Member(device, "device_auto_id")),
                                                        TextNumber(Member(device, "channel_id"))},
                                 false);
    }
    return devices.size();
  }

  // Fills only the id and the two names; the rest of the user record stays zero.
  Json::ArrayIndex AddUsers(const Json::Value& users) {
    if (!users.isArray()) return 0;
    for (const Json::Value& entry : users) {
      SdkUserInfo user{};
      user.dwUserId = TextNumber(Member(entry, "user_id"));
      CopyJsonText(Member(entry, "user_name"), user.achUserName);
      CopyJsonText(Member(entry, "real_name"), user.achRealName);
      manager_.AddAlarmSetUser(user, false);
    }
    return users.size();
  }

  CMainManager& manager_;
  int32_t aliasCounter_ = 1;
  int32_t deviceCounter_ = 1;
  int32_t userCounter_ = 1;
};

}  // namespace

// Each way out reports once: a refused record, a failed transfer, an answer that cannot be used,
// or the finished page.
void OnQuerySetList(CHumanAlarmInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnQuerySetList]";
  SdkHumanAlarmSetQueryParam query{};
  if (!ReadParamRecord(param1, &query)) return RefuseHumanRequest(self, kTag, SDKMSG_QUERY_HUMAN_ALARM_SET);
  RequestUrl url(kServiceBase, "/Human/list_store_alarm");
  url.Token().Key("page_num", query.page_num).Key("page_size", query.page_size);
  // The status and store name are filters and go into the address only when set, so a query
  // without them asks for plans of any status and store.
  if (query.status != kHumanAlarmSetAnyStatus) url.Key("status", query.status);
  const std::string storeName = vexbase::FieldText(query.store_name);
  if (!storeName.empty()) url.Key("store_name", storeName);
  url.Key("av", 1).RawKey("platform", "pc");
  std::string answer;
  if (!SendOrReportFailure(self, SDKMSG_QUERY_HUMAN_ALARM_SET, WebCall::Get(kTag, url.Text()), answer)) return;
  SdkResult result{};
  Json::Value root;
  const AnswerEnvelope envelope = ReadHumanAnswer("[ParseQuerySetListResponse]", answer, result, root);
  CMainManager* manager = CMainManager::GetInstance();
  // A missing manager also ends here, because the reader below keeps a reference to it.
  if (!envelope.parsed || result.nCode != 0 || manager == nullptr) {
    return NotifyHuman(self, SDKMSG_QUERY_HUMAN_ALARM_SET, result);
  }
  // The devices and receivers of an earlier answer go; its aliases stay
  // until the caller takes them.
  std::vector<SdkHumanAlarmSetDevice> oldDevices;
  std::vector<SdkUserInfo> oldUsers;
  // This has to come before the reader adds anything, since its positions count from 1. It also
  // comes after the checks above, so a failed query leaves the earlier devices and receivers in
  // place.
  manager->GetAlarmSetDevices(&oldDevices, true);
  manager->GetAlarmSetUsers(&oldUsers, true);
  const Json::Value& data = Member(root, "data");
  const Json::Value& list = Member(data, "list");
  GuardPlanReader reader(*manager);
  std::vector<SdkHumanAlarmSet> plans;
  // Every element gives a record, even one that is not an object, so the records in the block
  // match the count in the page header.
  for (Json::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) plans.push_back(reader.Read(list[i]));
  const std::vector<uint8_t> block = HumanResultBlock(ReadHumanPageHeader(data), plans);
  NotifyHuman(self, SDKMSG_QUERY_HUMAN_ALARM_SET, result, block.data(), block.size());
}
