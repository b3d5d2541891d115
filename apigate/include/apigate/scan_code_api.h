#pragma once
// The scan-code requests (request group 6): scan statistics per store, hour
// and day, the statistics spreadsheet, scanned commodity records (detail,
// cursor and page lists, deletion) and the scan-code setting of camera
// channels.
//
// Every export copies its arguments into its request, queues it (an older
// request of the same kind is kept) and returns 0, or -1 when the manager
// cannot be created. Results arrive through the notify callback on a pool
// worker with an SdkResult as data record. Every command but the setting
// write (which reports nothing) ends with its result, also when the request
// could not be sent (nCode 1), the answer was no JSON object (2), the
// service refused it (its mapped code) or "data" had the wrong type (3).
//
// The extra records hold standard-library texts and lists: they are valid
// only during the callback, and the receiver copies them by member.
#include <cstdint>
#include <string>
#include <vector>

#include "apigate/export.h"
#include "apigate/result_ids.h"

// Results 2475-2484 are in result_ids.h; the deletion's extra record is the
// caller's tag (an int32).
enum ScanCodeMessageId : int {
  SDKMSG_DESTROY_SCAN_COMMODITY_INFO = 2485,
};

// The request of the statistics and the commodity lists.
struct ScanCodeQuery {
  int32_t mode = 0;         // lists: 1 the times are date-times, else dates
  std::string store_ids;    // statistics: the store id list as given
  std::string first_time;   // start date, the day (hourly) or a list's start
  std::string second_time;  // end date or a list's end; empty for hourly
  int32_t store_id = 0;
  int32_t page = 0;
  int32_t count = 0;
  int32_t cursor = 0;
  int32_t sort = 0;
};

// One store's scan count (2478 reports a std::vector of them).
struct SdkScanStoreItem {
  std::string store_id;
  std::string store_name;
  std::string count;
};

struct SdkScanHourlyItem {
  int32_t hour = 0;
  int32_t count = 0;
};

// 2477.
struct SdkScanHourlyInfo {
  std::string current_cycle_count;
  std::string previous_cycle_count;
  std::vector<SdkScanHourlyItem> hours;
};

struct SdkScanDailyItem {
  std::string date;
  std::string count;
};

// 2479.
struct SdkScanDailyInfo {
  std::string current_cycle_count;
  std::string current_start_date;
  std::string current_end_date;
  std::string previous_cycle_count;
  std::string previous_start_date;
  std::string previous_end_date;
  std::vector<SdkScanDailyItem> days;
};

// One scanned commodity: the detail (2475, 2476) and a list item.
struct ScanCodeRecord {
  int32_t store_less = 0;  // 1 when the detail was asked with store id 0
  std::string id;
  std::string store_id;
  std::string store_name;
  std::string commodity_id;
  std::string commodity_name;
  std::string tread_pattern;
  std::string tread_size;
  std::string first_image;
  std::string second_image;
  std::string create_time;
  int32_t could_destroy = 0;  // page list only
};

// 2482 (cursor list) and 2483 (page list).
struct SdkScanCommodityListInfo {
  int32_t mode = 0;  // echoed from the request
  int32_t page = 0;  // echoed from the request
  int32_t page_count = 0;
  int32_t current_count = 0;
  int32_t current_cursor = 0;  // cursor list only
  int32_t total_count = 0;     // page list only
  int32_t next_cursor = 0;     // cursor list only
  std::vector<ScanCodeRecord> items;
};

// Four texts; here a channel's device auto id, channel id, device name and
// scan-code setting (2484; 2481 reports a std::vector of them).
struct OptionItem {
  std::string device_auto_id;
  std::string channel_id;
  std::string device_name;
  std::string scan_code_setting;
};

extern "C" {

// Statistics of the stores (comma-joined ids) between two dates (2478).
APIGATE_API int Sdk_Scan_Get_Store_Statistics(const char* storeIds, const char* startDate, const char* endDate);
// Hourly counts of one day (2477).
APIGATE_API int Sdk_Scan_Get_Statistics_Hourly(const char* storeIds, const char* date);
// Daily counts of a period and the period before it (2479).
APIGATE_API int Sdk_Scan_Get_Statistics_Daily(const char* storeIds, const char* startDate, const char* endDate);
// The statistics spreadsheet: the answer body as a std::string (2480).
APIGATE_API int Sdk_Scan_Get_Statistics_Export(const char* storeIds, const char* startDate, const char* endDate);
// One commodity record; store id 0 asks without a store (2475, or 2476 on failure).
APIGATE_API int Sdk_Scan_Get_Commodity_Detail(int storeId, const char* commodityId);
// Changes a channel's scan-code setting; nothing is reported.
APIGATE_API int Sdk_ScanCode_Device_Set(int deviceAutoId, int channelId, int setting);
// A channel's scan-code setting (2484).
APIGATE_API int Sdk_ScanCode_Device_Get(int deviceAutoId, int channelId);
// The channels of a store with the scan-code function (2481).
APIGATE_API int Sdk_ScanCode_Get_Device_List(int storeId);
// Commodity records by cursor (2482).
APIGATE_API int Sdk_Scan_Get_Commmodity_List(int mode, int page, int count, int cursor, int storeId,
                                             const char* startTime, const char* endTime, int sort);
// Commodity records by page (2483).
APIGATE_API int Sdk_Scan_Get_Commmodity_List2(int mode, int page, int count, int storeId, const char* startTime,
                                              const char* endTime, int sort);
// Deletes a commodity record; 2485 reports `tag` with the result.
APIGATE_API int Sdk_Destroy_Scan_Commodity_Info(int recordId, int tag);

}  // extern "C"
