/*
 * Finds the hardware address of the first usable network adapter by walking the system's interface
 * list, and keeps its text under a lock for later calls.
 */
#include "activity/act_report_mac.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>

#include <cstdio>
#include <mutex>

namespace {

std::string FirstAdapterAddress() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  std::string found;
  for (ifaddrs* entry = list; entry && found.empty(); entry = entry->ifa_next) {
    // An interface without an address has a null ifa_addr, so that is tested before the family is
    // read.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || (entry->ifa_flags & IFF_LOOPBACK)) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
    if (link->sll_halen != 6) continue;
    const unsigned char* a = link->sll_addr;
    if ((a[0] | a[1] | a[2] | a[3] | a[4] | a[5]) == 0) continue;
    // Six pairs of digits and five colons make 17 characters, plus the NUL.
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
    found = text;
  }
  freeifaddrs(list);
  return found;
}

}  // namespace

std::string ActAdapterAddress() {
  // Never destroyed: the reporter's worker may still ask while the process
  // ends.
  static std::mutex& lock = *new std::mutex;
  static std::string& kept = *new std::string;
  std::lock_guard<std::mutex> hold(lock);
  if (kept.empty()) kept = FirstAdapterAddress();
  return kept;
}
