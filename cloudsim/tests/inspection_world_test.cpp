// The demonstration world's inspection templates and what a saved
// inspection becomes: the world's templates follow the seeded ones with
// their own item types, and an inspection saved by the
// signed-in user is listed under that user with its score, full marks,
// item count and times, while a page asked for another user leaves it out;
// a saved draft's details give back what was saved with its items.
#include "sim_fixture.h"

#include <vexor/base/clock.h>

#include <cctype>
#include <ctime>
#include <string>

namespace cloudsim {
namespace {

// Every byte but letters and digits percent-coded, as a form body wants.
std::string InspectionFormCoded(const std::string& text) {
  // The high four bits pick the first digit and the low four the second: ':' is 0x3A and becomes
  // "%3A".
  static const char kHex[] = "0123456789ABCDEF";
  std::string coded;
  // The bytes are taken as unsigned because isalnum is undefined for negative values, and because
  // a negative value shifted right would index outside the digits. Bytes of UTF-8 text therefore
  // come out as codes from %80 up.
  for (unsigned char c : text) {
    if (std::isalnum(c)) {
      coded += static_cast<char>(c);
    } else {
      coded += '%';
      coded += kHex[c >> 4];
      coded += kHex[c & 15];
    }
  }
  return coded;
}

class CloudsimInspectionWorld : public testing::DemoWorldFixture {
 protected:
  // Starts with "?" and holds the signed-in token, so callers add their own parameters with "&"
  // after it.
  std::string Query() const { return "?token=" + token_ + "&av=3&platform=pc"; }
  Json::Value Template(int id) {
    return GetJson(kExamineService, "/business/examine/template" + Query() + "&template_id=" + std::to_string(id));
  }
  Json::Value Page(const std::string& filter) {
    return GetJson(kExamineService, "/examine/page" + Query() + "&page=1&count=20" + filter);
  }
  // The pointer leads into the page passed in. A caller that reads the entry must keep the page in
  // a variable; a page made within the call serves only for a comparison with nullptr in the same
  // statement.
  static const Json::Value* Entry(const Json::Value& page, const std::string& examineId) {
    for (const Json::Value& item : page["data"]["items"]) {
      if (item["examine_id"].asString() == examineId) return &item;
    }
    return nullptr;
  }
};

// Values are compared through asString, which also turns JSON numbers into text, so these checks
// hold whether the service sends "2" or 2.
TEST_F(CloudsimInspectionWorld, TheWorldsTemplatesFollowTheSeededOnesWithTheirItemTypes) {
  const Json::Value taboo = Template(1102);
  ASSERT_EQ(taboo["code"].asInt(), 0) << taboo;
  const Json::Value& data = taboo["data"];
  EXPECT_EQ(data["title"].asString(), "Food safety with taboo items");
  EXPECT_EQ(data["value_type"].asString(), "2");
  ASSERT_EQ(data["content"].size(), 2u);
  EXPECT_EQ(data["content"][0]["item_type"].asString(), "1");
  EXPECT_EQ(data["content"][1]["item_type"].asString(), "3");
  EXPECT_EQ(data["content"][1]["red_line"].asString(), "0");
  EXPECT_EQ(data["content"][1]["items"][0]["score"].asString(), "20");
  // The seeded templates keep their rule: the second group taboo, a red
  // line over the check.
  const Json::Value seeded = Template(1001)["data"];
  EXPECT_EQ(seeded["content"][1]["item_type"].asString(), "3");
  EXPECT_EQ(seeded["content"][0]["red_line"].asString(), "1");
  const Json::Value all = GetJson(kExamineService, "/template/all" + Query());
  // Index 23 is the twenty-fourth entry, so template 1102 comes after twenty-three others. The
  // size is checked first so that a short list is reported as such and not as a wrong id.
  ASSERT_GE(all["data"]["items"].size(), 24u);
  EXPECT_EQ(all["data"]["items"][23]["templates_id"].asString(), "1102");
}

TEST_F(CloudsimInspectionWorld, ASavedInspectionIsListedUnderItsUserWithItsFigures) {
  // The figures expected below come from these three scores: 7.50 + 10.00 - 5.00 = 12.50. The last
  // is negative, so it lowers the sum.
  const std::string items =
      R"([{"items_id":"110211","score":"7.50"},{"items_id":"110212","score":"10.00"},{"items_id":"110221","score":"-5.00"}])";
  // The times are coded by hand, "+" for the space and %3A for the colon, while the JSON of the
  // items goes through the coder because of its quotes, brackets and commas.
  const std::string body = "template_id=1102&md5=md5-1102&store_id=2001&start_examine=2026-12-17+10%3A00%3A00"
                           "&end_examine=2026-12-17+10%3A05%3A00&items=" +
                           InspectionFormCoded(items);
  const Json::Value answer = PostJson(kExamineService, "/store/examine/add", body);
  ASSERT_EQ(answer["code"].asInt(), 0) << answer;
  // The answer's data is the new inspection's id itself, not an object holding it.
  const std::string id = answer["data"].asString();

  const Json::Value mine = Page("&user_id=1001");
  const Json::Value* entry = Entry(mine, id);
  ASSERT_NE(entry, nullptr) << mine;
  EXPECT_EQ((*entry)["user_id"].asString(), "1001");
  // Compared as text, so both decimals must be there: a score sent as "12.5" would fail.
  EXPECT_EQ((*entry)["score"].asString(), "12.50");
  EXPECT_EQ((*entry)["total_score"].asString(), "20.00") << "the taboo group adds no full marks";
  EXPECT_EQ((*entry)["item_count"].asString(), "3");
  // The same start as in the form, built as a broken-down local time: tm_year counts from 1900 and
  // tm_mon from 0, so December is 11. The form sends a date as text, and the list must give it
  // back as seconds since 1970.
  std::tm start{};
  start.tm_year = 2026 - 1900;
  start.tm_mon = 11;
  start.tm_mday = 17;
  start.tm_hour = 10;
  start.tm_isdst = -1;
  EXPECT_EQ((*entry)["start_examine"].asString(), std::to_string(std::mktime(&start)));
  EXPECT_NE(Entry(mine, "7001"), nullptr) << "the seeded ones are the world's first account's";

  // A date range holds the inspections that started in it.
  const Json::Value thatDay = Page("&start_time=2026-12-17%2000%3A00%3A00&end_time=2026-12-17%2023%3A59%3A59");
  // The new inspection must be inside the range and the older one outside it, so a service that
  // ignored the range would fail on the second check.
  EXPECT_NE(Entry(thatDay, id), nullptr) << thatDay;
  EXPECT_EQ(Entry(thatDay, "7001"), nullptr) << "one of 2026-01-01";
  EXPECT_EQ(Entry(Page("&start_time=2026-12-18%2000%3A00%3A00"), id), nullptr) << "a range from the day after";
  EXPECT_NE(Entry(Page("&end_time=2026-01-01%2023%3A59%3A59"), "7001"), nullptr) << "a range up to its day";
  // Its auditor may audit it while it waits for its audit; the seeded
  // ones, passed and not passed, are audited already.
  for (const auto& [examine, check] : {std::pair<std::string, const char*>{id, "1"}, {"7001", "0"}, {"7002", "0"}}) {
    // The three ids share one list with the answer wanted for each, so "1" for the new inspection
    // is set against "0" for the two seeded ones.
    const Json::Value answer = GetJson(kExamineService, "/examine/audit/check" + Query() + "&examine_id=" + examine);
    EXPECT_EQ(answer["data"]["check"].asString(), check) << examine << ": " << answer;
  }
  EXPECT_EQ(Entry(Page("&user_id=1002"), id), nullptr) << "another user's page";
  EXPECT_NE(Entry(Page("&user_id=1002,1001"), id), nullptr) << "a list of users";
  EXPECT_NE(Entry(Page(""), id), nullptr) << "no user asked: every inspection";
}

TEST_F(CloudsimInspectionWorld, ASavedDraftComesBackWithItsRemarksScoresPicturesAndTimes) {
  // The picture's address is built from the running storage service, because the base address is
  // known only once the simulator is up; it is spliced into the JSON between two raw strings.
  const std::string picture = sim_->BaseUrl(kStorageService) + "/vexor-sim/pc_draft_picture.jpg";
  // The two items differ on purpose: the first has a remark, a score and a picture, the second is
  // ignored and has neither remark nor picture. Each count checked below is therefore 1 and not 2.
  const std::string items = R"([{"items_id":"100100","score":"3.00","remark":"Floor wet near door","ignore":"0",)"
                            R"("pic_list":[{"channel_id":1,"device_auto_id":50001,"url":")" +
                            picture + R"("}]},{"items_id":"100101","score":"0.00","ignore":"1"}])";
  const std::string body = "template_id=1001&md5=md5-1001&store_id=2001&start_examine=2026-12-17+10%3A00%3A00"
                           "&end_examine=2026-12-17+10%3A05%3A00&video_type=0&items=" +
                           InspectionFormCoded(items);
  // Read before the save, in whole seconds like the draft's creation time, so that a draft saved
  // within the same second still passes the lower bound.
  const int64_t before = vexbase::Clock().WallTimeMs() / 1000;
  const Json::Value answer = PostJson(kExamineService, "/examine/draft/save", body);
  ASSERT_EQ(answer["code"].asInt(), 0) << answer;
  const std::string id = answer["data"].asString();

  const Json::Value detail = GetJson(kExamineService, "/examine/draft" + Query() + "&draft_id=" + id);
  ASSERT_EQ(detail["code"].asInt(), 0) << detail;
  const Json::Value& data = detail["data"];
  // These are references into detail, which must outlive them. The items are found by position, so
  // the draft has to come back in its template's order, with 100100 first.
  const Json::Value& first = data["content"][0]["items"][0];
  EXPECT_EQ(first["items_id"].asString(), "100100");
  EXPECT_EQ(first["remark"].asString(), "Floor wet near door");
  EXPECT_EQ(first["score"].asString(), "3.00");
  ASSERT_EQ(first["pic_list"].size(), 1u) << first;
  EXPECT_EQ(first["pic_list"][0]["url"].asString(), picture);
  EXPECT_EQ(first["pic_list"][0]["device_auto_id"].asString(), "50001");
  const Json::Value& second = data["content"][0]["items"][1];
  EXPECT_EQ(second["ignore"].asString(), "1");
  // JsonCpp gives size 0 for a missing member as well as for an empty list, so either form passes.
  EXPECT_EQ(second["pic_list"].size(), 0u) << "no picture was saved with it";
  // 3.00 from the first item and 0.00 from the ignored one.
  EXPECT_EQ(data["score"].asString(), "3.00");
  EXPECT_EQ(data["ignore_item_count"].asString(), "1");
  EXPECT_EQ(data["pic_item_count"].asString(), "1");
  EXPECT_EQ(data["video_type"].asString(), "0") << "checked on live video";

  const Json::Value drafts = GetJson(kExamineService, "/examine/draft/page" + Query() + "&page=1&count=20");
  // Entry() looks for "examine_id", but drafts are listed under "draft_id", so the search is
  // written out here.
  const Json::Value* entry = nullptr;
  for (const Json::Value& item : drafts["data"]["items"]) {
    if (item["draft_id"].asString() == id) entry = &item;
  }
  ASSERT_NE(entry, nullptr) << drafts;
  EXPECT_EQ((*entry)["ignore_item_count"].asString(), "1");
  EXPECT_EQ((*entry)["pic_item_count"].asString(), "1");
  // The clock read before the save and the one read now enclose the creation time, which must not
  // be the examine times sent in the form.
  const int64_t created = std::stoll((*entry)["create_time"].asString());
  EXPECT_GE(created, before) << "a draft is created when it is saved";
  EXPECT_LE(created, vexbase::Clock().WallTimeMs() / 1000);
}

// The seeded inspections' details give each item its template's full
// marks and a score within them, and their figures (in the details and
// in the lists) are the scored items' sum out of the template's full
// marks, so no seeded check scores above full marks.
TEST_F(CloudsimInspectionWorld, TheSeededInspectionsScoreWithinTheirTemplatesFullMarks) {
  // Finished inspections and drafts differ in path, id key and list, so each case carries its own
  // and the checks stay the same for both.
  struct Case {
    const char* path;
    const char* idKey;
    const char* id;
    const char* listPath;
  } cases[] = {
      {"/store/examine", "examine_id", "7001", "/examine/page"},
      {"/store/examine", "examine_id", "7002", "/examine/page"},
      {"/examine/draft", "draft_id", "7003", "/examine/draft/page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const Json::Value detail = GetJson(kExamineService, std::string(c.path) + Query() + "&" + c.idKey + "=" + c.id);
    ASSERT_EQ(detail["code"].asInt(), 0) << detail;
    const Json::Value& data = detail["data"];
    // The template is the one the details name, so a seeded inspection moved to another template
    // is measured against that one.
    const Json::Value tpl = Template(std::stoi(data["template_id"].asString()))["data"];
    // The groups and items of both answers are walked by the same indexes, so their sizes must
    // agree before any pair is compared.
    ASSERT_EQ(tpl["content"].size(), data["content"].size()) << tpl;
    double scored = 0;
    double fullMarks = 0;
    for (Json::ArrayIndex g = 0; g < data["content"].size(); ++g) {
      const Json::Value& items = data["content"][g]["items"];
      ASSERT_EQ(items.size(), tpl["content"][g]["items"].size());
      // Item type "3" marks a taboo group. Its items are still checked against the template below,
      // but they are left out of both sums.
      const bool taboo = data["content"][g]["item_type"].asString() == "3";
      for (Json::ArrayIndex i = 0; i < items.size(); ++i) {
        const std::string marks = tpl["content"][g]["items"][i]["score"].asString();
        EXPECT_EQ(items[i]["total_score"].asString(), marks) << items[i];
        const std::string score = items[i]["score"].asString();
        // An empty score means the item was not scored. It is skipped because stod throws on empty
        // text, yet the item's full marks still count below.
        if (!score.empty()) {
          EXPECT_LE(std::stod(score), std::stod(marks)) << items[i];
        }
        if (taboo) continue;
        fullMarks += std::stod(marks);
        if (!score.empty()) scored += std::stod(score);
      }
    }
    // The sums are built here in floating point and the service's come from decimal text, so they
    // are compared with a few units of rounding allowed.
    EXPECT_DOUBLE_EQ(std::stod(data["score"].asString()), scored);
    EXPECT_DOUBLE_EQ(std::stod(data["total_score"].asString()), fullMarks);
    const Json::Value page = GetJson(kExamineService, std::string(c.listPath) + Query() + "&page=1&count=20");
    const Json::Value* entry = nullptr;
    for (const Json::Value& item : page["data"]["items"]) {
      if (item[c.idKey].asString() == c.id) entry = &item;
    }
    ASSERT_NE(entry, nullptr) << page;
    // List and details are compared as text, so they must agree in their decimals too, not only in
    // value.
    EXPECT_EQ((*entry)["score"].asString(), data["score"].asString());
    EXPECT_EQ((*entry)["total_score"].asString(), data["total_score"].asString());
  }
}

}  // namespace
}  // namespace cloudsim
