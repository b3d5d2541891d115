#pragma once
// The event priority levels and the event template items that the service
// delivers for store and report events, in arrival order; the device module
// creates both lists empty, fills them from its answers and reads them for
// the client. GUI thread only, so no lock.
#include <cstddef>
#include <vector>

#include "hublet/event_records.h"

class EventTempleCache {
 public:
  // Appends a copy unless a level with the same name is held; true when kept.
  bool AddLevel(const EventLevelInfo& level);
  std::vector<EventLevelInfo> GetAll() const { return levels_; }
  size_t CountLevels() const { return levels_.size(); }
  // Appends a copy unless an item with the same template, parent and own id
  // is held; true when kept.
  bool AddItem(const EventTempleItem& item);
  // Copies of the items of one template, in order.
  std::vector<EventTempleItem> GetItems(int templateId) const;
  // The last item with that template id and own id (a later answer names
  // it afresh); all zero when there is none.
  EventTempleItem GetItem(int templateId, int id) const;
  // The ids of the templates themselves (parent 0, own id the template's),
  // once each in arrival order: GetItems(0) finds none of them.
  std::vector<int> TopTemplateIds() const;
  size_t CountItems() const { return items_.size(); }
  void ClearItems() { items_.clear(); }
  // Forgets the levels and the items.
  void Clear() {
    levels_.clear();
    items_.clear();
  }

 private:
  std::vector<EventLevelInfo> levels_;
  std::vector<EventTempleItem> items_;
};
