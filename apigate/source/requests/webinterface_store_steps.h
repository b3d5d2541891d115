#pragma once
// Small steps the store and device requests share on top of web_request.h.
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "apigate/sdk_result.h"
#include "requests/web_interface.h"

namespace storesteps {

// The int32 of a parameter block; `fallback` for an absent block.
inline int32_t BlockInt(const void* block, int32_t fallback = 0) {
  if (block == nullptr) return fallback;
  int32_t value = 0;
  std::memcpy(&value, block, sizeof(value));
  return value;
}

inline void NotifyResult(CWebInterface& self, int msgId, SdkResult& result) {
  self.Notify(msgId, &result, nullptr, sizeof(result), 0);
}

inline void NotifyEmpty(CWebInterface& self, int msgId) { self.Notify(msgId, nullptr, nullptr, 0, 0); }

// The thread id the list requests print in their timing lines.
inline int ThreadId() { return static_cast<int>(gettid()); }

}  // namespace storesteps
