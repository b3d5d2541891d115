/*
 * Parses number parameters strictly, checks that a device and its channel exist in the world, and
 * builds the common envelopes. Failure comes back as false, or as a null pointer with the refusal
 * filled in, so callers test the result before using an output.
 */
#include "routes/group_support.h"

#include <charconv>
#include <climits>

#include "server/service_codes.h"

namespace cloudsim::groups {
namespace {

bool HasChannel(const Device& device, int channelId) {
  for (const Channel& channel : device.channels) {
    if (channel.channelId == channelId) return true;
  }
  return false;
}

}  // namespace

// from_chars takes a minus but no plus or blank; "12a" stores 12 yet returns false, because
// parsing stops before the end.
bool ReadNumber(const std::string& text, int64_t* value) {
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, *value);
  return !text.empty() && ec == std::errc() && stop == end;
}

bool ReadSmall(const std::string& text, int* value) {
  int64_t wide = 0;
  // Checking the wide value before narrowing refuses 2147483648 instead of letting it wrap.
  if (!ReadNumber(text, &wide) || wide < INT32_MIN || wide > INT32_MAX) return false;
  *value = static_cast<int>(wide);
  return true;
}

const Device* FindChannelDevice(const World& world, int64_t deviceAutoId, int channelId, Answer* refusal) {
  const Device* device = world.FindDevice(deviceAutoId);
  if (device == nullptr) {
    *refusal = Answer::Envelope(codes::kDeviceUnknown, "device not found", "");
    return nullptr;
  }
  if (!HasChannel(*device, channelId)) {
    *refusal = Answer::Envelope(codes::kChannelUnknown, "channel not found", "");
    return nullptr;
  }
  return device;
}

Answer Missing(const std::string& what) { return Answer::Envelope(codes::kMissingParameter, what, ""); }

Answer Done(const std::string& dataJson) { return Answer::Envelope(codes::kOk, "success", dataJson); }

}  // namespace cloudsim::groups
