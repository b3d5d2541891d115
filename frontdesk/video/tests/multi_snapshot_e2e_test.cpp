// End to end: the multi-window snapshot dialog takes one batch of pictures
// of four playing live cells through hublet's player module, the media
// facade and the player, against the simulator's demonstration world.
#include <hublet/hublet.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "shell/frontdesk_app.h"
#include "testkit/real_time_pump.h"
#include "ui/pictures/picture_helpers.h"
#include "video/snapshots/multi_snap_shot_dlg.h"
#include "video/tests/video_test_page.h"
#include "tests/video_world_fixture.h"

namespace {

// Plays four live cells of the demonstration world and has the snapshot dialog capture them in one
// batch. World devices give channel keys, the keys start the cells, each cell's play state gives a
// file name, and names and cells go to the dialog in matching order. The dialog's counts and the
// files on disk are then checked. The windows in pages_ are what the player draws into, so they
// must stay open until the batch is done.
class FrontdeskMultiSnapshotE2eTest : public VideoWorldTest {
 protected:
  static constexpr int kCells = 4;
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartWorld(cloudsim::testing::WorldFile("demo"))); }
  void TearDown() override {
    // The dialog goes before the cells it was given, and each cell stops playing while its window
    // still exists. The page objects are freed last, after their windows are destroyed.
    CMultiSnapShotDlg::Destroy();
    for (auto& page : pages_) {
      if (HubletQzSdk* player = GetQzSdkPtr()) player->StopPlayerWindow(page->cell()->GetHWND(), 0);
      if (IsWindow(page->GetHWND())) DestroyWindow(page->GetHWND());
    }
    pages_.clear();
    VideoWorldTest::TearDown();
  }
  // The channel keys of the world's online channels, the first repeated
  // when there are fewer than four.
  std::vector<std::string> OnlineKeys() {
    std::vector<std::string> keys;
    for (const cloudsim::Device& device : world_.devices) {
      // The empty check comes first because front() on an empty list is undefined. A device counts
      // by its first channel alone.
      if (device.channels.empty() || device.online == 0 || device.channels.front().status == 0) continue;
      SdkChannelInfo channel{};
      if (GetDevicePtr()->GetDeviceInfo(static_cast<int>(device.storeId), static_cast<int>(device.autoId),
                                        device.channels.front().channelId, &channel) != 0) {
        keys.push_back(channel.achSerial);
      }
    }
    while (!keys.empty() && keys.size() < kCells) keys.push_back(keys.front());
    // With two online keys a and b the loop above gives a, b, a, a; with six, this cut leaves the
    // first four. No keys at all stays empty, which the test reports.
    keys.resize(std::min<size_t>(keys.size(), kCells));
    return keys;
  }

  std::vector<std::unique_ptr<VideoTestPage>> pages_;
};

TEST_F(FrontdeskMultiSnapshotE2eTest, FourPlayingLiveCellsAreCapturedInOneBatchUnderTheirSafeNames) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  const std::vector<std::string> keys = OnlineKeys();
  ASSERT_EQ(keys.size(), static_cast<size_t>(kCells)) << "the demonstration world has an online channel";
  HubletQzSdk* player = GetQzSdkPtr();
  ASSERT_NE(player, nullptr);
  std::vector<HWND> cells;
  for (int i = 0; i < kCells; ++i) {
    auto page = std::make_unique<VideoTestPage>();
    ASSERT_NE(page->Create(nullptr, L"live", WS_POPUP, 0, 0, 0, 800, 300), nullptr);
    page->ShowWindow(true);
    cells.push_back(page->cell()->GetHWND());
    pages_.push_back(std::move(page));
  }
  // The condition is never true, so this pumps the full 50 ms and lets the new windows settle
  // before their pixels are read.
  PumpUntilRealTime([] { return false; }, 50);
  std::vector<uint32_t> blank;
  for (int i = 0; i < kCells; ++i) {
    pages_[i]->GetPaintManager().UpdateLayout();
    // The centre pixel before playing is the baseline; a cell counts as playing once that pixel
    // differs.
    blank.push_back(CentrePixelOf(cells[i]));
    player->StartPlayWindow(keys[i].c_str(), cells[i], 1, 0, 0);
  }
  for (int i = 0; i < kCells; ++i) {
    ASSERT_TRUE(PumpUntilRealTime([&] { return CentrePixelOf(cells[i]) != blank[i]; }, kWorldWaitMs))
        << "cell " << i << " plays";
  }

  CMultiSnapShotDlg* dialog = CMultiSnapShotDlg::Show();
  ASSERT_NE(dialog, nullptr);
  std::vector<std::wstring> paths;
  // One batch: the wait lasts long enough for a loaded machine's player.
  dialog->Reset();
  for (int i = 0; i < kCells; ++i) {
    PlayWndInfo info{};
    ASSERT_NE(player->GetHwndPlayState(cells[i], &info), 0);
    std::wstring path;
    dialog->MakeFileName(info, i, &path);
    const std::string camera = vexbase::MakeSafeComponent(vexbase::FieldText(info.achAlias));
    EXPECT_NE(vexbase::WideToUtf8(path).find("-" + camera + "-"), std::string::npos) << vexbase::WideToUtf8(path);
    paths.push_back(path);
  }
  // paths[i] belongs to cells[i], so both lists must keep the same order.
  dialog->SetWindows(paths, cells);
  dialog->ShowCentered();
  ASSERT_TRUE(PumpUntilRealTime([&] { return !dialog->Loading(); }, kWorldWaitMs));
  EXPECT_EQ(dialog->Failed(), 0);
  EXPECT_EQ(dialog->Succeeded(), kCells);
  for (int i = 0; i < kCells; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dialog->PicturePath(i), paths[i]);
    EXPECT_TRUE(IsCompleteJpeg(paths[i]));
  }
  // The message is sent, not posted, so the close has been handled before the files are looked
  // for.
  SendMessageW(dialog->GetHWND(), WM_CLOSE, 0, 0);
  for (const std::wstring& path : paths) EXPECT_FALSE(std::filesystem::exists(vexbase::WideToUtf8(path)));
}

}  // namespace
