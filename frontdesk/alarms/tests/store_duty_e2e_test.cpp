// End to end: the store-duty page and the plan editor through hublet,
// apigate and the simulator's small world (two stores with a plan each):
// the night plan's twenty alarm pictures, served by the simulator's file
// storage as JPEGs with one video entry among them, are paged through on
// the page and each picture is downloaded once; a changed plan that ends
// before it starts reaches the plan service as two ranges with its cameras.
#include <hublet/hublet.h>
#include <json/json.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/list.h>
#include <vexor/gfx/picture.h>
#include <vexor/win32/windows.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "alarms/store_keep_data.h"
#include "alarms/store_keep_set_dlg.h"
#include "cloudsim/services.h"
#include "base/stores/org_tree_cache.h"
#include "shell/frontdesk_app.h"
#include "alarms/tests/store_duty_page_host.h"
#include "testkit/real_time_pump.h"
#include "tests/e2e_texts.h"
#include "tests/sim_world_fixture.h"
#include "ui/pictures/keep_pic_ui.h"
#include "ui/pictures/picture_load_queue.h"

namespace {

constexpr int kDutyWaitMs = 15000;
constexpr int64_t kNightPlan = 41;

class FrontdeskStoreDutyE2eTest : public SimWorldTest {
 protected:
  // The plan data and the picture queue are single objects for the whole process, so what an
  // earlier test left in them is cleared before this one starts.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSimulatorAndUi("small"));
    StoreKeepData::GetInstance()->Clear();
    PicLoadQueue::Get().Clear();
  }
  // The window host goes before the page because its destructor still uses the page to unhook it.
  // The editor is a single object that outlives its closing, so its window is destroyed and the
  // object deleted here, or the next test would find it.
  void TearDown() override {
    host_.reset();
    page_.reset();
    if (CStoreKeepSetDlg* editor = CStoreKeepSetDlg::Instance()) {
      ::DestroyWindow(editor->GetHWND());
      delete editor;
    }
    StopThePictureQueue();
    StoreKeepData::GetInstance()->Clear();
    SimWorldTest::TearDown();
  }
  // The night plan's pictures at the simulator's storage, every tenth-less
  // one a JPEG of its own; the second newest is a video clip.
  void ServePictures() {
    const std::string base = sim_->BaseUrl(cloudsim::kStorageService) + "/vexor-sim/duty/";
    sim_->EditWorld([&](cloudsim::World& world) {
      for (cloudsim::DutyPlan& plan : world.storeDuty.plans) {
        // Only the night plan's alarms are given addresses in the simulator's storage; the other
        // plans stay as the world file has them.
        if (plan.id != kNightPlan) continue;
        for (size_t k = 0; k < plan.alarms.size(); ++k) {
          Json::Value alarm;
          // Each alarm is kept as JSON text, so it is parsed, changed and written back. A failed
          // ASSERT leaves only this lambda, which is why the test calls ServePictures inside
          // ASSERT_NO_FATAL_FAILURE.
          ASSERT_TRUE(Json::Reader().parse(plan.alarms[k], alarm));
          // Index 1, the second newest alarm, becomes the video. Of the twenty alarms nineteen are
          // then JPEGs, the number the test checks before it goes on.
          const std::string name = alarm["pic_id"].asString() + (k == 1 ? ".mp4" : ".jpg");
          alarm["pic_url"] = base + name;
          plan.alarms[k] = Json::FastWriter().write(alarm);
          if (k != 1) jpegPaths_.push_back(E2eUrlPath(base + name));
          else videoPath_ = E2eUrlPath(base + name);
        }
      }
    });
    // Each picture gets its own colour. Over nineteen pictures the step adds at most 18 x 5, 18 x
    // 7 and 18 x 9 to red, green and blue, ending at 106, 158 and 210, so no channel carries into
    // the next. The colour also makes the name of the JPEG made for it unique.
    uint32_t colour = 0xFF102030;
    for (const std::string& path : jpegPaths_) {
      sim_->Script({cloudsim::kStorageService, "GET", path}, cloudsim::Answer::Text(200, E2eJpegBytes("duty_e2e_" + std::to_string(colour) + ".jpg", colour), "image/jpeg"));
      colour += 0x00050709;
    }
  }
  DirectUICore::CContainerUI* Tile(const wchar_t* name) {
    return dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(name));
  }
  CKeepPicUI* Picture(const wchar_t* tile, int index, const wchar_t* name) {
    auto* cell = dynamic_cast<DirectUICore::CContainerUI*>(Tile(tile)->GetItemAt(index));
    return cell ? dynamic_cast<CKeepPicUI*>(cell->FindSubControl(name)) : nullptr;
  }
  // Paints the page until every picture of the detail tile is shown.
  bool DetailPicturesShown() {
    return PumpUntilRealTime(
        [&] {
          // Painting is what starts the loading of a picture, so the page is marked for repaint on
          // every turn. The cells are looked up again each time too, since changing the page
          // replaces what the tile shows. An enabled control stands for a picture that is ready.
          host_->GetPaintManager().GetRoot()->Invalidate();
          for (int k = 0; k < Tile(L"DetailTile")->GetCount(); ++k) {
            CKeepPicUI* pic = Picture(L"DetailTile", k, L"KeepDetailPic");
            if (!pic || !pic->IsEnabled()) return false;
          }
          return true;
        },
        kDutyWaitMs);
  }
  // Clicks the middle of the control through the window's paint manager, so hit testing takes part
  // as for a real user. A control that was not found gives false instead of a crash.
  bool ClickOn(DirectUICore::CAppWindow& window, DirectUICore::CControlUI* control) {
    if (!control) return false;
    const RECT rc = control->GetPos();
    return ui().ClickAt(window.GetPaintManager(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  }

  // The page is declared before its host because members are destroyed in reverse order, and the
  // host holds a reference to the page.
  std::unique_ptr<CStoreKeep_AppPage> page_;
  std::unique_ptr<DutyPageHost> host_;
  std::vector<std::string> jpegPaths_;
  std::string videoPath_;
};

TEST_F(FrontdeskStoreDutyE2eTest, ThePagePagesThroughTheAlarmPicturesOnceAndAChangedNightPlanIsSentAsTwoRanges) {
  // The addresses are changed before the sign-in, so that the first plan list the program gets
  // already carries them.
  ASSERT_NO_FATAL_FAILURE(ServePictures());
  ASSERT_EQ(jpegPaths_.size(), 19u);
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignInWithChannels(app, kDutyWaitMs));
  ASSERT_TRUE(vexbase::EnsureFolder(CKeepPicUI::PictureFolder()));

  page_ = std::make_unique<CStoreKeep_AppPage>();
  host_ = std::make_unique<DutyPageHost>(*page_);
  ASSERT_NE(host_->Create(nullptr, L"store duty", WS_POPUP, 0, 0, 0, 900, 700), nullptr);
  host_->ShowWindow(true);
  StoreKeepData* data = StoreKeepData::GetInstance();
  // Twenty pictures are three pages of nine at most.
  ASSERT_TRUE(PumpUntilRealTime(
      [&] {
        // Twenty pictures at nine to a page make 9 + 9 + 2, hence last page 3. GetPlan with a null
        // target only asks whether the plan is known. The number of cells must match too, so the
        // page has drawn every plan before the test clicks.
        int last = 0;
        data->GetLastPageNumber(static_cast<int32_t>(kNightPlan), &last);
        return data->GetPlan(static_cast<int32_t>(kNightPlan), nullptr) &&
               Tile(L"PlanTile")->GetCount() == static_cast<int>(data->Entries().size()) && last == 3;
      },
      kDutyWaitMs))
      << "the plans and the night plan's pages: " << Tile(L"PlanTile")->GetCount() << " cells, "
      << data->Entries().size() << " plans, " << sim_->JournalFor(cloudsim::kPlanService, "/plan/all").size()
      << " plan lists, last page " << [&] { int last = 0; data->GetLastPageNumber(static_cast<int32_t>(kNightPlan), &last); return last; }() << ", " << sim_->JournalFor(cloudsim::kPlanService, "/plan/alarm/cursor").size() << " picture pages";
  int next = 0;
  data->GetNextCursor(static_cast<int32_t>(kNightPlan), &next);
  EXPECT_EQ(next, -1) << "the service has no more pictures";

  int nightCell = -1;
  for (int k = 0; k < Tile(L"PlanTile")->GetCount(); ++k) {
    // The cell is found by the plan id in its tag, so the test does not depend on the order in
    // which the plans are shown.
    if (static_cast<int64_t>(Tile(L"PlanTile")->GetItemAt(k)->GetTag()) == kNightPlan) nightCell = k;
  }
  ASSERT_GE(nightCell, 0);
  CKeepPicUI* overview = Picture(L"PlanTile", nightCell, L"KeepPic");
  ASSERT_NE(overview, nullptr);
  ASSERT_TRUE(PumpUntilRealTime(
      [&] {
        host_->GetPaintManager().GetRoot()->Invalidate();
        return overview->IsEnabled();
      },
      kDutyWaitMs))
      << "the newest picture of the night plan";
  ASSERT_TRUE(ClickOn(*host_, overview));
  ASSERT_EQ(page_->ShownPage(), 1);
  ASSERT_EQ(Tile(L"DetailTile")->GetCount(), 9);
  // The video entry shows a fixed placeholder picture. DetailPicturesShown still requires it to be
  // enabled, so a video cell must count as ready without a download.
  EXPECT_EQ(Picture(L"DetailTile", 1, L"KeepDetailPic")->GetBkImage(), std::wstring(CDownLoadPicUI::kVideoPicture));
  ASSERT_TRUE(DetailPicturesShown()) << "page 1";
  ASSERT_TRUE(ui().Click(L"BtnNextMotionPage"));
  ASSERT_EQ(page_->ShownPage(), 2);
  ASSERT_TRUE(DetailPicturesShown()) << "page 2";
  ASSERT_TRUE(ui().Click(L"BtnNextMotionPage"));
  ASSERT_EQ(page_->ShownPage(), 3);
  ASSERT_EQ(Tile(L"DetailTile")->GetCount(), 2);
  ASSERT_TRUE(DetailPicturesShown()) << "page 3";
  // Going back shows page 2 a second time; the counts below then prove that its pictures came from
  // disk, as each address was asked for exactly once.
  ASSERT_TRUE(ui().Click(L"BtnPreMotionPage"));
  ASSERT_TRUE(DetailPicturesShown()) << "page 2 again, from the files";
  for (const std::string& path : jpegPaths_) EXPECT_EQ(StorageGets(path), 1u) << path;
  EXPECT_EQ(StorageGets(videoPath_), 0u) << "a video entry is never downloaded";

  // The editor changes the night plan to 22:00 - 06:00.
  ShowStoreKeepSetDlg(host_->GetHWND());
  CStoreKeepSetDlg* editor = CStoreKeepSetDlg::Instance();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->Open());
  editor->ShowWindow(true);
  ui().Pump();
  auto* list = dynamic_cast<DirectUICore::CListUI*>(editor->FindControl(L"PlanList"));
  // Stays null if the list, the row or the button is missing, and ClickOn then returns false, so
  // the assertion reports it.
  DirectUICore::CControlUI* modify = nullptr;
  for (int k = 0; list && k < list->GetCount(); ++k) {
    auto* row = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(k));
    if (row && static_cast<int64_t>(row->GetTag()) == kNightPlan) modify = row->FindSubControl(L"BtnModifyStoreKeep");
  }
  ASSERT_TRUE(ClickOn(*editor, modify));
  ASSERT_TRUE(editor->ChangeMode());
  ASSERT_EQ(editor->ChosenCameras().size(), 2u) << "the plan's two cameras";
  const std::pair<const wchar_t*, const wchar_t*> times[] = {
      {L"EditStartHour", L"22"}, {L"EditStartMin", L"00"}, {L"EditStartSec", L"00"},
      {L"EditEndHour", L"06"},   {L"EditEndMin", L"00"},   {L"EditEndSec", L"00"}};
  for (const auto& [name, value] : times) editor->FindControl(name)->SetText(value);
  // The journal is emptied just before the save, so the edit request found below can only come
  // from this click.
  sim_->ClearJournal();
  ASSERT_TRUE(ui().Click(L"BtnSave"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return !sim_->JournalFor(cloudsim::kPlanService, "/plan/edit").empty(); },
                                kDutyWaitMs));
  const cloudsim::Request edit = sim_->JournalFor(cloudsim::kPlanService, "/plan/edit").front().request;
  EXPECT_EQ(edit.Value("plan_id"), std::to_string(kNightPlan));
  Json::Value cycle;
  ASSERT_TRUE(Json::Reader().parse(edit.Value("execute_cycle"), cycle)) << edit.Value("execute_cycle");
  ASSERT_EQ(cycle.size(), 2u) << edit.Value("execute_cycle");
  // 22:00 to 06:00 passes midnight, so it is sent as two ranges that each stay within one day:
  // 22:00:00 to 23:59:59, then 00:00:00 to 06:00:00.
  EXPECT_EQ(cycle[0][0].asString(), "22:00:00");
  EXPECT_EQ(cycle[0][1].asString(), "23:59:59");
  EXPECT_EQ(cycle[1][0].asString(), "00:00:00");
  EXPECT_EQ(cycle[1][1].asString(), "06:00:00");
  Json::Value devices;
  ASSERT_TRUE(Json::Reader().parse(edit.Value("devices"), devices)) << edit.Value("devices");
  ASSERT_EQ(devices.size(), 2u);
  // Collected by device id, so the order of the cameras in the request does not matter. The size
  // check above is still needed, since two entries for one device would merge in the map.
  std::map<int, int> sent;
  for (const Json::Value& device : devices) sent[device["device_auto_id"].asInt()] = device["channel_id"].asInt();
  EXPECT_EQ(sent, (std::map<int, int>{{7001, 1}, {7003, 2}}));
  // The answer rewrites the plan's times.
  ASSERT_TRUE(PumpUntilRealTime(
      [&] {
        // The request being sent is not the end: the stored plan takes the new times when the
        // service's answer has been handled, so this waits for the start time to change.
        StoreKeepEntry entry;
        return data->GetPlan(static_cast<int32_t>(kNightPlan), &entry) &&
               vexbase::FieldText(entry.plan.achStartTime, sizeof(entry.plan.achStartTime)) == "22:00:00";
      },
      kDutyWaitMs));
}

}  // namespace
