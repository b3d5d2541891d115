// The scan-code page in the real client's window on a screen of 1280 by 800
// pixels (1024 wide), in English and in Chinese: its top row (quick dates,
// the two dates, year and month, the store button) and its search and
// export beside the counts lie inside the page, no control of them covers
// another, and every text of them is drawn whole (the client records each
// text it cuts: VEXOR_TEXT_CUTS=1); a scan's video opened from the
// store's list plays in a dialog that fits that screen; and an export the
// service refuses is told as a failure, with no file saved and no "saved"
// box, while the next one saves the service's workbook; a search the
// service refuses says that the request failed where the stores' counts
// stand, not that there is nothing, and the next search lists them; the
// chart says so too when its figures fail; and the week's chart labels
// its days with labels that stand apart; the year and month boxes show
// the current year and month.
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "realapp_harness.h"

namespace {

// The row's controls, left to right.
const std::vector<std::string> kTopRow = {"BtnToday",  "BtnSevenDays", "BtnThisWeek", "BtnThisMonth", "BtnLastMonth",
                                          "BtnThreeMonths", "CldarFrom", "CldarTo", "CbYear", "CbMonth",
                                          "BtnSelect"};
const std::vector<std::string> kActions = {"BtnSearch", "BtnExport"};
constexpr int kScanReportService = 12;
// The chart's texts are darker than this; its axes are lighter.
constexpr int kScanInkLuma = 160;
// Columns without ink between two words; a character's own strokes
// stand closer.
constexpr int kScanWordSpace = 3;
constexpr uint32_t kScanBarColour = 0x2EC8CA;
// The widest label of a day, "31" and its mark, as drawn.
constexpr int kScanWidestDayLabel = 32;

class FrontdeskRealAppScanRow : public ::testing::TestWithParam<bool> {
 protected:
  // The client on a 1280x800 screen in the test's language, at the
  // scan-code page.
  void OpenScanPage(bool textCuts) {
    realapp::Session::Options options;
    options.english = GetParam();
    options.textCuts = textCuts;
    options.width = 1280;
    options.height = 800;
    std::string error;
    ASSERT_TRUE(session_.Start(options, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd"));
    ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnScanCodeOverlay"));
    ASSERT_TRUE(session_.ClickUntilShown("BtnScanCodeOverlay", "ScanCodeOverlayPage"));
    page_ = session_.probe().Find("ScanCodeOverlayPage").value_or(realapp::Control{}).rect;
  }
  // Clicks the page's control of that name; false when it is not shown.
  bool ClickOnPage(const std::string& name) {
    const std::optional<realapp::Control> control = session_.ShownIn(name, page_);
    if (!control) return false;
    session_.screen().Click(control->rect.CentreX(), control->rect.CentreY());
    return true;
  }
  // The last seven days of the whole chain chosen.
  void ChooseTheWeekOfTheWholeChain(int waitMs) {
    ASSERT_TRUE(ClickOnPage("BtnSevenDays"));
    ASSERT_TRUE(ClickOnPage("BtnSelect"));
    ASSERT_TRUE(session_.ChooseWholeChainInStorePicker(waitMs));
  }

  realapp::Rect ChartArea() { return session_.probe().Find("ScanReport").value_or(realapp::Control{}).rect; }
  // Whether bars stand in the chart, below its legend and above its axis.
  bool BarsDrawn(const realapp::Rect& chart) {
    const realapp::Rect plot{chart.left + 11, chart.top + 19, chart.right - 19, chart.bottom - 31};
    return session_.screen().Grab(plot).Share(kScanBarColour, 8) > 0;
  }
  // The chart's middle, where it says it has nothing to show, clear of
  // its axes and its legend.
  static realapp::Rect ChartNoticeBand(const realapp::Rect& chart) {
    const int middle = (chart.top + chart.bottom - 20) / 2;
    return realapp::Rect{chart.left + 14, middle - 10, chart.right - 14, middle + 10};
  }

  realapp::Session session_;
  realapp::Rect page_;
};

TEST_P(FrontdeskRealAppScanRow, TheTopRowAndItsActionsFitASmallScreensWindowWithEveryTextWhole) {
  ASSERT_NO_FATAL_FAILURE(OpenScanPage(true));
  const realapp::Control main = session_.probe().Window("CMainWnd").value_or(realapp::Control{});
  EXPECT_EQ(main.rect.Width(), 1024) << "the window on that screen";
  const realapp::Control page = session_.probe().Find("ScanCodeOverlayPage").value_or(realapp::Control{});
  ASSERT_FALSE(page.rect.Empty());
  const std::optional<realapp::Control> sevenDays = session_.ShownIn("BtnSevenDays", page.rect);
  ASSERT_TRUE(sevenDays);
  session_.screen().Click(sevenDays->rect.CentreX(), sevenDays->rect.CentreY());
  realapp::WaitUntil([] { return false; }, 1500);
  for (const std::vector<std::string>& row : {kTopRow, kActions}) {
    int left = page.rect.left;
    for (const std::string& name : row) {
      const std::optional<realapp::Control> control = session_.ShownIn(name, page.rect);
      ASSERT_TRUE(control && control->visible) << name;
      EXPECT_GE(control->rect.left, left) << name << " overlaps the control before it";
      EXPECT_LE(control->rect.right, page.rect.right) << name << " runs past the page";
      EXPECT_GT(control->rect.Width(), 0) << name;
      left = control->rect.right;
    }
    for (const realapp::TextCut& cut : session_.probe().TextCutsIn("CMainWnd", row)) ADD_FAILURE() << cut.Describe();
  }
  session_.SaveScreen(GetParam() ? "english" : "chinese");
}

// The year and month boxes name today's year and month, in the words of
// the client's language.
TEST_P(FrontdeskRealAppScanRow, TheYearAndMonthBoxesShowTheCurrentYearAndMonth) {
  ASSERT_NO_FATAL_FAILURE(OpenScanPage(false));
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ASSERT_TRUE(localtime_r(&now, &local));
  const std::string year = std::to_string(local.tm_year + 1900);
  const std::string month = std::to_string(local.tm_mon + 1);
  const std::string yearShown = GetParam() ? year : year + " 年";
  const std::string monthShown = GetParam() ? month : month + " 月";
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("CbYear") == yearShown; }, 10000))
      << "the year box shows " << session_.probe().Text("CbYear").value_or("nothing");
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("CbMonth") == monthShown; }, 10000))
      << "the month box shows " << session_.probe().Text("CbMonth").value_or("nothing") << ", not " << monthShown;
  session_.SaveScreen(std::string("year-and-month-") + (GetParam() ? "english" : "chinese"));
}

// A scan's video on the same screen: the playback dialog (900 pixels high in
// its layout) takes the screen's height, its device buttons on the screen.
TEST_P(FrontdeskRealAppScanRow, AScansVideoOpensInADialogThatFitsTheScreenWithItsDeviceButtons) {
  constexpr int kWaitMs = 30000;
  ASSERT_NO_FATAL_FAILURE(OpenScanPage(false));
  ASSERT_NO_FATAL_FAILURE(ChooseTheWeekOfTheWholeChain(kWaitMs));
  ASSERT_TRUE(ClickOnPage("BtnSearch"));
  // The first store's scans, then the first scan's video.
  const auto clickTopmost = [&](const std::string& name) {
    std::optional<realapp::Control> top;
    realapp::WaitUntil(
        [&] {
          for (const realapp::Control& control : session_.probe().Controls("CMainWnd"))
            if (control.name == name && control.visible && !control.rect.Empty() &&
                (!top || control.rect.top < top->rect.top))
              top = control;
          return top.has_value();
        },
        kWaitMs);
    if (!top) return false;
    session_.screen().Click(top->rect.CentreX(), top->rect.CentreY());
    return true;
  };
  ASSERT_TRUE(clickTopmost("BtnViewDetail")) << "the stores' rows";
  ASSERT_TRUE(clickTopmost("BtnScanVideo")) << "the store's scans";
  ASSERT_TRUE(session_.WaitForWindow("CScanCodeOverPlayDlg"));
  std::optional<realapp::Control> device;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        for (const realapp::Control& control : session_.probe().Controls("CScanCodeOverPlayDlg"))
          if (control.className == "ButtonUI" && !control.text.empty() && control.visible && !control.rect.Empty() &&
              control.text.find("recorder") != std::string::npos)
            device = control;
        return device.has_value();
      },
      kWaitMs))
      << "a device button of the store";
  const realapp::Control dialog = session_.probe().Window("CScanCodeOverPlayDlg").value_or(realapp::Control{});
  session_.SaveScreen(std::string("scan-video-") + (GetParam() ? "english" : "chinese"));
  EXPECT_GE(dialog.rect.top, 0);
  EXPECT_LE(dialog.rect.bottom, 800) << "the dialog " << dialog.rect.Text() << " on the screen";
  EXPECT_LE(device->rect.bottom, 800) << "the device button " << device->rect.Text() << " on the screen";
  EXPECT_EQ(session_.screen().TopWindowAt(device->rect.CentreX(), device->rect.CentreY()), dialog.window);
}

bool WindowShown(realapp::Session& session, const std::string& windowClass) {
  for (const realapp::Control& window : session.probe().Windows())
    if (window.visible && window.className == windowClass) return true;
  return false;
}

TEST_P(FrontdeskRealAppScanRow, AnExportTheServiceRefusesIsToldAsAFailureAndSavesNoFile) {
  constexpr int kWaitMs = 30000;
  ASSERT_NO_FATAL_FAILURE(OpenScanPage(false));
  ASSERT_NO_FATAL_FAILURE(ChooseTheWeekOfTheWholeChain(kWaitMs));
  ASSERT_TRUE(session_.sim().RefuseWithServiceCode(kScanReportService, "POST", "/scan/statistic/export", 1));
  ASSERT_TRUE(ClickOnPage("BtnExport"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return WindowShown(session_, "CMessageBoxDlg"); }, kWaitMs))
      << "the refusal is told";
  session_.SaveScreen(std::string("export-refused-") + (GetParam() ? "english" : "chinese"));
  EXPECT_FALSE(WindowShown(session_, "CPathChoiceDlg")) << "nothing to save, no place asked";
  EXPECT_FALSE(WindowShown(session_, "CRecordSusDlg")) << "no export success";
  const std::string folder = session_.client().DataFolder() + "Users/" + session_.sim().Account();
  EXPECT_FALSE(realapp::FirstFileEndingWith(folder, ".xlsx")) << "no file of the refusal in " << folder;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return session_.ClickIn("CMessageBoxDlg", "OK_Center") || session_.ClickIn("CMessageBoxDlg", "OK"); },
      kWaitMs));

  // The fault was for one answer, and the answer gave the button back:
  // the next export saves the workbook.
  ASSERT_TRUE(realapp::WaitUntil([&] { return !WindowShown(session_, "CMessageBoxDlg"); }, kWaitMs));
  ASSERT_TRUE(ClickOnPage("BtnExport"));
  ASSERT_TRUE(session_.WaitForWindow("CPathChoiceDlg", kWaitMs)) << "the place of the file asked";
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.ClickIn("CPathChoiceDlg", "BtnOk"); }, kWaitMs));
  std::optional<std::string> workbook;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        workbook = realapp::FirstFileEndingWith(folder, ".xlsx");
        return workbook && workbook->size() >= 4;
      },
      kWaitMs))
      << "the workbook in " << folder;
  EXPECT_EQ(workbook->substr(0, 4), std::string("PK\x03\x04", 4)) << "the service's workbook, not its envelope";
}

TEST_P(FrontdeskRealAppScanRow, ASearchTheServiceRefusesIsToldAsAFailureNotAsNoScans) {
  constexpr int kWaitMs = 30000;
  ASSERT_NO_FATAL_FAILURE(OpenScanPage(false));
  ASSERT_NO_FATAL_FAILURE(ChooseTheWeekOfTheWholeChain(kWaitMs));
  ASSERT_TRUE(session_.sim().RefuseWithServiceCode(kScanReportService, "POST", "/scan/statistic/store", 1));
  ASSERT_TRUE(ClickOnPage("BtnSearch"));
  const std::string failed = GetParam() ? "Request failed" : "\xE8\xAF\xB7\xE6\xB1\x82\xE5\xA4\xB1\xE8\xB4\xA5";
  std::set<std::string> notice;
  const bool told = realapp::WaitUntil(
      [&] { return (notice = session_.ShownTexts("LbScanStoresNothing")) == std::set<std::string>{failed}; },
      kWaitMs);
  const std::string language = GetParam() ? "english" : "chinese";
  const std::string screen = session_.SaveScreen("search-refused-" + language);
  ASSERT_TRUE(told) << "shown: " << (notice.empty() ? std::string("nothing") : *notice.begin()) << "; " << screen;
  EXPECT_TRUE(session_.ShownTexts("BtnViewDetail").empty()) << "no store listed";

  // The fault was for one answer, which gave the button back: the next
  // search lists the stores.
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return session_.probe().Find("BtnSearch").value_or(realapp::Control{}).enabled; }, kWaitMs));
  ASSERT_TRUE(ClickOnPage("BtnSearch"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return !session_.ShownTexts("BtnViewDetail").empty(); }, kWaitMs))
      << "the stores of the next search; " << session_.SaveScreen("search-after-refusal-" + language);
  EXPECT_TRUE(session_.ShownTexts("LbScanStoresNothing").empty()) << "no notice over the stores";
}

// A search while the statistics service takes no connection (down) leaves
// the chart saying that the request failed, not "No data" (as the chart
// says when it opens): the notice's ink differs from that one's, stands in
// the middle, and no bar is drawn; with the service back the next search
// draws the bars.
TEST_P(FrontdeskRealAppScanRow, AChartTheServiceFailsSaysSoRatherThanNoData) {
  constexpr int kWaitMs = 30000;
  ASSERT_NO_FATAL_FAILURE(OpenScanPage(false));
  const realapp::Rect chart = ChartArea();
  ASSERT_FALSE(chart.Empty());
  realapp::Image noData;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        noData = session_.screen().Grab(ChartNoticeBand(chart));
        return !noData.ColumnsOfInk(kScanInkLuma, kScanWordSpace).empty();
      },
      kWaitMs))
      << "the empty chart's notice; " << session_.SaveScreen("chart-opened");
  ASSERT_NO_FATAL_FAILURE(ChooseTheWeekOfTheWholeChain(kWaitMs));
  Json::Value down(Json::objectValue);
  down["service"] = kScanReportService;
  down["method"] = "POST";
  down["path"] = "/scan/statistic/daily/sum";
  down["kind"] = "refuse";
  ASSERT_TRUE(session_.sim().Command("/fault", down));
  ASSERT_TRUE(ClickOnPage("BtnSearch"));
  const std::string language = GetParam() ? "english" : "chinese";
  realapp::Image notice;
  const bool told = realapp::WaitUntil(
      [&] {
        notice = session_.screen().Grab(ChartNoticeBand(chart));
        return notice.DiffersFrom(noData) > 0 && !notice.ColumnsOfInk(kScanInkLuma, kScanWordSpace).empty();
      },
      kWaitMs);
  const std::string screen = session_.SaveScreen("chart-refused-" + language);
  ASSERT_TRUE(told) << "the chart still says what it says with no data; " << screen;
  EXPECT_FALSE(BarsDrawn(chart)) << "no bar; " << screen;
  const std::vector<std::pair<int, int>> said = notice.ColumnsOfInk(kScanInkLuma, kScanWordSpace);
  const int middle = notice.width / 2;
  EXPECT_LT(said.front().first, middle) << screen;
  EXPECT_GT(said.back().second, middle) << "the notice in the chart's middle; " << screen;
  if (GetParam()) {
    const std::vector<std::pair<int, int>> empty = noData.ColumnsOfInk(kScanInkLuma, kScanWordSpace);
    EXPECT_GT(said.back().second - said.front().first, empty.back().second - empty.front().first)
        << "\"Request failed\" is longer than \"No data\"; " << screen;
  }

  // The service back, the next search draws the week's bars.
  ASSERT_TRUE(session_.sim().Command("/clear"));
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return session_.probe().Find("BtnSearch").value_or(realapp::Control{}).enabled; }, kWaitMs));
  ASSERT_TRUE(ClickOnPage("BtnSearch"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return BarsDrawn(chart); }, kWaitMs))
      << "the bars of the next search; " << session_.SaveScreen("chart-after-refusal-" + language);
}

// The daily chart of a week on the small screen labels its days with
// labels that stand apart: none runs into the next one drawn.
TEST_P(FrontdeskRealAppScanRow, TheDailyChartsLabelsStandApartOnASmallScreen) {
  constexpr int kWaitMs = 30000;
  ASSERT_NO_FATAL_FAILURE(OpenScanPage(false));
  const realapp::Rect chart = ChartArea();
  ASSERT_NO_FATAL_FAILURE(ChooseTheWeekOfTheWholeChain(kWaitMs));
  ASSERT_TRUE(ClickOnPage("BtnSearch"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return BarsDrawn(chart); }, kWaitMs))
      << "the week's bars; " << session_.SaveScreen("week-chart");
  // The labels' line, under the time axis.
  const realapp::Rect band{chart.left + 12, chart.bottom - 26, chart.right - 12, chart.bottom - 10};
  const std::vector<std::pair<int, int>> labels = session_.screen().Grab(band).ColumnsOfInk(kScanInkLuma, kScanWordSpace);
  const std::string screen = session_.SaveScreen(std::string("week-labels-") + (GetParam() ? "english" : "chinese"));
  ASSERT_GE(labels.size(), 6u) << "the days are labelled; " << screen;
  for (const auto& [first, last] : labels) {
    EXPECT_LE(last - first + 1, kScanWidestDayLabel) << "labels run together at x " << band.left + first << "-"
                                                 << band.left + last << "; " << screen;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, FrontdeskRealAppScanRow, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "English" : "Chinese";
                         });

}  // namespace
