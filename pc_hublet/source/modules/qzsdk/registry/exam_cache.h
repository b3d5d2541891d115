#pragma once
// What the store-inspection answers delivered: templates and their item
// lists, the inspections of the page queries, their details, the paging
// per query type, the task results and stores, and the client's draft.
// GUI thread only (slots and the drained event queue), so no lock.
//
// The cache belongs to one account: binding another one empties it.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hublet/exam_records.h"

class ExamCache {
 public:
  // Empties the cache when `account` is not the one it was filled for.
  void BindAccount(const std::string& account);
  void Clear();

  int32_t Changed() const { return examChanged_; }
  void MarkChanged() { examChanged_ = 1; }

  // Templates. A template that comes again replaces the old one and drops
  // both item lists of its template id.
  void AddExamTemplate(const ExamTemplateInfo& info);
  void RemoveExamTemplate(int32_t templateId);
  const std::vector<ExamTemplateInfo>& Templates() const { return examTemplates_; }
  const ExamTemplateInfo* FindTemplate(int32_t templateId) const;
  const ExamTemplateInfo* FirstTemplateOfTask(int32_t taskId) const;
  const ExamTemplateInfo* LastTemplateOfTask(int32_t taskId) const;
  void AddTemplateItem(const ExamTemplateItem& item);
  void AddTemplateItem2(const ExamTemplateItem& item);
  std::vector<ExamTemplateItem> TemplateItems(int32_t templateId) const;
  std::vector<ExamTemplateItem> TemplateItems2(int32_t templateId) const;
  void RemoveTemplateItems(int32_t templateId);
  bool IsTemplateCached(int32_t templateId) const { return FindTemplate(templateId) != nullptr; }

  // Paging per query type.
  void SetExamCounter(int32_t queryType, int32_t status, int32_t page, int32_t pageSize);
  // The count answer: total and pages (none for a page size of 0); null
  // when the query type has no counter.
  const ExamPageCounter* SetExamTotal(int32_t queryType, int32_t total);
  const ExamPageCounter* FindCounter(int32_t queryType) const;

  // Inspections of the page queries.
  void RemoveExamRecordsOfQuery(int32_t queryType);
  // Replaces the record of the same exam id, appended at the end.
  void PutExamRecord(const ExamRecord& record);
  bool HasExamRecord(int32_t examId) const { return FindExamRecord(examId) != nullptr; }
  const ExamRecord* FindExamRecord(int32_t examId) const;
  bool RemoveExamRecord(int32_t examId);
  std::vector<ExamRecord> RecordsOfQuery(int32_t queryType) const;

  void AddExamDetail(const SdkStoreExamDetail& detail);
  const SdkStoreExamDetail* FindExamDetail(int32_t examId) const;

  void AddExamResult(const ExamResultItem& item);
  const std::vector<ExamResultItem>& Results() const { return examResults_; }
  void AddTaskDetail(const ExamTaskDetail& line);
  void RemoveTaskDetails(int32_t taskId) { taskDetails_.erase(taskId); }
  std::vector<ExamTaskDetail> TaskDetails(int32_t taskId) const;

  void SetDraft(const ExamRecord& record) { examDraft_ = record; }
  const ExamRecord& Draft() const { return examDraft_; }

 private:
  std::string account_;
  int32_t examChanged_ = 0;
  std::vector<ExamTemplateInfo> examTemplates_;
  std::map<int32_t, std::vector<ExamTemplateItem>> templateItems_;
  std::map<int32_t, std::vector<ExamTemplateItem>> templateItems2_;
  std::vector<ExamRecord> examRecords_;
  std::vector<SdkStoreExamDetail> examDetails_;
  std::vector<ExamPageCounter> examCounters_;
  std::vector<ExamResultItem> examResults_;
  std::map<int32_t, std::vector<ExamTaskDetail>> taskDetails_;
  ExamRecord examDraft_{};
};
