// The demonstration world's pictures and moments as the client's pages ask
// for them: every picture address a human alarm, a duty alarm, a store
// report and a message gives is a JPEG the storage serves; the plate
// records keep to the pass times asked for and name their camera and car
// park; the recorded visit and alarm lie
// inside their camera's recording.
#include "sim_fixture.h"

#include <vexor/testsupport/local_time.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace cloudsim {
namespace {

class CloudsimDemoPictures : public testing::DemoWorldFixture {
 protected:
  // Whether the address is the storage's and answers a whole JPEG.
  ::testing::AssertionResult ServesJpeg(const std::string& url) {
    const std::string storage = sim_->BaseUrl(kStorageService) + "/";
    if (url.rfind(storage, 0) != 0) return ::testing::AssertionFailure() << url << " is not in the storage";
    const testing::HttpResult answer = testing::HttpGet(url, Http());
    const std::string& body = answer.body;
    if (answer.status != 200 || body.size() < 4 || body.rfind("\xFF\xD8\xFF", 0) != 0 ||
        body.compare(body.size() - 2, 2, "\xFF\xD9") != 0) {
      return ::testing::AssertionFailure() << url << " answered " << answer.status << " with " << body.size()
                                           << " bytes";
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(CloudsimDemoPictures, EveryRecordsPictureIsAJpegOfTheStorage) {
  std::vector<std::string> pictures;
  for (const char* dealt : {"0", "1"}) {
    const Json::Value alarms =
        PostJson(kBaseService, "/Human/alarm_list", std::string("is_deal=") + dealt + "&page_num=1&page_size=50");
    ASSERT_EQ(alarms["code"].asInt(), 0) << alarms;
    for (const Json::Value& alarm : alarms["data"]["list"]) pictures.push_back(alarm["pic"].asString());
  }
  const Json::Value guards =
      GetJson(kBaseService, "/Human/list_store_alarm?av=1&page_num=1&page_size=20&token=" + token_);
  ASSERT_EQ(guards["code"].asInt(), 0) << guards;
  ASSERT_EQ(guards["data"]["list"].size(), 2u) << guards;
  for (const Json::Value& plan : guards["data"]["list"]) pictures.push_back(plan["pic"].asString());
  const Json::Value plans = GetJson(kPlanService, "/plan/all?av=1&token=" + token_);
  ASSERT_EQ(plans["code"].asInt(), 0) << plans;
  for (const Json::Value& plan : plans["data"]["items"]) {
    if (plan["pic"].isObject()) pictures.push_back(plan["pic"]["url"].asString());
    const Json::Value page = GetJson(kPlanService, "/plan/alarm/cursor?av=1&count=50&plan_id=" +
                                                       plan["plan_id"].asString() + "&token=" + token_);
    for (const Json::Value& alarm : page["data"]["items"]) pictures.push_back(alarm["pic_url"].asString());
  }
  const Json::Value reports = PostJson(kStandardService, "/business/assistant/recordation/page",
                                       "store_ids=2001,2002&start_date=2026-01-01&end_date=2026-01-31");
  ASSERT_EQ(reports["code"].asInt(), 0) << reports;
  ASSERT_FALSE(reports["data"]["items"].empty()) << reports;
  for (const Json::Value& report : reports["data"]["items"]) {
    const std::string list = report["standard_pic_url"].asString();
    for (size_t start = 0; start < list.size();) {
      const size_t comma = std::min(list.find(',', start), list.size());
      pictures.push_back(list.substr(start, comma - start));
      start = comma + 1;
    }
  }
  for (const char* title : {"system", "alarm"}) {
    const Json::Value page = GetJson(kMessageService, std::string("/user/message/cursor?av=4&platform=pc&count=10&title=") +
                                                          title + "&token=" + token_);
    size_t images = 0;
    for (const Json::Value& message : page["data"]["items"]) {
      for (const Json::Value& image : message["images"]) {
        pictures.push_back(image.asString());
        ++images;
      }
    }
    EXPECT_EQ(images, 1u) << title << " messages: one with a picture";
  }
  // 7 human alarms, 2 guard plans, 2 duty plans with 15 alarms, the
  // reports and 2 messages.
  ASSERT_GE(pictures.size(), 28u) << "alarms, duty alarms, report and message pictures";
  for (const std::string& picture : pictures) EXPECT_TRUE(ServesJpeg(picture));
  const std::string bucket = sim_->BaseUrl(kStorageService) + "/" + sim_->options().storageBucket;
  EXPECT_EQ(testing::HttpGet(bucket + "/exam/clip.mp4", Http()).status, 404) << "a video is no still";
  EXPECT_EQ(testing::HttpGet(bucket + "/elsewhere/1.jpg", Http()).status, 404) << "a folder no record names";
}

// The related-event cards of an online check show each event's picture: the
// store events the world seeds name one each, answered as a still of the
// storage; an event the client creates keeps the address it gave.
TEST_F(CloudsimDemoPictures, EverySeededStoreEventsPictureIsAJpegOfTheStorage) {
  const Json::Value page =
      GetJson(kEventService, "/event/page?av=2&store_ids=0&count=50&page=1&token=" + token_);
  ASSERT_EQ(page["code"].asInt(), 0) << page;
  const Json::Value& events = page["data"]["items"];
  ASSERT_GE(events.size(), 20u) << page;
  for (const Json::Value& event : events) {
    ASSERT_EQ(event["pic_info"].size(), 1u) << event;
    EXPECT_EQ(event["pic_info"][0]["pic_id"].asString(), event["event_id"].asString()) << event;
    EXPECT_TRUE(ServesJpeg(event["pic_info"][0]["pic_url"].asString())) << event;
  }
  const testing::HttpResult posted = testing::HttpPost(
      sim_->BaseUrl(kEventService) + "/event/add?av=2&platform=pc&token=" + token_,
      "store_id=2001&property_ids=100&event_description=x&score={}&pic_info="
      "[{\"pic_id\":\"7\",\"url\":\"https://pictures.example/7.jpg\"}]",
      Http());
  Json::Value added;
  ASSERT_TRUE(ParseJson(posted.body, &added)) << posted.body;
  ASSERT_EQ(added["code"].asInt(), 0) << added;
  const Json::Value again = GetJson(kEventService, "/event/page?av=2&store_ids=2001&count=1&page=1&token=" + token_);
  ASSERT_EQ(again["data"]["items"].size(), 1u) << again;
  EXPECT_EQ(again["data"]["items"][0]["pic_info"][0]["pic_url"].asString(), "https://pictures.example/7.jpg");
}

TEST_F(CloudsimDemoPictures, PlateRecordsKeepToThePassTimesAsked) {
  const auto plates = [&](const std::string& bounds) {
    const Json::Value page = PostJson(kStandardService, "/cheliu/get", "haveCarPlate=0&page=1&limit=20" + bounds);
    EXPECT_EQ(page["code"].asInt(), 0) << page;
    std::vector<std::string> found;
    for (const Json::Value& record : page["data"]["data"]) found.push_back(record["szCarPlate"].asString());
    return found;
  };
  EXPECT_EQ(plates("").size(), 5u) << "no bounds: every record";
  std::time_t now = static_cast<std::time_t>(NowSeconds());
  std::tm today{};
  localtime_r(&now, &today);
  char last[32];
  std::strftime(last, sizeof(last), "%Y-%m-%d 23:59:59", &today);
  now -= 6 * 86400;
  localtime_r(&now, &today);
  char first[32];
  std::strftime(first, sizeof(first), "%Y-%m-%d 00:00:00", &today);
  EXPECT_EQ(plates(std::string("&start_pass_time=") + first + "&end_pass_time=" + last),
            (std::vector<std::string>{"VX-404", "VX-505"}))
      << "the last seven days hold none of the earlier passes";
  // The earlier passes lie weeks back, more than an hour apart: a bound
  // from the first to the end of its hour holds it alone.
  std::string earliest;
  for (const PlateRecord& record : sim_->WorldCopy().plates.records)
    if (record.plate == "VX-101") earliest = record.passTime;
  ASSERT_FALSE(earliest.empty());
  EXPECT_EQ(plates("&start_pass_time=" + earliest + "&end_pass_time=" + earliest.substr(0, 13) + ":59:59"),
            (std::vector<std::string>{"VX-101"}));
}

TEST_F(CloudsimDemoPictures, PlateRecordsNameTheirCameraAndCarPark) {
  const Json::Value page = PostJson(kStandardService, "/cheliu/get", "haveCarPlate=0&page=1&limit=20");
  ASSERT_EQ(page["code"].asInt(), 0) << page;
  const std::map<std::string, std::pair<std::string, std::string>> expected{
      {"VX-101", {"Main entrance", "Front car park"}}, {"VX-404", {"Main entrance", "Front car park"}},
      {"VX-303", {"Garage ramp", "Underground"}},      {"VX-505", {"Garage ramp", "Underground"}}};
  size_t seen = 0;
  for (const Json::Value& record : page["data"]["data"]) {
    const auto names = expected.find(record["szCarPlate"].asString());
    if (names == expected.end()) continue;
    ++seen;
    EXPECT_EQ(record["alias"].asString(), names->second.first) << record;
    EXPECT_EQ(record["parking_alias"].asString(), names->second.second) << record;
  }
  EXPECT_EQ(seen, expected.size());
}

TEST_F(CloudsimDemoPictures, TheRecordedVisitAndAlarmLieInsideTheirCamerasRecording) {
  const World world = sim_->WorldCopy();
  // Camera 50001 records from two hours to one hour back (the world's
  // default periods, counted from the moment it was read).
  const int64_t now = NowSeconds();
  std::string visit;
  for (const FaceArrival& arrival : world.faces.arrivals)
    if (arrival.id == "A6") visit = arrival.arriveTime;
  std::string alarm;
  for (const HumanAlarm& candidate : world.humanAlarms.alarms)
    if (candidate.id == 7007) alarm = candidate.alarmTime;
  for (const std::string& moment : {visit, alarm}) {
    const int64_t at = vextest::LocalTimeSeconds(moment);
    EXPECT_GE(at, now - 7200 + 15) << moment << ": inside the recording, fifteen seconds before it too";
    EXPECT_LE(at, now - 3600) << moment;
  }
}

}  // namespace
}  // namespace cloudsim
