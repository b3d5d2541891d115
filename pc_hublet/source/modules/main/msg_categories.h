#pragma once
// The message categories the business layer keeps state for (cursor,
// retention days, unread count), each at a fixed slot: categories 1 to 8,
// then 12 and 13.
#include <cstdint>

inline constexpr int kMsgCategorySlots = 10;

// The slot of a category; -1 for a category without state.
constexpr int MsgCategorySlot(int category) {
  if (category >= 1 && category <= 8) return category - 1;
  if (category == 12) return 8;
  if (category == 13) return 9;
  return -1;
}
