/*
 * Builds the plate world from its JSON object, one small reader per kind of row, and links it to
 * the rest of the world. Two later steps work on the finished records: one resolves picture paths
 * against the world folder, the other turns passes into recorded periods on the cameras' cards.
 */
#include "world/plate_world_reader.h"

#include "server/json_readers.h"
#include "world/recent_day.h"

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
  PlateRecord record;
  record.id = Text(v, "id", where);
  record.storeId = Number(v, "store_id", where);
  record.deviceId = Text(v, "device_id", where);
  record.plate = Text(v, "plate", where);
  record.passTime = Text(v, "pass_time", where);
  record.tagIds = Text(v, "tag_ids", where);
  // A present "pass_offset" wins over "pass_time"; both end up as local time text, the form that
  // RecordPlatePassesOnCameras parses.
  if (v.isMember("pass_offset"))
    record.passTime = LocalTimeText(SecondsFromNow(Number(v, "pass_offset", where)));
  record.pictureFile = Text(v, "picture_file", where);
  record.recordedSeconds = Small(v, "recorded_seconds", where);
  // Zero is allowed and means that the pass leaves no recording.
  if (record.recordedSeconds < 0) throw WorldError(where + ".recorded_seconds must not be negative");
  return record;
}

DailyFlow ReadDaily(const Json::Value& v, const std::string& where) {
  return DailyFlow{Number(v, "store_id", where), Small(v, "entry_count", where), Small(v, "pass_count", where)};
}

}  // namespace

// The result is reset first, so nothing of an earlier read remains. A bad member throws midway and
// leaves the lists read before it filled.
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
  // Two rows a page when the member is missing; the check below refuses zero and negative values.
  out->recordPageRows = Small(plates, "record_page_rows", where, 2);
  if (out->recordPageRows < 1) throw WorldError(where + ".record_page_rows must be at least 1");
}

void PlacePlatePictures(const std::string& worldFolder, PlateWorld* plates) {
  for (PlateRecord& record : plates->records) {
    // Empty names and absolute paths stay as they are. Run this once per read: with a relative
    // world folder, a second run would put the folder in front again.
    if (!record.pictureFile.empty() && record.pictureFile.front() != '/')
      record.pictureFile = worldFolder + "/" + record.pictureFile;
  }
}

void RecordPlatePassesOnCameras(World* world) {
  for (const PlateRecord& record : world->plates.records) {
    int64_t t = 0;
    // A pass time that does not parse is skipped without an error.
    if (record.recordedSeconds <= 0 || !LocalTextSeconds(record.passTime, &t)) continue;
    for (Device& device : world->devices) {
      // The seconds count on both sides of the pass, so 30 gives a period of 60 seconds. Periods
      // are appended unsorted, and every device with this serial gets one.
      if (device.serial == record.deviceId)
        device.records.push_back({t - record.recordedSeconds, t + record.recordedSeconds});
    }
  }
}

}  // namespace cloudsim
