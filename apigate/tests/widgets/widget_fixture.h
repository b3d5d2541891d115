#pragma once
// End-to-end fixture of the permission and widget requests: the store
// fixture's simulator (small world, plain http on loopback), signed-in
// session, real pool and recording host, with helpers for the raw request
// line and for the results of one request.
#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "apigate/widget_api.h"
#include "core/result_codes.h"
#include "stores/store_fixture.h"

class WidgetFixture : public StoreFixture {
 protected:
  // The raw target of the only (or the last) request to a path.
  std::string LastTarget(int service, const char* path) {
    const auto sent = Sent(service, path);
    EXPECT_FALSE(sent.empty()) << "nothing sent to " << path;
    return sent.empty() ? std::string() : sent.back().request.target;
  }

  std::string Token() { return manager_->GetToken(); }

  // Waits until `count` notices of `msgId` arrived in all.
  void WaitFor(int msgId, size_t count) {
    EXPECT_TRUE(vextest::WaitUntil([&] { return OfId(host_.Notices(), msgId).size() >= count; }))
        << "no result " << msgId;
  }

  // The barrier before counting what a request sent: stops the pool once
  // every running task ended, then carries the session over to a fresh
  // manager (whose flags start cleared).
  void Drain() {
    const std::string token = manager_->GetToken();
    Sdk_Free();
    manager_ = CMainManager::GetInstance();
    ASSERT_NE(manager_, nullptr);
    Sdk_SetNotify(&RecordingHost::Callback);
    manager_->SetToken(token);
    for (const int index : cloudsim::ServiceIndexes()) manager_->AddDomain(index, sim_->BaseUrl(index));
  }

  // The notices that arrived after the first `before` ones.
  std::vector<RecordedNotice> Since(size_t before) {
    auto all = host_.Notices();
    return std::vector<RecordedNotice>(all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())),
                                       all.end());
  }

  void Fault(int service, const char* path, cloudsim::Fault fault) {
    sim_->InjectFault(cloudsim::RouteKey{service, "GET", path}, fault);
  }

  void ScriptBody(int service, const char* path, const std::string& body) {
    sim_->Script(cloudsim::RouteKey{service, "GET", path}, cloudsim::Answer::Text(200, body, "application/json"));
  }
};
