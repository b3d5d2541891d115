// A record server's answer to a record query (query_record_ack's text), as
// the session reads it into segments. The first byte picks the query kind
// (0 every file, 2 and 4 one merged segment, others none); the next sixteen
// give the asked range, so clipping and size scaling meet every range,
// reversed and far past the files among them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "records/record_query.h"

namespace {

int64_t SecondsAt(const uint8_t* bytes) {
  int64_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kHead = 1 + 2 * sizeof(int64_t);
  if (size < kHead) return 0;
  RecordQueryParam query{};
  static const uint32_t kKinds[] = {0, 1, 2, 3, 4, 5};
  query.key.dwQueryKind = kKinds[data[0] % 6];
  std::strcpy(query.key.achDeviceSn, "VXT0000001");
  std::strcpy(query.key.achSecondText, "second");
  std::strcpy(query.achLabel, "label");
  query.s_tm = SecondsAt(data + 1);
  query.e_tm = SecondsAt(data + 9);
  ServerKey session{};
  std::strcpy(session.achDeviceSn, "VXT0000001");
  session.dwAutoID = 7;
  session.dwChannel = 1;
  const std::string text(reinterpret_cast<const char*>(data) + kHead, size - kHead);
  netlet::ReadQueryAnswer(text, query, session);
  return 0;
}
