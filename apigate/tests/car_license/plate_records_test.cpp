// Plate tags, the filter time and the paged plate records with the tags of
// each record, against the simulator's small world.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include "plate_fixture.h"

namespace {

using ApigatePlateRecords = PlateFixture;

// Turns the notice stream of the tag and record calls into plain values that can be compared.
// TagNames picks the tag names out of a refreshed list, while Fetch posts one record query and
// sorts its notices into records, tags, paging and result; FetchAll repeats it page by page.
// Changes stay in the simulator for the length of a test, so the order of calls matters: a tag
// added or bound early is expected in later answers.
std::vector<std::string> TagNames(const std::vector<RecordedNotice>& notices) {
  std::vector<std::string> names;
  for (const RecordedNotice& n : notices) {
    if (n.msgId != SDKMSG_GET_CHELIU_TAGLIST_ITEM) continue;
    SdkCheliuTagInfo tag{};
    // The copy is bounded by the smaller of the two sizes, and the zeroed record covers what a
    // short notice leaves out.
    std::memcpy(&tag, n.data.data(), std::min(n.data.size(), sizeof(tag)));
    names.push_back(tag.tag_name);
  }
  return names;
}

TEST_F(ApigatePlateRecords, AddedAndDeletedTagsComeBackWithTheNewListAndTheFilterIsKept) {
  // Comma, space, ampersand, equals sign and non-ASCII letters must survive as one value on the
  // way out and back.
  const std::string name = "VIP, A&B=常客";
  ASSERT_EQ(Sdk_Add_Cheliu_Tag(name.c_str()), 0);
  auto notices = Until(SDKMSG_ADD_CHELIU_TAG);
  // Even an add opens with the delete item id, ahead of the refreshed list.
  EXPECT_EQ(notices.front().msgId, SDKMSG_DEL_CHELIU_TAG_ITEM);
  EXPECT_EQ(TagNames(notices), (std::vector<std::string>{"regular", "staff", "supplier", name}));
  EXPECT_TRUE(OfId(notices, SDKMSG_GET_CHELIU_TAGLIST).empty()) << "the refresh sends no list result";
  EXPECT_EQ(notices.back().Result().nCode, 0);

  size_t before = host_.Notices().size();
  ASSERT_EQ(Sdk_Del_Cheliu_Tag(5), 0);
  notices = Until(SDKMSG_DEL_CHELIU_TAG, before);
  // Tag 5 is "staff", the one name gone from the list, and the closing notice hands the deleted id
  // back in nExtra.
  EXPECT_EQ(TagNames(notices), (std::vector<std::string>{"regular", "supplier", name}));
  EXPECT_EQ(notices.back().Result().nExtra, 5);

  before = host_.Notices().size();
  // The same id again: the tag no longer exists, so this delete is refused.
  ASSERT_EQ(Sdk_Del_Cheliu_Tag(5), 0);
  notices = Until(SDKMSG_DEL_CHELIU_TAG, before);
  ASSERT_EQ(notices.size(), 1u) << "a refused delete sends no list";
  EXPECT_NE(notices[0].Result().nCode, 0);

  before = host_.Notices().size();
  ASSERT_EQ(Sdk_Filter_Cheliu(45), 0);
  EXPECT_EQ(Until(SDKMSG_FILTER_CHELIU, before).back().Result().nCode, 0);
  before = host_.Notices().size();
  ASSERT_EQ(Sdk_Get_Cheliu_Filter(), 0);
  // The value set before is read back through nExtra, not through a record of its own.
  EXPECT_EQ(Until(SDKMSG_GET_CHELIU_FILTER, before).back().Result().nExtra, 45);
}

// What one Fetch gathered. The members start at zero, so a limit of 0 also stands for an answer
// that brought no paging.
struct Page {
  SdkCheliuListPage paging{};
  std::vector<SdkCheliuRecordInfo> records;
  std::vector<SdkCheliuTagInfo> tags;
  SdkResult result{};
};

class ApigatePlatePages : public PlateFixture {
 protected:
  // Posts one query and sorts the notices up to its result. Two item ids carry records and a third
  // carries tags. It checks with EXPECT because an ASSERT cannot be used in a function that
  // returns a value.
  Page Fetch(const SdkCheliuListParam& query, const char* lanes = nullptr) {
    const size_t before = host_.Notices().size();
    EXPECT_EQ(Sdk_Get_Cheliu_List(&query, lanes), 0);
    Page page;
    for (const RecordedNotice& n : Until(SDKMSG_GET_CHELIU_LIST, before)) {
      if (n.msgId == SDKMSG_GET_CHELIU_LIST_ITEM || n.msgId == SDKMSG_GET_CHELIU_LIST_ITEM3) {
        page.records.push_back(Record<SdkCheliuRecordInfo>(n.data));
      } else if (n.msgId == SDKMSG_GET_CHELIU_LIST_ITEM2) {
        page.tags.push_back(Record<SdkCheliuTagInfo>(n.data));
      } else if (n.msgId == SDKMSG_GET_CHELIU_LIST) {
        page.result = n.Result();
        // A result without extra bytes leaves the paging at zero.
        if (!n.extra.empty()) page.paging = Record<SdkCheliuListPage>(n.extra);
      }
    }
    return page;
  }

  // Every page of the query; stops at the last page the paging names.
  std::vector<Page> FetchAll(SdkCheliuListParam query) {
    std::vector<Page> pages;
    // The query is a copy, so the caller's page is untouched. The bound of ten ends the loop even
    // if the paging never reaches its count.
    for (query.page = 1; query.page <= 10; ++query.page) {
      pages.push_back(Fetch(query));
      const SdkCheliuListPage& paging = pages.back().paging;
      // With limit 2 and count 5 the products are 2, 4 and 6, so the third page is the last. A
      // limit of 0 would never reach the count and stops at once.
      if (paging.limit == 0 || paging.page * paging.limit >= paging.count) break;
    }
    return pages;
  }
};

TEST_F(ApigatePlatePages, RecordsOfAStoreSpanThreePagesWithTheTagsOfEachRecord) {
  SdkCheliuListParam query{};
  query.store_id = 301;
  query.limit = 2;
  const auto pages = FetchAll(query);
  ASSERT_EQ(pages.size(), 3u);
  std::vector<std::string> plates;
  std::vector<std::pair<std::string, int>> tags;
  for (const Page& page : pages) {
    EXPECT_EQ(page.paging.count, 5);
    for (const auto& r : page.records) plates.push_back(r.szCarPlate);
    // The id ties a tag to its record, which keeps the pairs meaningful once the three pages are
    // merged.
    for (const auto& t : page.tags) tags.emplace_back(t.id, t.tag_id);
  }
  EXPECT_EQ(plates, (std::vector<std::string>{"A12345", "B23456", "C34567", "D45678", "E56789"}));
  // "3,0,7" gives three tags, "3,7,0" two, "5" one, "0" and none nothing.
  EXPECT_EQ(tags, (std::vector<std::pair<std::string, int>>{
                      {"9001", 3}, {"9001", 0}, {"9001", 7}, {"9002", 3}, {"9002", 7}, {"9003", 5}}));
  // Three requests were sent; the first one shows page 1. Fields left at zero are absent from the
  // body, except haveCarPlate, which goes out as 0.
  const std::string body = Sent(kStandard, "/cheliu/get").front().request.body;
  EXPECT_EQ(body, "haveCarPlate=0&page=1&limit=2&store_id=301");
}

TEST_F(ApigatePlatePages, BindingTagsAndSearchingByTagAndPlateTextWithSeparators) {
  SdkCheliuRecordInfo record{};
  std::strcpy(record.szCarPlate, "E56789");
  std::strcpy(record.szPassTime, "2024-03-03 12:00:00");
  const size_t before = host_.Notices().size();
  ASSERT_EQ(Sdk_Bind_Cheliu_Tag(&record, "5,7"), 0);
  EXPECT_EQ(Until(SDKMSG_BIND_CHELIU_TAG, before).back().Result().nCode, 0);
  // The record is named by its pass time and plate. The space is escaped, while colons and the
  // comma between tags stay as they are.
  EXPECT_EQ(Sent(kCheliu, "/relation/bind").back().request.body,
            "&szPassTime=2024-03-03%2012:00:00&szCarPlate=E56789&tag_ids=5,7");

  SdkCheliuListParam query{};
  std::strcpy(query.tag_id, "7");
  query.list_index = 1;
  Page page = Fetch(query);
  EXPECT_EQ(page.result.nExtra, 1);
  EXPECT_TRUE(page.tags.empty()) << "the second list carries no tags";
  ASSERT_EQ(page.records.size(), 2u);
  // Records 9001 and 9002 carry tag 7 from the start and the binding above adds the third. The
  // page itself holds two records although the query gives no limit.
  EXPECT_EQ(page.paging.count, 3);

  // A plate text with separators stays one value and finds nothing.
  query = SdkCheliuListParam{};
  // Sent unescaped, the text would split into a plate "E5" and a second key store_id=302.
  std::strcpy(query.szCarPlate, "E5&store_id=302");
  page = Fetch(query, "VXT0000001_1");
  EXPECT_EQ(page.result.nCode, 0);
  EXPECT_TRUE(page.records.empty());
  EXPECT_NE(Sent(kStandard, "/cheliu/get").back().request.body.find("szCarPlate=E5%26store_id%3D302&"),
            std::string::npos);
}

TEST_F(ApigatePlatePages, DateRangeIsWrittenAsLocalDays) {
  struct tm march{};
  // The tm fields count years from 1900 and months from 0, so this is 1 March 2024. A negative
  // tm_isdst lets mktime decide on summer time, which keeps the test independent of the zone it
  // runs in.
  march.tm_year = 124;
  march.tm_mon = 2;
  march.tm_mday = 1;
  march.tm_isdst = -1;
  SdkCheliuListParam query{};
  query.start_time = static_cast<int32_t>(mktime(&march));
  // The end is the start plus six days, up to its last second: 1 March gives 7 March, seven
  // calendar days.
  query.day_count = 6;
  Fetch(query);
  EXPECT_EQ(Sent(kStandard, "/cheliu/get").back().request.body,
            "haveCarPlate=0&start_pass_time=2024-03-01 00:00:00&end_pass_time=2024-03-07 23:59:59");
}

TEST_F(ApigatePlatePages, PagingFromTheNetworkIsBoundedAndANullPageIsNoSuccess) {
  // A page below zero becomes 0, and a limit or count that is too large is cut to
  // kCheliuMaxPaging. Numbers are accepted as text or as plain numbers, and the null element gives
  // no record.
  Script(kStandard, "POST", "/cheliu/get", 0,
         R"({"page":"-3","limit":"99999999999","count":2147483647,"data":[null,{"id":"1","out_id":"12",)"
         R"("out_time":"t-out","inout_stay_time":"40","leaveTime":"t-leave","stay_time":"9"}]})");
  Page page = Fetch(SdkCheliuListParam{});
  EXPECT_EQ(page.paging.page, 0);
  EXPECT_EQ(page.paging.limit, kCheliuMaxPaging);
  EXPECT_EQ(page.paging.count, kCheliuMaxPaging);
  ASSERT_EQ(page.records.size(), 1u);
  // The entry holds both pairs of leaving values: out_time wins over leaveTime, and a stay of 40
  // over 9.
  EXPECT_STREQ(page.records[0].leave_time, "t-out");
  EXPECT_EQ(page.records[0].stay_time, 40);

  sim_->ClearScripts();
  Script(kStandard, "POST", "/cheliu/get", 0, "null");
  page = Fetch(SdkCheliuListParam{});
  // Code 3 stands for an answer without a page; the closed connection below gives code 1, so the
  // two failures can be told apart.
  EXPECT_EQ(page.result.nCode, 3);
  EXPECT_EQ(page.paging.count, 0);

  sim_->ClearScripts();
  sim_->InjectFault(cloudsim::RouteKey{kStandard, "POST", "/cheliu/get"}, cloudsim::Fault::Close());
  page = Fetch(SdkCheliuListParam{});
  EXPECT_EQ(page.result.nCode, 1);
}

}  // namespace
