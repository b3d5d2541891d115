#include "activity/act_report_peers.h"

#include <atomic>

namespace {

class SilentGbLink final : public IActGbLink {
 public:
  void CloseHeart(const GB28181Session&) override {}
  void LossRate(const GB28181Session&) override {}
  void CloseVideo(const GB28181Session&) override {}
};

SilentGbLink g_silent;
std::atomic<IActGbLink*> g_gbLink{nullptr};

}  // namespace

IActGbLink& ActGbLink() {
  IActGbLink* link = g_gbLink.load();
  return link ? *link : g_silent;
}

void SetActGbLink(IActGbLink* link) { g_gbLink = link; }
