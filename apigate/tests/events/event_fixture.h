#pragma once
// End-to-end fixture of the store events: the widget fixture's simulator
// (small world, signed in as its owner), the client pointed at the
// simulator's settings (and so at its storage host), and a host that copies
// the records holding lists and texts member by member during the call.
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "apigate/event_records.h"
#include "vexor/testsupport/temp_dir.h"
#include "widgets/widget_fixture.h"

struct CopiedEventList {
  SdkResult result{};
  bool hasList = false;
  SdkEventListInfo list;
};

class EventHost {
 public:
  static int Callback(int msgId, void* data, void* extra, int dataSize, int extraSize) {
    {
      std::lock_guard<std::mutex> lock(Mutex());
      const auto* result = static_cast<const SdkResult*>(data);
      if (msgId == SDKMSG_GET_EXAM_RELATED_EVENT) {
        CopiedEventList copy{*result, extra != nullptr, {}};
        if (extra != nullptr) copy.list = *static_cast<const SdkEventListInfo*>(extra);
        Lists().push_back(copy);
      }
      if (msgId == SDKMSG_CREATE_STORE_EVENT2 && extra != nullptr) {
        StoreEvents().push_back(*static_cast<const SdkStoreEventInfo*>(extra));
      }
    }
    const bool holdsObjects = msgId == SDKMSG_GET_EXAM_RELATED_EVENT || msgId == SDKMSG_CREATE_STORE_EVENT2;
    return RecordingHost::Callback(msgId, data, holdsObjects ? nullptr : extra, dataSize, extraSize);
  }
  static std::vector<CopiedEventList> CopiedLists() {
    std::lock_guard<std::mutex> lock(Mutex());
    return Lists();
  }
  static std::vector<SdkStoreEventInfo> CopiedStoreEvents() {
    std::lock_guard<std::mutex> lock(Mutex());
    return StoreEvents();
  }
  static void Clear() {
    std::lock_guard<std::mutex> lock(Mutex());
    Lists().clear();
    StoreEvents().clear();
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::vector<CopiedEventList>& Lists() {
    static std::vector<CopiedEventList> lists;
    return lists;
  }
  static std::vector<SdkStoreEventInfo>& StoreEvents() {
    static std::vector<SdkStoreEventInfo> events;
    return events;
  }
};

class EventFixture : public WidgetFixture {
 protected:
  static constexpr int kEvent = 1;
  static constexpr int kExamine = 4;
  static constexpr int kMarking = 20;
  static constexpr int kStorage = 100;

  void SetUp() override {
    WidgetFixture::SetUp();
    EventHost::Clear();
    Sdk_SetNotify(&EventHost::Callback);
    setenv("VEXOR_SERVICE_INI", sim_->ClientSettingsFile().c_str(), 1);
  }
  void TearDown() override {
    WidgetFixture::TearDown();
    unsetenv("VEXOR_SERVICE_INI");
  }

  // The notices of the request that `ask` posts, up to and with its end id.
  template <typename Ask>
  std::vector<RecordedNotice> Run(int endId, Ask ask) {
    const size_t before = host_.Notices().size();
    const size_t ends = OfId(host_.Notices(), endId).size();
    EXPECT_EQ(ask(), 0);
    WaitFor(endId, ends + 1);
    return Since(before);
  }

  RecordedNotice Last(int endId, const std::vector<RecordedNotice>& notices) {
    const std::vector<RecordedNotice> of = OfId(notices, endId);
    EXPECT_FALSE(of.empty()) << "no " << endId;
    return of.empty() ? RecordedNotice{} : of.back();
  }

  // A picture file of `bytes` bytes.
  std::string PictureFile(const std::string& name, size_t bytes) {
    const std::string path = files_.File(name);
    vextest::WriteFile(path, std::string(bytes, static_cast<char>('a' + bytes % 26)));
    return path;
  }

  std::vector<cloudsim::JournalEntry> StoragePuts() {
    std::vector<cloudsim::JournalEntry> out;
    for (const cloudsim::JournalEntry& e : SentTo(kStorage)) {
      if (e.request.method == "PUT") out.push_back(e);
    }
    return out;
  }

  vextest::TempDir files_;
};
