// Commodity records and channel settings end to end against the simulator
// over the small world's scan records. Store 301 has, newest first: 5
// (Battery, 14 December 10:00), 4 (Tyre, 07:40, three pictures), 3
// ("wiper 12,f", 07:05, not deletable), 2 (Tyre, 13 December) and 1 (Tyre,
// 30 November); store 302 has 6 (Tyre, 14 December 07:30, one picture) and
// 7. Channel 2 of device 7003 (store 301) has the scan-code setting on.
#include <string>

#include "scan_fixture.h"

namespace {

// Runs commodity and channel calls through the SDK against the simulator and checks both sides:
// what was sent and what the notification delivered. Results arrive asynchronously, so a test
// takes a mark, posts the call, then waits for the first matching result copied after that mark.
// Taking the mark later could miss a quick answer. The sent query or body is then read from the
// simulator's journal. Deletions and setting writes change the simulated world, and later calls in
// the same test observe the change.
class ScanCommodities : public ScanFixture {
 protected:
  // Keeps the order of the answer, so comparing the ids also checks the sorting.
  static std::vector<std::string> ItemIds(const ScanNotice& notice) {
    std::vector<std::string> ids;
    for (const ScanCodeRecord& item : notice.list.items) ids.push_back(item.id);
    return ids;
  }
  // Joins device and channel, as in "7003/2", since a channel number alone does not tell devices
  // apart.
  static std::vector<std::string> ChannelsOf(const ScanNotice& notice) {
    std::vector<std::string> channels;
    for (const OptionItem& item : notice.channels) channels.push_back(item.device_auto_id + "/" + item.channel_id);
    return channels;
  }
  // Fixes the store to 301 and the period to 1 to 14 December, which leaves records 5, 4, 3 and 2;
  // record 1 of 30 November falls outside. The start is checked with EXPECT because gtest's ASSERT
  // macros cannot be used in a function that returns a value.
  ScanNotice PageList(int page, int count, int sort) {
    const size_t mark = Mark();
    EXPECT_EQ(Sdk_Scan_Get_Commmodity_List2(0, page, count, 301, "2026-12-01", "2026-12-14", sort), 0);
    return Next(SDKMSG_SCAN_GET_COMMMODITY_LIST2, mark);
  }
  ScanNotice ChannelsOfStore(int storeId) {
    const size_t mark = Mark();
    EXPECT_EQ(Sdk_ScanCode_Get_Device_List(storeId), 0);
    return Next(SDKMSG_SCAN_CODE_GET_DEVICE_LIST, mark);
  }
};

TEST_F(ScanCommodities, ADetailWithoutStoreIsTheNewestOfAnyStoreAndIsFlagged) {
  const size_t mark = Mark();
  // Store 0 means no store: the key is left out of the query and the record comes back with
  // store_less 1. Record 4 (07:40) wins over store 302's record 6 (07:30).
  ASSERT_EQ(Sdk_Scan_Get_Commodity_Detail(0, "c-9"), 0);
  const ScanNotice notice = Next(SDKMSG_SCAN_GET_COMMODITY_DETAIL, mark);
  EXPECT_EQ(notice.result.nCode, 0);
  EXPECT_EQ(notice.record.store_less, 1);
  EXPECT_EQ(notice.record.id, "4");
  EXPECT_EQ(notice.record.store_id, "301");
  EXPECT_EQ(notice.record.store_name, "North One");
  EXPECT_EQ(notice.record.commodity_name, "Tyre");
  EXPECT_EQ(notice.record.tread_pattern, "zigzag");
  EXPECT_EQ(notice.record.tread_size, "205");
  // Three pictures: the third is not kept.
  EXPECT_EQ(notice.record.first_image, "http://img.example/scan/4a.jpg");
  EXPECT_EQ(notice.record.second_image, "http://img.example/scan/4b.jpg");
  EXPECT_EQ(notice.record.create_time, "1797234000") << "2026-12-14 07:40:00 UTC";
  EXPECT_EQ(notice.record.could_destroy, 0);
  EXPECT_EQ(LastQuery(kScanReport, "/scan/commodity/detail").find("store_id"), std::string::npos);
  // A single call must give a single notification, so a duplicate would fail here.
  EXPECT_EQ(IdsSince(mark), std::vector<int>{SDKMSG_SCAN_GET_COMMODITY_DETAIL});
}

TEST_F(ScanCommodities, ADetailOfAStoreFindsItsRecordByTheEncodedCommodityId) {
  struct Row {
    int storeId;
    const char* commodityId;
    const char* sentKeys;
    const char* id;
    const char* secondImage;
  };
  // The same commodity id c-9 gives record 6 under store 302 but record 4 without a store. The
  // second row shows the encoding: the space is sent as a plus and the comma as %2C, yet the
  // record returns the plain text.
  for (const Row& row : {Row{302, "c-9", "&store_id=302&commodity_id=c-9", "6", ""},
                         Row{301, "wiper 12,f", "&store_id=301&commodity_id=wiper+12%2Cf", "3", ""}}) {
    SCOPED_TRACE(row.commodityId);
    const size_t mark = Mark();
    ASSERT_EQ(Sdk_Scan_Get_Commodity_Detail(row.storeId, row.commodityId), 0);
    const ScanNotice notice = Next(SDKMSG_SCAN_GET_COMMODITY_DETAIL, mark);
    EXPECT_EQ(notice.result.nCode, 0);
    EXPECT_EQ(notice.record.store_less, 0);
    EXPECT_EQ(notice.record.id, row.id);
    EXPECT_EQ(notice.record.commodity_id, row.commodityId);
    // An empty string is expected for a missing picture: record 6 has one and the wiper has none.
    EXPECT_EQ(notice.record.second_image, row.secondImage);
    EXPECT_NE(LastQuery(kScanReport, "/scan/commodity/detail").find(row.sentKeys), std::string::npos);
  }
}

// One cursor call with the query it must send and the list it must return. The row's ids also give
// the expected item count.
struct CursorRow {
  int mode;
  int cursor;
  const char* start;
  const char* end;
  const char* sentCursor;  // null: no cursor key
  const char* sentTimes;
  std::vector<std::string> ids;
  int currentCursor;
  int nextCursor;
};

TEST_F(ScanCommodities, TheCursorListSendsTheCursorOnlyForModeZeroAndBoundsDates) {
  // The first two rows walk one list: cursor 0 returns 5 and 4 with next cursor 2, and cursor 2
  // returns 3 and 2 with next cursor 0, the end. Bare dates are widened to whole days, from
  // 00:00:00 to 23:59:59. Times already given, as in the third row, pass unchanged. Modes 1 and 2
  // are handed cursor 2 too, but must neither send nor report it.
  const CursorRow rows[] = {
      {0,
       0,
       "2026-12-01",
       "2026-12-14",
       nullptr,
       "&start_time=2026-12-01+00%3A00%3A00&end_time=2026-12-14+23%3A59%3A59",
       {"5", "4"},
       0,
       2},
      {0,
       2,
       "2026-12-01",
       "2026-12-14",
       "&cursor=2",
       "&start_time=2026-12-01+00%3A00%3A00&end_time=2026-12-14+23%3A59%3A59",
       {"3", "2"},
       2,
       0},
      {1,
       2,
       "2026-12-14 07:00:00",
       "2026-12-14 08:00:00",
       nullptr,
       "&start_time=2026-12-14+07%3A00%3A00&end_time=2026-12-14+08%3A00%3A00",
       {"4", "3"},
       0,
       0},
      {2,
       2,
       "2026-12-13",
       "2026-12-13",
       nullptr,
       "&start_time=2026-12-13+00%3A00%3A00&end_time=2026-12-13+23%3A59%3A59",
       {"2"},
       0,
       0},
  };
  for (const CursorRow& row : rows) {
    // Gives each row its own number in a failure message: 0, 2, 102 and 202.
    SCOPED_TRACE(row.mode * 100 + row.cursor);
    const size_t mark = Mark();
    ASSERT_EQ(Sdk_Scan_Get_Commmodity_List(row.mode, 7, 2, row.cursor, 301, row.start, row.end, 0), 0);
    const ScanNotice notice = Next(SDKMSG_SCAN_GET_COMMMODITY_LIST, mark);
    EXPECT_EQ(notice.result.nCode, 0);
    EXPECT_EQ(notice.list.mode, row.mode);
    // The 7 has no effect on which records come back; it is returned to the caller as passed.
    EXPECT_EQ(notice.list.page, 7);
    EXPECT_EQ(notice.list.current_count, static_cast<int>(row.ids.size()));
    EXPECT_EQ(notice.list.current_cursor, row.currentCursor);
    EXPECT_EQ(notice.list.next_cursor, row.nextCursor);
    // The cursor list reports no total, even though records were found; the page list does.
    EXPECT_EQ(notice.list.total_count, 0);
    EXPECT_EQ(ItemIds(notice), row.ids);
    // Stays 0 here even for record 2, which the page list reports as deletable, so a caller cannot
    // decide on deletion from this list.
    for (const ScanCodeRecord& item : notice.list.items) EXPECT_EQ(item.could_destroy, 0) << item.id;
    const std::string query = LastQuery(kScanReport, "/scan/commodity/cursor");
    // The added 1 steps over the ampersand. If an expected cursor were missing, npos + 1 would
    // wrap to 0 while the left side stays npos, so the check still fails.
    EXPECT_EQ(query.find("cursor="), row.sentCursor ? query.find(row.sentCursor) + 1 : std::string::npos);
    // Matched as one piece, which fixes the order count, cursor, store, times, sort and shows that
    // nothing stands between them.
    EXPECT_NE(query.find(std::string("&count=2") + (row.sentCursor ? row.sentCursor : "") + "&store_ids=301" +
                         row.sentTimes + "&sort=0"),
              std::string::npos)
        << query;
  }
}

TEST_F(ScanCommodities, ThePageListFillsTheTotalAndEachItemsDeletabilityInEitherOrder) {
  // Four records match, newest first 5, 4, 3, 2, so the second page of two holds 3 and 2.
  const ScanNotice newest = PageList(2, 2, 0);
  EXPECT_EQ(newest.result.nCode, 0);
  EXPECT_EQ(newest.list.page, 2);
  EXPECT_EQ(newest.list.page_count, 2);
  EXPECT_EQ(newest.list.total_count, 4);
  EXPECT_EQ(newest.list.current_cursor, 0);
  EXPECT_EQ(newest.list.next_cursor, 0);
  // Must be fatal, since the lines below index both items.
  ASSERT_EQ(ItemIds(newest), (std::vector<std::string>{"3", "2"}));
  EXPECT_EQ(newest.list.items[0].could_destroy, 0);
  EXPECT_EQ(newest.list.items[1].could_destroy, 1);
  // Each item starts from an empty record: the wiper has no pictures.
  EXPECT_EQ(newest.list.items[0].first_image, "");
  EXPECT_EQ(newest.list.items[1].first_image, "http://img.example/scan/2.jpg");
  EXPECT_NE(LastQuery(kScanReport, "/scan/commodity/page").find("&count=2&page=2&store_ids=301&"), std::string::npos);
  // Sort 1 turns the order round before paging: 2, 3, 4, 5, so the first page holds 2 and 3.
  const ScanNotice oldest = PageList(1, 2, 1);
  EXPECT_EQ(ItemIds(oldest), (std::vector<std::string>{"2", "3"}));
  EXPECT_NE(LastQuery(kScanReport, "/scan/commodity/page").find("&sort=1"), std::string::npos);
}

TEST_F(ScanCommodities, APeriodWithoutRecordsStillReports) {
  const size_t mark = Mark();
  // No record lies in January, and the caller must still get a result with code 0, or it would
  // wait forever.
  ASSERT_EQ(Sdk_Scan_Get_Commmodity_List2(1, 1, 20, 301, "2026-01-01 00:00:00", "2026-01-02 00:00:00", 0), 0);
  const ScanNotice notice = Next(SDKMSG_SCAN_GET_COMMMODITY_LIST2, mark);
  EXPECT_EQ(notice.result.nCode, 0);
  EXPECT_EQ(notice.list.total_count, 0);
  EXPECT_TRUE(notice.list.items.empty());
}

TEST_F(ScanCommodities, ADeleteReportsItsTagAndOnlyDeletableRecordsGo) {
  struct Row {
    int recordId;
    int tag;
    bool deleted;
  };
  // The rows depend on their order: record 2 is deleted, record 3 is refused as not deletable, and
  // the repeat on record 2 fails because it is already gone. The tag differs each time, so each
  // answer can be matched to its own call even when the record is the same.
  for (const Row& row : {Row{2, 5, true}, Row{3, 6, false}, Row{2, 7, false}}) {
    SCOPED_TRACE(row.recordId * 10 + row.tag);
    const size_t mark = Mark();
    ASSERT_EQ(Sdk_Destroy_Scan_Commodity_Info(row.recordId, row.tag), 0);
    const ScanNotice notice = Next(SDKMSG_DESTROY_SCAN_COMMODITY_INFO, mark);
    EXPECT_EQ(notice.tag, row.tag);
    // Compares success with the expectation and prints the code, because the exact refusal code is
    // not fixed here.
    EXPECT_EQ(notice.result.nCode == 0, row.deleted) << notice.result.nCode;
    EXPECT_EQ(LastBody(kScanReport, "/scan/commodity/destroy"), "&id=" + std::to_string(row.recordId));
  }
  // Reads the store again: record 2 is gone and the refused record 3 is still there.
  EXPECT_EQ(ItemIds(PageList(1, 20, 0)), (std::vector<std::string>{"5", "4", "3"}));
}

TEST_F(ScanCommodities, AChannelSettingIsReadChangedAndListed) {
  size_t mark = Mark();
  ASSERT_EQ(Sdk_ScanCode_Device_Get(7003, 2), 0);
  const ScanNotice channel = Next(SDKMSG_SCAN_CODE_DEVICE_GET, mark);
  EXPECT_EQ(channel.result.nCode, 0);
  EXPECT_EQ(channel.channel.device_auto_id, "7003");
  EXPECT_EQ(channel.channel.channel_id, "2");
  EXPECT_EQ(channel.channel.device_name, "North One recorder");
  EXPECT_EQ(channel.channel.scan_code_setting, "1");
  EXPECT_NE(LastQuery(kScanBase, "/device/get_setting").find("&device_auto_id=7003&channel_id=2"), std::string::npos);

  const ScanNotice before = ChannelsOfStore(301);
  EXPECT_EQ(ChannelsOf(before), std::vector<std::string>{"7003/2"});
  ASSERT_EQ(before.channels.size(), 1u);
  EXPECT_EQ(before.channels[0].device_name, "North One recorder");
  // The list leaves the setting empty although the single reading gave "1"; being listed is what
  // says it is on, because the query asks for scan_code_setting=1.
  EXPECT_EQ(before.channels[0].scan_code_setting, "");
  EXPECT_NE(LastQuery(kScanBase, "/device/store_devices_with_settings").find("&store_id=301&scan_code_setting=1"),
            std::string::npos);

  // A fresh mark leaves the two earlier readings out of the final check on ids.
  mark = Mark();
  ASSERT_EQ(Sdk_ScanCode_Device_Set(7001, 1, 1), 0);
  ASSERT_EQ(Sdk_ScanCode_Device_Set(7003, 2, 0), 0);
  // Both writes answered (they run side by side, in either order).
  ASSERT_TRUE(vextest::WaitUntil([&] {
    // The writes send no notification, so the journal is the place to see them finish. Listing the
    // channels before both are answered could still show the old state. The size test comes first
    // and keeps the two index accesses in range.
    const auto sent = Sent(kScanBase, "/device/set_setting");
    return sent.size() == 2 && sent[0].answeredBy != "pending" && sent[1].answeredBy != "pending";
  }));
  // Joined into one text so that each write can be found whichever arrived first.
  std::string queries;
  for (const cloudsim::JournalEntry& entry : Sent(kScanBase, "/device/set_setting")) queries += entry.request.rawQuery;
  EXPECT_NE(queries.find("&device_auto_id=7001&channel_id=1&scan_code_setting=1"), std::string::npos);
  EXPECT_NE(queries.find("&device_auto_id=7003&channel_id=2&scan_code_setting=0"), std::string::npos);
  // Both changes show at once: 7001/1 was switched on and appears, 7003/2 was switched off and
  // disappears.
  EXPECT_EQ(ChannelsOf(ChannelsOfStore(301)), std::vector<std::string>{"7001/1"});
  // The writes reported nothing: only the list arrived.
  EXPECT_EQ(IdsSince(mark), std::vector<int>{SDKMSG_SCAN_CODE_GET_DEVICE_LIST});
}

}  // namespace
