/*
 * Tells whether the computer is on a network by walking its interfaces, unless another probe is
 * installed. The installed pointer is atomic but not owned, so its probe must outlive its use.
 */
#include "modules/qzsdk/qzsdk_connectivity.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <atomic>

namespace {

class InterfaceProbe final : public IConnectivityProbe {
 public:
  bool IsConnected() override {
    ifaddrs* list = nullptr;
    // An unreadable interface list counts as no connection.
    if (getifaddrs(&list) != 0) return false;
    bool connected = false;
    for (const ifaddrs* entry = list; entry && !connected; entry = entry->ifa_next) {
      const unsigned flags = entry->ifa_flags;
      // An entry can come without an address, hence the null test.
      connected = entry->ifa_addr && (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return connected;
  }
};

std::atomic<IConnectivityProbe*> g_connectivityProbe{nullptr};

}  // namespace

IConnectivityProbe& ConnectivityProbe() {
  static InterfaceProbe interfaces;
  IConnectivityProbe* installed = g_connectivityProbe.load();
  return installed ? *installed : interfaces;
}

void SetConnectivityProbe(IConnectivityProbe* probe) { g_connectivityProbe = probe; }
