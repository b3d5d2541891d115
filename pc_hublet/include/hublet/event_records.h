#pragma once
// Records of the store-event answers that the device module keeps for the
// event report dialogs: priority levels and the nodes of event templates.
#include <cstddef>
#include <cstdint>

struct EventLevelInfo {
  int32_t nPriority;
  int32_t nSeconds;
  char achTitle[128];  // the level's name
};
static_assert(sizeof(EventLevelInfo) == 136);
static_assert(offsetof(EventLevelInfo, achTitle) == 8);

// One node of an event template (the template, a category or an item),
// flattened in answer order. A node is identified by its template id, its
// parent id and its own id.
struct EventTempleItem {
  int32_t nTemplateId;
  int32_t nParentId;
  int32_t nParentOrdinal;
  int32_t nId;
  int32_t nOrdinal;
  int32_t nValueType;
  float fScore;
  int32_t nChildCount;
  int32_t nItemType;
  char achTitle[2048];
};
static_assert(sizeof(EventTempleItem) == 2084);
static_assert(offsetof(EventTempleItem, nId) == 12);
static_assert(offsetof(EventTempleItem, achTitle) == 36);
