#pragma once
// The store ids the multi heat-map cache holds: those set with
// HubletMain::SetMuliHotStoreList or brought by the store answer, in order.
#include <cstdint>
#include <vector>

#include "hublet/export.h"

// Copies them into `out` (emptied first) without changing the cache; 0, or
// -1 without `out`.
HUBLET_API int GetMuliHotStoreList(std::vector<int32_t>* out);
