// The store managers: the query (2117), the fuller query that also collects
// the users visible in each store for Get_HumanAlarmUserList (2118), and
// the batch change of managers (2119). Every result carries the caller's
// tag in nExtra.
#include <map>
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

// A URL this long or longer is sent but not logged.
constexpr size_t kManagerEditLogLimit = 800;

struct ManagerQuery {
  const char* tag;
  const char* parser;
  int resultId;
  bool full;  // manager id, address and the visible users of each store
};

constexpr ManagerQuery kManagerQuery{"[OnGetHumanStoreManager]", "[ParseHumanStoreManagerResponse]",
                                     SDKMSG_GET_HUMAN_STORE_MANAGER, false};
constexpr ManagerQuery kManagerQueryFull{"[OnGetHumanStoreManager2]", "[ParseHumanStoreManagerResponse2]",
                                         SDKMSG_GET_HUMAN_STORE_MANAGER2, true};

SdkHumanStoreManager ReadStoreManager(const Json::Value& item, bool full) {
  SdkHumanStoreManager manager{};
  if (!item.isObject()) return manager;
  manager.store_id = TextNumber(Member(item, "store_id"));
  CopyJsonText(Member(item, "store_name"), manager.store_name);
  CopyJsonText(Member(item, "manager_account"), manager.manager_account);
  CopyJsonText(Member(item, "manager_name"), manager.manager_name);
  CopyJsonText(Member(item, "manager_mobile"), manager.manager_mobile);
  if (full) {
    manager.manager_id = TextNumber(Member(item, "manager_id"));
    CopyJsonText(Member(item, "store_detailed_addr"), manager.store_detailed_addr);
  }
  return manager;
}

std::vector<uint8_t> ManagerBlock(const std::vector<SdkHumanStoreManager>& managers) {
  return HumanResultBlock(static_cast<int32_t>(managers.size()), managers);
}

SdkUserInfo ReadVisibleUser(const Json::Value& item) {
  SdkUserInfo user{};
  user.dwUserId = TextNumber(Member(item, "user_id"));
  CopyJsonText(Member(item, "username"), user.achUserName);
  CopyJsonText(Member(item, "realname"), user.achRealName);
  CopyJsonText(Member(item, "mobile"), user.achMobile);
  return user;
}

// The users visible in one store; false when the store's request failed in
// any way (the store is then left out).
bool FetchVisibleUsers(int32_t storeId, std::vector<SdkUserInfo>& users) {
  RequestUrl url(kServiceBase, "/user/visible_users");
  url.Standard(1)
      .RawKey("page", "1")
      .RawKey("page_count", "999999")
      .Key("store_id", int64_t{static_cast<uint32_t>(storeId)});
  WebCall call = WebCall::Get("[OnGetHumanStoreManager2]", url.Text());
  call.logRequest = false;
  std::string answer;
  if (!SendRequest(call, answer)) return false;
  SdkResult result{};
  Json::Value root;
  ReadHumanAnswer(nullptr, answer, result, root, ServiceErrorLine::None);
  const Json::Value& data = Member(root, "data");
  if (result.nCode != 0 || data.isNull()) return false;
  for (Json::ArrayIndex i = 0; data.isArray() && i < data.size(); ++i) {
    if (!data[i].isNull()) users.push_back(ReadVisibleUser(data[i]));
  }
  return true;
}

// Every store of the answer in order, duplicates included; a later answer
// for the same store replaces an earlier one.
void CollectVisibleUsers(const Json::Value& stores) {
  std::map<int32_t, std::vector<SdkUserInfo>> usersByStore;
  for (Json::ArrayIndex i = 0; stores.isArray() && i < stores.size(); ++i) {
    if (stores[i].isNull()) continue;
    const int32_t storeId = TextNumber(Member(stores[i], "store_id"));
    std::vector<SdkUserInfo> users;
    if (FetchVisibleUsers(storeId, users)) usersByStore[storeId] = std::move(users);
  }
  if (CMainManager* manager = CMainManager::GetInstance()) manager->SetHumanAlarmUserList(&usersByStore);
}

void QueryStoreManagers(CHumanAlarmInterface& self, const ManagerQuery& query, void* param1, void* param2) {
  const int32_t tag = IntParam(param2);
  RequestUrl url(kServiceBase, "/Human/get_store_manager");
  url.Standard(1);
  FormBody body;
  body.Key("store_ids", HumanTextParam(param1));
  std::string answer;
  if (!SendOrReportFailure(self, query.resultId, WebCall::Post(query.tag, url.Text(), body.Text()), answer, tag))
    return;
  SdkResult result{};
  Json::Value root;
  const AnswerEnvelope envelope = ReadHumanAnswer(query.parser, answer, result, root);
  result.nExtra = tag;
  if (!envelope.parsed || result.nCode != 0) return NotifyHuman(self, query.resultId, result);
  const Json::Value& stores = Member(root, "data");
  std::vector<SdkHumanStoreManager> managers;
  for (Json::ArrayIndex i = 0; stores.isArray() && i < stores.size(); ++i) {
    managers.push_back(ReadStoreManager(stores[i], query.full));
  }
  if (query.full) CollectVisibleUsers(stores);
  const std::vector<uint8_t> block = ManagerBlock(managers);
  NotifyHuman(self, query.resultId, result, block.data(), block.size());
}

// [{"store_id":"1", "manager_id":"2", "manager_account":"a", "manager_mobile": "m"},...]
// with the texts as JSON strings, so a quotation mark or backslash in them
// cannot end the value.
std::string ManagersJson(const std::vector<SdkHumanStoreManager>& managers) {
  std::string json = "[";
  for (const SdkHumanStoreManager& manager : managers) {
    if (json.size() > 1) json.push_back(',');
    json +=
        "{\"store_id\":\"" + std::to_string(manager.store_id) + "\", \"manager_id\":\"" +
        std::to_string(manager.manager_id) +
        "\", \"manager_account\":" + Json::valueToQuotedString(vexbase::FieldText(manager.manager_account).c_str()) +
        ", \"manager_mobile\": " + Json::valueToQuotedString(vexbase::FieldText(manager.manager_mobile).c_str()) + "}";
  }
  return json + "]";
}

// The managers the request was posted with; one posted without them sends
// the manager's store-manager list.
std::vector<SdkHumanStoreManager> ManagersToSend(const void* param1) {
  if (param1 != nullptr && ParamBlockSize(param1) == sizeof(HumanStoreManagerBatch)) {
    return static_cast<const HumanStoreManagerBatch*>(param1)->managers;
  }
  CMainManager* manager = CMainManager::GetInstance();
  return manager != nullptr ? manager->GetHumanStoreManagers() : std::vector<SdkHumanStoreManager>();
}

}  // namespace

void OnGetHumanStoreManager(CHumanAlarmInterface& self, void* param1, void* param2) {
  QueryStoreManagers(self, kManagerQuery, param1, param2);
}

void OnGetHumanStoreManager2(CHumanAlarmInterface& self, void* param1, void* param2) {
  QueryStoreManagers(self, kManagerQueryFull, param1, param2);
}

void OnUpdateHumanStoreManager(CHumanAlarmInterface& self, void* param1, void* param2) {
  static constexpr char kTag[] = "[OnUpdateHumanStoreManager]";
  const int32_t tag = IntParam(param2);
  RequestUrl url(kServiceBase, "/Human/batch_edit_store_manager");
  url.Standard(1).Key("managers_json", ManagersJson(ManagersToSend(param1)));
  WebCall call = WebCall::Get(kTag, url.Text());
  call.logRequest = call.url.size() < kManagerEditLogLimit;
  std::string answer;
  if (!SendOrReportFailure(self, SDKMSG_UPDATE_HUMAN_STORE_MANAGER, call, answer, tag)) return;
  SdkResult result{};
  Json::Value root;
  ReadHumanAnswer("[ParseUpdateHumanStoreManage]", answer, result, root);
  result.nExtra = tag;
  NotifyHuman(self, SDKMSG_UPDATE_HUMAN_STORE_MANAGER, result);
}
