// The loss-prevention lists in the real client under Xvfb against the
// simulator's demonstration world, while the service is out of reach: a
// search of the flagged trades or of the till's trades says the request
// failed, never that there is nothing ("none"), and the next search once
// the service is back lists the trades again.
#include <gtest/gtest.h>
#include <json/json.h>

#include <optional>
#include <string>

#include "realapp_harness.h"

namespace {

constexpr int kOutageWaitMs = 45000;
constexpr int kOutageStandardService = 16;

class FrontdeskRealAppLossOutage : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(session_.StartMaximised(realapp::Session::Options{}, &error)) << error;
    ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnCashProtect"));
    // A click before the organisation tree is ready only selects the button.
    ASSERT_TRUE(session_.ClickUntilShown("BtnCashProtect", "BtnCashpHousePage"));
  }
  bool Shown(const std::string& name) {
    const std::optional<realapp::Control> control = session_.probe().Find(name);
    return control && control->visible && !control->rect.Empty();
  }
  bool Enabled(const std::string& name) {
    const std::optional<realapp::Control> control = session_.probe().Find(name);
    return control && control->visible && control->enabled;
  }

  realapp::Session session_;
};

TEST_F(FrontdeskRealAppLossOutage, ASearchTheServiceCannotAnswerSaysItFailedNotThatThereIsNothing) {
  struct Case {
    const char* tab;
    const char* search;
    const char* row;  // a text every listed trade shows
    const char* emptyView;
    const char* tip;
    const char* path;
  } const cases[] = {
      {"BtnCashpExceptPage", "btnCasheQuery", "LbTime", "htNoneCashe", "lbNoneCasheTip",
       "/pos/loss_prevent/get_unusual_cashier_list"},
      {"BtnCashpHousePage", "btnCashhQuery", "LbCasher", "htNoneCashh", "lbNoneCashhTip",
       "/pos/loss_prevent/get_cashier_list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    ASSERT_TRUE(session_.ClickUntilShown(c.tab, c.search));
    ASSERT_TRUE(realapp::WaitUntil([&] { return !session_.ShownTexts(c.row).empty(); }, kOutageWaitMs))
        << "the week's trades; " << session_.SaveScreen(std::string("listed-") + c.tab);
    // The service's connections are refused from now on.
    Json::Value down(Json::objectValue);
    down["service"] = kOutageStandardService;
    down["method"] = "POST";
    down["path"] = c.path;
    down["kind"] = "refuse";
    ASSERT_TRUE(session_.sim().Command("/fault", down));
    ASSERT_TRUE(realapp::WaitUntil([&] { return Enabled(c.search); }, kOutageWaitMs));
    ASSERT_TRUE(session_.Click(c.search));
    const bool answered = realapp::WaitUntil([&] { return Shown(c.emptyView); }, kOutageWaitMs);
    const std::string screen = session_.SaveScreen(std::string("refused-") + c.tab);
    ASSERT_TRUE(answered) << "the list never came to its empty view; " << screen;
    EXPECT_EQ(session_.probe().Text(c.tip).value_or(""), "Request failed") << screen;
    EXPECT_TRUE(session_.ShownTexts(c.row).empty()) << "no trade of the last answer stays; " << screen;

    // The service back, the next search lists the trades again.
    ASSERT_TRUE(session_.sim().Command("/clear"));
    ASSERT_TRUE(realapp::WaitUntil([&] { return Enabled(c.search); }, kOutageWaitMs));
    ASSERT_TRUE(session_.Click(c.search));
    EXPECT_TRUE(realapp::WaitUntil([&] { return !session_.ShownTexts(c.row).empty(); }, kOutageWaitMs))
        << "the trades again; " << session_.SaveScreen(std::string("back-") + c.tab);
  }
}

}  // namespace
