#pragma once
// One page of a human-alarm query answer as the main module keeps it: the
// paging values of the answer and its records (SdkHumanAlarmInfo,
// SdkHumanAlarmSet or SdkHumanAlarmOp, by the query). The records belong to
// the module and stay valid until that query is asked again or the user
// signs out.
#include <cstdint>

struct HumanAlarmPage {
  int32_t nPageNo;
  int32_t nPageSize;
  int32_t nTotal;
  int32_t nCount;
  const void* pRecords;
};
