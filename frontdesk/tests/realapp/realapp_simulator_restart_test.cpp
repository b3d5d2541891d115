// The simulator a test takes down and back keeps its addresses to itself: at
// no moment while it is down or starting again is one of its ports free for
// another program on the machine to take, which would leave the start again
// unable to listen where the client looks for it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "realapp_harness.h"
#include "vexor/base/listen_port.h"

namespace {

// The ports of the web services its ready file names.
std::vector<int> ServicePorts(const Json::Value& ready) {
  std::vector<int> ports;
  for (const Json::Value& service : ready["services"]) {
    const std::string base = service["base"].asString();
    const size_t colon = base.rfind(':');
    if (colon != std::string::npos) ports.push_back(std::atoi(base.c_str() + colon + 1));
  }
  return ports;
}

TEST(FrontdeskRealAppSimulator, NoneOfItsPortsIsFreeForAnotherProgramWhileItStartsAgain) {
  realapp::Simulator sim;
  std::string error;
  ASSERT_TRUE(sim.Start("demo", &error)) << error;
  const std::vector<int> ports = ServicePorts(sim.Ready());
  ASSERT_FALSE(ports.empty());
  ASSERT_TRUE(sim.Kill());
  // Another program choosing a port asks whether any socket holds it.
  std::atomic<bool> starting{true};
  std::atomic<int> freePort{0};
  std::thread otherProgram([&] {
    while (starting) {
      for (const int port : ports) {
        if (vexbase::NoSocketHolds(port)) freePort = port;
      }
    }
  });
  const bool started = sim.StartAgain(&error);
  starting = false;
  otherProgram.join();
  EXPECT_EQ(freePort.load(), 0) << "port " << freePort.load() << " was free while the simulator started again";
  EXPECT_TRUE(started) << error;
}

}  // namespace
