// The GB28181 service over the world's GB28181 devices and its "gb28181"
// part, served on the domain service's host: play, playback and download
// streams (their addresses name recorded segments below the options'
// recordedSegmentsUrl, which a media server holds), the media servers'
// keep-alive, closing a stream, PTZ, the recordings of a channel, the
// transport protocol and the loss figures of a store. Beside it the
// in-store listening lists of the standard service over the "listening"
// part: audio recordings (times as local-time text) and camera bindings.
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "routes/group_support.h"
#include "routes/routes.h"
#include "server/json_util.h"
#include "server/service_codes.h"

namespace cloudsim {
namespace {

// Stands for a time that is missing or unreadable. It has to stay negative: the range checks in
// OpenGbStream and BitmapQuery refuse a start below 0, and that is how they catch an absent
// start_time.
constexpr int64_t kGbNoTime = -1;

Answer GbRefuse(int code, const std::string& why) { return Answer::Envelope(code, why, ""); }
Answer GbOk(const Json::Value& data) { return JsonEnvelope(codes::kOk, "success", data); }

// The world's GB28181 device whose device id text is `sn`.
const Device* FindGbDevice(const World& world, const std::string& sn) {
  // A device counts as GB28181 by its type id or by an id that begins with "Gb"; rfind with
  // position 0 tests the prefix only. An empty sn matches nothing, even a device whose own id is
  // empty. The result points into world.devices, so it must not be kept past a change to that
  // list.
  for (const Device& device : world.devices) {
    if (device.typeId == 28181 || device.deviceId.rfind("Gb", 0) == 0) {
      if (!sn.empty() && device.deviceId == sn) return &device;
    }
  }
  return nullptr;
}

// The device and channel a stream request names; null with the refusal.
const Device* GbChannel(const Request& request, const World& world, int* channelId, Answer* refusal) {
  // refusal is written only on the paths that return null, so callers test the pointer first and
  // return refusal as it stands.
  const Device* device = FindGbDevice(world, request.Value("sn"));
  if (device == nullptr) {
    *refusal = GbRefuse(codes::kDeviceUnknown, "device not found");
    return nullptr;
  }
  // ReadSmall must run first, because the lambda compares against the number it stores in
  // *channelId. An unreadable id skips the scan, and a device with no channels is refused too,
  // since none_of is true for an empty list.
  if (!groups::ReadSmall(request.Value("channel_id"), channelId) ||
      std::none_of(device->channels.begin(), device->channels.end(),
                   [&](const Channel& c) { return c.channelId == *channelId; })) {
    *refusal = GbRefuse(codes::kChannelUnknown, "channel not found");
    return nullptr;
  }
  return device;
}

// Text that ReadNumber refuses gives the fallback and no error, so a caller that must tell bad
// input apart needs a fallback outside its valid range.
int64_t GbNumber(const Request& request, const char* key, int64_t fallback = kGbNoTime) {
  int64_t value = 0;
  return groups::ReadNumber(request.Value(key), &value) ? value : fallback;
}

// A recorded segment of the device (numbers only, so no request text
// reaches the address) below the recorded-segments folder.
std::string GbMediaUrl(RouteContext& context, const Device& device, int channelId, int64_t start) {
  const std::string& folder = context.options().recordedSegmentsUrl;
  // The folder is joined with "/" below, so it is expected without a trailing slash. Device autoId
  // 7, channel 1 and start 1700000000 give "/gb7c1_1700000000.ts" after the base.
  const std::string base = folder.empty() ? context.BaseUrl(2) + "/video/segment" : folder;
  return base + "/gb" + std::to_string(device.autoId) + "c" + std::to_string(channelId) + "_" +
         std::to_string(start) + ".ts";
}

// The port of a base address "scheme://host:port".
int GbPort(const std::string& base) {
  const size_t colon = base.rfind(':');
  int port = 0;
  return colon != std::string::npos && groups::ReadSmall(base.substr(colon + 1), &port) ? port : 0;
}

// Opens a stream of `kind` (one per kind and channel: a new one replaces
// the old) and answers its address and media server.
Answer OpenGbStream(const Request& request, RouteContext& context, const char* kind, bool timed) {
  int channelId = 0;
  Answer refusal;
  const Device* device = GbChannel(request, context.world(), &channelId, &refusal);
  if (device == nullptr) return refusal;
  if (device->online == 0) return GbRefuse(codes::kDeviceUnknown, "device offline");
  // A live stream has no time range, so both values are 0 and its address ends in "_0.ts".
  const int64_t start = timed ? GbNumber(request, "start_time") : 0;
  const int64_t end = timed ? GbNumber(request, "end_time") : 0;
  // A missing start fails the first test and a missing end the second, as -1 is never above a
  // valid start. An empty range such as 100 to 100 is refused as well.
  if (timed && (start < 0 || end <= start)) return groups::Missing("start_time/end_time");
  // The end time is only checked; neither the stream entry nor the address carries it. A speed
  // that is missing or unreadable becomes 1.
  GbStream stream{device->deviceId, channelId, kind, start, static_cast<int>(GbNumber(request, "speed", 1))};
  std::vector<GbStream>& open = context.world().gb28181.open;
  // The old entry has to go before the new one is added, since the new one matches the same test
  // and would be erased with it. Streams of different kinds on the same channel stay open side by
  // side.
  std::erase_if(open, [&](const GbStream& s) {
    return s.deviceId == stream.deviceId && s.channelId == channelId && s.kind == stream.kind;
  });
  open.push_back(stream);
  Json::Value data;
  data["url"] = GbMediaUrl(context, *device, channelId, start);
  data["http_ip"] = "127.0.0.1";
  // The keep-alive is plain http: it reaches this host when the simulator
  // runs without TLS.
  data["http_port"] = GbPort(context.BaseUrl(kDomainService));
  data["did"] = device->deviceId;
  return GbOk(data);
}

Answer PlayVideo(const Request& request, RouteContext& context) {
  return OpenGbStream(request, context, "live", false);
}
// Differs from Download only in the kind, which keeps the two as separate entries in the open
// list.
Answer PlayBack(const Request& request, RouteContext& context) {
  return OpenGbStream(request, context, "playback", true);
}
Answer Download(const Request& request, RouteContext& context) {
  return OpenGbStream(request, context, "download", true);
}

Answer CloseVideo(const Request& request, RouteContext& context) {
  int channelId = 0;
  Answer refusal;
  const Device* device = GbChannel(request, context.world(), &channelId, &refusal);
  if (device == nullptr) return refusal;
  // The order is the meaning of the request's "live" number: 1 is live, 2 playback, 3 download.
  // The texts must equal the kinds that PlayVideo, PlayBack and Download pass on, or closing would
  // match no entry.
  static const char* const kKinds[] = {"live", "playback", "download"};
  int live = 0;
  // The range check also guards the array index below, which is live - 1.
  if (!groups::ReadSmall(request.Value("live"), &live) || live < 1 || live > 3) return groups::Missing("live");
  const std::string kind = kKinds[live - 1];
  // Closing a stream that is not open erases nothing and still succeeds. An offline device can be
  // closed too, as the online check is made only on opening.
  std::erase_if(context.world().gb28181.open, [&](const GbStream& s) {
    return s.deviceId == device->deviceId && s.channelId == channelId && s.kind == kind;
  });
  return groups::Done();
}

// The media server's keep-alive; keep_live=false lets the stream go.
Answer KeepAlive(const Request& request, RouteContext& context) {
  const std::string type = request.Value("type");
  if (type != "live" && type != "playback" && type != "download") return groups::Missing("type");
  const std::string keep = request.Value("keep_live");
  if (keep != "true" && keep != "false") return groups::Missing("keep_live");
  // With keep_live=true the open list stays as it is; the request is only checked and
  // acknowledged.
  if (keep == "false") {
    // The request names no channel, so this drops the streams of that kind on every channel of the
    // device. The sn is not looked up: an unknown one matches nothing and is still answered as
    // done.
    std::erase_if(context.world().gb28181.open,
                  [&](const GbStream& s) { return s.deviceId == request.Value("sn") && s.kind == type; });
  }
  return groups::Done();
}

// PTZ answers name the user who holds the control: the caller.
Answer Ptz(const Request& request, RouteContext& context) {
  // Direction, zoom and stop all arrive here. Only the device is checked, not a channel, and no
  // position is stored, so the three answer alike.
  if (FindGbDevice(context.world(), request.Value("sn")) == nullptr) {
    return GbRefuse(codes::kDeviceUnknown, "device not found");
  }
  const Account* account = context.account();
  Json::Value data;
  // Without an account the answer keeps the same keys, with user id 0 and empty names.
  data["user_id"] = AsText(account != nullptr ? account->userId : 0);
  data["user_name"] = account != nullptr ? account->userName : "";
  data["real_name"] = account != nullptr ? account->realName : "";
  return GbOk(data);
}

// The local time of `seconds` as the service writes it, with `separator`
// between the date and the time ('T' in recordings, ' ' in audio lists).
std::string GbLocalText(int64_t seconds, char separator) {
  const auto moment = static_cast<time_t>(seconds);
  struct tm local {};
  // The text follows the time zone of the process, so the same seconds read differently on hosts
  // set to other zones. localtime_r fills the caller's own struct instead of a shared one.
  localtime_r(&moment, &local);
  char text[48] = {};
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024-01. A four-digit year
  // takes 19 characters, well within the buffer.
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d%c%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, separator, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

Answer BitmapQuery(const Request& request, RouteContext& context) {
  int channelId = 0;
  Answer refusal;
  const Device* device = GbChannel(request, context.world(), &channelId, &refusal);
  if (device == nullptr) return refusal;
  const int64_t from = GbNumber(request, "start_time");
  const int64_t to = GbNumber(request, "end_time");
  // Unlike the stream requests, from equal to to is accepted here; it finds the recordings that
  // began before that moment and end after it.
  if (from < 0 || to < from) return groups::Missing("start_time/end_time");
  Json::Value list(Json::arrayValue);
  for (const GbRecording& recording : context.world().gb28181.recordings) {
    if (recording.deviceId != device->deviceId || recording.channelId != channelId) continue;
    // Touching ends do not overlap: a recording from 100 to 200 is left out of a query from 200 to
    // 300. One that overlaps in part is listed with its full times, not cut to the query.
    if (recording.end <= from || recording.start >= to) continue;
    Json::Value element;
    element["b"] = GbLocalText(recording.start, 'T');
    element["e"] = GbLocalText(recording.end, 'T');
    element["s"] = recording.size;
    element["u"] = recording.unit;
    list.append(element);
  }
  Json::Value data;
  data["list"] = list;
  return GbOk(data);
}

// With add false this only reads and may return null; with add true it never returns null. Adding
// can move the entries, so a pointer from an earlier call must not be used after it.
GbProtocol* FindGbProtocol(World& world, const std::string& sn, bool add) {
  for (GbProtocol& protocol : world.gb28181.protocols) {
    if (protocol.deviceId == sn) return &protocol;
  }
  if (!add) return nullptr;
  // The zeros equal what ProtocolGet answers for a device without an entry, so creating one does
  // not change the setting not being written.
  world.gb28181.protocols.push_back(GbProtocol{sn, 0, 0});
  return &world.gb28181.protocols.back();
}

Answer ProtocolGet(const Request& request, RouteContext& context) {
  const std::string sn = request.Value("sn");
  if (FindGbDevice(context.world(), sn) == nullptr) return GbRefuse(codes::kDeviceUnknown, "device not found");
  const std::string type = request.Value("type");
  if (type != "1" && type != "2") return groups::Missing("type");
  // Looks up without adding, so a query leaves the world unchanged.
  const GbProtocol* protocol = FindGbProtocol(context.world(), sn, false);
  Json::Value data;
  data["protocol"] = protocol == nullptr ? 0 : (type == "1" ? protocol->live : protocol->playback);
  return GbOk(data);
}

Answer ProtocolSet(const Request& request, RouteContext& context) {
  const std::string sn = request.Value("sn");
  if (FindGbDevice(context.world(), sn) == nullptr) return GbRefuse(codes::kDeviceUnknown, "device not found");
  const std::string type = request.Value("type");
  int value = 0;
  // All input is checked before the lookup that may add an entry, so a refused request leaves none
  // behind. Type 1 sets the live protocol, type 2 the playback one.
  if ((type != "1" && type != "2") || !groups::ReadSmall(request.Value("protocol"), &value) || value < 0 ||
      value > 1) {
    return groups::Missing("type/protocol");
  }
  GbProtocol* protocol = FindGbProtocol(context.world(), sn, true);
  (type == "1" ? protocol->live : protocol->playback) = value;
  return groups::Done();
}

Answer LossRate(const Request& request, RouteContext& context) {
  int64_t storeId = 0;
  if (!groups::ReadNumber(request.Value("store_id"), &storeId)) return groups::Missing("store_id");
  if (context.world().FindStore(storeId) == nullptr) return GbRefuse(codes::kStoreUnknown, "store not found");
  Json::Value data;
  // These values stand for a known store without a loss entry. If a store has several entries, the
  // last one wins, as the loop runs to the end.
  data["loss_rate"] = "0";
  data["is_warn"] = 0;
  for (const GbLoss& loss : context.world().gb28181.losses) {
    if (loss.storeId != storeId) continue;
    data["loss_rate"] = loss.lossRate;
    data["is_warn"] = loss.isWarn;
  }
  return GbOk(data);
}

Answer AudioList(const Request& request, RouteContext& context) {
  // The defaults leave the range open on either side, so a request without times lists recordings
  // of any time, where BitmapQuery would refuse it.
  const int64_t from = GbNumber(request, "start_time", 0);
  const int64_t to = GbNumber(request, "end_time", INT64_MAX);
  // Null means the parameter is absent and no filter applies; this is why Find is used here and
  // not Value.
  const std::string* bindSn = request.Find("bind_sn");
  // 0 means any channel, and an unreadable channel_id falls back to it as well.
  const int64_t channel = GbNumber(request, "channel_id", 0);
  const std::string& folder = context.options().recordedSegmentsUrl;
  Json::Value list(Json::arrayValue);
  for (const ListeningAudio& audio : context.world().listening.audio) {
    // The end is start plus duration and is exclusive: audio at 1000 lasting 60 is left out from
    // 1060 on, but still listed for a start_time of 1059.
    if (audio.start + audio.duration <= from || audio.start >= to) continue;
    if (bindSn != nullptr && audio.bindSn != *bindSn) continue;
    if (channel != 0 && audio.channelId != channel) continue;
    Json::Value entry;
    entry["id"] = audio.id;
    entry["alias"] = audio.alias;
    // A recording without a clip gets an empty url, not the bare folder address.
    entry["url"] = audio.clip.empty() ? "" : (folder.empty() ? context.BaseUrl(2) + "/video/segment" : folder) + "/" + audio.clip;
    entry["start_time"] = GbLocalText(audio.start, ' ');
    entry["duration"] = std::to_string(audio.duration);
    // A negative size marks an unknown one; the key is then left out, as audio_device_sn is when
    // empty.
    if (audio.fileSize >= 0) entry["file_size"] = static_cast<Json::Int64>(audio.fileSize);
    if (!audio.audioDeviceSn.empty()) entry["audio_device_sn"] = audio.audioDeviceSn;
    list.append(entry);
  }
  Json::Value data;
  data["list"] = list;
  return GbOk(data);
}

Answer BindList(const Request& request, RouteContext& context) {
  int64_t storeId = 0;
  if (!groups::ReadNumber(request.Value("store_id"), &storeId)) return groups::Missing("store_id");
  // The array itself is the answer's data, not wrapped in a "list" key as in AudioList. The store
  // is not looked up, so an unknown one gives an empty array where LossRate refuses.
  Json::Value data(Json::arrayValue);
  for (const ListeningBinding& binding : context.world().listening.bindings) {
    if (binding.storeId != storeId) continue;
    Json::Value entry;
    entry["sn"] = binding.sn;
    entry["device_id"] = binding.deviceId;
    entry["channel_id"] = std::to_string(binding.channelId);
    entry["store_id"] = std::to_string(binding.storeId);
    data.append(entry);
  }
  return GbOk(data);
}

}  // namespace

void AddGb28181Routes(Dispatcher& dispatcher) {
  // Holds the routes that share the domain service and need a token; a route that differs in
  // either is added on its own below.
  const struct {
    const char* method;
    const char* path;
    Handler handler;
  } gbRoutes[] = {
      {"GET", "/gb28181/device/play_video", PlayVideo},
      {"GET", "/gb28181/device/play_back", PlayBack},
      {"GET", "/gb28181/device/download", Download},
      {"GET", "/gb28181/device/close_video", CloseVideo},
      {"GET", "/gb28181/direction/ctl", Ptz},
      {"GET", "/gb28181/zoom/ctl", Ptz},
      {"GET", "/gb28181/ptz/stop", Ptz},
      {"GET", "/gb28181/device/bitmap_query", BitmapQuery},
      {"GET", "/gb28181/device/protocol/get", ProtocolGet},
      {"POST", "/gb28181/device/protocol/set", ProtocolSet},
      {"GET", "/gb28181/device/loss_rate_get", LossRate},
  };
  for (const auto& route : gbRoutes) {
    dispatcher.AddRoute(kDomainService, route.method, route.path, route.handler, TokenRule::Required);
  }
  // Registered without a token: KeepAlive never reads the account and finds the stream by sn and
  // type alone.
  dispatcher.AddRoute(kDomainService, "GET", "/media_keep_alive", KeepAlive, TokenRule::None);
  dispatcher.AddRoute(kStandardService, "GET", "/intel_listen/audio/audio_video_list", AudioList,
                      TokenRule::Required);
  dispatcher.AddRoute(kStandardService, "POST", "/intel_listen/device/video_bluetooth_list", BindList,
                      TokenRule::Required);
}

}  // namespace cloudsim
