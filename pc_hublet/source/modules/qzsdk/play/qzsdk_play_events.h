#pragma once
// The player module's own events: the facade's callbacks queue them with
// the channel key (and the extra payload named here), the player-command
// thread queues 2940 and 2941 with a PlayerEventTag; all are handled on
// the GUI thread.
#include <cstdint>

#include "hublet/wm_hub_ids.h"

enum QzSdkPlayEvent : int {
  EV_PLAYER_LOADING = 2916,               // the first picture; "width:height" text
  EV_PLAYER_READY = 2917,
  EV_PLAYER_NOTIFY_506 = 2918,            // a store playback-limit check is due
  EV_PLAYER_NETWORK_DATA_FAILED = 2919,
  EV_PLAYER_PROGRESS = 2920,              // one-minute replay position text
  EV_PLAYER_PLAYBACK_OCCUPIED = 2921,
  EV_PLAYER_EXCEED_MAX_STREAM = 2922,     // the key's serial text
  EV_PLAYER_DEVICE_REPLAY = 2923,         // the play-state code (int32)
  EV_DEVICE_USER_DATA = 2924,             // the device's bytes (a JSON text)
  EV_PLAYER_LOADING2 = 2925,
  EV_PLAYER_HLS_NO_FRAME = 2926,
  EV_PLAYER_STATE = 2927,                 // playback position text
  EV_PLAYER_NOTIFY_507 = 2928,
  EV_PLAYER_NOTIFY_508 = 2929,
  EV_FFPLAYER_PLAY_SUCCESS = 2940,        // PlayerEventTag
  EV_FFPLAYER_PLAY_ERROR = 2941,          // PlayerEventTag
  EV_NVR_HISTORY_LIST = 2944,             // NvrHistoryRanges
  EV_PLAYER_RECONNECTING = EV_PLAYER_2790,  // the stream connects to its server again
  EV_PLAYER_RECONNECTED = EV_PLAYER_2791,   // the stream is logged in to its server
};

// What the command thread's events carry: the window, and the serial
// index of the record the command was made for, so that an event of a
// window stopped (and perhaps started again) since is told apart.
struct PlayerEventTag {
  uint32_t window = 0;
  uint32_t recordSerial = 0;
};
static_assert(sizeof(PlayerEventTag) == 8);

// The extra payload of 2944: the answer's flags, the number of ranges,
// then that many {start, end} pairs of int32 seconds.
struct NvrHistoryHead {
  int32_t flags = 0;
  int32_t count = 0;
};
static_assert(sizeof(NvrHistoryHead) == 8);
