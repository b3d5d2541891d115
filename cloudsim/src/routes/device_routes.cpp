// Devices and their channels: the channel lists in keyed and positional
// form, device status, viewer counts, play tokens and the open-stream limits
// of channels and stores.
#include "cloudsim/device_naming.h"
#include "routes/routes.h"
#include "server/digest.h"
#include "server/json_util.h"
#include "server/service_codes.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace cloudsim {
namespace {

// Rows per page of the positional channel list when the caller sets none.
constexpr int kDefaultFlashLimit = 12000;
// Reported for a device whose list of rates is empty, see UploadRate.
constexpr int kDefaultUploadRate = 1000;

// The whole text must be one decimal number: "12" is read, while "", "12a", " 12", "+12" and a
// value beyond int64_t are refused. A leading minus is accepted, so a caller that needs a positive
// number checks for it. After a refusal *id may hold a partial value (12 for "12a") and must not
// be used.
bool ReadId(const std::string& text, int64_t* id) {
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, *id);
  return !text.empty() && ec == std::errc() && stop == end;
}

// Answers both an absent parameter and one that cannot be read, with the same code for either.
Answer Missing(const char* key) {
  return Answer::Envelope(codes::kMissingParameter, std::string(key) + " is required", "");
}

// A device token: 18 bytes (base64 without padding) naming the device, the
// channel, the kind of stream and the session.
std::string DeviceToken(const Device& device, int channel, char kind, const std::string& session) {
  // 18 is divisible by three, so Base64 yields exactly 24 characters with no "=" at the end; a
  // size not divisible by three would bring the padding back.
  std::string bytes(18, '\0');
  const std::string seed = std::string(1, kind) + std::to_string(device.autoId) + "-" + std::to_string(channel) +
                           "-" + session;
  // A seed longer than 18 characters is folded: character 18 is XORed onto byte 0, character 19
  // onto byte 1 and so on. Only the arguments go in, so asking again in the same session gives the
  // same token.
  for (size_t i = 0; i < seed.size(); ++i) bytes[i % bytes.size()] = static_cast<char>(bytes[i % bytes.size()] ^ seed[i]);
  // Set after the folding, which would otherwise alter it. The kind stays readable this way: a
  // token of kind 'L' (0x4C) begins with "T" in Base64, one of kind 'P' (0x50) with "U".
  bytes[0] = kind;
  return Base64(bytes);
}

// The pointer leads into the world's own device list and is not owned by the caller. On null most
// callers refuse the request, while BatchCheck skips the entry.
const Device* FindDevice(const World& world, int64_t autoId) {
  for (const Device& d : world.devices) {
    if (d.autoId == autoId) return &d;
  }
  return nullptr;
}

// An id is matched within this device only, so the device has to be found first.
const Channel* FindChannel(const Device& device, int64_t channelId) {
  for (const Channel& c : device.channels) {
    if (c.channelId == channelId) return &c;
  }
  return nullptr;
}

// The first rate listed stands for the device; PlayToken sends the whole list instead.
int UploadRate(const Device& device) { return device.rates.empty() ? kDefaultUploadRate : device.rates.front(); }

// An offline device overrides what its channels hold: with online 0, a channel of status 1 is
// reported as 0. Both channel lists and DeviceStatus ask here, so they agree.
int ChannelStatus(const Device& device, const Channel& channel) { return device.online != 0 ? channel.status : 0; }

// FlashChannelList sends the same values by position, so a change to a value here needs the
// matching change in its cells. The caller counts the index, which starts at 0 for each device.
Json::Value ChannelEntry(const Device& device, const Channel& channel, int index) {
  Json::Value e(Json::objectValue);
  e["store_id"] = AsText(device.storeId);
  e["device_auto_id"] = AsText(device.autoId);
  e["channel_id"] = AsText(channel.channelId);
  e["property_id"] = AsText(1);
  e["upload_rate"] = AsText(UploadRate(device));
  e["device_id"] = device.deviceId;
  e["alias"] = channel.name;
  e["device_type_id"] = device.typeId;
  e["channel_status"] = ChannelStatus(device, channel);
  e["sharedevice_flag"] = 0;
  e["index"] = index;
  return e;
}

Answer ChannelList(const Request& request, RouteContext& context) {
  std::vector<int64_t> stores;
  std::stringstream in(request.Value("store_id"));
  std::string piece;
  while (std::getline(in, piece, ',')) {
    int64_t id = 0;
    // One bad piece refuses the whole list: "12,,13" fails on its empty middle piece. "12,"
    // passes, because getline yields no further piece after a trailing comma.
    if (!ReadId(piece, &id)) return Missing("store_id");
    stores.push_back(id);
  }
  if (stores.empty()) return Missing("store_id");
  Json::Value list(Json::arrayValue);
  for (const Device& device : context.world().devices) {
    // Going through the devices rather than the stores asked for means that a store named twice is
    // listed once. An unknown store simply adds no rows.
    if (std::find(stores.begin(), stores.end(), device.storeId) == stores.end()) continue;
    int index = 0;
    for (const Channel& channel : device.channels) list.append(ChannelEntry(device, channel, index++));
  }
  return JsonEnvelope(codes::kOk, "success", list);
}

Answer FlashChannelList(const Request& request, RouteContext& context) {
  int64_t page = 1;
  int64_t limit = kDefaultFlashLimit;
  // The defaults apply only when a parameter is absent; one that is given must be a number of at
  // least 1.
  if (request.Find("page") && (!ReadId(request.Value("page"), &page) || page < 1)) return Missing("page");
  if (request.Find("limit") && (!ReadId(request.Value("limit"), &limit) || limit < 1)) return Missing("limit");
  // The cap has to be applied before the first row is computed. With a cap of 500, page 2 at limit
  // 12000 starts at row 500, right where page 1 ended.
  if (context.options().flashPageRows > 0) limit = std::min<int64_t>(limit, context.options().flashPageRows);
  Json::Value rows(Json::arrayValue);
  int64_t position = 0;
  const int64_t first = (page - 1) * limit;
  for (const Device& device : context.world().devices) {
    int index = 0;
    for (const Channel& channel : device.channels) {
      // Counted before the page test, so that position ends as the total over all pages; leaving
      // the loops early would spoil it. With page 2 and limit 3, first is 3 and the rows at 3, 4
      // and 5 are sent.
      const int64_t at = position++;
      const int channelIndex = index++;
      if (at < first || at >= first + limit) continue;
      Json::Value row(Json::arrayValue);
      // The order of the cells is the format, since the reader has no keys to go by. The fixed "1"
      // and "0" stand where ChannelEntry has property_id and sharedevice_flag. The braced list
      // needs one element type, hence the std::string around "1" and "0".
      for (const std::string& cell :
           {std::to_string(device.storeId), device.deviceId, std::to_string(device.autoId),
            std::to_string(channel.channelId), channel.name, std::string("1"), std::to_string(UploadRate(device)),
            std::to_string(device.typeId), std::to_string(channelIndex), std::string("0"),
            std::to_string(ChannelStatus(device, channel))}) {
        row.append(cell);
      }
      rows.append(row);
    }
  }
  Json::Value data(Json::objectValue);
  data["data"] = rows;
  data["total"] = AsText(position);
  return JsonEnvelope(codes::kOk, "success", data);
}

Answer DeviceStatus(const Request& request, RouteContext& context) {
  int64_t autoId = 0;
  // This device_id is a number compared with autoId, not the deviceId that ChannelEntry sends
  // under the same name.
  if (!ReadId(request.Value("device_id"), &autoId)) return Missing("device_id");
  const Device* device = FindDevice(context.world(), autoId);
  if (!device) return Answer::Envelope(codes::kDeviceUnknown, "device not exist", "");
  Json::Value channels(Json::arrayValue);
  for (const Channel& channel : device->channels) {
    Json::Value e(Json::objectValue);
    e["channel_id"] = channel.channelId;
    e["status"] = ChannelStatus(*device, channel);
    channels.append(e);
  }
  Json::Value data(Json::objectValue);
  data["status"] = device->online;
  data["channel"] = channels;
  return JsonEnvelope(codes::kOk, "success", data);
}

Answer DeviceViewing(const Request& request, RouteContext& context) {
  int64_t autoId = 0;
  if (!ReadId(request.Value("device_auto_id"), &autoId)) return Missing("device_auto_id");
  const Device* device = FindDevice(context.world(), autoId);
  if (!device) return Answer::Envelope(codes::kDeviceUnknown, "device not exist", "");
  Json::Value channels(Json::arrayValue);
  for (const Channel& channel : device->channels) {
    Json::Value e(Json::objectValue);
    e["channel"] = channel.channelId;
    // The same counter that LoadOf adds up for the store limits.
    e["views"] = channel.opened;
    channels.append(e);
  }
  Json::Value data(Json::objectValue);
  data["channel"] = channels;
  return JsonEnvelope(codes::kOk, "success", data);
}

Answer PlayToken(const Request& request, RouteContext& context) {
  int64_t autoId = 0;
  int64_t channelId = 0;
  if (!ReadId(request.Value("device_auto_id"), &autoId)) return Missing("device_auto_id");
  if (!ReadId(request.Value("channel_id"), &channelId)) return Missing("channel_id");
  const Device* device = FindDevice(context.world(), autoId);
  if (!device) return Answer::Envelope(codes::kDeviceUnknown, "device not exist", "");
  // Checked before the tokens are built, so none is given out for a channel the device does not
  // have.
  if (!FindChannel(*device, channelId)) return Answer::Envelope(codes::kChannelUnknown, "channel not exist", "");
  const std::string streamId = StreamDeviceId(*device);
  const int64_t now = context.NowSeconds();
  Json::Value live(Json::objectValue);
  live["channel_id"] = AsText(channelId);
  live["device_token"] = DeviceToken(*device, static_cast<int>(channelId), 'L', context.token());
  live["device_id"] = streamId;
  Json::Value rates(Json::arrayValue);
  for (const int rate : device->rates) rates.append(AsText(rate));
  live["rate"] = rates;
  Json::Value cloud(Json::objectValue);
  cloud["server_time"] = AsText(now);
  // Both times come from one clock reading, so they differ by exactly the lag.
  cloud["end_time"] = AsText(now - kCloudWindowLagSeconds);
  // Days become seconds: 30 days give 2592000. Widening to int64_t first keeps the product from
  // overflowing int.
  cloud["cycle"] = AsText(int64_t{context.world().cloudRecordDays} * 86400);
  live["cloud"] = cloud;
  Json::Value playback(Json::objectValue);
  playback["device_auto_id"] = AsText(autoId);
  playback["channel_id"] = AsText(channelId);
  playback["device_token"] = DeviceToken(*device, static_cast<int>(channelId), 'P', context.token());
  playback["device_id"] = streamId;
  Json::Value data(Json::objectValue);
  data["live"] = live;
  data["playback"] = playback;
  data["customer"] = AsText(context.world().business.id);
  return JsonEnvelope(codes::kOk, "success", data);
}

// The streams of one store; while effective is false no limit applies, whatever opened says.
struct StoreLoad {
  bool effective = false;
  int allowed = 0;
  int opened = 0;
};

// A store that is not found keeps the defaults and so counts as unlimited. The open streams are
// summed over all channels of its devices, online or not.
StoreLoad LoadOf(const World& world, int64_t storeId) {
  StoreLoad load;
  const Store* store = world.FindStore(storeId);
  if (store) {
    load.effective = store->allowedOpened > 0;
    load.allowed = store->allowedOpened;
  }
  for (const Device& d : world.devices) {
    if (d.storeId != storeId) continue;
    for (const Channel& c : d.channels) load.opened += c.opened;
  }
  return load;
}

// "devices=[{...}]" of the batch check: each channel may be opened unless
// its store already has as many streams open as it is allowed.
Answer BatchCheck(const Request& request, RouteContext& context) {
  Json::Value devices;
  if (!ParseJson(request.Value("devices"), &devices) || !devices.isArray() || devices.empty()) {
    return Missing("devices");
  }
  const World& world = context.world();
  Json::Value items(Json::arrayValue);
  for (const Json::Value& asked : devices) {
    int64_t autoId = 0;
    int64_t channelId = 0;
    // JsonCpp allows a lookup by key only on an object or null, so isObject comes first; an absent
    // key then yields null, which isString rejects. Ids sent as JSON numbers are refused as well.
    // One bad entry refuses the whole batch.
    if (!asked.isObject() || !asked["device_auto_id"].isString() || !asked["channel_id"].isString() ||
        !ReadId(asked["device_auto_id"].asString(), &autoId) || !ReadId(asked["channel_id"].asString(), &channelId)) {
      return Missing("device_auto_id and channel_id");
    }
    const std::string type = asked["type"].isString() ? asked["type"].asString() : "";
    if (type != "master" && type != "sub" && type != "playback") return Missing("type");
    const Device* device = FindDevice(world, autoId);
    // An unknown device or channel is left out rather than refused, so items can be shorter than
    // the request and must be matched by id, not by position.
    if (!device || !FindChannel(*device, channelId)) continue;
    const StoreLoad load = LoadOf(world, device->storeId);
    Json::Value e(Json::objectValue);
    e["device_auto_id"] = AsText(autoId);
    e["channel_id"] = AsText(channelId);
    // With 4 allowed, 3 open streams give "1" and 4 give "0"; with 0 allowed there is no limit and
    // the answer is "1". The check reserves nothing, so entries of one store in a batch get the
    // same answer.
    e["is_opened"] = (load.effective && load.opened >= load.allowed) ? "0" : "1";
    items.append(e);
  }
  Json::Value data(Json::objectValue);
  data["items"] = items;
  return JsonEnvelope(codes::kOk, "success", data);
}

Answer StoreLimit(const Request& request, RouteContext& context) {
  int64_t storeId = 0;
  // Takes a single id despite the plural name: "12,13" is refused because reading stops at the
  // comma.
  if (!ReadId(request.Value("store_ids"), &storeId)) return Missing("store_ids");
  if (!context.world().FindStore(storeId)) return Answer::Envelope(codes::kStoreUnknown, "store not exist", "");
  const StoreLoad load = LoadOf(context.world(), storeId);
  Json::Value e(Json::objectValue);
  e["store_id"] = AsText(storeId);
  e["is_effective"] = load.effective ? "1" : "0";
  e["allowed_opened_count"] = AsText(load.allowed);
  e["real_opened_count"] = AsText(load.opened);
  Json::Value items(Json::arrayValue);
  items.append(e);
  Json::Value data(Json::objectValue);
  data["items"] = items;
  return JsonEnvelope(codes::kOk, "success", data);
}

}  // namespace

// The handlers are plain functions that keep nothing between requests; what they answer comes from
// the request and its context.
void AddDeviceRoutes(Dispatcher& dispatcher) {
  dispatcher.AddRoute(kBaseService, "GET", "/fastDevice/channel_list", ChannelList, TokenRule::Required);
  dispatcher.AddRoute(kBaseService, "GET", "/FastDevice/flash_channel_list", FlashChannelList, TokenRule::Required);
  dispatcher.AddRoute(kBaseService, "GET", "/device/device_status", DeviceStatus, TokenRule::Required);
  dispatcher.AddRoute(kStatsService, "GET", "/device/viewing", DeviceViewing, TokenRule::Required);
  dispatcher.AddRoute(kBaseService, "GET", "/play/play_token", PlayToken, TokenRule::Required);
  dispatcher.AddRoute(kStandardService, "POST", "/device/channel/batch_check", BatchCheck, TokenRule::Required);
  dispatcher.AddRoute(kStandardService, "POST", "/device/channel/limit/all", StoreLimit, TokenRule::Required);
}

}  // namespace cloudsim
