// The TCP and UDP client sockets and the file download, against real peers
// on loopback.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "Network/file_download.h"
#include "Network/tcp_client_socket.h"
#include "Network/udp_client_socket.h"
#include "cloudsim/entry/list_server.h"
#include "vexor/base/debug_output.h"
#include "vexor/testsupport/temp_dir.h"

namespace qznet {
namespace {

// Kept in network byte order, so it can go into sin_addr unchanged and be compared directly with
// the addresses the sockets report.
const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

// A listening loopback socket; port() is where to connect.
class Listener {
 public:
  // The zeroed address asks for port 0, so the system picks a free port and getsockname reads back
  // which one it was. Tests can then run side by side without agreeing on a port.
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = kLoopback;
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    listen(fd_, 4);
  }
  ~Listener() { close(fd_); }
  uint16_t port() const { return port_; }
  // Blocks until a connection is there. The descriptor returned belongs to the caller, who has to
  // close it; the destructor closes just the listening one.
  int Accept() { return accept(fd_, nullptr, nullptr); }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

uint16_t ClosedPort() {
  Listener gone;
  return gone.port();  // closed again when the listener goes
}

TEST(QZNetworkSockets, BoundedConnectSendsReceivesAndSeesThePeerClose) {
  Listener listener;
  CTCPClientSocket socket;
  // This succeeds before Accept is called, because the system completes the handshake for a
  // listening socket and queues the connection.
  ASSERT_EQ(en_tcp_sts_connected, socket.Connect2(kLoopback, listener.port()));
  EXPECT_EQ(kLoopback, socket.LocalAddress());
  EXPECT_NE(0, socket.LocalPort());
  const int peer = listener.Accept();
  ASSERT_GE(peer, 0);
  EXPECT_EQ(5, socket.Send("hello", 5));
  char buffer[16] = {};
  ASSERT_EQ(5, recv(peer, buffer, sizeof(buffer), 0));
  EXPECT_EQ(0, socket.Recv(buffer, sizeof(buffer)));  // nothing yet: not an error
  EXPECT_EQ(en_tcp_sts_connected, socket.State());
  ASSERT_EQ(3, send(peer, "abc", 3, 0));
  // The third argument bounds the wait in microseconds, so this allows two seconds for the bytes
  // to cross loopback.
  EXPECT_EQ(3, socket.Recv(buffer, sizeof(buffer), 2000000));
  close(peer);
  // A peer's close gives -2, which keeps it apart from 0 for no data yet. It also moves the socket
  // to the failed state, so the send below is refused.
  EXPECT_EQ(-2, socket.Recv(buffer, sizeof(buffer), 2000000));
  EXPECT_EQ(en_tcp_sts_failed, socket.State());
  EXPECT_EQ(-1, socket.Send("x", 1));
}

// A session's worker waits on its socket and on its wake event: a write to
// the event ends a wait that no data would end (this one would last an
// hour), and the wake is taken so the next wait waits again.
TEST(QZNetworkSockets, AWakeEventEndsAWaitForDataAndIsTakenByIt) {
  Listener listener;
  CTCPClientSocket socket;
  ASSERT_EQ(en_tcp_sts_connected, socket.Connect2(kLoopback, listener.port()));
  const int peer = listener.Accept();
  ASSERT_GE(peer, 0);
  // Nonblocking matters for the check further down: reading an event whose count is zero then
  // returns -1 instead of hanging the test.
  const int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  ASSERT_GE(wake, 0);
  // The product is 3,600,000,000, which fits in 32 unsigned bits but not in a signed int, hence
  // the u suffixes.
  const uint32_t anHour = 3600u * 1000u * 1000u;
  char buffer[16] = {};
  const uint64_t one = 1;
  ASSERT_EQ(static_cast<ssize_t>(sizeof one), write(wake, &one, sizeof one));
  EXPECT_EQ(0, socket.Recv(buffer, sizeof(buffer), anHour, wake));
  EXPECT_EQ(en_tcp_sts_connected, socket.State());
  uint64_t left = 0;
  EXPECT_EQ(-1, read(wake, &left, sizeof left));  // taken by the wait
  // Data and a wake together: the data is read.
  ASSERT_EQ(3, send(peer, "abc", 3, 0));
  ASSERT_EQ(static_cast<ssize_t>(sizeof one), write(wake, &one, sizeof one));
  // Both are ready before the call, so a wait that let the wake win would return 0 here and leave
  // the three bytes unread.
  EXPECT_EQ(3, socket.Recv(buffer, sizeof(buffer), anHour, wake));
  EXPECT_EQ(0, std::memcmp(buffer, "abc", 3));
  close(wake);
  close(peer);
}

TEST(QZNetworkSockets, RefusedConnectsNeverReportConnected) {
  const uint16_t port = ClosedPort();
  // Connect2 gives the final outcome in one call, while Connect may return still connecting and
  // has to be polled. A refusal on loopback can come at once or a little later, so the loop
  // accepts both and gives up after 2000 rounds of a millisecond.
  CTCPClientSocket blocking;
  EXPECT_EQ(en_tcp_sts_failed, blocking.Connect2(kLoopback, port));
  CTCPClientSocket polled;
  uint16_t state = polled.Connect(kLoopback, port);
  for (int i = 0; i < 2000 && state == en_tcp_sts_connecting; ++i) {
    usleep(1000);
    state = polled.ConnectStateCheck();
  }
  EXPECT_EQ(en_tcp_sts_failed, state);
}

TEST(QZNetworkSockets, SendNeedsAConnectionAndCloseTwiceClosesOnce) {
  CTCPClientSocket socket;
  EXPECT_EQ(-1, socket.Send("x", 1));
  EXPECT_EQ(-1, socket.Recv(nullptr, 0));
  Listener listener;
  ASSERT_EQ(en_tcp_sts_connected, socket.Connect2(kLoopback, listener.port()));
  // Capturing starts after the connect, so just the lines written by the two Close calls are
  // counted.
  vexbase::DebugOutputCapture capture;
  EXPECT_EQ(0, socket.Close());
  EXPECT_EQ(0, socket.Close());
  EXPECT_EQ(en_tcp_sts_closed, socket.State());
  EXPECT_EQ(-1, socket.Handle());
  size_t closes = 0, handleCloses = 0;
  for (const std::string& line : capture.Lines()) {
    if (line.find("CTCPClientSocket::Close-->tcp_status_") != std::string::npos) {
      // A matching line counts in one of two groups, depending on whether it holds "222 ". Two
      // calls must give two lines without it but a single one with it, since the handle is there
      // to be closed just once.
      line.find("222 ") != std::string::npos ? ++handleCloses : ++closes;
    }
  }
  EXPECT_EQ(2u, closes);
  EXPECT_EQ(1u, handleCloses);
}

TEST(QZNetworkSockets, UdpRoundTripGivesTheSender) {
  CUDPClientSocket a, b;
  ASSERT_EQ(0, a.Open(false));
  ASSERT_EQ(0, b.Open(false));
  // A zero length and null data are both refused with -1, so neither leaves a datagram that the
  // empty receive below would find.
  EXPECT_EQ(-1, a.SendTo("x", 0, kLoopback, b.LocalPort()));
  EXPECT_EQ(-1, a.SendTo(nullptr, 3, kLoopback, b.LocalPort()));
  char buffer[32];
  uint32_t address = 0;
  uint16_t port = 0;
  EXPECT_EQ(0, b.RecvFrom(buffer, sizeof(buffer), &address, &port));
  ASSERT_EQ(4, a.SendTo("ping", 4, kLoopback, b.LocalPort()));
  int got = 0;
  // The receive returns 0 when nothing is there, so the test polls, for at least a second in all,
  // until the datagram turns up.
  for (int i = 0; i < 1000 && got == 0; ++i) {
    got = b.RecvFrom(buffer, sizeof(buffer), &address, &port);
    if (got == 0) usleep(1000);
  }
  ASSERT_EQ(4, got);
  EXPECT_EQ(0, std::memcmp("ping", buffer, 4));
  EXPECT_EQ(kLoopback, address);
  // The sender's address and port come back in the same form SendTo takes, so they could be used
  // as they are for a reply.
  EXPECT_EQ(a.LocalPort(), port);
  EXPECT_EQ(-1, b.RecvFrom(nullptr, 8, &address, &port));
}

TEST(QZNetworkDownload, WritesTheFileAndLeavesItAloneOnFailure) {
  vextest::TempDir folder;
  cloudsim::entry::ListServer server;
  ASSERT_TRUE(server.Start());
  server.SetRawFile("first body");
  const std::string url = server.BaseUrl() + cloudsim::entry::kListPath;
  const std::string path = folder.File("out.dat");
  EXPECT_EQ(0, FileDownload().Download(url, path));
  EXPECT_EQ("first body", vextest::ReadFile(path));
  server.SetFailureStatus(404);
  // The earlier body must survive the 404: a failed transfer may neither empty the target nor put
  // the error page in its place.
  EXPECT_NE(0, FileDownload().Download(url, path));
  EXPECT_EQ("first body", vextest::ReadFile(path));
  // A file URL names something libcurl could otherwise read from the local disk. It has to fail
  // and leave no content in the target.
  EXPECT_NE(0, FileDownload().Download("file:///etc/hostname", folder.File("local.dat")));
  EXPECT_TRUE(vextest::ReadFile(folder.File("local.dat")).empty());
}

TEST(QZNetworkDownload, ABodyPastTheFileBoundFailsTheTransfer) {
  vextest::TempDir folder;
  cloudsim::entry::ListServer server;
  ASSERT_TRUE(server.Start());
  const std::string url = server.BaseUrl() + cloudsim::entry::kListPath;
  // The bound is inclusive: a body of exactly kMaxFileBytes is stored whole, and one byte more
  // fails the transfer.
  server.SetRawFile(std::string(FileDownload::kMaxFileBytes, 'l'));
  EXPECT_EQ(0, FileDownload().Download(url, folder.File("fits.dat")));
  EXPECT_EQ(vextest::ReadFile(folder.File("fits.dat")).size(), FileDownload::kMaxFileBytes);
  server.SetRawFile(std::string(FileDownload::kMaxFileBytes + 1, 'l'));
  // libcurl gives this code when the write callback does not accept all the bytes handed to it, so
  // the limit acts while the body is coming in.
  EXPECT_EQ(CURLE_WRITE_ERROR, FileDownload().Download(url, folder.File("past.dat")));
  EXPECT_LE(vextest::ReadFile(folder.File("past.dat")).size(), FileDownload::kMaxFileBytes);
}

}  // namespace
}  // namespace qznet
