/*
 * Turns the "faces" part of a world description into a FaceWorld. ReadFaceWorld resets the target,
 * hands each list to a small per-entry reader from the anonymous namespace, and finishes by
 * deriving the next tag id from the tags just read. A per-entry reader gets one JSON object and a
 * text saying where it sits, which it passes down so that an error can name the place. The readers
 * share no state, so the lists could be read in another order, as long as the tags come before the
 * id is derived.
 */
#include "world/face_world_reader.h"

#include "server/json_readers.h"
#include "world/recent_day.h"

namespace cloudsim {
namespace {

using namespace worldread;

FaceUser ReadFaceUser(const Json::Value& v, const std::string& where) {
  FaceUser user;
  user.id = Text(v, "id", where);
  user.storeId = Number(v, "store_id", where);
  user.realname = Text(v, "realname", where);
  user.mobile = Text(v, "mobile", where);
  user.birthday = Text(v, "birthday", where);
  user.imgurl = Text(v, "imgurl", where);
  user.sex = Small(v, "sex", where);
  user.age = Small(v, "age", where);
  user.isvip = Small(v, "isvip", where);
  user.level = Text(v, "level", where);
  user.levelName = Text(v, "level_name", where);
  user.salesId = Text(v, "sales_id", where);
  user.tagIds = IdList(v, "tag_ids", where);
  user.orderAmount = Text(v, "order_amount", where);
  user.totalArrive = Small(v, "total_arrive", where);
  user.lastArriveTime = Text(v, "last_arrive_time", where);
  user.orderCount = Text(v, "order_count", where);
  user.lastOrderTime = Text(v, "last_order_time", where);
  user.depositAmount = Text(v, "deposit_amount", where);
  user.depositCount = Text(v, "deposit_count", where);
  user.lastDepositTime = Text(v, "last_deposit_time", where);
  return user;
}

FaceArrival ReadArrival(const Json::Value& v, const std::string& where) {
  FaceArrival arrival;
  arrival.id = Text(v, "id", where);
  arrival.userId = Text(v, "user_id", where);
  arrival.storeId = Number(v, "store_id", where);
  arrival.deviceId = Text(v, "device_id", where);
  arrival.deviceAutoId = Number(v, "device_auto_id", where);
  arrival.channelId = Small(v, "channel_id", where);
  // Goes through DatedText, while the times in ReadFaceUser are read with plain Text; keep the two
  // apart when adding a time.
  arrival.arriveTime = DatedText(v, "arrive_time", where);
  arrival.isvip = Small(v, "isvip", where);
  arrival.sex = Small(v, "sex", where);
  arrival.mark = Text(v, "mark", where);
  arrival.pictureFile = Text(v, "picture_file", where);
  return arrival;
}

FaceTag ReadFaceTag(const Json::Value& v, const std::string& where) {
  // The braces fill the struct by position, so the calls must stay in the order of its fields. The
  // same holds for the other readers here that return a braced value.
  return FaceTag{Number(v, "id", where), Text(v, "tag_name", where)};
}

ShoppingGuide ReadGuide(const Json::Value& v, const std::string& where) {
  return ShoppingGuide{Number(v, "store_id", where), Text(v, "user_id", where), Text(v, "name", where)};
}

FaceLikeness ReadLikeness(const Json::Value& v, const std::string& where) {
  const Json::Value& similarity = Member(v, "similarity", Json::realValue, where);
  // Only a numeric value is converted; anything else that Member hands back, such as null, counts
  // as 0.0.
  return FaceLikeness{Text(v, "user_id", where), Text(v, "uid", where),
                      similarity.isNumeric() ? similarity.asDouble() : 0.0};
}

HeatCamera ReadHeatCamera(const Json::Value& v, const std::string& where) {
  return HeatCamera{Text(v, "sn", where), Number(v, "store_id", where), Number(v, "device_auto_id", where),
                    Small(v, "back_img_width", where), Small(v, "back_img_height", where)};
}

HeatArea ReadHeatArea(const Json::Value& v, const std::string& where) {
  HeatArea area;
  area.sn = Text(v, "sn", where);
  area.id = Number(v, "id", where);
  area.name = Text(v, "pointarea_name", where);
  ForEachOf(v, "points", where, [&](const Json::Value& point, const std::string& at) {
    // The array test comes first because jsoncpp treats indexing a non-array by number as an
    // error. A pair such as [12, 40] passes; [12.5, 40] and [12, 40, 7] stop the read.
    if (!point.isArray() || point.size() != 2 || !point[0].isInt() || !point[1].isInt()) {
      throw WorldError(at + " must be a pair of integers");
    }
    area.points.emplace_back(point[0].asInt(), point[1].asInt());
  });
  area.keliuCount = Small(v, "keliu_count", where);
  area.stopCount = Small(v, "stop_count", where);
  area.stopTime = Small(v, "stop_time", where);
  return area;
}

FloorPlan ReadFloorPlan(const Json::Value& v, const std::string& where) {
  return FloorPlan{Number(v, "store_id", where), Small(v, "cad_x", where),    Small(v, "cad_y", where),
                   Small(v, "origin_x", where),  Small(v, "origin_y", where), Text(v, "cad_img", where)};
}

CameraMark ReadCameraMark(const Json::Value& v, const std::string& where) {
  CameraMark mark;
  mark.storeId = Number(v, "store_id", where);
  mark.id = Number(v, "id", where);
  mark.deviceAutoId = Number(v, "device_auto_id", where);
  mark.sn = Text(v, "sn", where);
  mark.backImg = Text(v, "back_img", where);
  mark.backWidth = Small(v, "back_img_width", where);
  mark.backHeight = Small(v, "back_img_height", where);
  ForEachOf(v, "points", where, [&](const Json::Value& point, const std::string& at) {
    std::vector<int> values;
    // Each point becomes a flat list of five numbers whose positions follow this key order: img_x
    // 10, img_y 20, cad_x 300, cad_y 400 and type 1 give {10, 20, 300, 400, 1}. Reordering the
    // keys changes what each index means.
    for (const char* key : {"img_x", "img_y", "cad_x", "cad_y", "type"}) values.push_back(Small(point, key, at));
    mark.points.push_back(values);
  });
  return mark;
}

}  // namespace

// Whatever `out` held is dropped first. The lists are then filled in place, so a WorldError
// halfway leaves the members read so far in `out`.
void ReadFaceWorld(const Json::Value& faces, FaceWorld* out) {
  *out = FaceWorld{};
  // With null the defaults of FaceWorld stand, and the fallback of 1 for
  // "face_module_default_open" below is not applied.
  if (faces.isNull()) return;
  const std::string where = "faces";
  const Json::Value& privacy = Member(faces, "privacy", Json::objectValue, where);
  // The position in this list is the index in out->privacy, and the loop's bound of 4 must match
  // its length. Without a "privacy" object all four values are 0.
  const char* const switches[] = {"arrive_num_hide_switch", "arrive_record_hide_switch", "arrive_img_hide_switch",
                                  "arrive_img_hide_day"};
  for (int i = 0; i < 4; ++i) out->privacy[i] = privacy.isNull() ? 0 : Small(privacy, switches[i], where + ".privacy");
  out->roleModuleIds = Text(faces, "role_module_ids", where);
  out->faceModuleDefaultOpen = Small(faces, "face_module_default_open", where, 1);
  AppendEachOf(faces, "users", where, &ReadFaceUser, &out->users);
  AppendEachOf(faces, "arrivals", where, &ReadArrival, &out->arrivals);
  AppendEachOf(faces, "tags", where, &ReadFaceTag, &out->tags);
  AppendEachOf(faces, "guides", where, &ReadGuide, &out->guides);
  AppendEachOf(faces, "likenesses", where, &ReadLikeness, &out->likenesses);
  AppendEachOf(faces, "heat_cameras", where, &ReadHeatCamera, &out->heatCameras);
  AppendEachOf(faces, "heat_areas", where, &ReadHeatArea, &out->heatAreas);
  AppendEachOf(faces, "floor_plans", where, &ReadFloorPlan, &out->floorPlans);
  AppendEachOf(faces, "marks", where, &ReadCameraMark, &out->marks);
  const Json::Value& entry = Member(faces, "entry_level", Json::objectValue, where);
  // Without an "entry_level" object both members keep the defaults FaceWorld gives them.
  if (!entry.isNull()) {
    out->entryLevel = Text(entry, "level", where + ".entry_level");
    out->entryLevelName = Text(entry, "level_name", where + ".entry_level");
  }
  for (const FaceTag& tag : out->tags) {
    // Moves the next id past the highest one read, whatever the order: starting from 1, the ids 3,
    // 9 and 5 move it to 4, then 10, and leave it at 10. Without tags the default stays.
    if (tag.id >= out->nextTagId) out->nextTagId = tag.id + 1;
  }
}

}  // namespace cloudsim
