// Settings kept per device: the preset points of a channel with its watch
// point, the account's preset names, PTZ control, the eye-distance
// threshold and installation of face cameras, record-server nodes, signed
// storage addresses and store tags. What a caller sets is kept by the
// simulator, so a later list shows it.
#include "routes/routes.h"
#include "server/json_util.h"
#include "server/service_codes.h"

#include <charconv>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <tuple>

namespace cloudsim {
namespace {

// The eye distance a face camera starts with.
constexpr int kDefaultEyeDistance = 40;
// In seconds, as it is added to NowSeconds: a signed address runs out after one hour.
constexpr int64_t kSignedLifetime = 3600;

// One stored position of a channel; its number is the key of the map that holds it.
struct Preset {
  std::string name;
  int status = 1;
};

// A dotId of 0 means that no watch point is set. SetPoint refuses numbers below 1, so 0 cannot be
// mistaken for a preset.
struct WatchPoint {
  int dotId = 0;
  int time = 0;
};

using ChannelKey = std::pair<int64_t, int>;

// Everything the routes of this file remember, one per dispatcher.
struct SettingState {
  // Guards all the fields below. OnChannel takes it for its handlers, while the handlers for names
  // and eye distances take it themselves. It is not recursive, so a ChannelHandler must not lock
  // it again.
  std::mutex mutex;
  // Channel first, then preset number. The inner map is ordered, which gives ListPoints its
  // ascending numbers.
  std::map<ChannelKey, std::map<int, Preset>> presets;
  // Kept apart from the presets and tied to them by number only, so DeletePoint has to clear the
  // entry itself.
  std::map<ChannelKey, WatchPoint> watchPoints;
  std::map<ChannelKey, int64_t> ptzHolder;  // the user steering the camera
  std::map<std::pair<std::string, int>, int> eyeDistances;  // serial, channel
  // The place in this list makes the id that NameList reports, so removing or reordering entries
  // would change the ids of others.
  std::vector<std::string> pointNames;
};

// Accepts a text only when all of it is one number within int64_t; "7x" and "" are refused, "-7"
// is not. Callers check the sign and range they need.
bool ReadSettingNumber(const std::string& text, int64_t* value) {
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, *value);
  return !text.empty() && ec == std::errc() && stop == end;
}

// Reads an int parameter and leaves *value untouched when it returns false.
bool ReadInt(const Request& request, const char* key, int* value) {
  int64_t wide = 0;
  // The range is tested on the wide value before the cast: 2147483648 is refused here instead of
  // turning into a negative int.
  if (!ReadSettingNumber(request.Value(key), &wide) || wide < INT32_MIN || wide > INT32_MAX) return false;
  *value = static_cast<int>(wide);
  return true;
}

Answer SettingMissing(const char* key) {
  return Answer::Envelope(codes::kMissingParameter, std::string(key) + " is required", "");
}

// The answer of the setters, which have no data to return beyond an empty object.
Answer SettingDone() { return Answer::Envelope(0, "success", "{}"); }

const Device* FindSettingDevice(const World& world, int64_t autoId) {
  for (const Device& d : world.devices) {
    if (d.autoId == autoId) return &d;
  }
  return nullptr;
}

// The face camera routes name a device by its serial, the other routes by autoId. The text must
// match exactly, and the first match wins.
const Device* FindBySerial(const World& world, const std::string& serial) {
  for (const Device& d : world.devices) {
    if (d.serial == serial) return &d;
  }
  return nullptr;
}

bool SettingHasChannel(const Device& device, int channelId) {
  for (const Channel& c : device.channels) {
    if (c.channelId == channelId) return true;
  }
  return false;
}

// The device and channel of the query, or the refusal to send instead.
bool ReadChannel(const Request& request, const World& world, ChannelKey* key, Answer* refusal) {
  // The checks run from parameter to device to channel, and the first that fails decides the code
  // sent. On success only *key is written, on failure only *refusal, so the caller must look at
  // the result before using either.
  int64_t autoId = 0;
  int channelId = 0;
  if (!ReadSettingNumber(request.Value("device_auto_id"), &autoId)) {
    *refusal = SettingMissing("device_auto_id");
    return false;
  }
  if (!ReadInt(request, "channel_id", &channelId)) {
    *refusal = SettingMissing("channel_id");
    return false;
  }
  const Device* device = FindSettingDevice(world, autoId);
  if (device == nullptr) {
    *refusal = Answer::Envelope(codes::kDeviceUnknown, "device not found", "");
    return false;
  }
  if (!SettingHasChannel(*device, channelId)) {
    *refusal = Answer::Envelope(codes::kChannelUnknown, "channel not found", "");
    return false;
  }
  *key = {autoId, channelId};
  return true;
}

// Routes on one channel: the handler gets the channel and the locked state.
using ChannelHandler = std::function<Answer(const Request&, const ChannelKey&, SettingState&, RouteContext&)>;

// Turns a ChannelHandler into a route handler. The returned function holds its own copy of the
// shared pointer, so the state lives as long as any route that uses it.
Handler OnChannel(const std::shared_ptr<SettingState>& state, ChannelHandler handler) {
  return [state, handler](const Request& request, RouteContext& context) {
    ChannelKey key;
    Answer refusal;
    // Done before locking: this step reads only the request and the world, and a refused request
    // never waits for the mutex.
    if (!ReadChannel(request, context.world(), &key, &refusal)) return refusal;
    // Held until the handler has returned its answer, so its steps, such as finding a preset and
    // then erasing it, act as one against other requests.
    std::lock_guard<std::mutex> lock(state->mutex);
    return handler(request, key, *state, context);
  };
}

// The preset the query names, or null with the refusal set.
const Preset* NamedPreset(const Request& request, const ChannelKey& key, SettingState& state, int* dotId,
                          Answer* refusal) {
  // Must be called with the state locked. *dotId is filled in as soon as the number is readable,
  // even if no such preset exists.
  if (!ReadInt(request, "dot_id", dotId)) {
    *refusal = SettingMissing("dot_id");
    return nullptr;
  }
  // A channel without presets gets an empty entry here, which lists the same as no entry at all.
  const auto& points = state.presets[key];
  const auto found = points.find(*dotId);
  if (found == points.end()) {
    *refusal = Answer::Envelope(codes::kPointUnknown, "preset not found", "");
    return nullptr;
  }
  // Points into the map, so it is good only until this preset is erased or the lock is released.
  return &found->second;
}

Answer ListPoints(const Request&, const ChannelKey& key, SettingState& state, RouteContext&) {
  Json::Value data(Json::arrayValue);
  // Numbers come out ascending whatever the order they were set in: presets 5, 2 and 9 are listed
  // as 2, 5, 9.
  for (const auto& [number, preset] : state.presets[key]) {
    Json::Value e(Json::objectValue);
    e["number"] = number;
    e["name"] = preset.name;
    e["status"] = preset.status;
    data.append(e);
  }
  return Answer::Envelope(0, "success", CompactJson(data));
}

Answer SetPoint(const Request& request, const ChannelKey& key, SettingState& state, RouteContext&) {
  int dotId = 0;
  // Zero and negative numbers are refused because a WatchPoint uses 0 for none.
  if (!ReadInt(request, "dot_id", &dotId) || dotId <= 0) return SettingMissing("dot_id");
  if (request.Value("dot_name").empty()) return SettingMissing("dot_name");
  // Setting a number that exists replaces its name. A watch point on that number stays, since it
  // refers to the number and not to the name.
  state.presets[key][dotId] = Preset{request.Value("dot_name"), 1};
  return SettingDone();
}

Answer DeletePoint(const Request& request, const ChannelKey& key, SettingState& state, RouteContext&) {
  int dotId = 0;
  Answer refusal;
  if (NamedPreset(request, key, state, &dotId, &refusal) == nullptr) return refusal;
  state.presets[key].erase(dotId);
  // Without this the watch point would go on naming a preset that is gone. With a watch point of
  // preset 3 and time 60, deleting 3 resets both values to 0, while deleting 2 changes nothing.
  if (state.watchPoints[key].dotId == dotId) state.watchPoints[key] = WatchPoint{};
  return SettingDone();
}

// Turning to a preset, with or without a snapshot, needs only that it exists.
Answer TurnToPoint(const Request& request, const ChannelKey& key, SettingState& state, RouteContext&) {
  int dotId = 0;
  Answer refusal;
  // No position is stored, so a later request cannot tell that the camera was turned.
  return NamedPreset(request, key, state, &dotId, &refusal) == nullptr ? refusal : SettingDone();
}

Answer SetWatchPoint(const Request& request, const ChannelKey& key, SettingState& state, RouteContext&) {
  int dotId = 0;
  int time = 0;
  int enable = 0;
  Answer refusal;
  // The preset must exist even when the watch point is being switched off.
  if (NamedPreset(request, key, state, &dotId, &refusal) == nullptr) return refusal;
  if (!ReadInt(request, "time", &time) || time < 0) return SettingMissing("time");
  if (!ReadInt(request, "enable", &enable)) return SettingMissing("enable");
  // Switching off drops the preset but keeps the time: dot_id 3 with time 60 and enable 0 is
  // stored as 0 and 60. Any enable other than 0 switches on.
  state.watchPoints[key] = enable != 0 ? WatchPoint{dotId, time} : WatchPoint{0, time};
  return SettingDone();
}

Answer GetWatchPoint(const Request&, const ChannelKey& key, SettingState& state, RouteContext&) {
  // For a channel that never had a watch point this creates an empty one, so the answer is preset
  // 0 and time 0 rather than an error.
  const WatchPoint& watch = state.watchPoints[key];
  Json::Value data(Json::objectValue);
  data["default"] = AsText(watch.dotId);
  data["time"] = watch.time;
  return Answer::Envelope(0, "success", CompactJson(data));
}

// Gives one user at a time control of a channel. The type is checked to be 1 to 6 but not stored,
// as no movement is simulated. The account is used without a test for null, so the request must
// have one.
Answer PtzStart(const Request& request, const ChannelKey& key, SettingState& state, RouteContext& context) {
  int type = 0;
  if (!ReadInt(request, "type", &type) || type < 1 || type > 6) return SettingMissing("type");
  const int64_t me = context.account()->userId;
  const auto holder = state.ptzHolder.find(key);
  // The holder may start again, for instance with another type. Control has no time limit here: it
  // stays with the user until that user's own PtzStop.
  if (holder != state.ptzHolder.end() && holder->second != me) {
    const Account* other = context.world().FindUser(holder->second);
    Json::Value data(Json::objectValue);
    data["user_id"] = AsText(holder->second);
    // A holder who is no longer found among the users still blocks the camera; only the names are
    // left empty.
    data["user_name"] = other != nullptr ? other->userName : "";
    data["real_name"] = other != nullptr ? other->realName : "";
    return Answer::Envelope(codes::kPtzHeld, "the camera is controlled by another user", CompactJson(data));
  }
  state.ptzHolder[key] = me;
  return SettingDone();
}

Answer PtzStop(const Request&, const ChannelKey& key, SettingState& state, RouteContext& context) {
  const auto holder = state.ptzHolder.find(key);
  // Only the holder's own stop releases the camera. A stop from someone else, or with no holder,
  // changes nothing and still reports success.
  if (holder != state.ptzHolder.end() && holder->second == context.account()->userId) state.ptzHolder.erase(holder);
  return SettingDone();
}

Handler NameList(const std::shared_ptr<SettingState>& state) {
  return [state](const Request&, RouteContext& context) {
    std::lock_guard<std::mutex> lock(state->mutex);
    Json::Value data(Json::arrayValue);
    for (size_t i = 0; i < state->pointNames.size(); ++i) {
      Json::Value e(Json::objectValue);
      // Ids count from 1 in the order the names were added. They are made on each call and not
      // stored.
      e["id"] = std::to_string(i + 1);
      e["point_name"] = state->pointNames[i];
      e["b_auto_id"] = AsText(context.world().business.id);
      // The times are fixed texts, the same for each name, and do not show when it was added.
      e["ceate_time"] = "2026-01-01 08:00:00";
      e["last_update_time"] = "2026-01-01 08:00:00";
      data.append(e);
    }
    return Answer::Envelope(0, "success", CompactJson(data));
  };
}

Handler NameAdd(const std::shared_ptr<SettingState>& state) {
  return [state](const Request& request, RouteContext&) {
    const std::string name = request.Value("name");
    if (name.empty()) return SettingMissing("name");
    std::lock_guard<std::mutex> lock(state->mutex);
    // Names are not compared with those already there: adding "Door" twice gives two entries with
    // ids 1 and 2.
    state->pointNames.push_back(name);
    return SettingDone();
  };
}

// The face camera of the query's serial and channel, or the refusal.
const Device* FaceCamera(const Request& request, const World& world, int* channelId, Answer* refusal) {
  // Here device_id carries the serial, not autoId. The world is read without the state's lock,
  // which the callers take only after this succeeds.
  const Device* device = FindBySerial(world, request.Value("device_id"));
  if (device == nullptr) {
    *refusal = Answer::Envelope(codes::kDeviceUnknown, "device not found", "");
    return nullptr;
  }
  // Unlike ReadChannel, an unreadable channel_id gets the same code as a channel the device does
  // not have. The number is read first, since the lookup uses it.
  if (!ReadInt(request, "channel_id", channelId) || !SettingHasChannel(*device, *channelId)) {
    *refusal = Answer::Envelope(codes::kChannelUnknown, "channel not found", "");
    return nullptr;
  }
  return device;
}

Handler GetEyeDistance(const std::shared_ptr<SettingState>& state) {
  return [state](const Request& request, RouteContext& context) {
    int channelId = 0;
    Answer refusal;
    const Device* device = FaceCamera(request, context.world(), &channelId, &refusal);
    if (device == nullptr) return refusal;
    std::lock_guard<std::mutex> lock(state->mutex);
    // Must use the same key as SetEyeDistance, serial and channel, or a value that was set would
    // not be found again.
    const auto found = state->eyeDistances.find({device->serial, channelId});
    Json::Value data(Json::objectValue);
    // The default is only reported, not stored, so the map holds just the values someone has set.
    data["ipd"] = std::to_string(found != state->eyeDistances.end() ? found->second : kDefaultEyeDistance);
    data["1000062"] = "1";
    return Answer::Envelope(0, "success", CompactJson(data));
  };
}

Handler SetEyeDistance(const std::shared_ptr<SettingState>& state) {
  return [state](const Request& request, RouteContext& context) {
    int channelId = 0;
    Answer refusal;
    const Device* device = FaceCamera(request, context.world(), &channelId, &refusal);
    if (device == nullptr) return refusal;
    int ipd = 0;
    // Checked after the camera, so an unknown device is reported before a bad distance.
    if (!ReadInt(request, "ipd", &ipd) || ipd <= 0) return SettingMissing("ipd");
    std::lock_guard<std::mutex> lock(state->mutex);
    // Replaces an earlier value; each channel of a device has its own.
    state->eyeDistances[{device->serial, channelId}] = ipd;
    return SettingDone();
  };
}

// A face camera belongs to the face group of its store's group.
int64_t FaceGroup(const World& world, const Device& device) {
  // Gives 0 when the device's store is not found, so callers always have a number to send.
  const Store* store = world.FindStore(device.storeId);
  return store != nullptr ? store->groupId : 0;
}

Answer FaceDeviceList(const Request& request, RouteContext& context) {
  int64_t storeId = 0;
  if (!ReadSettingNumber(request.Value("store_id"), &storeId)) return SettingMissing("store_id");
  Json::Value list(Json::arrayValue);
  for (const Device& d : context.world().devices) {
    // Each device of the store is listed, without a look at its type. An unknown store gives an
    // empty list, not an error.
    if (d.storeId != storeId) continue;
    Json::Value e(Json::objectValue);
    e["device_auto_id"] = AsText(d.autoId);
    e["group_id"] = AsText(FaceGroup(context.world(), d));
    list.append(e);
  }
  Json::Value data(Json::objectValue);
  data["list"] = list;
  return Answer::Envelope(0, "success", CompactJson(data));
}

Answer FaceCheckConfig(const Request& request, RouteContext& context) {
  int64_t autoId = 0;
  if (!ReadSettingNumber(request.Value("device_auto_id"), &autoId)) return SettingMissing("device_auto_id");
  const Device* device = FindSettingDevice(context.world(), autoId);
  if (device == nullptr) return Answer::Envelope(codes::kDeviceUnknown, "device not found", "");
  // The installation values are fixed and the same for each device; only the ids in the answer
  // depend on the request.
  Json::Value parameters(Json::objectValue);
  parameters["config_install_site"] = "entrance";
  parameters["config_lens_type"] = "4mm";
  parameters["config_install_high"] = "2.8";
  parameters["config_install_size"] = "3.5";
  Json::Value data(Json::objectValue);
  data["group_id"] = AsText(FaceGroup(context.world(), *device));
  data["b_auto_id"] = AsText(context.world().business.id);
  data["store_id"] = AsText(device->storeId);
  data["device_auto_id"] = AsText(device->autoId);
  data["parameter_json"] = parameters;
  return Answer::Envelope(0, "success", CompactJson(data));
}

// The record node of a device and the push-message server: the
// simulator's record and push-message server on loopback (for the push type
// "10007" the one of pushServerPort when set); no node while none runs. The
// node service carries its text under "message".
Answer RecordNode(const Request& request, RouteContext& context) {
  if (request.Value("type_id").empty()) return SettingMissing("type_id");
  const Options& options = context.options();
  const bool push = request.Value("type_id") == "10007";
  // With recordServerPort 9001 and pushServerPort 9002, type "10007" gets 9002 and other types
  // 9001. With pushServerPort 0, "10007" gets 9001 too.
  const int port = push && options.pushServerPort != 0 ? options.pushServerPort : options.recordServerPort;
  Json::Value root(Json::objectValue);
  root["code"] = 0;
  root["message"] = "success";
  // Set up front as an array, so that a caller finds an empty list rather than null when there is
  // no node.
  root["data"] = Json::Value(Json::arrayValue);
  if (port > 0) {
    Json::Value node(Json::objectValue);
    node["ip"] = "127.0.0.1";
    node["port"] = port;
    root["data"].append(node);
  }
  return Answer::Text(200, CompactJson(root), "application/json; charset=utf-8");
}

// Adds only the expiry time and leaves the rest as it was. At time 1000, "a" becomes
// "a?expires=4600" and "a?b=1" becomes "a?b=1&expires=4600".
std::string Signed(const std::string& address, int64_t now) {
  return address + (address.find('?') == std::string::npos ? "?" : "&") + "expires=" +
         std::to_string(now + kSignedLifetime);
}

Answer SignedUrl(const Request& request, RouteContext& context) {
  const std::string video = request.Value("video_url");
  if (video.empty()) return SettingMissing("video_url");
  Json::Value data(Json::objectValue);
  // The expiry counts from the moment of the request, so asking again later gives a later one.
  data["video_url"] = Signed(video, context.NowSeconds());
  return Answer::Envelope(0, "success", CompactJson(data));
}

Answer BatchSignedUrl(const Request& request, RouteContext& context) {
  const std::string joined = request.Value("files_url");
  if (joined.empty()) return SettingMissing("files_url");
  Json::Value files(Json::arrayValue);
  std::stringstream in(joined);
  std::string piece;
  while (std::getline(in, piece, ',')) {
    // Empty pieces are skipped: "a,,b" gives two addresses, and "," gives an empty list. A comma
    // always separates, so an address that contains one is split.
    if (!piece.empty()) files.append(Signed(piece, context.NowSeconds()));
  }
  Json::Value data(Json::objectValue);
  data["files_url"] = files;
  return Answer::Envelope(0, "success", CompactJson(data));
}

// One tag per group that holds stores, named after the group.
Answer StoreTags(const Request&, RouteContext& context) {
  const World& world = context.world();
  Json::Value data(Json::arrayValue);
  for (const Group& group : world.groups) {
    Json::Value ids(Json::arrayValue);
    for (const Store& store : world.stores) {
      // Only stores directly in the group count, and a store whose groupId matches no group
      // appears under no tag.
      if (store.groupId == group.id) ids.append(AsText(store.id));
    }
    if (ids.empty()) continue;
    Json::Value tag(Json::objectValue);
    tag["tag_id"] = AsText(group.id);
    tag["tag_name"] = group.name;
    tag["store_ids"] = ids;
    data.append(tag);
  }
  return Answer::Envelope(0, "success", CompactJson(data));
}

}  // namespace

void AddDeviceSettingRoutes(Dispatcher& dispatcher) {
  // Made once per call, so each dispatcher set up here starts with empty settings of its own,
  // which last as long as its routes.
  const auto state = std::make_shared<SettingState>();
  // Registers each route with a token required, so a route added through it cannot leave that out.
  // It captures by reference and must not outlive this function.
  const auto add = [&](int service, const char* method, const char* path, Handler handler) {
    dispatcher.AddRoute(service, method, path, std::move(handler), TokenRule::Required);
  };
  add(kBaseService, "GET", "/point/listpoint", OnChannel(state, ListPoints));
  add(kBaseService, "GET", "/point/set", OnChannel(state, SetPoint));
  add(kBaseService, "GET", "/point/del", OnChannel(state, DeletePoint));
  add(kBaseService, "GET", "/point/turn", OnChannel(state, TurnToPoint));
  // Shares TurnToPoint with the route above, so both give the same answers.
  add(kBaseService, "GET", "/point/turn_print", OnChannel(state, TurnToPoint));
  add(kBaseService, "GET", "/point/setdefault", OnChannel(state, SetWatchPoint));
  add(kBaseService, "GET", "/point/getdefault", OnChannel(state, GetWatchPoint));
  add(kBaseService, "GET", "/point/namelist", NameList(state));
  add(kBaseService, "POST", "/point/nameadd", NameAdd(state));
  add(kBaseService, "GET", "/ptz/ptz_start", OnChannel(state, PtzStart));
  add(kBaseService, "GET", "/ptz/ptz_stop", OnChannel(state, PtzStop));
  add(kStandardService, "GET", "/face/ipd/get", GetEyeDistance(state));
  add(kStandardService, "GET", "/face/ipd/set", SetEyeDistance(state));
  // This route and those below, unlike the ones above, are given no state: they read the request,
  // the world, the options and the clock, and take no lock.
  add(kStandardService, "GET", "/face/check_config/get", FaceCheckConfig);
  add(kWebsiteService, "GET", "/recognition/face/device/get_device_list", FaceDeviceList);
  add(kDiscoveryService, "GET", "/middleware/tws/node_sorted_get", RecordNode);
  add(kStandardService, "GET", "/marlisk/cos/get_signed_url", SignedUrl);
  add(kStandardService, "POST", "/marlisk/cos/get_batch_signed_url", BatchSignedUrl);
  add(kBaseService, "GET", "/store/list_tag", StoreTags);
}

}  // namespace cloudsim
