#pragma once
// The pages of one human-alarm query answer: each page keeps its own copy
// of the records, which lives until the list is cleared.
#include <apigate/human_alarm_records.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "hublet/human_alarm_page.h"

class HumanAlarmPages {
 public:
  // Adds the page of a paged answer (its header, then the records of
  // `recordSize` bytes); the index of the new page, or -1 when the block
  // is absent or its count is not a usable number.
  int Add(const SdkPageHeader* block, size_t recordSize);
  // Copies page `index` to out when it exists.
  void Get(int index, HumanAlarmPage* out) const;
  void Clear() { m_pages.clear(); }
  size_t Count() const { return m_pages.size(); }

 private:
  struct Held {
    HumanAlarmPage page;
    std::unique_ptr<unsigned char[]> records;
  };
  std::vector<Held> m_pages;
};

// The highest record count an answer may name; the answer block's copy
// holds at most as many records as came with it.
inline constexpr int32_t kHumanAlarmMaxRecords = 10000;
