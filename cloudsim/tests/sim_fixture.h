#pragma once
// A simulator over the small test world, and JSON helpers for its answers.
#include "cloudsim/simulator.h"
#include "curl_client.h"
#include "server/digest.h"
#include "server/json_util.h"

#include <vexor/base/clock.h>
#include <vexor/testsupport/scoped_clock.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace cloudsim::testing {

inline std::string SmallWorld() { return std::string(CLOUDSIM_WORLDS_DIR) + "/small.json"; }

class SimFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Options options = MakeOptions();
    sim_ = std::make_unique<Simulator>(options);
    std::string error;
    ASSERT_TRUE(sim_->Start(&error)) << error;
  }
  void TearDown() override { sim_.reset(); }

  virtual Options MakeOptions() {
    Options options;
    options.worldFile = SmallWorld();
    options.appKey = "0123456789abcdef0123456789abcdef";
    options.tokenLifetimeSeconds = 600;
    options.maxLoginFailures = 3;
    options.lockSeconds = 120;
    return options;
  }

  HttpOptions Http() const {
    HttpOptions options;
    options.caFile = sim_->CaFile();
    return options;
  }

  // GET `pathAndQuery` from `service` and parse the answer as JSON.
  Json::Value GetJson(int service, const std::string& pathAndQuery) {
    const HttpResult result = HttpGet(sim_->BaseUrl(service) + pathAndQuery, Http());
    EXPECT_EQ(result.curlCode, 0) << pathAndQuery;
    Json::Value root;
    EXPECT_TRUE(ParseJson(result.body, &root)) << result.body;
    return root;
  }

  std::string LoginQuery(const std::string& account, const std::string& password) {
    return "/access/login?account=" + account + "&av=3&pwd=" + Md5Hex(password) +
           "&platform=pc&user_type=1";
  }

  int64_t NowSeconds() { return clock_.WallTimeMs() / 1000; }

  // The process clock from construction to the end of the test, however it
  // ends.
  vextest::ScopedManualClock scopedClock_;
  vexbase::ManualClock& clock_ = *scopedClock_;
  std::unique_ptr<Simulator> sim_;
};

// The demonstration world, signed in as its "demo" account (token_).
class DemoWorldFixture : public SimFixture {
 protected:
  Options MakeOptions() override {
    Options options = SimFixture::MakeOptions();
    options.worldFile = std::string(CLOUDSIM_WORLDS_DIR) + "/demo.json";
    return options;
  }
  void SetUp() override {
    SimFixture::SetUp();
    token_ = sim_->SignIn("demo");
    ASSERT_FALSE(token_.empty());
  }
  // POST the form `body` to `path` of `service` with the account's token
  // and parse the answer as JSON.
  Json::Value PostJson(int service, const std::string& path, const std::string& body) {
    const HttpResult answer = HttpPost(sim_->BaseUrl(service) + path + "?token=" + token_ + "&av=1&platform=pc", body, Http());
    Json::Value root;
    EXPECT_TRUE(ParseJson(answer.body, &root)) << path << ": " << answer.body;
    return root;
  }
  std::string token_;
};

}  // namespace cloudsim::testing
