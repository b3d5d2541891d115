// The facade object: construction and teardown, settings, the callback
// fan-in, the workers, and the play life cycle of device channels.
#include "CQZNativeSDK.h"

#include "CQZNativeSDKThread.h"
#include "mediakit/vex_log.h"
#include "mediakit/vex_time.h"

namespace qznative {

using VEX_Common_Player::vex_sleep;

namespace {
// State reported by the remote camera at which OnNet_PlaystateChange runs the player that
// startPlay only prepared.
constexpr int32_t kStateOpenVideo = 1;
constexpr int32_t kStateFirstTsData = 126;
// PreparePlayer picks GDI when the option's renderFlag is nonzero, and Direct3D when it is 0 or no
// option was given.
constexpr int32_t kRendererGdi = 0x201;
constexpr int32_t kRendererDirect3D = 0x205;
constexpr int32_t kPlayModeLive = 1;
constexpr int32_t kPlayModePlayback = 2;
// Also the longest sleep the feeder can be in when the destructor clears feederRunning_, since the
// flag is tested only between passes.
constexpr uint32_t kFeederPauseMs = 50;
constexpr uint32_t kTeardownGraceMs = 100;
}  // namespace

// feeder_ keeps a pointer to wrapper_, which is declared before it and so already exists. The
// workers are created last, in the body, because their loops use feeder_, reports_ and
// feederRunning_, and these must be constructed before a thread touches them.
CQZNativeSDK::CQZNativeSDK() : feeder_(&wrapper_) {
  wrapper_.SetOwner(this);
  feederThread_ = std::make_unique<CQZNativeSDKThread>(this, CQZNativeSDKThread::kFeeder);
  reportThread_ = std::make_unique<CQZNativeSDKThread>(this, CQZNativeSDKThread::kReportDrain);
}

// Both loops are told to end before their thread objects are released, and the wrapper loses its
// owner only after that. The members then go in reverse order of declaration, so feeder_ is
// destroyed before the wrapper_ it points to.
CQZNativeSDK::~CQZNativeSDK() {
  vex_sleep(kTeardownGraceMs);
  feederRunning_ = false;
  reports_.Stop();
  feederThread_.reset();
  reportThread_.reset();
  wrapper_.SetOwner(nullptr);
}

// A null info leaves the earlier one in force.
void CQZNativeSDK::setReportInfo(const QZReportInfo* info) {
  if (info) reports_.SetInfo(*info);
}

void CQZNativeSDK::setLocalPath(const char* localPath, const char* reportDomain) {
  wrapper_.SetLocalPath(localPath, reportDomain);
}

// Null clears the path, which PreparePlayer then passes on as no image. The path is read only
// while a player is being prepared, so a change reaches players prepared later, not those already
// playing. The lock is shared with PreparePlayer.
void CQZNativeSDK::setWaterMarkPath(const char* path) {
  std::lock_guard<std::mutex> guard(waterMarkLock_);
  waterMarkPath_ = path ? path : "";
}

void CQZNativeSDK::OnNet_PlaystateChange(const DeviceChannel* dc, int32_t state, const char* text) {
  VEX_INFO("PlaystateChange, state %d", state);
  // Only state 1 touches the player; other states just pass through to the callback. The element
  // reference ends with this block, before the callback runs, so a caller that stops the channel
  // from inside its callback is not held up by a reference of ours.
  if (state == kStateOpenVideo && dc) {
    ElementRegistry::Ref element = wrapper_.Element(dc, "PlaystateChange");
    if (element && element->Player()) element->Player()->run();
  }
  // The atomic is read once into a local, so the test and the call see the same pointer even if
  // setCallback changes it in between. The other fan-in methods do the same.
  if (IQZNativeSDKCallback* callback = callback_) callback->OnNet_PlaystateChange(dc, state, text);
}

void CQZNativeSDK::OnNet_UserDataNotify(const DeviceChannel* dc, const void* data, int32_t length) {
  if (IQZNativeSDKCallback* callback = callback_) callback->OnNet_UserDataNotify(dc, data, length);
}

void CQZNativeSDK::OnNet_NvrHistoryList(const DeviceChannel* dc, int32_t flags, const QZRecordList* list) {
  VEX_INFO("OnNet_NvrHistoryList, start_time %d", flags);
  if (IQZNativeSDKCallback* callback = callback_) callback->OnNet_NvrHistoryList(dc, flags, list);
}

void CQZNativeSDK::OnPlayer_PlaystateChange(const DeviceChannel* dc, int32_t code, const char* text) {
  VEX_INFO("Player PlaystateChange, state %d", code);
  if (IQZNativeSDKCallback* callback = callback_) callback->OnPlayer_PlaystateChange(dc, code, text);
}

// The kind is dropped and null text is ignored; the queue is emptied on the other side by
// functionReportThread.
void CQZNativeSDK::PushReportData(int32_t /*kind*/, const std::string* text) {
  if (text) reports_.Push(*text);
}

// The reference is released on return, so the plain pointer is good only as long as the element
// stays registered.
IQZMediaPlayer* CQZNativeSDK::OnNet_ReceiveMediaInfo(const DeviceChannel* dc, int32_t /*unused*/) {
  VEX_INFO("ReceiveMediaInfo");
  ElementRegistry::Ref element = Element(dc, "GetMediaPlayer");
  return element ? element->Player() : nullptr;
}

// Ends the state that seekTo began with SetTsArriving when it asked for data source 0.
void CQZNativeSDK::OnNet_ReceiveTSEnd(int32_t, int32_t, int32_t) { feeder_.ClearTsArriving(); }

void CQZNativeSDK::OnNet_ReceiveTSData(const DeviceChannel* dc, int32_t start, int32_t /*unused*/, int32_t moreA,
                                       uint32_t amount, int32_t moreB) {
  if (!dc) return;
  // NoteTsData records the amounts in the feeder and its result decides whether the caller hears
  // of them: on true the callback gets state 126, on false nothing more happens.
  if (!feeder_.NoteTsData(*dc, start, moreA, amount, moreB)) return;
  if (IQZNativeSDKCallback* callback = callback_) {
    callback->OnNet_PlaystateChange(dc, kStateFirstTsData, "recv the first ts data.");
  }
}

void CQZNativeSDK::functionMainThread() {
  while (feederRunning_) {
    feeder_.Pass();
    vex_sleep(kFeederPauseMs);
  }
}

// The loop body is empty because WaitAndDrain does both the waiting and the work. Its false result
// ends the thread, which is why the destructor calls reports_.Stop() before releasing it.
void CQZNativeSDK::functionReportThread() {
  while (reports_.WaitAndDrain()) {
  }
}

// Hands back the window, renderer and watermark results without judging them, because the callers
// differ: startPlay fails on the watermark alone, openLink on the window and renderer. The player
// must not be null.
CQZNativeSDK::PrepareResults CQZNativeSDK::PreparePlayer(IQZMediaPlayer* player, HWND window,
                                                         const PlayOption* option) {
  PrepareResults results;
  int32_t renderer = option && option->renderFlag != 0 ? kRendererGdi : kRendererDirect3D;
  // The window handle itself is the parameter value, whereas integers such as the renderer are
  // passed by address.
  results.window = player->setParam(VMP_PID_WINDOW, window);
  results.renderer = player->setParam(VMP_PID_RENDER_TYPE, &renderer);
  {
    // The lock is held across setParam because the player is given a pointer into waterMarkPath_,
    // which setWaterMarkPath could reallocate meanwhile.
    std::lock_guard<std::mutex> guard(waterMarkLock_);
    void* image = waterMarkPath_.empty() ? nullptr : const_cast<char*>(waterMarkPath_.c_str());
    results.watermark = player->setParam(VMP_PID_WATERMARK_IMAGE, image);
  }
  if (option && option->adapter) player->setParam(VMP_PID_TEXT, const_cast<char*>(option->adapter));
  // A decode option of 0 means the player keeps its own setting.
  if (option && option->decodeOption != 0) {
    int32_t decode = option->decodeOption;
    player->setParam(VMP_PID_DECODE_OPTION, &decode);
  }
  return results;
}

// Creates or completes the element and prepares its player, but does not run it; that happens in
// OnNet_PlaystateChange once the camera reports state 1.
bool CQZNativeSDK::startPlay(const DeviceChannel* dc, const char* token, HWND window, const PlayOption* option) {
  if (!dc) return false;
  wrapper_.NativeElementGenerator(window, *dc, token);
  ElementRegistry::Ref element = Element(dc, "startPlay");
  if (!element || !element->Player()) {
    VEX_ERROR("startPlay can not get media player or remote camera instance");
    return false;
  }
  const PrepareResults results = PreparePlayer(element->Player(), window, option);
  if (results.watermark != 0) {
    VEX_ERROR("startPlay media player run return 0x%x", static_cast<uint32_t>(results.watermark));
    return false;
  }
  return true;
}

bool CQZNativeSDK::stopPlay(const DeviceChannel* dc) {
  if (!dc) return false;
  // The feeder drops the channel first, so that its passes stop working on a channel whose element
  // is about to go.
  feeder_.Forget(*dc);
  {
    // This block exists to end the reference before NativeElementClear, which deletes the element
    // only once nobody uses it; a reference still held here would count as a user.
    ElementRegistry::Ref element = Element(dc, "stopPlay");
    if (!element || !element->Player() || !element->Camera() || !element->Source()) {
      VEX_ERROR("stopPlay can not get media player or remote camera or media source instance");
      return false;
    }
    element->Player()->stop();
    element->Camera()->stopPlay();
    element->Source()->stop();
  }
  // Deleting the element joins the player's threads: the window may go once
  // this returns.
  wrapper_.NativeElementClear(*dc);
  VEX_INFO("play stopped!");
  return true;
}

bool CQZNativeSDK::playLive(const DeviceChannel* dc) {
  ElementRegistry::Ref element = Element(dc, "playLive");
  if (!element || !element->Player() || !element->Camera()) {
    VEX_ERROR("PlayLive can not get media player or remote camera instance");
    return false;
  }
  // The player is put into live mode before the camera is asked for the stream, so the first data
  // already meets the right mode.
  int32_t mode = kPlayModeLive;
  element->Player()->setParam(VMP_PID_PLAY_MODE, &mode);
  if (!element->Camera()->playLive()) {
    VEX_ERROR("startPlay remote camera play live return false");
    return false;
  }
  VEX_INFO("play playLive!");
  return true;
}

// Sets up playback in a fixed order: player mode and duration, then the camera, then the media
// source, and for a drag also the feeder and the player. The request is taken by value, so its
// fields can be passed by address.
bool CQZNativeSDK::seekTo(SeekRequest request) {
  // The source type belongs to the feeder as a whole, not to this channel, and is set even when
  // the lookup below fails.
  feeder_.SetSourceType(request.data_source);
  ElementRegistry::Ref element = Element(request.dc, "seekTo");
  if (!element || !element->Player() || !element->Camera() || !element->Source()) {
    VEX_ERROR("seekTo can not get media player or remote camera or media source instance");
    return false;
  }
  const DeviceChannel& dc = *request.dc;
  // A drag makes the feeder's old position for the channel meaningless. The entry is erased before
  // the camera moves and begun anew by StartDragged only after the camera accepted, so a refused
  // drag leaves the channel without an entry.
  if (request.is_drag != 0) feeder_.EraseEntry(dc);
  VEX_INFO("seek_time = %d, is_drag = %i, data_source = %i", request.seek_time, request.is_drag, request.data_source);
  IQZMediaPlayer* player = element->Player();
  int32_t mode = kPlayModePlayback;
  player->setParam(VMP_PID_PLAY_MODE, &mode);
  int32_t duration = request.duration;
  player->setParam(VMP_PID_PLAY_DURATION, &duration);
  if (!element->Camera()->playFromSpecifiedPosition(request.data_source, request.is_drag != 0 ? 1 : 0,
                                                    static_cast<uint32_t>(request.seek_time))) {
    VEX_ERROR("failed to seek!");
    return false;
  }
  element->Source()->seekTo(&request.seek_time);
  // Without a drag only the source moves and the player keeps its position. With is_drag 1 and
  // seek_time 3600, the source, the feeder's new entry and the player all start from 3600.
  if (request.is_drag != 0) {
    feeder_.StartDragged(dc, request.seek_time);
    player->seekTo(&request.seek_time);
  }
  // True only for data source 0; any other source clears the flag, as OnNet_ReceiveTSEnd does.
  feeder_.SetTsArriving(request.data_source == 0);
  VEX_INFO("seek successfully!");
  return true;
}

// Moves the player alone; camera, source and feeder are left as they are. True means the player
// was found and told, since the result of its seekTo is not passed on.
bool CQZNativeSDK::signPlayerTime(const DeviceChannel* dc, int32_t seconds) {
  VEX_INFO("signPlayerTime uPlay_s %d", seconds);
  if (dc && dc->upload_rate == QZ_LINK_AUDIO) {
    VEX_ERROR("signPlayerTime dc.upload_rate cannot be 10");
    return false;
  }
  ElementRegistry::Ref element = Element(dc, "signPlayerTime");
  if (!element || !element->Player()) {
    VEX_ERROR("signPlayerTime IQZMediaPlayer is null");
    return false;
  }
  element->Player()->seekTo(&seconds);
  return true;
}

}  // namespace qznative
