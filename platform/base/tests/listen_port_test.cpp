/*
 * Checks how a listener gets its port. The range the kernel hands out by itself is read from a
 * file, and a process can ask that a free choice of port falls outside it. BindListenPort picks
 * the numbers and leaves the binding to a callback, so some tests only record ports and pretend
 * that they are in use, while others bind real loopback sockets. The choice is a switch for the
 * whole process, which the fixture turns on before its tests and off after them.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "vexor/base/listen_port.h"
#include "vexor/testsupport/temp_dir.h"

using namespace vexbase;

namespace {

struct RangeCase {
  const char* text;
  int low;
  int high;
};

TEST(ListenPort, TheEphemeralRangeIsReadOrTheKernelsDefault) {
  // A single port is a valid range. Text without numbers, a low end above the high end, or a port
  // beyond 65535 brings back both defaults, even where one of the two numbers could be used.
  const RangeCase cases[] = {
      {"1024\t2000\n", 1024, 2000}, {"40000 40000", 40000, 40000}, {"", 32768, 60999},
      {"many ports", 32768, 60999}, {"5000 4000", 32768, 60999},   {"60000 70000", 32768, 60999},
  };
  vextest::TempDir folder;
  for (const RangeCase& c : cases) {
    const std::string file = folder.File("range");
    vextest::WriteFile(file, c.text);
    const PortRange range = EphemeralPortRange(file);
    EXPECT_EQ(range.low, c.low) << c.text;
    EXPECT_EQ(range.high, c.high) << c.text;
  }
  EXPECT_EQ(EphemeralPortRange(folder.File("none")).low, 32768);
}

// Ports below 10000 do not count as outside. With the default range, 10000 to 32767 and 61000
// upwards do.
bool Outside(int port, const PortRange& range) { return port >= 10000 && (port < range.low || port > range.high); }

class ListenPortOutside : public ::testing::Test {
 protected:
  void SetUp() override { ListenOutsideEphemeralRange(true); }
  void TearDown() override { ListenOutsideEphemeralRange(false); }
};

TEST_F(ListenPortOutside, AnyPortIsChosenOutsideTheRangeAndAPortInUseIsPassedOver) {
  const PortRange range = EphemeralPortRange();
  std::vector<int> tried;
  // Port 0 asks for any port. A callback that returns false makes the search go on with another
  // number, and true ends it.
  ASSERT_TRUE(BindListenPort(0, [&](int port) {
    tried.push_back(port);
    return tried.size() == 4;  // the first three are in use
  }));
  ASSERT_EQ(tried.size(), 4u);
  EXPECT_EQ(std::set<int>(tried.begin(), tried.end()).size(), 4u) << "each port once";
  for (const int port : tried) EXPECT_TRUE(Outside(port, range)) << port;

  tried.clear();
  EXPECT_TRUE(BindListenPort(5000, [&](int port) {
    tried.push_back(port);
    return true;
  }));
  EXPECT_EQ(tried, std::vector<int>{5000}) << "a port asked for is taken as it is";
  // A callback that refuses each port ends the search with false instead of keeping it going.
  EXPECT_FALSE(BindListenPort(0, [](int) { return false; })) << "no port bound";
}

TEST_F(ListenPortOutside, ASocketListensOutsideTheRangeWhereNoOtherSocketIs) {
  const int first = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_TRUE(BindListenSocket(first, address));
  socklen_t size = sizeof address;
  // The address went in with port 0; this fills in the port that was chosen, so that the second
  // socket asks for the very same one.
  getsockname(first, reinterpret_cast<sockaddr*>(&address), &size);
  EXPECT_TRUE(Outside(ntohs(address.sin_port), EphemeralPortRange())) << ntohs(address.sin_port);
  ASSERT_EQ(listen(first, 1), 0);
  const int second = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  EXPECT_FALSE(BindListenSocket(second, address)) << "its port is held";
  close(second);
  close(first);
}

TEST(ListenPort, APortAStoppedListenerHoldsIsNotFree) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int port = BindLoopbackOutsideEphemeralRange(listener);
  ASSERT_GT(port, 0);
  EXPECT_FALSE(NoSocketHolds(port)) << "bound";
  close(listener);
  EXPECT_TRUE(NoSocketHolds(port)) << "let go";
  // The returned descriptor keeps the port taken until it is closed.
  const int held = HoldLoopbackPort(port);
  ASSERT_GE(held, 0);
  EXPECT_FALSE(NoSocketHolds(port)) << "held, though a listener reusing the address could bind beside it";
  close(held);
}

TEST(ListenPort, AnyPortIsTheKernelsChoiceUnlessTheProcessAsksOtherwise) {
  std::vector<int> tried;
  // Outside the fixture the switch is off, so the callback gets the 0 itself and a bind would
  // leave the choice to the kernel.
  EXPECT_TRUE(BindListenPort(0, [&](int port) {
    tried.push_back(port);
    return true;
  }));
  EXPECT_EQ(tried, std::vector<int>{0});

  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // This call goes outside the range by itself, whatever the switch says.
  const int port = BindLoopbackOutsideEphemeralRange(fd);
  EXPECT_TRUE(Outside(port, EphemeralPortRange())) << "asked for explicitly: " << port;
  close(fd);
}

}  // namespace
