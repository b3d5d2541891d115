// The tour order dialog in the real client: a tour dragged with the mouse
// onto another takes its place (the dialog lies over the video cells, whose
// windows must not take the drop), and the confirmed order reaches the
// service and the tour list.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "realapp_harness.h"

namespace {

constexpr int kOrderWaitMs = 30000;
constexpr int kOrderBaseService = 14;
constexpr char kOrderDialog[] = "CPollOrderDlg";

class FrontdeskRealAppTourOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(session_.Start({}, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd")) << "signed in by hand-over";
  }

  // The shown control of a window of that class whose text starts with
  // `text` (a tour list row goes on with its counts).
  std::optional<realapp::Control> Shown(const std::string& windowClass, const std::string& text) {
    for (const realapp::Control& control : session_.probe().Controls(windowClass)) {
      if (control.visible && control.text.rfind(text, 0) == 0 && !control.rect.Empty()) return control;
    }
    return std::nullopt;
  }
  std::optional<realapp::Control> OrderRow(const std::string& text) { return Shown(kOrderDialog, text); }
  // Whether "Tills" is shown above "Opening round" in a window of that class.
  bool TillsFirst(const std::string& windowClass) {
    const std::optional<realapp::Control> opening = Shown(windowClass, "Opening round");
    const std::optional<realapp::Control> tills = Shown(windowClass, "Tills");
    return opening && tills && tills->rect.top < opening->rect.top;
  }

  // Opens the tour list, a group's menu by a right click (again until the
  // group's devices are in and the menu shows) and its "poll order".
  void OpenOrderDialog() {
    // The tab is clicked again while the list does not show (a click
    // during the sign-in's last steps can go nowhere).
    std::optional<realapp::Control> group;
    for (int attempt = 0; attempt < 5 && !group; ++attempt) {
      ASSERT_TRUE(session_.Click("BtnPollList"));
      realapp::WaitUntil([&] { return (group = Shown("CMainWnd", "Opening round")).has_value(); }, 6000);
    }
    ASSERT_TRUE(group) << "the world's tour group; " << session_.SaveScreen("no-tour-list");
    bool shown = false;
    for (int attempt = 0; attempt < 10 && !shown; ++attempt) {
      session_.screen().Click(group->rect.left + 20, group->rect.CentreY(), 3);
      shown = session_.WaitForControl("menu_order_pollgroup", 3000);
    }
    ASSERT_TRUE(shown) << "the group's menu";
    ASSERT_TRUE(session_.Click("menu_order_pollgroup"));
    ASSERT_TRUE(session_.WaitForWindow(kOrderDialog, kOrderWaitMs));
    ASSERT_TRUE(realapp::WaitUntil([&] { return OrderRow("Tills").has_value(); }, kOrderWaitMs))
        << session_.SaveScreen("no-order-rows");
  }

  realapp::Session session_;
};

TEST_F(FrontdeskRealAppTourOrder, ATourDraggedOntoAnotherTakesItsPlaceAndTheOrderReachesTheService) {
  ASSERT_NO_FATAL_FAILURE(OpenOrderDialog());
  const realapp::Rect first = OrderRow("Opening round").value().rect;
  const realapp::Rect second = OrderRow("Tills").value().rect;
  ASSERT_LT(first.top, second.top) << "the world's order";
  session_.screen().Drag(first.CentreX(), first.CentreY(), second.CentreX(), second.CentreY());
  ASSERT_TRUE(realapp::WaitUntil([&] { return TillsFirst(kOrderDialog); }, 10000))
      << "the dragged tour went below the other; " << session_.SaveScreen("order-not-changed");
  session_.SaveScreen("order-dragged");

  ASSERT_TRUE(session_.ClickIn(kOrderDialog, "BtnSave"));
  std::vector<Json::Value> orders;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        orders = session_.sim().JournalFor(kOrderBaseService, "/Round/set_order_group");
        return !orders.empty();
      },
      kOrderWaitMs))
      << "the order was sent";
  // The world's tours: 9001 "Opening round", 9002 "Tills".
  const std::string sent = orders.back()["body"].asString() + " " + orders.back()["query"].toStyledString();
  EXPECT_NE(sent.find("9002_1"), std::string::npos) << sent;
  EXPECT_NE(sent.find("9001_2"), std::string::npos) << sent;
  ASSERT_TRUE(realapp::WaitUntil([&] { return TillsFirst("CMainWnd"); }, kOrderWaitMs))
      << "the tour list follows the order; " << session_.SaveScreen("list-not-reordered");
  session_.SaveScreen("list-reordered");
}

}  // namespace
