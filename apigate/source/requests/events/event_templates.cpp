// The event priority levels (2001), the event templates (2002) and the
// report-event templates (2004), each template tree flattened into nodes in
// answer order.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "apigate/event_records.h"
#include "core/interface_classes.h"
#include "requests/answer_reader.h"
#include "requests/events/event_commands.h"
#include "requests/web_request.h"
#include "requests/account_steps.h"

namespace {

// What an answer is read to at most: the service knows a handful of levels
// and templates of a few dozen items.
constexpr int32_t kMaxEventLevels = 256;
// Shared by the whole answer: templates, categories and items all count towards it.
constexpr size_t kMaxTemplateNodes = 8192;
// Template ordinals start at 1 and cannot pass the node limit of 8192, so they never meet the
// category ordinals that start here. Raising the node limit to 10000 or more would end that
// guarantee.
constexpr int32_t kFirstCategoryOrdinal = 10000;
constexpr int32_t kDeductionItemType = 3;

// A number sent as text or as a JSON number.
float TemplateScore(const Json::Value& value) {
  if (value.isNumeric()) return value.asFloat();
  // Text that does not start with a number yields 0, and "2.5" yields 2.5.
  if (value.isString()) return std::strtof(value.asCString(), nullptr);
  return 0.0f;
}

// Counts the children in the answer, not the nodes stored; once the node limit cuts the list,
// fewer may follow than the parent announces.
int32_t ChildCount(const Json::Value& list) { return list.isArray() ? static_cast<int32_t>(list.size()) : 0; }

// Walks the tree depth first, so each parent stands directly before its descendants: a template A
// with category X (items 1 and 2) and category Y gives A, X, 1, 2, Y. Children point back through
// parent_id and parent_ordinal. Read adds to nodes_, and Nodes then hands the list over for
// sending.
class TemplateFlattener {
 public:
  // Event templates carry value types; report templates do not.
  explicit TemplateFlattener(bool withValueTypes) : withValueTypes_(withValueTypes) {}

  void Read(const Json::Value& templates) {
    if (!templates.isArray()) return;
    int32_t templateOrdinal = 0;
    for (const Json::Value& tree : templates) {
      // Checked before each push on all three levels, so nodes_ never exceeds the limit and a full
      // list ends the outer loops too.
      if (Full()) return;
      SdkEventTemplateItem node = Node(Member(tree, "title"));
      node.template_id = node.id = TextNumber(Member(tree, "templates_id"));
      node.ordinal = ++templateOrdinal;
      node.value_type = ValueType(tree);
      node.child_count = ChildCount(Member(tree, "content"));
      nodes_.push_back(node);
      // Passes the local node and not a reference into nodes_, which would dangle as soon as a
      // push makes the vector grow.
      ReadCategories(Member(tree, "content"), node);
    }
  }

  std::vector<SdkEventTemplateItem>& Nodes() { return nodes_; }

 private:
  bool Full() const { return nodes_.size() >= kMaxTemplateNodes; }

  int32_t ValueType(const Json::Value& object) const {
    return withValueTypes_ ? TextNumber(Member(object, "value_type")) : 0;
  }

  // Fields that the caller does not set stay zero, for instance the parent_id of a template or the
  // ordinal of an item.
  static SdkEventTemplateItem Node(const Json::Value& title) {
    SdkEventTemplateItem node{};
    CopyJsonText(title, node.title);
    return node;
  }

  void ReadCategories(const Json::Value& categories, const SdkEventTemplateItem& parent) {
    if (!categories.isArray()) return;
    for (const Json::Value& category : categories) {
      if (Full()) return;
      SdkEventTemplateItem node = Node(Member(category, "title"));
      // The parent of a category is the template itself, so both fields take the same id.
      node.template_id = node.parent_id = parent.id;
      node.parent_ordinal = parent.ordinal;
      node.id = TextNumber(Member(category, "categories_id"));
      // The counter is a member and runs on across templates: if the first template has categories
      // 10000 and 10001, the next template's first category is 10002.
      node.ordinal = kFirstCategoryOrdinal + categoryCount_++;
      // A category takes over the template's value type; items read their own below, whatever
      // withValueTypes_ says.
      node.value_type = parent.value_type;
      node.child_count = ChildCount(Member(category, "items"));
      node.item_type = TextNumber(Member(category, "item_type"));
      nodes_.push_back(node);
      ReadItems(Member(category, "items"), node);
    }
  }

  void ReadItems(const Json::Value& items, const SdkEventTemplateItem& category) {
    if (!items.isArray()) return;
    for (const Json::Value& item : items) {
      if (Full()) return;
      SdkEventTemplateItem node = Node(Member(item, "title"));
      node.template_id = category.template_id;
      node.parent_id = category.id;
      node.parent_ordinal = category.ordinal;
      node.id = TextNumber(Member(item, "items_id"));
      node.value_type = TextNumber(Member(item, "value_type"));
      // The type of the category wins, and the item's own type counts only when the category has
      // 0.
      node.item_type = category.item_type != 0 ? category.item_type : TextNumber(Member(item, "item_type"));
      node.score = TemplateScore(Member(item, "score"));
      // Deductions are stored as negative scores: 5 becomes -5, while a score sent as -5 is left
      // as it is.
      if (node.item_type == kDeductionItemType && node.score > 0) node.score = -node.score;
      nodes_.push_back(node);
    }
  }

  bool withValueTypes_;
  int32_t categoryCount_ = 0;
  std::vector<SdkEventTemplateItem> nodes_;
};

// Describes one template request. nodeId is notified once per node and endId once at the close,
// also after a failure. The constants below fill the members by position, so their order matters.
struct TemplateRequest {
  const char* tag;
  const char* parserTag;
  int service;
  const char* path;
  int nodeId;
  int endId;
  bool withValueTypes;
};

// Code 0 without a node is reported as an empty answer (3); the nodes go
// out only with success, each carrying the request's value.
void RunTemplateRequest(CEventInterface& self, const TemplateRequest& request, int32_t value) {
  RequestUrl url(request.service, request.path);
  url.Standard(2);
  std::string answer;
  if (!SendOrAnswerEventFailure(self, request.endId, value, WebCall::Get(request.tag, url.Text()), answer)) return;
  SdkResult result{};
  Json::Value root;
  TemplateFlattener flattener(request.withValueTypes);
  if (ReadAnswer(request.parserTag, answer, result, root, ServiceErrorLine::Comma)) {
    flattener.Read(Member(root, "data"));
    // Changing the code here also keeps the loop below from running, and the end id then carries
    // the new code.
    if (flattener.Nodes().empty()) result.nCode = kSdkCodeUnknownServiceCode;
  }
  // Set after ReadAnswer has filled result and before the loop, so nodes and end id carry the same
  // value, also after a refusal.
  result.nExtra = value;
  if (result.nCode == 0) {
    for (SdkEventTemplateItem& node : flattener.Nodes()) {
      self.Notify(request.nodeId, &result, &node, sizeof(result), sizeof(node));
    }
  }
  self.Notify(request.endId, &result, nullptr, sizeof(result), 0);
}

SdkEventLevelInfo ReadLevel(const Json::Value& item) {
  SdkEventLevelInfo level{};
  level.priority = TextNumber(Member(item, "priority"));
  level.seconds = TextNumber(Member(item, "seconds"));
  CopyJsonText(Member(item, "title"), level.title);
  return level;
}

}  // namespace

// The count the service names may exceed its list: the missing levels are
// reported as zeros. A negative count is none, and a count beyond any
// real list is cut.
void OnGetEventLevelReq(CEventInterface& self, void*, void*) {
  static constexpr char kTag[] = "[OnGetEventLevelReq]";
  RequestUrl url(kServiceEvent, "/priority/config");
  url.Standard(1);
  std::string answer;
  if (!SendOrAnswerEventFailure(self, SDKMSG_GET_EVENT_LEVEL2, 0, WebCall::Get(kTag, url.Text()), answer)) return;
  SdkResult result{};
  Json::Value root;
  std::vector<SdkEventLevelInfo> levels;
  if (ReadAnswer("[ParaseEventLevelRespond]", answer, result, root, ServiceErrorLine::Comma)) {
    const Json::Value& data = Member(root, "data");
    // A count of -2 becomes 0 and one of 300 becomes 256, which bounds the loop whatever the
    // service sends.
    const int32_t count = std::clamp(TextNumber(Member(data, "current_count")), 0, kMaxEventLevels);
    const Json::Value& items = Member(data, "items");
    for (int32_t i = 0; i < count; ++i) {
      // With a count of 5 and 3 listed items, the last two rounds read a null value.
      const bool listed = items.isArray() && static_cast<Json::ArrayIndex>(i) < items.size();
      levels.push_back(ReadLevel(listed ? items[static_cast<Json::ArrayIndex>(i)] : Json::Value()));
    }
  }
  // After a refusal the list is empty, so only the closing result below goes out.
  for (SdkEventLevelInfo& level : levels) {
    self.Notify(SDKMSG_GET_EVENT_LEVEL, &result, &level, sizeof(result), sizeof(level));
  }
  self.Notify(SDKMSG_GET_EVENT_LEVEL2, &result, nullptr, sizeof(result), 0);
}

// The caller's value comes in param2, not param1, and returns in nExtra.
void OnGetEventTempleReq(CEventInterface& self, void*, void* param2) {
  static constexpr TemplateRequest kRequest = {"[OnGetEventTempleReq]", "[ParaseEventTempleRespond]",
                                               kServiceEvent, "/event/template", SDKMSG_GET_EVENT_TEMPLE,
                                               SDKMSG_GET_EVENT_TEMPLE2, true};
  RunTemplateRequest(self, kRequest, IntParam(param2));
}

void OnGetReportEventTempleReq(CEventInterface& self, void*, void* param2) {
  // The ids are the other way round than for event templates: here the id ending in 2 carries the
  // nodes and the plain one closes the request.
  static constexpr TemplateRequest kRequest = {
      "[OnGetReportEventTempleReq]", "[ParaseReportEventTempleRespond]", kServiceBase, "/template/list_all",
      SDKMSG_GET_REPORT_EVENT_TEMPLE2, SDKMSG_GET_REPORT_EVENT_TEMPLE, false};
  RunTemplateRequest(self, kRequest, IntParam(param2));
}
