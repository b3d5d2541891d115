#pragma once
// The native media SDK facade (libQZNativeSDK.so): the one door through
// which the business layer reaches the media stack. A channel is addressed
// by its DeviceChannel key; the facade keeps one native element (remote
// camera or media source, and a player) per key and reports everything the
// media stack says through IQZNativeSDKCallback.
//
// No exception crosses this interface; failures are false, 0 or null
// results with a debugger-output line.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vexor/win32/win_types.h"

class IQZMediaPlayer;
struct VmpScreenshot;
struct VexMSFrom;

#define QZNATIVESDK_API __attribute__((visibility("default")))

// The key of a channel in the media stack. Written by the caller, copied by
// the facade. upload_rate 2 is a GB28181 link (played from a URL), 10 an
// audio link, 20 a direct-camera link; any other value names a channel of
// the device-stream protocol and is the stream rate handed to the network
// library.
struct DeviceChannel {
  std::string serial;
  uint8_t channel = 0;
  uint16_t upload_rate = 0;
};

constexpr uint16_t QZ_LINK_GB28181 = 2;
constexpr uint16_t QZ_LINK_AUDIO = 10;
constexpr uint16_t QZ_LINK_DIRECT_CAMERA = 20;

// Serial text byte-wise (a proper prefix first), then channel, then
// upload_rate.
inline bool operator<(const DeviceChannel& a, const DeviceChannel& b) {
  if (a.serial != b.serial) return a.serial < b.serial;
  if (a.channel != b.channel) return a.channel < b.channel;
  return a.upload_rate < b.upload_rate;
}
inline bool operator==(const DeviceChannel& a, const DeviceChannel& b) {
  return a.serial == b.serial && a.channel == b.channel && a.upload_rate == b.upload_rate;
}

inline bool IsLinkChannel(const DeviceChannel& dc) {
  return dc.upload_rate == QZ_LINK_GB28181 || dc.upload_rate == QZ_LINK_AUDIO ||
         dc.upload_rate == QZ_LINK_DIRECT_CAMERA;
}

struct PlayOption {
  const char* adapter = nullptr;  // display adapter name for the player, or null
  int32_t decodeOption = 0;       // non-zero: handed to the player (above 0: hardware decoding)
  int32_t renderFlag = 0;         // non-zero: the GDI renderer; zero: the Direct3D renderer
};

struct SeekRequest {
  const DeviceChannel* dc = nullptr;
  int32_t seek_time = 0;    // seconds, the caller's time base
  int32_t duration = 0;     // seconds of play
  int32_t is_drag = 0;      // non-zero: the user dragged the timeline (starts the playback refill)
  int32_t data_source = 0;  // where the recording is read from
};

struct LinkSeek {
  const DeviceChannel* dc = nullptr;
  uint32_t start_ms = 0;
  uint32_t duration_ms = 0;
};

struct LinkSpeed {
  const DeviceChannel* dc = nullptr;
  int32_t player_speed = 0;  // exponent n: the player paces by 2^n
  float clock_speed = 1.0f;  // reference-clock speed factor
};

// Three texts stored beside the report queue; the facade sends no report,
// so they are kept and never read.
struct QZReportInfo {
  std::string first;
  std::string second;
  std::string third;
};

// A record list: (start, end) pairs in the order received.
using QZRecordList = std::vector<std::pair<int32_t, int32_t>>;

// Implemented by the caller. Calls come on the media stack's threads and,
// for the play state 1 a camera raises when it starts a stream,
// synchronously from inside playLive, seekTo, speak, transferUserData or
// queryNvrHistory. Pointers are valid only during the call; the callee
// copies what it keeps, must not block for long and must not call stopPlay
// or stopLink of the reporting channel from inside the call.
class IQZNativeSDKCallback {
 public:
  virtual ~IQZNativeSDKCallback() = default;
  // A camera's play state (the network library's codes), a media source
  // error (400 with the source's text) or the first TS data of a playback
  // (126). The entry session's own notices carry a key with an empty serial.
  virtual int OnNet_PlaystateChange(const DeviceChannel* dc, int32_t state, const char* text) = 0;
  virtual int OnNet_UserDataNotify(const DeviceChannel* dc, const void* data, int32_t length) = 0;
  // A device record list (flags: the network library's answer flags) or a
  // link source's record ranges (flags 0).
  virtual int OnNet_NvrHistoryList(const DeviceChannel* dc, int32_t flags, const QZRecordList* ranges) = 0;
  // Never raised.
  virtual int OnNet_SpareNotify(int32_t first, int32_t second) = 0;
  // A player status (the player's VMP_STATUS_ codes).
  virtual int OnPlayer_PlaystateChange(const DeviceChannel* dc, int32_t code, const char* text) = 0;
};

// The facade, in binding slot order. dc is the channel's key; an operation
// that needs an object the channel does not have returns false (0, null).
class IQZNativeSDK {
 public:
  virtual ~IQZNativeSDK() = default;
  virtual const char* getVersion() = 0;
  virtual void setReportInfo(const QZReportInfo* info) = 0;
  virtual void setCallback(IQZNativeSDKCallback* callback) = 0;
  virtual bool getScreenShot(const DeviceChannel* dc, VmpScreenshot* request) = 0;
  virtual bool startRecord(const DeviceChannel* dc, const char* targetPath) = 0;
  virtual bool stopRecord(const DeviceChannel* dc) = 0;
  virtual bool setAudioVolume(const DeviceChannel* dc, int32_t volume) = 0;
  virtual bool startPlay(const DeviceChannel* dc, const char* token, HWND window, const PlayOption* option) = 0;
  // Joins the player's threads before it returns: the window may go then.
  virtual bool stopPlay(const DeviceChannel* dc) = 0;
  virtual bool playLive(const DeviceChannel* dc) = 0;
  virtual bool seekTo(SeekRequest request) = 0;
  virtual bool enableAudio(const DeviceChannel* dc) = 0;
  virtual bool disableAudio(const DeviceChannel* dc) = 0;
  virtual void setUserName(const char* name) = 0;
  virtual void setLocalPath(const char* localPath, const char* reportDomain) = 0;
  virtual void setWaterMarkPath(const char* path) = 0;
  virtual bool sendAction(const DeviceChannel* dc, int32_t action, int32_t value) = 0;
  virtual bool speak(const DeviceChannel* dc, const void* data, int32_t length) = 0;
  virtual bool transferUserData(const DeviceChannel* dc, const void* data, int32_t length) = 0;
  virtual bool queryNvrHistory(const DeviceChannel* dc, uint32_t start, uint32_t end) = 0;
  virtual bool isNetworkReady() = 0;
  virtual void networkReserved1() = 0;
  virtual void networkReserved2() = 0;
  virtual IQZMediaPlayer* getMediaPlayer(const DeviceChannel* dc) = 0;
  virtual void detachWindow(const DeviceChannel* dc) = 0;
  virtual void pausePlay(const DeviceChannel* dc) = 0;
  virtual void resumePlay(const DeviceChannel* dc) = 0;
  virtual void refreshRender(const DeviceChannel* dc) = 0;
  virtual void enableMinPlay(const DeviceChannel* dc, int32_t value) = 0;
  virtual bool startMinPlay(const DeviceChannel* dc) = 0;
  virtual bool stopMinPlay(const DeviceChannel* dc) = 0;
  virtual bool seekMinPlay(const DeviceChannel* dc, int32_t position) = 0;
  virtual int32_t getMinPlayDuration(const DeviceChannel* dc) = 0;
  virtual bool setMinPlaySpeed(const DeviceChannel* dc, float speed) = 0;
  virtual void pauseMinPlay(const DeviceChannel* dc) = 0;
  virtual void resumeMinPlay(const DeviceChannel* dc) = 0;
  virtual bool rotateScreen(const DeviceChannel* dc, uint32_t mode) = 0;
  virtual bool setWindowRatio(const DeviceChannel* dc, int32_t mode) = 0;
  virtual bool openLink(const DeviceChannel* dc, const std::string* url, HWND window, const PlayOption* option) = 0;
  virtual bool playLink(const DeviceChannel* dc) = 0;
  virtual bool seekLink(LinkSeek seek) = 0;
  virtual bool stopLink(const DeviceChannel* dc) = 0;
  virtual bool appendLink(const DeviceChannel* dc, const VexMSFrom* from) = 0;
  virtual bool replaceLink(const DeviceChannel* dc, const VexMSFrom* from) = 0;
  virtual bool controlLink(LinkSpeed speed) = 0;
  virtual int32_t getPlayingTime(const DeviceChannel* dc) = 0;
  // The bytes the channel's stream session has received so far (0 without
  // a remote camera); asks nothing of the device or the service.
  virtual int64_t getStreamStatistic(const DeviceChannel* dc) = 0;
  virtual bool setWindowScale(const DeviceChannel* dc, int32_t x, int32_t y, float scale) = 0;
  virtual void enableRefClock(const DeviceChannel* dc) = 0;
  virtual void disableRefClock(const DeviceChannel* dc) = 0;
  virtual void resetRefClock(const DeviceChannel* dc) = 0;
  virtual bool setPlayerSpeed(const DeviceChannel* dc, int32_t exponent) = 0;
  virtual bool attachSource(const DeviceChannel* dc, const DeviceChannel* other) = 0;
  virtual bool deattachSource(const DeviceChannel* dc, const DeviceChannel* other) = 0;
  virtual bool signPlayerTime(const DeviceChannel* dc, int32_t seconds) = 0;
};

extern "C" {
// The process-wide instance, made on the first call. False (out untouched)
// when it cannot be made, as when a media library does not load.
QZNATIVESDK_API bool CreateQZNativeSDKInstance(IQZNativeSDK** out);
// Deletes *inout (when set), clears it and the process-wide slot.
QZNATIVESDK_API void DestroyQZNativeSDKInstance(IQZNativeSDK** inout);
}
