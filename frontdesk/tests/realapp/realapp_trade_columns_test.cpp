// The loss-prevention trade list on a small screen, in the real client
// under Xvfb against the simulator's demonstration world: its columns are
// wider than the page, so the user scrolls it sideways by the bar below the
// rows, and the operation column comes into view under its header, where a
// click on a trade's download opens the camera choice.
#include <gtest/gtest.h>
#include <json/json.h>
#include <vexor/testsupport/temp_dir.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "realapp_harness.h"
#include "sim_start.h"

namespace {

constexpr int kTradeListWaitMs = 45000;

bool LiesWithin(const realapp::Rect& inner, const realapp::Rect& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

// The client maximised on a screen of that size and language, the
// loss-prevention page's cashier tab opened as a user opens it, until its
// trade list shows the demonstration world's trades.
void OpenTheTradeList(realapp::Session& session, int width, int height, bool english,
                      const std::string& world = "demo") {
  realapp::Session::Options options;
  options.world = world;
  options.width = width;
  options.height = height;
  options.english = english;
  std::string error;
  ASSERT_TRUE(session.StartMaximised(options, &error)) << error;
  ASSERT_TRUE(session.ClickUntilShown("BtnAppCenter", "BtnCashProtect"));
  ASSERT_TRUE(session.ClickUntilShown("BtnCashProtect", "BtnCashpHousePage"));
  ASSERT_TRUE(session.ClickUntilShown("BtnCashpHousePage", "btnCashHDownload"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return session.ShownTexts("LbCashId").count("HC2-R00202") == 1; }, kTradeListWaitMs))
      << "the trade list";
}

TEST(FrontdeskRealAppTradeColumns, ASmallScreensUserScrollsTheTradeListToATradesDownload) {
  struct Case {
    int width;
    int height;
    bool english;
    const char* operation;
  } const cases[] = {{1280, 800, true, "operation"}, {1024, 768, false, "操作"}};
  for (const Case& c : cases) {
    const std::string shown = std::to_string(c.width) + (c.english ? "-english" : "-chinese");
    SCOPED_TRACE(shown);
    realapp::Session session;
    ASSERT_NO_FATAL_FAILURE(OpenTheTradeList(session, c.width, c.height, c.english));
    const std::optional<realapp::Control> view = session.ShownControl("vtHaveCashh");
    const std::optional<realapp::Control> rows = session.ShownControl("listCashh");
    ASSERT_TRUE(view && rows);
    realapp::Rect page = view->rect;
    page.right = std::min(page.right, c.width);
    const auto downloadInView = [&] {
      const std::optional<realapp::Control> download = session.probe().Find("btnCashHDownload");
      return download && LiesWithin(download->rect, page);
    };
    EXPECT_FALSE(downloadInView()) << "the columns fit the page: " << session.SaveScreen(shown + "-fits");
    // The bar lies right below the rows; a press on its track right of the
    // thumb moves the table a view to the right.
    const int barY = rows->rect.bottom + 6;
    ASSERT_TRUE(realapp::RepeatUntil([&] { session.screen().Click(page.right - 4, barY); }, downloadInView,
                                     kTradeListWaitMs))
        << "the download did not come into view: " << session.SaveScreen(shown + "-scrolled");
    // The header moved with the rows: the operation column's title stands
    // above the trade's buttons.
    std::optional<realapp::Control> title;
    for (const realapp::Control& control : session.probe().Controls("CMainWnd"))
      if (control.visible && control.text == c.operation && control.rect.bottom <= rows->rect.top &&
          control.rect.top >= view->rect.top)
        title = control;
    const std::optional<realapp::Control> download = session.ShownControl("btnCashHDownload");
    ASSERT_TRUE(title && download) << "the operation column's title";
    EXPECT_TRUE(LiesWithin(title->rect, page)) << title->rect.Text();
    EXPECT_LE(title->rect.left, download->rect.left) << title->rect.Text() << " over " << download->rect.Text();
    EXPECT_GE(title->rect.right, download->rect.right) << title->rect.Text() << " over " << download->rect.Text();
    session.SaveScreen(shown + "-download-in-view");
    ASSERT_TRUE(session.Click("btnCashHDownload"));
    EXPECT_TRUE(session.WaitForWindow("CDlgCashSelectDev", kTradeListWaitMs)) << "the camera choice";
  }
}

// The demonstration world with more of yesterday's trades at its first
// till than the trade list shows at once: copies of its milk sale.
std::string WorldWithALongTradeList(const vextest::TempDir& folder) {
  constexpr int kMoreTrades = 12;
  Json::Value world;
  std::ifstream in(cloudsim::testing::WorldFile("demo"));
  in >> world;
  Json::Value& trades = world["cash"]["trades"];
  Json::Value sale;
  for (const Json::Value& trade : trades)
    if (trade["trade_no"].asString() == "HC2-R00203") sale = trade;
  if (sale.isNull()) return std::string();
  for (int copy = 1; copy <= kMoreTrades; ++copy) {
    Json::Value more = sale;
    more["trade_id"] = "R-2002-3-" + std::to_string(copy);
    more["trade_no"] = "HC2-R003" + std::to_string(10 + copy);
    trades.append(more);
  }
  const std::string path = folder.File("world.json");
  std::ofstream out(path);
  out << Json::writeString(Json::StreamWriterBuilder(), world);
  return out.good() ? path : std::string();
}

// The trade list's first row shown below its header: the ticket number of
// the top-most row cell inside the rows' area.
std::string FirstShownTicket(realapp::Session& session, const realapp::Rect& rows) {
  std::optional<realapp::Control> first;
  for (const realapp::Control& control : session.probe().Controls("CMainWnd")) {
    if (control.name != "LbCashId" || !control.visible || control.rect.top < rows.top) continue;
    if (!first || control.rect.top < first->rect.top) first = control;
  }
  return first ? first->text : std::string();
}

// Of a column of the screen through the rows, the bar's: below the list's
// head, every pixel the scroll bar's track or thumb, at least half the
// column so. Its top (in the column) and its thumb's rows; no thumb when
// it is not the bar's.
struct BarColumn {
  int top = -1;
  std::vector<int> thumb;
};

BarColumn BarIn(const realapp::Image& column) {
  constexpr uint32_t kTrack = 0xF0F0F0;
  constexpr uint32_t kThumb = 0xC0C0C0;
  BarColumn bar;
  for (int y = 0; y < column.height; ++y) {
    const uint32_t pixel = column.At(0, y);
    const bool ofBar = pixel == kThumb || pixel == kTrack;
    if (bar.top < 0 && ofBar) bar.top = y;
    if (bar.top < 0) continue;
    if (!ofBar || bar.top > column.height / 2) return {};
    if (pixel == kThumb) bar.thumb.push_back(y);
  }
  return bar;
}

// At 1280x800 the table is wider than the page and scrolls sideways; the
// rows' own vertical bar stands at the page's visible right edge, whatever
// the sideways scroll, and dragging its thumb scrolls the rows.
TEST(FrontdeskRealAppTradeColumns, TheTradeListsVerticalBarStandsAtThePagesVisibleEdgeAndScrollsTheRows) {
  constexpr int kWidth = 1280;
  vextest::TempDir folder;
  const std::string world = WorldWithALongTradeList(folder);
  ASSERT_FALSE(world.empty());
  realapp::Session session;
  ASSERT_NO_FATAL_FAILURE(OpenTheTradeList(session, kWidth, 800, true, world));
  const std::optional<realapp::Control> view = session.ShownControl("vtHaveCashh");
  const std::optional<realapp::Control> rows = session.ShownControl("listCashh");
  ASSERT_TRUE(view && rows);
  const int edge = std::min(view->rect.right, kWidth);
  ASSERT_GT(rows->rect.right, edge) << "the table is wider than the page: " << session.SaveScreen("fits");
  // The bar's column, a few pixels in from the page's visible edge.
  const realapp::Rect column{edge - 3, rows->rect.top, edge - 2, rows->rect.bottom};
  BarColumn bar;
  ASSERT_TRUE(realapp::WaitUntil([&] { return !(bar = BarIn(session.screen().Grab(column))).thumb.empty(); }, kTradeListWaitMs))
      << "the vertical bar at the page's right edge " << edge << ": " << session.SaveScreen("no-bar");
  const std::vector<int>& thumb = bar.thumb;
  EXPECT_EQ(thumb.front(), bar.top) << "the thumb at the top of the bar";
  const std::string before = FirstShownTicket(session, rows->rect);
  ASSERT_FALSE(before.empty());
  const int thumbY = rows->rect.top + (thumb.front() + thumb.back()) / 2;
  session.screen().Drag(column.left, thumbY, column.left, thumbY + rows->rect.Height() / 3);
  EXPECT_TRUE(realapp::WaitUntil([&] { return FirstShownTicket(session, rows->rect) != before; }, kTradeListWaitMs))
      << "the rows scrolled: " << session.SaveScreen("not-dragged");
  const BarColumn moved = BarIn(session.screen().Grab(column));
  ASSERT_FALSE(moved.thumb.empty()) << session.SaveScreen("bar-gone");
  EXPECT_GT(moved.thumb.front(), moved.top) << "the thumb followed the drag";
  session.SaveScreen("dragged");
}

// A trade's kind is the service's name for it, longer than its cell can
// show ("Cancelled trade"): pointing at the cell shows it whole, in either
// language.
TEST(FrontdeskRealAppTradeColumns, ATradesKindCutInItsCellShowsWholeInItsTooltip) {
  constexpr char kKind[] = "Cancelled trade";
  for (const bool english : {true, false}) {
    SCOPED_TRACE(english ? "english" : "chinese");
    realapp::Session session;
    ASSERT_NO_FATAL_FAILURE(OpenTheTradeList(session, 1920, 1080, english));
    std::optional<realapp::Control> cell;
    for (const realapp::Control& control : session.probe().Controls("CMainWnd"))
      if (control.visible && control.name == "LbState" && control.text == kKind) cell = control;
    ASSERT_TRUE(cell) << "a cancelled trade's row: " << session.SaveScreen("no-cancelled-trade");
    session.screen().Move(cell->rect.CentreX(), cell->rect.CentreY());
    EXPECT_TRUE(realapp::WaitUntil(
        [&] {
          const std::optional<realapp::Control> tip = session.probe().Find("tooltip_text");
          return tip && tip->visible && session.probe().Text("tooltip_text").value_or("") == kKind;
        },
        10000))
        << "the tooltip shows the kind whole: " << session.probe().Text("tooltip_text").value_or("(none)") << "; "
        << session.SaveScreen(english ? "no-tooltip-english" : "no-tooltip-chinese");
    session.SaveScreen(english ? "kind-tooltip-english" : "kind-tooltip-chinese");
  }
}

}  // namespace
