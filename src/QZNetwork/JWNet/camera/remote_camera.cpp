/*
 * Plays and controls one device channel through at most one session at a time, session_, guarded
 * by cameraLock_. Requests go straight to a fitting session; without one, play, talk, user data
 * and record-list requests become entry queries. OnQueryDevcie later takes the answer, stores its
 * token and server and creates the session that the purpose calls for. Talk and user data wait in
 * their own buffers until then. Sessions are moved out under the lock but closed after it is
 * released, and the media-source calls forward to the session or answer with a fixed code.
 */
#include "remote_camera.h"

#include <cstring>
#include <new>

#include "JWNet/jw_net.h"
#include "JWNet/session/stream_control_session.h"
#include "JWNet/session/stream_direct_live_session.h"
#include "JWNet/session/stream_live_session.h"
#include "JWNet/session/stream_playback_session.h"
#include "codec/base64.h"
#include "codec/padded_device_id.h"
#include "mediakit/vex_log.h"
#include "vexor/base/text.h"

namespace qznet {

using VEX_Common_Player::vex_AutoMutex;

RemoteCamera::RemoteCamera(const RemoteCameraParam& param, CJWNet* net, IQZRemoteCameraCallback* callback,
                           IQZMediaSourceCallback* sourceCallback)
    : net_(net), callback_(callback), sourceCallback_(sourceCallback) {
  getDCValue(param.channel);
  userName_ = param.userName ? param.userName : "owner";
  convertString2BinForToken(param.token);
  // channel_ is derived from key_, so getDCValue has to run first. It is the channel that Report
  // later shows the host.
  channel_ = ToDeviceChannel(&key_);
  if (net_) net_->SetToken(&key_, userName_, token_, 0);
}

RemoteCamera::~RemoteCamera() {
  // Deleting the media-source view deletes the camera too, so the network
  // instance must forget it before anything else goes.
  if (net_) net_->ForgetCamera(this);
  // The arrival signal given to a session captures this camera, so the session must be closed
  // before the members go.
  CloseSession(DetachSession());
}

void RemoteCamera::getDCValue(const DeviceChannel* channel) {
  key_ = DcKey();
  if (!channel) {
    VEX_ERROR("Device Id is incorrect!");
    return;
  }
  PaddedDeviceId id;
  // The length is limited to the size of the field, so a serial that fills it without a terminator
  // is not read beyond it.
  id.FromText(std::string(channel->serial, vexbase::FieldLength(channel->serial, sizeof(channel->serial))));
  if (!id.ToDeviceId(&key_.deviceId)) {
    VEX_ERROR("Device Id is incorrect!");
    // Starts over with an empty key, so that a failed conversion leaves nothing half-filled in it.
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
  // Three bytes for every started group of four characters, plus three spare: 10 characters give 3
  // * 3 + 3 = 12 bytes.
  std::vector<uint8_t> decoded((length + 3) / 4 * 3 + 3, 0);
  size_t count = decoded.size();
  Base64Decode(text, length, decoded.data(), &count);
  // The token must stay below the capacity; one that reaches it is dropped whole, and token_ stays
  // empty instead of holding a cut-off token.
  if (count >= kTokenCapacity) return;
  token_.length = static_cast<uint16_t>(count);
  std::memcpy(token_.bytes, decoded.data(), count);
}

void RemoteCamera::Report(int32_t code, const std::string& text) {
  if (!callback_) return;
  // The host gets a pointer to a copy, so writing through it cannot change channel_.
  DeviceChannel channel = channel_;
  callback_->OnPlaystateChange(&channel, code, text.c_str());
}

bool RemoteCamera::getMediaSource(void** out) {
  // The cast matters because void* carries no type: the caller will treat the address as an
  // IQZMediaSource, whose part of this object may lie at another address than the object itself.
  if (out) *out = static_cast<IQZMediaSource*>(this);
  return true;
}

// Leaves session_ null at once, so other threads see no session while the caller closes the old
// one outside the lock.
std::unique_ptr<CStreamSessionBase> RemoteCamera::DetachSession() {
  vex_AutoMutex guard(&cameraLock_);
  return std::move(session_);
}

// Takes ownership: the session is closed and then destroyed on return. Null is accepted, so
// callers need not check what DetachSession gave them.
void RemoteCamera::CloseSession(std::unique_ptr<CStreamSessionBase> session) {
  if (session) session->Close();
}

int RemoteCamera::SessionKind() {
  vex_AutoMutex guard(&cameraLock_);
  return session_ ? static_cast<int>(session_->Kind()) : -1;
}

int RemoteCamera::SessionState() {
  vex_AutoMutex guard(&cameraLock_);
  return session_ ? static_cast<int>(session_->CurrentState()) : -1;
}

FrameHolding RemoteCamera::SessionHeldFrames() {
  vex_AutoMutex guard(&cameraLock_);
  return session_ ? session_->HeldFrames() : FrameHolding{};
}

// A live session of either kind is kept and counts as success; a session of another kind is closed
// first. When the network knows a direct address, the direct session is created at once, without
// waiting for the entry server.
bool RemoteCamera::playLive() {
  std::unique_ptr<CStreamSessionBase> replaced;
  {
    vex_AutoMutex guard(&cameraLock_);
    if (session_ && (session_->Kind() == CStreamSessionBase::kLive ||
                     session_->Kind() == CStreamSessionBase::kDirectLive)) {
      return true;
    }
    replaced = std::move(session_);
  }
  CloseSession(std::move(replaced));
  EntryEndpoint direct;
  if (net_ && net_->FindDirectAddress(key_.Text(), &direct)) {
    vex_AutoMutex guard(&cameraLock_);
    streamServer_ = direct;
    if (createSession(CStreamSessionBase::kDirectLive) != 0) {
      VEX_ERROR("failed to create direct live session!");
      return false;
    }
  }
  Report(play_state::kOpenVideo);
  // The query is made even with a direct session in place. If that session still exists when the
  // answer comes, createSession keeps it and returns 0.
  return net_ && net_->AddQuery(&key_, kPurposeLive, 0, 0, 0);
}

bool RemoteCamera::playFromSpecifiedPosition(int32_t dataSource, int32_t drag, uint32_t time) {
  std::unique_ptr<CStreamSessionBase> replaced;
  {
    vex_AutoMutex guard(&cameraLock_);
    if (session_ && session_->Kind() == CStreamSessionBase::kPuPlayback) {
      // The cast is valid because the kind was just checked. A running playback session is moved
      // to the new position without another query.
      return static_cast<CStreamPuPlaybackSession*>(session_.get())->Seek(time, drag != 0, dataSource);
    }
    replaced = std::move(session_);
  }
  CloseSession(std::move(replaced));
  Report(play_state::kOpenVideo);
  // These three values match first, second and third in OnQueryDevcie, which passes them to Seek
  // as time, drag flag and data source.
  return net_ && net_->AddQuery(&key_, kPurposePlayback, time, drag ? 1 : 0, static_cast<uint32_t>(dataSource));
}

void RemoteCamera::stopPlay() {
  VEX_INFO("DC(%s), stop play", key_.Text().c_str());
  CloseSession(DetachSession());
}

bool RemoteCamera::sendAction(int32_t code, int32_t value) {
  vex_AutoMutex guard(&cameraLock_);
  // An action is not held for a later session: without one it is refused and no query is made.
  if (!session_) return false;
  session_->PushActionData(code, value, 0);
  if (code == QZ_ACTION_DEVICE_AUDIO_ON) session_->SetAudioEnabled(true);
  if (code == QZ_ACTION_DEVICE_AUDIO_OFF) session_->SetAudioEnabled(false);
  return true;
}

bool RemoteCamera::speak(const void* data, uint32_t length) {
  {
    vex_AutoMutex guard(&cameraLock_);
    if (session_) return session_->PushAudioData(data, length) != 0;
  }
  {
    vex_AutoMutex guard(&talkLock_);
    // A filled buffer means that earlier audio still waits for its session. One block is held at a
    // time, and a further one is refused rather than appended.
    if (!heldTalk_.empty()) {
      VEX_WARNING("failed to speak since previous audio data %d hasn't been sent!", static_cast<int>(heldTalk_.size()));
      return false;
    }
    // Null or empty audio leaves the buffer empty, but the query below is still made, so a control
    // session can be opened without anything to say.
    if (data && length > 0) {
      const auto* bytes = static_cast<const uint8_t*>(data);
      heldTalk_.assign(bytes, bytes + length);
    }
  }
  Report(play_state::kMachineControl);
  return net_ && net_->AddQuery(&key_, kPurposeTalk, 0, 0, 0);
}

bool RemoteCamera::transferUserData(const void* data, uint32_t length) {
  {
    vex_AutoMutex guard(&cameraLock_);
    if (session_) return session_->PushOemData(data, length) != 0;
  }
  // The limit applies to data that has to be held here; an existing session is given the block
  // above whatever its length.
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
  Report(play_state::kMachineControl);
  return net_ && net_->AddQuery(&key_, kPurposeDeviceData, 0, 0, 0);
}

bool RemoteCamera::queryNvrHistory(uint32_t start, uint32_t end) {
  {
    vex_AutoMutex guard(&cameraLock_);
    if (session_) return session_->PushPuHistoryQuery(start, end) != 0;
  }
  // The entry query is made without the camera lock: the entry session's
  // thread answers under its own locks and then takes the camera lock.
  return net_ && net_->AddQuery(&key_, kPurposeRecordList, start, end, 0);
}

uint64_t RemoteCamera::getStreamStatistic() {
  vex_AutoMutex guard(&cameraLock_);
  return session_ ? session_->GetStreamStatistic() : 0;
}

EntryEndpoint RemoteCamera::StreamServer() {
  vex_AutoMutex guard(&cameraLock_);
  return streamServer_;
}

// Returns 0 when a session exists afterwards, even an older one of another kind, so callers that
// need a certain kind must check it. OnQueryDevcie and playLive call this with cameraLock_ already
// held, so the mutex has to allow the same thread to lock it again.
uint32_t RemoteCamera::createSession(uint32_t kind, bool recordListOnly) {
  vex_AutoMutex guard(&cameraLock_);
  if (session_) {
    VEX_INFO("DC(%s), %s is existed!", key_.Text().c_str(), CStreamSessionBase::KindName(session_->Kind()));
    return 0;
  }
  std::unique_ptr<CStreamSessionBase> session;
  switch (kind) {
    case CStreamSessionBase::kLive: session.reset(new (std::nothrow) CStreamLiveSession()); break;
    case CStreamSessionBase::kPuPlayback:
      session.reset(new (std::nothrow) CStreamPuPlaybackSession(recordListOnly));
      break;
    case CStreamSessionBase::kControl: session.reset(new (std::nothrow) CStreamControlSession()); break;
    case CStreamSessionBase::kDirectLive: session.reset(new (std::nothrow) CStreamDirectLiveSession()); break;
    default: break;
  }
  // An unknown kind and a failed allocation both arrive here as null.
  if (!session) {
    VEX_ERROR("failed to new session %u", kind);
    return kSessionCreateFailed;
  }
  // Before Init, which starts the session's thread.
  session->SetArrivalSignal([this](int32_t track) { SignalArrival(track); });
  // The session stays in the local pointer until Init succeeds, so a failed one is destroyed on
  // return and session_ remains null.
  if (session->Init(callback_, userName_, key_, streamServer_, token_, kind) < 0) {
    VEX_ERROR("failed to initialize DC(%s) %s (%p)!", key_.Text().c_str(), CStreamSessionBase::KindName(kind),
              static_cast<void*>(session.get()));
    return kSessionCreateFailed;
  }
  VEX_INFO("create session successfully DC(%s) %s (%p)!", key_.Text().c_str(), CStreamSessionBase::KindName(kind),
           static_cast<void*>(session.get()));
  session_ = std::move(session);
  return 0;
}

// The caller must hold cameraLock_ and have a session, as session_ is used unchecked. The buffer's
// lock is taken inside the camera lock, so code holding a buffer lock must not then ask for the
// camera lock; speak and transferUserData release the one before taking the other. The buffer is
// emptied whatever the push answers, which lets the next block be held.
void RemoteCamera::HandOverHeldData(uint32_t purpose) {
  if (purpose == kPurposeDeviceData) {
    vex_AutoMutex guard(&userDataLock_);
    if (!heldUserData_.empty()) session_->PushOemData(heldUserData_.data(), static_cast<uint32_t>(heldUserData_.size()));
    heldUserData_.clear();
  } else if (purpose == kPurposeTalk) {
    vex_AutoMutex guard(&talkLock_);
    if (!heldTalk_.empty()) session_->PushAudioData(heldTalk_.data(), static_cast<uint32_t>(heldTalk_.size()));
    heldTalk_.clear();
  }
}

// Completes the request that AddQuery began. The purpose selects the session, and first, second
// and third mean what that request put in them: for a record list the start and end of the range,
// for playback the position, the drag flag and the data source.
void RemoteCamera::OnQueryDevcie(bool found, const MsgClientQueryDeviceResponse& response, uint32_t purpose,
                                 uint32_t first, uint32_t second, uint32_t third) {
  VEX_INFO("DC(%s) OnQueryDevcie find %d, opt %d", key_.Text().c_str(), found ? 1 : 0, static_cast<int>(purpose));
  bool created = false;
  if (found) {
    {
      vex_AutoMutex guard(&cameraLock_);
      // Stored before the switch because createSession passes both to the new session's Init.
      token_ = response.streamToken;
      streamServer_ = response.streamServer;
      switch (purpose) {
        case kPurposeLive: created = createSession(CStreamSessionBase::kLive) == 0; break;
        case kPurposePlayback:
          // A data source of 0 creates no session, but a playback session that already exists is
          // still moved by the Seek below.
          if (third != 0) created = createSession(CStreamSessionBase::kPuPlayback) == 0;
          // The kind is checked again because createSession also returns 0 for an existing session
          // of another kind, for which the cast would be wrong.
          if (session_ && session_->Kind() == CStreamSessionBase::kPuPlayback) {
            static_cast<CStreamPuPlaybackSession*>(session_.get())
                ->Seek(first, second != 0, static_cast<int32_t>(third));
          }
          break;
        case kPurposeRecordList:
          created = createSession(CStreamSessionBase::kPuPlayback, true) == 0;
          if (created) session_->PushPuHistoryQuery(first, second);
          break;
        case kPurposeDeviceData:
        case kPurposeTalk:
          created = createSession(CStreamSessionBase::kControl) == 0;
          if (created) HandOverHeldData(purpose);
          break;
        default: break;
      }
    }
    // Reported after the block has released cameraLock_, so this method does not hold that lock
    // while the host's callback runs.
    Report(play_state::kStreamServerFound);
    Report(play_state::kStreamServerAddress, "Stream Server ip=" + response.streamServer.AddressText() +
                    " port=" + std::to_string(response.streamServer.port));
  } else {
    // No session will take the held block now. Dropping it keeps the next transferUserData or
    // speak from being refused as still waiting.
    if (purpose == kPurposeDeviceData) {
      vex_AutoMutex guard(&userDataLock_);
      heldUserData_.clear();
    }
    if (purpose == kPurposeTalk) {
      vex_AutoMutex guard(&talkLock_);
      heldTalk_.clear();
    }
    Report(play_state::kStreamServerQueryFailed);
    Report(play_state::kStopVideo);
  }
  if (sourceCallback_ && !created) Report(play_state::kSessionCreateFailed);
}

bool RemoteCamera::IsTimeout() {
  vex_AutoMutex guard(&cameraLock_);
  return session_ && session_->IsTimeout();
}

bool RemoteCamera::NeedConvertToLive() {
  vex_AutoMutex guard(&cameraLock_);
  return session_ && session_->NeedConvertToLive();
}

// Closes the current session before asking for a live one, as createSession would otherwise keep
// it. Unlike playLive, this does not look for a direct address.
bool RemoteCamera::Convert2LiveMode() {
  VEX_INFO("DC(%s), convert to LIVE mode", key_.Text().c_str());
  CloseSession(DetachSession());
  return net_ && net_->AddQuery(&key_, kPurposeLive, 0, 0, 0);
}

namespace {
// As an int32_t this is negative, while getSample answers 1 without a session, so a reader can
// tell that case from the errors of the other calls.
constexpr int32_t kNoSession = static_cast<int32_t>(0x8100FFFFu);
constexpr int32_t kNoSampleWithoutSession = 1;
}  // namespace

// These calls succeed without doing anything; playback is started and ended by playLive,
// playFromSpecifiedPosition and stopPlay.
int32_t RemoteCamera::open() { return VMS_OK; }
int32_t RemoteCamera::run() { return VMS_OK; }
int32_t RemoteCamera::pause() { return VMS_OK; }
int32_t RemoteCamera::resume() { return VMS_OK; }
int32_t RemoteCamera::stop() { return VMS_OK; }
int32_t RemoteCamera::reserved1() { return VMS_OK; }

int32_t RemoteCamera::reserved2(void* argument) {
  // The argument must point to an int32_t, as four bytes are written through it.
  if (argument) *static_cast<int32_t*>(argument) = 0;
  return VMS_OK;
}

int32_t RemoteCamera::seekTo(const int32_t* /*positionMs*/) { return VMS_E_NOT_SUPPORTED; }

int32_t RemoteCamera::getSample(int32_t track, QZMediaSample* out) {
  // Holding the lock through the call keeps another thread from detaching and destroying the
  // session while a sample is read. The other calls that forward to the session depend on this
  // too.
  vex_AutoMutex guard(&cameraLock_);
  return session_ ? session_->GetSample(track, out) : kNoSampleWithoutSession;
}

int32_t RemoteCamera::setParam(int32_t id, const void* value) {
  if (id != VMS_PID_ARRIVAL_SIGNAL) return VMS_E_NOT_SUPPORTED;
  // SignalArrival holds the same lock while it calls the function, so once this returns the old
  // function is no longer running and will not be called again. The function must not call
  // setParam itself, as a std::mutex cannot be locked twice by one thread.
  std::lock_guard<std::mutex> guard(arrivalLock_);
  // A null value removes the signal, and SignalArrival then does nothing.
  arrival_ = value ? *static_cast<const VmsArrivalSignal*>(value) : VmsArrivalSignal{};
  return VMS_OK;
}

void RemoteCamera::SignalArrival(int32_t track) {
  std::lock_guard<std::mutex> guard(arrivalLock_);
  if (arrival_.arrived) arrival_.arrived(arrival_.context, track);
}

int32_t RemoteCamera::getParam(int32_t id, int32_t* out) {
  if (id != VMS_PID_VIDEO_ARRIVED_TIME) return VMS_E_NOT_SUPPORTED;
  // The pointer is checked before the session, so a null one gives the argument error even when
  // there is no session.
  if (!out) return VMS_E_INVALID_ARG;
  vex_AutoMutex guard(&cameraLock_);
  return session_ ? session_->GetArrivedVideoTime(out) : kNoSession;
}

int32_t RemoteCamera::getBufferInfo(int32_t* out) {
  vex_AutoMutex guard(&cameraLock_);
  return session_ ? session_->GetBufferInfo(out) : kNoSession;
}

int32_t RemoteCamera::getTrackTime(int32_t track, int32_t* out) {
  vex_AutoMutex guard(&cameraLock_);
  return session_ ? session_->GetTrackTime(track, out) : kNoSession;
}

int32_t RemoteCamera::getTrackInfo(int32_t track, int32_t* out) {
  vex_AutoMutex guard(&cameraLock_);
  return session_ ? session_->GetTrackInfo(track, out) : kNoSession;
}

int32_t RemoteCamera::flushTrack(int32_t track) {
  vex_AutoMutex guard(&cameraLock_);
  return session_ ? session_->FlushTrack(track) : kNoSession;
}

}  // namespace qznet
