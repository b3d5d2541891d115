#pragma once
// Loopback ports as another program on the machine meets them.
#include <netinet/in.h>

#include <vector>

namespace cloudsim::testing {

// Sockets that hold ports as another program would, one the kernel gave a
// port for an outgoing connection or a listener: bound without address
// reuse. Those of the ports that could be bound are `taken`.
class PortsTaken {
 public:
  explicit PortsTaken(const std::vector<int>& ports);
  ~PortsTaken();
  PortsTaken(const PortsTaken&) = delete;
  PortsTaken& operator=(const PortsTaken&) = delete;

  std::vector<int> taken;

 private:
  std::vector<int> fds_;
};

// The ports held the way a stopped listener keeps its own (bound, not
// listening, reusing the address), so that a program started again on them
// binds beside the holders while no port chosen afresh elsewhere lands on
// them.
class PortsHeld {
 public:
  explicit PortsHeld(const std::vector<int>& ports);
  ~PortsHeld();
  PortsHeld(const PortsHeld&) = delete;
  PortsHeld& operator=(const PortsHeld&) = delete;

 private:
  std::vector<int> fds_;
};

}  // namespace cloudsim::testing
