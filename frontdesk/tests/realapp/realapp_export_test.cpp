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
#include <unistd.h>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr int kExportSignInWaitMs = 60000;
// The camera's pictures a second.
constexpr double kExportFrameRate = 25;
// A composition with the account's watermark encodes every picture again
// (two minutes of the camera take well over a minute); the wait ends
// before the test runner gives up on the test.
constexpr int kExportComposeWaitMs = 200000;
// The longest record file a whole-file download composes within that wait.
constexpr int64_t kWholeFileLongestSeconds = 120;
// The world's first camera: its recorder's day holds device records.
constexpr char kExportStore[] = "Harbour City Store 1";
constexpr char kExportChannel[] = "Entrance[";
// Record files of that camera are named by its serial and channel.
constexpr char kExportRecordName[] = "VXD0000001_1_";
// The player module's log lines of every play request it takes and of every
// stream it starts in a window.
constexpr char kExportPlayRequest[] = "[StartPlayWindow] hPlayWnd=";
constexpr char kExportStreamStart[] = "[StartPlay] hPlayWnd=";
// The texts of a row of the Downloads page's running tasks.
const std::vector<std::string> kExportRowTexts = {"LbFileName", "LbStartTime", "LbEndTime",
                                                  "LbFileSize", "LbPer",       "LbSpeed"};

class FrontdeskRealAppExport : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    realapp::Session::Options options;
    options.textCuts = true;
    ASSERT_TRUE(session_.Start(options, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kExportSignInWaitMs)) << "signed in by hand-over";
    ASSERT_TRUE(session_.WaitForControl("VideoWnd0")) << "the live grid";
  }

  void DoubleClickTheCamera() {
    std::string problem;
    ASSERT_TRUE(realapp::OpenDemoCamera(session_, "East region", "Harbour City", kExportStore, kExportChannel, &problem))
        << problem;
  }

  // The playback page, the camera opened in its first cell.
  void OpenTheCameraInPlayback() {
    ASSERT_TRUE(session_.Click("BtnRecordReplay"));
    ASSERT_TRUE(session_.WaitForControl("ReplayWnd1")) << "the playback page";
    ASSERT_NO_FATAL_FAILURE(DoubleClickTheCamera());
  }

  // The one MP4 file written, of the span's seconds (ffprobe), listed among
  // the completed tasks; its path.
  std::string ExpectTheFileOfTheSpan(double seconds) {
    std::optional<std::string> file;
    EXPECT_TRUE(realapp::WaitUntil([&] { return (file = DownloadedMp4()).has_value(); }, 10000)) << "no MP4 written";
    if (!file) return std::string();
    ExpectTheSpan(*file, seconds);
    SeeTheCompletedRow(*file);
    return *file;
  }

  // The cell shows a moving picture of many colours.
  bool ShowsPicture(const realapp::Rect& cell) {
    return realapp::WaitUntil([&] { return session_.screen().Grab(cell).DistinctColours() > 200; }, 20000);
  }

  // Back on the playback page, the camera (its row still open in the tree)
  // double-clicked again and seen playing: a playback started before a
  // long step may have ended meanwhile.
  void PlayTheCameraAgain() {
    ASSERT_TRUE(session_.Click("BtnRecordReplay"));
    ASSERT_TRUE(session_.DoubleClickText(kExportChannel)) << "the camera's row, still open in the tree";
    ASSERT_TRUE(ShowsPicture(session_.probe().Find("ReplayWnd1")->rect.Inset(4))) << "the camera plays again";
  }

  // Download, pressed until the dialog opens. Pressed before the cell's
  // play has started (as after a change of day), it says that the cell has
  // no play to download: that notice is closed with its OK, and the button
  // pressed again.
  void OpenTheDownloadDialog() {
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          const std::optional<realapp::Control> dialog = session_.probe().Window("CDownLoadDlg");
          if (dialog && dialog->visible) return true;
          if (session_.ClickIn("CMessageBoxDlg", "OK_Center")) return false;
          session_.Click("BtnVideoDownLoad");
          return false;
        },
        30000))
        << "the download dialog opens once the cell plays";
  }

  // Closes the download dialog with its Cancel button.
  void CancelTheDownloadDialog() {
    ASSERT_TRUE(session_.ClickIn("CDownLoadDlg", "BtnCancel"));
    ASSERT_TRUE(TheDownloadDialogCloses()) << "the download dialog's Cancel";
  }

  bool TheDownloadDialogCloses() {
    return realapp::WaitUntil(
        [&] {
          const std::optional<realapp::Control> dialog = session_.probe().Window("CDownLoadDlg");
          return !dialog || !dialog->visible;
        },
        10000);
  }

  // One file row of the dialog's list as shown: its name cell and the
  // span its start and end cells give (local times).
  struct ListedFile {
    realapp::Control name;
    int64_t start = 0;
    int64_t end = 0;
  };

  static int64_t LocalTimeOfText(const std::string& text) {
    std::tm local{};
    if (!strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &local)) return 0;
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local));
  }

  std::vector<ListedFile> ListedFiles() {
    std::vector<ListedFile> files;
    const std::vector<realapp::Control> controls = session_.probe().Controls("CDownLoadDlg");
    for (const realapp::Control& cell : controls) {
      if (!cell.visible || cell.text.rfind(kExportRecordName, 0) != 0) continue;
      ListedFile file{cell};
      for (const realapp::Control& other : controls) {
        const int64_t time = other.rect.top == cell.rect.top ? LocalTimeOfText(other.text) : 0;
        if (time == 0) continue;
        if (file.start == 0 || time < file.start) file.start = time;
        if (time > file.end) file.end = time;
      }
      if (file.start != 0 && file.end > file.start) files.push_back(file);
    }
    return files;
  }

  // Local midnight of the day the dialog lists (0 when it shows none).
  int64_t DialogDayStart() {
    return LocalTimeOfText(session_.probe().Text("CurDate").value_or("") + " 00:00:00");
  }

  // The shortest file the dialog lists, waited for.
  std::optional<ListedFile> ShortestListedFile() {
    std::optional<ListedFile> shortest;
    realapp::WaitUntil(
        [&] {
          for (const ListedFile& file : ListedFiles()) {
            if (!shortest || file.end - file.start < shortest->end - shortest->start) shortest = file;
          }
          return shortest.has_value();
        },
        20000);
    return shortest;
  }

  // The longest file the dialog lists, waited for.
  std::optional<ListedFile> LongestListedFile() {
    std::optional<ListedFile> longest;
    realapp::WaitUntil(
        [&] {
          for (const ListedFile& file : ListedFiles()) {
            if (!longest || file.end - file.start > longest->end - longest->start) longest = file;
          }
          return longest.has_value();
        },
        20000);
    return longest;
  }

  // Shows the month of `day` in the calendar row and clicks its day button.
  void PickDay(const std::tm& day) {
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    if (day.tm_mon != today.tm_mon) {
      ASSERT_TRUE(session_.Click("BtnReMonthLeft")) << "the month before";
    }
    const std::string button = "BtnReDay" + std::to_string(day.tm_mday);
    ASSERT_TRUE(session_.WaitForControl(button, 5000)) << button;
    ASSERT_TRUE(session_.Click(button)) << button;
  }

  // Scrolls the dialog's list with the wheel until the file's row lies
  // inside it (the day's hourly files fill more than the list shows); the
  // row where it then stands.
  bool ScrollIntoView(ListedFile* file) {
    const std::optional<realapp::Control> list = session_.probe().Find("FileList");
    if (!list) return false;
    for (int turn = 0; turn < 60; ++turn) {
      if (file->name.rect.top >= list->rect.top && file->name.rect.bottom <= list->rect.bottom) return true;
      const int before = file->name.rect.top;
      session_.screen().Click(list->rect.CentreX(), list->rect.CentreY(), file->name.rect.top < list->rect.top ? 4 : 5);
      realapp::WaitUntil(
          [&] {
            for (const ListedFile& listed : ListedFiles()) {
              if (listed.name.text == file->name.text) *file = listed;
            }
            return file->name.rect.top != before;
          },
          2000);
    }
    return false;
  }

  // Playback, the camera, Download: the dialog's shortest record file of
  // the day. In the first hour after midnight the day holds only files of
  // many minutes, which take longer to compose than the test waits (the
  // watermark pass encodes every picture again); the camera's short file
  // is then the day before's.
  void ListTheCamerasDay(std::optional<ListedFile>* listed) {
    ASSERT_TRUE(session_.Click("BtnRecordReplay"));
    ASSERT_TRUE(session_.WaitForControl("ReplayWnd1")) << "the playback page";
    ASSERT_NO_FATAL_FAILURE(DoubleClickTheCamera());
    ASSERT_NO_FATAL_FAILURE(OpenTheDownloadDialog());
    *listed = ShortestListedFile();
    ASSERT_TRUE(*listed) << "no record file listed";
    if ((*listed)->end - (*listed)->start <= kWholeFileLongestSeconds) {
      ASSERT_TRUE(ScrollIntoView(&**listed)) << "the file's row is not shown";
      return;
    }
    const int64_t dayStart = DialogDayStart();
    ASSERT_NE(dayStart, 0) << "the dialog's day: " << session_.probe().Text("CurDate").value_or("");
    ASSERT_NO_FATAL_FAILURE(CancelTheDownloadDialog());
    const std::time_t before = static_cast<std::time_t>(dayStart - 1);
    std::tm day{};
    localtime_r(&before, &day);
    ASSERT_NO_FATAL_FAILURE(PickDay(day));
    ASSERT_NO_FATAL_FAILURE(OpenTheDownloadDialog());
    std::tm dayBefore = day;
    dayBefore.tm_hour = dayBefore.tm_min = dayBefore.tm_sec = 0;
    dayBefore.tm_isdst = -1;
    const int64_t dayBeforeStart = static_cast<int64_t>(std::mktime(&dayBefore));
    ASSERT_TRUE(realapp::WaitUntil([&] { return DialogDayStart() == dayBeforeStart; }, 10000))
        << "the dialog lists the day before: " << session_.probe().Text("CurDate").value_or("");
    *listed = ShortestListedFile();
    ASSERT_TRUE(*listed) << "no record file listed the day before";
    ASSERT_LE((*listed)->end - (*listed)->start, kWholeFileLongestSeconds) << "the camera's short file";
    ASSERT_TRUE(ScrollIntoView(&**listed)) << "the file's row is not shown";
  }

  // The span's two ends typed into the time dialog of each end button; the
  // dialog then lists the span's files.
  void TypeTheSpan(int64_t from, int64_t to) {
    for (const auto& [button, at] : {std::pair{"BtnChooseTimeBegin", from}, std::pair{"BtnChooseTimeEnd", to}}) {
      std::tm local{};
      const std::time_t t = static_cast<std::time_t>(at);
      localtime_r(&t, &local);
      ASSERT_TRUE(session_.Click(button)) << button;
      ASSERT_TRUE(session_.WaitForControl("EditHour", 5000)) << "the time dialog";
      char part[3];
      for (const auto& [edit, value] : {std::pair{"EditHour", local.tm_hour}, std::pair{"EditMinute", local.tm_min},
                                        std::pair{"EditSecond", local.tm_sec}}) {
        std::snprintf(part, sizeof part, "%02d", value);
        ASSERT_TRUE(session_.TypeInto(edit, part)) << session_.Problem();
      }
      ASSERT_TRUE(session_.Click("BtnSave"));
      char shown[9];
      std::snprintf(shown, sizeof shown, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
      ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text(button).value_or("") == shown; }, 5000))
          << button << " shows " << session_.probe().Text(button).value_or("");
    }
    ASSERT_TRUE(realapp::WaitUntil([&] { return !ListedFiles().empty(); }, 20000)) << "the span's files";
  }

  // Download file pressed: the dialog closes once the download started;
  // then the Downloads tab.
  void StartTheDownload() {
    ASSERT_TRUE(session_.Click("BtnDownFile"));
    ASSERT_TRUE(TheDownloadDialogCloses()) << "the dialog closes once the download started";
    ASSERT_TRUE(session_.Click("BtnDownload")) << "the Downloads tab";
  }

  // Ten minutes of the camera's longest file of the day asked for as one
  // file, waited for until their watermark is composed (which takes
  // minutes: every picture is encoded again).
  void ExportTenMinutesUntilTheWatermarkIsComposed() {
    ASSERT_NO_FATAL_FAILURE(OpenTheCameraInPlayback());
    ASSERT_NO_FATAL_FAILURE(OpenTheDownloadDialog());
    const std::optional<ListedFile> longest = LongestListedFile();
    ASSERT_TRUE(longest) << "no record file listed";
    const int64_t from = std::max(longest->start, DialogDayStart()) / 60 * 60 + 60;
    const int64_t to = std::min(from + 600, longest->end);
    ASSERT_GE(to - from, 300) << "the day's longest file";
    ASSERT_NO_FATAL_FAILURE(TypeTheSpan(from, to));
    ASSERT_TRUE(session_.Click("CBoxCustomTimer"));
    ASSERT_NO_FATAL_FAILURE(StartTheDownload());
    ASSERT_TRUE(realapp::WaitUntil(
        [&] { return session_.probe().Text("LbSpeed").value_or("") == "Watermark Synthesis"; }, kExportComposeWaitMs))
        << "the watermark is not composed: " << session_.probe().Text("LbSpeed").value_or("");
  }

  // The Downloads tab counts one completed task.
  void SeeItCompleted() {
    EXPECT_TRUE(realapp::WaitUntil(
        [&] {
          const std::string finished = session_.probe().Text("BtnDownLoadFin").value_or("");
          return finished.rfind("Completed", 0) == 0 && finished.find('1') != std::string::npos;
        },
        kExportComposeWaitMs))
        << "the completed count: " << session_.probe().Text("BtnDownLoading").value_or("") << " / "
        << session_.probe().Text("BtnDownLoadFin").value_or("");
  }

  // The completed view lists the file by its name.
  void SeeTheCompletedRow(const std::string& file) {
    ASSERT_TRUE(session_.Click("BtnDownLoadFin"));
    const std::string shown = std::filesystem::path(file).filename().string();
    EXPECT_TRUE(realapp::WaitUntil(
        [&] {
          const std::optional<realapp::Control> finished = session_.probe().FindText(shown);
          return finished && finished->visible;
        },
        10000))
        << "the completed row of " << shown;
  }

  // The first file below the client's data folder whose name ends so.
  std::optional<std::string> FileEndingIn(const std::string& ending) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(session_.client().DataFolder(), ec)) {
      const std::string name = entry.path().filename().string();
      if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0 &&
          entry.is_regular_file(ec) && entry.file_size(ec) > 0)
        return entry.path().string();
    }
    return std::nullopt;
  }
  std::optional<std::string> DownloadedMp4() { return FileEndingIn(".mp4"); }
  // The bytes of the video side file of the download that runs (0: none).
  uintmax_t VideoSideFileBytes() {
    const std::optional<std::string> side = FileEndingIn(".h264");
    std::error_code ec;
    return side ? std::filesystem::file_size(*side, ec) : 0;
  }

  // What ffprobe reads of an MP4 file's video: its codec, the seconds it
  // lasts and the pictures it decodes.
  struct Mp4Video {
    std::string codec;
    double seconds = 0;
    long pictures = 0;
    std::string report;
  };
  static Mp4Video ProbeMp4(const std::string& file) {
    Mp4Video video;
    video.report = realapp::CommandOutput(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=codec_name,duration,nb_read_frames "
        "-of default=nw=1 '" + file + "' 2>&1");
    const auto value = [&](const std::string& key) {
      const size_t at = video.report.find(key + "=");
      return at == std::string::npos ? std::string() : video.report.substr(at + key.size() + 1,
                                                                             video.report.find('\n', at) - at - key.size() - 1);
    };
    video.codec = value("codec_name");
    video.seconds = std::atof(value("duration").c_str());
    video.pictures = std::atol(value("nb_read_frames").c_str());
    return video;
  }

  // The MP4 file's video is H.264 and lasts `seconds` (within a picture),
  // every picture of them at the camera's rate.
  static void ExpectTheSpan(const std::string& file, double seconds) {
    const Mp4Video video = ProbeMp4(file);
    EXPECT_EQ(video.codec, "h264") << file << ": " << video.report;
    EXPECT_NEAR(video.seconds, seconds, 1.5 / kExportFrameRate) << "the span asked for: " << video.report;
    EXPECT_NEAR(static_cast<double>(video.pictures), seconds * kExportFrameRate, 1.5)
        << "every picture of the span: " << video.report;
  }

  // The percentage the Downloads page shows for the one task that runs
  // (-1: none shown).
  int ShownPercent() {
    const std::string text = session_.probe().Text("LbPer").value_or("");
    return text.empty() || text.back() != '%' ? -1 : std::atoi(text.c_str());
  }

  // The visible name cells of the running tasks, each with its row's speed
  // text.
  std::vector<std::pair<realapp::Control, std::string>> RunningRows() {
    std::vector<std::pair<realapp::Control, std::string>> rows;
    const std::vector<realapp::Control> controls = session_.probe().Controls("CMainWnd");
    for (const realapp::Control& name : controls) {
      if (!name.visible || name.name != "LbFileName") continue;
      // The row's speed cell: the nearest one in height.
      const realapp::Control* nearest = nullptr;
      for (const realapp::Control& speed : controls) {
        if (!speed.visible || speed.name != "LbSpeed") continue;
        if (!nearest || std::abs(speed.rect.CentreY() - name.rect.CentreY()) <
                            std::abs(nearest->rect.CentreY() - name.rect.CentreY()))
          nearest = &speed;
      }
      if (nearest) rows.emplace_back(name, nearest->text);
    }
    return rows;
  }
  // The name cell of the running task that waits beside the one composed.
  std::optional<realapp::Control> WaitingRow() {
    const auto rows = RunningRows();
    const bool composing = std::any_of(rows.begin(), rows.end(),
                                       [](const auto& row) { return row.second == "Watermark Synthesis"; });
    for (const auto& [name, speed] : rows) {
      if (composing && speed == "0B/s") return name;
    }
    return std::nullopt;
  }
  bool RunningRowNamed(const std::string& text) {
    const auto rows = RunningRows();
    return std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row.first.text == text; });
  }

  // How many lines of the client's logs in the data folder hold `mark`.
  size_t LoggedLines(const char* mark) { return session_.client().LogLines(mark).size(); }

  realapp::Session session_;
};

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
  EXPECT_TRUE(realapp::WaitUntil(
      [&] { return session_.probe().Text("LbSpeed").value_or("") == "Watermark Synthesis"; }, kExportComposeWaitMs))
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

// Logging out while a download's watermark is composed: the composition is
// cancelled, so the window leaves at once (it froze until the pass ended,
// the logout waiting for the thread that ran it); signed in again, the
// task waits to be downloaded again instead of standing in "Watermark
// Synthesis" with nothing running.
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
  ASSERT_TRUE(session_.WaitForControl("BtnDownload"));
  ASSERT_TRUE(realapp::RepeatUntil(
      [&] { session_.Click("BtnDownload"); },
      [&] {
        const std::optional<realapp::Control> speed = session_.probe().Find("LbSpeed");
        return speed && speed->visible;
      },
      kExportSignInWaitMs))
      << "the Downloads tab shows no task";
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("LbSpeed").value_or("") == "0B/s"; }, 10000))
      << "the task does not wait: " << session_.probe().Text("LbSpeed").value_or("(no row)");
  EXPECT_FALSE(DownloadedMp4()) << "the cancelled composition wrote a file";
  session_.SaveScreen("signed-in-again");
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
  const std::optional<ListedFile> longest = LongestListedFile();
  ASSERT_TRUE(longest) << "no record file listed";
  const int64_t from = std::max(longest->start, DialogDayStart()) / 60 * 60 + 60;
  const int64_t to = std::min(from + 40, longest->end);
  ASSERT_GE(to - from, 30) << "the day's longest file";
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
  ASSERT_TRUE(realapp::WaitUntil(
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
      },
      kExportComposeWaitMs))
      << "not completed";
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
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const std::string finished = session_.probe().Text("BtnDownLoadFin").value_or("");
        return finished.rfind("Completed", 0) == 0 && finished.find('2') != std::string::npos;
      },
      kExportComposeWaitMs))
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
  // The span's ends are times of the dialog's day: a file of the list may
  // begin the day before (just after midnight), so only its part on the
  // day counts.
  const int64_t dayStart = DialogDayStart();
  ASSERT_NE(dayStart, 0) << "the dialog's day: " << session_.probe().Text("CurDate").value_or("");
  const auto onTheDay = [&](ListedFile file) {
    file.start = std::max(file.start, dayStart);
    file.end = std::min(file.end, dayStart + 86400);
    return file;
  };
  std::optional<ListedFile> longest;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        for (const ListedFile& listed : ListedFiles()) {
          const ListedFile file = onTheDay(listed);
          if (!longest || file.end - file.start > longest->end - longest->start) longest = file;
        }
        return longest.has_value();
      },
      20000))
      << "no record file listed";
  if (longest->end - longest->start <= 600) GTEST_SKIP() << "the day holds no record of some minutes yet";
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
