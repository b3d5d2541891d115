// End to end: the multi heat-map page, built by its app-centre entry, over
// hublet, apigate, the real fusion plug-in and the simulator's demonstration
// world (with a floor plan not yet uploaded for store 2001 and two of its
// cameras marked). A floor-plan picture chosen on the page is uploaded to
// the simulator's storage and saved; the marked camera's screenshot, made by
// the storage, is downloaded; saving its marks sends the projection table;
// the fused floor picture is shown and probed on the drawn window.
#include <hublet/hublet.h>
#include <hublet/hublet_cfg.h>
#include <json/json.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/container.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/color.h>
#include <vexor/gfx/image_codec.h>
#include <vexor/gfx/surface.h>
#include <vexor/win32/windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "alarms/muli_hot_app_page.h"
#include "cloudsim/services.h"
#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "testkit/real_time_pump.h"
#include "ui/pictures/download_pic_ui.h"
#include "tests/hosted_page_fixture.h"
#include "tests/video_world_fixture.h"
#include "ui/lang_text.h"

namespace {

// Limit in milliseconds for each single wait, not for the whole test.
constexpr int kMuliWaitMs = 20000;
constexpr int kMuliStore = 2001;
// The floor is one flat colour so that the later pixel search can take a clearly different pixel
// as part of the camera's picture.
constexpr uint32_t kMuliFloorGrey = 0xFFE0E0E0;

// Picture positions are per mille and floor positions plan units, as in the page's marks. The type
// is 0 for the centre and 1 for an anchor in the marks built below.
Json::Value MuliE2ePoint(int x, int y, int cadX, int cadY, int type) {
  Json::Value p;
  p["img_x"] = x;
  p["img_y"] = y;
  p["cad_x"] = cadX;
  p["cad_y"] = cadY;
  p["type"] = type;
  return p;
}

// An unmarked camera still gets a points member, an empty array, so the service's answer has the
// same shape for both cameras. The picture size of 640 x 360 is checked again on the downloaded
// screenshot.
Json::Value MuliE2eMark(int id, int deviceId, const char* sn, bool marked) {
  Json::Value mark;
  mark["store_id"] = kMuliStore;
  mark["id"] = id;
  mark["device_auto_id"] = deviceId;
  mark["sn"] = sn;
  mark["back_img"] = "heat/" + std::to_string(id) + ".jpg";
  mark["back_img_width"] = 640;
  mark["back_img_height"] = 360;
  mark["points"] = Json::Value(Json::arrayValue);
  if (marked) {
    mark["points"].append(MuliE2ePoint(500, 500, 4000, 2500, 0));
    mark["points"].append(MuliE2ePoint(300, 300, 3000, 2000, 1));
    mark["points"].append(MuliE2ePoint(700, 300, 5000, 2000, 1));
    mark["points"].append(MuliE2ePoint(500, 800, 4000, 4000, 1));
  }
  return mark;
}

// The demonstration world with store 2001's floor plan known by its size
// only and two of its cameras marked for it, the first fully.
std::string WriteMuliHotWorld(const std::string& path) {
  // The demonstration world is read and changed in memory, then written to a path of this test, so
  // the shared world file stays as it was. An empty string reports a failure to read or write, and
  // SetUp stops on it.
  std::ifstream in(cloudsim::testing::WorldFile("demo"));
  Json::Value world;
  Json::CharReaderBuilder reader;
  std::string error;
  if (!Json::parseFromStream(reader, in, &world, &error)) return std::string();
  Json::Value plan;
  plan["store_id"] = kMuliStore;
  plan["cad_x"] = 8000;
  plan["cad_y"] = 5000;
  plan["origin_x"] = 0;
  plan["origin_y"] = 0;
  plan["cad_img"] = "";
  world["faces"]["floor_plans"].append(plan);
  // The plan is appended to those already there, but the marks are replaced by a new array: the
  // test counts on exactly two marks and on the fully marked camera being the first.
  world["faces"]["marks"] = Json::Value(Json::arrayValue);
  world["faces"]["marks"].append(MuliE2eMark(91, 50001, "VXD0000001", true));
  world["faces"]["marks"].append(MuliE2eMark(92, 50002, "VXD0000002", false));
  std::ofstream out(path);
  out << Json::writeString(Json::StreamWriterBuilder(), world);
  return out ? path : std::string();
}

// Binary mode keeps the bytes as they are, which a comparison of JPEG files needs. A file that
// can't be opened reads as an empty string.
std::string MuliE2eFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Adds the differences of red, green and blue and ignores alpha, so results run from 0 to 765. The
// channels become int before the subtraction, because an unsigned difference would wrap. The floor
// grey against black gives 3 x 224 = 672.
int MuliE2eDistance(uint32_t a, uint32_t b) {
  return std::abs(int(vexgfx::RedOf(a)) - int(vexgfx::RedOf(b))) +
         std::abs(int(vexgfx::GreenOf(a)) - int(vexgfx::GreenOf(b))) +
         std::abs(int(vexgfx::BlueOf(a)) - int(vexgfx::BlueOf(b)));
}

class FrontdeskMuliHotPageE2eTest : public HostedPageTest<CMuliHot_AppPage, VideoWorldTest> {
 protected:
  // The world file must be complete before StartWorld is given its path. ASSERT_NO_FATAL_FAILURE
  // is needed because a fatal failure inside a helper leaves only that helper, and the test would
  // run on.
  void SetUp() override {
    worldPath_ = RunningTestWorldPath("muli_hot");
    ASSERT_FALSE(WriteMuliHotWorld(worldPath_).empty());
    ASSERT_NO_FATAL_FAILURE(StartWorld(worldPath_));
  }
  // The world file is removed after the base class has taken its parts down. The error_code form
  // keeps a file that can't be removed from throwing out of TearDown.
  void TearDown() override {
    HostedPageTest::TearDown();
    std::error_code gone;
    std::filesystem::remove(worldPath_, gone);
  }
  static std::string TestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
  DirectUICore::CControlUI* Control(const wchar_t* name) { return host_->FindControl(name); }
  bool Visible(const wchar_t* name) {
    DirectUICore::CControlUI* c = Control(name);
    return c && c->IsVisible();
  }
  void Click(const wchar_t* name) {
    DirectUICore::CControlUI* c = Control(name);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(ClickControl(c)) << vexbase::WideToUtf8(name);
  }
  // The stored handle may belong to a notice that has already closed, so it is checked with
  // IsWindow first. An empty string means that no notice is up.
  std::wstring Notice() {
    return IsWindow(GetAppContext()->hNotifyMsg) ? std::wstring(ui().Text(L"note")) : std::wstring();
  }
  // The notice is closed after the wait whether or not it had the expected text, so a later wait
  // can't be met by an old one. The outcome is kept beforehand, since the text can't be read once
  // the window is gone.
  bool WaitForNotice(const std::wstring& text) {
    const bool seen = PumpUntilRealTime([&] { return Notice() == text; }, kMuliWaitMs);
    if (IsWindow(GetAppContext()->hNotifyMsg)) DestroyWindow(GetAppContext()->hNotifyMsg);
    return seen;
  }

  std::string worldPath_;
};

TEST_F(FrontdeskMuliHotPageE2eTest, AFloorPlanIsUploadedACameraSavedWithItsTableAndTheFusedFloorShown) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  DirectUICore::CContainerUI* place = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenHostWindow(L"AppPlace", &place, 1000));
  TakeTheMainWindowsAnswers();
  // The new page is handed over as a plain pointer and page_ owns it from here on.
  page_.reset(CreateMuliHotPage(place, host_, host_->GetPaintManager()));
  ASSERT_NE(page_, nullptr);

  // The stores with floor plans; the first one's plan has no picture yet.
  page_->OnShow();
  // Both conditions are needed: the store being chosen says nothing yet about its floor plan, and
  // the upload area shows that the plan came without a picture.
  ASSERT_TRUE(PumpUntilRealTime([&] { return page_->StoreId() == kMuliStore && Visible(L"vtMuliHotUpload"); },
                                kMuliWaitMs))
      << "the store list and the floor plan";
  EXPECT_EQ(page_->FloorPlan().cad_x, 8000);
  EXPECT_EQ(ui().Text(L"btnUploadMuliHotPic"), LangText("STRING_MULIHOT_UPLOAD"));

  const std::string floor = DataFolder() + TestName() + "_floor.jpg";
  vexgfx::Surface floorPicture(800, 500);
  floorPicture.Clear(kMuliFloorGrey);
  ASSERT_TRUE(vexgfx::SaveJpeg(floorPicture, floor));
  // The answer to the file dialog is set before the click, because the click opens the dialog and
  // expects the choice at once.
  shell().AnswerFiles({floor});
  Click(L"btnUploadMuliHotPic");
  Control(L"etMuliHotX")->SetText(L"8000");
  Control(L"etMuliHotY")->SetText(L"5000");
  Click(L"btnMuliHotCadSave");
  ASSERT_TRUE(WaitForNotice(LangText("STRING_MULIHOT_UPLOAD_CAD_SUCC")));
  const std::string address = vexbase::FieldText(page_->FloorPlan().cad_img, sizeof(page_->FloorPlan().cad_img));
  ASSERT_FALSE(address.empty()) << "read again with the cloud address";
  // One save request must have reached the service, and its address must equal the one the page
  // read back, so the page and the service agree on the same stored picture.
  ASSERT_EQ(sim_->JournalFor(cloudsim::kStandardService, "/hotarea/up/cad").size(), 1u);
  EXPECT_EQ(sim_->JournalFor(cloudsim::kStandardService, "/hotarea/up/cad")[0].request.Value("cad_img"), address);
  // The picture is fetched back through the program's own download call, which returns 1 on
  // success, and goes to a new name so that the file chosen for the upload is not the one
  // compared.
  const std::string fetched = GetConfigPtr()->GetPlayPicPath() + TestName() + "_fetched.jpg";
  ASSERT_EQ(GetMainPtr()->DownloadPic(address.c_str(), fetched.c_str()), 1);
  EXPECT_TRUE(MuliE2eFileBytes(fetched) == MuliE2eFileBytes(floor))
      << "the storage holds the chosen picture: " << address << " " << MuliE2eFileBytes(fetched).size();

  // Step 2: the marks come from the service; the screenshot of the first
  // camera is made by the storage and downloaded by its tile.
  Click(L"btnMuliHotMark");
  ASSERT_TRUE(PumpUntilRealTime([&] { return page_->Marks().size() == 2 && page_->SelectedIndex() == 0; },
                                kMuliWaitMs))
      << "the world's marks";
  const std::string shot = GetConfigPtr()->GetPlayPicPath() +
                           vexbase::FieldText(page_->Marks()[0].file_name, sizeof(page_->Marks()[0].file_name));
  auto* tiles = dynamic_cast<DirectUICore::CContainerUI*>(Control(L"htMuliHotDevice"));
  ASSERT_EQ(tiles->GetCount(), 2);
  ASSERT_TRUE(tiles->GetItemAt(0)->IsVisible()) << "the camera is the store's";
  // The wait decodes the file instead of asking whether it exists, so a download that is only
  // partly written does not end it. On failure the message gives the local path and the address it
  // comes from.
  ASSERT_TRUE(PumpUntilRealTime([&] { return vexgfx::LoadImageFile(shot).has_value(); }, kMuliWaitMs))
      << shot << " from " << vexbase::FieldText(page_->Marks()[0].back_img, sizeof(page_->Marks()[0].back_img));
  const std::optional<vexgfx::Surface> screenshot = vexgfx::LoadImageFile(shot);
  EXPECT_EQ(screenshot->Width(), 640);

  Click(L"btnMuliHotMarkSaveAll");
  ASSERT_TRUE(WaitForNotice(LangText("STRING_MULIHOT_SET_MARK_SUCC")));
  const std::vector<cloudsim::JournalEntry> saves = sim_->JournalFor(cloudsim::kStandardService, "/hotarea/set/info");
  // Two cameras are listed but one save is expected: camera 91 has its four points, camera 92 has
  // none.
  ASSERT_EQ(saves.size(), 1u);
  Json::Value table;
  Json::CharReaderBuilder reader;
  std::string error;
  // The table travels as JSON text inside a request field, so it is parsed a second time here: 240
  // rows of 320 pairs, each pair being x and y.
  std::istringstream text(saves[0].request.Value("transform_coordinate"));
  ASSERT_TRUE(Json::parseFromStream(reader, text, &table, &error)) << error;
  ASSERT_EQ(table.size(), 240u);
  ASSERT_EQ(table[0].size(), 320u) << "320 x 240 pairs of two 32-bit values: 614,400 bytes";
  const FishCadMap* projected = page_->Plugin().Table(91);
  ASSERT_NE(projected, nullptr);
  // Row 120, column 160 is the middle of the grid. The plug-in's table is one flat run of rows, so
  // the same cell is at 120 x 320 + 160 = 38,560; this would catch rows and columns being swapped.
  EXPECT_EQ(table[120][160][0].asInt(), projected->cadPos[120 * 320 + 160].x);
  EXPECT_EQ(table[120][160][1].asInt(), projected->cadPos[120 * 320 + 160].y);

  // Step 3: the fused floor, drawn on the page.
  Click(L"btnMuliHotShow");
  auto* fused = dynamic_cast<CDownLoadPicUI*>(Control(L"picMuliHotShow"));
  ASSERT_NE(fused, nullptr);
  ASSERT_TRUE(PumpUntilRealTime([&] { return page_->CurrentStep() == CMuliHot_AppPage::kStepShow; }, kMuliWaitMs));
  const std::optional<vexgfx::Surface> picture = vexgfx::LoadImageFile(fused->GetLocalPath());
  ASSERT_TRUE(picture.has_value()) << fused->GetLocalPath();
  ASSERT_EQ(picture->Width(), 800);
  // The control is as wide as the picture, so one picture pixel is one window pixel. The probes
  // further down depend on this when they add picture positions to the control's corner.
  EXPECT_EQ(fused->GetFixedWidth(), 800);
  int cameraX = -1;
  int cameraY = -1;
  // Samples every fifth pixel, at most 160 x 100 of them, and stops at the first that is more than
  // 60 away from the floor grey. The inner break leaves one row only; the test of cameraX in the
  // outer loop ends the search.
  for (int y = 0; y < 500 && cameraX < 0; y += 5) {
    for (int x = 0; x < 800; x += 5) {
      if (MuliE2eDistance(picture->GetPixel(x, y), kMuliFloorGrey) > 60) {
        cameraX = x;
        cameraY = y;
        break;
      }
    }
  }
  ASSERT_GE(cameraX, 0) << "the camera's picture lies on the floor";
  // A condition that stays false turns the wait into 200 ms of message handling, which lets the
  // window paint the new picture before it is captured.
  PumpUntilRealTime([] { return false; }, 200);
  const std::string png = TestName() + ".png";
  ASSERT_TRUE(ui().SavePng(host_->GetHWND(), png));
  const std::optional<vexgfx::Surface> drawn = vexgfx::LoadImageFile(png);
  ASSERT_TRUE(drawn.has_value());
  const RECT at = fused->GetPos();
  // The control's position is added to the picture position found above. One probe lies on the
  // camera's picture and the next one near the top left corner, so both the content and its place
  // are checked; the margin of 40 allows small colour differences.
  EXPECT_LT(MuliE2eDistance(drawn->GetPixel(at.left + cameraX, at.top + cameraY), picture->GetPixel(cameraX, cameraY)),
            40)
      << "the page shows the fused picture";
  EXPECT_LT(MuliE2eDistance(drawn->GetPixel(at.left + 2, at.top + 2), picture->GetPixel(2, 2)), 40);
  std::filesystem::remove(png);
}

}  // namespace
