// The gallery: the real client under Xvfb against the simulator's
// demonstration world, every page and the main dialogs saved as PNG files
// for a person to review the look (scripts/screens runs it), in English and
// in Chinese: the pages with a camera playing, the playback bar while a
// record plays, the download dialogs, the inspection dialogs, the device
// configuration's pages, and every kind of message box and tip raised in
// the running client (through the test probe) with the longest texts of
// the language; all of it once more on a screen of 1280 by 800 pixels.
// Pictures go to $VEXOR_SCREENS_DIR, else the build's screens/ folder
// (boxes/ for the boxes); the run lists each file it wrote and fails on a
// page or dialog it could not reach. The client runs with the toolkit's
// record of cut texts on (VEXOR_TEXT_CUTS=1): the run fails on every text
// a picture shows cut or drawn with a missing glyph, naming the picture,
// the window, the control and the text, and lists them in
// text-cuts-<language>.txt beside the pictures.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr int kSettleMs = 8000;
constexpr int kOpenMs = 15000;
// A painted main window shows far more colours than a bare screen.
constexpr size_t kPaintedColours = 16;
// A playing camera fills its cell with many colours.
constexpr size_t kPictureColours = 200;
// Each kind of box is raised with this many of the language's longest texts.
constexpr size_t kBoxTexts = 3;
constexpr char kGalleryStore[] = "Harbour City Store 1";
constexpr char kGalleryChannel[] = "Entrance[";

// The message boxes and tips the client raises, by the probe's kind (see
// the client's shell/test_boxes.h), and whether a close button ends them
// (tips hide by themselves).
struct GalleryBox {
  const char* kind;
  bool closes;
};
constexpr GalleryBox kGalleryBoxes[] = {
    {"notify0", true},  {"notify1", true},  {"notify2", true},  {"notify3", true},
    {"notify99", true}, {"notify0-countdown", true}, {"notify1-countdown", true},
    {"detail", true},   {"content", true},  {"modal", true},    {"noremind", true},
    {"idle0", true},    {"idle1", true},    {"idle2", true},    {"prompt", true},
    {"tip", false},     {"transtip", false},
};
// The texts users met cut in a box, each shown in the box that shows it.
const std::vector<std::pair<std::string, std::string>> kNamedBoxTexts = {
    {"notify0", "STRING_NO_RIGHT_PTZ_MRP"},          {"notify0", "STRING_DEV_NO_SUP_AUDIO_VCP"},
    {"notify0", "STRING_MOTION_NO_SPEED"},            {"notify1", "STRING_MULI_TO_SYN_VEP"},
    {"notify1", "STRING_DEL_DOWNLOAD_TIP_DEP"},       {"notify0", "STRING_FILE_LIST_NULL_DEP"},
    {"notify0", "STRING_IMAGE_LOAD_TIP"},             {"notify0", "STRING_NO_BIND_DEV_MRP"},
    {"notify1", "STRING_OPEN_LAST_RECORD_TIP_VEP"},   {"tip", "STRING_LOGIN_AFTER_INPUT_ACCOUNT"},
};

// The `count` keys of a language file whose texts are widest on the
// screen (a Chinese character takes about two Latin ones), widest first.
std::vector<std::string> WidestKeys(const std::string& language, size_t count) {
  std::ifstream in(std::string(FRONTDESK_PROGRAM_DIR) + "I18N/" + language + ".lang");
  std::vector<std::pair<size_t, std::string>> keys;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t equals = line.find('=');
    if (line.rfind("STRING_", 0) != 0 || equals == std::string::npos) continue;
    size_t width = 0;
    for (size_t i = equals + 1; i < line.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      if ((c & 0xC0) == 0x80) continue;
      width += c >= 0xE0 ? 2 : 1;
    }
    keys.emplace_back(width, line.substr(0, equals));
  }
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> widest;
  for (size_t i = 0; i < keys.size() && i < count; ++i) widest.push_back(keys[i].second);
  return widest;
}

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
  void StartIn(bool english, int screenWidth = 1920, int screenHeight = 1080) {
    realapp::Session::Options options;
    options.english = english;
    options.textCuts = true;
    options.width = screenWidth;
    options.height = screenHeight;
    language_ = english ? "en" : "zh";
    language_file_ = english ? "English" : "chinese";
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

  // The whole walk in one language on a screen of that size; the pictures
  // and the list of cut texts of a smaller screen carry its width.
  void WalkAt(bool english, int screenWidth, int screenHeight) {
    StartIn(english, screenWidth, screenHeight);
    if (HasFatalFailure()) return;
    if (screenWidth != 1920) language_ += "-" + std::to_string(screenWidth);
    WalkEveryPageAndTheMainDialogs();
    ReportCuts();
  }

  void WalkEveryPageAndTheMainDialogs();
  void WalkPlayback();
  void WalkTours();
  void WalkInspection();
  void WalkInspectionLists();
  void WalkDeviceConfiguration();
  void RaiseEveryBox();
  void RaiseBox(const GalleryBox& box, const std::string& text, const std::string& picture);

  // The visible windows, each by its handle and place.
  std::set<std::string> ShownWindows() {
    std::set<std::string> shown;
    for (const realapp::Control& window : session_.probe().Windows()) {
      if (window.visible) shown.insert(window.className + " " + std::to_string(window.window) + " " + window.rect.Text());
    }
    return shown;
  }

  // The camera of the gallery's store plays in the selected cell (the
  // store's channels stay open in the tree once listed).
  void PlayTheCamera(const std::string& cellName) {
    const std::optional<realapp::Control> listed = session_.probe().FindText(kGalleryChannel);
    if (listed && listed->visible) {
      ASSERT_TRUE(session_.DoubleClickText(kGalleryChannel));
    } else {
      std::string problem;
      ASSERT_TRUE(
          realapp::OpenDemoCamera(session_, "East region", "Harbour City", kGalleryStore, kGalleryChannel, &problem))
          << problem;
    }
    const std::optional<realapp::Control> cell = session_.probe().Find(cellName);
    ASSERT_TRUE(cell) << cellName;
    EXPECT_TRUE(realapp::WaitUntil(
        [&] { return session_.screen().Grab(cell->rect.Inset(4)).DistinctColours() > kPictureColours; }, kOpenMs))
        << "the camera's picture in " << cellName;
  }

  // "turn off all": the pictures after it hold still, so they settle.
  void StopTheVideos(const std::string& button) {
    ASSERT_TRUE(session_.Click(button)) << button;
    if (realapp::WaitUntil([&] { return WindowShown("CMessageBoxDlg"); }, 2000)) {
      Save(button == "BtnStopAll" ? "01-live-stop-all" : "02-playback-stop-all");
      EXPECT_TRUE(session_.Click("OK"));
    }
  }

  // Clicks `button` until the window `windowClass` shows.
  bool OpenWindow(const std::string& button, const std::string& windowClass) {
    return realapp::WaitUntil(
        [&] {
          if (WindowShown(windowClass)) return true;
          session_.Click(button);
          return false;
        },
        kOpenMs);
  }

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

  // `name` may lead with a sub-folder of the gallery ("boxes/...").
  void Save(const std::string& name) {
    Settle();
    const size_t slash = name.rfind('/');
    const std::string picture = slash == std::string::npos
                                    ? language_ + "-" + name
                                    : name.substr(0, slash + 1) + language_ + "-" + name.substr(slash + 1);
    const std::string path = folder_ + picture + ".png";
    ASSERT_TRUE(session_.screen().SavePng(path)) << path;
    std::printf("gallery: %s\n", path.c_str());
    TakeCuts(picture);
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
  std::string language_file_ = "English";
  std::string language_ = "en";
  std::vector<std::string> cuts_;
};

void FrontdeskGallery::WalkEveryPageAndTheMainDialogs() {
  Save("01-live");
  // The split chooser open: the bar's other controls stay in the window.
  ASSERT_TRUE(session_.ClickUntilShown("BtnChangeSCreen", "BtnNineScreen")) << session_.Problem();
  Save("01-live-split-chooser");
  ASSERT_TRUE(session_.Click("BtnChangeSCreen"));
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        const std::optional<realapp::Control> chooser = session_.probe().Find("ScreenContainer");
        return chooser && !chooser->visible;
      },
      kOpenMs));
  ASSERT_NO_FATAL_FAILURE(WalkTours());
  ASSERT_NO_FATAL_FAILURE(PlayTheCamera("VideoWnd0"));
  Save("01-live-playing");
  ASSERT_NO_FATAL_FAILURE(WalkInspection());
  ASSERT_NO_FATAL_FAILURE(WalkDeviceConfiguration());
  ASSERT_NO_FATAL_FAILURE(StopTheVideos("BtnStopAll"));
  ASSERT_TRUE(session_.Click("BtnRecordReplay"));
  Save("02-playback");
  CloseMessageBoxes();
  ASSERT_NO_FATAL_FAILURE(WalkPlayback());
  const std::vector<std::pair<std::string, std::string>> tabs = {{"BtnDownload", "03-download"},
                                                                 {"BtnAppCenter", "04-appcenter"}};
  for (const auto& [tab, name] : tabs) {
    ASSERT_TRUE(session_.Click(tab)) << tab;
    Save(name);
    CloseMessageBoxes();
  }
  // The app centre opens on the online check.
  ASSERT_NO_FATAL_FAILURE(WalkInspectionLists());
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
    // The human alarms' plans tab: its summary of the stores shares a row
    // with the search and the plan buttons.
    if (app == "BtnFaceAlarm") {
      ASSERT_TRUE(session_.WaitForControl("BtnAlarmSetPage", kOpenMs)) << "the human alarms' tabs";
      ASSERT_TRUE(session_.Click("BtnAlarmSetPage"));
      ASSERT_TRUE(session_.WaitForControl("btnHumanAlarmSet", kOpenMs)) << "the human alarms' plans";
      Save("05-app-FaceAlarm-plans");
      CloseMessageBoxes();
    }
    // The plates' recognition tab: three rows of filters and the plates' rows.
    if (app == "BtnLicenseRecog") {
      // The application's page shows its tabs once it has opened, which a
      // loaded machine can take a while to do after the click.
      ASSERT_TRUE(session_.WaitForControl("BtnCarRegco", kOpenMs)) << "the plates' tabs";
      ASSERT_TRUE(session_.Click("BtnCarRegco"));
      ASSERT_TRUE(session_.WaitForControl("btnQueryCar", kOpenMs)) << "the plates' recognition";
      realapp::WaitUntil([&] { return session_.probe().Find("lbCarStore").value_or(realapp::Control{}).visible; },
                         kOpenMs);
      Save("05-app-LicenseRecog-plates");
      CloseMessageBoxes();
    }
  }
  EXPECT_GT(shown, 0) << "no application of the app centre was open to the account";
  ASSERT_TRUE(session_.Click("BtnRealVideo"));

  Dialog("06-settings", "CCfgContainerDlg", [&] { return FromMenu("menu_config"); }, "BtnCancel");
  Dialog("07-feedback", "CFeedBackDlg", [&] { return FromMenu("menu_feedback"); }, "BtnClose");
  Dialog("08-message-centre", "CMsgCenterDlg", [&] { return session_.Click("BtnMsg"); }, "BtnClose");
  Dialog("09-close-choice", "CQuitDlg", [&] { return session_.Click("BtnClose"); }, "BtnClose");
  ASSERT_NO_FATAL_FAILURE(RaiseEveryBox());

  std::string error;
  ASSERT_TRUE(session_.RestartClient(false, &error)) << error;
  ASSERT_TRUE(session_.WaitForWindow("CLoginDlg"));
  session_.DismissUpdateOffer();
  Save("10-login");
  // Log in with no account: the hint beside the account field.
  ASSERT_TRUE(session_.Click("BtnLogin"));
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        const std::optional<realapp::Control> hint = session_.probe().Find("tiptext");
        return hint && hint->visible;
      },
      kOpenMs))
      << "the login hint";
  Save("10-login-hint");
}

// The tour list and a group's menu.
void FrontdeskGallery::WalkTours() {
  ASSERT_TRUE(session_.Click("BtnPollList"));
  std::optional<realapp::Control> group;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        group = session_.probe().FindText("Opening round");
        return group && group->visible;
      },
      kOpenMs))
      << "the world's tour group";
  Save("01-tours");
  // A right click on the row opens its menu once the group's devices are
  // in (the user clicks again until then).
  bool shown = false;
  for (int attempt = 0; attempt < 10 && !shown; ++attempt) {
    if (attempt % 3 == 2) session_.Click("BtnPollList");
    if (const std::optional<realapp::Control> now = session_.probe().FindText("Opening round"); now && now->visible)
      group = now;
    session_.screen().Click(group->rect.left + 20, group->rect.CentreY(), 3);
    shown = realapp::WaitUntil(
        [&] { return session_.probe().Find("menu_start_poll_group").value_or(realapp::Control{}).visible; }, 3000);
  }
  ASSERT_TRUE(shown) << "the group's menu";
  Save("01-tours-menu");
  EXPECT_TRUE(session_.screen().Key("Escape"));
  ASSERT_TRUE(session_.Click("BtnDefaultList"));
}

// Playback with the camera's record playing: the bar with its inserted
// controls, the download dialog's list, its time pop-up and custom span.
void FrontdeskGallery::WalkPlayback() {
  ASSERT_NO_FATAL_FAILURE(PlayTheCamera("ReplayWnd1"));
  Save("02-playback-playing");
  ASSERT_TRUE(OpenWindow("BtnVideoDownLoad", "CDownLoadDlg")) << "the download dialog";
  realapp::WaitUntil([&] { return session_.probe().FindText("VXD").has_value(); }, kOpenMs);
  Save("02-download-list");
  ASSERT_TRUE(session_.Click("BtnChooseTimeBegin"));
  ASSERT_TRUE(session_.WaitForControl("EditHour", kOpenMs)) << "the download time pop-up";
  Save("02-download-time");
  EXPECT_TRUE(session_.screen().Key("Escape"));
  if (WindowShown("CDownLoadDlg") && session_.probe().Find("EditHour").value_or(realapp::Control{}).visible)
    session_.Click("BtnSave");
  ASSERT_TRUE(session_.ClickIn("CDownLoadDlg", "CBoxCustomTimer")) << "the custom span's box";
  Save("02-download-custom");
  CloseMessageBoxes();
  EXPECT_TRUE(session_.ClickIn("CDownLoadDlg", "BtnClose"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return !WindowShown("CDownLoadDlg"); }, kOpenMs));
  ASSERT_NO_FATAL_FAILURE(StopTheVideos("BtnReStopAll"));
}

// Live view with the camera playing: the online check dialog by task and
// by template, what a submit of the unfinished check answers, and the
// question whether to keep it.
void FrontdeskGallery::WalkInspection() {
  ASSERT_TRUE(OpenWindow("BtnVideoStartCheck", "CDlgOnlineCheck")) << "the online check";
  Save("11-online-check");
  ASSERT_TRUE(session_.ClickIn("CDlgOnlineCheck", "BtnByTemplate"));
  realapp::WaitUntil([&] { return session_.probe().Find("EditExamScore").value_or(realapp::Control{}).visible; },
                     kOpenMs);
  Save("11-online-check-template");
  ASSERT_TRUE(session_.ClickIn("CDlgOnlineCheck", "BtnSubmit"));
  realapp::WaitUntil([&] { return WindowShown("DlgExamScore") || WindowShown("CMessageBoxDlg"); }, kOpenMs);
  Save("11-online-check-submit");
  if (WindowShown("DlgExamScore")) {
    EXPECT_TRUE(session_.ClickIn("DlgExamScore", "btnCancel"));
  }
  CloseMessageBoxes();
  ASSERT_TRUE(session_.ClickIn("CDlgOnlineCheck", "BtnClose"));
  // A check begun asks whether to keep it.
  if (realapp::WaitUntil([&] { return WindowShown("CMessageBoxDlg"); }, 3000)) {
    Save("11-online-check-keep");
    EXPECT_TRUE(session_.Click("Cancel"));
  }
  EXPECT_TRUE(realapp::WaitUntil([&] { return !WindowShown("CDlgOnlineCheck"); }, kOpenMs));
}

// The app centre's inspection lists, each tab, and one inspection's
// details.
void FrontdeskGallery::WalkInspectionLists() {
  for (const char* tab : {"BtnExamMine", "BtnExamAudit", "BtnExamTask", "BtnExamDraft", "BtnExamComplete"}) {
    const std::optional<realapp::Control> button = session_.probe().Find(tab);
    if (!button || !button->visible || !button->enabled) continue;
    ASSERT_TRUE(session_.Click(tab)) << tab;
    Save(std::string("05-app-OnLineCheck-") + (tab + 7));
    CloseMessageBoxes();
  }
  if (realapp::WaitUntil([&] { return session_.probe().Find("BtnItemDetails").value_or(realapp::Control{}).visible; },
                         kOpenMs)) {
    ASSERT_TRUE(OpenWindow("BtnItemDetails", "CDlgOCDetails"));
    Save("05-app-OnLineCheck-details");
    EXPECT_TRUE(session_.ClickIn("CDlgOCDetails", "BtnClose"));
    EXPECT_TRUE(realapp::WaitUntil([&] { return !WindowShown("CDlgOCDetails"); }, kOpenMs));
  }
}

// The camera's device configuration, page by page.
void FrontdeskGallery::WalkDeviceConfiguration() {
  const std::optional<realapp::Control> channel = session_.probe().FindText(kGalleryChannel);
  ASSERT_TRUE(channel && channel->visible) << kGalleryChannel;
  session_.screen().Click(channel->rect.CentreX(), channel->rect.CentreY(), 3);
  ASSERT_TRUE(session_.WaitForControl("DeviceParam", 10000)) << "the channel's menu";
  ASSERT_TRUE(session_.Click("DeviceParam"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return WindowShown("DeviceConfigDlg"); }, kOpenMs));
  // It opens on its first page, whose button is the chosen one.
  Save("12-device-config");
  for (const char* page : {"BtnStreamSet", "BtnPicSet", "BtnOSDSet", "BtnMoveSet", "BtnParamSet", "BtnSdCardSet",
                           "BtnKeliuSet", "BtnAiParamSet"}) {
    const bool usable = realapp::WaitUntil(
        [&] {
          const std::optional<realapp::Control> button = session_.probe().Find(page);
          return button && button->visible && button->enabled && !button->rect.Empty();
        },
        3000);
    if (!usable) continue;
    ASSERT_TRUE(session_.Click(page)) << page;
    Save(std::string("12-device-config-") + (page + 3));
    CloseMessageBoxes();
  }
  EXPECT_TRUE(session_.ClickIn("DeviceConfigDlg", "BtnClose"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return !WindowShown("DeviceConfigDlg"); }, kOpenMs));
}

// Every kind of box, raised in the running client with the language's
// widest texts and with the texts users met cut, each kept as a picture.
void FrontdeskGallery::RaiseEveryBox() {
  std::error_code ec;
  std::filesystem::create_directories(folder_ + "boxes", ec);
  const std::vector<std::string> widest = WidestKeys(language_file_, kBoxTexts);
  ASSERT_EQ(widest.size(), kBoxTexts);
  for (const GalleryBox& box : kGalleryBoxes) {
    for (size_t i = 0; i < widest.size(); ++i) {
      ASSERT_NO_FATAL_FAILURE(RaiseBox(box, widest[i], std::string(box.kind) + "-" + std::to_string(i)));
    }
  }
  for (const auto& [kind, key] : kNamedBoxTexts) {
    for (const GalleryBox& box : kGalleryBoxes) {
      if (kind == box.kind) {
        ASSERT_NO_FATAL_FAILURE(RaiseBox(box, key, kind + "-" + key));
      }
    }
  }
  const std::string path = session_.client().DataFolder() + "KeepPic/Harbour City Store 1 Entrance 20261217093000.jpg";
  for (const GalleryBox saved : {GalleryBox{"saved1", true}, GalleryBox{"saved2", true}, GalleryBox{"saved4", true}}) {
    ASSERT_NO_FATAL_FAILURE(RaiseBox(saved, path, saved.kind));
  }
  ASSERT_NO_FATAL_FAILURE(RaiseBox(GalleryBox{"weakpassword", true}, "-", "weakpassword"));
}

void FrontdeskGallery::RaiseBox(const GalleryBox& box, const std::string& text, const std::string& picture) {
  SCOPED_TRACE(std::string(box.kind) + " " + text);
  // A box is a window that shows; a tip is one window shown again, which
  // may keep its place and size for another text, so its text tells too.
  const std::set<std::string> before = ShownWindows();
  const auto tipTexts = [&] {
    return session_.probe().Text("tiptext").value_or("") + "\n" + session_.probe().Text("LBTip").value_or("");
  };
  const std::string tipsBefore = tipTexts();
  std::string error;
  ASSERT_TRUE(session_.probe().Raise(box.kind, text, &error)) << error;
  std::string raised;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        for (const std::string& window : ShownWindows()) {
          if (!before.count(window)) raised = window;
        }
        return !raised.empty() || (!box.closes && tipTexts() != tipsBefore);
      },
      kOpenMs))
      << "the box did not show";
  Save("boxes/" + picture);
  if (!box.closes) return;
  const std::string windowClass = raised.substr(0, raised.find(' '));
  EXPECT_TRUE(session_.Click("BtnClose")) << windowClass;
  EXPECT_TRUE(realapp::WaitUntil([&] { return !ShownWindows().count(raised); }, kOpenMs)) << raised << " stays";
}

TEST_F(FrontdeskGallery, EveryPageAndTheMainDialogsInEnglish) { WalkAt(true, 1920, 1080); }

TEST_F(FrontdeskGallery, EveryPageAndTheMainDialogsInChinese) { WalkAt(false, 1920, 1080); }

// A screen of 1280 by 800 pixels, where the client opens 1024 pixels wide
// and the longer texts meet the least room.
TEST_F(FrontdeskGallery, EveryPageAndTheMainDialogsOnASmallScreenInEnglish) { WalkAt(true, 1280, 800); }

TEST_F(FrontdeskGallery, EveryPageAndTheMainDialogsOnASmallScreenInChinese) { WalkAt(false, 1280, 800); }

}  // namespace
