// Add (2107) and change (2108) a guard plan, delete plans (2109), change
// their state (2110), times (2111) and receivers (2112). Each is answered
// with one result without an extra block; the service's 72003 on a delete
// or state change means the plans are already so and counts as done.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/interface_classes.h"
#include "core/main_manager.h"
#include "core/param_block.h"
#include "requests/account_steps.h"
#include "requests/human_alarm/human_alarm_commands.h"
#include "requests/human_alarm/human_alarm_steps.h"
#include "vexor/base/text.h"

namespace {

// Posts changes to guard plans, one GuardChange row for each kind of change. A handler builds the
// form, and PostGuardForm sends it, reads the answer and makes the single notice. Adding and
// editing run through ChangeGuardPlan, which needs device and receiver lists and takes them from
// the request or from those staged in CMainManager. The other four handlers take plan ids and new
// values straight from their parameters. The staged lists are the only state that outlives a call,
// and fetching them changes it.
constexpr int kGuardAlreadySo = 72003;

// All that differs between the changes once the form is built. The strings are literals, so the
// pointers stay valid for the whole run. A new kind of change needs its own row and its own result
// id.
struct GuardChange {
  const char* tag;
  const char* parser;
  const char* path;
  int resultId;
  bool alreadySoIsDone;
};

constexpr GuardChange kAddGuard{"[OnAddAlarmSet]", "[ParseAddAlarmSetResponse]", "/Human/set_store_alarm",
                                SDKMSG_ADD_HUMAN_ALARM_SET, false};
constexpr GuardChange kEditGuard{"[OnUpdateAlarmSet]", "[ParseUpdateAlarmSetResponse]", "/Human/edit_store_alarm",
                                 SDKMSG_UPDATE_HUMAN_ALARM_SET, false};
constexpr GuardChange kDeleteGuard{"[OnDeleteAlarmSet]", "[ParseDeleteAlarmSetResponse]", "/Human/del_store_alarm",
                                   SDKMSG_DELETE_HUMAN_ALARM_SET, true};
constexpr GuardChange kGuardState{"[OnUpdateAlarmSetState]", "[ParseUpdateAlarmSetStateResponse]",
                                  "/Human/status_store_alarm", SDKMSG_UPDATE_HUMAN_ALARM_SET_STATE, true};
constexpr GuardChange kGuardTime{"[OnUpdateAlarmSetTime]", "[ParseUpdateAlarmSetTimeResponse]", "/Human/batchAlarmTime",
                                 SDKMSG_UPDATE_HUMAN_ALARM_SET_TIME, false};
constexpr GuardChange kGuardUser{"[OnUpdateAlarmSetUser]", "[ParseUpdateAlarmSetUserResponse]",
                                 "/Human/batchAlarmAccept", SDKMSG_UPDATE_HUMAN_ALARM_SET_USER, false};

// Posts the form and reports the outcome with `echo` in nExtra.
void PostGuardForm(CHumanAlarmInterface& self, const GuardChange& change, const std::string& url,
                   const std::string& body, int32_t echo = 0) {
  std::string answer;
  SdkResult result{};
  // A failed send skips the parsing but not the notice below, so the caller hears of it through
  // the same message.
  if (SendOrMarkFailure(WebCall::Post(change.tag, url, body), answer, result)) {
    Json::Value root;
    const AnswerEnvelope envelope = ReadHumanAnswer(change.parser, answer, result, root);
    // Clears the error code that the answer left in the result. The service code is compared only
    // when the answer was parsed, as it has no meaning otherwise, and a row without the flag keeps
    // 72003 as an error.
    if (change.alreadySoIsDone && envelope.parsed && envelope.serviceCode == kGuardAlreadySo) result.nCode = 0;
  }
  // Set after the answer was read, so the echo replaces whatever nExtra held, on failure as well.
  result.nExtra = echo;
  NotifyHuman(self, change.resultId, result);
}

// base + path + "?token=...&av=1&platform=pc"
std::string GuardUrl(const GuardChange& change) {
  // Here the token goes into the address, so the forms posted to it carry none of their own. Add
  // and edit work the other way round, with the token in the form.
  RequestUrl url(kServiceBase, change.path);
  url.Standard(1);
  return url.Text();
}

std::string GuardDevicesJson(const std::vector<SdkHumanAlarmSetDevice>& devices) {
  std::string json = "[";
  for (const SdkHumanAlarmSetDevice& device : devices) {
    // A length of 1 is the opening bracket alone, so anything longer already holds an element and
    // needs a comma. No devices gives "[]", and device 7 with channel 0 gives
    // [{"device_auto_id":7,"channel_id":0}].
    if (json.size() > 1) json.push_back(',');
    json += "{\"device_auto_id\":" + std::to_string(device.nDeviceAutoId) +
            ",\"channel_id\":" + std::to_string(device.nChannelId) + "}";
  }
  return json + "]";
}

std::string GuardClockText(uint8_t hour, uint8_t minute) {
  // Eight bytes hold even the widest pair two uint8_t values can make, "255:255" and its
  // terminator. Hour 7 and minute 5 give "07:05".
  char text[8] = {};
  std::snprintf(text, sizeof(text), "%02d:%02d", hour, minute);
  return text;
}

std::string GuardTimesJson(const SdkHumanAlarmSet& plan) {
  std::string json = "[";
  // The count comes from the caller's record and is limited before it indexes the array. A
  // negative count gives "[]", and one past the maximum sends only the first kHumanAlarmMaxTimes
  // ranges.
  const int count = std::clamp(plan.time_count, 0, kHumanAlarmMaxTimes);
  for (int i = 0; i < count; ++i) {
    const SdkHumanAlarmTime& range = plan.times[i];
    if (i > 0) json.push_back(',');
    json += "{\"s_tm\":\"" + GuardClockText(range.start_hour, range.start_minute) + "\",\"e_tm\":\"" +
            GuardClockText(range.end_hour, range.end_minute) + "\"}";
  }
  return json + "]";
}

// Users 12 and 15 give "12,15"; no users give an empty string.
std::string GuardUserIds(const std::vector<SdkUserInfo>& users) {
  std::string ids;
  for (const SdkUserInfo& user : users) {
    if (!ids.empty()) ids.push_back(',');
    ids += std::to_string(user.dwUserId);
  }
  return ids;
}

// The request's own lists; one posted without them sends what the manager
// has staged. A change empties the manager's lists either way.
HumanAlarmSetLists GuardListsOf(const void* param2, bool edit) {
  HumanAlarmSetLists lists;
  CMainManager* manager = CMainManager::GetInstance();
  // Fetched even when the request brings its own lists, because the fetch is also what empties the
  // staged ones. Without a manager both lists start out empty.
  if (manager != nullptr) {
    manager->GetAlarmSetDevices(&lists.devices, edit);
    manager->GetAlarmSetUsers(&lists.users, edit);
  }
  // The pointer has no type, so the exact block size decides whether it is taken for a
  // HumanAlarmSetLists. A block of another size is ignored and the staged lists stay.
  if (param2 != nullptr && ParamBlockSize(param2) == sizeof(HumanAlarmSetLists)) {
    // Replaces both lists together, so an empty list in the request wins over a staged one. The
    // vectors are copied, and the caller's block stays as it was.
    lists = *static_cast<const HumanAlarmSetLists*>(param2);
  }
  return lists;
}

std::string GuardPlanBody(const SdkHumanAlarmSet& plan, const HumanAlarmSetLists& lists, bool edit) {
  FormBody body;
  body.Key("token", HumanToken());
  // An edit names the plan itself, while a new plan has no id at the service yet and names its
  // store.
  if (edit) {
    body.Key("plan_id", plan.id);
  } else {
    body.Key("store_id", plan.store_id);
  }
  body.Key("devices", GuardDevicesJson(lists.devices)).Key("plan_status", plan.plan_status);
  body.Key("execute_time", GuardTimesJson(plan)).Key("accept_user_id", GuardUserIds(lists.users));
  const std::string notice = vexbase::FieldText(plan.sms_phone_notice);
  if (!notice.empty()) body.Key("sms_phone_notice", notice);
  // The two paths get the same value under different keys, "source" for an edit and "platform" for
  // an addition.
  if (edit) {
    body.RawKey("source", "pc");
  } else {
    body.RawKey("platform", "pc");
  }
  return body.Text();
}

void ChangeGuardPlan(CHumanAlarmInterface& self, const GuardChange& change, void* param1, void* param2, bool edit) {
  SdkHumanAlarmSet plan{};
  // Returns before the lists are fetched, so a refused request leaves the staged ones for the next
  // attempt.
  if (!ReadParamRecord(param1, &plan)) return RefuseHumanRequest(self, change.tag, change.resultId);
  const std::string body = GuardPlanBody(plan, GuardListsOf(param2, edit), edit);
  // An addition echoes the id from the caller's record in nExtra, and an edit echoes 0.
  PostGuardForm(self, change, HumanServiceAddress(change.path), body, edit ? 0 : plan.id);
}

}  // namespace

void OnAddAlarmSet(CHumanAlarmInterface& self, void* param1, void* param2) {
  ChangeGuardPlan(self, kAddGuard, param1, param2, false);
}

void OnUpdateAlarmSet(CHumanAlarmInterface& self, void* param1, void* param2) {
  ChangeGuardPlan(self, kEditGuard, param1, param2, true);
}

void OnDeleteAlarmSet(CHumanAlarmInterface& self, void* param1, void*) {
  FormBody body(true);
  // The plan ids arrive as ready text and go out as they came; is_del is fixed at 1.
  body.Key("plan_id", HumanTextParam(param1)).RawKey("is_del", "1");
  PostGuardForm(self, kDeleteGuard, GuardUrl(kDeleteGuard), body.Text());
}

void OnUpdateAlarmSetState(CHumanAlarmInterface& self, void* param1, void* param2) {
  FormBody body;
  body.Key("plan_id", HumanTextParam(param1)).Key("plan_status", IntParam(param2));
  PostGuardForm(self, kGuardState, GuardUrl(kGuardState), body.Text());
}

void OnUpdateAlarmSetTime(CHumanAlarmInterface& self, void* param1, void* param2) {
  FormBody body(true);
  // The times are already text here and do not pass through GuardTimesJson, so neither its layout
  // nor its limit on the count is applied.
  body.Key("plan_id", HumanTextParam(param1)).Key("execute_time", HumanTextParam(param2));
  PostGuardForm(self, kGuardTime, GuardUrl(kGuardTime), body.Text());
}

void OnUpdateAlarmSetUser(CHumanAlarmInterface& self, void* param1, void* param2) {
  FormBody body;
  // The receiver ids are likewise the caller's own text; the staged users of the manager are
  // neither used nor emptied.
  body.Key("plan_id", HumanTextParam(param1)).Key("accept_user_id", HumanTextParam(param2));
  PostGuardForm(self, kGuardUser, GuardUrl(kGuardUser), body.Text());
}
