// The heat-map requests end to end against the simulator's small world:
// the heat cameras and areas of a store, a background picture taken and
// read back, people counts and heat maps of a day, a floor plan uploaded
// to the storage and read back, and a camera's marks stored with their
// whole projection table.
#include <json/json.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "face_fixture.h"
#include "transport/http_transport.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

using ApigateHeatMaps = FaceFixture;

// Run posts one request and returns the notices it raised. The tests pick item records out by id
// with OfId and take the closing result from notices.back(), so each item count is asserted before
// anything is indexed.
TEST_F(ApigateHeatMaps, CamerasAndAreasOfAStoreWithOutlinesBoundByTheRecord) {
  auto notices = Run(SDKMSG_GET_HOT_DEVICE, [] { return Sdk_Get_HotDevice(301); });
  const auto cameras = OfId(notices, SDKMSG_GET_HOT_DEVICE_ITEM);
  ASSERT_EQ(cameras.size(), 2u);
  EXPECT_STREQ(Record<SdkHotDeviceItem>(cameras[0].data).sn, kAwkwardCamera);
  EXPECT_EQ(Record<SdkHotDeviceItem>(cameras[1].data).device_auto_id, 7004);

  notices = Run(SDKMSG_GET_HOT_AREA, [] { return Sdk_Get_HotArea(kAwkwardCamera); });
  EXPECT_EQ(LastValue(kFaceWebsite, "/hotarea/setting/getpointarea", "sn"), kAwkwardCamera);
  const auto areas = OfId(notices, SDKMSG_GET_HOT_AREA_ITEM);
  ASSERT_EQ(areas.size(), 2u) << "an area without an outline is dropped";
  const auto entrance = Record<SdkHotAreaItem>(areas[0].data);
  // A point_count of 3 makes indexes 0 to 2 the valid points. The two coordinates checked sit in
  // different points and on different axes, so a shifted index or swapped x and y shows.
  EXPECT_EQ(entrance.point_count, 3);
  EXPECT_EQ(entrance.points[1].x, 300);
  EXPECT_EQ(entrance.points[2].y, 200);
  const auto outline = Record<SdkHotAreaItem>(areas[1].data);
  // The record has a fixed array of points, so a longer outline is cut at its end. With a bound of
  // 20, the last point kept is index 19, and its x of 19 shows that the front of the outline
  // survived.
  EXPECT_EQ(outline.point_count, kHotAreaMaxPoints) << "22 points keep the first 20";
  EXPECT_EQ(outline.points[kHotAreaMaxPoints - 1].x, 19);
  // The camera's serial comes back in the result's extra bytes, which ties the answer to the
  // camera asked for.
  EXPECT_EQ(ExtraText(notices.back()), kAwkwardCamera);

  // A null serial still ends in a result notice, so a caller waiting for one is not left hanging.
  // Code 3 marks it, and the extra is empty because there is no serial to give back.
  notices = Run(SDKMSG_GET_HOT_AREA, [] { return Sdk_Get_HotArea(nullptr); });
  EXPECT_EQ(notices.back().Result().nCode, 3);
  EXPECT_TRUE(notices.back().extra.empty());
}

TEST_F(ApigateHeatMaps, BackgroundTakenIsReadBackWithItsCacheName) {
  // The clock is read before the request is posted, so the time in the file name can only be equal
  // or later. Both are whole seconds, which is why the check below is greater-or-equal.
  const time_t before = std::time(nullptr);
  auto notices = Run(SDKMSG_SET_HOT_BK, [] { return Sdk_Set_HotBk(kAwkwardCamera, 12); });
  // This command has no item notice to read: the whole mark record travels in the extra of its
  // result.
  const auto mark = Record<SdkHotDeviceMarkInfo>(notices.back().extra);
  EXPECT_EQ(notices.back().Result().nCode, 0);
  EXPECT_EQ(mark.id, 12);
  EXPECT_EQ(mark.back_img_width, 1920);
  long long at = 0;
  // The name joins the id passed in, 12, with the time of the request. The conversion must succeed
  // before the comparison below, because at would otherwise still be 0.
  ASSERT_EQ(std::sscanf(mark.file_name, "hot_12_%lld.jpg", &at), 1) << mark.file_name;
  EXPECT_GE(at, static_cast<long long>(before));
  EXPECT_EQ(LastValue(kFaceWebsite, "/hotarea/setting/setbackimage", "sn"), kAwkwardCamera);

  // The read-back is keyed by the serial alone. The id 12 is not passed again, and the picture's
  // size comes from the answer.
  notices = Run(SDKMSG_GET_HOT_BK, [] { return Sdk_Get_HotBk(kAwkwardCamera); });
  const auto picture = Record<SdkHotBkInfo>(notices.back().extra);
  EXPECT_STREQ(picture.sn, kAwkwardCamera);
  EXPECT_EQ(picture.back_img_width, 1920);
  EXPECT_EQ(picture.back_img_height, 1080);
}

TEST_F(ApigateHeatMaps, PeopleCountsAndTheHeatMapOfADay) {
  // Only the serial and the two times are set, yet step 5 goes out. Both times are the same noon,
  // and the query widens them to the whole local day, 00:00:00 to 23:59:59, so the time of day
  // passed in has no effect.
  SdkHotKeliuParam count{};
  std::strcpy(count.sn, kAwkwardCamera);
  count.start_time = static_cast<uint32_t>(LocalTimeOf(2020, 3, 5, 12));
  count.end_time = static_cast<uint32_t>(LocalTimeOf(2020, 3, 5, 12));
  auto notices = Run(SDKMSG_GET_HOT_KELIU, [&] { return Sdk_Get_Hot_Keliu(&count); });
  ASSERT_EQ(notices.back().Result().nCode, 0) << notices.back().Result().achReserved;
  EXPECT_EQ(LastValue(kFaceWebsite, "/hotarea/analyze/getpeoplecount", "step"), "5");
  // Month and day go out without leading zeros, as 2020-3-5 and not 2020-03-05.
  EXPECT_EQ(LastValue(kFaceWebsite, "/hotarea/analyze/getpeoplecount", "start_time"), "2020-3-5 00:00:00");
  EXPECT_EQ(LastValue(kFaceWebsite, "/hotarea/analyze/getpeoplecount", "end_time"), "2020-3-5 23:59:59");
  const auto counts = OfId(notices, SDKMSG_GET_HOT_KELIU_ITEM);
  ASSERT_EQ(counts.size(), 3u);
  const auto entrance = Record<SdkHotKeliuItem>(counts[0].data);
  // The two counts arrive in different JSON types, and both must end as integers in the record. A
  // reader that took only numbers would lose the 15, and one that took only text would lose the 4.
  EXPECT_EQ(entrance.keliu_count, 15) << "sent as text";
  EXPECT_EQ(entrance.stop_count, 4) << "sent as a number";
  EXPECT_STREQ(entrance.area_name, "Entrance");

  SdkHotPicParam map{};
  std::strcpy(map.sn, kAwkwardCamera);
  map.start_time = static_cast<uint32_t>(LocalTimeOf(2020, 3, 5, 12));
  // The tag is the caller's own value. It comes back unchanged in the result's record, so a caller
  // with several maps under way can tell them apart.
  map.tag = 77;
  notices = Run(SDKMSG_GET_HOT_PIC, [&] { return Sdk_Get_HotPic(&map); });
  const auto picture = Record<SdkHotPicInfo>(notices.back().extra);
  EXPECT_EQ(picture.tag, 77);
  // Only the file name is compared, so the host and folder stay free. Unlike the query texts
  // above, the day here is padded with zeros: 20200305.
  EXPECT_NE(std::string(picture.url).find("20200305.png"), std::string::npos) << picture.url;
}

class ApigateFloorPlans : public FaceFixture {
 protected:
  // Builds a plan for store 301 with cad_img left empty, which makes the set command upload
  // local_path first. The size is a parameter and is not read from disk, so a test can also
  // describe a file that does not exist. The file_name is the name in the storage, not the local
  // one.
  SdkMuliHotCadInfo Plan(const std::string& path, size_t size) {
    SdkMuliHotCadInfo plan{};
    plan.store_id = 301;
    plan.cad_x = 4000;
    plan.cad_y = 2500;
    plan.origin_x = 5;
    plan.origin_y = 6;
    plan.file_size = static_cast<int32_t>(size);
    std::strcpy(plan.local_path, path.c_str());
    std::strcpy(plan.file_name, "plans/store-301.png");
    return plan;
  }
  // Holds the local files of a test and lives as long as the fixture, so a path handed to a
  // request stays valid through the whole test body.
  vextest::TempDir files_;
};

TEST_F(ApigateFloorPlans, PlanIsUploadedStoredAndReadBack) {
  std::string bytes(40000, '\0');
  // The low byte of i * 131 repeats every 256 bytes, and i >> 7 changes every 128, so neighbouring
  // blocks differ and a dropped or repeated block shows. Byte 0 is zero, so treating the content
  // as a C string would fail too.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131) ^ (i >> 7));
  const std::string path = files_.File("plan 301.png");
  vextest::WriteFile(path, bytes);
  const SdkMuliHotCadInfo plan = Plan(path, bytes.size());
  auto notices = Run(SDKMSG_SET_MULI_HOT_CAD, [&] { return Sdk_Set_MuliHotCad(&plan); });
  // The item comes first and carries the plan with cad_img filled in by the upload. The result
  // then tells that the plan itself was stored.
  ASSERT_EQ(Ids(notices), (std::vector<int>{SDKMSG_SET_MULI_HOT_CAD_ITEM, SDKMSG_SET_MULI_HOT_CAD}));
  EXPECT_EQ(notices.back().Result().nCode, 0);
  const auto uploaded = Record<SdkMuliHotCadInfo>(notices[0].data);
  const std::string address = uploaded.cad_img;
  // The storage address must end with the requested file_name, while its host and any prefix are
  // left open.
  EXPECT_EQ(address.substr(address.size() - std::strlen(plan.file_name)), plan.file_name);
  std::string stored;
  ASSERT_EQ(HttpGet(address, stored, false), 0);
  // Comparing inside EXPECT_TRUE means a mismatch prints only the message and not 40,000 binary
  // bytes.
  EXPECT_TRUE(stored == bytes) << "the storage holds the file's bytes";

  notices = Run(SDKMSG_GET_MULI_HOT_CAD, [] { return Sdk_GetMuliHotCad(301); });
  const auto read = Record<SdkMuliHotCadInfo>(notices.back().extra);
  EXPECT_EQ(read.store_id, 301);
  EXPECT_EQ(read.cad_x, 4000);
  EXPECT_EQ(read.origin_y, 6);
  // The address read back must equal the one the upload reported, which links the stored plan to
  // the uploaded picture.
  EXPECT_EQ(std::string(read.cad_img), address);

  notices = Run(SDKMSG_GET_MULI_HOT_STORE, [] { return Sdk_Get_MuliHotStore(); });
  // The extra is a bare array of store ids with no count in front, so the number of stores is its
  // size divided by four. The size is asserted first because the copy below reads exactly two ids.
  ASSERT_EQ(notices.back().extra.size(), 2 * sizeof(int32_t));
  int32_t stores[2] = {};
  std::memcpy(stores, notices.back().extra.data(), sizeof(stores));
  EXPECT_EQ(stores[0], 301);
  EXPECT_EQ(stores[1], 302);
}

TEST_F(ApigateFloorPlans, APlanWithAnAddressIsStoredWithoutAnUpload) {
  // The local file is never written and its size is 0, so any attempt to upload it would fail. The
  // filled cad_img alone decides that the upload is skipped.
  SdkMuliHotCadInfo plan = Plan(files_.File("unused.png"), 0);
  std::strcpy(plan.cad_img, "https://pictures.example/plans/store 301.png");
  const auto notices = Run(SDKMSG_SET_MULI_HOT_CAD, [&] { return Sdk_Set_MuliHotCad(&plan); });
  // No item notice comes, because the item reports an upload and none took place.
  EXPECT_EQ(Ids(notices), (std::vector<int>{SDKMSG_SET_MULI_HOT_CAD}));
  EXPECT_EQ(notices.back().Result().nCode, 0);
  EXPECT_TRUE(Sent(kFaceBase, "/other/upai_config").empty());
  // The address holds a space, so it must come through the request's encoding unchanged.
  EXPECT_EQ(LastValue(kFaceStandard, "/hotarea/up/cad", "cad_img"), plan.cad_img);
}

TEST_F(ApigateFloorPlans, AFailedUploadStoresNothingAndIsReported) {
  // The file is never created although the plan claims 1000 bytes, so the upload fails on the
  // local side.
  const SdkMuliHotCadInfo plan = Plan(files_.File("missing.png"), 1000);
  const auto notices = Run(SDKMSG_SET_MULI_HOT_CAD, [&] { return Sdk_Set_MuliHotCad(&plan); });
  EXPECT_EQ(Ids(notices), (std::vector<int>{SDKMSG_SET_MULI_HOT_CAD}));
  EXPECT_EQ(notices.back().Result().nCode, 1);
  // The plan is sent only after a successful upload. Otherwise the store would be left with a plan
  // that has no picture.
  EXPECT_TRUE(Sent(kFaceStandard, "/hotarea/up/cad").empty());
}

TEST_F(ApigateFloorPlans, MarksGoWithTheirWholeProjectionTableAndReadBack) {
  SdkHotDeviceMarkInfo mark{};
  mark.store_id = 301;
  mark.id = 81;
  mark.cad_width = 200;
  mark.cad_height = 150;
  // Point 3 becomes {300, 150, 30, 15, 1}, which the read-back checks by its img_x. All four
  // points are given type 1 here, the first included, so a 0 in the request can only come from the
  // code that sends it.
  for (int i = 0; i < 4; ++i) mark.mark_points[i] = SdkHotMarkPoint{100 * i, 50 * i, 10 * i, 5 * i, 1};
  mark.cad_coordinate[2] = 200;
  // The table has 240 rows of 320 entries, 76,800 in all, so it is kept on the heap and not on the
  // stack.
  auto table = std::make_unique<SdkHotTransformTable>();
  for (int row = 0; row < kHotTransformRows; ++row) {
    // Each entry records its own place, so swapped axes or a missing row show up. The last one,
    // row 239 and column 319, holds {319, -239}.
    for (int column = 0; column < kHotTransformColumns; ++column) table->entries[row][column] = {column, -row};
  }
  // A result that did not come leaves no notice to read.
  auto notices = Run(SDKMSG_SET_MULI_HOT_DEVICE_MARK, [&] { return Sdk_Set_MuliHotDeviceMark(&mark, table.get()); });
  ASSERT_FALSE(notices.empty());
  ASSERT_EQ(notices.back().Result().nCode, 0);
  const std::string transform = LastValue(kFaceStandard, "/hotarea/set/info", "transform_coordinate");
  // The three brackets stand for the table, a row and an entry: the service gets nested arrays,
  // not objects with keys.
  EXPECT_EQ(transform.substr(0, 3), "[[[");
  EXPECT_EQ(transform.substr(transform.size() - 3), "]]]");
  Json::Value rows;
  std::istringstream text(transform);
  ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), text, &rows, nullptr));
  ASSERT_EQ(rows.size(), 240u);
  EXPECT_EQ(rows[239][319][1].asInt(), -239);
  Json::Value points;
  std::istringstream pointText(LastValue(kFaceStandard, "/hotarea/set/info", "back_coordinate"));
  ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), pointText, &points, nullptr));
  // The caller's type 1 is overridden for the first point only, and point 3 keeps its own.
  EXPECT_EQ(points[0]["type"].asInt(), 0) << "the first point is always the centre";
  EXPECT_EQ(points[3]["type"].asInt(), 1);

  notices = Run(SDKMSG_GET_MULI_HOT_DEVICE_MARK, [] { return Sdk_Get_MuliHotDeviceMark(301); });
  const auto marks = OfId(notices, SDKMSG_GET_MULI_HOT_DEVICE_MARK_ITEM);
  ASSERT_EQ(marks.size(), 2u);
  const auto read = Record<SdkHotDeviceMarkInfo>(marks[0].data);
  // The first of the store's two marks is the one just written: its points return with the values
  // set above, and with type 0 in front.
  EXPECT_EQ(read.mark_flag, 1);
  EXPECT_EQ(read.mark_points[3].img_x, 300);
  EXPECT_EQ(read.mark_points[0].type, 0);

  // A missing table is refused with code 1 before any request. The count of one below is the
  // earlier, complete call.
  notices = Run(SDKMSG_SET_MULI_HOT_DEVICE_MARK, [&] { return Sdk_Set_MuliHotDeviceMark(&mark, nullptr); });
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back().Result().nCode, 1);
  EXPECT_EQ(Sent(kFaceStandard, "/hotarea/set/info").size(), 1u) << "without a table nothing is sent";
}

// Every command ends with exactly one result of its main id, without item
// results, when its answer cannot be read: code 2, or 3 where the marks
// need two cameras.
TEST_F(ApigateHeatMaps, AnUnreadableAnswerEndsEachCommandWithOneResult) {
  // One row names the route to spoil, the result id to wait for, the expected code and the call
  // that reaches that route.
  struct Case {
    int service;
    const char* method;
    const char* path;
    int msgId;
    int code;
    std::function<int()> post;
  };
  // Static objects can be used by the lambdas below without a capture, and they outlive every
  // request made in the loop.
  static const SdkFaceUserParam user{301, "FU1001", 0};
  static const SdkFaceUserLikeParam like{"FU1001", "https://pictures.example/a.jpg", 301};
  static const SdkHotKeliuParam count{"HEAT-301-B", 5, 1583409600, 1583409600};
  const Case cases[] = {
      {kFaceWebsite, "POST", "/face/get", SDKMSG_GET_FACE_LIST, 2,
       [] {
         const SdkFaceListParam query{};
         return Sdk_Get_FaceList(&query, nullptr);
       }},
      {kFaceWebsite, "GET", "/face/managestore", SDKMSG_GET_FACE_STORE, 2, [] { return Sdk_Get_FaceStore(); }},
      {kFaceWebsite, "GET", "/member/user/detail", SDKMSG_GET_FACE_USER_DETAI, 2,
       [] { return Sdk_Get_FaceUserDetai(&user); }},
      {kFaceWebsite, "POST", "/face/get_like_user", SDKMSG_GET_FACE_USER_LIKE, 2,
       [] { return Sdk_Get_FaceUserLike(&like); }},
      {kFaceWebsite, "GET", "/face/mergeuser", SDKMSG_MERGE_FACE_USER, 2, [] { return Sdk_Merge_FaceUser("a", "b"); }},
      {kFaceWebsite, "GET", "/recognition/face/shopping_guide/guider_list", SDKMSG_GET_FACE_USER_GUIDE, 2,
       [] { return Sdk_Get_FaceUserGuide(301); }},
      {kFaceWebsite, "GET", "/face/gettag", SDKMSG_GET_FACE_USER_TAG, 2, [] { return Sdk_Get_FaceUserTag(); }},
      {kFaceWebsite, "GET", "/hotarea/device/getall", SDKMSG_GET_HOT_DEVICE, 2, [] { return Sdk_Get_HotDevice(301); }},
      {kFaceWebsite, "GET", "/hotarea/setting/getpointarea", SDKMSG_GET_HOT_AREA, 2,
       [] { return Sdk_Get_HotArea("HEAT-301-B"); }},
      {kFaceWebsite, "GET", "/hotarea/analyze/getpeoplecount", SDKMSG_GET_HOT_KELIU, 2,
       [] { return Sdk_Get_Hot_Keliu(&count); }},
      {kFaceStandard, "GET", "/hotarea/device/store", SDKMSG_GET_MULI_HOT_STORE, 2,
       [] { return Sdk_Get_MuliHotStore(); }},
      {kFaceStandard, "GET", "/hotarea/info", SDKMSG_GET_MULI_HOT_DEVICE_MARK, 3,
       [] { return Sdk_Get_MuliHotDeviceMark(301); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The fault is set for the row's exact service, method and path before the call is posted, so
    // the first answer the command gets is already unreadable.
    sim_->InjectFault({c.service, c.method, c.path}, cloudsim::Fault::NonJson());
    const auto notices = Run(c.msgId, c.post);
    // Comparing the whole id list rules out both a stray item and a second result, and it makes
    // back() valid on the next line.
    ASSERT_EQ(Ids(notices), (std::vector<int>{c.msgId}));
    EXPECT_EQ(notices.back().Result().nCode, c.code);
    sim_->ClearScripts();
  }
}

}  // namespace
