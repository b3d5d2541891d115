/*
 * Turns the network-order IPv4 addresses the socket classes hold into text or a sockaddr_in, and
 * tells errno values worth a retry from final ones.
 */
#include "Network/socket_text.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>

namespace qznet {

std::string DottedAddress(uint32_t address) {
  in_addr value{};
  value.s_addr = address;
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &value, text, sizeof(text));
  return text;
}

sockaddr_in MakeSocketAddress(uint32_t address, uint16_t port) {
  sockaddr_in peer;
  std::memset(&peer, 0, sizeof(peer));
  peer.sin_family = AF_INET;
  peer.sin_addr.s_addr = address;
  // Only the port is swapped here; the address is already in network order.
  peer.sin_port = htons(port);
  return peer;
}

bool IsTransientSocketError(int error) {
  return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == EINPROGRESS;
}

}  // namespace qznet
