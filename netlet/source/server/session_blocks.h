#pragma once
// What the parts of a server session share: its log channel, result
// records, and the fixed records copied in and out of request blocks.
#include <algorithm>
#include <cstring>
#include <string>

#include "net_text.h"
#include "netlet/netlet.h"

namespace netlet {

constexpr int kSessionLogChannel = 8;

inline NetResult MakeResult(uint32_t code, uint32_t queryKind, const char* text) {
  NetResult result{};
  result.dwErrID = code;
  result.dwQueryKind = queryKind;
  CopyText(result.achReserved, text);
  return result;
}

template <class Record>
std::string Block(const Record& record) {
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

template <class Record>
Record FromBlock(const std::string& block, size_t at = 0) {
  Record record{};
  if (block.size() > at) std::memcpy(&record, block.data() + at, std::min(block.size() - at, sizeof record));
  return record;
}

}  // namespace netlet
