// The facade's pass-throughs to a channel's player and source.
#include "CQZNativeSDK.h"
#include "PlaybackFeeder.h"
#include "mediakit/vex_log.h"

namespace qznative {

namespace {
// Exclusive upper bound for the mode in rotateScreen: 0 to 3 are accepted, one for each quarter
// turn.
constexpr uint32_t kRotateModes = 4;
}  // namespace

// Hands one integer to the player by address and reports true only when setParam returns 0. The
// reference held in the local keeps the element from being deleted until the call is over.
bool CQZNativeSDK::SetPlayerInt(const DeviceChannel* dc, uint32_t id, int32_t value, const char* noPlayer) {
  ElementRegistry::Ref element = Element(dc, "GetMediaPlayer");
  if (!element || !element->Player()) {
    // A null text means that a missing player is reported by the return value alone.
    if (noPlayer) VEX_ERROR("%s", noPlayer);
    return false;
  }
  return element->Player()->setParam(id, &value) == 0;
}

// The reference ends on return, so the raw pointer does not hold off a removal of the element. The
// caller has to make sure that the element stays registered while it uses the player.
IQZMediaPlayer* CQZNativeSDK::getMediaPlayer(const DeviceChannel* dc) {
  ElementRegistry::Ref element = Element(dc, "GetMediaPlayer");
  return element ? element->Player() : nullptr;
}

bool CQZNativeSDK::getScreenShot(const DeviceChannel* dc, VmpScreenshot* request) {
  // Checked before the lookup, so an incomplete request never reaches the player.
  if (!request || !request->filePath) return false;
  ElementRegistry::Ref element = Element(dc, "getScreenShot");
  if (!element || !element->Player()) {
    VEX_ERROR("getScreenShot can not get media player instance");
    return false;
  }
  // The result of getParam is not passed on: true means that the request reached the player, not
  // that a picture was written.
  element->Player()->getParam(VMP_PID_SCREENSHOT, request);
  return true;
}

bool CQZNativeSDK::setAudioVolume(const DeviceChannel* dc, int32_t volume) {
  ElementRegistry::Ref element = Element(dc, "setAudioVolume");
  if (!element || !element->Player()) {
    VEX_ERROR("setAudioVolume can not get media player instance");
    return false;
  }
  // As with the screenshot, true says only that a player was there to take the value.
  element->Player()->setParam(VMP_PID_AUDIO_VOLUME, &volume);
  return true;
}

void CQZNativeSDK::detachWindow(const DeviceChannel* dc) {
  ElementRegistry::Ref element = Element(dc, "detachWindow");
  if (element && element->Player()) element->Player()->setParam(VMP_PID_WINDOW, nullptr);
}

void CQZNativeSDK::pausePlay(const DeviceChannel* dc) {
  ElementRegistry::Ref element = Element(dc, "pausePlay");
  // Both halves must exist before either is touched, so a channel is not left with only its source
  // or only its player told to pause.
  if (!element || !element->Player() || !element->Source()) return;
  element->Source()->pause();
  element->Player()->pause();
}

void CQZNativeSDK::resumePlay(const DeviceChannel* dc) {
  ElementRegistry::Ref element = Element(dc, "resumePlay");
  if (!element || !element->Player() || !element->Source()) return;
  // Same order as in pausePlay: the source first, then the player.
  element->Source()->resume();
  element->Player()->resume();
}

void CQZNativeSDK::refreshRender(const DeviceChannel* dc) {
  ElementRegistry::Ref element = Element(dc, "refreshRender");
  if (element && element->Player()) element->Player()->setParam(VMP_PID_REFRESH_RENDER, nullptr);
}

void CQZNativeSDK::enableMinPlay(const DeviceChannel* dc, int32_t value) {
  // The result is dropped, so a caller cannot tell from here whether the player took the value.
  SetPlayerInt(dc, VMP_PID_MIN_PLAY_BUFFER, value);
}
// Start and stop share one parameter id; the value 1 or 0 decides which it is.
bool CQZNativeSDK::startMinPlay(const DeviceChannel* dc) { return SetPlayerInt(dc, VMP_PID_MIN_PLAY, 1); }
bool CQZNativeSDK::stopMinPlay(const DeviceChannel* dc) { return SetPlayerInt(dc, VMP_PID_MIN_PLAY, 0); }
bool CQZNativeSDK::seekMinPlay(const DeviceChannel* dc, int32_t position) {
  return SetPlayerInt(dc, VMP_PID_MIN_PLAY_SEEK, position);
}
// Pause and resume also share an id, separate from the one for start and stop.
void CQZNativeSDK::pauseMinPlay(const DeviceChannel* dc) { SetPlayerInt(dc, VMP_PID_MIN_PLAY_PAUSE, 1); }
void CQZNativeSDK::resumeMinPlay(const DeviceChannel* dc) { SetPlayerInt(dc, VMP_PID_MIN_PLAY_PAUSE, 0); }

int32_t CQZNativeSDK::getMinPlayDuration(const DeviceChannel* dc) {
  ElementRegistry::Ref element = Element(dc, "getMinPlayDuration");
  int32_t duration = 0;
  // A missing element, a missing player and a refused query all give 0, the same as a real
  // duration of 0.
  if (!element || !element->Player() || element->Player()->getParam(VMP_PID_MIN_PLAY_DURATION, &duration) != 0) {
    return 0;
  }
  return duration;
}

bool CQZNativeSDK::setMinPlaySpeed(const DeviceChannel* dc, float speed) {
  ElementRegistry::Ref element = Element(dc, "setMinPlaySpeed");
  // The value is a float passed by address, so it cannot go through SetPlayerInt, which passes an
  // int32_t. The checks run left to right and stop before a null player is used.
  return element && element->Player() && element->Player()->setParam(VMP_PID_MIN_PLAY_SPEED, &speed) == 0;
}

bool CQZNativeSDK::rotateScreen(const DeviceChannel* dc, uint32_t mode) {
  ElementRegistry::Ref element = Element(dc, "rotateScreen");
  if (!element || !element->Player()) {
    VEX_ERROR("rotateScreen media player is NULL");
    return false;
  }
  // The mode is unsigned, so a negative number converted by the caller arrives as a huge value and
  // is refused here too.
  if (mode >= kRotateModes) {
    VEX_ERROR("rotateScreen wrong mode");
    return false;
  }
  // The player gets an angle as a float, not the mode: mode 3 becomes 270.0.
  float degrees = 90.0f * static_cast<float>(mode);
  element->Player()->setParam(VMP_PID_ROTATE_ANGLE, &degrees);
  return true;
}

bool CQZNativeSDK::setWindowRatio(const DeviceChannel* dc, int32_t mode) {
  return SetPlayerInt(dc, VMP_PID_WINDOW_RATIO, mode, "setWindowRatio media player is NULL");
}

int32_t CQZNativeSDK::BufferedAheadMs(const DeviceChannel* dc) {
  ElementRegistry::Ref element = Element(dc, "BufferedAheadMs");
  // The result can be negative, when the player's rendered time is ahead of the newest video
  // timestamp.
  return element ? BufferedMediaMs(*element) : 0;
}

int32_t CQZNativeSDK::QueuedVideoSamples(const DeviceChannel* dc) {
  ElementRegistry::Ref element = Element(dc, "QueuedVideoSamples");
  int32_t queued = 0;
  // The count is used only when the query returns 0; otherwise the caller reads an empty queue.
  if (!element || !element->Source() || element->Source()->getTrackInfo(QZ_TRACK_VIDEO, &queued) != 0) return 0;
  return queued;
}

// Writes the output only on success, so the caller must check the result before reading it; the
// pointer must not be null. The source delivers a signed value and the cast keeps its bits, so -1
// would come out as 4294967295.
bool CQZNativeSDK::NewestArrivedVideo(const DeviceChannel* dc, uint32_t* timestamp) {
  ElementRegistry::Ref element = Element(dc, "NewestArrivedVideo");
  int32_t newest = 0;
  if (!element || !element->Source() || element->Source()->getParam(VMS_PID_VIDEO_ARRIVED_TIME, &newest) != VMS_OK) {
    return false;
  }
  *timestamp = static_cast<uint32_t>(newest);
  return true;
}

int32_t CQZNativeSDK::getPlayingTime(const DeviceChannel* dc) {
  ElementRegistry::Ref element = Element(dc, "getPlayingTime");
  int32_t playing = 0;
  // A failed query reads as time 0, so 0 does not prove that playback is at its start.
  if (!element || !element->Player() || element->Player()->getParam(VMP_PID_PLAYING_TIME, &playing) != 0) return 0;
  return playing;
}

bool CQZNativeSDK::setWindowScale(const DeviceChannel* dc, int32_t x, int32_t y, float scale) {
  ElementRegistry::Ref element = Element(dc, "setWindowScale");
  if (!element || !element->Player()) {
    VEX_ERROR("setWindowScale media player is NULL");
    return false;
  }
  // Offset and scale travel in one record, so the player receives them in a single call.
  VmpWindowScale record{x, y, scale};
  element->Player()->setParam(VMP_PID_WINDOW_SCALE, &record);
  return true;
}

void CQZNativeSDK::enableRefClock(const DeviceChannel* dc) { SetPlayerInt(dc, VMP_PID_REF_CLOCK_ENABLE, 1); }
void CQZNativeSDK::disableRefClock(const DeviceChannel* dc) { SetPlayerInt(dc, VMP_PID_REF_CLOCK_ENABLE, 0); }

void CQZNativeSDK::resetRefClock(const DeviceChannel* dc) {
  // Logged before the lookup, so the request shows in the log even when the channel has no player.
  VEX_INFO("resetRefClock");
  ElementRegistry::Ref element = Element(dc, "resetRefClock");
  if (element && element->Player()) element->Player()->setParam(VMP_PID_RESET_REF_CLOCK, nullptr);
}

bool CQZNativeSDK::setPlayerSpeed(const DeviceChannel* dc, int32_t exponent) {
  return SetPlayerInt(dc, VMP_PID_PLAYER_SPEED, exponent, "setPlayerSpeed media player is NULL");
}

bool CQZNativeSDK::attachSource(const DeviceChannel* dc, const DeviceChannel* other) {
  ElementRegistry::Ref master = Element(dc, "attachSource");
  ElementRegistry::Ref slave = Element(other, "attachSource");
  // Both players are checked before either is changed, so a failed attach leaves the two as they
  // were.
  if (!master || !slave || !master->Player() || !slave->Player()) {
    VEX_ERROR("attachSource IQZMediaPlayer is null");
    return false;
  }
  // One parameter id serves both sides: the master receives the other player's pointer, the slave
  // receives null.
  master->Player()->setParam(VMP_PID_ATTACH_PLAYER, slave->Player());
  slave->Player()->setParam(VMP_PID_ATTACH_PLAYER, nullptr);
  return true;
}

bool CQZNativeSDK::deattachSource(const DeviceChannel* dc, const DeviceChannel* other) {
  ElementRegistry::Ref master = Element(dc, "deattachSource");
  ElementRegistry::Ref slave = Element(other, "deattachSource");
  // Needs both players just as attachSource does; with one missing, neither gets the detach call.
  if (!master || !slave || !master->Player() || !slave->Player()) {
    VEX_ERROR("deattachSource IQZMediaPlayer is null");
    return false;
  }
  master->Player()->setParam(VMP_PID_DETACH_PLAYER, nullptr);
  slave->Player()->setParam(VMP_PID_DETACH_PLAYER, nullptr);
  return true;
}

}  // namespace qznative
