#include "test_host.h"

#include <cstdio>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "apigate/store_keep_api.h"

namespace {
RecordingHost* g_host = nullptr;
}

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

RawResponder::RawResponder(std::string response) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  ::listen(listener_, 1);
  socklen_t length = sizeof(address);
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this, response = std::move(response)] {
    const int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0) return;
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t got = ::recv(connection, buffer, sizeof(buffer), 0);
      if (got <= 0) break;
      request.append(buffer, static_cast<size_t>(got));
    }
    size_t sent = 0;
    while (sent < response.size()) {
      const ssize_t put = ::send(connection, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
      if (put <= 0) break;
      sent += static_cast<size_t>(put);
    }
    ::close(connection);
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
  ++waiters_;
  changed_.notify_all();
  changed_.wait(lock, [this] { return open_; });
}

bool Gate::WaitForWaiters(int count, int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return waiters_ >= count; });
}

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
