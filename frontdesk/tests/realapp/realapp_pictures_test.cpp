// The real client under Xvfb against the simulator's demonstration world:
// the store manager's analytics pages draw every picture the world gives
// them (pixels on the screen, not the placeholder or the failure picture)
// with no failed download; a human alarm's ▶ opens its detail and plays
// from fifteen seconds before the alarm; a blacklist visit plays from five
// seconds before it; the licence plates of the last seven days are the
// recent passes alone; the message centre shows its tabs unshielded and a
// picture message's link drawn as a link; a finished inspection's report
// shows its pictures and exports them. The client records each text it
// draws cut: the alarm plans' rows and the plate page's
// filter bars and rows show theirs whole in the default window.
#include <gtest/gtest.h>
#include <vexor/testsupport/local_time.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "realapp_harness.h"

namespace {

constexpr int kPicturesWaitMs = 45000;
constexpr int kStorageServiceIndex = 100;

// A picture is drawn in a tile when the tile is no light placeholder (the
// placeholder, the failure picture and the empty tile are light grounds
// with a small glyph) and holds the colours of a photo.
bool TileShowsAPicture(const realapp::Image& tile, std::string* why) {
  if (tile.Empty()) {
    *why = "nothing grabbed";
    return false;
  }
  size_t light = 0;
  for (const uint32_t pixel : tile.pixels) {
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    light += std::min({r, g, b}) >= 225;
  }
  const double lightShare = static_cast<double>(light) / static_cast<double>(tile.pixels.size());
  *why = "light share " + std::to_string(lightShare) + ", colours " + std::to_string(tile.DistinctColours());
  return lightShare < 0.4 && tile.DistinctColours() >= 8;
}

class FrontdeskRealAppPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    realapp::Session::Options options;
    options.textCuts = true;
    ASSERT_TRUE(session_.Start(options, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd"));
    ASSERT_TRUE(session_.WaitForControl("BtnAppCenter"));
  }
  void TearDown() override {
    if (HasFailure()) session_.SaveScreen("failed");
  }

  // No text the main window has drawn so far is cut in a control of those
  // names (cut off, run out of its box, or left out of sight).
  void ExpectNoTextCutIn(const std::vector<std::string>& names) {
    for (const realapp::TextCut& cut : session_.probe().TextCutsIn("CMainWnd", names)) ADD_FAILURE() << cut.Describe();
  }

  void OpenApp(const std::string& button) {
    ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", button)) << button;
    ASSERT_TRUE(session_.Click(button)) << button;
  }
  // The visible controls of that name in the windows of that class.
  std::vector<realapp::Control> Shown(const std::string& windowClass, const std::string& name) {
    std::vector<realapp::Control> found;
    for (const realapp::Control& control : session_.probe().Controls(windowClass)) {
      if (control.name == name && control.visible && !control.rect.Empty()) found.push_back(control);
    }
    return found;
  }
  // Waits until `count` tiles of that name draw a picture (a list may hold
  // one more, scrolled out of its view).
  void WaitForDrawnTiles(const std::string& windowClass, const std::string& name, size_t count) {
    std::string why;
    const bool drawn = realapp::WaitUntil(
        [&] {
          size_t pictures = 0;
          why.clear();
          for (const realapp::Control& tile : Shown(windowClass, name)) {
            std::string look;
            if (TileShowsAPicture(session_.screen().Grab(tile.rect.Inset(2)), &look)) ++pictures;
            else why += " " + tile.rect.Text() + ": " + look + ";";
          }
          why = std::to_string(pictures) + " drawn," + why;
          return pictures >= count;
        },
        kPicturesWaitMs);
    EXPECT_TRUE(drawn) << name << ": " << why;
  }
  std::vector<std::string> LogLines(const std::string& text) { return session_.client().LogLines(text); }
  // No picture failed: none in the client's log, no storage request refused.
  void ExpectNoFailedDownload() {
    const std::vector<std::string> failed = LogLines("[DownloadPic]");
    EXPECT_TRUE(failed.empty()) << failed.size() << " failed downloads, the first: " << failed.front();
    int pictures = 0;
    for (const Json::Value& entry : session_.sim().Journal()) {
      if (entry["service"].asInt() != kStorageServiceIndex) continue;
      ++pictures;
      EXPECT_EQ(entry["status"].asInt(), 200) << entry["path"].asString();
    }
    EXPECT_GT(pictures, 0) << "the pictures came from the storage";
  }
  // The moment the last "[SeekAndPlayInSource]" line of the log names, in
  // the low 32 bits the line carries; nullopt before there is one.
  std::optional<int64_t> LastSeek() {
    const std::vector<std::string> seeks = LogLines("[SeekAndPlayInSource] PlayWnd=");
    if (seeks.empty()) return std::nullopt;
    std::smatch match;
    static const std::regex stamp("TimeStamp=(-?[0-9]+)");
    if (!std::regex_search(seeks.back(), match, stamp)) return std::nullopt;
    return static_cast<int64_t>(static_cast<uint32_t>(std::stoll(match[1])));
  }
  // The row control of `name` on the row of `label` (same list row).
  std::optional<realapp::Control> OnRowOf(const std::string& windowClass, const realapp::Control& label,
                                          const std::string& name) {
    for (const realapp::Control& control : Shown(windowClass, name)) {
      if (control.rect.CentreY() >= label.rect.top - 40 && control.rect.CentreY() <= label.rect.bottom + 40) {
        return control;
      }
    }
    return std::nullopt;
  }
  // The label among those of that name whose time lies within the last two
  // hours (the world's recorded alarm and visit).
  std::optional<realapp::Control> RecentTimeLabel(const std::string& windowClass, const std::string& name,
                                                  int64_t* when) {
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    for (const realapp::Control& label : Shown(windowClass, name)) {
      const int64_t at = vextest::LocalTimeSeconds(label.text);
      if (at > now - 7200 && at <= now) {
        *when = at;
        return label;
      }
    }
    return std::nullopt;
  }
  // The video cell of a detail window plays: its pixels keep changing.
  bool CellMoves(const realapp::Control& cell) {
    const realapp::Rect area = cell.rect.Inset(8);
    return realapp::WaitUntil(
        [&] {
          const realapp::Image before = session_.screen().Grab(area);
          if (before.DistinctColours() < 8) return false;
          realapp::WaitUntil([] { return false; }, 400);
          return session_.screen().Grab(area).DiffersFrom(before) > before.pixels.size() / 50;
        },
        kPicturesWaitMs);
  }
  realapp::Session session_;
};

TEST_F(FrontdeskRealAppPictures, AHumanAlarmsThumbnailsAreDrawnItsPlayMarkPlaysFromBeforeTheAlarmAndPlansShowPictures) {
  ASSERT_NO_FATAL_FAILURE(OpenApp("BtnFaceAlarm"));
  // The last seven days' untreated alarms: yesterday's, the day before's
  // and the recorded one an hour and a half back.
  WaitForDrawnTiles("CMainWnd", "hpicInvosion", 3);
  int64_t alarm = 0;
  std::optional<realapp::Control> time;
  ASSERT_TRUE(realapp::WaitUntil([&] { return (time = RecentTimeLabel("CMainWnd", "LbAlarmTime", &alarm)).has_value(); },
                                 kPicturesWaitMs))
      << "the recorded alarm's row";
  std::optional<realapp::Control> play;
  ASSERT_TRUE(realapp::WaitUntil([&] { return (play = OnRowOf("CMainWnd", *time, "btnVideoOk")).has_value(); },
                                 kPicturesWaitMs))
      << "the play mark over its thumbnail";
  session_.SaveScreen("alarm-list");
  session_.screen().Click(play->rect.CentreX(), play->rect.CentreY());
  ASSERT_TRUE(session_.WaitForWindow("CHumanAlarmDetailDlg", kPicturesWaitMs)) << "the play mark opens the detail";
  WaitForDrawnTiles("CHumanAlarmDetailDlg", "hpAlarm", 1);
  std::optional<int64_t> seek;
  ASSERT_TRUE(realapp::WaitUntil([&] { return (seek = LastSeek()).has_value(); }, kPicturesWaitMs))
      << "the detail asks for its recording";
  EXPECT_EQ(*seek, static_cast<int64_t>(static_cast<uint32_t>(alarm - 15))) << "from fifteen seconds before the alarm";
  const std::vector<realapp::Control> cells = Shown("CHumanAlarmDetailDlg", "videoWnd");
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_TRUE(CellMoves(cells.front())) << "the recording plays";
  session_.SaveScreen("alarm-detail");
  ASSERT_TRUE(session_.Click("BtnTitleClose"));
  // The settings tab's plans, each with its store's picture.
  ASSERT_TRUE(session_.ClickUntilShown("BtnAlarmSetPage", "hpicStore"));
  WaitForDrawnTiles("CMainWnd", "hpicStore", 2);
  session_.SaveScreen("alarm-plans");
  // A plan of two periods shows them on two lines, and its buttons lie in
  // the row.
  ExpectNoTextCutIn({"LbStoreName", "LbDeviceAddr", "LbStoreTime", "LbNotifyType", "btnHumanSetState",
                     "btnHumanSetEdit", "btnHumanSetDel"});
  ExpectNoFailedDownload();
}

TEST_F(FrontdeskRealAppPictures, ABlacklistVisitsPictureIsDrawnAndItsVideoPlaysAtTheVisit) {
  // The rows' "View video" lies right of the window's own width: the user
  // maximises the window first.
  ASSERT_TRUE(session_.Click("BtnMax"));
  ASSERT_NO_FATAL_FAILURE(OpenApp("BtnFaceList"));
  ASSERT_TRUE(session_.WaitForControl("blackPic", kPicturesWaitMs)) << "the last seven days' visits";
  int64_t visit = 0;
  std::optional<realapp::Control> time;
  ASSERT_TRUE(realapp::WaitUntil([&] { return (time = RecentTimeLabel("CMainWnd", "LbBlackTime", &visit)).has_value(); },
                                 kPicturesWaitMs))
      << "the recorded visit's row";
  WaitForDrawnTiles("CMainWnd", "blackPic", 1);
  std::optional<realapp::Control> look;
  ASSERT_TRUE(realapp::WaitUntil([&] { return (look = OnRowOf("CMainWnd", *time, "btnLookVideo")).has_value(); },
                                 kPicturesWaitMs));
  session_.screen().Click(look->rect.CentreX(), look->rect.CentreY());
  ASSERT_TRUE(session_.WaitForWindow("CBlackListDetailDlg", kPicturesWaitMs)) << "\"View video\" opens the visit";
  WaitForDrawnTiles("CBlackListDetailDlg", "blackPic", 1);
  std::optional<int64_t> seek;
  ASSERT_TRUE(realapp::WaitUntil([&] { return (seek = LastSeek()).has_value(); }, kPicturesWaitMs));
  EXPECT_EQ(*seek, static_cast<int64_t>(static_cast<uint32_t>(visit - 5))) << "from five seconds before the visit";
  const std::vector<realapp::Control> cells = Shown("CBlackListDetailDlg", "videoWnd");
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_TRUE(CellMoves(cells.front())) << "the recording plays";
  session_.SaveScreen("visit-detail");
  ExpectNoFailedDownload();
}

TEST_F(FrontdeskRealAppPictures, TheLastSevenDaysOfPlatesAreTheRecentPassesWithTheirPictures) {
  ASSERT_NO_FATAL_FAILURE(OpenApp("BtnLicenseRecog"));
  // The licence-plate tab's web page comes up first, in a window of the
  // event host that may lie over the tabs until it has found its place.
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.ClickUntilShown("BtnCarRegco", "btnCarNext"); }, kPicturesWaitMs))
      << "the plate recognition tab";
  std::vector<std::string> plates;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        plates.clear();
        for (const realapp::Control& plate : Shown("CMainWnd", "LbCarPlate")) plates.push_back(plate.text);
        return !plates.empty();
      },
      kPicturesWaitMs))
      << "the plate rows";
  for (const std::string& plate : plates) {
    EXPECT_TRUE(plate == "VX-404" || plate == "VX-505") << plate << " did not pass in the last seven days";
  }
  WaitForDrawnTiles("CMainWnd", "picCar", plates.size());
  session_.SaveScreen("plates");
  // Both filter bars lie in the page, Search too, and the rows' buttons in
  // their rows.
  ExpectNoTextCutIn({"btnCarOne",      "btnCarSeven",      "btnCarWeek",        "btnCarMonth",       "btnCarPreMonth",
                     "btnCarThrMonth", "btnCarTimeCustom", "opt_car_full_data", "opt_car_dedu_data", "btnCarStores",
                     "lbCarStores",    "cbCarArrive",      "cbCarRegco",        "cbCarTag",          "btnCarMerge",
                     "btnQueryCar",    "LbCarPlate",       "btnCarArrive",      "LbCarTimeS",        "LbCarTimeE",
                     "LbCarStay",      "lbCarStore",       "lbCarDevice",       "lbCarPark",         "LbCarConfidence",
                     "LbCarTag",       "btnCarTag",        "btnCarVideo"});
  ExpectNoFailedDownload();
}

TEST_F(FrontdeskRealAppPictures, TheMessageCentreShowsNoShieldAndDrawsAPictureMessagesLink) {
  ASSERT_TRUE(session_.ClickUntilShown("BtnMsg", "SystemMsg")) << "the message centre";
  for (const char* tab : {"LbSys", "LbEvent", "LbAlarm", "LbHumanAlarm", "LbExam", "LbBlack", "LbFaceShop"}) {
    const std::optional<std::string> text = session_.probe().Text(tab);
    if (!text) continue;
    EXPECT_EQ(text->find("[shield]"), std::string::npos) << tab << ": " << *text;
  }
  ASSERT_TRUE(session_.Click("SystemMsg"));
  WaitForDrawnTiles("CMsgCenterDlg", "KeepPic", 1);
  // The picture message's content: its link drawn in the link colour.
  std::optional<realapp::Control> content;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        for (const realapp::Control& candidate : Shown("CMsgCenterDlg", "txtMsgContent")) {
          if (candidate.text.find("review for details") != std::string::npos) content = candidate;
        }
        return content.has_value();
      },
      kPicturesWaitMs));
  size_t orange = 0;
  for (const uint32_t pixel : session_.screen().Grab(content->rect).pixels) {
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    orange += r > 220 && g > 100 && g < 170 && b < 80;
  }
  EXPECT_GT(orange, 20u) << "the link is drawn orange, not shown as markup";
  session_.SaveScreen("messages");
  ExpectNoFailedDownload();
}

TEST_F(FrontdeskRealAppPictures, AFinishedInspectionsReportShowsItsPicturesAndExportsThemIntoItsWorkbook) {
  ASSERT_NO_FATAL_FAILURE(OpenApp("BtnOnLineCheck"));
  // The records' list loads as the online check opens.
  ASSERT_TRUE(session_.ClickText("look", kPicturesWaitMs)) << "the finished inspection's row";
  ASSERT_TRUE(session_.WaitForWindow("CDlgOCDetails", kPicturesWaitMs));
  WaitForDrawnTiles("CDlgOCDetails", "ExamPic1", 1);
  session_.SaveScreen("inspection-report");
  ASSERT_TRUE(session_.Click("BtnExport"));
  ASSERT_TRUE(session_.WaitForControl("BtnOk", kPicturesWaitMs)) << "the export asks where, not to wait for pictures";
  ASSERT_TRUE(session_.Click("BtnOk"));
  const std::string folder = session_.client().DataFolder() + "Users/" + session_.sim().Account();
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        const std::optional<std::string> workbook = realapp::FirstFileEndingWith(folder, ".xlsx");
        return workbook && workbook->find("xl/media/image") != std::string::npos;
      },
      kPicturesWaitMs))
      << "a workbook with its pictures in " << folder;
  ExpectNoFailedDownload();
}

}  // namespace
