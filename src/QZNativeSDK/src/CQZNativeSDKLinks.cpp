// The facade's links: GB28181 (2), audio (10) and direct-camera (20)
// channels played from an address by a media source of QZHLSSource.
#include "CQZNativeSDK.h"
#include "VexMSFrom.h"
#include "mediakit/vex_log.h"

namespace qznative {

namespace {
constexpr int32_t kLinkPlayModePlayback = 2;
// seekLink passes on only durations above this: 500 is left out, 501 is set.
constexpr uint32_t kShortestAudioDurationMs = 500;

// A null channel reads as kind 0, which matches no link kind, so the methods that require a
// certain kind refuse it before looking up an element.
uint16_t KindOf(const DeviceChannel* dc) { return dc ? dc->upload_rate : 0; }
// This and ChannelOf serve the log lines, giving an empty serial and channel 0 for a null channel.
const char* SerialOf(const DeviceChannel* dc) { return dc ? dc->serial.c_str() : ""; }
int ChannelOf(const DeviceChannel* dc) { return dc ? dc->channel : 0; }
}  // namespace

// Creates the element, prepares its player and opens the source, but starts neither; playLink runs
// them, or seekLink for an audio link.
bool CQZNativeSDK::openLink(const DeviceChannel* dc, const std::string* url, HWND window, const PlayOption* option) {
  VEX_INFO("openLink start!");
  if (!dc || !url) return false;
  wrapper_.NativeElementGenerator(*dc, *url, window);
  ElementRegistry::Ref element = Element(dc, "openLink");
  if (!element || !element->Player()) {
    VEX_ERROR("openLink can not get media player");
    return false;
  }
  const PrepareResults prepared = PreparePlayer(element->Player(), window, option);
  if (!element->Source()) {
    VEX_ERROR("openLink can not get media source");
    return false;
  }
  // Each call returns 0 on success, so the sum is 0 when all three went well, and a lone error of
  // 5 is logged as 0x5. The watermark result is left out: unlike in startPlay, a missing image
  // does not keep a link from opening.
  const int32_t sum = prepared.window + prepared.renderer + element->Source()->open();
  if (sum != 0) {
    VEX_ERROR("openLink run return 0x%x", static_cast<uint32_t>(sum));
    return false;
  }
  return true;
}

bool CQZNativeSDK::playLink(const DeviceChannel* dc) {
  VEX_INFO("playLink  start !");
  // Audio links are started by seekLink, which runs the source and the player itself.
  if (KindOf(dc) == QZ_LINK_AUDIO) {
    VEX_ERROR("playLink dc.upload_rate can not be 10");
    return false;
  }
  ElementRegistry::Ref element = Element(dc, "playLink");
  if (!element || !element->Source() || !element->Player()) {
    VEX_ERROR("playLink media source or media player is null");
    return false;
  }
  // The source and the player are both started, whatever the other returns.
  const int32_t sum = element->Source()->run() + element->Player()->run();
  if (sum != 0) {
    VEX_ERROR("playLink run return 0x%x", static_cast<uint32_t>(sum));
    return false;
  }
  return true;
}

// Does different work for the two kinds. For an audio link it positions and starts playing; for a
// GB28181 link it only sets playback mode and duration on the player, ignores start_ms and leaves
// the start to playLink.
bool CQZNativeSDK::seekLink(LinkSeek seek) {
  VEX_INFO("seekLink  start_ms=%u duration_ms=%u !", seek.start_ms, seek.duration_ms);
  const uint16_t kind = KindOf(seek.dc);
  if (kind != QZ_LINK_AUDIO && kind != QZ_LINK_GB28181) {
    VEX_ERROR("seekLink dc.upload_rate must be 10/2");
    return false;
  }
  ElementRegistry::Ref element = Element(seek.dc, "seekLink");
  if (!element || !element->Source() || !element->Player()) {
    VEX_ERROR("seekLink media source or media player is null");
    return false;
  }
  IQZMediaSource* source = element->Source();
  IQZMediaPlayer* player = element->Player();
  int32_t sum = 0;
  if (kind == QZ_LINK_AUDIO) {
    const auto startMs = static_cast<int32_t>(seek.start_ms);
    // Start 0 means from the beginning and needs no seek. Otherwise a source that refuses the
    // position ends the call before anything is run.
    if (startMs > 0 && source->seekTo(&startMs) != 0) {
      VEX_ERROR("seekTo ms=%d", startMs);
      return false;
    }
    if (seek.duration_ms > kShortestAudioDurationMs) {
      const auto duration = static_cast<int32_t>(seek.duration_ms);
      source->setParam(VMS_PID_DURATION, &duration);
    }
    // The source runs first, then the player is moved to the same position, then it runs. With
    // start_ms 3000 the order is source seek to 3000, source run, player seek to 3000, player run;
    // with 0 both seeks fall away.
    const int32_t sourceRun = source->run();
    if (startMs > 0) player->seekTo(&startMs);
    sum = sourceRun + player->run();
  } else {
    // A GB28181 link with no duration has nothing to set, so the player keeps its mode and the
    // call succeeds.
    if (seek.duration_ms == 0) return true;
    int32_t mode = kLinkPlayModePlayback;
    auto duration = static_cast<int32_t>(seek.duration_ms);
    sum = player->setParam(VMP_PID_PLAY_MODE, &mode) + player->setParam(VMP_PID_PLAY_DURATION, &duration);
  }
  if (sum != 0) {
    VEX_ERROR("seekLink run return 0x%x", static_cast<uint32_t>(sum));
    return false;
  }
  return true;
}

bool CQZNativeSDK::stopLink(const DeviceChannel* dc) {
  int32_t sum = 0;
  {
    // As in stopPlay, the block ends the reference before the element is cleared.
    ElementRegistry::Ref element = Element(dc, "stopLink");
    if (!element || !element->Source() || !element->Player()) {
      VEX_ERROR("stopLink media source or media player is null");
      return false;
    }
    sum = element->Player()->stop() + element->Source()->stop();
  }
  // The element is removed even when a stop reported an error; the sum is judged only afterwards,
  // so false here does not mean that the link is still registered.
  wrapper_.NativeElementClear(*dc);
  if (sum != 0) {
    VEX_ERROR("stopLink stop return 0x%x", static_cast<uint32_t>(sum));
    return false;
  }
  return true;
}

// Gives the player of an audio link a further media source and runs it again. The link's own
// source object is not needed here, so only the player is checked.
bool CQZNativeSDK::appendLink(const DeviceChannel* dc, const VexMSFrom* from) {
  if (!from) return false;
  VEX_INFO("appendLink VexMSFrom _url:%s, _seek_ms:%d", from->_url, from->_seek_ms);
  if (KindOf(dc) != QZ_LINK_AUDIO) {
    VEX_ERROR("appendLink dc.upload_rate must be 10");
    return false;
  }
  ElementRegistry::Ref element = Element(dc, "appendLink");
  if (!element || !element->Player()) {
    VEX_ERROR("appendLink media source or media player is null");
    return false;
  }
  // setParam on the player takes a non-const pointer, so it gets a local copy and the caller's
  // structure stays untouched.
  VexMSFrom copy = *from;
  element->Player()->setParam(VMP_PID_MEDIA_SOURCE_FROM, &copy);
  const int32_t run = element->Player()->run();
  if (run != 0) {
    VEX_ERROR("appendLink run return 0x%x", static_cast<uint32_t>(run));
    return false;
  }
  return true;
}

// Points the source of a GB28181 link at a new origin and, if a play time is given, moves the
// player there. The player is not stopped or run again.
bool CQZNativeSDK::replaceLink(const DeviceChannel* dc, const VexMSFrom* from) {
  if (!from) return false;
  VEX_INFO("replaceLink url=%s time=%d s !", from->_url, from->_play_s);
  if (KindOf(dc) != QZ_LINK_GB28181) {
    VEX_ERROR("replaceLink dc.upload_rate must be 2");
    return false;
  }
  ElementRegistry::Ref element = Element(dc, "replaceLink");
  if (!element || !element->Source() || !element->Player()) {
    VEX_ERROR("replaceLink[%s-%d] media source or media player is null", SerialOf(dc), ChannelOf(dc));
    return false;
  }
  const int32_t set = element->Source()->setParam(VMS_PID_MEDIA_SOURCE_FROM, from);
  if (set != 0) {
    VEX_ERROR("replaceLink[%s-%d] setParam VMS_PID_MEDIA_SOURCE_FROM err=%d", SerialOf(dc), ChannelOf(dc), set);
    return false;
  }
  // Play time 0 means that only the source changes, and neither the player's clock nor its
  // position is touched.
  if (from->_play_s == 0) return true;
  // The reference clock is reset before the seek, so that the new position is not measured against
  // the time of the replaced media. With _play_s 90 the player is then sent to 90.
  element->Player()->setParam(VMP_PID_RESET_REF_CLOCK, nullptr);
  int32_t position = from->_play_s;
  const int32_t seek = element->Player()->seekTo(&position);
  if (seek != 0) {
    VEX_ERROR("replaceLink[%s-%d] seekTo err=%d", SerialOf(dc), ChannelOf(dc), seek);
    return false;
  }
  return true;
}

// The clock speed is set first and decides the result: if the player refuses it, the player speed
// is not sent at all. speed is a copy, so its fields can be passed by address.
bool CQZNativeSDK::controlLink(LinkSpeed speed) {
  VEX_INFO("controlLink player_speed=%d clock_speed=%.1f !", speed.player_speed, static_cast<double>(speed.clock_speed));
  if (KindOf(speed.dc) != QZ_LINK_GB28181) {
    VEX_ERROR("controlLink dc.upload_rate must be 2");
    return false;
  }
  ElementRegistry::Ref element = Element(speed.dc, "controlLink");
  if (!element || !element->Player()) {
    VEX_ERROR("controlLink[%s-%d] media player is null", SerialOf(speed.dc), ChannelOf(speed.dc));
    return false;
  }
  const int32_t set = element->Player()->setParam(VMP_PID_CLOCK_SPEED, &speed.clock_speed);
  if (set != 0) {
    VEX_ERROR("controlLink[%s-%d] setParam VMP_PID_CLOCK_SPEED err=%d", SerialOf(speed.dc), ChannelOf(speed.dc), set);
    return false;
  }
  element->Player()->setParam(VMP_PID_PLAYER_SPEED, &speed.player_speed);
  return true;
}

}  // namespace qznative
