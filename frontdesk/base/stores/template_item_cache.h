#pragma once
// The check items of inspection templates, by template id and item key,
// as the template-details answers gave them: filled by the template picker
// and read by the snapshot dialog after it closed. Process-wide, GUI
// thread only; it lives until the program ends.
#include <apigate/sdk_records.h>

#include <map>
#include <vector>

namespace inspection {

class TemplateItemCache {
 public:
  static TemplateItemCache& Get();

  // Replaces what the cache holds of that template.
  void Store(int templateId, const std::vector<SdkExamItem>& items);
  bool Holds(int templateId) const { return items_.count(templateId) != 0; }
  // Copies the item to `out` when the cache has it; else leaves `out`.
  bool Find(int templateId, int itemKey, SdkExamItem* out) const;
  // The item, or null.
  const SdkExamItem* Item(int templateId, int itemKey) const;
  void Clear() { items_.clear(); }

 private:
  std::map<int, std::map<int, SdkExamItem>> items_;
};

// Whether the item has a standard to show: pictures or a description.
bool HasItemStandard(const SdkExamItem& item);

}  // namespace inspection
