/*
 * Turns inspection and task records into the strings and percentages that list rows display. The
 * inspection functions pick a format from the record's type, audit status or list kind, the task
 * functions from its cycle and counts. Nothing is kept between calls; numbers are formatted into a
 * local buffer and then widened. TaskRowProgressText only prints the percentage it is given, such
 * as the one TaskRowProgress computes.
 */
#include "appcenter/exam_row_texts.h"

#include <vexor/base/text.h>

#include <cstdio>
#include <ctime>
#include <string_view>

#include "ui/lang_text.h"

namespace {

// The two threes are unrelated: kJudgedType is compared with nType, kDraftStatus with
// nAuditStatus.
constexpr int kPercentType = 1;
constexpr int kJudgedType = 3;
constexpr int kDraftStatus = 3;

// The row texts are formatted into this size.
constexpr size_t kExamRowTextBytes = 96;

std::wstring ExamRowLocalTime(int32_t seconds) {
  if (seconds <= 0) return {};
  const std::time_t when = seconds;
  std::tm local{};
  if (!localtime_r(&when, &local)) return {};
  char text[kExamRowTextBytes];
  // tm_year counts from 1900 and tm_mon from 0, so 5 March 2024 at 09:05:07 gives "20240305
  // 09:05:07".
  std::snprintf(text, sizeof(text), "%d%02d%02d %.2d:%.2d:%.2d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return vexbase::Utf8ToWide(text);
}

}  // namespace

ExamScoreText ExamRowScoreText(const SdkStoreExamInfo& exam) {
  const double score = exam.fScore;
  char text[kExamRowTextBytes];
  if (exam.nType == kPercentType) {
    std::snprintf(text, sizeof(text), "%.2f%%", score);
    return {vexbase::Utf8ToWide(text), false};
  }
  // A positive judged total selects this form whatever the remaining type: score 8 with 4 of 5
  // gives "8.00 4/5". Otherwise 87.5 out of 100 gives "87.50/100.00".
  if (exam.nType == kJudgedType || exam.nJudgeTotalScore > 0) {
    std::snprintf(text, sizeof(text), "%.2f %d/%d", score, exam.nJudgeScore, exam.nJudgeTotalScore);
  } else {
    std::snprintf(text, sizeof(text), "%.2f/%.2f", score, static_cast<double>(exam.fTotalScore));
  }
  return {vexbase::Utf8ToWide(text), true};
}

std::wstring ExamRowTimeText(const SdkStoreExamInfo& exam) {
  if (exam.nAuditStatus == kDraftStatus) return ExamRowLocalTime(exam.nCreateTime);
  const std::wstring start = ExamRowLocalTime(exam.nStartExamine);
  const std::wstring end = ExamRowLocalTime(exam.nEndExamine);
  if (start.empty() && end.empty()) return {};
  // An inspection dated by one moment (one recorded without its times)
  // shows that moment once.
  if (exam.nEndExamine == exam.nStartExamine) return start;
  // The dash stays when one side is not recorded, so a missing start gives "-" followed by the
  // end.
  return start + L"-" + end;
}

// An empty string is a status with nothing to show, while nullopt means the list kind has no
// status text at all; callers must keep the two apart.
std::optional<std::wstring> ExamRowStatusText(int kind, const SdkStoreExamInfo& exam) {
  if (kind == 0 || kind == 3) {
    switch (exam.nAuditStatus) {
      case 0: return LangText("STRING_EXAM_NO_ADUIT");
      case 1: return LangText("STRING_EXAM_PASSED");
      case 2: return LangText("STRING_EXAM_NO_PASSED");
      default: return std::wstring();
    }
  }
  if (kind == 2) {
    if (exam.nDraftAuditStatus == 0) return LangText("STRING_EXAM_DRAFT_MD");
    if (exam.nDraftAuditStatus == 2) return LangText("STRING_EXAM_NO_PASSED");
    return std::wstring();
  }
  return std::nullopt;
}

bool ExamRowUserIsAssessor(const SdkStoreExamInfo& exam, int userId) {
  const std::string users = vexbase::FieldText(exam.achMissionUser);
  const std::string wanted = std::to_string(userId);
  std::string_view rest = users;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    // For "5015,501" and user 501 the first piece "5015" differs, the prefix of five characters is
    // dropped, and the last piece "501" matches. At the last piece comma is npos, so substr takes
    // all that is left.
    if (rest.substr(0, comma) == wanted) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

std::wstring TaskRowPeriodText(const SdkExamTaskItem& task) {
  if (task.strCycle.empty() || task.nFrequency == 0) return L"--";
  if (task.strCycle == "1") return LangText("STRING_EXAM_CYCLE_DAILY");
  if (task.strCycle == "2") return LangText("STRING_EXAM_CYCLE_WEEKLY");
  if (task.strCycle == "3") return LangText("STRING_EXAM_CYCLE_MONTHLY");
  return {};
}

std::wstring TaskRowFrequencyText(const SdkExamTaskItem& task) {
  // The same test as in TaskRowPeriodText, so a task shows "--" in both columns or in neither.
  if (task.nFrequency == 0 || task.strCycle.empty()) return L"--";
  return LangFormat("STRING_EXAM_FREQUENCY_N", task.nFrequency);
}

float TaskRowProgress(const SdkExamTaskItem& task) {
  // Returning here also keeps the division below from a zero or negative divisor.
  if (task.nAllCount <= 0) return task.nExamineCount > 0 ? 100.0f : 0.0f;
  // 5 of 30 gives 16.67 once printed; 35 of 30 would give 116.67 and is capped at 100.
  const float progress = static_cast<float>(task.nExamineCount) * 100.0f / static_cast<float>(task.nAllCount);
  return progress > 100.0f ? 100.0f : progress;
}

std::wstring TaskRowProgressText(float progress) {
  char text[kExamRowTextBytes];
  std::snprintf(text, sizeof(text), "%.2f%%", static_cast<double>(progress));
  return vexbase::Utf8ToWide(text);
}
