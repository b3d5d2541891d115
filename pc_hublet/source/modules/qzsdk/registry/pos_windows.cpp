/*
 * Holds at most one entry per window in a flat list guarded by the table's lock; Find copies the
 * entry out.
 */
#include "pos_windows.h"

#include <algorithm>

#include "registry_lists.h"

bool PosWindowTable::Find(uint32_t window, PosWindowEntry* out) const {
  vex_AutoLock hold(&lock_);
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const PosWindowEntry& entry) { return entry.window == window; });
  if (found == entries_.end()) return false;
  *out = *found;
  return true;
}

void PosWindowTable::Clear() {
  vex_AutoLock hold(&lock_);
  entries_.clear();
}

void PosWindowTable::Set(const PosWindowEntry& entry) {
  vex_AutoLock hold(&lock_);
  // Erasing first moves a rewritten window to the back, so a full table drops the one set longest
  // ago.
  std::erase_if(entries_, [&](const PosWindowEntry& kept) { return kept.window == entry.window; });
  qzsdk::AppendBounded(entries_, entry, kMaxWindows);
}
