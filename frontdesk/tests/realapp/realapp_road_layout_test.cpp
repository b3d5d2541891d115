// The real client under Xvfb against the demonstration world, on the
// screens a shop's office has: what the user first sees of the playback
// page's pop-ups and dialogs stays where it is. The record-download
// dialog's save row and buttons keep their place when its list arrives
// (they jumped from under the time row to the bottom); the source menu
// opens inside the client's window (on a 1280 x 800 screen it ran past the
// 1024-pixel window's right edge); and the time button shows the time typed
// into its pop-up as soon as Return closes it, read from the screen alone.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "realapp_export_fixture.h"

namespace {

constexpr int kRoadSignInWaitMs = 60000;
// The longest a step of the client is waited for (a loaded machine).
constexpr int kRoadStepMs = 20000;
// The dialog's download button and the save row's height in its layout.
constexpr uint32_t kDownloadButtonBlue = 0x2D6CDF;
constexpr int kSaveRowHeight = 52;
// The device tree's row below the company's once the device list has come.
constexpr char kChainRow[] = "All stores";
// The X screen's colour where no window lies.
constexpr uint32_t kBareScreen = 0x000000;

struct Screen {
  const char* name;
  int width;
  int height;
  bool english;
};

// The download fixture's steps on a screen of the test's own.
class FrontdeskRealAppRoadLayout : public FrontdeskRealAppExport, public ::testing::WithParamInterface<Screen> {
 protected:
  void SetUp() override {
    std::string error;
    realapp::Session::Options options;
    options.width = GetParam().width;
    options.height = GetParam().height;
    options.english = GetParam().english;
    ASSERT_TRUE(session_.Start(options, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kRoadSignInWaitMs)) << "signed in by hand-over";
    ASSERT_TRUE(session_.WaitForControl("VideoWnd0")) << "the live grid";
    // The hand-over's start shows the live page once the device list has
    // come (a tab clicked before is left): the playback tab after it.
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          const std::optional<realapp::Control> row = session_.probe().FindText(kChainRow);
          return row && row->visible;
        },
        kRoadSignInWaitMs))
        << "the device list";
    ASSERT_TRUE(session_.Click("BtnRecordReplay"));
    ASSERT_TRUE(session_.WaitForControl("ReplayWnd1")) << "the playback page";
  }

  bool OnThePlaybackPage() { return session_.probe().Find("ReplayWnd1").value_or(realapp::Control{}).visible; }

  realapp::Rect MainWindow() { return session_.probe().Window("CMainWnd").value_or(realapp::Control{}).rect; }

  // The shown toolkit window whose handle is `window`.
  std::optional<realapp::Control> ShownWindow(uint32_t window) {
    for (const realapp::Control& shown : session_.probe().Windows()) {
      if (shown.visible && shown.window == window) return shown;
    }
    return std::nullopt;
  }

  // The download dialog's controls in one reading, by name.
  std::optional<realapp::Control> InOneReading(const std::vector<realapp::Control>& controls, const std::string& name) {
    for (const realapp::Control& control : controls) {
      if (control.name == name) return control;
    }
    return std::nullopt;
  }

  // The screen shows the download button's blue over most of `button`
  // (waited for: the dialog paints after its layout).
  bool DrawnAsTheDownloadButton(const realapp::Rect& button) {
    return realapp::WaitUntil(
        [&] { return session_.screen().Grab(button.Inset(3)).Share(kDownloadButtonBlue, 24) > 0.5; }, kRoadStepMs);
  }
};

// The source button's menu lies inside the client's window, drawn there,
// and nothing of it is drawn on the bare screen right of the window; its
// item picked sets the source.
TEST_P(FrontdeskRealAppRoadLayout, ThePlaybackSourceMenuOpensInsideTheWindow) {
  const realapp::Rect window = MainWindow();
  ASSERT_FALSE(window.Empty());
  std::optional<realapp::Control> item;
  ASSERT_TRUE(realapp::RepeatUntil([&] { session_.Click("BtnReVideoSource"); },
                                   [&] {
                                     item = session_.probe().Find("Cloud_Source");
                                     return item && item->visible && !item->rect.Empty();
                                   },
                                   kRoadStepMs))
      << "the source menu";
  const std::optional<realapp::Control> menu = ShownWindow(item->window);
  ASSERT_TRUE(menu) << "the menu's window";
  EXPECT_GE(menu->rect.left, window.left) << menu->rect.Text() << " in " << window.Text();
  EXPECT_LE(menu->rect.right, window.right) << menu->rect.Text() << " in " << window.Text();
  EXPECT_GE(menu->rect.top, window.top) << menu->rect.Text() << " in " << window.Text();
  EXPECT_LE(menu->rect.bottom, window.bottom) << menu->rect.Text() << " in " << window.Text();
  // Drawn where it lies: its white face with the items' text.
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const realapp::Image face = session_.screen().Grab(menu->rect);
        return face.Share(0xFFFFFF, 8) > 0.5 && face.DistinctColours() > 4;
      },
      kRoadStepMs))
      << "the menu is not drawn (" << session_.SaveScreen("menu-not-drawn") << ")";
  if (window.right < session_.screen().Width()) {
    const realapp::Rect beside{window.right, window.top, session_.screen().Width(), window.bottom};
    EXPECT_EQ(session_.screen().Grab(beside).Share(kBareScreen), 1.0)
        << "the menu is drawn right of the window (" << session_.SaveScreen("menu-past-the-window") << ")";
  }
  session_.SaveScreen("source-menu");
  const std::string cloud = session_.probe().Text("Cloud_Source").value_or("");
  ASSERT_FALSE(cloud.empty());
  session_.screen().Click(item->rect.CentreX(), item->rect.CentreY());
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("BtnReVideoSource").value_or("") == cloud; },
                                 kRoadStepMs))
      << "the picked source: " << session_.probe().Text("BtnReVideoSource").value_or("");
}

// The time typed into the time button's pop-up and Return pressed: the
// button shows the new time by itself (only the screen is read meanwhile:
// a probe request would wake the client and repaint it).
TEST_P(FrontdeskRealAppRoadLayout, ThePlaybackTimeButtonShowsTheTimeTypedOnceReturnClosesItsPopUp) {
  const std::optional<realapp::Control> button = session_.probe().Find("BtnReplayTime");
  ASSERT_TRUE(button && button->visible) << "the time button";
  ASSERT_EQ(session_.probe().Text("BtnReplayTime").value_or(""), "00:00:00") << "no camera plays";
  ASSERT_TRUE(session_.Click("BtnReplayTime"));
  std::optional<realapp::Control> hour;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        hour = session_.probe().Find("EditHour");
        return hour && hour->visible && !hour->rect.Empty();
      },
      kRoadStepMs))
      << "the time pop-up";
  ASSERT_TRUE(session_.TypeInto("EditHour", "08")) << session_.Problem();
  // The pointer left the button: its look settles before the key.
  realapp::Image before = session_.screen().Grab(button->rect);
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        const realapp::Image now = session_.screen().Grab(button->rect);
        const bool still = now.DiffersFrom(before) == 0;
        before = now;
        return still;
      },
      kRoadStepMs));
  ASSERT_TRUE(session_.screen().Key("Return"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.screen().Grab(button->rect).DiffersFrom(before) > 20; }, 5000))
      << "the button still shows the old time (" << session_.SaveScreen("old-time-drawn") << ")";
  EXPECT_TRUE(OnThePlaybackPage()) << "the page changed under the test";
  session_.SaveScreen("time-entered");
  EXPECT_EQ(session_.probe().Text("BtnReplayTime").value_or("").substr(0, 2), "08");
}

// The record-download dialog, opened on a playing camera, shows its save
// row at its bottom while its list is asked, and the row stays there, drawn,
// once the list has come. The list is held until the asking dialog has been
// seen on the screen: a list that came first would leave nothing to see.
TEST_P(FrontdeskRealAppRoadLayout, TheDownloadDialogsSaveRowStaysWhereItShowedWhenTheListArrives) {
  ASSERT_NO_FATAL_FAILURE(DoubleClickTheCamera());
  ASSERT_TRUE(session_.sim().HoldRecordQueries());
  ASSERT_NO_FATAL_FAILURE(OpenTheDownloadDialog());
  // While the tip asks the user to wait: where the save row shows. (The
  // client gives a query up after 10 s, and its tip then tells so: the list
  // below would not come.)
  std::optional<realapp::Control> dialog, button, path;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        const std::vector<realapp::Control> controls = session_.probe().Controls("CDownLoadDlg");
        const std::optional<realapp::Control> tip = InOneReading(controls, "LbTip");
        const std::optional<realapp::Control> list = InOneReading(controls, "MainBody");
        button = InOneReading(controls, "BtnDownFile");
        path = InOneReading(controls, "EditSavePath");
        return tip && tip->visible && !tip->text.empty() && list && !list->visible && button &&
               !button->rect.Empty() && path && !path->rect.Empty();
      },
      kRoadStepMs))
      << "the dialog laid out with its request tip (" << session_.SaveScreen("not-asking") << ")";
  dialog = session_.probe().Window("CDownLoadDlg");
  ASSERT_TRUE(dialog);
  EXPECT_GE(button->rect.top, dialog->rect.bottom - kSaveRowHeight)
      << "the save row is not at the dialog's bottom: " << button->rect.Text() << " in " << dialog->rect.Text();
  EXPECT_TRUE(DrawnAsTheDownloadButton(button->rect))
      << "the download button drawn where it lies (" << session_.SaveScreen("button-not-drawn") << ")";
  session_.SaveScreen("download-asking");
  const std::optional<realapp::Control> tip = InOneReading(session_.probe().Controls("CDownLoadDlg"), "LbTip");
  EXPECT_TRUE(tip && tip->visible) << "the screen seen is the dialog's while it asks";
  ASSERT_TRUE(session_.sim().ReleaseRecordQueries());
  // The list has come: a file row shows.
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        for (const realapp::Control& control : session_.probe().Controls("CDownLoadDlg")) {
          if (control.visible && control.text.rfind("VXD0000001_1_", 0) == 0) return true;
        }
        return false;
      },
      kRoadStepMs))
      << "no file listed; the tip: " << session_.probe().Text("LbTip").value_or("") << " ("
      << session_.SaveScreen("no-list") << ")";
  session_.SaveScreen("download-listed");
  const std::optional<realapp::Control> buttonNow = session_.probe().Find("BtnDownFile");
  const std::optional<realapp::Control> pathNow = session_.probe().Find("EditSavePath");
  ASSERT_TRUE(buttonNow && pathNow);
  EXPECT_EQ(buttonNow->rect.Text(), button->rect.Text()) << "the download button moved";
  EXPECT_EQ(pathNow->rect.Text(), path->rect.Text()) << "the save path moved";
  EXPECT_TRUE(DrawnAsTheDownloadButton(button->rect))
      << "the download button is no longer drawn where the user saw it (" << session_.SaveScreen("button-gone") << ")";
}

INSTANTIATE_TEST_SUITE_P(Screens, FrontdeskRealAppRoadLayout,
                         ::testing::Values(Screen{"En1280x800", 1280, 800, true}, Screen{"Zh1024x768", 1024, 768, false},
                                           Screen{"En1920x1080", 1920, 1080, true}),
                         [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

}  // namespace
