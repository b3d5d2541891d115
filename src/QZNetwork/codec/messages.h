#pragma once
// Every message record of the device-stream protocol with its encoder or
// decoder, for code that handles many commands (the sessions' dispatch).
#include "codec/entry_messages.h"
#include "codec/frame_messages.h"
#include "codec/key_exchange_messages.h"
#include "codec/login_messages.h"
#include "codec/msg_header.h"
#include "codec/record_messages.h"
#include "codec/status_messages.h"
#include "codec/user_data_messages.h"
