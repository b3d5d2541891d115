// The signed-in user's rights: a chain of up to four requests on one worker
// (the permission ids, the widgets assigned to them, the business widgets
// when the device-view widget is not known yet, the names from the module
// tree), ending in one SDKMSG_GET_PERMISSION_LIST and, on success, one item
// per right and the end notice.
#include <cstring>
#include <string>
#include <vector>

#include "apigate/widget_api.h"
#include "core/interface_classes.h"
#include "core/main_manager.h"
#include "core/result_codes.h"
#include "core/web_log.h"
#include "requests/web_request.h"
#include "requests/widgets/device_widget_commands.h"
#include "requests/widgets/widget_answer.h"
#include "vexor/base/text.h"

namespace {

// Permission ids grow by this many characters per level of the tree.
constexpr size_t kPermissionLevelChars = 4;
constexpr char kTopParentId[] = "1";

using Items = std::vector<PermissionItem>;

bool DeviceViewWidgetKnown() {
  CMainManager* manager = CMainManager::GetInstance();
  return manager != nullptr && manager->GetWidgetFlag() != 0;
}

void MarkDeviceViewWidget() {
  CMainManager* manager = CMainManager::GetInstance();
  if (manager != nullptr) manager->SetWidgetFlag(1);
}

int ItemCount(const Items& items) { return static_cast<int>(items.size()); }

// Sends the GET of one step; false (with the timeout line logged) when it
// could not be sent.
bool SendStep(const char* tag, const RequestUrl& url, std::string& answer) {
  return SendRequest(WebCall::Get(tag, url.Text()), answer);
}

// Reads the envelope of a step's answer into `result`; true when "data" is
// to be read (the service's code is 0).
bool ReadStepAnswer(const char* tag, const std::string& answer, const Items& items, SdkResult& result,
                    Json::Value& root) {
  std::memset(&result, 0, sizeof(result));
  if (!ParseWidgetAnswer(tag, answer, root)) {
    result.nCode = kSdkCodeUnparsableAnswer;
    return false;
  }
  CopyAnswerMessage(root, result);
  const int32_t serviceCode = AnswerServiceCode(root);
  result.nCode = ServerCodeToSdkCode(serviceCode);
  if (serviceCode != 0) {
    WEB_LOG_ERROR("%s parse error; nCode=%d, achReserved=%s, listsize=%d", tag, serviceCode, result.achReserved,
                  ItemCount(items));
  }
  return result.nCode == kSdkCodeSuccess;
}

PermissionItem NewItem(const std::string& permissionId) {
  PermissionItem item{};
  vexbase::CopyToField(permissionId, item.achPermissionID, sizeof(item.achPermissionID));
  const std::string stored = item.achPermissionID;
  if (stored.size() <= kPermissionLevelChars) {
    vexbase::CopyToField(kTopParentId, item.achParentID, sizeof(item.achParentID));
  } else {
    vexbase::CopyToField(stored.substr(0, stored.size() - kPermissionLevelChars), item.achParentID,
                         sizeof(item.achParentID));
  }
  item.emPermission = WidgetIdToIndex(item.achPermissionID);
  return item;
}

// A text member as the parsers read it: texts and numbers as their text,
// anything else empty.
std::string PermissionTextOf(const Json::Value& value) {
  char field[128] = {};
  CopyJsonText(value, field);
  return field;
}

void ParseGetPermissionListResponse(const std::string& answer, Items& items, SdkResult& result) {
  static constexpr char kTag[] = "[ParseGetPermissionListResponse]";
  Json::Value root;
  if (!ReadStepAnswer(kTag, answer, items, result, root)) return;
  const Json::Value& data = Member(root, "data");
  if (!data.isArray()) return;
  for (const Json::Value& element : data) items.push_back(NewItem(PermissionTextOf(element)));
}

void ParseGetWidgetListResponse(const std::string& answer, Items& items, SdkResult& result) {
  static constexpr char kTag[] = "[ParseGetWidgetListResponse]";
  Json::Value root;
  if (!ReadStepAnswer(kTag, answer, items, result, root)) return;
  const Json::Value& data = Member(root, "data");
  if (!data.isArray()) return;
  for (const Json::Value& element : data) {
    if (element.isNull()) continue;
    const std::string code = PermissionTextOf(Member(element, "code"));
    const std::string widgetId = PermissionTextOf(Member(element, "widget_id"));
    for (PermissionItem& item : items) {
      if (code != item.achPermissionID) continue;
      if (!widgetId.empty()) {
        vexbase::CopyToField(widgetId, item.achWidgetID, sizeof(item.achWidgetID));
        item.emPermission = WidgetIdToIndex(item.achWidgetID);
        if (item.emPermission == kDeviceViewWidgetIndex) MarkDeviceViewWidget();
      }
      break;
    }
  }
}

// The open device-view widget of the business widget list, reported at once
// as an item of its own; nothing else of the answer is kept.
void ParseGetBussWidgetResponse(CDeviceWidgetInterface& self, const std::string& answer, const Items& items) {
  static constexpr char kTag[] = "[ParseGetBussWidgetResponse]";
  SdkResult result{};
  Json::Value root;
  if (!ReadStepAnswer(kTag, answer, items, result, root)) return;
  const Json::Value& data = Member(root, "data");
  if (!data.isArray()) return;
  for (const Json::Value& element : data) {
    const Json::Value& detail = Member(element, "detail");
    if (!detail.isArray()) continue;
    for (const Json::Value& entry : detail) {
      PermissionItem item{};
      CopyJsonText(Member(entry, "widget_id"), item.achPermissionID);
      if (WidgetIdToIndex(item.achPermissionID) != kDeviceViewWidgetIndex) continue;
      if (TextNumber(Member(entry, "open")) != 1) continue;
      MarkDeviceViewWidget();
      item.emPermission = kDeviceViewWidgetIndex;
      self.Notify(SDKMSG_GET_ALL_MODULE_ITEM, &item, nullptr, sizeof(item), 0);
      break;
    }
  }
}

// Names every item whose id is the code of a module of `modules`, then the
// modules below; below the top level a module without a code names nothing.
void FillSubModuleNames(const Json::Value& modules, Items& items, bool topLevel) {
  if (!modules.isArray()) return;
  for (const Json::Value& module : modules) {
    if (module.isNull()) continue;
    const std::string code = PermissionTextOf(Member(module, "code"));
    if (topLevel || !code.empty()) {
      for (PermissionItem& item : items) {
        if (code == item.achPermissionID) {
          CopyJsonText(Member(module, "name"), item.achPermissionName);
        }
      }
    }
    const Json::Value& sub = Member(module, "sub");
    if (!sub.isNull()) FillSubModuleNames(sub, items, false);
  }
}

void ParseGetAllModuleResponse(const std::string& answer, Items& items, SdkResult& result) {
  static constexpr char kTag[] = "[ParseGetAllModuleResponse]";
  Json::Value root;
  if (!ReadStepAnswer(kTag, answer, items, result, root)) return;
  FillSubModuleNames(Member(root, "data"), items, true);
}

void NotifyChainResult(CDeviceWidgetInterface& self, SdkResult& result) {
  self.Notify(SDKMSG_GET_PERMISSION_LIST, &result, nullptr, sizeof(result), 0);
}

using StepParser = void (*)(const std::string& answer, Items& items, SdkResult& result);

// Sends a step and reads its answer with `parse`; code 1 when it could not
// be sent.
SdkResult RunStepRequest(const char* tag, const RequestUrl& url, Items& items, StepParser parse) {
  std::string answer;
  SdkResult result{};
  if (!SendStep(tag, url, answer)) {
    MarkTransportFailure(result);
  } else {
    parse(answer, items, result);
  }
  return result;
}

// Step 1; false when the chain ended (its result sent).
bool RunPermissionStep(CDeviceWidgetInterface& self, int32_t userId, Items& items) {
  static constexpr char kTag[] = "[OnGetPermissionListReq]";
  RequestUrl url(kServiceBase, "/role/user_permissions_functional_list");
  url.Token().Key("av", 1).Key("role_id", userId).Key("platform", "pc");
  SdkResult result = RunStepRequest(kTag, url, items, ParseGetPermissionListResponse);
  if (result.nCode == kSdkCodeSuccess) return true;
  NotifyChainResult(self, result);
  return false;
}

// Step 2; false when the chain ended.
bool RunWidgetStep(CDeviceWidgetInterface& self, Items& items) {
  static constexpr char kTag[] = "[OnGetWidgetListReq]";
  RequestUrl url(kServiceBase, "/role/user_widget_list");
  url.Standard(1);
  SdkResult result = RunStepRequest(kTag, url, items, ParseGetWidgetListResponse);
  if (result.nCode == kSdkCodeSuccess) return true;
  NotifyChainResult(self, result);
  return false;
}

// Step 3 never ends the chain.
void RunBussWidgetStep(CDeviceWidgetInterface& self, const Items& items) {
  static constexpr char kTag[] = "[OnGetBussWidgetReq]";
  RequestUrl url(kServiceBase, "/widget/b_widget_list");
  url.Standard(3);
  std::string answer;
  if (SendStep(kTag, url, answer)) ParseGetBussWidgetResponse(self, answer, items);
}

// Step 4 always ends the chain: its result, then the items and the end.
void RunModuleStep(CDeviceWidgetInterface& self, Items& items) {
  static constexpr char kTag[] = "[OnGetAllModuleReq]";
  RequestUrl url(kServiceBase, "/common/all_module");
  url.Standard(1);
  SdkResult result = RunStepRequest(kTag, url, items, ParseGetAllModuleResponse);
  NotifyChainResult(self, result);
  if (result.nCode != kSdkCodeSuccess) return;
  for (PermissionItem item : items) self.Notify(SDKMSG_GET_ALL_MODULE_ITEM, &item, nullptr, sizeof(item), 0);
  self.Notify(SDKMSG_GET_ALL_MODULE_END, nullptr, nullptr, 0, 0);
}

}  // namespace

void OnGetPermissionListReq(CDeviceWidgetInterface& self, void* param1, void*) {
  int32_t userId = 0;
  if (param1 != nullptr) std::memcpy(&userId, param1, sizeof(userId));
  Items& items = self.PermissionItems();
  items.clear();
  if (!RunPermissionStep(self, userId, items)) return;
  if (!RunWidgetStep(self, items)) return;
  if (!DeviceViewWidgetKnown()) RunBussWidgetStep(self, items);
  RunModuleStep(self, items);
}
