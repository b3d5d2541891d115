/*
 * Holds the answers of the store inspections in memory, as vectors searched by id and as maps of
 * lists grouped by template or task. Records with an id of their own are replaced by erasing the
 * old one and appending the new, while template items and task lines simply pile up until their
 * group is removed. Paging takes two calls in order: SetExamCounter creates the counter of a query
 * type, then SetExamTotal fills in its total and page count. The finders return pointers into the
 * vectors, which the next add or removal on the same vector can invalidate.
 */
#include "exam_cache.h"

#include <algorithm>
#include <iterator>

namespace {

// Removes at most one entry, which is enough where each add calls this before it appends, so that
// an id is held once.
template <class Entry, class Match>
void EraseFirstExamEntry(std::vector<Entry>& entries, Match match) {
  const auto found = std::find_if(entries.begin(), entries.end(), match);
  if (found != entries.end()) entries.erase(found);
}

template <class Entry>
std::vector<Entry> ExamGroupOf(const std::map<int32_t, std::vector<Entry>>& groups, int32_t key) {
  // Uses find rather than operator[], so asking for an unknown key adds no empty group; the caller
  // gets an empty list.
  const auto found = groups.find(key);
  return found != groups.end() ? found->second : std::vector<Entry>{};
}

}  // namespace

void ExamCache::BindAccount(const std::string& account) {
  // The same account keeps its data, so this can be called again before each use at no cost.
  if (account == account_) return;
  Clear();
  account_ = account;
}

// Leaves account_ as it is: the cache still belongs to the same account, only empty, and binding
// that account again does nothing.
void ExamCache::Clear() {
  examChanged_ = 0;
  examTemplates_.clear();
  templateItems_.clear();
  templateItems2_.clear();
  examRecords_.clear();
  examDetails_.clear();
  examCounters_.clear();
  examResults_.clear();
  taskDetails_.clear();
  examDraft_ = ExamRecord{};
}

void ExamCache::AddExamTemplate(const ExamTemplateInfo& info) {
  // Item lists are dropped only when the template was already held. Items that came before the
  // first copy of their template therefore survive, but on a renewal they must be added after this
  // call.
  if (FindTemplate(info.nTemplateId)) {
    RemoveExamTemplate(info.nTemplateId);
    RemoveTemplateItems(info.nTemplateId);
  }
  examTemplates_.push_back(info);
}

// Takes only the template; its item lists stay until RemoveTemplateItems is called for the same
// id.
void ExamCache::RemoveExamTemplate(int32_t templateId) {
  EraseFirstExamEntry(examTemplates_, [&](const ExamTemplateInfo& held) { return held.nTemplateId == templateId; });
}

const ExamTemplateInfo* ExamCache::FindTemplate(int32_t templateId) const {
  const auto found = std::find_if(examTemplates_.begin(), examTemplates_.end(),
                                  [&](const ExamTemplateInfo& held) { return held.nTemplateId == templateId; });
  return found != examTemplates_.end() ? &*found : nullptr;
}

const ExamTemplateInfo* ExamCache::FirstTemplateOfTask(int32_t taskId) const {
  const auto found = std::find_if(examTemplates_.begin(), examTemplates_.end(),
                                  [&](const ExamTemplateInfo& held) { return held.nOwnerId == taskId; });
  return found != examTemplates_.end() ? &*found : nullptr;
}

const ExamTemplateInfo* ExamCache::LastTemplateOfTask(int32_t taskId) const {
  // The reverse search finds the template added last. A renewed template moves to the end, so it
  // also becomes the last of its task.
  const auto found = std::find_if(examTemplates_.rbegin(), examTemplates_.rend(),
                                  [&](const ExamTemplateInfo& held) { return held.nOwnerId == taskId; });
  return found != examTemplates_.rend() ? &*found : nullptr;
}

// No check for duplicates: adding the same item twice lists it twice.
void ExamCache::AddTemplateItem(const ExamTemplateItem& item) { templateItems_[item.nTemplateId].push_back(item); }

void ExamCache::AddTemplateItem2(const ExamTemplateItem& item) { templateItems2_[item.nTemplateId].push_back(item); }

std::vector<ExamTemplateItem> ExamCache::TemplateItems(int32_t templateId) const {
  return ExamGroupOf(templateItems_, templateId);
}

std::vector<ExamTemplateItem> ExamCache::TemplateItems2(int32_t templateId) const {
  return ExamGroupOf(templateItems2_, templateId);
}

void ExamCache::RemoveTemplateItems(int32_t templateId) {
  templateItems_.erase(templateId);
  templateItems2_.erase(templateId);
}

void ExamCache::SetExamCounter(int32_t queryType, int32_t status, int32_t page, int32_t pageSize) {
  // A known query type gets its new page values in place and keeps the old total and page count
  // until SetExamTotal runs again.
  for (ExamPageCounter& counter : examCounters_) {
    if (counter.queryType != queryType) continue;
    counter.examStatus = status;
    counter.page = page;
    counter.pageSize = pageSize;
    return;
  }
  examCounters_.push_back(ExamPageCounter{queryType, status, 0, page, pageSize, 0});
}

// A negative total counts as none; a page size of 0 (or less) gives no
// pages rather than a division.
const ExamPageCounter* ExamCache::SetExamTotal(int32_t queryType, int32_t total) {
  for (ExamPageCounter& counter : examCounters_) {
    if (counter.queryType != queryType) continue;
    counter.totalCount = std::max(total, 0);
    // Rounds up: 45 records at 20 a page give (45 + 19) / 20 = 3 pages, 40 give 59 / 20 = 2, and 0
    // give 0.
    counter.pageCount = counter.pageSize > 0 ? (counter.totalCount + counter.pageSize - 1) / counter.pageSize : 0;
    return &counter;
  }
  return nullptr;
}

const ExamPageCounter* ExamCache::FindCounter(int32_t queryType) const {
  const auto found = std::find_if(examCounters_.begin(), examCounters_.end(),
                                  [&](const ExamPageCounter& held) { return held.queryType == queryType; });
  return found != examCounters_.end() ? &*found : nullptr;
}

void ExamCache::RemoveExamRecordsOfQuery(int32_t queryType) {
  std::erase_if(examRecords_, [&](const ExamRecord& held) { return held.nQueryType == queryType; });
}

void ExamCache::PutExamRecord(const ExamRecord& record) {
  // The exam id is unique across all query types. Exam 7 held under type 1 and put again with type
  // 2 disappears from RecordsOfQuery(1). `record` must not refer to an element of examRecords_,
  // because the removal comes before the copy.
  RemoveExamRecord(record.nExamineId);
  examRecords_.push_back(record);
}

const ExamRecord* ExamCache::FindExamRecord(int32_t examId) const {
  const auto found = std::find_if(examRecords_.begin(), examRecords_.end(),
                                  [&](const ExamRecord& held) { return held.nExamineId == examId; });
  return found != examRecords_.end() ? &*found : nullptr;
}

bool ExamCache::RemoveExamRecord(int32_t examId) {
  const auto found = std::find_if(examRecords_.begin(), examRecords_.end(),
                                  [&](const ExamRecord& held) { return held.nExamineId == examId; });
  if (found == examRecords_.end()) return false;
  examRecords_.erase(found);
  return true;
}

std::vector<ExamRecord> ExamCache::RecordsOfQuery(int32_t queryType) const {
  std::vector<ExamRecord> out;
  std::copy_if(examRecords_.begin(), examRecords_.end(), std::back_inserter(out),
               [&](const ExamRecord& held) { return held.nQueryType == queryType; });
  return out;
}

void ExamCache::AddExamDetail(const SdkStoreExamDetail& detail) {
  EraseFirstExamEntry(examDetails_,
                      [&](const SdkStoreExamDetail& held) { return held.nExamineId == detail.nExamineId; });
  examDetails_.push_back(detail);
}

const SdkStoreExamDetail* ExamCache::FindExamDetail(int32_t examId) const {
  const auto found = std::find_if(examDetails_.begin(), examDetails_.end(),
                                  [&](const SdkStoreExamDetail& held) { return held.nExamineId == examId; });
  return found != examDetails_.end() ? &*found : nullptr;
}

void ExamCache::AddExamResult(const ExamResultItem& item) {
  EraseFirstExamEntry(examResults_, [&](const ExamResultItem& held) { return held.nId == item.nId; });
  examResults_.push_back(item);
}

// Lines are only appended, so a task that is loaded again needs RemoveTaskDetails first, or its
// lines appear twice.
void ExamCache::AddTaskDetail(const ExamTaskDetail& line) { taskDetails_[line.nMissionId].push_back(line); }

std::vector<ExamTaskDetail> ExamCache::TaskDetails(int32_t taskId) const { return ExamGroupOf(taskDetails_, taskId); }
