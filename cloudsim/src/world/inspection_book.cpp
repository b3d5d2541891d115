/*
 * Builds a fixed set of templates, missions and inspections, then fits it once to the loaded
 * world. AdoptWorldStores takes the mutex itself, so it must not be called with the mutex held.
 * The two lookups take no lock and return pointers into the vectors, so a caller sharing the book
 * between threads must hold the mutex while using the result, and growing a vector can invalidate
 * it.
 */
#include "world/inspection_book.h"

#include "cloudsim/world.h"

namespace cloudsim {

constexpr int kSeededTemplates = 22;

InspectionBook::InspectionBook() {
  for (int t = 0; t < kSeededTemplates; ++t) {
    // Ids build on each other: template 1001 has categories 10010 and 10011, and the first of
    // these has items 100100 and 100101 with scores "5" and "10".
    ExamTemplate tpl{1001 + t, "Template " + std::to_string(t + 1), t % 2, {}};
    for (int c = 0; c < 2; ++c) {
      TemplateCategory category{tpl.id * 10 + c, tpl.title + " area " + std::to_string(c + 1), {}, 0};
      for (int i = 0; i < 2; ++i) {
        category.items.push_back({category.id * 10 + i, category.title + " check " + std::to_string(i + 1),
                                  std::to_string(5 * (i + 1))});
      }
      tpl.categories.push_back(category);
    }
    templates.push_back(tpl);
  }
  missions = {{61, "Morning round", 1001, {301, 302}, 0},
              {62, "Weekly audit", 1002, {301}, 0},
              {63, "Closed round", 1003, {302}, 1}};
  missions[0].cycle = "1";
  // Two per store, so the missions get 4, 2 and 2.
  for (Mission& m : missions) m.due = static_cast<int>(m.storeIds.size()) * 2;
  inspections = {{7001, 301, 1001, 1, false, "[]", ""},
                 {7002, 302, 1002, 2, false, "[]", ""},
                 {7003, 301, 1001, 0, true, "[]", ""}};
}

void InspectionBook::AdoptWorldStores(const World& world) {
  std::lock_guard<std::mutex> lock(mutex);
  if (storesAdopted) return;
  storesAdopted = true;
  // Appended after the seeded ones, so FindTemplate returns the seeded template when ids collide.
  templates.insert(templates.end(), world.inspectionTemplates.begin(), world.inspectionTemplates.end());
  // The seeded inspections are the first account's when the world lacks
  // the seeded creator, so its own user finds them among theirs.
  if (!world.accounts.empty() && world.FindUser(Inspection::kSeededCreator) == nullptr) {
    for (Inspection& e : inspections) e.creatorId = world.accounts.front().userId;
  }
  // Templates and creator are already settled here; only the store ids stay as seeded when the
  // world has fewer than two stores or knows either seeded one.
  if (world.stores.size() < 2 || world.FindStore(301) != nullptr || world.FindStore(302) != nullptr) return;
  const auto adopted = [&world](int64_t seeded) {
    if (seeded == 301) return world.stores[0].id;
    if (seeded == 302) return world.stores[1].id;
    return seeded;
  };
  for (Mission& m : missions)
    for (int64_t& id : m.storeIds) id = adopted(id);
  for (Inspection& e : inspections) e.storeId = adopted(e.storeId);
}

const ExamTemplate* InspectionBook::FindTemplate(int64_t id) const {
  for (const ExamTemplate& t : templates) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

// The id alone is not enough: 7003 is found only when `draft` is true.
Inspection* InspectionBook::FindInspection(int64_t id, bool draft) {
  for (Inspection& e : inspections) {
    if (e.id == id && e.draft == draft) return &e;
  }
  return nullptr;
}

}  // namespace cloudsim
