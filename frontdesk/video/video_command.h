#pragma once
// One entry of the video play controller's command queue.
#include <cstdint>

enum VideoCommandType : int32_t {
  kVideoCmdNone = 0,
  kVideoCmdMyListPoll = 1,     // close the channels of a my-list group
  kVideoCmdStopAll = 2,        // stop every live window or the running tour
  kVideoCmdOpenList = 3,       // the live page opens the open list
  kVideoCmdStopList = 4,       // stop the devices of the stop list
  kVideoCmdStopReplay = 5,     // stop every playback window
  kVideoCmdStopAlarms = 6,     // stop every alarm window
  kVideoCmdCpuCheck = 7,       // processor-load check
  kVideoCmdRecordQuery = 8,    // a record-list query
  kVideoCmdBatchRate = 9,      // the configured stream rate on every live cell
  kVideoCmdStopTours = 10,     // stop the running tours
  kVideoCmdParkIdle = 11,      // park the idle live windows
  kVideoCmdRestoreTours = 12,  // restore the saved window tours
  kVideoCmdLast = 12,
};

// `argument`: command 1 a NUL-terminated UTF-16 my-list group name, command
// 8 a 384-byte record query; the queue takes its own copy of either when
// the command is queued, so the caller keeps (and frees) what it passed.
// `extra` is carried and never read.
struct VideoCommand {
  int32_t type = kVideoCmdNone;
  const void* argument = nullptr;
  int32_t extra = 0;
};

// The record query of command 8, as bytes: the device part (serial text at
// byte 4, device auto id at 196, channel at 200, GB28181 flag at 204), the
// start time at 336 and the end time at 344 (signed 64-bit seconds).
struct alignas(8) RecordQueryBytes {
  unsigned char bytes[384];
};
static_assert(sizeof(RecordQueryBytes) == 384);
