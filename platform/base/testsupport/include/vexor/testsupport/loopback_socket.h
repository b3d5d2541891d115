#pragma once
// The raw loopback sockets of the tests' own peers.
#include <netinet/in.h>

#include <cstddef>

namespace vextest {

sockaddr_in LoopbackAddress(int port);
// A socket listening on 127.0.0.1 at a port the system picks (given back in
// `port`); -1 when none could be made.
int ListenLoopback(int* port);
// A socket connected to 127.0.0.1:`port`; -1 when nothing listens there.
int ConnectLoopback(int port);
// Sends all `size` bytes; false when the peer is gone.
bool SendAll(int sock, const char* data, size_t size);

}  // namespace vextest
