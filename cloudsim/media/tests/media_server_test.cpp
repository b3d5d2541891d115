/*
 * Runs a real server over a temporary folder and talks to it through raw sockets, so status lines,
 * headers and body bytes are checked as sent. Exchange covers one request on its own connection,
 * while Held keeps a connection open without sending, for the test of the connection bound. Each
 * test gets a fresh server and folder from the fixture. A request without "Connection: close"
 * leaves the connection open, so Exchange then ends by silence and such tests mostly pass a short
 * wait.
 */
#include "cloudsim/media_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <vexor/base/listen_port.h>
#include <vexor/testsupport/temp_dir.h>

namespace cloudsim {
namespace {

// One raw request on a fresh connection; the answer read until the server
// closes or `waitMs` of silence.
std::string Exchange(uint16_t port, const std::string& request, int waitMs = 2000) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    // A marker that no HTTP answer can equal, so a refused connect differs from an empty answer.
    return "<no connection>";
  }
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string answer;
  pollfd wait{fd, POLLIN, 0};
  while (::poll(&wait, 1, waitMs) > 0) {
    char buffer[4096];
    ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    // 0 means the server ended the connection; below 0 is an error.
    if (got <= 0) break;
    answer.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return answer;
}

class CloudsimMediaServer : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each digit equals its own offset, so a served range can be read straight from the body.
    vextest::WriteFile(dir_.File("clip.bin"), "0123456789");
    ASSERT_TRUE(server_.Start());
  }
  // Declared before server_, which takes its path on construction and is destroyed first, so the
  // folder outlives the server.
  vextest::TempDir dir_;
  MediaServer server_{dir_.path()};
};

TEST_F(CloudsimMediaServer, ServesFilesWholeAndByRange) {
  std::string whole = Exchange(server_.Port(), "GET /clip.bin HTTP/1.1\r\nConnection: close\r\n\r\n");
  // rfind with position 0 matches at the start of the text or nowhere.
  EXPECT_EQ(whole.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << whole;
  EXPECT_EQ(whole.substr(whole.size() - 10), "0123456789");
  std::string part =
      Exchange(server_.Port(), "GET /clip.bin HTTP/1.1\r\nRange: bytes=4-\r\nConnection: close\r\n\r\n");
  EXPECT_NE(part.find("206 Partial Content"), std::string::npos);
  // "bytes=4-" on ten bytes runs to the inclusive position 9, which leaves six bytes of body.
  EXPECT_NE(part.find("Content-Range: bytes 4-9/10\r\n"), std::string::npos);
  EXPECT_EQ(part.substr(part.size() - 6), "456789");
  // Paths are recorded without the leading slash.
  EXPECT_EQ(server_.Requests(), (std::vector<std::string>{"GET clip.bin", "GET clip.bin"}));
}

TEST_F(CloudsimMediaServer, AnswersMissingFilesAndEscapesWith404) {
  // The second path becomes "../clip.bin" once its slash is gone, and is refused for its ".."
  // part.
  for (const char* path : {"/missing.ts", "/../clip.bin"}) {
    std::string answer = Exchange(server_.Port(), std::string("GET ") + path + " HTTP/1.1\r\n\r\n", 300);
    EXPECT_EQ(answer.rfind("HTTP/1.1 404", 0), 0u) << path;
  }
  // The file exists, so this 404 comes from the fault.
  server_.SetFault(MediaServer::Fault::NotFound);
  EXPECT_EQ(Exchange(server_.Port(), "GET /clip.bin HTTP/1.1\r\n\r\n", 300).rfind("HTTP/1.1 404", 0), 0u);
}

TEST_F(CloudsimMediaServer, PlaylistListsItsSegmentsInOrder) {
  server_.AddPlaylist("live.m3u8", {{"a.ts", 1.0}, {"b.ts", 2.5}});
  std::string answer = Exchange(server_.Port(), "GET /live.m3u8 HTTP/1.1\r\nConnection: close\r\n\r\n");
  // The longest entry lasts 2.5 seconds, which rounds up to 3.
  EXPECT_NE(answer.find("#EXT-X-TARGETDURATION:3\n"), std::string::npos);
  EXPECT_NE(answer.find("#EXTINF:1.000,\na.ts\n#EXTINF:2.500,\nb.ts\n#EXT-X-ENDLIST\n"), std::string::npos);
}

TEST_F(CloudsimMediaServer, AnAliasAnswersEveryPathBelowItsPrefixWithOneFile) {
  // The prefix may end in the middle of a name: it is compared as text, not by folders.
  server_.AddAlias("cloud/cam_", "clip.bin");
  for (const char* path : {"/cloud/cam_1700000000.ts", "/cloud/cam_1700000020.ts"}) {
    std::string answer = Exchange(server_.Port(), std::string("GET ") + path + " HTTP/1.1\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << path;
    EXPECT_EQ(answer.substr(answer.size() - 10), "0123456789") << path;
  }
  // "cloud/other_1.ts" does not start with the prefix, and the folder has no such file.
  EXPECT_EQ(Exchange(server_.Port(), "GET /cloud/other_1.ts HTTP/1.1\r\n\r\n", 300).rfind("HTTP/1.1 404", 0), 0u);
}

TEST_F(CloudsimMediaServer, TheLongestMatchingAliasWins) {
  // As long as clip.bin but with other bytes, so the last ten bytes of an answer show which file
  // was served.
  vextest::WriteFile(dir_.File("sound.bin"), "abcdefghij");
  // Added longest first, so the order of adding does not decide it.
  server_.AddAlias("cloud/listen.aac", "sound.bin");
  // This prefix matches both paths below; the first path also matches the longer alias, which has
  // to win.
  server_.AddAlias("cloud/", "clip.bin");
  const struct {
    const char* path;
    const char* tail;
  } cases[] = {{"/cloud/listen.aac", "abcdefghij"}, {"/cloud/cam_1.ts", "0123456789"}};
  for (const auto& c : cases) {
    std::string answer = Exchange(server_.Port(), std::string("GET ") + c.path + " HTTP/1.1\r\nConnection: close\r\n\r\n");
    ASSERT_GE(answer.size(), 10u) << c.path;
    EXPECT_EQ(answer.substr(answer.size() - 10), c.tail) << c.path;
  }
}

// A connection that is open and idle, and whether the server closed it.
struct Held {
  explicit Held(uint16_t port) : fd(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Held() { ::close(fd); }
  bool ClosedByServer(int waitMs) const {
    pollfd wait{fd, POLLIN, 0};
    char byte = 0;
    // Readable with 0 bytes received means the peer ended the connection. Silence for waitMs gives
    // false, and so would data.
    return ::poll(&wait, 1, waitMs) == 1 && ::recv(fd, &byte, 1, 0) == 0;
  }
  int fd;
  bool connected = false;
};

TEST_F(CloudsimMediaServer, ConnectionsOverTheBoundAreClosedAndEndedOnesLetGo) {
  // Two connections at most, and no limit on send time.
  server_.SetBounds(2, 0);
  auto first = std::make_unique<Held>(server_.Port());
  Held second(server_.Port());
  ASSERT_TRUE(first->connected && second.connected);
  // A connect succeeds as soon as the kernel queues it, before the server accepts it. Waiting for
  // the count makes sure that the third connection is the one over the bound.
  ASSERT_TRUE(vextest::WaitUntil([&] { return server_.Accepted() == 2; }));
  Held third(server_.Port());
  EXPECT_TRUE(third.ClosedByServer(5000)) << "the third open connection is over the bound";
  EXPECT_FALSE(second.ClosedByServer(100)) << "the two within it stay";
  // Once one of the two ends, a new connection is served.
  first.reset();
  // Tried repeatedly, because the server's thread first has to notice that the client left, and
  // its slot is freed when a later connection is accepted. Attempts before that are closed without
  // an answer.
  EXPECT_TRUE(vextest::WaitUntil([&] {
    const std::string answer = Exchange(server_.Port(), "GET /clip.bin HTTP/1.1\r\nConnection: close\r\n\r\n", 500);
    return answer.rfind("HTTP/1.1 200 OK\r\n", 0) == 0;
  }));
}

TEST_F(CloudsimMediaServer, SilentServerAcceptsButNeverAnswers) {
  server_.SetFault(MediaServer::Fault::Silent);
  // Empty rather than the marker: the connect worked but nothing came back.
  EXPECT_EQ(Exchange(server_.Port(), "GET /clip.bin HTTP/1.1\r\n\r\n", 300), "");
  EXPECT_EQ(server_.Accepted(), 1);
  server_.Stop();  // returns although the connection was never answered
  EXPECT_FALSE(server_.Running());
}

TEST_F(CloudsimMediaServer, CloseMidStreamCutsTheBodyAndRestartServesAgain) {
  server_.SetFault(MediaServer::Fault::CloseMidStream);
  server_.SetCloseAfterBytes(3);
  std::string cut = Exchange(server_.Port(), "GET /clip.bin HTTP/1.1\r\n\r\n");
  // The head still announces all ten bytes; just the body is cut, to the three set above.
  EXPECT_NE(cut.find("Content-Length: 10\r\n"), std::string::npos);
  EXPECT_EQ(cut.substr(cut.size() - 3), "012");
  // Kept so that the restart can ask for the same port.
  uint16_t port = server_.Port();
  server_.Stop();
  // Held while the server is down, as its program would keep it: a port let
  // go is the kernel's to hand to any other program before the restart.
  const int held = vexbase::HoldLoopbackPort(port);
  EXPECT_GE(held, 0);
  EXPECT_EQ(Exchange(port, "GET /clip.bin HTTP/1.1\r\n\r\n", 300), "<no connection>");
  // Faults are kept across Stop and Start, so this one must be cleared or the restarted server
  // would cut its answers too.
  server_.SetFault(MediaServer::Fault::None);
  const bool started = server_.Start(port);
  // Closed before the assertion, which leaves the test on failure and would leak the descriptor.
  close(held);
  ASSERT_TRUE(started);
  std::string again = Exchange(port, "GET /clip.bin HTTP/1.1\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(again.substr(again.size() - 10), "0123456789");
}

}  // namespace
}  // namespace cloudsim
