// The inspection task list, the tasks of one store and the three people
// lists (executors, administrators, auditors).
#include <cstdlib>
#include <cstring>
#include <string>

#include "apigate/inspection_records.h"
#include "apigate/result_ids.h"
#include "core/web_log.h"
#include "requests/account_steps.h"
#include "requests/inspection/webinterface_inspection.h"
#include "requests/web_interface.h"
#include "requests/web_request.h"

namespace {

// Bounds how much of a people request is logged. OnGetStoreExamCreatorList applies the same limit
// to the body it logs itself.
constexpr size_t kPeopleLogLimit = 2000;
constexpr char kAdministratorRole[] = "管理员";

// Store ids as the caller wrote them ("12,15"); the comma stays a comma.
std::string StoreIdsParam(const void* block) { return TextParam(block, 1 << 20); }

// Null, objects and arrays give 0; numbers and texts are left to TextNumber.
int32_t TextOrNumber(const Json::Value& value) {
  return value.isString() || value.isNumeric() ? TextNumber(value) : 0;
}

// One user of a people list, read into the answer's working record, which
// starts zeroed once per answer: a user whose id or name is absent or no
// text keeps the value of the user before it.
SdkUserInfo ReadPerson(const Json::Value& entry, SdkUserInfo& working) {
  // The two fields are handled separately, so an entry with a name but no id pairs the new name
  // with the id already in the working record.
  const Json::Value& id = Member(entry, "user_id");
  if (id.isString()) working.dwUserId = TextNumber(id);
  const Json::Value& name = Member(entry, "user_name");
  if (name.isString()) CopyJsonText(name, working.achRealName, 128);
  return working;
}

// Groups of "data": {"role": {"roles_name"}, "user_list": [...]}.
void ReadRoleGroups(const Json::Value& data, bool withRoleIds, SdkExamUserListInfo& list) {
  // Data that is no list leaves the result without groups, which is still reported to the host as
  // an empty list.
  if (!data.isArray()) return;
  // Declared outside both loops, so the carried-over id or name also passes from the last user of
  // one group to the first of the next.
  SdkUserInfo working{};
  for (const Json::Value& entry : data) {
    SdkExamUserGroup group;
    const Json::Value& roleName = Member(Member(entry, "role"), "roles_name");
    if (roleName.isString()) CopyJsonText(roleName, group.achRoleName, 129);
    const Json::Value& users = Member(entry, "user_list");
    if (users.isArray()) {
      for (const Json::Value& user : users) {
        group.lstUsers.push_back(ReadPerson(user, working));
        // The role id comes from the users, not from the role object, so the last user of the
        // group decides it, and a group without users keeps the initial value.
        if (withRoleIds) group.nRoleId = TextOrNumber(Member(user, "role_auto_id"));
      }
    }
    // The group is moved, which is fine because the next round starts with a fresh one. Groups
    // without users are kept as well.
    list.lstGroups.push_back(std::move(group));
  }
}

// The administrators come as a flat list of users, so they are wrapped in one made-up group to
// give the host the same shape as the other people lists. The group is added even when there are
// no users.
void ReadAdministrators(const Json::Value& data, SdkExamUserListInfo& list) {
  SdkExamUserGroup group;
  // No role of the service stands behind this group, so it gets -1 instead of an id.
  group.nRoleId = -1;
  // The size of the constant includes its terminating zero, so the copied name is a complete
  // string.
  std::memcpy(group.achRoleName, kAdministratorRole, sizeof(kAdministratorRole));
  SdkUserInfo working{};
  if (data.isArray()) {
    for (const Json::Value& user : data) group.lstUsers.push_back(ReadPerson(user, working));
  }
  list.lstGroups.push_back(std::move(group));
}

enum class PeopleKind { Executors, Administrators, Auditors };

// Turns one answer into the list message for its kind. The caller's listTag travels back in nTag,
// so the host can tell which of its requests the list belongs to. Executors and auditors share the
// grouped layout and differ in whether role ids are read.
void ParsePeopleList(CWebInterface& self, const char* tag, int msgId, PeopleKind kind, int32_t listTag,
                     const std::string& answer) {
  SdkResult result{};
  Json::Value root;
  int serviceCode = 0;
  // An answer that does not parse or a refusal is only logged: the lists
  // fill pickers, and a picker keeps the people it already shows.
  const bool parsed = ParseEnvelope(tag, answer, result, root, serviceCode);
  if (parsed && serviceCode != 0) {
    WEB_LOG_ERROR("%s parse error, code=%d achReserved=%s", tag, serviceCode, result.achReserved);
  }
  // Nothing is sent to the host on this path, so a caller must not wait for a message that ends
  // the request.
  if (!parsed || serviceCode != 0) return;
  SdkExamUserListInfo list;
  list.nTag = listTag;
  const Json::Value& data = Member(root, "data");
  if (kind == PeopleKind::Administrators) {
    ReadAdministrators(data, list);
  } else {
    ReadRoleGroups(data, kind == PeopleKind::Executors, list);
  }
  NotifyResult(self, msgId, result, &list, sizeof(list));
}

// Takes the call by value because it sets the log limit and failure line on it, which leaves the
// three commands to supply only address, message id and kind. It returns once the answer has been
// parsed.
void SendPeopleRequest(CWebInterface& self, WebCall call, const char* parserTag, int msgId, PeopleKind kind,
                       int32_t listTag) {
  call.logLimit = kPeopleLogLimit;
  call.failureLine = SendFailureLine::TimeoutSpaced;
  std::string answer;
  // A failed transfer is only logged, as a refused answer is.
  if (!SendRequest(call, answer)) return;
  ParsePeopleList(self, parserTag, msgId, kind, listTag, answer);
}

// A missing or null counter gives 0 without being passed to TextNumber.
int32_t TaskNumber(const Json::Value& item, const char* key) {
  const Json::Value& value = Member(item, key);
  return value.isNull() ? 0 : TextNumber(value);
}

// Brings numbers and texts to one form, so a time sent as a number arrives as its digits. Other
// values give an empty text.
std::string TaskText(const Json::Value& item, const char* key) {
  const Json::Value& value = Member(item, key);
  return value.isString() || value.isNumeric() ? value.asString() : std::string();
}

SdkExamTaskItem ReadTask(const Json::Value& item) {
  SdkExamTaskItem task;
  task.nMissionId = TextNumber(Member(item, "mission_id"));
  task.strTitle = TaskText(item, "title");
  task.strStartTime = TaskText(item, "start_time");
  task.strEndTime = TaskText(item, "end_time");
  task.strCycle = TaskText(item, "cycle");
  // A cycle of 0 is shown as no cycle. Since TaskText has already turned the value into text, this
  // covers both the number 0 and the text "0".
  if (task.strCycle == "0") task.strCycle.clear();
  task.nFrequency = TaskNumber(item, "frequencg");
  const Json::Value& stores = Member(item, "store");
  // Only the number of stores is kept, not the stores themselves; anything but a list counts as 0.
  task.nStoreCount = stores.isArray() ? static_cast<int32_t>(stores.size()) : 0;
  task.nExamineStoreCount = TaskNumber(item, "examine_store_count");
  task.nExamineCount = TaskNumber(item, "examine_count");
  task.nAllCount = TaskNumber(item, "all_count");
  task.nExceedStatus = TaskNumber(item, "exceed_status");
  return task;
}

void ParseExamTaskListJsonStr(CWebInterface& self, const std::string& answer) {
  static constexpr char kTag[] = "[ParseExamTaskListJsonStr]";
  SdkResult result{};
  Json::Value root;
  int serviceCode = 0;
  // Only a page that was read is reported.
  if (!ParseEnvelope(kTag, answer, result, root, serviceCode)) return;
  if (serviceCode != 0) {
    WEB_LOG_ERROR("%s parse error, code=%d achReserved=%s", kTag, serviceCode, result.achReserved);
    return;
  }
  const Json::Value& data = Member(root, "data");
  SdkExamTaskPage page;
  page.nPageCount = TextNumber(Member(data, "page_count"));
  page.nCurrentCount = TextNumber(Member(data, "current_count"));
  page.nTotalCount = TextNumber(Member(data, "total_count"));
  // An empty, null or missing prev_page leaves the field at its initial value instead of writing
  // 0.
  if (!TaskText(data, "prev_page").empty()) page.nPrevPage = TextNumber(Member(data, "prev_page"));
  page.nCurrentPage = TextNumber(Member(data, "current_page"));
  page.nNextPage = TextNumber(Member(data, "next_page"));
  const Json::Value& items = Member(data, "items");
  if (items.isArray()) {
    for (const Json::Value& item : items) page.vecTasks.push_back(ReadTask(item));
  }
  // The announced size is the constant, not sizeof(page) as with the other lists here. A change to
  // the page record has to be checked against that constant.
  self.Notify(SDKMSG_GET_EXAM_TASK_LIST, &result, &page, sizeof(result), kExamTaskPageNotifiedBytes);
}

// Reports the result first, then one message per mission, then the whole list under an id chosen
// by mode. Three missions with mode 0 make five messages. If the result carries an error, the
// first message is also the last.
void ParseGetExamTaskResponse(CWebInterface& self, const std::string& answer, int32_t mode) {
  static constexpr char kTag[] = "[ParseGetExamTaskResponse]";
  SdkResult result{};
  SdkExamPageInfo tasks;
  Json::Value root;
  int serviceCode = 0;
  if (ParseEnvelope(kTag, answer, result, root, serviceCode)) {
    if (serviceCode != 0) WEB_LOG_ERROR("%s parse error, code=%d achReserved=%s", kTag, serviceCode, result.achReserved);
    const Json::Value& items = Member(Member(root, "data"), "items");
    // A refusal is logged above but does not return, so the code is tested again before the
    // entries are read. An answer without a list still counts as a success with no missions.
    if (result.nCode == 0 && items.isArray()) {
      for (const Json::Value& item : items) {
        SdkExamNameItem mission{};
        CopyJsonText(Member(item, "title"), mission.achTitle);
        mission.nId = TextNumber(Member(item, "mission_id"));
        tasks.vecTasks.push_back(mission);
      }
    }
  }
  NotifyResult(self, SDKMSG_GET_EXAM_TASK, result);
  if (result.nCode != 0) return;
  for (SdkExamNameItem& mission : tasks.vecTasks) {
    // The mission takes the place the result has in other messages, and there is no second block.
    // A receiver must read the first pointer as a SdkExamNameItem for this id.
    self.Notify(SDKMSG_GET_EXAM_TASK_ITEM, &mission, nullptr, sizeof(mission), 0);
  }
  // Mode 0 and mode 1 select which message carries the full list. With any other mode the host
  // gets just the result and the single items.
  const int msgId = mode == 0 ? SDKMSG_GET_EXAM_TASK2 : mode == 1 ? SDKMSG_GET_EXAM_TASK3 : 0;
  if (msgId != 0) NotifyResult(self, msgId, result, &tasks, sizeof(tasks));
}

}  // namespace

void OnGetExamTaskListReq(CWebInterface& self, void* param1, void*) {
  SdkExamPageInfo query;
  // Copies the four query fields one by one, because the same type also holds the task list, which
  // has no part in a request. Without a block the defaults of the type are sent.
  if (param1 != nullptr) {
    const auto& given = *static_cast<const SdkExamPageInfo*>(param1);
    query.nPage = given.nPage;
    query.nCount = given.nCount;
    query.nUserId = given.nUserId;
    query.nExceedStatus = given.nExceedStatus;
  }
  RequestUrl url(kServiceExamine, "/business/mission/pagePc");
  url.Standard(3)
      .Key("page", query.nPage)
      .Key("count", query.nCount)
      .Key("user_id", query.nUserId)
      .Key("exceed_status", query.nExceedStatus);
  WebCall call = WebCall::Get("[OnGetExamTaskListReq]", url.Text());
  call.failureLine = SendFailureLine::TimeoutSpaced;
  std::string answer;
  // A failed transfer reports nothing.
  if (!SendRequest(call, answer)) return;
  ParseExamTaskListJsonStr(self, answer);
}

// A failed transfer is reported as a failed template listing, the answer
// the tasks of a store share with it.
void OnGetExamTaskReq(CWebInterface& self, void* param1, void* param2) {
  RequestUrl url(kServiceExamine, "/mission/all");
  // The exceed_status filter is fixed at 0 here, whereas the task list command lets the caller
  // choose it.
  url.Standard(2).Key("exceed_status", 0).Key("store_id", IntParam(param1));
  WebCall call = WebCall::Get("[OnGetExamTaskReq]", url.Text());
  call.failureLine = SendFailureLine::TimeoutSpaced;
  std::string answer;
  if (!SendRequest(call, answer)) {
    NotifyTransportFailure(self, SDKMSG_GET_EXAM_TEMPLATE);
    return;
  }
  ParseGetExamTaskResponse(self, answer, IntParam(param2));
}

void OnGetStoreExamCreatorList(CWebInterface& self, void* param1, void* param2) {
  RequestUrl url(kServiceExamine, "/mission/addExecutor");
  url.Standard(3);
  FormBody body;
  // The store ids go into the body of a POST, so a long list does not lengthen the address; the
  // auditor list below sends them in the address.
  body.Key("store_ids", StoreIdsParam(param1));
  WebCall call = WebCall::Post("[OnGetStoreExamCreatorList]", url.Text(), body.Text());
  call.logRequest = false;
  // The body is logged here instead of by the call, and left out entirely when long: up to 1971
  // bytes are logged, since 1971 + 28 stays below 2000.
  if (body.Text().size() + 28 < kPeopleLogLimit) LogRequestLine("[OnGetStoreExamCreatorList]", body.Text());
  SendPeopleRequest(self, call, "[ParseStoreExamCreatorListJsonStr]", SDKMSG_GET_EXAM_CREATOR_LIST,
                    PeopleKind::Executors, IntParam(param2));
}

// Takes no stores, so the list tag is the first parameter here, while the executor and auditor
// commands expect it as the second.
void OnGetAdminList(CWebInterface& self, void* param1, void*) {
  RequestUrl url(kServiceExamine, "/user/admin");
  url.Standard(2).Key("from", 1);
  SendPeopleRequest(self, WebCall::Get("[OnGetAdminList]", url.Text()), "[ParseStoreExamAdminListJsonStr]",
                    SDKMSG_GET_ADMIN_LIST, PeopleKind::Administrators, IntParam(param1));
}

void OnGetStoreExamAuditorList(CWebInterface& self, void* param1, void* param2) {
  RequestUrl url(kServiceExamine, "/user/getAuditor");
  // The list tag is not part of the request; it is handed on below and comes back to the host with
  // the list.
  url.Standard(3).Key("store_ids", StoreIdsParam(param1));
  SendPeopleRequest(self, WebCall::Get("[OnGetStoreExamAuditorList]", url.Text()),
                    "[ParseStoreExamAuditorListJsonStr]", SDKMSG_GET_EXAM_ADUITOR_LIST, PeopleKind::Auditors,
                    IntParam(param2));
}

// The state of a background task of the service.
void OnCheckTaskState(CWebInterface& self, void* param1, void*) {
  static constexpr char kParser[] = "[ParaseCheckTaskStateResponse]";
  RequestUrl url(kServiceStandard, "/task/state");
  url.Standard(1).Key("task_id", IntParam(param1));
  WebCall call = WebCall::Get("[OnCheckTaskState]", url.Text());
  // The call's own failure line is off because the code below writes one with the transport
  // number, which SendRequestResult returns in place of a plain yes or no.
  call.failureLine = SendFailureLine::None;
  std::string answer;
  const int transport = SendRequestResult(call, answer);
  if (transport != 0) {
    WEB_LOG_ERROR("[OnCheckTaskState] fail %d", transport);
    NotifyTransportFailure(self, SDKMSG_CHECK_TASK_STATE);
    return;
  }
  SdkResult result{};
  Json::Value root;
  int serviceCode = 0;
  if (ParseEnvelope(kParser, answer, result, root, serviceCode, false)) {
    // A refusal is logged and then falls through to the message at the end, so the host hears the
    // outcome in each case, with the task id and state left unset.
    if (serviceCode != 0) {
      WEB_LOG_ERROR("%s parse error; nCode=%d", kParser, serviceCode);
    } else {
      const Json::Value& data = Member(root, "data");
      const Json::Value& taskId = Member(data, "task_id");
      // The answer fits into the result itself: the task id goes into nExtra, where the host can
      // match it to its request, and the state text into achReserved. No second block is sent.
      result.nExtra = taskId.isString() || taskId.isNumeric() ? std::atoi(taskId.asString().c_str()) : 0;
      CopyJsonText(Member(data, "state"), result.achReserved, 130);
    }
  }
  NotifyResult(self, SDKMSG_CHECK_TASK_STATE, result);
}
