#pragma once
// End-to-end fixture of the licence-plate and customer-flow requests: the
// store fixture's simulator (small world with its "plates" part) and
// session, plus a host that also copies the car-park name records (which
// hold texts, so they are copied by member during the call).
#include <mutex>
#include <string>
#include <vector>

#include "apigate/car_license_api.h"
#include "apigate/keliu_api.h"
#include "store_fixture.h"

inline constexpr int kKeliu = 5;
inline constexpr int kCheliu = 11;

struct CopiedNameList {
  int msgId = 0;
  std::string deviceId;
  std::vector<SdkCheliuParkingNameInfo> items;
};

class PlateFixture : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    Sdk_SetNotify(&PlateFixture::Callback);
  }

  static int Callback(int msgId, void* data, void* extra, int dataSize, int extraSize) {
    if (extra != nullptr && (msgId == SDKMSG_GET_CHELIU_PARING_NAME || msgId == SDKMSG_GET_CHELIU_INSPECTION_LIST)) {
      const auto* list = static_cast<const SdkCheliuParkingNameList*>(extra);
      Keep(CopiedNameList{msgId, list->device_id, list->items});
    }
    if (extra != nullptr && (msgId == SDKMSG_SET_CHELIU_PARING_NAME || msgId == SDKMSG_SET_CHELIU_PARING_NAME2)) {
      Keep(CopiedNameList{msgId, {}, {*static_cast<const SdkCheliuParkingNameInfo*>(extra)}});
    }
    // The text records are not bytes the recording host could keep.
    const bool textRecord = msgId >= SDKMSG_SET_CHELIU_PARING_NAME && msgId <= SDKMSG_GET_CHELIU_INSPECTION_LIST;
    return RecordingHost::Callback(msgId, data, textRecord ? nullptr : extra, dataSize, textRecord ? 0 : extraSize);
  }

  static void Keep(CopiedNameList copied) {
    std::lock_guard<std::mutex> lock(NamesMutex());
    Names().push_back(std::move(copied));
  }
  static std::vector<CopiedNameList> CopiedNames() {
    std::lock_guard<std::mutex> lock(NamesMutex());
    return Names();
  }
  void TearDown() override {
    StoreFixture::TearDown();
    std::lock_guard<std::mutex> lock(NamesMutex());
    Names().clear();
  }

  // Waits for the next notice of `msgId` after the first `before` notices,
  // and returns every notice since `before`.
  std::vector<RecordedNotice> Until(int msgId, size_t before = 0) {
    EXPECT_TRUE(vextest::WaitUntil([&] { return !OfId(Since(before), msgId).empty(); })) << "no result " << msgId;
    return Since(before);
  }
  std::vector<RecordedNotice> Since(size_t before) {
    auto all = host_.Notices();
    if (before >= all.size()) return {};
    return std::vector<RecordedNotice>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  }
  // The raw query of the last request to a path of the cheliu service.
  std::string LastQuery(const char* path) {
    const auto sent = Sent(kCheliu, path);
    return sent.empty() ? std::string() : sent.back().request.rawQuery;
  }
  static std::vector<int> Ids(const std::vector<RecordedNotice>& notices) {
    std::vector<int> ids;
    for (const RecordedNotice& n : notices) ids.push_back(n.msgId);
    return ids;
  }

 private:
  static std::vector<CopiedNameList>& Names() {
    static std::vector<CopiedNameList> names;
    return names;
  }
  static std::mutex& NamesMutex() {
    static std::mutex mutex;
    return mutex;
  }
};
