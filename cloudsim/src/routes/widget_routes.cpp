// Rights and widgets over the world's "widgets" part: the signed-in user's
// permission ids, the widgets assigned to them, the business widgets and the
// module tree; the widget check of a device channel, device models and NVR
// channel abilities; the channels and stores of a widget, widget scenes and
// the billing account. Each route checks the API version its request is
// sent with, so a request built for another version is refused.
#include "routes/routes.h"
#include "server/json_util.h"
#include "server/service_codes.h"

#include <charconv>
#include <optional>
#include <set>
#include <sstream>

namespace cloudsim {
namespace {

// The one abl_name that NvrChannelAbility accepts; another name is refused.
constexpr char kTalkAbility[] = "talk";

// True only when the whole text is one number that fits: "7" passes, while "", "7x" and " 7" fail.
// After a failure *value may already hold a parsed prefix, such as 7 from "7x", so callers must
// leave it unused.
bool ReadWidgetNumber(const std::string& text, int64_t* value) {
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, *value);
  return !text.empty() && ec == std::errc() && stop == end;
}

Answer RefuseWidget(int code, const std::string& why) { return Answer::Envelope(code, why, ""); }

Answer WidgetMissing(const char* key) { return RefuseWidget(codes::kMissingParameter, std::string(key) + " is required"); }

Answer WidgetOk(const Json::Value& data) { return JsonEnvelope(codes::kOk, "success", data); }

// A route that answers only requests of API version `av`.
Handler WidgetWithVersion(const char* av, Handler handler) {
  // The closure keeps the pointer `av`, not a copy of its text, so the string must live as long as
  // the route. AddWidgetRoutes passes literals, which do.
  return [av, handler](const Request& request, RouteContext& context) {
    // The version is compared as text, so "01" does not pass for "1", and a missing version is
    // refused as well. This comes before the handler runs, so a wrong version hides any other
    // error in the request.
    if (request.Value("av") != av) return RefuseWidget(codes::kMissingParameter, std::string("av must be ") + av);
    return handler(request, context);
  };
}

// The device and channel the request names by `deviceKey` and `channelKey`;
// an answer when either is missing or unknown. A null `channel` skips the
// channel; `channelOffset` 1 reads a channel counted from 0.
std::optional<Answer> FindChannel(const Request& request, const World& world, const char* deviceKey,
                                  const char* channelKey, int channelOffset, const Device** device,
                                  const Channel** channel) {
  int64_t autoId = 0;
  if (!ReadWidgetNumber(request.Value(deviceKey), &autoId)) return WidgetMissing(deviceKey);
  *device = world.FindDevice(autoId);
  // On a refusal the outputs may be null, so callers must return the refusal before they touch
  // device or channel.
  if (*device == nullptr) return RefuseWidget(codes::kDeviceUnknown, "unknown device");
  // A caller that passes no channel pointer is done once the device is known; channelKey is then
  // not even read.
  if (channel == nullptr) return std::nullopt;
  int64_t channelId = 0;
  if (!ReadWidgetNumber(request.Value(channelKey), &channelId)) return WidgetMissing(channelKey);
  // With offset 1 a request for channel 0 looks for channelId 1, and with offset 0 the number is
  // used as sent.
  channelId += channelOffset;
  for (const Channel& c : (*device)->channels) {
    // The result points into the world's own data. It stays valid for the handler because the
    // dispatcher holds the world's lock for the whole call; it must not be kept after that.
    if (c.channelId == channelId) {
      *channel = &c;
      return std::nullopt;
    }
  }
  return RefuseWidget(codes::kChannelUnknown, "unknown channel");
}

// The parameter is called role_id but is compared with the signed-in user's id, so a client can
// read only its own permissions. A user without a rights entry gets an empty list, not an error.
Answer PermissionList(const Request& request, RouteContext& context) {
  int64_t userId = 0;
  if (!ReadWidgetNumber(request.Value("role_id"), &userId)) return WidgetMissing("role_id");
  if (userId != context.account()->userId) return RefuseWidget(codes::kUserUnknown, "not the signed-in user");
  Json::Value data(Json::arrayValue);
  if (const UserRights* rights = context.world().widgets.FindRights(userId)) {
    for (const std::string& id : rights->permissions) data.append(id);
  }
  return WidgetOk(data);
}

// The user comes from the session, so the request needs no id. Without a rights entry the list is
// empty.
Answer UserWidgetList(const Request&, RouteContext& context) {
  Json::Value data(Json::arrayValue);
  if (const UserRights* rights = context.world().widgets.FindRights(context.account()->userId)) {
    for (const WidgetGrant& grant : rights->widgets) {
      Json::Value element(Json::objectValue);
      element["code"] = grant.code;
      element["widget_id"] = grant.widgetId;
      data.append(element);
    }
  }
  return WidgetOk(data);
}

Answer BusinessWidgetList(const Request&, RouteContext& context) {
  Json::Value data(Json::arrayValue);
  for (const BusinessWidget& widget : context.world().widgets.businessWidgets) {
    Json::Value element(Json::objectValue);
    element["name"] = widget.name;
    // The array is set before the loop so that a widget without entries still sends "detail" as []
    // and not as null.
    element["detail"] = Json::Value(Json::arrayValue);
    for (const BusinessWidgetEntry& entry : widget.detail) {
      Json::Value detail(Json::objectValue);
      detail["widget_id"] = entry.widgetId;
      detail["open"] = entry.open;
      element["detail"].append(detail);
    }
    data.append(element);
  }
  return WidgetOk(data);
}

// Calls itself for each submodule, so the JSON is as deep as the module tree. A module without
// children has no "sub" key at all, rather than an empty array.
Json::Value ModuleJson(const Module& module) {
  Json::Value out(Json::objectValue);
  out["code"] = module.code;
  out["name"] = module.name;
  if (!module.sub.empty()) {
    out["sub"] = Json::Value(Json::arrayValue);
    for (const Module& sub : module.sub) out["sub"].append(ModuleJson(sub));
  }
  return out;
}

Answer AllModules(const Request&, RouteContext& context) {
  Json::Value data(Json::arrayValue);
  for (const Module& module : context.world().widgets.modules) data.append(ModuleJson(module));
  return WidgetOk(data);
}

// An entry counts only when widget, device and channel all match. The channel id alone would not
// do, since channels are numbered within their device.
bool WidgetOnChannel(const WidgetWorld& widgets, const std::string& widgetId, int64_t deviceAutoId, int channelId) {
  for (const WidgetChannel& c : widgets.channels) {
    if (c.widgetId == widgetId && c.deviceAutoId == deviceAutoId && c.channelId == channelId) return true;
  }
  return false;
}

// Device and channel must exist, but an unknown widget_id is not refused: it matches no entry and
// gives has_widget "0".
Answer DeviceWidgetCheck(const Request& request, RouteContext& context) {
  const std::string widgetId = request.Value("widget_id");
  if (widgetId.empty()) return WidgetMissing("widget_id");
  const Device* device = nullptr;
  const Channel* channel = nullptr;
  if (auto refusal = FindChannel(request, context.world(), "device_auto_id", "channel_id", 0, &device, &channel)) {
    return *refusal;
  }
  Json::Value data(Json::objectValue);
  data["has_widget"] = WidgetOnChannel(context.world().widgets, widgetId, device->autoId, channel->channelId) ? "1" : "0";
  return WidgetOk(data);
}

Answer DeviceModelList(const Request& request, RouteContext& context) {
  const Device* device = nullptr;
  const Channel* channel = nullptr;
  // The channel is optional here, but it is checked once it is sent: a channel_id that is empty or
  // unknown to the device is refused, while a request without one is answered for the device
  // alone.
  const bool withChannel = request.Find("channel_id") != nullptr;
  if (auto refusal = FindChannel(request, context.world(), "device_auto_id", "channel_id", 0, &device,
                                 withChannel ? &channel : nullptr)) {
    return *refusal;
  }
  const DeviceModel* model = context.world().widgets.FindModel(device->autoId);
  Json::Value data(Json::objectValue);
  data["device_auto_id"] = static_cast<Json::Int64>(device->autoId);
  data["device_id"] = device->deviceId;
  // A device without a model entry still gets a full answer: active status 1, the device's own
  // serial, function type 0 and an empty modelinfo object.
  data["active_status"] = model != nullptr ? model->activeStatus : 1;
  data["oem_device_sn"] = model != nullptr ? model->oemDeviceSn : device->serial;
  data["device_func_type"] = AsText(model != nullptr ? model->deviceFuncType : 0);
  data["modelinfo"] = Json::Value(Json::objectValue);
  if (model != nullptr) data["modelinfo"]["device_function"] = model->deviceFunction;
  return WidgetOk(data);
}

Answer NvrChannelAbility(const Request& request, RouteContext& context) {
  const Device* device = nullptr;
  const Channel* channel = nullptr;
  // This route counts channels from 0, so offset 1 turns its "channel" into the world's channelId:
  // channel=0 asks about channelId 1. The talkChannels below are compared with that shifted id.
  if (auto refusal = FindChannel(request, context.world(), "device_auto_id", "channel", 1, &device, &channel)) {
    return *refusal;
  }
  const std::string* ability = request.Find("abl_name");
  if (ability != nullptr && *ability != kTalkAbility) return RefuseWidget(codes::kMissingParameter, "unknown abl_name");
  bool able = false;
  // A request without abl_name is not refused; it gets "0", as does a device without a model
  // entry.
  if (ability != nullptr) {
    if (const DeviceModel* model = context.world().widgets.FindModel(device->autoId)) {
      for (const int id : model->talkChannels) able = able || id == channel->channelId;
    }
  }
  Json::Value data(Json::objectValue);
  data["abl_val"] = able ? "1" : "0";
  return WidgetOk(data);
}

// The stores of "store_ids" (comma-separated); all stores when absent.
std::optional<Answer> StoreFilter(const Request& request, const World& world, std::set<int64_t>* stores) {
  const std::string* ids = request.Find("store_ids");
  if (ids == nullptr) {
    for (const Store& store : world.stores) stores->insert(store.id);
    return std::nullopt;
  }
  std::istringstream list(*ids);
  std::string id;
  // "5,7" gives stores 5 and 7, and "5,5" gives one store because the target is a set. A trailing
  // comma as in "5," adds no item, but "5,,7" yields an empty one, which fails as a number and
  // refuses the whole request.
  while (std::getline(list, id, ',')) {
    int64_t storeId = 0;
    if (!ReadWidgetNumber(id, &storeId)) return WidgetMissing("store_ids");
    if (world.FindStore(storeId) == nullptr) return RefuseWidget(codes::kStoreUnknown, "unknown store");
    stores->insert(storeId);
  }
  // Reached with nothing collected when store_ids was sent empty, since getline then returns no
  // item. Refusing it keeps an empty filter from being taken for "all stores".
  if (stores->empty()) return WidgetMissing("store_ids");
  return std::nullopt;
}

// The alias comes from the device's channel of the same id. If the device has no such channel, the
// element goes out without an "alias" key.
Json::Value WidgetChannelJson(const WidgetChannel& entry, const Device& device) {
  Json::Value element(Json::objectValue);
  element["store_id"] = AsText(device.storeId);
  element["device_auto_id"] = AsText(device.autoId);
  element["channel_id"] = AsText(entry.channelId);
  element["status"] = AsText(entry.status);
  element["property_id"] = entry.propertyId;
  for (const Channel& channel : device.channels) {
    if (channel.channelId == entry.channelId) element["alias"] = channel.name;
  }
  return element;
}

Answer WidgetChannels(const Request& request, RouteContext& context) {
  const std::string widgetId = request.Value("widget_id");
  if (widgetId.empty()) return WidgetMissing("widget_id");
  const World& world = context.world();
  std::set<int64_t> stores;
  if (auto refusal = StoreFilter(request, world, &stores)) return *refusal;
  Json::Value data(Json::arrayValue);
  for (const WidgetChannel& entry : world.widgets.channels) {
    const Device* device = world.FindDevice(entry.deviceAutoId);
    // The null test must stay before the store test, which reads the device. Entries whose device
    // is not in the world are left out silently.
    if (entry.widgetId != widgetId || device == nullptr || stores.count(device->storeId) == 0) continue;
    data.append(WidgetChannelJson(entry, *device));
  }
  return WidgetOk(data);
}

// The groups above the stores, then the stores, of a widget's channels.
Answer WidgetStores(const Request& request, RouteContext& context) {
  const std::string widgetId = request.Value("widget_id");
  if (widgetId.empty()) return WidgetMissing("widget_id");
  const World& world = context.world();
  std::set<int64_t> storeIds;
  std::set<int64_t> groupIds;
  for (const WidgetChannel& entry : world.widgets.channels) {
    const Device* device = world.FindDevice(entry.deviceAutoId);
    const Store* store = device != nullptr ? world.FindStore(device->storeId) : nullptr;
    if (entry.widgetId != widgetId || store == nullptr) continue;
    storeIds.insert(store->id);
    // Climbs from the store's group to the top, where the parent is 0. The insert also ends the
    // climb at a group that is already in the set, whose ancestors were added before; this saves
    // work and keeps a loop of parents from running forever. Example: group 3 under 1 adds 3 and
    // 1; a later store in group 4 under 1 adds 4, meets 1 and stops.
    for (int64_t group = store->groupId; group != 0 && groupIds.insert(group).second;) {
      int64_t parent = 0;
      // A group id that the world does not list leaves parent at 0, which ends the climb.
      for (const Group& g : world.groups) parent = g.id == group ? g.parentId : parent;
      group = parent;
    }
  }
  Json::Value data(Json::arrayValue);
  const auto add = [&data](int64_t id, const std::string& name, bool isStore) {
    Json::Value element(Json::objectValue);
    element["group_id"] = AsText(id);
    element["group_name"] = name;
    element["is_store"] = isStore ? "1" : "0";
    data.append(element);
  };
  // Walks the world's lists rather than the sets, so the answer keeps the world's order and an id
  // without a group entry never shows up.
  for (const Group& group : world.groups) {
    if (groupIds.count(group.id) != 0) add(group.id, group.name, false);
  }
  for (const Store& store : world.stores) {
    if (storeIds.count(store.id) != 0) add(store.id, store.name, true);
  }
  return WidgetOk(data);
}

// Without store_id the answer is the scene kept under store 0, the default. With store_id the
// request must also name a device and channel, and the device must belong to that store.
Answer WidgetSceneSettings(const Request& request, RouteContext& context) {
  int64_t sceneType = 0;
  if (!ReadWidgetNumber(request.Value("scene_type"), &sceneType)) return WidgetMissing("scene_type");
  const World& world = context.world();
  int64_t storeId = 0;
  if (request.Find("store_id") != nullptr) {
    if (!ReadWidgetNumber(request.Value("store_id"), &storeId)) return WidgetMissing("store_id");
    if (world.FindStore(storeId) == nullptr) return RefuseWidget(codes::kStoreUnknown, "unknown store");
    const Device* device = nullptr;
    const Channel* channel = nullptr;
    if (auto refusal = FindChannel(request, world, "device_auto_id", "channel_id", 0, &device, &channel)) {
      return *refusal;
    }
    if (device->storeId != storeId) return RefuseWidget(codes::kDeviceUnknown, "device is not in the store");
  }
  const WidgetScene* chosen = nullptr;
  for (const WidgetScene& scene : world.widgets.scenes) {
    if (scene.sceneType != sceneType) continue;
    // A scene of the asked store replaces whatever was chosen, while a default fills in only when
    // nothing was. So for store 7 its own scene wins whether the list holds 0 then 7 or 7 then 0.
    // If several scenes match the store itself, the last one wins.
    if (scene.storeId == storeId) chosen = &scene;
    if (scene.storeId == 0 && chosen == nullptr) chosen = &scene;
  }
  Json::Value data(Json::objectValue);
  // No matching scene is still a success, with "items" as an empty array.
  data["items"] = Json::Value(Json::arrayValue);
  if (chosen != nullptr) {
    for (const SceneItem& item : chosen->items) {
      Json::Value element(Json::objectValue);
      element["widget_id"] = item.widgetId;
      element["model_id"] = item.modelId;
      element["value"] = item.value;
      element["title"] = item.title;
      data["items"].append(element);
    }
  }
  return WidgetOk(data);
}

Answer PaymentDeadline(const Request&, RouteContext& context) {
  const BillingAccount& billing = context.world().widgets.billing;
  // A world without a billing account answers success with JSON null as the data, not with an
  // empty object.
  if (!billing.present) return Answer::Envelope(codes::kOk, "success", "null");
  Json::Value data(Json::objectValue);
  data["is_ka"] = billing.isKa;
  data["payment_due_time"] = billing.paymentDueTime;
  data["status"] = billing.status;
  return WidgetOk(data);
}

}  // namespace

// Routes go through `add`, so none can miss its version check or its sign-in. PermissionList and
// UserWidgetList rely on the sign-in, because they read the account without a null test.
void AddWidgetRoutes(Dispatcher& dispatcher) {
  const auto add = [&](int service, const char* path, const char* av, Handler handler) {
    dispatcher.AddRoute(service, "GET", path, WidgetWithVersion(av, std::move(handler)), TokenRule::Required);
  };
  add(kBaseService, "/role/user_permissions_functional_list", "1", PermissionList);
  add(kBaseService, "/role/user_widget_list", "1", UserWidgetList);
  add(kBaseService, "/widget/b_widget_list", "3", BusinessWidgetList);
  add(kBaseService, "/common/all_module", "1", AllModules);
  add(kBaseService, "/device/device_model_list", "1", DeviceModelList);
  add(kBaseService, "/device/common/get_nvrchannel_abl_req", "1", NvrChannelAbility);
  add(kBaseService, "/device/get_widget_control_device", "1", WidgetChannels);
  add(kStandardService, "/widget/device/check", "1", DeviceWidgetCheck);
  add(kStandardService, "/widget/filter/store", "1", WidgetStores);
  add(kStandardService, "/business/config/widget_scene", "1", WidgetSceneSettings);
  add(kStandardService, "/billing/account/payment_deadline", "2", PaymentDeadline);
}

}  // namespace cloudsim
