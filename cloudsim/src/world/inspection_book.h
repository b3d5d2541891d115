#pragma once
// The seeded inspection book of a run: 22 templates of two categories and
// four items, tasks 61-63, finished inspections 7001 and 7002 and draft
// 7003, kept per run.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "cloudsim/mission_world.h"

namespace cloudsim {

struct World;

struct TemplateItem {
  int64_t id;
  std::string title;
  std::string score;
};
struct TemplateCategory {
  int64_t id;
  std::string title;
  std::vector<TemplateItem> items;
};
struct ExamTemplate {
  int64_t id;
  std::string title;
  int type;
  std::vector<TemplateCategory> categories;
};
struct Inspection {
  int64_t id;
  int64_t storeId;
  int64_t templateId;
  int auditStatus;
  bool draft;
  std::string items;  // the items text as saved
  std::string assessors;
};

// The seeded book and what the client changes in it.
struct InspectionBook {
  std::mutex mutex;
  std::vector<ExamTemplate> templates;
  std::vector<Mission> missions;
  std::vector<Inspection> inspections;
  int64_t nextId = 9000;
  bool storesAdopted = false;

  InspectionBook();
  // Once: a world without the seeded stores 301 and 302 lends its first
  // two stores to the seeded missions and inspections, so every record
  // names a store of the world.
  void AdoptWorldStores(const World& world);
  const ExamTemplate* FindTemplate(int64_t id) const;
  Inspection* FindInspection(int64_t id, bool draft);
};

}  // namespace cloudsim
