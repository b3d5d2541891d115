/*
 * Caches device function records and answers whether a device has a numbered function.
 * StoreCapability keeps one record per device id and puts the latest at the back, so position in
 * records_ tells age. The HasFunction queries accept a match in any record, whereas the level
 * queries judge only the newest matching one through LevelOfLast. CapabilityValue translates
 * function numbers to record slots for both, and each public call takes the lock itself.
 */
#include "capability_cache.h"

#include <algorithm>
#include <array>

#include "registry_lists.h"

namespace {

// The function numbers in the order of the record's slots.
constexpr std::array<int, kDeviceFunctionSlots> kCapabilitySlotFunctions = {4, 9, 10, 5, 6, 11, 12, 18, 20};
constexpr int kCapabilityRecorderFunction = 18;

// The record's value for a function number; 0 for a number it has no slot for.
int32_t CapabilityValue(const SdkDeviceFunctionInfo& record, int function) {
  for (size_t slot = 0; slot < kCapabilitySlotFunctions.size(); ++slot) {
    // The position in the table is the slot in anFunction: function 5 is at index 3, so
    // anFunction[3] is returned. Reordering the table would make every answer read the wrong slot.
    if (kCapabilitySlotFunctions[slot] == function) return record.anFunction[slot];
  }
  return 0;
}

}  // namespace

void CapabilityCache::StoreCapability(const SdkDeviceFunctionInfo& record) {
  vex_AutoLock hold(&lock_);
  if (records_.size() >= kMaxCapabilities) {
    // A full cache drops its oldest records in one batch. This runs before the search for the same
    // device, so even a replacement triggers it.
    records_.erase(records_.begin(), records_.begin() + kCapabilitiesDropped);
  }
  const auto same = std::find_if(records_.begin(), records_.end(), [&](const SdkDeviceFunctionInfo& kept) {
    return qzsdk::FieldView(kept.achDeviceId) == qzsdk::FieldView(record.achDeviceId);
  });
  if (same != records_.end()) records_.erase(same);
  records_.push_back(record);
}

bool CapabilityCache::HasFunction(const char* deviceId, int function) const {
  if (qzsdk::IsBlankKey(deviceId)) return false;
  vex_AutoLock hold(&lock_);
  return std::any_of(records_.begin(), records_.end(), [&](const SdkDeviceFunctionInfo& record) {
    return qzsdk::FieldView(record.achDeviceId) == deviceId && CapabilityValue(record, function) > 0;
  });
}

bool CapabilityCache::HasFunctionById(int32_t deviceAutoId, int function) const {
  vex_AutoLock hold(&lock_);
  return std::any_of(records_.begin(), records_.end(), [&](const SdkDeviceFunctionInfo& record) {
    return record.nDeviceAutoId == deviceAutoId && CapabilityValue(record, function) > 0;
  });
}

// Gives 0 when no record matches, 1 when the newest match lacks the function and 2 when it has it.
// An older match with the function does not count: values 1 and then 0 give level 1.
template <class Match>
int CapabilityCache::LevelOfLast(Match match, int function) const {
  vex_AutoLock hold(&lock_);
  const auto last = std::find_if(records_.rbegin(), records_.rend(), match);
  if (last == records_.rend()) return 0;
  return CapabilityValue(*last, function) > 0 ? 2 : 1;
}

int CapabilityCache::FunctionLevelById(int32_t deviceAutoId) const {
  return LevelOfLast([&](const SdkDeviceFunctionInfo& record) { return record.nDeviceAutoId == deviceAutoId; },
                     kCapabilityRecorderFunction);
}

int CapabilityCache::FunctionLevel(int32_t deviceAutoId, int32_t secondKey, int function) const {
  return LevelOfLast(
      [&](const SdkDeviceFunctionInfo& record) {
        return record.nDeviceAutoId == deviceAutoId && record.nChannelId == secondKey;
      },
      function);
}

bool CapabilityCache::HasCapabilityRecord(int32_t deviceAutoId) const {
  vex_AutoLock hold(&lock_);
  return std::any_of(records_.begin(), records_.end(), [&](const SdkDeviceFunctionInfo& record) {
    // Only a record with channel 0 counts; a device known solely by a record for channel 3 answers
    // false.
    return record.nDeviceAutoId == deviceAutoId && record.nChannelId == 0;
  });
}

int32_t CapabilityCache::DeviceFunctionType(int32_t deviceAutoId, int32_t secondKey) const {
  vex_AutoLock hold(&lock_);
  // Scans from the front, so the oldest matching record decides, unlike in LevelOfLast.
  for (const SdkDeviceFunctionInfo& record : records_) {
    if (record.nDeviceAutoId == deviceAutoId && record.nChannelId == secondKey) return record.nDeviceFuncType;
  }
  return -1;
}

int CapabilityCache::CountCapabilities() const {
  vex_AutoLock hold(&lock_);
  return static_cast<int>(records_.size());
}

void CapabilityCache::Clear() {
  vex_AutoLock hold(&lock_);
  records_.clear();
}
