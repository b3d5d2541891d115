/*
 * Records what sessions report and drives their closing on the manual clock. Callbacks append
 * under mutex_ and the getters return copies, so a test can look while a worker is still
 * reporting. Sleeps on the clock end only when someone advances it, so closing runs on a second
 * thread while the caller moves the time.
 */
#include "session_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "codec/padded_device_id.h"

namespace qznet::testing {

void SessionRecorder::OnNvrHistoryList(DeviceChannel*, int32_t flags, const RecordList* list) {
  std::lock_guard lock(mutex_);
  HistoryList entry;
  entry.flags = flags;
  if (list) {
    // Ranges are stored flat: 100 to 200 and 300 to 400 become 100, 200, 300, 400. A null list is
    // still recorded, with no pairs.
    for (const auto& [start, end] : *list) {
      entry.pairs.push_back(static_cast<uint32_t>(start));
      entry.pairs.push_back(static_cast<uint32_t>(end));
    }
  }
  lists_.push_back(entry);
}

void SessionRecorder::OnOtherUserData(DeviceChannel*, const char* sender, const char* text) {
  std::lock_guard lock(mutex_);
  // Null becomes an empty string, because a std::string can't be built from a null pointer.
  otherUserData_.emplace_back(sender ? sender : "", text ? text : "");
}

std::vector<std::pair<std::string, std::string>> SessionRecorder::OtherUserData() {
  std::lock_guard lock(mutex_);
  return otherUserData_;
}

void SessionRecorder::OnPlaystateChange(DeviceChannel*, int32_t code, const char* message) {
  std::lock_guard lock(mutex_);
  notices_.emplace_back(code, message ? message : "");
}

void SessionRecorder::OnUserDataNotify(DeviceChannel*, const void* data, int32_t length) {
  std::lock_guard lock(mutex_);
  const auto* bytes = static_cast<const uint8_t*>(data);
  // A zero or negative length is recorded as an empty block, so the notification still counts.
  userData_.emplace_back(bytes, bytes + (length > 0 ? length : 0));
}

std::vector<int> SessionRecorder::Codes() {
  std::lock_guard lock(mutex_);
  std::vector<int> codes;
  for (const auto& [code, text] : notices_) {
    if (code != 302) codes.push_back(code);  // the rate reports come and go with real time
  }
  return codes;
}

bool SessionRecorder::Has(int code, const std::string& text) {
  std::lock_guard lock(mutex_);
  for (const auto& [c, t] : notices_) {
    // An empty text matches every message with this code.
    if (c == code && (text.empty() || t == text)) return true;
  }
  return false;
}

int SessionRecorder::CountOf(int code) {
  std::lock_guard lock(mutex_);
  int count = 0;
  for (const auto& notice : notices_) count += notice.first == code ? 1 : 0;
  return count;
}

std::string SessionRecorder::TextOf(int code) {
  std::lock_guard lock(mutex_);
  for (const auto& [c, t] : notices_) {
    // The first notice with the code wins. An empty result may mean no notice or one without text;
    // Has tells them apart.
    if (c == code) return t;
  }
  return {};
}

std::vector<HistoryList> SessionRecorder::Lists() {
  std::lock_guard lock(mutex_);
  return lists_;
}

std::vector<std::vector<uint8_t>> SessionRecorder::UserData() {
  std::lock_guard lock(mutex_);
  return userData_;
}

DcKey SessionKey() {
  DcKey key;
  PaddedDeviceId id;
  id.FromText("AQID");
  id.ToDeviceId(&key.deviceId);
  key.channel = 1;
  return key;
}

TokenBlob SessionToken() {
  TokenBlob token;
  const std::string text = "stream-token";
  token.length = static_cast<uint16_t>(text.size());
  // Copies the 12 characters without a terminator; length says where the token ends.
  std::copy(text.begin(), text.end(), token.bytes);
  return token;
}

// A port bound but not listening refuses every connection. It stays bound
// for the rest of the test's process: a port let go is the kernel's to hand
// to any other program's listener again.
EntryEndpoint RefusingEndpoint() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  EntryEndpoint endpoint;
  endpoint.address = htonl(INADDR_LOOPBACK);
  endpoint.port = ntohs(address.sin_port);
  return endpoint;
}

uint64_t SessionTest::CloseOnClock(CStreamSessionBase* session) {
  const uint64_t start = clock_->MonotonicMs();
  auto done = std::async(std::launch::async, [session] { session->Close(); });
  while (done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
    // Moves time only while somebody sleeps towards a later moment, so real work inside Close adds
    // nothing to the result, which grows in steps of 10 ms.
    if (clock_->FutureSleepers() > 0) clock_->AdvanceMs(10);
  }
  return clock_->MonotonicMs() - start;
}

bool SessionTest::AdvanceWhenAsleep(uint64_t ms, int sleepers) {
  // Advancing before the worker sleeps would be lost on it, as its wait would start from the later
  // time. On failure the clock stays put.
  if (!clock_->WaitForSleepers(sleepers)) return false;
  clock_->AdvanceMs(ms);
  return true;
}

void SessionTest::TearDown() {
  // A session that a test has already closed is still in the list, so Close must bear a second
  // call.
  for (auto& session : sessions_) CloseOnClock(session.get());
  sessions_.clear();
}

}  // namespace qznet::testing
