// The device-settings cache of the device module: read sequences per kind,
// answers merged and cached, per-channel writes and their refresh, driven
// through the real notify queue and driver window as the web-API client's
// answers arrive.
#include <cstring>
#include <string>
#include <vector>

#include <apigate/apigate.h>
#include <vexor/base/clock.h>

#include "device_test_support.h"
#include "hublet/wm_hub_ids.h"
#include "modules/device/device_result_ids.h"
#include "modules/device/device_setting_kinds.h"
#include "modules/login/store_registry.h"
#include "vexor/testsupport/scoped_clock.h"

namespace {

// ViewOf and RecordOf address this channel unless told otherwise; tests pass another channel
// number to show that channels are kept apart.
constexpr int kStore = 301;
constexpr int kDevice = 7003;
constexpr int kChannel = 2;

// One relayed answer to a read: a copy of the view and the notice's lParam. That is 1 when the
// view carries values and 0 when nothing of the kind is known.
struct SettingNotice {
  DeviceSettingView view;
  intptr_t merged;
};

// One relayed answer to a write. After a failure the record holds the cached values, not the ones
// that were sent.
struct WriteNotice {
  SdkResult result;
  SdkDeviceSettingParam record;
};

// The fixture plays the web-API client: the observer shows what the cache sends, and AnswerRead
// and AnswerWrite deliver results for it. Since an answer is what releases the next request of a
// channel, a test steps through a sequence by answering and then looking at read_ or written_.
class HubletDeviceSettings : public devtest::DeviceHub {
 protected:
  void SetUp() override {
    StartHub();
    // The answers are the test's own: the web-API client's (transport
    // failures, there is no service here) never reach the module.
    Sdk_SetNotify(nullptr);
    relay_->onMessage = [this](UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
      if (msg == WM_HUB_DEVICE_SETTING_RSP) {
        settings_.push_back({*reinterpret_cast<const DeviceSettingView*>(wParam), static_cast<intptr_t>(lParam)});
      } else if (msg == WM_HUB_SET_DEVICE_SETTING_RSP) {
        // For a write both parameters are pointers, the result in wParam and the record in lParam;
        // both are copied before the notification returns.
        writes_.push_back({*reinterpret_cast<const SdkResult*>(wParam),
                           *reinterpret_cast<const SdkDeviceSettingParam*>(lParam)});
      }
      return 0;
    };
    // Sorts the requests by direction in the order they are sent. A request that still waits in
    // the queue does not show up here.
    Device()->SettingsCache().SetSendObserver([this](bool write, const SdkDeviceSettingParam& sent) {
      (write ? written_ : read_).push_back(sent);
    });
  }

  static DeviceSettingView ViewOf(int kind, int channel = kChannel) {
    DeviceSettingView view{};
    view.dwStoreId = kStore;
    view.dwDeviceAutoId = kDevice;
    view.dwChannelId = channel;
    view.nKind = kind;
    return view;
  }

  // Fills in the address, the type and one value and leaves the rest zero. Types with other
  // layouts, such as the SD card's, pass 0 and set their fields by name afterwards.
  static SdkDeviceSettingParam RecordOf(int type, int32_t value, int channel = kChannel) {
    SdkDeviceSettingParam record{};
    record.dwStoreId = kStore;
    record.dwDeviceAutoId = kDevice;
    record.dwChannelId = channel;
    record.emType = type;
    std::memcpy(record.abValues + 200, &value, sizeof(value));  // the main value of the image layout
    return record;
  }

  // The record travels behind the result, as in a real answer. A nonzero code makes it a failed
  // read, whose record must not be taken as values.
  void AnswerRead(const SdkDeviceSettingParam& answer, int code = 0) {
    const SdkResult result = devtest::ResultOf(code);
    Deliver(kResultGetDeviceSetting, &result, sizeof(result), &answer, sizeof(answer));
  }

  // Hands the written record back with the result, so the module can tell which channel and type
  // the answer belongs to.
  void AnswerWrite(const SdkDeviceSettingParam& written, int code = 0) {
    const SdkResult result = devtest::ResultOf(code);
    Deliver(kResultSetDeviceSetting, &result, sizeof(result), &written, sizeof(written));
  }

  // Answers the read in flight with `value` until nothing is pending.
  void AnswerAll(int32_t value) {
    // Each answer makes the module send its next read, which is appended to read_ during the loop;
    // so the size is read anew each round and entries are taken by index. Starting with type 9
    // alone, kind 1 grows the list to 9, 7, 2, 1, 0. The loop starts at the first entry, so reads
    // already answered have to be cleared before.
    for (size_t answered = 0; answered < read_.size(); ++answered) AnswerRead(RecordOf(read_[answered].emType, value));
  }

  // Works for types whose slot holds a single value. The resolution slot holds several, so its
  // test computes the place itself.
  static int32_t ValueOfSlot(const DeviceSettingView& view, int type) {
    const SettingSlot* slot = SettingSlotOf(type);
    int32_t value = 0;
    // A one-value slot: its flag, then its value.
    std::memcpy(&value, view.abSection + slot->offset + 4, sizeof(value));
    return value;
  }

  std::vector<int> ReadTypes() const {
    std::vector<int> types;
    for (const auto& r : read_) types.push_back(r.emType);
    return types;
  }

  std::vector<SettingNotice> settings_;
  std::vector<WriteNotice> writes_;
  // Reads as they were sent, in order; the queued ones are missing until their turn comes.
  std::vector<SdkDeviceSettingParam> read_;
  std::vector<SdkDeviceSettingParam> written_;
};

TEST_F(HubletDeviceSettings, AStreamKindIsReadTypeByTypeThenAnsweredFromTheCache) {
  EXPECT_EQ(Device()->GetDeviceSetting(ViewOf(1), false), 0);
  // Five types are needed, but only the first is sent; the others wait for its answer.
  ASSERT_EQ(ReadTypes(), (std::vector<int>{9})) << "one read per channel at a time";
  AnswerAll(25);
  EXPECT_EQ(ReadTypes(), (std::vector<int>{9, 7, 2, 1, 0}));
  // One notice per answer, each with the view as merged so far, so only the last has to be
  // complete.
  ASSERT_EQ(settings_.size(), 5u);
  for (const SettingNotice& n : settings_) EXPECT_EQ(n.merged, 1);
  const DeviceSettingView& last = settings_.back().view;
  EXPECT_TRUE(IsSettingKindComplete(last));
  EXPECT_EQ(ValueOfSlot(last, 1), 25) << "the frame rate answer is merged";
  EXPECT_EQ(Device()->SettingsCache().PendingCount(), 0u);

  // The same kind again: one answer from the cache, no request.
  EXPECT_EQ(Device()->GetDeviceSetting(ViewOf(1), false), 0);
  EXPECT_EQ(read_.size(), 5u);
  // The cached kind gives a single notice with everything in it, not one per type.
  ASSERT_EQ(settings_.size(), 6u);
  EXPECT_EQ(settings_.back().merged, 1);
  EXPECT_TRUE(IsSettingKindComplete(settings_.back().view));

  // Another channel has nothing cached; a refresh drops every answer.
  Device()->GetDeviceSetting(ViewOf(1, 3), false);
  // Channel 3 has to be read from the camera although channel 2 is fully cached.
  EXPECT_EQ(read_.back().dwChannelId, 3);
  Device()->GetDeviceSetting(ViewOf(1), true);
  // Five answers were held before the refresh; they go at once, not when the new ones arrive.
  EXPECT_EQ(Device()->SettingsCache().CachedCount(), 0u);
  EXPECT_EQ(read_.back().emType, 9);
  EXPECT_EQ(read_.back().dwChannelId, kChannel);
}

TEST_F(HubletDeviceSettings, ThePosKindAlwaysAsksAndItsAnswerIsNotMerged) {
  Device()->GetDeviceSetting(ViewOf(7), false);
  Device()->GetDeviceSetting(ViewOf(7), false);
  // The second read goes out while the first is unanswered, so the rule of one read per channel
  // does not hold for this kind.
  EXPECT_EQ(ReadTypes(), (std::vector<int>{31, 31}));
  // The answer gives neither a notice nor a cache entry here.
  AnswerRead(RecordOf(31, 1));
  EXPECT_TRUE(settings_.empty());
  EXPECT_EQ(Device()->SettingsCache().CachedCount(), 0u);
}

TEST_F(HubletDeviceSettings, AFailedReadIsNotCachedAndAnEmptyKindIsReportedAsUnknown) {
  Device()->GetDeviceSetting(ViewOf(5), false);
  ASSERT_EQ(ReadTypes(), (std::vector<int>{34}));
  // Type 34 is the only type of kind 5, so once it fails nothing is known; the client still gets a
  // notice, with merged 0.
  AnswerRead(RecordOf(34, 0), 324);
  ASSERT_EQ(settings_.size(), 1u);
  EXPECT_EQ(settings_[0].merged, 0);
  EXPECT_EQ(Device()->SettingsCache().CachedCount(), 0u);

  // A failed read in the middle: the queue goes on.
  Device()->GetDeviceSetting(ViewOf(6), false);
  // Sends the request itself back with a failure code. Type 35 is thereby done with, and type 36
  // follows.
  AnswerRead(read_.back(), 325);
  ASSERT_EQ(ReadTypes(), (std::vector<int>{34, 35, 36}));
  AnswerRead(RecordOf(36, 4));
  // The view has the value of type 36 but not that of 35, so it is reported as merged yet not
  // complete.
  EXPECT_EQ(settings_.back().merged, 1);
  EXPECT_FALSE(IsSettingKindComplete(settings_.back().view));
}

TEST_F(HubletDeviceSettings, TheEndOfASessionForgetsTheAnswersAndTheQueuedReads) {
  Device()->GetDeviceSetting(ViewOf(1), false);
  // One of five types is answered, so the session ends with one cached answer and reads still
  // pending.
  AnswerRead(RecordOf(9, 25));
  ASSERT_EQ(Device()->SettingsCache().CachedCount(), 1u);
  ASSERT_GT(Device()->SettingsCache().PendingCount(), 0u);

  Device()->Reset();  // what the Logout export does
  EXPECT_EQ(Device()->SettingsCache().CachedCount(), 0u) << "the next account would read the last one's settings";
  EXPECT_EQ(Device()->SettingsCache().PendingCount(), 0u);
  // -1 means that the channel has no read in flight. Were the old one still noted, the next
  // request would wait for an answer that belongs to the ended session.
  EXPECT_EQ(Device()->SettingsCache().InFlightType(kStore, kDevice, kChannel), -1);
  const size_t sent = read_.size();
  Device()->GetDeviceSetting(ViewOf(1), false);
  // The read leaves at once, which shows that nothing of the old queue holds the channel back.
  ASSERT_EQ(read_.size(), sent + 1);
  EXPECT_EQ(read_.back().emType, 9) << "the kind is read again from its first type";
}

TEST_F(HubletDeviceSettings, AnAnswerNobodyWaitsForIsIgnored) {
  // No read was requested, so even a successful answer must not enter the cache or reach the
  // client.
  AnswerRead(RecordOf(9, 1));
  EXPECT_TRUE(settings_.empty());
  EXPECT_EQ(Device()->SettingsCache().CachedCount(), 0u);
}

TEST_F(HubletDeviceSettings, ReadsLeftOverNineSecondsAreDropped) {
  // Installed before the first request, so the age of the reads is measured on this clock and not
  // in real time.
  vextest::ScopedManualClock clock;
  Device()->GetDeviceSetting(ViewOf(1), false);
  // The pending count includes the read in flight: one sent and four waiting.
  EXPECT_EQ(Device()->SettingsCache().PendingCount(), 5u);
  // Ten seconds is past the limit of nine, and none of the five reads has been answered.
  clock->AdvanceMs(10000);
  Device()->GetDeviceSetting(ViewOf(9), false);
  // Only type 37 of the new kind is left. The old reads no longer block the channel, so its answer
  // is accepted below.
  EXPECT_EQ(Device()->SettingsCache().PendingCount(), 1u);
  AnswerRead(RecordOf(9, 1));  // dropped with the earlier kind
  EXPECT_TRUE(settings_.empty());
  AnswerRead(RecordOf(37, 1));
  ASSERT_EQ(settings_.size(), 1u);
  // Kind 9 consists of one type, so a single answer completes it.
  EXPECT_TRUE(IsSettingKindComplete(settings_[0].view));
}

TEST_F(HubletDeviceSettings, StreamProtocolReadsCarryTheChannelsDeviceId) {
  SdkChannelInfo channel{};
  channel.nStoreId = kStore;
  channel.nDeviceAutoId = kDevice;
  channel.nChannelId = kChannel;
  std::strcpy(channel.achSerial, "7003#1@2");
  std::strcpy(channel.achDeviceId, "Gb34020000001320000005");
  // The channel has to be in the registry before the request, because the read takes its device id
  // from there; the view carries only numbers.
  CStoreRegistry::GetInstance()->AddChannel(channel);
  Device()->GetDeviceSetting(ViewOf(11), false);
  ASSERT_EQ(read_.size(), 1u);
  EXPECT_EQ(read_[0].emType, 41);
  // The field holds the registered device id and not the channel's serial "7003#1@2".
  EXPECT_STREQ(read_[0].achDeviceSn, "Gb34020000001320000005");
  int32_t sub = 0;
  // The first four bytes of the values carry a number that differs per type: 2 for type 41 and 1
  // for type 40.
  std::memcpy(&sub, read_[0].abValues, sizeof(sub));
  EXPECT_EQ(sub, 2);
  AnswerRead(RecordOf(41, 1));
  ASSERT_EQ(read_.size(), 2u);
  EXPECT_EQ(read_[1].emType, 40);
  std::memcpy(&sub, read_[1].abValues, sizeof(sub));
  EXPECT_EQ(sub, 1);
}

TEST_F(HubletDeviceSettings, WritesOfOneChannelGoOneAtATime) {
  const SdkDeviceSettingParam first = RecordOf(1, 15);
  EXPECT_EQ(Device()->SetDeviceSetting(&first), 0);
  const SdkDeviceSettingParam second = RecordOf(2, 50);
  EXPECT_EQ(Device()->SetDeviceSetting(&second), 0);
  // A write to channel 4 is not held up by the open write of channel 2, so it leaves second, ahead
  // of the one requested before it.
  const SdkDeviceSettingParam other = RecordOf(3, 7, 4);
  Device()->SetDeviceSetting(&other);
  ASSERT_EQ(written_.size(), 2u) << "the second write of the channel waits";
  EXPECT_EQ(written_[0].emType, 1);
  EXPECT_EQ(written_[1].dwChannelId, 4);

  // The answer does two things: it is relayed to the client and it releases the waiting write of
  // type 2.
  AnswerWrite(written_[0]);
  ASSERT_EQ(written_.size(), 3u);
  EXPECT_EQ(written_[2].emType, 2);
  ASSERT_EQ(writes_.size(), 1u);
  EXPECT_EQ(writes_[0].result.nCode, 0);
  AnswerWrite(written_[2]);
  // The queue is empty after the second answer, so nothing more is sent and no write is repeated.
  EXPECT_EQ(written_.size(), 3u);
}

TEST_F(HubletDeviceSettings, AFailedWriteReportsTheCachedValuesAndASuccessRefreshesTheCache) {
  Device()->GetDeviceSetting(ViewOf(1), false);
  // Gives the cache an old value, 720, to fall back on when the write of 1080 is refused.
  AnswerRead(RecordOf(9, 720));  // resolution cached first
  const SdkDeviceSettingParam wanted = RecordOf(9, 1080);
  Device()->SetDeviceSetting(&wanted);
  AnswerWrite(wanted, 321);
  ASSERT_EQ(writes_.size(), 1u);
  int32_t reported = 0;
  // Read from the place where RecordOf put the wanted 1080; the notice must carry 720 there, so
  // the client can show what the camera still uses.
  std::memcpy(&reported, writes_[0].record.abValues + 200, sizeof(reported));
  EXPECT_EQ(reported, 720) << "the client sees the old values";

  Device()->SetDeviceSetting(&wanted);
  AnswerWrite(wanted, 0);
  // Both lists are cleared so that the first view seen below is the one built from the cache after
  // the write.
  settings_.clear();
  read_.clear();
  Device()->GetDeviceSetting(ViewOf(1), false);
  ASSERT_FALSE(settings_.empty());
  const SettingSlot* slot = SettingSlotOf(9);
  int32_t count = 0;  // the resolution's third value is the main value
  // The flag takes four bytes and two values of four bytes each come before the third, so it lies
  // 12 bytes into the slot.
  std::memcpy(&count, settings_[0].view.abSection + slot->offset + 4 + 8, sizeof(count));
  EXPECT_EQ(count, 1080) << "the written values replace the cached ones";
}

// A successful SD card write refreshes the cached plan only when it wrote
// the plan mode; the card's state and record mode always.
TEST_F(HubletDeviceSettings, AnSdCardWriteRefreshesTheCachedPlanOnlyInPlanMode) {
  // One run per record mode; planRefreshed says whether the written plan should be found in the
  // cache afterwards.
  struct Case {
    int32_t mode;
    bool planRefreshed;
  };
  for (const Case& c : {Case{kRecordModeMotion, false}, Case{kRecordModePlan, true}}) {
    SCOPED_TRACE(c.mode);
    settings_.clear();
    // AnswerAll starts at the first entry, so the reads of the previous case must be gone.
    read_.clear();
    // The refresh drops what the previous case cached, so each mode starts from answers of its
    // own.
    Device()->GetDeviceSetting(ViewOf(12), true);
    // Caches every type of the kind with zero values, so a plan that was not refreshed shows hour
    // 0.
    AnswerAll(0);
    SdkDeviceSettingParam written = RecordOf(emSettingSDCardInfo, 0);
    written.storage.mode = c.mode;
    // A period from 8:00 to 9:00 goes along in both cases; only the plan mode may carry it into
    // the cached plan.
    written.storage.week[2][0] = {{8, 0, 0}, {9, 0, 0}};
    Device()->SetDeviceSetting(&written);
    AnswerWrite(written, 0);
    settings_.clear();
    Device()->GetDeviceSetting(ViewOf(12), false);
    ASSERT_FALSE(settings_.empty());
    SdkDeviceSettingParam mode{};
    // The mode was written as part of the card record but is read back as a type of its own, so
    // one write updates several cached types.
    ASSERT_EQ(Device()->GetSettingAnswer(settings_.back().view, emSettingRecordMode, &mode), 1);
    EXPECT_EQ(mode.storage.mode, c.mode);
    SdkDeviceSettingParam plan{};
    ASSERT_EQ(Device()->GetSettingAnswer(settings_.back().view, emSettingStoragePlan, &plan), 1);
    // In plan mode the start hour is the written 8; in motion mode it is still the 0 cached
    // before.
    EXPECT_EQ(plan.storage.week[2][0].start[0], c.planRefreshed ? 8 : 0);
  }
}

// The channel's answers of other types cached before the written one do
// not hide it: a refused frame rate shows the cached rate, not the refused.
TEST_F(HubletDeviceSettings, AFailedWriteFindsTheCachedAnswerOfItsTypeBehindOthers) {
  Device()->GetDeviceSetting(ViewOf(1), false);
  AnswerRead(RecordOf(9, 720));
  // Kind 1 reads 9, 7, 2, 1, 0, so type 1 is answered ahead of its turn. It is cached all the
  // same, behind the answer of type 9.
  AnswerRead(RecordOf(1, 25));
  const SdkDeviceSettingParam refused = RecordOf(1, 22);
  Device()->SetDeviceSetting(&refused);
  AnswerWrite(refused, 319);
  ASSERT_EQ(writes_.size(), 1u);
  int32_t reported = 0;
  std::memcpy(&reported, writes_[0].record.abValues + 200, sizeof(reported));
  // The lookup must match the type: stopping at the channel's first entry would report 720, and
  // keeping the sent record would report 22.
  EXPECT_EQ(reported, 25) << "the camera's frame rate";
  EXPECT_EQ(writes_[0].result.nCode, 319);
}

// What the dialog reads of a kept view: each type's values back at the
// places of its single-setting record, by the record's own field names.
TEST_F(HubletDeviceSettings, AViewHandsBackEachTypesValuesAtTheirRecordPlaces) {
  // fill sets fields of a record by name and kept checks them after the round trip through the
  // view. Both are plain function pointers, so the lambdas must not capture anything.
  struct Case {
    int kind;
    int type;
    void (*fill)(SdkDeviceSettingParam*);
    bool (*kept)(const SdkDeviceSettingParam&);
  };
  // Each type is paired with the kind whose view has a place for it. Fields of one record mostly
  // get different values, so two swapped places would show, and array entries beyond the first
  // check that whole lists are carried.
  const Case cases[] = {
      {1, emSettingBitrate,
       [](SdkDeviceSettingParam* r) { std::strcpy(r->value.achRateType, "vbr"); r->value.nValue = 2048; },
       [](const SdkDeviceSettingParam& r) { return std::string(r.value.achRateType) == "vbr" && r.value.nValue == 2048; }},
      {3, emSettingSubResolvePower,
       [](SdkDeviceSettingParam* r) { r->value.nWidth = 640; r->value.nHeight = 360; r->value.anHeightList[7] = 1080; },
       [](const SdkDeviceSettingParam& r) {
         return r.value.nWidth == 640 && r.value.nHeight == 360 && r.value.anHeightList[7] == 1080;
       }},
      {2, emSettingBacklightComp2,
       [](SdkDeviceSettingParam* r) { r->value.nValue = 1; r->value.nLevel = 9; r->value.nWidth = 100; r->value.nHeight = 3; },
       [](const SdkDeviceSettingParam& r) {
         return r.value.nValue == 1 && r.value.nLevel == 9 && r.value.nWidth == 100 && r.value.nHeight == 3;
       }},
      {4, emSettingThirdpartyFeature2,
       [](SdkDeviceSettingParam* r) { r->value.nWidth = 2; r->value.nHeight = 5; r->value.nLevel = 7; },
       [](const SdkDeviceSettingParam& r) { return r.value.nWidth == 2 && r.value.nHeight == 5 && r.value.nLevel == 7; }},
      {6, emSettingMoveSensitivity,
       [](SdkDeviceSettingParam* r) { r->motion.nSensitivity = 55; r->motion.nRegionRight = 999; },
       [](const SdkDeviceSettingParam& r) { return r.motion.nSensitivity == 55 && r.motion.nRegionRight == 999; }},
      {8, emSettingFaceRule,
       [](SdkDeviceSettingParam* r) { r->faceRule.point_list[9] = {300, 200}; r->faceRule.pass_store_lines[1] = {7, 8}; },
       [](const SdkDeviceSettingParam& r) {
         return r.faceRule.point_list[9].pos_x == 300 && r.faceRule.pass_store_lines[1].pos_y == 8;
       }},
      {11, emSettingGBPlaybackProtocol, [](SdkDeviceSettingParam* r) { r->value.nValue = 1; },
       [](const SdkDeviceSettingParam& r) { return r.value.nValue == 1; }},
      {12, emSettingSDCardInfo,
       [](SdkDeviceSettingParam* r) { r->storage.total_vol = 30720; std::strcpy(r->storage.vol_unit, "M"); },
       [](const SdkDeviceSettingParam& r) { return r.storage.total_vol == 30720 && std::string(r.storage.vol_unit) == "M"; }},
      {12, emSettingRecordMode,
       [](SdkDeviceSettingParam* r) { r->storage.mode = kRecordModeMotion; r->storage.support[2] = kRecordModePlan; },
       [](const SdkDeviceSettingParam& r) { return r.storage.mode == kRecordModeMotion && r.storage.support[2] == kRecordModePlan; }},
      {12, emSettingStoragePlan,
       [](SdkDeviceSettingParam* r) { r->storage.bAllDayMode = 1; r->storage.week[6][kPlanPeriods - 1] = {{22, 30, 0}, {23, 0, 0}}; },
       [](const SdkDeviceSettingParam& r) {
         return r.storage.bAllDayMode == 1 && r.storage.week[6][kPlanPeriods - 1].start[0] == 22 &&
                r.storage.week[6][kPlanPeriods - 1].end[1] == 0 && r.storage.week[6][kPlanPeriods - 1].start[1] == 30;
       }},
  };
  for (const Case& c : cases) {
    // A fresh view per case, so a value merged for an earlier type cannot pass for this one.
    DeviceSettingView view = ViewOf(c.kind);
    SdkDeviceSettingParam answer{};
    answer.emType = c.type;
    c.fill(&answer);
    SdkDeviceSettingParam back{};
    EXPECT_EQ(Device()->GetSettingAnswer(view, c.type, &back), 0) << c.type << ": nothing kept yet";
    // Merged directly, without the cache or the queue: only the copying into the view and back is
    // tested here.
    MergeSettingAnswer(&view, answer);
    ASSERT_EQ(Device()->GetSettingAnswer(view, c.type, &back), 1) << c.type;
    EXPECT_TRUE(c.kept(back)) << c.type;
    EXPECT_EQ(back.emType, static_cast<uint32_t>(c.type));
    // The answer left its address at zero, so the device and channel ids in the result come from
    // the view.
    EXPECT_EQ(back.dwDeviceAutoId, kDevice);
    EXPECT_EQ(back.dwChannelId, kChannel);
    // The values in the view stay the same and only its kind changes, so the refusal below rests
    // on the kind alone.
    view.nKind = c.kind + 1;
    EXPECT_EQ(Device()->GetSettingAnswer(view, c.type, &back), 0) << c.type << ": a view of another kind";
    // back was filled by the call before; type 0 shows that a refused call clears the record
    // instead of leaving old values in it.
    EXPECT_EQ(back.emType, 0u);
  }
}

}  // namespace
