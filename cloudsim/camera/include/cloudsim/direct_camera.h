#pragma once
// The simulator's direct camera: a loopback TCP listener (127.0.0.N:7940 by
// default) that speaks the camera side of the Q7 protocol with its own
// framing: login answers, live pictures split into chunks at random points,
// G.711 or AAC audio, playback chunks and record lists, paced in real time,
// with injected faults. One client at a time.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cloudsim/camera_media.h"

namespace cloudsim {

enum class CameraFault {
  kNone,
  kGarbageBeforeMark,  // random bytes before the faulty picture's first frame
  kWrongEndMark,       // its first frame ends in 0x12
  kOverLongLength,     // its first frame claims 70000 bytes
  kTooShortLength,     // its first frame claims 0 bytes
  kSilence,            // nothing more is sent from that picture on
  kCloseMidStream,     // the connection closes at that picture
  kEndlessPicture,     // that picture goes on for `endlessPictureBytes` without a start code
};

struct DirectCameraConfig {
  std::string address;  // empty: a free random 127.x.y.z
  uint16_t port = 7940;
  std::string login;    // the login text the camera accepts
  uint8_t refusedResult = 0;  // answer to another login text
  uint8_t videoCodec = 1;     // 1 H.264, 2 H.265, 3 given per frame
  uint8_t audioCodec = 1;     // 1 G.711 8000 Hz, 2 AAC 32000, 3 AAC 8000, other none
  uint8_t streamCount = 1;
  int frameIntervalMs = 40;
  size_t maxChunkBytes = 3000;
  uint32_t seed = 1;
  std::vector<std::pair<uint32_t, uint32_t>> records;
  size_t recordsPerFrame = 8;
  CameraFault fault = CameraFault::kNone;
  size_t faultAtPicture = 5;
  size_t endlessPictureBytes = 1536 * 1024;  // past any unit a client keeps
  bool answerLogin = true;  // false: never answers the login
};

struct CameraRequest {
  uint8_t msgClass;
  std::vector<uint8_t> payload;
};

class DirectCamera {
 public:
  DirectCamera(DirectCameraConfig config, CameraMedia media);
  ~DirectCamera();
  DirectCamera(const DirectCamera&) = delete;
  DirectCamera& operator=(const DirectCamera&) = delete;

  // Binds and starts serving; false when no address could be bound.
  bool Start();
  void Stop();
  const std::string& host() const { return host_; }
  uint16_t port() const { return config_.port; }

  // Every request received so far, in order (the login text included).
  std::vector<CameraRequest> Requests();
  int Connections() const { return connections_.load(); }
  size_t PicturesSent() const { return picturesSent_.load(); }

 private:
  struct Stream;
  void Serve();
  void Session(int client);
  bool HandleRequest(int client, const CameraRequest& request, Stream& stream);
  bool SendMedia(int client, Stream& stream);
  bool SendLivePicture(int client, const CameraPicture& picture, bool faulty);
  void AppendEndlessTail(uint8_t media, std::vector<uint8_t>& wire) const;
  bool SendPlaybackPicture(int client, const CameraPicture& picture);
  bool SendRecordList(int client);
  bool SendAll(int client, const std::vector<uint8_t>& bytes);

  DirectCameraConfig config_;
  CameraMedia media_;
  std::string host_;
  int listener_ = -1;
  std::atomic<bool> running_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<CameraRequest> requests_;
  std::atomic<int> connections_{0};
  std::atomic<size_t> picturesSent_{0};
  uint32_t random_;
};

}  // namespace cloudsim
