#pragma once
// End-to-end fixture of the store and device requests: the simulator with
// the small world over plain http on loopback, a signed-in session whose
// token and service addresses are in the real manager, the real pool, and
// a recording host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "apigate/apigate.h"
#include "apigate/result_ids.h"
#include "apigate/store_records.h"
#include "cloudsim/simulator.h"
#include "sim_start.h"
#include "cloudsim/world_record_server.h"
#include "core/main_manager.h"
#include "test_host.h"
#include "vexor/testsupport/temp_dir.h"

class StoreFixture : public ::testing::Test {
 protected:
  static constexpr char kOwner[] = "13800000001";  // user 501, owner of store 301

  void SetUp() override {
    cloudsim::Options options = cloudsim::testing::PlainSmallWorld();
    AdjustOptions(options);
    std::string error;
    ASSERT_TRUE(record_.Start(&error)) << error;
    sim_ = std::make_unique<cloudsim::Simulator>(record_.NamedIn(options));
    record_.Attach(sim_.get());
    ASSERT_TRUE(sim_->Start(&error)) << error;
    manager_ = CMainManager::GetInstance();
    ASSERT_NE(manager_, nullptr);
    Sdk_SetNotify(&RecordingHost::Callback);
    SignIn(kOwner);
  }

  // A fixture's changes to the simulator's options before it starts.
  virtual void AdjustOptions(cloudsim::Options&) {}

  void TearDown() override {
    Sdk_Free();
    record_.Stop();
    sim_.reset();
  }

  void SignIn(const char* account) {
    const std::string token = sim_->SignIn(account);
    ASSERT_FALSE(token.empty());
    manager_->SetToken(token);
    for (const int index : cloudsim::ServiceIndexes()) manager_->AddDomain(index, sim_->BaseUrl(index));
  }

  // Waits until `count` notices arrived and returns them.
  std::vector<RecordedNotice> WaitNotices(size_t count) {
    EXPECT_TRUE(host_.WaitForCount(count)) << "only " << host_.Notices().size() << " notices";
    return host_.Notices();
  }

  // The notices of one id, in arrival order.
  static std::vector<RecordedNotice> OfId(const std::vector<RecordedNotice>& all, int msgId) {
    std::vector<RecordedNotice> out;
    for (const RecordedNotice& n : all) {
      if (n.msgId == msgId) out.push_back(n);
    }
    return out;
  }

  // How long a request's result is waited for. The heaviest requests (a
  // camera's marks with their 76,800-point projection table, which the
  // client writes and the simulator parses as JSON) take a second of CPU,
  // and several seconds on a machine busy with other test processes.
  static constexpr int kResultWaitMs = 30000;

  // Waits for the next notice of `msgId` after the first `before` notices,
  // and returns every notice since `before` (none when no result came).
  std::vector<RecordedNotice> Until(int msgId, size_t before = 0) {
    EXPECT_TRUE(vextest::WaitUntil([&] { return !OfId(Since(before), msgId).empty(); }, kResultWaitMs))
        << "no result " << msgId;
    return Since(before);
  }
  std::vector<RecordedNotice> Since(size_t before) {
    auto all = host_.Notices();
    if (before >= all.size()) return {};
    return std::vector<RecordedNotice>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  }
  static std::vector<int> Ids(const std::vector<RecordedNotice>& notices) {
    std::vector<int> ids;
    for (const RecordedNotice& n : notices) ids.push_back(n.msgId);
    return ids;
  }

  template <typename T>
  static T Record(const std::vector<uint8_t>& bytes) {
    T value{};
    EXPECT_EQ(bytes.size(), sizeof(T));
    std::memcpy(&value, bytes.data(), std::min(bytes.size(), sizeof(T)));
    return value;
  }

  void Script(int service, const char* method, const char* path, int code, const std::string& dataJson) {
    sim_->Script(cloudsim::RouteKey{service, method, path}, cloudsim::Answer::Envelope(code, "scripted", dataJson));
  }

  std::vector<cloudsim::JournalEntry> Sent(int service, const char* path) { return sim_->JournalFor(service, path); }
  // Every request to one service, oldest first.
  std::vector<cloudsim::JournalEntry> SentTo(int service) {
    std::vector<cloudsim::JournalEntry> out;
    for (const cloudsim::JournalEntry& e : sim_->Journal()) {
      if (e.request.service == service) out.push_back(e);
    }
    return out;
  }
  // Waits until `count` requests went to the path.
  bool WaitSent(int service, const char* path, size_t count) {
    return vextest::WaitUntil([&] { return sim_->JournalFor(service, path).size() >= count; });
  }

  RecordingHost host_;
  cloudsim::WorldRecordServer record_;  // the record node the discovery service names
  std::unique_ptr<cloudsim::Simulator> sim_;
  CMainManager* manager_ = nullptr;
};

inline constexpr int kBase = 14;
inline constexpr int kStandard = 16;
inline constexpr int kStats = 8;
inline constexpr int kWebsite = 9;
