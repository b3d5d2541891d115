// Scan codes over the world's "scan" part. The report service counts the
// scan records of stores (per store over a period, per hour of a day, per
// day of a period, and a spreadsheet of the store counts), gives one
// commodity's newest record, lists records by cursor or by page and deletes
// the records that may be deleted; the base service reads and changes the
// scan-code setting of camera channels and lists a store's channels of one
// setting. Counts, ids and times are JSON texts, as the service sends them.
// A period spans at most kScanLongestPeriodDays days.
#include <json/json.h>

#include <algorithm>
#include <optional>
#include <set>
#include <sstream>

#include "routes/group_support.h"
#include "routes/routes.h"
#include "routes/scan_workbook.h"
#include "routes/version_rule.h"
#include "server/json_util.h"
#include "server/service_codes.h"
#include "world/scan_world_reader.h"

namespace cloudsim {
namespace {

// The service number under which the statistics and commodity routes are registered at the end of
// the file; the channel-setting routes use kBaseService instead.
constexpr int kScanReportService = 12;
// Counted with both end days included, so a period may cover 400 days but not 401. CommodityPage
// also uses it to bound the page number.
constexpr int64_t kScanLongestPeriodDays = 400;
// The playback dialog asks a whole day of scans (500) in one list.
constexpr int64_t kScanLongestPage = 500;
// Sizes the per-hour array, limits the hour that indexes it and sets the length of the hourly
// list, so these three stay in step.
constexpr int kScanHoursOfADay = 24;

// The one success form for answers that carry data. Handlers that only change the world answer
// with groups::Done() instead.
Answer ScanOk(const Json::Value& data) { return JsonEnvelope(codes::kOk, "success", data); }

// Shared by the handlers that take a list of stores and those that take a single "store_id", so an
// unknown store gets the same code either way.
Answer ScanUnknownStore() { return Answer::Envelope(codes::kStoreUnknown, "unknown store", ""); }

// Reads one request value as a number. Callers use *value only after a true result and turn false
// into a refusal that names the parameter.
bool ScanNumber(const Request& request, const char* key, int64_t* value) {
  return groups::ReadNumber(request.Value(key), value);
}

// The stores of the comma-separated "store_ids", in world order; every
// store when the text is empty or absent.
std::optional<Answer> ScanStores(const Request& request, const World& world, std::vector<const Store*>* out) {
  // A set, so a store named twice is still counted once. With the stores 3, 5, 7 in the world,
  // "7,3,7" gives 3 and then 7.
  std::set<int64_t> wanted;
  std::istringstream list(request.Value("store_ids"));
  for (std::string id; std::getline(list, id, ',');) {
    int64_t storeId = 0;
    // One unreadable or unknown id refuses the whole request. *out is filled only after the whole
    // text has been checked, so a refusal leaves it untouched.
    if (!groups::ReadNumber(id, &storeId)) return groups::Missing("store_ids is not a list of store ids");
    if (world.FindStore(storeId) == nullptr) return ScanUnknownStore();
    wanted.insert(storeId);
  }
  for (const Store& store : world.stores) {
    // An empty set can only mean that no id was given, because a bad id has already returned
    // above; that is why it selects every store.
    if (wanted.empty() || wanted.count(store.id) != 0) out->push_back(&store);
  }
  // An empty optional means success here and in the other readers of this file; a value is the
  // finished refusal, which the handler returns as it is.
  return std::nullopt;
}

// The days of a statistics request as plain day numbers, so that lengths, neighbouring days and
// the previous cycle are simple additions and subtractions.
struct ScanPeriod {
  int64_t first = 0;  // day numbers, both included
  int64_t last = 0;
};

// Fills *period from "start_date" and "end_date". The period may be used only when nothing is
// returned, since a refusal can leave it half filled.
std::optional<Answer> ReadScanPeriod(const Request& request, ScanPeriod* period) {
  if (!ScanDayNumber(request.Value("start_date"), &period->first) ||
      !ScanDayNumber(request.Value("end_date"), &period->last)) {
    return groups::Missing("start_date and end_date must be YYYY-MM-DD");
  }
  // Equal dates are a valid period of one day. With both ends included, a difference of 399 is 400
  // days and passes, while a difference of 400 is 401 days and is refused.
  if (period->last < period->first || period->last - period->first >= kScanLongestPeriodDays) {
    return groups::Missing("the period is empty or too long");
  }
  return std::nullopt;
}

// The stores and the period of a statistics request.
std::optional<Answer> ReadScanStoresAndPeriod(const Request& request, const World& world,
                                              std::vector<const Store*>* stores, ScanPeriod* period) {
  // The stores are checked first, so a request with both a bad store and a bad date is answered
  // for the store.
  if (auto refusal = ScanStores(request, world, stores)) return refusal;
  return ReadScanPeriod(request, period);
}

// The service gives a record's time as seconds since 1970; the world's
// times are UTC.
int64_t ScanRecordSeconds(const ScanRecord& record) {
  // Works on fixed positions of "YYYY-MM-DD hh:mm:ss": the date is the first 10 characters, and
  // the two-digit hour, minute and second start at 11, 14 and 17. For example, "1970-01-02
  // 03:04:05" is day 1 and gives 86400 + 10800 + 240 + 5 = 97445.
  int64_t day = 0;
  ScanDayNumber(std::string_view(record.createTime).substr(0, 10), &day);
  const auto digits = [&](size_t at) { return (record.createTime[at] - '0') * 10 + (record.createTime[at + 1] - '0'); };
  return day * 86400 + digits(11) * 3600 + digits(14) * 60 + digits(17);
}

// The day number of a record, on the same scale as ScanPeriod, so that records can be compared
// with the ends of a period. The time of day plays no part.
int64_t ScanRecordDay(const ScanRecord& record) {
  int64_t day = 0;
  ScanDayNumber(std::string_view(record.createTime).substr(0, 10), &day);
  return day;
}

// The hour of a record's time ("YYYY-MM-DD hh:mm:ss", checked when read).
int ScanHourOf(const ScanRecord& record) {
  const int hour = (record.createTime[11] - '0') * 10 + (record.createTime[12] - '0');
  // The result indexes the 24-element array of HourlyStatistics, so it is held within 0 to 23
  // whatever the two digits say.
  return std::clamp(hour, 0, kScanHoursOfADay - 1);
}

// Tests by id, not by pointer, because a record knows its store only by number.
bool ScanStoreListed(const std::vector<const Store*>& stores, int64_t storeId) {
  for (const Store* store : stores) {
    if (store->id == storeId) return true;
  }
  return false;
}

// The records of the stores whose day lies in [first, last].
std::vector<const ScanRecord*> ScanRecordsOf(const World& world, const std::vector<const Store*>& stores, int64_t first,
                                             int64_t last) {
  // The pointers lead into world.scan.records and hold only until that vector changes. They are
  // meant for use within one request and must not be kept.
  std::vector<const ScanRecord*> found;
  for (const ScanRecord& record : world.scan.records) {
    const int64_t day = ScanRecordDay(record);
    // Both ends count, so a single day is asked with first equal to last, as HourlyStatistics
    // does.
    if (day >= first && day <= last && ScanStoreListed(stores, record.storeId)) found.push_back(&record);
  }
  return found;
}

// Counts within records already narrowed to a period by ScanRecordsOf; it does not look at dates
// itself.
size_t ScanCountOfStore(const std::vector<const ScanRecord*>& records, int64_t storeId) {
  return static_cast<size_t>(
      std::count_if(records.begin(), records.end(), [storeId](const ScanRecord* r) { return r->storeId == storeId; }));
}

// Turns a count into the JSON text the service sends, so that handlers need not convert the size
// type themselves.
Json::Value ScanCountText(size_t count) { return AsText(static_cast<int64_t>(count)); }

// Each store's count over the period, in world order.
Json::Value ScanStoreCounts(const World& world, const std::vector<const Store*>& stores, const ScanPeriod& period) {
  // The period is filtered once and the result is then counted per store, which avoids reading
  // every record's date again for each store.
  const std::vector<const ScanRecord*> records = ScanRecordsOf(world, stores, period.first, period.last);
  Json::Value list(Json::arrayValue);
  // The loop runs over the stores and not the records, so a store without scans still appears,
  // with the count "0".
  for (const Store* store : stores) {
    Json::Value element(Json::objectValue);
    element["store_id"] = AsText(store->id);
    element["store_name"] = store->name;
    element["count"] = ScanCountText(ScanCountOfStore(records, store->id));
    list.append(element);
  }
  return list;
}

// Reads the stores and period, then wraps the shared store counts in "list". StatisticsExport uses
// the same counts, so the answer and the spreadsheet agree for the same request.
Answer StoreStatistics(const Request& request, RouteContext& context) {
  const World& world = context.world();
  std::vector<const Store*> stores;
  ScanPeriod period;
  if (auto refusal = ReadScanStoresAndPeriod(request, world, &stores, &period)) return *refusal;
  Json::Value data(Json::objectValue);
  data["list"] = ScanStoreCounts(world, stores, period);
  return ScanOk(data);
}

// The day's count per hour, with the day before as the previous cycle.
Answer HourlyStatistics(const Request& request, RouteContext& context) {
  const World& world = context.world();
  std::vector<const Store*> stores;
  int64_t day = 0;
  if (auto refusal = ScanStores(request, world, &stores)) return *refusal;
  if (!ScanDayNumber(request.Value("date"), &day)) return groups::Missing("date must be YYYY-MM-DD");
  // The day serves as both ends of the range, which keeps the records of that one day.
  const std::vector<const ScanRecord*> records = ScanRecordsOf(world, stores, day, day);
  size_t perHour[kScanHoursOfADay] = {};
  // Each record falls into exactly one hour, so the 24 counts add up to "current_cycle_count".
  for (const ScanRecord* record : records) ++perHour[ScanHourOf(*record)];
  Json::Value data(Json::objectValue);
  data["current_cycle_count"] = ScanCountText(records.size());
  data["previous_cycle_count"] = ScanCountText(ScanRecordsOf(world, stores, day - 1, day - 1).size());
  data["list"] = Json::Value(Json::arrayValue);
  // All 24 hours are listed from 0 to 23, including those without scans.
  for (int hour = 0; hour < kScanHoursOfADay; ++hour) {
    Json::Value element(Json::objectValue);
    element["hour"] = AsText(hour);
    element["count"] = ScanCountText(perHour[hour]);
    data["list"].append(element);
  }
  return ScanOk(data);
}

// Describes a cycle by its first and last day, both included, as date texts. DailyStatistics uses
// it for the current and the previous cycle.
Json::Value ScanCycle(int64_t first, int64_t last) {
  Json::Value cycle(Json::objectValue);
  cycle["start_date"] = ScanDayText(first);
  cycle["end_date"] = ScanDayText(last);
  return cycle;
}

// The period's count per day, with the days just before it, as many, as
// the previous cycle.
Answer DailyStatistics(const Request& request, RouteContext& context) {
  const World& world = context.world();
  std::vector<const Store*> stores;
  ScanPeriod period;
  if (auto refusal = ReadScanStoresAndPeriod(request, world, &stores, &period)) return *refusal;
  // The number of days with both ends included, so that the previous cycle is equally long and
  // ends the day before this one starts. For days 10 to 14 the length is 5 and the previous cycle
  // is days 5 to 9.
  const int64_t length = period.last - period.first + 1;
  const std::vector<const ScanRecord*> records = ScanRecordsOf(world, stores, period.first, period.last);
  Json::Value data(Json::objectValue);
  data["current_cycle_count"] = ScanCountText(records.size());
  data["current_cycle"] = ScanCycle(period.first, period.last);
  data["previous_cycle_count"] =
      ScanCountText(ScanRecordsOf(world, stores, period.first - length, period.first - 1).size());
  data["previous_cycle"] = ScanCycle(period.first - length, period.first - 1);
  data["list"] = Json::Value(Json::arrayValue);
  // Goes through the days and not the records, so a day without scans gets an element with "0". As
  // the records were limited to the same period, the daily counts add up to "current_cycle_count".
  for (int64_t day = period.first; day <= period.last; ++day) {
    Json::Value element(Json::objectValue);
    element["date"] = ScanDayText(day);
    element["count"] = ScanCountText(static_cast<size_t>(std::count_if(
        records.begin(), records.end(), [day](const ScanRecord* r) { return ScanRecordDay(*r) == day; })));
    data["list"].append(element);
  }
  return ScanOk(data);
}

// The store counts as a workbook, named by Content-Disposition.
Answer StatisticsExport(const Request& request, RouteContext& context) {
  const World& world = context.world();
  std::vector<const Store*> stores;
  ScanPeriod period;
  if (auto refusal = ReadScanStoresAndPeriod(request, world, &stores, &period)) return *refusal;
  std::vector<ScanWorkbookRow> rows;
  // The counts come back as JSON texts and are turned into numbers again here, because a workbook
  // row holds its count as a number.
  for (const Json::Value& row : ScanStoreCounts(world, stores, period))
    rows.push_back({row["store_id"].asString(), row["store_name"].asString(), std::stod(row["count"].asString())});
  // The second argument is the first day of the period as seconds, a day number times 86400. An
  // empty result means the workbook failed and is answered with a plain 500, not with an envelope.
  std::string workbook = MakeScanWorkbook(rows, period.first * 86400);
  if (workbook.empty()) return Answer::Text(500, "the workbook could not be made");
  Answer answer =
      Answer::Text(200, std::move(workbook), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  // The file name carries both ends of the period, so exports of different periods get different
  // names.
  answer.headers.emplace_back("Content-Disposition", "attachment; filename=\"scan_statistics_" +
                                                         ScanDayText(period.first) + "_" + ScanDayText(period.last) +
                                                         ".xlsx\"");
  return answer;
}

// Returns null for an unknown id. The detail handler refuses such a request, while ScanRecordJson
// sends empty texts in place of the commodity's values.
const ScanCommodity* FindScanCommodity(const World& world, const std::string& id) {
  for (const ScanCommodity& commodity : world.scan.commodities) {
    if (commodity.id == id) return &commodity;
  }
  return nullptr;
}

// A record as the detail and the lists send it.
std::string ScanBucketAddress(RouteContext& context) {
  // Built from the request's context, because the base address of the storage service comes from
  // there. Handlers work it out once and pass it on for all the records of an answer.
  return context.BaseUrl(kStorageService) + "/" + context.options().storageBucket;
}

// `bucket`: the storage's address of the simulator's bucket.
Json::Value ScanRecordJson(const World& world, const std::string& bucket, const ScanRecord& record) {
  // The commodity and the store are looked up by id and either may be absent from the world. The
  // record is then still sent, with its ids and with empty texts for the missing names and tread
  // values.
  const ScanCommodity* commodity = FindScanCommodity(world, record.commodityId);
  const Store* store = world.FindStore(record.storeId);
  Json::Value item(Json::objectValue);
  item["id"] = AsText(record.id);
  item["store_id"] = AsText(record.storeId);
  item["store_name"] = store != nullptr ? store->name : "";
  item["commodity_id"] = record.commodityId;
  item["commodity_name"] = commodity != nullptr ? commodity->name : "";
  item["extra"]["tread_pattern"] = commodity != nullptr ? commodity->treadPattern : "";
  item["extra"]["tread_size"] = commodity != nullptr ? commodity->treadSize : "";
  item["images"] = Json::Value(Json::arrayValue);
  // A photo the world names by its place in the storage goes out as its
  // address there.
  for (const std::string& image : record.images) {
    // A text with "://" is already a full address and goes out unchanged, as does an empty one.
    // Any other text, such as "scan/1.jpg", gets the bucket's address and a slash in front.
    const bool stored = !image.empty() && image.find("://") == std::string::npos;
    item["images"].append(stored ? bucket + "/" + image : image);
  }
  item["create_time"] = AsText(ScanRecordSeconds(record));
  // The same flag that DestroyCommodity checks, so a client can tell beforehand which records it
  // will be refused.
  item["could_destroy"] = record.couldDestroy ? "1" : "0";
  return item;
}

// The newest record of a commodity, in the store of "store_id" when given.
Answer CommodityDetail(const Request& request, RouteContext& context) {
  const World& world = context.world();
  const std::string commodityId = request.Value("commodity_id");
  if (FindScanCommodity(world, commodityId) == nullptr) return groups::Missing("unknown commodity_id");
  // Stays 0 when no "store_id" is sent, and the search below takes 0 as "any store".
  int64_t storeId = 0;
  if (request.Find("store_id") != nullptr) {
    if (!ScanNumber(request, "store_id", &storeId)) return groups::Missing("store_id");
    if (world.FindStore(storeId) == nullptr) return ScanUnknownStore();
  }
  const ScanRecord* newest = nullptr;
  for (const ScanRecord& record : world.scan.records) {
    if (record.commodityId != commodityId || (storeId != 0 && record.storeId != storeId)) continue;
    // Times of this fixed layout sort as text in time order, so no conversion is needed. With >=,
    // of two records with the same time the later one in the world's list wins.
    if (newest == nullptr || record.createTime >= newest->createTime) newest = &record;
  }
  if (newest == nullptr) return groups::Missing("no record of the commodity");
  return ScanOk(ScanRecordJson(world, ScanBucketAddress(context), *newest));
}

// What ReadScanList hands to ScanListPage: the page size and the whole matching list, from which
// the cursor and page handlers each cut their part. The pointers lead into the world's records and
// serve one request only.
struct ScanListQuery {
  int64_t count = 0;
  std::vector<const ScanRecord*> records;  // matching, in the asked order
};

// The records of the list's stores and times: "sort" 0 newest first, 1
// oldest first; "count" 1 to kScanLongestPage items a page.
std::optional<Answer> ReadScanList(const Request& request, const World& world, ScanListQuery* query) {
  std::vector<const Store*> stores;
  if (auto refusal = ScanStores(request, world, &stores)) return *refusal;
  const std::string start = request.Value("start_time");
  const std::string end = request.Value("end_time");
  if (!ScanDateTimeText(start) || !ScanDateTimeText(end)) return groups::Missing("start_time and end_time");
  int64_t sort = 0;
  if (!ScanNumber(request, "sort", &sort) || (sort != 0 && sort != 1)) return groups::Missing("sort must be 0 or 1");
  // The lower limit matters beyond the check itself: ScanListPage divides by this count to get the
  // number of pages.
  if (!ScanNumber(request, "count", &query->count) || query->count < 1 || query->count > kScanLongestPage) {
    return groups::Missing("count");
  }
  for (const ScanRecord& record : world.scan.records) {
    // Compares the times as text, which is sound only because both limits passed ScanDateTimeText.
    // Both limits are included, and a start later than the end gives an empty list, not a refusal.
    if (record.createTime >= start && record.createTime <= end && ScanStoreListed(stores, record.storeId)) {
      query->records.push_back(&record);
    }
  }
  // Stable, so records with equal times keep the world's order. Each request builds the list anew,
  // and a fixed order keeps an item from moving between pages while the records stay the same.
  std::stable_sort(query->records.begin(), query->records.end(), [sort](const ScanRecord* a, const ScanRecord* b) {
    return sort == 0 ? a->createTime > b->createTime : a->createTime < b->createTime;
  });
  return std::nullopt;
}

// The items from `first`, at most a page, and the page counts; *shown is
// the number of items.
Json::Value ScanListPage(const World& world, const std::string& bucket, const ScanListQuery& query, int64_t first,
                         int64_t* shown) {
  const int64_t total = static_cast<int64_t>(query.records.size());
  // A start beyond the end is pulled back to the end, which gives an empty page and not an error.
  const int64_t from = std::min(first, total);
  const int64_t to = std::min(total, from + query.count);
  Json::Value data(Json::objectValue);
  // Rounds up, so a partly filled last page counts: 101 records at 50 a page give (101 + 49) / 50
  // = 3 pages. No records give 0 pages.
  data["page_count"] = AsText((total + query.count - 1) / query.count);
  data["current_count"] = AsText(to - from);
  *shown = to - from;
  data["items"] = Json::Value(Json::arrayValue);
  for (int64_t i = from; i < to; ++i) {
    data["items"].append(ScanRecordJson(world, bucket, *query.records[static_cast<size_t>(i)]));
  }
  return data;
}

// By cursor: a cursor is the position of the first item (absent: 0); the
// next cursor follows the page while records remain, else it is 0.
Answer CommodityCursor(const Request& request, RouteContext& context) {
  const World& world = context.world();
  ScanListQuery query;
  if (auto refusal = ReadScanList(request, world, &query)) return *refusal;
  int64_t cursor = 0;
  if (request.Find("cursor") != nullptr && (!ScanNumber(request, "cursor", &cursor) || cursor < 0)) {
    return groups::Missing("cursor");
  }
  int64_t shown = 0;
  Json::Value data = ScanListPage(world, ScanBucketAddress(context), query, cursor, &shown);
  // With 120 records at 50 a page the cursors run 0, 50, 100. The last page shows 20, which makes
  // the next position 120; that is not below the total, so "next_cursor" becomes 0 and the client
  // stops.
  const int64_t next = cursor + shown;
  data["current_cursor"] = AsText(cursor);
  data["next_cursor"] = AsText(next < static_cast<int64_t>(query.records.size()) ? next : 0);
  return ScanOk(data);
}

// By page: pages count from 1.
Answer CommodityPage(const Request& request, RouteContext& context) {
  const World& world = context.world();
  ScanListQuery query;
  if (auto refusal = ReadScanList(request, world, &query)) return *refusal;
  int64_t page = 0;
  // The upper limit of 200000 pages, with at most 500 items each, keeps the product below near 100
  // million, far from overflow.
  if (!ScanNumber(request, "page", &page) || page < 1 || page > kScanLongestPeriodDays * kScanLongestPage) {
    return groups::Missing("page");
  }
  int64_t shown = 0;
  // Pages start at 1 but positions at 0, so page 3 at 50 a page begins at position 100. A page
  // past the end is answered with no items.
  Json::Value data = ScanListPage(world, ScanBucketAddress(context), query, (page - 1) * query.count, &shown);
  data["total_count"] = AsText(static_cast<int64_t>(query.records.size()));
  return ScanOk(data);
}

Answer DestroyCommodity(const Request& request, RouteContext& context) {
  int64_t id = 0;
  if (!ScanNumber(request, "id", &id)) return groups::Missing("id");
  // A reference to the world's own vector, not a copy, so the deletion shows in later statistics
  // and lists.
  std::vector<ScanRecord>& records = context.world().scan.records;
  const auto record = std::find_if(records.begin(), records.end(), [id](const ScanRecord& r) { return r.id == id; });
  if (record == records.end()) return groups::Missing("unknown record");
  // Checked before the erase, so a refused request leaves the world as it was.
  if (!record->couldDestroy) return groups::Missing("the record may not be deleted");
  records.erase(record);
  return groups::Done();
}

// The device and channel of "device_auto_id" and "channel_id".
std::optional<Answer> ScanChannel(const Request& request, const World& world, const Device** device, int* channelId) {
  int64_t autoId = 0;
  if (!ScanNumber(request, "device_auto_id", &autoId) || !groups::ReadSmall(request.Value("channel_id"), channelId)) {
    return groups::Missing("device_auto_id and channel_id");
  }
  // FindChannelDevice gets this answer to fill in. It is returned only when no device was found,
  // and callers may use *device only when this function returns nothing.
  Answer refusal;
  *device = groups::FindChannelDevice(world, autoId, *channelId, &refusal);
  if (*device == nullptr) return refusal;
  return std::nullopt;
}

// A channel without an entry counts as 0, so the world needs entries only for channels that have
// been set.
int ScanSettingOf(const World& world, int64_t deviceAutoId, int channelId) {
  for (const ScanChannelSetting& entry : world.scan.settings) {
    if (entry.deviceAutoId == deviceAutoId && entry.channelId == channelId) return entry.setting;
  }
  return 0;
}

// One channel as both the single query and the store's list send it. The name is the device's, so
// the channels of one device share it and differ by "channel_id".
Json::Value ScanChannelJson(const World& world, const Device& device, int channelId) {
  Json::Value element(Json::objectValue);
  element["device_auto_id"] = AsText(device.autoId);
  element["channel_id"] = AsText(channelId);
  element["device_name"] = device.name;
  element["scan_code_setting"] = AsText(ScanSettingOf(world, device.autoId, channelId));
  return element;
}

// A channel that exists but was never set is answered with "0", not refused.
Answer GetChannelSetting(const Request& request, RouteContext& context) {
  const Device* device = nullptr;
  int channelId = 0;
  if (auto refusal = ScanChannel(request, context.world(), &device, &channelId)) return *refusal;
  return ScanOk(ScanChannelJson(context.world(), *device, channelId));
}

// A setting is 0 (off) or 1 (on).
bool ReadScanSetting(const Request& request, int* setting) {
  // The range test runs only after the text was read, so *setting is not examined when reading
  // failed.
  return groups::ReadSmall(request.Value("scan_code_setting"), setting) && (*setting == 0 || *setting == 1);
}

Answer SetChannelSetting(const Request& request, RouteContext& context) {
  World& world = context.world();
  const Device* device = nullptr;
  int channelId = 0;
  int setting = 0;
  if (auto refusal = ScanChannel(request, world, &device, &channelId)) return *refusal;
  if (!ReadScanSetting(request, &setting)) return groups::Missing("scan_code_setting must be 0 or 1");
  // An existing entry is changed in place, which keeps this handler from adding a second one for
  // the same channel. ScanSettingOf returns the first match, so an entry added behind it would
  // have no effect.
  for (ScanChannelSetting& entry : world.scan.settings) {
    if (entry.deviceAutoId == device->autoId && entry.channelId == channelId) {
      entry.setting = setting;
      return groups::Done();
    }
  }
  // Reached only when the channel has no entry yet. An explicit 0 is stored too, although it reads
  // the same as no entry.
  world.scan.settings.push_back(ScanChannelSetting{device->autoId, channelId, setting});
  return groups::Done();
}

// The channels of the store's devices whose setting is "scan_code_setting".
Answer StoreChannelsOfSetting(const Request& request, RouteContext& context) {
  const World& world = context.world();
  int64_t storeId = 0;
  int setting = 0;
  if (!ScanNumber(request, "store_id", &storeId)) return groups::Missing("store_id");
  if (world.FindStore(storeId) == nullptr) return ScanUnknownStore();
  if (!ReadScanSetting(request, &setting)) return groups::Missing("scan_code_setting must be 0 or 1");
  // Here "data" is the array itself, not an object with a "list". It stays empty when no channel
  // of the store matches.
  Json::Value data(Json::arrayValue);
  for (const Device& device : world.devices) {
    if (device.storeId != storeId) continue;
    for (const Channel& channel : device.channels) {
      // Asking for 0 also finds the channels that were never set, because ScanSettingOf gives 0
      // for them.
      if (ScanSettingOf(world, device.autoId, channel.channelId) == setting) {
        data.append(ScanChannelJson(world, device, channel.channelId));
      }
    }
  }
  return ScanOk(data);
}

}  // namespace

// Every scan route goes through this one helper, so each gets the version rule "1" and requires a
// token. A route registered directly on the dispatcher would have to state both itself.
void AddScanRoutes(Dispatcher& dispatcher) {
  const auto add = [&](int service, const char* method, const char* path, Handler handler) {
    dispatcher.AddRoute(service, method, path, WithVersion("1", std::move(handler)), TokenRule::Required);
  };
  add(kScanReportService, "POST", "/scan/statistic/store", StoreStatistics);
  add(kScanReportService, "POST", "/scan/statistic/hourly/sum", HourlyStatistics);
  add(kScanReportService, "POST", "/scan/statistic/daily/sum", DailyStatistics);
  add(kScanReportService, "POST", "/scan/statistic/export", StatisticsExport);
  add(kScanReportService, "GET", "/scan/commodity/detail", CommodityDetail);
  add(kScanReportService, "GET", "/scan/commodity/cursor", CommodityCursor);
  add(kScanReportService, "GET", "/scan/commodity/page", CommodityPage);
  add(kScanReportService, "POST", "/scan/commodity/destroy", DestroyCommodity);
  add(kBaseService, "GET", "/device/get_setting", GetChannelSetting);
  // Changes the world although it is a GET; the method is part of the route the client calls.
  add(kBaseService, "GET", "/device/set_setting", SetChannelSetting);
  add(kBaseService, "GET", "/device/store_devices_with_settings", StoreChannelsOfSetting);
}

}  // namespace cloudsim
