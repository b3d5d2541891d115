// The harness's probe reader over a socket of the test's own that answers
// as the client's probe does: when the client's UI thread was held up (a
// loaded machine), the probe says so, and the reader asks again instead of
// taking the busy moment for a control or window that is not there; a
// control that is not there ("none") is told at the first answer. An
// answer that comes later than the reader waits is asked again on a fresh
// connection and never read as the next request's answer.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "realapp_harness.h"

namespace {

constexpr char kProbeBusy[] = "error the client's UI thread did not answer";
constexpr char kShownButton[] = "ok 1 1 0 10 20 110 70 5 0";

// A probe socket where the client's would be (<folder>test-probe-<pid>.sock)
// that answers "ping" with "ok" and each other request with the next of its
// answers for that request (the last one again once they are used up); an
// answer "@<ms> <answer>" is sent that long after the request. Connections
// are served one after another.
class ScriptedProbe {
 public:
  ScriptedProbe(const std::string& folder, pid_t pid, std::map<std::string, std::vector<std::string>> answers)
      : answers_(std::move(answers)) {
    const std::string path = folder + "test-probe-" + std::to_string(pid) + ".sock";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    listen_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(listen_, 1) != 0) return;
    thread_ = std::thread([this] { Serve(); });
  }
  ~ScriptedProbe() {
    shutdown(listen_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    for (const int peer : peers_) shutdown(peer, SHUT_RDWR);
    for (std::thread& connection : connections_) connection.join();
    for (const int peer : peers_) close(peer);
    close(listen_);
  }
  int Asked(const std::string& request) {
    std::lock_guard lock(mutex_);
    return asked_[request];
  }
  // The delayed answers sent so far.
  int LateAnswersSent() const { return lateSent_; }

 private:
  // Each connection is served by a thread of its own, as the client's
  // probe serves each peer.
  void Serve() {
    for (int peer; (peer = accept(listen_, nullptr, nullptr)) >= 0;) {
      peers_.push_back(peer);
      connections_.emplace_back([this, peer] { ServeConnection(peer); });
    }
  }
  void ServeConnection(int peer) {
    std::string pending;
    char buffer[256];
    for (ssize_t n; (n = recv(peer, buffer, sizeof buffer, 0)) > 0;) {
      pending.append(buffer, static_cast<size_t>(n));
      for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
        std::string answer = Answer(pending.substr(0, end));
        const bool late = answer.front() == '@';
        if (late) {
          std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(answer.c_str() + 1)));
          answer.erase(0, answer.find(' ') + 1);
        }
        answer += "\n";
        const bool sent = send(peer, answer.data(), answer.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(answer.size());
        if (late) ++lateSent_;
        if (!sent) return;
      }
    }
  }
  std::string Answer(const std::string& request) {
    if (request == "ping") return "ok";
    const std::vector<std::string>& script = answers_.at(request);
    std::lock_guard lock(mutex_);
    const size_t turn = static_cast<size_t>(asked_[request]++);
    return script[std::min(turn, script.size() - 1)];
  }

  std::map<std::string, std::vector<std::string>> answers_;
  std::mutex mutex_;
  std::map<std::string, int> asked_;
  std::atomic<int> lateSent_{0};
  int listen_ = -1;
  std::thread thread_;
  // Touched by the accepting thread only, until it has ended.
  std::vector<int> peers_;
  std::vector<std::thread> connections_;
};

class FrontdeskRealAppProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/realapp-probe-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = std::string(folder) + "/";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string folder_;
};

TEST_F(FrontdeskRealAppProbe, ABusyAnswerIsAskedAgainAndANoneIsToldAtOnce) {
  ScriptedProbe scripted(folder_, 4242,
                         {{"find BtnLogin", {kProbeBusy, kProbeBusy, kShownButton}}, {"find BtnGone", {"none"}}});
  realapp::Probe probe;
  std::string error;
  ASSERT_TRUE(probe.Connect(folder_, 4242, 5000, &error)) << error;

  const std::optional<realapp::Control> button = probe.Find("BtnLogin");
  ASSERT_TRUE(button) << "two busy answers taken for a control that is not there";
  EXPECT_TRUE(button->visible);
  EXPECT_EQ(button->rect.Width(), 100);
  EXPECT_EQ(button->rect.Height(), 50);
  EXPECT_EQ(scripted.Asked("find BtnLogin"), 3);

  EXPECT_FALSE(probe.Find("BtnGone"));
  EXPECT_EQ(scripted.Asked("find BtnGone"), 1) << "a control that is not there is not asked again";
}

TEST_F(FrontdeskRealAppProbe, AnAnswerLaterThanTheWaitIsAskedAgainAndNotTakenForTheNextOne) {
  ScriptedProbe scripted(folder_, 4343,
                         {{"find BtnLogin", {std::string("@1500 ") + kShownButton, kShownButton}},
                          {"find BtnGone", {"none"}}});
  realapp::Probe probe(500);
  std::string error;
  ASSERT_TRUE(probe.Connect(folder_, 4343, 5000, &error)) << error;

  const std::optional<realapp::Control> button = probe.Find("BtnLogin");
  ASSERT_TRUE(button) << "the late answer not waited for again";
  EXPECT_EQ(button->rect.Width(), 100);
  EXPECT_EQ(scripted.Asked("find BtnLogin"), 2);
  // Once the first connection's late answer is out, the next request is
  // still answered by its own answer.
  ASSERT_TRUE(realapp::WaitUntil([&] { return scripted.LateAnswersSent() == 1; }, 10000));
  EXPECT_FALSE(probe.Find("BtnGone")) << "the late answer taken for the next request's";
}

}  // namespace
