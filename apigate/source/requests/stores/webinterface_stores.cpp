// Store and group lists: the visible stores (plain and owner form), the
// extended store list of a widget, the organisation groups and the fast
// group list, whose positional rows carry groups and stores at once.
#include <cstring>
#include <string>
#include <vector>

#include "apigate/car_license_api.h"
#include "apigate/result_ids.h"
#include "core/main_manager.h"
#include "core/request_codes.h"
#include "core/text_helpers.h"
#include "core/web_log.h"
#include "requests/answer_reader.h"
#include "requests/stores/webinterface_stores.h"
#include "requests/web_interface.h"
#include "requests/web_request.h"
#include "requests/webinterface_store_steps.h"
#include "vexor/base/clock.h"
#include "vexor/base/text.h"

namespace {

// The host puts a root group of its own, with this id, above the service's
// top-level groups.
constexpr int32_t kHostRootGroupId = 2;
// The licence-plate module of the extended store list.
constexpr int32_t kPlateModule = 3;
// "is_widget_expired" of a store whose widget subscription ran out.
constexpr int32_t kWidgetExpired = 4;
// Used for a store row that ends before the optional status cell.
constexpr int32_t kDefaultFastStoreStatus = 2;
// Cells 0 to 9 are required; the status in cell 10 is optional.
constexpr Json::ArrayIndex kFastRowMinCells = 10;

// Depth 1 and the parents 0 and 1 all mean "top level".
int32_t HostParent(int32_t parentId, int32_t depth) {
  // The depth wins over the parent: parent 7 at depth 1 becomes 2, and so does parent 0 or 1 at
  // any depth, while parent 7 at depth 3 stays 7.
  return (depth == 1 || parentId == 0 || parentId == 1) ? kHostRootGroupId : parentId;
}

// Reads the plain and the owner form, which differ in their message ids and in the status field. A
// success sends the result, sets the manager's list and then sends the end message; a failure
// sends the result alone and leaves that list as it was.
void ParseGetStoreListResponse(CWebInterface& self, const std::string& answer, bool ownerForm) {
  static constexpr char kTag[] = "[ParseGetStoreListResponse]";
  SdkResult result{};
  Json::Value root;
  std::vector<SdkStoreInfo> stores;
  ReadAnswer(kTag, answer, result, root);
  if (result.nCode == 0) {
    const Json::Value& data = Member(root, "data");
    if (data.isArray()) {
      for (const Json::Value& element : data) {
        if (element.isNull()) continue;
        SdkStoreInfo store{};
        store.nStoreId = TextNumber(Member(element, "store_id"));
        CopyJsonText(Member(element, "store"), store.achStoreName);
        CopyJsonText(Member(element, "store_code"), store.achStoreCode);
        store.nUserId = TextNumber(Member(element, "user_id"));
        CopyJsonText(Member(element, "user_name"), store.achUserName);
        const Json::Value& status = Member(element, "store_status");
        // The status is taken over only in the owner form; in the plain form it stays 0 from the
        // initialisation.
        if (ownerForm && !status.isNull()) store.nStoreStatus = TextNumber(status);
        stores.push_back(store);
      }
    }
  }
  // This message precedes the hand-over of the list, so a receiver should read the stores only
  // after the end message.
  storesteps::NotifyResult(self, ownerForm ? SDKMSG_GET_STORE_LIST2 : SDKMSG_GET_STORE_LIST, result);
  if (result.nCode != 0) return;
  CMainManager* manager = CMainManager::GetInstance();
  // A successful answer without a store array still sets the list, to an empty one.
  if (manager != nullptr) manager->SetStoreList(std::move(stores));
  storesteps::NotifyEmpty(self, ownerForm ? SDKMSG_GET_STORE_LIST_END2 : SDKMSG_GET_STORE_LIST_END);
}

// The result of the extended list; the stores to follow up in `ids`.
void ParseGetStoreListExResponse(const std::string& answer, SdkResult& result, std::string* ids) {
  Json::Value root;
  if (!ReadAnswer("[ParseGetStoreListExResponse]", answer, result, root)) return;
  const Json::Value& items = Member(Member(root, "data"), "items");
  if (!items.isArray()) return;
  for (const Json::Value& item : items) {
    // Stores with a subscription that ran out are left out here, even if the request asked the
    // service to include them.
    if (item.isNull() || TextNumber(Member(item, "is_widget_expired")) == kWidgetExpired) continue;
    // An id given as text is passed on unchanged and a numeric one is converted; the result is a
    // list such as "12,15".
    std::string id = Member(item, "store_id").isString() ? Member(item, "store_id").asString()
                                                           : std::to_string(TextNumber(Member(item, "store_id")));
    if (!ids->empty()) *ids += ",";
    *ids += id;
  }
}

// Turns one named-field element into a group; the positional rows of the fast list are read
// separately in ParseGetFastGroupResponse.
GroupInfo ReadGroup(const Json::Value& element) {
  GroupInfo group{};
  group.nGroupId = TextNumber(Member(element, "group_id"));
  group.nDepth = TextNumber(Member(element, "depth"));
  // Needs nDepth from the line above, since HostParent decides by depth as well as by parent.
  group.nParentId = HostParent(TextNumber(Member(element, "parent_id")), group.nDepth);
  const Json::Value& sort = Member(element, "sort");
  // Only a whole number sets the order here; a sort value sent as text counts as 0.
  group.nSort = sort.isIntegral() ? TextNumber(sort) : 0;
  CopyJsonText(Member(element, "group_name"), group.achGroupName);
  group.bIsStore = TextNumber(Member(element, "is_store")) != 0 ? 1 : 0;
  CopyJsonText(Member(element, "create_time"), group.achCreateTime);
  CopyJsonText(Member(element, "last_uptime"), group.achLastUptime);
  return group;
}

// Collects the groups first, because the result message has to go out before the single items. On
// success the order is result, one message per group, end; on failure the result is the only
// message.
void ParseGetAllGroupResponse(CWebInterface& self, const std::string& answer) {
  SdkResult result{};
  Json::Value root;
  std::vector<GroupInfo> groups;
  if (ReadAnswer("[ParseGetAllGroupResponse]", answer, result, root)) {
    const Json::Value& data = Member(root, "data");
    if (data.isArray()) {
      for (const Json::Value& element : data) {
        if (!element.isNull()) groups.push_back(ReadGroup(element));
      }
    }
  }
  storesteps::NotifyResult(self, SDKMSG_GET_GROUP_LIST, result);
  if (result.nCode != 0) return;
  for (GroupInfo& group : groups) self.Notify(SDKMSG_GET_GROUP_LIST_ITEM, &group, nullptr, sizeof(group), 0);
  storesteps::NotifyEmpty(self, SDKMSG_GET_GROUP_LIST_END);
}

// Gives a shared null value for a cell past the end of the row. It is static, so the returned
// reference stays valid after the call.
const Json::Value& Cell(const Json::Value& row, Json::ArrayIndex i) {
  static const Json::Value kNull;
  return i < row.size() ? row[i] : kNull;
}

// Each usable row yields a group, and a row flagged as a store also yields a store entry. The
// groups go out as single messages, the stores go to the manager as one list, and the last message
// tells that both are complete.
void ParseGetFastGroupResponse(CWebInterface& self, const std::string& answer) {
  static constexpr char kTag[] = "[ParseGetFastGroupResponse]";
  SdkResult result{};
  Json::Value root;
  std::vector<GroupInfo> groups;
  std::vector<SdkStoreInfo> stores;
  ReadAnswer(kTag, answer, result, root);
  if (result.nCode == 0) {
    const Json::Value& rows = Member(Member(root, "data"), "data");
    // An accepted answer without rows is turned into a failure, so the lists are not replaced by
    // nothing. An empty array, by contrast, is a valid empty result.
    if (rows.isNull()) {
      WEB_LOG_ERROR("%s Parse2 Failed!", kTag);
      result.nCode = kSdkCodeUnparsableAnswer;
    } else if (rows.isArray()) {
      for (const Json::Value& row : rows) {
        // A row shorter than its fixed cells is no group.
        if (!row.isArray() || row.size() < kFastRowMinCells) continue;
        GroupInfo group{};
        group.nGroupId = TextNumber(Cell(row, 0));
        CopyJsonText(Cell(row, 1), group.achGroupName);
        group.nDepth = TextNumber(Cell(row, 3));
        // The depth in cell 3 is read before the parent in cell 2, because HostParent needs both.
        group.nParentId = HostParent(TextNumber(Cell(row, 2)), group.nDepth);
        group.bIsStore = TextNumber(Cell(row, 4)) != 0 ? 1 : 0;
        group.nSort = TextNumber(Cell(row, 5));
        groups.push_back(group);
        // Plain groups end here; cells 6 to 10 are read only for stores.
        if (group.bIsStore == 0) continue;
        SdkStoreInfo store{};
        // A store row has one id, in cell 0, which serves as group id and store id alike.
        store.nStoreId = group.nGroupId;
        CopyJsonText(Cell(row, 1), store.achStoreName);
        CopyJsonText(Cell(row, 6), store.achStoreCode);
        store.bControlled = TextNumber(Cell(row, 7));
        store.nUserId = TextNumber(Cell(row, 8));
        CopyJsonText(Cell(row, 9), store.achUserName);
        // A row of exactly 10 cells has no status and gets the default; from 11 cells on, cell 10
        // is used.
        store.nStoreStatus = row.size() > 10 ? TextNumber(Cell(row, 10)) : kDefaultFastStoreStatus;
        stores.push_back(store);
      }
    }
  }
  storesteps::NotifyResult(self, SDKMSG_GET_FAST_GROUP_LIST, result);
  if (result.nCode != 0) return;
  for (GroupInfo& group : groups) self.Notify(SDKMSG_GET_GROUP_LIST_ITEM, &group, nullptr, sizeof(group), 0);
  CMainManager* manager = CMainManager::GetInstance();
  if (manager != nullptr) manager->SetStoreList(std::move(stores));
  storesteps::NotifyEmpty(self, SDKMSG_GET_FAST_GROUP_LIST_ITEM);
}

}  // namespace

// A param1 value of 1 selects the owner form, which adds is_owner to the query and reports under
// its own message ids. A failed transfer is reported under the same id as a refusal.
void OnGetStoreListReq(CWebInterface& self, void* param1, void*) {
  const bool ownerForm = storesteps::BlockInt(param1) == 1;
  RequestUrl url(kServiceBase, "/store/visible_stores");
  url.Standard(1);
  if (ownerForm) url.Key("is_owner", 1);
  WebCall call = WebCall::Get("[OnGetStoreListReq]", url.Text());
  call.acceptCompressed = true;
  std::string answer;
  if (!SendRequest(call, answer)) {
    SdkResult result{};
    MarkTransportFailure(result);
    storesteps::NotifyResult(self, ownerForm ? SDKMSG_GET_STORE_LIST2 : SDKMSG_GET_STORE_LIST, result);
    return;
  }
  ParseGetStoreListResponse(self, answer, ownerForm);
}

// Has four outcomes: a failure is notified with its code; a success for a module other than
// kPlateModule sends nothing; a plate request without stores sends its result at once; one with
// stores passes the ids on to the plate device list request.
void OnGetStoreListExReq(CWebInterface& self, void* param1, void*) {
  SdkStoreListExParam param{};
  if (param1 != nullptr) std::memcpy(&param, param1, sizeof(param));
  RequestUrl url(kServiceStandard, "/business/group/store/all");
  url.Standard(1);
  // The length is taken with the field's size as its bound, because the text comes from a fixed
  // array in the caller's block.
  const std::string type(param.achType, vexbase::FieldLength(param.achType, sizeof(param.achType)));
  const std::string widget(param.achWidgetId, vexbase::FieldLength(param.achWidgetId, sizeof(param.achWidgetId)));
  // Empty filters are left out of the query instead of being sent as empty values.
  if (!type.empty()) url.Key("type", type);
  if (!widget.empty()) url.Key("widget_id", widget);
  url.Key("with_expired_widget", param.nWithExpiredWidget).Key("with_module", param.nWithModule);
  std::string answer;
  std::string ids;
  SdkResult result{};
  if (!SendRequest(WebCall::Get("[OnGetStoreListExReq]", url.Text()), answer)) {
    MarkTransportFailure(result);
  } else {
    ParseGetStoreListExResponse(answer, result, &ids);
  }
  if (result.nCode != 0) {
    // The failure carries the code alone.
    SdkResult failure{};
    failure.nCode = result.nCode;
    storesteps::NotifyResult(self, SDKMSG_GET_STORE_LIST_EX, failure);
    return;
  }
  if (param.nWithModule != kPlateModule) return;
  if (ids.empty()) {
    storesteps::NotifyResult(self, SDKMSG_GET_STORE_LIST_EX2, result);
    return;
  }
  // The text belongs to the local ids string, so the pointer is valid only until this function
  // returns.
  Sdk_Get_Cheliu_Devlist(ids.c_str());
}

// Loads the organisation groups with named fields. A failed transfer is reported under the id that
// the parser uses for its result, so the receiver has one place to look for failures.
void OnGetAllGroupReq(CWebInterface& self, void*, void*) {
  RequestUrl url(kServiceBase, "/store/user_groups");
  url.Token().Key("av", 1).Key("limit", 1).Key("platform", "pc");
  WebCall call = WebCall::Get("[OnGetAllGroupReq]", url.Text());
  call.acceptCompressed = true;
  std::string answer;
  if (!SendRequest(call, answer)) {
    SdkResult result{};
    MarkTransportFailure(result);
    storesteps::NotifyResult(self, SDKMSG_GET_GROUP_LIST, result);
    return;
  }
  ParseGetAllGroupResponse(self, answer);
}

// Loads groups and stores in one request and logs two durations: the first covers the transfer
// alone, the second also the parsing and the notifications.
void OnGetFastGroupReq(CWebInterface& self, void*, void*) {
  const uint32_t begin = vexbase::Clock().TickCount();
  RequestUrl url(kServiceBase, "/store/flash_user_groups");
  url.Standard(2);
  WebCall call = WebCall::Get("[OnGetFastGroupReq]", url.Text());
  call.acceptCompressed = true;
  std::string answer;
  const bool sent = SendRequest(call, answer);
  uint32_t end = vexbase::Clock().TickCount();
  // The unsigned difference stays right when the tick counter wraps: begin 4294967290 and end 10
  // give a cost of 16.
  DebugPrintf("[DEVICE_LIST_TEST] group_list threadid:%d begin:%u end:%u cost:%u\n", storesteps::ThreadId(), begin, end,
              end - begin);
  if (!sent) {
    SdkResult result{};
    MarkTransportFailure(result);
    storesteps::NotifyResult(self, SDKMSG_GET_FAST_GROUP_LIST, result);
  } else {
    ParseGetFastGroupResponse(self, answer);
  }
  // Read again after the result was delivered; taking it earlier would leave the handling time out
  // of the second line.
  end = vexbase::Clock().TickCount();
  DebugPrintf("[DEVICE_LIST_TEST] group_list all threadid[%d]  begin:%u end:%u cost:%u\n", storesteps::ThreadId(), begin, end,
              end - begin);
}
