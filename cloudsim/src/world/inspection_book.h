#pragma once
// The seeded inspection book of a run: 22 templates of two categories and
// four items, then the world's own templates, tasks 61-63, finished
// inspections 7001 and 7002 and draft 7003, kept per run.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "cloudsim/inspection_template_world.h"
#include "cloudsim/mission_world.h"

namespace cloudsim {

struct World;

struct Inspection {
  int64_t id;
  int64_t storeId;
  int64_t templateId;
  int auditStatus;
  bool draft;
  std::string items;  // the items text as saved
  std::string assessors;
  int64_t creatorId = kSeededCreator;  // the user who submitted it
  // When it ran, seconds since 1970 (0: the seeded records' times).
  int64_t startExamine = 0;
  int64_t endExamine = 0;
  // When the client saved it, seconds since 1970 (0: seeded).
  int64_t savedAt = 0;
  // What it was checked on: "0" live video, "1" records.
  std::string videoType = "1";
  static constexpr int64_t kSeededCreator = 501;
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
  // names a store of the world; the world's first account becomes their
  // creator when the seeded one is not in it; the world's templates join
  // the seeded ones.
  void AdoptWorldStores(const World& world);
  const ExamTemplate* FindTemplate(int64_t id) const;
  Inspection* FindInspection(int64_t id, bool draft);
};

}  // namespace cloudsim
