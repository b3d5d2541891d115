#pragma once
// Debug lines of the direct camera session carry the session's own source
// path, as the rest of the media source library's lines carry theirs.
#include "mediakit/vex_log.h"

#define IPC_TCP_LOG_FILE "..\\..\\..\\src\\QZHlsSource\\ipc_tcp\\ipc_libtcp.cpp"
#define IPC_TCP_LOG(level, ...)                                                                           \
  ::VEX_Common_Player::vex_log(::VEX_Common_Player::VexLogLevel::level,                                  \
                               ::VEX_Common_Player::VexLogOrigin{IPC_TCP_LOG_FILE, __PRETTY_FUNCTION__, __LINE__}, \
                               __VA_ARGS__)
