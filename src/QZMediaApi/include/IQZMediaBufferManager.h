#pragma once
// The per-source frame queue, as sources own it and players draw from it.
// Track 1 is audio, 2 video; the samples are QZMediaSample records.
//
// Threads: one producer thread (a source's worker, a stream session's
// receiver) adds; the player's video thread takes from track 2 and its audio
// thread from track 1; any thread may query. Each track has its own lock, so
// every operation may be called from any thread.
//
// Ownership: a sample added on track 1 or 2 belongs to the manager from the
// call on, whatever the result; getFrame hands out a by-value copy whose
// pointers the manager keeps alive (see getFrame). A manager is deleted
// through the virtual destructor, which releases every sample it holds.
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
// setParam: non-zero drops what both tracks queue and releases every sample
// added from then on (addFrame answers VMM_E_FAIL), until it is set to 0
// again: a source that moved to another time keeps the old time's samples,
// and those still on their way, out of the queue.
constexpr int32_t VMM_PID_REFUSE_ARRIVALS = 0x5001013;
// timestamp of the newest video sample added (queued, ready or handed out
// since: when the picture reached the buffer, not when its taker took it);
// VMM_E_NO_SAMPLE before the first and after a flush.
constexpr int32_t VMM_PID_VIDEO_ARRIVED_TIME = 0x5001014;

class IQZMediaBufferManager {
 public:
  virtual ~IQZMediaBufferManager() = default;
  // VMM_OK and nothing else (the player's replay buffer empties its
  // recording lists here).
  virtual int32_t reserved() = 0;
  // Drops everything queued on both tracks, and the samples held for their
  // takers, whose copies' pointers end with it. VMM_OK.
  virtual int32_t reset() = 0;
  // Drops the queued samples of one track (2 video, any other value audio);
  // the sample held for the taker stays readable. VMM_OK.
  virtual int32_t flushTrack(int32_t track) = 0;
  // Queues `sample` on `track`, called by the producer for every header,
  // frame and end sample. VMM_OK queued; VMM_E_FAIL when the track is full
  // (the sample is released on arrival). On tracks 1 and 2 the sample, its
  // payload and its track info belong to the manager from the call on,
  // whatever the result. VMM_E_INVALID_ARG for a null sample,
  // VMM_E_NOT_SUPPORTED for track 3 and VMM_E_UNKNOWN_ID for any other track
  // leave the sample with the caller.
  virtual int32_t addFrame(int32_t track, QZMediaSample* sample) = 0;
  // Copies the next sample of `track` by value into the caller's `out`.
  // VMM_OK copied; VMM_NOTHING_READY nothing to hand out yet (the track is
  // still pre-buffering, or empty); VMM_E_NOT_SUPPORTED track 3;
  // VMM_E_INVALID_ARG any other track or a null out. The manager keeps the
  // sample itself alive until the next successful getFrame on that track, a
  // reset or its destruction: the copy's pointers are valid exactly that long
  // and are read only by the taking thread. A taker that keeps the data
  // longer copies it.
  virtual int32_t getFrame(int32_t track, QZMediaSample* out) = 0;
  // Sets the parameter `id` (VMM_PID_MAX_CACHE_DURATION or
  // VMM_PID_REFUSE_ARRIVALS) to *value. VMM_OK; VMM_E_INVALID_ARG null
  // value; VMM_E_UNKNOWN_ID any other id.
  virtual int32_t setParam(int32_t id, const int32_t* value) = 0;
  // Writes the value asked by `id` (a query id above) into *out. VMM_OK
  // written; VMM_E_INVALID_ARG null out; VMM_E_UNKNOWN_ID an id not served;
  // VMM_E_NO_SAMPLE or VMM_E_FAIL when the value does not exist, as each id
  // says, and then *out is left as it was.
  virtual int32_t query(int32_t id, int32_t* out) = 0;
};
