#pragma once
// Reads the world file's "inspection_templates" list (missing: none). Each
// entry has "template_id", "title", "type" (0 scored, 1 pass/fail, 2 scored
// with taboo items) and "categories", each with "categories_id", "title",
// "item_type" (1 plain, 2 red line, 3 taboo, 4 reward) and "items" of
// {"items_id", "title", "score"}. A member of the wrong type throws
// worldread::WorldError.
#include <json/json.h>

#include <vector>

#include "cloudsim/inspection_template_world.h"

namespace cloudsim {

void ReadInspectionTemplateWorld(const Json::Value& root, std::vector<ExamTemplate>* out);

}  // namespace cloudsim
