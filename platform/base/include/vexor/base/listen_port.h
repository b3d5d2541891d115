#pragma once
// The port a listener takes when it asks for any port. The kernel picks such
// a port from its ephemeral range, from which it also gives every outgoing
// connection and every other any-port listener on the machine theirs: a port
// let go there may be taken by another program at once. A process that must
// find its ports free again when it starts again (a service whose clients
// keep its addresses) takes them outside that range instead.
#include <netinet/in.h>

#include <functional>
#include <string>

#include "vexor/base/export.h"

namespace vexbase {

struct PortRange {
  int low = 32768;
  int high = 60999;
};

VEXBASE_API extern const char kEphemeralRangeFile[];  // the kernel's ip_local_port_range
// The range `file` gives (two numbers); the kernel's default range where it
// cannot be read.
VEXBASE_API PortRange EphemeralPortRange(const std::string& file = kEphemeralRangeFile);

// For the whole process: its any-port listeners take ports outside the
// kernel's ephemeral range (true), or the kernel's choice (false, the start).
VEXBASE_API void ListenOutsideEphemeralRange(bool outside);

// Binds through `bindAt` (true when it bound the port it was given): a
// `port` other than 0 as it is, 0 as the process takes any port (above):
// bindAt(0), or free ports from 10000 up outside the ephemeral range, in
// random order. False when no port could be bound.
VEXBASE_API bool BindListenPort(int port, const std::function<bool(int port)>& bindAt);
// The same for the socket `fd` and the address and port of `address`.
VEXBASE_API bool BindListenSocket(int fd, sockaddr_in address);
// Binds through `bindAt` to a port outside the ephemeral range that no
// socket holds (NoSocketHolds), whatever the process takes for any port;
// the port, or 0 when none bound.
VEXBASE_API int BindOutsideEphemeralRange(const std::function<bool(int port)>& bindAt);
// True when no socket holds 127.0.0.1:`port`, not even one that a listener
// reusing the address could bind beside: a stopped listener's held port
// (HoldLoopbackPort) or one whose connections are still closing. A port
// chosen afresh must be such a port, or it would share a held port.
VEXBASE_API bool NoSocketHolds(int port);
// The same for the socket `fd` on 127.0.0.1.
VEXBASE_API int BindLoopbackOutsideEphemeralRange(int fd);

// A socket bound to 127.0.0.1:`port` that does not listen, so that
// connects to the port are refused while its listener is down and no other
// program takes the port meanwhile; a listener that reuses the address
// binds and listens beside it before it is closed. It also binds beside a
// listener of this user that still listens and shares its port (SO_REUSEPORT
// on both), so that the port is held before that listener lets it go. -1
// when the port cannot be bound.
VEXBASE_API int HoldLoopbackPort(int port);

}  // namespace vexbase
