/*
 * Turns the "widgets" JSON object into a WidgetWorld and looks up rights and device models in it.
 * ReadWidgetWorld resets the output, then hands each list to the reader for its element type,
 * which gets the element and its place in the file, so that an error can name the spot. A wrong
 * type leaves as an exception with the output partly filled. The finders return pointers into the
 * vectors, valid only while those vectors stay unchanged.
 */
#include "world/widget_world_reader.h"

#include "server/json_readers.h"

namespace cloudsim {
namespace {

using namespace worldread;

// Copies the array at `key` in file order; an absent one gives an empty vector. One element of
// another type fails the whole read instead of being skipped.
std::vector<std::string> Texts(const Json::Value& object, const char* key, const std::string& where) {
  std::vector<std::string> out;
  const Json::Value& list = List(object, key, where);
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
    // Checked before asString, which would turn a number or a boolean into text. With `where` "a"
    // and key "permissions", a bad second element is reported as "a.permissions[1] is not a text".
    if (!list[i].isString()) throw WorldError(At(where + "." + key, i) + " is not a text");
    out.push_back(list[i].asString());
  }
  return out;
}

UserRights ReadRights(const Json::Value& v, const std::string& where) {
  UserRights rights;
  rights.userId = Number(v, "user_id", where);
  rights.permissions = Texts(v, "permissions", where);
  ForEachOf(v, "widgets", where, [&](const Json::Value& grant, const std::string& at) {
    rights.widgets.push_back(WidgetGrant{Text(grant, "code", at), Text(grant, "widget_id", at)});
  });
  return rights;
}

BusinessWidget ReadBusinessWidget(const Json::Value& v, const std::string& where) {
  BusinessWidget widget;
  widget.name = Text(v, "name", where);
  ForEachOf(v, "detail", where, [&](const Json::Value& entry, const std::string& at) {
    widget.detail.push_back(BusinessWidgetEntry{Text(entry, "widget_id", at), Text(entry, "open", at)});
  });
  return widget;
}

Module ReadModule(const Json::Value& v, const std::string& where) {
  Module module;
  module.code = Text(v, "code", where);
  module.name = Text(v, "name", where);
  // Passes itself as the reader of "sub", so the tree becomes as deep as the file nests it; a
  // module without "sub" ends the recursion.
  AppendEachOf(v, "sub", where, &ReadModule, &module.sub);
  return module;
}

WidgetChannel ReadChannel(const Json::Value& v, const std::string& where) {
  WidgetChannel channel;
  channel.widgetId = Text(v, "widget_id", where);
  channel.deviceAutoId = Number(v, "device_auto_id", where);
  channel.channelId = Small(v, "channel_id", where);
  channel.propertyId = Text(v, "property_id", where);
  channel.status = Small(v, "status", where, 1);
  return channel;
}

DeviceModel ReadModel(const Json::Value& v, const std::string& where) {
  DeviceModel model;
  model.deviceAutoId = Number(v, "device_auto_id", where);
  model.deviceFunction = Text(v, "device_function", where);
  model.deviceFuncType = Small(v, "device_func_type", where);
  model.activeStatus = Small(v, "active_status", where, 1);
  model.oemDeviceSn = Text(v, "oem_device_sn", where);
  const Json::Value& talk = List(v, "talk_channels", where);
  for (Json::ArrayIndex i = 0; i < talk.size(); ++i) {
    // isIntegral also takes a real number with a whole value, so 3.0 is read as channel 3 and 3.5
    // is refused.
    if (!talk[i].isIntegral()) throw WorldError(At(where + ".talk_channels", i) + " is not a channel id");
    model.talkChannels.push_back(talk[i].asInt());
  }
  return model;
}

WidgetScene ReadScene(const Json::Value& v, const std::string& where) {
  WidgetScene scene;
  scene.sceneType = Small(v, "scene_type", where);
  scene.storeId = Number(v, "store_id", where);
  ForEachOf(v, "items", where, [&](const Json::Value& item, const std::string& at) {
    scene.items.push_back(SceneItem{Text(item, "widget_id", at), Text(item, "model_id", at), Text(item, "value", at),
                                    Text(item, "title", at)});
  });
  return scene;
}

}  // namespace

void ReadWidgetWorld(const Json::Value& widgets, WidgetWorld* out) {
  *out = WidgetWorld();
  // The reset above comes first, so null leaves an empty world and not the caller's earlier
  // contents.
  if (widgets.isNull()) return;
  AppendEachOf(widgets, "rights", "widgets", &ReadRights, &out->rights);
  AppendEachOf(widgets, "business_widgets", "widgets", &ReadBusinessWidget, &out->businessWidgets);
  AppendEachOf(widgets, "modules", "widgets", &ReadModule, &out->modules);
  AppendEachOf(widgets, "device_channels", "widgets", &ReadChannel, &out->channels);
  AppendEachOf(widgets, "device_models", "widgets", &ReadModel, &out->models);
  AppendEachOf(widgets, "scenes", "widgets", &ReadScene, &out->scenes);
  const Json::Value& billing = Member(widgets, "billing", Json::objectValue, "widgets");
  if (!billing.isNull()) {
    // Tells an absent section from one without values: "billing": {} sets present and gives all
    // three texts "0".
    out->billing.present = true;
    out->billing.isKa = Text(billing, "is_ka", "widgets.billing", "0");
    out->billing.paymentDueTime = Text(billing, "payment_due_time", "widgets.billing", "0");
    out->billing.status = Text(billing, "status", "widgets.billing", "0");
  }
}

// The first entry wins when a user id is listed twice; nullptr when the user has none.
const UserRights* WidgetWorld::FindRights(int64_t userId) const {
  for (const UserRights& r : rights) {
    if (r.userId == userId) return &r;
  }
  return nullptr;
}

const DeviceModel* WidgetWorld::FindModel(int64_t deviceAutoId) const {
  for (const DeviceModel& m : models) {
    if (m.deviceAutoId == deviceAutoId) return &m;
  }
  return nullptr;
}

}  // namespace cloudsim
