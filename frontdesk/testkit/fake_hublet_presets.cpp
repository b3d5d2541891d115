// The fake player module's camera control and preset cache.
#include <string>

#include "testkit/fake_hublet.h"

namespace {

// Puts a space before each value, so "PlayerControl" with 5 gives "HubletQzSdk.PlayerControl 5".
// The list holds long long so that int arguments widen inside the braces without a narrowing
// error.
std::string PresetCallText(const char* operation, std::initializer_list<long long> values) {
  std::string text = std::string("HubletQzSdk.") + operation;
  for (long long value : values) text += " " + std::to_string(value);
  return text;
}

}  // namespace

// Only the command reaches the recorded text; the window is ignored.
int FakeQzSdk::PlayerControl(HWND, int command) {
  fakehub::RecordCall(PresetCallText("PlayerControl", {command}));
  return 1;
}

// Returns a pointer to the held entry rather than a copy, or null when the device and channel have
// none.
const DevDotList* FakeQzSdk::FindDevDot(int deviceAutoId, int channelIndex) {
  fakehub::RecordCall("HubletQzSdk.FindDevDot");
  const auto found = dotLists.find({deviceAutoId, channelIndex});
  return found == dotLists.end() ? nullptr : &found->second;
}

// Unlike FindDevDot, this fills a copy with only the dots that are set. On false, out is
// untouched; a list with no set dot still returns true with empty dots.
bool FakeQzSdk::GetDevDot(int deviceAutoId, int channelIndex, DevDotList* out) {
  fakehub::RecordCall("HubletQzSdk.GetDevDot");
  const auto found = dotLists.find({deviceAutoId, channelIndex});
  if (found == dotLists.end() || !out) return false;
  *out = DevDotList{deviceAutoId, channelIndex, {}};
  for (const DevDot& dot : found->second.dots) {
    // Flags 1, 0, 1 leave the first and third dots, in their held order.
    if (dot.setFlag == 1) out->dots.push_back(dot);
  }
  return true;
}

const DevDotWatcher* FakeQzSdk::FindDevDotTurn(int deviceAutoId, int channelIndex) {
  fakehub::RecordCall("HubletQzSdk.FindDevDotTurn");
  const auto found = dotWatchers.find({deviceAutoId, channelIndex});
  return found == dotWatchers.end() ? nullptr : &found->second;
}

// A cache without any names is answered like no cache at all, with null.
const PresetCache* FakeQzSdk::GetDevDotCache() {
  fakehub::RecordCall("HubletQzSdk.GetDevDotCache");
  return dotNames && dotNames->HasDotNames() ? dotNames.get() : nullptr;
}

int FakeQzSdk::TurnDevDot(int storeId, int deviceAutoId, int channelIndex, int index) {
  fakehub::RecordCall(PresetCallText("TurnDevDot", {storeId, deviceAutoId, channelIndex, index}));
  return 1;
}

// The name follows the index in the text, although it comes before it in the parameters. The held
// dot lists do not change, so FindDevDot keeps its earlier answer.
int FakeQzSdk::SetDevDot(int deviceAutoId, int channelIndex, const char* name, int index) {
  fakehub::RecordCall(PresetCallText("SetDevDot", {deviceAutoId, channelIndex, index}) + " " + (name ? name : ""));
  return 1;
}

int FakeQzSdk::DelDevDot(int deviceAutoId, int channelIndex, int index) {
  fakehub::RecordCall(PresetCallText("DelDevDot", {deviceAutoId, channelIndex, index}));
  return 1;
}

int FakeQzSdk::SetDevDotWatcher(int deviceAutoId, int channelIndex, int indexOrId, int time, int enable) {
  fakehub::RecordCall(PresetCallText("SetDevDotWatcher", {deviceAutoId, channelIndex, indexOrId, time, enable}));
  return 1;
}

int FakeDevice::GetDevicePtzSpeed(const char* key) {
  fakehub::RecordCall("HubletDevice.GetDevicePtzSpeed");
  const auto found = ptzSpeeds.find(key ? key : "");
  return found == ptzSpeeds.end() ? 0 : found->second;
}

// The level is stored as well as recorded, so GetDevicePtzSpeed returns it for the same key
// afterwards. Both methods treat a null key as the empty one.
int FakeDevice::SetDevicePtzSpeed(const char* key, int level) {
  const std::string serial = key ? key : "";
  fakehub::RecordCall("HubletDevice.SetDevicePtzSpeed " + serial + " " + std::to_string(level));
  ptzSpeeds[serial] = level;
  return 1;
}
