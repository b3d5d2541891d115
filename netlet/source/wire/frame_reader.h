#pragma once
// The framing of one connection's byte stream: JSON text frames ended by
// CR LF CR LF, and RTP packets behind a '$' marker with a 16-bit length.
// ScanFrame looks at the front of the receive buffer and says what it
// holds; the caller removes `consumed` bytes. Nothing that a peer sends can
// stall the stream: an unparsable text frame is skipped whole, garbage up to
// the next frame start, and a frame that can never fit the buffer ends the
// connection.
#include <cstddef>
#include <cstdint>
#include <string>

namespace netlet {

constexpr char kFrameEnd[] = "\r\n\r\n";

struct TextMessage {
  std::string cmd;
  int error = 0;
  bool hasReason = false;
  std::string reason;
};

struct FrameStep {
  enum Kind {
    kNeedMore,    // wait for more bytes
    kText,        // a text frame of textLength bytes, `message` read from it
    kBinary,      // an RTP packet of packetLength bytes at offset 4
    kBadText,     // a delimited text frame that is not a JSON object with "cmd": skipped
    kGarbage,     // bytes that start no frame: skipped up to the next frame start
    kImpossible,  // a frame longer than the buffer can ever hold: end the connection
  };
  Kind kind = kNeedMore;
  size_t consumed = 0;
  size_t textLength = 0;
  size_t packetLength = 0;
  TextMessage message;
};

// `capacity` is the receive buffer's size; `rtpOn` whether binary frames are
// taken (otherwise a '$' starts garbage).
FrameStep ScanFrame(const uint8_t* data, size_t held, size_t capacity, bool rtpOn);

// Reads cmd, error (0 when absent) and reason of a JSON object text; false
// when the text is not an object with a string "cmd".
bool ReadTextMessage(const char* text, size_t length, TextMessage* message);

}  // namespace netlet
