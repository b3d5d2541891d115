// Scan statistics per store, hour and day, and the statistics spreadsheet:
// POSTs to the report service with the store ids and the dates as body.
#include <string>
#include <vector>

#include "core/text_helpers.h"
#include "requests/answer_reader.h"
#include "requests/scan_code/scan_commands.h"
#include "requests/scan_code/scan_steps.h"

namespace scanstatistics {

using scansteps::Bounded;
using scansteps::Number;
using scansteps::Text;
using scansteps::Typed;

// The body of the store, daily and export requests; the hourly one has no
// end date.
std::string StatisticsBody(const ScanCodeQuery& query, const char* firstKey, bool withEnd) {
  FormBody body(true);
  body.RawKey("store_ids", UrlEncode(query.store_ids)).RawKey(firstKey, UrlEncode(query.first_time));
  if (withEnd) body.RawKey("end_date", UrlEncode(query.second_time));
  return body.Text();
}

WebCall StatisticsCall(const char* tag, const char* path, const std::string& body) {
  return WebCall::Post(tag, scansteps::ScanUrl(scansteps::kServiceReport, path).Text(), body);
}

// "data" of a successful answer as an object (absent: empty).
const Json::Value* DataObject(const Json::Value& root, SdkResult& result) {
  return Typed(Member(root, "data"), Json::objectValue, result);
}

// "list" of "data" as an array (absent: empty).
const Json::Value* DataList(const Json::Value& data, SdkResult& result) {
  return Typed(Member(data, "list"), Json::arrayValue, result);
}

void ReadStores(const Json::Value& list, std::vector<SdkScanStoreItem>& stores) {
  for (Json::ArrayIndex i = 0; i < Bounded(list, scansteps::kMaxStores); ++i) {
    SdkScanStoreItem item;
    item.store_id = Text(list[i], "store_id");
    item.store_name = Text(list[i], "store_name");
    item.count = Text(list[i], "count");
    stores.push_back(std::move(item));
  }
}

void ReadHourly(const Json::Value& data, SdkResult& result, SdkScanHourlyInfo& info) {
  const Json::Value* list = DataList(data, result);
  if (list == nullptr) return;
  info.current_cycle_count = Text(data, "current_cycle_count");
  info.previous_cycle_count = Text(data, "previous_cycle_count");
  for (Json::ArrayIndex i = 0; i < Bounded(*list, scansteps::kMaxHours); ++i) {
    info.hours.push_back(SdkScanHourlyItem{Number((*list)[i], "hour"), Number((*list)[i], "count")});
  }
}

void ReadDaily(const Json::Value& data, SdkResult& result, SdkScanDailyInfo& info) {
  const Json::Value* list = DataList(data, result);
  const Json::Value* current = Typed(Member(data, "current_cycle"), Json::objectValue, result);
  const Json::Value* previous = Typed(Member(data, "previous_cycle"), Json::objectValue, result);
  if (list == nullptr || current == nullptr || previous == nullptr) return;
  info.current_cycle_count = Text(data, "current_cycle_count");
  info.current_start_date = Text(*current, "start_date");
  info.current_end_date = Text(*current, "end_date");
  info.previous_cycle_count = Text(data, "previous_cycle_count");
  info.previous_start_date = Text(*previous, "start_date");
  info.previous_end_date = Text(*previous, "end_date");
  for (Json::ArrayIndex i = 0; i < Bounded(*list, scansteps::kMaxDays); ++i) {
    SdkScanDailyItem day;
    day.date = Text((*list)[i], "date");
    day.count = Text((*list)[i], "count");
    info.days.push_back(std::move(day));
  }
}

// A spreadsheet is no JSON: an answer that reads as the service's envelope
// with a code other than 0 is its refusal. Its code and message go into
// `result`, and true tells that there is no file to hand over.
bool ReadExportRefusal(const char* parserTag, const std::string& answer, SdkResult& result) {
  Json::Value root;
  if (!ParseJsonObject(answer, root)) return false;
  SdkResult refusal{};
  if (ReadAnswer(parserTag, answer, refusal, root, ServiceErrorLine::Comma) || refusal.nCode == 0) return false;
  result = refusal;
  return true;
}

}  // namespace scanstatistics

void OnGetScanStoreStatisticsReq(CScanCodeOverlayInterface& self, void* param1, void*) {
  using namespace scanstatistics;
  const ScanCodeQuery query = scansteps::QueryOf(param1);
  SdkResult result{};
  std::vector<SdkScanStoreItem> stores;
  Json::Value root;
  if (scansteps::Exchange(StatisticsCall("[OnGetScanStoreStatisticsReq]", "/scan/statistic/store",
                                         StatisticsBody(query, "start_date", true)),
                          "[ParseScanStoreStatisticsJsonStr]", result, root)) {
    const Json::Value* data = DataObject(root, result);
    const Json::Value* list = data != nullptr ? DataList(*data, result) : nullptr;
    if (list != nullptr) ReadStores(*list, stores);
  }
  scansteps::Send(self, SDKMSG_SCAN_GET_STORE_STATISTICS, result, &stores, sizeof(stores));
}

void OnGetScanStatisticsHourlyReq(CScanCodeOverlayInterface& self, void* param1, void*) {
  using namespace scanstatistics;
  const ScanCodeQuery query = scansteps::QueryOf(param1);
  SdkResult result{};
  SdkScanHourlyInfo info;
  Json::Value root;
  // A failed transfer is told too: the page has emptied its chart for the
  // search, and would otherwise show it as one with no scans.
  if (scansteps::Exchange(StatisticsCall("[OnGetScanStatisticsHourlyReq]", "/scan/statistic/hourly/sum",
                                         StatisticsBody(query, "date", false)),
                          "[ParseScanStatisticsHourlyJsonStr]", result, root)) {
    if (const Json::Value* data = DataObject(root, result)) ReadHourly(*data, result, info);
  }
  scansteps::Send(self, SDKMSG_SCAN_GET_STATISTICS_HOURLY, result, &info, sizeof(info));
}

void OnGetScanStatisticsDailyReq(CScanCodeOverlayInterface& self, void* param1, void*) {
  using namespace scanstatistics;
  const ScanCodeQuery query = scansteps::QueryOf(param1);
  SdkResult result{};
  SdkScanDailyInfo info;
  Json::Value root;
  // A failed transfer is told too: the page has emptied its chart for the
  // search, and would otherwise show it as one with no scans.
  if (scansteps::Exchange(StatisticsCall("[OnGetScanStatisticsDailyReq]", "/scan/statistic/daily/sum",
                                         StatisticsBody(query, "start_date", true)),
                          "[ParseScanStatisticsDailyJsonStr]", result, root)) {
    if (const Json::Value* data = DataObject(root, result)) ReadDaily(*data, result, info);
  }
  scansteps::Send(self, SDKMSG_SCAN_GET_STATISTICS_DAILY, result, &info, sizeof(info));
}

// The spreadsheet is handed over as it came: its body is bytes, NULs
// included. The service's refusal is reported, never saved as the file.
void OnGetScanStatisticsExportReq(CScanCodeOverlayInterface& self, void* param1, void*) {
  using namespace scanstatistics;
  const ScanCodeQuery query = scansteps::QueryOf(param1);
  SdkResult result{};
  std::string answer;
  if (!SendOrMarkFailure(StatisticsCall("[OnGetScanStatisticsExportReq]", "/scan/statistic/export",
                                        StatisticsBody(query, "start_date", true)),
                         answer, result) ||
      ReadExportRefusal("[ParseScanStatisticsExportJsonStr]", answer, result)) {
    answer.clear();
  }
  scansteps::Send(self, SDKMSG_SCAN_GET_STATISTICS_EXPORT, result, &answer, sizeof(answer));
}
