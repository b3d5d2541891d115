#pragma once
// A media-source callback that ignores everything, for tests that only read
// samples out of a camera's media-source view.
#include "IQZMediaSource.h"

namespace qznet::testing {

class NullSourceCallback : public IQZMediaSourceCallback {
 public:
  void OnReserved1(void*, void*) override {}
  void OnReserved2(void*, void*) override {}
  void OnSourceStatus(void*, int32_t, const char*) override {}
  void OnReportData(void*, void*) override {}
  void OnRecordRanges(void*, int32_t, const int32_t*) override {}
};

}  // namespace qznet::testing
