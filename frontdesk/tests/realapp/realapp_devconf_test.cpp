// The real client under Xvfb against the simulator's demonstration world:
// the store manager's device configuration, trade clips and heat maps,
// driven through the X server as a user does. Each configuration page's
// sliders, switches, drawings and schedules reach the simulator's journal
// as the device writes they stand for; a trade found by its number plays
// under its priced receipt; the fisheyes' fused floor heat map and one
// fisheye's own heat map are drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr int kDevconfWaitMs = 30000;
constexpr int kDevconfMiddleware = 15;  // the device-command relay
constexpr int kDevconfBaseService = 14;
constexpr int kDevconfPosService = 7;
constexpr char kDevconfCommandPath[] = "/middleware/device/set";
constexpr char kDevconfStore[] = "Harbour City Store 1";
// The store's first camera and its door counter (customer flow, SD card).
constexpr char kDevconfCameraRow[] = "Entrance[";
constexpr char kDevconfCounterRow[] = "Door counter[";
// Another camera of the store, whose motion read a test has refused.
constexpr char kDevconfSecondCameraRow[] = "Aisles[";
constexpr char kDevconfSensitivityPath[] = "/device/device_sensitivity";
// Store 2's till channel, bound to its till, and a recent trade of that till.
constexpr char kDevconfTradeStore[] = "Harbour City Store 2";
constexpr char kDevconfTillRow[] = "Tills[";
constexpr char kDevconfTradeNo[] = "HC2-R00202";
constexpr char kDevconfAreaWritePath[] = "/device/common/set_face_rule_req";

class FrontdeskRealAppDevconf : public ::testing::Test {
 protected:
  virtual realapp::Session::Options SessionOptions() const { return {}; }
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(session_.Start(SessionOptions(), &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd")) << "signed in by hand-over";
    ASSERT_TRUE(session_.WaitForControl("VideoWnd0")) << "the live grid";
  }

  // The store's channels in the device tree.
  void OpenTheStore(const char* store = kDevconfStore) {
    std::string problem;
    ASSERT_TRUE(realapp::OpenDemoStore(session_, "East region", "Harbour City", store, &problem)) << problem;
  }

  // The channel's context menu, then "device parameters".
  void OpenTheConfigurationOf(const char* row, const char* store = kDevconfStore) {
    ASSERT_NO_FATAL_FAILURE(OpenTheStore(store));
    ASSERT_NO_FATAL_FAILURE(OpenTheConfigurationOfShown(row));
  }
  // The same for a channel of a store the tree shows open.
  void OpenTheConfigurationOfShown(const char* row) {
    std::optional<realapp::Control> channel;
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          channel = session_.probe().FindText(row);
          return channel && channel->visible;
        },
        kDevconfWaitMs))
        << row;
    session_.screen().Click(channel->rect.CentreX(), channel->rect.CentreY(), 3);
    ASSERT_TRUE(session_.WaitForControl("DeviceParam", 10000)) << "the channel's menu";
    ASSERT_TRUE(session_.Click("DeviceParam"));
    ASSERT_TRUE(session_.WaitForControl("BtnStreamSet", kDevconfWaitMs)) << "the device configuration";
  }

  // Opens a page and waits until `control` on it can be used.
  void OpenPage(const char* button, const char* control) {
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          const auto shown = session_.probe().Find(button);
          return shown && shown->visible && shown->enabled;
        },
        kDevconfWaitMs))
        << button;
    ASSERT_TRUE(session_.Click(button)) << button;
    ASSERT_TRUE(WaitUsable(control)) << control << " on the page of " << button;
  }

  bool WaitUsable(const char* name) {
    return realapp::WaitUntil(
        [&] {
          const auto control = session_.probe().Find(name);
          return control && control->visible && control->enabled && !control->rect.Empty();
        },
        kDevconfWaitMs);
  }

  // The playback page plays the fisheye's recording, then its heat map is
  // asked for and covers the cell.
  void OpenTheFisheyesHeatMap(std::optional<realapp::Control>* overlay) {
    ASSERT_TRUE(session_.Click("BtnRecordReplay"));
    ASSERT_TRUE(WaitUsable("BtnHotArea")) << "the playback page's heat-map button";
    std::string problem;
    ASSERT_TRUE(
        realapp::OpenDemoCamera(session_, "East region", "Harbour City", kDevconfStore, "Shop floor A[", &problem))
        << "the fisheye's recording in the selected cell: " << problem;
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          const auto cell = session_.probe().Find("ReplayWnd1");
          return cell && cell->visible && session_.screen().Grab(cell->rect.Inset(8)).DistinctColours() > 200;
        },
        60000))
        << "the recording plays";
    ASSERT_TRUE(session_.Click("BtnHotArea"));
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          *overlay = session_.probe().Find("vtHotArea");
          return *overlay && (*overlay)->visible && !(*overlay)->rect.Empty();
        },
        kDevconfWaitMs))
        << "the heat-area overlay over the cell";
  }

  realapp::Rect RectOf(const char* name) { return session_.probe().Find(name).value_or(realapp::Control{}).rect; }

  // The bodies of the journal's requests to `path` of `service` that hold `word`.
  std::vector<std::string> Bodies(int service, const char* path, const std::string& word) {
    std::vector<std::string> found;
    for (const Json::Value& entry : session_.sim().JournalFor(service, path)) {
      const std::string text = entry["body"].asString() + " " + entry["query"].toStyledString();
      if (text.find(word) != std::string::npos) found.push_back(text);
    }
    return found;
  }
  bool WaitForWrite(int service, const char* path, const std::string& word) {
    return realapp::WaitUntil([&] { return !Bodies(service, path, word).empty(); }, kDevconfWaitMs);
  }
  bool WaitForDeviceCommand(const std::string& command) {
    return WaitForWrite(kDevconfMiddleware, kDevconfCommandPath, command);
  }

  // The notice a write answers with ("Request success") is closed as a
  // user does, so it covers nothing the next step clicks.
  void CloseTheNotice() {
    std::optional<realapp::Control> ok;
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          ok = VisibleNoticeButton();
          return ok.has_value();
        },
        kDevconfWaitMs))
        << "the write's notice";
    session_.screen().Click(ok->rect.CentreX(), ok->rect.CentreY());
    ASSERT_TRUE(realapp::WaitUntil([&] { return !VisibleNoticeButton(); }, 10000)) << "the notice closed";
  }
  // The text of the notice box on screen ("" when none is).
  std::string NoticeText() {
    if (!VisibleNoticeButton()) return std::string();
    for (const realapp::Control& control : session_.probe().Controls("CMessageBoxDlg"))
      if (control.visible && control.name == "note") return control.text;
    return std::string();
  }
  // The OK button of a notice box on screen.
  std::optional<realapp::Control> VisibleNoticeButton() {
    for (const realapp::Control& control : session_.probe().Controls("CMessageBoxDlg")) {
      if (control.visible && control.name == "OK_Center" && !control.rect.Empty()) return control;
    }
    return std::nullopt;
  }

  realapp::Session session_;
};

TEST_F(FrontdeskRealAppDevconf, ThePictureSlidersDragAndWriteTheirValuesWithoutABlockOverThem) {
  ASSERT_NO_FATAL_FAILURE(OpenTheConfigurationOf(kDevconfCameraRow));
  ASSERT_NO_FATAL_FAILURE(OpenPage("BtnPicSet", "LightSlider"));
  for (const char* name : {"LightSlider", "ContrastSlider", "SaturationSlider", "SharpeningSlider"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(WaitUsable(name));
    const realapp::Image slider = session_.screen().Grab(RectOf(name));
    size_t filled = 0;
    for (uint32_t pixel : slider.pixels) filled += pixel == 0x3C8CE6 ? 1 : 0;
    EXPECT_LT(filled, slider.pixels.size() / 20) << "no bar colour laid over the slider";
  }
  // The current page's button shows as chosen: white on orange.
  const realapp::Image current = session_.screen().Grab(RectOf("BtnPicSet"));
  size_t orange = 0;
  for (uint32_t pixel : current.pixels) orange += pixel == 0xFF860D ? 1 : 0;
  EXPECT_GT(orange, current.pixels.size() / 2) << "the current page's button is marked";
  session_.SaveScreen("picture-page");
  ASSERT_TRUE(session_.sim().ClearJournal());
  const realapp::Rect light = RectOf("LightSlider");
  session_.screen().Drag(light.left + light.Width() / 10, light.CentreY(), light.left + light.Width() * 7 / 10,
                         light.CentreY());
  EXPECT_TRUE(WaitForDeviceCommand("set_picture_brightness_req")) << "the dragged brightness is written";
  ASSERT_NO_FATAL_FAILURE(CloseTheNotice());
  const realapp::Rect contrast = RectOf("ContrastSlider");
  session_.screen().Click(contrast.left + contrast.Width() / 4, contrast.CentreY());
  EXPECT_TRUE(WaitForDeviceCommand("set_picture_contrast_req")) << "a click on the track writes the contrast";
  ASSERT_NO_FATAL_FAILURE(CloseTheNotice());
  ASSERT_TRUE(WaitUsable("BtnDevBackLigthState"));
  ASSERT_TRUE(session_.Click("BtnDevBackLigthState"));
  EXPECT_TRUE(WaitForDeviceCommand("set_backlight_compensation_req")) << "the backlight switch is written";
  session_.SaveScreen("picture-written");
}

TEST_F(FrontdeskRealAppDevconf, MotionDetectionSwitchesAndItsDrawnRegionIsWritten) {
  ASSERT_NO_FATAL_FAILURE(OpenTheConfigurationOf(kDevconfCameraRow));
  ASSERT_NO_FATAL_FAILURE(OpenPage("BtnMoveSet", "BtnMStart"));
  ASSERT_TRUE(WaitUsable("ChkMove"));
  ASSERT_TRUE(session_.sim().ClearJournal());
  ASSERT_TRUE(session_.Click("ChkMove"));
  ASSERT_TRUE(WaitForDeviceCommand("set_motion_detect_req")) << "the switch is written";
  ASSERT_TRUE(realapp::WaitUntil([&] { return !session_.probe().Text("LbMove").value_or("").empty(); }, kDevconfWaitMs))
      << "the switch's answer";
  const std::string switched = Bodies(kDevconfMiddleware, kDevconfCommandPath, "set_motion_detect_req").front();
  ASSERT_TRUE(session_.sim().ClearJournal());
  ASSERT_TRUE(session_.Click("BtnMStart"));
  ASSERT_TRUE(WaitUsable("BtnMClear")) << "drawing: the clear button comes up";
  const realapp::Rect video = RectOf("VideoMove");
  session_.screen().Drag(video.left + video.Width() / 5, video.top + video.Height() / 5,
                         video.left + video.Width() * 3 / 5, video.top + video.Height() * 3 / 5);
  session_.SaveScreen("motion-drawn");
  ASSERT_TRUE(session_.Click("BtnMStart")) << "save draw";
  ASSERT_TRUE(WaitForDeviceCommand("set_motion_detect_req")) << "the drawn region is written";
  const std::string drawn = Bodies(kDevconfMiddleware, kDevconfCommandPath, "set_motion_detect_req").front();
  EXPECT_NE(drawn, switched) << "the region is the one drawn: " << drawn;
}

// The camera's sensitivity runs from 1 to 6 on a slider narrower than the
// other pages' sliders: its end is the maximum.
TEST_F(FrontdeskRealAppDevconf, TheMotionSensitivityDraggedToTheSlidersEndIsItsMaximum) {
  ASSERT_NO_FATAL_FAILURE(OpenTheConfigurationOf(kDevconfCameraRow));
  ASSERT_NO_FATAL_FAILURE(OpenPage("BtnMoveSet", "SliderMove"));
  ASSERT_TRUE(session_.sim().ClearJournal());
  const realapp::Rect slider = RectOf("SliderMove");
  session_.screen().Drag(slider.left + slider.Width() * 2 / 5, slider.CentreY(), slider.right - 1, slider.CentreY());
  EXPECT_TRUE(WaitForDeviceCommand(R"("sensitivity":6)"))
      << "written: "
      << testing::PrintToString(Bodies(kDevconfMiddleware, kDevconfCommandPath, "set_motion_detect_req"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("EditMove").value_or("") == "6"; }, kDevconfWaitMs))
      << "the box shows " << session_.probe().Text("EditMove").value_or("<none>");
  session_.SaveScreen("motion-sensitivity-at-its-end");
}

// The red grid of the motion region in the cell: the first and last of its
// vertical lines, as fractions of the cell's width. A line is a column with
// a run of thin red (no red three pixels to its sides) over an eighth of
// the cell's height; the picture's red bar is wide and its moving lines
// cross a column in a few pixels.
std::pair<double, double> GridColumns(const realapp::Image& cell) {
  const auto red = [&](int x, int y) {
    const uint32_t p = cell.At(x, y);
    return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) < 60 && (p & 0xFF) < 60;
  };
  int first = cell.width, last = -1;
  for (int x = 3; x + 3 < cell.width; ++x) {
    int thin = 0;
    for (int y = 0; y < cell.height; ++y) thin += red(x, y) && !red(x - 3, y) && !red(x + 3, y);
    if (thin < cell.height / 8) continue;
    first = std::min(first, x);
    last = std::max(last, x);
  }
  return {static_cast<double>(first) / cell.width, static_cast<double>(last) / cell.width};
}

TEST_F(FrontdeskRealAppDevconf, AMotionRegionDrawnOnTheRightIsWrittenThereAndShownThereAfterReopening) {
  ASSERT_NO_FATAL_FAILURE(OpenTheConfigurationOf(kDevconfCameraRow));
  ASSERT_NO_FATAL_FAILURE(OpenPage("BtnMoveSet", "BtnMStart"));
  ASSERT_TRUE(session_.Click("BtnMStart"));
  ASSERT_TRUE(WaitUsable("BtnMClear")) << "drawing";
  const realapp::Rect video = RectOf("VideoMove");
  const auto drawnOnTheRight = [&] {
    const std::pair<double, double> columns = GridColumns(session_.screen().Grab(RectOf("VideoMove")));
    return columns.first > 0.75 && columns.first < 0.85 && columns.second > 0.9 && columns.second <= 1.0;
  };
  session_.screen().Drag(video.left + video.Width() * 81 / 100 + 1, video.top + video.Height() / 5,
                         video.left + video.Width() * 97 / 100 + 1, video.top + video.Height() * 3 / 5);
  EXPECT_TRUE(realapp::WaitUntil(drawnOnTheRight, 10000))
      << "drawn from " << GridColumns(session_.screen().Grab(RectOf("VideoMove"))).first << "; "
      << session_.SaveScreen("motion-region-drawn");
  ASSERT_TRUE(session_.sim().ClearJournal());
  ASSERT_TRUE(session_.Click("BtnMStart")) << "save draw";
  ASSERT_TRUE(WaitForDeviceCommand("set_motion_detect_req"));
  const std::string written = Bodies(kDevconfMiddleware, kDevconfCommandPath, "set_motion_detect_req").front();
  EXPECT_NE(written.find(R"("left":81)"), std::string::npos) << written;
  EXPECT_NE(written.find(R"("right":97)"), std::string::npos) << written;

  // Closed and opened again: the region comes back where it was drawn.
  ASSERT_TRUE(session_.ClickIn("DeviceConfigDlg", "BtnClose"));
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return !session_.probe().Find("BtnMStart").value_or(realapp::Control{}).visible; }, kDevconfWaitMs));
  const std::optional<realapp::Control> channel = session_.probe().FindText(kDevconfCameraRow);
  ASSERT_TRUE(channel && channel->visible) << "the store stays open in the tree";
  session_.screen().Click(channel->rect.CentreX(), channel->rect.CentreY(), 3);
  ASSERT_TRUE(session_.WaitForControl("DeviceParam", 10000));
  ASSERT_TRUE(session_.Click("DeviceParam"));
  ASSERT_TRUE(session_.WaitForControl("BtnStreamSet", kDevconfWaitMs));
  ASSERT_NO_FATAL_FAILURE(OpenPage("BtnMoveSet", "BtnMStart"));
  EXPECT_TRUE(realapp::WaitUntil(drawnOnTheRight, kDevconfWaitMs))
      << "shown from " << GridColumns(session_.screen().Grab(RectOf("VideoMove"))).first << "; "
      << session_.SaveScreen("motion-region-reopened");
  session_.SaveScreen("motion-region-reopened");
}

// The second camera's motion read is refused by the device relay while its
// sensitivity range still comes back: the page stays loading rather than
// showing the first camera's switch and sensitivity, or none, as this one's
// (a write from there sent zeros over the camera's motion settings). Once
// the relay answers again, opening the page anew loads it.
TEST_F(FrontdeskRealAppDevconf, AMotionPageWhoseReadWasRefusedShowsNoValuesToEdit) {
  ASSERT_NO_FATAL_FAILURE(OpenTheConfigurationOf(kDevconfCameraRow));
  ASSERT_NO_FATAL_FAILURE(OpenPage("BtnMoveSet", "ChkMove"));
  ASSERT_TRUE(session_.ClickIn("DeviceConfigDlg", "BtnClose"));
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return !session_.probe().Find("ChkMove").value_or(realapp::Control{}).visible; }, kDevconfWaitMs));

  ASSERT_TRUE(session_.sim().RefuseWithServiceCode(kDevconfMiddleware, "POST", kDevconfCommandPath, -1));
  ASSERT_NO_FATAL_FAILURE(OpenTheConfigurationOfShown(kDevconfSecondCameraRow));
  ASSERT_TRUE(WaitUsable("BtnMoveSet"));
  ASSERT_TRUE(session_.sim().ClearJournal());
  ASSERT_TRUE(session_.Click("BtnMoveSet"));
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return !session_.sim().JournalFor(kDevconfBaseService, kDevconfSensitivityPath).empty(); },
      kDevconfWaitMs))
      << "the sensitivity range, read after the refused motion read";
  EXPECT_FALSE(realapp::WaitUntil(
      [&] { return session_.probe().Find("ChkMove").value_or(realapp::Control{}).visible; }, 5000))
      << "a motion switch without this camera's values: " << session_.SaveScreen("refused-motion-page");
  EXPECT_TRUE(session_.probe().Find("TipContent").value_or(realapp::Control{}).visible);
  EXPECT_EQ(session_.probe().Text("TipContent").value_or(""), "being loaded configuration information, please wait");
  session_.SaveScreen("refused-motion-page");

  ASSERT_TRUE(session_.sim().Command("/clear"));
  ASSERT_NO_FATAL_FAILURE(OpenPage("BtnPicSet", "LightSlider"));
  ASSERT_NO_FATAL_FAILURE(OpenPage("BtnMoveSet", "ChkMove"));
  session_.SaveScreen("motion-page-after-the-relay-answers");
}

// The same, with every text the client draws cut recorded.
class FrontdeskRealAppDevconfTexts : public FrontdeskRealAppDevconf {
 protected:
  realapp::Session::Options SessionOptions() const override {
    realapp::Session::Options options;
    options.textCuts = true;
    return options;
  }
};

// The face capture page's drawing tools and the minimum width are named on
// the page, each name drawn whole (they were bare option circles).
TEST_F(FrontdeskRealAppDevconfTexts, TheCaptureAreasDrawingToolsShowTheirNamesWhole) {
  ASSERT_NO_FATAL_FAILURE(OpenTheConfigurationOf(kDevconfCameraRow));
  ASSERT_NO_FATAL_FAILURE(OpenPage("BtnCaptureArea", "OpFaceArea"));
  const std::pair<const char*, const char*> named[] = {
      {"OpFaceMum", "Pupil distance"}, {"OpFaceArea", "Valid capture area"}, {"OpFaceClear", "Clear"},
      {"LbMumDistance", "Minimum width:"}};
  for (const auto& [name, text] : named) {
    SCOPED_TRACE(name);
    const std::optional<realapp::Control> shown = session_.probe().FindText(text);
    ASSERT_TRUE(shown && shown->visible) << session_.SaveScreen("capture-tools-unnamed");
    EXPECT_EQ(shown->rect.Text(), RectOf(name).Text());
  }
  for (const realapp::TextCut& cut :
       session_.probe().TextCutsIn("DeviceConfigDlg", {"OpFaceMum", "OpFaceArea", "OpFaceClear", "LbMumDistance"})) {
    ADD_FAILURE() << cut.Describe();
  }
  session_.SaveScreen("capture-tools");
}

// The client's orange of a switch that is on.
bool SwitchOrange(uint32_t p) {
  const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
  return r > 220 && g > 100 && g < 170 && b < 60;
}
size_t OrangePixels(const realapp::Image& image) {
  return static_cast<size_t>(std::count_if(image.pixels.begin(), image.pixels.end(), SwitchOrange));
}

// Pixels of a switch's grey off face.
bool SwitchGrey(uint32_t p) {
  const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
  return r >= 190 && r <= 210 && g >= 196 && g <= 216 && b >= 206 && b <= 226;
}
size_t SwitchGreyPixels(const realapp::Image& image) {
  return static_cast<size_t>(std::count_if(image.pixels.begin(), image.pixels.end(), SwitchGrey));
}
// The rows of the picture the switch's face (on or off) is drawn in.
int SwitchFaceRows(const realapp::Image& image) {
  int rows = 0;
  for (int y = 0; y < image.height; ++y) {
    bool face = false;
    for (int x = 0; x < image.width && !face; ++x) face = SwitchGrey(image.At(x, y)) || SwitchOrange(image.At(x, y));
    rows += face;
  }
  return rows;
}

// The switches are flat 30x16 pills in their rows (not stretched to the
// row's height), grey with the knob at the left while off and orange while
// on, a click turning one into the other; the picture page's two light
// switches stand apart.
TEST_F(FrontdeskRealAppDevconf, TheSwitchesAreFlatPillsThatShowOffAndOnAndTheLightSwitchesStandApart) {
  ASSERT_NO_FATAL_FAILURE(OpenTheConfigurationOf(kDevconfCameraRow));
  ASSERT_NO_FATAL_FAILURE(OpenPage("BtnAiParamSet", "BtnKeliuOSD"));
  const auto look = [&] { return session_.screen().Grab(RectOf("BtnKeliuOSD")); };
  const realapp::Image first = look();
  ASSERT_GE(first.height, 30) << "the switch's row";
  EXPECT_LE(SwitchFaceRows(first), 17) << session_.SaveScreen("ai-switch-stretched");
  EXPECT_GE(SwitchFaceRows(first), 12);
  const bool wasOn = OrangePixels(first) > 150;
  EXPECT_EQ(wasOn, SwitchGreyPixels(first) < 50) << "either on or off, not a faded copy";
  ASSERT_TRUE(session_.Click("BtnKeliuOSD"));
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const realapp::Image now = look();
        return wasOn ? SwitchGreyPixels(now) > 150 && OrangePixels(now) == 0 : OrangePixels(now) > 150;
      },
      10000))
      << session_.SaveScreen("ai-switch-not-turned");
  session_.SaveScreen("ai-switch-turned");

  ASSERT_NO_FATAL_FAILURE(OpenPage("BtnPicSet", "LightSlider"));
  ASSERT_TRUE(WaitUsable("BtnDevBackLigthState"));
  ASSERT_TRUE(WaitUsable("BtnDevLightinhibState"));
  const realapp::Rect backlight = RectOf("BtnDevBackLigthState"), inhibition = RectOf("BtnDevLightinhibState");
  EXPECT_GE(inhibition.top - backlight.bottom, 4) << session_.SaveScreen("light-switches-touch");
  for (const char* name : {"BtnDevBackLigthState", "BtnDevLightinhibState"}) {
    const realapp::Image off = session_.screen().Grab(RectOf(name));
    EXPECT_GT(SwitchGreyPixels(off), 150) << name << ": off is grey";
    EXPECT_EQ(OrangePixels(off), 0u) << name << ": not a pale orange";
  }
  session_.SaveScreen("light-switches");
}

TEST_F(FrontdeskRealAppDevconf, TheSdCardSwitchLooksOnWhileRecordingAndShowsTheModesOnlyThen) {
  ASSERT_NO_FATAL_FAILURE(OpenTheConfigurationOf(kDevconfCounterRow));
  ASSERT_NO_FATAL_FAILURE(OpenPage("BtnSdCardSet", "BtnSDCardPlan"));
  const auto modesShown = [&] { return session_.probe().Find("HtSDCardMode").value_or(realapp::Control{}).visible; };
  const auto switchOn = [&] {
    const realapp::Image look = session_.screen().Grab(RectOf("BtnSDCardRecord"));
    return OrangePixels(look) > look.pixels.size() / 4;
  };
  // The card records: its switch is drawn on, with the modes below it.
  ASSERT_TRUE(realapp::WaitUntil([&] { return modesShown() && switchOn(); }, kDevconfWaitMs))
      << session_.SaveScreen("sd-recording-not-on");
  EXPECT_TRUE(session_.probe().FindText("SD Card Record:").has_value());
  session_.SaveScreen("sd-switch-on");

  // Switched off: drawn off, the modes hidden, and the save writes it.
  ASSERT_TRUE(session_.Click("BtnSDCardRecord"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return !modesShown() && !switchOn(); }, 10000))
      << session_.SaveScreen("sd-not-off");
  session_.SaveScreen("sd-switch-off");
  ASSERT_TRUE(session_.sim().ClearJournal());
  ASSERT_TRUE(session_.Click("BtnSDCardSave"));
  EXPECT_TRUE(WaitForDeviceCommand("stop_device_tfcard_record_req")) << "the switch is written";

  // Switched on again: the modes come back.
  ASSERT_TRUE(session_.Click("BtnSDCardRecord"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return modesShown() && switchOn(); }, 10000))
      << session_.SaveScreen("sd-not-on-again");
}

// A plan save the device relay refuses gives the page back as the card
// keeps it: its own mode again, and the modes and the plan usable (they
// stayed frozen, the refused period still drawn as if saved).
TEST_F(FrontdeskRealAppDevconf, ARefusedSdCardSaveShowsTheCardsModeAgainAndLetsThePlanBeDrawn) {
  ASSERT_NO_FATAL_FAILURE(OpenTheConfigurationOf(kDevconfCounterRow));
  ASSERT_NO_FATAL_FAILURE(OpenPage("BtnSdCardSet", "BtnSDCardPlan"));
  const auto planShown = [&] { return session_.probe().Find("WpSdcard").value_or(realapp::Control{}).visible; };
  ASSERT_FALSE(planShown()) << "the card records all day";
  ASSERT_TRUE(session_.Click("BtnSDCardPlan"));
  ASSERT_TRUE(WaitUsable("WpSdcard")) << "the week plan";
  const realapp::Rect week = RectOf("WpSdcard");
  // Monday's bar: its row starts 20 pixels down, the bar 50 pixels in.
  const realapp::Rect monday{week.left + 50, week.top + 20, week.left + 530, week.top + 35};
  const int mondayY = week.top + 27;
  const realapp::Image empty = session_.screen().Grab(monday);
  const auto drawnOnMonday = [&] { return session_.screen().Grab(monday).DiffersFrom(empty) > 500; };
  session_.screen().Drag(week.left + 50 + 40, mondayY, week.left + 50 + 160, mondayY);
  ASSERT_TRUE(realapp::WaitUntil(drawnOnMonday, 10000)) << "a period drawn";

  ASSERT_TRUE(session_.sim().RefuseWithServiceCode(kDevconfMiddleware, "POST", kDevconfCommandPath, -1));
  ASSERT_TRUE(session_.Click("BtnSDCardSave"));
  ASSERT_NO_FATAL_FAILURE(CloseTheNotice());
  EXPECT_TRUE(realapp::WaitUntil([&] { return !planShown(); }, kDevconfWaitMs))
      << "the card's own mode again: " << session_.SaveScreen("refused-sd-save");
  session_.SaveScreen("refused-sd-save");

  ASSERT_TRUE(session_.sim().Command("/clear"));
  ASSERT_TRUE(session_.Click("BtnSDCardPlan"));
  ASSERT_TRUE(realapp::WaitUntil(planShown, 10000)) << "the plan mode chosen again";
  EXPECT_TRUE(realapp::WaitUntil([&] { return !drawnOnMonday(); }, 10000))
      << "the refused period is not the card's: " << session_.SaveScreen("refused-period-kept");
  session_.screen().Drag(week.left + 50 + 200, mondayY, week.left + 50 + 300, mondayY);
  EXPECT_TRUE(realapp::WaitUntil(drawnOnMonday, 10000)) << "a period drawn anew: " << session_.SaveScreen("plan-frozen");
  ASSERT_TRUE(session_.sim().ClearJournal());
  ASSERT_TRUE(session_.Click("BtnSDCardSave"));
  EXPECT_TRUE(WaitForDeviceCommand("set_storage_plan_req")) << "the new plan is written";
}

TEST_F(FrontdeskRealAppDevconf, TheOverlaySwitchesAreWholeAndBindTheTillAndTheScanOverlay) {
  ASSERT_NO_FATAL_FAILURE(OpenTheConfigurationOf(kDevconfCameraRow));
  ASSERT_NO_FATAL_FAILURE(OpenPage("BtnParamSet", "BtnScanInfoSet"));
  for (const char* name : {"BtnStatisticSet", "BtnCashInfoSet", "BtnScanInfoSet"}) {
    ASSERT_TRUE(WaitUsable(name)) << name;
    EXPECT_GE(RectOf(name).Width(), 200) << name << " is drawn whole: " << RectOf(name).Text();
  }
  ASSERT_TRUE(session_.sim().ClearJournal());
  ASSERT_TRUE(session_.Click("BtnScanInfoSet"));
  EXPECT_TRUE(WaitForWrite(kDevconfBaseService, "/device/set_setting", "scan_code_setting"))
      << "the scan overlay is set";
  if (!session_.probe().Find("CheckBoxPos").value_or(realapp::Control{}).visible) {
    ASSERT_TRUE(session_.Click("BtnCashInfoSet")) << "the receipt overlay on";
  }
  ASSERT_TRUE(WaitUsable("CheckBoxPos")) << "the store's tills to bind";
  session_.SaveScreen("overlay-page");
  ASSERT_TRUE(session_.sim().ClearJournal());
  ASSERT_TRUE(session_.Click("CheckBoxPos"));
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        return !session_.sim().JournalFor(kDevconfPosService, "/user/store/device/binding/add").empty() ||
               !session_.sim().JournalFor(kDevconfPosService, "/user/store/device/binding/destroy").empty();
      },
      kDevconfWaitMs))
      << "the till's binding is written";
}

TEST_F(FrontdeskRealAppDevconf, TheDoorCountersAreasAndItsCardsWeekPlanAreDrawnAndSaved) {
  ASSERT_NO_FATAL_FAILURE(OpenTheConfigurationOf(kDevconfCounterRow));
  ASSERT_NO_FATAL_FAILURE(OpenPage("BtnKeliuSet", "KLAreaDraw"));
  // The outside area: corners clicked on the snapshot, ended by the right
  // button (this firmware makes the entering area optional).
  ASSERT_TRUE(session_.Click("OpKLOutsideDraw"));
  const realapp::Rect area = RectOf("KLAreaDraw");
  const realapp::Image empty = session_.screen().Grab(area);
  const std::pair<int, int> corners[] = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
  for (const auto& [x, y] : corners)
    session_.screen().Click(area.left + area.Width() * x / 4, area.top + area.Height() * y / 4);
  session_.screen().Click(area.left + area.Width() / 4 + 2, area.top + area.Height() * 3 / 4 - 2, 3);
  EXPECT_TRUE(realapp::WaitUntil(
      [&] { return session_.screen().Grab(area).DiffersFrom(empty) > empty.pixels.size() / 8; }, 5000))
      << "the drawn area shows on the snapshot";
  session_.SaveScreen("counting-area");
  ASSERT_TRUE(session_.sim().ClearJournal());
  ASSERT_TRUE(session_.Click("BtnKLAreaParamSave"));
  EXPECT_TRUE(WaitForWrite(kDevconfBaseService, kDevconfAreaWritePath, "point_list")) << "the areas are written";
  ASSERT_NO_FATAL_FAILURE(CloseTheNotice());

  ASSERT_NO_FATAL_FAILURE(OpenPage("BtnSdCardSet", "BtnSDCardPlan"));
  ASSERT_TRUE(session_.Click("BtnSDCardPlan"));
  ASSERT_TRUE(WaitUsable("WpSdcard")) << "the week plan";
  const realapp::Rect week = RectOf("WpSdcard");
  // Monday's bar (its row starts 20 pixels down, the bar 50 pixels in, an
  // hour 20 pixels wide), from 2 to about 8 o'clock.
  const int mondayY = week.top + 27;
  session_.screen().Drag(week.left + 50 + 40, mondayY, week.left + 50 + 160, mondayY);
  ASSERT_TRUE(WaitUsable("BtnSdTimeClear")) << "a period was drawn";
  session_.SaveScreen("week-plan");
  ASSERT_TRUE(session_.sim().ClearJournal());
  ASSERT_TRUE(session_.Click("BtnSDCardSave"));
  EXPECT_TRUE(WaitForDeviceCommand("set_storage_plan_req")) << "the planned periods are written";
}

TEST_F(FrontdeskRealAppDevconf, ATradeFoundByItsNumberPlaysWithItsPricedReceiptOverTheCell) {
  // The till channel shows receipts, as its overlay switch says.
  ASSERT_NO_FATAL_FAILURE(OpenTheConfigurationOf(kDevconfTillRow, kDevconfTradeStore));
  ASSERT_NO_FATAL_FAILURE(OpenPage("BtnParamSet", "BtnCashInfoSet"));
  if (!session_.probe().Find("CheckBoxPos").value_or(realapp::Control{}).visible) {
    ASSERT_TRUE(session_.Click("BtnCashInfoSet"));
  }
  ASSERT_TRUE(WaitUsable("CheckBoxPos")) << "the receipt overlay is on";
  std::optional<realapp::Control> close;
  for (const realapp::Control& control : session_.probe().Controls("DeviceConfigDlg"))
    if (control.visible && control.name == "BtnClose") close = control;
  ASSERT_TRUE(close.has_value());
  session_.screen().Click(close->rect.CentreX(), close->rect.CentreY());

  ASSERT_TRUE(session_.Click("BtnRecordReplay"));
  ASSERT_TRUE(WaitUsable("EditPosSearch")) << "the playback page's receipt search";
  ASSERT_TRUE(session_.TypeInto("EditPosSearch", kDevconfTradeNo)) << session_.Problem();
  ASSERT_TRUE(session_.Click("BtnPosSearch"));
  // The trade's one camera plays at once; its receipt comes up over the cell.
  std::vector<std::string> texts;
  const bool shown = realapp::WaitUntil(
      [&] {
        texts.clear();
        const auto window = session_.probe().Window("CDlgCashInfo");
        if (!window || !window->visible) return false;
        for (const realapp::Control& control : session_.probe().Controls("CDlgCashInfo"))
          if (control.visible && !control.text.empty()) texts.push_back(control.text);
        return !texts.empty();
      },
      60000);
  session_.SaveScreen("trade-receipt");
  ASSERT_TRUE(shown) << "the receipt over the cell";
  std::string all;
  for (const std::string& text : texts) all += text + " | ";
  EXPECT_NE(all.find("9.30"), std::string::npos) << "the bread's unit price: " << all;
  EXPECT_NE(all.find("18.60"), std::string::npos) << "the bread's price: " << all;
  const realapp::Rect cell = RectOf("ReplayWnd1").Inset(8);
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.screen().Grab(cell).DistinctColours() > 200; }, kDevconfWaitMs))
      << "the trade's recording plays under the receipt";
  session_.SaveScreen("trade-playing");
}

TEST_F(FrontdeskRealAppDevconf, TheStoresFisheyesAreMarkedOnItsFloorPlanAndTheFusedHeatMapIsDrawn) {
  ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnAppTool"));
  ASSERT_TRUE(session_.Click("BtnAppTool"));
  // The store with a floor plan comes first; its plan is shown on step 1.
  ASSERT_TRUE(WaitUsable("btnMuliHotMark")) << "the heat-map fusion page";
  ASSERT_TRUE(WaitUsable("picMuliHotCad")) << "the store's floor plan";
  ASSERT_TRUE(session_.Click("btnMuliHotMark"));
  ASSERT_TRUE(WaitUsable("btnMuliHotMarkSaveAll")) << "step 2: the marks";
  EXPECT_EQ(NoticeText(), "") << "no failure to get the marks";
  ASSERT_TRUE(WaitUsable("MuliHotBkPic")) << "the first fisheye's tile";
  // Its snapshot arrives by itself; the marks are saved with the plug-in's table.
  const realapp::Rect map = RectOf("markMap");
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.screen().Grab(map).DistinctColours() > 20; }, kDevconfWaitMs))
      << "the fisheye's snapshot under the marks";
  ASSERT_TRUE(session_.sim().ClearJournal());
  ASSERT_TRUE(session_.Click("btnMuliHotMarkSaveAll"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return !NoticeText().empty(); }, kDevconfWaitMs)) << "the save's answer";
  EXPECT_EQ(NoticeText(), "The hot-zone fusion marks are set!");
  EXPECT_EQ(session_.sim().JournalFor(16, "/hotarea/set/info").size(), 1u) << "the marks and the table are saved";
  ASSERT_NO_FATAL_FAILURE(CloseTheNotice());
  ASSERT_TRUE(session_.Click("btnMuliHotShow"));
  ASSERT_TRUE(WaitUsable("picMuliHotShow")) << "step 3";
  const realapp::Rect fused = RectOf("picMuliHotShow");
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.screen().Grab(fused).DistinctColours() > 50; }, kDevconfWaitMs))
      << "the fused heat map is drawn: " << fused.Text();
  session_.SaveScreen("fused-heat-map");
}

TEST_F(FrontdeskRealAppDevconf, AFisheyesRecordingShowsItsHeatMapAndAreaOverTheCell) {
  std::optional<realapp::Control> overlay;
  ASSERT_NO_FATAL_FAILURE(OpenTheFisheyesHeatMap(&overlay));
  session_.SaveScreen("single-heat-map");
  EXPECT_EQ(NoticeText(), "") << "no failure to get the heat picture";
}

TEST_F(FrontdeskRealAppDevconf, TheMessageCentreOpenedOverAHeatMapLiesAboveIt) {
  std::optional<realapp::Control> overlay;
  ASSERT_NO_FATAL_FAILURE(OpenTheFisheyesHeatMap(&overlay));
  ASSERT_TRUE(session_.Click("BtnMsg"));
  std::optional<realapp::Control> centre;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        centre = session_.probe().Window("CMsgCenterDlg");
        return centre && centre->visible && !centre->rect.Empty();
      },
      kDevconfWaitMs))
      << "the message centre";
  // A point both windows cover: the message centre is what the user sees there.
  const int x =
      (std::max(overlay->rect.left, centre->rect.left) + std::min(overlay->rect.right, centre->rect.right)) / 2;
  const int y =
      (std::max(overlay->rect.top, centre->rect.top) + std::min(overlay->rect.bottom, centre->rect.bottom)) / 2;
  ASSERT_TRUE(x >= centre->rect.left && x >= overlay->rect.left && x < centre->rect.right && x < overlay->rect.right &&
              y >= centre->rect.top && y >= overlay->rect.top && y < centre->rect.bottom && y < overlay->rect.bottom)
      << overlay->rect.Text() << " and " << centre->rect.Text() << " overlap";
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.screen().TopWindowAt(x, y) == centre->window; }, 10000))
      << "the message centre lies above the heat map";
  session_.SaveScreen("message-centre-over-heat-map");
}

// The motion page's preview takes the camera from the live cell showing
// it (a channel plays in one window at a time); when the dialog goes, by
// its close button or hidden as the settings dialog opens, the cell gets
// the camera back and is given pictures again.
class FrontdeskRealAppDevconfGone;
struct DevconfGoneCase {
  const char* name;
  void (FrontdeskRealAppDevconfGone::*makeItGo)();
};
void PrintTo(const DevconfGoneCase& gone, std::ostream* out) { *out << gone.name; }

class FrontdeskRealAppDevconfGone : public FrontdeskRealAppDevconf,
                                    public ::testing::WithParamInterface<DevconfGoneCase> {
 public:
  void CloseByItsButton() { ASSERT_TRUE(session_.ClickIn("DeviceConfigDlg", "BtnClose")); }
  void OpenTheSettings() { ASSERT_TRUE(session_.OpenSettingsFromMenu()) << session_.SaveScreen("no-settings"); }

 protected:
  // The pictures the players gave the window so far.
  uint64_t LiveCellPictures(uint32_t window) {
    for (const realapp::PictureCount& count : session_.probe().Pictures())
      if (count.window == window) return count.presented;
    return 0;
  }
};

TEST_P(FrontdeskRealAppDevconfGone, TheLiveCellGetsItsCameraBack) {
  std::string problem;
  ASSERT_TRUE(realapp::PlayDemoEntranceInFirstCell(session_, &problem)) << problem;
  const std::vector<realapp::PictureCount> drawn = session_.probe().Pictures();
  ASSERT_FALSE(drawn.empty()) << "the live cell was given pictures";
  const uint32_t liveCell = drawn.front().window;
  ASSERT_NO_FATAL_FAILURE(OpenTheConfigurationOfShown(kDevconfCameraRow));
  ASSERT_NO_FATAL_FAILURE(OpenPage("BtnMoveSet", "BtnMStart"));
  const realapp::Rect preview = RectOf("VideoMove").Inset(4);
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.screen().Moves(preview, 1500); }, kDevconfWaitMs))
      << "the motion page's preview plays";
  ASSERT_NO_FATAL_FAILURE((this->*GetParam().makeItGo)());
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        const std::optional<realapp::Control> dialog = session_.probe().Window("DeviceConfigDlg");
        return !dialog || !dialog->visible;
      },
      kDevconfWaitMs))
      << "the configuration is gone";
  const uint64_t gone = LiveCellPictures(liveCell);
  EXPECT_TRUE(realapp::WaitUntil([&] { return LiveCellPictures(liveCell) > gone + 25; }, kDevconfWaitMs))
      << "the live cell is given the camera's pictures again; " << session_.SaveScreen("live-cell-without-camera");
  session_.SaveScreen("live-cell-after-configuration");
}

INSTANTIATE_TEST_SUITE_P(, FrontdeskRealAppDevconfGone,
                         ::testing::Values(DevconfGoneCase{"Closed", &FrontdeskRealAppDevconfGone::CloseByItsButton},
                                           DevconfGoneCase{"HiddenBySettings",
                                                           &FrontdeskRealAppDevconfGone::OpenTheSettings}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
