/*
 * Filters two flat vectors by store with linear scans, so results keep arrival order. Adding does
 * not look for duplicates, so a store's old entries must be cleared before its new ones are added.
 * List results are copies, while MachineById hands out a pointer into the vector.
 */
#include "modules/device/pos_lists.h"

#include <algorithm>

namespace {

std::pair<int, int> IdPair(const PosBindInfo& machine) { return {machine.nCameraDeviceId, machine.nChannelId}; }

bool Selected(const PosBindInfo& machine, int storeId, int deviceKey) {
  return machine.nStoreId == storeId && (deviceKey == 0 || machine.nPosDeviceId == deviceKey);
}

}  // namespace

void CPosLists::ClearBindingsOf(int storeId) {
  std::erase_if(m_bindings, [storeId](const PosMachineInfo& b) { return b.nStoreId == storeId; });
}

bool CPosLists::HasBindingsOf(int storeId) const {
  return std::any_of(m_bindings.begin(), m_bindings.end(),
                     [storeId](const PosMachineInfo& b) { return b.nStoreId == storeId; });
}

std::vector<PosMachineInfo> CPosLists::BindingsOf(int storeId) const {
  std::vector<PosMachineInfo> out;
  for (const PosMachineInfo& binding : m_bindings) {
    if (binding.nStoreId == storeId) out.push_back(binding);
  }
  return out;
}

void CPosLists::ClearMachinesOf(int storeId) {
  std::erase_if(m_machines, [storeId](const PosBindInfo& m) { return m.nStoreId == storeId; });
}

std::vector<PosBindInfo> CPosLists::MachinesOf(int storeId, int deviceKey, bool distinct) const {
  std::vector<PosBindInfo> out;
  for (const PosBindInfo& machine : m_machines) {
    if (!Selected(machine, storeId, deviceKey)) continue;
    // Compared with what is already kept: pairs (5,1), (5,2), (5,1) give two machines with
    // distinct and three without.
    const bool seen = std::any_of(out.begin(), out.end(),
                                  [&](const PosBindInfo& kept) { return IdPair(kept) == IdPair(machine); });
    if (distinct && seen) continue;
    out.push_back(machine);
  }
  return out;
}

// The pointer is good only until the machine list next changes, since adding or clearing can move
// or remove the record.
const PosBindInfo* CPosLists::MachineById(int machineId) const {
  for (const PosBindInfo& machine : m_machines) {
    if (machine.nId == machineId) return &machine;
  }
  return nullptr;
}

std::vector<std::pair<int, int>> CPosLists::MachineIdPairs(int storeId, int deviceKey) const {
  std::vector<std::pair<int, int>> out;
  for (const PosBindInfo& machine : m_machines) {
    if (!Selected(machine, storeId, deviceKey)) continue;
    // First occurrences are kept, so the pairs match MachinesOf with distinct, entry for entry.
    if (std::find(out.begin(), out.end(), IdPair(machine)) == out.end()) out.push_back(IdPair(machine));
  }
  return out;
}
