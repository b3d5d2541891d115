// The socket on which this process answers other processes' requests for its
// windows. One thread accepts; each connection is served by its own thread,
// so a send that waits for a busy window does not hold up other requests.
#include "ipc_server.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>
#include <random>
#include <thread>

#include "process/handle_space.h"
#include "ipc_wire.h"
#include "message_pump.h"
#include "runtime_folder.h"
#include "vexor/win32/win_system.h"
#include "vexor/win32/win_user.h"
#include "window/window_find.h"

namespace vexwin32 {
namespace {

// Accepts connections on a Unix socket in the runtime folder and answers one request on each.
// AcceptLoop starts a worker thread per connection, which reads a frame, lets Serve run the
// matching window call and writes the answer back. The mutex guards the worker list, the path and
// the start and stop flags. Start must have succeeded before Stop does anything; Stop then wakes
// the threads through stopFd_, joins them and removes the files.
constexpr int kRequestReadLimitMs = 5000;

bool ReadRequest(int fd, int stopFd, std::string* body) {
  std::string buffer;
  char chunk[65536];
  for (;;) {
    bool malformed;
    // Tries the buffer before polling, so a request that came in several chunks is returned as
    // soon as its last byte is in.
    if (TakeFrame(&buffer, body, &malformed)) return true;
    if (malformed) return false;
    pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    // The time limit covers one wait and starts afresh after each chunk. Nobody reads stopFd_, so
    // once written it stays readable and ends the accept loop and each pending read alike.
    if (poll(fds, 2, kRequestReadLimitMs) <= 0 || (fds[1].revents & POLLIN)) return false;
    const ssize_t got = recv(fd, chunk, sizeof(chunk), 0);
    if (got <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(got));
  }
}

void WriteAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // Gives up silently; the worker then closes the connection, and the client treats the missing
    // answer as a failed call.
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

void FillInfo(HWND hwnd, RemoteWindowInfo* info) {
  DWORD pid = 0;
  info->threadId = GetWindowThreadProcessId(hwnd, &pid);
  info->processId = pid;
  info->style = static_cast<uint32_t>(GetWindowLongW(hwnd, GWL_STYLE));
  info->exStyle = static_cast<uint32_t>(GetWindowLongW(hwnd, GWL_EXSTYLE));
  auto window = FindLocalWindow(hwnd);
  {
    // Copies these fields under the table lock, so that the strings are not read while another
    // holder of the lock changes them.
    std::lock_guard lock(TableMutex());
    info->parent = window->parent;
    info->owner = window->owner;
    info->className = window->cls->name;
    info->text = window->text;
  }
  GetWindowRect(hwnd, &info->screenRect);
  info->visible = IsWindowVisible(hwnd);
}

IpcAnswer Serve(const IpcRequest& r) {
  IpcAnswer a;
  const HWND hwnd = ToHwnd(r.hwnd);
  // Find and list requests name no window, so they are answered before the handle check below,
  // which would refuse them.
  if (r.op == IpcOp::kFind) {
    a.result = FindLocalTopLevel(r.hasClass ? &r.className : nullptr, r.hasTitle ? &r.title : nullptr);
    a.ok = a.result != 0;
    return a;
  }
  if (r.op == IpcOp::kTopLevel) {
    a.handles = LocalTopLevelWindows();
    a.ok = true;
    return a;
  }
  // The handle must belong to this process; the cases below rely on that and do not check again.
  if (!FindLocalWindow(hwnd)) {
    a.error = ERROR_INVALID_WINDOW_HANDLE;
    return a;
  }
  const WPARAM wParam = static_cast<WPARAM>(r.wParam);
  const LPARAM lParam = static_cast<LPARAM>(r.lParam);
  LRESULT result = 0;
  switch (r.op) {
    case IpcOp::kIsWindow: a.ok = true; break;
    case IpcOp::kInfo:
      FillInfo(hwnd, &a.info);
      a.ok = true;
      break;
    // Pointer-carrying messages are refused, because an address from the sender's process means
    // nothing in this one.
    case IpcOp::kPost: a.ok = !CarriesPointer(r.msg) && PostMessageW(hwnd, r.msg, wParam, lParam); break;
    case IpcOp::kSend:
      a.ok = !CarriesPointer(r.msg) && SendLocalOrRemote(hwnd, r.msg, wParam, lParam, r.timeoutMs, &result);
      break;
    case IpcOp::kCopyData: {
      // The receiver gets an address in this process: `copy` and `data` live in this block until
      // the send returns, and the window procedure can change the bytes without touching the
      // request.
      std::string copy = r.data;
      COPYDATASTRUCT data{static_cast<ULONG_PTR>(r.dataTag), static_cast<DWORD>(copy.size()),
                          copy.empty() ? nullptr : copy.data()};
      a.ok = SendLocalOrRemote(hwnd, WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(&data), r.timeoutMs, &result);
      break;
    }
    case IpcOp::kSetWindowPos:
      a.ok = SetWindowPos(hwnd, ToHwnd(r.otherHwnd), r.x, r.y, r.cx, r.cy, r.flags);
      break;
    case IpcOp::kShowWindow:
      // ShowWindow returns whether the window was visible before, not success, so the value goes
      // into the result and ok is set regardless.
      result = ShowWindow(hwnd, static_cast<int>(r.flags));
      a.ok = true;
      break;
    case IpcOp::kSetParent:
      result = static_cast<LRESULT>(Value(SetParent(hwnd, ToHwnd(r.otherHwnd))));
      a.ok = result != 0;
      break;
    case IpcOp::kForeground: a.ok = SetForegroundWindow(hwnd); break;
    default: break;
  }
  a.result = result;
  // Has to follow the call directly: the last error is per thread, and another call in between
  // could replace it.
  if (!a.ok) a.error = GetLastError();
  return a;
}

class Server {
 public:
  std::string Start() {
    std::lock_guard lock(mutex_);
    if (started_) return path_;
    // Set before the first step that can fail, so a failed start is not tried again and later
    // calls return the empty path_.
    started_ = true;
    const std::string folder = RuntimeFolder();
    if (folder.empty()) return "";
    std::random_device random;
    // The process id and a random number make up the name, as in p4321-77.sock, so that a process
    // which gets a reused id is unlikely to meet an old name.
    const std::string path = folder + "p" + std::to_string(getpid()) + "-" + std::to_string(random() % 1000000) + ".sock";
    sockaddr_un address{};
    if (path.size() >= sizeof(address.sun_path)) return "";
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path.c_str(), path.size());
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // bind fails if the path exists, so a leftover file of the same name is removed first.
    unlink(path.c_str());
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listenFd_, 64) != 0) {
      if (listenFd_ >= 0) close(listenFd_);
      listenFd_ = -1;
      return "";
    }
    stopFd_ = eventfd(0, EFD_CLOEXEC);
    ownerPid_ = getpid();
    path_ = path;
    // Started last, because AcceptLoop uses both descriptors without taking the mutex.
    acceptor_ = std::thread([this] { AcceptLoop(); });
    atexit([] { TheServer().Stop(); });
    return path_;
  }

  std::string Path() {
    std::lock_guard lock(mutex_);
    return path_;
  }

  void Stop() {
    std::list<Worker> workers;
    {
      std::lock_guard lock(mutex_);
      // A forked child inherits the exit handler but not the threads. The process id check makes
      // it return here and leave the parent's socket and files in place.
      if (path_.empty() || getpid() != ownerPid_) return;
      stopping_ = true;
    }
    const uint64_t one = 1;
    ssize_t written = write(stopFd_, &one, sizeof(one));
    (void)written;
    // Joined without holding the mutex, which the accept loop may need to finish its round. After
    // this no new worker can appear.
    if (acceptor_.joinable()) acceptor_.join();
    {
      std::lock_guard lock(mutex_);
      // Swapping lists leaves the elements where they are, so the Worker pointers held by running
      // threads stay valid.
      workers.swap(workers_);
      for (auto& worker : workers) {
        if (auto queue = worker.queue.lock()) {
          // Releases a worker that is waiting inside a send: the flag ends the wait, and Wake
          // makes its queue look at the flag.
          queue->abandonWaits = true;
          queue->Wake();
        }
      }
    }
    // Runs after the lock is released, since each worker takes the mutex once more to mark itself
    // finished.
    for (auto& worker : workers) worker.thread.join();
    RemoveOwnFiles();
    close(listenFd_);
  }

  static Server& TheServer() {
    // Allocated and not deleted, so the object still exists when the exit handler and late threads
    // use it.
    static auto* server = new Server();
    return *server;
  }

 private:
  struct Worker {
    std::thread thread;
    // Held weakly, so that this entry does not keep a queue alive after its thread has ended.
    std::weak_ptr<ThreadQueue> queue;
    bool finished = false;
  };

  void AcceptLoop() {
    for (;;) {
      pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
      if (fds[1].revents & POLLIN) return;
      if (!(fds[0].revents & POLLIN)) continue;
      const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      if (!PeerIsSameUser(fd)) {
        close(fd);
        continue;
      }
      std::lock_guard lock(mutex_);
      ReapFinished();
      // Stop may have set the flag between the poll and this lock; a connection accepted in that
      // gap is closed instead of getting a worker.
      if (stopping_) {
        close(fd);
        return;
      }
      workers_.emplace_back();
      // std::list keeps element addresses stable while others are added or erased, so the thread
      // can hold this pointer.
      Worker* worker = &workers_.back();
      worker->thread = std::thread([this, fd, worker] { ServeConnection(fd, worker); });
    }
  }

  static bool PeerIsSameUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
  }

  void ServeConnection(int fd, Worker* worker) {
    {
      std::lock_guard lock(mutex_);
      worker->queue = CurrentQueue();
    }
    std::string body;
    IpcRequest request;
    ucred peer{};
    socklen_t size = sizeof(peer);
    // Records the peer's process id for as long as the request is served and falls back to 0 if
    // the kernel does not supply it.
    ServedPeerPid() = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 ? static_cast<DWORD>(peer.pid) : 0;
    if (ReadRequest(fd, stopFd_, &body) && DecodeRequest(body, &request)) {
      WriteAll(fd, Framed(EncodeAnswer(Serve(request))));
    }
    ServedPeerPid() = 0;
    close(fd);
    std::lock_guard lock(mutex_);
    // Done last and under the mutex: once the flag is visible, ReapFinished may join this thread
    // and erase the worker.
    worker->finished = true;
  }

  void ReapFinished() {
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (it->finished) {
        it->thread.join();
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
  }

  void RemoveOwnFiles() {
    const std::string folder = RuntimeFolder();
    if (DIR* dir = opendir(folder.c_str())) {
      while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind("block-", 0) != 0) continue;
        // Removes just the block files whose recorded owner is this server's path, as other
        // processes keep theirs in the same folder.
        if (BlockFileOwner(folder + name) == path_) unlink((folder + name).c_str());
      }
      closedir(dir);
    }
    unlink(path_.c_str());
  }

  std::mutex mutex_;
  bool started_ = false;
  bool stopping_ = false;
  std::string path_;
  int listenFd_ = -1;
  int stopFd_ = -1;
  pid_t ownerPid_ = 0;
  std::thread acceptor_;
  std::list<Worker> workers_;
};

}  // namespace

std::string EnsureIpcServer() { return Server::TheServer().Start(); }
std::string OwnIpcEndpoint() { return Server::TheServer().Path(); }

}  // namespace vexwin32
