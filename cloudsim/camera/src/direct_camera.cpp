/*
 * Runs one thread that accepts a client, serves it until the connection ends and then takes the
 * next. On that thread Session alternates between reading requests, which HandleRequest answers or
 * turns into flags in the connection's Stream, and sending the next picture through SendMedia once
 * the Stream's due time has come. A false from a handler or sender travels up to Session and
 * closes the connection. The request list is shared with callers under mutex_, while running_ and
 * the counters are atomic.
 */
#include "cloudsim/direct_camera.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "q7_frame.h"

namespace cloudsim {

using Clock = std::chrono::steady_clock;

// State of one connection, made anew by Session, so the picture count and with it the injected
// fault start over for the next client.
struct DirectCamera::Stream {
  bool video = false;
  bool audio = false;
  bool playback = false;
  bool silent = false;
  size_t picture = 0;
  size_t audioFrame = 0;
  Clock::time_point due = Clock::now();
};

namespace {

// A linear congruential step modulo 2^32. The low 8 bits are shifted out because they repeat with
// short periods, and the callers take small remainders.
uint32_t NextRandom(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

}  // namespace

DirectCamera::DirectCamera(DirectCameraConfig config, CameraMedia media)
    : config_(std::move(config)), media_(std::move(media)), random_(config_.seed) {}

DirectCamera::~DirectCamera() { Stop(); }

bool DirectCamera::Start() {
  std::mt19937 pick(std::random_device{}());
  // A configured address gets one try; a random one is drawn again, up to 50 times, when the bind
  // or listen fails. The address varies because the port is fixed by the configuration.
  for (int attempt = 0; attempt < 50 && listener_ < 0; ++attempt) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(config_.port);
    if (!config_.address.empty()) {
      if (inet_pton(AF_INET, config_.address.c_str(), &address.sin_addr) != 1) return false;
    } else {
      uint32_t host = (127u << 24) | (1 + pick() % 254) << 16 | (pick() % 256) << 8 | (1 + pick() % 254);
      address.sin_addr.s_addr = htonl(host);
    }
    // Loopback only: 127.0.0.0/8.
    if ((ntohl(address.sin_addr.s_addr) >> 24) != 127) return false;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 4) == 0) {
      listener_ = fd;
      char text[INET_ADDRSTRLEN];
      host_ = inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    } else {
      ::close(fd);
      if (!config_.address.empty()) return false;
    }
  }
  if (listener_ < 0) return false;
  running_ = true;
  thread_ = std::thread([this] { Serve(); });
  return true;
}

void DirectCamera::Stop() {
  // The flag must fall before the join, since the thread's loops end on it, and the listener is
  // closed only after the join because Serve still polls it. A second call, such as the
  // destructor's, finds nothing left to join or close.
  running_ = false;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) ::close(listener_);
  listener_ = -1;
}

std::vector<CameraRequest> DirectCamera::Requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void DirectCamera::Serve() {
  while (running_) {
    pollfd entry{listener_, POLLIN, 0};
    // The 20 ms limit lets the loop notice running_ turning false while no client comes.
    if (::poll(&entry, 1, 20) <= 0) continue;
    int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    ++connections_;
    Session(client);
    ::close(client);
  }
}

void DirectCamera::Session(int client) {
  q7::FrameReader reader;
  Stream stream;
  while (running_) {
    int waitMs = 20;
    if ((stream.video || stream.playback) && !stream.silent) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(stream.due - Clock::now()).count();
      // Sleeps until the next picture is due, but at most 20 ms: 7 ms left waits 7, 35 ms left
      // waits 20, and an overdue picture waits 0.
      waitMs = static_cast<int>(std::max<long>(0, std::min<long>(left, 20)));
    }
    pollfd entry{client, POLLIN, 0};
    if (::poll(&entry, 1, waitMs) > 0) {
      uint8_t buffer[4096];
      ssize_t count = ::recv(client, buffer, sizeof buffer, 0);
      if (count <= 0) return;
      reader.Add(buffer, static_cast<size_t>(count));
      CameraRequest request;
      // One read may complete several requests or none, so the reader is emptied before the next
      // poll.
      while (reader.Next(request.msgClass, request.payload)) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          // Recorded before it is handled, so whoever has received the answer already finds the
          // request in Requests().
          requests_.push_back(request);
        }
        if (!HandleRequest(client, request, stream)) return;
      }
    }
    if ((stream.video || stream.playback) && !stream.silent && Clock::now() >= stream.due) {
      if (!SendMedia(client, stream)) return;
      // Advances from the due time, not from now, so delays do not add up: a picture due at 100 ms
      // and sent at 103 is followed by one due at 140.
      stream.due += std::chrono::milliseconds(config_.frameIntervalMs);
    }
  }
}

bool DirectCamera::HandleRequest(int client, const CameraRequest& request, Stream& stream) {
  const auto& p = request.payload;
  switch (request.msgClass) {
    case 1: {
      if (!config_.answerLogin) return true;
      bool accepted = std::string(p.begin(), p.end()) == config_.login;
      std::vector<uint8_t> answer{accepted ? uint8_t{1} : config_.refusedResult, config_.videoCodec,
                                  config_.audioCodec, config_.streamCount};
      return SendAll(client, q7::Frame(1, answer));
    }
    case 2:
      if (p.size() < 2) return true;
      // Audio has no timer of its own: SendMedia adds it to pictures, so audio alone sends
      // nothing.
      if (p[0] == 1) stream.video = true;
      if (p[0] == 2) stream.audio = true;
      if (p[0] == 3) stream.video = stream.audio = false;
      // Without this reset the schedule would still date from the connection, and a client asking
      // 10 s later would get 250 overdue pictures in a burst at 40 ms each.
      stream.due = Clock::now();
      return true;
    case 0x35:
      return SendRecordList(client);
    case 0x36:
      stream.playback = true;
      stream.due = Clock::now();
      return true;
    default:
      return true;
  }
}

bool DirectCamera::SendMedia(int client, Stream& stream) {
  if (media_.pictures.empty()) return true;
  size_t index = stream.picture++;
  const CameraPicture& picture = media_.pictures[index % media_.pictures.size()];
  // The index counts on while the clip repeats, so the fault strikes once per connection; a
  // faultAtPicture of 5 is the sixth picture.
  bool faulty = config_.fault != CameraFault::kNone && index == config_.faultAtPicture;
  if (faulty && config_.fault == CameraFault::kSilence) {
    // The connection stays open and requests are still answered; only the picture timer stops.
    stream.silent = true;
    return true;
  }
  if (faulty && config_.fault == CameraFault::kCloseMidStream) return false;
  bool sent = stream.playback ? SendPlaybackPicture(client, picture) : SendLivePicture(client, picture, faulty);
  if (!sent) return false;
  ++picturesSent_;
  if (stream.audio && !media_.audioFrames.empty()) {
    const CameraBytes& audio = media_.audioFrames[stream.audioFrame++ % media_.audioFrames.size()];
    std::vector<uint8_t> payload{2, 0, 0, 0, 0};
    payload.insert(payload.end(), audio.begin(), audio.end());
    if (!SendAll(client, q7::Frame(2, payload))) return false;
  }
  return true;
}

bool DirectCamera::SendLivePicture(int client, const CameraPicture& picture, bool faulty) {
  // The first chunk holds every start code of the picture; the rest of it
  // goes in chunks cut at random points.
  uint8_t media = config_.videoCodec == 3 ? 0x01 : 1;
  size_t size = picture.bytes.size();
  // With the last start code at 40, the first chunk is 48 to 111 bytes long, or the whole picture
  // if that is shorter.
  size_t first = std::min(size, picture.lastStartCode + 8 + NextRandom(random_) % 64);
  std::vector<uint8_t> wire;
  for (size_t at = 0; at < size;) {
    // Cuts of 1 to maxChunkBytes bytes; maxChunkBytes must not be 0, as it is the divisor.
    size_t count = at == 0 ? first : std::min(size - at, 1 + NextRandom(random_) % config_.maxChunkBytes);
    std::vector<uint8_t> payload{media};
    payload.insert(payload.end(), picture.bytes.begin() + static_cast<long>(at),
                   picture.bytes.begin() + static_cast<long>(at + count));
    std::vector<uint8_t> frame = q7::Frame(2, payload);
    // The faults are applied to the finished frame, so the framing breaks while the picture bytes
    // inside stay intact. The garbage is lowercase letters only and so cannot contain the "Q7"
    // mark.
    if (faulty && at == 0) {
      switch (config_.fault) {
        case CameraFault::kGarbageBeforeMark:
          for (int i = 0; i < 37; ++i) wire.push_back(static_cast<uint8_t>('a' + NextRandom(random_) % 26));
          break;
        case CameraFault::kWrongEndMark:
          frame.back() = 0x12;
          break;
        case CameraFault::kOverLongLength:
          q7::PutLe32(frame, 2, 70000);
          break;
        case CameraFault::kTooShortLength:
          q7::PutLe32(frame, 2, 0);
          break;
        default:
          break;
      }
    }
    wire.insert(wire.end(), frame.begin(), frame.end());
    at += count;
  }
  if (faulty && config_.fault == CameraFault::kEndlessPicture) AppendEndlessTail(media, wire);
  return SendAll(client, wire);
}

// Continuation chunks of filler that holds no start code.
void DirectCamera::AppendEndlessTail(uint8_t media, std::vector<uint8_t>& wire) const {
  constexpr size_t kTailChunkBytes = 60000;
  // The default 1572864 bytes make 27 frames: 26 with 60000 filler bytes and a last one with
  // 12864. A full frame is 60011 bytes, within the 65536 that FrameReader accepts.
  for (size_t sent = 0; sent < config_.endlessPictureBytes; sent += kTailChunkBytes) {
    std::vector<uint8_t> payload(1 + std::min(kTailChunkBytes, config_.endlessPictureBytes - sent), 0x33);
    payload[0] = media;
    std::vector<uint8_t> frame = q7::Frame(2, payload);
    wire.insert(wire.end(), frame.begin(), frame.end());
  }
}

bool DirectCamera::SendPlaybackPicture(int client, const CameraPicture& picture) {
  size_t size = picture.bytes.size();
  for (size_t at = 0; at < size;) {
    size_t count = std::min(size - at, 1 + NextRandom(random_) % config_.maxChunkBytes);
    std::vector<uint8_t> payload(88, 0);
    q7::PutLe32(payload, 16, 2);
    // The whole picture's size is repeated in each chunk, beside the chunk's own size at 72: a
    // 5000-byte picture cut into 3000 and 2000 carries 5000 in both.
    q7::PutLe32(payload, 28, static_cast<uint32_t>(size));
    q7::PutLe16(payload, 56, 0);
    q7::PutLe16(payload, 58, picture.key ? 1 : 0);
    q7::PutLe32(payload, 72, static_cast<uint32_t>(count));
    payload.insert(payload.end(), picture.bytes.begin() + static_cast<long>(at),
                   picture.bytes.begin() + static_cast<long>(at + count));
    if (!SendAll(client, q7::Frame(0x29, payload))) return false;
    at += count;
  }
  return true;
}

bool DirectCamera::SendRecordList(int client) {
  const auto& records = config_.records;
  // At least one record a frame, or a setting of 0 would never advance the loop below.
  size_t perFrame = std::max<size_t>(1, config_.recordsPerFrame);
  size_t first = 0;
  // The body runs before the test so that an empty list is still answered, with one frame whose
  // total and count are 0.
  do {
    size_t count = std::min(perFrame, records.size() - first);
    std::vector<uint8_t> payload(40 + 16 * count, 0);
    q7::PutLe32(payload, 8, static_cast<uint32_t>(records.size()));
    q7::PutLe32(payload, 12, static_cast<uint32_t>(first));
    q7::PutLe32(payload, 16, static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i) {
      q7::PutLe32(payload, 40 + 16 * i, records[first + i].first);
      q7::PutLe32(payload, 40 + 16 * i + 8, records[first + i].second);
    }
    if (!SendAll(client, q7::Frame(0x35, payload))) return false;
    first += count;
  } while (first < records.size());
  return true;
}

bool DirectCamera::SendAll(int client, const std::vector<uint8_t>& bytes) {
  size_t sent = 0;
  while (sent < bytes.size() && running_) {
    // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
    // into an error return instead of a SIGPIPE that would end the process.
    ssize_t count = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (count <= 0) return false;
    sent += static_cast<size_t>(count);
  }
  return sent == bytes.size();
}

}  // namespace cloudsim
