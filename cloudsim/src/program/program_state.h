#pragma once
// What the program keeps in its state folder (--state-dir) so that, killed
// and started again on the same folder, it is the same service to its
// clients: the port of every listener, the keys it handed out and, beside
// this file, its TLS material and the sessions it issued.
#include <map>
#include <string>

#include "cloudsim/device_chain.h"

namespace cloudsim {

struct ProgramState {
  std::map<int, int> servicePorts;  // by service index
  int controlPort = 0;
  int recordPort = 0;
  ChainAddresses chain;
  std::string appKey;
  std::string storagePassword;
};

// The state file of `folder` ("state.json"); a missing file gives an empty
// state (a first start). False with the reason for a file that does not
// read as one.
bool ReadProgramState(const std::string& folder, ProgramState* state, std::string* error);
// Writes it whole (a reader never sees half of it), readable by its owner
// only: it holds the keys.
bool WriteProgramState(const std::string& folder, const ProgramState& state, std::string* error);
// Where the sessions of the folder are kept.
std::string SessionsFileIn(const std::string& folder);

}  // namespace cloudsim
