/*
 * Collects the ports named in a kept program state and holds them on loopback, retrying those
 * still in use until a deadline. Each held port lasts as long as its descriptor, which the
 * PortHold keeps until it is destroyed.
 */
#include "program/port_hold.h"

#include <unistd.h>

#include <chrono>
#include <thread>

#include "vexor/base/listen_port.h"

namespace cloudsim {
namespace {

// How often a port still listened on is tried again: the gap in which
// another program could take it after its listener let it go.
constexpr std::chrono::milliseconds kRetryEvery{2};

}  // namespace

std::vector<int> RememberedPorts(const ProgramState& state) {
  std::vector<int> ports;
  for (const auto& [index, port] : state.servicePorts) ports.push_back(port);
  ports.push_back(state.controlPort);
  ports.push_back(state.recordPort);
  const ChainAddresses& chain = state.chain;
  ports.push_back(chain.listPort);
  ports.push_back(chain.entryPort);
  for (const uint16_t port : chain.streamPorts) ports.push_back(port);
  ports.push_back(chain.mediaPort);
  ports.push_back(chain.rtmpPort);
  // Zero means no port here, so a state with nothing filled in gives an empty list, which
  // --hold-ports reports as an error.
  std::vector<int> named;
  for (const int port : ports) {
    if (port > 0) named.push_back(port);
  }
  return named;
}

PortHold::~PortHold() {
  for (const int fd : fds_) close(fd);
}

bool PortHold::Hold(const std::vector<int>& ports, int waitMs, std::string* error) {
  std::vector<int> waiting = ports;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    // Only refused ports go into the next round: with three ports and one busy, later rounds try
    // just that one.
    std::vector<int> still;
    for (const int port : waiting) {
      const int fd = vexbase::HoldLoopbackPort(port);
      if (fd < 0) {
        still.push_back(port);
        continue;
      }
      fds_.push_back(fd);
      held_.push_back(port);
    }
    waiting = std::move(still);
    if (waiting.empty()) return true;
    // Checked after a full round, so even a waitMs of 0 tries every port once.
    if (std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(kRetryEvery);
  }
  std::string list;
  for (const int port : waiting) list += (list.empty() ? "" : " ") + std::to_string(port);
  *error = "cannot hold the ports " + list + " (another program holds them)";
  // Ports already taken stay held after a failure, until the destructor closes them.
  return false;
}

}  // namespace cloudsim
