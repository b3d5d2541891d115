/*
 * Converts IPv4 addresses between dotted text and network byte order through inet_pton and
 * inet_ntop; null text takes the failure value too.
 */
#include "net_text.h"

#include <arpa/inet.h>

namespace netlet {

uint32_t ParseIPv4(const char* text) {
  in_addr address{};
  if (!text || inet_pton(AF_INET, text, &address) != 1) return 0xFFFFFFFFu;
  return address.s_addr;
}

std::string FormatIPv4(uint32_t networkOrder) {
  in_addr address{};
  address.s_addr = networkOrder;
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

}  // namespace netlet
