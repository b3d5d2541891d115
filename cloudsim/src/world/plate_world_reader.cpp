#include "world/plate_world_reader.h"

#include "server/json_readers.h"

namespace cloudsim {
namespace {

using namespace worldread;

PlateCamera ReadCamera(const Json::Value& v, const std::string& where) {
  return PlateCamera{Number(v, "store_id", where), Text(v, "cardevice_id", where), Text(v, "device_id", where),
                     Text(v, "alias", where)};
}

CarPark ReadPark(const Json::Value& v, const std::string& where) {
  return CarPark{Number(v, "id", where), Number(v, "store_id", where), Text(v, "cardevice_id", where),
                 Text(v, "parking_alias", where), Small(v, "sort", where)};
}

PlateTag ReadTag(const Json::Value& v, const std::string& where) {
  return PlateTag{Number(v, "id", where), Text(v, "tag_name", where), Small(v, "status", where)};
}

PlateRecord ReadRecord(const Json::Value& v, const std::string& where) {
  return PlateRecord{Text(v, "id", where),         Number(v, "store_id", where),  Text(v, "device_id", where),
                     Text(v, "plate", where),      Text(v, "pass_time", where), Text(v, "tag_ids", where)};
}

DailyFlow ReadDaily(const Json::Value& v, const std::string& where) {
  return DailyFlow{Number(v, "store_id", where), Small(v, "entry_count", where), Small(v, "pass_count", where)};
}

}  // namespace

void ReadPlateWorld(const Json::Value& plates, PlateWorld* out) {
  *out = PlateWorld{};
  if (plates.isNull()) return;
  const std::string where = "plates";
  AppendEachOf(plates, "cameras", where, &ReadCamera, &out->cameras);
  AppendEachOf(plates, "parks", where, &ReadPark, &out->parks);
  AppendEachOf(plates, "tags", where, &ReadTag, &out->tags);
  AppendEachOf(plates, "records", where, &ReadRecord, &out->records);
  AppendEachOf(plates, "daily", where, &ReadDaily, &out->daily);
  out->filterTime = Small(plates, "filter_time", where);
  out->recordPageRows = Small(plates, "record_page_rows", where, 2);
  if (out->recordPageRows < 1) throw WorldError(where + ".record_page_rows must be at least 1");
}

}  // namespace cloudsim
