// The score summary of a typed-item inspection: scored items add their
// score (and, for kinds 1, 2 and 5, their total), judged items count passes,
// and a reached red line zeroes its section or the whole inspection.
#include <apigate/inspection_records.h>

#include "inspection/check_list/check_texts.h"
#include "inspection/export/exam_workbook_writer.h"
#include "inspection/records/record_texts.h"
#include "ui/lang_text.h"

namespace inspection {

namespace {

// Used at two levels: one per section, then added into one for the whole inspection.
struct TypedSums {
  double score = 0;
  double total = 0;
  int passed = 0;
  int judged = 0;
};

// Shared by all sections of one inspection; once set, a flag stays set.
struct TypedFlags {
  bool hasScore = false;
  bool hasJudge = false;
  bool examZero = false;
};

void AddTypedItem(const SdkExamResultItem& item, TypedSums* section, bool* sectionZero, TypedFlags* flags) {
  const bool counted = item.nIgnore != 1;
  switch (item.nItemType) {
    case 1:
    case 5:
    case 2:
      // Set before the ignore check, so an inspection whose scored items are all ignored still
      // shows a score.
      flags->hasScore = true;
      if (!counted) return;
      section->score += item.fScore;
      section->total += item.fTotalScore;
      // Reaching the limit is enough: a limit of 2 is hit by a score of 2 as well as by 1.
      if (item.nItemType == 2 && item.fRedLimit >= item.fScore) {
        if (item.nRedScope == 1) *sectionZero = true;
        if (item.nRedScope == 2) flags->examZero = true;
      }
      return;
    case 3:
    case 4:
      flags->hasScore = true;
      // No total is added, so these kinds can lift the score only as far as the cap in
      // TypedScoreSummary.
      if (counted) section->score += item.fScore;
      return;
    case 6:
      flags->hasJudge = true;
      if (!counted) return;
      ++section->judged;
      // The cast drops the fraction, so 0.5 does not pass.
      if (static_cast<int>(item.fScore) != 0) ++section->passed;
      return;
    default:
      return;
  }
}

}  // namespace

std::wstring TypedScoreSummary(const SdkStoreExamDetail& detail) {
  TypedSums exam;
  TypedFlags flags;
  for (const SdkExamCategory& category : detail.lstCategories) {
    TypedSums section;
    bool sectionZero = false;
    for (const SdkExamResultItem& item : category.lstItems) AddTypedItem(item, &section, &sectionZero, &flags);
    // The section's total and judged count stay, so it still weighs in the result; a negative
    // score is kept, not raised to zero.
    if (sectionZero) {
      section.passed = 0;
      if (section.score >= 0) section.score = 0;
    }
    exam.score += section.score;
    exam.total += section.total;
    exam.passed += section.passed;
    exam.judged += section.judged;
  }
  if (flags.examZero) {
    exam.passed = 0;
    if (exam.score >= 0) exam.score = 0;
  }
  // Caps the score at the total: 9 of 10 plus 3 from a kind without total makes 12, shown as 10.
  if (!(exam.total > exam.score)) exam.score = exam.total;
  std::wstring text;
  if (flags.hasScore) text += FillPlaceholders(LangText("STRING_SCORE_VALUE"), {TwoDecimals(exam.score)}) + L"    ";
  if (flags.hasJudge)
    text += LangText("STRING_ITEM_VALUE_DESC") + std::to_wstring(exam.passed) + L"/" + std::to_wstring(exam.judged);
  // Empty when the inspection has neither scored nor judged items.
  return text;
}

}  // namespace inspection
