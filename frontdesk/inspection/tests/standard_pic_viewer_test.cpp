// The standard-picture viewer headless: its tiles, selection, preview
// placement, wheel zoom, drag and previous/next, its private folder and
// its own loader thread, on pictures that a download double copies from
// real files (JPEG and PNG) on the loader's thread; the window drawn and
// probed in PNG. The download through hublet against the simulator is
// standard_pic_viewer_e2e_test.cpp.
#include <gtest/gtest.h>
#include <unistd.h>
#include <vexor/base/text.h>
#include <vexor/gfx/picture.h>
#include <vexor/win32/windows.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "inspection/standard_pics/standard_pic_wiew_dlg.h"
#include "inspection/standard_pics/thum_image_ui.h"
#include "testkit/fake_fixture.h"
#include "tests/oversized_jpeg.h"
#include "inspection/tests/standard_pic_viewer_probe.h"

namespace {

using inspection::StandardPicWiewDlg;
using inspection::ThumImageUI;

constexpr uint32_t kRed = 0xFFD02020;
constexpr uint32_t kGreen = 0xFF20B040;
constexpr uint32_t kBlue = 0xFF2040D0;

bool SameViewerRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string ViewerRectText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

class FrontdeskStandardPicViewerTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    sources_ = DataFolder() + "viewer-sources-" + name + "/";
    std::filesystem::create_directories(sources_);
    MakeSource("red.jpg", 200, 100, kRed);
    MakeSource("green.png", 1520, 400, kGreen);
    MakeSource("blue.jpg", 300, 200, kBlue);
    // The download double: an address names a source file, copied on the
    // loader's thread; anything else fails as a 404 would.
    const std::map<std::string, std::string> served = {{"http://pictures.test/red.jpg", sources_ + "red.jpg"},
                                                       {"http://pictures.test/green.png", sources_ + "green.png"},
                                                       {"http://pictures.test/blue.jpg", sources_ + "blue.jpg"}};
    StandardPicWiewDlg::SetDownloader([this, served](const char* url, const char* localPath) {
      ++downloads_;
      const auto found = served.find(url);
      if (found == served.end()) return 0;
      std::error_code error;
      std::filesystem::copy_file(found->second, localPath, std::filesystem::copy_options::overwrite_existing, error);
      return error ? 0 : 1;
    });
  }
  void TearDown() override {
    StandardPicWiewDlg::SetDownloader({});
    FrontdeskUiTest::TearDown();
  }
  void MakeSource(const std::string& name, int width, int height, uint32_t colour) {
    ASSERT_TRUE(vexgfx::Picture(width, height, colour).Save(sources_ + name));
  }
  uint32_t PixelAt(StandardPicWiewDlg& viewer, int x, int y) {
    return viewerprobe::PixelAt(ui(), viewer, DataFolder(), POINT{x, y});
  }

  std::string sources_;
  std::atomic<int> downloads_{0};
};

TEST_F(FrontdeskStandardPicViewerTest, TilesLoadInThePrivateFolderAndThePreviewFitsZoomsDragsAndSteps) {
  const std::vector<std::wstring> urls = {L"http://pictures.test/red.jpg", L"http://pictures.test/green.png",
                                          L"http://pictures.test/missing.jpg"};
  std::string folder;
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto* viewer = dynamic_cast<StandardPicWiewDlg*>(&window);
    ASSERT_NE(viewer, nullptr);
    auto closeAtEnd = [&] { viewer->Close(2); };
    struct Closer {
      std::function<void()> close;
      ~Closer() { close(); }
    } closer{closeAtEnd};

    // A private folder of its own inside the user's folder.
    folder = viewer->FolderPath();
    EXPECT_TRUE(viewerprobe::IsPrivateFolderOfTheUser(folder)) << folder;

    // The strip: a spacer, one tile per picture, a spacer.
    auto* strip = dynamic_cast<DirectUICore::CContainerUI*>(viewer->FindControl(L"ly_thum"));
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->GetCount(), 5);
    const std::vector<ThumImageUI*>& tiles = viewer->Tiles();
    ASSERT_EQ(tiles.size(), 3u);
    for (size_t i = 0; i < tiles.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(strip->GetItemAt(static_cast<int>(i) + 1), tiles[i]);
      EXPECT_EQ(tiles[i]->GetTag(), i + 1);
      EXPECT_EQ(tiles[i]->GetFixedWidth(), 80);
      EXPECT_EQ(tiles[i]->GetFixedHeight(), 80);
      EXPECT_EQ(tiles[i]->GetBorderColor(), 0xFFFF8D0Eu);
      EXPECT_EQ(tiles[i]->GetUrl(), vexbase::WideToUtf8(urls[i]));
      EXPECT_EQ(tiles[i]->GetLocalPath().rfind(folder + "/", 0), 0u);
    }
    // The start picture (0) is selected at once, with its border.
    EXPECT_EQ(viewer->Current(), 0);
    EXPECT_EQ(tiles[0]->GetBorderSize(), 2);
    EXPECT_EQ(tiles[1]->GetBorderSize(), 0);
    EXPECT_FALSE(ui().Visible(L"BtnImageLeft"));
    EXPECT_TRUE(ui().Visible(L"BtnImageRight"));

    // Loaded by the viewer's own thread: JPEG and PNG; the 404 is asked
    // for a bounded number of times and keeps its placeholder.
    ASSERT_TRUE(viewerprobe::PaintUntil(*viewer, [&] {
      return viewerprobe::ShowsItsFile(tiles[0]) && viewerprobe::ShowsItsFile(tiles[1]) &&
             tiles[2]->Failures() == ThumImageUI::kMaxAttempts;
    }));
    EXPECT_EQ(tiles[2]->GetBkImage(), CDownLoadPicUI::kNoPicture);
    EXPECT_FALSE(std::filesystem::exists(tiles[2]->GetLocalPath()));
    EXPECT_FALSE(std::filesystem::exists(tiles[2]->GetLocalPath() + ".tmp"));
    const int downloadsAfterGivingUp = downloads_;
    ui().Pump();
    InvalidateRect(viewer->GetHWND(), nullptr, FALSE);
    ui().Pump();
    EXPECT_EQ(downloads_, downloadsAfterGivingUp) << "a picture that failed is not asked for again";

    // The preview: the small picture at its natural size, centred in the
    // 760 x 440 area below the 57-pixel caption.
    DirectUICore::CControlUI* preview = viewer->FindControl(L"lb_preview");
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(viewerprobe::PaintUntil(*viewer, [&] { return preview->GetBkImage() == tiles[0]->GetBkImage(); }));
    EXPECT_TRUE(SameViewerRect(preview->GetPos(), RECT{280, 227, 480, 327})) << ViewerRectText(preview->GetPos());
    EXPECT_FLOAT_EQ(viewer->FitScale(), 1.0f);
    const POINT tile0 = viewerprobe::CentreOf(tiles[0]);
    EXPECT_TRUE(viewerprobe::ColourNear(PixelAt(*viewer, tile0.x, tile0.y), kRed)) << "the red tile";
    EXPECT_TRUE(viewerprobe::ColourNear(PixelAt(*viewer, 380, 277), kRed)) << "the red preview";
    const POINT tile1 = viewerprobe::CentreOf(tiles[1]);
    EXPECT_TRUE(viewerprobe::ColourNear(PixelAt(*viewer, tile1.x, tile1.y), kGreen)) << "the green tile";

    // Next: the large PNG is scaled down to the area's width, aspect kept.
    ASSERT_TRUE(ui().Click(L"BtnImageRight"));
    EXPECT_EQ(viewer->Current(), 1);
    EXPECT_EQ(tiles[0]->GetBorderSize(), 0);
    EXPECT_EQ(tiles[1]->GetBorderSize(), 2);
    EXPECT_TRUE(ui().Visible(L"BtnImageLeft"));
    EXPECT_TRUE(ui().Visible(L"BtnImageRight"));
    EXPECT_TRUE(SameViewerRect(preview->GetPos(), RECT{0, 177, 760, 377})) << ViewerRectText(preview->GetPos());
    EXPECT_FLOAT_EQ(viewer->FitScale(), 0.5f);
    EXPECT_TRUE(viewerprobe::ColourNear(PixelAt(*viewer, 380, 277), kGreen)) << "the green preview";

    // The wheel: out stops at the fit (0.5), in grows by 0.1 about the
    // centre.
    ASSERT_TRUE(ui().Wheel(L"lb_preview", -120));
    EXPECT_TRUE(SameViewerRect(preview->GetPos(), RECT{0, 177, 760, 377})) << ViewerRectText(preview->GetPos());
    ASSERT_TRUE(ui().Wheel(L"lb_preview", 120));
    EXPECT_TRUE(SameViewerRect(preview->GetPos(), RECT{-76, 157, 836, 397})) << ViewerRectText(preview->GetPos());

    // A drag from the preview's centre to the left button's moves it by
    // the same distance.
    const POINT from = viewerprobe::CentreOf(preview);
    const POINT to = viewerprobe::CentreOf(viewer->FindControl(L"BtnImageLeft"));
    ASSERT_TRUE(ui().Drag(L"lb_preview", L"BtnImageLeft"));
    const RECT moved{-76 + to.x - from.x, 157 + to.y - from.y, 836 + to.x - from.x, 397 + to.y - from.y};
    EXPECT_TRUE(SameViewerRect(preview->GetPos(), moved)) << ViewerRectText(preview->GetPos());

    // The picture that failed: its placeholder laid out as 550 x 350; the
    // last one hides "next".
    ASSERT_TRUE(ui().Click(L"BtnImageRight"));
    EXPECT_EQ(viewer->Current(), 2);
    EXPECT_TRUE(SameViewerRect(preview->GetPos(), RECT{105, 102, 655, 452})) << ViewerRectText(preview->GetPos());
    EXPECT_FALSE(ui().Visible(L"BtnImageRight"));
    // A tile's click shows its picture; a click on the shown picture's
    // tile keeps it as the user zoomed it.
    ASSERT_TRUE(ClickControl(viewer->Tiles()[1]));
    EXPECT_EQ(viewer->Current(), 1);
    EXPECT_TRUE(ui().Visible(L"BtnImageRight"));
    ASSERT_TRUE(ui().Wheel(L"lb_preview", 120));
    const RECT zoomed = preview->GetPos();
    ASSERT_TRUE(ClickControl(viewer->Tiles()[1]));
    EXPECT_EQ(viewer->Current(), 1);
    EXPECT_TRUE(SameViewerRect(preview->GetPos(), zoomed)) << ViewerRectText(preview->GetPos());
  });
  EXPECT_EQ(StandardPicWiewDlg::Show(nullptr, urls, 0), 2);
  EXPECT_EQ(ui().ModalCount(), 1);
  ASSERT_FALSE(folder.empty());
  EXPECT_FALSE(std::filesystem::exists(folder)) << "the folder goes with its viewer";
}

TEST_F(FrontdeskStandardPicViewerTest, OnePictureShowsNoButtonsAndAStartOutsideSelectsNothing) {
  EXPECT_EQ(StandardPicWiewDlg::Show(nullptr, {}, 0), 0) << "an empty list shows nothing";
  EXPECT_EQ(ui().ModalCount(), 0);

  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto* viewer = dynamic_cast<StandardPicWiewDlg*>(&window);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->Current(), 0);
    EXPECT_FALSE(ui().Visible(L"BtnImageLeft"));
    EXPECT_FALSE(ui().Visible(L"BtnImageRight"));
    ASSERT_TRUE(viewerprobe::PaintUntil(*viewer, [&] { return viewerprobe::ShowsItsFile(viewer->Tiles()[0]); }));
    ASSERT_TRUE(ui().Click(L"btn_close"));
  });
  EXPECT_EQ(StandardPicWiewDlg::Show(nullptr, {L"http://pictures.test/blue.jpg"}, 0), 2);

  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto* viewer = dynamic_cast<StandardPicWiewDlg*>(&window);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->Current(), -1);
    EXPECT_FALSE(viewer->FindControl(L"lb_preview")->IsVisible());
    // A click on a tile, once its picture shows, still selects it.
    ASSERT_TRUE(viewerprobe::PaintUntil(*viewer, [&] { return viewerprobe::ShowsItsFile(viewer->Tiles()[1]); }));
    ASSERT_TRUE(viewer->Tiles()[1]->IsEnabled());
    ASSERT_TRUE(ClickControl(viewer->Tiles()[1]));
    EXPECT_EQ(viewer->Current(), 1);
    EXPECT_TRUE(viewer->FindControl(L"lb_preview")->IsVisible());
    viewer->Close(1);
  });
  EXPECT_EQ(StandardPicWiewDlg::Show(nullptr, {L"http://pictures.test/red.jpg", L"http://pictures.test/blue.jpg"}, 5),
            1);
}

TEST_F(FrontdeskStandardPicViewerTest, ClosingWhileADownloadRunsJoinsTheLoaderBeforeTheFolderGoes) {
  std::mutex lock;
  std::condition_variable changed;
  bool started = false;
  bool closing = false;
  bool returned = false;
  StandardPicWiewDlg::SetDownloader([&](const char*, const char* localPath) {
    std::unique_lock<std::mutex> hold(lock);
    started = true;
    changed.notify_all();
    changed.wait(hold, [&] { return closing; });
    // Written while the viewer closes: into its folder, which is still
    // there because the viewer waits for this thread before removing it.
    const bool written = vexgfx::Picture(40, 30, kBlue).SaveJpeg(localPath);
    returned = true;
    return written ? 1 : 0;
  });
  std::string folder;
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto* viewer = dynamic_cast<StandardPicWiewDlg*>(&window);
    ASSERT_NE(viewer, nullptr);
    folder = viewer->FolderPath();
    ASSERT_TRUE(viewerprobe::PaintUntil(*viewer, [&] {
      std::lock_guard<std::mutex> hold(lock);
      return started;
    }));
    {
      std::lock_guard<std::mutex> hold(lock);
      closing = true;
    }
    changed.notify_all();
    viewer->Close(2);
  });
  EXPECT_EQ(StandardPicWiewDlg::Show(nullptr, {L"http://pictures.test/slow.jpg"}, 0), 2);
  {
    std::lock_guard<std::mutex> hold(lock);
    EXPECT_TRUE(returned) << "the loader was joined before the viewer went";
  }
  ASSERT_FALSE(folder.empty());
  EXPECT_FALSE(std::filesystem::exists(folder));
  // Nothing the closed viewer's loader posted is left to reach a window.
  ui().Pump();
}

}  // namespace

namespace {

// A standard picture counts as usable only within the decoder's memory
// bound, so one that announces more is fetched again a bounded number of
// times and then shown as failed, never decoded.
TEST(FrontdeskStandardPicLoaderTest, APictureAboveTheDecodersBoundIsNotUsable) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("standard-bound-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string small = (folder / "small.jpg").string();
  ASSERT_TRUE(vexgfx::Picture(64, 48, 0xFF3366CC).SaveJpeg(small));
  EXPECT_TRUE(inspection::StandardPictureUsable(small));
  const std::string huge = (folder / "huge.jpg").string();
  const std::string oversized = OversizedJpeg();
  ASSERT_FALSE(oversized.empty());
  std::ofstream(huge, std::ios::binary) << oversized;
  EXPECT_FALSE(inspection::StandardPictureUsable(huge));
  std::filesystem::remove_all(folder);
}

TEST(FrontdeskStandardPicLoaderTest, OnlyWebAddressesAndPathsThatFitAreQueued) {
  inspection::StandardPicLoader loader(nullptr, 0, [](const char*, const char*) { return 0; });
  const std::string path = "/nowhere/0.jpg";
  struct QueueCase {
    const char* what;
    std::string url;
    std::string localPath;
    bool queued;
  } cases[] = {
      {"http", "http://pictures.test/a.jpg", path, true},
      {"https, upper case", "HTTPS://pictures.test/a.jpg", path, true},
      {"a local file", "file:///etc/passwd", path, false},
      {"another scheme", "ftp://pictures.test/a.jpg", path, false},
      {"the scheme alone", "http://", path, false},
      {"an address longer than its field", "http://pictures.test/" + std::string(500, 'a'), path, false},
      {"a path whose .tmp does not fit", "http://pictures.test/a.jpg", "/" + std::string(255, 'p'), false},
  };
  uint64_t owner = 1;
  for (const QueueCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(loader.Put(owner++, c.url, c.localPath), c.queued);
  }
  loader.Stop();
  EXPECT_FALSE(loader.Running());
  EXPECT_FALSE(loader.Put(owner, "http://pictures.test/a.jpg", path)) << "a stopped loader takes nothing";
}

}  // namespace
