// The real client under Xvfb against the simulator's demonstration world:
// the language switched from English to Chinese in the settings dialog, as
// a user switches it, changes at once the texts the code sets on the main
// window as well as those the layouts name: the device column's filter
// button, the playback page's month label and the device tree's rows are
// redrawn in Chinese without a restart.
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr int kLanguageWaitMs = 60000;
constexpr int kLanguageWebsiteService = 9;

// Whether the portal page reported drawing a table with that title.
bool PageDrewTableTitled(realapp::Simulator& sim, const std::string& title) {
  for (const Json::Value& event : sim.JournalFor(kLanguageWebsiteService, "/portal/event"))
    if (realapp::RequestValue(event, "kind") == "table" && realapp::RequestValue(event, "title") == title) return true;
  return false;
}

class FrontdeskRealAppLanguage : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(session_.Start({}, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kLanguageWaitMs)) << "signed in by hand-over";
    ASSERT_TRUE(session_.WaitForControl("VideoWnd0")) << "the live grid";
  }

  // The settings dialog from the title menu, its other-settings tab, the
  // language list's Chinese entry, then OK.
  void SwitchToChinese() {
    ASSERT_TRUE(session_.OpenSettingsFromMenu(kLanguageWaitMs))
        << "the settings dialog, its tabs laid out; " << session_.SaveScreen("no-settings");
    ASSERT_TRUE(session_.ClickUntilShown("BtnParamSet", "CbLang")) << "the other settings";
    ASSERT_TRUE(session_.Click("CbLang"));
    ASSERT_TRUE(session_.ClickText("简体中文", kLanguageWaitMs)) << "the language list's Chinese entry";
    ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("CbLang").value_or("") == "简体中文"; },
                                   kLanguageWaitMs));
    ASSERT_TRUE(session_.ClickIn("CCfgContainerDlg", "BtnApply"));
  }

  // The first device row of the tree whose text starts with `start`.
  std::optional<realapp::Control> TreeRow(const std::string& start) {
    for (const realapp::Control& control : session_.probe().Controls("CMainWnd")) {
      if (control.visible && control.name == "employee" && control.text.rfind(start, 0) == 0) return control;
    }
    return std::nullopt;
  }

  realapp::Session session_;
};

TEST_F(FrontdeskRealAppLanguage, EnglishToChineseRedrawsTheFilterTheMonthAndTheTreeRowsAtOnce) {
  ASSERT_TRUE(session_.Click("BtnRecordReplay"));
  ASSERT_TRUE(session_.WaitForControl("LbReMonth")) << "the playback page's month";
  std::string problem;
  ASSERT_TRUE(realapp::OpenDemoStore(session_, "East region", "Harbour City", "Harbour City Store 1", &problem))
      << problem;
  // A channel's row shows its people count once the count has come.
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        const std::optional<realapp::Control> entrance = TreeRow("Entrance[");
        return entrance && entrance->text.find("people]") != std::string::npos;
      },
      kLanguageWaitMs))
      << "the store's channels with their people counts";
  ASSERT_EQ(session_.probe().Text("BtnSearchOnline").value_or(""), "Filter");
  const realapp::Rect filter = session_.probe().Find("BtnSearchOnline")->rect;
  const realapp::Rect month = session_.probe().Find("LbReMonth")->rect;
  const realapp::Rect row = TreeRow("Entrance[")->rect;
  const realapp::Image filterBefore = session_.screen().Grab(filter);
  const realapp::Image monthBefore = session_.screen().Grab(month);
  const realapp::Image rowBefore = session_.screen().Grab(row);

  ASSERT_NO_FATAL_FAILURE(SwitchToChinese());

  std::tm today{};
  const time_t now = std::time(nullptr);
  localtime_r(&now, &today);
  const std::string chineseMonth = std::to_string(today.tm_mon + 1) + "月";
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("BtnSearchOnline").value_or("") == "筛选条件"; },
                                 kLanguageWaitMs))
      << "the filter button: " << session_.probe().Text("BtnSearchOnline").value_or("") << "; "
      << session_.SaveScreen("filter");
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("LbReMonth").value_or("") == chineseMonth; },
                                 kLanguageWaitMs))
      << "the month label: " << session_.probe().Text("LbReMonth").value_or("");
  std::optional<realapp::Control> chineseRow;
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        chineseRow = TreeRow("Entrance[");
        return chineseRow && chineseRow->text.find("人]") != std::string::npos;
      },
      kLanguageWaitMs))
      << "the tree row: " << (chineseRow ? chineseRow->text : std::string("none"));
  // Each is drawn anew on the screen.
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        return session_.screen().Grab(filter).DiffersFrom(filterBefore) > 20 &&
               session_.screen().Grab(month).DiffersFrom(monthBefore) > 20 &&
               session_.screen().Grab(row).DiffersFrom(rowBefore) > 20;
      },
      kLanguageWaitMs))
      << session_.SaveScreen("chinese");
}

// The web page on show follows the switch: the client opens it again and
// the host asks it in the new language.
TEST_F(FrontdeskRealAppLanguage, EnglishToChineseOpensTheWebPageShownAgainInChinese) {
  ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnEventCenter"));
  ASSERT_TRUE(session_.Click("BtnEventCenter"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return PageDrewTableTitled(session_.sim(), "Event centre"); }, 60000))
      << "the event centre in English; " << session_.SaveScreen("event-centre-english");
  ASSERT_NO_FATAL_FAILURE(SwitchToChinese());
  EXPECT_TRUE(realapp::WaitUntil([&] { return PageDrewTableTitled(session_.sim(), "事件中心"); }, 60000))
      << "the event centre in Chinese; " << session_.SaveScreen("event-centre-chinese");
}

}  // namespace
