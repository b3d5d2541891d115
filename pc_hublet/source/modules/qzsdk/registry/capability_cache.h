#pragma once
// The functions of device models (pan-tilt-zoom, talk-back, ...) as the
// service answered for them, so controls are enabled without asking again.
// At most kMaxCapabilities records in order of arrival; its own lock.
#include <cstdint>
#include <vector>

#include <apigate/widget_records.h>
#include <corekit/mutex.h>

class CapabilityCache {
 public:
  static constexpr size_t kMaxCapabilities = 100;
  static constexpr size_t kCapabilitiesDropped = 50;

  // A full cache first drops its kCapabilitiesDropped oldest records; then
  // the record of the same device id goes, and the new one is appended.
  void StoreCapability(const SdkDeviceFunctionInfo& record);
  // Whether a record of that device id lists the function (4, 9, 10, 5, 6,
  // 11, 12, 18 or 20); an empty device id names no device.
  bool HasFunction(const char* deviceId, int function) const;
  bool HasFunctionById(int32_t deviceAutoId, int function) const;
  // 0 when no record matches, else what the last match says of the
  // function: 2 listed, 1 not.
  int FunctionLevelById(int32_t deviceAutoId) const;
  int FunctionLevel(int32_t deviceAutoId, int32_t secondKey, int function) const;
  // A record the player asked for itself (second key 0).
  bool HasCapabilityRecord(int32_t deviceAutoId) const;
  // The function type of the first record with both keys; -1 when none.
  int32_t DeviceFunctionType(int32_t deviceAutoId, int32_t secondKey) const;
  int CountCapabilities() const;
  void Clear();

 private:
  template <class Match>
  int LevelOfLast(Match match, int function) const;

  mutable lMutex lock_;
  std::vector<SdkDeviceFunctionInfo> records_;
};
