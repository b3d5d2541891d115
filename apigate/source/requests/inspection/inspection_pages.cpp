// Inspection record pages: the audit page, the inspection page, the drafts
// and one user's inspections; kept in the manager's inspection list
// (command 1989) or sent with the result (command 1990).
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "apigate/inspection_records.h"
#include "apigate/result_ids.h"
#include "core/main_manager.h"
#include "core/web_log.h"
#include "requests/account_steps.h"
#include "requests/inspection/webinterface_inspection.h"
#include "requests/web_interface.h"
#include "requests/web_request.h"
#include "vexor/base/text.h"

namespace {

constexpr int kAuditPage = 0;
constexpr int kInspectionPage = 1;
constexpr int kDraftPage = 2;
constexpr int kUserPage = 3;
// Put into nAuditStatus for entries of the draft page, in place of the status the service sends.
constexpr int kDraftMode = 3;

// Works on a copy, so the caller's block is read once at the start. A null block means the default
// query.
SdkExamPageParam QueryOf(const void* block) {
  return block != nullptr ? *static_cast<const SdkExamPageParam*>(block) : SdkExamPageParam{};
}

// Leaves the key out instead of sending it empty, so an unset filter does not appear in the
// request.
void KeyWhenGiven(RequestUrl& url, const char* key, const std::string& value) {
  if (!value.empty()) url.Key(key, value);
}

// Builds the address for one query type. Page, count, stores and the time range apply to each
// type; the audit and inspection pages add user, auditor and template filters, and the user page
// adds user, status and templates. The draft page takes the common filters alone.
std::string PageUrl(const SdkExamPageParam& query) {
  static const char* const kPaths[] = {"/examine/audit/page", "/examine/page", "/examine/draft/page", "/examine/page"};
  // Guards the table lookup below, whose order follows the four page constants. An unknown type
  // falls back to /examine/page with just the common filters.
  const bool known = query.nQueryType >= kAuditPage && query.nQueryType <= kUserPage;
  RequestUrl url(kServiceExamine, known ? kPaths[query.nQueryType] : "/examine/page");
  url.Standard(2).Key("page", query.nPage).Key("count", query.nCount);
  if (query.nQueryType == kAuditPage || query.nQueryType == kInspectionPage) {
    if (query.nQueryType == kInspectionPage) {
      // The inspection page fixes the status at 1 and ignores the one in the query; the audit page
      // sends the caller's status when there is one.
      url.Key("audit_status", 1);
    } else {
      KeyWhenGiven(url, "audit_status", query.strAuditStatus);
    }
    KeyWhenGiven(url, "user_id", query.strUserId);
    KeyWhenGiven(url, "auditor_id", query.strAuditorId);
    KeyWhenGiven(url, "template_ids", query.strTemplateIds);
  } else if (query.nQueryType == kUserPage) {
    // Sent even when empty, unlike the other filters: this page shares its path with the
    // inspection page, and the user is what sets it apart.
    url.Key("user_id", query.strUserId);
    KeyWhenGiven(url, "audit_status", query.strAuditStatus);
    KeyWhenGiven(url, "template_ids", query.strTemplateIds);
  }
  KeyWhenGiven(url, "store_ids", query.strStoreIds);
  KeyWhenGiven(url, "start_time", vexbase::FieldText(query.achStartTime, sizeof(query.achStartTime)));
  KeyWhenGiven(url, "end_time", vexbase::FieldText(query.achEndTime, sizeof(query.achEndTime)));
  return url.Text();
}

// Takes numbers and numeric texts alike; null, objects and arrays give 0 without reaching
// asString, which would throw for the last two.
float PageFraction(const Json::Value& value) {
  return value.isString() || value.isNumeric() ? static_cast<float>(std::atof(value.asString().c_str())) : 0.0f;
}

// One inspection of a page. An inspection without real times is dated by
// its creation alone: it starts and ends then, and no duration is made up
// (a made-up end read differently each time the list comes); the record
// never asks a save to send those times (bWithExamineTimes stays 0).
SdkStoreExamInfo ReadInspection(const Json::Value& item, int kind) {
  SdkStoreExamInfo exam{};
  exam.nQueryType = kind;
  exam.nType = TextNumber(Member(item, "type"));
  exam.nStoreId = TextNumber(Member(item, "store_id"));
  exam.nBAutoId = TextNumber(Member(item, "b_auto_id"));
  if (kind == kDraftPage) {
    // The fixed status marks the entry as a draft, while the service's own status moves to
    // nDraftAuditStatus. The draft id goes into nExamineId, so one field identifies the record on
    // every kind of page.
    exam.nAuditStatus = kDraftMode;
    exam.nDraftAuditStatus = TextNumber(Member(item, "audit_status"));
    exam.nExamineId = TextNumber(Member(item, "draft_id"));
  } else {
    exam.nAuditStatus = TextNumber(Member(item, "audit_status"));
    exam.nExamineId = TextNumber(Member(item, "examine_id"));
  }
  exam.nUserId = TextNumber(Member(item, "user_id"));
  exam.fScore = PageFraction(Member(item, "score"));
  exam.fTotalScore = PageFraction(Member(item, "total_score"));
  exam.nItemCount = TextNumber(Member(item, "item_count"));
  exam.nIgnoreItemCount = TextNumber(Member(item, "ignore_item_count"));
  exam.nPicItemCount = TextNumber(Member(item, "pic_item_count"));
  // Type 0 is measured by the number of items. Type 1 turns points into a percentage: 45 of 60
  // gives a score of 75 and a full mark of 60. A total of 0 gives 0 instead of a division by zero,
  // and other types keep the raw score.
  if (exam.nType == 0) {
    exam.nFullMark = exam.nItemCount;
  } else if (exam.nType == 1) {
    exam.nFullMark = static_cast<int32_t>(exam.fTotalScore);
    exam.fScore = exam.fTotalScore == 0 ? 0 : exam.fScore / exam.fTotalScore * 100;
  }
  CopyJsonText(Member(item, "title"), exam.achTitle);
  CopyJsonText(Member(item, "store_name"), exam.achStoreName);
  // Both kinds of page carry the code the lists show beside the name.
  CopyJsonText(Member(item, "store_code"), exam.achStoreCode);
  exam.nStartExamine = TextNumber(Member(item, "start_examine"));
  exam.nEndExamine = TextNumber(Member(item, "end_examine"));
  exam.nCreateTime = TextNumber(Member(item, "create_time"));
  const Json::Value& start = Member(item, "start_examine");
  // A start time sent as text with a leading minus, such as "-1", marks an inspection without real
  // times. The creation time must already be read, because it replaces both ends.
  if (start.isString() && !start.asString().empty() && start.asString()[0] == '-') {
    exam.nStartExamine = exam.nCreateTime;
    exam.nEndExamine = exam.nCreateTime;
  }
  exam.nLastUpdateTime = TextNumber(Member(item, "last_update_time"));
  exam.nJudgeScore = TextNumber(Member(item, "judge_score"));
  exam.nJudgeTotalScore = TextNumber(Member(item, "judge_total_score"));
  return exam;
}

// Accepts the three shapes handled here: a list with at least one entry, a number above 0, or a
// text such as "2". Null and objects count as no link. Comparing as double avoids the exception
// JsonCpp raises when a large number does not fit a smaller integer type.
bool LinksEvents(const Json::Value& value) {
  if (value.isArray()) return !value.empty();
  if (value.isIntegral()) return value.asDouble() > 0;
  if (value.isString()) return std::strtoll(value.asCString(), nullptr, 10) >= 1;
  return false;
}

// Reports in three steps: the count message, then the list handed to the manager, then the page
// message. The list is in place before the page message goes out, so the host can fetch it from
// there. A refused or unreadable answer sends the page message alone.
void ParseStoreExamPage(CWebInterface& self, int kind, const std::string& answer) {
  static constexpr char kTag[] = "[ParseStoreExamPage]";
  SdkResult result{};
  Json::Value root;
  int serviceCode = 0;
  std::vector<SdkStoreExamInfo> exams;
  if (ParseEnvelope(kTag, answer, result, root, serviceCode)) {
    if (result.nCode == 0) {
      const Json::Value& data = Member(root, "data");
      const Json::Value& items = Member(data, "items");
      SdkExamCountInfo count{};
      count.nQueryType = kind;
      // The total is taken only when the page has entries. A page past the end reports 0 here even
      // if the service names a total of 40.
      count.nTotalCount = items.isArray() && !items.empty() ? TextNumber(Member(data, "total_count")) : 0;
      NotifyResult(self, SDKMSG_GET_STORE_EXAM_COUNT, result, &count, sizeof(count));
      const std::string userId = std::to_string(CMainManager::GetInstance()->GetUserId());
      if (items.isArray()) {
        for (const Json::Value& item : items) {
          SdkStoreExamInfo exam = ReadInspection(item, kind);
          exam.nIsLinkEventAudit = TextNumber(Member(item, "is_link_event_audit"));
          exam.bLinkEvent = LinksEvents(Member(item, "link_event")) ? 1 : 0;
          const Json::Value& missionUsers = Member(item, "mission_userids");
          // A whole entry of the comma-separated list must match, so user 5
          // is not taken for user 15.
          if (missionUsers.isString() && ("," + missionUsers.asString() + ",").find("," + userId + ",") !=
                                             std::string::npos) {
            // Holds the current user's id when the mission lists that user. Otherwise it stays
            // empty, because ReadInspection starts from a zeroed record.
            CopyJsonText(Json::Value(userId), exam.achMissionUser);
          }
          exam.nCanCreateEvent = TextNumber(Member(item, "can_create_event"));
          if (exam.nCanCreateEvent == 0) exam.nCanCreateEvent = 1;
          exams.push_back(exam);
        }
      }
    } else {
      WEB_LOG_ERROR("%s achReserved=%s, code=%d", kTag, result.achReserved, serviceCode);
    }
  }
  // An empty page or a failed answer leaves the manager's list as it was. The entries are moved,
  // so the local list must not be used after this.
  if (!exams.empty()) CMainManager::GetInstance()->SetExamDataList(std::move(exams));
  NotifyResult(self, SDKMSG_GET_STORE_EXAM_PAGE, result);
}

// Sends the page and its entries in one message and leaves the manager's list alone. The entries
// carry what ReadInspection fills, without the link, mission user and event fields that
// ParseStoreExamPage adds. After a refusal the page still goes out, without entries.
void ParseStoreExamPage2(CWebInterface& self, int kind, const std::string& answer) {
  static constexpr char kTag[] = "[ParseStoreExamPage2]";
  SdkResult result{};
  SdkStoreExamPage page;
  Json::Value root;
  int serviceCode = 0;
  if (ParseEnvelope(kTag, answer, result, root, serviceCode)) {
    if (result.nCode == 0) {
      const Json::Value& data = Member(root, "data");
      page.nTotalCount = TextNumber(Member(data, "total_count"));
      page.nCurrentPage = TextNumber(Member(data, "current_page"));
      page.nNextPage = TextNumber(Member(data, "next_page"));
      page.nPageCount = TextNumber(Member(data, "page_count"));
      // page_count is the size of a page, and nPages is worked out from it by rounding up: 41
      // entries at 20 a page give (41 + 19) / 20 = 3, and 40 give 2. The test avoids dividing by
      // zero, and unsigned arithmetic keeps the sum free of signed overflow.
      if (page.nPageCount != 0) {
        const auto total = static_cast<uint32_t>(page.nTotalCount);
        const auto size = static_cast<uint32_t>(page.nPageCount);
        page.nPages = static_cast<int32_t>((total + size - 1) / size);
      }
      const Json::Value& items = Member(data, "items");
      if (items.isArray()) {
        for (const Json::Value& item : items) {
          page.vecItems.push_back(ReadInspection(item, kind));
        }
      }
    } else {
      WEB_LOG_ERROR("%s achReserved=%s, code=%d", kTag, result.achReserved, serviceCode);
    }
  }
  NotifyResult(self, SDKMSG_GET_STORE_EXAM_PAGE2, result, &page, sizeof(page));
}

// Shared by both commands. Success is reported through "sent" rather than by an empty answer, so
// the caller can tell a failed transfer from a reply without text. The address is logged here,
// hence logRequest is off.
std::string SendPageRequest(const char* tag, const std::string& url, bool& sent) {
  LogRequestLine((std::string(tag) + " url=").c_str(), url);
  WebCall call = WebCall::Get(tag, url);
  call.logRequest = false;
  call.failureLine = SendFailureLine::TimeoutSpaced;
  std::string answer;
  sent = SendRequest(call, answer);
  return answer;
}

}  // namespace

void OnGetStoreExamPage(CWebInterface& self, void* param1, void*) {
  // The query type builds the address and later serves as the kind for reading the answer. Both
  // uses must agree, since draft entries keep their id and status under other rules.
  const SdkExamPageParam query = QueryOf(param1);
  bool sent = false;
  const std::string answer = SendPageRequest("[OnGetStoreExamPage]", PageUrl(query), sent);
  if (!sent) {
    // No count message is sent in this case; the host gets the page message with the failure and
    // the manager's list stays unchanged.
    NotifyTransportFailure(self, SDKMSG_GET_STORE_EXAM_PAGE);
    return;
  }
  ParseStoreExamPage(self, query.nQueryType, answer);
}

void OnGetStoreExamPage2(CWebInterface& self, void* param1, void*) {
  const SdkExamPageParam query = QueryOf(param1);
  bool sent = false;
  const std::string answer = SendPageRequest("[OnGetStoreExamPage2]", PageUrl(query), sent);
  if (!sent) {
    NotifyTransportFailure(self, SDKMSG_GET_STORE_EXAM_PAGE2);
    return;
  }
  ParseStoreExamPage2(self, query.nQueryType, answer);
}
