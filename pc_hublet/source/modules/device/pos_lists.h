#pragma once
// The POS data of stores that the device module keeps for the POS overlay,
// in arrival order, refreshed store by store (a clear of the store, then its
// items). GUI thread only.
//
// Two lists, named as the device module's operations name them:
// - bindings: the POS devices bound in a store, as the device-setting read
//   of type 31 delivers them (PosMachineInfo records, store id first);
// - machines: the camera bindings of the POS devices, as the store binding
//   request delivers them (PosBindInfo records: store id, id, the camera's
//   device and channel as the id pair, the POS device as the device key).
#include <apigate/pos_records.h>

#include <utility>
#include <vector>

class CPosLists {
 public:
  void AddBinding(const PosMachineInfo& binding) { m_bindings.push_back(binding); }
  void ClearBindingsOf(int storeId);
  bool HasBindingsOf(int storeId) const;
  std::vector<PosMachineInfo> BindingsOf(int storeId) const;

  void AddMachine(const PosBindInfo& machine) { m_machines.push_back(machine); }
  void ClearMachinesOf(int storeId);
  // The machines of a store (and of one device key unless it is 0); with
  // `distinct`, a machine whose id pair equals an earlier one's is dropped.
  std::vector<PosBindInfo> MachinesOf(int storeId, int deviceKey, bool distinct) const;
  // The first machine with that id, null when none.
  const PosBindInfo* MachineById(int machineId) const;
  // The distinct id pairs of the matching machines, in order.
  std::vector<std::pair<int, int>> MachineIdPairs(int storeId, int deviceKey) const;
  // Forgets every store's bindings and machines.
  void Clear() {
    m_bindings.clear();
    m_machines.clear();
  }

 private:
  std::vector<PosMachineInfo> m_bindings;
  std::vector<PosBindInfo> m_machines;
};
