// The store manager's analytics tasks in the real client under Xvfb
// against the simulator's demonstration world, driven through the X
// server: the store report dialog closes by its close button and by
// Escape and leaves the main window answering; the app centre's date
// fields open on a date, step years and take a typed date; an inspection
// scored by typing, with a snapshot of a live camera, is submitted, sent
// with the snapshot's camera and time, and listed under the user's own
// inspections in a row that shows every text whole; an item's related
// events open from its row and the result of a ticked card is submitted;
// a draft saved again is confirmed by a notice that shows every word, and
// a continued draft is titled "Assessment details"; a new check saved as a
// draft comes back after a restart as it was left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr int kInspectWaitMs = 30000;
constexpr int kExamineService = 4;
// The file storage's signing service.
constexpr int kInspectSigningService = 16;
constexpr char kInspectBatchSignPath[] = "/marlisk/cos/get_batch_signed_url";
constexpr char kReportStore[] = "Harbour City Store 2";
// The first camera of Harbour City Store 1 (device 50001, channel 1).
constexpr char kCameraChannel[] = "Entrance[";
constexpr int kCameraDevice = 50001;
constexpr int kCameraChannelId = 1;
constexpr char kTabooTemplate[] = "Food safety with taboo items";
constexpr char kSnapshotFailed[] = "Snapshot fails, please make sure that frame have images for the operation";
constexpr int kInspectEventService = 1;
// The first item of the demonstration task Harbour City Store 1's check
// opens on, and one of the world's events of the store for it.
constexpr char kRelatedItem[] = "Template 1 area 1 check 1";
constexpr char kRelatedItemId[] = "100100";
constexpr char kRelatedStoreId[] = "2001";
constexpr char kRelatedScore[] = "3.00";
// The world's first store, which the seeded finished inspection is of.
constexpr char kRecordStoreCode[] = "C2001";
// When the service says that record was created; it kept no times of its
// own.
constexpr std::time_t kUntimedRecordCreated = 1767226300;
constexpr int kSmallScreenWidth = 1280;
constexpr int kSmallScreenHeight = 800;
constexpr char kDraftDetailsPath[] = "/examine/draft";
constexpr char kPicturesDownloading[] = "Pictures are still being downloaded, please try again later!";
// How long the draft's pictures may take to come on a loaded machine.
constexpr int kDraftPicturesWaitMs = 120000;
constexpr char kDraftSavePath[] = "/examine/draft/save";
constexpr char kDraftsKeptText[] = "Saved drafts are in the app centre under online review, draft box";
constexpr char kDraftRemark[] = "Floor wet near door";
// The file storage, where the client puts its snapshots.
constexpr int kInspectStorageService = 100;

class FrontdeskRealAppInspect : public ::testing::Test {
 protected:
  // The screen and language the client starts on.
  virtual realapp::Session::Options SessionOptions() const {
    realapp::Session::Options options;
    options.textCuts = true;
    return options;
  }

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(session_.Start(SessionOptions(), &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", 60000)) << "signed in by hand-over";
  }

  // Every visible control of the window class named `name`, top to bottom.
  std::vector<realapp::Control> VisibleNamed(const std::string& windowClass, const std::string& name) {
    std::vector<realapp::Control> found;
    for (const realapp::Control& control : session_.probe().Controls(windowClass)) {
      if (control.visible && control.name == name && !control.rect.Empty()) found.push_back(control);
    }
    std::sort(found.begin(), found.end(),
              [](const realapp::Control& a, const realapp::Control& b) { return a.rect.top < b.rect.top; });
    return found;
  }

  bool WindowShown(const std::string& windowClass) {
    const std::optional<realapp::Control> window = session_.probe().Window(windowClass);
    return window && window->visible;
  }

  void Click(const realapp::Control& control) {
    session_.screen().Click(control.rect.CentreX(), control.rect.CentreY());
  }

  // Opens the device tree down to the stores of Harbour City.
  void OpenHarbourCityStores() {
    ASSERT_TRUE(session_.OpenTreePath({"All stores", "East region", "Harbour City", kReportStore}))
        << session_.Problem();
  }

  // The app centre's inspection page, with its filter bar.
  void OpenTheInspectionPage() {
    ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnCldarFrom"));
    ASSERT_TRUE(session_.WaitForControl("BtnSerachExamination"));
  }

  // The journal's page requests of the finished inspections, last first.
  std::vector<Json::Value> PageRequests() {
    std::vector<Json::Value> found = session_.sim().JournalFor(kExamineService, "/examine/page");
    std::reverse(found.begin(), found.end());
    return found;
  }
  // Today in local time, as the calendar counts it.
  static std::tm Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
  }
  // A moment as the inspection rows show it, in local time.
  static std::string ExamRowMoment(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[64];
    std::snprintf(text, sizeof(text), "%d%02d%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
  }
  static std::string DayText(int year, int month, int day) {
    char text[16];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d", year, month, day);
    return text;
  }

  // --- the online check dialog

  // The draft box with the world's draft: its "continue" button.
  void ShowTheDraftBox(realapp::Control* resume) {
    ASSERT_NO_FATAL_FAILURE(OpenTheInspectionPage());
    ASSERT_TRUE(session_.Click("BtnExamDraft"));
    std::vector<realapp::Control> found;
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          found = VisibleNamed("CMainWnd", "BtnItemContinue");
          return !found.empty();
        },
        kInspectWaitMs));
    *resume = found.front();
  }

  // Continues the world's draft from the draft box.
  void ContinueTheDraft() {
    realapp::Control resume;
    ASSERT_NO_FATAL_FAILURE(ShowTheDraftBox(&resume));
    Click(resume);
    ASSERT_TRUE(realapp::WaitUntil([&] { return WindowShown("CDlgOnlineCheck"); }, kInspectWaitMs))
        << "the draft opens in the online check dialog";
  }

  // Plays the first camera of Harbour City Store 1 in the first cell.
  void PlayTheFirstCamera() {
    ASSERT_NO_FATAL_FAILURE(OpenHarbourCityStores());
    ASSERT_TRUE(session_.WaitForControl("VideoWnd0"));
    const realapp::Rect cell = session_.probe().Find("VideoWnd0")->rect.Inset(4);
    const realapp::Image empty = session_.screen().Grab(cell);
    ASSERT_TRUE(session_.DoubleClickText("Harbour City Store 1")) << "the store's row";
    ASSERT_TRUE(session_.DoubleClickText(kCameraChannel)) << "the store's channels open below it";
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          const realapp::Image now = session_.screen().Grab(cell);
          return now.DiffersFrom(empty) > now.pixels.size() / 4 && now.DistinctColours() > 200;
        },
        kInspectWaitMs))
        << "the camera's picture in the cell";
  }

  // The dialog's control named `name` that comes first below the item
  // whose title holds `title` (the title is HTML-lite text).
  std::optional<realapp::Control> BelowTitle(const std::string& title, const std::string& name) {
    std::optional<realapp::Control> heading;
    for (const realapp::Control& control : session_.probe().Controls("CDlgOnlineCheck")) {
      if (control.visible && control.name == "LblExamItemName" && control.text.find(title) != std::string::npos) heading = control;
    }
    if (!heading) return std::nullopt;
    for (const realapp::Control& control : VisibleNamed("CDlgOnlineCheck", name)) {
      if (control.rect.top > heading->rect.top) return control;
    }
    return std::nullopt;
  }

  // Turns the wheel over `area` until `find` gives a control whose centre
  // lies inside it.
  std::optional<realapp::Control> ScrollTo(const realapp::Rect& area, const std::function<std::optional<realapp::Control>()>& find) {
    for (int turn = 0; turn < 80; ++turn) {
      const std::optional<realapp::Control> found = find();
      // Its centre, where it is clicked, shows.
      if (found && found->rect.CentreY() > area.top + 2 && found->rect.CentreY() < area.bottom - 2) return found;
      const int wheel = found && found->rect.top < area.top ? 4 : 5;
      for (int i = 0; i < 4; ++i) session_.screen().Click(area.CentreX(), area.CentreY(), wheel);
    }
    return std::nullopt;
  }

  // The row of the open template list that shows `title`.
  std::optional<realapp::Control> TemplateRow(const std::string& title) {
    for (const realapp::Control& control : session_.probe().Controls("UIAppWindow")) {
      if (control.visible && control.name.rfind("CbTemplate2_item", 0) == 0 && control.text == title) return control;
    }
    return std::nullopt;
  }

  // Whether the template combo's list is open: the newest window of the
  // list's class holds its rows.
  bool TemplateListOpen() {
    const std::optional<realapp::Control> list = session_.probe().Window("UIAppWindow");
    if (!list || !list->visible) return false;
    for (const realapp::Control& control : session_.probe().Controls("UIAppWindow")) {
      if (control.name.rfind("CbTemplate2_item", 0) == 0) return true;
    }
    return false;
  }

  // Opens the template list, scrolls `title` into it and clicks it, until
  // the combo shows it. A list still open after a click that did not take
  // is picked from again as it stands, as a user would: a click on the
  // combo only closes an open list, and the list read next would be the
  // one going away.
  void PickTemplate(const std::string& title) {
    for (int attempt = 0; attempt < 3 && session_.probe().Text("CbTemplate2") != title; ++attempt) {
      if (!TemplateListOpen()) {
        ASSERT_TRUE(ClickIn("CDlgOnlineCheck", "CbTemplate2"));
      }
      std::optional<realapp::Control> list;
      ASSERT_TRUE(realapp::WaitUntil(
          [&] {
            list = session_.probe().Window("UIAppWindow");
            return list && list->visible && TemplateRow(title).has_value();
          },
          kInspectWaitMs))
          << "the template list offers " << title;
      // The list's window is what shows of it.
      const std::optional<realapp::Control> row = ScrollTo(list->rect, [&] { return TemplateRow(title); });
      ASSERT_TRUE(row) << title << " scrolled into the list " << list->rect.Text() << ", the row at "
                       << TemplateRow(title).value_or(realapp::Control{}).rect.Text();
      Click(*row);
      // The pick shows in the combo, or the list that did not take it stays.
      realapp::WaitUntil([&] { return session_.probe().Text("CbTemplate2") == title; }, 5000);
    }
    ASSERT_EQ(session_.probe().Text("CbTemplate2").value_or(""), title)
        << "the list " << (TemplateListOpen() ? "still open" : "closed") << "; " << session_.SaveScreen("pick-lost");
  }

  // The part of the check list the user sees: below the dialog's upper
  // part and above its score line.
  realapp::Rect CheckListArea() {
    const std::optional<realapp::Control> list = session_.probe().Find("CheckList");
    if (!list) return realapp::Rect{};
    realapp::Rect area = list->rect;
    if (const std::optional<realapp::Control> upper = session_.probe().Find("VLayoutUpper"))
      area.top = std::max(area.top, upper->rect.bottom);
    if (const std::optional<realapp::Control> score = session_.probe().Find("lyScore"))
      area.bottom = std::min(area.bottom, score->rect.top);
    // The rows' first pixels under the list's top edge do not show.
    return realapp::Rect{area.left, area.top + 40, area.right, area.bottom - 10};
  }

  // Clicks the score box below `title`, empties it key by key and types
  // `score`, each key seen in the box.
  void TypeScore(const std::string& title, const std::string& score) {
    const auto box = [&] { return BelowTitle(title, "EditExamScore"); };
    std::optional<realapp::Control> found = ScrollTo(CheckListArea(), box);
    ASSERT_TRUE(found) << "the score box of " << title;
    Click(*found);
    ASSERT_TRUE(session_.screen().Key("End"));
    for (int i = 0; i < 8 && !box().value_or(realapp::Control{}).text.empty(); ++i) {
      ASSERT_TRUE(session_.screen().Key("BackSpace"));
      realapp::WaitUntil([&] { return box().value_or(realapp::Control{}).text.size() < found->text.size(); }, 2000);
      found = box();
    }
    ASSERT_EQ(box().value_or(realapp::Control{}).text, "") << "the box of " << title << " emptied";
    for (char key : score) {
      const std::string before = box().value_or(realapp::Control{}).text;
      ASSERT_TRUE(session_.screen().Type(std::string(1, key)));
      ASSERT_TRUE(realapp::WaitUntil([&] { return box().value_or(realapp::Control{}).text == before + key; }, 5000))
          << "typed '" << key << "' into the box of " << title << ", which shows \""
          << box().value_or(realapp::Control{}).text << "\"";
    }
  }

  // Takes a snapshot of the playing cell for the item `title`; the moment
  // of the click. The player writes the picture on a worker of its own,
  // late on a loaded machine: the dialog waits for it, and one click is
  // all the user gives.
  void SnapshotFor(const std::string& title, std::time_t* at) {
    const auto button = [&] { return BelowTitle(title, "BtnOnlineCaptureImage"); };
    const auto taken = [&] { return BelowTitle(title, "ExamPic1").has_value(); };
    const auto failed = [&] { return session_.probe().FindText(kSnapshotFailed).has_value(); };
    const std::optional<realapp::Control> found = ScrollTo(CheckListArea(), button);
    ASSERT_TRUE(found) << "the snapshot button of " << title;
    *at = std::time(nullptr);
    Click(*found);
    ASSERT_TRUE(realapp::WaitUntil([&] { return taken() || failed(); }, kInspectWaitMs))
        << "the snapshot of " << title << " shows in its row; " << session_.SaveScreen("no-snapshot");
    ASSERT_FALSE(failed()) << "the snapshot of " << title << " was said to fail; "
                           << session_.SaveScreen("snapshot-failed");
  }

  // Clicks the visible button named `name` of the window class.
  bool ClickIn(const std::string& windowClass, const std::string& name) {
    std::vector<realapp::Control> found;
    if (!realapp::WaitUntil(
            [&] {
              found = VisibleNamed(windowClass, name);
              return !found.empty();
            },
            kInspectWaitMs))
      return false;
    Click(found.front());
    return true;
  }

  // Whether the file storage's journal holds a `method` request of `path`.
  bool StorageAsked(const std::string& method, const std::string& path) {
    for (const Json::Value& request : session_.sim().JournalFor(kInspectStorageService, path)) {
      if (request["method"].asString() == method) return true;
    }
    return false;
  }

  realapp::Session session_;
};

// --- the store report dialog

// The app centre opens on the online check's inspection records with their
// rows (the store's code beside its name, a record without times of its
// own dated once by its creation) and their pager, without its tab pressed
// again; so does a return to the app centre from another tab.
TEST_F(FrontdeskRealAppInspect, TheAppCentreOpensOnTheInspectionRecordsWithTheirRows) {
  for (const char* via : {"first opening", "coming back from the live view"}) {
    SCOPED_TRACE(via);
    ASSERT_NO_FATAL_FAILURE(OpenTheInspectionPage());
    EXPECT_TRUE(realapp::WaitUntil([&] { return !VisibleNamed("CMainWnd", "BtnItemDetails").empty(); }, 30000))
        << "a row of the records (" << session_.SaveScreen("records") << ")";
    // The store's code stands in its column beside the name.
    EXPECT_TRUE(realapp::WaitUntil(
        [&] {
          const std::vector<realapp::Control> codes = VisibleNamed("CMainWnd", "LbStoreCode");
          return !codes.empty() && codes.front().text == kRecordStoreCode &&
                 session_.screen().Grab(codes.front().rect).DistinctColours() > 2;
        },
        10000))
        << "the row's store code (" << session_.SaveScreen("records") << ")";
    // The record kept no times of its own: it is dated by its creation
    // alone, the same moment at every visit.
    const std::string created = ExamRowMoment(kUntimedRecordCreated);
    EXPECT_TRUE(realapp::WaitUntil(
        [&] {
          const std::vector<realapp::Control> times = VisibleNamed("CMainWnd", "LbCreateTime");
          return !times.empty() && times.front().text == created;
        },
        10000))
        << "the row's time reads " << created << ", not "
        << (VisibleNamed("CMainWnd", "LbCreateTime").empty() ? std::string("(none)")
                                                             : VisibleNamed("CMainWnd", "LbCreateTime").front().text);
    EXPECT_TRUE(realapp::WaitUntil(
        [&] { return session_.probe().Find("LblExamTotalPage").value_or(realapp::Control{}).visible; }, 10000))
        << "the pager";
    ASSERT_TRUE(session_.Click("BtnRealVideo"));
    ASSERT_TRUE(session_.WaitForControl("VideoWnd0"));
  }
}

TEST_F(FrontdeskRealAppInspect, TheStoreReportDialogClosesByItsCloseButtonAndByEscape) {
  ASSERT_NO_FATAL_FAILURE(OpenHarbourCityStores());
  std::vector<realapp::Control> icons;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        icons = VisibleNamed("CMainWnd", "StoreReportIcon");
        return !icons.empty();
      },
      kInspectWaitMs))
      << "the report mark beside " << kReportStore;
  for (const char* how : {"close button", "Escape"}) {
    SCOPED_TRACE(how);
    Click(VisibleNamed("CMainWnd", "StoreReportIcon").front());
    ASSERT_TRUE(realapp::WaitUntil([&] { return WindowShown("CStoreReportDlg"); }, kInspectWaitMs))
        << "the report dialog opens";
    session_.SaveScreen(std::string("report-open-") + (how[0] == 'c' ? "button" : "escape"));
    if (how[0] == 'c') {
      std::vector<realapp::Control> close;
      ASSERT_TRUE(realapp::WaitUntil(
          [&] {
            close = VisibleNamed("CStoreReportDlg", "close");
            return !close.empty();
          },
          5000));
      Click(close.front());
    } else {
      ASSERT_TRUE(session_.screen().Key("Escape"));
    }
    ASSERT_TRUE(realapp::WaitUntil([&] { return !WindowShown("CStoreReportDlg"); }, 10000)) << "it closed";
    // The main window takes clicks again: its app centre tab opens.
    ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnCldarFrom")) << "the main window answers";
    ASSERT_TRUE(session_.Click("BtnRealVideo")) << "back to the live view";
    ASSERT_TRUE(realapp::WaitUntil([&] { return !VisibleNamed("CMainWnd", "StoreReportIcon").empty(); }, 10000))
        << "the device tree shows again";
  }
}

// --- the date fields

TEST_F(FrontdeskRealAppInspect, ADateFiveYearsBackTakesAFewClicksAndATypedDateIsTaken) {
  ASSERT_NO_FATAL_FAILURE(OpenTheInspectionPage());
  const std::tm today = Today();
  const int year = today.tm_year + 1900 - 5, month = today.tm_mon + 1;

  // The "from" field opens on today's month; five clicks on "<<" and one
  // on the day go five years back.
  ASSERT_TRUE(session_.Click("BtnCldarFrom"));
  std::optional<realapp::Control> grid = realapp::WaitForCalendarGrid(session_.probe());
  ASSERT_TRUE(grid) << "the month pop-up opens";
  session_.SaveScreen("calendar-open");
  for (int i = 0; i < 5; ++i) {
    const realapp::Rect back = realapp::CalendarTitleCell(grid->rect, 0);
    session_.screen().Click(back.CentreX(), back.CentreY());
  }
  session_.SaveScreen("calendar-five-years-back");
  const realapp::Rect day = realapp::CalendarDayCell(grid->rect, year, month, 10);
  session_.screen().Click(day.CentreX(), day.CentreY());
  const std::string picked = DayText(year, month, 10);
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("BtnCldarFrom") == picked; }, 10000))
      << "the field shows " << session_.probe().Text("BtnCldarFrom").value_or("(none)");

  // The "to" field takes a typed date and Return.
  ASSERT_TRUE(session_.Click("BtnCldarTo"));
  ASSERT_TRUE(realapp::WaitForCalendarGrid(session_.probe())) << "the month pop-up opens";
  const std::string typed = DayText(year + 1, 1, 31);
  ASSERT_TRUE(session_.screen().Type(typed));
  session_.SaveScreen("calendar-typed");
  ASSERT_TRUE(session_.screen().Key("Return"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("BtnCldarTo") == typed; }, 10000))
      << "the field shows " << session_.probe().Text("BtnCldarTo").value_or("(none)");

  // The next search asks for that range.
  ASSERT_TRUE(session_.sim().ClearJournal());
  ASSERT_TRUE(session_.Click("BtnSerachExamination"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return !PageRequests().empty(); }, kInspectWaitMs)) << "the search was sent";
  const Json::Value request = PageRequests().front();
  EXPECT_EQ(realapp::RequestValue(request, "start_time"), picked + " 00:00:00");
  EXPECT_EQ(realapp::RequestValue(request, "end_time"), typed + " 23:59:59");
}

// --- an inspection

// "YYYY-MM-DD hh:mm:ss" in local time as seconds; -1 for another text.
std::time_t InspectLocalSeconds(const std::string& text) {
  std::tm local{};
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &local.tm_year, &local.tm_mon, &local.tm_mday, &local.tm_hour,
                  &local.tm_min, &local.tm_sec) != 6)
    return -1;
  local.tm_year -= 1900;
  local.tm_mon -= 1;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

TEST_F(FrontdeskRealAppInspect, AnInspectionScoredByTypingIsSubmittedWithItsSnapshotsAndListed) {
  ASSERT_NO_FATAL_FAILURE(PlayTheFirstCamera());
  ASSERT_TRUE(session_.Click("BtnVideoStartCheck"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return WindowShown("CDlgOnlineCheck"); }, kInspectWaitMs))
      << "the online check dialog opens";

  // The world's template with a taboo group, from the template list.
  ASSERT_TRUE(ClickIn("CDlgOnlineCheck", "BtnByTemplate"));
  // The list's first template comes by itself first; the choice is made
  // once it is in.
  ASSERT_TRUE(realapp::WaitUntil([&] { return BelowTitle("Template 1 ", "EditExamScore").has_value(); },
                                 kInspectWaitMs))
      << "the first template's items";
  ASSERT_NO_FATAL_FAILURE(PickTemplate(kTabooTemplate));
  ASSERT_TRUE(realapp::WaitUntil([&] { return BelowTitle("Hands washed", "EditExamScore").has_value(); },
                                 kInspectWaitMs))
      << "the template's items";

  // Scores typed key by key: a full-marks box lowered, a taboo item's
  // deduction (its group opened first).
  ASSERT_NO_FATAL_FAILURE(TypeScore("Hands washed", "7.5"));
  const auto tabooGroup = [&] {
    std::vector<realapp::Control> stretch = VisibleNamed("CDlgOnlineCheck", "BtnStretch");
    return stretch.size() >= 2 ? std::optional<realapp::Control>(stretch.back()) : std::nullopt;
  };
  std::optional<realapp::Control> open = ScrollTo(CheckListArea(), tabooGroup);
  ASSERT_TRUE(open) << "the taboo group's row";
  Click(*open);
  ASSERT_TRUE(realapp::WaitUntil([&] { return BelowTitle("Expired goods", "EditExamScore").has_value(); }, 10000))
      << "the taboo item shows";
  ASSERT_NO_FATAL_FAILURE(TypeScore("Expired goods", "-5"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("LbScore") == "12.50"; }, 5000))
      << "7.5 + 10 - 5; the score line shows " << session_.probe().Text("LbScore").value_or("(none)");
  session_.SaveScreen("inspection-scored");

  // Every assessed item gets a snapshot of the playing camera (the
  // service's settings ask for one).
  std::time_t shots[3] = {};
  const char* const titles[] = {"Hands washed", "Counters wiped", "Expired goods"};
  for (int i = 0; i < 3; ++i) ASSERT_NO_FATAL_FAILURE(SnapshotFor(titles[i], &shots[i]));
  session_.SaveScreen("inspection-snapshots");

  ASSERT_TRUE(session_.sim().ClearJournal());
  ASSERT_TRUE(ClickIn("CDlgOnlineCheck", "BtnSubmit"));
  ASSERT_TRUE(ClickIn("DlgExamScore", "btnOK")) << "the score confirmation";
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().FindText("Submit for assessment successfully").has_value(); },
                                 kInspectWaitMs))
      << "the success notice";
  session_.SaveScreen("inspection-submitted");
  ASSERT_TRUE(ClickIn("CMessageBoxDlg", "OK_Center"));

  // What reached the service: the typed scores, and each snapshot with the
  // camera and the moment it was taken.
  const std::vector<Json::Value> saves = session_.sim().JournalFor(kExamineService, "/store/examine/add");
  ASSERT_EQ(saves.size(), 1u);
  Json::Value items;
  ASSERT_TRUE(Json::Reader().parse(realapp::RequestValue(saves.front(), "items"), items)) << saves.front()["body"];
  ASSERT_EQ(items.size(), 3u) << items;
  const struct {
    const char* itemId;
    const char* score;
    std::time_t shot;
  } expected[] = {{"110211", "7.50", shots[0]}, {"110212", "10.00", shots[1]}, {"110221", "-5.00", shots[2]}};
  for (Json::ArrayIndex i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(items[i].toStyledString());
    EXPECT_EQ(items[i]["items_id"].asString(), expected[i].itemId);
    EXPECT_EQ(items[i]["score"].asString(), expected[i].score);
    ASSERT_EQ(items[i]["pic_list"].size(), 1u);
    const Json::Value& picture = items[i]["pic_list"][0];
    EXPECT_EQ(picture["device_auto_id"].asInt(), kCameraDevice);
    EXPECT_EQ(picture["channel_id"].asInt(), kCameraChannelId);
    const std::time_t taken = InspectLocalSeconds(picture["screenshot_time"].asString());
    EXPECT_GE(taken, expected[i].shot - 1) << "not 1970-01-01";
    EXPECT_LE(taken, expected[i].shot + 5);
  }

  // The user finds it among their own inspections, with its score.
  ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnExamMine"));
  ASSERT_TRUE(session_.Click("BtnExamMine"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.probe().FindText("12.50").has_value(); }, kInspectWaitMs))
      << "the submitted inspection in my exams";

  // Its row shows every text whole: the template's name and the status
  // "not audited yet" take two lines of their row; the list's header keeps
  // the status column over the rows' statuses.
  std::optional<realapp::Control> status;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        for (const realapp::Control& label : VisibleNamed("CMainWnd", "LbStatus")) {
          if (label.text == "not audited yet") status = label;
        }
        return status && session_.screen().Grab(status->rect).DistinctColours() > 2;
      },
      kInspectWaitMs))
      << "the row's status is painted";
  const std::vector<realapp::Control> heading = VisibleNamed("CMainWnd", "LbExamStatus");
  ASSERT_EQ(heading.size(), 1u);
  EXPECT_EQ(heading.front().rect.left, status->rect.left);
  EXPECT_EQ(heading.front().rect.right, status->rect.right);
  const std::string shot = session_.SaveScreen("inspection-listed");
  for (const realapp::TextCut& cut : session_.probe().TextCutsIn(
           "CMainWnd", {"LbStoreName", "LbStoreCode", "LbTemplate", "LbScore", "LbCheckCount", "LbPicCount",
                        "LblInvalidItemCount", "LbCreateTime", "LbStatus", "HLExamListTitle", "LbExamStatus"})) {
    ADD_FAILURE() << cut.Describe() << " (" << shot << ")";
  }
}

// The demonstration task's item has events of the store: its "Related
// events" button opens them, the card ticked alone gives the item its
// result, and the submitted inspection carries it.
TEST_F(FrontdeskRealAppInspect, AnItemsRelatedEventsOpenAndATickedCardsResultIsSubmitted) {
  ASSERT_NO_FATAL_FAILURE(PlayTheFirstCamera());
  ASSERT_TRUE(session_.Click("BtnVideoStartCheck"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return WindowShown("CDlgOnlineCheck"); }, kInspectWaitMs))
      << "the online check dialog opens";
  // The dialog opens on the store's first task ("Morning round").
  const auto related = [&] { return BelowTitle(kRelatedItem, "BtnRelateEvent"); };
  ASSERT_TRUE(realapp::WaitUntil([&] { return related().has_value(); }, kInspectWaitMs)) << "the task's items";
  ASSERT_TRUE(session_.sim().ClearJournal());
  const std::optional<realapp::Control> button = ScrollTo(CheckListArea(), related);
  ASSERT_TRUE(button) << "the related events button of " << kRelatedItem;
  EXPECT_EQ(button->text, "Related events (4)");
  Click(*button);

  std::vector<realapp::Control> picks;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        picks = VisibleNamed("CDlgCheckRelateEvent", "CbAsCheckItem");
        return WindowShown("CDlgCheckRelateEvent") && picks.size() == 4;
      },
      kInspectWaitMs))
      << "the item's four events of the store; " << session_.SaveScreen("related-events");
  const std::vector<Json::Value> asked = session_.sim().JournalFor(kInspectEventService, "/event/page");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(realapp::RequestValue(asked.front(), "property_ids"), kRelatedItemId);
  EXPECT_EQ(realapp::RequestValue(asked.front(), "store_ids"), kRelatedStoreId);

  // Each card's score beside its box; every box but the one of 3.00 is
  // clicked off.
  const std::vector<realapp::Control> scores = VisibleNamed("CDlgCheckRelateEvent", "LbEventScore");
  ASSERT_EQ(scores.size(), picks.size());
  std::vector<std::string> shown;
  for (size_t i = 0; i < picks.size(); ++i) {
    shown.push_back(scores[i].text);
    if (scores[i].text != kRelatedScore) Click(picks[i]);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"2.00", "5.00", "3.00", "4.00"})) << "newest first";
  EXPECT_TRUE(realapp::WaitUntil(
      [&] { return session_.probe().Text("LblCheckScore").value_or("") == kRelatedScore; }, 10000))
      << "the ticked card's result; the window shows " << session_.probe().Text("LblCheckScore").value_or("(none)");
  session_.SaveScreen("related-event-ticked");
  ASSERT_TRUE(ClickIn("CDlgCheckRelateEvent", "BtnOk"));
  EXPECT_TRUE(realapp::WaitUntil(
      [&] { return BelowTitle(kRelatedItem, "EditExamScore").value_or(realapp::Control{}).text == kRelatedScore; },
      10000))
      << "the item's score box shows the result; " << session_.SaveScreen("related-result");
  EXPECT_FALSE(WindowShown("CDlgCheckRelateEvent"));

  ASSERT_TRUE(session_.sim().ClearJournal());
  ASSERT_TRUE(ClickIn("CDlgOnlineCheck", "BtnSubmit"));
  ASSERT_TRUE(ClickIn("DlgExamScore", "btnOK")) << "the score confirmation";
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return session_.probe().FindText("Submit for assessment successfully").has_value(); }, kInspectWaitMs))
      << "the success notice; " << session_.SaveScreen("related-submit");
  ASSERT_TRUE(ClickIn("CMessageBoxDlg", "OK_Center"));
  const std::vector<Json::Value> saves = session_.sim().JournalFor(kExamineService, "/store/examine/add");
  ASSERT_EQ(saves.size(), 1u);
  Json::Value items;
  ASSERT_TRUE(Json::Reader().parse(realapp::RequestValue(saves.front(), "items"), items)) << saves.front()["body"];
  const Json::Value* sent = nullptr;
  for (const Json::Value& item : items) {
    if (item["items_id"].asString() == kRelatedItemId) sent = &item;
  }
  ASSERT_NE(sent, nullptr) << items;
  EXPECT_EQ((*sent)["score"].asString(), kRelatedScore) << items;
}

// A draft continued from the draft box: an item's standard pictures are
// signed by the service and open in the viewer.
TEST_F(FrontdeskRealAppInspect, ADraftsStandardPicturesOpenInTheViewerOnceSigned) {
  ASSERT_NO_FATAL_FAILURE(ContinueTheDraft());
  std::vector<realapp::Control> standards;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        standards = VisibleNamed("CDlgOnlineCheck", "BtnNormalPic");
        return WindowShown("CDlgOnlineCheck") && !standards.empty();
      },
      kInspectWaitMs))
      << "the draft's items with their standard buttons; " << session_.SaveScreen("draft-opened");
  const size_t asked = session_.sim().JournalFor(kInspectSigningService, kInspectBatchSignPath).size();
  Click(standards.front());
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return session_.sim().JournalFor(kInspectSigningService, kInspectBatchSignPath).size() > asked; },
      kInspectWaitMs))
      << "the addresses are asked to be signed";
  EXPECT_TRUE(realapp::WaitUntil([&] { return WindowShown("StandardPicWiewDlg"); }, kInspectWaitMs))
      << "the viewer opens; " << session_.SaveScreen("standard-pictures");
  EXPECT_FALSE(WindowShown("CMessageBoxDlg")) << "no failure notice";
  session_.SaveScreen("standard-pictures");
}

// A draft continued from the draft box is titled as the details of an
// assessment, the title drawn in the dialog's title bar.
TEST_F(FrontdeskRealAppInspect, AContinuedDraftIsTitledAssessmentDetails) {
  ASSERT_NO_FATAL_FAILURE(ContinueTheDraft());
  std::vector<realapp::Control> title;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        title = VisibleNamed("CDlgOnlineCheck", "LblTitle");
        return !title.empty() && session_.screen().Grab(title.front().rect).DistinctColours() > 2;
      },
      kInspectWaitMs))
      << "the dialog's title; " << session_.SaveScreen("draft-title");
  EXPECT_EQ(title.front().text, "Assessment details") << session_.SaveScreen("draft-title");
}

// A pass/fail template's items offer their three results, eligible chosen
// at first; the chosen one is an orange pill with its word in white on it,
// the others orange words.
TEST_F(FrontdeskRealAppInspect, APassFailItemsChosenResultShowsItsWordOnItsMark) {
  constexpr uint32_t kChoiceOrange = 0xFF860D;
  ASSERT_NO_FATAL_FAILURE(PlayTheFirstCamera());
  ASSERT_TRUE(session_.Click("BtnVideoStartCheck"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return WindowShown("CDlgOnlineCheck"); }, kInspectWaitMs))
      << "the online check dialog opens";
  ASSERT_TRUE(ClickIn("CDlgOnlineCheck", "BtnByTemplate"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return BelowTitle("Template 1 ", "EditExamScore").has_value(); },
                                 kInspectWaitMs))
      << "the first template's items";
  ASSERT_NO_FATAL_FAILURE(PickTemplate("Template 2"));
  const auto first = [&](const char* name) {
    const std::vector<realapp::Control> shown = VisibleNamed("CDlgOnlineCheck", name);
    return shown.empty() ? std::optional<realapp::Control>() : std::optional<realapp::Control>(shown.front());
  };
  ASSERT_TRUE(realapp::WaitUntil([&] { return first("BtnEligible") && first("BtnIneligible"); }, kInspectWaitMs))
      << "the first item's results; " << session_.SaveScreen("no-results");
  // The shares of orange and of white in the control.
  std::pair<double, double> shares;
  const auto chosenLooks = [&](const char* name) {
    const realapp::Image mark = session_.screen().Grab(first(name)->rect);
    shares = {mark.Share(kChoiceOrange, 24), mark.Share(0xFFFFFF, 24)};
    return shares.first > 0.4 && shares.second > 0.004;
  };
  EXPECT_TRUE(realapp::WaitUntil([&] { return chosenLooks("BtnEligible"); }, 10000))
      << "white on orange, not " << shares.first << " orange and " << shares.second << " white in "
      << first("BtnEligible")->rect.Text() << "; " << session_.SaveScreen("eligible-chosen");
  EXPECT_FALSE(chosenLooks("BtnIneligible")) << "an orange word on white";

  Click(*first("BtnIneligible"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return chosenLooks("BtnIneligible") && !chosenLooks("BtnEligible"); },
                                 10000))
      << "the mark moved with the choice; " << session_.SaveScreen("ineligible-chosen");
  session_.SaveScreen("pass-fail-results");
}

// "Modify all", then "all highest": the menu is gone before its question
// shows, and the answer gives each item its own full marks (the draft's
// first item is worth 5 points) and the check their sum.
TEST_F(FrontdeskRealAppInspect, TheModifyAllMenuClosesBeforeItsQuestionAndEachItemGetsItsOwnFullMarks) {
  ASSERT_NO_FATAL_FAILURE(ContinueTheDraft());
  ASSERT_TRUE(realapp::WaitUntil([&] { return !VisibleNamed("CDlgOnlineCheck", "EditExamScore").empty(); },
                                 kInspectWaitMs))
      << "the draft's items; " << session_.SaveScreen("draft-opened");
  ASSERT_TRUE(session_.ClickUntilShown("BtnCleanUp", "menu_modify_max", true)) << session_.SaveScreen("no-menu");
  const std::optional<realapp::Control> highest = session_.ShownControl("menu_modify_max");
  ASSERT_TRUE(highest.has_value());
  const int x = highest->rect.CentreX();
  const int y = highest->rect.CentreY();
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.screen().TopWindowAt(x, y) == highest->window; },
                                 kInspectWaitMs))
      << "the menu is on top over its item";
  ASSERT_TRUE(session_.Click("menu_modify_max"));
  // The question on the screen (its window on top at its middle) ...
  std::optional<realapp::Control> question;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        question = session_.probe().Window("CMessageBoxDlg");
        return question && question->visible &&
               session_.screen().TopWindowAt(question->rect.CentreX(), question->rect.CentreY()) == question->window;
      },
      kInspectWaitMs))
      << "the question; " << session_.SaveScreen("no-question");
  // ... and the menu's window gone from where it was.
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.screen().TopWindowAt(x, y) != highest->window; },
                                 kInspectWaitMs))
      << "the menu still shows behind its question; " << session_.SaveScreen("menu-behind-question");
  session_.SaveScreen("modify-all-question");
  ASSERT_TRUE(session_.ClickIn("CMessageBoxDlg", "OK"));
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        const std::vector<realapp::Control> boxes = VisibleNamed("CDlgOnlineCheck", "EditExamScore");
        return !boxes.empty() && boxes.front().text == "5.00";
      },
      kInspectWaitMs))
      << "the first item at its full marks; " << session_.SaveScreen("not-at-full-marks");
  EXPECT_EQ(session_.probe().Text("LbScore"), session_.probe().Text("LbTotalScore"))
      << "every item at its full marks: the check at the template's";
  session_.SaveScreen("all-at-full-marks");
}

// "Modify all", then "all lowest", on a new check of each scored kind. A
// taboo item's full marks are its deduction, negative in a points check as
// in a check with taboo items, so its lowest result is that deduction and
// its highest 0: the points template's taboo group takes the check below 0.
TEST_F(FrontdeskRealAppInspect, AllLowestTakesEachTabooItemDownToItsDeductionInEveryScoredCheck) {
  const struct {
    const char* templateTitle;
    const char* firstItem;
    const char* score;
    const char* total;
  } cases[] = {{"Template 1", "Template 1 area 1 check 1", "-15.00", "15.00"},
               {kTabooTemplate, "Hands washed", "-20.00", "20.00"}};
  ASSERT_NO_FATAL_FAILURE(PlayTheFirstCamera());
  ASSERT_TRUE(session_.Click("BtnVideoStartCheck"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return WindowShown("CDlgOnlineCheck"); }, kInspectWaitMs))
      << "the online check dialog opens";
  ASSERT_TRUE(ClickIn("CDlgOnlineCheck", "BtnByTemplate"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return BelowTitle("Template 1 ", "EditExamScore").has_value(); },
                                 kInspectWaitMs))
      << "the first template's items";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templateTitle);
    ASSERT_NO_FATAL_FAILURE(PickTemplate(c.templateTitle));
    ASSERT_TRUE(realapp::WaitUntil([&] { return BelowTitle(c.firstItem, "EditExamScore").has_value(); },
                                   kInspectWaitMs))
        << "the template's items";
    ASSERT_TRUE(session_.ClickUntilShown("BtnCleanUp", "menu_modify_min", true)) << session_.SaveScreen("no-menu");
    ASSERT_TRUE(session_.Click("menu_modify_min"));
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          const std::optional<realapp::Control> question = session_.probe().Window("CMessageBoxDlg");
          return question && question->visible;
        },
        kInspectWaitMs))
        << "the question; " << session_.SaveScreen("no-question");
    ASSERT_TRUE(session_.ClickIn("CMessageBoxDlg", "OK"));
    EXPECT_TRUE(realapp::WaitUntil(
        [&] {
          const std::optional<realapp::Control> first = BelowTitle(c.firstItem, "EditExamScore");
          return first && first->text == "0.00";
        },
        kInspectWaitMs))
        << "the first item at 0; " << session_.SaveScreen("not-at-lowest");
    EXPECT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("LbScore").value_or("") == c.score; },
                                   kInspectWaitMs))
        << "the check's score, not " << session_.probe().Text("LbScore").value_or("(none)") << "; "
        << session_.SaveScreen("lowest-score");
    EXPECT_EQ(session_.probe().Text("LbTotalScore").value_or(""), c.total);
    session_.SaveScreen("all-lowest");
  }
}

// A draft saved again from the dialog is confirmed by a notice whose line
// under the message says where saved drafts are kept, every word of it in
// the box.
TEST_F(FrontdeskRealAppInspect, ADraftSavedAgainSaysInWholeWordsWhereDraftsAreKept) {
  ASSERT_NO_FATAL_FAILURE(ContinueTheDraft());
  const size_t saves = session_.sim().JournalFor(kExamineService, kDraftSavePath).size();
  const auto sent = [&] { return session_.sim().JournalFor(kExamineService, kDraftSavePath).size() > saves; };
  const auto stillDownloading = [&] { return session_.probe().FindText(kPicturesDownloading).has_value(); };
  // While the draft's pictures are still coming the dialog says so and
  // sends nothing; the user confirms and saves again.
  ASSERT_TRUE(realapp::RepeatUntil(
      [&] {
        if (!stillDownloading()) {
          ClickIn("CDlgOnlineCheck", "BtnSave");
        } else {
          ClickIn("CMessageBoxDlg", "OK");
        }
      },
      sent, kDraftPicturesWaitMs))
      << "the draft is sent; " << session_.SaveScreen("draft-save");
  std::vector<realapp::Control> where;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        where = VisibleNamed("CMessageBoxDlg", "Content");
        return WindowShown("CMessageBoxDlg") && !where.empty() &&
               session_.screen().Grab(where.front().rect).DistinctColours() > 2;
      },
      kInspectWaitMs))
      << "the notice with its line on the draft box; " << session_.SaveScreen("draft-saved");
  EXPECT_EQ(where.front().text, kDraftsKeptText);
  const std::string shot = session_.SaveScreen("draft-saved");
  for (const realapp::TextCut& cut : session_.probe().TextCutsIn("CMessageBoxDlg", {"note", "Content"})) {
    ADD_FAILURE() << cut.Describe() << " (" << shot << ")";
  }
}

// A check started anew on a live camera and saved as a draft comes back,
// after the client is started again, with what the user put in: the
// item's remark, its score and its snapshot, which the service keeps as
// the picture the client stored; submitted from there, the snapshot still
// names its camera.
TEST_F(FrontdeskRealAppInspect, ANewChecksDraftComesBackAfterARestartWithItsRemarkScoreAndSnapshot) {
  ASSERT_NO_FATAL_FAILURE(PlayTheFirstCamera());
  ASSERT_TRUE(session_.Click("BtnVideoStartCheck"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return BelowTitle(kRelatedItem, "EditExamScore").has_value(); }, kInspectWaitMs))
      << "the task's items; " << session_.SaveScreen("new-check");
  ASSERT_NO_FATAL_FAILURE(TypeScore(kRelatedItem, "3"));
  const auto remark = [&] { return BelowTitle(kRelatedItem, "EditRemark"); };
  const std::optional<realapp::Control> box = ScrollTo(CheckListArea(), remark);
  ASSERT_TRUE(box) << "the remark box of " << kRelatedItem;
  Click(*box);
  ASSERT_TRUE(session_.screen().Type(kDraftRemark));
  ASSERT_TRUE(realapp::WaitUntil([&] { return remark().value_or(realapp::Control{}).text == kDraftRemark; }, 10000))
      << "the remark typed; the box shows \"" << remark().value_or(realapp::Control{}).text << "\"";
  ASSERT_TRUE(session_.sim().ClearJournal());
  std::time_t shot = 0;
  ASSERT_NO_FATAL_FAILURE(SnapshotFor(kRelatedItem, &shot));
  ASSERT_TRUE(ClickIn("CDlgOnlineCheck", "BtnSave"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().FindText(kDraftsKeptText).has_value(); }, kInspectWaitMs))
      << "the draft saved; " << session_.SaveScreen("new-draft-saved");
  const std::vector<Json::Value> saves = session_.sim().JournalFor(kExamineService, kDraftSavePath);
  ASSERT_EQ(saves.size(), 1u);
  Json::Value items;
  ASSERT_TRUE(Json::Reader().parse(realapp::RequestValue(saves.front(), "items"), items)) << saves.front()["body"];
  ASSERT_TRUE(items.isArray() && !items.empty() && items[0]["pic_list"].size() == 1u) << items;
  const std::string picture = items[0]["pic_list"][0]["url"].asString();
  const std::string stored = picture.substr(picture.find("/vexor-sim/"));
  EXPECT_TRUE(StorageAsked("PUT", stored)) << "the snapshot was stored before the draft named it: " << picture;

  std::string error;
  ASSERT_TRUE(session_.RestartClient(true, &error)) << error;
  ASSERT_TRUE(session_.sim().ClearJournal());
  ASSERT_TRUE(session_.WaitForWindow("CMainWnd", 60000)) << "signed in again";
  ASSERT_NO_FATAL_FAILURE(OpenTheInspectionPage());
  ASSERT_TRUE(session_.Click("BtnExamDraft"));
  // The new draft's row: the one created today.
  char today[40];
  const std::tm now = Today();
  std::snprintf(today, sizeof(today), "%04d%02d%02d ", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
  std::optional<realapp::Control> resume;
  const bool listed = realapp::WaitUntil(
      [&] {
        for (const realapp::Control& created : VisibleNamed("CMainWnd", "LbCreateTime")) {
          if (created.text.rfind(today, 0) != 0) continue;
          for (const realapp::Control& button : VisibleNamed("CMainWnd", "BtnItemContinue")) {
            if (button.rect.top < created.rect.bottom && button.rect.bottom > created.rect.top) resume = button;
          }
        }
        return resume.has_value();
      },
      kInspectWaitMs);
  ASSERT_TRUE(listed) << "a draft created today in the draft box; " << session_.SaveScreen("draft-box");
  Click(*resume);
  ASSERT_TRUE(realapp::WaitUntil([&] { return WindowShown("CDlgOnlineCheck"); }, kInspectWaitMs))
      << "the draft opens in the online check dialog";
  EXPECT_TRUE(realapp::WaitUntil([&] { return remark().value_or(realapp::Control{}).text == kDraftRemark; }, kInspectWaitMs))
      << "the remark is back; the box shows \"" << remark().value_or(realapp::Control{}).text << "\" ("
      << session_.SaveScreen("draft-back") << ")";
  EXPECT_EQ(BelowTitle(kRelatedItem, "EditExamScore").value_or(realapp::Control{}).text, "3.00");
  const auto snapshot = [&] { return BelowTitle(kRelatedItem, "ExamPic1"); };
  EXPECT_TRUE(realapp::WaitUntil([&] { return snapshot().has_value(); }, kInspectWaitMs)) << "the snapshot is back";
  EXPECT_TRUE(realapp::WaitUntil([&] { return StorageAsked("GET", stored); }, kDraftPicturesWaitMs))
      << "the stored snapshot is fetched";
  session_.SaveScreen("draft-back");

  // Submitted from the draft, the snapshot still names the camera it was
  // taken from.
  ASSERT_TRUE(session_.sim().ClearJournal());
  const auto submitted = [&] { return !session_.sim().JournalFor(kExamineService, "/store/examine/add").empty(); };
  ASSERT_TRUE(realapp::RepeatUntil(
      [&] {
        if (session_.probe().FindText(kPicturesDownloading).has_value()) {
          ClickIn("CMessageBoxDlg", "OK");
        } else if (WindowShown("DlgExamScore")) {
          ClickIn("DlgExamScore", "btnOK");
        } else {
          ClickIn("CDlgOnlineCheck", "BtnSubmit");
        }
      },
      submitted, kDraftPicturesWaitMs))
      << "the draft is submitted; " << session_.SaveScreen("draft-submit");
  const std::vector<Json::Value> adds = session_.sim().JournalFor(kExamineService, "/store/examine/add");
  Json::Value sent;
  ASSERT_TRUE(Json::Reader().parse(realapp::RequestValue(adds.front(), "items"), sent)) << adds.front()["body"];
  ASSERT_TRUE(sent.isArray() && !sent.empty() && sent[0]["pic_list"].size() == 1u) << sent;
  const Json::Value& kept = sent[0]["pic_list"][0];
  EXPECT_EQ(kept["url"].asString(), picture);
  EXPECT_EQ(kept["device_auto_id"].asInt(), kCameraDevice) << kept;
  EXPECT_EQ(kept["channel_id"].asInt(), kCameraChannelId) << kept;
}

// The playback page's online check asks the service whether the store's
// inspection widget is in use; for a store whose widget is, the check
// opens on the record the cell plays.
TEST_F(FrontdeskRealAppInspect, ThePlaybackPagesOnlineCheckOpensForAStoreWhoseWidgetIsInUse) {
  ASSERT_TRUE(session_.Click("BtnRecordReplay"));
  ASSERT_TRUE(session_.WaitForControl("ReplayWnd1")) << "the playback page";
  std::string problem;
  ASSERT_TRUE(realapp::OpenDemoCamera(session_, "East region", "Harbour City", "Harbour City Store 1", kCameraChannel,
                                      &problem))
      << problem;
  const realapp::Rect cell = session_.probe().Find("ReplayWnd1")->rect.Inset(4);
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.screen().Grab(cell).DistinctColours() > 200; }, kInspectWaitMs))
      << "the record plays in the cell";
  ASSERT_TRUE(session_.Click("BtnReplayCheck"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return WindowShown("CDlgOnlineCheck"); }, kInspectWaitMs))
      << "the online check dialog opens";
  session_.SaveScreen("playback-online-check");
}

// On a screen of 1280 by 800 pixels, in Chinese.
class FrontdeskRealAppInspectSmallScreen : public FrontdeskRealAppInspect {
 protected:
  realapp::Session::Options SessionOptions() const override {
    realapp::Session::Options options = FrontdeskRealAppInspect::SessionOptions();
    options.width = kSmallScreenWidth;
    options.height = kSmallScreenHeight;
    options.english = false;
    return options;
  }
};

// A draft continued from the draft box opens its dialog at the screen's
// right edge, clear of the main window's left part and its video; also
// when a first try found the inspection service down.
TEST_F(FrontdeskRealAppInspectSmallScreen, ADraftContinuedOpensItsDialogAtTheScreensRightEdge) {
  realapp::Control resume;
  ASSERT_NO_FATAL_FAILURE(ShowTheDraftBox(&resume));
  Json::Value down(Json::objectValue);
  down["service"] = kExamineService;
  down["method"] = "GET";
  down["path"] = kDraftDetailsPath;
  down["kind"] = "refuse";
  ASSERT_TRUE(session_.sim().Command("/fault", down));
  Click(resume);
  ASSERT_TRUE(ClickIn("CMessageBoxDlg", "OK_Center")) << "the failure is told; " << session_.SaveScreen("service-down");
  ASSERT_TRUE(realapp::WaitUntil([&] { return !WindowShown("CMessageBoxDlg"); }, kInspectWaitMs));
  EXPECT_FALSE(WindowShown("CDlgOnlineCheck")) << "no dialog without the draft";
  ASSERT_TRUE(session_.sim().Command("/clear"));
  ASSERT_NO_FATAL_FAILURE(ContinueTheDraft());
  std::optional<realapp::Control> dialog;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        dialog = session_.probe().Window("CDlgOnlineCheck");
        return dialog && dialog->visible && !dialog->rect.Empty();
      },
      kInspectWaitMs));
  EXPECT_EQ(dialog->rect.right, kSmallScreenWidth) << dialog->rect.Text() << " (" << session_.SaveScreen("draft-dialog") << ")";
  EXPECT_GT(dialog->rect.left, 0) << dialog->rect.Text();
  session_.SaveScreen("draft-dialog");
}

}  // namespace
