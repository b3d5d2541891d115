// The gallery: the real client under Xvfb against the simulator's
// demonstration world, every page and the main dialogs saved as PNG files
// for a person to review the look (scripts/screens runs it), in English and
// in Chinese. Pictures go to $VEXOR_SCREENS_DIR, else the build's screens/
// folder; the run lists each file it wrote and fails on a page or dialog
// it could not reach. The client runs with the toolkit's record of cut
// texts on (VEXOR_TEXT_CUTS=1): the run fails on every text a picture
// shows cut, naming the picture, the window, the control and the text,
// and lists them in text-cuts-<language>.txt beside the pictures.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "realapp_harness.h"

namespace {

constexpr int kSettleMs = 8000;
constexpr int kOpenMs = 15000;
// A painted main window shows far more colours than a bare screen.
constexpr size_t kPaintedColours = 16;

std::string GalleryFolder() {
  const char* chosen = std::getenv("VEXOR_SCREENS_DIR");
  std::string folder = chosen && *chosen ? chosen : VEXOR_SCREENS_DIR;
  if (folder.back() != '/') folder += '/';
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

class FrontdeskGallery : public ::testing::Test {
 protected:
  void SetUp() override { setenv("VEXOR_TEXT_CUTS", "1", 1); }
  void TearDown() override { unsetenv("VEXOR_TEXT_CUTS"); }

  void StartIn(bool english) {
    realapp::Session::Options options;
    options.english = english;
    language_ = english ? "en" : "zh";
    std::string error;
    ASSERT_TRUE(session_.Start(options, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd"));
    ASSERT_TRUE(session_.WaitForControl("VideoLayout"));
    // The main window is up before it has painted: the first picture waits
    // for its face, not the X server's black root.
    ASSERT_TRUE(realapp::WaitUntil([&] { return session_.screen().GrabAll().DistinctColours() > kPaintedColours; },
                                   kOpenMs))
        << "the main window did not paint";
  }

  // The texts drawn cut since the last picture belong to `picture`.
  void TakeCuts(const std::string& picture) {
    for (const realapp::TextCut& cut : session_.probe().TextCuts()) cuts_.push_back(picture + ": " + cut.Describe());
  }

  // Lists the cut texts beside the pictures and fails on each.
  void ReportCuts() {
    std::ofstream report(folder_ + "text-cuts-" + language_ + ".txt");
    for (const std::string& cut : cuts_) {
      report << cut << "\n";
      ADD_FAILURE() << cut;
    }
    std::printf("gallery: %zu texts cut (%s)\n", cuts_.size(), (folder_ + "text-cuts-" + language_ + ".txt").c_str());
  }

  void WalkEveryPageAndTheMainDialogs();

  // Waits until two grabs a moment apart show (nearly) the same pixels, so
  // what was asked for is drawn; moving video may keep a few changing.
  void Settle() {
    realapp::Image last = session_.screen().GrabAll();
    realapp::WaitUntil(
        [&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          realapp::Image now = session_.screen().GrabAll();
          const bool still = now.DiffersFrom(last) < now.pixels.size() / 200;
          last = std::move(now);
          return still;
        },
        kSettleMs);
  }

  void Save(const std::string& name) {
    Settle();
    const std::string path = folder_ + language_ + "-" + name + ".png";
    ASSERT_TRUE(session_.screen().SavePng(path)) << path;
    std::printf("gallery: %s\n", path.c_str());
    TakeCuts(language_ + "-" + name);
  }

  bool WindowShown(const std::string& windowClass) {
    const std::optional<realapp::Control> window = session_.probe().Window(windowClass);
    return window && window->visible;
  }

  // Opens a dialog by clicking `button`, saves it, and closes it with
  // `closeButton`.
  void Dialog(const std::string& name, const std::string& windowClass, const std::function<bool()>& open,
              const std::string& closeButton) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(open());
    ASSERT_TRUE(realapp::WaitUntil([&] { return WindowShown(windowClass); }, kOpenMs)) << windowClass;
    Save(name);
    EXPECT_TRUE(session_.Click(closeButton)) << closeButton;
    EXPECT_TRUE(realapp::WaitUntil([&] { return !WindowShown(windowClass); }, kOpenMs)) << windowClass;
  }

  // A page may answer the simulator's data with a message box: it is
  // closed as a user would before the next page.
  void CloseMessageBoxes() {
    for (int tries = 0; tries < 5 && WindowShown("CMessageBoxDlg"); ++tries) {
      session_.Click("BtnClose");
      realapp::WaitUntil([&] { return !WindowShown("CMessageBoxDlg"); }, 3000);
    }
    EXPECT_FALSE(WindowShown("CMessageBoxDlg"));
  }

  // A date field clicked: its month pop-up opens just below it.
  void SaveDatePopUp(const std::string& field, const std::string& name) {
    const std::optional<realapp::Control> anchor = session_.probe().Find(field);
    ASSERT_TRUE(anchor && anchor->visible) << field;
    ASSERT_TRUE(session_.Click(field));
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          for (const realapp::Control& window : session_.probe().Windows()) {
            if (window.visible && window.rect.top == anchor->rect.bottom && window.rect.left == anchor->rect.left)
              return true;
          }
          return false;
        },
        kOpenMs))
        << "the month pop-up of " << field;
    Save(name);
    EXPECT_TRUE(session_.screen().Key("Escape"));
  }

  bool FromMenu(const std::string& item) {
    return session_.ClickUntilShown("BtnMenu", item) && session_.Click(item);
  }

  realapp::Session session_;
  std::string folder_ = GalleryFolder();
  std::string language_ = "en";
  std::vector<std::string> cuts_;
};

void FrontdeskGallery::WalkEveryPageAndTheMainDialogs() {
  Save("01-live");
  const std::vector<std::pair<std::string, std::string>> tabs = {
      {"BtnRecordReplay", "02-playback"}, {"BtnDownload", "03-download"}, {"BtnAppCenter", "04-appcenter"}};
  for (const auto& [tab, name] : tabs) {
    ASSERT_TRUE(session_.Click(tab)) << tab;
    Save(name);
    CloseMessageBoxes();
  }
  // The app centre's applications the demonstration account may open.
  const std::vector<std::string> apps = {"BtnOnLineCheck",     "BtnEventCenter", "BtnKeliuReport",   "BtnLicenseRecog",
                                         "BtnInterviewAlarm",  "BtnFaceAlarm",   "BtnCashOverlay",   "BtnCashProtect",
                                         "BtnScanCodeOverlay", "BtnFaceList",    "BtnAppTool",       "BtnStoreKeep"};
  int shown = 0;
  for (const std::string& app : apps) {
    const std::optional<realapp::Control> button = session_.probe().Find(app);
    if (!button || !button->visible || !button->enabled || button->rect.Empty()) continue;
    ASSERT_TRUE(session_.Click(app)) << app;
    Save("05-app-" + app.substr(3));
    CloseMessageBoxes();
    ++shown;
    if (app == "BtnScanCodeOverlay") SaveDatePopUp("CldarFrom", "05-app-ScanCodeOverlay-date");
  }
  EXPECT_GT(shown, 0) << "no application of the app centre was open to the account";
  ASSERT_TRUE(session_.Click("BtnRealVideo"));

  Dialog("06-settings", "CCfgContainerDlg", [&] { return FromMenu("menu_config"); }, "BtnCancel");
  Dialog("07-feedback", "CFeedBackDlg", [&] { return FromMenu("menu_feedback"); }, "BtnClose");
  Dialog("08-message-centre", "CMsgCenterDlg", [&] { return session_.Click("BtnMsg"); }, "BtnClose");
  Dialog("09-close-choice", "CQuitDlg", [&] { return session_.Click("BtnClose"); }, "BtnClose");

  std::string error;
  ASSERT_TRUE(session_.RestartClient(false, &error)) << error;
  ASSERT_TRUE(session_.WaitForWindow("CLoginDlg"));
  session_.DismissUpdateOffer();
  Save("10-login");
}

TEST_F(FrontdeskGallery, EveryPageAndTheMainDialogsInEnglish) {
  StartIn(true);
  if (HasFatalFailure()) return;
  WalkEveryPageAndTheMainDialogs();
  ReportCuts();
}

TEST_F(FrontdeskGallery, EveryPageAndTheMainDialogsInChinese) {
  StartIn(false);
  if (HasFatalFailure()) return;
  WalkEveryPageAndTheMainDialogs();
  ReportCuts();
}

}  // namespace
