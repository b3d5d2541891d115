// The demonstration world's face-shop customers over the service: a
// customer's detail carries every consumption figure and its registered
// picture as a storage address the storage answers with a JPEG; six look-
// alikes come back, each with a picture; the customer's arrival message
// names its snapshot in the storage; a shopping guide's picture is served;
// a name the world does not give out is not.
#include "sim_fixture.h"

#include <string>

namespace cloudsim {
namespace {

class CloudsimFaceCustomers : public testing::DemoWorldFixture {
 protected:
  // The answer's body when it is a JPEG; "" otherwise.
  std::string Jpeg(const std::string& url) {
    const testing::HttpResult answer = testing::HttpGet(url, Http());
    EXPECT_EQ(answer.status, 200) << url;
    return answer.body.rfind("\xFF\xD8\xFF", 0) == 0 ? answer.body : std::string();
  }
};

TEST_F(CloudsimFaceCustomers, ACustomerHasFiguresPicturesAndSixLookAlikes) {
  const Json::Value detail =
      GetJson(kWebsiteService, "/member/user/detail?user_id=FU1005&token=" + token_ + "&av=1&platform=pc");
  ASSERT_EQ(detail["code"].asInt(), 0) << detail;
  const Json::Value& ability = detail["data"]["consumption_ability"];
  EXPECT_EQ(ability["total_arrive"].asString(), "7");
  EXPECT_EQ(ability["order_amount"].asString(), "1288.50");
  EXPECT_EQ(ability["order_count"].asString(), "5");
  EXPECT_EQ(ability["last_order_time"].asString(), "2025-12-28 16:42:10");
  EXPECT_EQ(ability["deposit_amount"].asString(), "300.00");
  EXPECT_EQ(ability["deposit_count"].asString(), "1");
  EXPECT_EQ(ability["last_deposit_time"].asString(), "2025-11-02 10:05:00");
  EXPECT_EQ(ability["last_arrive_time"].asString(), "2026-01-05 12:30:00");
  const std::string picture = detail["data"]["base_info"]["imgurl"].asString();
  EXPECT_EQ(picture, sim_->BaseUrl(kStorageService) + "/" + sim_->options().storageBucket + "/faces/FU1005.jpg");
  const std::string registered = Jpeg(picture);
  EXPECT_FALSE(registered.empty());

  const testing::HttpResult likes = testing::HttpPost(
      sim_->BaseUrl(kWebsiteService) + "/face/get_like_user?token=" + token_ + "&av=1&platform=pc",
      "user_id=FU1005&url=" + picture, Http());
  Json::Value answer;
  ASSERT_TRUE(ParseJson(likes.body, &answer)) << likes.body;
  ASSERT_EQ(answer["data"].size(), 6u) << likes.body;
  EXPECT_EQ(answer["data"][5]["uid"].asString(), "FU-2001-look-alike-customer-011");
  std::string first;
  for (const Json::Value& like : answer["data"]) {
    const std::string jpeg = Jpeg(like["img"].asString());
    EXPECT_FALSE(jpeg.empty()) << like["img"].asString();
    if (first.empty()) first = jpeg;
  }
  EXPECT_NE(first, registered) << "people's pictures differ";
}

TEST_F(CloudsimFaceCustomers, TheArrivalMessageNamesItsSnapshotAndGuidesHavePictures) {
  const Json::Value page = GetJson(kMessageService, "/user/message/cursor?av=4&platform=pc&token=" + token_ +
                                                        "&count=10&title=face");
  const Json::Value& items = page["data"]["items"];
  ASSERT_GE(items.size(), 1u) << page;
  EXPECT_EQ(items[0]["relation"]["user_id"].asString(), "FU1005");
  const std::string snapshot = items[0]["images"][0].asString();
  EXPECT_EQ(snapshot,
            sim_->BaseUrl(kStorageService) + "/" + sim_->options().storageBucket + "/faces/visits/d-face-2.jpg");
  EXPECT_FALSE(Jpeg(snapshot).empty());

  const Json::Value guides = GetJson(kWebsiteService, "/recognition/face/shopping_guide/guider_list?store_ids=2001&token=" +
                                                          token_ + "&av=1&platform=pc");
  ASSERT_GE(guides["data"]["list"].size(), 1u) << guides;
  EXPECT_FALSE(Jpeg(guides["data"]["list"][0]["img_url"].asString()).empty());

  const std::string bucket = sim_->BaseUrl(kStorageService) + "/" + sim_->options().storageBucket;
  for (const char* unknown : {"/faces/visits/d-sys-1.jpg", "/faces/NOBODY.jpg", "/guides/NOBODY.jpg"}) {
    EXPECT_EQ(testing::HttpGet(bucket + unknown, Http()).status, 404) << unknown;
  }
}

TEST_F(CloudsimFaceCustomers, TheWorldsScanPhotosAreStorageAddressesOfPictures) {
  // The newest scan of a winter tyre at store 2001, dated today.
  const Json::Value detail = GetJson(12, "/scan/commodity/detail?commodity_id=T-225-45&store_id=2001&av=1&token=" + token_);
  ASSERT_EQ(detail["code"].asInt(), 0) << detail;
  const Json::Value& images = detail["data"]["images"];
  ASSERT_EQ(images.size(), 1u) << detail;
  const std::string bucket = sim_->BaseUrl(kStorageService) + "/" + sim_->options().storageBucket;
  EXPECT_EQ(images[0].asString(), bucket + "/scan/103.jpg");
  EXPECT_FALSE(Jpeg(images[0].asString()).empty());
  EXPECT_EQ(testing::HttpGet(bucket + "/scan/999.jpg", Http()).status, 404) << "a name no scan gives";
}

TEST_F(CloudsimFaceCustomers, AnArrivalWithoutAPictureFileShowsItsCustomersFace) {
  const std::string bucket = sim_->BaseUrl(kStorageService) + "/" + sim_->options().storageBucket;
  // A1 and A2 are one customer's arrivals, A3 another's.
  const std::string first = Jpeg(bucket + "/faces/A1.jpg");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(Jpeg(bucket + "/faces/A2.jpg"), first) << "one person looks alike";
  EXPECT_NE(Jpeg(bucket + "/faces/A3.jpg"), first);
}

}  // namespace
}  // namespace cloudsim
