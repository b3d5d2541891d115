// End to end: the device configuration dialog over hublet, apigate and the
// simulator's small world: a channel's stream page loads the camera's own
// values through the relay; on the customer-flow page the camera's JPEG
// snapshot arrives under the areas, the areas are saved as drawn, and the
// camera parameters and the cloud filter go to the endpoints of the values
// that changed; the human page's widget buttons take the store's scenes.
#include <hublet/hublet.h>
#include <hublet/hublet_device.h>
#include <vexor/base/debug_output.h>
#include <vexor/base/text.h>
#include <vexor/directui/control.h>
#include <vexor/win32/windows.h>

#include <json/json.h>

#include <cstdio>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cloudsim/services.h"
#include "devconfig/device_config_dlg.h"
#include "devconfig/keliu_draw_area_ui.h"
#include "base/stores/device_item.h"
#include "base/stores/org_tree_cache.h"
#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "sim_start.h"
#include "testkit/real_time_pump.h"
#include "testkit/ui_fixture.h"
#include "ui/lang_text.h"
#include "devconfig/tests/devconfig_e2e_fixture.h"

namespace {

constexpr int kDevconfigWaitMs = 20000;
// The small world's recorder with a K3-X camera: its frame rate is 20.
constexpr int kDevconfigDevice = 7003;
constexpr int kDevconfigChannel = 2;

class FrontdeskDevconfigE2eTest : public DevconfigE2eBase {
 protected:
  void SetUp() override {
    const std::string world = CountingCameraWorld();
    ASSERT_FALSE(world.empty());
    ASSERT_NO_FATAL_FAILURE(StartWorld(world));
  }
  void TearDown() override {
    DevconfigE2eBase::TearDown();
    if (!worldFile_.empty()) std::filesystem::remove(worldFile_);
  }

  // The small world whose recorder counts customers: JPEG snapshots, an
  // administrator, and a
  // firmware that draws non-detection areas and makes the entering area
  // optional. Named by the test, beside the other tests' files.
  std::string CountingCameraWorld() {
    std::ifstream in(cloudsim::testing::WorldFile("small"));
    Json::Value world;
    if (!Json::Reader().parse(in, world)) return {};
    for (Json::Value& device : world["devices"]) {
      if (device["device_auto_id"].asInt() != kDevconfigDevice) continue;
      device["camera"]["snapshot"] = "jpg";
      device["camera"]["version"] = "3.13.5";
    }
    // A counting camera (AI capability 8) and an administrator: the
    // customer-flow and human detection tabs show.
    SetAiCapability(world, kDevconfigDevice, 8);
    MakeFirstAccountAdministrator(world);
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    worldFile_ = (std::filesystem::temp_directory_path() /
                  (std::string("vexor_") + test->test_suite_name() + "_" + test->name() + "_" +
                   std::to_string(getpid()) + ".json"))
                     .string();
    std::ofstream(worldFile_) << Json::FastWriter().write(world);
    return worldFile_;
  }

  size_t AreaWrites() { return sim_->JournalFor(cloudsim::kBaseService, "/device/common/set_face_rule_req").size(); }
  size_t Sent(int service, const char* path) { return sim_->JournalFor(service, path).size(); }
  std::string LastBody(int service, const char* path) { return sim_->JournalFor(service, path).back().request.body; }
  bool MouseOn(const wchar_t* name) {
    DirectUICore::CControlUI* control = dlg_->FindControl(name);
    return control && control->IsMouseEnabled();
  }

  std::string worldFile_;
};

TEST_F(FrontdeskDevconfigE2eTest, AChannelsStreamValuesAndCountingAreasLoadAndTheAreasAreSaved) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  ASSERT_NO_FATAL_FAILURE(OpenOnMainStream(kDevconfigDevice, kDevconfigChannel));

  // The camera's values arrive type by type through the relay window.
  ASSERT_TRUE(PumpUntilRealTime([this] { return Text(L"CbFrame") == LangFormat("STRING_FRAME_RATE_DGP", 20); },
                                kDevconfigWaitMs))
      << "frame rate shown: " << vexbase::WideToUtf8(Text(L"CbFrame"));
  EXPECT_FALSE(Shown(L"TipPage"));
  EXPECT_TRUE(Shown(L"SetPage"));
  EXPECT_TRUE(Shown(L"HLFrameRate"));
  ASSERT_TRUE(PumpUntilRealTime([this] { return Shown(L"HLFrameInterval"); }, kDevconfigWaitMs));

  // The picture page: the K3-X reports its picture values and backlight.
  ASSERT_TRUE(ui().Click(L"BtnPicSet"));
  EXPECT_EQ(dlg_->currentRequest().nKind, 2);
  ASSERT_TRUE(PumpUntilRealTime([this] { return Shown(L"HLLight") && Shown(L"VtDevBackLight"); }, kDevconfigWaitMs))
      << "the picture values arrived";
  EXPECT_FALSE(Shown(L"TipPage"));

  // The motion page: sensitivity and its range from two requests.
  ASSERT_TRUE(ui().Click(L"BtnMoveSet"));
  EXPECT_EQ(dlg_->currentRequest().nKind, 6);
  ASSERT_TRUE(PumpUntilRealTime([this] { return dlg_->ValueOf(emSettingMoveSensitivity) != nullptr; }, kDevconfigWaitMs))
      << "the motion values arrived";
  EXPECT_FALSE(Text(L"EditMove").empty()) << "the sensitivity is shown";

  // The customer-flow page asks for the channel's counting areas; the
  // area group shows once the camera's snapshot is stored.
  ASSERT_TRUE(ClickPageTab(CDeviceConfigDlg::kKeliuPage)) << "a counting camera's tab";
  ASSERT_TRUE(PumpUntilRealTime([this] { return Shown(L"VtKeliuAreaCfg"); }, kDevconfigWaitMs))
      << "the snapshot arrived";
  EXPECT_EQ(dlg_->currentRequest().nKind, 14);
  EXPECT_EQ(Sent(cloudsim::kStatginService, "/device/screenshot/batch"), 1u);
  const std::string snapshot = dlg_->keliuPage().KeliuSnapshotPath();
  CDeviceItem* item = OrgTreeCache::GetInstance()->FindDevice(kDevconfigDevice, kDevconfigChannel, nullptr);
  ASSERT_NE(item, nullptr);
  const DeviceConfigChannel channel = DeviceConfigChannelOf(*item);
  EXPECT_NE(snapshot.find("PlayPic/keliu_" + std::to_string(channel.storeId) + "_7003_2.jpg"), std::string::npos)
      << snapshot;
  std::ifstream picture(snapshot, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(picture)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 4u) << "the picture was stored";
  EXPECT_EQ(bytes.substr(0, 3), std::string("\xff\xd8\xff")) << "a JPEG";
  CKeliuDrawAreaUI* areas = dlg_->keliuPage().keliuArea();
  ASSERT_NE(areas, nullptr);
  EXPECT_EQ(areas->imageFile(), vexbase::Utf8ToWide(snapshot));
  EXPECT_TRUE(areas->tipText().empty());
  EXPECT_TRUE(dlg_->FindControl(L"BtnKLNondetectAdd")->IsEnabled()) << "firmware 3.13.5 draws them";
  EXPECT_EQ(areas->entryOptional(), 1);

  // New areas: a square around the door, an entering area across it and
  // one non-detection area.
  const SdkSettingPoint outside[] = {{100, 100}, {600, 100}, {600, 600}, {100, 600}};
  const SdkSettingPoint inside[] = {{400, 300}, {900, 300}, {900, 500}, {400, 500}};
  const SdkSettingPoint free[] = {{700, 700}, {800, 700}, {750, 800}};
  areas->SetOutsidePoints(outside, 4);
  areas->SetInsidePoints(inside, 4);
  ASSERT_TRUE(ui().Click(L"BtnKLNondetectAdd"));
  areas->SetNondetectPoints(0, free, 3);
  const size_t before = AreaWrites();
  ASSERT_TRUE(ui().Click(L"BtnKLAreaParamSave"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return AreaWrites() > before; }, kDevconfigWaitMs)) << "the write reached the service";
  const cloudsim::JournalEntry sent =
      sim_->JournalFor(cloudsim::kBaseService, "/device/common/set_face_rule_req").back();
  EXPECT_EQ(sent.request.Value("device_auto_id"), std::to_string(kDevconfigDevice));
  EXPECT_EQ(sent.request.Value("channel"), std::to_string(kDevconfigChannel));
  EXPECT_NE(sent.request.body.find("sub_channel=0&face_rule_switch=1&upload_picture_number=1"), std::string::npos)
      << sent.request.body;
  EXPECT_EQ(sent.request.Value("point_list"),
            "[{\"pos_x\":100,\"pos_y\":100},{\"pos_x\":600,\"pos_y\":100},{\"pos_x\":600,\"pos_y\":600},"
            "{\"pos_x\":100,\"pos_y\":600}]");
  EXPECT_EQ(sent.request.Value("point_list2"),
            "[{\"pos_x\":400,\"pos_y\":300},{\"pos_x\":900,\"pos_y\":300},{\"pos_x\":900,\"pos_y\":500},"
            "{\"pos_x\":400,\"pos_y\":500}]");
  EXPECT_EQ(sent.request.Value("non_check_point"),
            "[{\"id\":1,\"point\":[{\"pos_x\":700,\"pos_y\":700},{\"pos_x\":800,\"pos_y\":700},"
            "{\"pos_x\":750,\"pos_y\":800}]}]");

  // The write's answer comes back to the dialog: the kept areas are the
  // saved ones and the group is usable again.
  ASSERT_TRUE(PumpUntilRealTime(
      [this] {
        const SdkDeviceSettingParam* kept = dlg_->ValueOf(emSettingKeliuArea);
        return kept && kept->keliuArea.nPointCount2 == 4 && kept->keliuArea.point_list2[1].pos_x == 900 &&
               MouseOn(L"BtnKLAreaParamSave");
      },
      kDevconfigWaitMs))
      << "the write answer updated the kept areas";

  // The camera parameters: the world's distance 45 and IOU 0.3; a changed
  // IOU goes to the algorithm endpoint, the upload count to its own, the
  // entry judgement to its own.
  ASSERT_TRUE(ui().Click(L"BtnIpcParamCfg"));
  ASSERT_TRUE(PumpUntilRealTime([this] { return Shown(L"VtKLIpcParamCfg"); }, kDevconfigWaitMs));
  EXPECT_EQ(Text(L"etKLMinMoveDistance"), L"45");
  EXPECT_EQ(Text(L"etKLAreaIou"), L"0.3");
  struct IpcStep {
    const wchar_t* subPage;
    const wchar_t* edit;
    const wchar_t* value;
    const char* path;
    const char* pair;
  };
  const IpcStep steps[] = {
      {L"BtnKLAlgorithmCfg", L"etKLAreaIou", L"0.4", "/device_param_setting/jj/save_algo", "old_overlap=0.3&overlap=0.4"},
      {L"BtnKLUploadRule", L"etKLTrackUploadCount", L"2", "/device_param_setting/jj/save_pic", "old_pic_num=3&pic_num=2"},
      {L"BtnKLEntryJudge", nullptr, nullptr, "/device_param_setting/jj/save_ass", "old_ass=1&ass=0"},
  };
  for (const IpcStep& step : steps) {
    SCOPED_TRACE(step.path);
    ASSERT_TRUE(PumpUntilRealTime([this] { return MouseOn(L"BtnKLIpcParamSave"); }, kDevconfigWaitMs));
    ASSERT_TRUE(ui().Click(step.subPage));
    if (step.edit) {
      dlg_->FindControl(step.edit)->SetText(step.value);
    } else {
      ASSERT_TRUE(ui().Click(L"BtnKLEntryJudgeSwitch"));
    }
    const size_t was = Sent(cloudsim::kStandardService, step.path);
    ASSERT_TRUE(ui().Click(L"BtnKLIpcParamSave"));
    ASSERT_TRUE(PumpUntilRealTime([&] { return Sent(cloudsim::kStandardService, step.path) > was; }, kDevconfigWaitMs));
    EXPECT_NE(LastBody(cloudsim::kStandardService, step.path).find(step.pair), std::string::npos)
        << LastBody(cloudsim::kStandardService, step.path);
  }
  EXPECT_EQ(Sent(cloudsim::kStandardService, "/device_param_setting/jj/save_algo"), 1u) << "one write each";

  // The cloud's human filter.
  ASSERT_TRUE(PumpUntilRealTime([this] { return MouseOn(L"BtnCloudParamCfg"); }, kDevconfigWaitMs));
  ASSERT_TRUE(ui().Click(L"BtnCloudParamCfg"));
  ASSERT_TRUE(PumpUntilRealTime([this] { return Shown(L"VtKLCloudParamCfg"); }, kDevconfigWaitMs));
  ASSERT_TRUE(ui().Click(L"BtnKLHumanFilterSwitch"));
  ASSERT_TRUE(ui().Click(L"BtnKLCloudParamSave"));
  const char* filterPath = "/service_setting/jj_setting/save_human_filter";
  ASSERT_TRUE(PumpUntilRealTime([&] { return Sent(cloudsim::kStandardService, filterPath) > 0; }, kDevconfigWaitMs));
  const cloudsim::JournalEntry filter = sim_->JournalFor(cloudsim::kStandardService, filterPath).back();
  EXPECT_EQ(filter.request.Value("filter"), "1") << "the filter was off";

  // The human detection page: the store's widget scenes reach the dialog
  // through the relay and fill the widget buttons by name.
  ASSERT_TRUE(ClickPageTab(CDeviceConfigDlg::kHumanPage));
  ASSERT_TRUE(PumpUntilRealTime(
      [this] { return dlg_->humanPage().widgetButton(1) && dlg_->humanPage().widgetButton(1)->GetText() == L"Crowd size"; }, kDevconfigWaitMs))
      << "the widget scenes arrived";
  EXPECT_EQ(dlg_->humanPage().widgetButton(0)->GetText(), L"Dwell time");
  EXPECT_FALSE(dlg_->humanPage().widgetButton(2)->IsVisible()) << "the store has two scenes";
  EXPECT_EQ(dlg_->humanPage().currentWidget(), 0);
  EXPECT_EQ(dlg_->currentRequest().nKind, 10);
}

}  // namespace
