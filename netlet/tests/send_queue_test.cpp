// The send queue of one connection against a loopback peer that stops
// reading: once the kernel's buffers are full, the queue takes sends up to
// its bound and refuses the one that would pass it; the connection stays
// up, and everything it took arrives whole and in order once the peer reads.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "server/session.h"
#include "socket_driver.h"

namespace netlet {
namespace {

constexpr size_t kChunk = 60000;

// A loopback listener with a small receive buffer, so the kernel holds
// little of what the client sends while the peer does not read.
class StalledPeer {
 public:
  StalledPeer() { listener_ = testing::ListenOnLoopback(&port_, 4096); }
  ~StalledPeer() {
    if (peer_ >= 0) close(peer_);
    close(listener_);
  }
  int port() const { return port_; }
  bool Accept() {
    pollfd wait{listener_, POLLIN, 0};
    if (poll(&wait, 1, 5000) <= 0) return false;
    peer_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return peer_ >= 0;
  }
  size_t Unread() const {
    int bytes = 0;
    ioctl(peer_, FIONREAD, &bytes);
    return static_cast<size_t>(bytes);
  }
  // Reads what has arrived so far.
  std::string ReadSome() {
    std::string got;
    char buffer[65536];
    pollfd wait{peer_, POLLIN, 0};
    while (poll(&wait, 1, 0) > 0) {
      const ssize_t n = recv(peer_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }

 private:
  int listener_ = -1;
  int peer_ = -1;
  int port_ = 0;
};

// Chunk n is n's letter repeated, so order and wholeness can be read back.
std::string Chunk(int n) { return std::string(kChunk, static_cast<char>('a' + n % 26)); }

size_t KernelUnsent(int fd) {
  int bytes = 0;
  ioctl(fd, SIOCOUTQ, &bytes);
  return static_cast<size_t>(bytes);
}

TEST(NetletSendQueue, APeerThatStopsReadingMeetsTheBoundAndTheConnectionStays) {
  StalledPeer peer;
  testing::SocketDriver driver;
  ASSERT_TRUE(driver.ConnectLoopback(peer.port()));
  ASSERT_TRUE(peer.Accept());

  // Send and poll until a send is refused: first the kernel's buffers fill,
  // then the queue.
  std::string accepted;
  int sent = 0;
  bool refused = false;
  while (!refused && sent < 2000) {
    const std::string chunk = Chunk(sent);
    refused = !driver.socket().Send(kTagQueryRecord, chunk.data(), chunk.size());
    if (refused) break;
    accepted += chunk;
    ++sent;
    for (int i = 0; i < 3; ++i) driver.PollOnce(0);
  }
  ASSERT_TRUE(refused) << "the queue never refused after " << sent << " chunks";
  for (int i = 0; i < 10; ++i) driver.PollOnce(0);
  const int fd = driver.Descriptor();
  ASSERT_GE(fd, 0) << "a full queue does not end the connection";
  EXPECT_FALSE(driver.Saw(kSocketLost));

  // What the client holds beyond the kernel: at most the bound, and within
  // one send of it (the refused send was the one that would pass it).
  const size_t inKernel = KernelUnsent(fd) + peer.Unread();
  ASSERT_LE(inKernel, accepted.size());
  const size_t queued = accepted.size() - inKernel;
  EXPECT_LE(queued, kSendQueueBytes);
  EXPECT_GT(queued + kChunk, kSendQueueBytes);

  // The peer reads again: everything taken arrives, nothing refused, and
  // the queue takes sends again.
  std::string received;
  ASSERT_TRUE(driver.PollUntil([&] {
    received += peer.ReadSome();
    return received.size() >= accepted.size();
  }));
  EXPECT_TRUE(received == accepted) << "received " << received.size() << " of " << accepted.size();
  const std::string after = Chunk(sent + 1);
  ASSERT_TRUE(driver.socket().Send(kTagQueryRecord, after.data(), after.size()));
  received.clear();
  ASSERT_TRUE(driver.PollUntil([&] {
    received += peer.ReadSome();
    return received.size() >= after.size();
  }));
  EXPECT_TRUE(received == after);
}

TEST(NetletSendQueue, ASendLongerThanOneItemOrEmptyIsRefused) {
  StalledPeer peer;
  testing::SocketDriver driver;
  ASSERT_TRUE(driver.ConnectLoopback(peer.port()));
  const std::string tooLong(kMaxSendBytes + 1, 'x');
  EXPECT_FALSE(driver.socket().Send(kTagQueryRecord, tooLong.data(), tooLong.size()));
  EXPECT_FALSE(driver.socket().Send(kTagQueryRecord, "", 0));
  EXPECT_TRUE(driver.socket().Send(kTagQueryRecord, tooLong.data(), kMaxSendBytes));
}

}  // namespace
}  // namespace netlet
