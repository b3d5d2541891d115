/*
 * Keeps event levels and template items in two vectors; adding searches the held entries for a
 * duplicate first, so the earliest one stays and lookups see arrival order.
 */
#include "modules/device/event_templates.h"

#include <vexor/base/text.h>

#include <string_view>

namespace {

std::string_view TitleOf(const EventLevelInfo& level) {
  // The view points into the record's own field, so it must not outlive the record.
  return {level.achTitle, vexbase::FieldLength(level.achTitle, sizeof(level.achTitle))};
}

}  // namespace

bool CEventTempleCache::AddLevel(const EventLevelInfo& level) {
  for (const EventLevelInfo& held : m_levels) {
    if (TitleOf(held) == TitleOf(level)) return false;
  }
  m_levels.push_back(level);
  return true;
}

bool CEventTempleCache::AddItem(const EventTempleItem& item) {
  for (const EventTempleItem& held : m_items) {
    if (held.nTemplateId == item.nTemplateId && held.nParentId == item.nParentId && held.nId == item.nId) return false;
  }
  m_items.push_back(item);
  return true;
}

std::vector<EventTempleItem> CEventTempleCache::ItemsOf(int templateId) const {
  std::vector<EventTempleItem> out;
  for (const EventTempleItem& item : m_items) {
    if (item.nTemplateId == templateId) out.push_back(item);
  }
  return out;
}

// The same id may be held under several parents of one template; the earliest added is returned.
EventTempleItem CEventTempleCache::ItemOf(int templateId, int id) const {
  for (const EventTempleItem& item : m_items) {
    if (item.nTemplateId == templateId && item.nId == id) return item;
  }
  return EventTempleItem{};
}
