// One request the whole way: posted, taken by its task, sent to the
// simulator, its answer read by the reporting convention and delivered to
// the recording host.
#include <gtest/gtest.h>

#include "cloudsim/simulator.h"
#include "exports/export_support.h"
#include "held_pool.h"
#include "requests/answer_reader.h"
#include "requests/web_interface.h"
#include "transport/http_transport.h"

namespace {

constexpr int kService = cloudsim::kBaseService;
constexpr int kProbeCommand = 1915;
constexpr int kProbeResult = 2240;

// A task whose dispatch sends one GET to the base service and reports it
// the way every handler does.
class ProbeInterface : public CWebInterface {
 public:
  ProbeInterface(int sequence, std::string url) : CWebInterface(sequence), url_(std::move(url)) {}
  // Returns 0 for a command that is not its own and 1 once it has reported. Both outcomes of the
  // transfer run on to the one Notify, so a request that failed to send still produces a notice
  // for the host.
  int Dispatch(int command, void* param1, void*) override {
    if (command != kProbeCommand) return 0;
    SdkResult result{};
    std::string answer;
    // param1 is the first of the two blocks the post created, which is how the text "n1" ends up
    // as the note in the journalled target.
    std::string url = url_ + "?token=" + CMainManager::GetInstance()->GetToken() + "&note=" +
                      static_cast<const char*>(param1);
    if (HttpGet(url, answer, true) != 0) {
      MarkSendFailed("[OnProbeReq]", result);
    } else {
      Json::Value root;
      ReadAnswer("[ParseProbeResponse]", answer, result, root);
    }
    Notify(kProbeResult, &result, nullptr, sizeof(result), 0);
    return 1;
  }

 private:
  std::string url_;
};

cloudsim::Options PlainOptions() {
  cloudsim::Options options;
  options.tls = false;
  return options;
}

// Puts the simulator next to the held pool: requests are posted through the real entry point, but
// the test builds and runs the task itself, so each step happens in a known order on the test's
// thread.
class ApigateRoundTrip : public HeldPoolTest {
 protected:
  void SetUp() override {
    HeldPoolTest::SetUp();
    ASSERT_TRUE(sim_.Start(&error_)) << error_;
    // The route ignores the request and gives 301010, which the result code table turns into 18.
    sim_.AddRoute(
        kService, "GET", "/probe",
        [](const cloudsim::Request&, cloudsim::RouteContext&) { return cloudsim::Answer::Envelope(301010, "locked"); },
        cloudsim::TokenRule::None);
    HoldWorkers();
  }
  // Posts the probe and runs its task here, as a worker would.
  RecordedNotice RunProbe(size_t expectedNotices) {
    EXPECT_EQ(PostGeneral(kProbeCommand, true, [] { return Blocks{NewTextBlock("n1"), nullptr}; }), 0);
    // Messages of a fresh manager are numbered 1, 2, 3 ...
    ProbeInterface task(++posted_, sim_.BaseUrl(kService) + "/probe");
    task.Run();
    // The host counts notices from the start of the test, so callers pass the running total (1, 2,
    // 3, 4) and not the number expected from this probe.
    EXPECT_TRUE(host_.WaitForCount(expectedNotices));
    return host_.Notices().back();
  }

  cloudsim::Simulator sim_{PlainOptions()};
  std::string error_;
  // Goes up once per posted message to stay in step with the manager's numbering; a task built
  // with another number would not belong to the message just posted.
  int posted_ = 0;
};

// Walks one request through the ways it can end: 18 for the service's own code, 2 for an answer
// that is not JSON, 1 for a transfer that failed.
TEST_F(ApigateRoundTrip, ServiceCodeTransportFailureAndUnparsableAnswerReachTheHost) {
  manager_->SetToken("tok-1");
  RecordedNotice notice = RunProbe(1);
  EXPECT_EQ(notice.msgId, kProbeResult);
  EXPECT_EQ(notice.Result().nCode, 18);
  EXPECT_STREQ(notice.Result().achReserved, "locked");
  const auto sent = sim_.JournalFor(kService, "/probe");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].request.target, "/probe?token=tok-1&note=n1");

  sim_.InjectFault(cloudsim::RouteKey{kService, "GET", "/probe"}, cloudsim::Fault::NonJson());
  notice = RunProbe(2);
  EXPECT_EQ(notice.Result().nCode, 2);

  sim_.ClearScripts();
  sim_.InjectFault(cloudsim::RouteKey{kService, "GET", "/probe"}, cloudsim::Fault::Gzip());
  notice = RunProbe(3);
  EXPECT_EQ(notice.Result().nCode, 18) << "a compressed answer reads the same";

  sim_.InjectFault(cloudsim::RouteKey{kService, "GET", "/probe"}, cloudsim::Fault::Refuse());
  notice = RunProbe(4);
  EXPECT_EQ(notice.Result().nCode, 1);
  // No answer arrived, so there is no service message to hand on. The pending count below shows
  // that failed requests are closed as well as answered ones.
  EXPECT_STREQ(notice.Result().achReserved, "");
  EXPECT_EQ(manager_->PendingCount(), 0u);
}

TEST_F(ApigateRoundTrip, ResultOfARequestThatRanAcrossAResetIsHeldBack) {
  manager_->SetToken("tok-2");
  manager_->SetLoggedIn(true);
  EXPECT_EQ(PostGeneral(kProbeCommand, true, [] { return Blocks{NewTextBlock("n2"), nullptr}; }), 0);
  // The order matters: the message is posted before the reset and its task runs after it. The
  // request still reaches the service, but its result belongs to the state before the reset and is
  // not delivered.
  Sdk_Reset();
  ProbeInterface task(1, sim_.BaseUrl(kService) + "/probe");
  task.Run();
  EXPECT_EQ(sim_.JournalFor(kService, "/probe").size(), 1u) << "the request still ran";
  EXPECT_TRUE(host_.Notices().empty());
}

}  // namespace
