#pragma once
// The event priority levels and the event template items the device module
// keeps for the event report dialogs, in arrival order. GUI thread only.
#include <vector>

#include "hublet/event_records.h"

class CEventTempleCache {
 public:
  // Keeps the level unless one with the same name is held; true when kept.
  bool AddLevel(const EventLevelInfo& level);
  const std::vector<EventLevelInfo>& Levels() const { return m_levels; }
  // Keeps the item unless one with the same template, parent and own id is
  // held; true when kept.
  bool AddItem(const EventTempleItem& item);
  // Copies of the items of one template, in order.
  std::vector<EventTempleItem> ItemsOf(int templateId) const;
  // The first item with that template id and own id, zeroed when none.
  EventTempleItem ItemOf(int templateId, int id) const;
  void ClearItems() { m_items.clear(); }
  // Forgets the levels and the items.
  void Clear() {
    m_levels.clear();
    m_items.clear();
  }
  size_t ItemCount() const { return m_items.size(); }

 private:
  std::vector<EventLevelInfo> m_levels;
  std::vector<EventTempleItem> m_items;
};
