// The template listing: page by page through the service's cursor, each
// template reported with its categories and items right after it.
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "apigate/inspection_records.h"
#include "apigate/result_ids.h"
#include "core/web_log.h"
#include "requests/account_steps.h"
#include "requests/inspection/webinterface_inspection.h"
#include "requests/web_interface.h"
#include "requests/web_request.h"

namespace {

// A listing never asks for more pages than this, and never for a cursor it
// has already followed, so an answer that repeats its cursor cannot keep a
// worker busy for ever.
constexpr int kMaxTemplatePages = 200;

// The cursor comes as a pointer so that the first page can leave the key out altogether; with null
// the URL carries only the standard keys and the count of 20.
std::string TemplateCursorUrl(const std::string* cursor) {
  RequestUrl url(kServiceExamine, "/business/examine/template/cursor");
  url.Standard(1).Key("count", 20);
  if (cursor != nullptr) url.Key("cursor", *cursor);
  return url.Text();
}

std::string TemplateUrl(int32_t templateId) {
  RequestUrl url(kServiceExamine, "/business/examine/template");
  url.Standard(1).Key("template_id", templateId);
  return url.Text();
}

// Answers under the listing's own id whichever request failed: the first page, a later page or the
// content of one template. A receiver can therefore get it in the middle of a listing, after
// templates that were reported well.
void NotifyListingFailure(CWebInterface& self) {
  SdkResult result{};
  MarkTransportFailure(result);
  NotifyResult(self, SDKMSG_GET_EXAM_TEMPLATE, result);
}

// The content of one template: its head, then its categories, then its
// items. A failed or refused answer reports nothing.
void ParseGetExamItemResponse(CWebInterface& self, const std::string& answer) {
  static constexpr char kTag[] = "[ParseGetExamItemResponse]";
  SdkResult result{};
  Json::Value root;
  int serviceCode = 0;
  // The result is filled here but not sent from this function, so a template whose content cannot
  // be read leaves its listing entry standing without categories or items.
  if (!ParseEnvelope(kTag, answer, result, root, serviceCode, false)) return;
  if (serviceCode != 0) {
    WEB_LOG_ERROR("%s parse error, code=%d achReserved=%s", kTag, serviceCode,
                  Member(root, "msg").isString() ? Member(root, "msg").asCString() : "");
    return;
  }
  const Json::Value& data = Member(root, "data");
  ExamTemplateInfo head{};
  CopyJsonText(Member(data, "title"), head.achTitle);
  CopyJsonText(Member(data, "last_update_time"), head.achUpdateTime);
  CopyJsonText(Member(data, "create_time"), head.achCreateTime);
  CopyJsonText(Member(data, "md5"), head.achHash);
  head.nTemplateId = TextNumber(Member(data, "template_id"));
  head.nValueType = TextNumber(Member(data, "type"));
  head.nItemCount = TextNumber(Member(data, "count"));
  head.nAutoId = TextNumber(Member(data, "b_auto_id"));
  head.nUserId = TextNumber(Member(data, "user_id"));

  // Both lists are filled before anything is sent, so the receiver gets the head, then every
  // category, then every item, not items mixed in between categories. Two categories with 3 and 2
  // items make 1 + 2 + 5 = 8 notifications.
  std::vector<SdkExamItem> categories;
  std::vector<SdkExamItem> items;
  const Json::Value& content = Member(data, "content");
  if (content.isArray()) {
    for (const Json::Value& category : content) {
      SdkExamItem entry{};
      entry.nTemplateId = head.nTemplateId;
      CopyJsonText(Member(category, "title"), entry.achCategoryTitle);
      // Stored before the items are looked at, so a category whose "items" is missing or no array
      // is still reported.
      categories.push_back(entry);
      const Json::Value& list = Member(category, "items");
      if (!list.isArray()) continue;
      for (const Json::Value& item : list) {
        SdkExamItem check{};
        check.nTemplateId = head.nTemplateId;
        // Items go out apart from their categories, and the copied title is what ties an item to
        // its category. Both fields belong to the same struct type, so the sizes agree.
        std::memcpy(check.achCategoryTitle, entry.achCategoryTitle, sizeof(check.achCategoryTitle));
        CopyJsonText(Member(item, "title"), check.achTitle);
        // The score is taken as text first and converted afterwards. atof gives 0 for text that
        // does not begin with a number, and "3.5" becomes 3.5.
        char score[64] = {};
        CopyJsonText(Member(item, "score"), score);
        check.fScore = static_cast<float>(std::atof(score));
        items.push_back(check);
      }
    }
  }
  self.Notify(SDKMSG_GET_EXAM_TEMPLATE_ITEM, &head, nullptr, sizeof(head), 0);
  for (SdkExamItem& category : categories) {
    self.Notify(SDKMSG_GET_EXAM_TASK_DETAILS_ITEM, &category, nullptr, sizeof(category), 0);
  }
  for (SdkExamItem& item : items) {
    self.Notify(SDKMSG_GET_EXAM_TASK_DETAILS_ITEM2, &item, nullptr, sizeof(item), 0);
  }
}

// Runs inside the page loop, one request after the other. It returns nothing to its caller, so
// when one template's content fails the failure is notified and the listing goes on with the next
// template.
void GetExamItemReq(CWebInterface& self, int32_t templateId) {
  std::string answer;
  if (!SendRequest(WebCall::Get("[GetExamItemReq]", TemplateUrl(templateId)), answer)) {
    NotifyListingFailure(self);
    return;
  }
  ParseGetExamItemResponse(self, answer);
}

// One page: its result, each template with its content, and the cursor of
// the next page ("" when this was the last). False when the listing ends
// here without an end marker (a refused or unreadable page).
bool ParseGetExamTemplateResponse(CWebInterface& self, const std::string& answer, std::string& nextCursor) {
  static constexpr char kTag[] = "[ParseGetExamTemplateResponse]";
  // The caller passes the same string for every page; clearing it first keeps the previous page's
  // cursor from surviving an early return or a page without a next one.
  nextCursor.clear();
  SdkResult result{};
  Json::Value root;
  int serviceCode = 0;
  if (!ParseEnvelope(kTag, answer, result, root, serviceCode)) {
    NotifyResult(self, SDKMSG_GET_EXAM_TEMPLATE, result);
    return false;
  }
  if (serviceCode != 0) {
    WEB_LOG_ERROR("%s parse error, code=%d achReserved=%s", kTag, serviceCode, result.achReserved);
  }
  // The templates are collected first because the page's result has to be notified before them.
  std::vector<ExamTemplateInfo> templates;
  const Json::Value& data = Member(root, "data");
  if (result.nCode == 0) {
    const Json::Value& items = Member(data, "items");
    if (items.isArray()) {
      for (const Json::Value& item : items) {
        ExamTemplateInfo info{};
        CopyJsonText(Member(item, "title"), info.achTitle);
        CopyJsonText(Member(item, "last_update_time"), info.achUpdateTime);
        CopyJsonText(Member(item, "create_time"), info.achCreateTime);
        info.nTemplateId = TextNumber(Member(item, "template_id"));
        info.nItemCount = TextNumber(Member(item, "count"));
        info.nValueType = TextNumber(Member(item, "type"));
        templates.push_back(info);
      }
    }
    const Json::Value& cursor = Member(data, "next_cursor");
    // A cursor counts only when the page held templates, so an empty page ends the listing even if
    // it names a next one. A whole number is accepted as well and turned into text, 40 into "40".
    if (!templates.empty() && (cursor.isString() || cursor.isIntegral())) nextCursor = cursor.asString();
  }
  NotifyResult(self, SDKMSG_GET_EXAM_TEMPLATE, result);
  if (result.nCode != 0) return false;
  // Each template is followed at once by its own content request, so a full page of 20 templates
  // costs 20 further requests before the next page is asked for.
  for (ExamTemplateInfo& info : templates) {
    self.Notify(SDKMSG_GET_EXAM_TEMPLATE_ITEM, &info, nullptr, sizeof(info), 0);
    GetExamItemReq(self, info.nTemplateId);
  }
  return true;
}

}  // namespace

// Fetches the first page itself, then loops: parse and report the page, check its cursor, fetch
// the next page into the same answer string. The end marker is sent when the cursors run out or a
// limit stops the loop, but not after a failed request or a refused page.
void OnGetExamTemplateReq(CWebInterface& self, void*, void*) {
  std::string answer;
  if (!SendRequest(WebCall::Get("[OnGetExamTemplateReq]", TemplateCursorUrl(nullptr)), answer)) {
    NotifyListingFailure(self);
    return;
  }
  std::set<std::string> followed;
  std::string cursor;
  for (int page = 1;; ++page) {
    // A refused or unreadable page ends the listing without an end marker.
    if (!ParseGetExamTemplateResponse(self, answer, cursor)) return;
    if (cursor.empty()) break;
    // The insert both records the cursor and tells whether it was new. If page 1 names "a" and
    // page 2 names "a" again, the listing stops after page 2. On page 200 the first test stops it
    // before a 201st request.
    if (page >= kMaxTemplatePages || !followed.insert(cursor).second) {
      WEB_LOG_ERROR("[GetExamTemplateReq] listing stopped after page %d: cursor %s repeated or too many pages", page,
                    cursor.c_str());
      // Leaves the loop instead of returning, so the receiver still gets the end marker after a
      // listing that was cut short.
      break;
    }
    if (!SendRequest(WebCall::Get("[GetExamTemplateReq]", TemplateCursorUrl(&cursor)), answer)) {
      NotifyListingFailure(self);
      return;
    }
  }
  self.Notify(SDKMSG_GET_EXAM_TEMPLATE_END, nullptr, nullptr, 0, 0);
}
