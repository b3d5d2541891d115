// Requests to other processes' windows. The caller waits on the socket and
// on its own queue together, so messages sent to it meanwhile still run.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "process/handle_space.h"
#include "ipc_wire.h"
#include "remote.h"
#include "thread_queue.h"
#include "vexor/base/clock.h"
#include "vexor/win32/win_system.h"

namespace vexwin32 {
namespace {

// Turns each operation on another process's window into one request and one answer over a fresh
// Unix socket connection. The Remote functions fill an IpcRequest, CallOwner looks up the endpoint
// of the handle's owner and sets the last error, and Call does the exchange. RemoteFindWindow and
// RemoteTopLevelWindows concern no single handle, so they use Call directly on each of the other
// endpoints. While it waits for an answer, Call runs messages sent to the calling thread, so
// window procedures can run inside any of these functions.
constexpr uint32_t kQueryTimeoutMs = 5000;
// A manual clock does not move with real time, so a wait cannot be sized from the deadline; the
// clock is read again at this interval instead.
constexpr int kIpcManualClockPollMs = 5;

int Connect(const std::string& path) {
  sockaddr_un address{};
  // The path must leave room for the terminating zero that address{} provides: sun_path has 108
  // bytes on Linux, so 107 characters is the longest that fits.
  if (path.empty() || path.size() >= sizeof(address.sun_path)) return -1;
  address.sun_family = AF_UNIX;
  memcpy(address.sun_path, path.c_str(), path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool SendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error return; without it SIGPIPE would by default
    // end the process. A short send goes on from the first unsent byte.
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Sends the request and waits for the answer; timeoutMs on the process clock
// (INFINITE: no limit).
bool Call(const std::string& endpoint, const IpcRequest& request, IpcAnswer* answer, uint32_t timeoutMs) {
  const int fd = Connect(endpoint);
  if (fd < 0) return false;
  if (!SendAll(fd, Framed(EncodeRequest(request)))) {
    close(fd);
    return false;
  }
  // Switched after the request is out, because SendAll relies on a blocking socket. From here on
  // recv must not block, or the thread would stop running messages sent to it.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  auto self = CurrentQueue();
  const bool realClock = dynamic_cast<vexbase::SystemClock*>(&vexbase::Clock()) != nullptr;
  // INFINITE becomes the largest value, which the check below does not reach and which selects a
  // wait of -1, without a limit.
  const uint64_t deadline = timeoutMs == INFINITE ? UINT64_MAX : vexbase::Clock().MonotonicMs() + timeoutMs;
  std::string buffer, body;
  bool ok = false;
  for (;;) {
    bool malformed = false;
    // Looks at the buffered bytes before waiting, since an answer may arrive in several pieces.
    if (TakeFrame(&buffer, &body, &malformed)) {
      ok = DecodeAnswer(body, answer);
      break;
    }
    if (malformed || self->abandonWaits) break;
    // Needed on each round: the owner may itself be sending to this thread before it answers, and
    // both would wait for each other if that message were not run here.
    RunSentMessages(*self);
    const uint64_t now = vexbase::Clock().MonotonicMs();
    if (now >= deadline) break;
    int waitMs = -1;
    // The cap keeps the value within an int, and the loop then waits for the rest: a limit of
    // 90000 ms becomes a wait of 60000 and one of 30000.
    if (deadline != UINT64_MAX) waitMs = realClock ? static_cast<int>(std::min<uint64_t>(deadline - now, 60000)) : kIpcManualClockPollMs;
    if (!self->Wait(waitMs, fd)) continue;
    char chunk[65536];
    const ssize_t got = recv(fd, chunk, sizeof(chunk), 0);
    // Zero bytes means the peer closed before a whole frame came, which ends the call as a
    // failure. EAGAIN and EINTR just lead to another round.
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) break;
    if (got > 0) buffer.append(chunk, static_cast<size_t>(got));
  }
  close(fd);
  return ok;
}

// Takes the request by value because it fills in the handle. No answer, whether from a failed
// connection, a bad frame or the time limit, gives ERROR_INVALID_WINDOW_HANDLE; an answer with ok
// unset passes on the owner's error code.
bool CallOwner(uint32_t handle, IpcRequest request, IpcAnswer* answer, uint32_t timeoutMs = kQueryTimeoutMs) {
  request.hwnd = handle;
  if (!Call(EndpointOfHandle(handle), request, answer, timeoutMs)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if (!answer->ok) SetLastError(answer->error);
  return answer->ok;
}

}  // namespace

bool IsForeignHandle(uint32_t handle) { return !EndpointOfHandle(handle).empty(); }

bool RemoteIsWindow(uint32_t handle) {
  IpcAnswer answer;
  IpcRequest request;
  request.op = IpcOp::kIsWindow;
  return CallOwner(handle, request, &answer);
}

bool RemoteInfo(uint32_t handle, RemoteWindowInfo* info) {
  IpcAnswer answer;
  IpcRequest request;
  request.op = IpcOp::kInfo;
  if (!CallOwner(handle, request, &answer)) return false;
  *info = answer.info;
  return true;
}

bool RemotePost(uint32_t handle, UINT msg, WPARAM wParam, LPARAM lParam) {
  IpcAnswer answer;
  IpcRequest request;
  request.op = IpcOp::kPost;
  request.msg = msg;
  request.wParam = wParam;
  request.lParam = lParam;
  return CallOwner(handle, request, &answer);
}

bool RemoteSend(uint32_t handle, UINT msg, WPARAM wParam, LPARAM lParam, uint32_t timeoutMs, LRESULT* result) {
  IpcAnswer answer;
  IpcRequest request;
  request.op = IpcOp::kSend;
  request.msg = msg;
  request.wParam = wParam;
  request.lParam = lParam;
  request.timeoutMs = timeoutMs;
  // The same limit applies on both sides: the owner uses the copy in the request for its own send,
  // and the caller uses this one for the wait on the socket.
  const bool ok = CallOwner(handle, request, &answer, timeoutMs);
  *result = ok ? static_cast<LRESULT>(answer.result) : 0;
  return ok;
}

bool RemoteCopyData(uint32_t handle, WPARAM wParam, const COPYDATASTRUCT& data, uint32_t timeoutMs, LRESULT* result) {
  IpcAnswer answer;
  IpcRequest request;
  request.op = IpcOp::kCopyData;
  request.wParam = wParam;
  request.dataTag = data.dwData;
  request.timeoutMs = timeoutMs;
  // Checked before anything is copied or sent. Half the frame limit leaves room for the other
  // fields, and a null pointer is accepted only with a size of 0.
  if (data.cbData > kMaxFrameBytes / 2 || (data.cbData && !data.lpData)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  request.data.assign(static_cast<const char*>(data.lpData), data.cbData);
  const bool ok = CallOwner(handle, request, &answer, timeoutMs);
  *result = ok ? static_cast<LRESULT>(answer.result) : 0;
  return ok;
}

bool RemoteSetWindowPos(uint32_t handle, uint32_t insertAfter, int x, int y, int cx, int cy, UINT flags) {
  IpcAnswer answer;
  IpcRequest request;
  request.op = IpcOp::kSetWindowPos;
  request.otherHwnd = insertAfter;
  request.x = x;
  request.y = y;
  request.cx = cx;
  request.cy = cy;
  request.flags = flags;
  return CallOwner(handle, request, &answer);
}

bool RemoteShowWindow(uint32_t handle, int command, bool* wasVisible) {
  IpcAnswer answer;
  IpcRequest request;
  request.op = IpcOp::kShowWindow;
  // The command travels in the flags field, and the owner casts it back to int.
  request.flags = static_cast<uint32_t>(command);
  if (!CallOwner(handle, request, &answer)) return false;
  *wasVisible = answer.result != 0;
  return true;
}

bool RemoteSetParent(uint32_t handle, uint32_t newParent, uint32_t* oldParent) {
  IpcAnswer answer;
  IpcRequest request;
  request.op = IpcOp::kSetParent;
  request.otherHwnd = newParent;
  if (!CallOwner(handle, request, &answer)) return false;
  *oldParent = static_cast<uint32_t>(answer.result);
  return true;
}

bool RemoteSetForeground(uint32_t handle) {
  IpcAnswer answer;
  IpcRequest request;
  request.op = IpcOp::kForeground;
  return CallOwner(handle, request, &answer);
}

uint32_t RemoteFindWindow(const std::wstring* className, const std::wstring* title) {
  IpcRequest request;
  request.op = IpcOp::kFind;
  // The flags keep "no filter" apart from an empty string, which would otherwise look the same in
  // the request.
  request.hasClass = className != nullptr;
  request.hasTitle = title != nullptr;
  if (className) request.className = *className;
  if (title) request.title = *title;
  for (const std::string& endpoint : OtherEndpoints()) {
    IpcAnswer answer;
    // The first endpoint with a match wins, and one that fails is passed over. The limit holds per
    // endpoint, so three silent ones can take 15 seconds.
    if (Call(endpoint, request, &answer, kQueryTimeoutMs) && answer.ok) return static_cast<uint32_t>(answer.result);
  }
  return 0;
}

std::vector<uint32_t> RemoteTopLevelWindows() {
  std::vector<uint32_t> all;
  IpcRequest request;
  request.op = IpcOp::kTopLevel;
  for (const std::string& endpoint : OtherEndpoints()) {
    IpcAnswer answer;
    // An endpoint that gives no answer adds nothing, so the list may be incomplete without any
    // sign of it.
    if (Call(endpoint, request, &answer, kQueryTimeoutMs)) all.insert(all.end(), answer.handles.begin(), answer.handles.end());
  }
  return all;
}

}  // namespace vexwin32
