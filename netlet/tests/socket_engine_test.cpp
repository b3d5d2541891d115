// The process's socket engine sleeps while no socket has anything to do: with
// no socket in use until a session starts a connect, with a connected one
// until the peer sends or the session does.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include <vexor/testsupport/proc_stat.h>
#include <vexor/testsupport/temp_dir.h>

#include "server/tcp_client_engine.h"
#include "socket_driver.h"

namespace netlet {
namespace {

class KindsSeen final : public ISocketEventReceiver {
 public:
  void OnSocketEvent(const ServerKey&, const SocketEvent& event, const void*) override {
    std::lock_guard<std::mutex> guard(lock_);
    kinds_.push_back(event.kind);
  }
  bool Saw(int kind) {
    std::lock_guard<std::mutex> guard(lock_);
    for (const int seen : kinds_) {
      if (seen == kind) return true;
    }
    return false;
  }

 private:
  std::mutex lock_;
  std::vector<int> kinds_;
};

TEST(NetletSocketEngine, ItsThreadSleepsUntilAConnectASendOrAClose) {
  KindsSeen seen;
  CTCPClientSocketEngine& engine = CTCPClientSocketEngine::Instance();
  engine.SetReceiver(&seen);
  // The thread names itself once it runs, which may be after Instance().
  std::vector<pid_t> threads;
  ASSERT_TRUE(vextest::WaitUntil([&] {
    threads = vextest::ThreadsNamed("netlet sockets");
    return !threads.empty();
  }));
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_TRUE(vextest::WaitUntil([&] { return vextest::AsleepWithoutDeadline(threads[0]); }))
      << "with no socket to poll the engine still wakes on its own";

  int port = 0;
  const int listener = testing::ListenOnLoopback(&port);
  ASSERT_GE(listener, 0);
  ServerKey key{};
  key.emType = 3;
  key.dwAutoID = 7;
  ASSERT_TRUE(engine.ConnectServer(key, htonl(INADDR_LOOPBACK), static_cast<uint16_t>(port)));
  pollfd waiting{listener, POLLIN, 0};
  ASSERT_EQ(poll(&waiting, 1, 5000), 1);
  const int peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(peer, 0);
  EXPECT_TRUE(vextest::WaitUntil([&] { return seen.Saw(kSocketConnected); }))
      << "the sleeping engine took up the new socket";

  EXPECT_TRUE(vextest::WaitUntil([&] { return vextest::AsleepWithoutDeadline(threads[0]); }))
      << "a connected socket with nothing to read or send still wakes the engine on its own";

  // A send wakes the sleeping engine, which takes it out to the peer.
  const std::string frame = "{\"cmd\":\"ping\"}\r\n\r\n";
  ASSERT_TRUE(engine.SendToServer(key, 1, frame.data(), frame.size()));
  std::string received;
  while (received.size() < frame.size()) {
    pollfd readable{peer, POLLIN, 0};
    ASSERT_EQ(poll(&readable, 1, 5000), 1) << "the send did not go out: " << received;
    char bytes[256];
    const ssize_t got = read(peer, bytes, sizeof bytes);
    ASSERT_GT(got, 0);
    received.append(bytes, static_cast<size_t>(got));
  }
  EXPECT_EQ(received, frame);

  engine.CloseServer(key);
  EXPECT_TRUE(vextest::WaitUntil([&] { return vextest::AsleepWithoutDeadline(threads[0]); }))
      << "once the socket is closed the engine sleeps again";
  engine.SetReceiver(nullptr);
  close(peer);
  close(listener);
}

}  // namespace
}  // namespace netlet
