// Plate cameras, car parks and their aliases, inspection lists and the
// chain from the extended store list, against the simulator's small world.
#include <cstring>
#include <string>

#include "plate_fixture.h"

namespace {

using ApigatePlateParks = PlateFixture;

// Drives the plate camera and car park calls end to end: a test posts a call, waits for its
// closing message id, then checks what arrived. Results come by two routes, as raw notices read
// with Record and as name lists gathered by CopiedNames, while Sent and LastQuery show what
// reached the simulator. Notices and name lists pile up over a test, so a later wait starts from a
// remembered notice count and a later list is taken from the back. Script puts a chosen answer in
// place of the small world's own.
TEST_F(ApigatePlateParks, CamerasAndCarParksOfAStoreComeAsItemsBeforeTheirResult) {
  ASSERT_EQ(Sdk_Get_Cheliu_Devlist("301"), 0);
  auto notices = Until(SDKMSG_GET_CHELIU_DEVLIST);
  ASSERT_EQ(Ids(notices), (std::vector<int>{SDKMSG_GET_CHELIU_DEVLIST_ITEM, SDKMSG_GET_CHELIU_DEVLIST}));
  const auto camera = Record<SdkCheliuDeviceInfo>(notices[0].data);
  EXPECT_EQ(camera.store_id, 301);
  EXPECT_STREQ(camera.cardevice_id, "CAR-301-A");
  EXPECT_STREQ(camera.device_id, "VXT0000001");
  EXPECT_STREQ(camera.alias, "North gate");
  EXPECT_EQ(notices[1].Result().nCode, 0);
  EXPECT_EQ(Sent(kCheliu, "/cheliu/vehicleinspectionlist").back().request.body, "store_ids=301");

  // Taken before the call, so that the next wait starts behind the camera notices.
  const size_t before = host_.Notices().size();
  ASSERT_EQ(Sdk_Get_Cheliu_Packlist("301"), 0);
  // The car park list closes with a store list id, not with one named after the pack list. A wait
  // for any other closing id would miss the end of this request.
  notices = Until(SDKMSG_GET_STORE_LIST_EX2, before);
  ASSERT_EQ(Ids(notices), (std::vector<int>{SDKMSG_GET_CHELIU_PACKLIST_ITEM, SDKMSG_GET_CHELIU_PACKLIST_ITEM,
                                            SDKMSG_GET_STORE_LIST_EX2}));
  EXPECT_STREQ(Record<SdkCheliuParkingInfo>(notices[0].data).parking_alias, "North lot");
  EXPECT_EQ(Record<SdkCheliuParkingInfo>(notices[1].data).sort, 2);
}

// The id of the closing notice tells the outcome of a rename: car park 42 exists and closes with
// the NAME2 id, 99 is refused and closes with the plain NAME id. Each call is waited for before
// the next is posted, which fixes the order of the copied lists checked below.
TEST_F(ApigatePlateParks, RenamedCarParkKeepsItsAliasExactlyAndAMissingKeyKeepsThePreviousValue) {
  // The separators, the spaces, the hash and the non-ASCII letters would each change the request
  // if they were sent unescaped, so an exact match proves the whole round trip.
  const std::string alias = "Roof & Deck = 屋顶#1";
  ASSERT_EQ(Sdk_Set_Cheliu_ParingName(42, alias.c_str()), 0);
  Until(SDKMSG_SET_CHELIU_PARING_NAME2);
  ASSERT_EQ(Sdk_Set_Cheliu_ParingName(99, "nowhere"), 0);
  Until(SDKMSG_SET_CHELIU_PARING_NAME);
  ASSERT_EQ(Sdk_Get_Cheliu_ParingName(301, "CAR-301-A"), 0);
  Until(SDKMSG_GET_CHELIU_PARING_NAME);

  const auto names = CopiedNames();
  // One copied list per call: the accepted rename, the refused one, then the query. The indexes
  // below rely on that order.
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0].items[0].parking_alias, alias);
  EXPECT_EQ(names[0].items[0].parking_id, "42");
  EXPECT_EQ(names[1].msgId, SDKMSG_SET_CHELIU_PARING_NAME);
  EXPECT_EQ(names[1].items[0].parking_alias, "nowhere") << "a refusal still carries what was sent";
  ASSERT_EQ(names[2].items.size(), 2u);
  EXPECT_EQ(names[2].items[0].parking_alias, "North lot");
  // The query shows the rename as kept by the service, not merely echoed back by the first answer.
  EXPECT_EQ(names[2].items[1].parking_alias, alias);
  EXPECT_EQ(names[2].items[1].parking_id, "42");
  EXPECT_EQ(names[2].deviceId, "CAR-301-A");

  // One working entry serves the whole walk: an element without an alias
  // (or with one that is no text) keeps the one before it, while the list's
  // device follows the last element, empty when it has none.
  Script(kCheliu, "GET", "/cheliu/getparkingname", 0,
         R"([{"id":"1","parking_alias":"A","device_id":"CAR-1"},{"id":"2"},{"id":"3","parking_alias":7}])");
  size_t before = host_.Notices().size();
  ASSERT_EQ(Sdk_Get_Cheliu_ParingName(301, "CAR-301-A"), 0);
  Until(SDKMSG_GET_CHELIU_PARING_NAME, before);
  const auto scripted = CopiedNames().back();
  ASSERT_EQ(scripted.items.size(), 3u);
  // Trace of the alias: element 1 sets "A", element 2 has none, element 3 holds the number 7, so
  // "A" stands three times. The ids are taken fresh from their elements, and the item's device
  // stays "CAR-1" although the list's own device does not.
  for (size_t i = 0; i < scripted.items.size(); ++i) {
    EXPECT_EQ(scripted.items[i].parking_id, std::to_string(i + 1));
    EXPECT_EQ(scripted.items[i].parking_alias, "A") << i;
    EXPECT_EQ(scripted.items[i].cardevice_id, "CAR-1") << i;
  }
  EXPECT_EQ(scripted.deviceId, "");

  // The inspection list carries its entries over the same way.
  Script(kCheliu, "GET", "/cheliu/vehicleinspectionlist", 0,
         R"([{"cardevice_id":"CAR-7","device_id":"VXT7"},{"device_id":"VXT8"}])");
  before = host_.Notices().size();
  ASSERT_EQ(Sdk_Get_Cheliu_Inspection_List(301, "VXT7"), 0);
  Until(SDKMSG_GET_CHELIU_INSPECTION_LIST, before);
  const auto inspection = CopiedNames().back();
  ASSERT_EQ(inspection.items.size(), 2u);
  // The second element names no car device and inherits "CAR-7" from the first, while its own
  // device_id replaces "VXT7".
  EXPECT_EQ(inspection.items[1].cardevice_id, "CAR-7");
  EXPECT_EQ(inspection.items[1].device_id, "VXT8");
}

TEST_F(ApigatePlateParks, InspectionListOfADeviceAndItsFailures) {
  ASSERT_EQ(Sdk_Get_Cheliu_Inspection_List(301, "VXT0000001"), 0);
  Until(SDKMSG_GET_CHELIU_INSPECTION_LIST);
  auto names = CopiedNames();
  ASSERT_EQ(names.size(), 1u);
  ASSERT_EQ(names[0].items.size(), 1u);
  EXPECT_EQ(names[0].items[0].cardevice_id, "CAR-301-A");
  EXPECT_EQ(names[0].items[0].device_id, "VXT0000001");
  // The search text pins the order of the two keys and that they are neighbours, and leaves open
  // what precedes them.
  EXPECT_NE(LastQuery("/cheliu/vehicleinspectionlist").find("&store_ids=301&device_id=VXT0000001"), std::string::npos);

  // A null "data" is an empty list.
  Script(kCheliu, "GET", "/cheliu/vehicleinspectionlist", 0, "null");
  size_t before = host_.Notices().size();
  ASSERT_EQ(Sdk_Get_Cheliu_Inspection_List(301, "VXT0000001"), 0);
  // Null data counts as success here, unlike the paged plate records, where a null page ends with
  // code 3.
  EXPECT_EQ(Until(SDKMSG_GET_CHELIU_INSPECTION_LIST, before).back().Result().nCode, 0);
  // The earlier list held one item, so an empty last list also proves that a new one was
  // delivered.
  EXPECT_TRUE(CopiedNames().back().items.empty());
}

// A failed transfer of the inspection list, the car-park names or a rename
// reports nothing; only an answer that came is reported.
TEST_F(ApigatePlateParks, AFailedTransferOfTheNameListsReportsNothing) {
  // The three calls, the rename included, go out as GET, so one loop can set the fault for them.
  const char* const paths[] = {"/cheliu/vehicleinspectionlist", "/cheliu/getparkingname", "/cheliu/setparkingname"};
  for (const char* path : paths) sim_->InjectFault(cloudsim::RouteKey{kCheliu, "GET", path}, cloudsim::Fault::Close());
  const size_t before = host_.Notices().size();
  ASSERT_EQ(Sdk_Get_Cheliu_Inspection_List(301, "VXT0000001"), 0);
  ASSERT_EQ(Sdk_Get_Cheliu_ParingName(301, "CAR-301-A"), 0);
  ASSERT_EQ(Sdk_Set_Cheliu_ParingName(42, "North"), 0);
  // No notice will come to wait for, so the wait is on the simulator having seen one request per
  // path.
  for (const char* path : paths) ASSERT_TRUE(vextest::WaitUntil([&] { return Sent(kCheliu, path).size() == 1; }));
  // A request that has arrived does not mean its failure has been handled. Reading the notices
  // before this call could miss a late one and pass wrongly.
  Sdk_Free();  // joins the workers: whatever they reported is in
  const std::vector<RecordedNotice> all = host_.Notices();
  for (size_t i = before; i < all.size(); ++i) {
    EXPECT_NE(all[i].msgId, SDKMSG_GET_CHELIU_INSPECTION_LIST);
    EXPECT_NE(all[i].msgId, SDKMSG_GET_CHELIU_PARING_NAME);
    EXPECT_NE(all[i].msgId, SDKMSG_SET_CHELIU_PARING_NAME);
    EXPECT_NE(all[i].msgId, SDKMSG_SET_CHELIU_PARING_NAME2);
  }
  EXPECT_TRUE(CopiedNames().empty());
}

TEST_F(ApigatePlateParks, LongTextsAreCutAndTerminatedAndAnAnswerWithoutDataIsAnEmptyList) {
  const std::string longName(200, 'g');
  Script(kCheliu, "POST", "/cheliu/vehicleinspectionlist", 0,
         R"([{"store_id":"301","group_name":")" + longName + R"(","cardevice_id":null}])");
  // A null store list is accepted and leads to an empty request body, checked at the end of this
  // part.
  ASSERT_EQ(Sdk_Get_Cheliu_Devlist(nullptr), 0);
  auto notices = Until(SDKMSG_GET_CHELIU_DEVLIST);
  ASSERT_EQ(notices.size(), 2u);
  const auto camera = Record<SdkCheliuDeviceInfo>(notices[0].data);
  // Of the 200 letters 127 remain, and building a string from the field relies on the terminator
  // after them.
  EXPECT_EQ(std::string(camera.group_name), longName.substr(0, 127));
  // A JSON null for a text field reads as an empty text, not as the word "null".
  EXPECT_STREQ(camera.cardevice_id, "");
  EXPECT_EQ(Sent(kCheliu, "/cheliu/vehicleinspectionlist").back().request.body, "");

  Script(kCheliu, "POST", "/cheliu/parkinglist", 0, "");
  const size_t before = host_.Notices().size();
  ASSERT_EQ(Sdk_Get_Cheliu_Packlist("301"), 0);
  notices = Until(SDKMSG_GET_STORE_LIST_EX2, before);
  // The closing notice stands alone with code 0: no items, but no failure either.
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].Result().nCode, 0);
}

TEST_F(ApigatePlateParks, VideoOfARecordIsTheBoundDeviceAndChannel) {
  SdkCheliuRecordInfo record{};
  std::strcpy(record.sDeviceID, "VXT0000001");
  ASSERT_EQ(Sdk_Get_Cheliu_Play(&record), 0);
  auto notices = Until(SDKMSG_GET_CHELIU_PLAY);
  // The binding travels as a fixed block of 64 bytes whatever its length. The text "7001,1" ends
  // at its terminator inside the block, so it can be read as a C string.
  ASSERT_EQ(notices.back().extra.size(), 64u);
  EXPECT_STREQ(reinterpret_cast<const char*>(notices.back().extra.data()), "7001,1");
  EXPECT_EQ(notices.back().Result().nCode, 0);

  // Without a device the address ends with the common keys; the refusal
  // carries no binding.
  const size_t before = host_.Notices().size();
  const SdkCheliuRecordInfo empty{};
  ASSERT_EQ(Sdk_Get_Cheliu_Play(&empty), 0);
  notices = Until(SDKMSG_GET_CHELIU_PLAY, before);
  EXPECT_NE(notices.back().Result().nCode, 0);
  EXPECT_TRUE(notices.back().extra.empty());
  const std::string query = Sent(kStandard, "/device/getbinding").back().request.rawQuery;
  // The compared tail is exactly 12 characters long, so nothing may follow the platform key. A
  // query shorter than that would make substr throw.
  EXPECT_EQ(query.substr(query.size() - 12), "&platform=pc");
}

TEST_F(ApigatePlateParks, PlateModuleStoreListLeadsToTheCamerasThroughTheExport) {
  Script(kStandard, "GET", "/business/group/store/all", 0,
         R"({"items":[{"store_id":"301","is_widget_expired":"1"},{"store_id":"302","is_widget_expired":"0"}]})");
  SdkStoreListExParam param{};
  param.nWithModule = 3;
  ASSERT_EQ(Sdk_Get_Store_List_Ex(&param), 0);
  // The test posts no camera call itself; the wait ends only if the store list answer started that
  // request.
  const auto notices = Until(SDKMSG_GET_CHELIU_DEVLIST);
  ASSERT_EQ(Ids(notices), (std::vector<int>{SDKMSG_GET_CHELIU_DEVLIST_ITEM, SDKMSG_GET_CHELIU_DEVLIST_ITEM,
                                            SDKMSG_GET_CHELIU_DEVLIST}));
  EXPECT_EQ(Record<SdkCheliuDeviceInfo>(notices[1].data).store_id, 302);
  // Both stores are asked for, joined by a comma, although their is_widget_expired values differ.
  EXPECT_EQ(Sent(kCheliu, "/cheliu/vehicleinspectionlist").back().request.body, "store_ids=301,302");
}

}  // namespace
