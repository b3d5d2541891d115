#pragma once
// What the exports share: the manager lookup, the building of a message's
// blocks, and the rule that no exception leaves the library.
#include <cstdint>
#include <utility>

#include "core/main_manager.h"
#include "core/param_block.h"
#include "core/request_codes.h"

struct Blocks {
  void* first = nullptr;
  void* second = nullptr;
};

// Posts the message the builder makes; 0 when queued, -1 without manager.
template <typename BuildBlocks>
int PostRequestMessage(int group, int command, bool replacePending, BuildBlocks build) {
  try {
    CMainManager* manager = CMainManager::GetInstance();
    if (manager == nullptr) return -1;
    Blocks blocks = build();
    return manager->Post(group, command, blocks.first, blocks.second, replacePending);
  } catch (...) {
    return -1;
  }
}

template <typename BuildBlocks>
int PostGeneral(int command, bool replacePending, BuildBlocks build) {
  return PostRequestMessage(requestgroup::kGeneral, command, replacePending, build);
}

inline int PostGeneral(int command, bool replacePending) {
  return PostRequestMessage(requestgroup::kGeneral, command, replacePending, [] { return Blocks{}; });
}

// A copy of the caller's whole record; none for a null record.
template <typename Record>
void* RecordBlock(const Record* record) {
  return record != nullptr ? NewCopyBlock(record, sizeof(Record)) : nullptr;
}

// The byte result of the byte exports: 0 queued, 1 not.
inline uint8_t ByteResult(int postResult) { return postResult == 0 ? 0 : 1; }
