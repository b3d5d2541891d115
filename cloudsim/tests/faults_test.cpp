// Injected faults as the client sees them through libcurl.
#include "loopback_ports.h"
#include "sim_fixture.h"

#include <vexor/base/listen_port.h>
#include <vexor/testsupport/loopback_socket.h>
#include <vexor/testsupport/temp_dir.h>

#include <curl/curl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace cloudsim {
namespace {

using testing::HttpGet;
using testing::HttpOptions;
using testing::HttpPost;
using testing::HttpResult;

class CloudsimFaults : public testing::SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    token_ = sim_->SignIn("13800000001");
    url_ = sim_->BaseUrl(kAuthService) + "/user/userinfor?token=" + token_ + "&av=1&platform=pc";
  }
  HttpResult Get(bool acceptCompressed = false) {
    HttpOptions options = Http();
    options.acceptCompressed = acceptCompressed;
    return HttpGet(url_, options);
  }
  const RouteKey key_{kAuthService, "GET", "/user/userinfor"};
  std::string token_;
  std::string url_;
};

TEST_F(CloudsimFaults, AnsweringFaults) {
  struct Case {
    const char* name;
    Fault fault;
    long status;
    std::function<void(const std::string& body)> check;
  } cases[] = {
      {"html 404", Fault::Html404(), 404,
       [](const std::string& body) { EXPECT_EQ(body.rfind("<!DOCTYPE html>", 0), 0u); }},
      {"non-json", Fault::NonJson(), 200,
       [](const std::string& body) {
         Json::Value v;
         EXPECT_FALSE(ParseJson(body, &v)) << body;
       }},
      {"service code", Fault::ServiceCode(701004, "locked", "{\"residue\":0,\"lock_seconds\":9}"), 200,
       [](const std::string& body) {
         EXPECT_EQ(body, "{\"code\":701004,\"msg\":\"locked\",\"data\":{\"residue\":0,\"lock_seconds\":9}}");
       }},
      {"wrong json type", Fault::WrongJsonType("data.role_list"), 200,
       [](const std::string& body) {
         Json::Value v;
         ASSERT_TRUE(ParseJson(body, &v));
         EXPECT_TRUE(v["data"]["role_list"].isObject());
         EXPECT_EQ(v["data"]["user_id"], Json::Value("501")) << "the rest is unchanged";
       }},
      {"wrong json type of the root", Fault::WrongJsonType(""), 200,
       [](const std::string& body) {
         Json::Value v;
         ASSERT_TRUE(ParseJson(body, &v));
         EXPECT_TRUE(v.isArray());
       }},
  };
  for (const Case& c : cases) {
    sim_->ClearScripts();
    sim_->InjectFault(key_, c.fault);
    const HttpResult result = Get();
    EXPECT_EQ(result.curlCode, 0) << c.name;
    EXPECT_EQ(result.status, c.status) << c.name;
    c.check(result.body);
  }
}

TEST_F(CloudsimFaults, FaultAppliesForItsTimesOnly) {
  Fault fault = Fault::ServiceCode(701007, "token no longer exists");
  fault.times = 1;
  sim_->InjectFault(key_, fault);
  EXPECT_NE(Get().body.find("701007"), std::string::npos);
  EXPECT_NE(Get().body.find("\"code\":0"), std::string::npos);
  const auto journal = sim_->JournalFor(kAuthService, "/user/userinfor");
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0].answeredBy, "fault:service-code");
  EXPECT_EQ(journal[1].answeredBy, "route");
}

TEST_F(CloudsimFaults, GzipIsSentAskedForOrNot) {
  const std::string plain = Get().body;
  ASSERT_NE(plain.find("Alice Owner"), std::string::npos);

  const HttpResult asked = Get(true);
  EXPECT_NE(asked.headers.find("Content-Encoding: gzip"), std::string::npos) << asked.headers;
  EXPECT_EQ(asked.body, plain) << "the client's decoder gives the same body";

  sim_->InjectFault(key_, Fault::Gzip());
  const HttpResult forced = Get(false);
  EXPECT_EQ(forced.curlCode, 0);
  ASSERT_GE(forced.body.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(forced.body[0]), 0x1f);
  EXPECT_EQ(static_cast<unsigned char>(forced.body[1]), 0x8b);
  EXPECT_EQ(Get(true).body, plain);
}

TEST_F(CloudsimFaults, CloseCutsTheTransfer) {
  sim_->InjectFault(key_, Fault::Close(10));
  const HttpResult result = Get();
  EXPECT_EQ(result.curlCode, CURLE_PARTIAL_FILE);
  EXPECT_EQ(result.body.size(), 10u);
}

TEST_F(CloudsimFaults, RefuseClosesTheServiceUntilCleared) {
  sim_->InjectFault(key_, Fault::Refuse());
  EXPECT_EQ(Get().curlCode, CURLE_COULDNT_CONNECT);
  EXPECT_FALSE(vexbase::NoSocketHolds(sim_->Port(key_.service))) << "no other program takes the port meanwhile";
  const HttpResult other = HttpGet(sim_->BaseUrl(kBaseService) + "/user/userinfor?token=" + token_ +
                                   "&user_id=501", Http());
  EXPECT_EQ(other.curlCode, 0) << "other services keep answering";
  sim_->ClearScripts();
  const HttpResult again = Get();
  EXPECT_EQ(again.curlCode, 0);
  EXPECT_EQ(again.status, 200);
}

// The port a listener asked any port for lies in the range from which every
// program on the machine gets ports: let go for a moment, another program's
// listener may take it, and the refused service then answers again as that
// program (another certificate, another world). Looked at without pause
// while the service stops and while it listens again, the port is never
// free.
TEST_F(CloudsimFaults, ARefusedServicesPortIsNeverFreeForAnotherProgram) {
  const int port = sim_->Port(key_.service);
  std::atomic<bool> looking{true};
  std::atomic<int> seenFree{0};
  std::atomic<int> looks{0};
  std::thread other([&] {
    while (looking) {
      if (vexbase::NoSocketHolds(port)) ++seenFree;
      ++looks;
    }
  });
  ASSERT_TRUE(vextest::WaitUntil([&] { return looks > 0; }, 60000));
  sim_->InjectFault(key_, Fault::Refuse());
  EXPECT_EQ(Get().curlCode, CURLE_COULDNT_CONNECT);
  sim_->ClearScripts();
  const int looksBeforeTheEnd = looks;
  ASSERT_TRUE(vextest::WaitUntil([&] { return looks > looksBeforeTheEnd; }, 60000));
  looking = false;
  other.join();
  EXPECT_EQ(seenFree, 0) << "of " << looks << " looks";
  const HttpResult again = Get();
  EXPECT_EQ(again.curlCode, 0);
  EXPECT_EQ(again.status, 200);
}

// A client that opens many connections at once (the client's first lists
// after sign-in) meets a service whose accept loop may not run for a while
// on a busy machine: the kernel must queue them all. A connection the queue
// drops is tried again after 1 s, then 3 s, 7 s: three drops in a row pass
// the client's 10-s connect limit. No connection of the burst may have had
// to send anything again, whether the service listens from its start or
// again after a refusal.
TEST_F(CloudsimFaults, ABurstOfConnectionsIsQueuedNotDropped) {
  auto burst = [&](const char* when) {
    constexpr int kConnections = 200;
    const sockaddr_in address = vextest::LoopbackAddress(sim_->Port(key_.service));
    std::vector<int> sockets;
    for (int i = 0; i < kConnections; ++i) {
      const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      ASSERT_GE(fd, 0);
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
      sockets.push_back(fd);
    }
    auto connected = [&] {
      for (const int fd : sockets) {
        tcp_info info{};
        socklen_t size = sizeof info;
        if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 || info.tcpi_state != TCP_ESTABLISHED) {
          return false;
        }
      }
      return true;
    };
    EXPECT_TRUE(vextest::WaitUntil(connected, 60000)) << when;
    int resent = 0;
    for (const int fd : sockets) {
      tcp_info info{};
      socklen_t size = sizeof info;
      if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_total_retrans > 0) ++resent;
      close(fd);
    }
    EXPECT_EQ(resent, 0) << when << ": connections of the burst that the service's queue dropped";
  };
  burst("listening from the start");
  sim_->InjectFault(key_, Fault::Refuse());
  sim_->ClearScripts();
  burst("listening again");
}

TEST_F(CloudsimFaults, RedirectIsFollowedByPostsOnly) {
  sim_->InjectFault(RouteKey{kBaseService, "", "/old/place"}, Fault::Redirect("/user/userinfor?user_id=501&token=" + token_));
  const std::string url = sim_->BaseUrl(kBaseService) + "/old/place";
  HttpOptions follow = Http();
  follow.followRedirects = true;
  const HttpResult posted = HttpPost(url, "a=1", follow);
  EXPECT_EQ(posted.curlCode, 0);
  EXPECT_NE(posted.body.find("\"is_bill\":1"), std::string::npos) << posted.body;
  const HttpResult got = HttpGet(url, Http());
  EXPECT_EQ(got.status, 302);
  EXPECT_EQ(got.body, "redirected\n");
  EXPECT_NE(got.headers.find("Location: " + sim_->BaseUrl(kBaseService) + "/user/userinfor"),
            std::string::npos);
}

TEST_F(CloudsimFaults, DelayHoldsTheAnswerUntilReleased) {
  sim_->InjectFault(key_, Fault::Delay(60'000));
  auto pending = std::async(std::launch::async, [this] { return Get(); });
  ASSERT_TRUE(vextest::WaitUntil([this] { return !sim_->Journal().empty(); }));
  EXPECT_EQ(sim_->Journal()[0].answeredBy, "pending");
  sim_->ReleaseHeld();
  const HttpResult result = pending.get();
  EXPECT_EQ(result.curlCode, 0);
  EXPECT_NE(result.body.find("Alice Owner"), std::string::npos);
}

// A test releases a held answer as soon as its request shows in the journal,
// which may be before the handler has begun to wait: each round's release
// ends its hold (a hold that missed it would outlast the transfer's 10 s).
TEST_F(CloudsimFaults, AReleaseRightAfterTheRequestIsJournaledEndsItsHold) {
  constexpr int kRounds = 100;
  sim_->InjectFault(key_, Fault::Delay(60'000));
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    sim_->ClearJournal();
    auto pending = std::async(std::launch::async, [this] { return Get(); });
    // Looked at without a pause, so that the release often comes before the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sim_->Journal().empty()) ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the request journaled";
    sim_->ReleaseHeld();
    const HttpResult result = pending.get();
    ASSERT_EQ(result.curlCode, 0);
  }
}

TEST_F(CloudsimFaults, DelayBeforeAnAnsweringFault) {
  sim_->InjectFault(key_, Fault::Delay(60'000));
  sim_->InjectFault(key_, Fault::Html404());
  auto pending = std::async(std::launch::async, [this] { return Get(); });
  ASSERT_TRUE(vextest::WaitUntil([this] { return !sim_->Journal().empty(); }));
  sim_->ReleaseHeld();
  EXPECT_EQ(pending.get().status, 404);
}

}  // namespace
}  // namespace cloudsim

namespace cloudsim {
namespace {

TEST_F(CloudsimFaults, StopEndsAHeldRequest) {
  // The held handler reads the base addresses once released, while Stop is
  // closing the listeners around it.
  sim_->InjectFault(RouteKey{kDomainService, "GET", "/domain/get_list"}, Fault::Delay(60'000));
  const std::string url = sim_->DomainServiceUrl() + "/domain/get_list?qt=2&rt=" +
                          std::to_string(NowSeconds()) + "&s=" + Md5Hex(sim_->AppKey());
  auto pending = std::async(std::launch::async, [&] { return HttpGet(url, Http()); });
  ASSERT_TRUE(vextest::WaitUntil([this] { return !sim_->Journal().empty(); }));
  sim_->Stop();
  EXPECT_FALSE(sim_->Running());
  const HttpResult result = pending.get();
  EXPECT_EQ(result.curlCode, 0) << "the request in flight is answered before the listener closes";
  EXPECT_EQ(sim_->BaseUrl(kAuthService), "");
}

}  // namespace
}  // namespace cloudsim
