/*
 * Serves playlists and files over HTTP on the loopback address, with faults that can be switched
 * on while it runs. One thread accepts connections and starts a thread for each, which reads a
 * request head, records it, answers it and repeats until the connection ends. The mutex guards the
 * connections, playlists, aliases and recorded requests; faults and bounds are atomics. Stop wakes
 * and joins all these threads, after which Start may run again on the same state.
 */
#include "cloudsim/media_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "http_request.h"
#include "vexor/base/listen_port.h"

namespace cloudsim {

namespace {

// Checked before each read of up to 4096 bytes, so an unfinished head can grow to 20480 bytes
// before the connection is dropped.
constexpr size_t kMaxHeaderBytes = 16 * 1024;

// One send may take just part of the data, hence the loop. MSG_NOSIGNAL makes a closed peer an
// error return instead of a SIGPIPE that would end the process. False also covers a send that ran
// into the limit set by LimitSendTime.
bool SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

bool ReadFileBytes(const std::string& path, std::string* bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream content;
  content << file.rdbuf();
  *bytes = content.str();
  return true;
}

std::string ContentTypeOf(const std::string& path) {
  auto endsWith = [&](const char* suffix) {
    std::string s(suffix);
    return path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0;
  };
  if (endsWith(".m3u8")) return "application/vnd.apple.mpegurl";
  if (endsWith(".ts")) return "video/mp2t";
  if (endsWith(".mp4")) return "video/mp4";
  if (endsWith(".mp3")) return "audio/mpeg";
  if (endsWith(".aac")) return "audio/aac";
  if (endsWith(".ogg") || endsWith(".opus")) return "audio/ogg";
  return "application/octet-stream";
}

}  // namespace

struct MediaServer::Impl {
  // The trailing slash lets Body join folder and path directly. An empty folder stays empty, since
  // adding a slash would make it the file system root.
  explicit Impl(std::string root) : folder(std::move(root)) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
  }

  struct Connection {
    int fd;
    std::thread thread;
    // Set as the last step of the thread, so ReapEnded can join it under the mutex with almost no
    // wait.
    std::atomic<bool> done{false};
  };

  std::string folder;
  mutable std::mutex mutex;
  int listener = -1;
  // An eventfd that CloseAll writes once and nobody reads, so it stays readable and wakes every
  // thread that polls it.
  int wake = -1;
  uint16_t port = 0;
  std::thread acceptor;
  std::vector<std::unique_ptr<Connection>> connections;
  std::map<std::string, std::string> playlists;
  std::map<std::string, std::string> aliases;  // path prefix -> file of the folder
  std::vector<std::string> requests;
  std::atomic<Fault> fault{Fault::None};
  std::atomic<size_t> closeAfter{0};
  std::atomic<int> accepted{0};
  // 0 means no bound.
  std::atomic<size_t> maxConnections{0};
  std::atomic<int> sendTimeoutMs{0};
  std::atomic<bool> stopping{false};

  // Waits for data or a hangup on fd; false means the server is stopping or the poll failed. The
  // wake descriptor is tested first, so stopping wins over data that is already there. The 200 ms
  // timeout makes the loop look at the stopping flag again even without a wake.
  bool WaitReadable(int fd) const {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    while (!stopping.load()) {
      int ready = ::poll(fds, 2, 200);
      if (ready < 0) return false;
      if (fds[1].revents != 0) return false;
      if (fds[0].revents != 0) return true;
    }
    return false;
  }

  void AcceptLoop() {
    while (WaitReadable(listener)) {
      int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      // Counts connections that are then refused as well.
      accepted.fetch_add(1);
      std::lock_guard<std::mutex> lock(mutex);
      // Reaping comes before the count, so connections that have ended do not use up the bound.
      ReapEnded();
      const size_t most = maxConnections.load();
      if (most != 0 && connections.size() >= most) {
        ::close(fd);  // over the bound: refused at once
        continue;
      }
      LimitSendTime(fd);
      auto connection = std::make_unique<Connection>();
      connection->fd = fd;
      // The thread keeps this plain pointer. It stays good when the vector grows, because the
      // unique_ptr moves and the Connection does not, and the Connection is destroyed after its
      // thread is joined.
      Connection* served = connection.get();
      connection->thread = std::thread([this, served] {
        Serve(served->fd);
        served->done.store(true);
      });
      connections.push_back(std::move(connection));
    }
  }

  // Joins and closes the connections that ended (mutex held), so a
  // long-running server keeps only the open ones.
  void ReapEnded() {
    for (auto it = connections.begin(); it != connections.end();) {
      if (!(*it)->done.load()) {
        ++it;
        continue;
      }
      (*it)->thread.join();
      ::close((*it)->fd);
      it = connections.erase(it);
    }
  }

  // A client that stops reading holds a send at most this long; then the
  // connection is cut off.
  void LimitSendTime(int fd) const {
    const int ms = sendTimeoutMs.load();
    if (ms <= 0) return;
    // 1500 ms becomes 1 s and 500000 us.
    timeval limit{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  }

  // Serves one connection; its descriptor is closed by Stop, so a number is
  // never reused while another thread may still name it.
  void Serve(int fd) {
    // Silent is looked at once, when the connection starts; setting it later leaves connections
    // already being served as they are.
    if (fault.load() == Fault::Silent)
      WaitUntilStopping();
    else
      ServeRequests(fd);
    ::shutdown(fd, SHUT_RDWR);
  }

  void ServeRequests(int fd) {
    // Holds bytes that arrived after the end of one head, so requests sent back to back are
    // answered in turn.
    std::string pending;
    while (true) {
      // Made anew for each request, so a range or close from the previous one cannot carry over.
      HttpRequest request;
      if (!ReadRequest(fd, &pending, &request)) return;
      {
        // Recorded before the answer goes out, so a client that has its answer also finds its
        // request in Requests(). The lock ends before Answer, whose call to Body takes the same
        // mutex.
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(request.method + " " + request.path);
      }
      if (!Answer(fd, request) || request.closeAfter) return;
    }
  }

  void WaitUntilStopping() const {
    pollfd fds[1] = {{wake, POLLIN, 0}};
    while (!stopping.load()) ::poll(fds, 1, 200);
  }

  bool ReadRequest(int fd, std::string* pending, HttpRequest* request) const {
    while (true) {
      // Buffered bytes are searched before any read, since the next head may already be complete.
      size_t end = pending->find("\r\n\r\n");
      if (end != std::string::npos) {
        bool parsed = ParseHttpRequest(pending->substr(0, end + 4), request);
        pending->erase(0, end + 4);
        return parsed;
      }
      if (pending->size() > kMaxHeaderBytes || !WaitReadable(fd)) return false;
      char buffer[4096];
      ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) return false;
      pending->append(buffer, static_cast<size_t>(got));
    }
  }

  // Looks for a playlist with exactly this name, then for an alias, then for a file below the
  // folder.
  bool Body(const std::string& path, std::string* bytes) const {
    {
      std::lock_guard<std::mutex> lock(mutex);
      auto playlist = playlists.find(path);
      if (playlist != playlists.end()) {
        *bytes = playlist->second;
        return true;
      }
      // The longest prefix wins, so one file below an aliased folder can
      // have an alias of its own.
      const std::string* aliased = nullptr;
      size_t longest = 0;
      for (const auto& [prefix, file] : aliases) {
        // For "cloud/listen.aac" the prefixes "cloud/" (6) and "cloud/listen.aac" (16) both match
        // and the second is kept. Map keys are unique, so two different matching prefixes cannot
        // have the same length.
        if (prefix.size() < longest || path.compare(0, prefix.size(), prefix) != 0) continue;
        aliased = &file;
        longest = prefix.size();
      }
      // A matching alias settles the lookup: if its file cannot be read the answer is 404, even
      // when the folder holds a file at the requested path.
      if (aliased) return IsSafeRelativePath(*aliased) && ReadFileBytes(folder + *aliased, bytes);
    }
    if (!IsSafeRelativePath(path)) return false;
    return ReadFileBytes(folder + path, bytes);
  }

  bool Answer(int fd, const HttpRequest& request) const {
    std::string bytes;
    if (fault.load() == Fault::NotFound || request.method != "GET" || !Body(request.path, &bytes)) {
      static const char kNotFound[] =
          "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 10\r\n\r\nnot found\n";
      // sizeof counts the terminating NUL, which must not be sent.
      return SendAll(fd, kNotFound, sizeof kNotFound - 1);
    }
    ByteRange range = ResolveRange(request.range, bytes.size());
    if (!range.valid) {
      std::string head = "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" +
                         std::to_string(bytes.size()) + "\r\nContent-Length: 0\r\n\r\n";
      return SendAll(fd, head.data(), head.size());
    }
    // Both ends are inclusive: bytes 4 to 9 are 9 - 4 + 1 = 6 bytes.
    size_t length = range.last - range.first + 1;
    // An empty body resolves to 0-0, which the sum above would count as one byte.
    if (bytes.empty()) length = 0;
    std::string head = request.range.present ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
    // The type follows the requested path, so an aliased path is labelled by its own ending and
    // not by that of the file behind it.
    head += "Content-Type: " + ContentTypeOf(request.path) + "\r\n";
    head += "Accept-Ranges: bytes\r\n";
    if (request.range.present && !bytes.empty()) {
      head += "Content-Range: bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) + "/" +
              std::to_string(bytes.size()) + "\r\n";
    }
    head += "Content-Length: " + std::to_string(length) + "\r\n";
    head += request.closeAfter ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    if (!SendAll(fd, head.data(), head.size())) return false;
    if (fault.load() == Fault::CloseMidStream || fault.load() == Fault::StallMidStream) {
      // The head has already promised the full length, so the client can tell that the body is
      // short. With a length of 10 and closeAfter at 3, three bytes go out; then the connection
      // ends, or stays open without data until the server stops.
      size_t cut = std::min(closeAfter.load(), length);
      SendAll(fd, bytes.data() + range.first, cut);
      if (fault.load() == Fault::StallMidStream) WaitUntilStopping();
      return false;
    }
    return SendAll(fd, bytes.data() + range.first, length);
  }

  // The order matters. The acceptor is joined first, so no connection can be added afterwards. The
  // list is then swapped out and the mutex released before the joins, because serving threads take
  // that mutex and would otherwise deadlock.
  void CloseAll() {
    stopping.store(true);
    uint64_t one = 1;
    if (wake >= 0 && ::write(wake, &one, sizeof one) < 0) std::perror("media server wake");
    if (acceptor.joinable()) acceptor.join();
    std::vector<std::unique_ptr<Connection>> ending;
    {
      std::lock_guard<std::mutex> lock(mutex);
      ending.swap(connections);
    }
    // Shutting all of them down first releases threads blocked in send; each descriptor is closed
    // after its thread has ended.
    for (auto& connection : ending) ::shutdown(connection->fd, SHUT_RDWR);
    for (auto& connection : ending) {
      connection->thread.join();
      ::close(connection->fd);
    }
    if (listener >= 0) ::close(listener);
    if (wake >= 0) ::close(wake);
    // Running() reads this value, so the reset is what lets Start run again.
    listener = -1;
    wake = -1;
  }
};

MediaServer::MediaServer(std::string folder) : impl_(std::make_unique<Impl>(std::move(folder))) {}

MediaServer::~MediaServer() { Stop(); }

bool MediaServer::Start(uint16_t port) {
  if (Running()) return false;
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  socklen_t size = sizeof address;
  // getsockname replaces a requested port 0 with the port the kernel picked, which Port() and
  // Url() then report.
  if (!vexbase::BindListenSocket(fd, address) || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(fd);
    return false;
  }
  impl_->listener = fd;
  impl_->wake = ::eventfd(0, EFD_CLOEXEC);
  impl_->port = ntohs(address.sin_port);
  // CloseAll leaves the flag true, and AcceptLoop would end at once if it were not cleared before
  // the thread starts.
  impl_->stopping.store(false);
  impl_->acceptor = std::thread(&Impl::AcceptLoop, impl_.get());
  return true;
}

void MediaServer::Stop() {
  if (Running()) impl_->CloseAll();
}

bool MediaServer::Running() const { return impl_->listener >= 0; }

uint16_t MediaServer::Port() const { return impl_->port; }

std::string MediaServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/" + path;
}

void MediaServer::SetFault(Fault fault) { impl_->fault.store(fault); }

void MediaServer::SetCloseAfterBytes(size_t bytes) { impl_->closeAfter.store(bytes); }

void MediaServer::AddPlaylist(const std::string& name, const std::vector<PlaylistEntry>& entries) {
  // Starting at 1 keeps the target duration at 1 or more. Adding 0.999 and truncating rounds up to
  // whole seconds at millisecond precision: 2.5 gives 3, while 1.0 stays 1.
  double longest = 1;
  for (const auto& entry : entries) longest = std::max(longest, entry.durationSeconds);
  std::string text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" +
                     std::to_string(static_cast<int>(longest + 0.999)) + "\n#EXT-X-MEDIA-SEQUENCE:0\n";
  for (const auto& entry : entries) {
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.3f", entry.durationSeconds);
    text += std::string("#EXTINF:") + duration + ",\n" + entry.segment + "\n";
  }
  text += "#EXT-X-ENDLIST\n";
  // The text is built before the lock is taken, so serving threads wait just for the assignment.
  // An existing playlist of that name is replaced.
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->playlists[name] = text;
}

// The send limit is applied when a connection is accepted, so those already open keep what they
// had.
void MediaServer::SetBounds(size_t maxConnections, int sendTimeoutMs) {
  impl_->maxConnections.store(maxConnections);
  impl_->sendTimeoutMs.store(sendTimeoutMs);
}

// The prefix is compared with request paths that have lost their leading slash, so it must be
// given without one.
void MediaServer::AddAlias(const std::string& prefix, const std::string& file) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->aliases[prefix] = file;
}

std::vector<std::string> MediaServer::Requests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->requests;
}

int MediaServer::Accepted() const { return impl_->accepted.load(); }

}  // namespace cloudsim
