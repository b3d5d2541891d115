// The exports of the scan-code requests: each copies its arguments into the
// blocks of one message and posts it without dropping an older request of
// the same command. A null text is sent as an empty one.
#include <string>

#include "apigate/scan_code_api.h"
#include "exports/export_support.h"

namespace scanexports {

// Exported calls are reduced to a command number and a builder that makes up to two parameter
// blocks. PostScan adds the request group and the keep flag, so these settings are written once
// for the exports below. Statistics and list calls first fill a ScanCodeQuery, which PostQuery
// moves into the first block; the calls with one or two plain values build their blocks directly.
// The value handed back to the caller is the one PostRequestMessage returns.
constexpr bool kScanCodeKeeps = false;

// Building a std::string from a null pointer is undefined, so the check has to come before the
// conversion.
std::string TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }

// The builders passed in here capture locals and arguments by reference, so they have to run
// before the export returns and must not be stored for later.
template <typename BuildBlocks>
int PostScan(int command, BuildBlocks build) {
  return PostRequestMessage(requestgroup::kScanCodeOverlay, command, kScanCodeKeeps, build);
}

// The query is taken by value so the builder can move it into its block. The move empties it, so a
// second run of the same builder would send a blank query.
int PostQuery(int command, ScanCodeQuery query) {
  return PostScan(command, [&] { return Blocks{NewObjectBlock(std::move(query)), nullptr}; });
}

// Fills three texts and leaves the paging fields of the query at their initial values.
ScanCodeQuery StatisticsQuery(const char* storeIds, const char* firstTime, const char* secondTime) {
  ScanCodeQuery query;
  query.store_ids = TextOrEmpty(storeIds);
  query.first_time = TextOrEmpty(firstTime);
  query.second_time = TextOrEmpty(secondTime);
  return query;
}

// Shared by both commodity lists, so a field added here reaches the cursor variant and the page
// variant alike.
ScanCodeQuery ListQuery(int mode, int page, int count, int cursor, int storeId, const char* startTime,
                        const char* endTime, int sort) {
  ScanCodeQuery query;
  query.mode = mode;
  query.page = page;
  query.count = count;
  query.cursor = cursor;
  query.store_id = storeId;
  query.first_time = TextOrEmpty(startTime);
  query.second_time = TextOrEmpty(endTime);
  query.sort = sort;
  return query;
}

}  // namespace scanexports

extern "C" {

int Sdk_Scan_Get_Store_Statistics(const char* storeIds, const char* startDate, const char* endDate) {
  return scanexports::PostQuery(scancodecmd::kStoreStatistics,
                                scanexports::StatisticsQuery(storeIds, startDate, endDate));
}

// A single date is asked for, so it travels as first_time and second_time stays empty.
int Sdk_Scan_Get_Statistics_Hourly(const char* storeIds, const char* date) {
  return scanexports::PostQuery(scancodecmd::kStatisticsHourly, scanexports::StatisticsQuery(storeIds, date, ""));
}

int Sdk_Scan_Get_Statistics_Daily(const char* storeIds, const char* startDate, const char* endDate) {
  return scanexports::PostQuery(scancodecmd::kStatisticsDaily,
                                scanexports::StatisticsQuery(storeIds, startDate, endDate));
}

int Sdk_Scan_Get_Statistics_Export(const char* storeIds, const char* startDate, const char* endDate) {
  return scanexports::PostQuery(scancodecmd::kStatisticsExport,
                                scanexports::StatisticsQuery(storeIds, startDate, endDate));
}

int Sdk_Scan_Get_Commodity_Detail(int storeId, const char* commodityId) {
  return scanexports::PostScan(scancodecmd::kCommodityDetail, [&] {
    // The temporary string lives until the end of this return expression, so its c_str() pointer
    // is valid while NewTextBlock runs. Keeping that pointer for a later statement would leave it
    // dangling.
    return Blocks{NewIntBlock(storeId), NewTextBlock(scanexports::TextOrEmpty(commodityId).c_str())};
  });
}

// The record holds its numbers as text: device 12, channel 3 and setting 1 become "12", "3" and
// "1".
int Sdk_ScanCode_Device_Set(int deviceAutoId, int channelId, int setting) {
  OptionItem item;
  item.device_auto_id = std::to_string(deviceAutoId);
  item.channel_id = std::to_string(channelId);
  item.scan_code_setting = std::to_string(setting);
  return scanexports::PostScan(scancodecmd::kSetDevice,
                               [&] { return Blocks{NewObjectBlock(std::move(item)), nullptr}; });
}

int Sdk_ScanCode_Device_Get(int deviceAutoId, int channelId) {
  return scanexports::PostScan(scancodecmd::kGetDevice,
                               [&] { return Blocks{NewIntBlock(deviceAutoId), NewIntBlock(channelId)}; });
}

int Sdk_ScanCode_Get_Device_List(int storeId) {
  return scanexports::PostScan(scancodecmd::kDeviceList, [&] { return Blocks{NewIntBlock(storeId), nullptr}; });
}

int Sdk_Scan_Get_Commmodity_List(int mode, int page, int count, int cursor, int storeId, const char* startTime,
                                 const char* endTime, int sort) {
  return scanexports::PostQuery(scancodecmd::kCommodityCursorList,
                                scanexports::ListQuery(mode, page, count, cursor, storeId, startTime, endTime, sort));
}

// Pages by number alone, so the cursor is fixed at 0; the cursor variant above passes the caller's
// value in the same place.
int Sdk_Scan_Get_Commmodity_List2(int mode, int page, int count, int storeId, const char* startTime,
                                  const char* endTime, int sort) {
  return scanexports::PostQuery(scancodecmd::kCommodityPageList,
                                scanexports::ListQuery(mode, page, count, 0, storeId, startTime, endTime, sort));
}

int Sdk_Destroy_Scan_Commodity_Info(int recordId, int tag) {
  return scanexports::PostScan(scancodecmd::kDestroyCommodity,
                               [&] { return Blocks{NewIntBlock(recordId), NewIntBlock(tag)}; });
}

}  // extern "C"
