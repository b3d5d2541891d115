// The simulator's entry pieces on their own: cipher, wire, servers.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "cloudsim/entry/entry_server.h"
#include "cloudsim/entry/entry_wire.h"
#include "cloudsim/entry/list_cipher.h"
#include "cloudsim/entry/list_server.h"

namespace cloudsim::entry {
namespace {

TEST(CloudsimEntryCipher, BlocksRoundTripAndDependOnTheKey) {
  const uint8_t key[8] = {'T', 'a', 'v', 'i', 'k', '5', '0', '7'};
  // The last characters, 0x37 and 0x38, differ in their low four bits. A difference in only the
  // top bit of a byte would not do, since the key schedule ignores it.
  const uint8_t other[8] = {'T', 'a', 'v', 'i', 'k', '5', '0', '8'};
  const uint8_t plain[8] = {'{', '"', 'v', 'e', 'r', 's', 'i', 'o'};
  uint8_t cipher[8], back[8], wrong[8];
  EncryptBlock(key, plain, cipher);
  DecryptBlock(key, cipher, back);
  DecryptBlock(other, cipher, wrong);
  EXPECT_NE(0, std::memcmp(plain, cipher, 8));
  EXPECT_EQ(0, std::memcmp(plain, back, 8));
  EXPECT_NE(0, std::memcmp(plain, wrong, 8));
}

TEST(CloudsimEntryCipher, PadsTheLastBlockWithItsCount) {
  const std::vector<uint8_t> cipher = EncryptEcb("12345", "Tavik507");
  ASSERT_EQ(8u, cipher.size());
  const uint8_t key[8] = {'T', 'a', 'v', 'i', 'k', '5', '0', '7'};
  uint8_t block[8];
  DecryptBlock(key, cipher.data(), block);
  // Five characters leave three bytes to fill: two zeros, then the count 3.
  const uint8_t expected[8] = {'1', '2', '3', '4', '5', 0, 0, 3};
  EXPECT_EQ(0, std::memcmp(expected, block, 8));
  EXPECT_EQ("AAEC", Base64({0, 1, 2}));
  EXPECT_EQ("AAE=", Base64({0, 1}));
}

TEST(CloudsimEntryWire, ScrambledAnswerRestoresAndRequestParses) {
  QueryResponse response;
  response.deviceId = {1, 2, 3};
  response.streamServer = LoopbackEndpoint(7000);
  response.streamToken = {9, 9};
  std::vector<uint8_t> bytes = BuildQueryResponse(response);
  const std::vector<uint8_t> plain = bytes;
  ScrambleDatagram(bytes, 0x5A);
  // Byte 1 is kept out of the chain and only gains the flag bit, so the receiver can recognise a
  // scrambled datagram before decoding it.
  EXPECT_EQ(plain[1] | 0x08, bytes[1]);
  ASSERT_TRUE(UnscrambleDatagram(bytes));
  for (size_t i = 0; i < plain.size(); ++i) {
    // Byte 13 carries the random byte on the wire, and unscrambling sets it to zero instead of
    // recovering it.
    if (i != 13) {
      EXPECT_EQ(plain[i], bytes[i]) << i;
    }
  }
  // A request header claiming more bytes than it has is refused.
  const uint8_t shortRequest[10] = {40, 0, 0x01, 0x00, 0x02, 0x04, 0, 0, 0, 0};
  // The command bytes are the valid ones, so the refusal comes from the length: the header says 40
  // and only 10 bytes are there.
  EXPECT_FALSE(ParseQueryRequest(shortRequest, sizeof(shortRequest)).has_value());
}

// libcurl aborts a transfer when the callback returns less than it was handed, so the full size is
// reported back.
size_t CollectBody(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

TEST(CloudsimEntryListServer, ServesTheFileAndFailsOnRequest) {
  ListServer server;
  ASSERT_TRUE(server.Start());
  // The file is set after Start, which works because the handler reads it anew for each request.
  // The empty domain is left out of the JSON.
  server.SetList(ListJson({{{"127.0.0.1", "", 9000}}}));
  auto fetch = [&](long* status) {
    std::string body;
    CURL* curl = curl_easy_init();
    const std::string url = server.BaseUrl() + kListPath;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, status);
    curl_easy_cleanup(curl);
    return body;
  };
  long status = 0;
  EXPECT_EQ(server.File(), fetch(&status));
  EXPECT_EQ(200, status);
  // The stored file stays in place; only the status decides the answer now.
  server.SetFailureStatus(503);
  fetch(&status);
  EXPECT_EQ(503, status);
  // The request answered with 503 is counted too.
  EXPECT_EQ(2, server.Requests());
}

TEST(CloudsimEntryServer, AnswersAUdpQueryFromTheWorld) {
  World world;
  Device device;
  device.serial = std::string("\x01\x02\x03", 3);  // identifier AQID
  world.devices.push_back(device);
  // The device lists no channels, so the directory accepts the channel 2 asked for below.
  EntryServer server(DirectoryFromWorld(world, LoopbackEndpoint(7100)));
  ASSERT_TRUE(server.Start());
  // mask 0x08 only: id 01 02 03, channel 2, link 0, empty token
  std::vector<uint8_t> query = {0, 0, 0x01, 0x00, 0x02, 0x04, 0x08, 0, 0, 0, 0, 0, 0, 0, 3, 1, 2, 3, 2, 0, 0, 0, 0};
  // The message has 23 bytes, so the length fits in byte 0. Byte 1 stays 0, which marks the query
  // as not scrambled.
  query[0] = static_cast<uint8_t>(query.size());
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(server.Port());
  ASSERT_EQ(static_cast<ssize_t>(query.size()),
            sendto(fd, query.data(), query.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)));
  pollfd entry{fd, POLLIN, 0};
  // Bounds the wait, so a server that does not answer fails the test instead of hanging it.
  ASSERT_EQ(1, poll(&entry, 1, 3000));
  uint8_t buffer[2048];
  const ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
  close(fd);
  ASSERT_GT(got, 14);
  std::vector<uint8_t> answer(buffer, buffer + got);
  ASSERT_TRUE(UnscrambleDatagram(answer));
  // Holds only if unscrambling cleared the flag from byte 1, which is also the high byte of the
  // length.
  EXPECT_EQ(static_cast<size_t>(answer[0] | answer[1] << 8), answer.size());
  const std::string token = "stream-AQID-2";
  EXPECT_NE(std::search(answer.begin(), answer.end(), token.begin(), token.end()), answer.end());
  // The server records a query before it replies, so the count is already there once the answer
  // has arrived.
  ASSERT_EQ(1u, server.UdpRequests());
  EXPECT_EQ(2, server.Requests()[0].request.channel);
}

// The outcomes of the port-pair check below, as its child's exit status.
enum PairOutcome { kPaired = 0, kStartFailed, kSameNumber, kListenerLeft, kNoNamespace = 77 };

// Binds a socket of `type` to loopback `port` (0: any); the descriptor or -1.
int BoundSocket(int type, uint16_t port) {
  const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  // The socket is bound without SO_REUSEADDR and without listening, which is enough to occupy the
  // number.
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

uint16_t PortOf(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof(address);
  // Reads back the number the kernel chose when the socket was bound to port 0.
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

// A network of its own with the loopback up and three ephemeral ports, so
// the number the kernel gives a listener first is known (and one is left
// for the server's second UDP socket).
bool EnterThreePortNetwork() {
  // The new user namespace gives the process the rights to configure its new network without being
  // root. Systems may forbid this, and the caller then reports that no namespace was available.
  if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return false;
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ifreq loopback{};
  std::strncpy(loopback.ifr_name, "lo", IFNAMSIZ - 1);
  bool up = ioctl(fd, SIOCGIFFLAGS, &loopback) == 0;
  // The loopback of a new network namespace starts down. The current flags are read first so that
  // only this one is added.
  loopback.ifr_flags |= IFF_UP;
  up = up && ioctl(fd, SIOCSIFFLAGS, &loopback) == 0;
  close(fd);
  const int range = open("/proc/sys/net/ipv4/ip_local_port_range", O_WRONLY);
  // The range includes both ends: 40000, 40001 and 40002. The terminating zero is not written.
  const char three[] = "40000 40002";
  const bool narrowed = range >= 0 && write(range, three, sizeof(three) - 1) == sizeof(three) - 1;
  if (range >= 0) close(range);
  return up && narrowed;
}

// In that network: the port a listener gets first is held on UDP by another
// program, and the entry server still starts, on the other one.
PairOutcome StartBesideATakenUdpPort() {
  if (!EnterThreePortNetwork()) return kNoNamespace;
  // Learns which number a listener gets first, then gives it back so that the server's own
  // listener can be offered it.
  const int probe = BoundSocket(SOCK_STREAM, 0);
  const uint16_t first = PortOf(probe);
  close(probe);
  // Has to stay open across Start, because it causes the conflict that the server must get around.
  const int taken = BoundSocket(SOCK_DGRAM, first);
  EntryServer server(DirectoryFromWorld(World{}, LoopbackEndpoint(7100)));
  if (taken < 0 || !server.Start()) return kStartFailed;
  if (server.Port() == first) return kSameNumber;
  // Binding the first number again succeeds only if the server closed the listener it had kept
  // open while looking for a pair.
  const int again = BoundSocket(SOCK_STREAM, first);
  if (again < 0) return kListenerLeft;
  close(again);
  close(taken);
  return kPaired;
}

TEST(CloudsimEntryServer, StartsOnAPortFreeForBothWhenTheListenersFirstIsTakenOnUdp) {
  // unshare changes the namespaces of the calling process, so it runs in a child and the other
  // tests keep their network.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // _exit carries the outcome as the exit status and skips the exit handlers and output flushing
  // inherited from the test runner.
  if (child == 0) _exit(StartBesideATakenUdpPort());
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  // A child killed by a signal has no exit status to read and fails here.
  ASSERT_TRUE(WIFEXITED(status));
  // The value 77 lies apart from the real outcomes, so a system without namespaces skips the test
  // instead of failing it.
  if (WEXITSTATUS(status) == kNoNamespace) GTEST_SKIP() << "no network namespace of our own here";
  EXPECT_EQ(kPaired, WEXITSTATUS(status));
}

}  // namespace
}  // namespace cloudsim::entry
