// End to end: the report-event dialog through hublet (its device, login and
// player modules), apigate and the simulator's demonstration world: the
// report templates are fetched, a type is ticked in the picker, the
// pictures go into the simulator's file storage and the report carries the
// type's levels;
// then picture tiles load the stored picture through hublet's download,
// while a missing, an empty and a non-JPEG picture each end on the failure
// picture once.
#include <hublet/hublet.h>
#include <json/json.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/gfx/picture.h>
#include <vexor/win32/windows.h>

#include <filesystem>
#include <fstream>

#include "cloudsim/services.h"
#include "base/stores/org_tree_cache.h"
#include "shell/frontdesk_app.h"
#include "tests/no_bulletins.h"
#include "testkit/real_time_pump.h"
#include "tests/e2e_texts.h"
#include "tests/sim_world_fixture.h"
#include "video/tests/temple_pick_answer.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_tiles.h"
#include "video/snapshots/report_event_dlg.h"

namespace {

// Upper limit for each wait on real time in this test: sign-in, the arrival of the templates, the
// outcome of the report and the loading of the tiles.
constexpr int kReportWaitMs = 15000;

// Four picture tiles side by side. A tile's name is also the stem of its local file, so the tile
// `stored` loads into `stored.jpg` in the user's picture folder and `missing` would load into
// `missing.jpg`.
class ReportE2eTileWindow : public DirectUICore::CAppWindow {
 public:
  ReportE2eTileWindow()
      : CAppWindow(L"<Window size=\"400,100\"><HorizontalLayout>"
                   L"<DownLoadPic name=\"stored\"/><DownLoadPic name=\"missing\"/>"
                   L"<DownLoadPic name=\"empty\"/><DownLoadPic name=\"foreign\"/>"
                   L"</HorizontalLayout></Window>",
                   255, false) {}
  // The picture tile factory is asked first. A null from it means the class is not a tile, and the
  // base window then creates the control, as it must for the layout around the tiles.
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override {
    if (DirectUICore::CControlUI* tile = CreatePictureTile(className)) return tile;
    return CAppWindow::CreateControl(className);
  }
  // Gives null both for an unknown name and for a control that is not a picture tile. The test
  // asserts on the result once for each of the four names, and the later calls use it directly.
  CDownLoadPicUI* Tile(const wchar_t* name) { return dynamic_cast<CDownLoadPicUI*>(FindControl(name)); }
};

class FrontdeskReportEventE2eTest : public SimWorldTest {
 protected:
  void SetUp() override {
    // A fatal assertion inside a helper returns only from that helper, so the wrapper is needed to
    // stop the set-up when the simulator did not start.
    ASSERT_NO_FATAL_FAILURE(StartSimulator("demo"));
    // The test counts the modal windows its picker raises.
    AnswerNoBulletins(*sim_);
    StartUi();
    // The queue is reached through a static accessor and not owned by the fixture, so entries from
    // an earlier test have to go before this one counts downloads.
    PicLoadQueue::Get().Clear();
  }
  // The window with the tiles goes first, then the queue that loads for them, then the dialog. The
  // base class comes last because it takes down what the other three were running on.
  void TearDown() override {
    tiles_.reset();
    StopThePictureQueue();
    ReportEventDlg::Destroy();
    SimWorldTest::TearDown();
  }

  std::unique_ptr<ReportE2eTileWindow> tiles_;
};

TEST_F(FrontdeskReportEventE2eTest, AReportCarriesTheTypeTickedInThePickerAndItsPicturesWhichTilesThenLoad) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignInFirstAccount(app, kReportWaitMs));
  // `device` below refers into this local copy, and the report is compared with it near the end,
  // so the copy has to live as long as the test body.
  const cloudsim::World world = sim_->WorldCopy();
  ASSERT_FALSE(world.devices.empty());
  const cloudsim::Device& device = world.devices.front();
  ASSERT_FALSE(device.channels.empty());

  PlayWndInfo info{};
  // The handle is a made-up number. The store, device and channel come from the simulator's world,
  // because the report is checked against that same device.
  info.hWnd = 0x5151;
  info.nStoreId = static_cast<int32_t>(device.storeId);
  info.nDeviceAutoId = static_cast<int32_t>(device.autoId);
  info.nChannelIndex = device.channels.front().channelId;
  ReportEventDlg* dialog = ReportEventDlg::Show();
  ASSERT_NE(dialog, nullptr);
  dialog->SetEventInfo(info);
  dialog->InitPictures();
  const std::string picture = vexbase::WideToUtf8(dialog->CurrentPath());
  // No video plays here, so the test itself writes the picture at the path chosen by InitPictures.
  // RefreshPicture follows the write, since it is there to take up the finished file.
  ASSERT_TRUE(vexgfx::Picture(96, 64, 0xFF2080C0).SaveJpeg(picture));
  dialog->RefreshPicture();
  dialog->ClearFields();
  dialog->ShowWindow(true);
  ui().Pump();

  // The demonstration world's report template 2 "Safety" with its category
  // 20 "Exits" (item 200 "Blocked exit" below it): the picker lists the
  // templates and their categories, and the category is ticked.
  size_t listedRows = 0;
  // The answer is set up before the click because the picker is modal: once it opens, the code
  // that would answer it can no longer run after it. `listedRows` is filled when the picker is
  // answered.
  AnswerTemplePickerWithEntry(ui(), 20, &listedRows);
  const int modals = ui().ModalCount();
  ASSERT_TRUE(ui().Click(L"BtnEventChoose"));
  // The templates come over HTTP, so the picker opens during this pumping and not within the
  // click. The condition therefore watches the result, the chosen id 20, and not the window.
  ASSERT_TRUE(PumpUntilRealTime([] { return ReportEventDlg::Get()->ChosenItem().nId == 20; }, kReportWaitMs))
      << "the templates arrived and the category was chosen in the picker";
  EXPECT_EQ(ui().ModalCount(), modals + 1);
  EXPECT_GE(listedRows, 2u);
  EXPECT_TRUE(ui().Enabled(L"BtnSave"));
  EXPECT_EQ(ui().Text(L"LbEventChoose"), L"Safety - Exits");
  ASSERT_TRUE(ui().Type(L"EditEventDes", L"exit blocked by boxes"));
  ASSERT_TRUE(ui().Click(L"BtnSave"));
  // `dialog` stays valid here because a finished report hides the window and does not destroy it.
  // TearDown does that.
  ASSERT_TRUE(PumpUntilRealTime([&] { return !IsWindowVisible(dialog->GetHWND()); }, kReportWaitMs))
      << "the outcome closed the dialog";
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_REOPRT_EVENT_SUC_MRP"));

  const std::vector<cloudsim::JournalEntry> reports = sim_->JournalFor(cloudsim::kMarkingService, "/report/event/add");
  ASSERT_EQ(reports.size(), 1u);
  const cloudsim::Request& report = reports.front().request;
  EXPECT_EQ(report.Value("store_id"), std::to_string(device.storeId));
  EXPECT_EQ(report.Value("device_auto_id"), std::to_string(device.autoId));
  EXPECT_EQ(report.Value("event_remarks"), "exit blocked by boxes");
  Json::Value content;
  // The levels travel as JSON text inside one form value, so that value is parsed on its own. A
  // failed parse prints the raw text.
  ASSERT_TRUE(Json::Reader().parse(report.Value("event_content"), content)) << report.Value("event_content");
  EXPECT_EQ(content["template_id"].asString(), "2");
  EXPECT_EQ(content["template_title"].asString(), "Safety");
  EXPECT_EQ(content["categories_id"].asString(), "20");
  EXPECT_EQ(content["categories_title"].asString(), "Exits");
  EXPECT_EQ(content["items_id"].asString(), "") << "the picker's report mode stops at the categories";
  EXPECT_EQ(content["items_title"].asString(), "");
  const std::string storedUrl = report.Value("pic_urls");
  ASSERT_NE(storedUrl.find(".jpg"), std::string::npos) << storedUrl;
  // The value is used whole as the address of a tile below, which works only when it holds a
  // single address.
  ASSERT_EQ(storedUrl.find(','), std::string::npos) << "one picture: " << storedUrl;
  const std::string storedPath = E2eUrlPath(storedUrl);
  // The journal for this path may hold other requests than the upload, so the loop looks for one
  // PUT whose body equals the local file byte for byte.
  bool stored = false;
  for (const cloudsim::JournalEntry& entry : sim_->JournalFor(cloudsim::kStorageService, storedPath)) {
    stored = stored || (entry.request.method == "PUT" && entry.request.body == E2eFileBytes(picture));
  }
  EXPECT_TRUE(stored) << "the picture's bytes went to " << storedPath;

  // Tiles: the stored picture, and three that fail.
  const std::string base = storedUrl.substr(0, storedUrl.rfind('/') + 1);
  const std::string basePath = E2eUrlPath(base);
  // Both scripted answers have status 200, so a loader that looked at the status alone would take
  // them for pictures. `missing.jpg` gets no script and is left to the simulator's own answer.
  sim_->Script({cloudsim::kStorageService, "GET", basePath + "empty.jpg"}, cloudsim::Answer::Text(200, "", "image/jpeg"));
  sim_->Script({cloudsim::kStorageService, "GET", basePath + "foreign.jpg"},
               cloudsim::Answer::Text(200, "<html>no picture</html>", "text/html"));
  // hublet writes pictures only inside the user's folder.
  std::string folder = GetConfigPtr()->GetHumanPicPath();
  if (folder.back() != '/') folder += '/';
  std::error_code made;
  // The overload with an error code does not throw, and a folder that already exists is no error
  // for it.
  std::filesystem::create_directories(folder, made);
  tiles_ = std::make_unique<ReportE2eTileWindow>();
  ASSERT_NE(tiles_->Create(nullptr, L"tiles", WS_POPUP, 0, 0, 0, 400, 100), nullptr);
  const std::pair<const wchar_t*, std::string> addresses[] = {
      {L"stored", storedUrl}, {L"missing", base + "missing.jpg"}, {L"empty", base + "empty.jpg"},
      {L"foreign", base + "foreign.jpg"}};
  for (const auto& [name, url] : addresses) {
    CDownLoadPicUI* tile = tiles_->Tile(name);
    ASSERT_NE(tile, nullptr);
    // The address and the target file are both set before the window is shown, so the first paint
    // already finds them.
    tile->SetUrl(url);
    tile->SetLocalFile(folder + vexbase::WideToUtf8(name) + ".jpg");
  }
  tiles_->ShowWindow(true);
  // The two kinds of end are told apart: the stored picture enables its tile, while a failing one
  // counts a showing of the failure picture. Waiting for all four makes the request counts taken
  // next final ones.
  ASSERT_TRUE(PumpUntilRealTime(
      [&] {
        return tiles_->Tile(L"stored")->IsEnabled() && tiles_->Tile(L"missing")->FailureShows() > 0 &&
               tiles_->Tile(L"empty")->FailureShows() > 0 && tiles_->Tile(L"foreign")->FailureShows() > 0;
      },
      kReportWaitMs))
      << "every tile reached its end";
  EXPECT_EQ(tiles_->Tile(L"stored")->GetBkImage(), vexbase::Utf8ToWide(folder + "stored.jpg"));
  EXPECT_EQ(E2eFileBytes(folder + "stored.jpg"), E2eFileBytes(picture));
  // Taken after the failures and before the forced repaint. The loop below counts again, and equal
  // numbers prove that the repaint sent no further request.
  const size_t gets[] = {StorageGets(basePath + "missing.jpg"), StorageGets(basePath + "empty.jpg"),
                         StorageGets(basePath + "foreign.jpg")};
  // Later paints ask for nothing more.
  tiles_->GetPaintManager().GetRoot()->Invalidate();
  ui().Pump();
  // Stopped before the second count, so that the numbers do not move while the loop compares them.
  PicLoadQueue::Get().StopLoader();
  // The order must match that of `gets`, since the index `k` joins a tile to its count.
  const wchar_t* failing[] = {L"missing", L"empty", L"foreign"};
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(vexbase::WideToUtf8(failing[k]));
    CDownLoadPicUI* tile = tiles_->Tile(failing[k]);
    EXPECT_EQ(tile->FailureShows(), 1);
    EXPECT_EQ(tile->GetBkImage(), std::wstring(CDownLoadPicUI::kFailedPicture));
    EXPECT_FALSE(std::filesystem::exists(folder + vexbase::WideToUtf8(failing[k]) + ".jpg"));
    // The lower bound shows that a failing picture was asked for again up to the attempt limit,
    // although its failure picture was shown once.
    EXPECT_GE(gets[k], static_cast<size_t>(PicLoadQueue::kMaxAttempts));
    EXPECT_EQ(StorageGets(E2eUrlPath(base) + vexbase::WideToUtf8(failing[k]) + ".jpg"), gets[k]);
  }
}

}  // namespace
