/*
 * Fills a WidgetWorld from the "widgets" object of a world file and answers two lookups on the
 * result. ReadWidgetWorld resets the output, then runs ReadList once per list with a function that
 * reads one entry; "billing" is a single object and is handled on its own. Each reader receives
 * the path of its entry and builds longer paths from it for nested lists, so an error deep in the
 * file can still be located. The lookups are linear searches over the lists as read.
 */
#include "widget_world_reader.h"

#include "world_reading.h"

namespace cloudsim {
namespace {

using namespace worldread;

std::vector<std::string> Texts(const Json::Value& object, const char* key, const std::string& where) {
  std::vector<std::string> out;
  const Json::Value& list = List(object, key, where);
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
    // Only real JSON strings pass. asString would also turn a number or a boolean into text, so
    // without this test a permission written as 12 would slip in as "12".
    if (!list[i].isString()) throw WorldError(At(where + "." + key, i) + " is not a text");
    out.push_back(list[i].asString());
  }
  return out;
}

UserRights ReadRights(const Json::Value& v, const std::string& where) {
  UserRights rights;
  rights.userId = Number(v, "user_id", where);
  rights.permissions = Texts(v, "permissions", where);
  const Json::Value& widgets = List(v, "widgets", where);
  for (Json::ArrayIndex i = 0; i < widgets.size(); ++i) {
    const std::string at = At(where + ".widgets", i);
    rights.widgets.push_back(WidgetGrant{Text(widgets[i], "code", at), Text(widgets[i], "widget_id", at)});
  }
  return rights;
}

BusinessWidget ReadBusinessWidget(const Json::Value& v, const std::string& where) {
  BusinessWidget widget;
  widget.name = Text(v, "name", where);
  const Json::Value& detail = List(v, "detail", where);
  for (Json::ArrayIndex i = 0; i < detail.size(); ++i) {
    const std::string at = At(where + ".detail", i);
    widget.detail.push_back(BusinessWidgetEntry{Text(detail[i], "widget_id", at), Text(detail[i], "open", at)});
  }
  return widget;
}

Module ReadModule(const Json::Value& v, const std::string& where) {
  Module module;
  module.code = Text(v, "code", where);
  module.name = Text(v, "name", where);
  const Json::Value& sub = List(v, "sub", where);
  // A module holds modules of its own kind, so the reader calls itself for each child; an empty
  // "sub" list ends the descent. The path grows by one ".sub" step per level.
  for (Json::ArrayIndex i = 0; i < sub.size(); ++i) module.sub.push_back(ReadModule(sub[i], At(where + ".sub", i)));
  return module;
}

WidgetChannel ReadChannel(const Json::Value& v, const std::string& where) {
  WidgetChannel channel;
  channel.widgetId = Text(v, "widget_id", where);
  channel.deviceAutoId = Number(v, "device_auto_id", where);
  channel.channelId = Small(v, "channel_id", where);
  channel.propertyId = Text(v, "property_id", where);
  // A channel that gives no status gets 1, as does a model without "active_status" below.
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
    // Whole numbers only, though JsonCpp lets 2.0 through as 2. The check comes before asInt,
    // which would cut 2.5 down to 2 without an error.
    if (!talk[i].isIntegral()) throw WorldError(At(where + ".talk_channels", i) + " is not a channel id");
    model.talkChannels.push_back(talk[i].asInt());
  }
  return model;
}

WidgetScene ReadScene(const Json::Value& v, const std::string& where) {
  WidgetScene scene;
  scene.sceneType = Small(v, "scene_type", where);
  scene.storeId = Number(v, "store_id", where);
  const Json::Value& items = List(v, "items", where);
  for (Json::ArrayIndex i = 0; i < items.size(); ++i) {
    const std::string at = At(where + ".items", i);
    scene.items.push_back(SceneItem{Text(items[i], "widget_id", at), Text(items[i], "model_id", at),
                                    Text(items[i], "value", at), Text(items[i], "title", at)});
  }
  return scene;
}

// Item is deduced from both the reader function and the output vector, so pairing a reader with
// the wrong list does not compile. Entries are added to what the vector already holds, which is
// why the caller resets the world first.
template <typename Item>
void ReadList(const Json::Value& object, const char* key, Item (*read)(const Json::Value&, const std::string&),
              std::vector<Item>* out) {
  const std::string where = std::string("widgets.") + key;
  const Json::Value& list = List(object, key, "widgets");
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) out->push_back(read(list[i], At(where, i)));
}

}  // namespace

void ReadWidgetWorld(const Json::Value& widgets, WidgetWorld* out) {
  *out = WidgetWorld();
  // A null object still leaves a freshly reset world behind, with billing as the default
  // constructor made it.
  if (widgets.isNull()) return;
  ReadList(widgets, "rights", &ReadRights, &out->rights);
  ReadList(widgets, "business_widgets", &ReadBusinessWidget, &out->businessWidgets);
  ReadList(widgets, "modules", &ReadModule, &out->modules);
  ReadList(widgets, "device_channels", &ReadChannel, &out->channels);
  ReadList(widgets, "device_models", &ReadModel, &out->models);
  ReadList(widgets, "scenes", &ReadScene, &out->scenes);
  const Json::Value& billing = Member(widgets, "billing", Json::objectValue, "widgets");
  if (!billing.isNull()) {
    // Set only when the file has a billing object, so that readers can tell missing billing from
    // billing whose texts all fell back to "0".
    out->billing.present = true;
    out->billing.isKa = Text(billing, "is_ka", "widgets.billing", "0");
    out->billing.paymentDueTime = Text(billing, "payment_due_time", "widgets.billing", "0");
    out->billing.status = Text(billing, "status", "widgets.billing", "0");
  }
}

// Returns the first entry for the user, or nullptr when there is none; a second entry for the same
// user is never reached. The pointer leads into the rights vector and is valid only until that
// vector is changed or the world goes away.
const UserRights* WidgetWorld::FindRights(int64_t userId) const {
  for (const UserRights& r : rights) {
    if (r.userId == userId) return &r;
  }
  return nullptr;
}

// Works as FindRights does: first match or nullptr, with the pointer tied to the models vector.
const DeviceModel* WidgetWorld::FindModel(int64_t deviceAutoId) const {
  for (const DeviceModel& m : models) {
    if (m.deviceAutoId == deviceAutoId) return &m;
  }
  return nullptr;
}

}  // namespace cloudsim
