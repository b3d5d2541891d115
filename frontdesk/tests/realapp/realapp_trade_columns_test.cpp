// The loss-prevention trade list on a small screen, in the real client
// under Xvfb against the simulator's demonstration world: its columns are
// wider than the page, so the user scrolls it sideways by the bar below the
// rows, and the operation column comes into view under its header, where a
// click on a trade's download opens the camera choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "realapp_harness.h"

namespace {

constexpr int kTradeListWaitMs = 45000;

bool LiesWithin(const realapp::Rect& inner, const realapp::Rect& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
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
    realapp::Session::Options options;
    options.width = c.width;
    options.height = c.height;
    options.english = c.english;
    std::string error;
    ASSERT_TRUE(session.StartMaximised(options, &error)) << error;
    ASSERT_TRUE(session.ClickUntilShown("BtnAppCenter", "BtnCashProtect"));
    ASSERT_TRUE(session.ClickUntilShown("BtnCashProtect", "BtnCashpHousePage"));
    ASSERT_TRUE(session.ClickUntilShown("BtnCashpHousePage", "btnCashHDownload"));
    ASSERT_TRUE(realapp::WaitUntil([&] { return session.ShownTexts("LbCashId").count("HC2-R00202") == 1; }, kTradeListWaitMs))
        << "the trade list";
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

}  // namespace
