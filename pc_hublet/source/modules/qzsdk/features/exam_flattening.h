#pragma once
// An inspection's details as the save request of the web-API client takes
// them: one template item per checked sub-item, one picture record per
// picture that names a file or address, and the assessors' user ids.
#include <cstdint>
#include <vector>

#include "hublet/exam_records.h"

struct FlatExam {
  std::vector<SdkExamItem> items;
  std::vector<ExamPicture> pictures;
  std::vector<int32_t> assessorIds;
};

// Every text goes into its fixed field cut at a character boundary and
// terminated; all bytes not named are zero.
FlatExam FlattenExamDetail(const SdkStoreExamInfo& exam, const SdkStoreExamDetail& detail);
