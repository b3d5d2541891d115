#include "play_request_access.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "modules/qzsdk/registry/registry_lists.h"

static_assert(offsetof(PlayRequest, abHost2) == 24);

namespace play_request {

namespace {

constexpr int32_t kSeekOrPlaybackMode = 2;

std::string TextOf(std::string_view view) { return std::string(view); }

// Whether the token's playback side (device id, channel) applies: in mode 2
// only when the live side names no device; otherwise when the playback side
// names one.
bool PlaybackSideApplies(const PlayRequest& request) {
  if (!IsPlayback(request)) return false;
  const DeviceTokenInfo& token = request.stToken;
  if (request.nRecordSource == kSeekOrPlaybackMode) return qzsdk::FieldView(token.achLiveDeviceId).empty();
  return !qzsdk::FieldView(token.achPlaybackDeviceId).empty();
}

}  // namespace

uint32_t Window(const PlayRequest& request) {
  uint32_t window = 0;
  std::memcpy(&window, request.abHost1, sizeof(window));
  return window;
}

void SetWindow(PlayRequest& request, uint32_t window) { std::memcpy(request.abHost1, &window, sizeof(window)); }

namespace {

// Byte offsets of the carried words inside abHost2 (record bytes 24, 28, 32).
constexpr size_t kVolumeAt = 0;
constexpr size_t kRestartFlagAt = 4;
constexpr size_t kUserValueAt = 8;
constexpr size_t kTourTextAt = 12;
constexpr size_t kTourTextBytes = 512;
constexpr size_t kTourIndexAt = kTourTextAt + kTourTextBytes;

int32_t CarriedWord(const PlayRequest& request, size_t at) {
  int32_t value = 0;
  std::memcpy(&value, request.abHost2 + at, sizeof(value));
  return value;
}

void SetCarriedWord(PlayRequest& request, size_t at, int32_t value) {
  std::memcpy(request.abHost2 + at, &value, sizeof(value));
}

}  // namespace

int32_t Volume(const PlayRequest& request) { return CarriedWord(request, kVolumeAt); }

int32_t RestartFlag(const PlayRequest& request) { return CarriedWord(request, kRestartFlagAt); }

void SetVolume(PlayRequest& request, int32_t volume) { SetCarriedWord(request, kVolumeAt, volume); }

int32_t UserValue(const PlayRequest& request) { return CarriedWord(request, kUserValueAt); }

void SetUserValue(PlayRequest& request, int32_t value) { SetCarriedWord(request, kUserValueAt, value); }

std::string TourText(const PlayRequest& request) {
  const char* text = reinterpret_cast<const char*>(request.abHost2 + kTourTextAt);
  return std::string(text, strnlen(text, kTourTextBytes));
}

void SetTourText(PlayRequest& request, const std::string& text) {
  char* field = reinterpret_cast<char*>(request.abHost2 + kTourTextAt);
  const size_t length = std::min(text.size(), kTourTextBytes - 1);
  std::memcpy(field, text.data(), length);
  std::memset(field + length, 0, kTourTextBytes - length);
}

int32_t TourIndex(const PlayRequest& request) { return CarriedWord(request, kTourIndexAt); }

void SetTourIndex(PlayRequest& request, int32_t index) { SetCarriedWord(request, kTourIndexAt, index); }

bool IsGb28181(const PlayRequest& request) { return request.stChannel.nDeviceTypeId == kGb28181DeviceTypeId; }

bool IsPlayback(const PlayRequest& request) { return request.llPlayTime != 0; }

std::string DeviceSerial(const PlayRequest& request) { return TextOf(qzsdk::FieldView(request.stChannel.achSerial)); }

std::string DeviceId(const PlayRequest& request) {
  if (IsGb28181(request)) return TextOf(qzsdk::FieldView(request.stChannel.achDeviceId));
  if (PlaybackSideApplies(request)) return TextOf(qzsdk::FieldView(request.stToken.achPlaybackDeviceId));
  return TextOf(qzsdk::FieldView(request.stToken.achLiveDeviceId));
}

// Unlike the device id and the channel, the token follows the playback side
// whenever it names a device, whatever the mode.
std::string DeviceToken(const PlayRequest& request) {
  if (IsGb28181(request)) return TextOf(qzsdk::FieldView(request.stChannel.achSerial));
  const DeviceTokenInfo& token = request.stToken;
  if (IsPlayback(request) && !qzsdk::FieldView(token.achPlaybackDeviceId).empty()) {
    return TextOf(qzsdk::FieldView(token.achPlaybackToken));
  }
  return TextOf(qzsdk::FieldView(token.achLiveToken));
}

int32_t ChannelIndex(const PlayRequest& request) {
  if (IsGb28181(request)) return request.stChannel.nChannelId;
  if (PlaybackSideApplies(request)) return request.stToken.nPlaybackChannelId;
  return request.stToken.nLiveChannelId;
}

// The best distance starts at the desired rate itself, so an offered rate
// replaces it only when nearer to it than it is to 0. Distances are taken
// in 64 bits (no overflow at the ends of the range) and compared unsigned.
int32_t ChooseRate(const PlayRequest& request) {
  const int32_t desired = request.stChannel.nUploadRate;
  if (IsGb28181(request)) return desired;
  const DeviceTokenInfo& token = request.stToken;
  const int32_t count = std::clamp(token.nRateCount, 0, kMaxPlayRates);
  uint32_t best = static_cast<uint32_t>(desired);
  int32_t chosen = desired;
  for (int32_t i = 0; i < count && best != 0; ++i) {
    const int32_t rate = token.nRates[i];
    const auto distance = static_cast<uint32_t>(std::llabs(static_cast<int64_t>(desired) - rate));
    if (distance < best) {
      best = distance;
      chosen = rate;
    }
  }
  return chosen;
}

bool IsPlayTimeCovered(const PlayRequest& request) {
  if (IsGb28181(request)) return true;
  if (!IsPlayback(request) || request.nRecordSource != kSeekOrPlaybackMode) return false;
  const DeviceTokenInfo& token = request.stToken;
  return token.llCloudStart <= request.llPlayTime && request.llPlayTime < token.llCloudEnd;
}

}  // namespace play_request
