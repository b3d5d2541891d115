// The scan-code page's part of the fake business layer: each request is
// recorded with its arguments, so a test reads what would reach the service.
#include <string>

#include "testkit/fake_hublet.h"

namespace {

// Writes null as a visible word, so a recorded call shows the difference between a null argument
// and an empty one, which leaves only its separating space.
std::string ScanFakeText(const char* text) { return text ? text : "(null)"; }

// The fold appends a space and then each part, in argument order. Parts must arrive as
// std::string: with a bare int, " " + part would be pointer arithmetic instead of text, which is
// why callers use std::to_string.
template <typename... Parts>
int RecordScanCall(const char* operation, const Parts&... parts) {
  std::string call = std::string("HubletMain.") + operation;
  ((call += " " + parts), ...);
  FakeHublet::Get().Record(call);
  return 0;
}

}  // namespace

// Store ids "3,4" with dates "a" and "b" are recorded as "HubletMain.ScanGetStoreStatistics 3,4 a
// b".
int FakeMain::ScanGetStoreStatistics(const char* storeIds, const char* startDate, const char* endDate) {
  return RecordScanCall("ScanGetStoreStatistics", ScanFakeText(storeIds), ScanFakeText(startDate),
                        ScanFakeText(endDate));
}
int FakeMain::ScanGetCommodityDetail(int storeId, const char* commodityId) {
  return RecordScanCall("ScanGetCommodityDetail", std::to_string(storeId), ScanFakeText(commodityId));
}
int FakeMain::ScanGetStatisticsHourly(const char* storeIds, const char* date) {
  return RecordScanCall("ScanGetStatisticsHourly", ScanFakeText(storeIds), ScanFakeText(date));
}
int FakeMain::ScanGetStatisticsDaily(const char* storeIds, const char* startDate, const char* endDate) {
  return RecordScanCall("ScanGetStatisticsDaily", ScanFakeText(storeIds), ScanFakeText(startDate),
                        ScanFakeText(endDate));
}
// Takes the same arguments as the daily request, so only the operation name tells the two apart in
// the record.
int FakeMain::ScanGetStatisticsExport(const char* storeIds, const char* startDate, const char* endDate) {
  return RecordScanCall("ScanGetStatisticsExport", ScanFakeText(storeIds), ScanFakeText(startDate),
                        ScanFakeText(endDate));
}
// The values are recorded in parameter order: mode, page, count, cursor, store id, both times,
// sort. A text compared against the record must follow that order.
int FakeMain::ScanGetCommodityList(int mode, int page, int count, int cursor, int storeId, const char* startTime,
                                   const char* endTime, int sort) {
  return RecordScanCall("ScanGetCommodityList", std::to_string(mode), std::to_string(page), std::to_string(count),
                        std::to_string(cursor), std::to_string(storeId), ScanFakeText(startTime),
                        ScanFakeText(endTime), std::to_string(sort));
}
// Has no cursor, so the store id is the fourth value here and not the fifth as in
// ScanGetCommodityList.
int FakeMain::ScanGetCommodityList2(int mode, int page, int count, int storeId, const char* startTime,
                                    const char* endTime, int sort) {
  return RecordScanCall("ScanGetCommodityList2", std::to_string(mode), std::to_string(page), std::to_string(count),
                        std::to_string(storeId), ScanFakeText(startTime), ScanFakeText(endTime),
                        std::to_string(sort));
}
int FakeMain::ScanCodeGetDeviceList(int storeId) {
  return RecordScanCall("ScanCodeGetDeviceList", std::to_string(storeId));
}
// Both numbers go into the text, record id first: record 8 with tag 2 ends in "8 2".
int FakeMain::DestroyScanCommodityInfo(int recordId, int tag) {
  return RecordScanCall("DestroyScanCommodityInfo", std::to_string(recordId), std::to_string(tag));
}
