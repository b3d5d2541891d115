#pragma once
// The program's remembered ports held while it is down: each TCP port of
// its state folder bound on 127.0.0.1 without listening, so that a client's
// connections are refused as by a service that is down, and no other
// program takes the port meanwhile (a port chosen afresh elsewhere is one
// no socket holds). A start again on the state folder binds and listens
// beside the held sockets; the holder lets them go once it is up.
#include <string>
#include <vector>

#include "program/program_state.h"

namespace cloudsim {

// Every TCP port the state names: the web services, the control endpoint,
// the record server and the device chain's listeners.
std::vector<int> RememberedPorts(const ProgramState& state);

class PortHold {
 public:
  PortHold() = default;
  ~PortHold();
  PortHold(const PortHold&) = delete;
  PortHold& operator=(const PortHold&) = delete;

  // Holds every port, waiting up to waitMs for those a program stopping
  // still listens on (each is held the moment it is let go); false with
  // the ports it could not hold in *error.
  bool Hold(const std::vector<int>& ports, int waitMs, std::string* error);
  const std::vector<int>& held() const { return held_; }

 private:
  std::vector<int> held_;
  std::vector<int> fds_;
};

}  // namespace cloudsim
