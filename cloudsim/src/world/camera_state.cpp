/*
 * Holds the changeable settings of each camera in memory, filled in on first use. Channel and
 * OfDevice both go through Seed, which builds the defaults of the whole device once, with the
 * world file's "camera" object laid over them; after that the stored values are handed out by
 * reference and writes to them last. No method here takes the mutex, so a caller that shares the
 * state between threads has to hold it for as long as it uses a returned reference.
 */
#include "world/camera_state.h"

#include "server/json_readers.h"

namespace cloudsim {
namespace {

Json::Value Point(int x, int y) {
  Json::Value point(Json::objectValue);
  point["pos_x"] = x;
  point["pos_y"] = y;
  return point;
}

Json::Value Size(int width, int height) {
  Json::Value size(Json::objectValue);
  size["width"] = width;
  size["height"] = height;
  return size;
}

Json::Value Feature(const char* name, const char* value) {
  Json::Value feature(Json::objectValue);
  feature["name"] = name;
  feature["value"] = value;
  return feature;
}

Json::Value Period(const char* start, const char* end, int week) {
  Json::Value period(Json::objectValue);
  period["start"] = start;
  period["end"] = end;
  period["week"] = week;
  return period;
}

// The device's camera object, parsed anew on each call. Empty text, text that does not parse and
// JSON that is not an object all give an empty object, so the lookups by name that follow find
// nulls and the defaults stand.
Json::Value Camera(const Device& device) {
  Json::Value camera;
  if (device.cameraJson.empty() || !ParseJson(device.cameraJson, &camera) || !camera.isObject()) {
    return Json::Value(Json::objectValue);
  }
  return camera;
}

std::string Model(const Json::Value& camera) {
  const Json::Value& model = camera["model"];
  return model.isString() ? model.asString() : "Fmix-K";
}

// Each member of `overlay` (an object of setting objects) laid member by
// member over the setting of the same name.
void Overlay(Json::Value* settings, const Json::Value& overlay) {
  // The merge goes one level deep, and a value below that is replaced whole. An overlay of
  // {"stream_resolution": {"resolution": {"width": 1280}}} keeps the default "support_list" but
  // leaves "resolution" without a height.
  if (!overlay.isObject()) return;
  for (const std::string& name : overlay.getMemberNames()) {
    const Json::Value& values = overlay[name];
    if (!values.isObject()) continue;
    Json::Value& setting = (*settings)[name];
    // A name the defaults lack was just created as null by operator[]; it becomes an object here
    // so that its members can be set.
    if (!setting.isObject()) setting = Json::Value(Json::objectValue);
    for (const std::string& key : values.getMemberNames()) setting[key] = values[key];
  }
}

}  // namespace

// Builds the defaults from the stream number and the channel's name, then lays the camera object's
// settings over them, so the result is already the merged state. The local references into `s`
// stay good while more settings are added, because JsonCpp keeps members in a map whose nodes do
// not move.
Json::Value DefaultChannelSettings(const Device& device, const cloudsim::Channel& channel, int stream) {
  const Json::Value camera = Camera(device);
  // Anything other than kSubStream is given the main stream's values.
  const bool sub = stream == CameraState::kSubStream;
  Json::Value s(Json::objectValue);
  s["frame_rate"]["rate"] = sub ? 15 : 25;
  s["iframe_interval"]["interval"] = sub ? 30 : 50;
  for (const char* name : {"picture_brightness", "picture_contrast", "picture_saturation", "picture_sharpening"}) {
    s[name]["value"] = 50;
  }
  s["picture_quality"]["quality"] = sub ? "normal" : "high";
  Json::Value& resolution = s["stream_resolution"];
  resolution["resolution"] = sub ? Size(640, 360) : Size(1920, 1080);
  resolution["support_list"].append(Size(1920, 1080));
  resolution["support_list"].append(Size(1280, 720));
  resolution["support_list"].append(Size(640, 360));
  s["bitrate"]["type"] = "cbr";
  s["bitrate"]["cbr"]["size"] = sub ? 512 : 2048;
  s["wide_dynamic"]["switch"] = 0;
  s["wide_dynamic"]["level"] = 3;
  Json::Value& backlight = s["backlight_compensation"];
  backlight["devicetype"] = Model(camera);
  backlight["onoff"] = 0;
  backlight["level"] = 5;
  backlight["levelmax"] = 15;
  backlight["levelmin"] = 0;
  // A copy, not a reference: "devicetype", "onoff" and "levelmin" carry over from the backlight
  // setting, and the changes below leave that one alone, with its level at 5 and levelmax at 15.
  Json::Value inhibition = backlight;
  inhibition["level"] = 3;
  inhibition["levelmax"] = 10;
  inhibition["strength"] = 2;
  inhibition["strengthmax"] = 10;
  inhibition["strengthmin"] = 1;
  s["light_inhibition"] = inhibition;
  Json::Value& thirdparty = s["thirdparty_feature"];
  thirdparty["third_party_name"] = "JL";
  thirdparty["feature_list"].append(Feature("imagemode", "1"));
  thirdparty["feature_list"].append(Feature("facescene", "0"));
  thirdparty["feature_list"].append(Feature("backlight", "0"));
  thirdparty["feature_list"].append(Feature("snap_mode", "2"));
  s["channel_name"]["name"] = channel.name;
  s["channel_name"]["position"]["left"] = 16;
  s["channel_name"]["position"]["top"] = 8;
  Json::Value& motion = s["motion_detect"];
  motion["period_list"].append(Period("08:00:00", "20:00:00", 127));
  // The whole picture, in the 0-100 space a motion region is drawn in.
  Json::Value region(Json::objectValue);
  region["left"] = 0;
  region["top"] = 0;
  region["right"] = 100;
  region["bottom"] = 100;
  motion["region_list"].append(region);
  motion["sensitivity"] = 3;
  motion["switch"] = 1;
  motion["snapshot_switch"] = 0;
  s["motion_range"]["value_min"] = 1;
  s["motion_range"]["value_max"] = 6;
  s["motion_range"]["value_step_size"] = 1;
  Json::Value& face = s["face_rule"];
  face["face_rule_switch"] = 0;
  // Set explicitly because a member that is merely touched would be null, and these lists must go
  // out as [] when empty.
  face["point_list"] = Json::Value(Json::arrayValue);
  face["point_list2"] = Json::Value(Json::arrayValue);
  face["non_check_point"] = Json::Value(Json::arrayValue);
  // Size gives the width and height; the two lines after it add the corner to the same object.
  face["inter_pupil_rect"] = Size(120, 120);
  face["inter_pupil_rect"]["x"] = 0;
  face["inter_pupil_rect"]["y"] = 0;
  Json::Value& fmix = s["fmix_rule"];
  fmix["pass_store_switch"] = 0;
  fmix["pass_store_osd_switch"] = 0;
  fmix["pass_store_width_ratio_level"] = 2;
  fmix["in_store_lines"].append(Point(100, 400));
  fmix["in_store_lines"].append(Point(600, 400));
  fmix["pass_store_lines"].append(Point(100, 500));
  fmix["pass_store_lines"].append(Point(600, 500));
  Json::Value& card = s["tfcard_info"];
  card["card_status"] = 1;
  card["record_status"] = 2;
  card["total_vol"] = 30436;
  card["free_vol"] = 12800;
  card["vol_unit"] = "MB";
  Json::Value& mode = s["record_mode"];
  mode["sub_channel"] = 0;
  mode["mode"] = "normal";
  for (const char* name : {"normal", "motion_detect_event", "plan"}) mode["support_list"].append(name);
  Json::Value& plan = s["storage_plan"];
  plan["bAllDayMode"] = 1;
  plan["period_list"] = Json::Value(Json::arrayValue);
  Json::Value& alg = s["extra_alg_parameter"];
  alg["show_detect_region"] = false;
  alg["PT"]["upload_in_store"] = true;
  alg["PT"]["upload_pass"] = false;
  alg["JJ"]["upload_in_store"] = true;
  alg["JJ"]["upload_pass"] = true;
  alg["JJ"]["upload_out_store"] = false;
  // Comes last so that the world file wins over every default above. `camera` is const, so looking
  // up a missing name yields null and adds nothing, and Overlay ignores null.
  Overlay(&s, camera[sub ? "sub_settings" : "settings"]);
  return s;
}

// The counterpart of DefaultChannelSettings for settings that belong to the device as a whole,
// merged in the same way from "device_settings".
Json::Value DefaultDeviceSettings(const Device& device) {
  const Json::Value camera = Camera(device);
  Json::Value s(Json::objectValue);
  // A "version" that is not a text counts as missing. "device_settings" is laid on afterwards, so
  // a version given there replaces this one.
  s["version"]["version"] = camera["version"].isString() ? camera["version"].asString() : "V1.0.0 build 260101";
  Json::Value& ipc = s["keliu_ipc"];
  // These values are texts even where they look like numbers, unlike those of "carport" below.
  ipc["dis"] = "30";
  ipc["dur"] = "5";
  ipc["fr"] = "10";
  ipc["rs"] = "1";
  ipc["hm"] = "2";
  ipc["overlap"] = "0.5";
  ipc["pic_num"] = "3";
  ipc["ass"] = "1";
  s["keliu_cloud"]["filter"] = 0;
  Json::Value& carport = s["carport"];
  carport["x1"] = 0;
  carport["y1"] = 0;
  carport["x2"] = 1920;
  carport["y2"] = 1080;
  Overlay(&s, camera["device_settings"]);
  return s;
}

void CameraState::Seed(const Device& device) {
  // operator[] adds false for a device not met before, so the first call goes on and later ones
  // return here. Without the flag each access would put the defaults back over what was written.
  if (seeded_[device.autoId]) return;
  seeded_[device.autoId] = true;
  for (const cloudsim::Channel& channel : device.channels) {
    for (const int stream : {kMainStream, kSubStream}) {
      const Json::Value defaults = DefaultChannelSettings(device, channel, stream);
      for (const std::string& name : defaults.getMemberNames()) {
        settings_[{device.autoId, channel.channelId, stream}][name] = defaults[name];
      }
    }
  }
  // Channel number 0 with the main stream stands for the device itself. The assignment replaces
  // everything under that key, so real channels need other numbers.
  settings_[{device.autoId, 0, kMainStream}] = DefaultDeviceSettings(device);
}

// The reference leads into a std::map, so seeding other devices does not move it. A channel or
// setting name that the defaults lack is created on the spot as a null value, even when the caller
// only meant to read.
Json::Value& CameraState::Channel(const Device& device, int channelId, int stream, const std::string& name) {
  Seed(device);
  return settings_[{device.autoId, channelId, stream}][name];
}

// Reads the key that Seed fills for the whole device; an unknown name creates a null here too.
Json::Value& CameraState::OfDevice(const Device& device, const std::string& name) {
  Seed(device);
  return settings_[{device.autoId, 0, kMainStream}][name];
}

}  // namespace cloudsim
