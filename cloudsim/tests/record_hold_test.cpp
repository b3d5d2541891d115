// The program's record server holds its list answers when the control
// endpoint asks: a held query is answered once released (or once its time
// ran out), a release with nothing held changes nothing, and the control
// endpoint takes a command posted without a body as an empty one.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include <vexor/testsupport/loopback_socket.h>
#include <vexor/testsupport/temp_dir.h>

#include "curl_client.h"
#include "loopback_ports.h"
#include "server/json_util.h"
#include "sim_start.h"

namespace cloudsim {
namespace {

// A query is answered well within this when nothing holds it.
constexpr int kAnswerMs = 20000;
// How long a held query is watched for an answer that must not come.
constexpr int kHeldLookMs = 1000;
// A hold far longer than any wait of these tests.
constexpr int kLongHoldMs = 120000;

// The small world's first camera and its recorded span.
constexpr int64_t kDevice = 7001;
constexpr int64_t kRecordsFrom = 1700000000;

// One client connection to the record server: logged in and its list of
// the first camera's records asked.
class ListQuery {
 public:
  ListQuery(int port, const std::string& token) : fd_(vextest::ConnectLoopback(port)) {
    if (fd_ < 0) return;
    const std::string asks =
        "{\"cmd\":\"client_login_download_req\",\"data\":{\"token\":\"" + token +
        "\"},\"serial\":\"1\"}\r\n\r\n{\"cmd\":\"query_record_req\",\"serial\":\"2\",\"data\":{\"device_id\":" +
        std::to_string(kDevice) + ",\"channel\":0,\"s_tm\":" + std::to_string(kRecordsFrom - 3600) +
        ",\"e_tm\":" + std::to_string(kRecordsFrom + 3600) + "}}\r\n\r\n";
    sent_ = send(fd_, asks.data(), asks.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(asks.size());
  }
  ~ListQuery() {
    if (fd_ >= 0) close(fd_);
  }
  ListQuery(const ListQuery&) = delete;
  ListQuery& operator=(const ListQuery&) = delete;

  bool Sent() const { return sent_; }
  bool LoggedIn(int waitMs = kAnswerMs) { return Came("client_login_download_ack", waitMs); }
  // Whether the list's answer came within `waitMs`.
  bool Answered(int waitMs) { return Came("query_record_ack", waitMs); }
  // The list's answer, once it came: its "error" and the records it names.
  Json::Value Answer() const {
    const size_t at = received_.find("{\"cmd\":\"query_record_ack\"");
    const size_t end = received_.find("\r\n\r\n", at);
    Json::Value answer;
    if (at != std::string::npos && end != std::string::npos) ParseJson(received_.substr(at, end - at), &answer);
    return answer;
  }

 private:
  bool Came(const std::string& cmd, int waitMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    pollfd wait{fd_, POLLIN, 0};
    char chunk[4096];
    while (received_.find("\"" + cmd + "\"") == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0) return false;
      const ssize_t got = recv(fd_, chunk, sizeof chunk, 0);
      if (got <= 0) return false;
      received_.append(chunk, static_cast<size_t>(got));
    }
    return true;
  }

  int fd_;
  bool sent_ = false;
  std::string received_;
};

class CloudsimRecordHold : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(program_.Launch(testing::WorldFile("small"), {"--plain", "--state-dir", state_.File("state")}, &error))
        << error;
    Json::Value saved;
    ASSERT_TRUE(ParseJson(vextest::ReadFile(state_.File("state") + "/state.json"), &saved));
    recordPort_ = saved["record"].asInt();
    ASSERT_GT(recordPort_, 0) << "the state names the record server's port";
    control_ = program_.Ready()["control"].asString();
    Json::Value signedIn;
    ASSERT_TRUE(ParseJson(Post("/sign_in", "{\"account\":\"13800000001\"}").body, &signedIn));
    token_ = signedIn["token"].asString();
    ASSERT_FALSE(token_.empty());
  }

  void TearDown() override { EXPECT_EQ(program_.Stop(), 0); }

  testing::HttpResult Post(const std::string& path, const std::string& body = "{}") {
    return testing::HttpPost(control_ + path, body);
  }

  // A query sent and its login answered: it has reached the server.
  void Ask(ListQuery& query) {
    ASSERT_TRUE(query.Sent());
    ASSERT_TRUE(query.LoggedIn()) << "the login's answer";
  }

  // The list answered names the camera's records.
  static void ExpectTheList(const ListQuery& query) {
    const Json::Value answer = query.Answer();
    EXPECT_EQ(answer["error"].asInt(), 0) << CompactJson(answer);
    ASSERT_FALSE(answer["data"]["record_list"].empty()) << CompactJson(answer);
    EXPECT_EQ(answer["data"]["record_list"][0]["s_tm"].asInt64(), kRecordsFrom);
  }

  vextest::TempDir state_;
  testing::ProgramProcess program_;
  std::string control_;
  std::string token_;
  int recordPort_ = 0;
};

// Held, a query is not answered until the release; the hold stays for the
// next query (as a web service's delay does) until /clear lifts it.
TEST_F(CloudsimRecordHold, AHeldQueryIsAnsweredOnlyOnceReleased) {
  ASSERT_EQ(Post("/record/hold", "{\"delay_ms\": " + std::to_string(kLongHoldMs) + "}").status, 200);
  ListQuery first(recordPort_, token_);
  ASSERT_NO_FATAL_FAILURE(Ask(first));
  EXPECT_FALSE(first.Answered(kHeldLookMs)) << "held, the list is not answered";
  ASSERT_EQ(Post("/release").status, 200);
  ASSERT_TRUE(first.Answered(kAnswerMs)) << "released, the list is answered";
  ExpectTheList(first);

  ListQuery second(recordPort_, token_);
  ASSERT_NO_FATAL_FAILURE(Ask(second));
  EXPECT_FALSE(second.Answered(kHeldLookMs)) << "the hold stays for the next query";
  ASSERT_EQ(Post("/clear").status, 200);
  ASSERT_TRUE(second.Answered(kAnswerMs)) << "/clear answers the held query";
  ListQuery third(recordPort_, token_);
  ASSERT_NO_FATAL_FAILURE(Ask(third));
  ASSERT_TRUE(third.Answered(kAnswerMs)) << "/clear lifted the hold";
  ExpectTheList(third);
}

// A release with nothing held answers and leaves a hold asked before it to
// the query that comes after it.
TEST_F(CloudsimRecordHold, AReleaseWithNothingHeldIsHarmless) {
  ASSERT_EQ(Post("/release").status, 200) << "nothing is held";
  ListQuery unheld(recordPort_, token_);
  ASSERT_NO_FATAL_FAILURE(Ask(unheld));
  ASSERT_TRUE(unheld.Answered(kAnswerMs));
  ExpectTheList(unheld);

  ASSERT_EQ(Post("/record/hold", "{\"delay_ms\": " + std::to_string(kLongHoldMs) + ", \"times\": 1}").status, 200);
  ASSERT_EQ(Post("/release").status, 200) << "the hold has no query yet";
  ListQuery held(recordPort_, token_);
  ASSERT_NO_FATAL_FAILURE(Ask(held));
  EXPECT_FALSE(held.Answered(kHeldLookMs)) << "a release before the query does not end its hold";
  ASSERT_EQ(Post("/release").status, 200);
  ASSERT_TRUE(held.Answered(kAnswerMs));
  ListQuery after(recordPort_, token_);
  ASSERT_NO_FATAL_FAILURE(Ask(after));
  EXPECT_TRUE(after.Answered(kAnswerMs)) << "a hold of one query holds no second";
}

// A hold left alone ends by itself once its time has passed.
TEST_F(CloudsimRecordHold, AHeldQueryIsAnsweredOnceItsTimeHasPassed) {
  constexpr int kShortHoldMs = 1500;
  ASSERT_EQ(Post("/record/hold", "{\"delay_ms\": " + std::to_string(kShortHoldMs) + "}").status, 200);
  const auto asked = std::chrono::steady_clock::now();
  ListQuery query(recordPort_, token_);
  ASSERT_NO_FATAL_FAILURE(Ask(query));
  ASSERT_TRUE(query.Answered(kShortHoldMs + kAnswerMs));
  EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(kShortHoldMs));
  ExpectTheList(query);
}

TEST_F(CloudsimRecordHold, AHoldThatIsNoTimeOrCountIsRefused) {
  for (const char* refused : {"{}", "{\"delay_ms\": -1}", "{\"delay_ms\": \"long\"}", "{\"delay_ms\": 600001}",
                              "{\"delay_ms\": 100, \"times\": -2}", "{\"delay_ms\": 100, \"times\": \"once\"}"}) {
    EXPECT_EQ(Post("/record/hold", refused).status, 400) << refused;
  }
  ListQuery query(recordPort_, token_);
  ASSERT_NO_FATAL_FAILURE(Ask(query));
  EXPECT_TRUE(query.Answered(kAnswerMs)) << "a refused hold holds nothing";
}

// A command posted without a body or its length (as `curl -X POST`
// sends it) is an empty command: /release ends a web service's held
// answer at once, as it does with a body.
TEST_F(CloudsimRecordHold, ACommandPostedWithoutABodyIsAnEmptyOne) {
  testing::HttpOptions bodiless;
  bodiless.method = "POST";
  for (const char* path : {"/journal/clear", "/clear", "/release"}) {
    EXPECT_EQ(testing::HttpGet(control_ + path, bodiless).status, 200) << path;
  }
  const std::string domain = program_.Ready()["domain_service"].asString();
  ASSERT_FALSE(domain.empty());
  ASSERT_EQ(Post("/fault", "{\"service\": 0, \"path\": \"/held\", \"kind\": \"delay\", \"delay_ms\": " +
                               std::to_string(kLongHoldMs) + "}")
                .status,
            200);
  testing::HttpOptions patient;
  patient.timeoutSeconds = kLongHoldMs / 2000;
  std::future<testing::HttpResult> held =
      std::async(std::launch::async, [&] { return testing::HttpGet(domain + "/held", patient); });
  // Released once the request shows in the journal.
  const auto journaled = [&] {
    Json::Value journal;
    return ParseJson(testing::HttpGet(control_ + "/journal").body, &journal) && journal.size() > 0 &&
           journal[journal.size() - 1]["path"].asString() == "/held";
  };
  ASSERT_TRUE(vextest::WaitUntil(journaled, kAnswerMs)) << "the held request";
  EXPECT_EQ(testing::HttpGet(control_ + "/release", bodiless).status, 200);
  const testing::HttpResult answer = held.get();
  EXPECT_EQ(answer.curlCode, 0) << "released, the held request is answered before its own time-out";
}

}  // namespace
}  // namespace cloudsim
