// The multi heat-map page on the fake business layer, built by its app-centre
// entry: the store list, the three steps and their checks, the floor-plan
// choice and save, the device tiles, the point editor bar, and a camera
// saved through the real fusion plug-in and then fused and shown.
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/container.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/image_codec.h>
#include <vexor/gfx/surface.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "alarms/mark_map_ui.h"
#include "alarms/muli_hot_app_page.h"
#include "base/stores/org_tree_cache.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "tests/north_store.h"
#include "testkit/real_time_pump.h"
#include "ui/pictures/download_pic_ui.h"
#include "ui/pictures/picture_load_queue.h"
#include "ui/lang_text.h"

namespace {

// Drives the multi heat-map page through its real controls while a fake business layer holds the
// stores, plans and marks and records what the page sends. The fixture seeds a store tree with two
// cameras, hosts the page in a 1400 x 1000 window and replaces the picture downloader with one
// that only notes addresses. A request gets no answer by itself: the test fills the fake's lists
// first and then sends the matching window message through Answer, upon which the page reads the
// lists. The tests follow the page's order of steps, from store and floor plan to marks and then
// the fused picture.
constexpr int kMuliStore = 101;

// The device id ties a camera to a mark's device_auto_id. Both cameras belong to store 101, the
// one the tests enter.
SdkChannelInfo MuliCamera(int deviceId, int channel, const char* serial, const char* alias) {
  SdkChannelInfo c{};
  c.nStoreId = kMuliStore;
  c.nDeviceAutoId = deviceId;
  c.nChannelId = channel;
  c.nChannelStatus = 1;
  vexbase::CopyToField(serial, c.achSerial, sizeof(c.achSerial));
  vexbase::CopyToField(alias, c.achAlias, sizeof(c.achAlias));
  return c;
}

// The img pair is in per-mille of the camera picture, the cad pair in the units of the floor plan.
// A placed point whose cad pair is 0, 0 counts as having no floor-plan position yet, so the editor
// bar opens it for entry.
SdkHotMarkPoint MuliPoint(int x, int y, int cadX, int cadY) {
  SdkHotMarkPoint p{};
  p.img_x = x;
  p.img_y = y;
  p.cad_x = cadX;
  p.cad_y = cadY;
  return p;
}

// The mark's id goes into its serial, picture address and file name, while deviceId alone decides
// whether the tree knows its camera. The points are left at zero, that is unplaced. file_name has
// no folder, so tests put PlayPic() in front of it.
SdkHotDeviceMarkInfo MuliMark(int id, int deviceId) {
  SdkHotDeviceMarkInfo mark{};
  mark.store_id = kMuliStore;
  mark.id = id;
  mark.device_auto_id = deviceId;
  mark.mark_flag = 1;
  mark.back_img_width = 640;
  mark.back_img_height = 480;
  vexbase::CopyToField("sn-heat-" + std::to_string(id), mark.sn, sizeof(mark.sn));
  vexbase::CopyToField("https://pictures.test/" + std::to_string(id) + ".jpg", mark.back_img, sizeof(mark.back_img));
  vexbase::CopyToField("hot_" + std::to_string(id) + "_1700000000.jpg", mark.file_name, sizeof(mark.file_name));
  return mark;
}

class FrontdeskMuliHotPageTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // The tree must hold the store and its cameras before the page opens, because the page leaves
    // out stores and hides tiles that it cannot find there.
    SeedNorthStore({MuliCamera(501, 1, "sn-heat-5", "Entrance fisheye"), MuliCamera(502, 1, "sn-heat-6", "Till fisheye")});
    host_ = new DirectUICore::CAppWindow(L"<Window size=\"1400,1000\"><VerticalLayout name=\"AppPlace\"/></Window>");
    ASSERT_TRUE(host_->Create(nullptr, L"app centre", WS_POPUP, 0, 0, 0, 1400, 1000));
    host_->ShowWindow(true);
    GetAppContext()->hMainWnd = host_->GetHWND();
    ui().Pump();
    auto* place = dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(L"AppPlace"));
    ASSERT_NE(place, nullptr);
    page_.reset(CreateMuliHotPage(place, host_, host_->GetPaintManager()));
    ASSERT_NE(page_, nullptr);
    std::filesystem::create_directories(PlayPic());
    // The tiles' downloads are asked for, never made.
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().Clear();
    // Stands in for the real download and returns 0 without creating a file. It captures the
    // fixture, so TearDown has to stop the loader before the fixture goes away. The list is locked
    // because the test reads it while the loader may be adding to it.
    PicLoadQueue::Get().SetDownloader([this](const char* url, const char*) {
      std::lock_guard<std::mutex> hold(downloadsLock_);
      downloads_.push_back(url ? url : "");
      return 0;
    });
  }
  bool DownloadAsked(const std::string& url) {
    std::lock_guard<std::mutex> hold(downloadsLock_);
    return std::find(downloads_.begin(), downloads_.end(), url) != downloads_.end();
  }
  // The order matters: the loader stops first because its downloader writes into this fixture,
  // then the page is unhosted and destroyed while the window and its paint manager still exist,
  // and the window goes last.
  void TearDown() override {
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().Clear();
    if (page_) UnhostPage(*page_, host_->GetPaintManager());
    page_.reset();
    OrgTreeCache::GetInstance()->Clear();
    DestroyWindow(host_->GetHWND());
    FrontdeskUiTest::TearDown();
  }

  FakeMain& main() { return hub().main(); }
  std::string PlayPic() const { return FakeHublet::Get().config().GetPlayPicPath(); }
  DirectUICore::CControlUI* Control(const wchar_t* name) { return host_->FindControl(name); }
  // A control that does not exist counts as not visible, so a false result does not prove that the
  // name is right.
  bool Visible(const wchar_t* name) {
    DirectUICore::CControlUI* c = Control(name);
    return c && c->IsVisible();
  }
  // A failed ASSERT leaves only this helper, not the calling test. Callers that must stop wrap the
  // call in ASSERT_NO_FATAL_FAILURE.
  void Click(const wchar_t* name) {
    DirectUICore::CControlUI* c = Control(name);
    ASSERT_NE(c, nullptr) << vexbase::WideToUtf8(name);
    ASSERT_TRUE(ClickControl(c)) << vexbase::WideToUtf8(name);
  }
  // Clicks a placed point of the map where it is drawn.
  void ClickPoint(CMarkMapUI* map, int index) {
    ui().Pixel(host_->GetHWND(), 0, 0);  // paints the map, which places its points' hit areas
    // An unplaced point has an empty rectangle, which the check below turns into a clear failure
    // instead of a click at the window's corner.
    const RECT hit = map->HitRect(index);
    ASSERT_LT(hit.left, hit.right) << "point " << index << " is drawn";
    ASSERT_TRUE(ui().ClickAt(host_->GetPaintManager(), POINT{(hit.left + hit.right) / 2, (hit.top + hit.bottom) / 2}));
  }
  // Clears a field and types into it.
  void TypeIn(const wchar_t* name, const std::wstring& text) {
    Control(name)->SetText(L"");
    ASSERT_TRUE(TypeInto(Control(name), text)) << vexbase::WideToUtf8(name);
  }
  // Plays the business layer's answer by sending its message straight to the host window. Code 0
  // means success; the tests use 7 as a failure. SendMessageW returns only after the message has
  // been handled, so a pointer to a local in lParam stays valid throughout.
  LRESULT Answer(UINT msg, WPARAM code, LPARAM lParam = 0) {
    const LRESULT r = SendMessageW(host_->GetHWND(), msg, code, lParam);
    ui().Pump();
    return r;
  }
  // Gives the text of the open notice, or an empty string when there is none.
  std::wstring Notice() {
    return IsWindow(GetAppContext()->hNotifyMsg) ? std::wstring(ui().Text(L"note")) : std::wstring();
  }
  // Each notice is closed before the next step, so that a later Notice() cannot read an old one.
  void CloseNotice() {
    if (IsWindow(GetAppContext()->hNotifyMsg)) DestroyWindow(GetAppContext()->hNotifyMsg);
    ui().Pump();
  }
  // A plan that already has its storage address, which the page requires before it goes on to the
  // marks. It has no local path and no file name.
  SdkMuliHotCadInfo UploadedPlan() {
    SdkMuliHotCadInfo plan{};
    plan.store_id = kMuliStore;
    plan.cad_x = 8000;
    plan.cad_y = 5000;
    vexbase::CopyToField("https://storage.test/cad_101.jpg", plan.cad_img, sizeof(plan.cad_img));
    return plan;
  }
  // Signs the page in to store 101 (the only store the tree knows of the
  // two held), step 1.
  void EnterStore() {
    // Plans and marks that a test needs are set before this call, since choosing the store makes
    // the page read its floor plan at once.
    main().muliHotStores = {999, kMuliStore};
    page_->OnShow();
    ui().Pump();
    Answer(WM_UI_MULTIHOT_STORES, 0);
  }
  // The running test's name makes the file name, so tests do not overwrite each other's files.
  std::string TestFile(const std::string& suffix) const {
    return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + suffix;
  }
  void WriteJpeg(const std::string& path, int width, int height, uint32_t colour) {
    vexgfx::Surface surface(width, height);
    surface.Clear(colour);
    ASSERT_TRUE(vexgfx::SaveJpeg(surface, path));
  }

  DirectUICore::CAppWindow* host_ = nullptr;
  std::unique_ptr<CMuliHot_AppPage> page_;
  std::mutex downloadsLock_;
  std::vector<std::string> downloads_;
};

TEST_F(FrontdeskMuliHotPageTest, EnteringAsksTheStoresAndOnlyStoresTheTreeKnowsAreOfferedWithTheirFloorPlan) {
  main().muliHotPlans = {UploadedPlan()};
  // Only the unknown store at first, so the answer must leave the list empty and no floor plan may
  // be asked for.
  main().muliHotStores = {999};
  page_->OnShow();
  ui().Pump();
  EXPECT_TRUE(hub().Called("HubletMain.GetMuliHotStore"));
  EXPECT_FALSE(Control(L"cbMuliHotStore")->IsEnabled()) << "busy until the answer";
  EXPECT_TRUE(Visible(L"lbMuliHotTip"));
  EXPECT_FALSE(Control(L"btnMuliHotUpload")->IsEnabled()) << "step 1 is current";
  EXPECT_TRUE(page_->Plugin().Loaded()) << "the plug-in loaded on entering";

  Answer(WM_UI_MULTIHOT_STORES, 0);
  auto* combo = dynamic_cast<DirectUICore::CComboUI*>(Control(L"cbMuliHotStore"));
  EXPECT_EQ(combo->GetCount(), 0) << "an id the tree does not know is skipped";
  EXPECT_FALSE(hub().Called("HubletMain.GetMuliHotCad"));
  EXPECT_TRUE(combo->IsEnabled());
  EXPECT_FALSE(Visible(L"lbMuliHotTip"));

  ShowWindow(host_->GetHWND(), SW_HIDE);
  Control(L"AppPlace")->SetVisible(false);
  // The list now includes store 101, so the count below would become 1 if the hidden page took the
  // answer.
  main().muliHotStores = {999, kMuliStore};
  EXPECT_EQ(Answer(WM_UI_MULTIHOT_STORES, 0), 0);
  EXPECT_EQ(combo->GetCount(), 0) << "a hidden page leaves the answer alone";
  Control(L"AppPlace")->SetVisible(true);
  ShowWindow(host_->GetHWND(), SW_SHOW);

  Answer(WM_UI_MULTIHOT_STORES, 0);
  ASSERT_EQ(combo->GetCount(), 1);
  EXPECT_EQ(page_->StoreId(), kMuliStore) << "the first store is chosen";
  EXPECT_EQ(std::wstring(combo->GetText()), L"North");
  EXPECT_TRUE(Visible(L"vtMuliHotUpload"));
  EXPECT_EQ(ui().Text(L"etMuliHotX"), L"8000");
  EXPECT_EQ(ui().Text(L"etMuliHotY"), L"5000");
  EXPECT_EQ(ui().Text(L"etMuliPointX"), L"0");
  EXPECT_EQ(ui().Text(L"btnUploadMuliHotPic"), LangText("STRING_MULIHOT_REUPLOAD"));
  EXPECT_TRUE(Visible(L"vtMuliHotPicCad"));
  EXPECT_FALSE(Visible(L"lbMuliHotUpload"));
  EXPECT_EQ(ui().Text(L"lbMuliHotCad"), L"https://storage.test/cad_101.jpg");
  const std::string name = vexbase::FieldText(page_->FloorPlan().file_name, sizeof(page_->FloorPlan().file_name));
  // The plan came without a file name, so the page made one that starts with cad_ and the store
  // id; the local path below is built from it.
  EXPECT_EQ(name.rfind("cad_101_", 0), 0u) << name;
  auto* picture = dynamic_cast<CDownLoadPicUI*>(Control(L"picMuliHotCad"));
  EXPECT_EQ(picture->GetUrl(), "https://storage.test/cad_101.jpg");
  EXPECT_EQ(picture->GetLocalPath(), PlayPic() + name) << "downloaded into the play-picture folder";
  // The queue works in real time, not by the test's own clock, hence the wait of up to 10 seconds.
  EXPECT_TRUE(PumpUntilRealTime([&] { return DownloadAsked("https://storage.test/cad_101.jpg"); }, 10000));
}

TEST_F(FrontdeskMuliHotPageTest, AStoreWithoutAFloorPlanIsAskedForAndAChosenPictureIsSavedWithItsValues) {
  EnterStore();
  EXPECT_TRUE(hub().Called("HubletMain.GetMuliHotCad")) << "not in the cache";
  EXPECT_TRUE(Visible(L"lbMuliHotTip"));
  // A failed answer shows a notice but still leads to the upload step, with no picture and the
  // first-upload wording on the button.
  Answer(WM_UI_MULTIHOT_CAD, 7);
  EXPECT_EQ(Notice(), LangText("STRING_MULIHOT_CAD_FAIL"));
  CloseNotice();
  EXPECT_TRUE(Visible(L"vtMuliHotUpload"));
  EXPECT_EQ(ui().Text(L"btnUploadMuliHotPic"), LangText("STRING_MULIHOT_UPLOAD"));
  EXPECT_TRUE(Visible(L"lbMuliHotUpload"));

  Click(L"btnMuliHotCadSave");
  EXPECT_EQ(Notice(), LangText("STRING_MULIHOT_CAD_MISSING")) << "no size, no picture";
  EXPECT_TRUE(main().muliHotPlanSets.empty());
  CloseNotice();

  // A plan of 50 MiB draws the size notice and is still taken.
  const std::string huge = DataFolder() + TestFile("_huge.jpg");
  { std::ofstream make(huge, std::ios::binary); }
  // Sets the length without writing the content: 50 * 1024 * 1024 = 52,428,800 bytes.
  std::filesystem::resize_file(huge, 52428800);
  // The file dialog's answer has to be ready before the click that opens the dialog.
  shell().AnswerFiles({huge});
  Click(L"btnUploadMuliHotPic");
  EXPECT_EQ(Notice(), LangText("STRING_MULIHOT_FILE_TOO_BIG"));
  CloseNotice();
  EXPECT_EQ(vexbase::FieldText(page_->FloorPlan().local_path, sizeof(page_->FloorPlan().local_path)), huge);
  EXPECT_EQ(ui().Text(L"btnUploadMuliHotPic"), LangText("STRING_MULIHOT_REUPLOAD"));
  std::filesystem::remove(huge);

  const std::string floor = DataFolder() + TestFile("_floor.jpg");
  WriteJpeg(floor, 800, 500, 0xFFE0E0E0);
  shell().AnswerFiles({floor});
  Click(L"btnUploadMuliHotPic");
  EXPECT_EQ(vexbase::FieldText(page_->FloorPlan().local_path, sizeof(page_->FloorPlan().local_path)), floor);
  EXPECT_EQ(ui().Text(L"lbMuliHotCad"), vexbase::Utf8ToWide(floor)) << "no address yet: the local file";
  EXPECT_EQ(ui().Text(L"btnUploadMuliHotPic"), LangText("STRING_MULIHOT_REUPLOAD"));

  // The chosen file has only a local path so far. The next step needs the storage address, so the
  // page stays on step 1.
  Click(L"btnMuliHotMark");
  EXPECT_EQ(Notice(), LangText("STRING_MULIHOT_NO_CAD_TIP")) << "not uploaded";
  EXPECT_EQ(page_->CurrentStep(), CMuliHot_AppPage::kStepUpload);
  CloseNotice();

  TypeIn(L"etMuliHotX", L"8000");
  TypeIn(L"etMuliHotY", L"5000");
  TypeIn(L"etMuliPointX", L"12");
  TypeIn(L"etMuliPointY", L"x");
  Click(L"btnMuliHotCadSave");
  ASSERT_EQ(main().muliHotPlanSets.size(), 1u);
  const SdkMuliHotCadInfo& sent = main().muliHotPlanSets[0].first;
  // The second value tells an upload, 1, from values that are only kept in the cache, 0.
  EXPECT_EQ(main().muliHotPlanSets[0].second, 1) << "uploaded";
  EXPECT_EQ(sent.store_id, kMuliStore);
  EXPECT_EQ(sent.cad_x, 8000);
  EXPECT_EQ(sent.origin_x, 12);
  EXPECT_EQ(sent.origin_y, 0) << "non-numeric is 0";
  EXPECT_EQ(sent.file_size, static_cast<int32_t>(std::filesystem::file_size(floor)));
  EXPECT_FALSE(Control(L"cbMuliHotStore")->IsEnabled()) << "busy until the answer";

  // Imitates the stored plan as the service would return it, now with an address. It must be in
  // the fake's list before the answer, because the page reads the plan again while handling it.
  SdkMuliHotCadInfo stored = sent;
  vexbase::CopyToField("https://storage.test/up.jpg", stored.cad_img, sizeof(stored.cad_img));
  main().muliHotPlans = {stored};
  Answer(WM_UI_MULTIHOT_CAD_SET, 0);
  EXPECT_EQ(Notice(), LangText("STRING_MULIHOT_UPLOAD_CAD_SUCC"));
  EXPECT_EQ(ui().Text(L"lbMuliHotCad"), L"https://storage.test/up.jpg") << "read again with its address";
  EXPECT_TRUE(Control(L"cbMuliHotStore")->IsEnabled());
}

TEST_F(FrontdeskMuliHotPageTest, MarkTilesTheEditorBarAndPointsCachedWhenAnotherCameraIsChosen) {
  main().muliHotPlans = {UploadedPlan()};
  SdkHotDeviceMarkInfo first = MuliMark(5, 501);
  // The centre is placed but has no floor-plan position, which later opens the bar in entry mode.
  first.mark_points[0] = MuliPoint(500, 500, 0, 0);
  first.mark_points[1] = MuliPoint(250, 200, 3000, 2000);
  first.mark_points[2] = MuliPoint(30, 400, 600, 400);    // near the map's left edge
  first.mark_points[3] = MuliPoint(990, 400, 2400, 400);  // near its right edge
  // Device 777 is not in the tree. This mark stands between the two known ones, so a page that
  // dropped its tile would shift the index of the last camera from 2 to 1.
  SdkHotDeviceMarkInfo unknown = MuliMark(7, 777);
  SdkHotDeviceMarkInfo second = MuliMark(6, 502);
  main().muliHotMarks = {first, unknown, second};
  EnterStore();
  Click(L"btnMuliHotMark");
  ASSERT_EQ(page_->CurrentStep(), CMuliHot_AppPage::kStepMark);
  EXPECT_TRUE(Control(L"btnMuliHotUpload")->IsEnabled());
  EXPECT_FALSE(Control(L"btnMuliHotMark")->IsEnabled());
  ASSERT_EQ(main().muliHotPlanSets.size(), 1u) << "leaving step 1 caches the values";
  EXPECT_EQ(main().muliHotPlanSets[0].second, 0);
  EXPECT_TRUE(Visible(L"vtMuliHotMark"));

  auto* row = dynamic_cast<DirectUICore::CContainerUI*>(Control(L"htMuliHotDevice"));
  ASSERT_EQ(row->GetCount(), 3) << "one tile a mark";
  EXPECT_TRUE(row->GetItemAt(0)->IsVisible());
  EXPECT_FALSE(row->GetItemAt(1)->IsVisible()) << "its camera is not in the tree, its index is kept";
  // The first border colour marks the chosen tile, the second one a tile that is not chosen; they
  // are checked again after the choice changes.
  EXPECT_EQ(row->GetItemAt(0)->GetBorderColor(), 0xFFF9911Bu);
  EXPECT_EQ(row->GetItemAt(2)->GetBorderColor(), 0xFFF2F2F2u);
  EXPECT_EQ(page_->SelectedIndex(), 0);
  auto* map = dynamic_cast<CMarkMapUI*>(Control(L"markMap"));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->points[1].cad_x, 3000);
  EXPECT_EQ(map->mode, CMarkMapUI::kNoPlacing);

  // The screenshot arrives later: the map waits for it by its timer.
  WriteJpeg(PlayPic() + first.file_name, 640, 480, 0xFF2060A0);
  // Moves the test clock by one timer period, upon which the map finds the file written just
  // above.
  ui().Advance(CMuliHot_AppPage::kMarkMapTimerMs);
  EXPECT_EQ(std::wstring(map->GetBkImage()), vexbase::Utf8ToWide(PlayPic() + first.file_name));

  // The mode stays on anchors from here on, which lets the later click on the emptied place set a
  // new anchor.
  Click(L"btnMuliHotMarkPoint");
  EXPECT_EQ(map->mode, CMarkMapUI::kPlaceAnchors);
  EXPECT_FALSE(Control(L"btnMuliHotMarkPoint")->IsEnabled());
  EXPECT_TRUE(Control(L"btnMuliHotMarkCenter")->IsEnabled());

  // A point with a floor-plan position: shown, with the modify button.
  ClickPoint(map, 1);
  ASSERT_TRUE(Visible(L"htMuliHotMarkOp"));
  const RECT m = map->GetPos();
  const RECT bar = Control(L"htMuliHotMarkOp")->GetPos();
  // The bar is 160 wide and centred on the point, so it starts 80 to the left of it. An anchor
  // stands on its point, so the bar can begin 1 pixel below.
  EXPECT_EQ(bar.left, m.left + (m.right - m.left) * 250 / 1000 - 80);
  EXPECT_EQ(bar.top, m.top + (m.bottom - m.top) * 200 / 1000 + 1);
  EXPECT_EQ(bar.right - bar.left, 160);
  EXPECT_EQ(ui().Text(L"lbMuliHotMarkOp"), L"(3000,2000)");
  EXPECT_TRUE(Visible(L"btnMuliHotMarkMod"));
  EXPECT_FALSE(Visible(L"btnMuliHotMarkSave"));

  // Near the map's edges the bar stays inside the map, where its figures
  // are not cut off.
  ClickPoint(map, 2);
  // At 30 per mille the point is at most 42 pixels from the left edge, even in a map as wide as
  // the window. A centred bar would need 80, so it is moved to the edge instead.
  EXPECT_EQ(Control(L"htMuliHotMarkOp")->GetPos().left, m.left);
  EXPECT_EQ(ui().Text(L"lbMuliHotMarkOp"), L"(600,400)");
  ClickPoint(map, 3);
  // At 990 per mille at most 14 pixels are left on the right, so here the bar's right side is held
  // at the map's edge.
  EXPECT_EQ(Control(L"htMuliHotMarkOp")->GetPos().right, m.right);

  // The centre has none: entry mode, 11 pixels below it.
  ClickPoint(map, 0);
  // The centre's square reaches 10 pixels below its point, and 1 more keeps the bar clear of it.
  EXPECT_EQ(Control(L"htMuliHotMarkOp")->GetPos().top, m.top + (m.bottom - m.top) * 500 / 1000 + 11);
  EXPECT_TRUE(Visible(L"etMuliHotMarkX"));
  EXPECT_FALSE(Visible(L"lbMuliHotMarkOp"));
  // Floor-plan figures may be negative, and the sign must survive typing and saving.
  TypeIn(L"etMuliHotMarkX", L"-40");
  TypeIn(L"etMuliHotMarkY", L"2500");
  Click(L"btnMuliHotMarkSave");
  EXPECT_FALSE(Visible(L"htMuliHotMarkOp"));
  EXPECT_EQ(map->points[0].cad_x, -40);
  EXPECT_EQ(map->points[0].cad_y, 2500);

  ClickPoint(map, 1);
  Click(L"btnMuliHotMarkMod");
  EXPECT_TRUE(Visible(L"etMuliHotMarkX")) << "modify asks again";
  EXPECT_EQ(map->points[1].cad_x, 3000) << "kept until saved";
  // Taken before the deletion, because an unplaced point has no hit rectangle to aim at
  // afterwards.
  const RECT deletedMark = map->HitRect(1);
  Click(L"btnMuliHotMarkDel");
  EXPECT_EQ(map->points[1].img_x, 0) << "deleted";
  EXPECT_FALSE(Visible(L"htMuliHotMarkOp"));
  // A click where the deleted anchor stood places a new one there: the
  // old mark no longer answers with its editor bar.
  const POINT where{(deletedMark.left + deletedMark.right) / 2, (deletedMark.top + deletedMark.bottom) / 2};
  // Anchor 1 is now the first free one, so the click fills that index again while anchors 2 and 3
  // stay as they are.
  ASSERT_TRUE(ui().ClickAt(host_->GetPaintManager(), where));
  EXPECT_FALSE(Visible(L"htMuliHotMarkOp")) << "no editor for a deleted point";
  ASSERT_TRUE(CMarkMapUI::Placed(map->points[1])) << "placed anew";
  // Computed from the clicked pixel with the same whole-number division as the map. The middle of
  // the old hit area is not exactly the old point, so the former 250 cannot be expected.
  const int placedX = (where.x - m.left) * 1000 / (m.right - m.left);
  EXPECT_EQ(map->points[1].img_x, placedX);

  // Choosing the third tile keeps the first camera's points in the cache
  // without uploading them.
  auto* third = dynamic_cast<DirectUICore::CContainerUI*>(row->GetItemAt(2))->GetItemAt(1);
  ASSERT_EQ(third->GetName(), CMuliHot_AppPage::kTilePictureName);
  ASSERT_TRUE(ClickControl(third));
  EXPECT_EQ(page_->SelectedIndex(), 2);
  ASSERT_FALSE(main().muliHotMarkSets.empty());
  const FakeMain::MuliHotMarkSet& kept = main().muliHotMarkSets.back();
  EXPECT_EQ(kept.mark.id, 5);
  // Changing cameras only caches the points: no upload and no table. The mark kept is that of the
  // camera being left, with the edits made above.
  EXPECT_EQ(kept.send, 0);
  EXPECT_FALSE(kept.withTable);
  EXPECT_EQ(kept.mark.mark_points[0].cad_x, -40);
  EXPECT_EQ(kept.mark.mark_points[1].img_x, placedX);
  EXPECT_EQ(row->GetItemAt(2)->GetBorderColor(), 0xFFF9911Bu);
  EXPECT_EQ(map->points[1].img_x, 0) << "the second camera has no points";

  Click(L"btnMuliHotMarkBk");
  ASSERT_EQ(main().hotBkRequests.size(), 1u);
  // The new screenshot is asked for by the camera's serial and the mark's id, here those of the
  // third tile.
  EXPECT_EQ(main().hotBkRequests[0], (std::pair<std::string, int>{"sn-heat-6", 6}));
  SdkHotDeviceMarkInfo shot = second;
  shot.back_img_width = 1920;
  vexbase::CopyToField("hot_6_1800000000.jpg", shot.file_name, sizeof(shot.file_name));
  // The answer carries the whole mark by pointer. It has id 6, and the checks below find its new
  // width and file name in the entry at index 2.
  Answer(WM_UI_MULTIHOT_BK_SET, 0, reinterpret_cast<LPARAM>(&shot));
  EXPECT_EQ(page_->Marks()[2].back_img_width, 1920);
  EXPECT_EQ(std::wstring(map->GetBkImage()), vexbase::Utf8ToWide(PlayPic() + "hot_6_1800000000.jpg"));
  EXPECT_TRUE(Visible(L"vtMuliHotMark"));
}

TEST_F(FrontdeskMuliHotPageTest, ACameraSavedThroughThePlugInUploadsItsTableAndTheFusedFloorIsShown) {
  const std::string floor = DataFolder() + TestFile("_floor.jpg");
  WriteJpeg(floor, 800, 500, 0xFFE0E0E0);
  SdkMuliHotCadInfo plan = UploadedPlan();
  // The floor picture is given as a local file, so that the plug-in has a real 800 x 500 image to
  // work on.
  vexbase::CopyToField(floor, plan.local_path, sizeof(plan.local_path));
  main().muliHotPlans = {plan};
  SdkHotDeviceMarkInfo mark = MuliMark(5, 501);
  mark.mark_points[0] = MuliPoint(500, 500, 4000, 2500);
  // These three anchors have cad_y 2000 and img_y 300 in common. Points on one line cannot fix a
  // projection of the floor, so both showing and saving must refuse them.
  mark.mark_points[1] = MuliPoint(300, 300, 3000, 2000);
  mark.mark_points[2] = MuliPoint(500, 300, 4000, 2000);
  mark.mark_points[3] = MuliPoint(700, 300, 5000, 2000);  // on one line with the other two
  main().muliHotMarks = {mark};
  // Written before the store is entered, so the screenshot is already there when the marks are
  // shown.
  WriteJpeg(PlayPic() + mark.file_name, 640, 480, 0xFF2060A0);
  EnterStore();
  Click(L"btnMuliHotMark");
  auto* map = dynamic_cast<CMarkMapUI*>(Control(L"markMap"));
  ASSERT_NE(map, nullptr);

  Click(L"btnMuliHotShow");
  EXPECT_EQ(Notice(), LangText("STRING_MULIHOT_MARK_FIRST_TIP")) << "the only camera's anchors are on one line";
  CloseNotice();

  // Saving all refuses anchors on one line, and then the third anchor
  // deleted through its editor bar.
  Click(L"btnMuliHotMarkSaveAll");
  EXPECT_EQ(Notice(), LangText("STRING_MULIHOT_MARK_INVALID"));
  CloseNotice();
  ASSERT_NO_FATAL_FAILURE(ClickPoint(map, 3));
  Click(L"btnMuliHotMarkDel");
  Click(L"btnMuliHotMarkSaveAll");
  EXPECT_EQ(Notice(), LangText("STRING_MULIHOT_MARK_COUNT_TIP")) << "an anchor is missing";
  CloseNotice();
  // Neither refusal may leave a trace, not even in the cache. The count of one further down relies
  // on this.
  EXPECT_TRUE(main().muliHotMarkSets.empty()) << "nothing saved";

  // The third anchor placed again off the line with a click at 50 % across
  // and 80 % down the screenshot, and its floor-plan figures typed.
  Click(L"btnMuliHotMarkPoint");
  const RECT m = map->GetPos();
  const POINT place{m.left + (m.right - m.left) / 2, m.top + (m.bottom - m.top) * 4 / 5};
  ASSERT_TRUE(ui().ClickAt(host_->GetPaintManager(), place));
  // The click falls on a whole pixel, so the stored value can differ slightly from 800. The exact
  // figure is worked out from that pixel and compared later, while the check below only allows 3
  // per mille of rounding.
  const int placedY = (place.y - m.top) * 1000 / (m.bottom - m.top);
  ASSERT_NEAR(placedY, 800, 3);
  ASSERT_NO_FATAL_FAILURE(ClickPoint(map, 3));
  ASSERT_TRUE(Visible(L"etMuliHotMarkX")) << "a new point asks for its figures";
  // At (4000,4000) the third anchor leaves the line cad_y = 2000 on which the other two lie, so
  // the three now form a triangle.
  TypeIn(L"etMuliHotMarkX", L"4000");
  TypeIn(L"etMuliHotMarkY", L"4000");
  Click(L"btnMuliHotMarkSave");

  // Choosing the camera's tile again caches the corrected points: valid,
  // but not saved.
  auto* row = dynamic_cast<DirectUICore::CContainerUI*>(Control(L"htMuliHotDevice"));
  // Choosing the tile that is already chosen still stores its points, with send 0. Showing is then
  // refused for a different reason: the points are valid but have not been uploaded.
  ASSERT_TRUE(ClickControl(dynamic_cast<DirectUICore::CContainerUI*>(row->GetItemAt(0))->GetItemAt(1)));
  ASSERT_EQ(main().muliHotMarkSets.size(), 1u);
  EXPECT_EQ(main().muliHotMarkSets[0].send, 0);
  Click(L"btnMuliHotShow");
  EXPECT_EQ(Notice(), LangText("STRING_MULIHOT_SAVE_FIRST_TIP")) << "placed but not saved";
  CloseNotice();

  Click(L"btnMuliHotMarkSaveAll");
  ASSERT_EQ(main().muliHotMarkSets.size(), 2u);
  // Entry 0 is the cached set from the tile click, entry 1 this upload.
  const FakeMain::MuliHotMarkSet& saved = main().muliHotMarkSets[1];
  EXPECT_EQ(saved.send, 1);
  EXPECT_TRUE(saved.withTable) << "the 614,400-byte table goes with it";
  EXPECT_EQ(saved.mark.cad_width, 800) << "the floor picture's size from the projection";
  EXPECT_EQ(saved.mark.cad_height, 500);
  EXPECT_EQ(saved.mark.mark_points[3].img_y, placedY);
  EXPECT_EQ(saved.mark.mark_points[3].cad_y, 4000);
  // The plug-in keeps its table under the mark's id, here 5. Comparing the first cell and the
  // right bound shows that the uploaded data came from this table.
  const FishCadMap* table = page_->Plugin().Table(5);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(saved.firstCell[0], table->cadPos[0].x);
  EXPECT_EQ(saved.mark.cad_coordinate[2], table->roiRight);
  EXPECT_FALSE(Control(L"cbMuliHotStore")->IsEnabled()) << "busy until the answer";
  // The page keeps its store box disabled until this answer arrives; the notice of success follows
  // from it.
  Answer(WM_UI_MULTIHOT_MARKS_SET, 0);
  EXPECT_EQ(Notice(), LangText("STRING_MULIHOT_SET_MARK_SUCC"));
  CloseNotice();
  EXPECT_TRUE(Visible(L"vtMuliHotMark"));

  Click(L"btnMuliHotShow");
  ASSERT_EQ(page_->CurrentStep(), CMuliHot_AppPage::kStepShow);
  EXPECT_TRUE(Visible(L"vtMuliHotShow"));
  auto* fused = dynamic_cast<CDownLoadPicUI*>(Control(L"picMuliHotShow"));
  const std::string out = fused->GetLocalPath();
  // The fused picture is a new file in the play-picture folder, with the store id in its name; the
  // fixed size below is that of the floor picture.
  EXPECT_EQ(out.rfind(PlayPic() + "cadhot_101_", 0), 0u) << out;
  EXPECT_EQ(fused->GetFixedWidth(), 800);
  EXPECT_EQ(fused->GetFixedHeight(), 500);
  const std::optional<vexgfx::Surface> picture = vexgfx::LoadImageFile(out);
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->Width(), 800);
  const vexgfx::Argb corner = picture->GetPixel(2, 2);
  // The centre lies at (4000,2500) on a plan of 8000 x 5000, which on 800 x 500 pixels is
  // (400,250). The floor was drawn in one grey, so a middle that differs from the corner must come
  // from the camera's picture.
  const vexgfx::Argb middle = picture->GetPixel(400, 250);
  EXPECT_NE(corner, middle) << "the camera's picture lies on the floor";
}

}  // namespace
