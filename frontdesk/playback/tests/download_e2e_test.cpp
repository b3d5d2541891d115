// Record downloads end to end: the record-download dialog and the download
// page over hublet's record-stream module, netlet and apigate against the
// simulator's record server. Two files of a device's day are chosen in the
// dialog and downloaded; a pause and a start go on from where the transfer
// stopped; the MP4 files are read with ffprobe; emptying the dustbin takes
// them away only on its first button.
#include <apigate/tymbr_api.h>
#include <hublet/hublet.h>
#include <hublet/hublet_avstream.h>
#include <netlet/netlet.h>
#include <vexor/base/debug_output.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/list.h>
#include <vexor/win32/windows.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/channel_day_request.h"
#include "playback/downloads/download_page.h"
#include "playback/tests/download_rows.h"
#include "cloudsim/media_server.h"
#include "cloudsim/services.h"
#include "playback/downloads/record_download_dlg.h"
#include "playback/tymbr_cache.h"
#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "shell/main_wnd/main_wnd.h"
#include "base/wm_ui_ids.h"
#include "sim_start.h"
#include "testkit/real_time_pump.h"
#include "testkit/ui_fixture.h"

namespace {

// Generous: each wait ends with the event it waits for, and a loaded
// machine downloads and writes the files many times slower.
constexpr int kDownloadWaitMs = 90000;
// A record's task ends only after its session has turned the record's
// G.711 audio into AAC and composed the MP4 file, all on one thread while
// the task still shows downloading; the channel's two records (10 and 5
// minutes) are composed one after the other. On a machine as loaded as a
// parallel suite beside eight busy loops makes it, the two compositions
// took a minute and more each, and the whole wait up to 170 s.
constexpr int kBothFinishedWaitMs = 200000;
constexpr int kDoorDeviceId = 7001;
constexpr int kDoorStoreId = 301;

// What ffprobe reads of a file: its first stream's codec and kind, and the
// container's duration.
struct ProbedMedia {
  std::string codec;
  std::string kind;
  std::string format;
  double seconds = 0;
};

ProbedMedia ProbeMedia(const std::string& path, const char* stream = "v:0") {
  const std::string command = std::string("ffprobe -v error -select_streams ") + stream +
                              " -show_entries stream=codec_name,codec_type,duration -show_entries format=format_name"
                              " -of default=nw=1 '" + path + "' 2>/dev/null";
  ProbedMedia media;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return media;
  char line[256];
  while (std::fgets(line, sizeof(line), pipe)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.rfind("codec_name=", 0) == 0) media.codec = text.substr(11);
    if (text.rfind("codec_type=", 0) == 0) media.kind = text.substr(11);
    if (text.rfind("duration=", 0) == 0) media.seconds = std::atof(text.c_str() + 9);
    if (text.rfind("format_name=", 0) == 0) media.format = text.substr(12);
  }
  pclose(pipe);
  return media;
}

bool DownloadedFileThere(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

class FrontdeskDownloadE2eTest : public FrontdeskUiBase {
 protected:
  void SetUp() override {
    std::string error;
    cloudsim::Options options = cloudsim::testing::WorldOptions("small");
    // No client draws the watermark picture: the service asks for none.
    options.businessWatermark = false;
    sim_ = cloudsim::testing::StartSmallWorld(options, &error);
    ASSERT_TRUE(sim_) << error;
    // The first account may also download records (right 16).
    sim_->EditWorld([](cloudsim::World& world) {
      for (cloudsim::UserRights& rights : world.widgets.rights) {
        if (rights.userId == 501) rights.permissions.push_back("100010041005");
      }
    });
    world_ = sim_->WorldCopy();
    FrontdeskUiBase::SetUp();
    app_ = std::make_unique<CFrontdeskApp>(L"vexor");
    ASSERT_TRUE(app_->Init());
    const cloudsim::Account& account = world_.accounts.front();
    ASSERT_NO_FATAL_FAILURE(SubmitLogin(account.account, account.password));
    ASSERT_TRUE(PumpUntilRealTime([] { return CMainWnd::Current() != nullptr; }, kDownloadWaitMs));
    ASSERT_TRUE(PumpUntilRealTime([this] { return DeviceListLoaderEnded(debug_); }, kDownloadWaitMs));
  }
  void TearDown() override {
    FreeHublet();
    FrontdeskUiBase::TearDown();
    MSG stale{};
    while (PeekMessageW(&stale, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    app_.reset();
    if (sim_) sim_->Stop();
  }
  // The dialog's query head for the door camera's channel 1.
  static RecordDownloadRequest DoorDay() {
    SdkChannelInfo channel{};
    EXPECT_NE(GetDevicePtr()->GetDeviceInfo(kDoorStoreId, kDoorDeviceId, 1, &channel), 0);
    LocalSystemTime day{};
    day.wYear = 2023;
    day.wMonth = 11;
    day.wDay = 14;
    return ChannelDayRequest(kDoorStoreId, kDoorDeviceId, 1, L"North One entrance", L"North One", day);
  }
  std::vector<cloudsim::RecordDownloadAsk> DownloadAsks() const {
    std::vector<cloudsim::RecordDownloadAsk> asks;
    for (const auto& connection : sim_->record().server().Connections())
      asks.insert(asks.end(), connection.downloads.begin(), connection.downloads.end());
    return asks;
  }
  static std::string TaskStates() {
    std::string states;
    for (const RecordTaskView& task : ListRecordTasks())
      states += task.recordId + "=" + std::to_string(task.state) + "/" + std::to_string(task.downloaded) + " ";
    return states;
  }
  static std::string RowKeyList(CDownLoadPage::View view) {
    std::string keys;
    for (int i = 0; i < Rows(view); ++i) keys += vexbase::WideToUtf8(RowKey(view, i)) + " ";
    return keys;
  }
  static int Rows(CDownLoadPage::View view) {
    DirectUICore::CListUI* list = CDownLoadPage::Current()->List(view);
    return list ? list->GetCount() : -1;
  }
  static std::wstring RowKey(CDownLoadPage::View view, int index) {
    return CDownLoadPage::Current()->List(view)->GetItemAt(index)->GetUserData();
  }
  // A click in the dialog's choose column ticks the file's row.
  bool TickRow(CDownLoadDlg& dialog, int index) {
    auto* list = dynamic_cast<DirectUICore::CListUI*>(dialog.GetPaintManager().FindControl(L"FileList"));
    if (!list || index >= list->GetCount()) return false;
    const RECT pos = list->GetItemAt(index)->GetPos();
    if (!ui().ClickAt(dialog.GetPaintManager(), POINT{pos.left + 10, (pos.top + pos.bottom) / 2})) return false;
    return dialog.rows()[static_cast<size_t>(index)].ticked == 1;
  }
  bool ClickRow(CDownLoadPage::View view, const std::wstring& key) {
    return ClickDownloadRow(ui(), *CDownLoadPage::Current(), view, key);
  }

  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
  cloudsim::World world_;
  std::unique_ptr<CFrontdeskApp> app_;
  vexbase::DebugOutputCapture debug_;
};

TEST_F(FrontdeskDownloadE2eTest, TwoFilesOfADayDownloadResumeAfterAPauseAndLeaveOnlyWithTheFirstButton) {
  using View = CDownLoadPage::View;
  CDownLoadPage* page = CDownLoadPage::Current();
  ASSERT_NE(page, nullptr);
  CDownLoadDlg* dialog = OpenRecordDownloadDlg(GetAppContext()->hMainWnd, DoorDay());
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(PickDownloadDay(ui(), *dialog, DoorDay().day));
  ASSERT_TRUE(PumpUntilRealTime([&] { return dialog->rows().size() == 2; }, kDownloadWaitMs)) << "the day's files";

  cloudsim::RecordFaults stall;
  stall.stallAfterPictures = 20;
  sim_->record().server().FaultNextDownloadConnections({stall});
  for (int row = 0; row < 2; ++row) ASSERT_TRUE(TickRow(*dialog, row));
  ASSERT_TRUE(ui().Click(L"BtnDownFile"));
  ASSERT_TRUE(PumpUntilRealTime([] { return Rows(View::kDownloading) == 2; }, kDownloadWaitMs)) << "both added";
  EXPECT_EQ(GetAppContext()->nCurTab, 3) << "the download tab came up";

  RecordTaskView task;
  std::wstring first;
  // The paused task is the one whose transfer stalled with its pictures
  // held; the other one may run to its end meanwhile.
  ASSERT_TRUE(PumpUntilRealTime([&] {
    std::vector<DownloadRecord> tasks;
    GetStreamPtr()->GetDownloadFileList(&tasks);
    for (const DownloadRecord& listed : tasks) {
      const RecordTaskView view = ReadRecordTask(listed);
      if (view.state == 2 && listed.lastVideoEntry.frameIndex == stall.stallAfterPictures - 1)
        first = vexbase::Utf8ToWide(view.recordId);
    }
    return !first.empty();
  }, kDownloadWaitMs))
      << "a transfer stalls: " << TaskStates() << DownloadAsks().size();
  ASSERT_TRUE(ClickRow(View::kDownloading, first));
  ASSERT_TRUE(ui().Click(L"BtnDLPause"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return FindRecordTask(first, &task) && task.state != 2; }, kDownloadWaitMs));
  ASSERT_TRUE(ClickRow(View::kDownloading, first));
  ASSERT_NE(GetLoginPtr()->HasRight(16), 0) << "the account may download records";
  ASSERT_TRUE(ui().Enabled(L"BtnDLStart")) << "a paused task may start";
  ASSERT_TRUE(ui().Click(L"BtnDLStart"));
  ASSERT_TRUE(PumpUntilRealTime([] { return Rows(View::kFinished) == 2; }, kBothFinishedWaitMs))
      << "both finished: " << TaskStates();
  EXPECT_EQ(Rows(View::kDownloading), 0);
  const std::vector<cloudsim::RecordDownloadAsk> asks = DownloadAsks();
  ASSERT_GE(asks.size(), 3u);
  EXPECT_EQ(asks[0].videoFrameIndex, -1);
  bool resumed = false;
  for (size_t i = 1; i < asks.size(); ++i) resumed = resumed || asks[i].videoFrameIndex >= 0;
  EXPECT_TRUE(resumed) << "the start went on behind the last picture held";

  std::vector<std::string> files;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(FindRecordTask(RowKey(View::kFinished, i), &task));
    const std::string path = task.folder + task.showName;
    files.push_back(path);
    EXPECT_TRUE(DownloadedFileThere(path)) << path;
    const ProbedMedia media = ProbeMedia(path);
    EXPECT_EQ(media.kind, "video") << path;
    EXPECT_EQ(media.codec, "h264") << path;
    // The record's whole span, at 25 pictures a second.
    EXPECT_NEAR(media.seconds, static_cast<double>(task.end - task.start), 1.0 / 25 + 1e-3) << path;
  }

  ASSERT_TRUE(ui().Click(L"BtnDownLoadFin"));
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(ClickRow(View::kFinished, RowKey(View::kFinished, 0)));
    ui().AnswerModal(1);
    ASSERT_TRUE(ui().Click(L"BtnDLDel"));
    ASSERT_TRUE(PumpUntilRealTime([&] { return Rows(View::kDustbin) == i + 1; }, kDownloadWaitMs)) << "into the bin";
  }
  ASSERT_TRUE(ui().Click(L"BtnDustbin"));
  ui().AnswerModal(2);
  ASSERT_TRUE(ui().Click(L"BtnDLClear"));
  ui().AnswerModal([](DirectUICore::CWindowWnd& box) { PostMessageW(box.GetHWND(), WM_CLOSE, 0, 0); });
  ASSERT_TRUE(ui().Click(L"BtnDLClear"));
  ui().Pump();
  EXPECT_EQ(Rows(View::kDustbin), 2) << "cancelled or closed by its frame, nothing goes";
  EXPECT_EQ(ListRecordTasks().size(), 2u);
  ui().AnswerModal(1);
  ASSERT_TRUE(ui().Click(L"BtnDLClear"));
  ASSERT_TRUE(PumpUntilRealTime([] { return Rows(View::kDustbin) == 0; }, kDownloadWaitMs)) << "the bin emptied";
  EXPECT_TRUE(ListRecordTasks().empty()) << "the tasks are gone";
  for (const std::string& path : files) EXPECT_FALSE(DownloadedFileThere(path)) << path;
}

// Listening clips made as Ogg files with FFmpeg and served by plain HTTP
// become URL tasks of the download store and land as Ogg audio.
TEST_F(FrontdeskDownloadE2eTest, TwoListeningClipsDownloadAsUrlTasksIntoOggFiles) {
  using View = CDownLoadPage::View;
  const std::string served = DataFolder() + "served-clips/";
  ASSERT_TRUE(vexbase::EnsureFolder(served));
  for (const char* name : {"till-a.ogg", "till-b.ogg"}) {
    const std::string command = "ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=16000 -t 3 "
                                "-c:a libvorbis '" + served + name + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  cloudsim::MediaServer media(served);
  ASSERT_TRUE(media.Start());
  RecordDownloadRequest request = DoorDay();
  request.audioMode = 1;
  const std::string serial = vexbase::FieldText(reinterpret_cast<const char*>(request.header.bytes + 4), 128);
  std::vector<SdkTymbrAudioItem> clips(2);
  for (int i = 0; i < 2; ++i) {
    std::snprintf(clips[i].id, sizeof(clips[i].id), "listen-%d", i);
    clips[i].start_time = 1700000000 + i * 600;
    clips[i].end_time = clips[i].start_time + 3;
    clips[i].file_size = 20000;
    std::snprintf(clips[i].alias, sizeof(clips[i].alias), "Till %d", i);
    const std::string url = media.Url(i == 0 ? "till-a.ogg" : "till-b.ogg");
    std::snprintf(clips[i].url, sizeof(clips[i].url), "%s", url.c_str());
  }
  GetTymbrCache().MergeAudio(serial, clips);
  CDownLoadDlg* dialog = OpenRecordDownloadDlg(GetAppContext()->hMainWnd, request);
  ASSERT_NE(dialog, nullptr);
  // The listening list goes to the service; its answer, relayed to the
  // dialog, shows the clips of the client's listening-audio store.
  ASSERT_TRUE(PickDownloadDay(ui(), *dialog, request.day));
  ASSERT_TRUE(PumpUntilRealTime([&] { return dialog->rows().size() == 2; }, kDownloadWaitMs))
      << vexbase::WideToUtf8(ui().Text(L"LbTip"));
  EXPECT_FALSE(sim_->JournalFor(cloudsim::kStandardService, "/intel_listen/audio/audio_video_list").empty());
  for (int row = 0; row < 2; ++row) ASSERT_TRUE(TickRow(*dialog, row));
  const std::wstring folder = dialog->TargetFolder();
  std::vector<std::string> files;
  for (const DownloadListRow& row : dialog->rows()) files.push_back(vexbase::WideToUtf8(folder + row.name));
  ASSERT_TRUE(ui().Click(L"BtnDownFile"));
  ASSERT_TRUE(PumpUntilRealTime([] { return Rows(View::kFinished) == 2; }, kDownloadWaitMs)) << "both clips finished";
  // A task's finished row and the end of its downloading row are told in
  // messages of their own, the latter possibly still queued.
  PumpUntilRealTime([] { return CDownLoadPage::Current()->UrlRowCount(View::kDownloading) == 0; }, kDownloadWaitMs);
  EXPECT_EQ(CDownLoadPage::Current()->UrlRowCount(View::kFinished), 2)
      << RowKeyList(View::kFinished) << " | " << RowKeyList(View::kDownloading);
  EXPECT_EQ(CDownLoadPage::Current()->UrlRowCount(View::kDownloading), 0) << RowKeyList(View::kDownloading);
  for (const std::string& path : files) {
    const ProbedMedia audio = ProbeMedia(path, "a:0");
    EXPECT_EQ(audio.kind, "audio") << path;
    EXPECT_EQ(audio.codec, "vorbis") << path;
    EXPECT_EQ(audio.format, "ogg") << path;
    EXPECT_NEAR(audio.seconds, 3.0, 0.1) << path;
  }
  media.Stop();
  GetTymbrCache().ClearAudio("");
}

}  // namespace
