// The store-duty picture tile on the fake: files named by picture id in the
// plan-picture folder, one download shared by two tiles of the same
// picture, video addresses never downloaded, and the click notification
// that only the caller-named setter turns off; a picture with an address but
// no file name is still fetched, under a name of its own.
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/gfx/picture.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <vector>

#include "testkit/fake_fixture.h"
#include "testkit/real_time_pump.h"
#include "ui/pictures/keep_pic_ui.h"
#include "ui/pictures/picture_tiles.h"

namespace {

// Shows two picture tiles in a small window and follows each from the setter call to the picture
// on screen. A setter fixes the local path and the first image; the tests then repaint and, where
// a download is due, pump messages until the tile is enabled. The downloads go through the shared
// PicLoadQueue, whose downloader each test replaces with a function that writes a small picture or
// just counts. The queue outlives a single test, so the fixture stops and empties it before and
// after each one.
constexpr int kKeepTileWaitMs = 10000;

class KeepTileHostWindow : public DirectUICore::CAppWindow {
 public:
  KeepTileHostWindow()
      : CAppWindow(L"<Window size=\"300,260\"><VerticalLayout>"
                   L"<KeepPic name=\"overview\" height=\"120\"/>"
                   L"<KeepPic name=\"detail\" height=\"120\"/>"
                   L"</VerticalLayout></Window>",
                   255, false) {}
  // Picture tiles are tried first; for other class names CreatePictureTile gives null and the base
  // window decides. Without this override the KeepPic elements in the layout would depend on the
  // base class knowing them.
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override {
    if (DirectUICore::CControlUI* tile = CreatePictureTile(className)) return tile;
    return CAppWindow::CreateControl(className);
  }
};

class FrontdeskKeepPicTest : public FrontdeskUiTest {
 protected:
  // The loader is stopped before the queue is emptied, so that it is not working on tasks while
  // they are removed. The folder is built from the account of the fake's last login and must exist
  // before a test saves a picture into it.
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().Clear();
    folder_ = vexbase::UserFolder(hub().login().lastLogin.achUser) + "KeepPic/";
    ASSERT_TRUE(vexbase::EnsureFolder(folder_));
    host_ = std::make_unique<KeepTileHostWindow>();
    ASSERT_NE(host_->Create(nullptr, L"keep tiles", WS_POPUP, 0, 0, 0, 300, 260), nullptr);
    host_->ShowWindow(true);
    ui().Pump();
  }
  // Takes things down in reverse: first the loader, then its downloader and tasks, then the window
  // with the tiles, and last the base fixture, on which the window was built.
  void TearDown() override {
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().SetDownloader(nullptr);
    PicLoadQueue::Get().Clear();
    host_.reset();
    FrontdeskUiTest::TearDown();
  }
  // Null when the window has no control of that name or the control is of another class.
  CKeepPicUI* Tile(const wchar_t* name) { return dynamic_cast<CKeepPicUI*>(host_->FindControl(name)); }
  // Invalidating only marks the window for painting; the pump is what lets the paint happen before
  // the next check.
  void Repaint() {
    host_->GetPaintManager().GetRoot()->Invalidate();
    ui().Pump();
  }

  std::string folder_;
  std::unique_ptr<KeepTileHostWindow> host_;
};

// The tile answers to its own interface name and to DownLoadPic, so code that looks for the
// general kind finds it too, while an unrelated name gives null. The last check ties the fixture's
// folder to the one the tiles use; the path comparisons in the other tests rest on it.
TEST_F(FrontdeskKeepPicTest, TheBuilderMakesAKeepTileThatAnswersBothInterfaces) {
  CKeepPicUI* tile = Tile(L"overview");
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(std::wstring(tile->GetClass()), L"KeepPicUI");
  EXPECT_EQ(tile->GetInterface(L"KeepPic"), tile);
  EXPECT_EQ(tile->GetInterface(L"DownLoadPic"), tile);
  EXPECT_EQ(tile->GetInterface(L"HumanPic"), nullptr);
  EXPECT_EQ(CKeepPicUI::PictureFolder(), folder_);
}

TEST_F(FrontdeskKeepPicTest, OnePictureIdOnTwoTilesIsDownloadedOnceAndShownByBoth) {
  // Atomic because the loader may call the downloader outside the test's own thread.
  std::atomic<int> downloads{0};
  PicLoadQueue::Get().SetDownloader([&](const char*, const char* localPath) {
    ++downloads;
    // The downloader reports success with 1 and failure with 0, and it has to leave the file at
    // the local path it was given.
    return vexgfx::Picture(64, 48, 0xFF20A060).SaveJpeg(localPath) ? 1 : 0;
  });
  CKeepPicUI* overview = Tile(L"overview");
  CKeepPicUI* detail = Tile(L"detail");
  // The file is named after the id, 4117.jpg, not after the a.jpg in the address. Until that file
  // is there, the tile is disabled and shows the placeholder.
  overview->SetPictureById(4117, "http://pictures.example/plan/a.jpg");
  EXPECT_EQ(overview->GetLocalPath(), folder_ + "4117.jpg");
  EXPECT_FALSE(overview->IsEnabled());
  EXPECT_EQ(overview->GetBkImage(), std::wstring(CDownLoadPicUI::kNoPicture));
  Repaint();
  ASSERT_TRUE(PumpUntilRealTime([&] { return overview->IsEnabled(); }, kKeepTileWaitMs));
  // The address differs but the id is the same, so the tile finds 4117.jpg already in the folder.
  // It is enabled after one repaint without waiting, has no task in the queue, and the count stays
  // at 1.
  detail->SetPictureById(4117, "http://pictures.example/detail/a.jpg");
  Repaint();
  EXPECT_TRUE(detail->IsEnabled());
  EXPECT_EQ(detail->GetBkImage(), vexbase::Utf8ToWide(folder_ + "4117.jpg"));
  EXPECT_FALSE(PicLoadQueue::Get().HasTask(detail->Ticket()));
  EXPECT_EQ(downloads.load(), 1);
}

TEST_F(FrontdeskKeepPicTest, AVideoAddressShowsTheVideoPlaceholderAndIsNeverDownloaded) {
  std::atomic<int> downloads{0};
  PicLoadQueue::Get().SetDownloader([&](const char*, const char*) {
    ++downloads;
    // Reports failure if it is ever called; the test depends on the count alone.
    return 0;
  });
  CKeepPicUI* tile = Tile(L"overview");
  tile->SetPicture("clip_9.mp4", "http://pictures.example/clip_9.mp4");
  EXPECT_EQ(tile->GetBkImage(), std::wstring(CDownLoadPicUI::kVideoPicture));
  EXPECT_TRUE(tile->IsEnabled());
  // A plan's video entry is named by its picture id like any other.
  CKeepPicUI* byId = Tile(L"detail");
  // The ending is matched whatever its case, and it is the address that decides: the local name
  // ends in .jpg, yet the tile shows the video placeholder. It is enabled at once, with no file to
  // wait for.
  byId->SetPictureById(77, "http://pictures.example/clip_77.MP4");
  EXPECT_EQ(byId->GetLocalPath(), folder_ + "77.jpg");
  EXPECT_EQ(byId->GetBkImage(), std::wstring(CDownLoadPicUI::kVideoPicture));
  EXPECT_TRUE(byId->IsEnabled());
  // Painting twice shows that a later paint neither replaces the placeholder nor queues a task.
  Repaint();
  Repaint();
  EXPECT_EQ(byId->GetBkImage(), std::wstring(CDownLoadPicUI::kVideoPicture));
  EXPECT_FALSE(PicLoadQueue::Get().HasTask(byId->Ticket()));
  EXPECT_FALSE(PicLoadQueue::Get().HasTask(tile->Ticket()));
  // Stopping the loader first means that no late call can raise the count after it has been read.
  PicLoadQueue::Get().StopLoader();
  EXPECT_EQ(downloads.load(), 0);
}

struct KeepClickCase {
  const char* name;
  bool byName;          // SetPicture, else SetPictureById
  bool clickableBefore;
  bool sendsClick;
};

// SetPictureById leaves the clickable flag as it finds it, on or off. SetPicture turns it off,
// even on a tile that was clickable before.
TEST_F(FrontdeskKeepPicTest, OnlyTheCallerNamedSetterStopsTheClickNotification) {
  const KeepClickCase cases[] = {
      {"by id on a clickable tile", false, true, true},
      {"by id on a silent tile", false, false, false},
      {"by name on a clickable tile", true, true, false},
  };
  int picture = 500;
  for (const KeepClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    CKeepPicUI* tile = Tile(L"overview");
    // A new number for each case, 501 to 503, gives each its own file. The name built here matches
    // the one SetPictureById derives from the same number, so both setters find the picture saved
    // below.
    const std::string name = std::to_string(++picture) + ".jpg";
    // With the file in place beforehand and an empty address, the tile is enabled straight away
    // and no download is involved.
    ASSERT_TRUE(vexgfx::Picture(32, 24, 0xFF808080).SaveJpeg(folder_ + name));
    tile->SetClickable(c.clickableBefore);
    if (c.byName) {
      tile->SetPicture(name.c_str(), "");
    } else {
      tile->SetPictureById(picture, "");
    }
    ASSERT_TRUE(tile->IsEnabled()) << "the file is there";
    // The records are cleared just before the click, so a notification left from an earlier case
    // cannot count for this one. The click itself must succeed in each case; only the notification
    // differs.
    ui().Watch(host_->GetPaintManager());
    ui().ClearRecords();
    ASSERT_TRUE(ui().Click(L"overview"));
    EXPECT_EQ(ui().SawNotify("click", "overview"), c.sendsClick);
  }
}

// The steps upward in the name must not lead out of the folder. The prefix check alone would
// accept the folder followed by those steps, so the test also requires that no slash follows it.
// The parent path comes back without its closing slash, which is added again for the comparison.
TEST_F(FrontdeskKeepPicTest, ACallerNamedFileStaysOneNameInThePictureFolder) {
  CKeepPicUI* tile = Tile(L"detail");
  tile->SetPicture("../../outside.jpg", "http://pictures.example/x.jpg");
  const std::string path = tile->GetLocalPath();
  ASSERT_EQ(path.rfind(folder_, 0), 0u) << path;
  EXPECT_EQ(path.find('/', folder_.size()), std::string::npos) << path;
  EXPECT_EQ(std::filesystem::path(path).parent_path().string() + "/", folder_);
}

TEST_F(FrontdeskKeepPicTest, AnAddressWithoutAFileNameIsFetchedIntoAFileNamedAfterTheAddress) {
  // Guards the list of addresses, which the downloader fills while the loader is running.
  std::mutex lock;
  std::vector<std::string> fetched;
  PicLoadQueue::Get().SetDownloader([&](const char* url, const char* localPath) {
    std::lock_guard<std::mutex> hold(lock);
    fetched.emplace_back(url);
    return vexgfx::Picture(64, 48, 0xFF3060C0).SaveJpeg(localPath) ? 1 : 0;
  });
  // Both addresses end in the same shelf.jpg and differ only in the folder before it. A local name
  // taken from the last part alone would make the two tiles share one file and show the same
  // picture.
  const std::string first = "https://pictures.example/rows/a/shelf.jpg?sign=1";
  const std::string second = "https://pictures.example/rows/b/shelf.jpg?sign=1";
  CKeepPicUI* overview = Tile(L"overview");
  CKeepPicUI* detail = Tile(L"detail");
  // An empty name and a null name are treated alike: the file name is then derived from the
  // address.
  overview->SetPicture("", first.c_str());
  detail->SetPicture(nullptr, second.c_str());
  EXPECT_EQ(overview->GetUrl(), first) << "the address is kept";
  EXPECT_EQ(detail->GetUrl(), second);
  const std::string overviewPath = overview->GetLocalPath();
  const std::string detailPath = detail->GetLocalPath();
  for (const std::string& path : {overviewPath, detailPath}) {
    ASSERT_EQ(path.rfind(folder_, 0), 0u) << path;
    // The address contains slashes and a question mark; neither may reach the file name, and the
    // query after .jpg must not spoil the extension.
    EXPECT_EQ(path.find_first_of("/?", folder_.size()), std::string::npos) << path << ": one safe name";
    EXPECT_EQ(std::filesystem::path(path).extension(), ".jpg") << path;
  }
  EXPECT_NE(overviewPath, detailPath) << "two addresses ending alike keep two files";

  Repaint();
  // Waits for both tiles, as the two downloads may finish in either order.
  ASSERT_TRUE(PumpUntilRealTime([&] { return overview->IsEnabled() && detail->IsEnabled(); }, kKeepTileWaitMs));
  EXPECT_EQ(overview->GetBkImage(), vexbase::Utf8ToWide(overviewPath));
  EXPECT_TRUE(std::filesystem::is_regular_file(detailPath));
  {
    std::lock_guard<std::mutex> hold(lock);
    // Sorting removes the order of arrival from the comparison; it also shows that each address
    // was fetched exactly once.
    std::sort(fetched.begin(), fetched.end());
    EXPECT_EQ(fetched, (std::vector<std::string>{first, second}));
  }
  // The same address later names the same file, already there.
  overview->SetPicture("", second.c_str());
  EXPECT_EQ(overview->GetLocalPath(), detailPath);
  Repaint();
  EXPECT_TRUE(overview->IsEnabled());
  EXPECT_EQ(overview->GetBkImage(), vexbase::Utf8ToWide(detailPath));
}

}  // namespace
