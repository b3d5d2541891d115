// The real client under Xvfb against the simulator's demonstration world:
// a human alarm whose picture the storage does not give still plays from
// the ▶ over its (empty) thumbnail, clicked through the X server; an alarm
// of June 2024, older than the cameras' recorded days, plays its recording
// in the detail; an alarm's offline note keeps the spaces typed between
// its words. Over a world with a second page of alarms: handling every
// alarm of that last page shows the list's last page, not an empty page
// past it. An alarm dealt with in a batch while its detail is open greys
// the detail's create-event and offline buttons, grey to their corners.
// The alarm tab's own texts follow a switch to Chinese.
#include <gtest/gtest.h>
#include <json/json.h>
#include <vexor/testsupport/temp_dir.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "realapp_harness.h"

namespace {

constexpr int kHumanPlayWaitMs = 45000;
constexpr int kHumanPlayStorageService = 100;
constexpr int kHumanPlayBaseService = 14;

class FrontdeskRealAppHumanAlarmPlay : public ::testing::Test {
 protected:
  // The start's options: the demonstration world unless a suite says otherwise.
  virtual realapp::Session::Options StartOptions() { return {}; }
  void SetUp() override {
    std::string error;
    const realapp::Session::Options options = StartOptions();
    ASSERT_FALSE(options.world.empty());
    ASSERT_TRUE(session_.Start(options, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd"));
    ASSERT_TRUE(session_.WaitForControl("BtnAppCenter"));
  }
  // The human-alarm page from the app centre, once it has listed the alarms
  // its opening asked for. The answer of the stores with alarm plans (the
  // setting tab's store summary is written with it) resets the alarm
  // filters and lists the alarms again, and the filters stay disabled until
  // that list comes: a range typed or a row clicked before then is undone
  // or goes nowhere.
  void OpenTheHumanAlarmPage() {
    ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnFaceAlarm"));
    ASSERT_TRUE(session_.ClickUntilShown("BtnFaceAlarm", "editHumanTimeS"));
    ASSERT_TRUE(realapp::WaitUntil([&] { return !session_.probe().Text("lbHumanSetStores").value_or("").empty(); },
                                   kHumanPlayWaitMs))
        << "the stores with alarm plans taken";
    ASSERT_TRUE(realapp::WaitUntil(
        [&] { return session_.probe().Find("editHumanTimeS").value_or(realapp::Control{}).enabled; },
        kHumanPlayWaitMs))
        << "the alarms listed, the filters enabled again";
  }
  // The storage answers every human-alarm picture of the world with a
  // page of "not found".
  void TakeTheAlarmPicturesAway() {
    for (int id = 7001; id <= 7007; ++id) {
      Json::Value fault(Json::objectValue);
      fault["service"] = kHumanPlayStorageService;
      fault["method"] = "GET";
      fault["path"] = "/vexor-sim/human/" + std::to_string(id) + ".jpg";
      fault["kind"] = "html404";
      ASSERT_TRUE(session_.sim().Command("/fault", fault)) << id;
    }
  }
  std::vector<realapp::Control> Shown(const std::string& name, const std::string& windowClass = "CMainWnd") {
    std::vector<realapp::Control> found;
    for (const realapp::Control& control : session_.probe().Controls(windowClass)) {
      if (control.name == name && control.visible && !control.rect.Empty()) found.push_back(control);
    }
    return found;
  }
  // Whether a thumbnail shows no picture: the placeholder and the failure
  // picture are light grounds, the ▶ over them a small part.
  bool LightGround(const realapp::Rect& area) {
    const realapp::Image tile = session_.screen().Grab(area);
    if (tile.Empty()) return false;
    size_t light = 0;
    for (const uint32_t pixel : tile.pixels) {
      const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
      light += std::min({r, g, b}) >= 225;
    }
    return light * 10 >= tile.pixels.size() * 6;
  }
  // The ▶ of a row whose thumbnail shows no picture.
  std::optional<realapp::Control> PlayOverAnEmptyThumbnail() {
    for (const realapp::Control& tile : Shown("hpicInvosion")) {
      if (!LightGround(tile.rect.Inset(2))) continue;
      for (const realapp::Control& play : Shown("btnVideoOk")) {
        const bool over = play.rect.CentreX() > tile.rect.left && play.rect.CentreX() < tile.rect.right &&
                          play.rect.CentreY() > tile.rect.top && play.rect.CentreY() < tile.rect.bottom;
        if (over) return play;
      }
    }
    return std::nullopt;
  }
  // Whether the cell shows a picture: a black cell, or one with a notice
  // over it, has most of its pixels dark.
  bool ShowsAPicture(const realapp::Rect& area) {
    const realapp::Image cell = session_.screen().Grab(area);
    if (cell.Empty()) return false;
    size_t lit = 0;
    for (const uint32_t pixel : cell.pixels) {
      const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
      lit += std::max({r, g, b}) >= 64;
    }
    return lit * 10 >= cell.pixels.size() * 8;
  }
  // The detail's cell shows its camera's recording, and it moves.
  void TheDetailPlays() {
    std::vector<realapp::Control> cells;
    ASSERT_TRUE(realapp::WaitUntil([&] { return !(cells = Shown("videoWnd", "CHumanAlarmDetailDlg")).empty(); },
                                   kHumanPlayWaitMs))
        << "the detail's video cell";
    const realapp::Rect picture = cells.front().rect.Inset(8);
    EXPECT_TRUE(realapp::WaitUntil([&] { return ShowsAPicture(picture); }, kHumanPlayWaitMs))
        << "the cell shows the recording, not black";
    EXPECT_TRUE(session_.screen().Moves(picture, kHumanPlayWaitMs)) << "the recording plays";
  }
  // The ▶ of the listed row whose alarm time is `time`.
  std::optional<realapp::Control> PlayOfTheRowAt(const std::string& time) {
    for (const realapp::Control& label : Shown("LbAlarmTime")) {
      if (label.text != time) continue;
      for (const realapp::Control& play : Shown("btnVideoOk")) {
        if (play.rect.CentreY() > label.rect.top - 45 && play.rect.CentreY() < label.rect.bottom + 45) return play;
      }
    }
    return std::nullopt;
  }
  // The date box clicked (its month grid opens and takes the keys), its
  // date erased, another typed and taken with Return.
  void TypeDate(const std::string& box, const std::string& date) {
    ASSERT_TRUE(session_.Click(box)) << box;
    for (size_t i = 0; i < date.size(); ++i) ASSERT_TRUE(session_.screen().Key("BackSpace"));
    ASSERT_TRUE(session_.screen().Type(date));
    ASSERT_TRUE(session_.screen().Key("Return"));
    ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text(box) == date; }, kHumanPlayWaitMs)) << box;
  }
  // The note typed into the offline processing dialog and submitted.
  void SubmitOfflineNote(const std::string& note) {
    ASSERT_TRUE(session_.WaitForWindow("COfflineProcessDlg", kHumanPlayWaitMs));
    ASSERT_TRUE(session_.WaitForControl("EditProcessInfo"));
    ASSERT_TRUE(session_.Click("EditProcessInfo"));
    ASSERT_TRUE(session_.screen().Type(note));
    std::string typed;
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          for (const realapp::Control& control : Shown("EditProcessInfo", "COfflineProcessDlg")) typed = control.text;
          return typed == note;
        },
        kHumanPlayWaitMs))
        << "the note taken: \"" << typed << "\"";
    ASSERT_TRUE(session_.Click("BtnSubmit"));
  }
  realapp::Session session_;
};

// The demonstration world with twenty untreated alarms more of yesterday
// evening: the week's untreated alarms fill a page and three rows of a
// second.
class FrontdeskRealAppHumanAlarmPages : public FrontdeskRealAppHumanAlarmPlay {
 protected:
  realapp::Session::Options StartOptions() override {
    realapp::Session::Options options;
    options.world = realapp::EditedDemoWorld(temp_.File("world.json"), [](Json::Value& world) {
      Json::Value& alarms = world["human_alarms"]["alarms"];
      Json::Value yesterday;
      for (const Json::Value& alarm : alarms)
        if (alarm["id"].asInt() == 7004) yesterday = alarm;
      for (int i = 0; i < 20; ++i) {
        Json::Value more = yesterday;
        more["id"] = 7100 + i;
        more["alarm_time"] = "20:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ":00";
        alarms.append(more);
      }
    });
    return options;
  }
  vextest::TempDir temp_;
};

TEST_F(FrontdeskRealAppHumanAlarmPlay, AnAlarmWhosePictureDidNotComePlaysFromItsPlayMark) {
  ASSERT_NO_FATAL_FAILURE(TakeTheAlarmPicturesAway());
  ASSERT_NO_FATAL_FAILURE(OpenTheHumanAlarmPage());
  std::optional<realapp::Control> play;
  ASSERT_TRUE(realapp::WaitUntil([&] { return (play = PlayOverAnEmptyThumbnail()).has_value(); }, kHumanPlayWaitMs))
      << "a row whose picture failed, with its play mark";
  session_.SaveScreen("alarm-without-picture");
  session_.screen().Click(play->rect.CentreX(), play->rect.CentreY());
  ASSERT_TRUE(session_.WaitForWindow("CHumanAlarmDetailDlg", kHumanPlayWaitMs)) << "the play mark opens the detail";
  ASSERT_NO_FATAL_FAILURE(TheDetailPlays());
  session_.SaveScreen("alarm-detail-without-picture");
}

TEST_F(FrontdeskRealAppHumanAlarmPlay, AnAlarmOfJune2024PlaysItsRecordingInTheDetail) {
  ASSERT_NO_FATAL_FAILURE(OpenTheHumanAlarmPage());
  ASSERT_NO_FATAL_FAILURE(TypeDate("editHumanTimeS", "2024-06-01"));
  ASSERT_NO_FATAL_FAILURE(TypeDate("editHumanTimeE", "2024-06-30"));
  ASSERT_TRUE(session_.Click("btnQueryAlarm"));
  std::optional<realapp::Control> play;
  ASSERT_TRUE(realapp::WaitUntil([&] { return (play = PlayOfTheRowAt("2024-06-10 22:20:00")).has_value(); },
                                 kHumanPlayWaitMs))
      << "the alarm of 2024-06-10 listed with its play mark";
  session_.screen().Click(play->rect.CentreX(), play->rect.CentreY());
  ASSERT_TRUE(session_.WaitForWindow("CHumanAlarmDetailDlg", kHumanPlayWaitMs)) << "the play mark opens the detail";
  ASSERT_NO_FATAL_FAILURE(TheDetailPlays());
  session_.SaveScreen("alarm-of-june-2024");
}

TEST_F(FrontdeskRealAppHumanAlarmPlay, AnOfflineNoteKeepsTheSpacesBetweenItsWordsAndIsSentTrimmed) {
  ASSERT_NO_FATAL_FAILURE(OpenTheHumanAlarmPage());
  ASSERT_TRUE(session_.WaitForControl("btnDeal", kHumanPlayWaitMs)) << "the listed alarms";
  ASSERT_TRUE(session_.Click("btnDeal")) << "the first row's offline processing";
  ASSERT_TRUE(session_.WaitForWindow("COfflineProcessDlg", kHumanPlayWaitMs));
  ASSERT_TRUE(session_.WaitForControl("EditProcessInfo"));
  ASSERT_TRUE(session_.Click("EditProcessInfo"));
  ASSERT_TRUE(session_.screen().Type(" called the guard "));
  std::string typed;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        for (const realapp::Control& control : Shown("EditProcessInfo", "COfflineProcessDlg")) typed = control.text;
        return typed == " called the guard ";
      },
      kHumanPlayWaitMs))
      << "the note as typed: \"" << typed << "\"";
  session_.SaveScreen("offline-note");
  ASSERT_TRUE(session_.Click("BtnSubmit"));
  std::vector<Json::Value> deals;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return !(deals = session_.sim().JournalFor(kHumanPlayBaseService, "/Human/alarm_deal")).empty(); },
      kHumanPlayWaitMs))
      << "the processing sent";
  EXPECT_EQ(realapp::RequestValue(deals.back(), "contents"), "called the guard") << "sent trimmed";
}

TEST_F(FrontdeskRealAppHumanAlarmPages, HandlingEveryAlarmOfTheLastPageShowsTheListsLastPage) {
  ASSERT_NO_FATAL_FAILURE(OpenTheHumanAlarmPage());
  ASSERT_EQ(session_.probe().Text("lbFaceAlarmTotalPage").value_or(""), "2") << session_.SaveScreen("two-pages");
  ASSERT_TRUE(session_.Click("btnFaceAlarmNext"));
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return session_.ShownTexts("LbIndex") == std::set<std::string>{"21", "22", "23"}; }, kHumanPlayWaitMs))
      << "the second page's three alarms; " << session_.SaveScreen("second-page");
  ASSERT_TRUE(session_.Click("chkAlarmSelectAll"));
  ASSERT_TRUE(session_.Click("btnFaceBatch")) << "the checked alarms' offline processing";
  ASSERT_NO_FATAL_FAILURE(SubmitOfflineNote("all three seen to"));
  // Twenty untreated alarms are left: one page, listed whole.
  std::set<std::string> numbers;
  const bool listed = realapp::WaitUntil(
      [&] {
        numbers = session_.ShownTexts("LbIndex");
        return numbers.count("1") == 1 && session_.probe().Find("btnFaceBatch").value_or(realapp::Control{}).enabled;
      },
      kHumanPlayWaitMs);
  const std::string screen = session_.SaveScreen("after-the-last-page");
  EXPECT_TRUE(listed) << "the list's first and last page, not an empty page past it; " << screen;
  EXPECT_EQ(session_.probe().Text("edFaceAlarmNum").value_or(""), "1") << screen;
  EXPECT_EQ(session_.probe().Text("lbFaceAlarmTotalPage").value_or(""), "1") << screen;
  EXPECT_FALSE(session_.probe().Find("btnFaceAlarmNext").value_or(realapp::Control{}).enabled)
      << "no page to step to; " << screen;
}

TEST_F(FrontdeskRealAppHumanAlarmPlay, ABatchDealGreysTheOpenDetailsButtonsForAnAlarmItHandled) {
  ASSERT_NO_FATAL_FAILURE(OpenTheHumanAlarmPage());
  std::vector<realapp::Control> plays;
  ASSERT_TRUE(realapp::WaitUntil([&] { return !(plays = Shown("btnVideoOk")).empty(); }, kHumanPlayWaitMs))
      << "the untreated alarms listed";
  ASSERT_GE(plays.size(), 2u) << "a batch needs two alarms or more; " << session_.SaveScreen("untreated");
  session_.screen().Click(plays.front().rect.CentreX(), plays.front().rect.CentreY());
  ASSERT_TRUE(session_.WaitForWindow("CHumanAlarmDetailDlg", kHumanPlayWaitMs)) << "the play mark opens the detail";
  // The detail's own buttons (the rows' are spelt with a small b).
  auto detailButton = [&](const std::string& name) {
    std::optional<realapp::Control> found = session_.probe().Find(name);
    return found && found->visible ? found : std::nullopt;
  };
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return detailButton("BtnOfflineProcess").value_or(realapp::Control{}).enabled; }, kHumanPlayWaitMs))
      << "an untreated alarm's detail can deal with it; " << session_.SaveScreen("detail-untreated");

  // The detail stays open; below it, every listed alarm is checked and
  // dealt with at once.
  ASSERT_TRUE(session_.ClickIn("CMainWnd", "chkAlarmSelectAll"));
  ASSERT_TRUE(session_.ClickIn("CMainWnd", "btnFaceBatch")) << "the checked alarms' offline processing";
  ASSERT_NO_FATAL_FAILURE(SubmitOfflineNote("all seen to"));
  std::vector<Json::Value> deals;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return !(deals = session_.sim().JournalFor(kHumanPlayBaseService, "/Human/alarm_deal")).empty(); },
      kHumanPlayWaitMs))
      << "the processing sent";
  EXPECT_NE(realapp::RequestValue(deals.back(), "id").find(','), std::string::npos) << "one request for them all";

  const bool greyed = realapp::WaitUntil(
      [&] {
        for (const char* name : {"BtnOfflineProcess", "BtnCreateEvent"}) {
          const std::optional<realapp::Control> button = detailButton(name);
          if (!button || button->enabled) return false;
        }
        return true;
      },
      kHumanPlayWaitMs);
  const std::string screen = session_.SaveScreen("detail-after-batch");
  EXPECT_TRUE(greyed) << "the detail's alarm was dealt with: it cannot be dealt with twice; " << screen;

  // A greyed button is grey to its corners: the colour it had when it could
  // be clicked shows nowhere.
  for (const char* name : {"BtnOfflineProcess", "BtnCreateEvent"}) {
    const std::optional<realapp::Control> button = detailButton(name);
    ASSERT_TRUE(button) << name;
    const realapp::Image face = session_.screen().Grab(button->rect);
    ASSERT_FALSE(face.Empty()) << name;
    const uint32_t grey = face.At(face.width / 2, 1) & 0xFFFFFF;  // above the text
    const std::pair<int, int> corners[] = {
        {0, 0}, {face.width - 1, 0}, {0, face.height - 1}, {face.width - 1, face.height - 1}};
    for (const auto& [x, y] : corners) {
      EXPECT_EQ(face.At(x, y) & 0xFFFFFF, grey) << name << " corner " << x << "," << y << "; " << screen;
    }
  }
}

TEST_F(FrontdeskRealAppHumanAlarmPlay, TheAlarmTabsOwnTextsFollowASwitchToChinese) {
  ASSERT_NO_FATAL_FAILURE(OpenTheHumanAlarmPage());
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return session_.ShownTexts("LbProcessState") == std::set<std::string>{"unsettled"}; }, kHumanPlayWaitMs))
      << "the untreated alarms listed; " << session_.SaveScreen("untreated-in-english");
  const std::string caption = session_.probe().Text("ctlAlarmStatis").value_or("");
  ASSERT_EQ(caption.rfind("alarm statistics(", 0), 0u) << caption;

  std::string problem;
  ASSERT_TRUE(session_.SwitchLanguageInSettings("简体中文", kHumanPlayWaitMs, &problem)) << problem;
  std::string now;
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        now = session_.probe().Text("ctlAlarmStatis").value_or("");
        return now.rfind("报警统计(", 0) == 0;
      },
      kHumanPlayWaitMs))
      << "the statistics' caption reads \"" << now << "\"; " << session_.SaveScreen("caption-not-chinese");
  EXPECT_EQ(session_.ShownTexts("LbProcessState"), std::set<std::string>{"未处理"})
      << "the rows' state; " << session_.SaveScreen("rows-not-chinese");
}

}  // namespace
