// The camera parameters of the world's devices: the middleware service's
// device-command relay ("cmd=" and a JSON command naming a command word,
// the device and its channel counted from 0), and the endpoints of the
// base, standard and statgin services that keep the face rule and counting
// areas, the sensitivity range, the version, the car-park rectangle, the
// customer-flow parameters and filter, and take screenshots. What a write
// sets is kept per device, so a later read shows it.
#include <json/json.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>

#include "routes/routes.h"
#include "server/json_readers.h"
#include "server/json_util.h"
#include "server/service_codes.h"
#include "world/camera_state.h"

namespace cloudsim {
namespace {

// How the relay answers a command word's read.
enum class Envelope { Code, Error };

// One row makes a setting known to the relay for both reading and writing; RunCommand also uses
// the name as the key under which CameraState keeps the value.
struct RelaySetting {
  const char* name;  // "get_<name>_req" reads it, "set_<name>_req" writes it
  bool perStream;    // kept per stream ("sub_channel" 0 or 1)
  Envelope envelope;
};

// Rows are looked up by name, so their order has no meaning. RunCommand dereferences the lookup of
// "tfcard_info" without a null check, so that row has to stay as long as the card commands do.
constexpr RelaySetting kRelaySettings[] = {
    {"frame_rate", true, Envelope::Code},
    {"iframe_interval", true, Envelope::Code},
    {"picture_brightness", true, Envelope::Code},
    {"picture_contrast", true, Envelope::Code},
    {"picture_saturation", true, Envelope::Code},
    {"picture_sharpening", true, Envelope::Code},
    {"picture_quality", true, Envelope::Error},
    {"stream_resolution", true, Envelope::Error},
    {"bitrate", true, Envelope::Code},
    {"wide_dynamic", false, Envelope::Code},
    {"backlight_compensation", false, Envelope::Code},
    {"light_inhibition", false, Envelope::Code},
    {"thirdparty_feature", false, Envelope::Code},
    {"channel_name", false, Envelope::Code},
    {"motion_detect", false, Envelope::Code},
    {"fmix_rule", false, Envelope::Error},
    {"tfcard_info", false, Envelope::Error},
    {"record_mode", false, Envelope::Error},
    {"storage_plan", false, Envelope::Error},
    {"extra_alg_parameter", false, Envelope::Error},
};

// Members of a command's data that address it rather than set anything.
const std::set<std::string> kAddressMembers = {"channel", "device_id", "sub_channel", "from", "alg"};

// Gives null for an unknown name and also for the empty name WordName returns, so callers can
// chain the two and test once. The row lives in a constant table, so the pointer stays valid.
const RelaySetting* FindRelaySetting(const std::string& name) {
  for (const RelaySetting& setting : kRelaySettings) {
    if (name == setting.name) return &setting;
  }
  return nullptr;
}

// "<prefix><name>_req" gives the name; empty when the word has another form.
std::string WordName(const std::string& word, const std::string& prefix) {
  static const std::string kSuffix = "_req";
  // The length test comes first so that the subtractions below cannot wrap around, and it also
  // turns away a word with nothing between prefix and suffix, such as "get__req".
  if (word.size() <= prefix.size() + kSuffix.size() || word.compare(0, prefix.size(), prefix) != 0 ||
      word.compare(word.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) {
    return {};
  }
  // "get_bitrate_req" with the prefix "get_" has 15 characters; less 4 for the prefix and 4 for
  // the suffix, the 7 from position 4 are "bitrate".
  return word.substr(prefix.size(), word.size() - prefix.size() - kSuffix.size());
}

// The HTTP status is 200 for refusals too; a caller learns of a failure from the code inside the
// body.
Answer JsonAnswer(const Json::Value& root) { return Answer::Text(200, CompactJson(root), "application/json; charset=utf-8"); }

// The relay's answers: {"code","message","data"} or {"error","reason","data"}.
Answer RelayAnswer(Envelope envelope, int code, const std::string& message, const Json::Value& data,
                   const Json::Value& serial) {
  // Only the names of the first two members depend on the envelope; "data" is the same in both. A
  // null serial is left out of the answer, which is how CodeAnswer gets a body without one.
  Json::Value root(Json::objectValue);
  root[envelope == Envelope::Code ? "code" : "error"] = code;
  root[envelope == Envelope::Code ? "message" : "reason"] = message;
  root["data"] = data;
  if (!serial.isNull()) root["serial"] = serial;
  return JsonAnswer(root);
}

// The "code" form without a serial, for the relay's writes and refusals and for several of the
// plain endpoints. Without a third argument "data" is an empty object, not null.
Answer CodeAnswer(int code, const std::string& message, const Json::Value& data = Json::Value(Json::objectValue)) {
  return RelayAnswer(Envelope::Code, code, message, data, Json::Value());
}

// The answer of the service's own endpoints: {"code","msg","data"}.
Answer MsgAnswer(int code, const std::string& msg, const Json::Value& data = Json::Value(Json::objectValue)) {
  return JsonEnvelope(code, msg, data);
}

// Numbers count as one kind because the parser gives 5 and 5.5 different types; comparing types
// alone would refuse 5.5 for a setting kept as 5.
bool SameKind(const Json::Value& a, const Json::Value& b) {
  if (a.isNumeric() && b.isNumeric()) return true;
  return a.type() == b.type();
}

// Lays the members of a write over the kept setting; false (nothing
// changed) when a member has another JSON type than the one kept.
bool Merge(Json::Value& kept, const Json::Value& data, const std::set<std::string>& skipped) {
  // A kept value that is not an object yet becomes an empty one, which then accepts members of any
  // type.
  if (!kept.isObject()) kept = Json::Value(Json::objectValue);
  // All members are checked before the first is stored, so a refused write is never half applied.
  // With {"a":1} kept, {"a":"x","b":2} is refused and "b" is not added, while {"a":3,"b":2}
  // changes one member and adds the other.
  for (const std::string& key : data.getMemberNames()) {
    if (skipped.contains(key)) continue;
    if (kept.isMember(key) && !SameKind(kept[key], data[key])) return false;
  }
  for (const std::string& key : data.getMemberNames()) {
    // A nested object or list replaces the kept one whole; merging goes one level deep only.
    if (!skipped.contains(key)) kept[key] = data[key];
  }
  return true;
}

// The thirdparty features are kept by name: a write changes the features
// it names and keeps the others.
bool MergeFeatures(Json::Value& kept, const Json::Value& data) {
  // `data` is const, so a missing list reads as null and is refused by the next test.
  const Json::Value& written = data["feature_list"];
  if (!written.isArray()) return false;
  Json::Value& features = kept["feature_list"];
  // Every feature is checked before any is stored, for the same all-or-nothing result as in Merge.
  for (const Json::Value& feature : written) {
    if (!feature["name"].isString() || !feature["value"].isString()) return false;
  }
  for (const Json::Value& feature : written) {
    bool found = false;
    // Only "value" is overwritten, so other members of a kept feature survive. With A=1 and B=2
    // kept, a write of B=3 and C=4 leaves A=1, B=3, C=4.
    for (Json::Value& old : features) {
      if (old["name"] == feature["name"]) {
        old["value"] = feature["value"];
        found = true;
      }
    }
    // An unknown feature is added as sent, with whatever other members it has. If the same name
    // comes twice in one write, the second finds the entry just added and sets its value.
    if (!found) features.append(feature);
  }
  return true;
}

// The record mode's supported modes arrive as one text joined by ",".
bool MergeRecordMode(Json::Value& kept, Json::Value data) {
  // The text is turned into a list before the merge because Merge compares types and would refuse
  // a text where a list is kept. Data that already carries a list goes through unchanged. `data`
  // is passed by value, so the command itself is not altered.
  if (data["support_list"].isString()) {
    Json::Value list(Json::arrayValue);
    const std::string joined = data["support_list"].asString();
    size_t at = 0;
    while (at <= joined.size()) {
      const size_t comma = joined.find(',', at);
      const std::string name = joined.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      // Empty pieces are dropped: "a,,b," gives the list "a", "b", and an empty text gives an
      // empty list.
      if (!name.empty()) list.append(name);
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    data["support_list"] = list;
  }
  std::set<std::string> skipped = kAddressMembers;
  // The record mode is not kept per stream, so here "sub_channel" does not choose a slot; it is
  // stored as one of the setting's own values.
  skipped.erase("sub_channel");
  return Merge(kept, data, skipped);
}

// What ReadCommand hands to RunCommand once the address has been checked. `device` points into the
// world and is not owned; `channelId` counts from 1, although the command's own data counts from
// 0; `data` still holds the address members, which the merges skip.
struct Command {
  Json::Value serial;
  std::string word;
  Json::Value data;
  const Device* device = nullptr;
  int channelId = 0;
  int stream = 0;
};

// Reads the command of a relay request; an answer to send instead when it
// is not one.
bool ReadCommand(const Request& request, const World& world, Command* command, Answer* refusal) {
  Json::Value root;
  if (request.Value("v") != "1") {
    *refusal = CodeAnswer(codes::kMissingParameter, "v must be 1");
    return false;
  }
  // The object test has to precede the member lookups, since the JSON library does not allow
  // looking up a name in a list or a plain value. The serial must be a text; it goes back
  // unchanged in the answers to reads.
  if (!ParseJson(request.Value("cmd"), &root) || !root.isObject() || !root["serial"].isString() ||
      !root["cmd"].isString() || !root["data"].isObject()) {
    *refusal = CodeAnswer(codes::kMissingParameter, "cmd is not a device command");
    return false;
  }
  command->serial = root["serial"];
  command->word = root["cmd"].asString();
  command->data = root["data"];
  const Json::Value& data = command->data;
  // The device id may need 64 bits, so it is tested as integral and not as int; the channel and
  // stream have to fit an int.
  if (!data["channel"].isInt() || !data["device_id"].isIntegral() || !data["sub_channel"].isInt() ||
      data["from"] != "web") {
    *refusal = CodeAnswer(codes::kMissingParameter, "channel, device_id, sub_channel and from are required");
    return false;
  }
  command->device = world.FindDevice(data["device_id"].asInt64());
  if (command->device == nullptr) {
    *refusal = CodeAnswer(codes::kDeviceUnknown, "device not found");
    return false;
  }
  // The relay counts channels from 0 and the world from 1, so channel 0 of a command is the
  // world's channel 1.
  command->channelId = data["channel"].asInt() + 1;
  bool known = false;
  for (const Channel& channel : command->device->channels) known = known || channel.channelId == command->channelId;
  if (!known) {
    *refusal = CodeAnswer(codes::kChannelUnknown, "channel not found");
    return false;
  }
  // Any number other than 1 selects the main stream.
  command->stream = data["sub_channel"].asInt() == 1 ? CameraState::kSubStream : CameraState::kMainStream;
  return true;
}

// The caller must hold the state's mutex: `setting` gives references into the shared state, which
// are read and written until the answer has been built.
Answer RunCommand(const Command& command, CameraState& state) {
  const auto setting = [&](const RelaySetting& row) -> Json::Value& {
    // A setting that is not per stream always uses the main-stream slot, so a value written with
    // "sub_channel" 1 is found again by a read with 0.
    const int stream = row.perStream ? command.stream : CameraState::kMainStream;
    return state.Channel(*command.device, command.channelId, stream, row.name);
  };
  const auto written = [&](bool merged) {
    return merged ? CodeAnswer(codes::kOk, "success")
                  : CodeAnswer(codes::kWrongValueType, "a value has another type than the camera keeps");
  };
  const std::string word = command.word;
  // The card's query, start and stop words do not begin with "get_" or "set_", so they are matched
  // in full before the table is tried.
  if (word == "query_device_tfcard_info_req") {
    const RelaySetting& row = *FindRelaySetting("tfcard_info");
    return RelayAnswer(Envelope::Error, codes::kOk, "success", setting(row), command.serial);
  }
  if (word == "start_device_tfcard_record_req" || word == "stop_device_tfcard_record_req") {
    const bool start = word == "start_device_tfcard_record_req";
    // Changes one member of the kept card information, so the next query shows 2 after a start and
    // 1 after a stop.
    setting(*FindRelaySetting("tfcard_info"))["record_status"] = start ? 2 : 1;
    return CodeAnswer(codes::kOk, "success");
  }
  // A word that is not a read yields an empty name and a null row, and falls through to the
  // writes.
  if (const RelaySetting* read = FindRelaySetting(WordName(word, "get_"))) {
    return RelayAnswer(read->envelope, codes::kOk, "success", setting(*read), command.serial);
  }
  // Anything that is neither a known read nor a known write ends here with a null row, for
  // instance "reboot_req" or a "set_" word whose name is not in the table.
  const RelaySetting* write = FindRelaySetting(WordName(word, "set_"));
  if (write == nullptr) return CodeAnswer(codes::kUnknownCommand, "unknown command " + word);
  const std::string name = write->name;
  if (name == "thirdparty_feature") return written(MergeFeatures(setting(*write), command.data));
  if (name == "record_mode") return written(MergeRecordMode(setting(*write), command.data));
  if (name == "storage_plan") {
    // The period list is replaced whole, not merged, so periods left out of the write are gone.
    // Only the two members named here are stored; the rest of the data is ignored.
    if (!command.data["period_list"].isArray()) return written(false);
    setting(*write)["period_list"] = command.data["period_list"];
    setting(*write)["bAllDayMode"] = command.data["bAllDayMode"];
    return written(true);
  }
  // The remaining settings share one path: the address members are skipped, so they do not turn up
  // among the values a later read returns.
  return written(Merge(setting(*write), command.data, kAddressMembers));
}

Handler Relay(const std::shared_ptr<CameraState>& state) {
  // The lambda holds its own shared_ptr, which keeps the state alive after AddDeviceCommandRoutes
  // has returned.
  return [state](const Request& request, RouteContext& context) {
    Command command;
    Answer refusal;
    if (!ReadCommand(request, context.world(), &command, &refusal)) return refusal;
    // The lock is taken only once the command has been read, as reading it touches the request and
    // the world but not the camera state.
    std::lock_guard<std::mutex> lock(state->mutex());
    return RunCommand(command, *state);
  };
}

bool ReadCommandNumber(const std::string& text, int64_t* value) {
  const char* end = text.data() + text.size();
  // The whole text has to be a decimal number: "12a" stops early and fails, as do a leading space,
  // a "+" and a value beyond 64 bits. The value may have been written even when the result is
  // false ("12a" leaves 12), so it counts only on success.
  const auto [stop, ec] = std::from_chars(text.data(), end, *value);
  return !text.empty() && ec == std::errc() && stop == end;
}

// The device and channel (counted from 1) a query names under `channelKey`.
bool ReadChannelQuery(const Request& request, const World& world, const char* channelKey, const Device** device,
                      int* channelId, Answer* refusal) {
  int64_t autoId = 0;
  int64_t channel = 0;
  // Unlike the relay's command, these queries already count channels from 1, so no 1 is added.
  if (!ReadCommandNumber(request.Value("device_auto_id"), &autoId) ||
      !ReadCommandNumber(request.Value(channelKey), &channel)) {
    *refusal = MsgAnswer(codes::kMissingParameter, std::string("device_auto_id and ") + channelKey + " are required");
    return false;
  }
  *device = world.FindDevice(autoId);
  if (*device == nullptr) {
    *refusal = MsgAnswer(codes::kDeviceUnknown, "device not found");
    return false;
  }
  for (const Channel& c : (*device)->channels) {
    // The comparison is made in 64 bits and the number narrowed only after a match, so one too
    // large for an int cannot pass for a small channel.
    if (c.channelId == channel) {
      *channelId = static_cast<int>(channel);
      return true;
    }
  }
  *refusal = MsgAnswer(codes::kChannelUnknown, "channel not found");
  return false;
}

// A linear search that returns the first device with that serial, or null. The pointer leads into
// the world's device list.
const Device* BySerial(const World& world, const std::string& serial) {
  for (const Device& device : world.devices) {
    if (device.serial == serial) return &device;
  }
  return nullptr;
}

using StateHandler = std::function<Answer(const Request&, RouteContext&, CameraState&)>;

Handler Locked(const std::shared_ptr<CameraState>& state, StateHandler handler) {
  return [state, handler](const Request& request, RouteContext& context) {
    // The lock covers the whole handler, since handlers work on references into the state and copy
    // them into the answer. The mutex is not recursive, so a handler wrapped here must not lock it
    // again.
    std::lock_guard<std::mutex> lock(state->mutex());
    return handler(request, context, *state);
  };
}

Answer GetFaceRule(const Request& request, RouteContext& context, CameraState& state) {
  const Device* device = nullptr;
  int channel = 0;
  Answer refusal;
  if (!ReadChannelQuery(request, context.world(), "channel", &device, &channel, &refusal)) return refusal;
  // Read from the main-stream slot under the same key SetFaceRule writes, so a write shows up in
  // the next read.
  return CodeAnswer(codes::kOk, "success", state.Channel(*device, channel, CameraState::kMainStream, "face_rule"));
}

// The face rule and the counting areas share one write: each sends the
// members it changes, as form values of JSON text.
Answer SetFaceRule(const Request& request, RouteContext& context, CameraState& state) {
  const Device* device = nullptr;
  int channel = 0;
  Answer refusal;
  if (!ReadChannelQuery(request, context.world(), "channel", &device, &channel, &refusal)) return refusal;
  Json::Value data(Json::objectValue);
  // Only these five members are taken from the form; others are ignored and missing ones keep
  // their value. Each text is parsed into a local object first, so a malformed last member stops
  // the write before anything is stored.
  for (const char* key : {"face_rule_switch", "point_list", "point_list2", "non_check_point", "inter_pupil_rect"}) {
    const std::string* text = request.Find(key);
    if (text == nullptr) continue;
    Json::Value value;
    if (!ParseJson(*text, &value)) return CodeAnswer(codes::kMissingParameter, std::string(key) + " is not JSON");
    data[key] = value;
  }
  // A request with none of the five members is refused instead of being reported as a successful
  // write.
  if (data.empty()) return CodeAnswer(codes::kMissingParameter, "nothing to set");
  Json::Value& kept = state.Channel(*device, channel, CameraState::kMainStream, "face_rule");
  // Nothing needs skipping, because `data` was built from the setting's own members and holds no
  // device or channel.
  if (!Merge(kept, data, {})) return CodeAnswer(codes::kWrongValueType, "a value has another type");
  return CodeAnswer(codes::kOk, "success");
}

Answer Sensitivity(const Request& request, RouteContext& context, CameraState& state) {
  const Device* device = nullptr;
  int channel = 0;
  Answer refusal;
  if (request.Value("av") != "1") return MsgAnswer(codes::kMissingParameter, "av must be 1");
  if (!ReadChannelQuery(request, context.world(), "channel_id", &device, &channel, &refusal)) return refusal;
  // "motion_range" is an entry of its own; a relay write to "motion_detect" does not change what
  // this returns.
  return MsgAnswer(codes::kOk, "success", state.Channel(*device, channel, CameraState::kMainStream, "motion_range"));
}

Answer Version(const Request& request, RouteContext& context, CameraState& state) {
  const Device* device = nullptr;
  int channel = 0;
  Answer refusal;
  if (!ReadChannelQuery(request, context.world(), "channel", &device, &channel, &refusal)) return refusal;
  // The version is kept per device, so each channel gives the same answer, yet the query must
  // still name a channel the device has.
  return MsgAnswer(codes::kOk, "success", state.OfDevice(*device, "version"));
}

// The car-park rectangle of a vehicle-flow camera, named by its serial.
Answer CarportArea(const Request& request, RouteContext& context, CameraState& state) {
  const Device* device = BySerial(context.world(), request.Value("sn"));
  if (device == nullptr) return CodeAnswer(codes::kDeviceUnknown, "device not found");
  Json::Value entry(Json::objectValue);
  entry["sn"] = device->serial;
  // Appending to the missing member makes it a list, so the rectangle goes out as a list of one.
  // SetCarportArea takes the same shape and reads element 0.
  entry["pointarea_coordinate"].append(state.OfDevice(*device, "carport"));
  Json::Value data(Json::arrayValue);
  data.append(entry);
  return CodeAnswer(codes::kOk, "success", data);
}

Answer SetCarportArea(const Request& request, RouteContext& context, CameraState& state) {
  const Device* device = BySerial(context.world(), request.Value("sn"));
  if (device == nullptr) return CodeAnswer(codes::kDeviceUnknown, "device not found");
  Json::Value list;
  // The emptiness test protects the access to element 0. Rectangles after the first are ignored.
  if (!ParseJson(request.Value("coordinate"), &list) || !list.isArray() || list.empty() || !list[0].isObject()) {
    return CodeAnswer(codes::kMissingParameter, "coordinate is required");
  }
  // Merge alone would accept a write with some corners missing, so all four are required here and
  // must be whole numbers.
  for (const char* key : {"x1", "y1", "x2", "y2"}) {
    if (!list[0][key].isIntegral()) return CodeAnswer(codes::kMissingParameter, std::string(key) + " is required");
  }
  if (!Merge(state.OfDevice(*device, "carport"), list[0], {})) return CodeAnswer(codes::kWrongValueType, "wrong type");
  return CodeAnswer(codes::kOk, "success");
}

const Device* QueryDevice(const Request& request, RouteContext& context, Answer* refusal) {
  // In these queries "device_id" carries the serial, whereas in the relay's command it is the
  // numeric id.
  const Device* device = BySerial(context.world(), request.Value("device_id"));
  if (device == nullptr) *refusal = MsgAnswer(codes::kDeviceUnknown, "device not found");
  return device;
}

Answer KeliuIpcSetting(const Request& request, RouteContext& context, CameraState& state) {
  Answer refusal;
  const Device* device = QueryDevice(request, context, &refusal);
  return device == nullptr ? refusal : MsgAnswer(codes::kOk, "success", state.OfDevice(*device, "keliu_ipc"));
}

// A save names the old and the new value of each parameter it changes; an
// old value that is not the kept one means the caller read a stale state.
StateHandler SaveKeliuIpc(std::vector<std::string> keys) {
  // Builds one handler for several save routes that differ only in their keys. The keys are
  // captured by value, since the argument is gone by the time a request arrives.
  return [keys](const Request& request, RouteContext& context, CameraState& state) {
    Answer refusal;
    const Device* device = QueryDevice(request, context, &refusal);
    if (device == nullptr) return refusal;
    Json::Value& kept = state.OfDevice(*device, "keliu_ipc");
    // All keys are checked before the loop below stores any, so one stale or missing value leaves
    // the whole set as it was.
    for (const std::string& key : keys) {
      const std::string* old = request.Find("old_" + key);
      const std::string* now = request.Find(key);
      if (old == nullptr || now == nullptr || now->empty()) {
        return CodeAnswer(codes::kMissingParameter, key + " and old_" + key + " are required");
      }
      // Values are kept as text; one that is missing or not a text counts as 0, so the first save
      // of such a key has to send an old value of 0.
      const double keptValue = kept[key].isString() ? std::strtod(kept[key].asCString(), nullptr) : 0.0;
      // Compared as numbers with a small tolerance, so "0.5" and "0.50" agree although the texts
      // differ.
      if (std::fabs(std::strtod(old->c_str(), nullptr) - keptValue) > 1e-6) {
        return CodeAnswer(codes::kStaleValue, "old_" + key + " is not the camera's value");
      }
    }
    // The new value is stored as the text that was sent, without rounding or rewriting, and is
    // returned in that form by KeliuIpcSetting.
    for (const std::string& key : keys) kept[key] = request.Value(key);
    return CodeAnswer(codes::kOk, "success");
  };
}

Answer KeliuCloudSetting(const Request& request, RouteContext& context, CameraState& state) {
  int64_t autoId = 0;
  if (!ReadCommandNumber(request.Value("device_auto_id"), &autoId)) {
    return MsgAnswer(codes::kMissingParameter, "device_auto_id is required");
  }
  const Device* device = context.world().FindDevice(autoId);
  if (device == nullptr) return MsgAnswer(codes::kDeviceUnknown, "device not found");
  Json::Value entry(Json::objectValue);
  entry["device_auto_id"] = std::to_string(device->autoId);
  // Only the "filter" member of the entry is shown, the one SaveHumanFilter writes. The answer
  // wraps the single device in a list.
  entry["filter"] = state.OfDevice(*device, "keliu_cloud")["filter"];
  Json::Value data(Json::objectValue);
  data["list"].append(entry);
  return MsgAnswer(codes::kOk, "success", data);
}

Answer SaveHumanFilter(const Request& request, RouteContext& context, CameraState& state) {
  int64_t filter = 0;
  Json::Value devices;
  // The filter arrives as text but is stored as a number, so a later read returns a JSON number.
  if (!ReadCommandNumber(request.Value("filter"), &filter) || !ParseJson(request.Value("store_devices"), &devices) ||
      !devices.isArray() || devices.empty()) {
    return CodeAnswer(codes::kMissingParameter, "filter and store_devices are required");
  }
  for (const Json::Value& entry : devices) {
    int64_t autoId = 0;
    // The id must be a text here, unlike in Screenshot, where it is a number. The && reads it into
    // `autoId` before FindDevice uses it.
    const Device* device =
        entry["device_auto_id"].isString() && ReadCommandNumber(entry["device_auto_id"].asString(), &autoId)
            ? context.world().FindDevice(autoId)
            : nullptr;
    if (device == nullptr) return CodeAnswer(codes::kDeviceUnknown, "device not found");
    state.OfDevice(*device, "keliu_cloud")["filter"] = static_cast<Json::Int64>(filter);
  }
  return CodeAnswer(codes::kOk, "success");
}

// Shared by the links Screenshot builds, the route and the name parsing in ScreenshotFile, so the
// three stay in step. It is an array and not a pointer because ScreenshotFile takes its length
// with sizeof.
constexpr char kScreenshotFolder[] = "/screenshot/";

// The picture of a channel: a small BMP whose colour and size follow the
// device and channel, so a test can tell two apart.
std::string ScreenshotPicture(int64_t autoId, int channelId) {
  // The dimensions are fixed; only the colour bytes vary. BMP rows must fill a multiple of four
  // bytes, which 8 pixels of 3 bytes do (24). A width of 7 would give 21 and need padding that
  // this code does not write.
  constexpr int kWidth = 8;
  constexpr int kHeight = 4;
  constexpr int kRow = kWidth * 3;
  const uint32_t pixels = kRow * kHeight;
  // The pixels follow a 14-byte file header and a 40-byte info header, so the file has 54 + 96 =
  // 150 bytes.
  const uint32_t size = 54 + pixels;
  std::string bmp(size, '\0');
  // BMP numbers are little-endian, so the lowest byte is written first whatever the host's byte
  // order: 150 in four bytes becomes 96 00 00 00 in hex.
  const auto put = [&](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  // File size, offset of the pixels, info header size, width, height, one plane, 24 bits a pixel
  // and size of the pixel data. Header fields not written stay zero from the string's constructor,
  // among them the compression field, where zero means uncompressed.
  put(2, size, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, kWidth, 4);
  put(22, kHeight, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, pixels, 4);
  // Each pixel is stored blue, green, red. Blue is the low byte of the device id, green the
  // channel times 40 cut to a byte (channel 1 gives 40, channel 7 gives 280 - 256 = 24), and red
  // rises with the position from 0 to 93. Device ids 256 apart therefore share a picture.
  for (uint32_t i = 0; i < pixels; i += 3) {
    bmp[54 + i] = static_cast<char>(autoId & 0xff);
    bmp[55 + i] = static_cast<char>(channelId * 40);
    bmp[56 + i] = static_cast<char>(i);
  }
  return bmp;
}

// The picture of a camera that reports JPEG snapshots: a 16x8 baseline
// JPEG of one colour.
constexpr char kScreenshotJpeg[] =
    "\xff\xd8\xff\xe0\x00\x10\x4a\x46\x49\x46\x00\x01\x02\x00\x00\x01"
    "\x00\x01\x00\x00\xff\xfe\x00\x10\x4c\x61\x76\x63\x35\x39\x2e\x33"
    "\x37\x2e\x31\x30\x30\x00\xff\xdb\x00\x43\x00\x08\x0a\x0a\x0b\x0a"
    "\x0b\x0d\x0d\x0d\x0d\x0d\x0d\x10\x0f\x10\x10\x10\x10\x10\x10\x10"
    "\x10\x10\x10\x10\x12\x12\x12\x15\x15\x15\x12\x12\x12\x10\x10\x12"
    "\x12\x14\x14\x15\x15\x17\x17\x17\x15\x15\x15\x15\x17\x17\x19\x19"
    "\x19\x1e\x1e\x1c\x1c\x23\x23\x24\x2b\x2b\x33\xff\xc4\x00\x4b\x00"
    "\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x05\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x06\x10\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x11\x01\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\xff\xc0\x00\x11\x08\x00\x08\x00"
    "\x10\x03\x01\x22\x00\x02\x11\x00\x03\x11\x00\xff\xda\x00\x0c\x03"
    "\x01\x00\x02\x11\x03\x11\x00\x3f\x00\x9e\x01\x70\x8b\xff\xd9";

// A camera whose world entry says "snapshot": "jpg" hands out JPEG
// snapshots; the others a BMP.
bool SnapshotsAreJpeg(const Device& device) {
  Json::Value camera;
  // A camera text that does not parse, is not an object or lacks the member falls back to BMP.
  return ParseJson(device.cameraJson, &camera) && camera.isObject() && camera["snapshot"].asString() == "jpg";
}

Answer Screenshot(const Request& request, RouteContext& context) {
  Json::Value devices;
  if (!ParseJson(request.Value("devices"), &devices) || !devices.isArray() || devices.empty()) {
    return MsgAnswer(codes::kMissingParameter, "devices is required");
  }
  Json::Value data(Json::arrayValue);
  // No picture is made here: the answer only carries links, and ScreenshotFile draws the picture
  // when one is fetched. The first bad entry refuses the whole batch, so there is no partial list.
  for (const Json::Value& entry : devices) {
    if (!entry["device_auto_id"].isIntegral() || !entry["channel_id"].isInt()) {
      return MsgAnswer(codes::kMissingParameter, "device_auto_id and channel_id are required");
    }
    const Device* device = context.world().FindDevice(entry["device_auto_id"].asInt64());
    if (device == nullptr) return MsgAnswer(codes::kDeviceUnknown, "device not found");
    Json::Value shot(Json::objectValue);
    shot["device_auto_id"] = std::to_string(device->autoId);
    shot["channel_id"] = entry["channel_id"].asInt();
    // Device 501 with channel 1 gets a link ending in "/screenshot/501_1.bmp", or ".jpg" for a
    // JPEG camera. The base address is that of the statgin service because the file route is
    // registered there; ScreenshotFile parses this name, so the two must change together.
    shot["img_url"] = context.BaseUrl(kStatginService) + kScreenshotFolder + std::to_string(device->autoId) + "_" +
                      std::to_string(entry["channel_id"].asInt()) + (SnapshotsAreJpeg(*device) ? ".jpg" : ".bmp");
    data.append(shot);
  }
  return MsgAnswer(codes::kOk, "success", data);
}

Answer ScreenshotFile(const Request& request, RouteContext&) {
  int64_t autoId = 0;
  int64_t channel = 0;
  // sizeof counts the terminating zero, so one is taken off to cut exactly the 12 characters of
  // the folder. The route guarantees that the path is at least that long.
  const std::string name = request.path.substr(sizeof(kScreenshotFolder) - 1);
  const size_t underscore = name.find('_');
  const bool jpeg = name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0;
  // For "501_1.jpg" the underscore is at 3 and the extension at 5, so the device is the 3
  // characters before the underscore and the channel the 5 - 3 - 1 = 1 character after it.
  const size_t dot = name.rfind(jpeg ? ".jpg" : ".bmp");
  if (underscore == std::string::npos || dot == std::string::npos ||
      !ReadCommandNumber(name.substr(0, underscore), &autoId) ||
      !ReadCommandNumber(name.substr(underscore + 1, dot - underscore - 1), &channel)) {
    return Answer::Text(404, "no such picture");
  }
  // The length is passed explicitly because the JPEG contains zero bytes, at which a plain C
  // string would end; the minus one drops the literal's terminator. Every JPEG camera gets this
  // same picture, whatever its numbers.
  if (jpeg) return Answer::Text(200, std::string(kScreenshotJpeg, sizeof(kScreenshotJpeg) - 1), "image/jpeg");
  return Answer::Text(200, ScreenshotPicture(autoId, static_cast<int>(channel)), "image/bmp");
}

}  // namespace

void AddDeviceCommandRoutes(Dispatcher& dispatcher) {
  // One state is shared by the relay and all the locked handlers, so they work on the same kept
  // values under the same mutex. A separate state for a route would hide its writes from the
  // others.
  const auto state = std::make_shared<CameraState>();
  const auto add = [&](int service, const char* method, const char* path, Handler handler) {
    dispatcher.AddRoute(service, method, path, std::move(handler), TokenRule::Required);
  };
  // The relay is registered directly and not through `add`, because `add` makes a token required.
  dispatcher.AddRoute(kMiddlewareService, "POST", "/middleware/device/set", Relay(state), TokenRule::None);
  add(kBaseService, "GET", "/device/common/get_face_rule_req", Locked(state, GetFaceRule));
  add(kBaseService, "POST", "/device/common/set_face_rule_req", Locked(state, SetFaceRule));
  add(kBaseService, "GET", "/device/device_sensitivity", Locked(state, Sensitivity));
  add(kBaseService, "GET", "/device/common/get_device_version_req", Locked(state, Version));
  add(kStandardService, "POST", "/cheliu/cardevice/pointarea", Locked(state, CarportArea));
  add(kStandardService, "POST", "/cheliu/cardevice/setpointarea", Locked(state, SetCarportArea));
  add(kStandardService, "GET", "/device_param_setting/jj/setting", Locked(state, KeliuIpcSetting));
  // Each save route changes only its own keys of the shared "keliu_ipc" entry. A request must
  // bring the old and new value of every key in its list, so save_algo needs all six pairs at
  // once.
  add(kStandardService, "POST", "/device_param_setting/jj/save_pic", Locked(state, SaveKeliuIpc({"pic_num"})));
  add(kStandardService, "POST", "/device_param_setting/jj/save_ass", Locked(state, SaveKeliuIpc({"ass"})));
  add(kStandardService, "POST", "/device_param_setting/jj/save_algo",
      Locked(state, SaveKeliuIpc({"dis", "dur", "fr", "rs", "hm", "overlap"})));
  add(kStandardService, "GET", "/service_setting/jj_setting", Locked(state, KeliuCloudSetting));
  add(kStandardService, "POST", "/service_setting/jj_setting/save_human_filter", Locked(state, SaveHumanFilter));
  // Not wrapped in Locked, as screenshots depend on the world and the request alone and never
  // touch the camera state.
  add(kStatginService, "POST", "/device/screenshot/batch", Screenshot);
  // The links from Screenshot carry no token, so the pictures have to be served without one.
  dispatcher.AddRoute(kStatginService, "GET", kScreenshotFolder, ScreenshotFile, TokenRule::None);
}

}  // namespace cloudsim
