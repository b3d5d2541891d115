#pragma once
// Small helpers shared by the socket classes.
#include <cstdint>
#include <string>

#include <netinet/in.h>

namespace qznet {

// "a.b.c.d" of an address in network byte order.
std::string DottedAddress(uint32_t address);
sockaddr_in MakeSocketAddress(uint32_t address, uint16_t port);
bool IsTransientSocketError(int error);

}  // namespace qznet
