/*
 * Keeps one map of items per template, which Store rebuilds whole and Item and Find search without
 * adding entries.
 */
#include "base/stores/template_item_cache.h"

namespace inspection {

TemplateItemCache& TemplateItemCache::Get() {
  static TemplateItemCache cache;
  return cache;
}

void TemplateItemCache::Store(int templateId, const std::vector<SdkExamItem>& items) {
  std::map<int, SdkExamItem>& byKey = items_[templateId];
  byKey.clear();
  // When two items share an nItemId, the later one stays.
  for (const SdkExamItem& item : items) byKey[item.nItemId] = item;
}

// The pointer leads into the cache and is invalid after Store for the same template or Clear; Find
// gives a copy instead.
const SdkExamItem* TemplateItemCache::Item(int templateId, int itemKey) const {
  const auto group = items_.find(templateId);
  if (group == items_.end()) return nullptr;
  const auto item = group->second.find(itemKey);
  return item == group->second.end() ? nullptr : &item->second;
}

bool TemplateItemCache::Find(int templateId, int itemKey, SdkExamItem* out) const {
  const SdkExamItem* item = Item(templateId, itemKey);
  if (!item) return false;
  if (out) *out = *item;
  return true;
}

bool HasItemStandard(const SdkExamItem& item) { return item.nCriterionImageCount > 0 || item.achExplanation[0] != '\0'; }

}  // namespace inspection
