/*
 * Wraps the calls to Notify and reads raw parameter blocks, bounding each read by the block's
 * recorded size.
 */
#include "requests/account_steps.h"

#include <cstring>

#include "core/param_block.h"
#include "core/result_codes.h"
#include "requests/web_interface.h"
#include "vexor/base/text.h"

int NotifyResult(CWebInterface& self, int msgId, SdkResult& result, void* extra, size_t extraSize) {
  return self.Notify(msgId, &result, extra, sizeof(result), extra != nullptr ? static_cast<int>(extraSize) : 0);
}

int NotifyTransportFailure(CWebInterface& self, int msgId, int32_t echo) {
  SdkResult result{};
  result.nCode = kSdkCodeTransportFailed;
  result.nExtra = echo;
  return NotifyResult(self, msgId, result);
}

int32_t IntParam(const void* block, int32_t fallback) {
  // A block with a recorded size of 0 to 3 bytes also gives the fallback.
  if (block == nullptr || ParamBlockSize(block) < sizeof(int32_t)) return fallback;
  int32_t value = 0;
  std::memcpy(&value, block, sizeof(value));
  return value;
}

std::string TextParam(const void* block, size_t maxBytes) {
  if (block == nullptr) return std::string();
  const size_t size = ParamBlockSize(block);
  // A recorded size of 0 counts as unknown and leaves maxBytes as the limit; a 10-byte block under
  // 4096 is read to 10.
  const size_t limit = size != 0 && size < maxBytes ? size : maxBytes;
  const char* text = static_cast<const char*>(block);
  return std::string(text, vexbase::FieldLength(text, limit));
}
