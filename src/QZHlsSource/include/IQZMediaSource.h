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

// Status kind of OnSourceStatus: the source's work ended with an error.
constexpr int32_t VMS_STATUS_FATAL = 2;

class IQZMediaSourceCallback {
 public:
  virtual ~IQZMediaSourceCallback() = default;
  virtual void OnReserved1(void* user, void* argument) = 0;
  virtual void OnReserved2(void* user, void* argument) = 0;
  // Runs on the source's worker thread; `text` is valid during the call.
  virtual void OnSourceStatus(void* user, int32_t kind, const char* text) = 0;
  virtual void OnReportData(void* user, void* report) = 0;
  // `ranges` holds `count` pairs of int32 (start, end), valid during the call.
  virtual void OnRecordRanges(void* user, int32_t count, const int32_t* ranges) = 0;
};

class IQZMediaSource {
 public:
  virtual ~IQZMediaSource() = default;
  virtual int32_t open() = 0;
  virtual int32_t run() = 0;
  virtual int32_t pause() = 0;
  virtual int32_t resume() = 0;
  virtual int32_t stop() = 0;
  virtual int32_t reserved1() = 0;
  virtual int32_t reserved2(void* argument) = 0;
  virtual int32_t seekTo(const int32_t* positionMs) = 0;
  // Track 1 audio, 2 video; the copy's pointers stay valid until the next
  // getSample on that track.
  virtual int32_t getSample(int32_t track, QZMediaSample* out) = 0;
  virtual int32_t setParam(int32_t id, const void* value) = 0;
  virtual int32_t getParam(int32_t id, int32_t* out) = 0;
  virtual int32_t getBufferInfo(int32_t* out) = 0;
  virtual int32_t getTrackTime(int32_t track, int32_t* out) = 0;
  virtual int32_t getTrackInfo(int32_t track, int32_t* out) = 0;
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
