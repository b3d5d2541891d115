/*
 * Reads the "events" object into an EventWorld. The level and template lists are kept as JSON text
 * without a look inside, while each item becomes a SeedEvent with the fields needed as numbers
 * beside its full JSON.
 */
#include "world/event_world_reader.h"

#include <algorithm>

#include "routes/group_support.h"
#include "server/json_readers.h"
#include "server/json_util.h"
#include "world/recent_day.h"

namespace cloudsim {
namespace {

// For numbers the file writes as texts: an absent member reads as 0, and a text that is not a
// number throws with its place.
int64_t DecimalText(const Json::Value& item, const char* key, const std::string& at) {
  const std::string text = worldread::Text(item, key, at, "0");
  int64_t value = 0;
  if (!groups::ReadNumber(text, &value)) throw worldread::WorldError(at + "." + key + " is not a decimal text");
  return value;
}

}  // namespace

void ReadEventWorld(const Json::Value& events, EventWorld* out) {
  using namespace worldread;
  *out = EventWorld{};
  out->levelsJson = CompactJson(List(events, "levels", "events"));
  out->templatesJson = CompactJson(List(events, "templates", "events"));
  out->reportTemplatesJson = CompactJson(List(events, "report_templates", "events"));
  ForEachOf(events, "items", "events", [&](const Json::Value& item, const std::string& at) {
    SeedEvent event;
    event.eventId = DecimalText(item, "event_id", at);
    event.storeId = Number(item, "store_id", at);
    event.examineId = Number(item, "examine_id", at);
    event.status = static_cast<int>(DecimalText(item, "event_status", at));
    event.propertyId = Number(item, "property_id", at);
    // A time of day with "days_back" is dated from the day the world is
    // read, and the event is listed with that date.
    Json::Value listed = item;
    if (item.isMember("create_time")) event.createTime = DatedText(item, "create_time", at);
    // Keeps the listed JSON and the createTime field in agreement.
    if (!event.createTime.empty()) listed["create_time"] = event.createTime;
    listed.removeMember("days_back");
    event.itemJson = CompactJson(listed);
    // Stays above every id read, in whatever order they come: after 9 and then 5 it is at least
    // 10.
    out->nextEventId = std::max(out->nextEventId, event.eventId + 1);
    out->events.push_back(std::move(event));
  });
}

}  // namespace cloudsim
