#pragma once
// A small RTMP play client over the system's RTMP library, with the steps a
// media source drives one by one:
//   create -> stop flag, time-outs -> PrepareHandshake (parse, resolve,
//   start a non-blocking connection) -> CheckConnect until 0 ->
//   DoSimpleHandshake -> ConnectApp -> PlayStream -> ReadPacket ...
// Every step returns 0 or an error code of the list below.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vexrtmp {

constexpr int kRtmpOk = 0;
constexpr int kRtmpErrorUrl = 1001;        // not an rtmp:// location
constexpr int kRtmpErrorResolve = 1002;    // the host has no IPv4 address
constexpr int kRtmpErrorSocket = 1003;     // socket or connect failed
constexpr int kRtmpConnectPending = 1010;  // the connection is still being made
constexpr int kRtmpErrorHandshake = 1011;
constexpr int kRtmpErrorConnectApp = 1012;
constexpr int kRtmpErrorPlay = 1013;
constexpr int kRtmpErrorRead = 1020;       // read failed or timed out
constexpr int kRtmpErrorStopped = 1021;    // the stop flag is clear
// The server broke a bound of what it may make the client hold (message
// size, unfinished messages; src/message_bounds.h): the connection is shut.
constexpr int kRtmpErrorBounds = 1022;
constexpr int kRtmpErrorState = 1030;      // a step out of order

constexpr uint8_t kRtmpMessageAudio = 8;
constexpr uint8_t kRtmpMessageVideo = 9;
constexpr uint8_t kRtmpMessageData = 18;

struct RtmpMessage {
  uint8_t type = 0;
  uint32_t timestamp = 0;  // milliseconds
  std::vector<uint8_t> payload;
};

class RtmpClient {
 public:
  explicit RtmpClient(const std::string& location);
  // Closes the connection.
  ~RtmpClient();
  RtmpClient(const RtmpClient&) = delete;
  RtmpClient& operator=(const RtmpClient&) = delete;

  // While `keepRunning` reads false every read fails at once.
  void SetStopFlag(const std::atomic<bool>* keepRunning);
  void SetTimeouts(int receiveMs, int sendMs);

  int PrepareHandshake();
  int CheckConnect();
  int DoSimpleHandshake();
  int ConnectApp();
  int PlayStream();
  // The next audio, video or data message; protocol messages are handled
  // on the way.
  int ReadPacket(RtmpMessage& message);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vexrtmp
