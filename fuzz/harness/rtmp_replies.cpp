// What an RTMP server answers while the client connects and starts to play,
// all of it from the input: after the handshake the server sends the input
// as raw chunk-stream bytes, so the answers to connect, createStream and
// play (AMF0 commands and their values, control messages, chunk sizes) are
// what the system's RTMP library and the client's bounds make of any bytes.
// The first input byte is the server's handshake version.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness_fault.h"
#include "loopback_server.h"
#include "vexor/rtmp/rtmp_client.h"

namespace {

constexpr size_t kSignatureBytes = 1536;

}  // namespace

// The RTMP library keeps what it decoded of a malformed AMF command (the
// leak suppression of support/sanitizer_defaults.cpp), so most inputs end
// with blocks still held, and after each of those libFuzzer runs a whole
// leak check, which the suppression then passes: about 85 % of the time
// went there. Those checks are off (-detect_leaks=1 on the command line
// turns them on again); LeakSanitizer's check at the end of the run still
// fails it on any leak the suppression does not name.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> arguments(*argv, *argv + *argc);
  static char noCheckPerInput[] = "-detect_leaks=0";
  arguments.insert(arguments.begin() + 1, noCheckPerInput);
  arguments.push_back(nullptr);
  *argc = static_cast<int>(arguments.size()) - 1;
  *argv = arguments.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::LoopbackListener server;
  static const std::string url = "rtmp://127.0.0.1:" + std::to_string(server.Port()) + "/live/cam";
  if (size < 1) return 0;
  std::vector<uint8_t> stream(1 + 2 * kSignatureBytes, 0);
  stream[0] = data[0];
  stream.insert(stream.end(), data + 1, data + size);

  const std::atomic<bool> keepRunning{true};
  vexrtmp::RtmpClient client(url);
  client.SetStopFlag(&keepRunning);
  client.SetTimeouts(10000, 10000);
  if (client.PrepareHandshake() != vexrtmp::kRtmpOk) std::abort();
  const int peer = server.Accept();
  if (peer < 0) fuzz::HarnessFault("the server took no connection");
  int connected = vexrtmp::kRtmpConnectPending;
  while (connected == vexrtmp::kRtmpConnectPending) connected = client.CheckConnect();
  // The whole answer waits in the socket before the client reads; its end
  // shows as the connection's end.
  const int room = 8 << 20;
  setsockopt(peer, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
  fuzz::SendAll(peer, stream);
  ::shutdown(peer, SHUT_WR);
  if (connected == vexrtmp::kRtmpOk && client.DoSimpleHandshake() == vexrtmp::kRtmpOk &&
      client.ConnectApp() == vexrtmp::kRtmpOk && client.PlayStream() == vexrtmp::kRtmpOk) {
    vexrtmp::RtmpMessage message;
    while (client.ReadPacket(message) == vexrtmp::kRtmpOk) {
    }
  }
  ::close(peer);
  return 0;
}
