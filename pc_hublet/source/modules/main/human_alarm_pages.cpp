/*
 * Copies the pages of an answer into buffers that the list owns and hands them out by index.
 */
#include "modules/main/human_alarm_pages.h"

#include <cstring>

int HumanAlarmPages::Add(const SdkPageHeader* block, size_t recordSize) {
  if (!block || block->count < 0 || block->count > kHumanAlarmMaxRecords) return -1;
  // The range test has to come first: a negative count would turn into a huge size in this cast.
  const size_t bytes = static_cast<size_t>(block->count) * recordSize;
  Held held{};
  // At least one byte is allocated, so an empty page also gets a record pointer that is not null.
  held.records = std::make_unique<unsigned char[]>(bytes ? bytes : 1);
  if (bytes) std::memcpy(held.records.get(), block + 1, bytes);
  held.page = {block->page_num, block->page_size, block->total, block->count, held.records.get()};
  // Moving the entry hands over the buffer without relocating it, so the pointer stored in page
  // stays right, also when the vector grows.
  m_pages.push_back(std::move(held));
  return static_cast<int>(m_pages.size()) - 1;
}

// Copies the page description with its pointer, not the records, so the result must not be used
// after Clear.
void HumanAlarmPages::Get(int index, HumanAlarmPage* out) const {
  if (!out || index < 0 || static_cast<size_t>(index) >= m_pages.size()) return;
  *out = m_pages[static_cast<size_t>(index)].page;
}
