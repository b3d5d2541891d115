// Store events over the world's "events" part: the priority levels, the
// event templates (numbers as texts) and report templates (numbers as
// numbers), one event's status, a store's events by page, the creation of
// events (event service) and report events (marking service), and the link
// of an event to its inspection. A new event's form values must be what
// the service can read: its store known, "pic_info" a JSON array (or null)
// and "score" a JSON object.
#include <json/json.h>

#include <algorithm>

#include "routes/group_support.h"
#include "routes/routes.h"
#include "routes/storage_address.h"
#include "routes/version_rule.h"
#include "server/json_readers.h"
#include "server/json_util.h"
#include "server/service_codes.h"
#include "world/recent_day.h"

namespace cloudsim {
namespace {

constexpr int kDefaultPageSize = 10;

Json::Value Parsed(const std::string& json) {
  Json::Value value;
  ParseJson(json, &value);
  return value;
}

bool NumberParam(const Request& request, const char* key, int64_t* value) {
  return groups::ReadNumber(request.Value(key), value);
}

Answer Levels(const Request&, RouteContext& context) {
  const Json::Value items = Parsed(context.world().events.levelsJson);
  Json::Value data(Json::objectValue);
  data["current_count"] = std::to_string(items.size());
  data["items"] = items;
  return JsonEnvelope(codes::kOk, "success", data);
}

Answer EventTemplates(const Request&, RouteContext& context) {
  return JsonEnvelope(codes::kOk, "success", Parsed(context.world().events.templatesJson));
}

Answer ReportTemplates(const Request&, RouteContext& context) {
  return JsonEnvelope(codes::kOk, "success", Parsed(context.world().events.reportTemplatesJson));
}

SeedEvent* FindEvent(World& world, int64_t id) {
  for (SeedEvent& event : world.events.events) {
    if (event.eventId == id) return &event;
  }
  return nullptr;
}

Answer Detail(const Request& request, RouteContext& context) {
  int64_t id = 0;
  if (!NumberParam(request, "event_id", &id)) return groups::Missing("event_id");
  const SeedEvent* event = FindEvent(context.world(), id);
  if (event == nullptr) return groups::Missing("unknown event");
  Json::Value data(Json::objectValue);
  data["event_id"] = std::to_string(event->eventId);
  data["event_status"] = std::to_string(event->status);
  return JsonEnvelope(codes::kOk, "success", data);
}

// Whether an event belongs to a page's query: its store (every store for
// 0), its check item when both name one, and its creation time within the
// query's times when all three are given (local "YYYY-MM-DD hh:mm:ss"
// texts, which compare as they read).
bool EventOnPage(const SeedEvent& event, int64_t store, int64_t property, const std::string& start,
                 const std::string& end) {
  if (store != 0 && event.storeId != store) return false;
  if (property != 0 && event.propertyId != 0 && event.propertyId != property) return false;
  if (event.createTime.empty()) return true;
  if (!start.empty() && event.createTime < start) return false;
  return end.empty() || event.createTime <= end;
}

// A listed event with each picture the world names by its place in the
// storage's events folder answered as its address there; any other text
// is handed on as the world gives it (a world may give any address).
Json::Value WithPictureAddresses(Json::Value event, RouteContext& context) {
  if (!event.isMember("pic_info") || !event["pic_info"].isArray()) return event;
  for (Json::Value& picture : event["pic_info"]) {
    if (!picture.isObject() || !picture["pic_url"].isString()) continue;
    const std::string place = picture["pic_url"].asString();
    if (place.rfind("events/", 0) == 0) picture["pic_url"] = StoredOrGivenAddress(context, place);
  }
  return event;
}

// The events of the query, newest first, by page.
Answer Page(const Request& request, RouteContext& context) {
  int64_t store = 0;
  int64_t count = kDefaultPageSize;
  int64_t page = 1;
  int64_t property = 0;
  if (!NumberParam(request, "store_ids", &store)) return groups::Missing("store_ids");
  if (!NumberParam(request, "count", &count) || count < 1) return groups::Missing("count");
  if (!NumberParam(request, "page", &page) || page < 1) return groups::Missing("page");
  if (request.Find("property_ids") != nullptr && !NumberParam(request, "property_ids", &property)) {
    return groups::Missing("property_ids");
  }
  const std::string startTime = request.Value("start_time");
  const std::string endTime = request.Value("end_time");
  std::vector<const SeedEvent*> found;
  const std::vector<SeedEvent>& events = context.world().events.events;
  for (auto it = events.rbegin(); it != events.rend(); ++it) {
    if (EventOnPage(*it, store, property, startTime, endTime)) found.push_back(&*it);
  }
  Json::Value items(Json::arrayValue);
  const size_t first = static_cast<size_t>(std::min<int64_t>((page - 1) * count, static_cast<int64_t>(found.size())));
  const size_t end = std::min(found.size(), first + static_cast<size_t>(count));
  for (size_t i = first; i < end; ++i) items.append(WithPictureAddresses(Parsed(found[i]->itemJson), context));
  Json::Value data(Json::objectValue);
  data["items"] = items;
  data["total"] = static_cast<Json::UInt64>(found.size());
  return JsonEnvelope(codes::kOk, "success", data);
}

// A JSON value of the form: true for JSON of the wanted type or null.
bool FormJson(const Request& request, const char* key, Json::ValueType type, Json::Value* out) {
  return ParseJson(request.Value(key), out) && (out->isNull() || out->type() == type);
}

Json::Value ListedPictures(const Json::Value& pictures) {
  Json::Value listed(Json::arrayValue);
  for (const Json::Value& picture : pictures) {
    Json::Value entry(Json::objectValue);
    entry["pic_id"] = picture.get("pic_id", "0");
    entry["pic_url"] = picture.isMember("video_url") ? picture["video_url"] : picture.get("url", "");
    listed.append(entry);
  }
  return listed;
}

// The title of the check item `propertyId` among the templates' items,
// nested in their categories; empty when no template has it.
std::string CheckItemTitle(const Json::Value& node, int64_t propertyId) {
  if (node.isObject() && node.isMember("items_id") && node["items_id"].asString() == std::to_string(propertyId)) {
    return node.get("title", "").asString();
  }
  if (!node.isArray() && !node.isObject()) return std::string();
  for (const Json::Value& child : node) {
    const std::string title = CheckItemTitle(child, propertyId);
    if (!title.empty()) return title;
  }
  return std::string();
}

Answer AddEvent(const Request& request, RouteContext& context) {
  int64_t storeId = 0;
  if (!NumberParam(request, "store_id", &storeId)) return groups::Missing("store_id");
  World& world = context.world();
  const Store* store = world.FindStore(storeId);
  if (store == nullptr) return Answer::Envelope(codes::kStoreUnknown, "unknown store", "");
  if (request.Find("pic_info") == nullptr || request.Find("event_description") == nullptr) {
    return groups::Missing("pic_info and event_description are required");
  }
  Json::Value pictures;
  Json::Value score;
  if (!FormJson(request, "pic_info", Json::arrayValue, &pictures) ||
      !FormJson(request, "score", Json::objectValue, &score) || !score.isObject()) {
    return groups::Missing("pic_info must be a JSON array and score a JSON object");
  }
  int64_t propertyId = 0;
  NumberParam(request, "property_ids", &propertyId);
  // A new event is dated now and named by the check item it was raised
  // for, so that it heads the store's events as the service lists them.
  SeedEvent event;
  event.eventId = world.events.nextEventId++;
  event.storeId = storeId;
  event.propertyId = propertyId;
  event.createTime = worldread::LocalTimeText(context.NowSeconds());
  const std::string title = CheckItemTitle(Parsed(world.events.templatesJson), propertyId);
  Json::Value item(Json::objectValue);
  item["event_id"] = std::to_string(event.eventId);
  item["store_name"] = store->name;
  item["event_status"] = "0";
  item["create_time"] = event.createTime;
  item["event_type_name"] = title.empty() ? "Event type " + request.Value("event_type") : title;
  item["event_description"] = request.Value("event_description");
  item["pic_info"] = ListedPictures(pictures);
  item["score"] = score;
  event.itemJson = CompactJson(item);
  world.events.events.push_back(std::move(event));
  Json::Value data(Json::objectValue);
  data["event_id"] = item["event_id"];
  return JsonEnvelope(codes::kOk, "success", data);
}

Answer AddReportEvent(const Request& request, RouteContext& context) {
  int64_t storeId = 0;
  if (!NumberParam(request, "store_id", &storeId)) return groups::Missing("store_id");
  if (context.world().FindStore(storeId) == nullptr) return Answer::Envelope(codes::kStoreUnknown, "unknown store", "");
  Json::Value content;
  if (!FormJson(request, "event_content", Json::objectValue, &content) || !content.isMember("template_id")) {
    return groups::Missing("event_content");
  }
  ++context.world().events.reportEvents;
  return Answer::Envelope(codes::kOk, "success", "{}");
}

Answer Link(const Request& request, RouteContext& context) {
  int64_t examineId = 0;
  int64_t eventId = 0;
  if (!NumberParam(request, "examine_id", &examineId) || !NumberParam(request, "event_id", &eventId)) {
    return groups::Missing("examine_id and event_id");
  }
  SeedEvent* event = FindEvent(context.world(), eventId);
  if (event == nullptr) return groups::Missing("unknown event");
  event->examineId = examineId;
  return Answer::Envelope(codes::kOk, "success", "{}");
}

}  // namespace

void AddEventRoutes(Dispatcher& dispatcher) {
  const auto add = [&](int service, const char* method, const char* path, const char* av, Handler handler) {
    dispatcher.AddRoute(service, method, path, WithVersion(av, std::move(handler)), TokenRule::Required);
  };
  add(kEventService, "GET", "/priority/config", "1", Levels);
  add(kEventService, "GET", "/event/template", "2", EventTemplates);
  add(kBaseService, "GET", "/template/list_all", "2", ReportTemplates);
  add(kEventService, "GET", "/event/detail", "1", Detail);
  add(kEventService, "GET", "/event/page", "2", Page);
  add(kEventService, "POST", "/event/add", "2", AddEvent);
  add(kMarkingService, "POST", "/report/event/add", "1", AddReportEvent);
  add(kExamineService, "GET", "/examine/event/link", "2", Link);
}

}  // namespace cloudsim
