#pragma once
// Matching helpers shared by the data cache's sections: fixed text fields
// compared byte by byte up to their terminator, and the upsert rule.
#include <vexor/base/text.h>

#include <algorithm>
#include <string>
#include <vector>

namespace datacache {

// The first record that `same` matches is overwritten; otherwise the
// record is appended.
template <class Record, class Same>
void Upsert(std::vector<Record>& list, const Record& record, Same same) {
  auto found = std::find_if(list.begin(), list.end(), [&](const Record& held) { return same(held, record); });
  if (found != list.end())
    *found = record;
  else
    list.push_back(record);
}

// Index of the first record that `match` accepts, copied to out; -1 when
// none does.
template <class Record, class Match>
int FindFirst(const std::vector<Record>& list, Record* out, Match match) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (!match(list[i])) continue;
    if (out) *out = list[i];
    return static_cast<int>(i);
  }
  return -1;
}

}  // namespace datacache
