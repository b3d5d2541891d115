#pragma once
// One open stream of one channel of a GB28181 device, as the player module,
// the activity reporter and the GB28181 requests exchange it (1124 bytes,
// texts NUL-terminated and cut to their arrays).
#include <cstddef>
#include <cstdint>

struct GB28181Session {
  int32_t hPlayWnd;       // play window; 1 for a download; 0 asks the heartbeat to let the stream go
  int32_t iSerialIndex;   // request sequence number; the activity reporter's per-second counter
  char achDeviceSn[128];  // device serial text
  char achSn[64];         // GB28181 device id, sent as "sn"
  int32_t dwStoreId;      // store id for the loss-rate query; 0 none (no loss warning)
  int32_t dwDeviceAutoId;
  int32_t dwChannelId;
  int32_t nRate;
  int32_t nVolume;
  int32_t tStart;  // playback start in Unix seconds; 0 live
  char achUrl[512];
  char achKeepAliveUrl[256];
  int32_t dwPlayerData;
  char achGroupName[128];
};
static_assert(sizeof(GB28181Session) == 1124);
static_assert(offsetof(GB28181Session, achDeviceSn) == 8);
static_assert(offsetof(GB28181Session, dwStoreId) == 200);
static_assert(offsetof(GB28181Session, achUrl) == 224);
static_assert(offsetof(GB28181Session, dwPlayerData) == 992);
