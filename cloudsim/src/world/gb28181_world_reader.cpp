/*
 * Fills the GB28181 world and the listening world from their JSON objects. Both public functions
 * work alike: reset the target, stop at null, then append each list through a per-entry reader.
 * The start and end times pass through GbWorldTime on the way, so the stored values are seconds
 * since 1970 even where the file gave an offset.
 */
#include "world/gb28181_world_reader.h"

#include "server/json_readers.h"

#include <vexor/base/clock.h>

namespace cloudsim {
namespace {

// A time not above 0 counts back from the moment the world is read, so a
// world can seed recordings of the last hours.
int64_t GbWorldTime(int64_t seeded) { return seeded > 0 ? seeded : seeded + vexbase::Clock().WallTimeMs() / 1000; }

GbRecording ReadGbRecording(const Json::Value& v, const std::string& where) {
  GbRecording recording;
  recording.deviceId = worldread::Text(v, "device_id", where);
  recording.channelId = worldread::Small(v, "channel_id", where, 1);
  // Read at 1700000000, a start of -7200 and an end of -3600 become 1699992800 and 1699996400, a
  // recording from two hours ago to one hour ago. An end of 0 is the moment of reading.
  recording.start = GbWorldTime(worldread::Number(v, "start", where));
  recording.end = GbWorldTime(worldread::Number(v, "end", where));
  // The size is text and means something only together with the unit; when the file gives neither,
  // the pair is "1" and "MB".
  recording.size = worldread::Text(v, "size", where, "1");
  recording.unit = worldread::Text(v, "unit", where, "MB");
  return recording;
}

GbProtocol ReadGbProtocol(const Json::Value& v, const std::string& where) {
  return GbProtocol{worldread::Text(v, "device_id", where), worldread::Small(v, "live", where), worldread::Small(v, "playback", where)};
}

GbLoss ReadGbLoss(const Json::Value& v, const std::string& where) {
  return GbLoss{worldread::Number(v, "store_id", where), worldread::Text(v, "loss_rate", where, "0"), worldread::Small(v, "is_warn", where)};
}

ListeningAudio ReadListeningAudio(const Json::Value& v, const std::string& where) {
  ListeningAudio audio;
  audio.id = worldread::Text(v, "id", where);
  audio.bindSn = worldread::Text(v, "bind_sn", where);
  audio.channelId = worldread::Small(v, "channel_id", where, 1);
  audio.start = GbWorldTime(worldread::Number(v, "start", where));
  // A length, not a moment, so it must not go through GbWorldTime as the start does.
  audio.duration = worldread::Number(v, "duration", where);
  // The fallback of -1 keeps a size the file leaves out apart from a real size of 0.
  audio.fileSize = worldread::Number(v, "file_size", where, -1);
  audio.audioDeviceSn = worldread::Text(v, "audio_device_sn", where);
  audio.alias = worldread::Text(v, "alias", where);
  audio.clip = worldread::Text(v, "clip", where);
  return audio;
}

ListeningBinding ReadListeningBinding(const Json::Value& v, const std::string& where) {
  // Filled by position, so the calls must follow the field order of ListeningBinding.
  return ListeningBinding{worldread::Text(v, "sn", where), worldread::Text(v, "device_id", where), worldread::Small(v, "channel_id", where, 1),
                          worldread::Number(v, "store_id", where)};
}

}  // namespace

void ReadGb28181World(const Json::Value& gb, Gb28181World* out) {
  *out = Gb28181World{};
  if (gb.isNull()) return;
  worldread::AppendEachOf(gb, "recordings", "gb28181", &ReadGbRecording, &out->recordings);
  worldread::AppendEachOf(gb, "protocols", "gb28181", &ReadGbProtocol, &out->protocols);
  worldread::AppendEachOf(gb, "losses", "gb28181", &ReadGbLoss, &out->losses);
}

void ReadListeningWorld(const Json::Value& listening, ListeningWorld* out) {
  *out = ListeningWorld{};
  if (listening.isNull()) return;
  worldread::AppendEachOf(listening, "audio", "listening", &ReadListeningAudio, &out->audio);
  worldread::AppendEachOf(listening, "bindings", "listening", &ReadListeningBinding, &out->bindings);
}

}  // namespace cloudsim
