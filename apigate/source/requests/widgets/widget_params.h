#pragma once
// Reading the parameter blocks of the permission and widget requests: a
// block may be absent (the export was given a null record), and a text
// field of a record may fill its whole width without a NUL.
#include <cstring>
#include <string>

#include "vexor/base/text.h"

// A copy of the record in `block`; a zeroed record when there is none.
template <typename Record>
Record CopyOrZero(const void* block) {
  Record record{};
  if (block != nullptr) std::memcpy(&record, block, sizeof(record));
  return record;
}

