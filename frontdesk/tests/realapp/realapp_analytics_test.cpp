// The real client under Xvfb against the simulator's demonstration world:
// the app centre's loss-prevention and human-alarm applications, opened by
// clicks in the main window, show the world's data and no failure box; a
// human-alarm query the service refuses is shown as a failure, not as a
// list without alarms.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "realapp_harness.h"

namespace {

constexpr int kPageWaitMs = 30000;

class FrontdeskRealAppAnalytics : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(session_.Start({}, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd"));
    ASSERT_TRUE(session_.WaitForControl("BtnAppCenter"));
  }
  // The app centre tab, then the application's button.
  void OpenApp(const std::string& button) {
    ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", button)) << button;
    ASSERT_TRUE(session_.Click(button)) << button;
  }
  bool FailureBoxShown() {
    for (const realapp::Control& window : session_.probe().Windows())
      if (window.visible && window.className == "CMessageBoxDlg") return true;
    return false;
  }
  realapp::Session session_;
};

TEST_F(FrontdeskRealAppAnalytics, TheLossPreventionAnalysisShowsTheWorldsTradesWithoutAFailureBox) {
  ASSERT_NO_FATAL_FAILURE(OpenApp("BtnCashProtect"));
  // The world's four trades of the last days, two of them with a case.
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("btnCashaDLAllNum") == "4"; }, kPageWaitMs))
      << "all: " << session_.probe().Text("btnCashaDLAllNum").value_or("(none)");
  EXPECT_EQ(session_.probe().Text("btnCashaDLExceptNum").value_or(""), "2");
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        const auto list = session_.probe().Find("listCashaSES");
        return list && list->enabled;
      },
      kPageWaitMs))
      << "the store ranking answered";
  EXPECT_FALSE(FailureBoxShown()) << "no \"fail to analyse cash\"";
  // The two cases' rows show whole inside their small list, which takes
  // the rows' height (no header squeezes them into a row and a half).
  const std::optional<realapp::Control> list = session_.probe().Find("listCashaES");
  ASSERT_TRUE(list && list->visible);
  int rows = 0;
  for (const realapp::Control& control : session_.probe().Controls("CMainWnd")) {
    if (control.name != "lbTradeNo" || !control.visible || control.rect.Empty()) continue;
    ++rows;
    EXPECT_GE(control.rect.top, list->rect.top) << control.text;
    EXPECT_LE(control.rect.bottom, list->rect.bottom) << control.text << " is cut by its list " << list->rect.Text();
  }
  EXPECT_EQ(rows, 2);
}

TEST_F(FrontdeskRealAppAnalytics, TheHumanAlarmHeaderShowsAnArmedShareBelowAHundredPercent) {
  ASSERT_NO_FATAL_FAILURE(OpenApp("BtnFaceAlarm"));
  std::string rate;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        rate = session_.probe().Text("lbOpenRateDev").value_or("");
        return !rate.empty() && rate.back() == '%';
      },
      kPageWaitMs));
  EXPECT_LE(std::stod(rate), 100.0) << rate;
  EXPECT_GT(std::stod(rate), 0.0) << rate;
}

TEST_F(FrontdeskRealAppAnalytics, AHumanAlarmQueryTheServiceRefusesIsShownAsAFailureNotAsNoAlarms) {
  constexpr int kHumanBaseService = 14;
  ASSERT_NO_FATAL_FAILURE(OpenApp("BtnFaceAlarm"));
  // The opening's query answered: its alarms listed, the filters usable.
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        return !session_.ShownTexts("LbAlarmTime").empty() &&
               session_.probe().Find("btnQueryAlarm").value_or(realapp::Control{}).enabled;
      },
      kPageWaitMs));
  ASSERT_TRUE(session_.sim().RefuseWithServiceCode(kHumanBaseService, "POST", "/Human/alarm_list", -1));
  ASSERT_TRUE(session_.Click("btnQueryAlarm"));
  std::set<std::string> tip;
  const bool told = realapp::WaitUntil(
      [&] {
        tip = session_.ShownTexts("lbNoneHumanTip");
        return !tip.empty() && session_.ShownTexts("LbAlarmTime").empty();
      },
      kPageWaitMs);
  session_.SaveScreen("human-alarms-refused");
  ASSERT_TRUE(told) << "the list gave way to the panel";
  EXPECT_EQ(tip, std::set<std::string>{"Request failed"});
}

TEST_F(FrontdeskRealAppAnalytics, TheFinishedInspectionsFilterBarFitsTheWindow) {
  ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnStoreName"));
  const std::optional<realapp::Control> window = session_.probe().Window("CMainWnd");
  const std::optional<realapp::Control> page = session_.probe().Find("CheckPage");
  ASSERT_TRUE(window && page && page->visible);
  ASSERT_EQ(window->rect.Width(), 1440) << "the window's own size";
  for (const char* name : {"BtnStoreName", "BtnCreatorName", "BtnAuditorName", "BtnCldarFrom", "BtnCldarTo", "CbTemplate",
                           "BtnSerachExamination", "BtnBatchExport", "BtnViewReport"}) {
    SCOPED_TRACE(name);
    std::optional<realapp::Control> control;
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          control = session_.probe().Find(name);
          return control && control->visible && !control->rect.Empty();
        },
        kPageWaitMs));
    EXPECT_LE(control->rect.right, page->rect.right) << control->rect.Text() << " in " << page->rect.Text();
    EXPECT_GE(control->rect.Width(), 60) << "whole, not squeezed: " << control->rect.Text();
  }
}

}  // namespace
