#include "hublet/netlet_link.h"

#include <atomic>

#include <netlet/netlet.h>

namespace {

std::atomic<HubNotifyCallback> g_hubCallback{nullptr};

// netlet's callback returns nothing; hublet's returns a code nobody reads
// here. The trampoline keeps each side calling through its own type.
void ForwardNetletNotify(int32_t msgId, void* data, void* extra, int32_t dataSize, int32_t extraSize) {
  if (HubNotifyCallback callback = g_hubCallback.load()) callback(msgId, data, extra, dataSize, extraSize);
}

// The record client's own exports.
class LibraryNetletLink final : public INetletLink {
 public:
  int Net_SetNotify(HubNotifyCallback callback) override {
    g_hubCallback = callback;
    return ::Net_SetNotify(callback ? &ForwardNetletNotify : nullptr);
  }
  void Net_Free() override { ::Net_Free(); }
  int Net_SetUserDirPath(const char* folder, int flag) override {
    ::Net_SetUserDirPath(folder, flag != 0);
    return 0;
  }
  int Net_Login_Msg_Server(NetServerParam* server) override { return ::Net_Login_Msg_Server(server); }
};

LibraryNetletLink g_libraryLink;
std::atomic<INetletLink*> g_link{nullptr};

}  // namespace

INetletLink& NetletLink() {
  INetletLink* link = g_link.load();
  return link ? *link : g_libraryLink;
}

void SetNetletLink(INetletLink* link) { g_link = link; }
