// Licence plates over the world's "plates" part: plate cameras and car
// parks per store (with their aliases), inspection lists, plate tags, the
// filter time, paged plate arrival records with their pictures (served by
// the storage as "<bucket>/plates/<id>.jpg") and the video binding of a
// record; and customer flow: the keep-alive of a store and its daily counts.
// Stores are named by comma-separated "store_ids"; an unknown store is
// refused where one store is asked for.
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "routes/group_support.h"
#include "routes/routes.h"
#include "world/heat_pictures.h"
#include "server/json_util.h"
#include "server/service_codes.h"

namespace cloudsim {
namespace {

constexpr int kKeliuService = 5;
constexpr int kCheliuService = 11;
// An active plate tag of the same name exists already.
constexpr int kPlateTagExists = 1000104;


Answer Refuse(int code, const std::string& why) { return Answer::Envelope(code, why, ""); }
Answer Ok(const Json::Value& data) { return JsonEnvelope(codes::kOk, "success", data); }
Answer PlateDone() { return groups::Done("[]"); }

// The store ids of a comma-separated list; false when a piece is no number.
bool StoreIds(const std::string& text, std::set<int64_t>* ids) {
  std::stringstream pieces(text);
  std::string piece;
  while (std::getline(pieces, piece, ',')) {
    int64_t id = 0;
    if (!groups::ReadNumber(piece, &id)) return false;
    ids->insert(id);
  }
  return true;
}

// The service's "group_name" of a plate camera or record is its store's
// name (the client shows it as the store).
std::string StoreName(const World& world, int64_t storeId) {
  const Store* store = world.FindStore(storeId);
  return store != nullptr ? store->name : std::string();
}

// The plate camera of a record: the store's camera on the record's device
// (none when the world has no such camera).
const PlateCamera* CameraOf(const PlateWorld& plates, const PlateRecord& record) {
  for (const PlateCamera& camera : plates.cameras) {
    if (camera.storeId == record.storeId && camera.deviceId == record.deviceId) return &camera;
  }
  return nullptr;
}

// The name of the first car park (by its sort) that a plate camera watches;
// empty when it watches none.
std::string ParkAliasOf(const PlateWorld& plates, const PlateCamera& camera) {
  const CarPark* first = nullptr;
  for (const CarPark& park : plates.parks) {
    if (park.storeId != camera.storeId || park.cardeviceId != camera.cardeviceId) continue;
    if (!first || park.sort < first->sort) first = &park;
  }
  return first ? first->alias : std::string();
}

Answer ParkingNames(const Request& request, RouteContext& context) {
  int64_t storeId = 0;
  if (!groups::ReadNumber(request.Value("store_id"), &storeId)) return groups::Missing("store_id");
  const std::string camera = request.Value("cardevice_id");
  Json::Value data(Json::arrayValue);
  for (const CarPark& park : context.world().plates.parks) {
    if (park.storeId != storeId || park.cardeviceId != camera) continue;
    Json::Value entry;
    entry["id"] = AsText(park.id);
    entry["device_id"] = park.cardeviceId;
    entry["parking_alias"] = park.alias;
    data.append(entry);
  }
  return Ok(data);
}

Answer SetParkingName(const Request& request, RouteContext& context) {
  int64_t parkId = 0;
  if (!groups::ReadNumber(request.Value("parking_id"), &parkId)) return groups::Missing("parking_id");
  for (CarPark& park : context.world().plates.parks) {
    if (park.id != parkId) continue;
    park.alias = request.Value("parking_alias");
    return PlateDone();
  }
  return Refuse(codes::kDeviceUnknown, "unknown car park");
}

// av=1: the cameras of one store and device; av=2 (POST): the plate
// cameras of a set of stores.
Answer InspectionList(const Request& request, RouteContext& context) {
  std::set<int64_t> stores;
  if (!StoreIds(request.Value("store_ids"), &stores)) return groups::Missing("store_ids");
  const bool cameraList = request.Value("av") == "2";
  const std::string device = request.Value("device_id");
  Json::Value data(Json::arrayValue);
  for (const PlateCamera& camera : context.world().plates.cameras) {
    if (!stores.empty() && !stores.count(camera.storeId)) continue;
    if (!cameraList && camera.deviceId != device) continue;
    Json::Value entry;
    entry["cardevice_id"] = camera.cardeviceId;
    entry["device_id"] = camera.deviceId;
    if (cameraList) {
      entry["store_id"] = AsText(camera.storeId);
      entry["group_name"] = StoreName(context.world(), camera.storeId);
      entry["alias"] = camera.alias;
    }
    data.append(entry);
  }
  return Ok(data);
}

Answer ParkingList(const Request& request, RouteContext& context) {
  std::set<int64_t> stores;
  if (!StoreIds(request.Value("store_ids"), &stores)) return groups::Missing("store_ids");
  Json::Value data(Json::arrayValue);
  for (const CarPark& park : context.world().plates.parks) {
    if (!stores.empty() && !stores.count(park.storeId)) continue;
    Json::Value entry;
    entry["cardevice_id"] = park.cardeviceId;
    entry["device_id"] = park.cardeviceId;
    entry["sort"] = AsText(park.sort);
    entry["parking_alias"] = park.alias;
    data.append(entry);
  }
  return Ok(data);
}

Answer TagList(const Request&, RouteContext& context) {
  Json::Value data(Json::arrayValue);
  for (const PlateTag& tag : context.world().plates.tags) {
    Json::Value entry;
    entry["id"] = AsText(tag.id);
    entry["tag_name"] = tag.name;
    entry["status"] = AsText(tag.status);
    data.append(entry);
  }
  return Ok(data);
}

Answer AddTag(const Request& request, RouteContext& context) {
  const std::string name = request.Value("tag_name");
  if (name.empty()) return groups::Missing("tag_name");
  PlateWorld& plates = context.world().plates;
  for (const PlateTag& tag : plates.tags) {
    if (tag.status == 0 && tag.name == name) return Refuse(kPlateTagExists, "tag is exist");
  }
  int64_t next = 1;
  for (const PlateTag& tag : plates.tags) next = std::max(next, tag.id + 1);
  plates.tags.push_back(PlateTag{next, name, 0});
  return PlateDone();
}

Answer DeleteTag(const Request& request, RouteContext& context) {
  int64_t id = 0;
  if (!groups::ReadNumber(request.Value("tag_id"), &id)) return groups::Missing("tag_id");
  for (PlateTag& tag : context.world().plates.tags) {
    if (tag.id == id && tag.status == 0) {
      tag.status = 1;
      return PlateDone();
    }
  }
  return Refuse(codes::kMissingParameter, "unknown tag");
}

Answer BindTags(const Request& request, RouteContext& context) {
  const std::string plate = request.Value("szCarPlate");
  for (PlateRecord& record : context.world().plates.records) {
    if (record.plate != plate || record.passTime != request.Value("szPassTime")) continue;
    record.tagIds = request.Value("tag_ids");
    return PlateDone();
  }
  return Refuse(codes::kMissingParameter, "unknown plate record");
}

Answer GetFilter(const Request&, RouteContext& context) {
  Json::Value data(Json::arrayValue);
  Json::Value entry;
  entry["filter_time"] = AsText(context.world().plates.filterTime);
  data.append(entry);
  return Ok(data);
}

Answer SetFilter(const Request& request, RouteContext& context) {
  int64_t time = 0;
  if (!groups::ReadNumber(request.Value("filter_time"), &time)) return groups::Missing("filter_time");
  context.world().plates.filterTime = static_cast<int>(time);
  return PlateDone();
}

bool HasTag(const PlateRecord& record, const std::string& tagId) {
  std::stringstream pieces(record.tagIds);
  std::string piece;
  while (std::getline(pieces, piece, ',')) {
    if (piece == tagId) return true;
  }
  return false;
}

std::string PlatePictureName(const PlateRecord& record) { return "plates/" + record.id + ".jpg"; }

// How often the record's plate arrived at its store: the world's records
// of that plate there, as the arrivals list of the plate shows them.
int64_t ArrivalsOf(const PlateWorld& plates, const PlateRecord& record) {
  return std::count_if(plates.records.begin(), plates.records.end(), [&](const PlateRecord& other) {
    return other.plate == record.plate && other.storeId == record.storeId;
  });
}

// One page of the records of the world that match the form (store, part
// of the plate, tag, pass times from "start_pass_time" to "end_pass_time"):
// "page" counted from 1, at most recordPageRows records a page; "count" all matches.
Answer RecordPage(const Request& request, RouteContext& context) {
  const PlateWorld& plates = context.world().plates;
  int64_t page = 1;
  int64_t limit = plates.recordPageRows;
  if (!request.Value("page").empty() && (!groups::ReadNumber(request.Value("page"), &page) || page < 1)) return groups::Missing("page");
  if (!request.Value("limit").empty() && groups::ReadNumber(request.Value("limit"), &limit)) {
    limit = std::clamp<int64_t>(limit, 1, plates.recordPageRows);
  }
  int64_t storeId = 0;
  const bool byStore = groups::ReadNumber(request.Value("store_id"), &storeId);
  const std::string plate = request.Value("szCarPlate");
  const std::string tagId = request.Value("tag_id");
  // The pass-time bounds, "YYYY-MM-DD hh:mm:ss" as the records hold them,
  // so the texts compare as the times do.
  const std::string firstPass = request.Value("start_pass_time");
  const std::string lastPass = request.Value("end_pass_time");
  std::vector<const PlateRecord*> matches;
  for (const PlateRecord& record : plates.records) {
    if (byStore && record.storeId != storeId) continue;
    if ((!firstPass.empty() && record.passTime < firstPass) || (!lastPass.empty() && record.passTime > lastPass)) continue;
    if (!plate.empty() && record.plate.find(plate) == std::string::npos) continue;
    if (!tagId.empty() && !HasTag(record, tagId)) continue;
    matches.push_back(&record);
  }
  Json::Value list(Json::arrayValue);
  for (int64_t i = (page - 1) * limit; i < page * limit && i < static_cast<int64_t>(matches.size()); ++i) {
    const PlateRecord& record = *matches[static_cast<size_t>(i)];
    Json::Value entry;
    entry["id"] = record.id;
    entry["store_id"] = AsText(record.storeId);
    entry["group_name"] = StoreName(context.world(), record.storeId);
    entry["sDeviceID"] = record.deviceId;
    // The service names the record's camera and car park as the camera
    // list does.
    if (const PlateCamera* camera = CameraOf(plates, record)) {
      entry["alias"] = camera->alias;
      entry["parking_alias"] = ParkAliasOf(plates, *camera);
    }
    entry["szCarPlate"] = record.plate;
    entry["szPassTime"] = record.passTime;
    entry["arrive_num"] = AsText(ArrivalsOf(plates, record));
    entry["out_id"] = "0";
    entry["tag_id"] = record.tagIds.empty() ? Json::Value() : Json::Value(record.tagIds);
    entry["imgurl"] =
        context.BaseUrl(kStorageService) + "/" + context.options().storageBucket + "/" + PlatePictureName(record);
    list.append(entry);
  }
  Json::Value data;
  data["page"] = AsText(page);
  data["limit"] = static_cast<Json::Int64>(limit);
  data["count"] = AsText(static_cast<int64_t>(matches.size()));
  data["data"] = list;
  return Ok(data);
}

// The channel that plays a plate camera's video: the camera itself, by its
// serial, as channel 1 of its own device.
Answer Binding(const Request& request, RouteContext& context) {
  const std::string serial = request.Value("ipc_device_id");
  if (serial.empty()) return groups::Missing("ipc_device_id");
  for (const Device& device : context.world().devices) {
    if (device.serial != serial) continue;
    Json::Value data;
    data["is_bind_channel"] = "0";
    data["ipc_device_auto_id"] = AsText(device.autoId);
    return Ok(data);
  }
  return Refuse(codes::kDeviceUnknown, "unknown device");
}

// A record's plate picture: the world's picture file of that record, read
// when asked; a record without one shows a capture made for it.
Answer PlatePicture(const Request& request, RouteContext& context) {
  const std::string name = request.path.substr(std::min(request.path.size(), context.options().storageBucket.size() + 2));
  for (const PlateRecord& record : context.world().plates.records) {
    if (name != PlatePictureName(record)) continue;
    std::string made;
    if (record.pictureFile.empty()) {
      if (MakeScenePicture(name, &made)) return Answer::Text(200, made, "image/jpeg");
      break;
    }
    std::ifstream in(record.pictureFile, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in) break;
    return Answer::Text(200, bytes.str(), "image/jpeg");
  }
  return Answer::Text(404, "file not found", "text/plain");
}

Answer KeepLiving(const Request& request, RouteContext& context) {
  int64_t storeId = 0;
  if (!groups::ReadNumber(request.Value("store_id"), &storeId)) return groups::Missing("store_id");
  if (context.world().FindStore(storeId) == nullptr) return Refuse(codes::kStoreUnknown, "unknown store");
  return PlateDone();
}

Answer DailyMessages(const Request& request, RouteContext& context) {
  std::set<int64_t> stores;
  if (!StoreIds(request.Value("store_ids"), &stores)) return groups::Missing("store_ids");
  const std::string date = request.Value("start_time");
  Json::Value data(Json::arrayValue);
  for (const DailyFlow& flow : context.world().plates.daily) {
    if (!stores.count(flow.storeId)) continue;
    Json::Value counts;
    counts["entry_count"] = flow.entryCount;
    counts["pass_count"] = flow.passCount;
    counts["date"] = date;
    Json::Value entry;
    entry["store_id"] = AsText(flow.storeId);
    entry["list"].append(counts);
    data.append(entry);
  }
  return Ok(data);
}

}  // namespace

void AddPlateRoutes(Dispatcher& dispatcher) {
  const auto add = [&](int service, const char* method, const char* path, Handler handler) {
    dispatcher.AddRoute(service, method, path, std::move(handler), TokenRule::Required);
  };
  add(kCheliuService, "GET", "/cheliu/getparkingname", ParkingNames);
  add(kCheliuService, "GET", "/cheliu/setparkingname", SetParkingName);
  add(kCheliuService, "GET", "/cheliu/vehicleinspectionlist", InspectionList);
  add(kCheliuService, "POST", "/cheliu/vehicleinspectionlist", InspectionList);
  add(kCheliuService, "POST", "/cheliu/parkinglist", ParkingList);
  add(kCheliuService, "GET", "/tag/find", TagList);
  add(kCheliuService, "GET", "/tag/add", AddTag);
  add(kCheliuService, "GET", "/tag/delete", DeleteTag);
  add(kCheliuService, "POST", "/relation/bind", BindTags);
  add(kCheliuService, "GET", "/filter/find", GetFilter);
  add(kCheliuService, "GET", "/filter/filter", SetFilter);
  add(kStandardService, "POST", "/cheliu/get", RecordPage);
  add(kStandardService, "GET", "/device/getbinding", Binding);
  dispatcher.AddRoute(kStorageService, "GET", "/" + dispatcher.options().storageBucket + "/plates/", PlatePicture,
                      TokenRule::None);
  add(kKeliuService, "GET", "/keep/living", KeepLiving);
  add(kKeliuService, "GET", "/detail/daily", DailyMessages);
}

}  // namespace cloudsim
