#pragma once
// A raw loopback peer on port 7940 of a random 127.x.y.z address that plays
// the camera's side byte for byte, and frame builders written apart from
// the session's own, so a misreading is not shared by both sides.
#include <cstdint>
#include <string>
#include <vector>

namespace camtest {

using Bytes = std::vector<uint8_t>;

// "Q7" | length | class | kind | payload | 0x00 | end mark.
Bytes Frame(uint8_t msgClass, uint8_t kind, const Bytes& payload, uint8_t endMark = 0x13);
Bytes LoginAnswer(uint8_t result, uint8_t videoCodec, uint8_t audioCodec, uint8_t streams);
Bytes LiveVideo(uint8_t media, const Bytes& chunk);
Bytes LiveAudio(const Bytes& audio);
// One record-list frame: entries are (start, end) pairs.
Bytes RecordList(uint32_t total, uint32_t first, const std::vector<std::pair<uint32_t, uint32_t>>& entries);
// One playback chunk (video: media 2, audio: media 3).
Bytes PlaybackVideo(uint16_t codec, bool key, uint32_t total, const Bytes& chunk);
Bytes PlaybackAudio(uint16_t codec, uint16_t rate, uint8_t bits, uint8_t channels, uint32_t total, const Bytes& chunk);

struct ReceivedFrame {
  uint8_t msgClass = 0;
  uint8_t kind = 0;
  Bytes payload;
};

class CameraPeer {
 public:
  CameraPeer();
  ~CameraPeer();
  CameraPeer(const CameraPeer&) = delete;
  CameraPeer& operator=(const CameraPeer&) = delete;

  const std::string& host() const { return host_; }
  bool Accept(int timeoutMs = 3000);
  bool Send(const Bytes& bytes);
  // The next whole frame from the client; false on time-out or close.
  bool ReadFrame(ReceivedFrame& frame, int timeoutMs = 3000);
  void CloseClient();

 private:
  bool ReadExact(uint8_t* out, size_t count, int timeoutMs);

  std::string host_;
  int listener_ = -1;
  int client_ = -1;
};

}  // namespace camtest
