// The real client keeps its push channel through server losses: signed in
// through its login dialog to the demonstration world, its push connection
// is ended twice by the simulator; after each loss the client asks the
// service for the push server again and logs in, and a store event pushed
// once it is back pops up as a tip with its text and joins the message
// centre's event list beside the one pushed before the losses.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "realapp_harness.h"

namespace {

constexpr int kPushSignInWaitMs = 60000;
constexpr int kPushBackWaitMs = 60000;
constexpr char kPushServerPath[] = "/middleware/tws/node_sorted_get";
constexpr int kDiscoveryServiceIndex = 17;

class FrontdeskRealAppPushReconnect : public ::testing::Test {
 protected:
  void SignInThroughTheDialog() {
    realapp::Session::Options options;
    options.signIn = false;  // a hand-over sign-in shows no pushed messages
    std::string error;
    ASSERT_TRUE(session_.Start(options, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CLoginDlg", kPushSignInWaitMs));
    ASSERT_TRUE(session_.DismissUpdateOffer()) << "the world's newer client is offered and cancelled";
    ASSERT_TRUE(session_.SubmitLogin(session_.sim().Account(), session_.sim().Password())) << session_.Problem();
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kPushSignInWaitMs)) << "signed in";
    // The world's bulletins pop up after a sign-in of the user's own; the
    // user closes them.
    if (session_.WaitForControl("close", 20000)) {
      ASSERT_TRUE(session_.Click("close"));
    }
  }

  // Pushes a store event once a push connection is logged in to take it.
  bool PushEventOnceConnected(const std::string& text) {
    Json::Value command(Json::objectValue);
    command["message"]["type"] = 2;
    command["message"]["sub_type"] = 0;
    command["message"]["widget_id"] = 1;
    command["message"]["text"] = text;
    command["message"]["relation"]["storeid"] = "2001";
    return realapp::WaitUntil(
        [&] { return session_.sim().CommandAnswer("/push", command)["reached"].asInt() == 1; }, kPushBackWaitMs);
  }

  bool TipShows(const std::string& text) {
    return realapp::WaitUntil(
        [&] {
          const std::optional<realapp::Control> tip = session_.probe().FindText(text);
          return tip && tip->visible && !tip->rect.Empty();
        },
        15000);
  }

  // The rows of the message centre's shown list (each has its time).
  size_t CentreRows() {
    size_t rows = 0;
    for (const realapp::Control& control : session_.probe().Controls("CMsgCenterDlg"))
      rows += control.name == "MsgItemTime" && control.visible && !control.rect.Empty();
    return rows;
  }

  realapp::Session session_;
};

TEST_F(FrontdeskRealAppPushReconnect, EventsPushedAfterEachOfTwoLostConnectionsReachTheMessageCentre) {
  ASSERT_NO_FATAL_FAILURE(SignInThroughTheDialog());
  const std::string events[] = {"Cooler door open before the losses", "Cooler door open after the first loss",
                                "Cooler door open after the second loss"};
  ASSERT_TRUE(PushEventOnceConnected(events[0])) << "the client's push connection";
  EXPECT_TRUE(TipShows(events[0]));
  for (int loss = 1; loss <= 2; ++loss) {
    const size_t asked = session_.sim().JournalFor(kDiscoveryServiceIndex, kPushServerPath).size();
    ASSERT_EQ(session_.sim().CommandAnswer("/push/drop")["dropped"].asInt(), 1) << loss;
    ASSERT_TRUE(PushEventOnceConnected(events[loss])) << "logged in again after loss " << loss;
    EXPECT_EQ(session_.sim().JournalFor(kDiscoveryServiceIndex, kPushServerPath).size(), asked + 1)
        << "the push server was asked for once more";
    EXPECT_TRUE(TipShows(events[loss])) << loss;
    session_.SaveScreen("tip-after-loss-" + std::to_string(loss));
  }

  ASSERT_TRUE(session_.Click("BtnMsg"));
  ASSERT_TRUE(session_.WaitForWindow("CMsgCenterDlg", 15000));
  ASSERT_TRUE(session_.Click("EventMsg")) << "the store-event tab";
  // The world's one stored event and the three pushed.
  EXPECT_TRUE(realapp::WaitUntil([&] { return CentreRows() == 4; }, 15000)) << CentreRows();
  session_.SaveScreen("message-centre-after-two-losses");
}

}  // namespace
