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
#include "stores/store_fixture.h"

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

  // The raw query of the last request to a path of the cheliu service.
  std::string LastQuery(const char* path) {
    const auto sent = Sent(kCheliu, path);
    return sent.empty() ? std::string() : sent.back().request.rawQuery;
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
