// End to end: the device configuration pages save through hublet, apigate
// and the simulator's device-command relay, an administrator signed in on
// the small world: the stream, picture, name, motion, SD-card and AI pages
// each write once and the relay receives the command word and values; a
// write the service refuses leaves the shown value as the camera has it
// and the notice says it failed.
#include <hublet/hublet.h>
#include <hublet/hublet_device.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/control.h>
#include <vexor/directui/progress.h>
#include <vexor/win32/windows.h>

#include <json/json.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cloudsim/services.h"
#include "devconfig/device_config_dlg.h"
#include "base/stores/device_item.h"
#include "base/stores/org_tree_cache.h"
#include "base/app_context.h"
#include "devconfig/tests/devconfig_e2e_fixture.h"
#include "ui/error_texts.h"
#include "ui/lang_text.h"

namespace {

constexpr int kPagesDevice = 7003;
constexpr int kPagesChannel = 2;
constexpr const char* kRelayPath = "/middleware/device/set";

// The small world with its first account in the administrator role, which
// makes the pages editable, and the recorder as a device with an SD card,
// which offers the SD card's tab, recording on motion.
std::string WriteAdministratorWorld() {
  Json::Value world;
  std::ifstream in(cloudsim::testing::WorldFile("small"));
  if (!(in >> world)) return {};
  MakeFirstAccountAdministrator(world);
  for (Json::Value& device : world["devices"]) {
    if (device["device_auto_id"].asInt() != kPagesDevice) continue;
    device["device_type_id"] = kSdCardDeviceType;
    device["camera"]["settings"]["record_mode"]["mode"] = "motion_detect_event";
  }
  const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()) + "_world.json");
  std::ofstream out(path);
  out << world.toStyledString();
  return out ? path.string() : std::string();
}

struct RelayCommand {
  std::string word;
  Json::Value data;
};

class FrontdeskDevconfigPagesE2eTest : public DevconfigE2eBase {
 protected:
  void SetUp() override {
    worldFile_ = WriteAdministratorWorld();
    ASSERT_FALSE(worldFile_.empty());
    ASSERT_NO_FATAL_FAILURE(StartWorld(worldFile_));
  }
  void TearDown() override {
    DevconfigE2eBase::TearDown();
    if (!worldFile_.empty()) std::filesystem::remove(worldFile_);
  }

  // The relay commands received so far, in order.
  std::vector<RelayCommand> Commands() const {
    std::vector<RelayCommand> commands;
    for (const cloudsim::JournalEntry& entry : sim_->JournalFor(cloudsim::kMiddlewareService, kRelayPath)) {
      Json::Value root;
      if (!Json::Reader().parse(entry.request.Value("cmd"), root) || !root.isObject()) continue;
      commands.push_back({root["cmd"].asString(), root["data"]});
    }
    return commands;
  }
  // Waits for a command with this word after the first `after` ones.
  bool WaitForCommand(size_t after, const std::string& word, RelayCommand* found) {
    return PumpUntilRealTime(
        [&] {
          const std::vector<RelayCommand> commands = Commands();
          for (size_t i = after; i < commands.size(); ++i) {
            if (commands[i].word == word) {
              *found = commands[i];
              return true;
            }
          }
          return false;
        },
        kDevconfigE2eWaitMs);
  }
  // Opens a page by its tab and waits until all the values it shows arrived (each
  // type is read on its own, in the business layer's order).
  bool OpenPage(int page, std::initializer_list<int> types) {
    if (!ClickPageTab(page)) return false;
    const bool loaded = PumpUntilRealTime(
        [&] {
          DirectUICore::CControlUI* tip = dlg_->FindControl(L"TipPage");
          for (int type : types) {
            if (dlg_->ValueOf(type) == nullptr) return false;
          }
          return tip && !tip->IsVisible();
        },
        kDevconfigE2eWaitMs);
    dlg_->GetPaintManager().UpdateLayout();
    return loaded;
  }
  // A click on the dialog; the notice of an earlier write, a window of its
  // own, is closed first so that it covers nothing.
  bool ClickDialog(const wchar_t* name) {
    AppContext* context = GetAppContext();
    if (context && context->hNotifyMsg && ::IsWindow(context->hNotifyMsg)) {
      ::SendMessageW(context->hNotifyMsg, WM_CLOSE, 0, 0);
      PumpUntilRealTime([] { return false; }, 20);
    }
    dlg_->GetPaintManager().UpdateLayout();
    return ui().Click(name);
  }
  void PickItem(const wchar_t* name, int index) {
    auto* combo = dynamic_cast<DirectUICore::CComboUI*>(dlg_->FindControl(name));
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(combo->IsEnabled()) << "an administrator may change it";
    ASSERT_TRUE(PickComboItem(combo, index));
  }

  std::string worldFile_;
};

TEST_F(FrontdeskDevconfigPagesE2eTest, EachPageSavesThroughTheRelayAndARefusedWriteKeepsTheCamerasValue) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  ASSERT_NO_FATAL_FAILURE(OpenOnMainStream(kPagesDevice, kPagesChannel));
  ASSERT_TRUE(PumpUntilRealTime([this] { return Text(L"CbFrame") == LangFormat("STRING_FRAME_RATE_DGP", 20); },
                                kDevconfigE2eWaitMs))
      << "the loaded frame rate: " << vexbase::WideToUtf8(Text(L"CbFrame"));
  EXPECT_TRUE(PumpUntilRealTime([this] { return Text(L"CbStream") == L"2Mbps"; }, kDevconfigE2eWaitMs))
      << "the loaded bitrate: " << vexbase::WideToUtf8(Text(L"CbStream"));

  // Stream: 25 frames a second, and the answer shows it.
  size_t before = Commands().size();
  ASSERT_NO_FATAL_FAILURE(PickItem(L"CbFrame", 0));
  RelayCommand sent;
  ASSERT_TRUE(WaitForCommand(before, "set_frame_rate_req", &sent));
  EXPECT_EQ(sent.data["rate"].asInt(), 25);
  EXPECT_EQ(sent.data["sub_channel"].asInt(), 0);
  ASSERT_TRUE(PumpUntilRealTime([this] { return dlg_->ValueOf(emSettingFramerate)->value.nValue == 25; }, kDevconfigE2eWaitMs));
  EXPECT_EQ(Text(L"CbFrame"), LangFormat("STRING_FRAME_RATE_DGP", 25));

  // The service refuses the next write: the camera keeps 25, the page
  // shows 25 again and the notice says the setting failed.
  sim_->InjectFault({cloudsim::kMiddlewareService, "POST", kRelayPath}, [] {
    cloudsim::Fault refusal = cloudsim::Fault::ServiceCode(1000999, "refused");
    refusal.times = 1;
    return refusal;
  }());
  before = Commands().size();
  ASSERT_NO_FATAL_FAILURE(PickItem(L"CbFrame", 1));
  ASSERT_TRUE(WaitForCommand(before, "set_frame_rate_req", &sent));
  EXPECT_EQ(sent.data["rate"].asInt(), 22);
  const std::wstring failed = LangFormatText("STRING_DEV_PARAM_MRP", GetErrorCodeText(kSettingCodeWriteFramerate));
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().Text(L"note") == failed; }, kDevconfigE2eWaitMs))
      << "the notice: " << vexbase::WideToUtf8(ui().Text(L"note"));
  EXPECT_EQ(Text(L"CbFrame"), LangFormat("STRING_FRAME_RATE_DGP", 25)) << "the camera's value stays shown";
  EXPECT_EQ(dlg_->ValueOf(emSettingFramerate)->value.nValue, 25);

  // Picture: the brightness slider.
  ASSERT_TRUE(OpenPage(1, {emSettingBrightness}));
  before = Commands().size();
  auto* light = dynamic_cast<DirectUICore::CSliderUI*>(dlg_->FindControl(L"LightSlider"));
  ASSERT_NE(light, nullptr);
  ASSERT_TRUE(light->IsEnabled());
  // A read still arriving disables the page a moment (a press then
  // starts no drag and sends nothing): the user drags again.
  ASSERT_TRUE(PumpUntilRealTime([&] { return DragSliderTo(light, 70); }, kDevconfigE2eWaitMs));
  ASSERT_TRUE(WaitForCommand(before, "set_picture_brightness_req", &sent));
  EXPECT_EQ(sent.data["value"].asInt(), 70);
  // Each page waits for its write's answer: the business layer holds a
  // channel's next request while one is outstanding.
  ASSERT_TRUE(PumpUntilRealTime([this] { return dlg_->ValueOf(emSettingBrightness)->value.nValue == 70; },
                                kDevconfigE2eWaitMs));

  // Name position: the lower right corner, x 60 and y 95.
  ASSERT_TRUE(OpenPage(3, {emSettingOSDChannelName}));
  before = Commands().size();
  ASSERT_NO_FATAL_FAILURE(PickItem(L"CbOsdNamePosition", 2));
  ASSERT_TRUE(ClickDialog(L"BtnOk"));
  ASSERT_TRUE(WaitForCommand(before, "set_channel_name_req", &sent));
  EXPECT_EQ(sent.data["position"]["left"].asInt(), 60);
  EXPECT_EQ(sent.data["position"]["top"].asInt(), 95);
  EXPECT_FALSE(sent.data["name"].asString().empty());
  ASSERT_TRUE(PumpUntilRealTime([this] { return dlg_->ValueOf(emSettingOSDChannelName)->value.nStrength == 60; },
                                kDevconfigE2eWaitMs))
      << "the answer brings the written place";
  EXPECT_EQ(dynamic_cast<DirectUICore::CComboUI*>(dlg_->FindControl(L"CbOsdNamePosition"))->GetCurSel(), 2)
      << "the lower right corner stays chosen";

  // Motion: switched off, the loaded period and sensitivity sent back.
  ASSERT_TRUE(OpenPage(4, {emSettingMoveSensitivity, emSettingMoveSensitivityRange}));
  before = Commands().size();
  ASSERT_TRUE(ClickDialog(L"ChkMove"));
  ASSERT_TRUE(WaitForCommand(before, "set_motion_detect_req", &sent));
  EXPECT_EQ(sent.data["switch"].asInt(), 0);
  EXPECT_EQ(sent.data["sensitivity"].asInt(), 3);
  ASSERT_EQ(sent.data["period_list"].size(), 1u);
  EXPECT_EQ(sent.data["period_list"][0]["start"].asString(), "08:00:00");
  ASSERT_TRUE(PumpUntilRealTime([this] { return dlg_->ValueOf(emSettingMoveSensitivity)->motion.nMotionSwitch == 0; },
                                kDevconfigE2eWaitMs));

  // SD card: recording off sends the stop word and no mode.
  ASSERT_TRUE(OpenPage(11, {emSettingSDCardInfo, emSettingRecordMode, emSettingStoragePlan})) << vexbase::WideToUtf8(Text(L"TipContent"));
  before = Commands().size();
  // The switch and the save clicked.
  auto* record = dynamic_cast<DirectUICore::COptionUI*>(dlg_->FindControl(L"BtnSDCardRecord"));
  ASSERT_NE(record, nullptr);
  ASSERT_FALSE(record->IsSelected()) << "the world's card records";
  ASSERT_TRUE(ClickControl(record));
  ASSERT_TRUE(ClickControl(dlg_->FindControl(L"BtnSDCardSave")));
  ASSERT_TRUE(WaitForCommand(before, "stop_device_tfcard_record_req", &sent)) << [&] {
    std::string words;
    for (size_t i = before; i < Commands().size(); ++i) words += Commands()[i].word + " ";
    return words;
  }();
  ASSERT_TRUE(PumpUntilRealTime([this] { return dlg_->FindControl(L"BtnSDCardPlan")->IsEnabled(); }, kDevconfigE2eWaitMs))
      << "the answer enables the modes again";
  for (size_t i = before; i < Commands().size(); ++i) EXPECT_NE(Commands()[i].word, "set_record_mode_req");

  // AI: the switches as shown, negated, in one write.
  ASSERT_TRUE(OpenPage(12, {emSettingAIParam}));
  before = Commands().size();
  ASSERT_TRUE(dlg_->FindControl(L"BtnAiParamSave")->IsEnabled());
  ASSERT_TRUE(ClickDialog(L"BtnAiParamSave"));
  ASSERT_TRUE(WaitForCommand(before, "set_extra_alg_parameter_req", &sent));
  EXPECT_TRUE(sent.data.isMember("show_detect_region"));
  ASSERT_TRUE(PumpUntilRealTime([this] { return dlg_->FindControl(L"BtnAiParamSave")->IsEnabled(); }, kDevconfigE2eWaitMs))
      << "the answer enables the page again";

}

// The SD card page shows the record mode the camera reports, and leaving
// it without a change asks nothing and writes nothing.
TEST_F(FrontdeskDevconfigPagesE2eTest, TheSdCardPageShowsTheCamerasModeAndLeavingItUnchangedAsksNothing) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  ASSERT_NO_FATAL_FAILURE(OpenOnMainStream(kPagesDevice, kPagesChannel));
  ASSERT_TRUE(OpenPage(11, {emSettingSDCardInfo, emSettingRecordMode, emSettingStoragePlan}))
      << vexbase::WideToUtf8(Text(L"TipContent"));
  auto* motion = dynamic_cast<DirectUICore::COptionUI*>(dlg_->FindControl(L"BtnSDCardDetect"));
  ASSERT_NE(motion, nullptr);
  EXPECT_TRUE(motion->IsSelected()) << "the camera records on motion";
  const size_t before = Commands().size();
  const int modals = ui().ModalCount();
  ASSERT_TRUE(ClickPageTab(0));
  EXPECT_EQ(ui().ModalCount(), modals) << "no unsaved-changes prompt";
  EXPECT_EQ(dlg_->currentPage(), 0);
  for (size_t i = before; i < Commands().size(); ++i) {
    EXPECT_EQ(Commands()[i].word.rfind("get_", 0), 0u) << "only the stream page's reads: " << Commands()[i].word;
  }
}

}  // namespace
