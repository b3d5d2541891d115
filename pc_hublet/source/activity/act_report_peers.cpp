#include "activity/act_report_peers.h"

#include <apigate/gb28181_api.h>

#include <atomic>

namespace {

// Each call posts one request of the web-API client, which copies the
// record; the answers (a loss warning) come back through its notify
// callback.
class ApigateGbLink final : public IActGbLink {
 public:
  void CloseHeart(const GB28181Session& session) override { Sdk_GB28181_CloseHeart(&session); }
  void LossRate(const GB28181Session& session) override { Sdk_GB28181_LossRate(&session); }
  void CloseVideo(const GB28181Session& session) override { Sdk_GB28181_CloseVideo(&session); }
};

ApigateGbLink g_apigateLink;
std::atomic<IActGbLink*> g_gbLink{nullptr};

}  // namespace

IActGbLink& ActGbLink() {
  IActGbLink* link = g_gbLink.load();
  return link ? *link : g_apigateLink;
}

void SetActGbLink(IActGbLink* link) { g_gbLink = link; }
