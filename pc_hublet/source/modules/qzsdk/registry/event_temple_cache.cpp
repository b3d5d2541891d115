/*
 * Keeps two lists without duplicates, one of event levels and one of template items, both in the
 * order the records arrived. The adders compare a newcomer with each held record and keep the
 * older on a match, so a caller learns from the result whether the list grew. The readers scan the
 * lists and hand out copies.
 */
#include "event_temple_cache.h"

#include <vexor/base/text.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

namespace {

// The view borrows the bytes of `level`, so it must not outlive that record; the length is capped
// by the array size.
std::string_view LevelNameOf(const EventLevelInfo& level) {
  return {level.achTitle, vexbase::FieldLength(level.achTitle, sizeof(level.achTitle))};
}

// An id may recur under another parent, so all three ids form the key.
bool IsSameTempleItem(const EventTempleItem& a, const EventTempleItem& b) {
  return a.nTemplateId == b.nTemplateId && a.nParentId == b.nParentId && a.nId == b.nId;
}

}  // namespace

bool EventTempleCache::AddLevel(const EventLevelInfo& level) {
  const bool held = std::any_of(levels_.begin(), levels_.end(),
                                [&](const EventLevelInfo& kept) { return LevelNameOf(kept) == LevelNameOf(level); });
  if (held) return false;
  levels_.push_back(level);
  return true;
}

bool EventTempleCache::AddItem(const EventTempleItem& item) {
  const bool held = std::any_of(items_.begin(), items_.end(),
                                [&](const EventTempleItem& kept) { return IsSameTempleItem(kept, item); });
  if (held) return false;
  items_.push_back(item);
  return true;
}

std::vector<EventTempleItem> EventTempleCache::GetItems(int templateId) const {
  std::vector<EventTempleItem> out;
  std::copy_if(items_.begin(), items_.end(), std::back_inserter(out),
               [&](const EventTempleItem& item) { return item.nTemplateId == templateId; });
  return out;
}

std::vector<int> EventTempleCache::TopTemplateIds() const {
  std::vector<int> ids;
  for (const EventTempleItem& item : items_) {
    const bool top = item.nParentId == 0 && item.nId == item.nTemplateId;
    if (top && std::find(ids.begin(), ids.end(), item.nId) == ids.end()) ids.push_back(item.nId);
  }
  return ids;
}

EventTempleItem EventTempleCache::GetItem(int templateId, int id) const {
  // Searched from the end: with (template 5, parent 0, id 9) and then (5, 3, 9) held, GetItem(5,
  // 9) gives the second.
  const auto found = std::find_if(items_.rbegin(), items_.rend(), [&](const EventTempleItem& item) {
    return item.nTemplateId == templateId && item.nId == id;
  });
  EventTempleItem out;
  std::memset(&out, 0, sizeof(out));
  if (found != items_.rend()) out = *found;
  return out;
}
