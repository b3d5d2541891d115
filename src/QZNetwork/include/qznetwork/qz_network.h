#pragma once
// The device-stream network library as its host, the native media SDK
// facade, sees it: the records the host fills, the callbacks it implements,
// the network instance and remote-camera interfaces, and the factory pair.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "IQZMediaSource.h"

#define QZNETWORK_API __attribute__((visibility("default")))

// The host's key of a device channel.
struct DeviceChannel {
  char serial[64];  // the device identifier's base64 text
  uint8_t channel;
  uint16_t linkWord;  // the host's upload-rate word
};

class IQZNetworkCallback {
 public:
  virtual ~IQZNetworkCallback() = default;
};

// Stream events of every camera, and the play-state notices of the entry
// session and of the network instance's watchdog. Every call comes on a
// thread of this library; the arguments are valid during the call only.
class IQZRemoteCameraCallback {
 public:
  // A recorder's record list: (start, end) pairs in seconds.
  using RecordList = std::vector<std::pair<int32_t, int32_t>>;

  virtual ~IQZRemoteCameraCallback() = default;
  virtual void OnPlaystateChange(DeviceChannel* channel, int32_t code, const char* message) = 0;
  // Device data from a status answer or a device's status report.
  virtual void OnUserDataNotify(DeviceChannel* channel, const void* data, int32_t length) = 0;
  // Never called by this library.
  virtual void OnReserved1(DeviceChannel* /*channel*/) {}
  virtual void OnReserved2(DeviceChannel* /*channel*/) {}
  virtual void OnOtherUserData(DeviceChannel* channel, const char* sender, const char* text) = 0;
  // flags: 1 an answer to the first query kind, 2 to the second, 16 the
  // list holds the answer's entries, 32 no answer is pending any more.
  virtual void OnNvrHistoryList(DeviceChannel* channel, int32_t flags, const RecordList* list) = 0;
  // A play-event report line; this library never sends one.
  virtual void OnReportData(int32_t /*kind*/, const std::string* /*text*/) {}
};

struct NetworkInitParam {
  const char* localPath;         // folder for the library's local files
  const char* entryListBaseUrl;  // may be null or empty: the built-in one
  IQZNetworkCallback* networkCallback;
  IQZRemoteCameraCallback* cameraCallback;
  IQZMediaSourceCallback* sourceCallback;
};

struct RemoteCameraParam {
  const DeviceChannel* channel;
  const char* userName;  // null: "owner"
  const char* token;     // the channel's login token, base64 text
};

// Device actions of sendAction that the camera keeps in mind besides
// sending them: while device audio is on, a session that logs in again asks
// for it again.
constexpr int32_t QZ_ACTION_DEVICE_AUDIO_ON = 8;
constexpr int32_t QZ_ACTION_DEVICE_AUDIO_OFF = 9;

class IQZRemoteCamera {
 public:
  virtual ~IQZRemoteCamera() = default;
  // Writes the camera's IQZMediaSource view (an IQZMediaSource*); the
  // player draws the current session's samples through it.
  virtual bool getMediaSource(void** out) = 0;
  virtual bool playLive() = 0;
  virtual bool playFromSpecifiedPosition(int32_t dataSource, int32_t drag, uint32_t time) = 0;
  virtual void stopPlay() = 0;
  virtual bool sendAction(int32_t code, int32_t value) = 0;
  virtual bool speak(const void* data, uint32_t length) = 0;
  virtual bool transferUserData(const void* data, uint32_t length) = 0;
  virtual bool queryNvrHistory(uint32_t start, uint32_t end) = 0;
  virtual uint64_t getStreamStatistic() = 0;
};

class IQZNetwork {
 public:
  virtual ~IQZNetwork() = default;
  virtual bool isReady() = 0;
  virtual void reserved1() = 0;
  virtual void reserved2() = 0;
  virtual bool createRemoteCamera(const RemoteCameraParam* param, IQZRemoteCamera** out) = 0;
  virtual void destroyRemoteCamera(IQZRemoteCamera* camera) = 0;
};

extern "C" {
QZNETWORK_API bool createQZNetworkInstance(const NetworkInitParam* param, IQZNetwork** out);
QZNETWORK_API void destroyQZNetworkInstance(IQZNetwork* instance);
}
