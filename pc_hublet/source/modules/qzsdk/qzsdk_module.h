#pragma once
// The player module: play windows, tours and talk-back over the native
// media SDK. Until the facade is built it owns no native instance: the
// native callbacks have nothing to report and unclaimed timers nothing to
// step.
#include "hublet/hublet_qzsdk.h"

class CQzSdk final : public HubletQzSdk {
 public:
  CQzSdk() = default;
  int Init() override { return 1; }
  void UnInit() override {}
  void Reset() override {}
  void OnTimer(int, int) override {}
  int OnPlaystateChange(const DeviceChannel*, int32_t, const char*) override { return 0; }
  int OnNetPlayInfo(const DeviceChannel*, const void*, int32_t) override { return 0; }
  int OnNvrHistoryList(const DeviceChannel*, int32_t, const std::vector<std::pair<int32_t, int32_t>>*) override {
    return 0;
  }
  int OnPlayerNotify(const DeviceChannel*, int32_t, const char*) override { return 0; }
};
