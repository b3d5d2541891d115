#pragma once
// The per-source frame queue, as sources own it and players draw from it.
//
//   reserved()            0
//   reset()               drops everything queued on both tracks; 0
//   flushTrack(track)     drops the queued samples of one track (2 video, any
//                         other value audio); 0
//   addFrame(track, s)    0 queued. On tracks 1 and 2 the sample belongs to
//                         the manager from the call on, whatever the result.
//                         VMM_E_INVALID_ARG null sample, VMM_E_NOT_SUPPORTED
//                         track 3, VMM_E_UNKNOWN_ID any other track (those
//                         three leave the sample with the caller).
//   getFrame(track, out)  0 a sample was copied into `out`, 1 nothing to hand
//                         out yet, VMM_E_NOT_SUPPORTED track 3,
//                         VMM_E_INVALID_ARG any other track or a null out.
//                         The copy's pointers stay valid until the next
//                         successful getFrame on that track or a reset.
//   setParam(id, value)   0, VMM_E_INVALID_ARG null value, VMM_E_UNKNOWN_ID
//   query(id, out)        0, VMM_E_INVALID_ARG null out, VMM_E_UNKNOWN_ID,
//                         or VMM_E_NO_SAMPLE / VMM_E_FAIL when the asked
//                         value does not exist (see the ids below).
#include <cstdint>

#include "QZMediaSample.h"

constexpr int32_t VMM_OK = 0;
constexpr int32_t VMM_NOTHING_READY = 1;
constexpr int32_t VMM_E_FAIL = static_cast<int32_t>(0x80000001u);
constexpr int32_t VMM_E_NOT_SUPPORTED = static_cast<int32_t>(0x80000003u);
constexpr int32_t VMM_E_INVALID_ARG = static_cast<int32_t>(0x80000004u);
constexpr int32_t VMM_E_UNKNOWN_ID = static_cast<int32_t>(0x80000006u);
constexpr int32_t VMM_E_NO_SAMPLE = static_cast<int32_t>(0x85001001u);

// Parameter and query ids. The ready samples of a track are those its last
// getFrame moved out of the reorder stage.
// setParam: pre-buffer threshold in ms (default 0).
constexpr int32_t VMM_PID_MAX_CACHE_DURATION = 0x5001001;
// timestamp of the newest ready sample; VMM_E_NO_SAMPLE when none is ready.
constexpr int32_t VMM_PID_VIDEO_LAST_TIME = 0x5001002;
constexpr int32_t VMM_PID_AUDIO_LAST_TIME = 0x5001003;
// newest minus oldest timestamp of the ready samples; 0 when none.
constexpr int32_t VMM_PID_VIDEO_CACHE_DURATION = 0x5001004;
constexpr int32_t VMM_PID_AUDIO_CACHE_DURATION = 0x5001005;
// estimated network delay of the video in ms; VMM_E_FAIL while unknown.
constexpr int32_t VMM_PID_BUFFER_INFO = 0x5001006;
// samples held on the track, queued and ready.
constexpr int32_t VMM_PID_VIDEO_TRACK_INFO = 0x5001007;
constexpr int32_t VMM_PID_AUDIO_TRACK_INFO = 0x5001008;
// Video stall statistics, in whole seconds. Each of these first closes a
// stall that is still under way.
constexpr int32_t VMM_PID_TOTAL = 0x5001009;        // sum of recorded stalls
constexpr int32_t VMM_PID_COUNT = 0x5001010;        // number of recorded stalls
constexpr int32_t VMM_PID_BLOCK_INFO = 0x5001011;   // shortest recorded stall
constexpr int32_t VMM_PID_BLOCK_ENTRY = 0x5001012;  // oldest unread stall, removed; VMM_E_FAIL when none

class IQZMediaBufferManager {
 public:
  virtual ~IQZMediaBufferManager() = default;
  virtual int32_t reserved() = 0;
  virtual int32_t reset() = 0;
  virtual int32_t flushTrack(int32_t track) = 0;
  virtual int32_t addFrame(int32_t track, QZMediaSample* sample) = 0;
  virtual int32_t getFrame(int32_t track, QZMediaSample* out) = 0;
  virtual int32_t setParam(int32_t id, const int32_t* value) = 0;
  virtual int32_t query(int32_t id, int32_t* out) = 0;
};
