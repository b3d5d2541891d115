// End to end: the live page's PTZ pad and preset panel in the main window,
// over hublet, its player module, the native media facade and the player,
// against the simulator's demonstration world and its device chain. The
// simulator's journal is read by path only: the login's later requests may
// still be arriving.
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/list.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <chrono>

#include "cloudsim/services.h"
#include "shell/main_wnd/main_wnd.h"
#include "testkit/real_time_pump.h"
#include "video/page/video_page.h"
#include "video/page/video_page_ptz.h"
#include "video/cells/video_wnd_ui.h"
#include "tests/live_tree_open.h"
#include "tests/video_world_fixture.h"

namespace {

constexpr int kPtzWaitMs = 20000;
// The demonstration camera whose model moves and zooms.
constexpr int64_t kPtzCameraId = 50002;
// The account's rights with camera control (12) and presets (130) added.
constexpr char kPtzRights[] =
    R"(["1000","10001004","100010041000","100010041001","100010041004","100010041008","1000032","1000047"])";
constexpr char kPresetNames[] =
    R"([{"id":"1","point_name":"door","b_auto_id":"8001","ceate_time":"2026-01-01 08:00:00","last_update_time":"2026-01-01 08:00:00"},)"
    R"({"id":"2","point_name":"till","b_auto_id":"8001","ceate_time":"2026-01-01 08:00:00","last_update_time":"2026-01-01 08:00:00"}])";
// A camera with one free preset place and one preset set.
constexpr char kPresetPlaces[] = R"([{"number":1,"name":"","status":0},{"number":2,"name":"till","status":1}])";

using PtzClock = std::chrono::steady_clock;

class FrontdeskVideoPtzE2eTest : public VideoWorldTest {
 protected:
  // The account's rights and the camera's presets are scripted before it
  // signs in.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartWorld(cloudsim::testing::WorldFile("demo")));
    ScriptBase("/role/user_permissions_functional_list", kPtzRights);
    ScriptBase("/point/namelist", kPresetNames);
    ScriptBase("/point/listpoint", kPresetPlaces);
  }
  void ScriptBase(const char* path, const char* dataJson) {
    sim_->Script({cloudsim::kBaseService, "", path}, cloudsim::Answer::Envelope(0, "success", dataJson));
  }
  size_t Asked(const char* path) const { return sim_->JournalFor(cloudsim::kBaseService, path).size(); }
  cloudsim::JournalEntry Last(const char* path) const { return sim_->JournalFor(cloudsim::kBaseService, path).back(); }

  const cloudsim::Device* Camera() const {
    for (const cloudsim::Device& device : world_.devices) {
      if (device.autoId == kPtzCameraId && !device.channels.empty()) return &device;
    }
    return nullptr;
  }
  DirectUICore::CPaintManagerUI& Manager() { return *ui().ManagerOf(L"VideoLayout"); }
  POINT CentreOf(const wchar_t* name) {
    const RECT place = ui().Find(name)->GetPos();
    return {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
  }
  DirectUICore::CListUI* List() { return static_cast<DirectUICore::CListUI*>(ui().Find(L"DotList")); }
  DirectUICore::CContainerUI* Item(int index) { return static_cast<DirectUICore::CContainerUI*>(List()->GetItemAt(index)); }
  bool ItemIsSet(int index) {
    DirectUICore::CControlUI* tools = Item(index) ? Item(index)->FindSubControl(L"DotSettedItem") : nullptr;
    return tools && tools->IsVisible();
  }
  void ClickItem(int index, int offset) {
    Manager().UpdateLayout();
    const RECT place = Item(index)->GetPos();
    ASSERT_TRUE(ui().ClickAt(Manager(), {place.left + offset + CVideoPtzPanel::kHotWidth / 2, place.top + 20}));
  }
};

TEST_F(FrontdeskVideoPtzE2eTest, ThePadMovesResendsAndStopsTheCameraAndItsPresetsAreListedSetAndTurnedTo) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  ASSERT_EQ(GetLoginPtr()->HasRight(12), 1) << "the account may move cameras";
  CVideoPage& page = *CMainWnd::Current()->videoPage();
  const cloudsim::Device* camera = Camera();
  ASSERT_NE(camera, nullptr);
  SdkChannelInfo channel{};
  ASSERT_NE(GetDevicePtr()->GetDeviceInfo(static_cast<int>(camera->storeId), static_cast<int>(camera->autoId),
                                          camera->channels.front().channelId, &channel),
            0);

  ASSERT_TRUE(livetree::OpenInCell(ui(), page, 0, channel.achSerial, channel.nStoreId, kPtzWaitMs));
  const HWND window = page.Cell(0)->GetHWND();
  ASSERT_TRUE(PumpUntilRealTime([&] { return page.Cell(0)->playStateCode == 8; }, kPtzWaitMs)) << "playing";
  ASSERT_TRUE(PumpUntilRealTime([&] { return GetQzSdkPtr()->CheckDeviceFunction(4, window) == 1; }, kPtzWaitMs))
      << "the camera's functions arrived";
  ASSERT_TRUE(ui().Click(L"BtnShowRight"));
  Manager().UpdateLayout();

  // The pad: press, hold past one repeat, let go.
  const size_t startsBefore = Asked("/ptz/ptz_start");
  const PtzClock::time_point pressed = PtzClock::now();
  ASSERT_TRUE(ui().ClickAt(Manager(), CentreOf(L"BtnVideoUp"), WM_LBUTTONDOWN, WM_MOUSEMOVE));
  ASSERT_TRUE(PumpUntilRealTime([&] { return Asked("/ptz/ptz_start") >= startsBefore + 1; }, kPtzWaitMs)) << "start";
  EXPECT_EQ(Last("/ptz/ptz_start").request.Value("type"), "1") << "up";
  ASSERT_TRUE(PumpUntilRealTime([&] { return Asked("/ptz/ptz_start") >= startsBefore + 2; }, kPtzWaitMs)) << "resent";
  EXPECT_GE(PtzClock::now() - pressed, std::chrono::milliseconds(4000)) << "by the repeat timer, not at once";
  const uint64_t resent = Last("/ptz/ptz_start").sequence;
  EXPECT_EQ(Asked("/ptz/ptz_stop"), 0u) << "held: no stop yet";
  const PtzClock::time_point released = PtzClock::now();
  ASSERT_TRUE(ui().ClickAt(Manager(), CentreOf(L"BtnVideoUp"), WM_MOUSEMOVE, WM_LBUTTONUP));
  ASSERT_TRUE(PumpUntilRealTime([&] { return Asked("/ptz/ptz_stop") >= 1; }, kPtzWaitMs)) << "stopped";
  EXPECT_GE(PtzClock::now() - released, std::chrono::milliseconds(400)) << "after the stop delay";
  EXPECT_GT(Last("/ptz/ptz_stop").sequence, resent);
  EXPECT_EQ(page.PtzPanel()->HeldCommand(), 0);

  // The presets the watch asked for when the cell went live.
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().Visible(L"DotMain") && List()->GetCount() == 2; }, kPtzWaitMs))
      << "listed";
  EXPECT_FALSE(ItemIsSet(0));
  EXPECT_TRUE(ItemIsSet(1));
  // The service's names may come after the list: the presets tab fills the
  // list again from the cache.
  ASSERT_TRUE(PumpUntilRealTime([] { return GetQzSdkPtr()->GetDevDotCache() != nullptr; }, kPtzWaitMs)) << "names";
  ASSERT_TRUE(ui().Click(L"BtnWatch"));
  EXPECT_TRUE(ui().Visible(L"WatchPage"));
  ASSERT_TRUE(ui().Click(L"BtnDot"));
  ASSERT_EQ(List()->GetCount(), 2);
  auto* names = static_cast<DirectUICore::CComboUI*>(Item(0)->FindSubControl(L"CBXDotName"));
  int door = -1;
  for (int i = 0; i < names->GetCount(); ++i) {
    if (names->GetItemAt(i)->GetText() == L"door") door = i;
  }
  ASSERT_GE(door, 0) << "the service's names are offered";
  names->SelectItem(door);
  ClickItem(0, CVideoPtzPanel::kHotSetOrDeleteX);
  ASSERT_TRUE(PumpUntilRealTime([&] { return Asked("/point/set") >= 1; }, kPtzWaitMs)) << "set";
  EXPECT_EQ(Last("/point/set").request.Value("dot_id"), "1");
  EXPECT_EQ(Last("/point/set").request.Value("dot_name"), "door");
  ASSERT_TRUE(PumpUntilRealTime([&] { return List()->GetCount() == 2 && ItemIsSet(0); }, kPtzWaitMs))
      << "the answer shows the preset set";

  ClickItem(0, CVideoPtzPanel::kHotTurnX);
  // The journal takes a request as it comes and its answer's status once
  // answered.
  ASSERT_TRUE(
      PumpUntilRealTime([&] { return Asked("/point/turn") >= 1 && Last("/point/turn").answerStatus != 0; }, kPtzWaitMs))
      << "turned";
  EXPECT_EQ(Last("/point/turn").request.Value("dot_id"), "1");
  EXPECT_EQ(Last("/point/turn").answerStatus, 200);
}

}  // namespace
