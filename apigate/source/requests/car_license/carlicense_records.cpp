// One page of plate arrival records with the tags of each record.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <vexor/base/text.h>

#include "apigate/car_license_api.h"
#include "requests/car_license/car_license_commands.h"
#include "requests/car_license/car_license_steps.h"

namespace {

// The local date of `seconds` with the given time of day.
std::string LocalDate(int64_t seconds, const char* timeOfDay) {
  const time_t when = static_cast<time_t>(seconds);
  struct tm local {};
  // Handlers run on pool workers, so the form that fills a caller-owned struct is used; localtime
  // would share one static buffer between threads. The date follows the time zone of the process.
  localtime_r(&when, &local);
  char text[48] = {};
  // tm_year counts from 1900 and tm_mon from 0, hence the two additions. In a UTC process, 0
  // seconds with "00:00:00" gives "1970-01-01 00:00:00".
  std::snprintf(text, sizeof(text), "%d-%02d-%02d %s", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                timeOfDay);
  return text;
}

std::string RecordQuery(const SdkCheliuListParam& query, const void* deviceLaneIds) {
  FormBody body;
  // Sent whatever its value, while the filters below are left out when they are 0 or empty; for
  // those, 0 means "no filter" and cannot be requested as a value.
  body.Key("haveCarPlate", query.haveCarPlate);
  if (query.page != 0) body.Key("page", query.page);
  if (query.limit != 0) body.Key("limit", query.limit);
  // A start of 0 means no date range at all. Otherwise day_count is added to the start: 0 covers
  // the start date from 00:00:00 to 23:59:59, and 2 ends at 23:59:59 on the date of start_time
  // plus 172800 seconds.
  if (query.start_time != 0) {
    // The last day as the service counts it: 32-bit arithmetic.
    const auto last = static_cast<int32_t>(static_cast<uint32_t>(query.start_time) +
                                           static_cast<uint32_t>(query.day_count) * 86400u);
    body.RawKey("start_pass_time", LocalDate(query.start_time, "00:00:00"));
    body.RawKey("end_pass_time", LocalDate(last, "23:59:59"));
  }
  if (query.arrive_num_type != 0) body.Key("arrive_num", 1).Key("arrive_num_type", query.arrive_num_type);
  if (query.szCarPlate[0] != '\0') body.Key("szCarPlate", vexbase::FieldText(query.szCarPlate));
  if (query.id[0] != '\0') body.Key("id", vexbase::FieldText(query.id));
  if (query.store_id != 0) body.Key("store_id", query.store_id);
  if (query.tag_id[0] != '\0') body.Key("tag_id", vexbase::FieldText(query.tag_id));
  if (deviceLaneIds != nullptr) body.Key("deviceIdLaneId", static_cast<const char*>(deviceLaneIds));
  if (query.data_type != 0) body.Key("data_type", query.data_type);
  return body.Text();
}

// A paging value from the network, kept within 0..kCheliuMaxPaging so a
// caller that pages on it always ends.
int32_t PagingValue(const Json::Value& value) {
  return std::clamp(TextNumber(value), 0, kCheliuMaxPaging);
}

void ReadRecord(const Json::Value& element, SdkCheliuRecordInfo& record) {
  CopyJsonText(Member(element, "id"), record.id);
  record.store_id = TextNumber(Member(element, "store_id"));
  CopyJsonText(Member(element, "group_name"), record.group_name);
  CopyJsonText(Member(element, "alias"), record.alias);
  CopyJsonText(Member(element, "sDeviceID"), record.sDeviceID);
  CopyJsonText(Member(element, "parking_alias"), record.parking_alias);
  record.lLaneID = TextNumber(Member(element, "lLaneID"));
  CopyJsonText(Member(element, "es_id"), record.es_id);
  record.arrive_num = TextNumber(Member(element, "arrive_num"));
  CopyJsonText(Member(element, "szCarPlate"), record.szCarPlate);
  record.reliability = TextNumber(Member(element, "reliability"));
  CopyJsonText(Member(element, "szPassTime"), record.szPassTime);
  // One flag selects both the time and the stay length, so the two come from the same pair of
  // keys. An out_id of 15 reads out_time and inout_stay_time; an out_id of 0 reads leaveTime and
  // stay_time.
  const bool left = TextNumber(Member(element, "out_id")) > 0;
  CopyJsonText(Member(element, left ? "out_time" : "leaveTime"), record.leave_time);
  record.stay_time = TextNumber(Member(element, left ? "inout_stay_time" : "stay_time"));
  CopyJsonText(Member(element, "imgurl"), record.imgurl);
}

// The tags of a record from its comma-separated "tag_id": every piece that
// a comma ends counts (empty is 0); the last piece only when its number is
// above 0.
void SplitTags(const Json::Value& element, std::vector<SdkCheliuTagInfo>& tags) {
  const Json::Value& ids = Member(element, "tag_id");
  if (ids.isNull()) return;
  // A single tag may arrive as a JSON number; turned into text it passes through the same
  // splitting as a one-piece list.
  const std::string text = ids.isString() ? ids.asString() : std::to_string(TextNumber(ids));
  // One entry is reused for all pieces: the record's id is set once and ties each tag to its
  // record, while only tag_id changes in the loop.
  SdkCheliuTagInfo tag{};
  CopyJsonText(Member(element, "id"), tag.id);
  size_t start = 0;
  for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
    // For "3,,7" the loop appends 3 and 0, and the code after it appends 7.
    tag.tag_id = TextNumber(Json::Value(text.substr(start, comma - start)));
    tags.push_back(tag);
    start = comma + 1;
  }
  // After a trailing comma, as in "3,", start equals the text's size; substr still accepts that
  // and returns an empty text, and the check below then drops the piece.
  tag.tag_id = TextNumber(Json::Value(text.substr(start)));
  if (start < text.size() && tag.tag_id > 0) tags.push_back(tag);
}

}  // namespace

void OnGetCheliuList(CCarLicenseInterface& self, void* param1, void* param2) {
  SdkCheliuListParam query{};
  // Copies the full struct, so the block must be at least that large. A null block leaves the
  // query zeroed, which asks for records without filters.
  if (param1 != nullptr) std::memcpy(&query, param1, sizeof(query));
  RequestUrl url(kServiceStandard, "/cheliu/get");
  url.Standard(1);
  std::string answer;
  SdkResult result{};
  SdkCheliuListPage page{};
  std::vector<SdkCheliuRecordInfo> records;
  std::vector<SdkCheliuTagInfo> tags;
  Json::Value root;
  if (SendOrMarkFailure(CheliuPost("[OnGetCheliuList]", url, RecordQuery(query, param2)), answer, result) &&
      ReadCheliuAnswer("[ParseCheliuListResponse]", answer, result, root)) {
    const Json::Value& data = Member(root, "data");
    const Json::Value& list = Member(data, "data");
    // The page object is required, but a null list inside it is accepted as a page without
    // records.
    if (!data.isObject() || !(list.isArray() || list.isNull())) {
      result.nCode = 3;
    } else {
      page = SdkCheliuListPage{PagingValue(Member(data, "page")), PagingValue(Member(data, "limit")),
                               PagingValue(Member(data, "count"))};
      for (const Json::Value& element : list) {
        // A null element yields neither a record nor tags.
        if (element.isNull()) continue;
        SdkCheliuRecordInfo record{};
        ReadRecord(element, record);
        records.push_back(record);
        SplitTags(element, tags);
      }
    }
  }
  // Set after the answer was read, because reading zeroes the result and would wipe it. It is set
  // on failures as well, so the receiver can tell which list the result belongs to.
  result.nExtra = query.list_index;
  if (result.nCode != 0) {
    NotifyCheliu(self, SDKMSG_GET_CHELIU_LIST, result);
    return;
  }
  // The list index chooses the item message, and tags are sent for index 0 alone. The order is
  // records, then tags, then the closing result with the page values.
  const int itemId = query.list_index == 0 ? SDKMSG_GET_CHELIU_LIST_ITEM : SDKMSG_GET_CHELIU_LIST_ITEM3;
  for (SdkCheliuRecordInfo& record : records) NotifyCheliuItem(self, itemId, record);
  if (query.list_index == 0) {
    for (SdkCheliuTagInfo& tag : tags) NotifyCheliuItem(self, SDKMSG_GET_CHELIU_LIST_ITEM2, tag);
  }
  NotifyCheliu(self, SDKMSG_GET_CHELIU_LIST, result, &page, sizeof(page));
}
