// Snapshots of a playing cell in the real client on a loaded machine: busy
// loops beside the client slow the player's worker, which writes the
// picture on a thread of its own, well past a few ticks of the window's
// timer. The snapshot from the video actions still arrives in the snapshot
// dialog, its file is there, and the client never says the snapshot failed.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "realapp_harness.h"
#include "realapp_tree.h"
#include "realapp_live_cells.h"

namespace {

// The client's language and screen, with its notice of a failed snapshot.
struct LoadCase {
  const char* name;
  bool english;
  int width, height;
  const char* failed;
};
const LoadCase kLoadCases[] = {
    {"English", true, 1920, 1080, "Snapshot fails, please make sure that frame have images for the operation"},
    {"ChineseSmallScreen", false, 1280, 800, "截图失败：没有视频画面"}};
// Spinning threads per core the client may use.
constexpr unsigned kBusyLoopsPerCore = 4;
constexpr int kPictureWaitMs = 30000;

// Busy loops for as long as it lives.
class BusyLoops {
 public:
  BusyLoops() {
    const unsigned loops = kBusyLoopsPerCore * std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < loops; ++i) {
      threads_.emplace_back([this] {
        volatile uint64_t spins = 0;
        while (!stop_.load(std::memory_order_relaxed)) spins = spins + 1;
      });
    }
  }
  ~BusyLoops() {
    stop_ = true;
    for (std::thread& thread : threads_) thread.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

class FrontdeskRealAppSnapshotLoad : public realapp::LiveCellsTest, public ::testing::WithParamInterface<LoadCase> {
 protected:
  void SetUp() override {
    realapp::Session::Options options;
    options.english = GetParam().english;
    options.width = GetParam().width;
    options.height = GetParam().height;
    std::string error;
    ASSERT_TRUE(session_.Start(options, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", realapp::kCellsSignInWaitMs)) << "signed in by hand-over";
    ASSERT_TRUE(session_.WaitForControl("VideoWnd0")) << "the live grid";
    std::string problem;
    ASSERT_TRUE(realapp::OpenDemoStore(session_, realapp::kCellsRegion, realapp::kCellsCity, realapp::kCellsStore, &problem))
        << problem;
  }
  std::string SnapshotFolder() {
    return session_.client().DataFolder() + "Users/" + session_.sim().Account() + "/snapshot/";
  }
  size_t PictureFiles() {
    size_t count = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(SnapshotFolder(), ec)) {
      if (entry.is_regular_file(ec) && entry.path().extension() == ".jpg" && entry.file_size(ec) > 512) ++count;
    }
    return count;
  }
  bool Failed() { return session_.probe().FindText(GetParam().failed).has_value(); }
  void ShowTheVideoActions() {
    if (session_.probe().Find("BtnSnapShot").value_or(realapp::Control{}).visible) return;
    ASSERT_TRUE(session_.Click("BtnShowRight"));
    ASSERT_TRUE(session_.WaitForControl("BtnSnapShot", 10000)) << "the video actions";
  }
  // Clicks `button` under load and waits for `dialog` with the picture: a
  // new file in the snapshot folder and no failure told meanwhile.
  void SnapshotUnderLoad(const std::string& button, const std::string& dialog) {
    const size_t before = PictureFiles();
    {
      BusyLoops busy;
      ASSERT_TRUE(session_.Click(button)) << button;
      ASSERT_TRUE(realapp::WaitUntil([&] { return Failed() || session_.probe().Window(dialog).value_or(
                                                                  realapp::Control{}).visible; },
                                     kPictureWaitMs))
          << dialog << " did not come; " << session_.SaveScreen("no-" + dialog);
      EXPECT_FALSE(Failed()) << "told the snapshot failed; " << session_.SaveScreen("failed-" + dialog);
    }
    EXPECT_TRUE(realapp::WaitUntil([&] { return PictureFiles() > before; }, kPictureWaitMs)) << SnapshotFolder();
    realapp::WaitUntil([&] { return Failed(); }, 2000);
    EXPECT_FALSE(Failed()) << "told the snapshot failed after all; " << session_.SaveScreen("late-" + dialog);
    session_.SaveScreen("loaded-" + dialog);
  }
};

TEST_P(FrontdeskRealAppSnapshotLoad, ASnapshotOfAPlayingCellArrivesWithoutAFailureOnALoadedMachine) {
  ASSERT_TRUE(PlayIn(0, realapp::kCellCameras[0])) << session_.SaveScreen("not-playing");
  ASSERT_NO_FATAL_FAILURE(ShowTheVideoActions());
  // A second time, as a user takes another after closing the first.
  for (int shot = 0; shot < 2; ++shot) {
    SCOPED_TRACE(shot);
    ASSERT_NO_FATAL_FAILURE(SnapshotUnderLoad("BtnSnapShot", "CSnapShotDlg"));
    ASSERT_TRUE(session_.ClickIn("CSnapShotDlg", "BtnClose"));
    ASSERT_TRUE(realapp::WaitUntil(
        [&] { return !session_.probe().Window("CSnapShotDlg").value_or(realapp::Control{}).visible; }, 10000))
        << session_.SaveScreen("snapshot-dialog-open");
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, FrontdeskRealAppSnapshotLoad, ::testing::ValuesIn(kLoadCases),
                         [](const ::testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

}  // namespace
