// The real client under Xvfb against the simulator: a face-shop arrival of
// the message centre opens the customer's window; "not the same person?",
// confirmed, offers the look-alikes, and OK merges the first of them with
// the customer shown. The customer stays: the window reads it again and
// shows it with the look-alike's tag, and the note the user is left with
// tells of the merge, not of a customer that could not be read.
#include <gtest/gtest.h>
#include <json/json.h>
#include <vexor/testsupport/temp_dir.h>

#include <optional>
#include <string>
#include <vector>

#include "realapp_harness.h"

namespace {

constexpr int kFaceMergeWaitMs = 30000;
constexpr int kWebsiteService = 9;
constexpr const char* kCustomer = "FU1005";
constexpr const char* kLookAlike = "FU1006";  // the customer's most similar look-alike
constexpr int kLookAlikesTag = 77;
constexpr const char* kLookAlikesTagName = "weekday buyer";

class FrontdeskRealAppFaceMerge : public ::testing::Test {
 protected:
  void TearDown() override {
    if (HasFailure()) session_.SaveScreen("face-merge-failed");
  }
  // The demonstration world whose look-alike holds a tag the customer has
  // not: after the merge the customer has it too.
  std::string WorldWithATaggedLookAlike() {
    return realapp::EditedDemoWorld(temp_.File("world.json"), [](Json::Value& world) {
      Json::Value tag;
      tag["id"] = kLookAlikesTag;
      tag["tag_name"] = kLookAlikesTagName;
      world["faces"]["tags"].append(tag);
      for (Json::Value& user : world["faces"]["users"]) {
        if (user["id"].asString() == kLookAlike) user["tag_ids"].append(kLookAlikesTag);
      }
    });
  }
  bool ShopShowsText(const std::string& text) {
    for (const realapp::Control& control : session_.probe().Controls("CFaceShopDlg")) {
      if (control.text == text && control.visible && !control.rect.Empty()) return true;
    }
    return false;
  }
  // Clicks a button of a dialog once the dialog has shown and laid it out.
  void ClickWhenShown(const std::string& windowClass, const std::string& name) {
    ASSERT_TRUE(session_.WaitForWindow(windowClass, kFaceMergeWaitMs)) << windowClass;
    ASSERT_TRUE(realapp::WaitUntil([&] { return session_.ClickIn(windowClass, name); }, kFaceMergeWaitMs))
        << windowClass << " " << name;
  }

  vextest::TempDir temp_;
  realapp::Session session_;
};

TEST_F(FrontdeskRealAppFaceMerge, TheCustomerShownStaysAfterTheMergeAndIsShownWithTheLookAlikesTag) {
  realapp::Session::Options options;
  options.world = WorldWithATaggedLookAlike();
  ASSERT_FALSE(options.world.empty());
  std::string error;
  ASSERT_TRUE(session_.Start(options, &error)) << error;
  ASSERT_TRUE(session_.WaitForWindow("CMainWnd"));
  ASSERT_TRUE(session_.ClickUntilShown("BtnMsg", "SystemMsg")) << "the message centre";
  ASSERT_TRUE(session_.ClickText("face shop")) << "its face-shop tab";
  ASSERT_TRUE(session_.ClickText("Cai Wen arrived")) << "the arrival of a customer with look-alikes";
  ASSERT_TRUE(session_.WaitForWindow("CFaceShopDlg", kFaceMergeWaitMs));
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("lbFaceName") == "Cai Wen"; }, kFaceMergeWaitMs))
      << "the customer's window";
  ASSERT_FALSE(ShopShowsText(kLookAlikesTagName)) << "the customer has not the look-alike's tag yet";

  ASSERT_NO_FATAL_FAILURE(ClickWhenShown("CFaceShopDlg", "btnFaceNo"));
  ASSERT_NO_FATAL_FAILURE(ClickWhenShown("CFaceConfirmDlg", "btnOk"));  // not the same person
  ASSERT_TRUE(session_.sim().ClearJournal());
  ASSERT_NO_FATAL_FAILURE(ClickWhenShown("CFaceMergeDlg", "btnOk"));  // the first look-alike is chosen
  std::vector<Json::Value> merges;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return !(merges = session_.sim().JournalFor(kWebsiteService, "/face/mergeuser")).empty(); },
      kFaceMergeWaitMs))
      << "the merge request";
  EXPECT_EQ(realapp::RequestValue(merges.front(), "user1"), kLookAlike);
  EXPECT_EQ(realapp::RequestValue(merges.front(), "user2"), kCustomer);

  // The window reads the customer again and shows it with both tags.
  const bool shown = realapp::WaitUntil([&] { return ShopShowsText(kLookAlikesTagName); }, kFaceMergeWaitMs);
  const std::string screen = session_.SaveScreen("face-merged");
  ASSERT_TRUE(shown) << "the merged customer's tags; note: " << session_.probe().Text("note").value_or("(none)")
                     << "; " << screen;
  EXPECT_TRUE(ShopShowsText("frequent")) << "the customer's own tag stays; " << screen;
  EXPECT_EQ(session_.probe().Text("lbFaceName").value_or(""), "Cai Wen") << screen;
  EXPECT_EQ(session_.probe().Text("note").value_or(""), "success to merge face user") << screen;
  for (const Json::Value& read : session_.sim().JournalFor(kWebsiteService, "/member/user/detail")) {
    EXPECT_EQ(realapp::RequestValue(read, "user_id"), kCustomer);
  }
}

}  // namespace
