// Faces and heat maps over the world's "faces" part. The standard service
// holds the face privacy setting and the multi-camera floor plans and
// camera marks; the base service the user's role modules; the website the
// face arrivals, face users (members) with their details, tags, shopping
// guides, look-alikes and merges, and the single-camera heat areas, people
// counts and heat maps. Numbers go out as decimal texts where the client
// reads them so. A store, user, tag, guide or camera that the world lacks
// is refused; a projection table that is not 240 rows of 320 [x,y] pairs
// is refused.
#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "routes/group_support.h"
#include "routes/routes.h"
#include "routes/storage_address.h"
#include "server/json_util.h"
#include "server/service_codes.h"
#include "world/heat_pictures.h"

namespace cloudsim {
namespace {

// Answered when a tag id or a background picture id matches nothing in the world; an unknown face
// user goes out under codes::kUserUnknown instead.
constexpr int kFaceUnknown = 300040;
// A member's mobile or card number that another member holds.
constexpr int kFaceMobileTaken = 706009;
constexpr int kFaceCardTaken = 706010;
// With the column count below this fixes the size of a projection table at 240 x 320 = 76800
// pairs, which IsHeatTransformTable holds SetHeatMarks' callers to.
constexpr int kHeatTransformRows = 240;
constexpr int kHeatTransformColumns = 320;

Answer FaceOk(const Json::Value& data) { return JsonEnvelope(codes::kOk, "success", data); }
Answer FaceRefuse(int code, const std::string& why) { return Answer::Envelope(code, why, ""); }

// Splits at commas and drops empty pieces, so "a,,b," gives "a" and "b" and an empty text gives an
// empty list. Spaces are kept. What an empty list means is up to the caller: no store filter in
// FaceArrivalPage, a refusal in FaceMergeUsers and AddFaceTags, no tags at all in AttachFaceTags.
std::vector<std::string> FacePieces(const std::string& text) {
  std::vector<std::string> pieces;
  std::stringstream stream(text);
  std::string piece;
  while (std::getline(stream, piece, ',')) {
    if (!piece.empty()) pieces.push_back(piece);
  }
  return pieces;
}

// The pointer leads into faces.users itself, so a caller can change the user through it, but it
// must not be kept across an erase from that list; FaceMergeUsers looks its users up again for
// that reason.
FaceUser* FindFaceUser(FaceWorld& faces, const std::string& id) {
  for (FaceUser& user : faces.users) {
    if (user.id == id) return &user;
  }
  return nullptr;
}

const FaceTag* FindFaceTag(const FaceWorld& faces, int64_t id) {
  for (const FaceTag& tag : faces.tags) {
    if (tag.id == id) return &tag;
  }
  return nullptr;
}

// Not const, unlike the tag lookup, because TakeHeatBackImage writes the new picture size through
// the pointer.
HeatCamera* FindHeatCamera(FaceWorld& faces, const std::string& sn) {
  for (HeatCamera& camera : faces.heatCameras) {
    if (camera.sn == sn) return &camera;
  }
  return nullptr;
}

// "2026-3-5" (or with a time behind it) as a comparable number 20260305;
// false for anything else.
bool FaceDay(const std::string& text, int* day) {
  int year = 0, month = 0, date = 0;
  char rest = '\0';
  // The closing %c catches the character right behind the day. "2026-3-5" reads three values and
  // "2026-3-5 10:00:00" reads four with a space in rest, so both pass; "2026-3-5T10" leaves 'T'
  // there and is refused. *day is written only once these tests have passed.
  const int read = std::sscanf(text.c_str(), "%d-%d-%d%c", &year, &month, &date, &rest);
  if (read < 3 || (read == 4 && rest != ' ') || month < 1 || month > 12 || date < 1 || date > 31) return false;
  *day = year * 10000 + month * 100 + date;
  return true;
}

// A time bound of the heat-map queries: "Y-M-D 00:00:00" or "Y-M-D
// 23:59:59" as the client writes it.
bool HeatBound(const std::string& text, const char* clock) {
  int day = 0;
  // The nine characters are the space and the eight of the clock. FaceDay accepts whatever follows
  // the space, so the clock has to be compared here. The size test must stand before substr: for a
  // shorter text size() - 9 would wrap round to a huge position and substr would throw.
  return FaceDay(text, &day) && text.size() > 9 && text.substr(text.size() - 9) == std::string(" ") + clock;
}

// Gives "<storage base>/<bucket>/<name>". A name under "faces/" or "guides/" leads back to
// FaceArrivalPicture or FaceGuidePicture, which cut the same bucket and folder off the path, so
// the shape has to change in all of these places together.
std::string FacePictureAddress(RouteContext& context, const std::string& name) {
  return context.BaseUrl(kStorageService) + "/" + context.options().storageBucket + "/" + name;
}

// ---- standard: privacy, floor plans and marks; base: role modules ----

Answer FacePrivacy(const Request&, RouteContext& context) {
  const FaceWorld& faces = context.world().faces;
  Json::Value data;
  // The keys pair by position with the four entries of faces.privacy; a key moved here without its
  // entry would send a setting under the wrong name.
  const char* const keys[] = {"arrive_num_hide_switch", "arrive_record_hide_switch", "arrive_img_hide_switch",
                              "arrive_img_hide_day"};
  for (int i = 0; i < 4; ++i) data[keys[i]] = AsText(faces.privacy[i]);
  return FaceOk(data);
}

Answer FaceRoleList(const Request&, RouteContext& context) {
  Json::Value data(Json::arrayValue);
  // The module ids go out as the one text the world holds, inside a single role. An empty text
  // gives an empty list rather than a role without modules.
  const std::string& modules = context.world().faces.roleModuleIds;
  if (!modules.empty()) {
    Json::Value role;
    role["module_id"] = modules;
    data.append(role);
  }
  return FaceOk(data);
}

Answer FaceModuleList(const Request&, RouteContext& context) {
  Json::Value data(Json::arrayValue);
  for (int id : {3, 9}) {
    Json::Value module;
    module["id"] = AsText(id);
    // Module 3 is reported open whatever the world says; only module 9 follows the world's
    // setting.
    module["is_default_open"] = AsText(id == 9 ? context.world().faces.faceModuleDefaultOpen : 1);
    data.append(module);
  }
  return FaceOk(data);
}

Answer HeatMapStores(const Request&, RouteContext& context) {
  // The set names a store once however many plans carry its id, and puts the ids in ascending
  // order.
  std::set<int64_t> stores;
  for (const FloorPlan& plan : context.world().faces.floorPlans) stores.insert(plan.storeId);
  Json::Value data(Json::arrayValue);
  for (int64_t store : stores) data.append(AsText(store));
  return FaceOk(data);
}

// An id that can't be read and a store the world lacks both give false, and the callers answer
// both as an unknown store. *storeId may be relied on only after true.
bool HeatMapStore(const Request& request, RouteContext& context, int64_t* storeId) {
  return groups::ReadNumber(request.Value("store_id"), storeId) && context.world().FindStore(*storeId) != nullptr;
}

Answer GetHeatFloorPlan(const Request& request, RouteContext& context) {
  int64_t storeId = 0;
  if (!HeatMapStore(request, context, &storeId)) return FaceRefuse(codes::kStoreUnknown, "unknown store");
  Json::Value data(Json::objectValue);
  // A known store without a plan is no error: the loop adds nothing and the answer is a success
  // with an empty object. Should the world hold several plans for the store, the last one
  // overwrites the others' values.
  for (const FloorPlan& plan : context.world().faces.floorPlans) {
    if (plan.storeId != storeId) continue;
    data["cad_x"] = AsText(plan.cadX);
    data["cad_y"] = AsText(plan.cadY);
    data["origin_x"] = AsText(plan.originX);
    data["origin_y"] = AsText(plan.originY);
    data["cad_img"] = StoredOrGivenAddress(context, plan.cadImg);
  }
  return FaceOk(data);
}

Answer SetHeatFloorPlan(const Request& request, RouteContext& context) {
  int64_t storeId = 0;
  if (!HeatMapStore(request, context, &storeId)) return FaceRefuse(codes::kStoreUnknown, "unknown store");
  FloorPlan plan;
  plan.storeId = storeId;
  const char* const keys[] = {"cad_x", "cad_y", "origin_x", "origin_y"};
  // Each pointer pairs by position with the key above it. The numbers are read into a local plan,
  // so a request refused half way leaves the store's present plan as it was.
  int* const fields[] = {&plan.cadX, &plan.cadY, &plan.originX, &plan.originY};
  for (int i = 0; i < 4; ++i) {
    if (!groups::ReadSmall(request.Value(keys[i]), fields[i])) return groups::Missing(keys[i]);
  }
  plan.cadImg = request.Value("cad_img");
  if (plan.cadImg.empty()) return groups::Missing("cad_img");
  std::vector<FloorPlan>& plans = context.world().faces.floorPlans;
  // The store's old plan goes before the new one is added, so that after an update the store has
  // exactly one and GetHeatFloorPlan can't mix two.
  plans.erase(std::remove_if(plans.begin(), plans.end(), [&](const FloorPlan& p) { return p.storeId == storeId; }),
              plans.end());
  plans.push_back(plan);
  return groups::Done();
}

Answer GetHeatMarks(const Request& request, RouteContext& context) {
  int64_t storeId = 0;
  if (!HeatMapStore(request, context, &storeId)) return FaceRefuse(codes::kStoreUnknown, "unknown store");
  Json::Value data(Json::arrayValue);
  for (const CameraMark& mark : context.world().faces.marks) {
    if (mark.storeId != storeId) continue;
    Json::Value entry;
    entry["store_id"] = AsText(mark.storeId);
    entry["id"] = AsText(mark.id);
    entry["device_auto_id"] = AsText(mark.deviceAutoId);
    entry["sn"] = mark.sn;
    // A stored name is answered as its address in the storage.
    entry["back_img"] = mark.backImg.find("://") == std::string::npos ? StorageAddress(context, mark.backImg)
                                                                       : mark.backImg;
    entry["back_img_width"] = AsText(mark.backWidth);
    entry["back_img_height"] = AsText(mark.backHeight);
    entry["back_coordinate"] = Json::Value(Json::arrayValue);
    for (const std::vector<int>& point : mark.points) {
      Json::Value p;
      // The position of a value in a stored point decides its key, in the same order in which
      // SetHeatMarks fills the point; the two lists must stay alike.
      const char* const keys[] = {"img_x", "img_y", "cad_x", "cad_y", "type"};
      // Stops at the shorter of the two, so a point from the world with only four values goes out
      // without "type", and values past the fifth are left out.
      for (size_t i = 0; i < point.size() && i < 5; ++i) p[keys[i]] = AsText(point[i]);
      entry["back_coordinate"].append(p);
    }
    data.append(entry);
  }
  return FaceOk(data);
}

// False only tells of text that isn't JSON, and the parser's messages are dropped. The value may
// be of any JSON type, so the callers test for the array they need.
bool ParseFaceJson(const std::string& text, Json::Value* value) {
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream stream(text);
  return Json::parseFromStream(builder, stream, value, &errors);
}

bool IsHeatPair(const Json::Value& pair) {
  // The size is tested before the elements are read. isInt turns away texts, fractions and numbers
  // beyond the range of an int.
  return pair.isArray() && pair.size() == 2 && pair[0].isInt() && pair[1].isInt();
}

// 240 rows of exactly 320 [x,y] integer pairs.
bool IsHeatTransformTable(const Json::Value& table) {
  // Tests the type as well as the size, since a JSON object with 240 members also has size 240.
  // One bad pair among the 76800 refuses the whole table.
  if (!table.isArray() || table.size() != kHeatTransformRows) return false;
  for (const Json::Value& row : table) {
    if (!row.isArray() || row.size() != kHeatTransformColumns) return false;
    for (const Json::Value& pair : row) {
      if (!IsHeatPair(pair)) return false;
    }
  }
  return true;
}

Answer SetHeatMarks(const Request& request, RouteContext& context) {
  int64_t storeId = 0;
  int64_t backImageId = 0;
  if (!HeatMapStore(request, context, &storeId)) return FaceRefuse(codes::kStoreUnknown, "unknown store");
  if (!groups::ReadNumber(request.Value("back_img_id"), &backImageId)) return groups::Missing("back_img_id");
  Json::Value points;
  Json::Value table;
  // Exactly four points are wanted. Both texts are parsed and checked before a mark is looked for,
  // so a refusal here leaves the stored marks alone.
  if (!ParseFaceJson(request.Value("back_coordinate"), &points) || !points.isArray() || points.size() != 4) {
    return groups::Missing("back_coordinate");
  }
  if (!ParseFaceJson(request.Value("transform_coordinate"), &table) || !IsHeatTransformTable(table)) {
    return groups::Missing("transform_coordinate");
  }
  for (CameraMark& mark : context.world().faces.marks) {
    // Store and picture id must both fit: an id that belongs to another store's mark counts as
    // unknown.
    if (mark.storeId != storeId || mark.id != backImageId) continue;
    mark.points.clear();
    for (const Json::Value& point : points) {
      std::vector<int> values;
      // The values are stored without their keys, in the order GetHeatMarks reads them back: index
      // 0 is "img_x" and index 4 "type". A key missing from a point reads as null, which asInt
      // turns into 0.
      for (const char* key : {"img_x", "img_y", "cad_x", "cad_y", "type"}) values.push_back(point[key].asInt());
      mark.points.push_back(values);
    }
    // Only the number of rows is kept, which is 240 after the check above; the pairs themselves
    // are not stored.
    mark.transformRows = static_cast<int>(table.size());
    return groups::Done();
  }
  return FaceRefuse(kFaceUnknown, "unknown background picture");
}

// ---- website: arrivals, users, tags, guides ----

Json::Value FaceArrivalJson(const FaceArrival& arrival, RouteContext& context) {
  Json::Value entry;
  entry["id"] = arrival.id;
  entry["store_id"] = AsText(arrival.storeId);
  entry["device_id"] = arrival.deviceId;
  entry["device_auto_id"] = AsText(arrival.deviceAutoId);
  entry["channel_id"] = AsText(arrival.channelId);
  entry["arrive_time"] = arrival.arriveTime;
  // The address is built from the arrival's id whether or not it has a picture file;
  // FaceArrivalPicture finds the arrival again by "<id>.jpg" and decides then what to send.
  entry["arrive_imgurl"] = FacePictureAddress(context, "faces/" + arrival.id + ".jpg");
  entry["user_id"] = arrival.userId;
  entry["isvip"] = AsText(arrival.isvip);
  entry["sex"] = AsText(arrival.sex);
  int count = 0;
  // Counts the person's arrivals in the whole world, not just those the query matched: someone
  // with three arrivals in one store and two in another shows "5" on each entry, even when a
  // single store was asked for.
  for (const FaceArrival& other : context.world().faces.arrivals) count += other.userId == arrival.userId ? 1 : 0;
  entry["arrive_num"] = AsText(count);
  const Store* store = context.world().FindStore(arrival.storeId);
  entry["group_name"] = store != nullptr ? store->name : "";
  entry["mark"] = arrival.mark;
  // Stays empty when the world has no such device or the device has no channel with the arrival's
  // number; the entry is listed all the same.
  std::string alias;
  if (const Device* device = context.world().FindDevice(arrival.deviceAutoId)) {
    for (const Channel& channel : device->channels) {
      if (channel.channelId == arrival.channelId) alias = channel.name;
    }
  }
  entry["alias"] = alias;
  return entry;
}

// An arrival must pass each filter that is set. An empty user_id or an empty set of stores filters
// nothing, and "isvip" narrows the list only when it is "1"; other values let members and
// non-members through.
bool FaceArrivalMatches(const FaceArrival& arrival, const Request& request, const std::set<std::string>& stores) {
  const std::string user = request.Value("user_id");
  if (!user.empty() && arrival.userId != user) return false;
  if (!stores.empty() && !stores.count(std::to_string(arrival.storeId))) return false;
  if (request.Value("isvip") == "1" && arrival.isvip != 1) return false;
  int day = 0, first = 0, last = 0;
  if (request.Find("start_arrive_time") != nullptr) {
    // The bounds are whole days and both count: for 2026-3-1 to 2026-3-5 an arrival at any hour of
    // 20260305 still fits. An arrival whose own time can't be read as a date drops out as soon as
    // a period is asked for.
    if (!FaceDay(arrival.arriveTime, &day) || !FaceDay(request.Value("start_arrive_time"), &first) ||
        !FaceDay(request.Value("end_arrive_time"), &last)) {
      return false;
    }
    if (day < first || day > last) return false;
  }
  return true;
}

Answer FaceArrivalPage(const Request& request, RouteContext& context) {
  if (request.Value("belongstore") != "1" || request.Find("isvip") == nullptr) return groups::Missing("isvip");
  // FaceArrivalMatches would take an unreadable bound for "no match" and give an empty page, so
  // the bounds are tested once here and the request refused instead. The day itself is not used.
  if (request.Find("start_arrive_time") != nullptr) {
    int day = 0;
    if (!FaceDay(request.Value("start_arrive_time"), &day) || !FaceDay(request.Value("end_arrive_time"), &day)) {
      return groups::Missing("arrive_time");
    }
  }
  const std::vector<std::string> storeList = FacePieces(request.Value("store_ids"));
  const std::set<std::string> stores(storeList.begin(), storeList.end());
  std::vector<const FaceArrival*> matches;
  for (const FaceArrival& arrival : context.world().faces.arrivals) {
    if (FaceArrivalMatches(arrival, request, stores)) matches.push_back(&arrival);
  }
  int page = 1, limit = 20;
  if (request.Find("page") != nullptr && !groups::ReadSmall(request.Value("page"), &page))
    return groups::Missing("page");
  if (request.Find("limit") != nullptr && !groups::ReadSmall(request.Value("limit"), &limit)) {
    return groups::Missing("limit");
  }
  // Page numbers start at 1. A page of 0 or less would make page - 1 negative, and the cast to
  // size_t below would turn that into a huge index.
  page = std::max(page, 1);
  limit = std::max(limit, 1);
  Json::Value data;
  // The number of matches before paging, from which a client can tell how many pages there are.
  data["count"] = AsText(static_cast<int64_t>(matches.size()));
  data["data"] = Json::Value(Json::arrayValue);
  // With 45 matches and a limit of 20, page 2 takes indexes 20 to 39, page 3 takes 40 to 44 and
  // page 4 comes out empty. The cast comes before the multiplication, so the product is worked out
  // in size_t and not in int.
  for (size_t i = static_cast<size_t>(page - 1) * limit; i < matches.size() && i < static_cast<size_t>(page) * limit;
       ++i) {
    data["data"].append(FaceArrivalJson(*matches[i], context));
  }
  return FaceOk(data);
}

// Whether the world names "faces/<name>" as a face user's registered
// picture or as the snapshot of a customer's arrival message
// ("faces/visits/<message id>.jpg").
bool FacePictureNamed(const World& world, const std::string& name) {
  // The name arrives without its folder, while the users' imgurl is stored with it, so the folder
  // is put back before comparing. A picture given as a full address never equals this and isn't
  // served here.
  const std::string stored = "faces/" + name;
  for (const FaceUser& user : world.faces.users) {
    if (user.imgurl == stored) return true;
  }
  const std::string visits = "visits/";
  // Only names in the visits folder can belong to a message. For the name "visits/m1.jpg" a
  // message of category "face" with the id "m1" must exist.
  if (name.rfind(visits, 0) != 0) return false;
  for (const SeedMessage& message : world.messages.messages) {
    if (message.category == "face" && name == visits + message.messageId + ".jpg") return true;
  }
  return false;
}

// The picture of an arrival ("<bucket>/faces/<id>.jpg"): the world's
// picture file of that arrival, read when asked, else made. A customer's registered
// picture and an arrival message's snapshot are made when asked.
Answer FaceArrivalPicture(const Request& request, RouteContext& context) {
  const std::string prefix = "/" + context.options().storageBucket + "/faces/";
  // What follows the folder is the picture's name. A path that ends at the folder gives an empty
  // name, which equals no arrival's "<id>.jpg".
  const std::string name = request.path.size() > prefix.size() ? request.path.substr(prefix.size()) : std::string();
  std::string made;
  for (const FaceArrival& arrival : context.world().faces.arrivals) {
    if (name != arrival.id + ".jpg") continue;
    if (!arrival.pictureFile.empty()) {
      std::ifstream in(arrival.pictureFile, std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      // Tested after the read, so a file that couldn't be opened falls through. No face is made in
      // its place, since the next condition wants an arrival without a picture file; the search
      // ends and the lookup after the loop has the last word.
      if (in) return Answer::Text(200, bytes.str(), "image/jpeg");
    }
    // Without a picture of its own, the customer's face (one seed per
    // person, so that one person's arrivals look alike).
    if (arrival.pictureFile.empty() && MakeFacePicture("users/" + arrival.userId, &made))
      return Answer::Text(200, made, "image/jpeg");
    break;
  }
  // The name is checked against the world first, because MakeFacePicture would otherwise be asked
  // for a picture of a person nobody knows. Here the name itself is the seed, while an arrival's
  // picture uses "users/" and the person's id.
  if (FacePictureNamed(context.world(), name) && MakeFacePicture(name, &made)) {
    return Answer::Text(200, made, "image/jpeg");
  }
  return Answer::Text(404, "file not found", "text/plain");
}

// A shopping guide's picture ("<bucket>/guides/<guide user id>.jpg"),
// made when asked.
Answer FaceGuidePicture(const Request& request, RouteContext& context) {
  const std::string prefix = "/" + context.options().storageBucket + "/guides/";
  const std::string name = request.path.size() > prefix.size() ? request.path.substr(prefix.size()) : std::string();
  // Only guides the world lists have a picture; another name ends in the 404 below. The seed keeps
  // the "guides/" folder, which sets it apart from the seeds used for customers.
  for (const ShoppingGuide& guide : context.world().faces.guides) {
    std::string made;
    if (name == guide.userId + ".jpg" && MakeFacePicture("guides/" + name, &made)) {
      return Answer::Text(200, made, "image/jpeg");
    }
  }
  return Answer::Text(404, "file not found", "text/plain");
}

// The faces of one person ("user_id"), or without one the persons of the
// list asked ("isvip" 4, the blacklist: everyone the arrival list gives
// out under it), one face each, at most "limit" of them.
Answer FaceUserFaces(const Request& request, RouteContext& context) {
  const std::string user = request.Value("user_id");
  int limit = 20;
  if (request.Find("limit") != nullptr && !groups::ReadSmall(request.Value("limit"), &limit)) {
    return groups::Missing("limit");
  }
  std::set<std::string> persons;
  Json::Value faces(Json::arrayValue);
  for (const FaceArrival& arrival : context.world().faces.arrivals) {
    // With a user_id each arrival of that person gives a face and the limit is not applied.
    if (!user.empty() && arrival.userId != user) continue;
    // insert reports false for a person already seen, so each one is shown by the first arrival
    // found. With a limit of 2 and arrivals of A, B, A and C, the answer holds A and B. The limit
    // is tested first, so a full set takes in nobody else.
    if (user.empty() && (static_cast<int>(persons.size()) >= limit || !persons.insert(arrival.userId).second)) continue;
    Json::Value face;
    face["user_id"] = arrival.userId;
    face["imgurl"] = FacePictureAddress(context, "faces/" + arrival.id + ".jpg");
    faces.append(face);
  }
  Json::Value data;
  data["data"] = faces;
  return FaceOk(data);
}

// The stores that recognise faces, those with arrivals: the service names
// a store "group" here, so each store's own id is its "group_id".
Answer FaceStores(const Request&, RouteContext& context) {
  std::set<int64_t> storeIds;
  for (const FaceArrival& arrival : context.world().faces.arrivals) {
    // An arrival may name a store the world doesn't have; such a store is left out. The set lists
    // a store once, however many arrivals it has.
    if (context.world().FindStore(arrival.storeId) != nullptr) storeIds.insert(arrival.storeId);
  }
  Json::Value data(Json::arrayValue);
  for (int64_t id : storeIds) {
    Json::Value entry;
    entry["group_id"] = AsText(id);
    data.append(entry);
  }
  return FaceOk(data);
}

Answer FacePlayDevice(const Request& request, RouteContext& context) {
  int channel = 0;
  if (!groups::ReadSmall(request.Value("channel_id"), &channel)) return groups::Missing("channel_id");
  const std::string deviceId = request.Value("device_id");
  // The camera is looked up among the arrivals, not among the devices, so one that has recorded no
  // arrival is refused as unknown. The first arrival with this device id and channel supplies the
  // device's number.
  for (const FaceArrival& arrival : context.world().faces.arrivals) {
    if (arrival.deviceId != deviceId || arrival.channelId != channel) continue;
    Json::Value data;
    data["play_device_auto_id"] = AsText(arrival.deviceAutoId);
    data["play_channel_id"] = AsText(arrival.channelId);
    return FaceOk(data);
  }
  return FaceRefuse(codes::kDeviceUnknown, "unknown face camera");
}

const ShoppingGuide* FaceGuideOf(const FaceWorld& faces, const FaceUser& user) {
  for (const ShoppingGuide& guide : faces.guides) {
    // The guide must have the member's sales id and also work in the member's store, the same pair
    // SetFaceGuide asks for before it stores an id. Null when the member has no guide or the guide
    // belongs to another store.
    if (guide.userId == user.salesId && guide.storeId == user.storeId) return &guide;
  }
  return nullptr;
}

Answer FaceMemberDetail(const Request& request, RouteContext& context) {
  FaceWorld& faces = context.world().faces;
  const FaceUser* user = FindFaceUser(faces, request.Value("user_id"));
  if (user == nullptr) return FaceRefuse(codes::kUserUnknown, "unknown face user");
  Json::Value base;
  base["id"] = user->id;
  base["store_id"] = AsText(user->storeId);
  base["realname"] = user->realname;
  base["age"] = AsText(user->age);
  base["sex"] = AsText(user->sex);
  base["mobile"] = user->mobile;
  base["birthday"] = user->birthday;
  base["imgurl"] = StoredOrGivenAddress(context, user->imgurl);
  base["isvip"] = AsText(user->isvip);
  // The guide comes with the member's sales request (the detail names
  // only its id).
  base["sales_id"] = user->salesId;
  base["sales_name"] = "";
  base["tag"] = Json::Value(Json::arrayValue);
  for (int64_t id : user->tagIds) {
    const FaceTag* tag = FindFaceTag(faces, id);
    Json::Value entry;
    entry["tag_id"] = AsText(id);
    // A tag id without a tag in the world keeps its entry and goes out with an empty name, so the
    // member's number of tags stays right.
    entry["tag_name"] = tag != nullptr ? tag->name : "";
    base["tag"].append(entry);
  }
  Json::Value data;
  data["base_info"] = base;
  data["member_info"]["level"] = user->level;
  data["member_info"]["level_name"] = user->levelName;
  Json::Value& ability = data["consumption_ability"];
  ability["total_arrive"] = AsText(user->totalArrive);
  ability["order_amount"] = user->orderAmount;
  // These figures are already texts in the world and go out unchanged, unlike the number of
  // arrivals above. The pointers lead into the user and are needed only for the loop below.
  const std::pair<const char*, const std::string*> figures[] = {
      {"last_arrive_time", &user->lastArriveTime}, {"order_count", &user->orderCount},
      {"last_order_time", &user->lastOrderTime},   {"deposit_amount", &user->depositAmount},
      {"deposit_count", &user->depositCount},      {"last_deposit_time", &user->lastDepositTime}};
  for (const auto& [key, value] : figures) ability[key] = *value;
  return FaceOk(data);
}

Answer FaceMemberGuide(const Request& request, RouteContext& context) {
  FaceWorld& faces = context.world().faces;
  const FaceUser* user = FindFaceUser(faces, request.Value("member_id"));
  if (user == nullptr) return FaceRefuse(codes::kUserUnknown, "unknown face user");
  Json::Value data(Json::arrayValue);
  // A member without a guide in the member's own store gets a success with an empty list; a list
  // never holds more than one guide.
  if (const ShoppingGuide* guide = FaceGuideOf(faces, *user)) {
    Json::Value entry;
    entry["sales_id"] = guide->userId;
    entry["sales_name"] = guide->name;
    data.append(entry);
  }
  return FaceOk(data);
}

Answer FaceLikeUsers(const Request& request, RouteContext& context) {
  FaceWorld& faces = context.world().faces;
  const std::string user = request.Value("user_id");
  if (FindFaceUser(faces, user) == nullptr) return FaceRefuse(codes::kUserUnknown, "unknown face user");
  // The picture's address must be sent, but it plays no part in the search: the look-alikes come
  // from the pairs the world holds.
  if (request.Value("url").empty()) return groups::Missing("url");
  Json::Value data(Json::arrayValue);
  for (const FaceLikeness& like : faces.likenesses) {
    // The pairs are read one way: a pair of A with B lists B for A, not A for B. A look-alike who
    // is no longer among the users, for instance after a merge, is skipped, since merging removes
    // the user but not the pair.
    const FaceUser* other = like.userId == user ? FindFaceUser(faces, like.uid) : nullptr;
    if (other == nullptr) continue;
    Json::Value entry;
    entry["uid"] = other->id;
    entry["img"] = StoredOrGivenAddress(context, other->imgurl);
    entry["similarity"] = like.similarity;
    entry["store_id"] = AsText(other->storeId);
    data.append(entry);
  }
  return FaceOk(data);
}

// user2 is the customer the user is looking at and stays; user1 (the
// look-alike chosen as the same person) may name several face users,
// comma-separated: each is merged into user2 (its arrivals and tags move,
// it disappears), so the customer's detail read right after the merge
// finds the customer with all of them.
Answer FaceMergeUsers(const Request& request, RouteContext& context) {
  FaceWorld& faces = context.world().faces;
  FaceUser* target = FindFaceUser(faces, request.Value("user2"));
  const std::vector<std::string> merged = FacePieces(request.Value("user1"));
  if (target == nullptr || merged.empty()) return FaceRefuse(codes::kUserUnknown, "unknown face user");
  // The whole list is checked before the first merge, so that an unknown id at its end can't leave
  // the earlier ones already merged. The customer who stays may not be in the list, or the merge
  // would erase them.
  for (const std::string& id : merged) {
    if (id == target->id || FindFaceUser(faces, id) == nullptr) {
      return FaceRefuse(codes::kUserUnknown, "unknown face user " + id);
    }
  }
  // A copy, because erasing a user moves the later ones within the list, and the target pointer
  // may then lead to somebody else. From here on the customer is found by this id.
  const std::string targetId = target->id;
  for (const std::string& id : merged) {
    const FaceUser* source = FindFaceUser(faces, id);
    FaceUser* into = FindFaceUser(faces, targetId);
    for (int64_t tag : source->tagIds) {
      // A tag both users have is kept once: tags 1 and 2 joined with 2 and 3 give 1, 2 and 3.
      if (std::find(into->tagIds.begin(), into->tagIds.end(), tag) == into->tagIds.end()) into->tagIds.push_back(tag);
    }
    // The arrivals are handed over rather than dropped, so the count in FaceArrivalJson covers
    // both persons' visits afterwards.
    for (FaceArrival& arrival : faces.arrivals) {
      if (arrival.userId == id) arrival.userId = targetId;
    }
    // Must come last in the round, since the tags above are read from the user that is removed
    // here.
    faces.users.erase(
        std::remove_if(faces.users.begin(), faces.users.end(), [&](const FaceUser& user) { return user.id == id; }),
        faces.users.end());
  }
  return groups::Done();
}

Answer FaceGuideList(const Request& request, RouteContext& context) {
  int64_t storeId = 0;
  // Without the parameter the guides of every store are listed; with it the value is read as a
  // single store number.
  const bool oneStore = request.Find("store_ids") != nullptr;
  if (oneStore && !groups::ReadNumber(request.Value("store_ids"), &storeId)) return groups::Missing("store_ids");
  Json::Value data;
  data["list"] = Json::Value(Json::arrayValue);
  for (const ShoppingGuide& guide : context.world().faces.guides) {
    if (oneStore && guide.storeId != storeId) continue;
    Json::Value entry;
    entry["store_id"] = AsText(guide.storeId);
    entry["user_id"] = guide.userId;
    entry["name"] = guide.name;
    entry["img_url"] = FacePictureAddress(context, "guides/" + guide.userId + ".jpg");
    data["list"].append(entry);
  }
  return FaceOk(data);
}

Answer SetFaceGuide(const Request& request, RouteContext& context) {
  FaceWorld& faces = context.world().faces;
  FaceUser* user = FindFaceUser(faces, request.Value("member_id"));
  if (user == nullptr) return FaceRefuse(codes::kUserUnknown, "unknown face user");
  const std::string guideId = request.Value("sales_id");
  for (const ShoppingGuide& guide : faces.guides) {
    // A guide of another store is passed over even when the id fits, so a member can only be given
    // a guide of their own store. Nothing is written unless such a guide is found.
    if (guide.userId != guideId || guide.storeId != user->storeId) continue;
    user->salesId = guideId;
    return groups::Done();
  }
  return FaceRefuse(codes::kUserUnknown, "unknown shopping guide");
}

// Another member already holding this mobile number or card number.
bool FaceMemberTaken(const FaceWorld& faces, const FaceUser& user, const std::string& value,
                     std::string FaceUser::*field) {
  // Members without a number all hold an empty text, which must not count as taken.
  if (value.empty()) return false;
  for (const FaceUser& other : faces.users) {
    // The member being edited is left out, so sending their own number again is no clash. The
    // member pointer chooses which text is compared, mobile or vipcard.
    if (other.id != user.id && other.*field == value) return true;
  }
  return false;
}

Answer UpdateFaceUser(const Request& request, RouteContext& context) {
  FaceUser* user = FindFaceUser(context.world().faces, request.Value("user_id"));
  if (user == nullptr) return FaceRefuse(codes::kUserUnknown, "unknown face user");
  if (FaceMemberTaken(context.world().faces, *user, request.Value("mobile"), &FaceUser::mobile))
    return FaceRefuse(kFaceMobileTaken, "mobile number exist");
  if (FaceMemberTaken(context.world().faces, *user, request.Value("vipcard"), &FaceUser::vipcard))
    return FaceRefuse(kFaceCardTaken, "vip card number exist");
  // Only a change that makes or keeps the user a member is taken. A wrong "isvip" and an
  // unreadable "sex" get the same answer. The two tests for taken numbers have to stay above,
  // before the first write to the user.
  if (request.Value("isvip") != "1" || !groups::ReadSmall(request.Value("sex"), &user->sex)) {
    return groups::Missing("sex");
  }
  if (request.Find("age") != nullptr && !groups::ReadSmall(request.Value("age"), &user->age)) {
    return groups::Missing("age");
  }
  std::pair<const char*, std::string*> texts[] = {{"imgurl", &user->imgurl},   {"realname", &user->realname},
                                                  {"mobile", &user->mobile},   {"birthday", &user->birthday},
                                                  {"vipcard", &user->vipcard}, {"info", &user->info}};
  for (auto& [key, field] : texts) {
    // A key that isn't in the request leaves its text alone, while one sent empty overwrites it
    // with an empty text.
    if (request.Find(key) != nullptr) *field = request.Value(key);
  }
  // A new member starts at the chain's entry level, which its details
  // then name.
  if (user->isvip != 1 && user->levelName.empty()) {
    user->level = context.world().faces.entryLevel;
    user->levelName = context.world().faces.entryLevelName;
  }
  // Set after the entry level is given, because that step tells a new member by the old value.
  user->isvip = 1;
  return groups::Done();
}

Answer FaceTagList(const Request&, RouteContext& context) {
  Json::Value data(Json::arrayValue);
  for (const FaceTag& tag : context.world().faces.tags) {
    Json::Value entry;
    entry["tag_id"] = AsText(tag.id);
    entry["tag_name"] = tag.name;
    data.append(entry);
  }
  return FaceOk(data);
}

Answer AddFaceTags(const Request& request, RouteContext& context) {
  FaceWorld& faces = context.world().faces;
  const std::vector<std::string> names = FacePieces(request.Value("tag_name"));
  if (names.empty()) return groups::Missing("tag_name");
  Json::Value data(Json::arrayValue);
  for (const std::string& name : names) {
    // Each name gets the next number, in the order sent: with nextTagId at 7, "a,b" makes tags 7
    // and 8 and leaves the counter at 9. Names are not compared with existing tags, so a repeated
    // name becomes a second tag with its own id.
    const int64_t id = faces.nextTagId++;
    faces.tags.push_back(FaceTag{id, name});
    Json::Value entry;
    entry["id"] = AsText(id);
    data.append(entry);
  }
  return FaceOk(data);
}

Answer AttachFaceTags(const Request& request, RouteContext& context) {
  FaceWorld& faces = context.world().faces;
  FaceUser* user = FindFaceUser(faces, request.Value("user_id"));
  if (user == nullptr) return FaceRefuse(codes::kUserUnknown, "unknown face user");
  // The ids are gathered here first, so that an unknown tag refuses the request while the customer
  // still has the old tags. An empty tag_id_str gathers nothing and so takes every tag off.
  std::vector<int64_t> ids;
  for (const std::string& piece : FacePieces(request.Value("tag_id_str"))) {
    int64_t id = 0;
    if (!groups::ReadNumber(piece, &id) || FindFaceTag(faces, id) == nullptr) {
      return FaceRefuse(kFaceUnknown, "unknown tag " + piece);
    }
    ids.push_back(id);
  }
  // The ids sent are the customer's tags from now on: a tag left out is
  // taken off.
  user->tagIds.clear();
  for (int64_t id : ids) {
    // Keeps the first of repeated ids in the order sent: "3,5,3" leaves 3 and 5.
    if (std::find(user->tagIds.begin(), user->tagIds.end(), id) == user->tagIds.end()) user->tagIds.push_back(id);
  }
  return groups::Done();
}

// ---- website: single-camera heat maps ----

Answer HeatCameraList(const Request& request, RouteContext& context) {
  int64_t storeId = 0;
  if (!HeatMapStore(request, context, &storeId)) return FaceRefuse(codes::kStoreUnknown, "unknown store");
  Json::Value data(Json::arrayValue);
  for (const HeatCamera& camera : context.world().faces.heatCameras) {
    if (camera.storeId != storeId) continue;
    Json::Value entry;
    entry["sn"] = camera.sn;
    entry["device_auto_id"] = AsText(camera.deviceAutoId);
    // Cameras are always listed with recorder and recorder channel "0"; the world's heat cameras
    // supply only the serial and the device number.
    entry["nvr_id"] = AsText(0);
    entry["nvr_channel_id"] = AsText(0);
    data.append(entry);
  }
  return FaceOk(data);
}

Answer HeatAreaList(const Request& request, RouteContext& context) {
  const std::string sn = request.Value("sn");
  // An unknown camera is refused, while a known one without areas gets a success with an empty
  // list.
  if (FindHeatCamera(context.world().faces, sn) == nullptr) return FaceRefuse(codes::kDeviceUnknown, "unknown camera");
  Json::Value data(Json::arrayValue);
  for (const HeatArea& area : context.world().faces.heatAreas) {
    if (area.sn != sn) continue;
    Json::Value entry;
    entry["sn"] = area.sn;
    entry["id"] = AsText(area.id);
    entry["pointarea_name"] = area.name;
    entry["pointarea_coordinate"] = Json::Value(Json::arrayValue);
    for (const auto& [x, y] : area.points) {
      Json::Value point;
      // The corner coordinates go out as the world holds them, whereas the area's id is turned
      // into a text.
      point["x"] = x;
      point["y"] = y;
      entry["pointarea_coordinate"].append(point);
    }
    data.append(entry);
  }
  return FaceOk(data);
}

Answer HeatBackImage(const Request& request, RouteContext& context) {
  const HeatCamera* camera = FindHeatCamera(context.world().faces, request.Value("sn"));
  if (camera == nullptr) return FaceRefuse(codes::kDeviceUnknown, "unknown camera");
  Json::Value data;
  data["back_img_width"] = AsText(camera->backWidth);
  data["back_img_height"] = AsText(camera->backHeight);
  return FaceOk(data);
}

// A new background picture: the camera's picture size becomes the full
// frame, which the size request then reads back.
Answer TakeHeatBackImage(const Request& request, RouteContext& context) {
  HeatCamera* camera = FindHeatCamera(context.world().faces, request.Value("sn"));
  if (camera == nullptr) return FaceRefuse(codes::kDeviceUnknown, "unknown camera");
  camera->backWidth = 1920;
  camera->backHeight = 1080;
  Json::Value data;
  // Here the size goes out as numbers, while HeatBackImage sends the same two keys as texts.
  data["back_img_width"] = camera->backWidth;
  data["back_img_height"] = camera->backHeight;
  data["back_img"] = StorageAddress(context, "heat/" + camera->sn + "-back.jpg");
  return FaceOk(data);
}

bool HeatPeriodOf(const Request& request) {
  // A period is made of whole days: it must begin at midnight and end at the last second of a day,
  // as in "2026-3-5 00:00:00" to "2026-3-6 23:59:59". A bound with another clock time, or with
  // none, is refused.
  return HeatBound(request.Value("start_time"), "00:00:00") && HeatBound(request.Value("end_time"), "23:59:59");
}

Answer HeatPeopleCount(const Request& request, RouteContext& context) {
  const std::string sn = request.Value("sn");
  if (FindHeatCamera(context.world().faces, sn) == nullptr) return FaceRefuse(codes::kDeviceUnknown, "unknown camera");
  int step = 0;
  // The step and the period are checked but don't shape the answer: the counts below are the
  // figures the world gives each area, the same for any period.
  if (!groups::ReadSmall(request.Value("step"), &step) || step < 1) return groups::Missing("step");
  if (!HeatPeriodOf(request)) return groups::Missing("start_time");
  Json::Value data(Json::arrayValue);
  for (const HeatArea& area : context.world().faces.heatAreas) {
    if (area.sn != sn) continue;
    Json::Value entry;
    entry["area_id"] = AsText(area.id);
    entry["area_name"] = area.name;
    entry["keliu_count"] = AsText(area.keliuCount);
    entry["stop_count"] = area.stopCount;
    entry["stop_time"] = area.stopTime;
    data.append(entry);
  }
  return FaceOk(data);
}

Answer HeatMapPicture(const Request& request, RouteContext& context) {
  const std::string sn = request.Value("sn");
  if (FindHeatCamera(context.world().faces, sn) == nullptr) return FaceRefuse(codes::kDeviceUnknown, "unknown camera");
  if (!HeatPeriodOf(request)) return groups::Missing("start_time");
  int day = 0;
  // The result needs no test, since HeatPeriodOf has just passed the same text through FaceDay.
  FaceDay(request.Value("start_time"), &day);
  Json::Value data;
  // The name depends on the camera and the first day alone: for a camera "C1" and a start on
  // 2026-3-5 it is "heat/C1-20260305.png". The end of the period is checked but doesn't enter the
  // name.
  data["url"] = StorageAddress(context, "heat/" + sn + "-" + std::to_string(day) + ".png");
  return FaceOk(data);
}

}  // namespace

void AddFaceRoutes(Dispatcher& dispatcher) {
  // Routes added through this helper require a token. It holds the dispatcher by reference, which
  // is enough as it is used only within this function.
  const auto add = [&](int service, const char* method, const char* path, Handler handler) {
    dispatcher.AddRoute(service, method, path, std::move(handler), TokenRule::Required);
  };
  add(kStandardService, "GET", "/privacytreaty/treaty_config", FacePrivacy);
  add(kBaseService, "GET", "/ygRole/getRoleList", FaceRoleList);
  add(kBaseService, "GET", "/ygRole/moduleList", FaceModuleList);
  add(kWebsiteService, "POST", "/face/get", FaceArrivalPage);
  add(kWebsiteService, "POST", "/face/getuser", FaceUserFaces);
  add(kWebsiteService, "GET", "/face/managestore", FaceStores);
  add(kWebsiteService, "GET", "/face/getplaydevice", FacePlayDevice);
  // The two picture routes are added without the helper because they ask for no token. The path
  // ends in a slash, and the handler takes what follows as the picture's name; it has to agree
  // with the prefix the handler cuts off and with FacePictureAddress.
  dispatcher.AddRoute(kStorageService, "GET", "/" + dispatcher.options().storageBucket + "/faces/", FaceArrivalPicture,
                      TokenRule::None);
  dispatcher.AddRoute(kStorageService, "GET", "/" + dispatcher.options().storageBucket + "/guides/", FaceGuidePicture,
                      TokenRule::None);
  add(kWebsiteService, "GET", "/member/user/detail", FaceMemberDetail);
  add(kWebsiteService, "GET", "/member/sales/member_sales", FaceMemberGuide);
  add(kWebsiteService, "POST", "/face/get_like_user", FaceLikeUsers);
  // Registered as a GET although it changes the world: sending it again with the same ids is
  // refused, since the merged users are gone by then.
  add(kWebsiteService, "GET", "/face/mergeuser", FaceMergeUsers);
  add(kWebsiteService, "GET", "/recognition/face/shopping_guide/guider_list", FaceGuideList);
  add(kWebsiteService, "POST", "/member/sales/modify_member_sales", SetFaceGuide);
  add(kWebsiteService, "POST", "/face/updateuser", UpdateFaceUser);
  add(kWebsiteService, "GET", "/face/gettag", FaceTagList);
  add(kWebsiteService, "POST", "/face/addtag", AddFaceTags);
  add(kWebsiteService, "POST", "/face/add_user_tag", AttachFaceTags);
  add(kWebsiteService, "GET", "/hotarea/device/getall", HeatCameraList);
  add(kWebsiteService, "GET", "/hotarea/setting/getpointarea", HeatAreaList);
  add(kWebsiteService, "GET", "/hotarea/setting/getbackimage", HeatBackImage);
  add(kWebsiteService, "POST", "/hotarea/setting/setbackimage", TakeHeatBackImage);
  add(kWebsiteService, "GET", "/hotarea/analyze/getpeoplecount", HeatPeopleCount);
  add(kWebsiteService, "GET", "/hotarea/analyze/gethotmap", HeatMapPicture);
  add(kStandardService, "GET", "/hotarea/device/store", HeatMapStores);
  add(kStandardService, "GET", "/hotarea/get/cad", GetHeatFloorPlan);
  add(kStandardService, "POST", "/hotarea/up/cad", SetHeatFloorPlan);
  add(kStandardService, "GET", "/hotarea/info", GetHeatMarks);
  add(kStandardService, "POST", "/hotarea/set/info", SetHeatMarks);
}

}  // namespace cloudsim
