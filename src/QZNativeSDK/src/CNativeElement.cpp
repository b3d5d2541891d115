/*
 * Builds and tears down the chain of camera, source and player behind one channel key. A device
 * element takes its source as a view from its camera, a link element opens its own on url_, and
 * the player then pulls samples from source_ through the Forward functions. Each step needs the
 * object made before it, so the order is fixed. A step that fails logs and returns null, and a
 * later call can try it again. The libraries get pointers into the element's own members, and the
 * library table must outlive the element because the destructor calls through it.
 */
#include "CNativeElement.h"

#include <cstring>

#include "mediakit/vex_log.h"

namespace qznative {

namespace {

// The player pulls through these; each forwards to the element's source.
IQZMediaSource* SourceOf(void* user) { return static_cast<IQZMediaSource*>(user); }

int32_t ForwardGetSample(void* user, int32_t track, QZMediaSample* out) {
  return user ? SourceOf(user)->getSample(track, out) : VMS_E_INVALID_ARG;
}
int32_t ForwardReserved(void* user, int32_t) { return user ? SourceOf(user)->reserved1() : VMS_E_INVALID_ARG; }
// The player's table uses unsigned out pointers and the source signed ones; both are 32 bits wide,
// so the cast passes the same storage on without a conversion.
int32_t ForwardGetBufferInfo(void* user, uint32_t* out) {
  return user ? SourceOf(user)->getBufferInfo(reinterpret_cast<int32_t*>(out)) : VMS_E_INVALID_ARG;
}
int32_t ForwardGetTrackTime(void* user, int32_t track, uint32_t* out) {
  return user ? SourceOf(user)->getTrackTime(track, reinterpret_cast<int32_t*>(out)) : VMS_E_INVALID_ARG;
}
int32_t ForwardGetTrackInfo(void* user, int32_t track, uint32_t* out) {
  return user ? SourceOf(user)->getTrackInfo(track, reinterpret_cast<int32_t*>(out)) : VMS_E_INVALID_ARG;
}
int32_t ForwardFlushTrack(void* user, int32_t track) {
  return user ? SourceOf(user)->flushTrack(track) : VMS_E_INVALID_ARG;
}
int32_t ForwardSetParam(void* user, int32_t id, const void* value) {
  return user ? SourceOf(user)->setParam(id, value) : VMS_E_INVALID_ARG;
}
int32_t ForwardGetParam(void* user, int32_t id, int32_t* out) {
  return user ? SourceOf(user)->getParam(id, out) : VMS_E_INVALID_ARG;
}

// The GB28181 rate 2 has no case of its own and ends as a stream source, while 10 gives audio and
// 20 gives IPC.
int32_t SourceTypeOf(uint16_t uploadRate) {
  if (uploadRate == QZ_LINK_AUDIO) return MEDIA_SOURCE_TYPE_AUDIO;
  if (uploadRate == QZ_LINK_DIRECT_CAMERA) return MEDIA_SOURCE_TYPE_IPC;
  return MEDIA_SOURCE_TYPE_STREAM;
}

const char* TextOrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

// The network key and both texts must be set before CreateDeviceObjects, which reads them for the
// camera request. With a null token the element holds only its key and window until a later start
// supplies one.
CNativeElement::CNativeElement(LibraryTable* table, const DeviceChannel& key, const char* userName, const char* token,
                               HWND window)
    : table_(table), key_(key), window_(window), device_(true) {
  networkKeyFits_ = ToNetworkKey(key_, &networkKey_);
  AdoptUserName(userName);
  AdoptToken(token);
  if (token) CreateDeviceObjects();
}

CNativeElement::CNativeElement(LibraryTable* table, const DeviceChannel& key, const std::string& url, HWND window)
    : table_(table), key_(key), url_(url), window_(window), device_(false) {
  CreateMediaSouce();
  if (CreateMediaPlayer()) {
    // audioEnabled still has its initial false here, so a new link player is told 0 and starts
    // with its audio off.
    int32_t enabled = audioEnabled ? 1 : 0;
    player_->setParam(VMP_PID_AUDIO_ENABLE, &enabled);
  }
}

// The player goes first because it pulls from the source. A device element's source is a view
// obtained from the camera, so it is only forgotten here; a link's source was opened by this
// element and is closed.
CNativeElement::~CNativeElement() {
  if (player_ && table_->destroyMediaPlayerInstance) table_->destroyMediaPlayerInstance(&player_);
  if (!device_ && source_ && table_->closeMediaSource) table_->closeMediaSource(source_);
  source_ = nullptr;
  if (table_->network && camera_) table_->network->destroyRemoteCamera(camera_);
  camera_ = nullptr;
}

void CNativeElement::AdoptUserName(const char* name) {
  if (userName_.empty() && name && *name) userName_ = name;
}

// The camera logged in with the first token; a later one is not taken, so a
// repeated start never ends the camera's session.
void CNativeElement::AdoptToken(const char* token) {
  if (token_.empty() && token && *token) token_ = token;
}

void CNativeElement::CreateDeviceObjects() {
  CreateRemoteCamera();
  CreateMediaSouce();
  CreateMediaPlayer();
}

qzabi::IQZRemoteCamera* CNativeElement::CreateRemoteCamera() {
  if (camera_) return camera_;
  if (!table_->network) {
    VEX_ERROR("CreateRemoteCamera network instance is null");
    return nullptr;
  }
  if (!networkKeyFits_) {
    VEX_ERROR("CreateRemoteCamera serial of %zu bytes does not fit the network key", key_.serial.size());
    return nullptr;
  }
  // The request is rebuilt on each attempt, since the texts may have been adopted after the last
  // one. It points into this element's members, and an empty text is passed as null.
  cameraRequest_ = {&networkKey_, TextOrNull(userName_), TextOrNull(token_)};
  if (!table_->network->createRemoteCamera(&cameraRequest_, &camera_) || !camera_) {
    camera_ = nullptr;
    VEX_ERROR("CreateRemoteCamera failed");
  }
  return camera_;
}

IQZMediaSource* CNativeElement::CreateMediaSouce() {
  if (device_) {
    if (!camera_) {
      VEX_ERROR("CreateMediaSouce remote camera is null");
      return nullptr;
    }
    void* view = nullptr;
    // The view goes through a local, so a failed repeat leaves the earlier source_ in place.
    if (!camera_->getMediaSource(&view) || !view) {
      VEX_ERROR("CreateMediaSouce failed");
      return nullptr;
    }
    source_ = static_cast<IQZMediaSource*>(view);
    return source_;
  }
  if (source_) return source_;
  if (!table_->openMediaSource || !table_->closeMediaSource) {
    VEX_ERROR("CreateMediaSouce can not get dll instance");
    return nullptr;
  }
  // The address of key_ is the user pointer that comes back in the source callbacks, where it is
  // read as a DeviceChannel.
  const MediaSourceOpenParam param{SourceTypeOf(key_.upload_rate), url_.c_str(), table_->sourceCallback, &key_};
  if (!table_->openMediaSource(&param, &source_) || !source_) {
    source_ = nullptr;
    VEX_ERROR("CreateMediaSouce failed");
  }
  return source_;
}

void CNativeElement::FillSourceFuncs() {
  // The order is positional: each function must stand in the slot the player calls it through.
  config_.funcsStorage = {ForwardGetSample,    ForwardReserved,   ForwardGetBufferInfo, ForwardGetTrackTime,
                          ForwardGetTrackInfo, ForwardFlushTrack, ForwardSetParam,      ForwardGetParam};
}

IQZMediaPlayer* CNativeElement::CreateMediaPlayer() {
  if (player_) return player_;
  if (!source_) {
    VEX_ERROR("CreateMediaPlayer media source is null");
    return nullptr;
  }
  if (!table_->createMediaPlayerInstance || !table_->destroyMediaPlayerInstance) {
    VEX_ERROR("CreateMediaPlayer can not get dll instance");
    return nullptr;
  }
  config_.type = key_.upload_rate == QZ_LINK_AUDIO ? VMP_TYPE_AUDIO_ONLY : VMP_TYPE_AUDIO_VIDEO;
  // The name is copied when the player is made, so a local path set later reaches only players
  // made after it.
  std::memcpy(config_.name, table_->playerName, sizeof config_.name);
  config_.callback = table_->playerCallback;
  config_.callbackUser = &key_;
  FillSourceFuncs();
  config_.sourceFuncs = &config_.funcsStorage;
  config_.sourceUser = source_;
  if (!table_->createMediaPlayerInstance(&config_, &player_) || !player_) {
    player_ = nullptr;
    VEX_ERROR("CreateMediaPlayer failed");
  }
  return player_;
}

}  // namespace qznative
