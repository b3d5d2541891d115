/*
 * Records what the SDK reports to its host and supplies helpers for controlling the other side of
 * a test. Notices arrive through a static callback, which finds the current host through a global
 * pointer, copies the payloads under a lock and wakes whoever waits for a count. A loopback
 * responder plays prepared raw answers, one per connection, a gate holds threads until it is
 * opened, and ffprobe lists the streams of a URL.
 */
#include "test_host.h"

#include <cstdio>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "apigate/store_keep_api.h"
#include "vexor/testsupport/loopback_socket.h"

namespace {
// The callback has no context argument, so the host is found here. The host built last receives
// the notices, and workers must be joined before it is destroyed.
RecordingHost* g_host = nullptr;
}

// A payload shorter than the record fills only its front and the rest stays zero, so an empty
// payload reads as code 0.
SdkResult RecordedNotice::Result() const {
  SdkResult result{};
  std::memcpy(&result, data.data(), std::min(sizeof(result), data.size()));
  return result;
}

RecordingHost::RecordingHost() { g_host = this; }

RecordingHost::~RecordingHost() { g_host = nullptr; }

int RecordingHost::Callback(int msgId, void* data, void* extra, int dataSize, int extraSize) {
  RecordingHost* host = g_host;
  if (host == nullptr) return -1;
  RecordedNotice notice;
  notice.msgId = msgId;
  if (data != nullptr && dataSize > 0) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    notice.data.assign(bytes, bytes + dataSize);
  }
  if (msgId == SDKMSG_GET_MOTION_LIST2 && extra != nullptr) {
    // A page holds a list: its four numbers, then its records, flattened.
    const auto* page = static_cast<const SdkMotionPage*>(extra);
    // Sixteen bytes of head, so the first record starts at offset 16. extraSize plays no part in
    // this case.
    const int32_t head[] = {page->nPlanId, page->nPageIndex, page->nCursor, page->nNextCursor};
    const auto* headBytes = reinterpret_cast<const uint8_t*>(head);
    notice.extra.assign(headBytes, headBytes + sizeof(head));
    const auto* items = reinterpret_cast<const uint8_t*>(page->items.data());
    notice.extra.insert(notice.extra.end(), items, items + page->items.size() * sizeof(SdkMotionInfo));
  } else if (extra != nullptr && extraSize > 0) {
    const auto* bytes = static_cast<const uint8_t*>(extra);
    notice.extra.assign(bytes, bytes + extraSize);
  }
  std::function<void(const RecordedNotice&)> reaction;
  {
    std::lock_guard<std::mutex> lock(host->mutex_);
    host->notices_.push_back(notice);
    // Copied under the lock but called after its release, so a reaction may itself call Notices or
    // SetReaction without deadlocking.
    reaction = host->reaction_;
  }
  host->changed_.notify_all();
  if (reaction) reaction(notice);
  return 0;
}

std::vector<RecordedNotice> RecordingHost::Notices() {
  std::lock_guard<std::mutex> lock(mutex_);
  return notices_;
}

bool RecordingHost::WaitForCount(size_t count, int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return notices_.size() >= count; });
}

void RecordingHost::SetReaction(std::function<void(const RecordedNotice&)> reaction) {
  std::lock_guard<std::mutex> lock(mutex_);
  reaction_ = std::move(reaction);
}

namespace {

// The whole request on `connection`: its head, then as many body bytes as
// its Content-Length gives; false when the client closes before.
bool ReadRequest(int connection) {
  std::string request;
  char buffer[4096];
  size_t headEnd = std::string::npos;
  size_t wanted = 0;
  while (headEnd == std::string::npos || request.size() < wanted) {
    const ssize_t got = ::recv(connection, buffer, sizeof(buffer), 0);
    if (got <= 0) return false;
    request.append(buffer, static_cast<size_t>(got));
    // Searches all the text received so far, so a blank line split between two reads is still
    // found. Once the head is complete, further reads only add body bytes.
    if (headEnd != std::string::npos || (headEnd = request.find("\r\n\r\n")) == std::string::npos) continue;
    wanted = headEnd + 4;
    const size_t length = request.find("Content-Length: ");
    if (length != std::string::npos && length < headEnd) wanted += std::stoul(request.substr(length + 16));
  }
  return true;
}

}  // namespace

RawResponder::RawResponder(std::string response) : RawResponder(std::vector<std::string>{std::move(response)}) {}

// Listens before the thread starts, so Url has its port at once. A client that closes early still
// uses up its response.
RawResponder::RawResponder(std::vector<std::string> responses) {
  listener_ = vextest::ListenLoopback(&port_);
  thread_ = std::thread([this, responses = std::move(responses)] {
    for (const std::string& response : responses) {
      const int connection = ::accept(listener_, nullptr, nullptr);
      // Also the way out when the destructor shuts the listener down.
      if (connection < 0) return;
      if (ReadRequest(connection)) {
        ++requests_;
        vextest::SendAll(connection, response.data(), response.size());
      }
      ::close(connection);
    }
  });
}

RawResponder::~RawResponder() {
  ::shutdown(listener_, SHUT_RDWR);
  ::close(listener_);
  thread_.join();
}

std::string RawResponder::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void Gate::Open() {
  std::lock_guard<std::mutex> lock(mutex_);
  open_ = true;
  changed_.notify_all();
}

void Gate::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Counts arrivals and is never lowered, so WaitForWaiters also holds after the gate has opened.
  ++waiters_;
  changed_.notify_all();
  changed_.wait(lock, [this] { return open_; });
}

bool Gate::WaitForWaiters(int count, int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return waiters_ >= count; });
}

// Returns one codec type per line, or an empty string when ffprobe cannot be run or prints
// nothing.
std::string ProbeStreams(const std::string& url) {
  const std::string command = "ffprobe -v error -show_entries stream=codec_type -of csv=p=0 '" + url + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    ::pclose(pipe);
  }
  return out;
}
