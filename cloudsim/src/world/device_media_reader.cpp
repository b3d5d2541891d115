/*
 * Reads how a device's video looks and when it was recorded, checking each value, and derives the
 * variants a device can send. The readers start from a fallback, so a caller can pass the world's
 * defaults when reading a device's own object. SubStream and SwitchedResolution return changed
 * copies and leave the original as it was; ClipName turns the media into a name that tells such
 * variants apart.
 */
#include "world/device_media_reader.h"

#include <algorithm>

#include "server/json_readers.h"

namespace cloudsim {

using namespace worldread;

namespace {

// Both limits are allowed values. The fallback goes through the same check.
int InRange(const Json::Value& object, const char* key, const std::string& where, int fallback, int low, int high) {
  const int value = Small(object, key, where, fallback);
  if (value < low || value > high) {
    throw WorldError(where + "." + key + " must be from " + std::to_string(low) + " to " + std::to_string(high));
  }
  return value;
}

}  // namespace

// Gives, for example, "h264-1920x1080-25fps-10s-2048kbps-alaw"; a bitrate of 0 and missing audio
// leave their parts out.
std::string DeviceMedia::ClipName() const {
  return codec + "-" + std::to_string(width) + "x" + std::to_string(height) + "-" + std::to_string(fps) + "fps-" +
         std::to_string(seconds) + "s" + (bitrateKbps > 0 ? "-" + std::to_string(bitrateKbps) + "kbps" : "") +
         (audio ? "-alaw" : "");
}

DeviceMedia DeviceMedia::SubStream() const {
  constexpr int kSubHeight = 360;
  constexpr int kSubKbps = 512;
  // A picture already this low is its own sub stream, bitrate included.
  if (height <= kSubHeight) return *this;
  DeviceMedia sub = *this;
  sub.height = kSubHeight;
  // Keeps the aspect ratio and rounds an odd width up to even: 1278x720 gives 639, then 640. Very
  // narrow pictures are held at 16.
  sub.width = std::max(16, (width * kSubHeight / height + 1) & ~1);
  if (sub.bitrateKbps > kSubKbps) sub.bitrateKbps = kSubKbps;
  return sub;
}

DeviceMedia DeviceMedia::SwitchedResolution() const {
  constexpr int kSmallestSide = 16;
  DeviceMedia switched = *this;
  // Two thirds of each side, made even: 1920x1080 becomes 1280x720.
  switched.width = std::max(kSmallestSide, (width * 2 / 3 + 1) & ~1);
  switched.height = std::max(kSmallestSide, (height * 2 / 3 + 1) & ~1);
  return switched;
}

DeviceMedia ReadDeviceMedia(const Json::Value& holder, const char* key, const std::string& where,
                            const DeviceMedia& fallback) {
  DeviceMedia media = fallback;
  const Json::Value& object = Member(holder, key, Json::objectValue, where);
  if (object.isNull()) return media;
  const std::string at = where + "." + key;
  media.codec = Text(object, "codec", at, media.codec);
  if (media.codec != "h264" && media.codec != "h265") throw WorldError(at + ".codec must be h264 or h265");
  media.width = InRange(object, "width", at, media.width, 16, 4096);
  media.height = InRange(object, "height", at, media.height, 16, 4096);
  if (media.width % 2 != 0 || media.height % 2 != 0) throw WorldError(at + " needs an even width and height");
  media.fps = InRange(object, "fps", at, media.fps, 1, 60);
  media.seconds = InRange(object, "seconds", at, media.seconds, 1, 60);
  media.bitrateKbps = InRange(object, "bitrate_kbps", at, media.bitrateKbps, 0, 50000);
  const Json::Value& audio = Member(object, "audio", Json::booleanValue, at);
  // Tested for null so that an explicit false turns audio off while an absent member keeps the
  // fallback.
  if (!audio.isNull()) media.audio = audio.asBool();
  return media;
}

std::vector<RecordPeriod> ReadRecordPeriods(const Json::Value& holder, const char* key, const std::string& where,
                                            const std::vector<RecordPeriod>& fallback, int64_t nowSeconds) {
  // Only an absent list takes the fallback; an empty one means no recordings.
  if (Member(holder, key, Json::arrayValue, where).isNull()) return fallback;
  std::vector<RecordPeriod> periods;
  ForEachOf(holder, key, where, [&](const Json::Value& period, const std::string& at) {
    RecordPeriod read{Number(period, "start", at), Number(period, "end", at)};
    // With now at 1000000, -3600 to 0 becomes 996400 to 1000000. If either number is above 0, both
    // are taken as absolute.
    if (read.start <= 0 && read.end <= 0) {
      read.start += nowSeconds;
      read.end += nowSeconds;
    }
    if (read.end <= read.start) throw WorldError(at + " ends before it starts");
    periods.push_back(read);
  });
  return periods;
}

}  // namespace cloudsim
