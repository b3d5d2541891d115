// Licence plates end to end: the start-up chain (the plate widget's stores,
// then the cameras the plate page asks for, their car parks and the tags,
// each step asked by the answer before it), and the plate records in two
// lists with their paging and the named tags of each record.
#include <apigate/car_license_api.h>
#include <cloudsim/services.h>

#include <string>
#include <vector>

#include "hublet/wm_hub_ids.h"
#include "main_test_support.h"

namespace {

using maintest::Seen;

class MainPlates : public maintest::MainHub {};

TEST_F(MainPlates, TheChainFromTheCamerasReachesTheCarParksAndTheTags) {
  ASSERT_TRUE(SignIn());
  // The web-API client follows the plate widget's stores with their
  // cameras itself; the camera answer asks for the car parks, theirs for
  // the tags.
  ASSERT_EQ(Main().GetStoreListEx(), 0);
  const Seen parks = WaitFor(WM_HUB_CHELIU_PACKLIST_RSP);
  EXPECT_EQ(parks.wParam, 0u);
  EXPECT_EQ(CountOf(WM_HUB_CHELIU_DEVLIST_RSP), 0u) << "a successful camera list is told by the chain";
  EXPECT_EQ(CountOf(WM_HUB_STORE_LIST_EX_RSP), 0u) << "the store answer is told only when it fails";
  WaitFor(WM_HUB_CHELIU_TAGLIST_RSP);

  std::vector<SdkCheliuDeviceInfo> cameras;
  ASSERT_GE(Main().GetCheliuDevlistData(&cameras), 1);
  EXPECT_STREQ(cameras[0].cardevice_id, "CAR-301-A");
  std::vector<SdkCheliuParkingInfo> lots;
  ASSERT_EQ(Main().GetCheliuPacklistData("CAR-301-A", &lots), 2);
  EXPECT_STREQ(lots[0].parking_alias, "North lot");
  std::vector<SdkCheliuTagInfo> tags;
  Main().GetCheliuTagListData(&tags);
  ASSERT_FALSE(tags.empty());
  EXPECT_STREQ(tags[0].tag_name, "regular");

  Fault(cloudsim::kStandardService, "/business/group/store/all", cloudsim::Fault::ServiceCode(500, "busy"));
  ASSERT_EQ(Main().GetStoreListEx(), 0);
  EXPECT_EQ(Main().GetCheliuDevlistData(nullptr), 0) << "a new start empties the plate data";
  const Seen failed = WaitFor(WM_HUB_STORE_LIST_EX_RSP);
  EXPECT_NE(failed.wParam, 0u) << "the failed store answer is told, and the chain stops there";
}

TEST_F(MainPlates, RecordsFillTheirListWithItsPagingAndTheOtherListStays) {
  ASSERT_TRUE(SignIn());
  SdkCheliuListParam query{};
  query.limit = 2;
  query.page = 1;
  ASSERT_EQ(Main().GetCheliuList(&query, nullptr), 0);
  const Seen first = WaitFor(WM_HUB_CHELIU_LIST_RSP);
  EXPECT_EQ(first.wParam, 0u);
  EXPECT_EQ(first.lParam, 0) << "list 1";
  SdkCheliuListPage paging{};
  std::vector<SdkCheliuRecordInfo> records;
  const int count = Main().GetCheliuListData(&paging, &records, 0);
  ASSERT_GT(count, 0);
  EXPECT_LE(count, 2);
  EXPECT_EQ(paging.page, 1);
  EXPECT_EQ(paging.limit, 2);

  SdkCheliuListParam second = query;
  second.list_index = 1;
  ASSERT_EQ(Main().GetCheliuList(&second, nullptr), 0);
  const Seen other = WaitFor(WM_HUB_CHELIU_LIST_RSP, 2);
  EXPECT_EQ(other.lParam, 1) << "list 2";
  EXPECT_GT(Main().GetCheliuListData(nullptr, nullptr, 1), 0);
  EXPECT_EQ(Main().GetCheliuListData(nullptr, nullptr, 0), count) << "list 1 keeps its records";

  Main().Reset();
  EXPECT_EQ(Main().GetCheliuListData(&paging, nullptr, 0), 0) << "nothing of the account that left";
  EXPECT_EQ(paging.count, 0);
}

}  // namespace
