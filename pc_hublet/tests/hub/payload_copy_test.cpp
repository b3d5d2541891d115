/*
 * Checks that the notification queue owns what it delivers. A test builds a record, passes it to
 * OnHubNotify and in most cases destroys it before PumpIdle drains the queue; the probe's inspect
 * callback then reads the queue's copy. The payload pointers are untyped, so the message id, the
 * record sent and the cast in the callback have to agree. A probe joins before the send, and
 * inspect is set before the drain. Records with strings or lists must be copied member by member,
 * flat ones by their size, and paged blocks have their count cut to the records that came.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <apigate/car_license_api.h>
#include <apigate/device_records.h>
#include <apigate/event_records.h>
#include <apigate/face_list_api.h>
#include <apigate/human_alarm_records.h>
#include <apigate/inspection_records.h>
#include <apigate/result_ids.h>
#include <apigate/scan_code_api.h>
#include <apigate/sdk_records.h>
#include <apigate/sdk_result.h>
#include <apigate/store_keep_api.h>

#include "hub/notify_queue.h"
#include "hub_test_support.h"
#include "hublet/hublet.h"
#include "QZNativeSDK.h"

namespace {

using hubtest::JoinDriver;
using hubtest::ProbeModule;
using hubtest::PumpIdle;

// Texts longer than any in-place string buffer, so a shallow copy shares
// heap memory with the sender's record.
std::string LongText(char fill) { return std::string(300, fill); }

// The dot carries a name both as a char array, which a byte copy would keep, and as a long string,
// which it would not. Checking strName therefore tells the two kinds of copy apart.
SdkDevDotInfo MakeDevDot() {
  SdkDevDotInfo dot;
  dot.nDeviceAutoId = 7;
  dot.nChannelId = 2;
  dot.nDotId = 9;
  std::strcpy(dot.achName, "door");
  dot.strName = LongText('p');
  dot.nStatus = 1;
  return dot;
}

SdkCloudStorageParam MakeCloudQuery() {
  SdkCloudStorageParam query;
  query.nTag = 4;
  std::strcpy(query.achDeviceId, "dev-1");
  query.nChannelId = 3;
  query.strStartTime = LongText('s');
  query.strEndTime = LongText('e');
  query.strSign = LongText('g');
  return query;
}

// Sends from a record that dies right after the call, then drains; the
// probe reads the queue's copy.
template <class Record>
void SendAndForget(int id, const Record& model, bool asData, int size) {
  // The record lives on the heap so that it can be freed before the drain. A queue that kept
  // pointers into it would then read freed memory.
  auto sender = std::make_unique<Record>(model);
  SdkResult result{};
  // The record travels either as the first payload with no second one, or as the second payload
  // behind an empty SdkResult. The two sizes follow the same order as the two pointers, so `size`
  // changes its place too.
  if (asData) {
    OnHubNotify(id, sender.get(), nullptr, size, 0);
  } else {
    OnHubNotify(id, &result, sender.get(), sizeof(result), size);
  }
  sender.reset();
}

TEST(HubletPayloadCopy, PresetRecordsAreCopiedMemberByMember) {
  ProbeModule probe({2328, 2329, 2330, 2331, 2333});
  JoinDriver(&probe);
  for (int id : {2328, 2329, 2330, 2331, 2333}) {
    // A new record for every id, so that values left from the id before cannot satisfy the checks.
    SdkDevDotInfo seen;
    probe.inspect = [&](int, void*, void* extra) {
      // A failed assertion here leaves only the lambda; the checks after PumpIdle still run and
      // then find `seen` empty.
      ASSERT_NE(extra, nullptr);
      seen = *static_cast<SdkDevDotInfo*>(extra);
    };
    // The size is a fixed 160, not sizeof(SdkDevDotInfo), and the long string has to arrive all
    // the same.
    SendAndForget(id, MakeDevDot(), false, 160);
    PumpIdle();
    ASSERT_EQ(probe.Ids().back(), id);
    EXPECT_EQ(seen.strName, LongText('p')) << id;
    EXPECT_STREQ(seen.achName, "door");
    EXPECT_EQ(seen.nDotId, 9);
    EXPECT_EQ(seen.nStatus, 1);
  }
}

TEST(HubletPayloadCopy, CarParkNameRecordsAreCopiedMemberByMember) {
  SdkCheliuParkingNameInfo entry;
  entry.parking_alias = LongText('a');
  entry.parking_id = "42";
  SdkCheliuParkingNameList list;
  list.device_id = LongText('d');
  // The entries hold strings of their own, so copying the list has to reach down into its
  // elements. The check on items[1] covers one after the first.
  list.items = {entry, entry};
  ProbeModule probe({2521, 2522, 2523, 2524});
  JoinDriver(&probe);
  for (int id : {2522, 2524}) {
    SdkCheliuParkingNameList seen;
    probe.inspect = [&](int, void*, void* extra) {
      ASSERT_NE(extra, nullptr);
      seen = *static_cast<SdkCheliuParkingNameList*>(extra);
    };
    SendAndForget(id, list, false, static_cast<int>(sizeof(list)));
    PumpIdle();
    ASSERT_EQ(probe.Ids().back(), id);
    EXPECT_EQ(seen.device_id, LongText('d')) << id;
    ASSERT_EQ(seen.items.size(), 2u) << id;
    EXPECT_EQ(seen.items[1].parking_alias, LongText('a'));
  }
  // The odd ids carry a single entry and the even ones above a whole list, so the type in the cast
  // has to follow the id.
  for (int id : {2521, 2523}) {
    SdkCheliuParkingNameInfo seen;
    probe.inspect = [&](int, void*, void* extra) {
      ASSERT_NE(extra, nullptr);
      seen = *static_cast<SdkCheliuParkingNameInfo*>(extra);
    };
    SendAndForget(id, entry, false, static_cast<int>(sizeof(entry)));
    PumpIdle();
    ASSERT_EQ(probe.Ids().back(), id);
    EXPECT_EQ(seen.parking_alias, LongText('a')) << id;
    EXPECT_EQ(seen.parking_id, "42");
  }
}

TEST(HubletPayloadCopy, PlanAlarmPagesAreCopiedWithTheirList) {
  SdkMotionPage page;
  page.nPlanId = 41;
  page.nPageIndex = 2;
  page.nCursor = 18;
  page.nNextCursor = -1;
  page.items.resize(3);
  std::strcpy(page.items[2].achPicUrl, "https://pictures.example/duty/41/0.jpg");
  page.items[2].nId = 9;
  ProbeModule probe({2368});
  JoinDriver(&probe);
  SdkMotionPage seen;
  probe.inspect = [&](int, void*, void* extra) {
    ASSERT_NE(extra, nullptr);
    seen = *static_cast<SdkMotionPage*>(extra);
  };
  // The size passed is that of SdkMotionInfo although the record is an SdkMotionPage. The copy has
  // to take its type from the id, as a copy of that many bytes would not duplicate the elements of
  // `items`.
  SendAndForget(2368, page, false, static_cast<int>(sizeof(SdkMotionInfo)));
  PumpIdle();
  ASSERT_EQ(probe.Ids().back(), 2368);
  EXPECT_EQ(seen.nPlanId, 41);
  EXPECT_EQ(seen.nPageIndex, 2);
  EXPECT_EQ(seen.nCursor, 18);
  EXPECT_EQ(seen.nNextCursor, -1);
  ASSERT_EQ(seen.items.size(), 3u);
  EXPECT_EQ(seen.items[2].nId, 9);
  EXPECT_STREQ(seen.items[2].achPicUrl, "https://pictures.example/duty/41/0.jpg");
}

// Sets just the three fields that Same compares for this type. A field added here is checked only
// once Same compares it as well.
ScanCodeRecord MakeScanRecord() {
  ScanCodeRecord record;
  record.store_less = 1;
  record.commodity_name = LongText('n');
  record.second_image = LongText('i');
  return record;
}

OptionItem MakeChannel() {
  OptionItem channel;
  channel.device_auto_id = "41";
  channel.device_name = LongText('c');
  return channel;
}

// What a member-by-member copy must keep of each scan record.
bool Same(const std::string& a, const std::string& b) { return a == b; }
bool Same(const SdkScanStoreItem& a, const SdkScanStoreItem& b) {
  return a.store_id == b.store_id && a.store_name == b.store_name && a.count == b.count;
}
bool Same(const SdkScanHourlyInfo& a, const SdkScanHourlyInfo& b) {
  // The sizes are compared before back() is called, so b's list cannot be empty when a's is not.
  // The last hour's count stands for the elements.
  return a.current_cycle_count == b.current_cycle_count && a.hours.size() == b.hours.size() &&
         (a.hours.empty() || a.hours.back().count == b.hours.back().count);
}
bool Same(const SdkScanDailyInfo& a, const SdkScanDailyInfo& b) {
  return a.previous_end_date == b.previous_end_date && a.days.size() == b.days.size() &&
         (a.days.empty() || a.days.back().date == b.days.back().date);
}
bool Same(const ScanCodeRecord& a, const ScanCodeRecord& b) {
  return a.store_less == b.store_less && a.commodity_name == b.commodity_name && a.second_image == b.second_image;
}
bool Same(const OptionItem& a, const OptionItem& b) {
  return a.device_auto_id == b.device_auto_id && a.device_name == b.device_name;
}
// Works through the overloads for the element types. An overload for a new element type belongs
// above this template, since ordinary name lookup inside a template sees only what was declared
// before it.
template <class Item>
bool Same(const std::vector<Item>& a, const std::vector<Item>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!Same(a[i], b[i])) return false;
  }
  return true;
}
bool Same(const SdkScanCommodityListInfo& a, const SdkScanCommodityListInfo& b) {
  return a.page == b.page && a.next_cursor == b.next_cursor && Same(a.items, b.items);
}

// Sends the record of `id` from a sender that dies right after the call and
// compares the queue's copy with the model.
template <class Record>
void ExpectScanCopy(ProbeModule& probe, int id, const Record& model) {
  // The callback refers to this local and stays set on the probe after the return. The next call
  // replaces it before its own drain, so a caller must not pump the queue in between.
  Record seen{};
  probe.inspect = [&](int, void*, void* extra) {
    ASSERT_NE(extra, nullptr);
    seen = *static_cast<Record*>(extra);
  };
  SendAndForget(id, model, false, static_cast<int>(sizeof(model)));
  PumpIdle();
  ASSERT_EQ(probe.Ids().back(), id);
  EXPECT_TRUE(Same(seen, model)) << id;
}

TEST(HubletPayloadCopy, ScanCodeRecordsAreCopiedMemberByMember) {
  ProbeModule probe({2475, 2476, 2477, 2478, 2479, 2480, 2481, 2482, 2483, 2484});
  JoinDriver(&probe);
  ExpectScanCopy(probe, 2475, MakeScanRecord());
  ExpectScanCopy(probe, 2476, MakeScanRecord());
  SdkScanHourlyInfo hourly;
  hourly.current_cycle_count = LongText('h');
  hourly.hours = {{7, 12}, {8, 3}};
  ExpectScanCopy(probe, 2477, hourly);
  // The second store has an empty name, so the list mixes a string on the heap with one that has
  // no text to copy.
  ExpectScanCopy(probe, 2478, std::vector<SdkScanStoreItem>{{"301", LongText('s'), "17"}, {"302", "", "5"}});
  SdkScanDailyInfo daily;
  daily.previous_end_date = LongText('d');
  daily.days = {{"2026-12-01", "3"}, {LongText('x'), "4"}};
  ExpectScanCopy(probe, 2479, daily);
  // The length is spelled out because the text contains zero bytes: built from the literal alone,
  // the string would end after PK. The comparison covers all 4 + 300 = 304 characters, so a copy
  // that stops at a zero fails.
  ExpectScanCopy(probe, 2480, std::string("PK\0\0", 4) + LongText('b'));
  ExpectScanCopy(probe, 2481, std::vector<OptionItem>{MakeChannel(), MakeChannel()});
  SdkScanCommodityListInfo list;
  list.page = 3;
  list.next_cursor = 42;
  list.items = {MakeScanRecord(), MakeScanRecord()};
  ExpectScanCopy(probe, 2482, list);
  ExpectScanCopy(probe, 2483, list);
  ExpectScanCopy(probe, 2484, MakeChannel());
}

TEST(HubletPayloadCopy, StoreEventRecordsAreCopiedMemberByMember) {
  ProbeModule probe({SDKMSG_GET_EXAM_RELATED_EVENT, SDKMSG_CREATE_STORE_EVENT2});
  JoinDriver(&probe);
  SdkEventListInfo list;
  list.property_id = 77;
  list.items.resize(3);
  // The mark sits in the last of three elements, so a copy that loses the tail of the list is
  // noticed.
  list.items[2].event_id = 903;
  SdkEventListInfo seenList;
  probe.inspect = [&](int, void*, void* extra) {
    ASSERT_NE(extra, nullptr);
    seenList = *static_cast<SdkEventListInfo*>(extra);
  };
  SendAndForget(SDKMSG_GET_EXAM_RELATED_EVENT, list, false, static_cast<int>(sizeof(list)));
  PumpIdle();
  EXPECT_EQ(seenList.property_id, 77);
  ASSERT_EQ(seenList.items.size(), 3u);
  EXPECT_EQ(seenList.items[2].event_id, 903);

  SdkStoreEventInfo event;
  event.user_ids = LongText('u');
  event.pictures.resize(2);
  // This long key is a string inside an element of a vector inside the record. Copying the
  // vector's own bytes would leave both the element and its text with the sender.
  event.pictures[1].strKey = LongText('k');
  event.caller_value = 5;
  SdkStoreEventInfo seenEvent;
  probe.inspect = [&](int, void*, void* extra) {
    ASSERT_NE(extra, nullptr);
    seenEvent = *static_cast<SdkStoreEventInfo*>(extra);
  };
  SendAndForget(SDKMSG_CREATE_STORE_EVENT2, event, false, static_cast<int>(sizeof(event)));
  PumpIdle();
  EXPECT_EQ(seenEvent.user_ids, LongText('u'));
  ASSERT_EQ(seenEvent.pictures.size(), 2u);
  EXPECT_EQ(seenEvent.pictures[1].strKey, LongText('k'));
  EXPECT_EQ(seenEvent.caller_value, 5);
}

TEST(HubletPayloadCopy, CloudStorageAnswersCopyTheQueryOrThePlainAddress) {
  static ProbeModule queries({2388, 2390, 2391});
  JoinDriver(&queries);
  for (int id : {2388, 2390, 2391}) {
    SdkCloudStorageParam seen;
    queries.inspect = [&](int, void*, void* extra) {
      ASSERT_NE(extra, nullptr);
      seen = *static_cast<SdkCloudStorageParam*>(extra);
    };
    SendAndForget(id, MakeCloudQuery(), false, 156);
    PumpIdle();
    EXPECT_EQ(seen.strStartTime, LongText('s')) << id;
    EXPECT_EQ(seen.strEndTime, LongText('e')) << id;
    EXPECT_EQ(seen.strSign, LongText('g')) << id;
    EXPECT_STREQ(seen.achDeviceId, "dev-1");
    EXPECT_EQ(seen.nChannelId, 3);
  }
  // This probe is still joined and takes 2391 as well. Its callback refers to the `seen` of a
  // finished loop turn and would read the text sent below as a query, so it has to be cleared
  // before the next drain.
  queries.inspect = nullptr;
  ProbeModule probe({2391});
  JoinDriver(&probe);
  std::string address;
  probe.inspect = [&](int, void*, void* extra) { address = static_cast<const char*>(extra); };
  auto field = std::make_unique<char[]>(1024);
  // Zeros behind the text keep it terminated, and they make the whole 1024 bytes defined for a
  // copy by size.
  std::memset(field.get(), 0, 1024);
  std::strcpy(field.get(), "https://127.0.0.1/play.m3u8");
  SdkResult result{};
  // Id 2391 came with a query record and a size of 156 in the loop above. Here it comes with plain
  // text and a size of 1024, and the callback must get the text unchanged.
  OnHubNotify(2391, &result, field.get(), sizeof(result), 1024);
  field.reset();
  PumpIdle();
  EXPECT_EQ(address, "https://127.0.0.1/play.m3u8");
}

// The PTZ answer's holder record, or the bare operation of a transport
// failure, reaches the module as one whole holder record.
TEST(HubletPayloadCopy, PtzAnswersBecomeAWholeHolderRecord) {
  ProbeModule probe({SDKMSG_PLAYER_CONTROL});
  JoinDriver(&probe);
  SdkPlayerControlInfo seen{};
  probe.inspect = [&](int, void*, void* extra) {
    ASSERT_NE(extra, nullptr);
    seen = *static_cast<SdkPlayerControlInfo*>(extra);
  };
  SdkResult result{};
  SdkPlayerControlInfo holder{};
  holder.nUserId = 777;
  holder.nControl = 3;
  std::strcpy(holder.achRealName, "Ann Lee");
  OnHubNotify(SDKMSG_PLAYER_CONTROL, &result, &holder, sizeof(result), sizeof(holder));
  PumpIdle();
  EXPECT_EQ(seen.nUserId, 777);
  EXPECT_EQ(seen.nControl, 3);
  EXPECT_STREQ(seen.achRealName, "Ann Lee");
  result.nCode = 1;
  const int32_t operation = 5;
  // Four bytes are sent, fewer than a holder record has, yet the callback reads a whole
  // SdkPlayerControlInfo. The queue therefore has to build that record around the operation:
  // nControl becomes 5 and the rest is empty. `seen` still holds user 777 and a name from the
  // first answer, so the zeros below prove that it was overwritten.
  OnHubNotify(SDKMSG_PLAYER_CONTROL, &result, const_cast<int32_t*>(&operation), sizeof(result), sizeof(operation));
  PumpIdle();
  EXPECT_EQ(seen.nUserId, 0) << "nobody named";
  EXPECT_EQ(seen.nControl, 5);
  EXPECT_STREQ(seen.achRealName, "");
}

TEST(HubletPayloadCopy, PlayerEventsKeepTheWholeSerialOfTheirChannel) {
  std::vector<int> ids;
  // The range gives 14 ids and 2944 makes 15. They share one record type, and it travels as the
  // first payload, so the callback reads `data` here and not `extra`.
  for (int id = 2916; id <= 2929; ++id) ids.push_back(id);
  ids.push_back(2944);
  ProbeModule probe(ids);
  JoinDriver(&probe);
  for (int id : ids) {
    DeviceChannel seen;
    probe.inspect = [&](int, void* data, void*) {
      ASSERT_NE(data, nullptr);
      seen = *static_cast<DeviceChannel*>(data);
    };
    DeviceChannel model{LongText('z'), 3, 20};
    SendAndForget(id, model, true, static_cast<int>(sizeof(DeviceChannel)));
    PumpIdle();
    EXPECT_EQ(seen.serial, LongText('z')) << id;
    EXPECT_EQ(seen.channel, 3);
    EXPECT_EQ(seen.upload_rate, 20);
  }
}

TEST(HubletPayloadCopy, PlainRecordsAreCopiedBySize) {
  ProbeModule probe({2249});
  JoinDriver(&probe);
  SdkUserInfo seenInfo{};
  SdkResult seenResult{};
  probe.inspect = [&](int, void* data, void* extra) {
    seenResult = *static_cast<SdkResult*>(data);
    seenInfo = *static_cast<SdkUserInfo*>(extra);
  };
  // Result and info are separate heap objects and both are freed before the drain, so both
  // payloads need a copy of their own.
  auto result = std::make_unique<SdkResult>();
  result->nCode = 0;
  result->nExtra = 77;
  std::strcpy(result->achReserved, "ok");
  auto info = std::make_unique<SdkUserInfo>();
  // Zeroing by memset is valid only while SdkUserInfo stays a flat record; a string or list member
  // would be destroyed by it.
  std::memset(info.get(), 0, sizeof(SdkUserInfo));
  info->dwUserId = 5;
  std::strcpy(info->achRealName, "Zhang");
  OnHubNotify(2249, result.get(), info.get(), sizeof(SdkResult), sizeof(SdkUserInfo));
  result.reset();
  info.reset();
  PumpIdle();
  EXPECT_EQ(seenResult.nExtra, 77);
  EXPECT_STREQ(seenResult.achReserved, "ok");
  EXPECT_EQ(seenInfo.dwUserId, 5);
  EXPECT_STREQ(seenInfo.achRealName, "Zhang");
}

// The human-alarm results are flat blocks of any length (a page header with
// its records, a text of store ids): copied whole by their size.
TEST(HubletPayloadCopy, HumanAlarmBlocksAreCopiedWholeBySize) {
  SdkPageHeader header{};
  header.total = 9;
  // The count matches the two records that follow, so nothing is trimmed and the copy can be
  // compared byte for byte with the block that was sent.
  header.count = 2;
  std::vector<SdkHumanAlarmInfo> alarms(2);
  // This and the memcpy calls below treat the alarms as raw bytes, which holds only while
  // SdkHumanAlarmInfo has no member that owns memory.
  std::memset(alarms.data(), 0, alarms.size() * sizeof(SdkHumanAlarmInfo));
  alarms[1].id = 802;
  std::strcpy(alarms[1].alias, "Front \"door\" & 北");
  alarms[1].rects[9].h = 80;
  auto page = std::make_unique<std::vector<uint8_t>>(sizeof(header) + alarms.size() * sizeof(SdkHumanAlarmInfo));
  std::memcpy(page->data(), &header, sizeof(header));
  std::memcpy(page->data() + sizeof(header), alarms.data(), alarms.size() * sizeof(SdkHumanAlarmInfo));
  auto stores = std::make_unique<std::string>("301,302,");

  ProbeModule probe({SDKMSG_QUERY_HUMAN_ALARM, SDKMSG_GET_HUMAN_ALARM_STORE});
  JoinDriver(&probe);
  std::vector<uint8_t> seenPage;
  std::string seenStores;
  probe.inspect = [&](int id, void*, void* extra) {
    ASSERT_NE(extra, nullptr);
    if (id == SDKMSG_QUERY_HUMAN_ALARM) {
      const auto* bytes = static_cast<const uint8_t*>(extra);
      // The callback is not told the length of the block, so it reads one header and two records,
      // which is exactly what is sent below. Change the number of alarms and this has to change
      // with it.
      seenPage.assign(bytes, bytes + sizeof(header) + 2 * sizeof(SdkHumanAlarmInfo));
    } else {
      seenStores = static_cast<const char*>(extra);
    }
  };
  SdkResult result{};
  OnHubNotify(SDKMSG_QUERY_HUMAN_ALARM, &result, page->data(), sizeof(result), static_cast<int>(page->size()));
  // The text has 8 characters and 9 bytes are passed. The added byte is the terminator, without
  // which the callback could not read the copy as a C string.
  OnHubNotify(SDKMSG_GET_HUMAN_ALARM_STORE, &result, stores->data(), sizeof(result),
              static_cast<int>(stores->size() + 1));
  // Keeps the bytes for the comparison, because the page itself is gone by the time the queue is
  // drained.
  const std::vector<uint8_t> sent = *page;
  page.reset();
  stores.reset();
  PumpIdle();
  EXPECT_EQ(seenPage, sent);
  SdkHumanAlarmInfo last{};
  // Steps over the header and the first record to the one that carries the marks. Copying it out
  // avoids reading the struct through a byte pointer that may not be aligned for it.
  std::memcpy(&last, seenPage.data() + sizeof(header) + sizeof(SdkHumanAlarmInfo), sizeof(last));
  EXPECT_EQ(last.id, 802);
  EXPECT_STREQ(last.alias, "Front \"door\" & 北");
  EXPECT_EQ(last.rects[9].h, 80);
  EXPECT_EQ(seenStores, "301,302,");
}

// Sends `model` as the extra record of `id` from a sender that is gone
// before the drain, and hands the queue's copy to `check`; `size` is what
// apigate passes, not the record's size.
template <class Record>
void ExpectDeepCopy(int id, const Record& model, int size, const std::function<void(const Record&)>& check) {
  // The probe lives for one call and takes one id. Callers name Record explicitly, since it cannot
  // be deduced from a lambda passed for the std::function parameter.
  ProbeModule probe({id});
  JoinDriver(&probe);
  // The checks run inside the callback, so a notification that never arrived would pass without a
  // single check. This flag turns that case into a failure.
  bool seen = false;
  probe.inspect = [&](int, void*, void* extra) {
    ASSERT_NE(extra, nullptr) << id;
    seen = true;
    check(*static_cast<const Record*>(extra));
  };
  SendAndForget(id, model, false, size);
  PumpIdle();
  EXPECT_TRUE(seen) << id;
}

SdkExamPageInfo MakeExamPage() {
  SdkExamPageInfo page;
  page.nTag = 3;
  page.vecTasks.push_back(SdkExamNameItem{11, "opening check"});
  page.vecTemplates.push_back(SdkExamNameItem{21, "safety"});
  return page;
}

TEST(HubletPayloadCopy, InspectionListsAreCopiedWithTheirLists) {
  for (int id : {SDKMSG_GET_EXAM_TEMPLATE_ALL, SDKMSG_GET_EXAM_TASK2, SDKMSG_GET_EXAM_TASK3}) {
    ExpectDeepCopy<SdkExamPageInfo>(id, MakeExamPage(), 20, [&](const SdkExamPageInfo& copy) {
      EXPECT_EQ(copy.nTag, 3) << id;
      ASSERT_EQ(copy.vecTasks.size(), 1u) << id;
      EXPECT_STREQ(copy.vecTasks[0].achTitle, "opening check");
      ASSERT_EQ(copy.vecTemplates.size(), 1u) << id;
      EXPECT_EQ(copy.vecTemplates[0].nId, 21);
    });
  }

  SdkExamUserListInfo people;
  people.nTag = 8;
  people.lstGroups.emplace_back();
  // The users sit in a list inside an element of another list, so the copy has to go down two
  // levels to keep this name.
  people.lstGroups.back().lstUsers.push_back(SdkUserInfo{});
  std::strcpy(people.lstGroups.back().lstUsers.back().achRealName, "Li");
  for (int id : {SDKMSG_GET_EXAM_CREATOR_LIST, SDKMSG_GET_ADMIN_LIST, SDKMSG_GET_EXAM_ADUITOR_LIST}) {
    // The size passed is 4, too small for a record with a tag and a list, so the copy cannot go by
    // it.
    ExpectDeepCopy<SdkExamUserListInfo>(id, people, 4, [&](const SdkExamUserListInfo& copy) {
      EXPECT_EQ(copy.nTag, 8) << id;
      ASSERT_EQ(copy.lstGroups.size(), 1u) << id;
      ASSERT_EQ(copy.lstGroups.front().lstUsers.size(), 1u) << id;
      EXPECT_STREQ(copy.lstGroups.front().lstUsers.front().achRealName, "Li");
    });
  }

  SdkExamTemplateDetail detail;
  detail.vecCategories.resize(2);
  // The lists get different lengths, 2 and 3, and the mark goes into the last item, so a shortened
  // list would show.
  detail.vecItems.resize(3);
  detail.vecItems[2].nCategoryId = 120;
  ExpectDeepCopy<SdkExamTemplateDetail>(SDKMSG_GET_EXAM_TEMPLATE_DETAILS, detail, 16,
                                        [](const SdkExamTemplateDetail& copy) {
                                          EXPECT_EQ(copy.vecCategories.size(), 2u);
                                          ASSERT_EQ(copy.vecItems.size(), 3u);
                                          EXPECT_EQ(copy.vecItems[2].nCategoryId, 120);
                                        });

  SdkStoreExamPage records;
  records.nTotalCount = 9;
  records.vecItems.resize(2);
  records.vecItems[1].nExamineId = 77;
  ExpectDeepCopy<SdkStoreExamPage>(SDKMSG_GET_STORE_EXAM_PAGE2, records, 20, [](const SdkStoreExamPage& copy) {
    EXPECT_EQ(copy.nTotalCount, 9);
    ASSERT_EQ(copy.vecItems.size(), 2u);
    EXPECT_EQ(copy.vecItems[1].nExamineId, 77);
  });

  SdkExamTaskPage tasks;
  tasks.nNextPage = 2;
  tasks.vecTasks.emplace_back();
  // Beyond its list, this page needs the long title of an element to be copied, which rules out
  // copying the elements as bytes.
  tasks.vecTasks.back().strTitle = LongText('t');
  ExpectDeepCopy<SdkExamTaskPage>(SDKMSG_GET_EXAM_TASK_LIST, tasks, 24, [](const SdkExamTaskPage& copy) {
    EXPECT_EQ(copy.nNextPage, 2);
    ASSERT_EQ(copy.vecTasks.size(), 1u);
    EXPECT_EQ(copy.vecTasks[0].strTitle, LongText('t'));
  });
}

// The audit permission is the parser's answer (0 for an audit of type 2
// the user may not take); the copy keeps it rather than granting it.
TEST(HubletPayloadCopy, AnInspectionDetailIsCopiedWholeWithItsAuditPermission) {
  // Both values are sent with the same audit type, so a copy that forced the permission to either
  // one would fail in one of the two turns.
  for (int32_t mayAudit : {0, 1}) {
    SdkStoreExamDetail detail;
    detail.nStoreId = 301;
    detail.nAuditType = 2;
    detail.nMayAudit = mayAudit;
    std::strcpy(detail.achTitle, "Shop floor");
    detail.lstCategories.emplace_back();
    std::strcpy(detail.lstCategories.back().achTitle, "Shelves");
    detail.lstAssessors.push_back(SdkUserInfo{});
    detail.lstAssessors.back().dwUserId = 502;
    // Here the size passed is the record's own, but the elements of its two lists still lie
    // outside those bytes and have to be copied as lists.
    ExpectDeepCopy<SdkStoreExamDetail>(SDKMSG_GET_EXAM_DETAILS_2, detail, static_cast<int>(sizeof(detail)),
                                       [&](const SdkStoreExamDetail& copy) {
                                         EXPECT_EQ(copy.nMayAudit, mayAudit);
                                         EXPECT_EQ(copy.nStoreId, 301);
                                         EXPECT_STREQ(copy.achTitle, "Shop floor");
                                         ASSERT_EQ(copy.lstCategories.size(), 1u);
                                         EXPECT_STREQ(copy.lstCategories.front().achTitle, "Shelves");
                                         ASSERT_EQ(copy.lstAssessors.size(), 1u);
                                         EXPECT_EQ(copy.lstAssessors.front().dwUserId, 502);
                                       });
  }
}

TEST(HubletPayloadCopy, FaceSnapshotsAreCopiedWithTheirList) {
  std::vector<SdkFaceDeviceInfo> snapshots(2);
  std::memset(snapshots.data(), 0, snapshots.size() * sizeof(SdkFaceDeviceInfo));
  // Too large for 32 bits, where the highest unsigned value is 4294967295. An id narrowed on the
  // way would come back as 105032705.
  snapshots[1].llPicId = 4400000001;
  std::strcpy(snapshots[1].achPicUrl, "https://pictures.example/snap/1.jpg");
  // The size passed is that of the vector object, not of its two elements, so it says nothing
  // about how much there is to copy.
  ExpectDeepCopy<std::vector<SdkFaceDeviceInfo>>(
      SDKMSG_GET_FACE_SNAPPIC_LIST, snapshots, static_cast<int>(sizeof(snapshots)),
      [](const std::vector<SdkFaceDeviceInfo>& copy) {
        ASSERT_EQ(copy.size(), 2u);
        EXPECT_EQ(copy[1].llPicId, 4400000001);
        EXPECT_STREQ(copy[1].achPicUrl, "https://pictures.example/snap/1.jpg");
      });
}

// A page whose header names more records than came with it is copied with
// the count cut down to those that came (a negative count to none), so the
// reader of the copy stays inside it.
TEST(HubletPayloadCopy, PagedAnswersNameNoMoreRecordsThanCameWithThem) {
  struct Row {
    int32_t named;
    size_t sent;
    int32_t kept;
  };
  // The number kept follows from the block's size. In the second row the header names 5, but the
  // bytes behind it hold 2 records, so 2 is kept. In the third row -3 becomes 0 although one
  // record came. The last row is a bare header.
  for (const Row& row : {Row{2, 2, 2}, Row{5, 2, 2}, Row{-3, 1, 0}, Row{0, 0, 0}}) {
    SdkPageHeader header{10, 1, 40, row.named};
    std::vector<uint8_t> block(sizeof(header) + row.sent * sizeof(SdkHumanAlarmOp));
    std::memcpy(block.data(), &header, sizeof(header));
    ProbeModule probe({SDKMSG_QUERY_HUMAN_ALARM_OP});
    JoinDriver(&probe);
    // A value that no row expects, so a callback that never ran cannot pass for a count of 0.
    int32_t seenCount = -99;
    probe.inspect = [&](int, void*, void* extra) {
      ASSERT_NE(extra, nullptr);
      seenCount = static_cast<const SdkPageHeader*>(extra)->count;
    };
    SdkResult result{};
    OnHubNotify(SDKMSG_QUERY_HUMAN_ALARM_OP, &result, block.data(), sizeof(result), static_cast<int>(block.size()));
    PumpIdle();
    EXPECT_EQ(seenCount, row.kept) << "named " << row.named << ", sent " << row.sent;
  }

  // The block is a plain count followed by room for one manager. The count says 3, so the copy has
  // to say 1.
  std::vector<uint8_t> managers(sizeof(int32_t) + sizeof(SdkHumanStoreManager));
  const int32_t named = 3;
  std::memcpy(managers.data(), &named, sizeof(named));
  ProbeModule probe({SDKMSG_GET_HUMAN_STORE_MANAGER});
  JoinDriver(&probe);
  int32_t seenManagers = -99;
  probe.inspect = [&](int, void*, void* extra) { seenManagers = *static_cast<const int32_t*>(extra); };
  SdkResult result{};
  OnHubNotify(SDKMSG_GET_HUMAN_STORE_MANAGER, &result, managers.data(), sizeof(result),
              static_cast<int>(managers.size()));
  PumpIdle();
  EXPECT_EQ(seenManagers, 1);

  // There is room for one item behind the head, whose last value is 4. The copy's item_count has
  // to come out as 1.
  std::vector<uint8_t> faces(sizeof(SdkFaceListInfo) + sizeof(SdkFaceListItem));
  const SdkFaceListInfo head{2, 1, 30, 4};
  std::memcpy(faces.data(), &head, sizeof(head));
  ProbeModule faceProbe({SDKMSG_GET_FACE_LIST});
  JoinDriver(&faceProbe);
  int32_t seenFaces = -99;
  faceProbe.inspect = [&](int, void*, void* extra) {
    seenFaces = static_cast<const SdkFaceListInfo*>(extra)->item_count;
  };
  OnHubNotify(SDKMSG_GET_FACE_LIST, &result, faces.data(), sizeof(result), static_cast<int>(faces.size()));
  PumpIdle();
  EXPECT_EQ(seenFaces, 1) << "a face list page the same way";

  // The multi-store heat-map stores: the ids that came, as a list.
  auto ids = std::make_unique<std::vector<int32_t>>(std::vector<int32_t>{301, 302, 41});
  ProbeModule storeProbe({SDKMSG_GET_MULI_HOT_STORE});
  JoinDriver(&storeProbe);
  std::vector<int32_t> seenStores;
  // The sender passes a bare array of ids, but the callback reads a std::vector, so the queue has
  // to build one. Its length comes from the size: 12 bytes at 4 bytes an id make the three ids.
  storeProbe.inspect = [&](int, void*, void* extra) { seenStores = *static_cast<const std::vector<int32_t>*>(extra); };
  OnHubNotify(SDKMSG_GET_MULI_HOT_STORE, &result, ids->data(), sizeof(result),
              static_cast<int>(ids->size() * sizeof(int32_t)));
  ids.reset();
  PumpIdle();
  EXPECT_EQ(seenStores, (std::vector<int32_t>{301, 302, 41}));
}

TEST(HubletPayloadCopy, LogoutReleasesTheCopiesItDiscards) {
  ProbeModule probe({2328, 2916});
  JoinDriver(&probe);
  // The dots travel as the second payload and the channels as the first, so the discard has to
  // release copies in both positions. Both records own long strings, which have to be freed along
  // with them.
  for (int i = 0; i < 3; ++i) {
    SendAndForget(2328, MakeDevDot(), false, 160);
    SendAndForget(2916, DeviceChannel{LongText('q'), 1, 2}, true, static_cast<int>(sizeof(DeviceChannel)));
  }
  Logout();  // a copy left behind shows up in the leak check at exit
  PumpIdle();
  // The pump after the logout delivers none of the six notifications that were waiting.
  EXPECT_TRUE(probe.Calls().empty());
}

}  // namespace
