// Preset points, PTZ control, cloud recordings, signed URLs and store tags
// end to end: the exports, the real pool and manager, the simulator on
// loopback and a host that records the notify callback.
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include "apigate/device_records.h"
#include "core/text_helpers.h"
#include "requests/devices/cloud_storage_option.h"
#include "stores/store_fixture.h"
#include "vexor/base/clock.h"
#include "vexor/testsupport/scoped_clock.h"
#include <json/json.h>

namespace {

// Sends requests through the exported functions, lets the simulator answer from a script, a fault
// or its own data, and checks both ends: the notice the host received and the request the
// simulator journalled. Notices pile up within a test, so each wait asks for the running total and
// the newest one is examined. Where a record holds live C++ objects, a wrapping callback copies
// them out before it passes the notice on to the recording host. Several records are built and
// read by byte offset, which fixes their binary layout as part of what is tested. The bitmap and
// token tests use CloudStorageOption directly, without a simulator.
constexpr int kM3u8 = 2;

// Preset names of the list reports, read while the callback runs (the
// record's text object is valid only then).
std::mutex gNamesLock;
// Filled by the callback and read by the test under gNamesLock. The test empties it at the end, so
// names do not carry over into another run in the same process.
std::vector<std::string> gListNames;

// Forwards each notice to the recording host, because WaitNotices counts what is recorded there.
// The closing report has a different id, so it adds no name and three presets give three names.
int NameReadingCallback(int msgId, void* data, void* extra, int dataSize, int extraSize) {
  if (msgId == SDKMSG_GET_DEV_DOT_LIST && extra != nullptr) {
    std::lock_guard<std::mutex> lock(gNamesLock);
    gListNames.push_back(static_cast<const SdkDevDotInfo*>(extra)->strName);
  }
  return RecordingHost::Callback(msgId, data, extra, dataSize, extraSize);
}

// Copies the bytes instead of casting, so the offset need not be aligned. A record too short for
// the offset gives 0.
int32_t IntAt(const std::vector<uint8_t>& bytes, size_t offset) {
  int32_t value = 0;
  if (bytes.size() >= offset + 4) std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

class ApigatePresetPoints : public StoreFixture {};

TEST_F(ApigatePresetPoints, SetSendsTheNameAsOneValueAndEchoesTheBlock) {
  Script(kBase, "GET", "/point/set", 0, "{}");
  // The name holds an ampersand, an equals sign, a blank and a hash. Unescaped, it would end the
  // value early and put a second dot_id into the query.
  ASSERT_EQ(Sdk_Set_Dev_Dot(5, 1, 3, "door&dot_id=9 #x", 77), 0);
  const auto notices = WaitNotices(1);
  ASSERT_EQ(notices[0].msgId, SDKMSG_SET_DEV_DOT);
  EXPECT_EQ(notices[0].Result().nCode, 0);
  ASSERT_EQ(notices[0].extra.size(), sizeof(SdkDevDotInfo));
  // Read at fixed offsets and not through the struct's fields: the name begins at byte 12 and the
  // caller's value at byte 112. A shifted field would therefore be noticed.
  EXPECT_STREQ(reinterpret_cast<const char*>(notices[0].extra.data() + 12), "door&dot_id=9 #x");
  EXPECT_EQ(IntAt(notices[0].extra, 112), 77) << "the caller's value comes back";
  const auto sent = Sent(kBase, "/point/set");
  ASSERT_EQ(sent.size(), 1u);
  const cloudsim::Request& r = sent[0].request;
  EXPECT_EQ(r.Value("dot_name"), "door&dot_id=9 #x");
  EXPECT_EQ(r.Value("dot_id"), "3") << "the name cannot add or replace a key";
  // The seven are token, av, platform, device_auto_id, channel_id, dot_id and dot_name. A key
  // slipped in through the name would make eight.
  EXPECT_EQ(r.query.size(), 7u);
  EXPECT_EQ(r.rawQuery.find("token="), 0u);
  EXPECT_NE(r.rawQuery.find("&av=1&platform=pc&device_auto_id=5&channel_id=1&dot_id=3&dot_name="), std::string::npos);
}

TEST_F(ApigatePresetPoints, ChangeRequestsReportTheirOwnIdsAndTransportFailures) {
  struct Case {
    const char* path;
    int msgId;
    size_t extraBytes;
    std::function<int()> post;
  };
  // extraBytes is the size of the record that comes back when the service refuses. Turning to a
  // preset and taking its snapshot return none.
  const Case cases[] = {
      {"/point/del", SDKMSG_DEL_DEV_DOT, sizeof(SdkDevDotInfo), [] { return Sdk_Del_Dev_Dot(5, 1, 3, 0); }},
      {"/point/turn", SDKMSG_TURN_DEV_DOT, 0, [] { return Sdk_Turn_Dev_Dot(5, 1, 3); }},
      {"/point/turn_print", SDKMSG_SNAP_SHOT_UPLOAD, 0, [] { return Sdk_SnapShot_Upload(5, 1, 3); }},
      {"/point/setdefault", SDKMSG_SET_DEV_DOT_WATCHER, sizeof(SdkDevDotInfo),
       [] { return Sdk_Set_Dev_Dot_Watcher(5, 1, 3, 60, 1); }},
  };
  size_t expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // First failure: the service answers with a refusal. The caller gets a code other than 0, the
    // service's message and the echoed record where the request has one.
    Script(kBase, "GET", c.path, 300003, "{}");
    ASSERT_EQ(c.post(), 0);
    auto notices = WaitNotices(++expected);
    EXPECT_EQ(notices.back().msgId, c.msgId);
    EXPECT_NE(notices.back().Result().nCode, 0);
    EXPECT_STREQ(notices.back().Result().achReserved, "scripted");
    EXPECT_EQ(notices.back().extra.size(), c.extraBytes);
    // Second failure: the connection closes without an answer. The code is then 1 for all four
    // requests, and even those that echo a record on a refusal send none.
    sim_->InjectFault(cloudsim::RouteKey{kBase, "GET", c.path}, cloudsim::Fault::Close());
    ASSERT_EQ(c.post(), 0);
    notices = WaitNotices(++expected);
    EXPECT_EQ(notices.back().msgId, c.msgId);
    EXPECT_EQ(notices.back().Result().nCode, 1);
    EXPECT_TRUE(notices.back().extra.empty());
  }
  const std::string query = Sent(kBase, "/point/setdefault").front().request.rawQuery;
  EXPECT_NE(query.find("&dot_id=3&time=60&enable=1"), std::string::npos) << query;
}

TEST_F(ApigatePresetPoints, ListReportsEachPresetThenRepeatsTheLast) {
  Sdk_SetNotify(&NameReadingCallback);
  // The middle preset has both types swapped, a text for the number and a number for the name. It
  // is still reported, with 0 and an empty name, and the third preset is read normally after it.
  Script(kBase, "GET", "/point/listpoint", 0,
         R"([{"number":1,"name":"door","status":1},{"number":"2","name":7,"status":0},)"
         R"({"number":3,"name":"till","status":2}])");
  ASSERT_EQ(Sdk_Get_Dev_Dot_List(5, 2), 0);
  // Three presets give four notices: one for each, then the closing one under its own id.
  const auto notices = WaitNotices(4);
  ASSERT_EQ(OfId(notices, SDKMSG_GET_DEV_DOT_LIST).size(), 3u);
  EXPECT_EQ(notices[3].msgId, SDKMSG_GET_DEV_DOT_LIST2);
  EXPECT_EQ(IntAt(notices[0].extra, 0), 5);
  EXPECT_EQ(IntAt(notices[0].extra, 4), 2);
  EXPECT_EQ(IntAt(notices[1].extra, 124), 0) << "a number given as text reads 0";
  EXPECT_EQ(IntAt(notices[2].extra, 124), 3);
  EXPECT_EQ(IntAt(notices[3].extra, 124), 3) << "the closing report carries the last preset";
  std::lock_guard<std::mutex> lock(gNamesLock);
  EXPECT_EQ(gListNames, (std::vector<std::string>{"door", "", "till"}));
  gListNames.clear();
}

TEST_F(ApigatePresetPoints, EmptyOrUnparsableListReportsNothing) {
  Script(kBase, "GET", "/point/listpoint", 0, "[]");
  ASSERT_EQ(Sdk_Get_Dev_Dot_List(5, 2), 0);
  // Waits until the first request has arrived before the fault is injected; otherwise the fault
  // could hit that request and the empty list would go untested.
  ASSERT_TRUE(WaitSent(kBase, "/point/listpoint", 1));
  sim_->InjectFault(cloudsim::RouteKey{kBase, "GET", "/point/listpoint"}, cloudsim::Fault::NonJson());
  ASSERT_EQ(Sdk_Get_Dev_Dot_List(5, 2), 0);
  ASSERT_TRUE(WaitSent(kBase, "/point/listpoint", 2));
  Script(kBase, "GET", "/point/getdefault", 0, R"({"default":"1","time":5})");
  ASSERT_EQ(Sdk_Get_Dev_Dot_Watcher(5, 2), 0);  // a marker that runs after both
  // A missing notice cannot be waited for. The marker's notice being the first one recorded shows
  // that the two list requests before it reported nothing.
  const auto notices = WaitNotices(1);
  EXPECT_EQ(notices[0].msgId, SDKMSG_GET_DEV_DOT_WATCHER);
}

TEST_F(ApigatePresetPoints, WatchPointAnswers) {
  struct Case {
    int code;
    const char* data;
    bool nonJson;
    int32_t sdkCode, point, time, enable;
  };
  // An sdkCode of -1 means that any code other than 0 will do. The enable flag is simply "point is
  // not 0": the refused and the unparsable answer leave the point at -1 and so read as enabled,
  // while a missing "default" gives point 0 and disabled. A time sent as the text "45" is read as
  // 45.
  const Case cases[] = {
      {0, R"({"default":"0","time":30})", false, 0, 0, 30, 0},
      {0, R"({"default":"2","time":"45"})", false, 0, 2, 45, 1},
      {300003, R"({"default":"2","time":"45"})", false, -1, -1, 0, 1},
      {0, "", true, 2, -1, 0, 1},
      {0, R"({"time":30})", false, 0, 0, 30, 0},
  };
  size_t count = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    // Drops the answer or fault of the case before, so that it cannot serve this one.
    sim_->ClearScripts();
    if (c.nonJson) {
      sim_->InjectFault(cloudsim::RouteKey{kBase, "GET", "/point/getdefault"}, cloudsim::Fault::NonJson());
    } else {
      Script(kBase, "GET", "/point/getdefault", c.code, c.data);
    }
    ASSERT_EQ(Sdk_Get_Dev_Dot_Watcher(5, 2), 0);
    const auto notices = WaitNotices(++count);
    const auto watcher = Record<SdkDevDotWatcherInfo>(notices.back().extra);
    if (c.sdkCode >= 0) {
      EXPECT_EQ(notices.back().Result().nCode, c.sdkCode);
    } else {
      EXPECT_NE(notices.back().Result().nCode, 0);
    }
    EXPECT_EQ(watcher.nDeviceAutoId, 5);
    EXPECT_EQ(watcher.nChannelId, 2);
    EXPECT_EQ(watcher.nDefaultDotId, c.point);
    EXPECT_EQ(watcher.nTime, c.time);
    EXPECT_EQ(watcher.bEnable, c.enable) << "the flag follows the watch point, -1 of a failed answer included";
  }
}

TEST_F(ApigatePresetPoints, NameListFillsTheCacheAndAnyAnswerReplacesIt) {
  Script(kBase, "GET", "/point/namelist", 0,
         R"([{"id":"1","point_name":"door","b_auto_id":"9","ceate_time":"t1","last_update_time":"t2"},)"
         R"({"id":"2","point_name":"till"}])");
  ASSERT_EQ(Sdk_Get_Dev_Dot_NameList(), 0);
  auto notices = WaitNotices(1);
  EXPECT_EQ(notices[0].msgId, SDKMSG_GET_DEV_DOT_NAME_LIST_ITEM);
  // The notice only says that the list is ready. The names themselves wait in a cache until the
  // caller takes them with Get_Dev_Dot_NameList, which returns 1 when it had some and 0 when it
  // had none.
  EXPECT_TRUE(notices[0].data.empty());
  std::vector<SdkDevDotNameInfo> names;
  ASSERT_EQ(Get_Dev_Dot_NameList(&names), 1);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].ceate_time, "t1");
  EXPECT_EQ(names[1].point_name, "till");
  // The second entry came without times, and these become empty texts instead of dropping the
  // entry.
  EXPECT_EQ(names[1].last_update_time, "");
  EXPECT_EQ(Get_Dev_Dot_NameList(&names), 0) << "taking the list empties the cache";

  // Fills the cache again and leaves it untouched. After the take above it was empty, and the last
  // check would then pass without proving anything.
  ASSERT_EQ(Sdk_Get_Dev_Dot_NameList(), 0);
  WaitNotices(2);
  sim_->ClearScripts();
  sim_->InjectFault(cloudsim::RouteKey{kBase, "GET", "/point/namelist"}, cloudsim::Fault::NonJson());
  ASSERT_EQ(Sdk_Get_Dev_Dot_NameList(), 0);
  WaitNotices(3);
  names.clear();
  EXPECT_EQ(Get_Dev_Dot_NameList(&names), 0) << "an unparsable answer empties the cache";
}

TEST_F(ApigatePresetPoints, NameAddSendsTokenAndNameInTheBodyOnly) {
  Script(kBase, "POST", "/point/nameadd", 0, "{}");
  // The ampersand in the name tries to add a second av. The form still has three fields, token, av
  // and name, and av keeps its value of 1.
  ASSERT_EQ(Sdk_Add_Dev_Dot_Name("back door&av=9"), 0);
  ASSERT_TRUE(WaitSent(kBase, "/point/nameadd", 1));
  const cloudsim::Request r = Sent(kBase, "/point/nameadd")[0].request;
  EXPECT_EQ(r.method, "POST");
  // The token travels in the body here, so the address must stay without a query.
  EXPECT_EQ(r.rawQuery, "");
  EXPECT_EQ(r.Value("name"), "back door&av=9");
  EXPECT_EQ(r.Value("av"), "1");
  EXPECT_FALSE(r.Value("token").empty());
  EXPECT_EQ(r.form.size(), 3u);
}

class ApigatePresetPtz : public StoreFixture {};

TEST_F(ApigatePresetPtz, StartAndStopAddressesAndTheHolderOfTheControl) {
  // The refusal carries the user who holds the control at present. It reaches the caller in the
  // extra record together with the control code that was asked for.
  Script(kBase, "GET", "/ptz/ptz_start", 300003,
         R"({"user_id":"12","user_name":"abcdefghijklmnopqrst","real_name":"Li Lei"})");
  Script(kBase, "GET", "/ptz/ptz_stop", 0, "{}");
  SdkChannelInfo channel{};
  channel.nDeviceAutoId = 44;
  channel.nChannelId = 2;
  // This channel field is sent as the speed of the movement.
  channel.nUploadRate = 5;
  ASSERT_EQ(Sdk_Player_Control(3, &channel), 0);
  auto notices = WaitNotices(1);
  EXPECT_NE(notices[0].Result().nCode, 0);
  const auto holder = Record<SdkPlayerControlInfo>(notices[0].extra);
  EXPECT_EQ(holder.nUserId, 12);
  EXPECT_EQ(holder.nControl, 3);
  // The 20 letters of the scripted name are cut to 15 in the record's fixed-size field.
  EXPECT_STREQ(holder.achUserName, "abcdefghijklmno");
  EXPECT_STREQ(holder.achRealName, "Li Lei");
  const std::string start = Sent(kBase, "/ptz/ptz_start")[0].request.rawQuery;
  EXPECT_NE(start.find("&device_auto_id=44&channel_id=2&type=3&speed=5"), std::string::npos) << start;
  // Besides 0, codes on either side of the movement codes count as stop: 7 lies above and -2
  // below. None of them sends a type or a speed.
  for (const int stop : {0, 7, -2}) {
    ASSERT_EQ(Sdk_Player_Control(stop, &channel), 0);
    notices = WaitNotices(notices.size() + 1);
  }
  const auto stops = Sent(kBase, "/ptz/ptz_stop");
  ASSERT_EQ(stops.size(), 3u);
  for (const auto& s : stops) {
    EXPECT_EQ(s.request.Find("type"), nullptr);
    EXPECT_EQ(s.request.Find("speed"), nullptr);
  }
  sim_->InjectFault(cloudsim::RouteKey{kBase, "GET", "/ptz/ptz_stop"}, cloudsim::Fault::Close());
  ASSERT_EQ(Sdk_Player_Control(0, &channel), 0);
  notices = WaitNotices(notices.size() + 1);
  EXPECT_EQ(notices.back().Result().nCode, 1);
  // Compare the refused start above, which filled a whole holder record. Without an answer there
  // is no holder to report.
  EXPECT_EQ(notices.back().extra.size(), 4u) << "a lost request carries the control code only";
}

class ApigatePresetCloud : public StoreFixture {
 protected:
  // The times are texts of whole seconds since the epoch. The tag 9 is not sent to compare
  // anything; it returns in nExtra of the playlist result.
  static SdkCloudStorageParam Span(int64_t start, int64_t seconds) {
    SdkCloudStorageParam p;
    p.nTag = 9;
    std::strcpy(p.achDeviceId, "CAM-0001");
    p.nChannelId = 2;
    p.strStartTime = std::to_string(start);
    p.strEndTime = std::to_string(start + seconds);
    return p;
  }
};

TEST_F(ApigatePresetCloud, HistoryBecomesSegmentsOfRecordedSlots) {
  const int64_t start = cloudsim::testing::RecentCloudSlot();
  // A slot lasts 20 seconds and a hex digit covers four, so 480 seconds make six digits. The first
  // "ff" is slots 0 to 7, or 0 to 160 seconds; the "0" skips slots 8 to 11; the next "ff" is slots
  // 12 to 19, or 240 to 400 seconds.
  const SdkCloudStorageParam param = Span(start, 480);  // 24 slots: "ff0ff0"
  ASSERT_EQ(Sdk_Get_CloudStorageContent(&param), 0);
  // The result with the number of segments comes first, then the two segments, then the closing
  // notice.
  const auto notices = WaitNotices(4);
  ASSERT_EQ(notices[0].msgId, SDKMSG_GET_CLOUD_STORAGE_CONTENT);
  EXPECT_EQ(notices[0].Result().nCode, 0) << notices[0].Result().achReserved;
  EXPECT_EQ(notices[0].Result().nExtra, 2);
  const auto segments = OfId(notices, SDKMSG_GET_CLOUD_STORAGE_CONTENT_ITEM);
  ASSERT_EQ(segments.size(), 2u);
  const auto first = Record<SdkCloudStorageItem>(segments[0].data);
  const auto second = Record<SdkCloudStorageItem>(segments[1].data);
  EXPECT_EQ(first.nStartTime, start);
  EXPECT_EQ(first.nEndTime, start + 160);
  EXPECT_EQ(second.nStartTime, start + 240);
  EXPECT_EQ(second.nEndTime, start + 400);
  EXPECT_STREQ(first.achDid, "CAM-0001");
  // A segment carries the bitmap of the whole answer, not just its own part.
  EXPECT_STREQ(first.achUploadInfo, "ff0ff0");
  // Four characters are compared by length, so the check does not depend on a terminator following
  // them.
  EXPECT_EQ(std::string(first.achPlatformKey, 4), "vxcs");
  EXPECT_EQ(notices[3].msgId, SDKMSG_GET_CLOUD_STORAGE_CONTENT2);
  const auto sent = Sent(kM3u8, "/video/history");
  ASSERT_EQ(sent.size(), 1u);
  // The session token is not sent to this service; requests to it are signed instead.
  EXPECT_EQ(sent[0].request.Find("token"), nullptr);
  EXPECT_EQ(sent[0].request.rawQuery.find("device_id=CAM-0001&channel_id=2&start_time="), 0u);
}

// The token checked here with libcrypto directly, not with the client's
// digest code.
TEST(ApigatePresetToken, VerifiesWithAnIndependentHmacAndNoncesDiffer) {
  // The clock stands still, so both tokens belong to the same second and can differ only in their
  // nonce. It also makes the time inside the token predictable.
  vextest::ScopedManualClock clock;
  CloudStorageOption option;
  SdkCloudStorageParam param;
  std::strcpy(param.achDeviceId, "CAM-0001");
  param.nChannelId = 2;
  param.strStartTime = "1700000000";
  param.strEndTime = "1700000060";
  option.SetParam(&param);
  // The signature is stored ready for use in an address, so it has to be decoded before it can be
  // taken apart.
  const std::string first = UrlDecode(option.param().strSign);
  option.SetParam(&param);
  const std::string second = UrlDecode(option.param().strSign);
  EXPECT_NE(first, second) << "two tokens of one second";
  // A token is two base64 texts with a semicolon between them: the digest first, then the plain
  // text it was made over in part.
  const size_t cut = first.find(';');
  ASSERT_NE(cut, std::string::npos);
  // Zeroed because EVP_DecodeBlock also counts the bytes that stand for padding. The plain text is
  // taken up to the first zero byte, not by the returned length.
  unsigned char plain[128] = {};
  const std::string plainB64 = first.substr(cut + 1);
  const int n = EVP_DecodeBlock(plain, reinterpret_cast<const unsigned char*>(plainB64.data()),
                                static_cast<int>(plainB64.size()));
  ASSERT_GT(n, 0);
  const std::string plainText(reinterpret_cast<char*>(plain));
  const std::string now = std::to_string(clock->WallTimeMs() / 1000);
  EXPECT_EQ(plainText.rfind("100168;3600;" + now + ";", 0), 0u) << plainText;
  // The digest covers the device, channel and both times, followed by the token's plain text. A
  // token therefore does not fit a request for another device or another span.
  const std::string text = "CAM-0001;2;1700000000;1700000060;" + plainText;
  // HMAC with SHA-1 gives 20 bytes. In base64 they take 28 characters and a terminator, which fits
  // the 64 bytes below.
  unsigned char mac[20];
  unsigned int macLength = 0;
  HMAC(EVP_sha1(), "vx9Kc2m7Q", 9, reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac,
       &macLength);
  unsigned char macB64[64] = {};
  EVP_EncodeBlock(macB64, mac, static_cast<int>(macLength));
  EXPECT_EQ(first.substr(0, cut), reinterpret_cast<char*>(macB64));
}

TEST_F(ApigatePresetCloud, ATokenSignedWithAnotherKeyIsRefused) {
  vextest::TempDir dir;
  const std::string ini = dir.File("service.ini");
  vextest::WriteFile(ini, "[cloud_storage]\napp_number=100168\nsign_key=wrongkey1\n");
  // Set before the request is posted, so the settings file with the other key is in place when the
  // token is made.
  setenv("VEXOR_SERVICE_INI", ini.c_str(), 1);
  const SdkCloudStorageParam param = Span(1700000000, 120);
  ASSERT_EQ(Sdk_Get_CloudStorageContent(&param), 0);
  const auto notices = WaitNotices(1);
  // Removed only once the result has arrived, as the request may still be using the setting until
  // then, and removed before the checks so that the variable does not reach later tests.
  unsetenv("VEXOR_SERVICE_INI");
  EXPECT_EQ(notices[0].msgId, SDKMSG_GET_CLOUD_STORAGE_CONTENT);
  EXPECT_NE(notices[0].Result().nCode, 0);
  EXPECT_TRUE(OfId(notices, SDKMSG_GET_CLOUD_STORAGE_CONTENT_ITEM).empty());
}

TEST_F(ApigatePresetCloud, HistoryFailures) {
  sim_->InjectFault(cloudsim::RouteKey{kM3u8, "GET", "/video/history"}, cloudsim::Fault::NonJson());
  const SdkCloudStorageParam param = Span(cloudsim::testing::RecentCloudSlot(), 120);
  ASSERT_EQ(Sdk_Get_CloudStorageContent(&param), 0);
  auto notices = WaitNotices(1);
  // An answer that is not JSON gives 3, while a lost connection further down gives 4 and not the 1
  // of the preset requests.
  EXPECT_EQ(notices[0].Result().nCode, 3);
  sim_->ClearScripts();
  sim_->InjectFault(cloudsim::RouteKey{kM3u8, "GET", "/video/history"}, cloudsim::Fault::Close());
  ASSERT_EQ(Sdk_Get_CloudStorageContent(&param), 0);
  notices = WaitNotices(2);
  EXPECT_EQ(notices[1].Result().nCode, 4) << "a lost list request reports 4";
  // A failed list request ends with its one result; neither segments nor a closing notice follow.
  EXPECT_EQ(notices.size(), 2u);
}

TEST_F(ApigatePresetCloud, PlaylistReportsTheAddressItFetched) {
  const int64_t start = cloudsim::testing::RecentCloudSlot();
  const SdkCloudStorageParam param = Span(start, 60);
  ASSERT_EQ(Sdk_Get_CloudStorage(&param), 0);
  const auto notices = WaitNotices(1);
  ASSERT_EQ(notices[0].msgId, SDKMSG_GET_CLOUD_STORAGE);
  EXPECT_EQ(notices[0].Result().nCode, 0);
  EXPECT_EQ(notices[0].Result().nExtra, 9);
  // The start of the span comes back as text in the reserved field, next to the caller's tag in
  // nExtra, so the caller can match the result to its request.
  EXPECT_EQ(std::string(notices[0].Result().achReserved), std::to_string(start));
  // The address comes in a block of fixed size and ends at its terminator, which is why it is read
  // as a C string below.
  ASSERT_EQ(notices[0].extra.size(), 1024u);
  const std::string url(reinterpret_cast<const char*>(notices[0].extra.data()));
  EXPECT_EQ(url.rfind(sim_->BaseUrl(kM3u8) + "/video/playlist.m3u8?device_id=CAM-0001&channel_id=2&", 0), 0u) << url;
  const auto sent = Sent(kM3u8, "/video/playlist.m3u8");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].answerStatus, 200) << "the simulator accepted the token";
  // The address handed to the caller is the very one that was fetched, token included, and not one
  // signed anew.
  EXPECT_EQ(url, sim_->BaseUrl(kM3u8) + sent[0].request.target);
}

TEST(ApigatePresetBitmap, SlotTestReadsLowerCaseHexOnly) {
  struct Case {
    char digit;
    bool empty[4];
  };
  // Bit 0 is the highest bit of the digit, so slots run from left to right. The digit 'a' is 1010
  // in binary: slots 0 and 2 are recorded, 1 and 3 are empty. Anything that is not a lower-case
  // hex digit, such as 'A' or 'g', counts as four empty slots.
  const Case cases[] = {
      {'8', {false, true, true, true}}, {'1', {true, true, true, false}}, {'f', {false, false, false, false}},
      {'a', {false, true, false, true}}, {'A', {true, true, true, true}}, {'0', {true, true, true, true}},
      {'g', {true, true, true, true}},
  };
  for (const Case& c : cases) {
    for (int bit = 0; bit < 4; ++bit) EXPECT_EQ(IsUploadSlotEmpty(c.digit, bit), c.empty[bit]) << c.digit << bit;
  }
}

TEST(ApigatePresetBitmap, RunsReachingTheEndAndBeyondTheKeptTextAreClosed) {
  // 300 digits make 1200 slots of 20 seconds. The first run crosses from one digit to the next and
  // must stay a single segment: slots 3 and 4 last from 60 to 100 seconds after the start.
  std::string bitmap(300, '0');
  bitmap[0] = '1';     // slot 3
  bitmap[1] = '8';     // slot 4: one run of slots 3..4
  bitmap[299] = '3';   // slots 1198..1199, beyond the 255 characters kept
  const std::string answer = R"({"code":0,"data":[{"start_utc":"1000","uploadinfo":")" + bitmap + R"("}]})";
  CloudStorageOption option;
  ASSERT_EQ(option.ParseListResponse(answer), 0);
  ASSERT_EQ(option.items().size(), 2u);
  EXPECT_EQ(option.items()[0].nStartTime, 1000 + 60);
  EXPECT_EQ(option.items()[0].nEndTime, 1000 + 100);
  // Digit 299 begins at slot 1196, and '3' sets its last two slots, 1198 and 1199. No empty slot
  // follows, so the run is closed by the end of the bitmap, with its end time at slot 1200.
  EXPECT_EQ(option.items()[1].nStartTime, 1000 + 20 * 1198);
  EXPECT_EQ(option.items()[1].nEndTime, 1000 + 20 * 1200);
  // Only the copy kept in the record is shortened to 255 characters; the segments come from the
  // full bitmap.
  EXPECT_EQ(std::strlen(option.items()[1].achUploadInfo), 255u);
  // A refusal hands on the service's own code, and a document that is not an object gives -1. Both
  // leave the list empty, so segments of the earlier answer cannot be mistaken for new ones.
  EXPECT_EQ(option.ParseListResponse(R"({"code":40301,"data":[]})"), 40301);
  EXPECT_EQ(option.ParseListResponse("[1]"), -1);
  EXPECT_TRUE(option.items().empty());
}

class ApigatePresetSigned : public StoreFixture {};

TEST_F(ApigatePresetSigned, BatchSendsTheListAndKeepsTheSignedAddresses) {
  // The empty address in the middle is dropped from the result, so positions in the list that
  // comes back need not match those in the answer.
  Script(kStandard, "POST", "/marlisk/cos/get_batch_signed_url", 0,
         R"({"files_url":["https://s/a?sig=1","","https://s/b?sig=2"]})");
  const std::vector<std::string> urls{"https://o/a.jpg", "https://o/b c.jpg"};
  ASSERT_EQ(Sdk_Batch_Marlisk_SignedUrl(&urls, 7), 0);
  auto notices = WaitNotices(1);
  EXPECT_EQ(notices[0].msgId, SDKMSG_BATCH_MARLISK_SIGNED_URL);
  EXPECT_EQ(notices[0].Result().nCode, 0);
  EXPECT_EQ(notices[0].Result().nExtra, 7);
  EXPECT_TRUE(notices[0].extra.empty());
  const auto sent = Sent(kStandard, "/marlisk/cos/get_batch_signed_url");
  ASSERT_EQ(sent.size(), 1u);
  // The addresses are joined with commas first and then encoded as one value, which also takes
  // care of the blank in the second address.
  EXPECT_EQ(sent[0].request.body, "&type=8&files_url=" + UrlEncode("https://o/a.jpg,https://o/b c.jpg"));
  std::vector<std::string> out;
  // As with the preset names, the notice carries no list; the addresses are fetched separately
  // afterwards.
  Get_SignedUrl_List(&out);
  EXPECT_EQ(out, (std::vector<std::string>{"https://s/a?sig=1", "https://s/b?sig=2"}));

  sim_->ClearScripts();
  Script(kStandard, "POST", "/marlisk/cos/get_batch_signed_url", 0, R"({"files_url":[]})");
  // A null list is accepted and still sent, with an empty value. The answer holds no address, and
  // that is reported as 3 although the service said 0.
  ASSERT_EQ(Sdk_Batch_Marlisk_SignedUrl(nullptr, 0), 0);
  notices = WaitNotices(2);
  EXPECT_EQ(notices[1].Result().nCode, 3);
  EXPECT_EQ(notices[1].Result().nExtra, 0);
  EXPECT_EQ(Sent(kStandard, "/marlisk/cos/get_batch_signed_url")[1].request.body, "&type=8&files_url=");
}

TEST_F(ApigatePresetSigned, SingleSignedUrlReplacesTheVideoUrl) {
  // The record is laid out by hand: the caller's value at byte 0, the start at byte 212 and the
  // video address at byte 224. The same record comes back with the address replaced.
  std::vector<uint8_t> record(1124, 0);
  const int32_t caller = 31;
  const int32_t start = 30;
  std::memcpy(record.data(), &caller, 4);
  std::memcpy(record.data() + 212, &start, 4);
  std::strcpy(reinterpret_cast<char*>(record.data() + 224), "https://o/v.mp4");
  ASSERT_EQ(Sdk_Get_Marlisk_SignedUrl(record.data()), 0);
  const auto notices = WaitNotices(1);
  EXPECT_EQ(notices[0].Result().nCode, 0);
  EXPECT_EQ(notices[0].Result().nExtra, 31);
  ASSERT_EQ(notices[0].extra.size(), 1124u);
  const std::string signedUrl(reinterpret_cast<const char*>(notices[0].extra.data() + 224));
  EXPECT_EQ(signedUrl.rfind("https://o/v.mp4?start=30&expires=", 0), 0u) << signedUrl;
  const auto sent = Sent(kStandard, "/marlisk/cos/get_signed_url");
  // The start is added to the address before it is signed. That is why the signed address in the
  // result has start=30 ahead of what the service appended.
  EXPECT_EQ(sent[0].request.Value("video_url"), "https://o/v.mp4?start=30");
  EXPECT_EQ(sent[0].request.Value("type"), "6");
}

TEST_F(ApigatePresetSigned, StoreTagsFillTheCache) {
  Script(kBase, "GET", "/store/list_tag", 0,
         R"([{"tag_id":"4","tag_name":"mall","store_ids":["10","12"]},{"tag_id":5,"tag_name":"street"}])");
  ASSERT_EQ(Sdk_Get_Store_Tag_List(), 0);
  auto notices = WaitNotices(1);
  EXPECT_EQ(notices[0].msgId, SDKMSG_GET_STORE_TAG_LIST_ITEM);
  std::vector<SdkStoreTagInfo> tags;
  EXPECT_EQ(Sdk_Get_Store_Tag_List2(&tags), 1);
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0].nTagId, 4);
  EXPECT_STREQ(tags[0].achTagName, "mall");
  // The ids arrive as texts and are stored as numbers. The second tag has no store_ids at all and
  // gets an empty list.
  EXPECT_EQ(tags[0].lstStoreIds, (std::list<int32_t>{10, 12}));
  EXPECT_TRUE(tags[1].lstStoreIds.empty());

  sim_->ClearScripts();
  // The scripted data is one tag object instead of a list of tags. It must not be taken for a list
  // with one entry.
  Script(kBase, "GET", "/store/list_tag", 0, R"({"tag_id":"4"})");
  ASSERT_EQ(Sdk_Get_Store_Tag_List(), 0);
  notices = WaitNotices(2);
  tags.clear();
  Sdk_Get_Store_Tag_List2(&tags);
  EXPECT_TRUE(tags.empty()) << "an object instead of a list empties the cache";
}

}  // namespace

namespace {

class ApigatePresetRecords : public StoreFixture {
 protected:
  static constexpr int kDiscovery = 17;
};

TEST_F(ApigatePresetRecords, QueryTakesTheFirstNodeAndEchoesTheRequest) {
  Script(kDiscovery, "GET", "/middleware/tws/node_sorted_get", 0,
         R"([{"ip":"127.0.0.9","port":73536},{"ip":"127.0.0.8","port":9000}])");
  std::vector<uint8_t> query(384, 0);
  // A recognisable byte at the front of the request block, looked for later in the echoed copy.
  // The download block of the same record must stay zero, as this was a query.
  query[0] = 0x5a;
  const int32_t gb = 1;
  std::memcpy(query.data() + 204, &gb, 4);
  ASSERT_EQ(Sdk_Query_Record(query.data()), 0);
  const auto notices = WaitNotices(1);
  EXPECT_EQ(notices[0].msgId, SDKMSG_QUERY_RECORD);
  EXPECT_EQ(notices[0].Result().nCode, 0);
  EXPECT_EQ(notices[0].Result().nExtra, 1);
  const auto node = Record<SdkRecordNodeInfo>(notices[0].extra);
  EXPECT_STREQ(node.achIP, "127.0.0.9");
  EXPECT_EQ(node.wPort, 8000) << "the port keeps its low 16 bits";
  EXPECT_EQ(node.stQuery[0], 0x5a);
  EXPECT_EQ(node.stDownload[0], 0);
  // The node comes with the session's token, so the caller gets both from one record.
  EXPECT_EQ(std::string(node.achToken), manager_->GetToken());
  EXPECT_EQ(Sent(kDiscovery, "/middleware/tws/node_sorted_get")[0].request.Value("type_id"), "10001");
}

TEST_F(ApigatePresetRecords, DownloadSendsTheSerialAndReportsEmptyListsAndRefusals) {
  std::vector<uint8_t> task(4392, 0);
  // The serial sits at byte 152 of the task block and contains a second type_id, which must arrive
  // as part of the serial's text.
  std::strcpy(reinterpret_cast<char*>(task.data() + 152), "SN-7&type_id=1");
  Script(kDiscovery, "GET", "/middleware/tws/node_sorted_get", 0, "[]");
  ASSERT_EQ(Sdk_Download_Record(task.data(), 1), 0);
  auto notices = WaitNotices(1);
  EXPECT_EQ(notices[0].msgId, SDKMSG_DOWNLOAD_RECORD);
  // The service answered 0 but named no node, and this is reported as 3. The task block is still
  // echoed, with an empty address.
  EXPECT_EQ(notices[0].Result().nCode, 3);
  EXPECT_EQ(notices[0].Result().nExtra, 1);
  auto node = Record<SdkRecordNodeInfo>(notices[0].extra);
  EXPECT_STREQ(reinterpret_cast<const char*>(node.stDownload + 152), "SN-7&type_id=1");
  EXPECT_STREQ(node.achIP, "");
  const cloudsim::Request r = Sent(kDiscovery, "/middleware/tws/node_sorted_get")[0].request;
  EXPECT_EQ(r.Value("sn"), "SN-7&type_id=1");
  EXPECT_EQ(r.Value("type_id"), "10001") << "the serial cannot replace a key";
  EXPECT_EQ(r.Value("v"), "2");

  sim_->ClearScripts();
  // The refusal is scripted with a node in its data on purpose: the code decides, and the node
  // must not reach the caller.
  Script(kDiscovery, "GET", "/middleware/tws/node_sorted_get", 300003, R"([{"ip":"127.0.0.9","port":1}])");
  ASSERT_EQ(Sdk_Download_Record(task.data(), 0), 0);
  notices = WaitNotices(2);
  EXPECT_NE(notices[1].Result().nCode, 0);
  node = Record<SdkRecordNodeInfo>(notices[1].extra);
  EXPECT_STREQ(node.achIP, "") << "a refusal carries no node";
}

TEST_F(ApigatePresetRecords, PosClipReadsTheUrlAndItsDetails) {
  struct Case {
    const char* data;
    int32_t code, prev, next, size;
    const char* url;
  };
  // The details are JSON inside a JSON text, so they are parsed a second time. The size 4294967297
  // is 2^32 + 1 and keeps its low 32 bits, which gives 1. Missing details, or details that are not
  // an object, give 480, 120 and 0 without failing the request. No address at all gives 3.
  const Case cases[] = {
      {R"([{"url":"https://c/1.mp4","info":"{\"filesize\":\"4294967297\",\"prev_timestamp\":30,\"next_timestamp\":\"40\"}"}])",
       0, 30, 40, 1, "https://c/1.mp4"},
      {R"([{"url":"https://c/2.mp4"}])", 0, 480, 120, 0, "https://c/2.mp4"},
      {R"([{"url":"https://c/3.mp4","info":"[1]"}])", 0, 480, 120, 0, "https://c/3.mp4"},
      {R"([{"url":""}])", 3, 7, 8, 9, "old"},
      {"[]", 3, 7, 8, 9, "old"},
  };
  std::vector<uint8_t> record(1124, 0);
  auto put = [&](size_t offset, int32_t v) { std::memcpy(record.data() + offset, &v, 4); };
  // Byte 0 holds the caller's value that returns in nExtra. Bytes 4, 200 and 992 start as 7, 8 and
  // 9, so a successful answer has to replace them to pass. Byte 204 is the device, and the trade
  // id follows at byte 996.
  put(0, 55);
  put(4, 7);
  put(200, 8);
  put(204, 44);
  put(992, 9);
  std::strcpy(reinterpret_cast<char*>(record.data() + 996), "T-1");
  std::strcpy(reinterpret_cast<char*>(record.data() + 224), "old");
  size_t count = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    sim_->ClearScripts();
    Script(kStandard, "GET", "/pos/download/get", 0, c.data);
    ASSERT_EQ(Sdk_Get_PosCloud_Download(record.data()), 0);
    const auto notices = WaitNotices(++count);
    const RecordedNotice& n = notices.back();
    EXPECT_EQ(n.msgId, SDKMSG_GET_POS_CLOUD_DOWNLOAD);
    EXPECT_EQ(n.Result().nCode, c.code);
    EXPECT_EQ(n.Result().nExtra, 55);
    if (c.code == 0) {
      EXPECT_STREQ(reinterpret_cast<const char*>(n.extra.data() + 224), c.url);
      EXPECT_EQ(IntAt(n.extra, 4), c.prev);
      EXPECT_EQ(IntAt(n.extra, 200), c.next);
      EXPECT_EQ(IntAt(n.extra, 992), c.size);
    }
  }
  const cloudsim::Request r = Sent(kStandard, "/pos/download/get")[0].request;
  EXPECT_EQ(r.Value("trade_id"), "T-1");
  EXPECT_EQ(r.Value("device_auto_id"), "44");
}

}  // namespace

namespace {

constexpr int kPresetMiddleware = 15;

std::mutex gSnapLock;
// Copied during the callback, because the extra pointer leads to a live vector whose elements a
// recorded copy of its bytes would not hold. gSnapLock guards it between the callback and the
// test.
std::vector<SdkFaceDeviceInfo> gSnapshots;

int SnapshotCallback(int msgId, void* data, void* extra, int dataSize, int extraSize) {
  if (msgId == SDKMSG_GET_FACE_SNAPPIC_LIST && extra != nullptr) {
    std::lock_guard<std::mutex> lock(gSnapLock);
    gSnapshots = *static_cast<const std::vector<SdkFaceDeviceInfo>*>(extra);
  }
  return RecordingHost::Callback(msgId, data, extra, dataSize, extraSize);
}

class ApigatePresetFace : public StoreFixture {
 protected:
  static SdkFaceDeviceInfo Camera() {
    SdkFaceDeviceInfo info;
    std::memset(&info, 0, sizeof(info));
    info.nBAutoId = 3;
    info.nStoreId = 301;
    info.nDeviceAutoId = 44;
    info.nChannelId = 1;
    // The quote in the device id checks the escaping, both in a query value and inside the JSON
    // command.
    std::strcpy(info.achDeviceId, "FACE\"01");
    info.nGroupId = 6;
    // The 40 here and the group 6 above differ from what the answers give, so a value merely
    // carried over from the request shows up in the checks.
    info.nIpd = 40;
    std::strcpy(info.achStartTime, "2026-12-01 08:00:00");
    return info;
  }
};

TEST_F(ApigatePresetFace, CheckConfigReadsTheInstallationOnlyWithItsKey) {
  Script(kStandard, "GET", "/face/check_config/get", 0,
         R"({"group_id":"12","b_auto_id":"3","store_id":"301","device_auto_id":"44",)"
         R"("parameter_json":{"config_install_site":"door","config_lens_type":"4mm"}})");
  const SdkFaceDeviceInfo camera = Camera();
  ASSERT_EQ(Sdk_Get_Face_Check_Config(&camera), 0);
  auto notices = WaitNotices(1);
  auto info = Record<SdkFaceDeviceInfo>(notices[0].extra);
  EXPECT_EQ(notices[0].Result().nCode, 0);
  EXPECT_EQ(info.nGroupId, 12);
  EXPECT_EQ(info.nDeviceAutoId, 44);
  EXPECT_STREQ(info.achInstallSite, "door");
  EXPECT_STREQ(info.achLensType, "4mm");
  // The answer has no such value, so -1 marks it as unknown; the 40 of the request is not kept.
  EXPECT_EQ(info.nIpd, -1);
  EXPECT_EQ(info.nReserved7, -1);
  EXPECT_EQ(Sent(kStandard, "/face/check_config/get")[0].request.Value("b_auto_id"), "3");

  sim_->ClearScripts();
  // The answer does have a store id, yet it is read only when parameter_json is present too. The
  // group is read in both cases.
  Script(kStandard, "GET", "/face/check_config/get", 0, R"({"group_id":"12","store_id":"301"})");
  ASSERT_EQ(Sdk_Get_Face_Check_Config(&camera), 0);
  notices = WaitNotices(2);
  info = Record<SdkFaceDeviceInfo>(notices[1].extra);
  EXPECT_EQ(info.nGroupId, 12);
  EXPECT_EQ(info.nStoreId, 0) << "without parameter_json the ids stay 0";
}

TEST_F(ApigatePresetFace, IpdReadsThresholdAndGroupOfTheDevice) {
  Script(kStandard, "GET", "/face/ipd/get", 0, R"({"ipd":"52","1000062":"1"})");
  // One call gathers its result from two services: the threshold from the first, the group from
  // this list. Device 43 is placed first to show that the entry is found by its device id, 44, and
  // not by position.
  Script(kWebsite, "GET", "/recognition/face/device/get_device_list", 0,
         R"({"list":[{"device_auto_id":"43","group_id":"1"},{"device_auto_id":"44","group_id":"9"}]})");
  const SdkFaceDeviceInfo camera = Camera();
  ASSERT_EQ(Sdk_Get_Face_Ipd(&camera), 0);
  // Both requests end in a single notice that holds the combined record.
  const auto notices = WaitNotices(1);
  const auto info = Record<SdkFaceDeviceInfo>(notices[0].extra);
  EXPECT_EQ(info.nIpd, 52);
  EXPECT_EQ(info.nIpdWidgetValue, 1);
  EXPECT_EQ(info.nGroupId, 9);
  const cloudsim::Request r = Sent(kStandard, "/face/ipd/get")[0].request;
  EXPECT_EQ(r.Value("device_id"), "FACE\"01");
  EXPECT_EQ(r.Value("store_id"), "301");
}

TEST_F(ApigatePresetFace, SnapshotsWithoutEyeDistanceAreDropped) {
  Sdk_SetNotify(&SnapshotCallback);
  // Of four pictures two are left. One has no eye distance and one has "0.0", and both are
  // dropped. A fraction is rounded up, so 31.2 becomes 32, while a whole 31 stays 31.
  Script(kStandard, "GET", "/face/snappic/list", 0,
         R"({"list":[{"id":"7","url":"u7","extra":{"calibration_eyedist":"31.2"}},)"
         R"({"id":"8","url":"u8","extra":{}},{"id":"9","url":"u9","extra":{"calibration_eyedist":"31"}},)"
         R"({"id":"10","url":"u10","extra":{"calibration_eyedist":"0.0"}}]})");
  const SdkFaceDeviceInfo camera = Camera();
  ASSERT_EQ(Sdk_Get_Face_Snappic_List(&camera), 0);
  const auto notices = WaitNotices(1);
  EXPECT_EQ(notices[0].msgId, SDKMSG_GET_FACE_SNAPPIC_LIST);
  {
    std::lock_guard<std::mutex> lock(gSnapLock);
    ASSERT_EQ(gSnapshots.size(), 2u);
    EXPECT_EQ(gSnapshots[0].llPicId, 7);
    EXPECT_EQ(gSnapshots[0].nIpd, 32);
    EXPECT_EQ(gSnapshots[1].nIpd, 31);
    EXPECT_STREQ(gSnapshots[1].achPicUrl, "u9");
    EXPECT_EQ(gSnapshots[1].nGroupId, -1);
    gSnapshots.clear();
  }
  EXPECT_EQ(Sent(kStandard, "/face/snappic/list")[0].request.Value("start_time"), "2026-12-01 08:00:00");
  EXPECT_EQ(Sent(kStandard, "/face/snappic/list")[0].request.Value("page_size"), "30");
}

TEST_F(ApigatePresetFace, PupillaryDistanceCommandThroughTheMiddleware) {
  sim_->Script(cloudsim::RouteKey{kPresetMiddleware, "POST", "/middleware/device/set"},
               cloudsim::Answer{200, "application/json", {}, R"({"code":0,"message":"done","data":{"value":37}})"});
  const SdkFaceDeviceInfo camera = Camera();
  ASSERT_EQ(Sdk_Get_Pupillary_Distance(&camera), 0);
  const auto notices = WaitNotices(1);
  EXPECT_EQ(notices[0].Result().nCode, 0);
  EXPECT_STREQ(notices[0].Result().achReserved, "done");
  EXPECT_EQ(Record<SdkFaceDeviceInfo>(notices[0].extra).nIpd, 37);
  const cloudsim::Request r = Sent(kPresetMiddleware, "/middleware/device/set")[0].request;
  EXPECT_EQ(r.rawQuery, "v=1");
  // The command is a JSON text inside a form field. Parsing it proves that the quote in the serial
  // was escaped for JSON and then again for the form.
  Json::Value command;
  std::istringstream in(r.Value("cmd"));
  ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &command, nullptr)) << r.Value("cmd");
  EXPECT_EQ(command["cmd"].asString(), "get_pupillary_distance_req");
  // The relay counts channels from 0, so the camera's channel 1 is sent as 0.
  EXPECT_EQ(command["data"]["channel"].asInt(), 0);
  EXPECT_EQ(command["data"]["sn"].asString(), "FACE\"01");
  EXPECT_EQ(command["data"]["max_wait_frames"].asInt(), 75);
  EXPECT_EQ(command["data"]["sub_channel"].asInt(), 0);
  // Checked on the raw text, because the parsed Json::Value sorts its members by name and would
  // hide the order in which they were sent.
  EXPECT_EQ(r.Value("cmd").rfind("{\"serial\":", 0), 0u) << "the members keep their order";
}

}  // namespace
