// All templates (after the inspection configuration), one template's
// details, and the details of an inspection task with its template.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "apigate/inspection_records.h"
#include "apigate/result_ids.h"
#include "core/param_block.h"
#include "core/web_log.h"
#include "requests/account_steps.h"
#include "requests/inspection/webinterface_inspection.h"
#include "requests/web_interface.h"
#include "requests/web_request.h"

namespace {

// The two constants share the value 3 but belong to different fields: this one is compared with
// the template's nValueType, the next with an item's nItemType.
constexpr int kTemplateRedLineScoring = 3;
constexpr int kTemplateDeductionItem = 3;

// Whether inspection pictures go to the service's own storage: refreshed by
// every configuration request, read by the template details.
std::atomic<int32_t> upSourceFlag{0};

// Null, booleans, arrays and objects give an empty string, which atoi and atof then turn into 0.
// The type test also matters because asString throws on arrays and objects.
std::string TemplateText(const Json::Value& value) {
  return value.isString() || value.isNumeric() ? value.asString() : std::string();
}

void RefreshExamConfig() {
  // Cleared before the request, so each early return below leaves 0 rather than the value of an
  // earlier configuration. A reader on another thread can see this 0 while the request is running.
  upSourceFlag.store(0);
  RequestUrl url(kServiceExamine, "/examine/config");
  url.Key("av", 3).RawKey("platform", "pc").Token();
  WebCall call = WebCall::Get("[OnGetExamConfig]", url.Text());
  call.failureLine = SendFailureLine::TimeoutWithHttpId;
  std::string answer;
  if (!SendRequest(call, answer)) return;
  SdkResult result{};
  Json::Value root;
  int serviceCode = 0;
  if (!ParseEnvelope("[OnGetExamConfig]", answer, result, root, serviceCode) || serviceCode != 0) return;
  const Json::Value& data = Member(root, "data");
  if (!data.isArray() || data.empty()) return;
  // Only the first element of the data array is looked at.
  const Json::Value& flag = Member(Member(data[0], "examine_config"), "is_up_source");
  // At most 15 characters reach atoi. The text "1" stores 1, text without leading digits stores 0,
  // and an absent flag keeps the 0 set above.
  if (!flag.isNull()) upSourceFlag.store(std::atoi(TemplateText(flag).substr(0, 15).c_str()));
}

// The defaults serve the single template's details; the task details pass their own values for
// both fields.
struct ContentRules {
  bool wideNumbers = false;   // categories_id and event_count as 64-bit numbers
  int32_t isDefaultZero = 0;  // carried by every entry of a task's template
};

// The narrow way reads leading digits, so "12abc" gives 12 and missing text gives 0. Both ways end
// in an int32_t, whatever `wide` says.
int32_t Number(const Json::Value& value, bool wide) { return wide ? TextNumber(value) : std::atoi(TemplateText(value).c_str()); }

// Flattens the nested content into two lists, appending to both. The head must be filled first,
// because its template id, last examine time and value type are used here. Content that isn't an
// array adds nothing.
void ReadTemplateContent(const Json::Value& content, const ExamTemplateInfo& head, const ContentRules& rules,
                 std::vector<SdkExamItem>& categories, std::vector<SdkExamItem>& items) {
  if (!content.isArray()) return;
  for (Json::ArrayIndex i = 0; i < content.size(); ++i) {
    const Json::Value& element = content[i];
    SdkExamItem category{};
    category.nTemplateId = head.nTemplateId;
    // The position in the content ties an item to its category. If the second of three categories
    // has no items, the categories still get 0, 1 and 2, and the items carry 0 or 2.
    category.nCategoryIndex = static_cast<int32_t>(i);
    category.nIsDefaultZero = rules.isDefaultZero;
    CopyJsonText(Member(element, "title"), category.achCategoryTitle);
    category.nCategoryId = Number(Member(element, "categories_id"), rules.wideNumbers);
    category.nItemType = Number(Member(element, "item_type"), false);
    category.nRedLine = Number(Member(element, "red_line"), false);
    category.nRedScope = Number(Member(element, "red_scope"), false);
    // Stored before the item list is checked, so a category without items still appears and the
    // indexes stay in step with the list.
    categories.push_back(category);
    const Json::Value& list = Member(element, "items");
    if (!list.isArray()) continue;
    for (const Json::Value& entry : list) {
      SdkExamItem item{};
      item.nTemplateId = head.nTemplateId;
      item.nCategoryIndex = static_cast<int32_t>(i);
      item.nCategoryId = category.nCategoryId;
      item.nIsDefaultZero = rules.isDefaultZero;
      std::memcpy(item.achCategoryTitle, category.achCategoryTitle, sizeof(item.achCategoryTitle));
      // Both copies take the size of the destination, so the source fields must be at least as
      // large.
      std::memcpy(item.achLastExamineTime, head.achLastExamineTime, sizeof(item.achLastExamineTime));
      item.nItemId = Number(Member(entry, "items_id"), false);
      CopyJsonText(Member(entry, "title"), item.achTitle);
      CopyJsonText(Member(entry, "explanation"), item.achExplanation);
      item.nValueType = Number(Member(entry, "value_type"), false);
      item.nSeriousType = Number(Member(entry, "serious_type"), false);
      item.nEventCount = Number(Member(entry, "event_count"), rules.wideNumbers);
      const float score = static_cast<float>(std::atof(TemplateText(Member(entry, "score")).substr(0, 63).c_str()));
      // With this scoring, each item brings its own type, scope and limit. Otherwise type and
      // scope come from the category and fRedLimit stays 0. nRedLine is the category's in both
      // cases.
      if (head.nValueType == kTemplateRedLineScoring) {
        item.nItemType = Number(Member(entry, "item_type"), false);
        item.nRedScope = Number(Member(entry, "red_scope"), false);
        item.fRedLimit = static_cast<float>(std::atof(TemplateText(Member(entry, "red_limit")).c_str()));
      } else {
        item.nItemType = category.nItemType;
        item.nRedScope = category.nRedScope;
      }
      item.nRedLine = category.nRedLine;
      // Needs the item type settled above. For a deduction item 5 becomes -5, while -5 and 0 stay
      // as they are, so a score that is already negative isn't turned positive.
      item.fScore = item.nItemType == kTemplateDeductionItem && score > 0 ? -score : score;
      const Json::Value& images = Member(entry, "criterion_image");
      if (images.isArray()) {
        for (const Json::Value& image : images) {
          // Tested before the write, so the index goes no higher than 2 and further images are
          // dropped. The limit has to fit the length of achCriterionImages. An image without a
          // path still takes a place.
          if (item.nCriterionImageCount == 3) break;
          CopyJsonText(Member(image, "image_path"), item.achCriterionImages[item.nCriterionImageCount++]);
        }
      }
      items.push_back(item);
    }
  }
}

// Shared by both kinds of details. Owner, user and the flags are not set here; the callers fill
// them in afterwards.
void ReadHead(const Json::Value& data, ExamTemplateInfo& head) {
  CopyJsonText(Member(data, "updated_at"), head.achUpdateTime);
  CopyJsonText(Member(data, "created_at"), head.achCreateTime);
  CopyJsonText(Member(data, "last_examine_time"), head.achLastExamineTime);
  CopyJsonText(Member(data, "hash"), head.achHash);
  CopyJsonText(Member(data, "title"), head.achTitle);
  head.nTemplateId = TextNumber(Member(data, "templates_id"));
  head.nValueType = TextNumber(Member(data, "value_type"));
  head.nItemCount = TextNumber(Member(data, "items_count"));
}

void ParseExamTemplateAllJsonStr(CWebInterface& self, const std::string& answer, int32_t tag) {
  static constexpr char kTag[] = "[ParseExamTemplateAllJsonStr]";
  SdkResult result{};
  SdkExamPageInfo all;
  // Hands the caller's tag back with the list.
  all.nTag = tag;
  Json::Value root;
  int serviceCode = 0;
  const bool parsed = ParseEnvelope(kTag, answer, result, root, serviceCode);
  if (parsed && serviceCode != 0) {
    WEB_LOG_ERROR("%s parse error, code=%d achReserved=%s", kTag, serviceCode, result.achReserved);
  }
  // A list that could not be read is only logged; the template choice keeps
  // what it shows.
  if (!parsed || serviceCode != 0) return;
  // A good answer without an item array still sends a notification, with an empty list.
  const Json::Value& items = Member(Member(root, "data"), "items");
  if (items.isArray()) {
    for (const Json::Value& item : items) {
      SdkExamNameItem entry{};
      // Only an id sent as a string is taken; in other forms nId stays 0, and the entry is added
      // all the same.
      if (Member(item, "templates_id").isString()) entry.nId = std::atoi(Member(item, "templates_id").asCString());
      if (Member(item, "title").isString()) CopyJsonText(Member(item, "title"), entry.achTitle);
      all.vecTemplates.push_back(entry);
    }
  }
  // The size given for the list is the fixed kExamPageInfoNotifiedBytes, not sizeof(all).
  self.Notify(SDKMSG_GET_EXAM_TEMPLATE_ALL, &result, &all, sizeof(result), kExamPageInfoNotifiedBytes);
}

// Unlike the list of all templates, this notifies even when the answer can't be read or the
// service refuses, with an empty detail. nExtra is set only once the envelope has been parsed.
void ParseExamTemplateDetailsJsonStr(CWebInterface& self, const std::string& answer, int32_t extra) {
  static constexpr char kTag[] = "[ParseExamTemplateDetailsJsonStr]";
  SdkResult result{};
  SdkExamTemplateDetail detail;
  Json::Value root;
  int serviceCode = 0;
  if (ParseEnvelope(kTag, answer, result, root, serviceCode)) {
    result.nExtra = extra;
    if (result.nCode == 0) {
      const Json::Value& data = Member(root, "data");
      ReadHead(data, detail.stHead);
      // Comes from the last configuration request, which is made by OnGetExamTemplateAllReq; until
      // that has run, the value is 0.
      detail.stHead.nIsUpSource = upSourceFlag.load();
      ReadTemplateContent(Member(data, "content"), detail.stHead, ContentRules{}, detail.vecCategories, detail.vecItems);
    }
    if (serviceCode != 0) WEB_LOG_ERROR("%s parse error, code=%d achReserved=%s", kTag, serviceCode, result.achReserved);
  }
  self.Notify(SDKMSG_GET_EXAM_TEMPLATE_DETAILS, &result, &detail, sizeof(result), kExamTemplateDetailNotifiedBytes);
}

// Reads the whole answer first, then sends it as a series of single records: the head, the stores,
// the categories, the items and a closing message.
void ParseGetExamTaskDetailsResponse(CWebInterface& self, const std::string& answer) {
  static constexpr char kTag[] = "[ParseGetExamTaskDetailsResponse]";
  SdkResult result{};
  Json::Value root;
  int serviceCode = 0;
  if (ParseEnvelope(kTag, answer, result, root, serviceCode, false) && serviceCode == 0) {
    const Json::Value& data = Member(root, "data");
    ExamTemplateInfo head{};
    const int32_t missionId = TextNumber(Member(data, "mission_id"));
    std::vector<SdkExamTaskStore> stores;
    const Json::Value& list = Member(data, "stores");
    if (list.isArray()) {
      for (const Json::Value& entry : list) {
        SdkExamTaskStore store{};
        store.nMissionId = missionId;
        store.nStoreId = TextNumber(Member(entry, "store_id"));
        store.nStoreCode = TextNumber(Member(entry, "store_code"));
        CopyJsonText(Member(entry, "store_name"), store.achStoreName);
        stores.push_back(store);
      }
    }
    const Json::Value& tpl = Member(data, "template");
    ReadHead(tpl, head);
    // The mission id travels in nOwnerId, the field that BuildStoreExamSaveBody later sends as
    // "mission_id".
    head.nOwnerId = missionId;
    head.nUserId = TextNumber(Member(data, "user_id"));
    head.nIsDefaultZero = std::atoi(TemplateText(Member(data, "is_default_zero")).c_str());
    head.nIsLinkEventAudit = TextNumber(Member(data, "is_link_event_audit"));
    // The flag comes from the task itself, not from upSourceFlag; when absent, it stays 0.
    if (!Member(data, "is_up_source").isNull()) {
      head.nIsUpSource = TextNumber(Json::Value(TemplateText(Member(data, "is_up_source")).substr(0, 15)));
    }
    std::vector<SdkExamItem> categories;
    std::vector<SdkExamItem> items;
    // Must follow the reading of is_default_zero, which is copied into each category and item.
    ReadTemplateContent(Member(tpl, "content"), head, ContentRules{true, head.nIsDefaultZero}, categories, items);
    self.Notify(SDKMSG_GET_EXAM_TEMPLATE_ITEM, &head, nullptr, sizeof(head), 0);
    for (SdkExamTaskStore& store : stores) self.Notify(SDKMSG_GET_EXAM_TASK_DETAILS, &store, nullptr, sizeof(store), 0);
    for (SdkExamItem& c : categories) self.Notify(SDKMSG_GET_EXAM_TASK_DETAILS_ITEM, &c, nullptr, sizeof(c), 0);
    for (SdkExamItem& i : items) self.Notify(SDKMSG_GET_EXAM_TASK_DETAILS_ITEM2, &i, nullptr, sizeof(i), 0);
  } else if (serviceCode != 0) {
    WEB_LOG_ERROR("%s parse error, code=%d achReserved=%s", kTag, serviceCode,
                  Member(root, "msg").isString() ? Member(root, "msg").asCString() : "");
  }
  // Sent after a failure too, without any records before it, so a receiver waiting for the end of
  // the series isn't left hanging.
  self.Notify(SDKMSG_GET_EXAM_TASK_DETAILS_ITEM3, nullptr, nullptr, 0, 0);
}

// Filled by a raw copy of its 12 bytes, so the order and width of the fields must match the
// caller's block.
struct Triple {
  int32_t first = 0;
  int32_t second = 0;
  int32_t third = 0;
};

Triple TripleParam(const void* block) {
  Triple values;
  // A null or short block gives three zeros. A block of 8 bytes isn't read in part, so its first
  // two values are dropped as well.
  if (block != nullptr && ParamBlockSize(block) >= sizeof(values)) std::memcpy(&values, block, sizeof(values));
  return values;
}

}  // namespace

void OnGetExamTemplateAllReq(CWebInterface& self, void* param1, void*) {
  // Runs first so that later template details see a fresh storage flag. Its failure doesn't stop
  // the list from being requested.
  RefreshExamConfig();
  RequestUrl url(kServiceExamine, "/template/all");
  url.Standard(2);
  WebCall call = WebCall::Get("[OnGetExamTemplateAllReq]", url.Text());
  call.failureLine = SendFailureLine::TimeoutSpaced;
  std::string answer;
  if (!SendRequest(call, answer)) return;
  ParseExamTemplateAllJsonStr(self, answer, IntParam(param1));
}

// The first block holds template id, store id and event link.
void OnGetExamTemplateDetailsReq(CWebInterface& self, void* param1, void* param2) {
  const Triple values = TripleParam(param1);
  RequestUrl url(kServiceExamine, "/business/examine/template");
  // The keys are not in block order: 12, 7, 1 become template_id=12, event_link=1 and store_id=7.
  url.Standard(1).Key("template_id", values.first).Key("event_link", values.third).Key("store_id", values.second);
  WebCall call = WebCall::Get("[OnGetExamTemplateDetailsReq]", url.Text());
  call.failureLine = SendFailureLine::TimeoutSpaced;
  std::string answer;
  // A failed transfer reports nothing.
  if (!SendRequest(call, answer)) return;
  ParseExamTemplateDetailsJsonStr(self, answer, IntParam(param2));
}

// The first block holds mission id, store id and event link.
void OnGetExamTaskDetailsReq(CWebInterface& self, void* param1, void*) {
  const Triple values = TripleParam(param1);
  RequestUrl url(kServiceExamine, "/business/mission");
  // The third value is again sent before the second, so the block's order must not be read off
  // this line.
  url.Standard(2).Key("mission_id", values.first).Key("event_link", values.third).Key("store_id", values.second);
  std::string answer;
  if (!SendRequest(WebCall::Get("[OnGetExamTaskDetailsReq]", url.Text()), answer)) {
    // A failed transfer is reported under a message of its own, and the closing message of the
    // series is not sent.
    NotifyTransportFailure(self, SDKMSG_GET_EXAM_TASK_DETAILS2);
    return;
  }
  ParseGetExamTaskDetailsResponse(self, answer);
}
