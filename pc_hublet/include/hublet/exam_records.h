#pragma once
// The store-inspection records of the player module's inspection cache,
// under the names the client reads them by; each is the web-API client's
// record of the same bytes.
#include <apigate/inspection_records.h>
#include <apigate/sdk_records.h>

#include <cstdint>

// One inspection of a page answer; its template flags are nReserved2
// (byte 24) and bWithExamineTimes (byte 2528), its template id nReserved1.
using ExamRecord = SdkStoreExamInfo;
// A check item of a template, grouped by nTemplateId.
using ExamTemplateItem = SdkExamItem;
// A result line of an inspection task, identified by its id.
using ExamResultItem = SdkExamNameItem;
// A store of an inspection task, grouped by the task id.
using ExamTaskDetail = SdkExamTaskStore;

// The paging of one query type: what the client asked and what the count
// answer said.
struct ExamPageCounter {
  int32_t queryType = 0;
  int32_t examStatus = 0;
  int32_t totalCount = 0;
  int32_t page = 0;
  int32_t pageSize = 0;
  int32_t pageCount = 0;
};
