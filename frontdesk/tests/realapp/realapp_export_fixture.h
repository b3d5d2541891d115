#pragma once
// The record-download fixture of the real client over the demonstration
// world: the first store's Entrance camera opened on the playback page, the
// record-download dialog's listed files, spans typed into its time dialog,
// the Downloads page's rows and the files and MP4s a download writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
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
// A download and the composition with the account's watermark after it
// (which encodes every picture again) take as long as the machine's load
// makes them: a wait for their end lasts while the Downloads page's
// progress moves, and gives up once it stood still this long.
constexpr int kExportStandStillMs = 60000;
// The longest record file downloaded whole (the watermark pass of a longer
// one takes minutes).
constexpr int64_t kWholeFileLongestSeconds = 120;
// The span of the exports that are still composing their watermark while
// the test acts.
constexpr int64_t kComposingSpanSeconds = 600;
// The world's first camera: its recorder's day holds device records.
constexpr char kExportStore[] = "Harbour City Store 1";
constexpr char kExportChannel[] = "Entrance[";
// Record files of that camera are named by its serial and channel.
constexpr char kExportRecordName[] = "VXD0000001_1_";
// The player module's log lines of every play request it takes and of every
// stream it starts in a window.
constexpr char kExportPlayRequest[] = "[StartPlayWindow] hPlayWnd=";
constexpr char kExportStreamStart[] = "[StartPlay] hPlayWnd=";
// The title of the box and the row's state of a failed composition.
constexpr char kExportFailedCompositionTitle[] = "Watermark Synthesis Failed";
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
  // pressed again. The dialog's window is shown before its first layout
  // gives its controls their places (on a loaded machine for a while), and
  // a click meanwhile finds no button: the dialog is open once its
  // controls are laid out.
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
    ASSERT_TRUE(session_.WaitForControl("BtnChooseTimeBegin", 10000)) << "the download dialog's controls laid out";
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

  // The longest file the dialog lists wholly on its day, waited for. A file
  // that begins the day before (just after midnight) or ends the day after
  // is left out: the span's ends typed are times of the dialog's day, and a
  // span measured from such a file's cut-off part need not lie in any
  // record of the day.
  std::optional<ListedFile> LongestListedFile() {
    std::optional<ListedFile> longest;
    realapp::WaitUntil(
        [&] {
          const int64_t dayStart = DialogDayStart();
          if (dayStart == 0) return false;
          for (const ListedFile& file : ListedFiles()) {
            if (file.start < dayStart || file.end > dayStart + 86400) continue;
            if (!longest || file.end - file.start > longest->end - longest->start) longest = file;
          }
          return longest.has_value();
        },
        20000);
    return longest;
  }

  // Whether the listed files, one after another, hold every second of
  // [from, to].
  bool ListedFilesHold(int64_t from, int64_t to) {
    std::vector<ListedFile> files = ListedFiles();
    std::sort(files.begin(), files.end(), [](const ListedFile& a, const ListedFile& b) { return a.start < b.start; });
    int64_t held = from;
    for (const ListedFile& file : files) {
      if (file.start <= held) held = std::max(held, file.end);
    }
    return held >= to;
  }

  // The dialog's longest file on its day, of `least` seconds at least: the
  // day before's when the dialog's day holds none (just after midnight
  // today holds minutes of records at most).
  void ListALongFile(int64_t least, std::optional<ListedFile>* longest) {
    *longest = LongestListedFile();
    if (*longest && (*longest)->end - (*longest)->start >= least) return;
    ASSERT_NO_FATAL_FAILURE(ListTheDayBefore());
    *longest = LongestListedFile();
    ASSERT_TRUE(*longest) << "no record file listed the day before";
    ASSERT_GE((*longest)->end - (*longest)->start, least) << "the day before's longest file";
  }

  // The open download dialog lists the day before the one it listed.
  void ListTheDayBefore() {
    const int64_t dayStart = DialogDayStart();
    ASSERT_NE(dayStart, 0) << "the dialog's day: " << session_.probe().Text("CurDate").value_or("");
    ASSERT_NO_FATAL_FAILURE(ListTheDayOf(dayStart - 1));
  }

  // The open download dialog lists the day of `at`: when it lists another,
  // it is cancelled, that day picked in the calendar row, and the dialog
  // opened again.
  void ListTheDayOf(int64_t at) {
    const std::time_t t = static_cast<std::time_t>(at);
    std::tm day{};
    localtime_r(&t, &day);
    day.tm_hour = day.tm_min = day.tm_sec = 0;
    day.tm_isdst = -1;
    const int64_t dayStart = static_cast<int64_t>(std::mktime(&day));
    if (DialogDayStart() == dayStart) return;
    ASSERT_NO_FATAL_FAILURE(CancelTheDownloadDialog());
    ASSERT_NO_FATAL_FAILURE(PickDay(day));
    ASSERT_NO_FATAL_FAILURE(OpenTheDownloadDialog());
    ASSERT_TRUE(realapp::WaitUntil([&] { return DialogDayStart() == dayStart; }, 10000))
        << "the dialog lists the day of " << at << ": " << session_.probe().Text("CurDate").value_or("");
  }

  void PickDay(const std::tm& day) {
    std::string problem;
    ASSERT_TRUE(realapp::PickReplayDay(session_, day, &problem)) << problem;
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
  // the day. In the first hour after midnight the day holds no file or
  // only files of many minutes, which take longer to compose than the test
  // waits (the watermark pass encodes every picture again); the camera's
  // short file is then the day before's.
  void ListTheCamerasDay(std::optional<ListedFile>* listed) {
    ASSERT_TRUE(session_.Click("BtnRecordReplay"));
    ASSERT_TRUE(session_.WaitForControl("ReplayWnd1")) << "the playback page";
    ASSERT_NO_FATAL_FAILURE(DoubleClickTheCamera());
    ASSERT_NO_FATAL_FAILURE(OpenTheDownloadDialog());
    *listed = ShortestListedFile();
    if (*listed && (*listed)->end - (*listed)->start <= kWholeFileLongestSeconds) {
      ASSERT_TRUE(ScrollIntoView(&**listed)) << "the file's row is not shown";
      return;
    }
    ASSERT_NO_FATAL_FAILURE(ListTheDayBefore());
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
    // The list the typed span brought, not the one shown before it.
    ASSERT_TRUE(realapp::WaitUntil([&] { return ListedFilesHold(from, to); }, 20000))
        << "no listed file holds the span " << from << "-" << to << " (" << session_.SaveScreen("span-not-listed") << ")";
  }

  // Download file pressed: the dialog closes once the download started;
  // then the Downloads tab.
  void StartTheDownload() {
    ASSERT_TRUE(session_.Click("BtnDownFile"));
    ASSERT_TRUE(TheDownloadDialogCloses()) << "the dialog closes once the download started";
    ASSERT_TRUE(session_.Click("BtnDownload")) << "the Downloads tab";
  }

  // `seconds` of the day's longest file (or of the day before's, when the
  // day holds no such file yet), from a whole minute inside it, typed into
  // the open dialog and asked for as one file.
  void AskForASpanOfTheLongestFile(int64_t seconds, int64_t* from, int64_t* to) {
    std::optional<ListedFile> longest;
    ASSERT_NO_FATAL_FAILURE(ListALongFile(seconds + 60, &longest));
    *from = longest->start / 60 * 60 + 60;
    *to = *from + seconds;
    ASSERT_NO_FATAL_FAILURE(TypeTheSpan(*from, *to));
    ASSERT_TRUE(session_.Click("CBoxCustomTimer"));
  }

  // The camera in playback, `seconds` of its longest file asked for as one
  // file and started, downloaded at the camera's own pace (so it lasts the
  // span's seconds and a test can act while it runs).
  void StartAPacedSpanDownload(int64_t seconds, int64_t* from, int64_t* to) {
    ASSERT_NO_FATAL_FAILURE(OpenTheCameraInPlayback());
    ASSERT_NO_FATAL_FAILURE(OpenTheDownloadDialog());
    ASSERT_NO_FATAL_FAILURE(AskForASpanOfTheLongestFile(seconds, from, to));
    Json::Value pace(Json::objectValue);
    pace["pictures_per_second"] = static_cast<int>(kExportFrameRate);
    ASSERT_TRUE(session_.sim().Command("/record/pace", pace)) << "the record server's pace";
    ASSERT_NO_FATAL_FAILURE(StartTheDownload());
  }

  // The running download's side files, gone from the folder as a user's
  // clean-up would take them: what it writes from then on reaches no file,
  // and its composition fails.
  void RemoveTheSideFiles() {
    for (const char* ending : {".h264", "_video.dat", ".g711a", "_g711a.dat"}) {
      const std::optional<std::string> side = FileEndingIn(ending);
      ASSERT_TRUE(side) << "no side file ending in " << ending;
      std::error_code ec;
      ASSERT_TRUE(std::filesystem::remove(*side, ec)) << *side << ": " << ec.message();
    }
  }

  // A paced download of `seconds` whose side files go while it runs, let
  // run to its end at once: it ends with the box that says its composition
  // failed and offers "ReDownload" (left open for the test to answer).
  void DownloadASpanWhoseCompositionFails(int64_t seconds, int64_t* from, int64_t* to) {
    ASSERT_NO_FATAL_FAILURE(StartAPacedSpanDownload(seconds, from, to));
    ASSERT_TRUE(realapp::WaitUntil([&] { return ShownPercent() >= 5; }, 120000))
        << "the download does not run: " << session_.probe().Text("LbPer").value_or("");
    ASSERT_NO_FATAL_FAILURE(RemoveTheSideFiles());
    Json::Value unpaced(Json::objectValue);
    unpaced["pictures_per_second"] = 0;
    ASSERT_TRUE(session_.sim().Command("/record/pace", unpaced)) << "the record server's pace lifted";
    ASSERT_TRUE(realapp::WaitUntil(
        [&] { return NoticeShown(kExportFailedCompositionTitle) && NoticeShown("ReDownload"); }, 120000))
        << "no box of the failed composition: " << session_.SaveScreen("no-failure-box");
  }

  bool NoticeShown(const char* text) {
    const std::optional<realapp::Control> notice = session_.probe().FindText(text);
    return notice && notice->visible;
  }

  // Ten minutes of the camera's longest file of the day (or of the day
  // before, when the day holds no such file yet) asked for as one file,
  // waited for until their watermark is composed (which takes minutes:
  // every picture is encoded again).
  void ExportTenMinutesUntilTheWatermarkIsComposed() {
    ASSERT_NO_FATAL_FAILURE(OpenTheCameraInPlayback());
    ASSERT_NO_FATAL_FAILURE(OpenTheDownloadDialog());
    int64_t from = 0, to = 0;
    ASSERT_NO_FATAL_FAILURE(AskForASpanOfTheLongestFile(kComposingSpanSeconds, &from, &to));
    ASSERT_NO_FATAL_FAILURE(StartTheDownload());
    ASSERT_TRUE(
        WaitWhileTheExportMoves([&] { return session_.probe().Text("LbSpeed").value_or("") == "Watermark Synthesis"; }))
        << "the watermark is not composed: " << session_.probe().Text("LbSpeed").value_or("");
  }

  // Signed in again after the program stopped during a watermark pass:
  // the Downloads tab, clicked until the kept task's row shows, lists it
  // composing its watermark again, its percentage growing.
  void SeeTheWatermarkComposedAgain() {
    ASSERT_TRUE(session_.WaitForControl("BtnDownload"));
    ASSERT_TRUE(realapp::RepeatUntil(
        [&] { session_.Click("BtnDownload"); },
        [&] {
          const std::optional<realapp::Control> speed = session_.probe().Find("LbSpeed");
          return speed && speed->visible;
        },
        kExportSignInWaitMs))
        << "the Downloads tab shows no task";
    const auto composing = [&] { return session_.probe().Text("LbSpeed").value_or("") == "Watermark Synthesis"; };
    ASSERT_TRUE(realapp::WaitUntil(composing, 20000))
        << "the task does not compose: " << session_.probe().Text("LbSpeed").value_or("(no row)");
    const int first = ShownPercent();
    EXPECT_TRUE(WaitWhileTheExportMoves([&] { return composing() && ShownPercent() > first; }))
        << "the pass does not go on: " << session_.probe().Text("LbPer").value_or("") << " from " << first << "%";
  }

  // The Downloads tab counts one completed task.
  void SeeItCompleted() {
    EXPECT_TRUE(WaitWhileTheExportMoves([&] {
      const std::string finished = session_.probe().Text("BtnDownLoadFin").value_or("");
      return finished.rfind("Completed", 0) == 0 && finished.find('1') != std::string::npos;
    }))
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

  // Waits until `done` holds while the running task's shown percentage
  // or step (downloading, composing) moves; false once they stood still
  // for kExportStandStillMs.
  bool WaitWhileTheExportMoves(const std::function<bool()>& done) {
    const auto shown = [&] {
      return std::pair{ShownPercent(), session_.probe().Text("LbSpeed").value_or("") == "Watermark Synthesis"};
    };
    auto last = shown();
    bool held = false;
    while (realapp::WaitUntil(
        [&] {
          if ((held = done())) return true;
          const auto now = shown();
          if (now == last) return false;
          last = now;
          return true;
        },
        kExportStandStillMs)) {
      if (held) return true;
    }
    return false;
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

}  // namespace
