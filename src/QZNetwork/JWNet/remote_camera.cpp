/*
 * Turns host calls on one camera channel into entry queries and handles their answers. Play, talk,
 * user-data and record-list requests go out through CJWNet::AddQuery with a purpose number, and
 * OnQueryDevcie later receives that number together with the stream server and stream token. Talk
 * audio and user data are held in one-block buffers, each under its own lock, while cameraLock_
 * covers the stream server address. Progress reaches the host as play-state codes through Report.
 */
#include "JWNet/remote_camera.h"

#include <cstring>

#include "JWNet/jw_net.h"
#include "codec/base64.h"
#include "codec/padded_device_id.h"
#include "mediakit/vex_log.h"
#include "vexor/base/text.h"

namespace qznet {

using VEX_Common_Player::vex_AutoMutex;

RemoteCamera::RemoteCamera(const RemoteCameraParam& param, CJWNet* net, IQZRemoteCameraCallback* callback,
                           IQZMediaSourceCallback* sourceCallback)
    : net_(net), callback_(callback), sourceCallback_(sourceCallback) {
  // Key, user name and token must be filled before the last two steps: channel_ is derived from
  // the key, and SetToken passes all three on.
  getDCValue(param.channel);
  userName_ = param.userName ? param.userName : "owner";
  convertString2BinForToken(param.token);
  channel_ = ToDeviceChannel(&key_);
  if (net_) net_->SetToken(&key_, userName_, token_, 0);
}

RemoteCamera::~RemoteCamera() = default;

void RemoteCamera::getDCValue(const DeviceChannel* channel) {
  key_ = DcKey();
  if (!channel) {
    VEX_ERROR("Device Id is incorrect!");
    return;
  }
  PaddedDeviceId id;
  // The length is bounded by the array size, so a serial that fills its field without a terminator
  // is not read past the end.
  id.FromText(std::string(channel->serial, vexbase::FieldLength(channel->serial, sizeof(channel->serial))));
  if (!id.ToDeviceId(&key_.deviceId)) {
    VEX_ERROR("Device Id is incorrect!");
    key_ = DcKey();
    return;
  }
  key_.channel = channel->channel;
  key_.linkWord = channel->linkWord;
}

void RemoteCamera::convertString2BinForToken(const char* text) {
  token_ = TokenBlob();
  if (!text) return;
  const size_t length = std::strlen(text);
  // Four base64 characters decode to three bytes; the group count is rounded up and three spare
  // bytes are added. A text of 10 characters gives 3 groups, so 9 + 3 = 12 bytes.
  std::vector<uint8_t> decoded((length + 3) / 4 * 3 + 3, 0);
  size_t count = decoded.size();
  Base64Decode(text, length, decoded.data(), &count);
  // A token that does not fit leaves token_ empty rather than cut short.
  if (count >= kTokenCapacity) return;
  token_.length = static_cast<uint16_t>(count);
  std::memcpy(token_.bytes, decoded.data(), count);
}

void RemoteCamera::Report(int32_t code, const std::string& text) {
  if (!callback_) return;
  // The callback gets a pointer to a copy, so channel_ itself is not handed out.
  DeviceChannel channel = channel_;
  callback_->OnPlaystateChange(&channel, code, text.c_str());
}

bool RemoteCamera::getMediaSource(void** out) {
  if (out) *out = nullptr;
  return true;
}

bool RemoteCamera::playLive() {
  EntryEndpoint direct;
  // A known direct address is tried first, with session kind 3. If that session fails, the call
  // ends here, before "Open Video" is reported or a query is sent.
  if (net_ && net_->FindDirectAddress(key_.Text(), &direct)) {
    vex_AutoMutex guard(&cameraLock_);
    streamServer_ = direct;
    if (createSession(3) != 0) {
      VEX_ERROR("failed to create direct live session!");
      return false;
    }
  }
  Report(1, "Open Video");
  return net_ && net_->AddQuery(&key_, kPurposeLive, 0, 0, 0);
}

bool RemoteCamera::playFromSpecifiedPosition(int32_t dataSource, int32_t drag, uint32_t time) {
  Report(1, "Open Video");
  // The three values come back unchanged in meaning: time as first, drag reduced to 0 or 1 as
  // second, data source as third, which OnQueryDevcie tests for playback.
  return net_ && net_->AddQuery(&key_, kPurposePlayback, time, drag ? 1 : 0, static_cast<uint32_t>(dataSource));
}

void RemoteCamera::stopPlay() {}

bool RemoteCamera::sendAction(int32_t /*code*/, int32_t /*value*/) { return false; }

bool RemoteCamera::speak(const void* data, uint32_t length) {
  {
    // The block ends the lock before Report and AddQuery, so the host callback does not run under
    // talkLock_. Only one block is held at a time, and a failed query empties it. Null or
    // zero-length data holds nothing, yet the query still goes out.
    vex_AutoMutex guard(&talkLock_);
    if (!heldTalk_.empty()) {
      VEX_WARNING("failed to speak since previous audio data %d hasn't been sent!", static_cast<int>(heldTalk_.size()));
      return false;
    }
    if (data && length > 0) {
      const auto* bytes = static_cast<const uint8_t*>(data);
      heldTalk_.assign(bytes, bytes + length);
    }
  }
  Report(1, "Machine Control");
  return net_ && net_->AddQuery(&key_, kPurposeTalk, 0, 0, 0);
}

bool RemoteCamera::transferUserData(const void* data, uint32_t length) {
  // Exactly 2048 bytes are still accepted. The check comes first, so an oversized block leaves
  // held data untouched and sends no query.
  if (length > kHeldUserDataBytes) {
    VEX_WARNING("failed to transfer user data since length %u is too large!", length);
    return false;
  }
  {
    vex_AutoMutex guard(&userDataLock_);
    if (!heldUserData_.empty()) {
      VEX_WARNING("failed to transfer user data since previous data %d hasn't been sent!",
                  static_cast<int>(heldUserData_.size()));
      return false;
    }
    if (data && length > 0) {
      const auto* bytes = static_cast<const uint8_t*>(data);
      heldUserData_.assign(bytes, bytes + length);
    }
  }
  Report(1, "Machine Control");
  return net_ && net_->AddQuery(&key_, kPurposeDeviceData, 0, 0, 0);
}

bool RemoteCamera::queryNvrHistory(uint32_t start, uint32_t end) {
  vex_AutoMutex guard(&cameraLock_);
  return net_ && net_->AddQuery(&key_, kPurposeRecordList, start, end, 0);
}

uint32_t RemoteCamera::getStreamStatistic() { return 0; }

EntryEndpoint RemoteCamera::StreamServer() {
  vex_AutoMutex guard(&cameraLock_);
  return streamServer_;
}

// No stream session kind is built into the library yet.
uint32_t RemoteCamera::createSession(uint32_t kind) {
  VEX_ERROR("failed to new session %u", kind);
  return kSessionCreateFailed;
}

void RemoteCamera::OnQueryDevcie(bool found, const MsgClientQueryDeviceResponse& response, uint32_t purpose,
                                 uint32_t /*first*/, uint32_t /*second*/, uint32_t third) {
  VEX_INFO("DC(%s) OnQueryDevcie find %d, opt %d", key_.Text().c_str(), found ? 1 : 0, static_cast<int>(purpose));
  bool created = false;
  if (found) {
    {
      // Token, server and session creation share one lock scope, which closes before the reports
      // so that host callbacks run without cameraLock_.
      vex_AutoMutex guard(&cameraLock_);
      token_ = response.streamToken;
      streamServer_ = response.streamServer;
      // Playback with data source 0 creates no session. Otherwise the purpose indexes the table:
      // live (0) gives kind 0, playback (1) and record list (2) give kind 1, device data (3) and
      // talk (4) give kind 2. The bound of 5 keeps the index inside the table.
      const bool wantsSession = purpose != kPurposePlayback || third != 0;
      static constexpr uint32_t kKindOfPurpose[] = {0, 1, 1, 2, 2};
      if (wantsSession && purpose < 5) created = createSession(kKindOfPurpose[purpose]) == 0;
    }
    Report(121, "Get stream server.");
    Report(301, "Stream Server ip=" + response.streamServer.AddressText() +
                    " port=" + std::to_string(response.streamServer.port));
  } else {
    // Held data must go when its query fails, or the next transferUserData or speak would be
    // refused because of the old block.
    if (purpose == kPurposeDeviceData) {
      vex_AutoMutex guard(&userDataLock_);
      heldUserData_.clear();
    }
    if (purpose == kPurposeTalk) {
      vex_AutoMutex guard(&talkLock_);
      heldTalk_.clear();
    }
    Report(115, "OnQueryDevcie faild!");
    Report(8, "Stop Video");
  }
  // Also follows a failed query, since created stays false there. A camera without a source
  // callback gets no such report.
  if (sourceCallback_ && !created) Report(130, "session create failed");
}

bool RemoteCamera::IsTimeout() { return false; }

bool RemoteCamera::NeedConvertToLive() { return false; }

// Sends the same live query as playLive, but without trying a direct address and without reporting
// "Open Video".
bool RemoteCamera::Convert2LiveMode() {
  vex_AutoMutex guard(&cameraLock_);
  VEX_INFO("DC(%s), convert to LIVE mode", key_.Text().c_str());
  return net_ && net_->AddQuery(&key_, kPurposeLive, 0, 0, 0);
}

}  // namespace qznet
