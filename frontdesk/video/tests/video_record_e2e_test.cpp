// End to end: a local recording from the live-view page through hublet's
// player module, the native media facade and the player, against the
// simulator's demonstration world (with the recording right granted) and
// its device chain. The file is read back with libavformat.
#include <hublet/hublet.h>
#include <hublet/hublet_cfg.h>
#include <json/json.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <filesystem>
#include <fstream>

extern "C" {
#include <libavformat/avformat.h>
}

#include "base/app_context.h"
#include "shell/main_wnd/main_wnd.h"
#include "tests/e2e_texts.h"
#include "testkit/real_time_pump.h"
#include "ui/lang_text.h"
#include "video/page/video_page.h"
#include "video/video_play_controller.h"
#include "video/cells/video_wnd_ui.h"
#include "tests/live_tree_open.h"
#include "tests/video_world_fixture.h"

namespace {

// The widget id of the local recording right.
// Enough of a stream that the recorder has written several frames.
constexpr uintmax_t kRecordedBytes = 20000;

// Video packets of the file's first video stream; -1 when it does not open.
int CountRecordedVideoPackets(const std::string& path) {
  AVFormatContext* format = nullptr;
  // On failure avformat_open_input frees the context and leaves nothing to close, so this early
  // return leaks nothing. Once it has succeeded, every path has to reach avformat_close_input
  // below.
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return -1;
  // Stays -1 when the stream info can't be read or there is no video stream. 0 means a video
  // stream without a single packet, so a caller wanting real footage must test for more than 0.
  int packets = -1;
  if (avformat_find_stream_info(format, nullptr) >= 0) {
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video >= 0) {
      packets = 0;
      AVPacket* packet = av_packet_alloc();
      while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == video) ++packets;
        // av_read_frame hands over a new reference each time, so packets of other streams are
        // released here too before the packet is reused.
        av_packet_unref(packet);
      }
      av_packet_free(&packet);
    }
  }
  avformat_close_input(&format);
  return packets;
}

class FrontdeskVideoRecordE2eTest : public VideoWorldTest {
 protected:
  void SetUp() override {
    // The world file has to be written first: this call fills in worldFile_, which StartWorld then
    // reads.
    ASSERT_NO_FATAL_FAILURE(WriteDemoWorldWithRecordingRight("record", &worldFile_));
    ASSERT_NO_FATAL_FAILURE(StartWorld(worldFile_));
  }
  void TearDown() override {
    // The base class shuts down before the world file is deleted. The error_code overload keeps a
    // failed delete from throwing out of the teardown.
    VideoWorldTest::TearDown();
    std::error_code error;
    std::filesystem::remove(worldFile_, error);
  }



  std::string worldFile_;
};

TEST_F(FrontdeskVideoRecordE2eTest, RecordingAPlayingCellWritesAnMp4IntoTheRecordFolderAndOpensTheSavedFileBox) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  CMainWnd* main = CMainWnd::Current();
  ASSERT_NE(main, nullptr);
  CVideoPage& page = *main->videoPage();
  ASSERT_EQ(GetLoginPtr()->HasRight(14), 1) << "the world grants the recording right";
  const cloudsim::Device* device = nullptr;
  SdkChannelInfo channel{};
  ASSERT_NO_FATAL_FAILURE(FindOnlineWorldChannel(&device, &channel));
  const std::string key = channel.achSerial;
  CVideoWndUI* cell = page.Cell(0);
  ASSERT_TRUE(livetree::OpenInCell(ui(), page, 0, key, channel.nStoreId, kWorldWaitMs));
  ASSERT_TRUE(PumpUntilRealTime([&] { return cell->playStateCode == 8; }, kWorldWaitMs)) << "playing";
  // Playing state 8 alone isn't taken as proof of a picture, so this also waits for a position
  // other than 0. The struct is zeroed on each poll, so an earlier poll's value can't satisfy the
  // wait.
  ASSERT_TRUE(PumpUntilRealTime([&] {
    PlayWndInfo record{};
    GetQzSdkPtr()->GetHwndPlayState(cell->GetHWND(), &record);
    return record.nPosition != 0;
  }, kWorldWaitMs)) << "a picture arrived";

  const std::string folder = GetConfigPtr()->GetRecordSavePath();
  ASSERT_TRUE(vexbase::EnsureFolder(folder));
  ASSERT_TRUE(ui().Click(L"BtnShowRight"));
  ASSERT_TRUE(ui().Click(L"BtnRecordVideo"));
  const std::string path = vexbase::WideToUtf8(page.LastRecordingPath());
  // rfind with start 0 can match only at the beginning, so a result of 0 means the path starts
  // with the record folder.
  ASSERT_EQ(path.rfind(folder, 0), 0u) << path;
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().Text(L"LbRecordVideo") == LangText("STRING_STOP_RECORD_VDP"); },
                                kWorldWaitMs))
      << "the recording started";
  EXPECT_EQ(GetQzSdkPtr()->GetRecordMp4Wnd(), cell->GetHWND());
  EXPECT_GE(cell->RecordingSeconds(), 0) << "the cell shows its recording badge";
  // The result is deliberately left unchecked: a timeout only means a shorter recording, and the
  // packet count at the end decides.
  PumpUntilRealTime([&] { return E2eFileSize(path) > kRecordedBytes; }, kWorldWaitMs);

  // The same button ends the recording, and its label goes back to the start text.
  ASSERT_TRUE(ui().Click(L"BtnRecordVideo"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return GetAppContext()->hRecordSusDlg != nullptr; }, kWorldWaitMs))
      << "the saved-file box opens on the written file";
  EXPECT_EQ(ui().Text(L"LbRecordVideo"), LangText("STRING_RECORD_VDP"));
  EXPECT_EQ(GetQzSdkPtr()->GetRecordMp4Wnd(), nullptr);
  EXPECT_EQ(cell->RecordingSeconds(), -1);
  // Counted only after the saved-file box has opened, not while the recording is still running.
  EXPECT_GT(CountRecordedVideoPackets(path), 0) << "an MP4 with video in the user's record folder";

  VideoPlayController::GetInstance()->PushCommand({kVideoCmdStopAll, nullptr, 0});
  EXPECT_TRUE(PumpUntilRealTime([&] { return page.GetCellWindows(nullptr) == 0; }, kWorldWaitMs)) << "stopped";
}

}  // namespace
