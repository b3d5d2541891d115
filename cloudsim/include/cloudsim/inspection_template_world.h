#pragma once
// The inspection templates of a world. The inspection book seeds templates
// 1001-1022 in every run; a world's "inspection_templates" follow them.
#include <cstdint>
#include <string>
#include <vector>

namespace cloudsim {

struct TemplateItem {
  int64_t id = 0;
  std::string title;
  std::string score;  // full marks (a taboo item's deduction, written positive)
};
struct TemplateCategory {
  int64_t id = 0;
  std::string title;
  std::vector<TemplateItem> items;
  // 1 plain, 2 red line, 3 taboo, 4 reward; 0: the seeded rule (the second
  // category of a seeded template is taboo, the first plain).
  int itemType = 0;
};
struct ExamTemplate {
  int64_t id = 0;
  std::string title;
  int type = 0;  // 0 scored, 1 pass/fail, 2 scored with taboo items
  std::vector<TemplateCategory> categories;
};

}  // namespace cloudsim
