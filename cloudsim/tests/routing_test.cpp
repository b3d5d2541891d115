// Routing and the journal: every request is recorded as sent, reaches the
// route of its own service only, and unknown paths are answered and flagged.
#include "cloudsim/simulator.h"
#include "curl_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>

namespace cloudsim {
namespace {

using testing::HttpGet;
using testing::HttpPost;

// Runs a simulator over plain HTTP and checks which requests its routes, scripts and fallback
// answer, and what the journal keeps of them. SetUp adds one echo route on the base service before
// starting, and the route returns the raw query text, so a test can tell from the body which
// request was answered. Tests then send requests through the curl helpers and read back the
// journal or the list of unimplemented requests. Later tests build their own simulator or call
// Answer::Envelope directly, without this fixture.
class CloudsimRouting : public ::testing::Test {
 protected:
  void SetUp() override {
    Options options;
    // With TLS off the base URLs begin with http, so the requests here need no CA file.
    options.tls = false;
    sim_ = std::make_unique<Simulator>(options);
    sim_->AddRoute(kBaseService, "GET", "/echo/query", [](const Request& r, RouteContext&) {
      return Answer::Text(200, r.rawQuery);
    }, TokenRule::None);
    std::string error;
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a simulator
    // that did not start.
    ASSERT_TRUE(sim_->Start(&error)) << error;
  }

  std::unique_ptr<Simulator> sim_;
};

TEST_F(CloudsimRouting, RouteAnswersOnItsOwnServiceOnly) {
  const auto right = HttpGet(sim_->BaseUrl(kBaseService) + "/echo/query?b=2&a=1");
  // A curl code of 0 says only that the exchange completed. The HTTP status is checked apart from
  // it, since a 501 is also a completed exchange.
  EXPECT_EQ(right.curlCode, 0);
  EXPECT_EQ(right.status, 200);
  EXPECT_EQ(right.body, "b=2&a=1");

  const auto wrong = HttpGet(sim_->BaseUrl(kAuthService) + "/echo/query?b=2&a=1");
  EXPECT_EQ(wrong.curlCode, 0);
  EXPECT_EQ(wrong.status, 501);
  EXPECT_NE(wrong.body.find("not implemented"), std::string::npos);
  EXPECT_EQ(wrong.body.find('{'), std::string::npos) << "not-implemented body must not be JSON";

  const auto unimplemented = sim_->Unimplemented();
  // The earlier request to the base service was answered by its route and must not be counted
  // here. The size is asserted because the next lines index the first entry.
  ASSERT_EQ(unimplemented.size(), 1u);
  EXPECT_EQ(unimplemented[0].request.service, kAuthService);
  EXPECT_EQ(unimplemented[0].request.path, "/echo/query");
}

TEST_F(CloudsimRouting, EveryServiceHasItsOwnLoopbackListener) {
  std::vector<int> ports;
  for (const int index : ServiceIndexes()) {
    const std::string base = sim_->BaseUrl(index);
    // rfind with position 0 can match at the start only, so this is a prefix test; the port that
    // follows differs per service.
    EXPECT_EQ(base.rfind("http://127.0.0.1:", 0), 0u) << base;
    ports.push_back(sim_->Port(index));
  }
  // The domain service is added by hand because ServiceIndexes does not list it, yet its port must
  // differ from the others too.
  ports.push_back(sim_->Port(kDomainService));
  std::sort(ports.begin(), ports.end());
  // Sorting puts equal ports side by side, so finding no equal neighbours means that no two
  // listeners share a port.
  EXPECT_EQ(std::adjacent_find(ports.begin(), ports.end()), ports.end());
  // Index 3 belongs to no service, and such an index gives an empty URL rather than an error.
  EXPECT_EQ(sim_->BaseUrl(3), "");
  EXPECT_EQ(ServiceIndexes().size(), 20u);
}

TEST_F(CloudsimRouting, JournalKeepsTargetQueryOrderHeadersAndBody) {
  // The query mixes an empty first pair, a percent escape and a plus sign, so the raw and the
  // decoded forms differ.
  const std::string url = sim_->BaseUrl(kBaseService) + "/some/post?&token=t%3Bx&av=1&z=+a";
  const auto result = HttpPost(url, "b=1&a=%E4%BD%A0");
  EXPECT_EQ(result.curlCode, 0);
  const auto journal = sim_->JournalFor(kBaseService, "/some/post");
  ASSERT_EQ(journal.size(), 1u);
  const Request& r = journal[0].request;
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/some/post?&token=t%3Bx&av=1&z=+a");
  EXPECT_EQ(r.rawQuery, "&token=t%3Bx&av=1&z=+a");
  // Decoding skips the empty pair before the first ampersand, turns %3B into a semicolon and the
  // plus into a space, and keeps the pairs in the order sent.
  const Pairs expectedQuery{{"token", "t;x"}, {"av", "1"}, {"z", " a"}};
  EXPECT_EQ(r.query, expectedQuery);
  EXPECT_EQ(r.body, "b=1&a=%E4%BD%A0");
  // The form is decoded in the same way: %E4%BD%A0 becomes the three bytes of one UTF-8 character,
  // while the body above stays as sent.
  const Pairs expectedForm{{"b", "1"}, {"a", "\xE4\xBD\xA0"}};
  EXPECT_EQ(r.form, expectedForm);
  EXPECT_EQ(r.Header("content-type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(r.Value("token"), "t;x");
  EXPECT_FALSE(journal[0].implemented);
  EXPECT_EQ(journal[0].answerStatus, 501);
}

TEST_F(CloudsimRouting, JournalNumbersRequestsInOrderAndClears) {
  for (int i = 0; i < 3; ++i) HttpGet(sim_->BaseUrl(kBaseService) + "/echo/query?n=" + std::to_string(i));
  auto journal = sim_->Journal();
  ASSERT_EQ(journal.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(journal[i].request.rawQuery, "n=" + std::to_string(i));
    EXPECT_TRUE(journal[i].implemented);
    EXPECT_EQ(journal[i].answeredBy, "route");
    // Sequence numbers are required to rise, not to start at a given value or to be consecutive.
    if (i > 0) {
      EXPECT_GT(journal[i].sequence, journal[i - 1].sequence);
    }
  }
  sim_->ClearJournal();
  EXPECT_TRUE(sim_->Journal().empty());
}

TEST_F(CloudsimRouting, ScriptAnswersForGivenTimesThenRouteAgain) {
  const RouteKey key{kBaseService, "GET", "/echo/query"};
  // The count of 2 covers the first two requests; the third falls through to the route, which
  // echoes x=1.
  sim_->Script(key, Answer::Envelope(7, "scripted"), 2);
  const std::string url = sim_->BaseUrl(kBaseService) + "/echo/query?x=1";
  EXPECT_EQ(HttpGet(url).body, "{\"code\":7,\"msg\":\"scripted\",\"data\":{}}");
  EXPECT_EQ(HttpGet(url).body, "{\"code\":7,\"msg\":\"scripted\",\"data\":{}}");
  EXPECT_EQ(HttpGet(url).body, "x=1");
  EXPECT_EQ(sim_->Journal()[0].answeredBy, "script");
}

TEST_F(CloudsimRouting, ScriptServesAPathWithoutRoute) {
  // The empty method in the key still matches the POST below. A scripted answer also keeps the
  // request out of the unimplemented list, although the path has no route.
  sim_->Script(RouteKey{kEventService, "", "/event/add"}, Answer::Envelope(0, "ok", "[1]"));
  const auto result = HttpPost(sim_->BaseUrl(kEventService) + "/event/add", "x=1");
  EXPECT_EQ(result.body, "{\"code\":0,\"msg\":\"ok\",\"data\":[1]}");
  EXPECT_TRUE(sim_->Unimplemented().empty());
  sim_->ClearScripts();
  EXPECT_EQ(HttpGet(sim_->BaseUrl(kEventService) + "/event/add").status, 501);
}

TEST_F(CloudsimRouting, AddRouteReplacesAnExistingRoute) {
  // This runs after Start, so a route can be replaced while the simulator is serving. The same
  // service, method and path select the route to replace.
  sim_->AddRoute(kBaseService, "GET", "/echo/query",
                 [](const Request&, RouteContext&) { return Answer::Text(200, "replaced"); },
                 TokenRule::None);
  EXPECT_EQ(HttpGet(sim_->BaseUrl(kBaseService) + "/echo/query").body, "replaced");
}

TEST_F(CloudsimRouting, ParallelRequestsAreAllJournalledAndAnswered) {
  std::vector<std::future<testing::HttpResult>> results;
  for (int i = 0; i < 24; ++i) {
    // The async policy gives each request its own thread instead of deferring it to get(). The
    // index is captured by value because the loop goes on changing it.
    results.push_back(std::async(std::launch::async, [this, i] {
      return HttpGet(sim_->BaseUrl(kBaseService) + "/echo/query?i=" + std::to_string(i));
    }));
  }
  // Each future is tied to its own index, so the bodies can be compared in order whatever order
  // the requests finish in.
  for (int i = 0; i < 24; ++i) EXPECT_EQ(results[i].get().body, "i=" + std::to_string(i));
  const auto journal = sim_->Journal();
  ASSERT_EQ(journal.size(), 24u);
  std::vector<std::string> seen;
  for (const JournalEntry& entry : journal) {
    EXPECT_EQ(entry.answerStatus, 200);
    seen.push_back(entry.request.rawQuery);
  }
  // The journal order depends on which request arrives first, so the queries are sorted before
  // looking for duplicates.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

}  // namespace
}  // namespace cloudsim

namespace cloudsim {
namespace {

// The message is quoted as JSON whatever it holds (UTF-8 stays as it is);
// the data goes in as the route gives it.
TEST(CloudsimEnvelope, QuotesTheMessageAndKeepsTheDataText) {
  // The space after \x01 ends the hex escape, which would otherwise take in hex digits that follow
  // it.
  const Answer answer = Answer::Envelope(5, "a \"q\" \\ end\n\t\x01 \xe4\xb8\xad", "[1, 2]");
  EXPECT_EQ(answer.body, "{\"code\":5,\"msg\":\"a \\\"q\\\" \\\\ end\\n\\t\\u0001 \xe4\xb8\xad\",\"data\":[1, 2]}");
  // An empty data text leaves the data member out, whereas omitting the argument, as the script
  // test does, gives an empty object.
  EXPECT_EQ(Answer::Envelope(0, "ok", "").body, "{\"code\":0,\"msg\":\"ok\"}");
}

TEST(CloudsimRestart, StartAfterStopBeginsAFreshRunInTheSameFolder) {
  Options options;
  options.tls = false;
  Simulator sim(options);
  ASSERT_TRUE(sim.Start());
  const std::string folder = sim.RunFolder();
  const std::string key = sim.AppKey();
  sim.AddRoute(kBaseService, "GET", "/x", [](const Request&, RouteContext&) {
    return Answer::Text(200, "x");
  }, TokenRule::None);
  EXPECT_EQ(testing::HttpGet(sim.BaseUrl(kBaseService) + "/x").body, "x");
  sim.Stop();
  // A stopped simulator has no base URL, so callers must ask for it again after the next Start
  // rather than keep the old one.
  EXPECT_EQ(sim.BaseUrl(kBaseService), "");
  ASSERT_TRUE(sim.Start());
  EXPECT_EQ(sim.RunFolder(), folder);
  EXPECT_EQ(sim.AppKey(), key);
  // The request made before Stop was journalled, so an empty journal here shows that the new run
  // does not carry it over.
  EXPECT_TRUE(sim.Journal().empty());
  EXPECT_EQ(testing::HttpGet(sim.BaseUrl(kBaseService) + "/x").body, "x")
      << "added routes stay for the next run";
}

}  // namespace
}  // namespace cloudsim
