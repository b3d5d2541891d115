#include "hublet/netlet_link.h"

#include <atomic>

namespace {

// The record client is not part of this build yet: registration succeeds
// and nothing is ever reported.
class NullNetletLink final : public INetletLink {
 public:
  int Net_SetNotify(HubNotifyCallback) override { return 0; }
  void Net_Free() override {}
  int Net_SetUserDirPath(const char*, int) override { return 0; }
};

NullNetletLink g_nullLink;
std::atomic<INetletLink*> g_link{nullptr};

}  // namespace

INetletLink& NetletLink() {
  INetletLink* link = g_link.load();
  return link ? *link : g_nullLink;
}

void SetNetletLink(INetletLink* link) { g_link = link; }
