// The operator's tasks after an incident, in the real client over the
// demonstration world: a camera's recorded files of the day are listed in
// the record-download dialog, a ticked one downloads into an MP4 file that
// ffprobe reads as the record's whole span, and the Downloads page shows
// it composing its watermark, its row's texts whole, and completed; a
// custom span typed into the time dialog downloads with its progress
// shown, paused and started again, into one MP4 of just that span; a
// camera played again into the cell that shows it is answered at once,
// without a new stream; a day without records says so in the cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "realapp_export_fixture.h"

namespace {

// Playback, the camera, Download: the dialog lists the day's record files
// of the camera (not the request tip), a ticked file downloads as an MP4
// that ffprobe reads as H.264 video of the file's whole span, every
// picture of it, and the Downloads page shows the watermark's composition
// in its row with no text of the row cut, then counts and shows it among
// the completed tasks.
TEST_F(FrontdeskRealAppExport, ADaysRecordFileIsListedDownloadedIntoAnMp4AndShownCompleted) {
  std::optional<ListedFile> listed;
  ASSERT_NO_FATAL_FAILURE(ListTheCamerasDay(&listed));
  const realapp::Control& row = listed->name;
  EXPECT_FALSE(session_.probe().Find("LbTip").value_or(realapp::Control{}).visible) << "the request tip stays";
  session_.SaveScreen("listed");
  // The tick box is the row's first 60 pixels, left of the file name.
  session_.screen().Click(row.rect.left - 30, row.rect.CentreY());
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        for (const realapp::Control& control : session_.probe().Controls("CDownLoadDlg")) {
          if (control.rect.top == row.rect.top && control.text.find("RADIO_BUTTON_BOX.png 6 1") != std::string::npos)
            return true;
        }
        return false;
      },
      5000))
      << "the row is ticked";
  ASSERT_NO_FATAL_FAILURE(StartTheDownload());
  // While the watermark is composed the row's speed column names that
  // step, every word of it drawn.
  EXPECT_TRUE(
      WaitWhileTheExportMoves([&] { return session_.probe().Text("LbSpeed").value_or("") == "Watermark Synthesis"; }))
      << "the row while the watermark is composed: " << session_.probe().Text("LbSpeed").value_or("");
  realapp::WaitUntil([] { return false; }, 500);  // its paint
  session_.SaveScreen("composing");
  for (const realapp::TextCut& cut : session_.probe().TextCutsIn("CMainWnd", kExportRowTexts)) {
    ADD_FAILURE() << cut.Describe();
  }
  ASSERT_NO_FATAL_FAILURE(SeeItCompleted());
  std::optional<std::string> file;
  ASSERT_TRUE(realapp::WaitUntil([&] { return (file = DownloadedMp4()).has_value(); }, 10000)) << "no MP4 written";
  ExpectTheSpan(*file, static_cast<double>(listed->end - listed->start));
  ASSERT_NO_FATAL_FAILURE(SeeTheCompletedRow(*file)) << "listed as " << row.text;
  session_.SaveScreen("completed");
}

// Evidence from yesterday: the day before picked in the calendar row, the
// dialog lists the camera's record files over the whole of that day, and
// a span of one of them ("Download a custom period as one file") downloads
// into an MP4 file of just that span, every picture of it.
TEST_F(FrontdeskRealAppExport, YesterdaysRecordsAreListedAndASpanOfThemDownloadsIntoAnMp4) {
  ASSERT_NO_FATAL_FAILURE(OpenTheCameraInPlayback());
  const std::time_t yesterday = std::time(nullptr) - 86400;
  std::tm day{};
  localtime_r(&yesterday, &day);
  ASSERT_NO_FATAL_FAILURE(PickDay(day));
  ASSERT_NO_FATAL_FAILURE(OpenTheDownloadDialog());
  day.tm_hour = day.tm_min = day.tm_sec = 0;
  day.tm_isdst = -1;
  const int64_t dayStart = static_cast<int64_t>(std::mktime(&day));
  ASSERT_TRUE(realapp::WaitUntil([&] { return DialogDayStart() == dayStart; }, 10000))
      << "the dialog lists yesterday: " << session_.probe().Text("CurDate").value_or("");
  int64_t first = 0, last = 0;
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        first = last = 0;
        for (const ListedFile& file : ListedFiles()) {
          if (first == 0 || file.start < first) first = file.start;
          last = std::max(last, file.end);
        }
        return first != 0 && first <= dayStart + 3600;
      },
      20000))
      << "yesterday's first hour is not listed: the files run from " << first << " to " << last
      << ", the day starts at " << dayStart << "; the tip says " << session_.probe().Text("LbTip").value_or("");
  session_.SaveScreen("yesterday-listed");
  const int64_t from = dayStart + 10 * 3600 + 15 * 60;
  const int64_t to = from + 30;
  ASSERT_NO_FATAL_FAILURE(TypeTheSpan(from, to));
  ASSERT_TRUE(session_.Click("CBoxCustomTimer"));
  ASSERT_NO_FATAL_FAILURE(StartTheDownload());
  ASSERT_NO_FATAL_FAILURE(SeeItCompleted());
  ExpectTheFileOfTheSpan(static_cast<double>(to - from));
  session_.SaveScreen("yesterday-completed");
}

// The day before picked right after the camera was opened, while its play
// is still being asked for (the simulator holds every play token): once the
// camera plays, the calendar and the download dialog still hold that day,
// where its start put them back to today and the dialog listed today's
// files.
TEST_F(FrontdeskRealAppExport, ADayPickedWhileTheCameraIsStillAskedForHoldsOnceItPlays) {
  ASSERT_TRUE(session_.Click("BtnRecordReplay"));
  ASSERT_TRUE(session_.WaitForControl("ReplayWnd1")) << "the playback page";
  const auto tokens = [&] {
    return session_.sim().JournalFor(realapp::kPlayTokenService, realapp::kPlayTokenPath).size();
  };
  const size_t tokensBefore = tokens();
  Json::Value slow(Json::objectValue);
  slow["service"] = realapp::kPlayTokenService;
  slow["method"] = "GET";
  slow["path"] = realapp::kPlayTokenPath;
  slow["kind"] = "delay";
  slow["delay_ms"] = 60000;
  ASSERT_TRUE(session_.sim().Command("/fault", slow));
  ASSERT_NO_FATAL_FAILURE(DoubleClickTheCamera());
  ASSERT_TRUE(realapp::WaitUntil([&] { return tokens() > tokensBefore; }, 20000)) << "the camera's play asked for";
  const std::time_t yesterday = std::time(nullptr) - 86400;
  std::tm day{};
  localtime_r(&yesterday, &day);
  char date[32];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
  ASSERT_NO_FATAL_FAILURE(PickDay(day));
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("BtnDate").value_or("") == date; }, 10000))
      << "the calendar while the play is asked for: " << session_.probe().Text("BtnDate").value_or("");
  ASSERT_TRUE(session_.sim().Command("/clear")) << "the play token let go";
  const realapp::Rect cell = session_.probe().Find("ReplayWnd1").value_or(realapp::Control{}).rect.Inset(4);
  ASSERT_TRUE(ShowsPicture(cell)) << "the camera plays; " << session_.SaveScreen("no-picture");
  ASSERT_NO_FATAL_FAILURE(OpenTheDownloadDialog());
  day.tm_hour = day.tm_min = day.tm_sec = 0;
  day.tm_isdst = -1;
  const int64_t dayStart = static_cast<int64_t>(std::mktime(&day));
  EXPECT_TRUE(realapp::WaitUntil([&] { return DialogDayStart() == dayStart; }, 10000))
      << "the dialog lists the day picked: " << session_.probe().Text("CurDate").value_or("") << "; "
      << session_.SaveScreen("dialog-day");
  EXPECT_EQ(session_.probe().Text("BtnDate").value_or(""), date) << "the calendar once the camera plays";
}

// Logging out while a download's watermark is composed: the composition is
// cancelled, so the window leaves at once (it froze until the pass ended,
// the logout waiting for the thread that ran it); signed in again, the
// task's watermark is composed again by itself.
TEST_F(FrontdeskRealAppExport, LoggingOutWhileTheWatermarkIsComposedLeavesAtOnce) {
  ASSERT_NO_FATAL_FAILURE(ExportTenMinutesUntilTheWatermarkIsComposed());
  const std::optional<realapp::Control> main = session_.probe().Window("CMainWnd");
  ASSERT_TRUE(main && main->visible);
  const int x = main->rect.CentreX(), y = main->rect.CentreY();
  ASSERT_EQ(session_.screen().TopWindowAt(x, y), main->window) << "the main window on top";
  ASSERT_TRUE(session_.ClickUntilShown("BtnMenu", "menu_logout")) << "the account menu";
  ASSERT_TRUE(session_.Click("menu_logout"));
  // Read from the X server: a frozen client answers no probe.
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.screen().TopWindowAt(x, y) != main->window; }, 10000))
      << "the main window stays while the watermark is composed";
  session_.SaveScreen("logged-out");
  std::string error;
  ASSERT_TRUE(session_.AdoptRestartedClient(kExportSignInWaitMs, &error)) << error;
  ASSERT_TRUE(session_.WaitForWindow("CLoginDlg", kExportSignInWaitMs));
  ASSERT_TRUE(session_.DismissUpdateOffer());
  ASSERT_TRUE(session_.SubmitLogin(session_.sim().Account(), session_.sim().Password())) << session_.Problem();
  ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kExportSignInWaitMs)) << "signed in again";
  // The announcement of a sign-in at the dialog comes a while after the
  // main window, over whatever the user clicked meanwhile.
  ASSERT_TRUE(session_.DismissAnnouncement()) << "the world's announcement";
  EXPECT_FALSE(DownloadedMp4()) << "the cancelled composition wrote a file";
  ASSERT_NO_FATAL_FAILURE(SeeTheWatermarkComposedAgain());
  session_.SaveScreen("signed-in-again");
}

// The program quit (the main window's close button, "Quit the program")
// while a download's watermark is composed: started again and signed in,
// the Downloads page shows the task composing its watermark again, its
// percentage growing, where it stood paused at the download's share until
// the user started it again.
TEST_F(FrontdeskRealAppExport, AWatermarkComposedWhenTheProgramQuitsIsComposedAgainAtItsNextStart) {
  ASSERT_NO_FATAL_FAILURE(ExportTenMinutesUntilTheWatermarkIsComposed());
  ASSERT_TRUE(session_.ClickIn("CMainWnd", "BtnClose")) << "the main window's close button";
  // The question how to close offers to quit, its first choice.
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.ClickIn("CQuitDlg", "BtnOK"); }, 10000))
      << "the question how to close";
  ASSERT_TRUE(realapp::WaitUntil([&] { return !session_.client().Running(); }, kExportSignInWaitMs))
      << "the program does not quit";
  EXPECT_FALSE(DownloadedMp4()) << "the cancelled composition wrote a file";

  std::string error;
  ASSERT_TRUE(session_.RestartClient(true, &error)) << error;
  ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kExportSignInWaitMs)) << "signed in again";
  ASSERT_NO_FATAL_FAILURE(SeeTheWatermarkComposedAgain());
  session_.SaveScreen("composed-again-after-restart");
}

// A whole record file asked for while another download's watermark is
// composed waits behind the pass; deleted then (Delete, the question
// answered OK), its row leaves the running tasks at once and the dustbin
// holds it, while the pass goes on. The delete stood unanswered until the
// pass ended.
TEST_F(FrontdeskRealAppExport, AWaitingTaskDeletedWhileTheWatermarkIsComposedGoesToTheDustbinAtOnce) {
  ASSERT_NO_FATAL_FAILURE(ExportTenMinutesUntilTheWatermarkIsComposed());

  // A whole file of the same camera, ticked and asked for: it waits. The
  // camera is opened again: its playback may have ended while the pass ran.
  ASSERT_NO_FATAL_FAILURE(PlayTheCameraAgain());
  ASSERT_NO_FATAL_FAILURE(OpenTheDownloadDialog());
  std::optional<ListedFile> listed = ShortestListedFile();
  ASSERT_TRUE(listed) << "no record file listed";
  ASSERT_TRUE(ScrollIntoView(&*listed)) << "the file's row is not shown";
  session_.screen().Click(listed->name.rect.left - 30, listed->name.rect.CentreY());
  ASSERT_NO_FATAL_FAILURE(StartTheDownload());
  std::optional<realapp::Control> waiting;
  ASSERT_TRUE(realapp::WaitUntil([&] { return (waiting = WaitingRow()).has_value(); }, 20000))
      << "no waiting row beside the composed one";
  const std::string name = waiting->text;
  session_.SaveScreen("waiting-behind-the-pass");

  session_.screen().Click(waiting->rect.CentreX(), waiting->rect.CentreY());
  ASSERT_TRUE(session_.Click("BtnDLDel"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.ClickIn("CMessageBoxDlg", "OK"); }, 10000))
      << "the question whether to delete";
  EXPECT_TRUE(realapp::WaitUntil([&] { return !RunningRowNamed(name); }, 20000))
      << "the deleted row stays among the running tasks";
  EXPECT_EQ(session_.probe().Text("LbSpeed").value_or(""), "Watermark Synthesis") << "the pass goes on";
  session_.SaveScreen("deleted-during-the-pass");
  EXPECT_TRUE(realapp::WaitUntil(
      [&] { return session_.probe().Text("BtnDustbin").value_or("").find('1') != std::string::npos; }, 10000))
      << "the dustbin's count: " << session_.probe().Text("BtnDustbin").value_or("");
  const std::string composed = RunningRows().empty() ? std::string() : RunningRows().front().first.text;
  ASSERT_TRUE(session_.Click("BtnDustbin"));
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const std::optional<realapp::Control> row = session_.probe().FindText(name);
        const std::optional<realapp::Control> running = session_.probe().FindText(composed);
        return row && row->visible && !(running && running->visible);
      },
      10000))
      << "the dustbin does not list " << name;
  realapp::WaitUntil([] { return false; }, 500);  // its paint
  session_.SaveScreen("in-the-dustbin");
}

// The listed size in bytes of a size text as the rows write it ("7.30MB").
double ListedBytes(const std::string& text) {
  char unit[8] = {};
  double value = 0;
  if (std::sscanf(text.c_str(), "%lf%7s", &value, unit) != 2) return -1;
  const std::string u = unit;
  if (u == "KB") return value * 1024;
  if (u == "MB") return value * 1048576;
  if (u == "GB") return value * 1073741824;
  return u == "B" ? value : -1;
}

// An export as the operator makes it: a span typed after ticking "one
// file" keeps the box ticked; the Downloads page's percentage only grows
// over the download and the watermark pass, the state picture changes
// when the pass begins, the completed row lists the size of the file
// written; the same span asked again is refused with its reason, and the
// dialog stays.
TEST_F(FrontdeskRealAppExport, AnExportsProgressOnlyGrowsAndItsListedSizeIsTheFiles) {
  ASSERT_NO_FATAL_FAILURE(OpenTheCameraInPlayback());
  ASSERT_NO_FATAL_FAILURE(OpenTheDownloadDialog());
  std::optional<ListedFile> longest;
  // From the second whole minute inside the file: a span of 40 s before
  // this one is asked for too, and lies inside the file whatever second
  // the file began at. Two minutes more stay after it: a span that begins
  // in a record's last two minutes is moved to the next record.
  ASSERT_NO_FATAL_FAILURE(ListALongFile(120 + 40 + 120, &longest));
  const int64_t from = longest->start / 60 * 60 + 120;
  const int64_t to = from + 40;
  // The box ticked first, then the span: it stays ticked.
  const std::optional<realapp::Control> box = session_.probe().Find("CBoxCustomTimer");
  ASSERT_TRUE(box && box->visible);
  const realapp::Image unticked = session_.screen().Grab(box->rect);
  ASSERT_TRUE(session_.Click("CBoxCustomTimer"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.screen().Grab(box->rect).DiffersFrom(unticked) > 0; }, 5000))
      << "the box shows no tick";
  ASSERT_NO_FATAL_FAILURE(TypeTheSpan(from, to));
  realapp::WaitUntil([] { return false; }, 500);  // the list's paint
  // The pointer is off the box now, as before it was ticked.
  EXPECT_GT(session_.screen().Grab(box->rect).DiffersFrom(unticked), 0u) << "a new start or end unticked the box";
  session_.SaveScreen("export-span-typed");
  // The record server sends at the camera's rate, so the download's
  // percentage is seen before the pass's.
  Json::Value pace(Json::objectValue);
  pace["pictures_per_second"] = static_cast<int>(kExportFrameRate);
  ASSERT_TRUE(session_.sim().Command("/record/pace", pace)) << "the record server's pace";
  ASSERT_NO_FATAL_FAILURE(StartTheDownload());

  std::vector<int> seen;
  std::optional<realapp::Image> downloading, composing;
  ASSERT_TRUE(WaitWhileTheExportMoves(
      [&] {
        const int percent = ShownPercent();
        const std::string speed = session_.probe().Text("LbSpeed").value_or("");
        const std::optional<realapp::Control> state = session_.probe().Find("State");
        if (percent >= 0 && (seen.empty() || seen.back() != percent)) seen.push_back(percent);
        if (state && state->visible) {
          realapp::Image picture = session_.screen().Grab(state->rect);
          if (speed == "Watermark Synthesis") {
            if (!composing) composing = picture;
          } else if (percent >= 0 && !downloading) {
            downloading = picture;
          }
        }
        const std::string finished = session_.probe().Text("BtnDownLoadFin").value_or("");
        return finished.rfind("Completed", 0) == 0 && finished.find('1') != std::string::npos;
      }))
      << "not completed: " << session_.probe().Text("LbPer").value_or("") << " "
      << session_.probe().Text("LbSpeed").value_or("");
  std::string trail;
  for (int percent : seen) trail += std::to_string(percent) + " ";
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "the percentage fell back: " << trail;
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int p) { return p > 0 && p < 40; }))
      << "no download seen: " << trail;
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int p) { return p > 40; })) << "no pass seen: " << trail;
  pace["pictures_per_second"] = 0;
  ASSERT_TRUE(session_.sim().Command("/record/pace", pace));
  ASSERT_TRUE(downloading && composing) << "the state picture of each step";
  EXPECT_GT(composing->DiffersFrom(*downloading), 0u) << "the state picture stays the download's while it composes";

  const std::string file = ExpectTheFileOfTheSpan(static_cast<double>(to - from));
  ASSERT_FALSE(file.empty());
  const double bytes = static_cast<double>(std::filesystem::file_size(file));
  // The size on the completed row of the file.
  const std::string shown = std::filesystem::path(file).filename().string();
  std::string listed;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        const std::vector<realapp::Control> controls = session_.probe().Controls("CMainWnd");
        for (const realapp::Control& name : controls) {
          if (!name.visible || name.name != "LbFileName" || name.text != shown) continue;
          for (const realapp::Control& size : controls) {
            if (size.visible && size.name == "LbFileSize" && size.rect.top == name.rect.top) listed = size.text;
          }
        }
        return !listed.empty();
      },
      5000))
      << "no size on the completed row of " << shown;
  EXPECT_NEAR(ListedBytes(listed), bytes, bytes * 0.01) << "listed " << listed << ", written " << bytes << " bytes";
  session_.SaveScreen("export-completed");

  // The same span again (the camera opened again: its playback may have
  // ended meanwhile): refused, with the reason.
  ASSERT_NO_FATAL_FAILURE(PlayTheCameraAgain());
  ASSERT_NO_FATAL_FAILURE(OpenTheDownloadDialog());
  ASSERT_NO_FATAL_FAILURE(ListTheDayOf(from));
  ASSERT_NO_FATAL_FAILURE(TypeTheSpan(from, to));
  ASSERT_TRUE(session_.Click("CBoxCustomTimer"));
  ASSERT_TRUE(session_.Click("BtnDownFile"));
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const std::optional<realapp::Control> notice = session_.probe().FindText("File name already exists");
        return notice && notice->visible;
      },
      10000))
      << "the second export of the span says nothing";
  const std::optional<realapp::Control> dialog = session_.probe().Window("CDownLoadDlg");
  ASSERT_TRUE(dialog && dialog->visible) << "the dialog closed on a refusal";
  session_.SaveScreen("export-refused");
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        const std::optional<realapp::Control> notice = session_.probe().FindText("File name already exists");
        if (!notice || !notice->visible) return true;
        session_.ClickIn("CMessageBoxDlg", "OK_Center");
        return false;
      },
      10000))
      << "the notice stays";

  // Another span of the same record file (before the first: each end is
  // held on its side of the other): a download of its own, beside the
  // first one's file.
  ASSERT_NO_FATAL_FAILURE(TypeTheSpan(from - 40, from - 20));
  ASSERT_NO_FATAL_FAILURE(StartTheDownload());
  EXPECT_TRUE(WaitWhileTheExportMoves([&] {
    const std::string finished = session_.probe().Text("BtnDownLoadFin").value_or("");
    return finished.rfind("Completed", 0) == 0 && finished.find('2') != std::string::npos;
  }))
      << "the second span is not completed: " << session_.probe().Text("BtnDownLoading").value_or("") << " / "
      << session_.probe().Text("BtnDownLoadFin").value_or("");
  size_t files = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(session_.client().DataFolder(), ec)) {
    if (entry.path().extension() == ".mp4" && entry.is_regular_file(ec)) ++files;
  }
  EXPECT_EQ(files, 2u) << "one file of each span";
}

// The client starts the desktop's opener through PATH: here a stand-in
// that writes down what it was asked to open.
class FrontdeskRealAppExportOpen : public FrontdeskRealAppExport {
 protected:
  void SetUp() override {
    const std::string bin = opened_.substr(0, opened_.rfind('/'));
    std::filesystem::create_directories(bin);
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << opened_ << "'\n";
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin + ":" + path_).c_str(), 1);
    FrontdeskRealAppExport::SetUp();
  }
  void TearDown() override { setenv("PATH", path_.c_str(), 1); }

  std::string Opened() const {
    std::ifstream in(opened_);
    std::string all, line;
    while (std::getline(in, line)) all += line + "\n";
    return all;
  }

  static std::string FreshFile(const char* name) {
    char folder[] = "/tmp/vexor-opener-XXXXXX";
    return mkdtemp(folder) ? std::string(folder) + "/bin/" + name : std::string();
  }
  ~FrontdeskRealAppExportOpen() override {
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(opened_).parent_path().parent_path(), ec);
  }

  std::string opened_ = FreshFile("opened.txt");
  std::string path_;
};

// A finished download, chosen in the Downloads page's completed view, opens
// with "play": the desktop's opener is handed the MP4 file itself.
TEST_F(FrontdeskRealAppExportOpen, PlayOpensTheFinishedMp4InTheDesktopsPlayer) {
  std::optional<ListedFile> listed;
  ASSERT_NO_FATAL_FAILURE(ListTheCamerasDay(&listed));
  session_.screen().Click(listed->name.rect.left - 30, listed->name.rect.CentreY());
  ASSERT_NO_FATAL_FAILURE(StartTheDownload());
  ASSERT_NO_FATAL_FAILURE(SeeItCompleted());
  std::optional<std::string> file;
  ASSERT_TRUE(realapp::WaitUntil([&] { return (file = DownloadedMp4()).has_value(); }, 10000)) << "no MP4 written";
  ASSERT_NO_FATAL_FAILURE(SeeTheCompletedRow(*file));
  const std::string shown = std::filesystem::path(*file).filename().string();
  ASSERT_TRUE(session_.ClickText(shown)) << "the row chosen";
  ASSERT_TRUE(session_.WaitForControl("BtnDLLookVideo"));
  ASSERT_TRUE(session_.Click("BtnDLLookVideo"));
  const std::string expected = std::filesystem::canonical(*file).string() + "\n";
  EXPECT_TRUE(realapp::WaitUntil([&] { return Opened() == expected; }, 10000))
      << "opened: [" << Opened() << "], the file: " << expected;
  session_.SaveScreen("played");
}

// A custom span inside one listed file ("Download a custom period as one
// file"): its two ends typed into the time dialog, the box ticked, the
// download starts by itself. While the record server sends at the
// camera's rate, the Downloads page shows the task's percentage and bar
// grow; paused, the task stands still and keeps what it received; started
// again, it goes on from there, and ends as one completed MP4 named by the
// span that holds just the half minute asked for, every picture of them.
// (Half a minute: the watermark pass encodes every picture again, and two
// minutes of them outlasted the test's time on a loaded machine.)
TEST_F(FrontdeskRealAppExport, ACustomSpanDownloadsWithItsProgressPausedAndResumedIntoOneMp4OfTheSpan) {
  ASSERT_NO_FATAL_FAILURE(OpenTheCameraInPlayback());
  ASSERT_NO_FATAL_FAILURE(OpenTheDownloadDialog());
  std::optional<ListedFile> longest;
  ASSERT_NO_FATAL_FAILURE(ListALongFile(600, &longest));
  // Half a minute from five minutes into the record, from a whole minute.
  const int64_t from = (longest->start + 300) / 60 * 60 + 60;
  const int64_t to = from + 30;
  ASSERT_NO_FATAL_FAILURE(TypeTheSpan(from, to));
  ASSERT_TRUE(session_.Click("CBoxCustomTimer"));
  Json::Value pace(Json::objectValue);
  pace["pictures_per_second"] = static_cast<int>(kExportFrameRate);
  ASSERT_TRUE(session_.sim().Command("/record/pace", pace)) << "the record server's pace";
  ASSERT_NO_FATAL_FAILURE(StartTheDownload());

  // The percentage and the bar grow while the task downloads.
  int first = -1;
  ASSERT_TRUE(realapp::WaitUntil([&] { return (first = ShownPercent()) >= 1; }, 30000))
      << "no percentage shown: " << session_.probe().Text("LbPer").value_or("");
  const std::optional<realapp::Control> bar = session_.probe().Find("Progress");
  ASSERT_TRUE(bar && bar->visible) << "the progress bar";
  const realapp::Image barBefore = session_.screen().Grab(bar->rect);
  EXPECT_TRUE(realapp::WaitUntil([&] { return ShownPercent() >= first + 5; }, 30000))
      << "the percentage stays at " << ShownPercent();
  EXPECT_GT(session_.screen().Grab(bar->rect).DiffersFrom(barBefore), 0u) << "the bar stood still";
  session_.SaveScreen("custom-progress");
  EXPECT_NE(session_.probe().Text("LbSpeed").value_or("0B/s"), "0B/s") << "a speed while it downloads";

  // Paused: the percentage and the side file stand still, the speed is 0.
  const std::optional<realapp::Control> name = session_.probe().Find("LbFileName");
  ASSERT_TRUE(name && name->visible) << "the task's row";
  session_.screen().Click(name->rect.CentreX(), name->rect.CentreY());
  ASSERT_TRUE(session_.Click("BtnDLPause"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("LbSpeed").value_or("") == "0B/s"; }, 15000))
      << "the speed once paused: " << session_.probe().Text("LbSpeed").value_or("");
  const int paused = ShownPercent();
  const uintmax_t kept = VideoSideFileBytes();
  EXPECT_LT(paused, 99) << "paused before its end";
  EXPECT_GT(kept, 0u) << "what it received is kept";
  realapp::WaitUntil([] { return false; }, 3000);
  EXPECT_EQ(ShownPercent(), paused) << "a paused task goes on";
  EXPECT_EQ(VideoSideFileBytes(), kept) << "a paused task goes on writing";
  EXPECT_FALSE(DownloadedMp4()) << "a paused task is composed";
  session_.SaveScreen("custom-paused");

  // Started again: it goes on from what it kept.
  ASSERT_TRUE(session_.Click("BtnDLStart"));
  uintmax_t smallest = kept;
  int lowest = paused;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        const uintmax_t bytes = VideoSideFileBytes();
        smallest = std::min(smallest, bytes);
        const int percent = ShownPercent();
        if (percent >= 0) lowest = std::min(lowest, percent);
        return bytes > kept && ShownPercent() > paused;
      },
      30000))
      << "the task does not go on: " << VideoSideFileBytes() << " bytes, " << ShownPercent() << "%";
  EXPECT_EQ(smallest, kept) << "the side file was written anew";
  EXPECT_EQ(lowest, paused) << "the task started from nothing again";
  session_.SaveScreen("custom-resumed");
  pace["pictures_per_second"] = 0;
  ASSERT_TRUE(session_.sim().Command("/record/pace", pace));

  ASSERT_NO_FATAL_FAILURE(SeeItCompleted());
  std::optional<std::string> file;
  ASSERT_TRUE(realapp::WaitUntil([&] { return (file = DownloadedMp4()).has_value(); }, 10000)) << "no MP4 written";
  std::tm local{};
  const std::time_t start = static_cast<std::time_t>(from);
  localtime_r(&start, &local);
  char stamp[16];
  std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
  EXPECT_NE(file->find(stamp), std::string::npos) << "the file is named by the span's start: " << *file;
  ExpectTheSpan(*file, static_cast<double>(to - from));
  ASSERT_NO_FATAL_FAILURE(SeeTheCompletedRow(*file));
  session_.SaveScreen("custom-completed");
}

// Live view: the camera plays in the first cell; dragged from the tree onto
// that cell again, the cell is answered at once: no loading notice stays
// over it, no new stream is started and the picture goes on moving.
TEST_F(FrontdeskRealAppExport, ACameraPlayedAgainIntoItsOwnCellIsAnsweredAtOnceWithoutANewStream) {
  const realapp::Rect cell = session_.probe().Find("VideoWnd0")->rect.Inset(4);
  ASSERT_NO_FATAL_FAILURE(DoubleClickTheCamera());
  ASSERT_TRUE(ShowsPicture(cell)) << "the camera plays in the first cell";
  const size_t requests = LoggedLines(kExportPlayRequest);
  const size_t started = LoggedLines(kExportStreamStart);
  ASSERT_GT(started, 0u) << "the player module logs its starts";
  const std::optional<realapp::Control> row = session_.probe().FindText(kExportChannel);
  ASSERT_TRUE(row && row->visible);
  realapp::Screen& screen = session_.screen();
  screen.Move(row->rect.CentreX(), row->rect.CentreY());
  screen.Press(1);
  for (int step = 1; step <= 8; ++step) {
    screen.Move(row->rect.CentreX() + (cell.CentreX() - row->rect.CentreX()) * step / 8,
                row->rect.CentreY() + (cell.CentreY() - row->rect.CentreY()) * step / 8);
  }
  screen.Release(1);
  const auto loadingShown = [&] {
    const std::optional<realapp::Control> notice = session_.probe().FindText("The video stream load");
    return notice && notice->visible && notice->rect.CentreX() >= cell.left && notice->rect.CentreX() < cell.right &&
           notice->rect.CentreY() >= cell.top && notice->rect.CentreY() < cell.bottom;
  };
  ASSERT_TRUE(realapp::WaitUntil([&] { return LoggedLines(kExportPlayRequest) > requests; }, 5000))
      << "the drop asked the player module to play the camera";
  EXPECT_TRUE(realapp::WaitUntil([&] { return !loadingShown(); }, 2000)) << "the cell sits in loading";
  session_.SaveScreen("played-again");
  EXPECT_EQ(LoggedLines(kExportStreamStart), started) << "the cell's stream was started again";
  const realapp::Image before = screen.Grab(cell);
  EXPECT_TRUE(realapp::WaitUntil([&] { return screen.Grab(cell).DiffersFrom(before) > before.pixels.size() / 50; }, 5000))
      << "the picture stopped";
  EXPECT_FALSE(loadingShown()) << "the loading notice came back";
}

// A day without records, picked in the calendar row for a source: the
// cell says that the time holds no video within 5 s, and no loading notice
// climbs over it afterwards.
struct NoRecordDay {
  const char* sourceItem;  // the item of the source menu
  int daysBack;            // local and cloud records reach seven days back
};

class FrontdeskRealAppNoRecordDay : public FrontdeskRealAppExport, public ::testing::WithParamInterface<NoRecordDay> {};

TEST_P(FrontdeskRealAppNoRecordDay, ShowsThatTheTimeHoldsNoVideo) {
  ASSERT_TRUE(session_.Click("BtnRecordReplay"));
  ASSERT_TRUE(session_.WaitForControl("ReplayWnd1")) << "the playback page";
  const realapp::Rect cell = session_.probe().Find("ReplayWnd1")->rect;
  ASSERT_NO_FATAL_FAILURE(DoubleClickTheCamera());
  ASSERT_TRUE(ShowsPicture(cell.Inset(4))) << "the camera plays in the first cell";
  ASSERT_TRUE(session_.ClickUntilShown("BtnReVideoSource", GetParam().sourceItem)) << "the source menu";
  ASSERT_TRUE(session_.Click(GetParam().sourceItem));
  const std::time_t back = std::time(nullptr) - static_cast<std::time_t>(GetParam().daysBack) * 86400;
  std::tm day{};
  localtime_r(&back, &day);
  ASSERT_NO_FATAL_FAILURE(PickDay(day));
  const auto shownInCell = [&](const char* text) {
    const std::optional<realapp::Control> shown = session_.probe().FindText(text);
    return shown && shown->visible && shown->rect.CentreX() >= cell.left && shown->rect.CentreX() < cell.right &&
           shown->rect.CentreY() >= cell.top && shown->rect.CentreY() < cell.bottom;
  };
  EXPECT_TRUE(realapp::WaitUntil([&] { return shownInCell("The current time"); }, 5000))
      << "no no-record text; loading shown: " << shownInCell("The video stream load");
  session_.SaveScreen("no-record");
  EXPECT_FALSE(realapp::WaitUntil([&] { return shownInCell("The video stream load"); }, 3000))
      << "the loading notice climbs over the cell";
  EXPECT_TRUE(shownInCell("The current time")) << "the no-record text went";
}

INSTANTIATE_TEST_SUITE_P(Sources, FrontdeskRealAppNoRecordDay,
                         ::testing::Values(NoRecordDay{"Local_Source", 9}, NoRecordDay{"All_Source", 9}),
                         [](const ::testing::TestParamInfo<NoRecordDay>& info) {
                           return std::string(info.param.sourceItem).substr(0, std::string(info.param.sourceItem).find('_'));
                         });

// A save folder longer than the box, typed in as a user would: the box
// shows the folder's start and end with no text cut, while it is typed and
// after, pointing at it shows the whole folder, and the download lands in
// it.
TEST_F(FrontdeskRealAppExport, ALongSaveFolderShowsItsEndsAndWholeInItsTooltipAndTheFileLandsThere) {
  std::optional<ListedFile> listed;
  ASSERT_NO_FATAL_FAILURE(ListTheCamerasDay(&listed));
  const std::string folder = session_.client().DataFolder() + "Users/" + session_.sim().Account() +
                             "/recordsave/exports of the regional managers/stores of the east region/";
  // A folder of the user's, as the folder picker offers existing ones.
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(session_.TypeInto("EditSavePath", folder)) << session_.Problem();
  ASSERT_TRUE(session_.ClickIn("CDownLoadDlg", "LbDownloadName")) << "the focus leaves the box";
  const std::optional<realapp::Control> box = session_.probe().Find("EditSavePath");
  ASSERT_TRUE(box && box->visible);
  EXPECT_TRUE(realapp::WaitUntil([&] { return !session_.probe().Find("EditSavePath")->focused; }, 5000));
  realapp::WaitUntil([] { return false; }, 500);  // its paint
  session_.SaveScreen("long-folder");
  for (const realapp::TextCut& cut : session_.probe().TextCutsIn("CDownLoadDlg", {"EditSavePath"}))
    ADD_FAILURE() << cut.Describe();
  EXPECT_EQ(session_.probe().Text("EditSavePath").value_or(""), folder) << "the box keeps the whole folder";
  session_.screen().Move(box->rect.CentreX(), box->rect.CentreY());
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const std::optional<realapp::Control> tip = session_.probe().Find("tooltip_text");
        return tip && tip->visible && session_.probe().Text("tooltip_text").value_or("") == folder;
      },
      10000))
      << "the tooltip shows the whole folder: " << session_.probe().Text("tooltip_text").value_or("(none)");
  session_.SaveScreen("long-folder-tooltip");

  // The tick box is the row's first 60 pixels, left of the file name.
  session_.screen().Click(listed->name.rect.left - 30, listed->name.rect.CentreY());
  ASSERT_NO_FATAL_FAILURE(StartTheDownload());
  ASSERT_NO_FATAL_FAILURE(SeeItCompleted());
  std::optional<std::string> file;
  ASSERT_TRUE(realapp::WaitUntil([&] { return (file = DownloadedMp4()).has_value(); }, 10000)) << "no MP4 written";
  EXPECT_EQ(file->rfind(folder, 0), 0u) << *file;
}

}  // namespace

namespace {

// The text of the notice box on screen ("" when none is).
std::string ShownNotice(realapp::Session& session) {
  for (const realapp::Control& control : session.probe().Controls("CMessageBoxDlg"))
    if (control.visible && control.name == "note") return control.text;
  return std::string();
}

}  // namespace

// A save folder typed in whose folders do not exist yet: they are made, and
// the download lands in them.
TEST_F(FrontdeskRealAppExport, ATypedSaveFolderWhoseParentsDoNotExistIsMadeAndTheFileLandsThere) {
  std::optional<ListedFile> listed;
  ASSERT_NO_FATAL_FAILURE(ListTheCamerasDay(&listed));
  const std::string folder =
      session_.client().DataFolder() + "Users/" + session_.sim().Account() + "/new exports/east/region one/";
  ASSERT_FALSE(std::filesystem::exists(session_.client().DataFolder() + "Users/" + session_.sim().Account() +
                                       "/new exports"));
  ASSERT_TRUE(session_.TypeInto("EditSavePath", folder)) << session_.Problem();
  session_.screen().Click(listed->name.rect.left - 30, listed->name.rect.CentreY());
  ASSERT_NO_FATAL_FAILURE(StartTheDownload()) << "notice: " << ShownNotice(session_);
  ASSERT_NO_FATAL_FAILURE(SeeItCompleted());
  std::optional<std::string> file;
  ASSERT_TRUE(realapp::WaitUntil([&] { return (file = DownloadedMp4()).has_value(); }, 10000)) << "no MP4 written";
  EXPECT_EQ(file->rfind(folder, 0), 0u) << *file;
}

// A save folder that cannot be made (a file stands where one of its folders
// would be): the dialog says so and why, stays open, and nothing starts.
TEST_F(FrontdeskRealAppExport, ASaveFolderThatCannotBeMadeIsNamedWithWhyAndNothingStarts) {
  std::optional<ListedFile> listed;
  ASSERT_NO_FATAL_FAILURE(ListTheCamerasDay(&listed));
  const std::string user = session_.client().DataFolder() + "Users/" + session_.sim().Account() + "/";
  std::filesystem::create_directories(user);
  std::ofstream(user + "a file").put('x');
  const std::string folder = user + "a file/exports/";
  ASSERT_TRUE(session_.TypeInto("EditSavePath", folder)) << session_.Problem();
  session_.screen().Click(listed->name.rect.left - 30, listed->name.rect.CentreY());
  ASSERT_TRUE(session_.ClickIn("CDownLoadDlg", "BtnDownFile"));
  std::string notice;
  EXPECT_TRUE(realapp::WaitUntil([&] { return !(notice = ShownNotice(session_)).empty(); }, 10000))
      << "Download says nothing";
  session_.SaveScreen("folder-not-made");
  EXPECT_NE(notice.find("cannot be created: a file of that name stands in its way"), std::string::npos) << notice;
  EXPECT_NE(notice.find(folder), std::string::npos) << "names the folder: " << notice;
  ASSERT_TRUE(session_.ClickIn("CMessageBoxDlg", "OK_Center"));
  const std::optional<realapp::Control> dialog = session_.probe().Window("CDownLoadDlg");
  EXPECT_TRUE(dialog && dialog->visible) << "the dialog stays open to choose another folder";
  const std::string running = session_.probe().Text("BtnDownLoading").value_or("");
  EXPECT_EQ(running.find_first_of("0123456789"), std::string::npos) << "no task started: " << running;
}
