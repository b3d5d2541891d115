#pragma once
// The texts of the online check's rows: an inspection row's score, times
// and status by list kind, and a task row's period, frequency and progress.
// Times are shown in local time.
#include <apigate/inspection_records.h>
#include <apigate/sdk_records.h>

#include <optional>
#include <string>

struct ExamScoreText {
  std::wstring text;
  bool tooltip = false;  // the text is also the label's tooltip
};

// Type 1 scores are percentages; judged rows show their passed/total.
ExamScoreText ExamRowScoreText(const SdkStoreExamInfo& exam);
// A draft's creation time, else start "-" end; a time not recorded
// (0 or below) shows nothing.
std::wstring ExamRowTimeText(const SdkStoreExamInfo& exam);
// The status column of the audit box, my checks and the drafts; none for
// the finished records, whose column stays hidden.
std::optional<std::wstring> ExamRowStatusText(int kind, const SdkStoreExamInfo& exam);
// True when `userId` is one of the comma-separated users of the
// inspection's task (whole ids: 501 is not in "5015").
bool ExamRowUserIsAssessor(const SdkStoreExamInfo& exam, int userId);

std::wstring TaskRowPeriodText(const SdkExamTaskItem& task);
std::wstring TaskRowFrequencyText(const SdkExamTaskItem& task);
// Submitted over due inspections in percent, at most 100; a task with
// nothing due is complete once anything was submitted, else at 0.
float TaskRowProgress(const SdkExamTaskItem& task);
std::wstring TaskRowProgressText(float progress);
