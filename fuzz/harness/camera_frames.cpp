// The direct camera's framed protocol as a camera on the other end of a
// real loopback connection sends it: the first byte chooses whether the
// session logs in first (the login answer is then the first frame) and
// whether playback or live starts are queued; the rest is what the camera
// sends. The session reads until the connection ends, and every unit it
// hands out must fit its buffer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "harness_fault.h"
#include "ipc_libtcp.h"

namespace {

// Listens on port 7940 of a loopback address of its own (127.1.0.1 to
// 127.254.255.254), as a camera does.
class CameraListener {
 public:
  CameraListener() {
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 50 && fd_ < 0; ++attempt) {
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const int on = 1;
      setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(7940);
      const uint32_t host = (127u << 24) | (1 + random() % 254) << 16 | (random() % 256) << 8 | (1 + random() % 254);
      address.sin_addr.s_addr = htonl(host);
      if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 4) == 0) {
        fd_ = fd;
        char text[INET_ADDRSTRLEN];
        host_ = inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
      } else {
        ::close(fd);
      }
    }
    if (fd_ < 0) fuzz::HarnessFault("no loopback address to listen on");
  }
  const char* Host() const { return host_.c_str(); }
  int Accept() const { return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC); }

 private:
  int fd_ = -1;
  std::string host_;
};

void SendAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent <= 0) fuzz::HarnessFault("the camera could not send its bytes");
    data += sent;
    size -= static_cast<size_t>(sent);
  }
}

void TakeUnits(ipc_tcp_session* session) {
  const uint8_t* bytes = nullptr;
  int count = 0;
  while (ipc_tcp_get_packet(session, &bytes, &count) == 0) {
    if (count <= 0 || static_cast<uint32_t>(count) > ipc_tcp::kVideoUnitBytes) std::abort();
    volatile uint8_t last = bytes[count - 1];
    (void)last;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CameraListener camera;
  if (size < 1) return 0;
  ipc_tcp_session* session = ipc_tcp_create(camera.Host());
  if (!session) std::abort();
  const int peer = camera.Accept();
  if (peer < 0) fuzz::HarnessFault("the camera took no connection");
  while (ipc_tcp_check_connect(session) == 1) {
  }
  // The camera has said everything before the session reads: what it sends
  // waits in the socket, and its end shows as the connection's end.
  SendAll(peer, data + 1, size - 1);
  ::shutdown(peer, SHUT_WR);
  const uint8_t mode = data[0];
  if ((mode & 1) && ipc_tcp_login(session, "admin:secret") < 0) {
    ipc_tcp_destroy(session);
    ::close(peer);
    return 0;
  }
  if (mode & 2) ipc_tcp_play_stream(session, (mode & 4) ? 20000 : 1);
  if (mode & 8) ipc_tcp_query_record(session, 100, 200);
  while (ipc_tcp_read_packet(session) >= 0) TakeUnits(session);
  ipc_tcp_destroy(session);
  ::close(peer);
  return 0;
}
