// The loss-prevention analysis' store chart in the real client under Xvfb
// against the simulator's demonstration world: the pointer over a store's
// bar shows the store's exception counts in the tip panel beside the bar.
// The panel had no labels, so it came up empty, and it stood at the
// chart's top left whatever bar was pointed at. The pointer passes
// through the panel to the chart beneath, so moving off the bar hides it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "realapp_harness.h"

namespace {

constexpr int kChartWaitMs = 45000;
constexpr uint32_t kBarColour = 0x1890FF;
constexpr uint32_t kWhite = 0xFFFFFF;

// The bar's columns on the chart's row `y`: the first and one past the last
// pixel of the bar's colour; none when no bar crosses the row.
std::optional<std::pair<int, int>> BarColumns(const realapp::Image& row, int left) {
  int first = -1;
  int last = -1;
  for (int x = 0; x < row.width; ++x) {
    if (row.At(x, 0) != kBarColour) continue;
    if (first < 0) first = x;
    last = x;
  }
  if (first < 0) return std::nullopt;
  return std::make_pair(left + first, left + last + 1);
}

TEST(FrontdeskRealAppStoreReportTip, ThePointerOverAStoresBarShowsItsCountsBesideTheBar) {
  realapp::Session session;
  std::string error;
  ASSERT_TRUE(session.StartMaximised(realapp::Session::Options{}, &error)) << error;
  ASSERT_TRUE(session.ClickUntilShown("BtnAppCenter", "BtnCashProtect"));
  ASSERT_TRUE(session.ClickUntilShown("BtnCashProtect", "storeReport"));
  // The world's last seven days hold two cases, both of Harbour City Store
  // 2: one bar, two exceptions high (from 210 to 250 pixels below the
  // chart's top), its upper part crossing the bar row. The page lays the
  // chart out anew as its answers come, so it is read with the bar.
  std::optional<realapp::Control> chart;
  int barRow = 0;
  std::optional<std::pair<int, int>> bar;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        chart = session.probe().Find("storeReport");
        if (!chart || !chart->visible) return false;
        barRow = chart->rect.top + 215;
        bar = BarColumns(session.screen().Grab(realapp::Rect{chart->rect.left, barRow, chart->rect.right, barRow + 1}),
                         chart->rect.left);
        return bar.has_value();
      },
      kChartWaitMs))
      << "the store's bar: " << session.SaveScreen("no-bar");
  const int barCentre = (bar->first + bar->second) / 2;
  std::optional<realapp::Control> tip;
  ASSERT_TRUE(realapp::RepeatUntil(
      [&] {
        session.screen().Move(barCentre - 3, barRow);
        session.screen().Move(barCentre, barRow);
      },
      [&] {
        // Shown first, placed at the next layout.
        tip = session.probe().Find("vtCashaASInfo");
        return tip && tip->visible && !tip->rect.Empty() &&
               session.probe().Text("lbCashaASStore") == std::string("Harbour City Store 2");
      },
      kChartWaitMs))
      << "the tip with the store: " << session.SaveScreen("no-tip");
  EXPECT_EQ(session.probe().Text("lbCashaASAll"), std::string("the count of except : 2"));
  EXPECT_EQ(session.probe().Text("lbCashaASVip"), std::string("vip : 1"));
  EXPECT_EQ(session.probe().Text("lbCashaASBack"), std::string("chargeback : 1"));
  // Beside the bar, from 60 pixels below the chart's top, 110 by 190.
  EXPECT_EQ(tip->rect.left, bar->second) << tip->rect.Text();
  EXPECT_EQ(tip->rect.top, chart->rect.top + 60) << tip->rect.Text();
  EXPECT_EQ(tip->rect.Width(), 110) << tip->rect.Text();
  EXPECT_EQ(tip->rect.Height(), 190) << tip->rect.Text();
  // The counts are drawn: the panel is not a white box.
  EXPECT_TRUE(realapp::WaitUntil([&] { return session.screen().Grab(tip->rect).Share(kWhite, 8) < 0.95; }, kChartWaitMs))
      << "the tip shows no text: " << session.SaveScreen("blank-tip");
  session.SaveScreen("tip");
  // The pointer moved off the bar onto the panel is over the chart, where
  // no bar stands: the tip goes.
  session.screen().Move(tip->rect.left + 30, barRow);
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const std::optional<realapp::Control> now = session.probe().Find("vtCashaASInfo");
        return now && !now->visible;
      },
      kChartWaitMs))
      << "the tip stays off the bar: " << session.SaveScreen("tip-off-the-bar");
}

}  // namespace
