// Store inspections: the reads of the registry's inspection cache, the
// requests the client makes, and the answers that fill the cache or reach
// the client unchanged.
#include <apigate/apigate.h>
#include <apigate/result_ids.h>
#include <apigate/sdk_result.h>
#include <vexor/base/text.h>

#include <optional>
#include <string>
#include <vector>

#include "hublet/wm_hub_ids.h"
#include "exam_flattening.h"
#include "modules/qzsdk/qzsdk_answer_result.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"

namespace {

// The lParam of an inspection notification: which answer it closes.
constexpr LPARAM kExamCreatedTag = 1979;
// The create, draft, delete, page and details results share WM_HUB_EXAM_RESULT or
// WM_HUB_EXAM_QUERY_RESULT, so these numbers are what lets the client tell them apart. They must
// stay distinct and match what the client compares with.
constexpr LPARAM kExamDraftSavedTag = 1980;
constexpr LPARAM kExamCountTag = 1987;
constexpr LPARAM kExamDeletedTag = 1988;
constexpr LPARAM kExamPageTag = 1989;
constexpr LPARAM kExamDetailsTag = 1991;
constexpr LPARAM kExamTaskDetailsTag = 1995;
// The delete of an inspection by its plain id.
constexpr int kExamDeleteByIdType = 7;
constexpr size_t kExamQueryTextBytes = 32;
// The web-API client's exports answer 0 once the request is queued.
constexpr int kExamQueued = 0;


// The tag travels in a pointer parameter because TellClient takes both values as pointers and
// casts them back to integers. It is a plain number and must not be dereferenced.
const void* AsExamTag(LPARAM tag) { return reinterpret_cast<const void*>(tag); }

// A null text becomes an empty one, and a longer text is cut to its first 32 bytes: a list of 40
// bytes loses its last 8. A list of ids is thus shortened by bytes, not by whole entries.
std::string ExamQueryText(const char* text) {
  const std::string whole = text ? text : "";
  return whole.substr(0, kExamQueryTextBytes);
}

// Builds the query both page requests send. The texts are matched to fields by position alone, so
// callers must keep the order user, stores, auditor, audit status, templates.
SdkExamPageParam ExamQueryOf(int queryType, int examStatus, const char* startTime, const char* endTime, int page,
                             int pageSize, const std::vector<const char*>& texts) {
  SdkExamPageParam query;
  query.nQueryType = queryType;
  query.nExamStatus = examStatus;
  std::string* fields[] = {&query.strUserId, &query.strStoreIds, &query.strAuditorId, &query.strAuditStatus,
                           &query.strTemplateIds};
  // Stops at the shorter of the two lists. GetExamPageData passes four texts, so the fifth field,
  // the template ids, keeps its default there.
  for (size_t i = 0; i < texts.size() && i < std::size(fields); ++i) *fields[i] = ExamQueryText(texts[i]);
  query.nPage = page;
  query.nCount = pageSize;
  // CopyToField gets the field's size with each time, and a null time is sent as an empty text.
  vexbase::CopyToField(startTime ? startTime : "", query.achStartTime, sizeof(query.achStartTime));
  vexbase::CopyToField(endTime ? endTime : "", query.achEndTime, sizeof(query.achEndTime));
  return query;
}

}  // namespace

// Ids and handlers do not pair up by name, so check both before moving a row. For task details,
// SDKMSG_GET_EXAM_TASK_DETAILS delivers single lines, DETAILS2 is the result that is only logged,
// and ITEM3 closes the sequence and tells the client.
void CQzSdk::RegisterExamHandlers() {
  RegisterEvent(SDKMSG_GET_EXAM_TEMPLATE_ALL, &CQzSdk::ForwardTo<WM_HUB_EXAM_TEMPLATE_ALL_RSP>);
  RegisterEvent(SDKMSG_GET_EXAM_TEMPLATE, &CQzSdk::OnGetExamTemplateRsp);
  RegisterEvent(SDKMSG_GET_EXAM_TEMPLATE_ITEM, &CQzSdk::OnExamTemplateItem);
  RegisterEvent(SDKMSG_GET_EXAM_TEMPLATE_END, &CQzSdk::OnExamTemplatesEnd);
  RegisterEvent(SDKMSG_GET_EXAM_RELATED_EVENT, &CQzSdk::ForwardTo<WM_HUB_EXAM_RELATED_EVENT_RSP>);
  RegisterEvent(SDKMSG_CREATE_STORE_EXAM, &CQzSdk::OnAddStoreExamRsp);
  RegisterEvent(SDKMSG_CREATE_STORE_EXAM_DRAFT, &CQzSdk::OnAddAutoSaveDraft);
  RegisterEvent(SDKMSG_GET_EXAM_CREATOR_LIST, &CQzSdk::ForwardTo<WM_HUB_EXAM_CREATOR_LIST_FIN>);
  RegisterEvent(SDKMSG_GET_ADMIN_LIST, &CQzSdk::ForwardTo<WM_HUB_EXAM_ADMIN_LIST_FIN>);
  RegisterEvent(SDKMSG_GET_EXAM_ADUITOR_LIST, &CQzSdk::ForwardTo<WM_HUB_EXAM_AUDITOR_LIST_FIN>);
  RegisterEvent(SDKMSG_GET_EXAM_TASK_DETAILS_ITEM, &CQzSdk::OnExamTaskTemplateItem);
  RegisterEvent(SDKMSG_GET_EXAM_TASK_DETAILS, &CQzSdk::OnExamTaskDetailLine);
  RegisterEvent(SDKMSG_GET_EXAM_TASK_DETAILS_ITEM2, &CQzSdk::OnExamTaskTemplateItem2);
  RegisterEvent(SDKMSG_GET_EXAM_TASK_DETAILS2, &CQzSdk::OnGetExamTaskDetailsRsp);
  RegisterEvent(SDKMSG_GET_EXAM_TASK_DETAILS_ITEM3, &CQzSdk::OnExamTaskDetailsEnd);
  RegisterEvent(SDKMSG_GET_EXAM_TEMPLATE_DETAILS, &CQzSdk::ForwardTo<WM_HUB_EXAM_TEMPLATE_DETAILS_RSP>);
  RegisterEvent(SDKMSG_GET_STORE_EXAM_COUNT, &CQzSdk::OnExamCountRsp);
  RegisterEvent(SDKMSG_DELETE_STORE_EXAM, &CQzSdk::OnDeleteStoreExamRsp);
  RegisterEvent(SDKMSG_GET_STORE_EXAM_PAGE, &CQzSdk::OnGetStoreExamPageRsp);
  RegisterEvent(SDKMSG_GET_STORE_EXAM_PAGE2, &CQzSdk::ForwardTo<WM_HUB_EXAM_PAGE_NTF>);
  RegisterEvent(SDKMSG_GET_EXAM_DETAILS, &CQzSdk::OnGetStoreExamDetailsRsp);
  RegisterEvent(SDKMSG_GET_EXAM_DETAILS_2, &CQzSdk::ForwardTo<WM_HUB_EXAM_DETAILS2_RSP>);
  RegisterEvent(SDKMSG_GET_EXAM_TASK_LIST, &CQzSdk::OnGetExamTaskListRsp);
  RegisterEvent(SDKMSG_GET_EXAM_TASK, &CQzSdk::OnGetExamTaskRsp);
  RegisterEvent(SDKMSG_GET_EXAM_TASK_ITEM, &CQzSdk::OnExamResultItem);
  RegisterEvent(SDKMSG_GET_EXAM_TASK2, &CQzSdk::OnExamTaskAnswer);
  RegisterEvent(SDKMSG_GET_EXAM_TASK3, &CQzSdk::OnExamTaskItem);
  RegisterEvent(SDKMSG_CREATE_STORE_EXAM2, &CQzSdk::ForwardCreatedExam);
}

// --- reads of the cache

int CQzSdk::IsExamChanged() { return registry_->Exams().Changed(); }

// Copies the whole list out, so the caller's vector is replaced, and emptied when nothing is
// cached. A null out is allowed and just asks whether there are templates.
bool CQzSdk::GetExamTemplates(std::vector<ExamTemplateInfo>* out) {
  const std::vector<ExamTemplateInfo>& held = registry_->Exams().Templates();
  if (out) *out = held;
  return !held.empty();
}

// Hands out the cache's own pointer, not a copy. Code that also changes the cache should copy the
// record first, as GetExamTaskDetails does.
const ExamTemplateInfo* CQzSdk::FindExamTemplate(int templateId) { return registry_->Exams().FindTemplate(templateId); }

void CQzSdk::GetExamTemplateItems(int templateId, std::vector<SdkExamItem>* out) {
  if (out) *out = registry_->Exams().TemplateItems(templateId);
}

void CQzSdk::GetExamTemplateItems2(int templateId, std::vector<SdkExamItem>* out) {
  if (out) *out = registry_->Exams().TemplateItems2(templateId);
}

// An unknown template gives -1, which keeps it apart from a template whose value is 0.
int CQzSdk::GetExamTemplateValue(int templateId) {
  const ExamTemplateInfo* held = registry_->Exams().FindTemplate(templateId);
  return held ? held->nIsLinkEventAudit : -1;
}

int CQzSdk::GetExamTemplateType(int taskId) {
  const ExamTemplateInfo* held = registry_->Exams().FirstTemplateOfTask(taskId);
  return held ? held->nValueType : -1;
}

// Here an unknown task gives 0, the same as a template with the flag off. GetExamTemplateType
// answers -1 in that case, so only that call shows whether the task is known.
int CQzSdk::GetExamTemplateFlag(int taskId) {
  const ExamTemplateInfo* held = registry_->Exams().FirstTemplateOfTask(taskId);
  return held ? held->nIsDefaultZero : 0;
}

const SdkStoreExamInfo* CQzSdk::FindExamRecord(int examId) { return registry_->Exams().FindExamRecord(examId); }

// Appends to the caller's vector and returns its full size, not the number added: with 3 entries
// already in it and 2 matching records the result is 5. Pass an empty vector to get the count of
// the query type.
int CQzSdk::GetExamRecords(std::vector<SdkStoreExamInfo>* out, int queryType) {
  if (!out) return 0;
  for (const ExamRecord& record : registry_->Exams().RecordsOfQuery(queryType)) out->push_back(record);
  return static_cast<int>(out->size());
}

// Returns 1 when the detail is cached, even with a null out. When it is not cached the result is 0
// and out keeps its old content.
int CQzSdk::GetExamDetail(SdkStoreExamDetail* out, int examId) {
  const SdkStoreExamDetail* held = registry_->Exams().FindExamDetail(examId);
  if (!held) return 0;
  if (out) *out = *held;
  return 1;
}

bool CQzSdk::GetExamResultItems(std::vector<SdkExamNameItem>* out) {
  const std::vector<ExamResultItem>& held = registry_->Exams().Results();
  if (out) *out = held;
  return !held.empty();
}

// Takes the last template of the task, while GetExamTemplateType and GetExamTemplateFlag take the
// first. For a task with several templates the calls can therefore speak of different ones.
bool CQzSdk::GetExamTemplate(int taskId, ExamTemplateInfo* out) {
  const ExamTemplateInfo* held = registry_->Exams().LastTemplateOfTask(taskId);
  if (held && out) *out = *held;
  return held != nullptr;
}

// An inspection with bWithExamineTimes set counts as known without a lookup, in line with
// CreateStoreExam, which needs no cached template for it. Otherwise nReserved1 holds the template
// id to look for.
bool CQzSdk::IsExamTemplateKnown(const SdkStoreExamInfo* exam) {
  if (!exam) return false;
  return exam->bWithExamineTimes != 0 || registry_->Exams().IsTemplateCached(exam->nReserved1);
}

// Stores the draft in the cache; a null keeps the earlier one.
void CQzSdk::SetExamDraft(const SdkStoreExamInfo* exam) {
  if (exam) registry_->Exams().SetDraft(*exam);
}

// There is one draft for all inspections, so the id is compared first: with a draft of inspection
// 12, asking for 15 gives null. SendQueryExamDetails also replaces the draft.
const SdkStoreExamInfo* CQzSdk::GetExamDraft(int examId) {
  const ExamRecord& draft = registry_->Exams().Draft();
  return draft.nExamineId == examId ? &draft : nullptr;
}

// --- requests

int CQzSdk::CreateStoreExam(const SdkStoreExamInfo* exam, const SdkStoreExamDetail* detail,
                            ExamTemplateInfo examTemplate) {
  // The result 2 means that nothing was sent. It is used for missing input and for a template that
  // is not cached, but only the second case also sends WM_HUB_EXAM_CREATE_FAILED.
  if (!exam || !detail) return 2;
  // Either field being non-zero makes the caller's examTemplate the one that is sent. If both are
  // 0, the argument is ignored and overwritten with the cached template of id nReserved1.
  const bool ownTemplate = exam->nReserved2 != 0 || exam->bWithExamineTimes != 0;
  if (!ownTemplate) {
    const ExamTemplateInfo* cached = registry_->Exams().FindTemplate(exam->nReserved1);
    if (!cached) {
      TellClient(WM_HUB_EXAM_CREATE_FAILED, nullptr, nullptr);
      return 2;
    }
    // A copy goes into the by-value parameter, so the request below gets the address of a local
    // record and not of a cache entry.
    examTemplate = *cached;
  }
  // The export takes the items, pictures and assessor ids as separate lists by address, so the
  // flattened result is kept in a named local that outlives the call.
  const FlatExam flat = FlattenExamDetail(*exam, *detail);
  return Sdk_Create_Store_Exam(exam, &examTemplate, &flat.items, &flat.pictures, &flat.assessorIds);
}

int CQzSdk::AduitStoreExam(int examId, int status) { return Sdk_Aduit_Store_Exam(examId, status); }

// The records of the query type's earlier page stay until the new page
// came: a failed page leaves the client the last good one.
int CQzSdk::SendQueryExamData(int queryType, int examStatus, const char* storeName, const char* startTime,
                              const char* endTime, int page, int pageSize, const char* userId, const char* storeIds,
                              const char* auditorId, const char* auditStatus, const char* templateIds) {
  QZSDK_LOG(Info,
            "[SendQueryExamData] app exec query exam data, queryType=%d examStatus=%d storeName=%s startTime=%s "
            "endTime=%s page=%d limit=%d",
            queryType, examStatus, storeName ? storeName : "", startTime ? startTime : "", endTime ? endTime : "",
            page, pageSize);
  // The paging data is noted before the request goes out, so that OnExamCountRsp has a counter to
  // complete when the total arrives.
  registry_->Exams().SetExamCounter(queryType, examStatus, page, pageSize);
  // Remembers which query type the next good page belongs to; OnGetStoreExamPageRsp reads it and
  // clears it. It holds one type, that of the latest query.
  pendingExamQuery_ = queryType;
  const SdkExamPageParam query = ExamQueryOf(queryType, examStatus, startTime, endTime, page, pageSize,
                                             {userId, storeIds, auditorId, auditStatus, templateIds});
  return Sdk_Get_Exam_QueryData(&query);
}

// Sends the same kind of query as SendQueryExamData, but touches neither the page counter nor
// pendingExamQuery_ and takes no template ids.
int CQzSdk::GetExamPageData(int queryType, int examStatus, const char* startTime, const char* endTime, int page,
                            int pageSize, const char* userId, const char* storeIds, const char* auditorId,
                            const char* auditStatus) {
  const SdkExamPageParam query = ExamQueryOf(queryType, examStatus, startTime, endTime, page, pageSize,
                                             {userId, storeIds, auditorId, auditStatus});
  return Sdk_Get_Exam_Page_Data(&query);
}

int CQzSdk::GetExamCreatorList(const char* text, int value) { return Sdk_Get_Exam_Creator_List(text, value); }

int CQzSdk::GetAdminList(int value) { return Sdk_Get_Admin_List(value); }

int CQzSdk::GetExamAduitorList(const char* text, int value) { return Sdk_Get_Exam_Aduitor_List(text, value); }

// The request needs the record's audit status, so an inspection that is not cached cannot be
// deleted this way and gives false. True only means the request was queued: the record stays
// cached until OnDeleteStoreExamRsp gets a good answer.
bool CQzSdk::DeleteStoreExam(int examId) {
  const ExamRecord* record = registry_->Exams().FindExamRecord(examId);
  if (!record) return false;
  return Sdk_Delete_Store_Exam(examId, record->nAuditStatus) == kExamQueued;
}

// Needs no cached record, because the fixed type 7 goes in the place where DeleteStoreExam sends
// the audit status. An id of 0 is refused before anything is sent.
bool CQzSdk::DeleteStoreExams(int id) {
  if (id == 0) return false;
  return Sdk_Delete_Store_Exam(id, kExamDeleteByIdType) == kExamQueued;
}

int CQzSdk::SendQueryExamDetails(int examId, int second) {
  QZSDK_LOG(Info, "[SendQueryExamDetails] app exec query exam details, examine=%d", examId);
  // Makes the cached record the draft, so GetExamDraft with this id can answer while the details
  // are still on their way. If the record is not cached, the earlier draft stays.
  if (const ExamRecord* record = registry_->Exams().FindExamRecord(examId)) registry_->Exams().SetDraft(*record);
  return Sdk_Get_Exam_Details(examId, second);
}

int CQzSdk::GetExamDetails2(int first, int second) { return Sdk_Get_Exam_Details_2(first, second); }

int CQzSdk::GetExamTaskList(int page, int count, int userId, int exceedStatus) {
  return Sdk_Get_Exam_Task_List(page, count, userId, exceedStatus);
}

bool CQzSdk::GetExamTask(int first, int second) { return Sdk_Get_Exam_Task(first, second) == kExamQueued; }

bool CQzSdk::GetExamTemplateAll(int value) { return Sdk_Get_Exam_Template_ALL(value) == kExamQueued; }

// The task's template, its stores and its item lists go: the answer brings
// them again.
int CQzSdk::GetExamTaskDetails(int taskId, int second, int third) {
  // GetExamTemplate fills a copy, so the template id is still at hand for RemoveTemplateItems
  // after the template itself has been removed. For an unknown task the removals run with the
  // initial id of the empty record.
  ExamTemplateInfo held{};
  GetExamTemplate(taskId, &held);
  ExamCache& exams = registry_->Exams();
  exams.RemoveExamTemplate(held.nTemplateId);
  exams.RemoveTaskDetails(taskId);
  exams.RemoveTemplateItems(held.nTemplateId);
  return Sdk_Get_Exam_Task_Details(taskId, second, third);
}

int CQzSdk::GetExamTemplateDetails(int first, int second, int third, int fourth) {
  return Sdk_Get_Exam_Template_Details(first, second, third, fourth);
}

int CQzSdk::CheckTaskState(int value) { return Sdk_CheckTaskState(value); }

// --- answers

int CQzSdk::OnGetExamTemplateRsp(void* data, void*) {
  // This result is only logged. The templates themselves arrive one by one in OnExamTemplateItem,
  // and OnExamTemplatesEnd then marks the cache as changed.
  QZSDK_LOG(Info, "[OnGetExamTemplateRsp] get evaluation template respond");
  LogAnswerFailure("[OnGetExamTemplateRsp] get evaluation template", data);
  return 0;
}

// The item notices carry their record as the data block, no result.
int CQzSdk::OnExamTemplateItem(void* data, void*) {
  if (data) registry_->Exams().AddExamTemplate(*static_cast<const ExamTemplateInfo*>(data));
  return 0;
}

int CQzSdk::OnExamTemplatesEnd(void*, void*) {
  // Marked once at the end of the sequence and not for each item; IsExamChanged is how the client
  // sees it.
  registry_->Exams().MarkChanged();
  return 0;
}

int CQzSdk::OnExamTaskTemplateItem(void* data, void*) {
  if (data) registry_->Exams().AddTemplateItem(*static_cast<const ExamTemplateItem*>(data));
  return 0;
}

int CQzSdk::OnExamTaskTemplateItem2(void* data, void*) {
  // These items go to a second list, which GetExamTemplateItems2 reads; the first list belongs to
  // OnExamTaskTemplateItem and GetExamTemplateItems.
  if (data) registry_->Exams().AddTemplateItem2(*static_cast<const ExamTemplateItem*>(data));
  return 0;
}

int CQzSdk::OnExamTaskDetailLine(void* data, void*) {
  if (data) registry_->Exams().AddTaskDetail(*static_cast<const ExamTaskDetail*>(data));
  return 0;
}

int CQzSdk::OnGetExamTaskDetailsRsp(void* data, void*) {
  QZSDK_LOG(Info, "[OnGetExamTaskDetailsRsp] get exam task details respond");
  LogAnswerFailure("[OnGetExamTaskDetailsRsp]", data);
  return 0;
}

int CQzSdk::OnExamTaskDetailsEnd(void* data, void*) {
  // The items and lines were cached without a word to the client, so this is its signal that the
  // task's details can be read.
  TellClient(WM_HUB_EXAM_QUERY_RESULT, data, AsExamTag(kExamTaskDetailsTag));
  return 0;
}

int CQzSdk::OnExamCountRsp(void* data, void* extra) {
  // A failed count is dropped without a log or a message, and the counter keeps what it held.
  if (!IsAnswerOk(data) || !extra) return 0;
  const auto& count = *static_cast<const SdkExamCountInfo*>(extra);
  if (const ExamPageCounter* counter = registry_->Exams().SetExamTotal(count.nQueryType, count.nTotalCount)) {
    // The client gets the address of a copy, not of the cache's own counter. The copy ends with
    // this handler, so the address must not be kept.
    const ExamPageCounter told = *counter;
    TellClient(WM_HUB_EXAM_QUERY_RESULT, &told, AsExamTag(kExamCountTag));
  }
  return 0;
}

int CQzSdk::OnDeleteStoreExamRsp(void* data, void* extra) {
  LogAnswerFailure("[OnDeleteStoreExamRsp]", data);
  // The extra block is the deleted inspection's id. The record leaves the cache before the client
  // is told, so a client that reads the records on this message no longer finds it.
  if (IsAnswerOk(data) && extra) registry_->Exams().RemoveExamRecord(*static_cast<const int32_t*>(extra));
  TellClient(WM_HUB_EXAM_RESULT, data, AsExamTag(kExamDeletedTag));
  return 0;
}

int CQzSdk::OnGetStoreExamPageRsp(void* data, void*) {
  LogAnswerFailure("[OnGetStoreExamPageRsp]", data);
  // On failure the cached records are not touched, and the client hears WM_HUB_EXAM_RESULT. A good
  // page uses WM_HUB_EXAM_QUERY_RESULT with the same tag, so the message number tells success from
  // failure.
  if (!IsAnswerOk(data)) {
    TellClient(WM_HUB_EXAM_RESULT, data, AsExamTag(kExamPageTag));
    return 0;
  }
  std::vector<SdkStoreExamInfo> records;
  // The answer itself brings no records: they are fetched from the web-API client, and only after
  // the result was found good.
  Sdk_Get_Query_ExamData_List(&records);
  QZSDK_LOG(Info, "[OnGetStoreExamPageRsp] query store exam respond,count=%d", static_cast<int>(records.size()));
  ExamCache& exams = registry_->Exams();
  // The web-API client keeps its last list when a page comes back empty:
  // only records of the query asked for are taken.
  const std::optional<int32_t> asked = pendingExamQuery_;
  pendingExamQuery_.reset();
  // The old page goes before the new records come in, so a record that is no longer in the result
  // does not linger. Records of other query types stay.
  if (asked) exams.RemoveExamRecordsOfQuery(*asked);
  for (const SdkStoreExamInfo& record : records) {
    // If type 2 was asked for and the list still holds records of type 1, those are skipped and
    // type 2 ends up empty. With no query pending, each record is taken and nothing was removed
    // before.
    if (!asked || record.nQueryType == *asked) exams.PutExamRecord(record);
  }
  TellClient(WM_HUB_EXAM_QUERY_RESULT, data, AsExamTag(kExamPageTag));
  return 0;
}

int CQzSdk::OnGetStoreExamDetailsRsp(void* data, void*) {
  LogAnswerFailure("[OnGetStoreExamDetailsRsp]", data);
  if (!IsAnswerOk(data)) {
    TellClient(WM_HUB_EXAM_RESULT, data, AsExamTag(kExamDetailsTag));
    return 0;
  }
  // As with the pages, the content is fetched from the web-API client after a good result. It must
  // be in the cache before the client is told, because the message carries only the id.
  SdkStoreExamDetail detail;
  Sdk_Get_Query_ExamDetails(&detail);
  QZSDK_LOG(Info, "[OnGetStoreExamDetailsRsp] query store exam details, examineid=%d", detail.nExamineId);
  registry_->Exams().AddExamDetail(detail);
  // The client gets the address of this local id and reads the rest with GetExamDetail. The
  // address is good only until the handler returns.
  const int32_t examId = detail.nExamineId;
  TellClient(WM_HUB_EXAM_QUERY_RESULT, &examId, AsExamTag(kExamDetailsTag));
  return 0;
}

int CQzSdk::OnGetExamTaskListRsp(void* data, void* extra) {
  LogAnswerFailure("[GetExamTaskList] get store exam task list", data);
  TellClient(WM_HUB_EXAM_TASK_LIST_RSP, data, extra);
  return 0;
}

int CQzSdk::OnGetExamTaskRsp(void* data, void*) {
  QZSDK_LOG(Info, "[OnGetExamTaskRsp] get exam task respond");
  LogAnswerFailure("[OnGetExamTaskRsp]", data);
  return 0;
}

int CQzSdk::OnExamResultItem(void* data, void*) {
  // Collects the results one at a time for GetExamResultItems; the client is not told of single
  // items.
  if (data) registry_->Exams().AddExamResult(*static_cast<const ExamResultItem*>(data));
  return 0;
}

int CQzSdk::OnExamTaskAnswer(void* data, void* extra) {
  // The cache is marked before the message goes out, so a client that calls IsExamChanged in
  // response already sees the change.
  registry_->Exams().MarkChanged();
  TellClient(WM_HUB_EXAM_TASK_RSP, data, extra);
  return 0;
}

int CQzSdk::OnExamTaskItem(void* data, void* extra) {
  registry_->Exams().MarkChanged();
  TellClient(WM_HUB_EXAM_TASK_NTF, data, extra);
  return 0;
}

int CQzSdk::OnAddStoreExamRsp(void* data, void*) {
  LogAnswerFailure("[OnAddStoreExamRsp]", data);
  TellClient(WM_HUB_EXAM_RESULT, data, AsExamTag(kExamCreatedTag));
  return 0;
}

int CQzSdk::OnAddAutoSaveDraft(void* data, void*) {
  // The draft's result has its own tag, so the client can tell an automatic save from a real
  // creation, which uses kExamCreatedTag on the same message.
  LogAnswerFailure("[OnAddAutoSaveDraft]", data);
  TellClient(WM_HUB_EXAM_RESULT, data, AsExamTag(kExamDraftSavedTag));
  return 0;
}

// Reports with the same message and tag as OnAddStoreExamRsp, so the client cannot tell the two
// events apart; only the other handler logs a failure.
int CQzSdk::ForwardCreatedExam(void* data, void*) {
  TellClient(WM_HUB_EXAM_RESULT, data, AsExamTag(kExamCreatedTag));
  return 0;
}
