// End to end: the device configuration dialog over hublet, apigate and the
// simulator's small world: a channel's stream page loads the camera's own
// values through the relay, and the customer-flow areas load, are drawn
// anew and saved, the simulator keeping what the dialog sent.
#include <hublet/hublet.h>
#include <hublet/hublet_device.h>
#include <vexor/base/debug_output.h>
#include <vexor/base/text.h>
#include <vexor/directui/control.h>
#include <vexor/win32/windows.h>

#include <json/json.h>

#include <string>

#include "cloudsim/services.h"
#include "devconfig/device_config_dlg.h"
#include "devconfig/keliu_draw_area_ui.h"
#include "devices/device_item.h"
#include "devices/org_tree_cache.h"
#include "shell/app_context.h"
#include "shell/frontdesk_app.h"
#include "sim_start.h"
#include "testkit/real_time_pump.h"
#include "testkit/ui_fixture.h"
#include "ui/lang_text.h"
#include "devconfig_e2e_fixture.h"
#include "ui/lang_text.h"

namespace {

constexpr int kDevconfigWaitMs = 20000;
// The small world's recorder with a K3-X camera: its frame rate is 20.
constexpr int kDevconfigDevice = 7003;
constexpr int kDevconfigChannel = 2;

class FrontdeskDevconfigE2eTest : public DevconfigE2eBase {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartWorld("")); }

  size_t AreaWrites() { return sim_->JournalFor(cloudsim::kBaseService, "/device/common/set_face_rule_req").size(); }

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

  // The customer-flow page asks for the channel's counting areas.
  dlg_->SelectPage(CDeviceConfigDlg::kKeliuPage);
  dlg_->LoadKeliuGroup(10);
  ASSERT_TRUE(PumpUntilRealTime([this] { return dlg_->ValueOf(emSettingKeliuArea) != nullptr; }, kDevconfigWaitMs))
      << "the areas were read";
  EXPECT_EQ(dlg_->currentRequest().nKind, 14);

  // New areas: a square around the door and an entering area across it.
  CKeliuDrawAreaUI* areas = dlg_->keliuArea();
  ASSERT_NE(areas, nullptr);
  const SdkSettingPoint outside[] = {{100, 100}, {600, 100}, {600, 600}, {100, 600}};
  const SdkSettingPoint inside[] = {{400, 300}, {900, 300}, {900, 500}, {400, 500}};
  areas->SetOutsidePoints(outside, 4);
  areas->SetInsidePoints(inside, 4);
  const size_t before = AreaWrites();
  ASSERT_TRUE(ui().Click(L"BtnKLAreaParamSave"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return AreaWrites() > before; }, kDevconfigWaitMs)) << "the write reached the service";
  const cloudsim::JournalEntry sent =
      sim_->JournalFor(cloudsim::kBaseService, "/device/common/set_face_rule_req").back();
  EXPECT_EQ(sent.request.Value("device_auto_id"), std::to_string(kDevconfigDevice));
  EXPECT_EQ(sent.request.Value("channel"), std::to_string(kDevconfigChannel));
  Json::Value outsideSent;
  Json::Value insideSent;
  ASSERT_TRUE(Json::Reader().parse(sent.request.Value("point_list"), outsideSent)) << sent.request.body;
  ASSERT_TRUE(Json::Reader().parse(sent.request.Value("point_list2"), insideSent)) << sent.request.body;
  EXPECT_EQ(outsideSent.size(), 4u) << sent.request.body;
  EXPECT_EQ(insideSent.size(), 4u) << sent.request.body;

  // The write's answer comes back to the dialog: the kept areas are the
  // saved ones.
  ASSERT_TRUE(PumpUntilRealTime(
      [this] {
        const SdkDeviceSettingParam* kept = dlg_->ValueOf(emSettingKeliuArea);
        return kept && kept->keliuArea.nPointCount2 == 4 && kept->keliuArea.point_list2[1].pos_x == 900;
      },
      kDevconfigWaitMs))
      << "the write answer updated the kept areas";
}

}  // namespace
