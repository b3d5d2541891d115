#pragma once
// The media source interface: one stream location turned into timestamped
// audio and video samples, pulled by a player. Every implementer (this
// library's sources and the device-stream library's remote camera) keeps
// this slot order.
#include <cstdint>

#include "QZMediaSample.h"

// Result codes of the source operations.
constexpr int32_t VMS_OK = 0;
constexpr int32_t VMS_E_FAIL = static_cast<int32_t>(0x80000001u);
constexpr int32_t VMS_E_NOT_SUPPORTED = static_cast<int32_t>(0x80000003u);
constexpr int32_t VMS_E_INVALID_ARG = static_cast<int32_t>(0x80000004u);
constexpr int32_t VMS_E_WRONG_STATE = static_cast<int32_t>(0x80000005u);
constexpr int32_t VMS_E_OPEN_FAILED = static_cast<int32_t>(0x80000006u);

// Source parameter ids.
// get, int32 out: cached media length in ms (no source of this library fills it).
constexpr int32_t VMS_PID_CACHE_LENGTH = 0x100000B;
// set, pointer to int32: longest play length in ms (audio-only source).
constexpr int32_t VMS_PID_DURATION = 0x100000D;
// get, int32 out: source state (audio-only source).
constexpr int32_t VMS_PID_STATE = 0x100000E;
// set, pointer to a VexMSFrom: new location and start position.
constexpr int32_t VMS_PID_MEDIA_SOURCE_FROM = 0x100000F;
// set, pointer to two int32 (end, start): record list query (direct camera).
constexpr int32_t VMS_PID_TIME_RANGE = 0x1000010;
// set, pointer to a VmsArrivalSignal, or null to take it back: the remote
// camera calls it each time new samples of a track are ready, once for each
// track that has some, so a player waits for them instead of looking again
// and again, and a thread waiting for one track is not woken by the other.
// A source that does not serve it answers as for any id it does not serve.
constexpr int32_t VMS_PID_ARRIVAL_SIGNAL = 0x1000011;
// get, int32 out: the timestamp of the newest video sample that reached the
// source's buffer, taken by the player or not (the buffer manager's
// VMM_PID_VIDEO_ARRIVED_TIME): where a live picture's lag starts. The remote
// camera serves it (VMM_E_NO_SAMPLE before a sample, 0x8100FFFF without a
// stream session).
constexpr int32_t VMS_PID_VIDEO_ARRIVED_TIME = 0x1000012;

// Called on the source's worker thread; the source copies the record. Once
// setParam has taken the signal back, it is no longer called.
struct VmsArrivalSignal {
  void (*arrived)(void* context, int32_t track);  // QZ_TRACK_AUDIO or QZ_TRACK_VIDEO
  void* context;
};

// Status kind of OnSourceStatus: the source's work ended with an error.
constexpr int32_t VMS_STATUS_FATAL = 2;

// Implemented by the caller of a source (the native media facade). Every
// operation runs on the source's worker thread; a pointed-to text or list is
// valid only during the call, so a callee that keeps it copies it. A source
// opened with a null callback reports nothing.
class IQZMediaSourceCallback {
 public:
  virtual ~IQZMediaSourceCallback() = default;
  // Not called by any source.
  virtual void OnReserved1(void* user, void* argument) = 0;
  virtual void OnReserved2(void* user, void* argument) = 0;
  // The source's work ended with an error: `kind` VMS_STATUS_FATAL and a text
  // such as "can't open url\n". Sent once, when the source gives up.
  virtual void OnSourceStatus(void* user, int32_t kind, const char* text) = 0;
  // A play-event report; no source of the media source library sends one.
  virtual void OnReportData(void* user, void* report) = 0;
  // The camera's record list in answer to VMS_PID_TIME_RANGE (direct camera
  // source only): `count` pairs of int32 (start, end).
  virtual void OnRecordRanges(void* user, int32_t count, const int32_t* ranges) = 0;
};

// One stream location turned into timestamped audio and video samples. A
// source owns a buffer manager (IQZMediaBufferManager.h) that its worker
// thread fills; the player's threads pull the samples back out.
//
// Threads: the controlling thread (the facade) calls open, run, pause,
// resume, stop, seekTo, setParam, getParam and the destructor; the player's
// video and audio threads call getSample, the track queries and flushTrack;
// the buffer manager locks its own queues, so the two sides meet only there.
//
// Results are VMS_OK or one of the VMS_E_ codes above: VMS_E_INVALID_ARG for
// a null pointer where a value is needed, VMS_E_WRONG_STATE for an operation
// that does not fit the source's state. The sample and query operations pass
// the buffer manager's own result codes (VMM_*) through; a source whose
// manager could not be made answers getSample and getBufferInfo with
// VMS_E_FAIL and the track queries with 0 (the audio-only source with
// VMS_E_INVALID_ARG).
class IQZMediaSource {
 public:
  // Stops the source (joins its worker) and frees all it owns: the buffer
  // manager with every queued sample, the callback holder, the stream.
  virtual ~IQZMediaSource() = default;
  // Prepares the source; connects nothing. VMS_OK.
  virtual int32_t open() = 0;
  // Starts the worker thread that connects and reads. Called once per start;
  // stop then run restarts a source (the direct camera source excepted).
  virtual int32_t run() = 0;
  // Sets or clears the pause flag, which the worker polls every 20 to 50 ms;
  // sources that cannot pause keep the flag without effect. VMS_OK.
  virtual int32_t pause() = 0;
  virtual int32_t resume() = 0;
  // Ends the worker thread and waits for it before returning. VMS_OK.
  virtual int32_t stop() = 0;
  // VMS_OK and nothing else; reserved2 may write an int32 0 through a
  // non-null `argument` (the remote camera does), so pass one or null.
  virtual int32_t reserved1() = 0;
  virtual int32_t reserved2(void* argument) = 0;
  // Moves the read position to *positionMs (milliseconds); a source that
  // cannot seek answers VMS_OK and does nothing, the remote camera
  // VMS_E_NOT_SUPPORTED.
  virtual int32_t seekTo(const int32_t* positionMs) = 0;
  // Copies the next sample of `track` (QZ_TRACK_AUDIO or QZ_TRACK_VIDEO)
  // into the caller's `out`: the buffer manager's getFrame result (VMM_OK, or
  // VMM_NOTHING_READY when nothing is ready yet, as also while the remote
  // camera has no stream session). The source keeps owning the sample: the
  // copy's pointers stay valid until the next getSample on that track, and
  // only the calling thread reads them.
  virtual int32_t getSample(int32_t track, QZMediaSample* out) = 0;
  // Sets a VMS_PID_ parameter from `value` (of the type the id names; the
  // source copies what it keeps) or reads one into *out. An id a media source
  // does not serve: VMS_OK, nothing done, *out left as it was; the remote
  // camera answers every id but VMS_PID_ARRIVAL_SIGNAL (set) and
  // VMS_PID_VIDEO_ARRIVED_TIME (get) VMS_E_NOT_SUPPORTED.
  virtual int32_t setParam(int32_t id, const void* value) = 0;
  virtual int32_t getParam(int32_t id, int32_t* out) = 0;
  // The remaining four forward to the buffer manager and return its result;
  // the remote camera answers 0x8100FFFF while no stream session runs.
  //
  // The estimated network delay of the video in ms into *out (the manager's
  // VMM_PID_BUFFER_INFO query).
  virtual int32_t getBufferInfo(int32_t* out) = 0;
  // The timestamp of the newest ready sample of `track` (getTrackTime) or the
  // number of samples the track holds (getTrackInfo) into *out. A track
  // other than audio and video answers 0 and writes nothing.
  virtual int32_t getTrackTime(int32_t track, int32_t* out) = 0;
  virtual int32_t getTrackInfo(int32_t track, int32_t* out) = 0;
  // Drops the queued samples of `track` (the manager's flushTrack).
  virtual int32_t flushTrack(int32_t track) = 0;
};

// The argument of openMediaSource; it belongs to the caller.
struct MediaSourceOpenParam {
  int32_t type;  // MEDIA_SOURCE_TYPE_*; any other value: the kind follows from url
  const char* url;  // at most 2047 characters; may be null only for the audio type
  IQZMediaSourceCallback* callback;  // may be null
  void* user;  // first argument of every callback
};

constexpr int32_t MEDIA_SOURCE_TYPE_STREAM = 1;
constexpr int32_t MEDIA_SOURCE_TYPE_AUDIO = 2;
constexpr int32_t MEDIA_SOURCE_TYPE_IPC = 4;

// The factory exports of the media source library. openMediaSource creates
// the source for `param` and stores it in *source (left as it was on
// failure); nothing connects until run. closeMediaSource stops and destroys
// a source; null is ignored.
extern "C" {
__attribute__((visibility("default"))) bool openMediaSource(const MediaSourceOpenParam* param,
                                                            IQZMediaSource** source);
__attribute__((visibility("default"))) void closeMediaSource(IQZMediaSource* source);
}
