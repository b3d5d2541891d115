/*
 * Reads the inspection templates through three nested loops, for templates, categories and items,
 * each passing its own place text down for errors. A category or template is moved into its parent
 * only after its inner list is complete, and file order is kept.
 */
#include "world/inspection_template_reader.h"

#include "server/json_readers.h"

namespace cloudsim {

void ReadInspectionTemplateWorld(const Json::Value& root, std::vector<ExamTemplate>* out) {
  using namespace worldread;
  // Cleared first, so a missing list leaves `out` empty rather than unchanged.
  out->clear();
  ForEachOf(root, "inspection_templates", "world", [&](const Json::Value& entry, const std::string& at) {
    ExamTemplate t;
    t.id = Number(entry, "template_id", at);
    t.title = Text(entry, "title", at);
    t.type = Small(entry, "type", at);
    ForEachOf(entry, "categories", at, [&](const Json::Value& element, const std::string& place) {
      TemplateCategory category;
      category.id = Number(element, "categories_id", place);
      category.title = Text(element, "title", place);
      // Falls back to 1, the plain kind.
      category.itemType = Small(element, "item_type", place, 1);
      ForEachOf(element, "items", place, [&](const Json::Value& item, const std::string& itemAt) {
        category.items.push_back({Number(item, "items_id", itemAt), Text(item, "title", itemAt), Text(item, "score", itemAt)});
      });
      t.categories.push_back(std::move(category));
    });
    out->push_back(std::move(t));
  });
}

}  // namespace cloudsim
