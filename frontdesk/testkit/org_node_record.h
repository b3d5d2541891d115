#pragma once
// An organisation-tree node record as the device module hands it over, for
// tests that fill the organisation tree cache themselves.
#include <vexor/base/text.h>

#include <cstdint>

#include "base/stores/org_tree_cache.h"

inline OrgNodeRecord MakeOrgNodeRecord(uint32_t kind, int id, int parent, const char* name) {
  OrgNodeRecord record{};
  record.kind = kind;
  record.id = id;
  record.parentId = parent;
  vexbase::CopyToField(name, record.name, sizeof(record.name));
  return record;
}
