#pragma once
// One pushed message (the text of a push_message_req frame) into the
// PushMessage record of notification 2234.
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "netlet/netlet.h"

namespace netlet {

// False when nothing is to be reported (no data or message, a type other
// than 2, an unknown sub-type). `messageId` is the session's id for this
// message; `local` the local time of its arrival.
bool ParsePushMessage(const char* text, size_t length, uint32_t messageId, const std::tm& local, PushMessage* out);

}  // namespace netlet
