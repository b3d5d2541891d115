// The real client under Xvfb against the simulator's demonstration world:
// the language switched from English to Chinese in the settings dialog, as
// a user switches it, changes at once the texts the code sets on the main
// window as well as those the layouts name: the device column's filter
// button, the playback page's month label and the device tree's rows are
// redrawn in Chinese without a restart. A text the code put back from a key
// (the search box's hint after a visit, the record source picked, a paused
// tour's resume label, the inspection lists' tabs and overdue-task switch)
// follows too, and what the page reads from it still holds: the hint gives
// way to the search typed, the source picked is the one the next day asks,
// the paused tour resumes, the overdue tasks show.
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr int kLanguageWaitMs = 60000;
constexpr int kLanguageWebsiteService = 9;
constexpr int kLanguageCloudRecordService = 2;
constexpr char kLanguageCloudHistory[] = "/video/history";

// The scan-code page's month box shows the current month: its number, in
// Chinese followed by " 月".
const char* CurrentMonthText(bool chinese) {
  static const std::string number = [] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::to_string(local.tm_mon + 1);
  }();
  static const std::string inChinese = number + " 月";
  return chinese ? inChinese.c_str() : number.c_str();
}

// Whether the portal page reported drawing a table with that title.
bool PageDrewTableTitled(realapp::Simulator& sim, const std::string& title) {
  for (const Json::Value& event : sim.JournalFor(kLanguageWebsiteService, "/portal/event"))
    if (realapp::RequestValue(event, "kind") == "table" && realapp::RequestValue(event, "title") == title) return true;
  return false;
}

class FrontdeskRealAppLanguage : public ::testing::Test {
 protected:
  virtual bool StartsInEnglish() const { return true; }
  void SetUp() override {
    realapp::Session::Options options;
    options.english = StartsInEnglish();
    std::string error;
    ASSERT_TRUE(session_.Start(options, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kLanguageWaitMs)) << "signed in by hand-over";
    ASSERT_TRUE(session_.WaitForControl("VideoWnd0")) << "the live grid";
  }

  // The settings dialog from the title menu, its other-settings tab, the
  // language list's entry (as the list names it), then OK.
  void SwitchTo(const std::string& language) {
    std::string problem;
    ASSERT_TRUE(session_.SwitchLanguageInSettings(language, kLanguageWaitMs, &problem)) << problem;
  }
  void SwitchToChinese() { SwitchTo("简体中文"); }

  // The first device row of the tree whose text starts with `start`.
  std::optional<realapp::Control> TreeRow(const std::string& start) {
    for (const realapp::Control& control : session_.probe().Controls("CMainWnd")) {
      if (control.visible && control.name == "employee" && control.text.rfind(start, 0) == 0) return control;
    }
    return std::nullopt;
  }

  // Whether a control of the main window with a text starting with `start`
  // is shown.
  bool RowShown(const std::string& start) {
    for (const realapp::Control& control : session_.probe().Controls("CMainWnd")) {
      if (control.visible && control.text.rfind(start, 0) == 0) return true;
    }
    return false;
  }

  // Waits until `name` reads `text`; false (with what it read) when not.
  bool Reads(const std::string& name, const std::string& text, std::string* read) {
    const bool reads = realapp::WaitUntil([&] { return session_.probe().Text(name).value_or("") == text; },
                                          kLanguageWaitMs);
    *read = session_.probe().Text(name).value_or("?");
    return reads;
  }

  // Switches to Chinese and expects `name` to read `chinese`, drawn anew
  // on the screen where it showed before the switch.
  void SwitchAndExpectShownAs(const std::string& name, const std::string& chinese) {
    const std::optional<realapp::Control> shown = session_.ShownControl(name);
    ASSERT_TRUE(shown) << name << " on the screen";
    const realapp::Rect place = shown->rect;
    const realapp::Image before = session_.screen().Grab(place);
    ASSERT_NO_FATAL_FAILURE(SwitchToChinese());
    std::string read;
    EXPECT_TRUE(Reads(name, chinese, &read)) << name << " reads " << read << "; " << session_.SaveScreen(name);
    EXPECT_TRUE(realapp::WaitUntil([&] { return session_.screen().Grab(place).DiffersFrom(before) > 20; },
                                   kLanguageWaitMs))
        << name << " drawn anew; " << session_.SaveScreen(name + "-drawn");
  }

  // The cashier loss prevention's exceptions, their status filter shown.
  void ShowCashExceptions() {
    ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnCashProtect"));
    ASSERT_TRUE(session_.ClickUntilShown("BtnCashProtect", "BtnCashpExceptPage"));
    ASSERT_TRUE(session_.ClickUntilShown("BtnCashpExceptPage", "cbCasheStatus"));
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

// The search box visited and left shows its hint again; after the switch
// the hint is the Chinese one, and a click in the box clears it for the
// search the user types.
TEST_F(FrontdeskRealAppLanguage, TheSearchHintPutBackBeforeTheSwitchIsChineseAndGivesWayToTheSearch) {
  std::string read;
  ASSERT_TRUE(session_.Click("EditSearch"));
  ASSERT_TRUE(Reads("EditSearch", "", &read)) << "the hint goes while the box is visited: " << read;
  // Left for the device list's empty foot, below the tree's rows.
  const realapp::Rect list = session_.probe().Find("GroupDeviceList").value_or(realapp::Control{}).rect;
  ASSERT_FALSE(list.Empty());
  session_.screen().Click(list.CentreX(), list.bottom - 20);
  ASSERT_TRUE(Reads("EditSearch", "enter a name to search", &read)) << "the hint back: " << read;

  ASSERT_NO_FATAL_FAILURE(SwitchAndExpectShownAs("EditSearch", "输入名称搜索"));

  ASSERT_TRUE(session_.Click("EditSearch"));
  EXPECT_TRUE(Reads("EditSearch", "", &read)) << "the hint goes when the box is visited: " << read;
  ASSERT_TRUE(session_.screen().Type("Hill Town Store 2"));
  ASSERT_TRUE(Reads("EditSearch", "Hill Town Store 2", &read)) << "the box holds the search alone: " << read;
  ASSERT_TRUE(session_.screen().Key("Return"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return RowShown("Hill Town Store 2"); }, kLanguageWaitMs))
      << "the tree shows the store searched for; " << session_.SaveScreen("search");
}

// The local records picked on the playback page stay the source after the
// switch: the button names it in Chinese, and another day asks the
// device's records alone, not the cloud's.
TEST_F(FrontdeskRealAppLanguage, TheRecordSourcePickedBeforeTheSwitchIsNamedInChineseAndStillUsed) {
  std::string problem;
  ASSERT_TRUE(realapp::PlayDemoEntranceInFirstReplayCell(session_, &problem)) << problem;
  ASSERT_TRUE(session_.ClickUntilShown("BtnReVideoSource", "Local_Source"));
  ASSERT_TRUE(session_.Click("Local_Source"));
  std::string read;
  ASSERT_TRUE(Reads("BtnReVideoSource", "Local", &read)) << "the source picked: " << read;

  ASSERT_NO_FATAL_FAILURE(SwitchAndExpectShownAs("BtnReVideoSource", "本地"));

  const size_t cloudAsked = session_.sim().JournalFor(kLanguageCloudRecordService, kLanguageCloudHistory).size();
  const std::string playTime = session_.probe().Text("BtnReplayTime").value_or("");
  ASSERT_TRUE(session_.Click(realapp::YesterdayControl()));
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        return session_.probe().Find("BtnRePause").value_or(realapp::Control{}).visible &&
               session_.probe().Text("BtnReplayTime").value_or("") != playTime;
      },
      kLanguageWaitMs))
      << "the other day plays; " << session_.SaveScreen("no-day");
  EXPECT_EQ(session_.sim().JournalFor(kLanguageCloudRecordService, kLanguageCloudHistory).size(), cloudAsked)
      << "the cloud's records were asked for the other day";
}

// A group tour paused before the switch: its label offers to resume in
// Chinese, and a click on the button resumes the tour.
TEST_F(FrontdeskRealAppLanguage, ATourPausedBeforeTheSwitchResumesInChinese) {
  std::string problem;
  ASSERT_TRUE(session_.Click("VideoWnd0"));
  ASSERT_TRUE(realapp::StartTourFromGroupMenu(session_, "Tills", "menu_start_poll_group", &problem)) << problem;
  std::string read;
  ASSERT_TRUE(Reads("LbPollPause", "Pause round tour", &read)) << "the tour runs: " << read;
  ASSERT_TRUE(realapp::RepeatUntil([&] { session_.Click("BtnPausePoll"); },
                                   [&] { return session_.probe().Text("LbPollPause") == "Resume round tour"; },
                                   kLanguageWaitMs, 10000))
      << "the tour paused: " << session_.probe().Text("LbPollPause").value_or("?");

  ASSERT_NO_FATAL_FAILURE(SwitchAndExpectShownAs("LbPollPause", "恢复轮巡"));
  EXPECT_TRUE(Reads("LbPollState", "组内轮巡中", &read)) << "the tour's state: " << read;
  // One click: a second one would undo what the first did.
  ASSERT_TRUE(session_.Click("BtnPausePoll"));
  EXPECT_TRUE(Reads("LbPollPause", "暂停轮巡", &read))
      << "the tour resumed: " << read << "; " << session_.SaveScreen("not-resumed");
}

// The inspection lists of the app centre, their tabs named and the overdue
// tasks' switch shown before the switch: both read in Chinese after it,
// and the switch still shows the overdue tasks.
TEST_F(FrontdeskRealAppLanguage, TheOverdueTasksSwitchShownBeforeTheSwitchIsChineseAndStillTurns) {
  ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnExamTask"));
  std::string read;
  ASSERT_TRUE(Reads("BtnExamComplete", "assessment records", &read)) << "the finished list's tab: " << read;
  ASSERT_TRUE(session_.Click("BtnExamTask"));
  ASSERT_TRUE(Reads("LbViewTaskText", "view overdue task", &read)) << "the tasks' switch: " << read;

  ASSERT_NO_FATAL_FAILURE(SwitchAndExpectShownAs("LbViewTaskText", "查看逾期任务"));

  EXPECT_TRUE(Reads("BtnExamComplete", "考评记录", &read)) << "the finished list's tab: " << read;
  ASSERT_TRUE(session_.Click("BtnViewTask"));
  EXPECT_TRUE(Reads("LbViewTaskText", "隐藏逾期任务", &read))
      << "the overdue tasks shown: " << read << "; " << session_.SaveScreen("not-turned");
}

// A page's date range (the last seven days up to today) is written again in
// the new language: the same days, joined as Chinese joins them.
class FrontdeskRealAppLanguageRange : public FrontdeskRealAppLanguage {
 protected:
  void ExpectTheRangeWrittenAgainInChinese(const std::string& calendar) {
    std::string english;
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          english = session_.probe().Text(calendar).value_or("");
          return english.find(" to ") != std::string::npos;
        },
        kLanguageWaitMs))
        << "the range reads " << english;
    const size_t to = english.find(" to ");
    const std::string chinese = english.substr(0, to) + " 至 " + english.substr(to + 4);
    ASSERT_NO_FATAL_FAILURE(SwitchAndExpectShownAs(calendar, chinese));
  }
};

TEST_F(FrontdeskRealAppLanguageRange, TheCashExceptionsRangeIsWrittenAgain) {
  ASSERT_NO_FATAL_FAILURE(ShowCashExceptions());
  ExpectTheRangeWrittenAgainInChinese("btnCasheDate");
}

TEST_F(FrontdeskRealAppLanguageRange, TheFaceArrivalsRangeIsWrittenAgain) {
  ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnFaceList"));
  ASSERT_TRUE(session_.Click("BtnFaceList"));
  ExpectTheRangeWrittenAgainInChinese("btnFaceTimeCustom");
}

// A control of the main window whose text the code set from a language key,
// shown before the switch (`show` brings it up), found by its name and its
// text in the language the client starts in. After the switch in the
// settings dialog it reads `after`, drawn anew where it showed, and `act`
// (when given) checks that the page still does what the control names.
class FrontdeskRealAppLanguageKept;
struct KeptTextCase {
  const char* label;
  bool english;  // the language the client starts in
  void (FrontdeskRealAppLanguageKept::*show)();
  const char* name;
  const char* before;
  const char* after;
  void (FrontdeskRealAppLanguageKept::*act)();
  const char* outcome;  // what `act` expects to see, in the new language
  // The texts are the control's text's beginning (a line that goes on with
  // what the service sent).
  bool beginning = false;
  // The window class showing the control; none for the first live cell's
  // own window, where the control is found by its text alone.
  const char* window = "CMainWnd";
};

// Named by its label in the list of tests.
void PrintTo(const KeptTextCase& kept, std::ostream* out) { *out << kept.label; }

class FrontdeskRealAppLanguageKept : public FrontdeskRealAppLanguage,
                                     public ::testing::WithParamInterface<KeptTextCase> {
 public:
  bool StartsInEnglish() const override { return GetParam().english; }
  using FrontdeskRealAppLanguage::ShowCashExceptions;

  // The case's window's shown control `name` reading `text` (or beginning
  // with it, as the case has it).
  std::optional<realapp::Control> ShownWithText(const std::string& name, const std::string& text) {
    if (!GetParam().window) {
      const std::optional<realapp::Control> found = session_.probe().FindText(text);
      if (found && found->visible && !found->rect.Empty()) return found;
      return std::nullopt;
    }
    const bool beginning = GetParam().beginning;
    for (const realapp::Control& control : session_.probe().Controls(GetParam().window)) {
      const bool reads = beginning ? control.text.rfind(text, 0) == 0 : control.text == text;
      if (control.visible && !control.rect.Empty() && control.name == name && reads) return control;
    }
    return std::nullopt;
  }

  // The app centre's own checks: an unpassed one offers to be resubmitted.
  void ShowMyChecks() {
    ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnExamMine"));
    ASSERT_TRUE(session_.Click("BtnExamMine"));
  }

  // The app centre's inspection tasks.
  void ShowMyTasks() {
    ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnExamTask"));
    ASSERT_TRUE(session_.Click("BtnExamTask"));
  }

  // The human alarms' guard plans, their store search showing its hint.
  void ShowGuardPlans() {
    ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnFaceAlarm"));
    ASSERT_TRUE(session_.ClickUntilShown("BtnFaceAlarm", "BtnAlarmSetPage"));
    ASSERT_TRUE(session_.ClickUntilShown("BtnAlarmSetPage", "btnHumanSetEdit", true));
  }

  // The cash overlay page on yesterday's trades.
  void ShowCashOverlay() {
    ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnCashOverlay"));
    ASSERT_TRUE(session_.ClickUntilShown("BtnCashOverlay", "lbCashStore"));
  }

  // The blacklist's arrivals of the last seven days.
  void ShowFaceArrivals() {
    ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnFaceList"));
    ASSERT_TRUE(session_.Click("BtnFaceList"));
  }

  // The plate records of the last seven days.
  void ShowPlateRecords() {
    ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnLicenseRecog"));
    ASSERT_TRUE(session_.Click("BtnLicenseRecog"));
    ASSERT_TRUE(realapp::WaitUntil([&] { return session_.ClickUntilShown("BtnCarRegco", "btnCarVideo"); },
                                   kLanguageWaitMs))
        << "the plate records; " << session_.SaveScreen("no-plates");
  }

  // The scan-code page.
  void ShowScanPage() {
    ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnScanCodeOverlay"));
    ASSERT_TRUE(session_.ClickUntilShown("BtnScanCodeOverlay", "ScanCodeOverlayPage"));
  }

  // The scan-code page with the whole chain picked in its store picker.
  void PickTheScanStores() {
    ASSERT_NO_FATAL_FAILURE(ShowScanPage());
    const realapp::Rect page = session_.probe().Find("ScanCodeOverlayPage").value_or(realapp::Control{}).rect;
    const std::optional<realapp::Control> select = session_.ShownIn("BtnSelect", page);
    ASSERT_TRUE(select) << "the page's store button";
    session_.screen().Click(select->rect.CentreX(), select->rect.CentreY());
    ASSERT_TRUE(session_.ChooseWholeChainInStorePicker(kLanguageWaitMs)) << session_.SaveScreen("no-picker");
  }

  // A scan's video dialog from the scan-code page, its search box visited
  // and left (the box shows its hint again); the dialog made shorter from
  // its top border, as a user makes room for the main window's menu.
  void ShowScanVideoWithItsSearchHint() {
    ASSERT_NO_FATAL_FAILURE(PickTheScanStores());
    const realapp::Rect page = session_.probe().Find("ScanCodeOverlayPage").value_or(realapp::Control{}).rect;
    for (const char* button : {"BtnSevenDays", "BtnSearch"}) {
      const std::optional<realapp::Control> shown = session_.ShownIn(button, page);
      ASSERT_TRUE(shown) << button;
      session_.screen().Click(shown->rect.CentreX(), shown->rect.CentreY());
    }
    for (const char* row : {"BtnViewDetail", "BtnScanVideo"}) {
      std::optional<realapp::Control> first;
      ASSERT_TRUE(realapp::WaitUntil([&] { return (first = session_.ShownIn(row, page)).has_value(); },
                                     kLanguageWaitMs))
          << row << "; " << session_.SaveScreen("no-scan-row");
      session_.screen().Click(first->rect.CentreX(), first->rect.CentreY());
    }
    ASSERT_TRUE(session_.WaitForWindow("CScanCodeOverPlayDlg"));
    std::optional<realapp::Control> search;
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          search = session_.probe().Find("EditCommodityId");
          return search && search->visible && !search->rect.Empty();
        },
        kLanguageWaitMs));
    // A click that came while the dialog was still being shown is clicked
    // again (a second click in the visited box changes nothing).
    ASSERT_TRUE(realapp::RepeatUntil(
        [&] { session_.screen().Click(search->rect.CentreX(), search->rect.CentreY()); },
        [&] { return session_.probe().Text("EditCommodityId").value_or("?").empty(); }, kLanguageWaitMs, 5000))
        << "the hint goes while the box is visited: " << session_.probe().Text("EditCommodityId").value_or("?");
    session_.screen().Click(search->rect.left - 200, search->rect.CentreY());
    ASSERT_NO_FATAL_FAILURE(MakeRoomAbove("CScanCodeOverPlayDlg"));
  }

  // A dialog made shorter from its top border, as a user makes room for the
  // main window's menu above it.
  void MakeRoomAbove(const std::string& windowClass) {
    const realapp::Control dialog = session_.probe().Window(windowClass).value_or(realapp::Control{});
    session_.screen().Drag(dialog.rect.CentreX(), dialog.rect.top + 1, dialog.rect.CentreX(), dialog.rect.top + 101);
    ASSERT_TRUE(realapp::WaitUntil(
        [&] { return session_.probe().Window(windowClass).value_or(realapp::Control{}).rect.top > 90; },
        kLanguageWaitMs))
        << "the dialog made shorter; " << session_.SaveScreen("dialog-not-shorter");
  }

  // The cash overlay page's camera tile opened: its dialog plays the
  // camera's day, its search, play and loop controls shown.
  void PlayTheCashCameraDay() {
    ASSERT_NO_FATAL_FAILURE(ShowCashOverlay());
    ASSERT_TRUE(realapp::WaitUntil([&] { return session_.Click("CashVideoPic"); }, kLanguageWaitMs))
        << "the page's camera tile; " << session_.SaveScreen("no-camera-tile");
    ASSERT_TRUE(session_.WaitForWindow("CCashOverPlayDlg"));
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          for (const realapp::Control& control : session_.probe().Controls("CCashOverPlayDlg"))
            if (control.name == "BtnCashLoop" && control.visible && !control.rect.Empty()) return true;
          return false;
        },
        kLanguageWaitMs))
        << "the day's trades come; " << session_.SaveScreen("no-day-trades");
    ASSERT_NO_FATAL_FAILURE(MakeRoomAbove("CCashOverPlayDlg"));
  }

  // The first cashier exception's video played in its dialog.
  void PlayTheFirstCashException() {
    ASSERT_NO_FATAL_FAILURE(ShowCashExceptions());
    ASSERT_TRUE(realapp::WaitUntil([&] { return session_.Click("btnCasheVideoOk"); }, kLanguageWaitMs))
        << "the exception's video; " << session_.SaveScreen("no-exception");
    ASSERT_TRUE(session_.WaitForWindow("CCashProtectPlayDlg"));
    ASSERT_NO_FATAL_FAILURE(MakeRoomAbove("CCashProtectPlayDlg"));
  }

  // Clicks the dialog's `button` until it reads `text`.
  void ClickInCashPlayUntil(const std::string& button, const std::string& text) {
    const auto reads = [&] {
      for (const realapp::Control& control : session_.probe().Controls("CCashOverPlayDlg"))
        if (control.name == button && control.text == text) return true;
      return false;
    };
    ASSERT_TRUE(realapp::RepeatUntil([&] { session_.ClickIn("CCashOverPlayDlg", button); }, reads, kLanguageWaitMs,
                                     5000))
        << button << " reading " << text << "; " << session_.SaveScreen("not-clicked");
  }

  // The camera's day paused in that dialog.
  void PauseTheCashCameraDay() {
    ASSERT_NO_FATAL_FAILURE(PlayTheCashCameraDay());
    ASSERT_NO_FATAL_FAILURE(ClickInCashPlayUntil("BtnCashPlay", GetParam().english ? "Play" : "播放"));
  }

  // The camera's day looped in that dialog.
  void LoopTheCashCameraDay() {
    ASSERT_NO_FATAL_FAILURE(PlayTheCashCameraDay());
    ASSERT_NO_FATAL_FAILURE(ClickInCashPlayUntil("BtnCashLoop", GetParam().english ? "no loop" : "不循环"));
  }

  // A click on the case's control read in the new language turns it to
  // `outcome`: what the click reads of it is the text it shows.
  void ClickAndExpectItReads() {
    const KeptTextCase& kept = GetParam();
    const std::optional<realapp::Control> control = ShownWithText(kept.name, kept.after);
    ASSERT_TRUE(control);
    session_.screen().Click(control->rect.CentreX(), control->rect.CentreY());
    std::string read;
    EXPECT_TRUE(realapp::WaitUntil(
        [&] {
          for (const realapp::Control& shown : session_.probe().Controls(kept.window))
            if (shown.visible && shown.name == kept.name) read = shown.text;
          return read == kept.outcome;
        },
        kLanguageWaitMs))
        << kept.name << " reads \"" << read << "\" after the click; " << session_.SaveScreen("not-turned");
  }

  // The dialog's search with the hint in the box asks the service for no
  // commodity named as the hint: a commodity typed and searched after it
  // is the only one asked for.
  void SearchTheScansAndExpectOnlyTheTypedAsked() {
    constexpr int kScanService = 12;
    constexpr char kCommodityPath[] = "/scan/commodity/detail";
    constexpr char kTyped[] = "6901234567892";
    ASSERT_TRUE(session_.sim().ClearJournal());
    ASSERT_TRUE(session_.ClickIn("CScanCodeOverPlayDlg", "BtnScanSearch"));
    ASSERT_TRUE(session_.ClickIn("CScanCodeOverPlayDlg", "EditCommodityId"));
    ASSERT_TRUE(session_.screen().Key("a", true));
    ASSERT_TRUE(session_.screen().Type(kTyped));
    ASSERT_TRUE(session_.ClickIn("CScanCodeOverPlayDlg", "BtnScanSearch"));
    std::vector<Json::Value> asked;
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          asked = session_.sim().JournalFor(kScanService, kCommodityPath);
          return !asked.empty() && realapp::RequestValue(asked.back(), "commodity_id") == kTyped;
        },
        kLanguageWaitMs))
        << "the typed commodity asked for; " << session_.SaveScreen("not-asked");
    for (const Json::Value& request : asked)
      EXPECT_EQ(realapp::RequestValue(request, "commodity_id"), kTyped) << "a commodity named as the hint was asked for";
  }

  // The last request to `path` of `service` after a click on `button` (the
  // journal cleared first); null when none came.
  Json::Value AskedAfterClicking(const std::string& button, int service, const std::string& path) {
    std::vector<Json::Value> asked;
    if (!session_.sim().ClearJournal() || !session_.Click(button)) return Json::Value();
    realapp::WaitUntil(
        [&] {
          asked = session_.sim().JournalFor(service, path);
          return !asked.empty();
        },
        kLanguageWaitMs);
    return asked.empty() ? Json::Value() : asked.back();
  }

  // The plans searched with the hint left in the box: the service is asked
  // for every store's plans, not for a store named as the hint.
  void SearchThePlansAndExpectEveryStoreAsked() {
    constexpr int kHumanService = 14;
    const Json::Value asked = AskedAfterClicking("BtnHumanStoreSearch", kHumanService, "/Human/list_store_alarm");
    ASSERT_FALSE(asked.isNull()) << "the plans asked again";
    EXPECT_EQ(realapp::RequestValue(asked, "store_name"), "") << "the plans asked for a store named as the hint";
  }

  // The first cell plays the entrance and records it.
  void RecordTheFirstCell() {
    std::string problem;
    ASSERT_TRUE(realapp::PlayDemoEntranceInFirstCell(session_, &problem)) << problem;
    ASSERT_TRUE(session_.Click("VideoWnd0"));
    if (!session_.probe().Find("BtnRecordVideo").value_or(realapp::Control{}).visible) {
      ASSERT_TRUE(session_.Click("BtnShowRight"));
      ASSERT_TRUE(session_.WaitForControl("BtnRecordVideo", kLanguageWaitMs)) << "the video actions";
    }
    ASSERT_TRUE(session_.Click("BtnRecordVideo"));
  }

  // An online check started from the live view and closed again: the
  // start-check label is put back.
  void StartAndCloseACheck() {
    std::string problem;
    ASSERT_TRUE(realapp::PlayDemoEntranceInFirstCell(session_, &problem)) << problem;
    ASSERT_TRUE(session_.Click("BtnVideoStartCheck"));
    ASSERT_TRUE(realapp::WaitUntil(
        [&] { return session_.probe().Window("CDlgOnlineCheck").value_or(realapp::Control{}).visible; },
        kLanguageWaitMs))
        << "the online check; " << session_.SaveScreen("no-check");
    ASSERT_TRUE(realapp::WaitUntil([&] { return session_.ClickIn("CDlgOnlineCheck", "BtnClose"); }, kLanguageWaitMs));
  }

  // The playback page plays the entrance's records and records them.
  void RecordThePlayback() {
    std::string problem;
    ASSERT_TRUE(realapp::PlayDemoEntranceInFirstReplayCell(session_, &problem)) << problem;
    ASSERT_TRUE(session_.Click("BtnReRecord"));
  }

  // The first cell plays the entrance and is turned off with the others:
  // the cell says the camera has closed.
  void TurnOffTheFirstCellsCamera() {
    std::string problem;
    ASSERT_TRUE(realapp::PlayDemoEntranceInFirstCell(session_, &problem)) << problem;
    ASSERT_TRUE(session_.Click("BtnStopAll"));
  }

  // The first cell plays the entrance and is selected: the stream button
  // names the stream it plays.
  void PlayAndSelectTheFirstCell() {
    std::string problem;
    ASSERT_TRUE(realapp::PlayDemoEntranceInFirstCell(session_, &problem)) << problem;
    ASSERT_TRUE(session_.Click("VideoWnd0"));
  }

  // The exceptions searched with the hints left in their fields: the
  // service is asked for no trade, card or product named as a hint.
  void SearchTheExceptionsAndExpectNoHintAsked() {
    constexpr int kPosService = 16;
    const Json::Value asked =
        AskedAfterClicking("btnCasheQuery", kPosService, "/pos/loss_prevent/get_unusual_cashier_list");
    ASSERT_FALSE(asked.isNull()) << "the exceptions asked again; " << session_.SaveScreen("not-asked");
    for (const char* field : {"trade_no", "vip_card_no", "commodity_title"})
      EXPECT_EQ(realapp::RequestValue(asked, field), "") << field << " asked as the hint";
  }

  // A click on the control read in the new language; the notice it brings
  // says `outcome`.
  void ClickAndExpectTheNotice() {
    const KeptTextCase& kept = GetParam();
    const std::optional<realapp::Control> control = ShownWithText(kept.name, kept.after);
    ASSERT_TRUE(control);
    session_.screen().Click(control->rect.CentreX(), control->rect.CentreY());
    std::string note;
    EXPECT_TRUE(realapp::WaitUntil(
        [&] {
          for (const realapp::Control& shown : session_.probe().Controls("CMessageBoxDlg"))
            if (shown.visible && shown.name == "note") note = shown.text;
          return note == kept.outcome;
        },
        kLanguageWaitMs))
        << "the notice after the click: \"" << note << "\"; " << session_.SaveScreen("no-notice");
  }
};

TEST_P(FrontdeskRealAppLanguageKept, AKeyedTextShownBeforeTheSwitchFollowsItAndStillActs) {
  const KeptTextCase& kept = GetParam();
  ASSERT_NO_FATAL_FAILURE((this->*kept.show)());
  std::optional<realapp::Control> shown;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        shown = ShownWithText(kept.name, kept.before);
        return shown.has_value();
      },
      kLanguageWaitMs))
      << kept.name << " reading " << kept.before << "; " << session_.SaveScreen("not-shown");
  // A cell's tip is laid out in the middle of its cell only when the cell
  // paints, maybe after the probe first saw it: its pixels are the cell's.
  const realapp::Rect place =
      kept.window ? shown->rect : session_.probe().Find("VideoWnd0").value_or(realapp::Control{}).rect;
  const realapp::Image before = session_.screen().Grab(place);

  ASSERT_NO_FATAL_FAILURE(SwitchTo(kept.english ? "简体中文" : "English"));

  EXPECT_TRUE(realapp::WaitUntil([&] { return ShownWithText(kept.name, kept.after).has_value(); }, kLanguageWaitMs))
      << kept.name << " reads " << (ShownWithText(kept.name, kept.before) ? kept.before : "neither") << "; "
      << session_.SaveScreen("not-turned");
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.screen().Grab(place).DiffersFrom(before) > 20; },
                                 kLanguageWaitMs))
      << kept.name << " drawn anew; " << session_.SaveScreen("not-drawn");
  if (kept.act) {
    ASSERT_NO_FATAL_FAILURE((this->*kept.act)());
  }
}

using Kept = FrontdeskRealAppLanguageKept;
INSTANTIATE_TEST_SUITE_P(
    , FrontdeskRealAppLanguageKept,
    ::testing::Values(
        // The resubmit button of an unpassed check, which the click reads to
        // know what it offers (another user's check: the notice says so).
        KeptTextCase{"ResubmitToChinese", true, &Kept::ShowMyChecks, "BtnItemContinue", "Resubmit", "重新提交",
                     &Kept::ClickAndExpectTheNotice, "非该任务考评人，无法重新提交考评!"},
        KeptTextCase{"ResubmitToEnglish", false, &Kept::ShowMyChecks, "BtnItemContinue", "重新提交", "Resubmit",
                     &Kept::ClickAndExpectTheNotice,
                     "You are not this task's reviewer and cannot resubmit the inspection!"},
        // The filters of those checks: the audit state's and the template's
        // (a box to type a template in) first entries.
        KeptTextCase{"AuditStateFilterToChinese", true, &Kept::ShowMyChecks, "CbExamAuditStatus", "All", "全部",
                     nullptr, nullptr},
        KeptTextCase{"TemplateFilterToChinese", true, &Kept::ShowMyChecks, "CbTemplate", "All", "全部", nullptr,
                     nullptr},
        // The guard plans' store search hint, which a search reads to know
        // whether a store was typed.
        KeptTextCase{"PlanSearchHintToChinese", true, &Kept::ShowGuardPlans, "EditHumanStoreSearch",
                     "please input store name", "请输入门店名称", &Kept::SearchThePlansAndExpectEveryStoreAsked, nullptr},
        KeptTextCase{"PlanSearchHintToEnglish", false, &Kept::ShowGuardPlans, "EditHumanStoreSearch", "请输入门店名称",
                     "please input store name", &Kept::SearchThePlansAndExpectEveryStoreAsked, nullptr},
        KeptTextCase{"PlanStateFilterToChinese", true, &Kept::ShowGuardPlans, "cbProtectState", "All", "全部",
                     nullptr, nullptr},
        // The plans' store summary and a plan row's cameras, notice kind
        // and state.
        KeptTextCase{"PlanSummaryToChinese", true, &Kept::ShowGuardPlans, "lbHumanSetStores",
                     "manage <c #FFFF860D>12</c> stores, open human detect <c #FFFF860D>2</c> stores",
                     "管理 <c #FFFF860D>12</c> 家门店，开通人形检测 <c #FFFF860D>2</c> 家门店", nullptr, nullptr},
        KeptTextCase{"PlanSummaryToEnglish", false, &Kept::ShowGuardPlans, "lbHumanSetStores",
                     "管理 <c #FFFF860D>12</c> 家门店，开通人形检测 <c #FFFF860D>2</c> 家门店",
                     "manage <c #FFFF860D>12</c> stores, open human detect <c #FFFF860D>2</c> stores", nullptr, nullptr},
        KeptTextCase{"PlanCamerasToChinese", true, &Kept::ShowGuardPlans, "LbDeviceAddr", "Entrance, Aisles",
                     "Entrance、Aisles", nullptr, nullptr},
        KeptTextCase{"PlanNoticeKindToChinese", true, &Kept::ShowGuardPlans, "LbNotifyType", "short message", "短信",
                     nullptr, nullptr},
        KeptTextCase{"PlanNoticeKindToEnglish", false, &Kept::ShowGuardPlans, "LbNotifyType", "短信",
                     "short message", nullptr, nullptr},
        KeptTextCase{"PlanStateToChinese", true, &Kept::ShowGuardPlans, "btnHumanSetState", "removal", "已撤防",
                     nullptr, nullptr},
        // The status filter of the cashier exceptions.
        KeptTextCase{"CashStatusFilterToChinese", true, &Kept::ShowCashExceptions, "cbCasheStatus", "pending",
                     "待处理", nullptr, nullptr},
        KeptTextCase{"CashStatusFilterToEnglish", false, &Kept::ShowCashExceptions, "cbCasheStatus", "待处理",
                     "pending", nullptr, nullptr},
        // The exceptions' store button while every store is chosen, their
        // kinds and count choices, and a tile's store, time and state.
        KeptTextCase{"CashAllStoresToChinese", true, &Kept::ShowCashExceptions, "btnCasheStores", "all the stores",
                     "全部门店", nullptr, nullptr},
        KeptTextCase{"CashAllStoresToEnglish", false, &Kept::ShowCashExceptions, "btnCasheStores", "全部门店",
                     "all the stores", nullptr, nullptr},
        KeptTextCase{"CashKindsChosenToChinese", true, &Kept::ShowCashExceptions, "BtnCasheStateType",
                     "2 types selected", "已选2种类型", nullptr, nullptr},
        KeptTextCase{"CashKindsChosenToEnglish", false, &Kept::ShowCashExceptions, "BtnCasheStateType", "已选2种类型",
                     "2 types selected", nullptr, nullptr},
        KeptTextCase{"CashCountChoiceToChinese", true, &Kept::ShowCashExceptions, "cbCasheCount", "please select",
                     "请选择", nullptr, nullptr, true},
        KeptTextCase{"CashTileStoreToChinese", true, &Kept::ShowCashExceptions, "LbStore",
                     "name: Harbour City Store 2", "门店：Harbour City Store 2", nullptr, nullptr},
        KeptTextCase{"CashTileTimeToEnglish", false, &Kept::ShowCashExceptions, "LbTime", "交易时间：",
                     "Trading hours: ", nullptr, nullptr, true},
        KeptTextCase{"CashTileStateToChinese", true, &Kept::ShowCashExceptions, "LbEventStatus", "state: pending",
                     "状态：待处理", nullptr, nullptr},
        // The exceptions' search hints, which a search reads to know
        // whether a trade, a card or a product was typed.
        KeptTextCase{"CashTradeHintToChinese", true, &Kept::ShowCashExceptions, "etCashePos", "please input", "请输入",
                     &Kept::SearchTheExceptionsAndExpectNoHintAsked, nullptr},
        KeptTextCase{"CashProductHintToEnglish", false, &Kept::ShowCashExceptions, "etProductName", "请输入商品全称",
                     "Please enter the full name of the product", &Kept::SearchTheExceptionsAndExpectNoHintAsked,
                     nullptr},
        // The cash overlay page's day, stores chosen, store counts, trades
        // and paging line.
        KeptTextCase{"CashOverlayDayToChinese", true, &Kept::ShowCashOverlay, "lbOverlayTimeName", "yesterday cash",
                     "昨天收银", nullptr, nullptr},
        KeptTextCase{"CashOverlayNoStoresToChinese", true, &Kept::ShowCashOverlay, "lbCashStore",
                     "none selected store", "未选择门店", nullptr, nullptr},
        KeptTextCase{"CashOverlayStoreCountToChinese", true, &Kept::ShowCashOverlay, "lbOpenCashStore",
                     "<f 6><c #333333>1</c></f><f 0><c #525252> stores</c></f>",
                     "<f 6><c #333333>1</c></f><f 0><c #525252> 家</c></f>", nullptr, nullptr},
        KeptTextCase{"CashOverlayTradesToEnglish", false, &Kept::ShowCashOverlay, "LbOverlayNum",
                     "<f 6><c #ff860d>2</c></f><f 0><c #525252> 单</c></f>",
                     "<f 6><c #ff860d>2</c></f><f 0><c #525252> orders</c></f>", nullptr, nullptr},
        KeptTextCase{"CashOverlayPagingToEnglish", false, &Kept::ShowCashOverlay, "LbCashQueryCount",
                     "共2条 每页10条", "total2 each page 10", nullptr, nullptr},
        // An arrival's sex and count on the blacklist's page.
        KeptTextCase{"FaceSexToChinese", true, &Kept::ShowFaceArrivals, "lbSex", "woman", "女", nullptr, nullptr},
        KeptTextCase{"FaceArrivalsToEnglish", false, &Kept::ShowFaceArrivals, "btnBlackCount", "第3次", "for 3 times",
                     nullptr, nullptr},
        // The plate records' arrival filter, the places chosen and a
        // record's arrivals and store.
        KeptTextCase{"PlateArrivalFilterToChinese", true, &Kept::ShowPlateRecords, "cbCarArrive", "All", "全部",
                     nullptr, nullptr},
        KeptTextCase{"PlatePlacesToChinese", true, &Kept::ShowPlateRecords, "lbCarStores",
                     "select 2 stores 2 devices 2 cars", "已选2个门店2个设备2个车位", nullptr, nullptr},
        KeptTextCase{"PlateArrivalsToChinese", true, &Kept::ShowPlateRecords, "btnCarArrive", "for 1 times", "第1次",
                     nullptr, nullptr},
        KeptTextCase{"PlateStoreToEnglish", false, &Kept::ShowPlateRecords, "lbCarStore", "门店-Harbour City Store 1",
                     "Store-Harbour City Store 1", nullptr, nullptr},
        // The scan-code page's month box and its empty store list.
        KeptTextCase{"ScanMonthToChinese", true, &Kept::ShowScanPage, "CbMonth", CurrentMonthText(false),
                     CurrentMonthText(true), nullptr, nullptr},
        KeptTextCase{"ScanMonthToEnglish", false, &Kept::ShowScanPage, "CbMonth", CurrentMonthText(true),
                     CurrentMonthText(false), nullptr, nullptr},
        KeptTextCase{"ScanNothingHereToEnglish", false, &Kept::ShowScanPage, "LbScanStoresNothing", "暂无内容",
                     "Nothing here", nullptr, nullptr},
        // The search hint of a scan's video dialog, which the search reads
        // to know whether a commodity was typed.
        KeptTextCase{"ScanVideoSearchHintToChinese", true, &Kept::ShowScanVideoWithItsSearchHint, "EditCommodityId",
                     "input commodity ID", "输入商品ID", &Kept::SearchTheScansAndExpectOnlyTheTypedAsked, nullptr, false,
                     "CScanCodeOverPlayDlg"},
        KeptTextCase{"ScanVideoSearchHintToEnglish", false, &Kept::ShowScanVideoWithItsSearchHint, "EditCommodityId",
                     "输入商品ID", "input commodity ID", &Kept::SearchTheScansAndExpectOnlyTheTypedAsked, nullptr, false,
                     "CScanCodeOverPlayDlg"},
        // The scan-code page's line naming the stores picked.
        KeptTextCase{"ScanStoresPickedToChinese", true, &Kept::PickTheScanStores, "LblSelectedStores",
                     "selected Harbour City Store 1", "已选择Harbour City Store 1", nullptr, nullptr, true},
        KeptTextCase{"ScanStoresPickedToEnglish", false, &Kept::PickTheScanStores, "LblSelectedStores",
                     "已选择Harbour City Store 1", "selected Harbour City Store 1", nullptr, nullptr, true},
        // The rows and the paging bar of those lists, made from what the
        // service sent.
        KeptTextCase{"CheckStatusToChinese", true, &Kept::ShowMyChecks, "LbStatus", "unpassed", "未通过", nullptr,
                     nullptr},
        KeptTextCase{"PagingBarToChinese", true, &Kept::ShowMyChecks, "LblExamQueryCount", "total2 each page 16",
                     "共2条 每页16条", nullptr, nullptr},
        KeptTextCase{"TaskRowToEnglish", false, &Kept::ShowMyTasks, "LbCheckStore", "3家", "3 stores", nullptr,
                     nullptr},
        // The title of a scan's video dialog, naming its store.
        KeptTextCase{"ScanVideoTitleToChinese", true, &Kept::ShowScanVideoWithItsSearchHint, "lbTitleName",
                     "Harbour City Store 1-Overlay video", "Harbour City Store 1-叠加视频", nullptr, nullptr, false,
                     "CScanCodeOverPlayDlg"},
        // A live cell's tip naming the camera turned off.
        KeptTextCase{"ClosedCellTipToChinese", true, &Kept::TurnOffTheFirstCellsCamera, "TipText",
                     "Equipment [Entrance] has closed", "设备[Entrance]已关闭", nullptr, nullptr, false, nullptr},
        KeptTextCase{"ClosedCellTipToEnglish", false, &Kept::TurnOffTheFirstCellsCamera, "TipText",
                     "设备[Entrance]已关闭", "Equipment [Entrance] has closed", nullptr, nullptr, false, nullptr},
        // The live view's stream button naming the selected cell's stream.
        KeptTextCase{"StreamButtonToChinese", true, &Kept::PlayAndSelectTheFirstCell, "BtnVideoRate", "HD", "高清",
                     nullptr, nullptr},
        KeptTextCase{"StreamButtonToEnglish", false, &Kept::PlayAndSelectTheFirstCell, "BtnVideoRate", "高清", "HD",
                     nullptr, nullptr},
        // The playback page's recording label while it records.
        KeptTextCase{"PlaybackRecordingLabelToChinese", true, &Kept::RecordThePlayback, "LbReRecordVideo",
                     "stop the video", "停止录像", nullptr, nullptr},
        // The live view's start-check label put back when a check closes.
        KeptTextCase{"StartCheckLabelToChinese", true, &Kept::StartAndCloseACheck, "LblVideoStartCheck",
                     "evaluation", "开始考评", nullptr, nullptr},
        // The play and loop buttons of a camera's day in the cash overlay's
        // dialog, which a click reads to know whether the day plays or loops.
        KeptTextCase{"CashDayPlayToChinese", true, &Kept::PauseTheCashCameraDay, "BtnCashPlay", "Play", "播放",
                     &Kept::ClickAndExpectItReads, "暂停", false, "CCashOverPlayDlg"},
        KeptTextCase{"CashDayPlayToEnglish", false, &Kept::PauseTheCashCameraDay, "BtnCashPlay", "播放", "Play",
                     &Kept::ClickAndExpectItReads, "suspended", false, "CCashOverPlayDlg"},
        KeptTextCase{"CashDayLoopToChinese", true, &Kept::LoopTheCashCameraDay, "BtnCashLoop", "no loop", "不循环",
                     &Kept::ClickAndExpectItReads, "循环", false, "CCashOverPlayDlg"},
        KeptTextCase{"CashDayLoopToEnglish", false, &Kept::LoopTheCashCameraDay, "BtnCashLoop", "不循环", "no loop",
                     &Kept::ClickAndExpectItReads, "loop", false, "CCashOverPlayDlg"},
        // That dialog's title, naming the camera played.
        KeptTextCase{"CashDayTitleToChinese", true, &Kept::PlayTheCashCameraDay, "lbTitleName",
                     "Harbour City Store 2 - Tills - Overlay video", "Harbour City Store 2 - Tills - 叠加视频", nullptr,
                     nullptr, false, "CCashOverPlayDlg"},
        // The title of a cashier exception's video dialog.
        KeptTextCase{"CashCaseTitleToEnglish", false, &Kept::PlayTheFirstCashException, "lbTitleName",
                     "Harbour City Store 2 - Tills - 叠加视频", "Harbour City Store 2 - Tills - Overlay video", nullptr,
                     nullptr, false, "CCashProtectPlayDlg"},
        // The cash overlay dialog's trade search hint, which a click in the box
        // clears.
        KeptTextCase{"CashDaySearchHintToChinese", true, &Kept::PlayTheCashCameraDay, "EditPosSearch", "please input",
                     "请输入", &Kept::ClickAndExpectItReads, "", false, "CCashOverPlayDlg"},
        KeptTextCase{"CashDaySearchHintToEnglish", false, &Kept::PlayTheCashCameraDay, "EditPosSearch", "请输入",
                     "please input", &Kept::ClickAndExpectItReads, "", false, "CCashOverPlayDlg"},
        // The live view's recording label while the cell records.
        KeptTextCase{"RecordingLabelToChinese", true, &Kept::RecordTheFirstCell, "LbRecordVideo", "stop the video",
                     "停止录像", nullptr, nullptr},
        KeptTextCase{"RecordingLabelToEnglish", false, &Kept::RecordTheFirstCell, "LbRecordVideo", "停止录像",
                     "stop the video", nullptr, nullptr}),
    [](const ::testing::TestParamInfo<KeptTextCase>& info) { return std::string(info.param.label); });

}  // namespace
