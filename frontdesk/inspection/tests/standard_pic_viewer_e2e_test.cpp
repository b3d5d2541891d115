// End to end: the standard-picture viewer, signed in through hublet,
// downloads its pictures with hublet's picture download from addresses the
// simulator's storage serves (a JPEG, a PNG, a 404 and an answer held until
// the test lets it go) into its private folder inside the user's folder,
// and its tiles and preview show the loaded files, probed in PNG.
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/gfx/picture.h>
#include <vexor/win32/windows.h>

#include <filesystem>
#include <fstream>

#include "cloudsim/services.h"
#include "inspection/standard_pics/standard_pic_wiew_dlg.h"
#include "inspection/standard_pics/thum_image_ui.h"
#include "shell/frontdesk_app.h"
#include "tests/sim_world_fixture.h"
#include "inspection/tests/standard_pic_viewer_probe.h"

namespace {

using inspection::StandardPicWiewDlg;
using inspection::ThumImageUI;

constexpr int kViewerE2eWaitMs = 15000;
// The three colours differ by far more than the 24 per channel that ColourNear allows for JPEG
// loss, so a tile showing another tile's picture fails the probe.
constexpr uint32_t kJpegColour = 0xFFC83C28;
constexpr uint32_t kPngColour = 0xFF28A050;
constexpr uint32_t kSlowColour = 0xFF3050C8;

// Saves the picture and reads the file back, so the storage serves real encoded bytes. The check
// is EXPECT because a fatal assertion cannot be used in a function that returns a value.
std::string E2ePictureBytes(const std::string& path, int width, int height, uint32_t colour) {
  EXPECT_TRUE(vexgfx::Picture(width, height, colour).Save(path));
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class FrontdeskStandardPicViewerE2eTest : public SimWorldTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSimulatorAndUi("demo"));
    // The downloader is a static hook that outlives a test, so a double set earlier in the same
    // process is cleared here.
    StandardPicWiewDlg::SetDownloader({});
  }
  // Runs also when SetUp or the test stopped early: the simulator may then be null, or the slow
  // answer still held.
  void TearDown() override {
    if (sim_) sim_->ReleaseHeld();
    SimWorldTest::TearDown();
  }
  // Scripts the answer before the address is handed out, so a request can't come ahead of it.
  std::string Serve(const std::string& path, cloudsim::Answer answer) {
    sim_->Script({cloudsim::kStorageService, "GET", path}, std::move(answer));
    return sim_->BaseUrl(cloudsim::kStorageService) + path;
  }
  // Counts the requests that reached the storage, which tells a picture not yet asked for from one
  // whose answer is outstanding.
  size_t Asked(const std::string& path) const { return sim_->JournalFor(cloudsim::kStorageService, path).size(); }
  // Each call draws the window again into the same PNG, named after the test, so the pixel is
  // current and the last probe's image is what remains.
  uint32_t PixelOf(StandardPicWiewDlg& viewer, const DirectUICore::CControlUI* control) {
    return viewerprobe::PixelAt(ui(), viewer, DataFolder(), viewerprobe::CentreOf(control));
  }

};

TEST_F(FrontdeskStandardPicViewerE2eTest, PicturesOfTheStorageLoadThroughHubletIntoThePrivateFolderAndShow) {
  CFrontdeskApp app(L"vexor");
  // Taken by value, so the account does not depend on the lifetime of the world copy.
  const cloudsim::Account account = sim_->WorldCopy().accounts.front();
  ASSERT_NO_FATAL_FAILURE(StartAndSignIn(app, account.account, account.password, kViewerE2eWaitMs));

  const std::string made = DataFolder() + "viewer-e2e-";
  // The order of the addresses is the order of the tiles: 0 is the JPEG, 1 the PNG, 2 the 404 and
  // 3 the held answer.
  std::vector<std::wstring> urls;
  urls.push_back(vexbase::Utf8ToWide(
      Serve("/standard/first.jpg",
            cloudsim::Answer::Text(200, E2ePictureBytes(made + "first.jpg", 200, 100, kJpegColour), "image/jpeg"))));
  urls.push_back(vexbase::Utf8ToWide(
      Serve("/standard/second.png",
            cloudsim::Answer::Text(200, E2ePictureBytes(made + "second.png", 1520, 400, kPngColour), "image/png"))));
  urls.push_back(vexbase::Utf8ToWide(Serve("/standard/missing.jpg", cloudsim::Answer::Text(404, "no such picture"))));
  const std::string slowPath = "/standard/slow.jpg";
  urls.push_back(vexbase::Utf8ToWide(Serve(
      slowPath, cloudsim::Answer::Text(200, E2ePictureBytes(made + "slow.jpg", 120, 90, kSlowColour), "image/jpeg"))));
  // Ten minutes is far beyond the 15 s that PaintUntil waits, so within the test only ReleaseHeld
  // lets this answer through. It is set before the viewer opens, ahead of the first request.
  cloudsim::Fault hold = cloudsim::Fault::Delay(600000);
  sim_->InjectFault({cloudsim::kStorageService, "GET", slowPath}, hold);

  std::string folder;
  // Registered before Show, which blocks until the viewer closes; the checks run inside that call.
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto* viewer = dynamic_cast<StandardPicWiewDlg*>(&window);
    ASSERT_NE(viewer, nullptr);
    // A failed ASSERT only leaves this lambda, and the viewer would stay open with Show still
    // waiting. The destructor closes it on such a path; after the normal click on the close button
    // the window is already gone and nothing is done.
    struct Closer {
      StandardPicWiewDlg* viewer;
      ~Closer() {
        if (IsWindow(viewer->GetHWND())) viewer->Close(2);
      }
    } closer{viewer};
    folder = viewer->FolderPath();
    EXPECT_TRUE(viewerprobe::IsPrivateFolderOfTheUser(folder)) << folder;
    const std::vector<ThumImageUI*>& tiles = viewer->Tiles();
    ASSERT_EQ(tiles.size(), 4u);

    // The JPEG and the PNG arrive while the slow answer is held.
    ASSERT_TRUE(viewerprobe::PaintUntil(
        *viewer, [&] { return viewerprobe::ShowsItsFile(tiles[0]) && viewerprobe::ShowsItsFile(tiles[1]); }));
    // Waits until the slow picture has been asked for, so the placeholder checked next is due to
    // the held answer and not to a request still to come.
    ASSERT_TRUE(viewerprobe::PaintUntil(*viewer, [&] { return Asked(slowPath) >= 1; }));
    EXPECT_FALSE(viewerprobe::ShowsItsFile(tiles[3]));
    EXPECT_EQ(tiles[3]->GetBkImage(), CDownLoadPicUI::kNoPicture);
    // Decodes the downloaded files themselves; the widths 200 and 1520 show that each tile has its
    // own picture.
    for (int i = 0; i < 2; ++i) {
      const auto loaded = vexgfx::Picture::FromFile(tiles[static_cast<size_t>(i)]->GetLocalPath());
      ASSERT_TRUE(loaded.has_value()) << i;
      EXPECT_EQ(loaded->Width(), i == 0 ? 200 : 1520);
    }
    EXPECT_TRUE(viewerprobe::ColourNear(PixelOf(*viewer, tiles[0]), kJpegColour)) << "the JPEG tile";
    EXPECT_TRUE(viewerprobe::ColourNear(PixelOf(*viewer, tiles[1]), kPngColour)) << "the PNG tile";
    DirectUICore::CControlUI* preview = viewer->FindControl(L"lb_preview");
    ASSERT_TRUE(viewerprobe::PaintUntil(*viewer, [&] { return preview->GetBkImage() == tiles[0]->GetBkImage(); }));
    EXPECT_TRUE(viewerprobe::ColourNear(PixelOf(*viewer, preview), kJpegColour)) << "the first picture in the preview";

    // The held answer let go: its tile shows it; the 404 gave up with its
    // placeholder and left no file.
    sim_->ReleaseHeld();
    // Painting has to go on while waiting, since tiles ask for their pictures when painted and the
    // failed one needs several attempts.
    ASSERT_TRUE(viewerprobe::PaintUntil(*viewer, [&] {
      return viewerprobe::ShowsItsFile(tiles[3]) && tiles[2]->Failures() == ThumImageUI::kMaxAttempts;
    }));
    EXPECT_TRUE(viewerprobe::ColourNear(PixelOf(*viewer, tiles[3]), kSlowColour)) << "the slow tile";
    EXPECT_EQ(tiles[2]->GetBkImage(), CDownLoadPicUI::kNoPicture);
    EXPECT_FALSE(std::filesystem::exists(tiles[2]->GetLocalPath()));
    // A lower bound: each failure the tile counted must have come from a request that reached the
    // storage.
    EXPECT_GE(Asked("/standard/missing.jpg"), static_cast<size_t>(ThumImageUI::kMaxAttempts));

    // The PNG in the preview, scaled to the area's width.
    ASSERT_TRUE(ui().Click(L"BtnImageRight"));
    EXPECT_EQ(viewer->Current(), 1);
    // The width decides the fit: 760/1520 = 0.5, so the 1520 pixels become 760.
    EXPECT_EQ(preview->GetPos().right - preview->GetPos().left, 760);
    EXPECT_TRUE(viewerprobe::ColourNear(PixelOf(*viewer, preview), kPngColour)) << "the PNG in the preview";
    ASSERT_TRUE(ui().Click(L"btn_close"));
  });
  EXPECT_EQ(StandardPicWiewDlg::Show(nullptr, urls, 0), 2);
  // An empty path would make the next check pass without testing anything, as happens when the
  // lambda never got to read the folder.
  ASSERT_FALSE(folder.empty());
  EXPECT_FALSE(std::filesystem::exists(folder)) << "the viewer's folder goes with it";
}

}  // namespace
