#pragma once
// End-to-end fixture of the scan-code requests: the store fixture's
// simulator and session, plus a host that copies the scan records (which
// hold texts and lists) by member during the call, as the business layer
// does, and keeps the copies with the result header.
#include <mutex>
#include <string>
#include <vector>

#include "apigate/scan_code_api.h"
#include "stores/store_fixture.h"

inline constexpr int kScanReport = 12;
inline constexpr int kScanBase = 14;

struct ScanNotice {
  int msgId = 0;
  SdkResult result{};
  std::vector<SdkScanStoreItem> stores;
  SdkScanHourlyInfo hourly;
  SdkScanDailyInfo daily;
  std::string body;
  ScanCodeRecord record;
  SdkScanCommodityListInfo list;
  OptionItem channel;
  std::vector<OptionItem> channels;
  int32_t tag = 0;
};

class ScanFixture : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    Sdk_SetNotify(&ScanFixture::Callback);
  }

  void TearDown() override {
    StoreFixture::TearDown();
    std::lock_guard<std::mutex> lock(CopiesMutex());
    Copies().clear();
  }

  static int Callback(int msgId, void* data, void* extra, int dataSize, int extraSize) {
    const bool scanId = (msgId >= SDKMSG_SCAN_GET_COMMODITY_DETAIL && msgId <= SDKMSG_SCAN_CODE_DEVICE_GET) ||
                        msgId == SDKMSG_DESTROY_SCAN_COMMODITY_INFO;
    if (scanId) Keep(Copy(msgId, data, extra));
    // The text records are not bytes the recording host could keep.
    return RecordingHost::Callback(msgId, data, scanId ? nullptr : extra, dataSize, scanId ? 0 : extraSize);
  }

  // The number of scan results copied so far: a mark for Next.
  static size_t Mark() {
    std::lock_guard<std::mutex> lock(CopiesMutex());
    return Copies().size();
  }
  // Waits for the first scan result of `msgId` copied after `mark`.
  static ScanNotice Next(int msgId, size_t mark) {
    ScanNotice found;
    const bool arrived = vextest::WaitUntil([&] {
      std::lock_guard<std::mutex> lock(CopiesMutex());
      for (size_t i = mark; i < Copies().size(); ++i) {
        if (Copies()[i].msgId != msgId) continue;
        found = Copies()[i];
        return true;
      }
      return false;
    });
    EXPECT_TRUE(arrived) << "no result " << msgId;
    return found;
  }
  // The ids of the scan results copied after `mark`.
  static std::vector<int> IdsSince(size_t mark) {
    std::lock_guard<std::mutex> lock(CopiesMutex());
    std::vector<int> ids;
    for (size_t i = mark; i < Copies().size(); ++i) ids.push_back(Copies()[i].msgId);
    return ids;
  }

  // The raw query or body of the last request to a path of a service.
  std::string LastQuery(int service, const char* path) {
    const auto sent = Sent(service, path);
    return sent.empty() ? std::string() : sent.back().request.rawQuery;
  }
  std::string LastBody(int service, const char* path) {
    const auto sent = Sent(service, path);
    return sent.empty() ? std::string() : sent.back().request.body;
  }

 private:
  static ScanNotice Copy(int msgId, const void* data, const void* extra) {
    ScanNotice n;
    n.msgId = msgId;
    if (data != nullptr) n.result = *static_cast<const SdkResult*>(data);
    if (extra == nullptr) return n;
    switch (msgId) {
      case SDKMSG_SCAN_GET_STORE_STATISTICS:
        n.stores = *static_cast<const std::vector<SdkScanStoreItem>*>(extra);
        break;
      case SDKMSG_SCAN_GET_STATISTICS_HOURLY:
        n.hourly = *static_cast<const SdkScanHourlyInfo*>(extra);
        break;
      case SDKMSG_SCAN_GET_STATISTICS_DAILY:
        n.daily = *static_cast<const SdkScanDailyInfo*>(extra);
        break;
      case SDKMSG_SCAN_GET_STATISTICS_EXPORT:
        n.body = *static_cast<const std::string*>(extra);
        break;
      case SDKMSG_SCAN_GET_COMMODITY_DETAIL:
      case SDKMSG_SCAN_GET_COMMODITY_DETAIL2:
        n.record = *static_cast<const ScanCodeRecord*>(extra);
        break;
      case SDKMSG_SCAN_GET_COMMMODITY_LIST:
      case SDKMSG_SCAN_GET_COMMMODITY_LIST2:
        n.list = *static_cast<const SdkScanCommodityListInfo*>(extra);
        break;
      case SDKMSG_SCAN_CODE_DEVICE_GET:
        n.channel = *static_cast<const OptionItem*>(extra);
        break;
      case SDKMSG_SCAN_CODE_GET_DEVICE_LIST:
        n.channels = *static_cast<const std::vector<OptionItem>*>(extra);
        break;
      case SDKMSG_DESTROY_SCAN_COMMODITY_INFO:
        n.tag = *static_cast<const int32_t*>(extra);
        break;
      default:
        break;
    }
    return n;
  }
  static void Keep(ScanNotice notice) {
    std::lock_guard<std::mutex> lock(CopiesMutex());
    Copies().push_back(std::move(notice));
  }
  static std::vector<ScanNotice>& Copies() {
    static std::vector<ScanNotice> copies;
    return copies;
  }
  static std::mutex& CopiesMutex() {
    static std::mutex mutex;
    return mutex;
  }
};
