// The facade's device operations through the remote camera and the network
// instance, and sound and recording: the device's audio stays on while the
// user listens or a recording runs.
#include <cstdio>

#include "CQZNativeSDK.h"
#include "mediakit/vex_log.h"

namespace qznative {

namespace {
// Links whose sound is switched at the player alone, with no device command. Direct-camera links
// (20) are not among them and take the device path in SwitchAudio; a null channel gives false.
bool IsCloudLink(const DeviceChannel* dc) {
  return dc && (dc->upload_rate == QZ_LINK_GB28181 || dc->upload_rate == QZ_LINK_AUDIO);
}
}  // namespace

bool CQZNativeSDK::sendAction(const DeviceChannel* dc, int32_t action, int32_t value) {
  ElementRegistry::Ref element = Element(dc, "sendAction");
  return element && element->Camera() && element->Camera()->sendAction(action, value);
}

// A zero length is sent as two zero bytes, whatever data points to. Negative lengths are refused
// before the cast, which would turn -1 into 4294967295.
bool CQZNativeSDK::speak(const DeviceChannel* dc, const void* data, int32_t length) {
  ElementRegistry::Ref element = Element(dc, "speak");
  if (!element || !element->Camera() || length < 0 || (length > 0 && !data)) return false;
  static const uint8_t kSilence[2] = {0, 0};
  if (length == 0) return element->Camera()->speak(kSilence, sizeof kSilence);
  return element->Camera()->speak(data, static_cast<uint32_t>(length));
}

// Takes the same checks as speak, but a zero length goes to the camera unchanged, and data may
// then be null.
bool CQZNativeSDK::transferUserData(const DeviceChannel* dc, const void* data, int32_t length) {
  ElementRegistry::Ref element = Element(dc, "transferUserData");
  if (!element || !element->Camera() || length < 0 || (length > 0 && !data)) return false;
  return element->Camera()->transferUserData(data, static_cast<uint32_t>(length));
}

// An element with a camera asks the device; one without asks its media source. True says only that
// the query was accepted, not that records exist.
bool CQZNativeSDK::queryNvrHistory(const DeviceChannel* dc, uint32_t start, uint32_t end) {
  ElementRegistry::Ref element = Element(dc, "queryNvrHistory");
  if (!element) return false;
  if (element->Camera()) return element->Camera()->queryNvrHistory(start, end);
  if (!element->Source()) return false;
  // The source expects the end first: start 100 and end 200 become {200, 100}, while the camera
  // call above takes them in the natural order.
  const int32_t range[2] = {static_cast<int32_t>(end), static_cast<int32_t>(start)};
  return element->Source()->setParam(VMS_PID_TIME_RANGE, range) == 0;
}

// A result of 0 can also mean that there is no element or no camera.
int64_t CQZNativeSDK::getStreamStatistic(const DeviceChannel* dc) {
  ElementRegistry::Ref element = Element(dc, "getStreamStatistic");
  return element && element->Camera() ? static_cast<int64_t>(element->Camera()->getStreamStatistic()) : 0;
}

bool CQZNativeSDK::isNetworkReady() { return wrapper_.Network() && wrapper_.Network()->isReady(); }

void CQZNativeSDK::networkReserved1() {
  if (wrapper_.Network()) wrapper_.Network()->reserved1();
}

void CQZNativeSDK::networkReserved2() {
  if (wrapper_.Network()) wrapper_.Network()->reserved2();
}

// The element must have a camera; SwitchAudio, startRecord and stopRecord each check this before
// calling.
bool CQZNativeSDK::SwitchDeviceAudio(CNativeElement& element, bool on) {
  return element.Camera()->sendAction(on ? qzabi::QZ_ACTION_DEVICE_AUDIO_ON : qzabi::QZ_ACTION_DEVICE_AUDIO_OFF, 0);
}

namespace {

// The texts of switching the sound on and off.
struct AudioTexts {
  // The two cloud texts are written to stdout with fputs and carry their own newline; the others
  // go through the log macros.
  const char* cloudDone;
  const char* cloudNoPlayer;
  const char* noPlayer;
  const char* noCamera;
  const char* deviceFailed;
  const char* done;
};

const AudioTexts kAudioOn{"enable cloud audio!\n", "enable audio! can,t to get hls player instance\n",
                          "enableAudio can not get media player instance",
                          "enableAudio can not get remote camera instance", "failed to enable audio to net source!",
                          "enable audio successfully!"};
const AudioTexts kAudioOff{"disable cloud audio\n", "diablea audio! can,t to get hls player instance\n",
                           "disableAudio can not get media player instance",
                           "disableAudio can not get remote camera instance", "failed to disable audio to net source!",
                           "disable audio successfully!"};

}  // namespace

// Two flags of the element decide about the device's audio: userAudio, set here, and recordAudio,
// set by startRecord and stopRecord. The device may fall silent only when neither needs it, while
// the player's sound follows the user alone.
bool CQZNativeSDK::SwitchAudio(const DeviceChannel* dc, bool on) {
  const AudioTexts& texts = on ? kAudioOn : kAudioOff;
  ElementRegistry::Ref element = Element(dc, on ? "enableAudio" : "disableAudio");
  int32_t value = on ? 1 : 0;
  if (IsCloudLink(dc)) {
    if (!element || !element->Player()) {
      std::fputs(texts.cloudNoPlayer, stdout);
      return false;
    }
    std::fputs(texts.cloudDone, stdout);
    element->Player()->setParam(VMP_PID_AUDIO_ENABLE, &value);
    element->userAudio = on;
    VEX_INFO("%s", texts.done);
    return true;
  }
  if (!element) return false;
  if (!element->Player() || !element->Camera()) {
    // With the player or the camera missing, the wish is kept in audioEnabled and a player that
    // does exist is still switched. userAudio stays unchanged, and the call reports failure.
    if (element->Player()) element->Player()->setParam(VMP_PID_AUDIO_ENABLE, &value);
    element->audioEnabled = on;
    VEX_ERROR("%s", element->Player() ? texts.noCamera : texts.noPlayer);
    return false;
  }
  // The device's audio goes off only when no recording needs it; a device
  // that refuses to switch it on leaves the player silent.
  if (on || !element->recordAudio) {
    // Skipped when the user mutes during a recording: with on false and recordAudio true no
    // command is sent, the player below goes silent and the recording keeps its sound.
    if (!SwitchDeviceAudio(*element, on)) {
      VEX_ERROR("%s", texts.deviceFailed);
      // A device that refuses to switch off is only logged; the player is still muted and
      // userAudio cleared.
      if (on) return false;
    }
  }
  element->Player()->setParam(VMP_PID_AUDIO_ENABLE, &value);
  element->userAudio = on;
  VEX_INFO("%s", texts.done);
  return true;
}

bool CQZNativeSDK::enableAudio(const DeviceChannel* dc) { return SwitchAudio(dc, true); }

bool CQZNativeSDK::disableAudio(const DeviceChannel* dc) { return SwitchAudio(dc, false); }

bool CQZNativeSDK::startRecord(const DeviceChannel* dc, const char* targetPath) {
  if (!targetPath) return false;
  ElementRegistry::Ref element = Element(dc, "startRecord");
  if (!element) return false;
  // When the user already listens, the device's audio is on and needs no command. Failing to
  // switch it on is logged but does not stop the recording, which then goes on without that sound.
  if (!element->userAudio) {
    if (!element->Camera()) {
      VEX_ERROR("start record can not get remote camera instance");
    } else if (!SwitchDeviceAudio(*element, true)) {
      VEX_ERROR("failed to enable audio to net source!");
    }
  }
  // From here on SwitchAudio leaves the device's audio on when the user mutes.
  element->recordAudio = true;
  if (!element->Player()) {
    VEX_ERROR("startRecord can not get media player instance");
    return false;
  }
  int32_t on = 1;
  element->Player()->setParam(VMP_PID_RECORD, &on);
  element->Player()->setParam(VMP_PID_RECORD_FILE, const_cast<char*>(targetPath));
  return true;
}

// Gives the device's audio back unless the user is listening. If the user muted during the
// recording, userAudio is false and the switch-off that SwitchAudio held back is sent now; if the
// user still listens, the device stays on.
bool CQZNativeSDK::stopRecord(const DeviceChannel* dc) {
  ElementRegistry::Ref element = Element(dc, "stopRecord");
  if (!element) return false;
  if (!element->userAudio) {
    if (!element->Camera()) {
      VEX_ERROR("stop record can not get remote camera instance");
    } else if (!SwitchDeviceAudio(*element, false)) {
      VEX_ERROR("failed to disable audio to net source!");
    }
  }
  element->recordAudio = false;
  if (!element->Player()) {
    VEX_ERROR("stopRecord can not get media player instance");
    return false;
  }
  int32_t off = 0;
  // Only the player's answer decides the result; trouble with the device's audio was just logged.
  return element->Player()->setParam(VMP_PID_RECORD, &off) == 0;
}

}  // namespace qznative
