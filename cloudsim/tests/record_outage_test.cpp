// The program's record server can die and come back through the control
// endpoint: stopped, every connection it had ends and a connect is refused
// while its port stays bound (no other program takes it); started again, it
// listens on the same port.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include <vexor/base/listen_port.h>
#include <vexor/testsupport/loopback_socket.h>
#include <vexor/testsupport/temp_dir.h>

#include "curl_client.h"
#include "loopback_ports.h"
#include "server/json_util.h"
#include "sim_start.h"

namespace cloudsim {
namespace {

using vextest::ConnectLoopback;

// True once the peer ended the connection (within 5 s).
bool EndedByThePeer(int fd) {
  pollfd wait{fd, POLLIN, 0};
  char byte;
  while (poll(&wait, 1, 5000) > 0) {
    const ssize_t got = recv(fd, &byte, 1, 0);
    if (got <= 0) return true;
  }
  return false;
}

// True when the server answers a keepalive on the connection.
bool AnswersAKeepAlive(int fd) {
  const std::string ask = "{\"cmd\":\"client_keepalive_download_req\",\"serial\":\"1\"}\r\n\r\n";
  if (send(fd, ask.data(), ask.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(ask.size())) return false;
  pollfd wait{fd, POLLIN, 0};
  char chunk[512];
  return poll(&wait, 1, 5000) > 0 && recv(fd, chunk, sizeof chunk, 0) > 0;
}

TEST(CloudsimRecordOutage, TheRecordServerStoppedEndsItsConnectionsHoldsItsPortAndStartsAgainOnIt) {
  vextest::TempDir state;
  testing::ProgramProcess program;
  std::string error;
  ASSERT_TRUE(program.Launch(testing::WorldFile("small"), {"--plain", "--state-dir", state.File("state")}, &error))
      << error;
  Json::Value saved;
  ASSERT_TRUE(ParseJson(vextest::ReadFile(state.File("state") + "/state.json"), &saved));
  const int port = saved["record"].asInt();
  ASSERT_GT(port, 0) << "the state names the record server's port";
  const std::string control = program.Ready()["control"].asString();

  const int open = ConnectLoopback(port);
  ASSERT_GE(open, 0) << "the record server listens";
  ASSERT_TRUE(AnswersAKeepAlive(open));
  const auto stopped = testing::HttpPost(control + "/record/stop", "{}");
  ASSERT_EQ(stopped.status, 200) << stopped.body;
  Json::Value answer;
  ASSERT_TRUE(ParseJson(stopped.body, &answer)) << stopped.body;
  EXPECT_EQ(answer["ended"].asInt(), 1) << "the open connection";
  EXPECT_TRUE(EndedByThePeer(open)) << "the connection ends as from a server gone away";
  close(open);
  EXPECT_LT(ConnectLoopback(port), 0) << "stopped, it refuses connections";
  EXPECT_FALSE(vexbase::NoSocketHolds(port)) << "no other program takes the port meanwhile";

  ASSERT_EQ(testing::HttpPost(control + "/record/start", "{}").status, 200);
  const int again = ConnectLoopback(port);
  ASSERT_GE(again, 0) << "started again, it listens on its old port";
  EXPECT_TRUE(AnswersAKeepAlive(again)) << "and serves";
  close(again);
  EXPECT_EQ(program.Stop(), 0);
}

}  // namespace
}  // namespace cloudsim
