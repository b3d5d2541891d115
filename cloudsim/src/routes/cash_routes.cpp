// Point of sale and loss prevention over the world's "cash" part. The pos
// service lists POS devices and their bindings to camera channels, changes
// the bindings and counts trades; the standard service lists trades (by
// number, by store and devices in a time range, page by page, by cursor),
// answers the overlay's settings, the human-detection areas, the cashier
// lists of loss prevention, receipts, marking and analyses. Numbers go out
// as decimal texts, as the service writes them; dates are compared as
// "YYYY-MM-DD" texts, times as "YYYY-MM-DD HH:MM:SS" texts.
#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "routes/group_support.h"
#include "routes/routes.h"
#include "server/json_readers.h"
#include "server/json_util.h"
#include "server/service_codes.h"

namespace cloudsim {
namespace cashroutes {

using groups::Missing;
using groups::ReadNumber;

// The envelope carries the code and reason with an empty text as its third argument, so no refusal
// built here brings data.
Answer Refuse(int code, const std::string& why) { return Answer::Envelope(code, why, ""); }
Answer Ok(const Json::Value& data) { return JsonEnvelope(codes::kOk, "success", data); }
// Wraps a number as a JSON string: AsText(7) goes out as "7" in quotes, not as the bare number 7.
Json::Value AsText(int64_t value) { return Json::Value(std::to_string(value)); }

// The numbers of a comma-separated list, in order; false when a piece is
// no number.
bool NumberList(const std::string& text, std::vector<int64_t>* out) {
  // An empty text yields no pieces, so the result is true with an empty list; callers that need an
  // id must test for that themselves. A trailing comma adds no piece either: "5,8," gives 5 and 8.
  std::stringstream pieces(text);
  std::string piece;
  while (std::getline(pieces, piece, ',')) {
    int64_t id = 0;
    // On failure the numbers read before the bad piece stay in *out, so a caller must drop the
    // list when the result is false.
    if (!ReadNumber(piece, &id)) return false;
    out->push_back(id);
  }
  return true;
}

bool Contains(const std::vector<int64_t>& list, int64_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// An unknown store gives an empty name rather than a failure, so a trade of a store that is gone
// can still be listed.
std::string StoreName(const World& world, int64_t storeId) {
  const Store* store = world.FindStore(storeId);
  return store != nullptr ? store->name : std::string();
}

// A number of the request, 0 when absent; false for a value that is no number.
bool OptionalNumber(const Request& request, const char* key, int64_t* value) {
  *value = 0;
  // An empty value counts as absent: the result is true and the value stays 0. Callers cannot tell
  // that apart from a 0 that was sent.
  const std::string text = request.Value(key);
  return text.empty() || ReadNumber(text, value);
}

// The trade object and the loss case of a trade; null for no case.
Json::Value ObjectOf(const PosTrade& trade) {
  // The text is parsed anew at each call and the result is a copy, so changing it does not change
  // the trade.
  Json::Value object;
  ParseJson(trade.objectJson, &object);
  return object;
}

Json::Value CaseOf(const PosTrade& trade) {
  Json::Value lossCase;
  // Without case text the value stays null, which callers test with isNull(); get() on a null
  // value returns its default, so they may also read members straight away.
  if (!trade.caseJson.empty()) ParseJson(trade.caseJson, &lossCase);
  return lossCase;
}

// Looks at the text alone and saves the parsing that CaseOf does.
bool HasCase(const PosTrade& trade) { return !trade.caseJson.empty(); }

// --- POS devices and bindings

Json::Value BindingJson(const PosBinding& binding) {
  Json::Value entry;
  entry["id"] = AsText(binding.id);
  entry["store_id"] = AsText(binding.storeId);
  // The binding's own id goes out under both "id" and "b_auto_id".
  entry["b_auto_id"] = AsText(binding.id);
  entry["user_id"] = AsText(binding.userId);
  entry["camera_device_id"] = AsText(binding.cameraDeviceId);
  entry["channel_id"] = AsText(binding.channelId);
  entry["pos_device_id"] = AsText(binding.posDeviceId);
  entry["create_time"] = binding.createTime;
  // The routes here add and remove bindings but never edit one, so the creation time also serves
  // as the last update.
  entry["last_update_time"] = binding.createTime;
  return entry;
}

// Every store of "store_id" (one or several), in order, with its bindings.
Answer StoreBindings(const Request& request, RouteContext& context) {
  std::vector<int64_t> stores;
  // At least one store must be named here; the statistics routes instead take an empty list as
  // every store.
  if (!NumberList(request.Value("store_id"), &stores) || stores.empty()) return Missing("store_id");
  Json::Value data(Json::arrayValue);
  for (int64_t storeId : stores) {
    // Each id asked gets an entry, even a store without bindings or one the world does not know,
    // so the answer lines up with the request. An id given twice appears twice.
    Json::Value entry;
    entry["store_id"] = AsText(storeId);
    // Set as an array before the loop so that a store without bindings shows [] and not null.
    entry["bindings"] = Json::Value(Json::arrayValue);
    for (const PosBinding& binding : context.world().cash.bindings) {
      if (binding.storeId == storeId) entry["bindings"].append(BindingJson(binding));
    }
    data.append(entry);
  }
  return Ok(data);
}

Answer StoreDevices(const Request& request, RouteContext& context) {
  int64_t storeId = 0;
  // Takes a single store, unlike StoreBindings, which reads a list. A store without devices
  // answers with an empty array.
  if (!ReadNumber(request.Value("store_id"), &storeId)) return Missing("store_id");
  Json::Value devices(Json::arrayValue);
  for (const PosDevice& device : context.world().cash.devices) {
    if (device.storeId != storeId) continue;
    Json::Value entry;
    entry["device_auto_id"] = AsText(device.deviceAutoId);
    entry["device_id"] = device.deviceId;
    entry["alias"] = device.alias;
    entry["oem_auto_id"] = device.oemAutoId;
    entry["first_access_time"] = device.firstAccessTime;
    entry["last_update_time"] = device.lastUpdateTime;
    devices.append(entry);
  }
  Json::Value data;
  data["devices"] = devices;
  return Ok(data);
}

// The binding a change names: store, camera channel and POS device.
struct BindingKey {
  int64_t storeId = 0;
  int64_t cameraDeviceId = 0;
  int64_t channelId = 0;
  int64_t posDeviceId = 0;
};

bool ReadBindingKey(const Request& request, BindingKey* key) {
  // Reading stops at the first value that is no number, leaving the later fields at 0, so the key
  // may be used only after a true result.
  return ReadNumber(request.Value("store_id"), &key->storeId) &&
         ReadNumber(request.Value("camera_device_id"), &key->cameraDeviceId) &&
         ReadNumber(request.Value("channel_id"), &key->channelId) &&
         ReadNumber(request.Value("pos_device_id"), &key->posDeviceId);
}

// All four parts must agree; the binding's id, user and creation time play no part. One camera
// channel may therefore be bound to several POS devices, and one POS device to several channels.
bool Matches(const PosBinding& binding, const BindingKey& key) {
  return binding.storeId == key.storeId && binding.cameraDeviceId == key.cameraDeviceId &&
         binding.channelId == key.channelId && binding.posDeviceId == key.posDeviceId;
}

Answer AddBinding(const Request& request, RouteContext& context) {
  BindingKey key;
  if (!ReadBindingKey(request, &key)) return Missing("store_id, camera_device_id, channel_id, pos_device_id");
  CashWorld& cash = context.world().cash;
  // The POS device must exist and belong to the store named, so a store cannot be bound to another
  // store's device.
  const bool posKnown = std::any_of(cash.devices.begin(), cash.devices.end(), [&](const PosDevice& device) {
    return device.deviceAutoId == key.posDeviceId && device.storeId == key.storeId;
  });
  if (!posKnown) return Refuse(codes::kDeviceUnknown, "unknown POS device");
  Answer refusal;
  // The helper checks the camera and its channel; when it finds none, the answer it left in
  // refusal goes out unchanged.
  const Device* camera =
      groups::FindChannelDevice(context.world(), key.cameraDeviceId, static_cast<int>(key.channelId), &refusal);
  if (camera == nullptr) return refusal;
  // A binding that already exists is answered as a success without a second row, so a client may
  // repeat the request.
  if (std::any_of(cash.bindings.begin(), cash.bindings.end(), [&](const PosBinding& b) { return Matches(b, key); })) {
    return groups::Done("[]");
  }
  // The new id is one above the highest in use: ids 3 and 7 give 8, an empty list gives 1. The id
  // of a removed binding comes back if it was the highest.
  int64_t next = 1;
  for (const PosBinding& binding : cash.bindings) next = std::max(next, binding.id + 1);
  const Account* account = context.account();
  // The values are given by position: id, store, POS device, camera, channel, user, time. That is
  // not the order of BindingKey, where the POS device comes last. Without an account the user is
  // 0, and the time is a constant, so answers do not depend on the clock.
  cash.bindings.push_back(PosBinding{next, key.storeId, key.posDeviceId, key.cameraDeviceId,
                                     static_cast<int>(key.channelId), account != nullptr ? account->userId : 0,
                                     "2024-06-01 12:00:00"});
  return groups::Done("[]");
}

Answer RemoveBinding(const Request& request, RouteContext& context) {
  BindingKey key;
  if (!ReadBindingKey(request, &key)) return Missing("store_id, camera_device_id, channel_id, pos_device_id");
  std::vector<PosBinding>& bindings = context.world().cash.bindings;
  // remove_if moves the bindings to keep to the front and returns where they end; the vector keeps
  // its length until the erase below.
  const auto end = std::remove_if(bindings.begin(), bindings.end(), [&](const PosBinding& b) { return Matches(b, key); });
  // Nothing matched when the kept part reaches the end. This must be tested before the erase,
  // which makes the two iterators stale.
  if (end == bindings.end()) return Refuse(codes::kDeviceUnknown, "no such binding");
  bindings.erase(end, bindings.end());
  return groups::Done("[]");
}

// --- trade statistics

std::string DateOf(const PosTrade& trade) { return trade.tradeTime.substr(0, 10); }

// Both ends are inclusive and an empty end is open. Because the time is cut off first, an end of
// "2024-06-01" still takes in a trade of "2024-06-01 23:10:00".
bool InDates(const PosTrade& trade, const std::string& start, const std::string& end) {
  const std::string date = DateOf(trade);
  return (start.empty() || date >= start) && (end.empty() || date <= end);
}

// The stores a statistics request is about: "store_ids", or every store.
bool RequestedStores(const Request& request, const World& world, std::vector<int64_t>* stores) {
  if (!NumberList(request.Value("store_ids"), stores)) return false;
  // The list is filled out instead of being left empty, because TradeCounts walks it to sort each
  // store into a group.
  if (stores->empty()) {
    for (const Store& store : world.stores) stores->push_back(store.id);
  }
  return true;
}

Answer TradeCounts(const Request& request, RouteContext& context) {
  const World& world = context.world();
  std::vector<int64_t> stores;
  if (!RequestedStores(request, world, &stores)) return Missing("store_ids");
  const std::string start = request.Value("start_date");
  const std::string end = request.Value("end_date");
  int total = 0;
  // A set, so that a store with many trades counts once in "tUseTradeStore".
  std::set<int64_t> trading;
  for (const PosTrade& trade : world.cash.trades) {
    if (!Contains(stores, trade.storeId) || !InDates(trade, start, end)) continue;
    ++total;
    trading.insert(trade.storeId);
  }
  Json::Value data;
  data["tTotalNum"] = AsText(total);
  data["tUseTradeStore"] = AsText(static_cast<int64_t>(trading.size()));
  // The three groups are created up front so that one without stores goes out as [] and not as a
  // missing member.
  data["bindDeviceStoreArr"] = Json::Value(Json::arrayValue);
  data["bindNOTradeStoreArr"] = Json::Value(Json::arrayValue);
  data["noBindStoreArr"] = Json::Value(Json::arrayValue);
  for (int64_t storeId : stores) {
    const bool bound = std::any_of(world.cash.bindings.begin(), world.cash.bindings.end(),
                                   [&](const PosBinding& b) { return b.storeId == storeId; });
    // Each store asked lands in one group, and a missing binding decides first: a store with
    // trades but no binding goes to "noBindStoreArr". It still counts in "tUseTradeStore", so that
    // number can exceed the length of "bindDeviceStoreArr".
    const char* list = !bound ? "noBindStoreArr" : trading.count(storeId) ? "bindDeviceStoreArr" : "bindNOTradeStoreArr";
    data[list].append(AsText(storeId));
  }
  return Ok(data);
}

// Trades per hour of the day and per store, most trades first.
Answer TradeCountsByTime(const Request& request, RouteContext& context) {
  const World& world = context.world();
  std::vector<int64_t> stores;
  if (!RequestedStores(request, world, &stores)) return Missing("store_ids");
  const std::string start = request.Value("start_date");
  const std::string end = request.Value("end_date");
  int hours[24] = {};
  std::map<int64_t, int> perStore;
  for (const PosTrade& trade : world.cash.trades) {
    if (!Contains(stores, trade.storeId) || !InDates(trade, start, end)) continue;
    int hour = 0;
    // The hour is characters 11 and 12: "2024-06-01 09:15:00" gives 9. The length test comes first
    // because substr throws when its start lies past the end of the text.
    if (trade.tradeTime.size() >= 13 && groups::ReadSmall(trade.tradeTime.substr(11, 2), &hour) && hour < 24) {
      ++hours[hour];
    }
    // Outside the hour test on purpose of the totals: a trade whose hour cannot be read still
    // counts for its store, so the hours may add up to less than the stores.
    ++perStore[trade.storeId];
  }
  Json::Value data;
  data["item"] = Json::Value(Json::arrayValue);
  // All 24 slots go out, zeros included, because a slot carries no hour of its own; its position
  // in the array is the hour.
  for (int count : hours) {
    Json::Value slot;
    slot["num"] = AsText(count);
    data["item"].append(slot);
  }
  // The map hands over the stores by ascending id, and the stable sort keeps that order for equal
  // counts: 5 trades for store 3, 9 for store 8 and 5 for store 9 rank as 8, 3, 9. Stores without
  // trades are absent.
  std::vector<std::pair<int64_t, int>> ranked(perStore.begin(), perStore.end());
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  data["sort_by_store"] = Json::Value(Json::arrayValue);
  for (const auto& [storeId, count] : ranked) {
    Json::Value row;
    row["num"] = AsText(count);
    row["store_id"] = AsText(storeId);
    data["sort_by_store"].append(row);
  }
  return Ok(data);
}

// --- trade lists

Json::Value TradeJson(const World& world, const PosTrade& trade) {
  // The trade's own object is the base and is passed on whole; the lines below only fill members
  // it lacks, so a value set in the world wins.
  Json::Value entry = ObjectOf(trade);
  if (!entry.isMember("store_name")) entry["store_name"] = StoreName(world, trade.storeId);
  // A till uploads its trade as it is made unless the world says otherwise.
  if (!entry.isMember("upload_time")) entry["upload_time"] = trade.tradeTime;
  return entry;
}

// Whole timestamps are compared, unlike InDates. A bare date as the end sorts before every time of
// that day: "2024-06-01" is less than "2024-06-01 09:00:00", so that trade would be left out.
bool InTimes(const PosTrade& trade, const std::string& start, const std::string& end) {
  return (start.empty() || trade.tradeTime >= start) && (end.empty() || trade.tradeTime <= end);
}

// The trades of the filters of a request, in time order.
struct TradeFilter {
  std::vector<int64_t> stores;   // empty: every store
  std::vector<int64_t> devices;  // empty: every POS device
  // An empty number does not filter; otherwise it must match in full.
  std::string tradeNo;
  // Inclusive bounds as InTimes reads them; an empty one is open.
  std::string start, end;
};

// The caller names the store key because the page route sends "store_ids" and the single-store
// routes "store_id". Both are read as lists, so the latter check for exactly one store themselves.
bool ReadTradeFilter(const Request& request, const char* storeKey, TradeFilter* filter) {
  filter->tradeNo = request.Value("trade_no");
  filter->start = request.Value("start_time");
  filter->end = request.Value("end_time");
  return NumberList(request.Value(storeKey), &filter->stores) &&
         NumberList(request.Value("device_ids"), &filter->devices);
}

// The pointers refer to the world's own trades and hold only while that vector is not changed; the
// handlers use them within one request.
std::vector<const PosTrade*> FilteredTrades(const World& world, const TradeFilter& filter) {
  std::vector<const PosTrade*> out;
  for (const PosTrade& trade : world.cash.trades) {
    if (!filter.stores.empty() && !Contains(filter.stores, trade.storeId)) continue;
    if (!filter.devices.empty() && !Contains(filter.devices, trade.posDeviceId)) continue;
    if (!filter.tradeNo.empty() && trade.tradeNo != filter.tradeNo) continue;
    if (!InTimes(trade, filter.start, filter.end)) continue;
    out.push_back(&trade);
  }
  // Trades of the same time keep the world's order, so the same filters give the same sequence
  // each time. Pages and cursors rely on that to neither repeat nor skip a trade.
  std::stable_sort(out.begin(), out.end(),
                   [](const PosTrade* a, const PosTrade* b) { return a->tradeTime < b->tradeTime; });
  return out;
}

// Page by page: "count" trades a page, "page" from 1.
Answer TradePage(const Request& request, RouteContext& context) {
  TradeFilter filter;
  if (!ReadTradeFilter(request, "store_ids", &filter)) return Missing("store_ids or device_ids");
  int64_t count = 0, page = 0;
  // Both values are required and start at 1; a page of 0 would put the first index below zero.
  if (!ReadNumber(request.Value("count"), &count) || !ReadNumber(request.Value("page"), &page) || count < 1 ||
      page < 1) {
    return Missing("count and page");
  }
  const std::vector<const PosTrade*> trades = FilteredTrades(context.world(), filter);
  Json::Value data;
  data["items"] = Json::Value(Json::arrayValue);
  // Page 3 with a count of 20 starts at index 40 and runs to 59 at most. A page past the end gives
  // no items but still the full total.
  const size_t first = static_cast<size_t>((page - 1) * count);
  for (size_t i = first; i < trades.size() && i < first + static_cast<size_t>(count); ++i) {
    data["items"].append(TradeJson(context.world(), *trades[i]));
  }
  data["current_page"] = AsText(page);
  // "page_count" repeats the page size that was asked, not the number of pages.
  data["page_count"] = AsText(count);
  data["total_count"] = AsText(static_cast<int64_t>(trades.size()));
  return Ok(data);
}

Answer TradeTimeScope(const Request& request, RouteContext& context) {
  TradeFilter filter;
  // Exactly one store is required: no id and two ids are refused alike.
  if (!ReadTradeFilter(request, "store_id", &filter) || filter.stores.size() != 1) return Missing("store_id");
  Json::Value data;
  data["items"] = Json::Value(Json::arrayValue);
  for (const PosTrade* trade : FilteredTrades(context.world(), filter)) {
    data["items"].append(TradeJson(context.world(), *trade));
  }
  // The whole range goes out in one answer, so both cursors are empty and there is nothing to
  // continue from.
  data["current_cursor"] = "";
  data["next_cursor"] = "";
  return Ok(data);
}

// A cursor is the position of the page's first trade; the last page has
// no next cursor.
Answer TradeCursor(const Request& request, RouteContext& context) {
  TradeFilter filter;
  if (!ReadTradeFilter(request, "store_id", &filter) || filter.stores.size() != 1) return Missing("store_id");
  int64_t cursor = 0;
  // No cursor means 0, the first page. A negative one is refused before it is turned into an
  // unsigned position.
  if (!OptionalNumber(request, "cursor", &cursor) || cursor < 0) return Missing("cursor");
  // A cursor counts positions in this filtered list, so it fits only a request that repeats the
  // same filters.
  const std::vector<const PosTrade*> trades = FilteredTrades(context.world(), filter);
  const size_t rows = static_cast<size_t>(context.world().cash.cursorPageRows);
  Json::Value data;
  data["items"] = Json::Value(Json::arrayValue);
  const size_t first = static_cast<size_t>(cursor);
  for (size_t i = first; i < trades.size() && i < first + rows; ++i) {
    data["items"].append(TradeJson(context.world(), *trades[i]));
  }
  // Echoes the text as it was sent, so it is empty on a first request.
  data["current_cursor"] = request.Value("cursor");
  // With 10 rows a page and 25 trades the cursors run from none to "10", then "20", then empty.
  // With exactly 20 trades the second page is already the last, since 20 is not below 20.
  data["next_cursor"] = first + rows < trades.size() ? std::to_string(first + rows) : std::string();
  return Ok(data);
}

Answer OverlaySetting(const Request&, RouteContext& context) {
  const std::string& overlay = context.world().cash.overlayJson;
  // The stored JSON text is passed on as it is, without being parsed here; an empty setting
  // answers with null.
  return overlay.empty() ? groups::Done("null") : groups::Done(overlay);
}

// --- human-detection areas

Json::Value AreaJson(const DetectionArea& area) {
  Json::Value data;
  data["resolution"]["width"] = AsText(area.width);
  data["resolution"]["height"] = AsText(area.height);
  data["is_effect"] = AsText(area.effect);
  // append turns the fresh member into an array, so the single type goes out as a list of one, as
  // the area info does below.
  data["p_type"].append(area.pType);
  Json::Value info;
  info["id"] = AsText(area.id);
  // Set explicitly so that an area without points shows [] instead of null.
  info["area_coordinate"] = Json::Value(Json::arrayValue);
  for (const auto& [x, y] : area.points) {
    Json::Value point;
    point["x"] = AsText(x);
    point["y"] = AsText(y);
    info["area_coordinate"].append(point);
  }
  data["area_coordinate_info"].append(info);
  return data;
}

Answer AreaOfChannel(const Request& request, RouteContext& context) {
  int64_t device = 0, channel = 0;
  // An absent id is looked up as 0 rather than refused; only a value that is no number is.
  if (!OptionalNumber(request, "device_auto_id", &device) || !OptionalNumber(request, "channel_id", &channel)) {
    return Missing("device_auto_id, channel_id");
  }
  const std::string pType = request.Value("p_type");
  for (const DetectionArea& area : context.world().cash.areas) {
    // Without "p_type" the first area of the channel in stored order answers, whatever its type.
    if (area.deviceAutoId == device && area.channelId == channel && (pType.empty() || area.pType == pType)) {
      return Ok(AreaJson(area));
    }
  }
  return groups::Done("null");
}

// Reads the written area: the JSON texts of "resolution" and "coordinate".
bool ReadAreaWrite(const Request& request, DetectionArea* area) {
  int64_t device = 0, channel = 0, effect = 0;
  if (!OptionalNumber(request, "device_auto_id", &device) || !OptionalNumber(request, "channel_id", &channel) ||
      !OptionalNumber(request, "is_effect", &effect)) {
    return false;
  }
  // The fields are filled as they are read, so a later failure leaves the area half written.
  // Callers must pass a scratch area and use it only on true.
  area->deviceAutoId = device;
  area->channelId = static_cast<int>(channel);
  area->effect = static_cast<int>(effect);
  area->pType = request.Value("p_type");
  Json::Value resolution, points;
  if (!ParseJson(request.Value("resolution"), &resolution) || !resolution.isObject()) return false;
  int width = 0, height = 0;
  // asString takes a JSON number as well as a text, so 1920 and "1920" both work. A missing width
  // becomes an empty text.
  if (!groups::ReadSmall(resolution.get("width", "").asString(), &width) ||
      !groups::ReadSmall(resolution.get("height", "").asString(), &height)) {
    return false;
  }
  area->width = width;
  area->height = height;
  area->points.clear();
  const std::string coordinate = request.Value("coordinate");
  // The resolution is required but the points are not: an absent "coordinate" makes an area
  // without points.
  if (coordinate.empty()) return true;
  if (!ParseJson(coordinate, &points) || !points.isArray()) return false;
  for (const Json::Value& point : points) {
    // Points must be JSON integers here, so {"x":"10"} is refused, although AreaJson sends them
    // out as texts. The point is const, so looking up a missing "x" yields null, which fails the
    // test, and adds no member.
    if (!point.isObject() || !point["x"].isInt() || !point["y"].isInt()) return false;
    area->points.emplace_back(point["x"].asInt(), point["y"].asInt());
  }
  return true;
}

Answer AddArea(const Request& request, RouteContext& context) {
  DetectionArea area;
  if (!ReadAreaWrite(request, &area)) return Missing("resolution, coordinate");
  std::vector<DetectionArea>& areas = context.world().cash.areas;
  // Ids are given out as for bindings: one above the highest in use, 1 for the first.
  int64_t next = 1;
  for (const DetectionArea& known : areas) next = std::max(next, known.id + 1);
  area.id = next;
  areas.push_back(area);
  Json::Value data;
  data["id"] = AsText(area.id);
  return Ok(data);
}

// Returns a pointer into the vector, which goes stale once an area is added or erased. An
// unreadable id and an unknown one both give null, so callers refuse them alike.
DetectionArea* FindArea(RouteContext& context, const Request& request) {
  int64_t id = 0;
  if (!ReadNumber(request.Value("id"), &id)) return nullptr;
  for (DetectionArea& area : context.world().cash.areas) {
    if (area.id == id) return &area;
  }
  return nullptr;
}

Answer UpdateArea(const Request& request, RouteContext& context) {
  DetectionArea* area = FindArea(context, request);
  if (area == nullptr) return Refuse(codes::kPointUnknown, "unknown area");
  // The request is read into a separate area so that a refused write leaves the stored one
  // untouched.
  DetectionArea written;
  if (!ReadAreaWrite(request, &written)) return Missing("resolution, coordinate");
  // The whole area is replaced below, so its id must be carried over first. It also means that
  // fields left out are reset, not kept: without "is_effect" the effect becomes 0.
  written.id = area->id;
  *area = written;
  return groups::Done("null");
}

Answer DeleteArea(const Request& request, RouteContext& context) {
  DetectionArea* area = FindArea(context, request);
  if (area == nullptr) return Refuse(codes::kPointUnknown, "unknown area");
  std::vector<DetectionArea>& areas = context.world().cash.areas;
  // The pointer's distance from the start is its index: for the third area it is 2. The erase
  // shifts the later areas down, so the pointer must not be used afterwards.
  areas.erase(areas.begin() + (area - areas.data()));
  return groups::Done("null");
}

// --- loss prevention

const PosTrade* FindTrade(const World& world, const std::string& tradeId) {
  // The id is compared as text, and the first trade that carries it wins.
  for (const PosTrade& trade : world.cash.trades) {
    if (trade.tradeId == tradeId) return &trade;
  }
  return nullptr;
}

// The trades of a list request: its stores (all when "store_ids" is
// absent or empty) and its dates.
bool ListedTrades(const Request& request, const World& world, std::vector<const PosTrade*>* out) {
  std::vector<int64_t> stores;
  if (!NumberList(request.Value("store_ids"), &stores)) return false;
  const std::string start = request.Value("start_date");
  const std::string end = request.Value("end_date");
  for (const PosTrade& trade : world.cash.trades) {
    // An empty store list is tested here rather than filled out. The result keeps the world's
    // order and is not sorted by time, unlike that of FilteredTrades.
    if ((stores.empty() || Contains(stores, trade.storeId)) && InDates(trade, start, end)) out->push_back(&trade);
  }
  return true;
}

// One page of `entries`: "page" from 1 and "page_size" (all when absent).
Json::Value PageOf(const Request& request, const Json::Value& entries, const char* totalKey) {
  int64_t page = 1, size = 0;
  OptionalNumber(request, "page", &page);
  OptionalNumber(request, "page_size", &size);
  // OptionalNumber sets its value to 0 before reading, so the defaults above do not survive an
  // absent parameter; these two checks bring page 1 and the full size back.
  if (page < 1) page = 1;
  if (size < 1) size = entries.size();
  Json::Value data;
  data["list"] = Json::Value(Json::arrayValue);
  // Page 2 with a size of 10 covers the entries 10 to 19. A page past the end gives an empty list.
  const auto first = static_cast<Json::ArrayIndex>((page - 1) * size);
  for (Json::ArrayIndex i = first; i < entries.size() && i < first + static_cast<Json::ArrayIndex>(size); ++i) {
    data["list"].append(entries[i]);
  }
  // The total counts all entries before paging; callers choose its name because the viewed list
  // calls it "count" and the others "total".
  data[totalKey] = AsText(entries.size());
  return data;
}

Json::Value CashierJson(const World& world, const PosTrade& trade) {
  const Json::Value object = ObjectOf(trade);
  const Json::Value lossCase = CaseOf(trade);
  Json::Value entry;
  entry["id"] = trade.tradeId;
  for (const char* key : {"trade_id", "store_id", "trade_no", "trade_time", "img_url", "device_auto_id",
                          "cashier_name", "coupon", "vip_code", "device_title", "original_trade_no"}) {
    // A member the trade lacks is left out rather than sent as null.
    if (object.isMember(key)) entry[key] = object[key];
  }
  entry["store_name"] = StoreName(world, trade.storeId);
  // "0" stands for a trade without a case, and Cashiers filters on that. A case that names no type
  // gives "0" too.
  entry["type"] = lossCase.isNull() ? "0" : lossCase.get("type", "0");
  // The amounts are copied under other names just as the trade states them; nothing is computed or
  // checked against the rest.
  entry["origin_price"] = object.get("total_account", "0");
  entry["discount"] = object.get("total_discount", "0");
  entry["fact_price"] = object.get("total_payment", "0");
  // Counts the rows, not the pieces: one row with a count of 3 adds 1 here, while ReceiptDetail
  // adds 3.
  entry["goods_count"] = AsText(object.get("commodities", Json::Value(Json::arrayValue)).size());
  entry["trade_type"] = object.get("trade_type", "0");
  return entry;
}

// A case without a status counts as open, and so does a trade without a case. "2" is the value
// MarkCorrect writes.
bool Corrected(const PosTrade& trade) { return CaseOf(trade).get("status", "1").asString() == "2"; }

// Whether a comma-separated list names the text; an empty list names all.
bool ListNames(const std::string& list, const std::string& text) {
  if (list.empty()) return true;
  std::stringstream pieces(list);
  std::string piece;
  while (std::getline(pieces, piece, ',')) {
    // Whole pieces are compared, so "1" is not found in "10,12". Spaces are not trimmed: "1, 2"
    // does not name "2".
    if (piece == text) return true;
  }
  return false;
}

// Whether a case of that correction is listed under the status asked: "1"
// the open cases, "2" the marked (solved) ones, "0" or none every case (the
// client leaves out a status of 0).
bool StatusNames(const std::string& status, bool corrected) {
  if (status == "1") return !corrected;
  if (status == "2") return corrected;
  return true;
}

// "type" lists the case kinds asked, "0" (or none) every kind; "status" as
// StatusNames.
Answer UnusualCashiers(const Request& request, RouteContext& context) {
  std::vector<const PosTrade*> trades;
  if (!ListedTrades(request, context.world(), &trades)) return Missing("store_ids");
  const std::string asked = request.Value("type");
  // "0" is turned into the empty list, which ListNames takes as all; left as it is, it would
  // select only cases of type "0".
  const std::string kinds = asked == "0" ? std::string() : asked;
  const std::string status = request.Value("status");
  Json::Value entries(Json::arrayValue);
  for (const PosTrade* trade : trades) {
    if (!HasCase(*trade) || !StatusNames(status, Corrected(*trade))) continue;
    const Json::Value lossCase = CaseOf(*trade);
    if (!ListNames(kinds, lossCase.get("type", "0").asString())) continue;
    Json::Value entry = CashierJson(context.world(), *trade);
    // The case's members are laid over the trade's, so on a shared name the case wins. If the case
    // has an "id", that replaces the trade id set by CashierJson.
    for (const std::string& key : lossCase.getMemberNames()) entry[key] = lossCase[key];
    entries.append(entry);
  }
  // Paging comes after the filters, so the total counts the matching cases and not all trades.
  return Ok(PageOf(request, entries, "total"));
}

// "trade_type" lists the trade types asked; "type" the case kinds, "0"
// meaning trades without a case.
Answer Cashiers(const Request& request, RouteContext& context) {
  std::vector<const PosTrade*> trades;
  if (!ListedTrades(request, context.world(), &trades)) return Missing("store_ids");
  const std::string tradeTypes = request.Value("trade_type");
  const std::string kinds = request.Value("type");
  Json::Value entries(Json::arrayValue);
  for (const PosTrade* trade : trades) {
    // The entry is built before filtering because both filters read its finished values, with the
    // "0" defaults already in place.
    Json::Value entry = CashierJson(context.world(), *trade);
    if (!ListNames(tradeTypes, entry["trade_type"].asString())) continue;
    // "0,2" lists the trades without a case together with the cases of type 2. In UnusualCashiers
    // a "0" alone means every kind instead.
    if (!ListNames(kinds, entry["type"].asString())) continue;
    entries.append(entry);
  }
  return Ok(PageOf(request, entries, "total"));
}

// The cashiers of one trade ("trade_id"), or of all.
Answer ViewedCashiers(const Request& request, RouteContext& context) {
  const std::string tradeId = request.Value("trade_id");
  Json::Value entries(Json::arrayValue);
  for (const PosTrade& trade : context.world().cash.trades) {
    // An unknown id is not refused; it gives an empty list with a count of 0.
    if (tradeId.empty() || trade.tradeId == tradeId) entries.append(CashierJson(context.world(), trade));
  }
  return Ok(PageOf(request, entries, "count"));
}

// The receipt detail's rows carry "title" and "account".
Json::Value ReceiptRows(const Json::Value& rows, const char* titleKey, const char* amountKey) {
  Json::Value out(Json::arrayValue);
  for (const Json::Value& row : rows) {
    // The row keeps its own members, and the common names are added beside them: "commodity_title"
    // stays and "title" repeats it.
    Json::Value copy = row;
    if (row.isObject() && row.isMember(titleKey)) copy["title"] = row[titleKey];
    // A null amount key means the rows have no amount to rename. The object test comes before
    // isMember, which may not be called on a text or number; such a row is copied unchanged.
    if (amountKey != nullptr && row.isObject() && row.isMember(amountKey)) copy["account"] = row[amountKey];
    out.append(copy);
  }
  return out;
}

Answer ReceiptDetail(const Request& request, RouteContext& context) {
  const std::string tradeId = request.Value("trade_id");
  const std::string original = request.Value("original_trade_no");
  const PosTrade* found = nullptr;
  for (const PosTrade& trade : context.world().cash.trades) {
    // The original number counts only when no trade id is sent, and it is compared with the trade
    // number, not the id. With both empty nothing matches and the answer is null.
    if ((!tradeId.empty() && trade.tradeId == tradeId) ||
        (tradeId.empty() && !original.empty() && trade.tradeNo == original)) {
      found = &trade;
      break;
    }
  }
  if (found == nullptr) return groups::Done("null");
  Json::Value data = TradeJson(context.world(), *found);
  const Json::Value object = ObjectOf(*found);
  const Json::Value commodities = object.get("commodities", Json::Value(Json::arrayValue));
  int64_t count = 0;
  for (const Json::Value& row : commodities) {
    int64_t rowCount = 0;
    // Adds up the pieces: rows with counts 2 and 3 give 5. A row without a count, or with one that
    // is no number, adds nothing.
    if (row.isObject() && ReadNumber(row.get("count", "0").asString(), &rowCount)) count += rowCount;
  }
  data["total_count"] = AsText(count);
  // These three lists replace the ones TradeJson took over from the trade, so they must be set
  // after it.
  data["commodities"] = ReceiptRows(commodities, "commodity_title", nullptr);
  data["settlements"] = ReceiptRows(object.get("settlements", Json::Value(Json::arrayValue)),
                                    "settlement_title", "settlement_account");
  data["promotions"] =
      ReceiptRows(object.get("promotions", Json::Value(Json::arrayValue)), "promotion_title", nullptr);
  return Ok(data);
}

// Whether the case is the one named, or holds a sub trade of that id.
bool CaseNamed(const Json::Value& lossCase, const std::string& id) {
  if (lossCase.isNull()) return false;
  if (lossCase.get("id", "").asString() == id) return true;
  // A case may group several trades, so it can also be reached through the id of a sub trade;
  // without such a list only its own id counts.
  const Json::Value subs = lossCase.get("sub_trade", Json::Value());
  if (!subs.isArray()) return false;
  for (const Json::Value& sub : subs) {
    if (sub.isObject() && sub.get("id", "").asString() == id) return true;
  }
  return false;
}

// Marks the cases named "id" or "id_kind" (a case's id, its trade's or one
// of its sub trades'): their status becomes 2.
int MarkCorrect(World& world, const std::string& ids) {
  std::stringstream pieces(ids);
  std::string piece;
  int marked = 0;
  while (std::getline(pieces, piece, ',')) {
    // Cuts at the last underscore: "15_3" gives "15" and "a_b_2" gives "a_b". Without an
    // underscore rfind returns npos and the piece stays whole.
    const std::string id = piece.substr(0, piece.rfind('_'));
    for (PosTrade& trade : world.cash.trades) {
      Json::Value lossCase = CaseOf(trade);
      // The search goes on after a match, so each case that fits is marked. A trade without a case
      // is passed over even when its own id is named.
      if (!lossCase.isNull() && (trade.tradeId == id || CaseNamed(lossCase, id))) {
        lossCase["status"] = "2";
        // CaseOf returned a copy, so the new status is lost unless the text is written back to the
        // trade.
        trade.caseJson = CompactJson(lossCase);
        // A case that is marked already counts again, so repeating a request does not end in a
        // refusal.
        ++marked;
      }
    }
  }
  return marked;
}

Answer Correct(const Request& request, RouteContext& context) {
  // Two routes share this handler and differ in the parameter's name. Either value is read as a
  // comma-separated list.
  const std::string ids = request.Value(request.path == "/pos/loss_prevent/correct" ? "id" : "ids");
  if (ids.empty()) return Missing("ids");
  // Refused only when nothing matched; a list with some unknown ids still succeeds for the others.
  if (MarkCorrect(context.world(), ids) == 0) return Refuse(codes::kMissingParameter, "no such case");
  return groups::Done("[]");
}

Answer Skus(const Request& request, RouteContext& context) {
  const PosTrade* trade = FindTrade(context.world(), request.Value("trade_id"));
  // An unknown trade answers null here, while FindUnusual answers with an empty array.
  if (trade == nullptr) return groups::Done("null");
  Json::Value data(Json::arrayValue);
  // get returns a value of its own, which the loop keeps alive; a reference into the temporary
  // object would dangle.
  for (const Json::Value& row : ObjectOf(*trade).get("commodities", Json::Value(Json::arrayValue))) {
    Json::Value entry;
    entry["sku"] = row.get("sku", "");
    entry["commodity_title"] = row.get("commodity_title", "");
    data.append(entry);
  }
  return Ok(data);
}

Answer FindUnusual(const Request& request, RouteContext& context) {
  const PosTrade* trade = FindTrade(context.world(), request.Value("trade_id"));
  Json::Value data(Json::arrayValue);
  if (trade != nullptr) {
    Json::Value entry;
    const Json::Value lossCase = CaseOf(*trade);
    entry["is_unusual"] = lossCase.isNull() ? "0" : "1";
    // Without a case the status is "0", so a client can tell that from an open case only by
    // "is_unusual" when the case states no status.
    entry["status"] = lossCase.get("status", "0");
    entry["event_id"] = lossCase.get("event_id", "0");
    data.append(entry);
  }
  return Ok(data);
}

std::string TypeName(const World& world, int type) {
  for (const AbnormalType& known : world.cash.abnormalTypes) {
    if (known.type == type) return known.name;
  }
  // A type missing from the table gets an empty name, and its count is still listed.
  return {};
}

// The abnormality counts of a set of trades by type, in type order.
Json::Value Rates(const World& world, const std::vector<const PosTrade*>& trades) {
  std::map<int, int> byType;
  int unusual = 0;
  for (const PosTrade* trade : trades) {
    if (!HasCase(*trade)) continue;
    int type = 0;
    // A case that names no type is counted under type 0.
    groups::ReadSmall(CaseOf(*trade).get("type", "0").asString(), &type);
    ++byType[type];
    ++unusual;
  }
  Json::Value list(Json::arrayValue);
  for (const auto& [type, count] : byType) {
    Json::Value rate;
    rate["type"] = AsText(type);
    rate["name"] = TypeName(world, type);
    rate["cnt"] = AsText(count);
    // The share is taken of the abnormal trades, not of all trades, and is rounded down: counts of
    // 1 and 2 out of 3 give "33%" and "66%", so a list need not add up to 100.
    rate["rate"] = std::to_string(unusual == 0 ? 0 : count * 100 / unusual) + "%";
    list.append(rate);
  }
  return list;
}

// Marked cases count as well as open ones, so correcting a case does not lower these numbers.
int UnusualCount(const std::vector<const PosTrade*>& trades) {
  return static_cast<int>(std::count_if(trades.begin(), trades.end(),
                                        [](const PosTrade* trade) { return HasCase(*trade); }));
}

Answer Overview(const Request& request, RouteContext& context) {
  std::vector<const PosTrade*> trades;
  if (!ListedTrades(request, context.world(), &trades)) return Missing("store_ids");
  const int unusual = UnusualCount(trades);
  Json::Value data;
  data["total_order_cnt"] = AsText(static_cast<int64_t>(trades.size()));
  data["total_unusual_cnt"] = AsText(unusual);
  // The same count of trades with a case goes out under three names.
  data["total_unusual_trade_cnt"] = AsText(unusual);
  data["unusual_trade_cnt"] = AsText(unusual);
  // Both "ai" counts are fixed at 0, whatever the trades are.
  data["ai_unusual_trade_cnt"] = AsText(0);
  data["ai_check_cnt"] = AsText(0);
  data["unusual_rate_list"] = Rates(context.world(), trades);
  return Ok(data);
}

// The stores of the trades, with their abnormality counts; "order" ranks
// them, most abnormal first.
Answer StoreAnalysis(const Request& request, RouteContext& context) {
  std::vector<const PosTrade*> trades;
  if (!ListedTrades(request, context.world(), &trades)) return Missing("store_ids");
  std::map<int64_t, std::vector<const PosTrade*>> byStore;
  for (const PosTrade* trade : trades) byStore[trade->storeId].push_back(trade);
  std::vector<std::pair<int64_t, int>> stores;
  // Only stores with at least one listed trade appear, by ascending id as the map keeps them; a
  // store without abnormal trades is among them with a count of 0.
  for (const auto& [storeId, list] : byStore) stores.emplace_back(storeId, UnusualCount(list));
  // Any other value leaves the order by id. When ranking, the stable sort keeps that order among
  // stores with equal counts.
  if (request.Value("order") == "1") {
    std::stable_sort(stores.begin(), stores.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  }
  Json::Value entries(Json::arrayValue);
  for (const auto& [storeId, unusual] : stores) {
    Json::Value entry;
    entry["store_id"] = AsText(storeId);
    entry["unusual_cnt"] = AsText(unusual);
    entry["unusual_trade_cnt"] = AsText(unusual);
    entry["unusual_list"] = Rates(context.world(), byStore[storeId]);
    entries.append(entry);
  }
  // Ranking happens before paging, so the first page holds the most abnormal stores of the whole
  // list.
  return Ok(PageOf(request, entries, "total"));
}

Answer AbnormalTypes(const Request&, RouteContext& context) {
  Json::Value data(Json::arrayValue);
  // Sends the same table that TypeName reads, in its stored order.
  for (const AbnormalType& type : context.world().cash.abnormalTypes) {
    Json::Value entry;
    entry["abnormal_type"] = AsText(type.type);
    entry["type_name"] = type.name;
    data.append(entry);
  }
  return Ok(data);
}

}  // namespace cashroutes

void AddCashRoutes(Dispatcher& dispatcher) {
  using namespace cashroutes;
  // Every route below is added through this helper, so each one requires a token. A route that
  // should differ has to be added to the dispatcher directly.
  const auto add = [&](int service, const char* method, const char* path, Handler handler) {
    dispatcher.AddRoute(service, method, path, std::move(handler), TokenRule::Required);
  };
  add(kPosService, "POST", "/store/device/binding/all", StoreBindings);
  add(kPosService, "GET", "/store/device/all", StoreDevices);
  add(kPosService, "POST", "/user/store/device/binding/add", AddBinding);
  add(kPosService, "POST", "/user/store/device/binding/destroy", RemoveBinding);
  add(kPosService, "POST", "/store/trade/tradeNum", TradeCounts);
  add(kPosService, "POST", "/store/trade/tradeNumByTimeQuantum", TradeCountsByTime);
  add(kStandardService, "POST", "/pos/trade/page", TradePage);
  add(kStandardService, "GET", "/pos/trade/store/timescope", TradeTimeScope);
  add(kStandardService, "GET", "/pos/trade/store/cursor", TradeCursor);
  add(kStandardService, "GET", "/pos/config/play", OverlaySetting);
  add(kStandardService, "GET", "/hot_area/setting/get_by_sn", AreaOfChannel);
  add(kStandardService, "POST", "/hot_area/setting/add", AddArea);
  add(kStandardService, "POST", "/hot_area/setting/update", UpdateArea);
  // This route and "correct" below change the world although they are GET requests, so their
  // answers must not be served from a cache.
  add(kStandardService, "GET", "/hot_area/setting/delete", DeleteArea);
  add(kStandardService, "POST", "/pos/loss_prevent/get_unusual_cashier_list", UnusualCashiers);
  add(kStandardService, "POST", "/pos/loss_prevent/get_cashier_list", Cashiers);
  add(kStandardService, "GET", "/pos/loss_prevent/view_cashier_list", ViewedCashiers);
  add(kStandardService, "GET", "/pos/loss_prevent/get_receipt_detail", ReceiptDetail);
  add(kStandardService, "GET", "/pos/loss_prevent/correct", Correct);
  // Correct compares the request's path with that of the single route to choose the parameter, so
  // renaming that path means changing the handler as well.
  add(kStandardService, "POST", "/pos/loss_prevent/correct_all", Correct);
  add(kStandardService, "GET", "/pos/loss_prevent/sku", Skus);
  add(kStandardService, "GET", "/pos/loss_prevent/find_unusual", FindUnusual);
  add(kStandardService, "POST", "/pos/loss_prevent/analyse/overview", Overview);
  // Both paths run the same handler; whether the stores are ranked depends on "order" in the
  // request, not on the path.
  add(kStandardService, "POST", "/pos/loss_prevent/analyse/store_rank", StoreAnalysis);
  add(kStandardService, "POST", "/pos/loss_prevent/analyse/store", StoreAnalysis);
  add(kStandardService, "GET", "/pos/abnormal/list", AbnormalTypes);
}

}  // namespace cloudsim
