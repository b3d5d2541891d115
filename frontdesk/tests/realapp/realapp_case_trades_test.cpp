// A flagged case's trades in the real client under Xvfb against the
// simulator's demonstration world: the ticket button of an exception tile
// opens the case's trade list, which lists the trade the service names for
// the case, whatever kind of trade (sale, refund ...) it was. The world's
// cancelled trade is a sale (trade type 1) flagged as kind 5; its list
// stayed empty while only trades whose trade type matched the case's kind
// were kept.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "realapp_harness.h"

namespace {

constexpr int kCaseWaitMs = 45000;
const char* const kTradeList = "CCashProtectListDlg";

class FrontdeskRealAppCaseTrades : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(session_.StartMaximised(realapp::Session::Options{}, &error)) << error;
    ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnCashProtect"));
    ASSERT_TRUE(session_.ClickUntilShown("BtnCashProtect", "BtnCashpExceptPage"));
    ASSERT_TRUE(session_.ClickUntilShown("BtnCashpExceptPage", "BtnCasheInfo"));
  }

  // The ticket button of the exception tile whose kind reads `title`: the
  // one below the title, in its column; nothing while that tile is not shown.
  std::optional<realapp::Control> TicketButtonOf(const std::string& title) {
    std::optional<realapp::Control> state;
    std::optional<realapp::Control> button;
    for (const realapp::Control& control : session_.probe().Controls("CMainWnd")) {
      if (!control.visible || control.rect.Empty()) continue;
      if (control.name == "LbState" && control.text == title) state = control;
    }
    if (!state) return std::nullopt;
    for (const realapp::Control& control : session_.probe().Controls("CMainWnd")) {
      if (!control.visible || control.name != "BtnCasheInfo" || control.rect.top <= state->rect.top) continue;
      if (control.rect.left < state->rect.left - 20 || control.rect.left > state->rect.right) continue;
      button = control;
    }
    return button;
  }

  // The ticket numbers the trade list shows now.
  std::string ListedTickets() {
    std::string tickets;
    for (const realapp::Control& control : session_.probe().Controls(kTradeList)) {
      if (control.visible && !control.rect.Empty() && control.name == "LbCashId") tickets += control.text + " ";
    }
    return tickets;
  }

  realapp::Session session_;
};

TEST_F(FrontdeskRealAppCaseTrades, ACasesTicketButtonListsTheCasesTradeWhateverItsTradeType) {
  struct Case {
    const char* title;
    const char* ticket;
  } const cases[] = {{"Cancelled after scanning", "HC2-R00201"}, {"Refund without customer", "HC2-R00202"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::optional<realapp::Control> button;
    ASSERT_TRUE(realapp::WaitUntil([&] { return (button = TicketButtonOf(c.title)).has_value(); }, kCaseWaitMs))
        << "the case's tile: " << session_.SaveScreen("no-tile");
    session_.screen().Move(button->rect.CentreX(), button->rect.CentreY());
    ASSERT_TRUE(realapp::RepeatUntil([&] { session_.screen().Click(button->rect.CentreX(), button->rect.CentreY()); },
                                     [&] { return session_.probe().Window(kTradeList).has_value(); }, kCaseWaitMs))
        << "the trade list did not open: " << session_.SaveScreen("no-list");
    EXPECT_TRUE(realapp::WaitUntil([&] { return ListedTickets() == std::string(c.ticket) + " "; }, kCaseWaitMs))
        << "listed: '" << ListedTickets() << "' " << session_.SaveScreen(std::string("list-") + c.ticket);
    session_.SaveScreen(std::string("listed-") + c.ticket);
    ASSERT_TRUE(session_.ClickIn(kTradeList, "BtnTitleClose"));
    ASSERT_TRUE(realapp::WaitUntil([&] { return !session_.probe().Window(kTradeList); }, kCaseWaitMs));
  }
}

}  // namespace
