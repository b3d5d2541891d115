/*
 * Turns apigate's notify callback into calls that block for an answer. A request counts the stored
 * notices of its message id, sends itself, then waits for the notice after those and reads its
 * bytes as a result record. Callback stores notices under mutex_ and wakes the waiters. The notice
 * list only grows, so a count stays a valid position in it; requests of the same kind must run one
 * after another, since overlapping ones could wait for the same position.
 */
#include "service_client.h"

#include <chrono>
#include <cstring>

#include "apigate/apigate.h"
#include "apigate/device_records.h"
#include "apigate/result_ids.h"
#include "apigate/store_records.h"

namespace cloudsim::e2e {

namespace {

constexpr int kModeTokenOnly = 0;  // the token alone, no viewing check
ServiceClient* current = nullptr;

// Copies only when the sizes agree exactly; bytes of another size give a zeroed record.
template <typename Record>
Record As(const std::vector<uint8_t>& bytes) {
  Record record{};
  if (bytes.size() == sizeof(Record)) std::memcpy(&record, bytes.data(), sizeof(Record));
  return record;
}

// size must be at least 1. strncpy writes no terminator when the text fills the space, so the last
// byte is set by hand: a field of 8 keeps up to 7 characters.
void CopyText(char* to, size_t size, const std::string& text) {
  std::strncpy(to, text.c_str(), size - 1);
  to[size - 1] = '\0';
}

}  // namespace

ServiceClient::ServiceClient() {
  // Set before the callback is registered, because Callback drops notices while this is null.
  current = this;
  Sdk_SetNotify(&ServiceClient::Callback);
}

ServiceClient::~ServiceClient() {
  Sdk_Free();
  current = nullptr;
}

int ServiceClient::Callback(int msgId, void* data, void* extra, int dataSize, int extraSize) {
  if (current == nullptr) return 0;
  Notice notice;
  notice.msgId = msgId;
  // Copied, so the waiting thread does not depend on the library's buffers once the callback has
  // returned.
  if (data && dataSize > 0) notice.data.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + dataSize);
  if (extra && extraSize > 0) {
    notice.extra.assign(static_cast<uint8_t*>(extra), static_cast<uint8_t*>(extra) + extraSize);
  }
  {
    std::lock_guard<std::mutex> lock(current->mutex_);
    current->notices_.push_back(std::move(notice));
  }
  current->arrived_.notify_all();
  return 0;
}

size_t ServiceClient::CountOf(int msgId) {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t count = 0;
  for (const Notice& notice : notices_) count += notice.msgId == msgId ? 1 : 0;
  return count;
}

// `seen` is a zero-based index among the notices of msgId: with ids A, B, A stored, seen 1 for A
// picks the third. The stored notices are checked before sleeping, so an answer that came early is
// still found.
bool ServiceClient::WaitNotice(int msgId, size_t seen, int waitMs, Notice* out) {
  std::unique_lock<std::mutex> lock(mutex_);
  return arrived_.wait_for(lock, std::chrono::milliseconds(waitMs), [&] {
    size_t count = 0;
    for (const Notice& notice : notices_) {
      if (notice.msgId == msgId && count++ == seen) {
        *out = notice;
        return true;
      }
    }
    return false;
  });
}

int ServiceClient::SignIn(const std::string& account, const std::string& password, int waitMs) {
  // Counted before the request goes out; counting afterwards could take a quick answer for an old
  // one.
  const size_t seen = CountOf(SDKMSG_LOGIN);
  SdkLoginParam param{};
  CopyText(param.achUser, sizeof param.achUser, account);
  CopyText(param.achPwd, sizeof param.achPwd, password);
  if (Sdk_Login(&param) != 0) return -1;
  Notice notice;
  if (!WaitNotice(SDKMSG_LOGIN, seen, waitMs, &notice)) return -1;
  return As<SdkResult>(notice.data).nCode;
}

PlayToken ServiceClient::TokenOf(const Device& device, int channel, int waitMs) {
  const size_t seen = CountOf(SDKMSG_GET_DEVICE_TOKEN);
  PlayRequest play{};
  play.stChannel.nDeviceAutoId = static_cast<int32_t>(device.autoId);
  play.stChannel.nChannelId = channel;
  play.stChannel.nDeviceTypeId = device.typeId;
  CopyText(play.stChannel.achSerial, sizeof play.stChannel.achSerial, device.serial);
  PlayToken token;
  Notice notice;
  // The wait is skipped when the request is refused; either failure returns the token with its
  // initial code of -1.
  if (Sdk_Get_Device_Token(&play, kModeTokenOnly) != 0 || !WaitNotice(SDKMSG_GET_DEVICE_TOKEN, seen, waitMs, &notice)) {
    return token;
  }
  token.code = As<SdkResult>(notice.data).nCode;
  const PlayRequest answer = As<PlayRequest>(notice.extra);
  token.liveDeviceId = answer.stToken.achLiveDeviceId;
  token.liveToken = answer.stToken.achLiveToken;
  token.playbackDeviceId = answer.stToken.achPlaybackDeviceId;
  token.playbackToken = answer.stToken.achPlaybackToken;
  return token;
}

RecordNode ServiceClient::RecordNodeOf(const void* downloadRecord, int waitMs) {
  const size_t seen = CountOf(SDKMSG_DOWNLOAD_RECORD);
  RecordNode node;
  Notice notice;
  if (Sdk_Download_Record(downloadRecord, 0) != 0 || !WaitNotice(SDKMSG_DOWNLOAD_RECORD, seen, waitMs, &notice)) {
    return node;
  }
  node.code = As<SdkResult>(notice.data).nCode;
  const SdkRecordNodeInfo answer = As<SdkRecordNodeInfo>(notice.extra);
  // strnlen keeps the read inside the field even when no terminator fits.
  node.ip = std::string(answer.achIP, strnlen(answer.achIP, sizeof answer.achIP));
  node.port = answer.wPort;
  node.token = std::string(answer.achToken, strnlen(answer.achToken, sizeof answer.achToken));
  return node;
}

}  // namespace cloudsim::e2e
