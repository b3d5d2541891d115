// A pushed message's text as the push-message server sends it, straight
// into the parser (the framed stream reaches it only through netlet_stream).
// The first byte is the session's message id; the local time comes from the
// next four bytes, so dates of every kind are tried.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "wire/push_message_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  std::tm local{};
  local.tm_year = 100 + data[1] % 100;
  local.tm_mon = data[2] % 12;
  local.tm_mday = 1 + data[3] % 28;
  local.tm_hour = data[4] % 24;
  PushMessage message;
  std::memset(&message, 0xA5, sizeof message);  // the parser must not rely on a cleared record
  netlet::ParsePushMessage(reinterpret_cast<const char*>(data + 5), size - 5, data[0], local, &message);
  return 0;
}
