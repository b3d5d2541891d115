/*
 * Builds frames byte for byte and plays the listening end of one TCP connection. The payload
 * builders lay out their fields and hand the result to Frame, which adds the 8-byte head and
 * 2-byte tail. The constructor binds and listens, and Accept must then succeed before Send or
 * ReadFrame, because both work on client_. ReadFrame takes the head first, derives the remaining
 * size from it and checks mark, length and tail before it fills the caller's frame.
 */
#include "camera_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace camtest {
namespace {

void PutLe32(Bytes& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutLe16(Bytes& out, size_t at, uint16_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

// The ten extra bytes are the 8-byte head and the 2-byte tail. The length field counts the whole
// frame, so a 4-byte payload gives 14. The byte before the end mark keeps its zero from the fill.
Bytes Frame(uint8_t msgClass, uint8_t kind, const Bytes& payload, uint8_t endMark) {
  Bytes frame(payload.size() + 10, 0);
  frame[0] = 0x51;
  frame[1] = 0x37;
  PutLe32(frame, 2, static_cast<uint32_t>(frame.size()));
  frame[6] = msgClass;
  frame[7] = kind;
  std::copy(payload.begin(), payload.end(), frame.begin() + 8);
  frame[frame.size() - 1] = endMark;
  return frame;
}

Bytes LoginAnswer(uint8_t result, uint8_t videoCodec, uint8_t audioCodec, uint8_t streams) {
  return Frame(1, 4, {result, videoCodec, audioCodec, streams});
}

Bytes LiveVideo(uint8_t media, const Bytes& chunk) {
  Bytes payload{media};
  payload.insert(payload.end(), chunk.begin(), chunk.end());
  return Frame(2, 4, payload);
}

Bytes LiveAudio(const Bytes& audio) {
  // The media byte and four zeros come first, so the audio starts at payload offset 5.
  Bytes payload{2, 0, 0, 0, 0};
  payload.insert(payload.end(), audio.begin(), audio.end());
  return Frame(2, 4, payload);
}

Bytes RecordList(uint32_t total, uint32_t first, const std::vector<std::pair<uint32_t, uint32_t>>& entries) {
  // A 40-byte head is followed by 16 bytes per entry, so two entries make 72 bytes. Within an
  // entry the start sits at offset 0 and the end at offset 8; the rest stays zero.
  Bytes payload(40 + 16 * entries.size(), 0);
  PutLe32(payload, 8, total);
  PutLe32(payload, 12, first);
  PutLe32(payload, 16, static_cast<uint32_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    PutLe32(payload, 40 + 16 * i, entries[i].first);
    PutLe32(payload, 40 + 16 * i + 8, entries[i].second);
  }
  return Frame(0x35, 4, payload);
}

// Lays out the 88-byte head that video and audio chunks share. The total at 28 is the length of
// the whole unit and the value at 72 that of this chunk, so they differ when a unit is split over
// frames.
static Bytes PlaybackPayload(uint32_t media, uint32_t total, const Bytes& chunk) {
  Bytes payload(88 + chunk.size(), 0);
  PutLe32(payload, 16, media);
  PutLe32(payload, 28, total);
  PutLe32(payload, 72, static_cast<uint32_t>(chunk.size()));
  std::copy(chunk.begin(), chunk.end(), payload.begin() + 88);
  return payload;
}

Bytes PlaybackVideo(uint16_t codec, bool key, uint32_t total, const Bytes& chunk) {
  Bytes payload = PlaybackPayload(2, total, chunk);
  PutLe16(payload, 56, codec);
  PutLe16(payload, 58, key ? 1 : 0);
  return Frame(0x29, 4, payload);
}

Bytes PlaybackAudio(uint16_t codec, uint16_t rate, uint8_t bits, uint8_t channels, uint32_t total, const Bytes& chunk) {
  Bytes payload = PlaybackPayload(3, total, chunk);
  PutLe16(payload, 48, rate);
  payload[50] = bits;
  payload[51] = channels;
  PutLe16(payload, 52, codec);
  return Frame(0x29, 4, payload);
}

CameraPeer::CameraPeer() {
  std::random_device seed;
  std::mt19937 random(seed());
  // The port is fixed, so a busy address is answered by drawing another one, up to 50 times. If
  // all attempts fail, listener_ stays -1 and host_ stays empty.
  for (int attempt = 0; attempt < 50 && listener_ < 0; ++attempt) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(7940);
    // 127.1.0.1 .. 127.254.255.254, all loopback.
    uint32_t host = (127u << 24) | (1 + random() % 254) << 16 | (random() % 256) << 8 | (1 + random() % 254);
    address.sin_addr.s_addr = htonl(host);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 4) == 0) {
      listener_ = fd;
      char text[INET_ADDRSTRLEN];
      host_ = inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    } else {
      ::close(fd);
    }
  }
}

CameraPeer::~CameraPeer() {
  CloseClient();
  if (listener_ >= 0) ::close(listener_);
}

// A time-out and a poll error both return false. client_ is overwritten here, so an earlier
// connection has to go through CloseClient first.
bool CameraPeer::Accept(int timeoutMs) {
  pollfd entry{listener_, POLLIN, 0};
  if (::poll(&entry, 1, timeoutMs) <= 0) return false;
  client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  return client_ >= 0;
}

bool CameraPeer::Send(const Bytes& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // connection into an error return instead of a SIGPIPE that would end the test process.
    ssize_t n = ::send(client_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

bool CameraPeer::ReadExact(uint8_t* out, size_t count, int timeoutMs) {
  size_t got = 0;
  while (got < count) {
    pollfd entry{client_, POLLIN, 0};
    // The time-out applies to each wait, not to the whole read, so data that trickles in can take
    // longer in total.
    if (::poll(&entry, 1, timeoutMs) <= 0) return false;
    ssize_t n = ::recv(client_, out + got, count - got, 0);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

bool CameraPeer::ReadFrame(ReceivedFrame& frame, int timeoutMs) {
  uint8_t head[8];
  if (!ReadExact(head, sizeof head, timeoutMs) || head[0] != 0x51 || head[1] != 0x37) return false;
  // The top byte is cast before the shift because moving it by 24 in a signed int could reach the
  // sign bit.
  uint32_t length = head[2] | head[3] << 8 | head[4] << 16 | static_cast<uint32_t>(head[5]) << 24;
  // Ten is a frame with an empty payload. Anything less would leave no room for the tail checked
  // below, and under 8 the subtraction would wrap.
  if (length < 10) return false;
  Bytes rest(length - 8);
  if (!ReadExact(rest.data(), rest.size(), timeoutMs)) return false;
  if (rest[rest.size() - 2] != 0 || rest[rest.size() - 1] != 0x13) return false;
  frame.msgClass = head[6];
  frame.kind = head[7];
  // The caller's frame is written only after every check has passed, so a failed read leaves it
  // unchanged.
  frame.payload.assign(rest.begin(), rest.end() - 2);
  return true;
}

void CameraPeer::CloseClient() {
  if (client_ >= 0) ::close(client_);
  // Resetting to -1 makes a second call harmless, which the destructor relies on after a test has
  // closed the client itself.
  client_ = -1;
}

}  // namespace camtest
