// Commodity records and channel settings end to end against the simulator.
#include <string>

#include "scan_fixture.h"

namespace {

// Scripts JSON answers for the commodity and device routes, posts a request through the Sdk_
// functions, then checks the record the host copied into the notice and, in places, the query the
// simulator received. A mark is taken before the first post of each test, so that Next and
// IdsSince look only at later notices. The detail, the cursor list and the page list are fed the
// same item but keep different parts of it, and the tests pin down those differences.
class ScanCommodities : public ScanFixture {};

// Shared by the detail and both list tests. It holds more than a record keeps: three images where
// the record has two, and could_destroy "1", which only the page list is expected to pass on. The
// tread fields sit one level down, under "extra".
constexpr char kItem[] =
    R"({"id":"9","store_id":"301","store_name":"North","commodity_id":"c-9","commodity_name":"Tyre",)"
    R"("extra":{"tread_pattern":"zigzag","tread_size":"205"},"images":["a.jpg","b.jpg","c.jpg"],)"
    R"("create_time":"2026-12-14 10:00:00","could_destroy":"1"})";

TEST_F(ScanCommodities, ADetailWithoutStoreSendsNoStoreKeyAndIsFlagged) {
  Script(kScanReport, "GET", "/scan/commodity/detail", 0, kItem);
  const size_t mark = Mark();
  // Store id 0 stands for "no store": it must leave the key out of the query and set store_less to
  // 1. The commodity id holds a space and a comma so that the encoding shows.
  ASSERT_EQ(Sdk_Scan_Get_Commodity_Detail(0, "c 9,x"), 0);
  const ScanNotice notice = Next(SDKMSG_SCAN_GET_COMMODITY_DETAIL, mark);
  EXPECT_EQ(notice.result.nCode, 0);
  EXPECT_EQ(notice.record.store_less, 1);
  EXPECT_EQ(notice.record.commodity_name, "Tyre");
  EXPECT_EQ(notice.record.tread_pattern, "zigzag");
  EXPECT_EQ(notice.record.tread_size, "205");
  EXPECT_EQ(notice.record.first_image, "a.jpg");
  EXPECT_EQ(notice.record.second_image, "b.jpg");
  EXPECT_EQ(notice.record.create_time, "2026-12-14 10:00:00");
  // The answer says "1", yet a detail leaves the field at 0.
  EXPECT_EQ(notice.record.could_destroy, 0);
  const std::string query = LastQuery(kScanReport, "/scan/commodity/detail");
  // Searching for the bare name also rules out a "store_ids" key.
  EXPECT_EQ(query.find("store_id"), std::string::npos);
  EXPECT_NE(query.find("&commodity_id=c+9%2Cx"), std::string::npos);
  // Comparing the whole list proves that one request gives exactly one notice.
  EXPECT_EQ(IdsSince(mark), std::vector<int>{SDKMSG_SCAN_GET_COMMODITY_DETAIL});
}

// The images array is shorter than the record's two image fields, so the missing one must read as
// empty text. With a real store id, store_less is 0 and the store key comes directly before the
// commodity key.
TEST_F(ScanCommodities, ADetailWithOneImageLeavesTheSecondEmpty) {
  Script(kScanReport, "GET", "/scan/commodity/detail", 0, R"({"id":"3","images":["only.jpg"]})");
  const size_t mark = Mark();
  ASSERT_EQ(Sdk_Scan_Get_Commodity_Detail(301, "c-3"), 0);
  const ScanNotice notice = Next(SDKMSG_SCAN_GET_COMMODITY_DETAIL, mark);
  EXPECT_EQ(notice.record.store_less, 0);
  EXPECT_EQ(notice.record.first_image, "only.jpg");
  EXPECT_EQ(notice.record.second_image, "");
  EXPECT_NE(LastQuery(kScanReport, "/scan/commodity/detail").find("&store_id=301&commodity_id=c-3"),
            std::string::npos);
}

// One cursor-list request and the pieces of query it must produce. The expected strings are
// written already encoded, with a space as + and a colon as %3A.
struct CursorRow {
  int mode;
  int cursor;
  const char* start;
  const char* end;
  const char* expectedCursor;  // null: no cursor key
  const char* expectedTimes;
};

TEST_F(ScanCommodities, TheCursorListSendsTheCursorOnlyForModeZeroAndBoundsDates) {
  // A bare date is widened to the whole day: 2026-12-01 starts at 00:00:00 and 2026-12-14 ends at
  // 23:59:59. Times given in full, as in the third row, pass unchanged. The cursor key needs both
  // mode 0 and a cursor other than 0, so the first row sends none, and neither do modes 1 and 2
  // with cursor 40.
  const CursorRow rows[] = {
      {0, 0, "2026-12-01", "2026-12-14", nullptr,
       "&start_time=2026-12-01+00%3A00%3A00&end_time=2026-12-14+23%3A59%3A59"},
      {0, 40, "2026-12-01", "2026-12-14", "&cursor=40",
       "&start_time=2026-12-01+00%3A00%3A00&end_time=2026-12-14+23%3A59%3A59"},
      {1, 40, "2026-12-01 08:00:00", "2026-12-01 09:00:00", nullptr,
       "&start_time=2026-12-01+08%3A00%3A00&end_time=2026-12-01+09%3A00%3A00"},
      {2, 40, "2026-12-01", "2026-12-02", nullptr,
       "&start_time=2026-12-01+00%3A00%3A00&end_time=2026-12-02+23%3A59%3A59"},
  };
  // Scripted once, this answer serves all four rows. Its total_count of 99 is there to show that
  // the cursor list ignores it.
  Script(kScanReport, "GET", "/scan/commodity/cursor", 0,
         std::string(R"({"page_count":"3","current_count":"2","current_cursor":"40","next_cursor":"42",)"
                     R"("total_count":"99","items":[)") +
             kItem + R"(,{"id":"10"}]})");
  for (const CursorRow& row : rows) {
    // Gives each row its own label in a failure message: 0, 40, 140 and 240.
    SCOPED_TRACE(row.mode * 100 + row.cursor);
    const size_t mark = Mark();
    ASSERT_EQ(Sdk_Scan_Get_Commmodity_List(row.mode, 2, 20, row.cursor, 301, row.start, row.end, 0), 0);
    const ScanNotice notice = Next(SDKMSG_SCAN_GET_COMMMODITY_LIST, mark);
    EXPECT_EQ(notice.result.nCode, 0);
    // Mode and page are not in the answer; they come back from the request's own arguments.
    EXPECT_EQ(notice.list.mode, row.mode);
    EXPECT_EQ(notice.list.page, 2);
    EXPECT_EQ(notice.list.page_count, 3);
    // Read from the answer, not echoed: the first row sends cursor 0 and still gets 40 here.
    EXPECT_EQ(notice.list.current_cursor, 40);
    EXPECT_EQ(notice.list.next_cursor, 42);
    EXPECT_EQ(notice.list.total_count, 0);
    ASSERT_EQ(notice.list.items.size(), 2u);
    EXPECT_EQ(notice.list.items[0].could_destroy, 0);
    // The second item starts from an empty record.
    EXPECT_EQ(notice.list.items[1].id, "10");
    EXPECT_EQ(notice.list.items[1].commodity_name, "");
    EXPECT_EQ(notice.list.items[1].first_image, "");
    const std::string query = LastQuery(kScanReport, "/scan/commodity/cursor");
    // The expected text starts with an ampersand, so "cursor=" must be found one character after
    // it. Without an expected cursor, the key must be absent altogether.
    EXPECT_EQ(query.find("cursor="), row.expectedCursor ? query.find(row.expectedCursor) + 1 : std::string::npos);
    // One joined string also checks the order of the keys. For the second row it is count=20,
    // cursor=40, store_ids=301, the two times and sort=0, with nothing in between.
    EXPECT_NE(query.find(std::string("&count=20") + (row.expectedCursor ? row.expectedCursor : "") +
                         "&store_ids=301" + row.expectedTimes + "&sort=0"),
              std::string::npos)
        << query;
  }
}

// The counterpart of the cursor list: total_count and could_destroy are filled here, while the
// answer's next_cursor of 9 is ignored and both cursors stay 0.
TEST_F(ScanCommodities, ThePageListFillsTheTotalAndEachItemsDeletability) {
  Script(kScanReport, "GET", "/scan/commodity/page", 0,
         std::string(R"({"page_count":"5","current_count":"1","total_count":"81","next_cursor":"9","items":[)") +
             kItem + "]}");
  const size_t mark = Mark();
  ASSERT_EQ(Sdk_Scan_Get_Commmodity_List2(0, 3, 20, 301, "2026-12-01", "2026-12-14", 2), 0);
  const ScanNotice notice = Next(SDKMSG_SCAN_GET_COMMMODITY_LIST2, mark);
  EXPECT_EQ(notice.result.nCode, 0);
  EXPECT_EQ(notice.list.page, 3);
  EXPECT_EQ(notice.list.total_count, 81);
  EXPECT_EQ(notice.list.next_cursor, 0);
  EXPECT_EQ(notice.list.current_cursor, 0);
  ASSERT_EQ(notice.list.items.size(), 1u);
  EXPECT_EQ(notice.list.items[0].could_destroy, 1);
  EXPECT_NE(LastQuery(kScanReport, "/scan/commodity/page").find("&count=20&page=3&store_ids=301&"), std::string::npos);
  EXPECT_NE(LastQuery(kScanReport, "/scan/commodity/page").find("&sort=2"), std::string::npos);
}

TEST_F(ScanCommodities, AnEmptyItemsListStillReports) {
  Script(kScanReport, "GET", "/scan/commodity/page", 0, R"({"items":[]})");
  const size_t mark = Mark();
  // The dates are mere fillers, as this test does not look at the query.
  ASSERT_EQ(Sdk_Scan_Get_Commmodity_List2(1, 1, 20, 301, "a", "b", 0), 0);
  const ScanNotice notice = Next(SDKMSG_SCAN_GET_COMMMODITY_LIST2, mark);
  EXPECT_EQ(notice.result.nCode, 0);
  EXPECT_TRUE(notice.list.items.empty());
}

TEST_F(ScanCommodities, AChannelSettingIsReadChangedAndListed) {
  Script(kScanBase, "GET", "/device/get_setting", 0,
         R"({"device_auto_id":"41","channel_id":"2","device_name":"Till cam","scan_code_setting":"1"})");
  Script(kScanBase, "GET", "/device/set_setting", 0, "");
  Script(kScanBase, "GET", "/device/store_devices_with_settings", 0,
         R"([{"device_auto_id":"41","channel_id":"2","device_name":"Till cam"},{"device_auto_id":42}])");
  // Taken once for all three calls, because the last check needs every notice since the write.
  const size_t mark = Mark();
  ASSERT_EQ(Sdk_ScanCode_Device_Set(41, 2, 1), 0);
  // The write gives no notice to wait for, so the test waits until the simulator has received the
  // request.
  ASSERT_TRUE(WaitSent(kScanBase, "/device/set_setting", 1));
  EXPECT_NE(LastQuery(kScanBase, "/device/set_setting").find("&device_auto_id=41&channel_id=2&scan_code_setting=1"),
            std::string::npos);
  ASSERT_EQ(Sdk_ScanCode_Device_Get(41, 2), 0);
  const ScanNotice channel = Next(SDKMSG_SCAN_CODE_DEVICE_GET, mark);
  EXPECT_EQ(channel.result.nCode, 0);
  EXPECT_EQ(channel.channel.device_auto_id, "41");
  EXPECT_EQ(channel.channel.device_name, "Till cam");
  EXPECT_EQ(channel.channel.scan_code_setting, "1");
  ASSERT_EQ(Sdk_ScanCode_Get_Device_List(301), 0);
  const ScanNotice list = Next(SDKMSG_SCAN_CODE_GET_DEVICE_LIST, mark);
  ASSERT_EQ(list.channels.size(), 2u);
  EXPECT_EQ(list.channels[0].channel_id, "2");
  EXPECT_EQ(list.channels[0].scan_code_setting, "");
  // The script sends 42 as a JSON number, and it arrives as text like the quoted "41".
  EXPECT_EQ(list.channels[1].device_auto_id, "42");
  EXPECT_EQ(list.channels[1].device_name, "");
  // The caller passes only the store id; the scan_code_setting=1 filter is added by the request
  // itself.
  EXPECT_NE(LastQuery(kScanBase, "/device/store_devices_with_settings").find("&store_id=301&scan_code_setting=1"),
            std::string::npos);
  // The write reported nothing: only the read and the list arrived.
  EXPECT_EQ(IdsSince(mark), (std::vector<int>{SDKMSG_SCAN_CODE_DEVICE_GET, SDKMSG_SCAN_CODE_GET_DEVICE_LIST}));
}

}  // namespace
