// The picture tiles and their loader on the fake: placeholders by path and
// address, one task per tile, a downloaded picture shown, a failing one
// tried a bounded number of times and then shown as failed, and a tile
// destroyed while its picture downloads never reached by the outcome.
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/gfx/picture.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "testkit/fake_fixture.h"
#include "testkit/real_time_pump.h"
#include "tests/oversized_jpeg.h"
#include "ui/pictures/picture_tiles.h"
#include "ui/pictures/show_pic_ui.h"

namespace {

constexpr int kTileWaitMs = 10000;

// The layout's class names become picture tiles because CreateControl asks the picture factory
// first and leaves the classes it answers with null to the framework.
class TileHostWindow : public DirectUICore::CAppWindow {
 public:
  TileHostWindow()
      : CAppWindow(L"<Window size=\"300,380\"><VerticalLayout>"
                   L"<DownLoadPic name=\"tile\" height=\"120\"/>"
                   L"<HumanPic name=\"human\" height=\"120\"><Button name=\"btnVideoOk\" visible=\"false\"/></HumanPic>"
                   L"<ShowPic name=\"large\" height=\"120\"/>"
                   L"</VerticalLayout></Window>",
                   255, false) {}
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override {
    if (DirectUICore::CControlUI* tile = CreatePictureTile(className)) return tile;
    return CAppWindow::CreateControl(className);
  }
};

// PicLoadQueue is reached through Get() and outlives each test, so both SetUp and TearDown stop
// its loader, drop the tasks and remove the downloader. The loader is stopped first because it
// calls the downloader on its own thread.
class FrontdeskPictureTilesTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().Clear();
    PicLoadQueue::Get().SetDownloader(nullptr);
  }
  void TearDown() override {
    StopShowPicLoader();
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().SetDownloader(nullptr);
    PicLoadQueue::Get().Clear();
    host_.reset();
    FrontdeskUiTest::TearDown();
  }
  // A later call destroys the previous window together with its tiles, so a pointer from an
  // earlier call must not be used again. The result is null when the control is missing or of
  // another class.
  CDownLoadPicUI* OpenTile() {
    host_ = std::make_unique<TileHostWindow>();
    EXPECT_NE(host_->Create(nullptr, L"tiles", WS_POPUP, 0, 0, 0, 300, 380), nullptr);
    host_->ShowWindow(true);
    ui().Pump();
    return dynamic_cast<CDownLoadPicUI*>(host_->FindControl(L"tile"));
  }
  // Painting a tile is also what asks for its missing picture, so a repaint is enough to set a
  // download going.
  void Repaint() {
    host_->GetPaintManager().GetRoot()->Invalidate();
    ui().Pump();
  }
  std::string PicturePath(const std::string& name) { return DataFolder() + name; }
  static void WriteJpeg(const std::string& path) { EXPECT_TRUE(vexgfx::Picture(64, 48, 0xFF3366CC).SaveJpeg(path)); }
  static bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
  }

  std::unique_ptr<TileHostWindow> host_;
};

struct PlaceholderCase {
  const char* localName;
  const char* url;
  const wchar_t* background;  // null: the local file itself
  bool enabled;
  bool queues;
};

TEST_F(FrontdeskPictureTilesTest, APathAndAddressGiveTheirPlaceholderAndQueueOnlyAMissingPicture) {
  // The video keeps its tile enabled and is not queued even with an address; the missing picture
  // without an address has nothing to fetch. Only the last row, a still picture with an address
  // and no file, is queued.
  const PlaceholderCase cases[] = {
      {"clip.mp4", "http://pictures.example/clip.mp4", CDownLoadPicUI::kVideoPicture, true, false},
      {"missing.jpg", "", CDownLoadPicUI::kNoPicture, false, false},
      {"present.jpg", "http://pictures.example/present.jpg", nullptr, true, false},
      {"absent.jpg", "http://pictures.example/absent.jpg", CDownLoadPicUI::kNoPicture, false, true},
  };
  PicLoadQueue::Get().SetDownloader([](const char*, const char*) { return 0; });
  CDownLoadPicUI* tile = OpenTile();
  ASSERT_NE(tile, nullptr);
  WriteJpeg(PicturePath("present.jpg"));
  for (const PlaceholderCase& c : cases) {
    SCOPED_TRACE(c.localName);
    // One tile runs through all rows, so the queue is emptied before each; a task left from an
    // earlier row could otherwise be taken for this row's.
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().Clear();
    const std::string path = PicturePath(c.localName);
    tile->SetUrl(c.url);
    tile->SetLocalFile(path);
    EXPECT_EQ(tile->GetBkImage(), c.background ? std::wstring(c.background) : vexbase::Utf8ToWide(path));
    EXPECT_EQ(tile->IsEnabled(), c.enabled);
    EXPECT_EQ(tile->GetUserData(), vexbase::Utf8ToWide(path));
    tile->QueueDownload();
    EXPECT_EQ(PicLoadQueue::Get().HasTask(tile->Ticket()), c.queues);
  }
}

TEST_F(FrontdeskPictureTilesTest, TwoPaintsBeforeTheDownloadEndsLeaveOneTask) {
  std::mutex gateLock;
  std::condition_variable gateChanged;
  bool open = false;
  // The download waits at a gate until the test opens it, so the first task cannot end before the
  // second paint, whether or not the loader has begun it.
  PicLoadQueue::Get().SetDownloader([&](const char*, const char*) {
    std::unique_lock<std::mutex> hold(gateLock);
    gateChanged.wait(hold, [&] { return open; });
    return 0;
  });
  CDownLoadPicUI* tile = OpenTile();
  tile->SetUrl("http://pictures.example/a.jpg");
  tile->SetLocalFile(PicturePath("a.jpg"));
  Repaint();
  Repaint();
  EXPECT_EQ(PicLoadQueue::Get().Count(), 1u);
  {
    // The flag changes under the lock the waiter holds while testing it; otherwise the wake-up
    // could fall between its test and its sleep and be lost.
    std::lock_guard<std::mutex> hold(gateLock);
    open = true;
  }
  gateChanged.notify_all();
  // The loader leaves the gate before it goes out of scope.
  PicLoadQueue::Get().StopLoader();
}

TEST_F(FrontdeskPictureTilesTest, ADownloadedPictureBecomesTheBackgroundOfAnEnabledTile) {
  PicLoadQueue::Get().SetDownloader([](const char*, const char* localPath) {
    WriteJpeg(localPath);
    return 1;
  });
  CDownLoadPicUI* tile = OpenTile();
  const std::string path = PicturePath("arrived.jpg");
  tile->SetUrl("http://pictures.example/arrived.jpg");
  tile->SetLocalFile(path);
  EXPECT_FALSE(tile->IsEnabled());
  Repaint();
  ASSERT_TRUE(PumpUntilRealTime([&] { return tile->IsEnabled(); }, kTileWaitMs));
  EXPECT_EQ(tile->GetBkImage(), vexbase::Utf8ToWide(path));
  EXPECT_EQ(tile->FailureShows(), 0);
}

// A download counts as good only if the answer is 1 and the file can be decoded: three of the four
// cases answer 1 and still fail.
struct FailingDownload {
  const char* name;
  int answer;
  const char* bytes;  // written to the local file; null writes nothing
};

TEST_F(FrontdeskPictureTilesTest, AFailingPictureIsTriedABoundedNumberOfTimesThenShownAsFailedOnce) {
  const FailingDownload cases[] = {
      {"refused", 0, nullptr},
      {"nothing written", 1, nullptr},
      {"empty", 1, ""},
      {"not a picture", 1, "<html>not found</html>"},
  };
  for (const FailingDownload& c : cases) {
    SCOPED_TRACE(c.name);
    PicLoadQueue::Get().StopLoader();
    // All cases share one path and failures are counted by path, so the queue is cleared first;
    // each case then gets the full kMaxAttempts downloads.
    PicLoadQueue::Get().Clear();
    std::atomic<int> calls{0};
    PicLoadQueue::Get().SetDownloader([&](const char*, const char* localPath) {
      ++calls;
      if (c.bytes) std::ofstream(localPath, std::ios::binary) << c.bytes;
      return c.answer;
    });
    CDownLoadPicUI* tile = OpenTile();
    const std::string path = PicturePath("failing.jpg");
    tile->SetUrl("http://pictures.example/failing.jpg");
    tile->SetLocalFile(path);
    Repaint();
    ASSERT_TRUE(PumpUntilRealTime([&] { return tile->FailureShows() > 0; }, kTileWaitMs));
    EXPECT_EQ(calls.load(), PicLoadQueue::kMaxAttempts);
    EXPECT_EQ(tile->GetBkImage(), std::wstring(CDownLoadPicUI::kFailedPicture));
    EXPECT_FALSE(tile->IsEnabled());
    EXPECT_FALSE(Exists(path)) << "no partial file stays behind";
    // More paints must neither queue the picture again nor show the failure a second time.
    // TakeNext returning false means no task is waiting.
    Repaint();
    Repaint();
    EXPECT_FALSE(PicLoadQueue::Get().TakeNext(nullptr)) << "nothing is asked for again";
    EXPECT_EQ(calls.load(), PicLoadQueue::kMaxAttempts);
    EXPECT_EQ(tile->FailureShows(), 1);
    PicLoadQueue::Get().StopLoader();
  }
}

// An undecodable download is repeated up to kMaxAttempts, but a picture beyond the decoder's bound
// would be the same on each fetch, so one download settles it. Its file is removed all the same.
TEST_F(FrontdeskPictureTilesTest, APictureAboveTheDecodersBoundIsShownAsFailedAfterOneDownload) {
  const std::string oversized = OversizedJpeg();
  ASSERT_FALSE(oversized.empty());
  std::atomic<int> calls{0};
  PicLoadQueue::Get().SetDownloader([&](const char*, const char* localPath) {
    ++calls;
    std::ofstream(localPath, std::ios::binary) << oversized;
    return 1;
  });
  CDownLoadPicUI* tile = OpenTile();
  const std::string path = PicturePath("huge.jpg");
  tile->SetUrl("http://pictures.example/huge.jpg");
  tile->SetLocalFile(path);
  Repaint();
  ASSERT_TRUE(PumpUntilRealTime([&] { return tile->FailureShows() > 0; }, kTileWaitMs));
  EXPECT_EQ(calls.load(), 1) << "the same picture is not fetched again";
  EXPECT_EQ(tile->GetBkImage(), std::wstring(CDownLoadPicUI::kFailedPicture));
  EXPECT_FALSE(Exists(path));
  Repaint();
  EXPECT_FALSE(PicLoadQueue::Get().TakeNext(nullptr));
  EXPECT_EQ(calls.load(), 1);
}

TEST_F(FrontdeskPictureTilesTest, ATileDestroyedWhileItsPictureDownloadsIsNeverReached) {
  std::mutex gateLock;
  std::condition_variable gateChanged;
  // `entered` tells the test that the download is running, `open` lets it go on, and `returned`
  // marks its end. The lock guards the first two; the third is atomic because it is read without
  // the lock.
  bool entered = false;
  bool open = false;
  std::atomic<bool> returned{false};
  PicLoadQueue::Get().SetDownloader([&](const char*, const char*) {
    std::unique_lock<std::mutex> hold(gateLock);
    entered = true;
    gateChanged.notify_all();
    gateChanged.wait(hold, [&] { return open; });
    returned = true;
    return 0;
  });
  CDownLoadPicUI* tile = OpenTile();
  const std::string path = PicturePath("gone.jpg");
  tile->SetUrl("http://pictures.example/gone.jpg");
  tile->SetLocalFile(path);
  Repaint();
  {
    // Waits until the loader is inside the download; destroying the tile earlier could just remove
    // a task that never began.
    std::unique_lock<std::mutex> hold(gateLock);
    ASSERT_TRUE(gateChanged.wait_for(hold, std::chrono::milliseconds(kTileWaitMs), [&] { return entered; }));
  }
  const uint64_t goneTicket = tile->Ticket();
  host_.reset();
  EXPECT_FALSE(PicLoadQueue::Get().HasTask(goneTicket)) << "the tile took its task with it";
  // A new tile, perhaps where the old one lived, must not get the old
  // tile's outcome.
  CDownLoadPicUI* next = OpenTile();
  // No address is set, so this tile asks for nothing itself and a failure shown on it could only
  // come from the old download.
  next->SetLocalFile(PicturePath("other.jpg"));
  {
    std::lock_guard<std::mutex> hold(gateLock);
    open = true;
  }
  gateChanged.notify_all();
  // `returned` is set before the downloader has handed back its answer, so the wait also needs the
  // failure counted for the path. That count is kept though the tile and its task are gone.
  ASSERT_TRUE(PumpUntilRealTime([&] { return returned.load() && PicLoadQueue::Get().Failures(path) == 1; }, kTileWaitMs));
  PicLoadQueue::Get().StopLoader();
  ui().Pump();
  EXPECT_EQ(next->FailureShows(), 0);
  EXPECT_EQ(next->GetBkImage(), std::wstring(CDownLoadPicUI::kNoPicture));
  EXPECT_NE(next->Ticket(), goneTicket);
}

TEST_F(FrontdeskPictureTilesTest, AHumanAlarmTileKeepsTenFramesAndDrawsThoseThatFitThePicture) {
  CDownLoadPicUI* tile = OpenTile();
  ASSERT_NE(tile, nullptr);
  auto* human = dynamic_cast<CHumanPicUI*>(host_->FindControl(L"human"));
  ASSERT_NE(human, nullptr);
  // Twelve frames go in and the last two are dropped. The 8 x 8 ones left in the corner reach only
  // an eighth of the picture's 64 pixels across, so they stay clear of both points read at the
  // middle.
  std::vector<HumanPicFrame> frames(12, HumanPicFrame{0, 0, 8, 8});
  frames[0] = HumanPicFrame{16, 12, 32, 24};  // the picture is 64 x 48
  frames[1] = HumanPicFrame{0, 0, 65, 10};    // wider than the picture
  human->SetFrames(frames.data(), static_cast<int>(frames.size()));
  EXPECT_EQ(human->FrameCount(), CHumanPicUI::kMaxFrames);
  EXPECT_EQ(human->Frames().size(), 10u);
  ASSERT_TRUE(vexbase::EnsureFolder(vexbase::UserFolder(hub().login().lastLogin.achUser) + "HumanPic/"));
  human->SetPictureId(7);
  WriteJpeg(human->GetLocalPath());
  human->SetLocalFile(human->GetLocalPath());
  Repaint();
  EXPECT_TRUE(host_->FindControl(L"btnVideoOk")->IsVisible());
  const RECT rc = human->GetPos();
  // Frame 0 spans a quarter to three quarters of the tile; its top edge is red.
  const int x = rc.left + human->GetWidth() / 2;
  // Frame 0 starts at 16 of 64 columns and 12 of 48 rows and is 32 wide, so in the tile its top
  // edge lies a quarter down and crosses the middle column.
  const int y = rc.top + human->GetHeight() / 4;
  EXPECT_EQ(ui().Pixel(host_->GetHWND(), x, y), CHumanPicUI::kFrameColour);
  // The too-wide frame would draw along the tile's top edge.
  EXPECT_NE(ui().Pixel(host_->GetHWND(), rc.left + human->GetWidth() / 2, rc.top), CHumanPicUI::kFrameColour);
}

TEST_F(FrontdeskPictureTilesTest, ABlacklistIdFromTheServiceNamesOneFileInTheBlacklistFolder) {
  host_ = std::make_unique<TileHostWindow>();
  CBlackPicUI tile;
  tile.SetPictureId("../../etc/passwd");
  const std::string folder = vexbase::UserFolder(hub().login().lastLogin.achUser) + "BlackPic/";
  // rfind with position 0 matches only at the start, so this tests that the path begins with the
  // folder. The next check finds no slash after it, so the id's own slashes make no folders.
  ASSERT_EQ(tile.GetLocalPath().rfind(folder, 0), 0u) << tile.GetLocalPath();
  EXPECT_EQ(tile.GetLocalPath().find('/', folder.size()), std::string::npos) << tile.GetLocalPath();
  EXPECT_EQ(std::filesystem::path(tile.GetLocalPath()).parent_path().string() + "/", folder);
  tile.SetPictureId("77");
  EXPECT_EQ(tile.GetLocalPath(), folder + "black_77.jpg");
}

struct LargePictureCase {
  const char* name;
  size_t bytes;  // 0: a real picture above the bound
  CShowPicUI::PaintState state;
};

TEST_F(FrontdeskPictureTilesTest, OnlyAPictureAboveTheBoundIsScaledOffTheGuiThreadAndAnUndecodableOneFallsBack) {
  // The bound itself still counts as small. One byte more goes to the loader, and since a run of
  // one letter is no picture, the tile ends in kSmall again; only real picture data ends in
  // kReady.
  const LargePictureCase cases[] = {
      {"at the bound", CShowPicUI::kSmallPictureBytes, CShowPicUI::PaintState::kSmall},
      {"undecodable above the bound", CShowPicUI::kSmallPictureBytes + 1, CShowPicUI::PaintState::kSmall},
      {"a picture above the bound", 0, CShowPicUI::PaintState::kReady},
  };
  for (const LargePictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpenTile();
    auto* large = dynamic_cast<CShowPicUI*>(host_->FindControl(L"large"));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(std::wstring(large->GetClass()), L"KeepPicUI");
    const std::string path = PicturePath(std::string("large_") + std::to_string(c.bytes) + ".jpg");
    if (c.bytes > 0) {
      std::ofstream(path, std::ios::binary) << std::string(c.bytes, 'x');
    } else {
      // Noise compresses badly, which takes a 400 x 300 JPEG over the bound; the size check below
      // confirms it. The fixed seed gives the same picture on each run.
      vexgfx::Picture noisy(400, 300);
      uint32_t seed = 7;
      for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
          seed = seed * 1103515245u + 12345u;
          noisy.surface().SetPixel(x, y, 0xFF000000u | (seed >> 8));
        }
      }
      ASSERT_TRUE(noisy.SaveJpeg(path));
      ASSERT_GT(std::filesystem::file_size(path), CShowPicUI::kSmallPictureBytes);
    }
    large->SetLocalFile(path);
    Repaint();
    if (c.bytes == CShowPicUI::kSmallPictureBytes) {
      EXPECT_EQ(large->State(), CShowPicUI::PaintState::kSmall);
      EXPECT_EQ(ShowPicTasks(), 0u) << "nothing for the loader";
      continue;
    }
    ASSERT_TRUE(PumpUntilRealTime([&] { return large->State() == c.state && ShowPicTasks() == 0; }, kTileWaitMs))
        << static_cast<int>(large->State());
  }
}

TEST_F(FrontdeskPictureTilesTest, ALargePictureTileThatGoesWhileItsPictureIsDecodedIsNotReached) {
  OpenTile();
  auto* large = dynamic_cast<CShowPicUI*>(host_->FindControl(L"large"));
  ASSERT_NE(large, nullptr);
  const std::string path = PicturePath("large_gone.jpg");
  // Four times the bound, so the loader takes it. The window goes without waiting, so the decoding
  // may or may not have begun; the task must be gone in both cases.
  std::ofstream(path, std::ios::binary) << std::string(CShowPicUI::kSmallPictureBytes * 4, 'y');
  large->SetLocalFile(path);
  Repaint();
  host_.reset();
  EXPECT_EQ(ShowPicTasks(), 0u) << "the tile took its task with it";
  // Stopped before the pump, so that an outcome already handed over is delivered now, with the
  // tile gone, and must find nobody.
  StopShowPicLoader();
  ui().Pump();
}

}  // namespace

// A page that shows a picture file it holds (a chosen floor plan, a fused
// heat map) shows the failure picture for one the decoder's bound refuses,
// instead of an empty tile; a picture within the bound shows itself.
TEST_F(FrontdeskPictureTilesTest, ALocalPictureFileBeyondTheDecodersBoundShowsTheFailurePicture) {
  const std::string oversized = PicturePath("plan-huge.jpg");
  std::ofstream(oversized, std::ios::binary) << OversizedJpeg();
  const std::string plain = PicturePath("plan.jpg");
  WriteJpeg(plain);
  CDownLoadPicUI* tile = OpenTile();
  // The bound is checked when the file is set, so the failure picture is there before the repaint
  // and with no download.
  tile->SetLocalFile(oversized);
  EXPECT_EQ(tile->GetBkImage(), std::wstring(CDownLoadPicUI::kFailedPicture));
  Repaint();
  EXPECT_EQ(tile->GetBkImage(), std::wstring(CDownLoadPicUI::kFailedPicture)) << "painting keeps it";
  tile->SetLocalFile(plain);
  Repaint();
  EXPECT_EQ(tile->GetBkImage(), vexbase::Utf8ToWide(plain));
  EXPECT_EQ(PictureFileImage(oversized), std::wstring(kPictureFailedImage));
  EXPECT_EQ(PictureFileImage(PicturePath("not-yet.jpg")), vexbase::Utf8ToWide(PicturePath("not-yet.jpg")))
      << "a file not there yet keeps its name";
  std::filesystem::remove(oversized);
  std::filesystem::remove(plain);
}
