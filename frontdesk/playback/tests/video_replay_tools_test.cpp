// The playback page's sound, zoom, full screen and cell tools, its local
// recording, point-of-sale search, download menu, store check and heat
// answers, on the fake business layer in the main window (manual clock,
// time zone fixed).
#include <apigate/cash_records.h>
#include <apigate/face_list_api.h>
#include <apigate/pos_records.h>
#include <apigate/sdk_result.h>
#include <apigate/store_records.h>
#include <hublet/hublet.h>
#include <hublet/wm_hub_ids.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/edit.h>
#include <vexor/directui/progress.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/helpers/formats.h"
#include "base/online_check_dialog.h"
#include "base/stores/device_item.h"
#include "base/stores/org_tree_cache.h"
#include "base/wm_ui_ids.h"
#include "playback/tests/recording_online_check_dialog.h"
#include "playback/tests/video_replay_page_fixture.h"
#include "testkit/layout_check.h"
#include "tests/cell_mouse.h"
#include "tests/north_store.h"
#include "ui/lang_text.h"
#include "video/overlays/hot_area_dlg.h"

namespace {

// The store and device ids written into the play records. They come back in the expected widget
// requests and in the recorded dialog lines, such as "CDlgOnlineCheck.BeginCheck 101 1".
constexpr int kToolStore = 101;
constexpr int kToolCamera = 7;

// Replaces the online check dialog with one that writes its calls as lines into checkLines_, where
// Saw looks them up as whole lines. PlaysCamera, the scripted answers and missingRights then set
// the conditions a tool checks.
class FrontdeskReplayToolsTest : public ReplayPageFixture {
 protected:
  void SetUp() override {
    ReplayPageFixture::SetUp();
    hub().Script("HubletLogin.HasRight", 1);
    SetOnlineCheckDialog(std::make_unique<RecordingOnlineCheckDialog>(&checkLines_));
  }
  // The recording dialog is held outside the fixture and writes into checkLines_, so it is taken
  // out here before that member goes away with the fixture.
  void TearDown() override {
    SetOnlineCheckDialog(nullptr);
    OrgTreeCache::GetInstance()->Clear();
    ReplayPageFixture::TearDown();
  }
  bool Saw(const std::string& line) const {
    return std::find(checkLines_.begin(), checkLines_.end(), line) != checkLines_.end();
  }
  std::vector<std::string> checkLines_;
  // Cell `number` plays the North store's camera `serial` in playback.
  PlayWndInfo& PlaysCamera(int number, const char* serial = "sn-gate", const char* name = "Gate") {
    // Plays makes the record for the cell's window first; the camera's fields are then written
    // over it. The reference returned points into playStates, so a test may change further fields
    // through it but must not use it once playStates is cleared.
    Plays(number, em_Playback);
    PlayWndInfo& record = hub().qzsdk().playStates[Cell(number)->GetHWND()];
    vexbase::CopyToField(serial, record.achDeviceSn, sizeof(record.achDeviceSn));
    vexbase::CopyToField(name, record.achAlias, sizeof(record.achAlias));
    record.nStoreId = kToolStore;
    record.nDeviceAutoId = kToolCamera;
    record.nChannelIndex = 1;
    // A position other than 0 counts as a picture being there; the recording test sets 0 to get
    // the refusal for a missing one.
    record.nPosition = 3;
    return record;
  }
  std::string Note() { return vexbase::WideToUtf8(ui().Text(L"note")); }
  void ClearNote() {
    if (DirectUICore::CControlUI* note = ui().Find(L"note")) note->SetText(L"");
  }
  static std::string Text(const char* key) { return vexbase::WideToUtf8(LangText(key)); }
  DirectUICore::COptionUI* Option(const wchar_t* name) { return dynamic_cast<DirectUICore::COptionUI*>(ui().Find(name)); }
  DirectUICore::CSliderUI* Slider() { return dynamic_cast<DirectUICore::CSliderUI*>(ui().Find(L"ReplayVolumnSlider")); }
  void SetDemonstration(bool on) { hub().login().lastLogin.bExpMode = on ? 1 : 0; }
  // Builds a camera for the store tree. Device id and channel must match those in a till binding
  // or a play record, as the pair is what the page finds the camera by.
  static SdkChannelInfo NorthCamera(const char* serial, const char* name, int deviceId, int channel) {
    SdkChannelInfo record{};
    vexbase::CopyToField(serial, record.achSerial, sizeof(record.achSerial));
    vexbase::CopyToField(name, record.achAlias, sizeof(record.achAlias));
    record.nStoreId = kToolStore;
    record.nDeviceAutoId = deviceId;
    record.nChannelId = channel;
    record.nChannelStatus = 1;
    return record;
  }
};

// --- sound, zoom, full screen

struct SoundCase {
  const char* name;
  bool plays;
  // The fake's answer to CheckDeviceFunction: 0 makes the device one without sound.
  int soundFunction;
  int muted;
  const char* refusal;
};

// The click flips the option by itself before the handler runs. A refusal therefore has to put the
// look back as well as show its notice, while an accepted click sends the opposite of the mute in
// force: 0 becomes 1 and 1 becomes 0.
TEST_F(FrontdeskReplayToolsTest, TheSoundSwitchTogglesTheMuteOfASoundingCellAndOtherwiseRestoresItsLook) {
  CVideoReplayPage& page = ShownPage();
  const SoundCase cases[] = {
      {"nothing plays", false, 1, 0, "STRING_SEL_NONE_VIDEO_PLAY_VEP"},
      {"the device has no sound", true, 0, 0, "STRING_DEV_NO_SUP_VOLUMN_VEP"},
      {"sounding: mutes", true, 1, 0, nullptr},
      {"muted: sounds", true, 1, 1, nullptr},
  };
  const HWND window = Cell(1)->GetHWND();
  for (const SoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    hub().qzsdk().playStates.clear();
    hub().qzsdk().replayCalls.clear();
    if (c.plays) PlaysCamera(1);
    hub().Script("HubletQzSdk.CheckDeviceFunction", c.soundFunction);
    hub().qzsdk().muteFlags[window] = c.muted;
    // The option starts selected in each row, so a refusal that forgot to restore it would leave
    // it unselected.
    Option(L"BtnReplaySpeak")->Selected(true, false);
    ClearNote();
    ASSERT_TRUE(ui().Click(L"BtnReplaySpeak"));
    const std::vector<FakeQzSdk::ReplayCall> mutes = hub().qzsdk().ReplayCallsOf("SetMuteSpeaker");
    if (c.refusal) {
      EXPECT_EQ(Note(), Text(c.refusal));
      EXPECT_TRUE(mutes.empty());
      EXPECT_TRUE(Option(L"BtnReplaySpeak")->IsSelected()) << "the option's look before the click";
      EXPECT_EQ(vexbase::WideToUtf8(Option(L"BtnReplaySpeak")->GetToolTip()), Text("STRING_CANCEL_SPEAK_VEP"));
      continue;
    }
    ASSERT_EQ(mutes.size(), 1u);
    EXPECT_EQ(mutes[0].window, window);
    EXPECT_EQ(mutes[0].first, c.muted ? 0 : 1) << "the opposite of the mute in force";
  }
  (void)page;
}

struct VolumeCase {
  const char* name;
  bool plays;
  int soundFunction;
  int volumeInForce;
  int moved;
  const char* refusal;
  // Where the slider stands after the release; it equals the value moved to only when that value
  // was accepted.
  int sliderAfter;
  bool sets;
};

// With 40 in force, a drag to 75 sends 75 and stays there. A drag to 40 sends nothing and drops
// the slider to 0, as do both refusals.
TEST_F(FrontdeskReplayToolsTest, TheVolumeSliderSetsANewValueAndFallsToZeroOnTheValueInForceOrARefusal) {
  ShownPage();
  const VolumeCase cases[] = {
      {"nothing plays", false, 1, 40, 75, "STRING_SEL_NONE_VIDEO_PLAY_VEP", 0, false},
      {"no sound", true, 0, 40, 75, "STRING_DEV_NO_SUP_VOLUMN_VEP", 0, false},
      {"a new value", true, 1, 40, 75, nullptr, 75, true},
      {"the value in force sets nothing, the slider goes to 0", true, 1, 40, 40, nullptr, 0, false},
  };
  // The player's answer to the selected cell's sound state gives the user
  // the slider; it stays the user's when that cell's play ends.
  PlaysCamera(1);
  Send(WM_UI_TALK_STATE, reinterpret_cast<WPARAM>(Cell(1)->GetHWND()), 0);
  ASSERT_TRUE(Slider()->IsEnabled());
  for (const VolumeCase& c : cases) {
    SCOPED_TRACE(c.name);
    hub().qzsdk().playStates.clear();
    if (c.plays) PlaysCamera(1);
    hub().Script("HubletQzSdk.CheckDeviceFunction", c.soundFunction);
    hub().qzsdk().volumes[Cell(1)->GetHWND()] = c.volumeInForce;
    // The value is part of the recorded call, so the count is for this very volume; the difference
    // leaves out the rows before, which also move to 75.
    const int before = hub().CallCount("HubletQzSdk.SetSpeakerVol " + std::to_string(c.moved));
    ClearNote();
    // The drag stands at the value given up to the release; the handler
    // may put the slider back then.
    EXPECT_EQ(DragSliderTo(Slider(), c.moved), c.sliderAfter == c.moved);
    EXPECT_EQ(Note(), c.refusal ? Text(c.refusal) : std::string());
    EXPECT_EQ(Slider()->GetValue(), c.sliderAfter);
    EXPECT_EQ(hub().CallCount("HubletQzSdk.SetSpeakerVol " + std::to_string(c.moved)) - before, c.sets ? 1 : 0);
  }
}

// The page reads mute and volume for the window named in the message. The main window is no cell,
// so the look must stay; cell 2 then shows its mute, and its volume of 35 appears even while the
// slider is disabled because nothing plays there.
TEST_F(FrontdeskReplayToolsTest, ATalkStateOfACellShowsItsMuteAndVolumeAndOfAnyOtherWindowIsLeftAlone) {
  ShownPage();
  const HWND two = Cell(2)->GetHWND();
  hub().qzsdk().muteFlags[two] = 1;
  hub().qzsdk().volumes[two] = 35;
  Option(L"BtnReplaySpeak")->Selected(false, false);
  Send(WM_UI_TALK_STATE, reinterpret_cast<WPARAM>(Main()), 0);
  EXPECT_FALSE(Option(L"BtnReplaySpeak")->IsSelected());

  Send(WM_UI_TALK_STATE, reinterpret_cast<WPARAM>(two), 0);
  EXPECT_TRUE(Option(L"BtnReplaySpeak")->IsSelected()) << "muted";
  EXPECT_EQ(vexbase::WideToUtf8(Option(L"BtnReplaySpeak")->GetToolTip()), Text("STRING_CANCEL_SPEAK_VEP"));
  EXPECT_FALSE(Slider()->IsEnabled()) << "the cell plays nothing";
  EXPECT_EQ(Slider()->GetValue(), 35);

  PlaysCamera(2);
  hub().qzsdk().muteFlags[two] = 0;
  Send(WM_UI_TALK_STATE, reinterpret_cast<WPARAM>(two), 0);
  EXPECT_FALSE(Option(L"BtnReplaySpeak")->IsSelected());
  EXPECT_EQ(vexbase::WideToUtf8(Option(L"BtnReplaySpeak")->GetToolTip()), Text("STRING_SPEAK_VEP"));
  EXPECT_TRUE(Slider()->IsEnabled());
  DirectUICore::CControlUI* listen = Cell(2)->FindControl(L"BtnTymbr");
  ASSERT_NE(listen, nullptr);
  EXPECT_EQ(listen->GetBorderSize(), 0);
  // Writes the same record again and changes one field through the reference; state 2 is what
  // gives the listening button its border and its playing picture.
  PlaysCamera(2).nAudioState = 2;
  Send(WM_UI_TALK_STATE, reinterpret_cast<WPARAM>(two), 0);
  EXPECT_EQ(listen->GetBorderSize(), 2) << "the listening button sounds";
  EXPECT_EQ(listen->GetBorderColor(), 0xFFFF860Du);
  EXPECT_NE(std::wstring(listen->GetBkImage()).find(L"tymbr_playing.png"), std::wstring::npos);
}

// Cells 1 and 3 play and the other cells are empty, so one pass over the page gives two calls.
// Switching on resets the zoom; switching off gives a device its kept ratio mode back, or resets
// the zoom when the mode is 0.
TEST_F(FrontdeskReplayToolsTest, TheZoomSwitchSetsTheFlagAndResetsOnlyPlayingCellsKeepingARatioModeOfTheDevice) {
  ShownPage();
  PlaysCamera(1);
  PlaysCamera(3, "sn-till");
  hub().Script("HubletDevice.GetDeviceWndRatio", 1);
  // The switch starts selected; the click reads it unselected: zoom on,
  // every playing cell's zoom reset.
  ASSERT_TRUE(ui().Click(L"BtnReplayScale"));
  EXPECT_EQ(ReplayWndList::GetInstance()->zoomMode, 1);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.SetWindowScale 0.0"), 2) << "the two playing cells, not the empty 23";
  // Switching on must leave the ratio alone although the devices keep mode 1.
  EXPECT_EQ(hub().CallCount("HubletQzSdk.SetWindowRatio 1"), 0);
  // Read selected: zoom off; the devices keep ratio mode 1, which they get back.
  ASSERT_TRUE(ui().Click(L"BtnReplayScale"));
  EXPECT_EQ(ReplayWndList::GetInstance()->zoomMode, 0);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.SetWindowRatio 1"), 2);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.SetWindowScale 0.0"), 2);
  hub().Script("HubletDevice.GetDeviceWndRatio", 0);
  ASSERT_TRUE(ui().Click(L"BtnReplayScale")) << "starts selected: the click reads it unselected";
  EXPECT_EQ(ReplayWndList::GetInstance()->zoomMode, 1);
  ASSERT_TRUE(ui().Click(L"BtnReplayScale"));
  EXPECT_EQ(ReplayWndList::GetInstance()->zoomMode, 0);
  // The count runs through the whole test: 2 from the first click, none from the second because
  // the ratio mode was restored, then 2 from each of the last two.
  EXPECT_EQ(hub().CallCount("HubletQzSdk.SetWindowScale 0.0"), 6) << "without a kept mode the zoom is reset";
}

// The first parameter says whose full screen is answered. Mark 2 is ignored although the flag is
// already 1; with mark 1 the option follows the flag in both directions.
TEST_F(FrontdeskReplayToolsTest, TheFullScreenAnswerShowsTheCellFullScreenFlagOnlyForItsOwnMark) {
  ShownPage();
  ReplayWndList::GetInstance()->cellFullScreen = 1;
  Send(WM_UI_PAGE_FULLSCREEN, 2, 0);
  EXPECT_FALSE(Option(L"BtnReplayFull")->IsSelected());
  Send(WM_UI_PAGE_FULLSCREEN, 1, 0);
  EXPECT_TRUE(Option(L"BtnReplayFull")->IsSelected());
  ReplayWndList::GetInstance()->cellFullScreen = 0;
  Send(WM_UI_PAGE_FULLSCREEN, 1, 0);
  EXPECT_FALSE(Option(L"BtnReplayFull")->IsSelected());
}

struct ReplayCreateEventCase {
  const char* name;
  // The scripted answer to GetAuthoritySwitch 3; 0 means switched off.
  int authority;
  bool right;
  bool plays;
  const char* refusal;
};

// The first row fails all three checks and shows the text of the switch, which proves that the
// switch comes first. The next rows fail one check each. A refusal must not send a widget request.
TEST_F(FrontdeskReplayToolsTest, CreatingAnEventChecksTheSwitchFirstThenTheRightAndThePlayBeforeAskingTheWidget) {
  CVideoReplayPage& page = ShownPage();
  const ReplayCreateEventCase cases[] = {
      {"switched off, no right either", 0, false, false, "STRING_NO_SUPPORT"},
      {"no right", 1, false, true, "STRING_EVENT_RIGHT_TIP_VEP"},
      {"nothing plays", 1, true, false, "STRING_NO_VIDEO_WND_TIP_MDP"},
      {"asks the widget", 1, true, true, nullptr},
  };
  for (const ReplayCreateEventCase& c : cases) {
    SCOPED_TRACE(c.name);
    hub().qzsdk().playStates.clear();
    hub().qzsdk().widgetChecks.clear();
    if (c.plays) PlaysCamera(1);
    hub().Script("HubletQzSdk.GetAuthoritySwitch 3", c.authority);
    // Right 30 is the one this button needs; the same number comes back in the third field of the
    // request.
    hub().login().missingRights = c.right ? std::vector<int>{} : std::vector<int>{30};
    ClearNote();
    ASSERT_TRUE(ui().Click(L"BtnReplayCreateEvent"));
    if (c.refusal) {
      EXPECT_EQ(Note(), Text(c.refusal));
      EXPECT_TRUE(hub().qzsdk().widgetChecks.empty());
      continue;
    }
    ASSERT_EQ(hub().qzsdk().widgetChecks.size(), 1u);
    int32_t fields[7];
    // Copies the first 28 bytes of the request into seven numbers to compare them in one go. This
    // holds as long as the request starts with seven 32-bit fields in this order.
    std::memcpy(fields, &hub().qzsdk().widgetChecks[0], sizeof(fields));
    // The window travels in a 32-bit field, so the handle is narrowed the same way here. Windows
    // keeps the meaningful part of a window handle in 32 bits, so nothing is lost.
    const int32_t window = static_cast<int32_t>(VexHandleValue(Cell(1)->GetHWND()));
    const std::vector<int32_t> expected{kToolStore, 1000067, 30, 0, window, 0, 0};
    EXPECT_EQ(std::vector<int32_t>(fields, fields + 7), expected);
  }
  (void)page;
}

// The snapshot and report-event buttons hand the selected cell's window to
// the main window.
struct ToolMessageLog {
  // A window procedure is a plain function without an object, so the old procedure and the
  // messages seen have to be static.
  static inline WNDPROC previous = nullptr;
  static inline std::vector<std::pair<UINT, WPARAM>> seen;
  // The two messages are noted and answered here, so the main window's own handling of them does
  // not run; the rest goes to the procedure that was there before.
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_UI_SNAPSHOT || msg == WM_UI_REPORT_EVENT) {
      seen.emplace_back(msg, wParam);
      return 0;
    }
    return CallWindowProcW(previous, hwnd, msg, wParam, lParam);
  }
};

TEST_F(FrontdeskReplayToolsTest, SnapshotAndReportEventSendTheSelectedCellsWindowToTheMainWindow) {
  ShownPage();
  ASSERT_TRUE(ui().Click(L"BtnReFourScreen"));
  celltest::ClickCell(Cell(3)->GetHWND());
  // The list is static and would still hold the messages of an earlier run.
  ToolMessageLog::seen.clear();
  ToolMessageLog::previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(Main(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ToolMessageLog::Proc)));
  ASSERT_TRUE(ui().Click(L"BtnReplaySnapShot"));
  // The button sits in a layout that may be hidden, and a click needs a visible control.
  ui().Find(L"ly_replay_report_event")->SetVisible(true);
  ui().Pump();
  ASSERT_TRUE(ui().Click(L"BtnReplayReportEvent"));
  // Put back before the comparison, so that later messages go to the main window's own procedure
  // again.
  SetWindowLongPtrW(Main(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ToolMessageLog::previous));
  const WPARAM three = reinterpret_cast<WPARAM>(Cell(3)->GetHWND());
  const std::vector<std::pair<UINT, WPARAM>> expected{{WM_UI_SNAPSHOT, three}, {WM_UI_REPORT_EVENT, three}};
  EXPECT_EQ(ToolMessageLog::seen, expected);
}

// --- local recording

struct ReplayRecordingCase {
  const char* name;
  // The flags stand in the order in which the recording checks them. One row has both the pause
  // and the missing picture set, and the pause must win.
  bool demonstration;
  bool plays;
  bool withoutRight;
  bool virtualDevice;
  bool paused;
  bool noPicture;
  bool folderMissing;
  const char* refusal;
};

// Separators in a name become underscores and the dots stay, so "North/../Gate" gives
// "North_.._Gate" and cannot lead out of the record folder; "Cam\1" gives "Cam_1". A refused row
// must leave neither a start call nor a kept file name.
TEST_F(FrontdeskReplayToolsTest, ARecordingIsRefusedByEachCheckInTurnAndOtherwiseStartsUnderASafeName) {
  CVideoReplayPage& page = ShownPage();
  const ReplayRecordingCase cases[] = {
      {"demonstration login", true, true, false, false, false, false, false, "STRING_NO_PRO_TIP"},
      {"nothing plays", false, false, false, false, false, false, false, "STRING_SEL_NONE_VIDEO_PLAY_VEP"},
      {"without right 14", false, true, true, false, false, false, false, "STRING_RECORD_RIGHT_TIP_VEP"},
      {"virtual device", false, true, false, true, false, false, false, "STRING_DEV_NO_SUP_RECORD_VEP"},
      {"paused, and no picture", false, true, false, false, true, true, false, "STRING_PAUSE_RECORD_TIP"},
      {"no picture yet", false, true, false, false, false, true, false, "STRING_NO_VIEW_TIP_VEP"},
      {"no record folder", false, true, false, false, false, false, true, "STRING_RECORDSAVE_TIP"},
      {"all checks pass", false, true, false, false, false, false, false, nullptr},
  };
  // The store's name comes from the main registry by the store id in the play record; the
  // separators in it are there to test the file name.
  SdkStoreInfo store{};
  store.nStoreId = kToolStore;
  vexbase::CopyToField(std::string("North/../Gate"), store.achStoreName, sizeof(store.achStoreName));
  hub().main().stores[kToolStore] = store;
  // The file name is appended directly, so the configured path has to end with a separator.
  const std::string folder = GetConfigPtr()->GetRecordSavePath();
  // 1 700 000 000 in the tests' zone, UTC.
  const std::string expected = folder + "North_.._Gate-Cam_1-20231114221320.mp4";
  for (const ReplayRecordingCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetDemonstration(c.demonstration);
    hub().login().missingRights = c.withoutRight ? std::vector<int>{14} : std::vector<int>{};
    hub().qzsdk().playStates.clear();
    if (c.plays) {
      PlayWndInfo& record = PlaysCamera(1, "sn-gate", "Cam\\1");
      record.nShareFlag = c.virtualDevice ? 1 : 0;
      record.nPaused = c.paused ? 1 : 0;
      record.nPosition = c.noPicture ? 0 : 3;
    }
    std::error_code error;
    // The folder is removed in each row and made again unless the row wants it missing, so no row
    // depends on the one before. The error code keeps a folder that is already gone from throwing.
    std::filesystem::remove_all(folder, error);
    if (!c.folderMissing) std::filesystem::create_directories(folder, error);
    ClearNote();
    ASSERT_TRUE(ui().Click(L"BtnReRecord"));
    if (c.refusal) {
      // The notice shows the camera's name as the player gave it, backslash included; only the
      // file name is changed.
      EXPECT_EQ(Note(), vexbase::WideToUtf8(LangFormatText(c.refusal, L"Cam\\1")));
      EXPECT_FALSE(hub().Called("HubletQzSdk.StartRecordMp4 " + expected));
      EXPECT_TRUE(page.recording().RecordFile().empty());
      continue;
    }
    EXPECT_TRUE(hub().Called("HubletQzSdk.StartRecordMp4 " + expected))
        << "store and camera names made one path component each, then the local time in two-digit fields";
    EXPECT_EQ(vexbase::WideToUtf8(page.recording().RecordFile()), expected);
  }
  SetDemonstration(false);
}

TEST_F(FrontdeskReplayToolsTest, ARecordPathLongerThanThePlayerTakesIsRefusedNotCut) {
  CVideoReplayPage& page = ShownPage();
  // The temporary text lives until the end of this call, which is enough because PlaysCamera
  // copies it into the record.
  PlaysCamera(1, "sn-gate", std::string(300, 'c').c_str());
  SdkStoreInfo store{};
  store.nStoreId = kToolStore;
  // Fills the name up to its last byte but one; the zero from the initialised record stays as the
  // end of the text.
  std::memset(store.achStoreName, 's', sizeof(store.achStoreName) - 1);
  hub().main().stores[kToolStore] = store;
  // A record folder deep enough that folder and name pass 2047 bytes.
  const std::string folder = GetConfigPtr()->GetRecordSavePath() + std::string(200, 'd') + "/" +
                             std::string(200, 'e') + "/" + std::string(200, 'f') + "/" + std::string(200, 'g') + "/" +
                             std::string(200, 'h') + "/" + std::string(200, 'i') + "/" + std::string(200, 'j') + "/" +
                             std::string(200, 'k') + "/" + std::string(200, 'l') + "/" + std::string(200, 'm') + "/" +
                             std::string(200, 'n') + "/";
  // Eleven parts of 200 characters and a separator make 2211 bytes, past 2047 even before the file
  // name. Each part stays under the usual limit of 255 for one name, so the folder can really be
  // made.
  hub().config().recordSavePath = folder;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // A missing folder gives the same notice as a path that is too long. This check makes sure that
  // the length is what gets refused.
  ASSERT_TRUE(std::filesystem::is_directory(folder));
  ClearNote();
  ASSERT_TRUE(ui().Click(L"BtnReRecord"));
  EXPECT_EQ(Note(), Text("STRING_RECORDSAVE_TIP"));
  EXPECT_TRUE(page.recording().RecordFile().empty());
  // Looks at the start of each recorded call, so a start under a shortened path would be found
  // too.
  for (const std::string& call : hub().Calls()) EXPECT_NE(call.rfind("HubletQzSdk.StartRecordMp4", 0), 0u) << call;
}

// The page learns of a recording from messages and asks the player which window records. So the
// button acts on the recording in force, not on the selected cell: it is started on cell 2 and
// stopped with cell 1 selected.
TEST_F(FrontdeskReplayToolsTest, TheButtonStopsARecordingAnotherPageStartedAndTheEndResetsTheLookAndClocks) {
  CVideoReplayPage& page = ShownPage();
  ASSERT_TRUE(ui().Click(L"BtnReFourScreen"));
  PlaysCamera(2);
  celltest::ClickCell(Cell(2)->GetHWND());
  std::error_code error;
  std::filesystem::create_directories(GetConfigPtr()->GetRecordSavePath(), error);
  ASSERT_TRUE(ui().Click(L"BtnReRecord"));
  ASSERT_FALSE(page.recording().RecordFile().empty());
  // Set before the message, because the page has to find the recording cell when the message
  // arrives.
  hub().qzsdk().recordingWindow = Cell(2)->GetHWND();
  Send(WM_UI_RECORD_STARTED, 0, 0);
  EXPECT_EQ(ui().Text(L"LbReRecordVideo"), LangText("STRING_STOP_RECORD_VDP"));
  // A clock that runs starts at 0; -1 means that the cell does not record.
  EXPECT_EQ(Cell(2)->RecordingSeconds(), 0) << "the recording cell's clock runs";
  EXPECT_EQ(Cell(1)->RecordingSeconds(), -1);

  celltest::ClickCell(Cell(1)->GetHWND());
  ASSERT_TRUE(ui().Click(L"BtnReRecord"));
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StopRecordMp4"), 1) << "whichever cell is selected";
  hub().qzsdk().recordingWindow = nullptr;
  ClearNote();
  // The first parameter is 0 for a recording that ended by itself and brings the notice; the
  // hidden page below gets 1.
  Send(WM_UI_RECORD_STOPPED, 0, 0);
  EXPECT_EQ(Note(), Text("STRING_RECORD_END_VEP")) << "ended without the user: a notice";
  EXPECT_EQ(ui().Text(L"LbReRecordVideo"), LangText("STRING_RECORD_VDP"));
  EXPECT_EQ(Cell(2)->RecordingSeconds(), -1);
  EXPECT_TRUE(page.recording().RecordFile().empty());

  // With the page hidden only the button and clocks change.
  PlaysCamera(1);
  ASSERT_TRUE(ui().Click(L"BtnReRecord"));
  ASSERT_FALSE(page.recording().RecordFile().empty());
  hub().qzsdk().recordingWindow = Cell(1)->GetHWND();
  Send(WM_UI_RECORD_STARTED, 0, 0);
  ASSERT_EQ(Cell(1)->RecordingSeconds(), 0);
  celltest::ClickCell(Cell(1)->GetHWND());
  // Hidden while the recording runs, so the end arrives with the page out of sight: no notice and
  // no dialog, but label, clock and file name must still be put back for the next time it is
  // shown.
  ui().Find(L"VideoReplayLayout")->SetVisible(false);
  ClearNote();
  Send(WM_UI_RECORD_STOPPED, 1, 0);
  EXPECT_EQ(Note(), "");
  EXPECT_EQ(GetAppContext()->hRecordSusDlg, nullptr);
  EXPECT_EQ(ui().Text(L"LbReRecordVideo"), LangText("STRING_RECORD_VDP"));
  EXPECT_EQ(Cell(1)->RecordingSeconds(), -1);
  ui().Find(L"VideoReplayLayout")->SetVisible(true);
}

// --- point-of-sale search

TEST_F(FrontdeskReplayToolsTest, WithoutTheCashOverlayRightThePanelHasNoSearchRegion) {
  // Taken away before the page is shown, since the panel is built without the region when the
  // right is missing.
  hub().login().missingRights = {70};
  ShownPage();
  EXPECT_EQ(ui().Find(L"EditPosSearch"), nullptr);
  EXPECT_EQ(ui().Find(L"VtCashDevSelect"), nullptr);
  SdkResult result{};
  result.nExtra = 1;
  const int32_t counts[2] = {5, 2};
  // The answer is a good one, marked 1, so nothing but the missing region keeps it from being
  // shown. The handlers have to cope with controls that are not there.
  hub().EmitRecords(WM_HUB_CASH_STATISTICS_RSP, &result, sizeof(result), counts, sizeof(counts));
  ui().Pump();
  Send(WM_UI_POS_QUERY_FAILED, 0, 0);
  EXPECT_TRUE(hub().qzsdk().tradeSearches.empty());
}

// The limit counts UTF-8 bytes, not characters. Digits fill all 49; a three-byte character must go
// whole or not at all, so 48 are used. A cut inside a character would leave bytes that do not
// convert back, which the round trip below would show.
TEST_F(FrontdeskReplayToolsTest, AnOrderNumberIsSentCutToFortyNineBytesOnACharacterBoundary) {
  EXPECT_EQ(CReplayPosSearch::PosOrderNumber(std::wstring(60, L'7')), std::string(49, '7'));
  const std::string cut = CReplayPosSearch::PosOrderNumber(std::wstring(60, L'单'));
  EXPECT_EQ(cut.size(), 48u) << "16 three-byte characters; a 17th would pass 49";
  EXPECT_EQ(vexbase::Utf8ToWide(cut), std::wstring(16, L'单'));
  EXPECT_EQ(CReplayPosSearch::PosOrderNumber(L"A-1234"), "A-1234");
}

// The placeholder is ordinary text in the field, so the search has to tell it from an order number
// by itself. The test goes through focus, an empty field, the placeholder and a typed number, and
// just the last one sends a request.
TEST_F(FrontdeskReplayToolsTest, TheSearchFieldSendsWhatWasTypedNeverItsPlaceholder) {
  ShownPage();
  auto* edit = dynamic_cast<DirectUICore::CEditUI*>(ui().Find(L"EditPosSearch"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetText(), LangText("STRING_CASH_SEARCH_TIP")) << "the layout's placeholder";
  ASSERT_TRUE(ui().Click(L"EditPosSearch"));
  EXPECT_EQ(edit->GetText(), L"") << "the placeholder goes while the field has the focus";
  ASSERT_TRUE(ui().Key(VK_RETURN));
  ui().Pump();
  EXPECT_TRUE(hub().qzsdk().tradeSearches.empty()) << "return on the empty field";
  // The click takes the focus from the field, which brings the placeholder back; the search must
  // not send it.
  ASSERT_TRUE(ui().Click(L"BtnPosSearch"));
  EXPECT_EQ(edit->GetText(), LangText("STRING_CASH_SEARCH_TIP")) << "restored once the field lost the focus empty";
  EXPECT_TRUE(hub().qzsdk().tradeSearches.empty()) << "the search button on the placeholder";
  ASSERT_TRUE(ui().Type(L"EditPosSearch", std::wstring(60, L'9')));
  ASSERT_TRUE(ui().Click(L"BtnPosSearch"));
  ASSERT_EQ(hub().qzsdk().tradeSearches.size(), 1u);
  EXPECT_EQ(hub().qzsdk().tradeSearches[0], std::string(49, '9'));
}

// The first parameter is the result, the second a pair of numbers: trades, then stores. The pair
// 12 and 3 is sent twice and only the mark differs, so an empty label after the first answer is
// due to the mark.
TEST_F(FrontdeskReplayToolsTest, YesterdaysStatisticsShowOnlyForASuccessfulAnswerMarkedOne) {
  ShownPage();
  SdkResult result{};
  const int32_t counts[2] = {12, 3};
  result.nExtra = 2;
  Send(WM_UI_CASH_STATISTICS, reinterpret_cast<WPARAM>(&result), reinterpret_cast<LPARAM>(counts));
  EXPECT_EQ(ui().Text(L"LbYesterdayCashNum"), L"") << "second field not 1";
  result.nExtra = 1;
  Send(WM_UI_CASH_STATISTICS, reinterpret_cast<WPARAM>(&result), reinterpret_cast<LPARAM>(counts));
  EXPECT_EQ(ui().Text(L"LbYesterdayCashNum"), LangFormat("STRING_CASH_PRESENT_NUM_SY", 12));
  EXPECT_EQ(ui().Text(L"LbYesterdayCashStore"), LangFormat("STRING_CASH_PRESENT_STORE_SY", 3));
  ClearNote();
  Send(WM_UI_POS_QUERY_FAILED, 1, 0);
  EXPECT_EQ(Note(), Text("STRING_QUERY_FAIL_VEP"));
}

struct TradeSearchCase {
  const char* name;
  std::vector<int> camerasPerTrade;  // one trade per entry
  // What FindTradeVideo returns, the cameras of the trades together: two trades with one camera
  // each give 2.
  int found;
  const char* message;
};

// The till's number is stored as text, and the trade id is made from the number with "id-" before
// it, so a test can see which of the two was sent. An empty store name is allowed and makes the
// page look the name up.
TradeInfo ToolTrade(int storeId, int machine, const std::string& number, const char* time, const char* store) {
  TradeInfo trade{};
  trade.nStoreId = storeId;
  vexbase::CopyToField(std::to_string(machine), trade.achDeviceAutoId, sizeof(trade.achDeviceAutoId));
  vexbase::CopyToField(number, trade.achTradeNo, sizeof(trade.achTradeNo));
  vexbase::CopyToField("id-" + number, trade.achTradeId, sizeof(trade.achTradeId));
  vexbase::CopyToField(time, trade.achTradeTime, sizeof(trade.achTradeTime));
  vexbase::CopyToField(time, trade.achUploadTime, sizeof(trade.achUploadTime));
  vexbase::CopyToField(store, trade.achStoreName, sizeof(trade.achStoreName));
  return trade;
}

// A trade leads to its camera through the binding: till 500 in the trade, the same till in the
// binding, then device 21 on channel 1 in the store tree. Exactly one camera plays at once; with
// two nothing plays, as the user has to choose.
TEST_F(FrontdeskReplayToolsTest, FindTradeVideoCountsTheBoundCamerasOfTheTradesTills) {
  CVideoReplayPage& page = ShownPage();
  SeedNorthStore({NorthCamera("sn-till-1", "Till one", 21, 1), NorthCamera("sn-till-2", "Till two", 22, 2)});
  hub().main().cashSetting.nAdvanceTime = 10;
  const TradeSearchCase cases[] = {
      {"no trade", {}, 0, "STRING_NONE_RECORD_ORDER_VEP"},
      {"a trade whose till has no camera", {0}, 0, "STRING_NO_BIND_DEV_MRP"},
      {"one camera plays at once", {1}, 1, nullptr},
      {"two trades of one camera each", {1, 1}, 2, nullptr},
  };
  // The search results are kept under this handle value; it is a key, not a window.
  const HWND key = reinterpret_cast<HWND>(static_cast<uintptr_t>(1));
  for (const TradeSearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    hub().qzsdk().windowTrades[key].clear();
    hub().device().posMachines.clear();
    hub().qzsdk().tradePlays.clear();
    for (size_t i = 0; i < c.camerasPerTrade.size(); ++i) {
      const int machine = 500 + static_cast<int>(i);
      hub().qzsdk().windowTrades[key].push_back(
          ToolTrade(kToolStore, machine, "T-" + std::to_string(i), "2023-11-14 10:00:00", "North"));
      for (int n = 0; n < c.camerasPerTrade[i]; ++n) {
        PosBindInfo binding{};
        binding.nStoreId = kToolStore;
        binding.nPosDeviceId = machine;
        binding.nCameraDeviceId = 21 + static_cast<int>(i);
        binding.nChannelId = 1 + static_cast<int>(i);
        hub().device().posMachines[kToolStore].push_back(binding);
      }
    }
    // A till without a binding makes the page ask for the bindings again, so that row expects one
    // more request and the others none.
    const int bindRequests = hub().CallCount("HubletDevice.RequestPosBind");
    ClearNote();
    EXPECT_EQ(page.posSearch().FindTradeVideo(), c.found);
    EXPECT_EQ(Note(), c.message ? Text(c.message) : std::string());
    EXPECT_EQ(hub().CallCount("HubletDevice.RequestPosBind") - bindRequests,
              c.message && std::string(c.message) == "STRING_NO_BIND_DEV_MRP" ? 1 : 0);
    if (c.found != 1) {
      EXPECT_TRUE(hub().qzsdk().tradePlays.empty());
      continue;
    }
    ASSERT_EQ(hub().qzsdk().tradePlays.size(), 1u);
    const FakeQzSdk::TradePlay& play = hub().qzsdk().tradePlays[0];
    EXPECT_EQ(play.storeId, kToolStore);
    EXPECT_EQ(play.deviceId, 21);
    EXPECT_EQ(play.channelId, 1);
    EXPECT_EQ(play.window, Cell(1)->GetHWND());
    // The trade at 10:00:00 with a lead time of 10 seconds plays from 09:59:50.
    EXPECT_EQ(play.time, StringToTime("2023-11-14 10:00:00") - 10) << "the lead time before the trade";
    EXPECT_EQ(play.tradeNo, "id-T-0") << "the player module knows trades by id";
    ASSERT_NE(page.CurrentTrade(), nullptr) << "kept for the cell that loads the trade's video";
    EXPECT_STREQ(page.CurrentTrade()->achTradeNo, "T-0");
  }
}

// Two cameras in the answer fill the list and start nothing. The second trade has no store name,
// so its entry has to take the name from the registry by store id.
TEST_F(FrontdeskReplayToolsTest, ASearchOfTwoCamerasListsThemByTradeAndAChosenCameraPlaysItsTrade) {
  ShownPage();
  SeedNorthStore({NorthCamera("sn-till-1", "Till one", 21, 1), NorthCamera("sn-till-2", "Till two", 22, 2)});
  SdkStoreInfo store{};
  store.nStoreId = kToolStore;
  vexbase::CopyToField(std::string("North from the registry"), store.achStoreName, sizeof(store.achStoreName));
  hub().main().stores[kToolStore] = store;
  const HWND key = reinterpret_cast<HWND>(static_cast<uintptr_t>(1));
  hub().qzsdk().windowTrades[key] = {ToolTrade(kToolStore, 500, "T-0", "2023-11-14 10:00:00", "North"),
                                     ToolTrade(kToolStore, 501, "T-1", "2023-11-14 11:30:00", "")};
  for (int i = 0; i < 2; ++i) {
    PosBindInfo binding{};
    binding.nStoreId = kToolStore;
    binding.nPosDeviceId = 500 + i;
    binding.nCameraDeviceId = 21 + i;
    binding.nChannelId = 1 + i;
    hub().device().posMachines[kToolStore].push_back(binding);
  }
  // The entry's button keeps just the trade id, so the trade is put into the cache where the click
  // can find it again.
  hub().qzsdk().cachedTrades["id-T-1"] = hub().qzsdk().windowTrades[key][1];
  hub().main().cashSetting.nAdvanceTime = 10;
  Send(WM_UI_POS_DATA, 1, 0);
  EXPECT_FALSE(ui().Visible(L"VtYesterCash"));
  EXPECT_TRUE(ui().Visible(L"VtCashDevSelect"));
  auto* list = dynamic_cast<DirectUICore::CContainerUI*>(ui().Find(L"VtCashDevList"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetCount(), 6) << "two groups of label, separator and one camera";
  EXPECT_EQ(list->GetItemAt(0)->GetText(), LangText("STRING_OVERLAYTIME_SY") + L"2023-11-14 10:00:00");
  EXPECT_EQ(list->GetItemAt(0)->GetFixedHeight(), 34);
  // Three items make a group, so the second group has its label at 3, its separator at 4 and its
  // camera at 5.
  auto* second = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(5));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->FindSubControl(L"LbCashStoreV")->GetText(), L"North from the registry") << "the trade has none";
  EXPECT_EQ(second->FindSubControl(L"LbCashDeviceV")->GetText(), L"Till two");
  DirectUICore::CControlUI* button = second->FindSubControl(L"BtnCashVideoV");
  EXPECT_EQ(button->GetUserData(), L"id-T-1");
  // The tag holds the address of the device item in the tree, so the tree must stay as it is while
  // the list is in use.
  EXPECT_EQ(button->GetTag(), reinterpret_cast<uint64_t>(OrgTreeCache::GetInstance()->FindStoreDevice(kToolStore, 22, 2)));
  EXPECT_TRUE(hub().qzsdk().tradePlays.empty()) << "nothing plays before a choice";

  ASSERT_TRUE(ClickControl(button));
  ui().Pump();
  ASSERT_EQ(hub().qzsdk().tradePlays.size(), 1u);
  EXPECT_EQ(hub().qzsdk().tradePlays[0].deviceId, 22);
  EXPECT_EQ(hub().qzsdk().tradePlays[0].channelId, 2);
  // 11:30:00 less the lead time of 10 seconds, so the chosen trade's own time is used and not that
  // of the first one.
  EXPECT_EQ(hub().qzsdk().tradePlays[0].time, StringToTime("2023-11-14 11:30:00") - 10);
  EXPECT_EQ(hub().qzsdk().tradePlays[0].tradeNo, "id-T-1");

  Send(WM_UI_POS_DATA, 1, 0);
  EXPECT_EQ(list->GetCount(), 6) << "the list is emptied before it is filled again";
  ASSERT_TRUE(ui().Click(L"BtnCashSelectClose"));
  EXPECT_TRUE(ui().Visible(L"VtYesterCash"));
  EXPECT_FALSE(ui().Visible(L"VtCashDevSelect"));
}

// --- download menu and launchers

TEST_F(FrontdeskReplayToolsTest, TheDownloadButtonOffersAudioOnlyForABoundCameraWithTheListeningRight) {
  ShownPage();
  ClearNote();
  ASSERT_TRUE(ui().Click(L"BtnVideoDownLoad"));
  EXPECT_EQ(Note(), Text("STRING_DOWNLOAD_NO_PLAY_VEP"));
  EXPECT_EQ(GetAppContext()->hDownloadDlg, nullptr);

  // The device id and channel 1 are those in the play record, so the page can find the playing
  // camera in the tree.
  SeedNorthStore({NorthCamera("sn-gate", "Gate", kToolCamera, 1)});
  PlaysCamera(1);
  // The camera counts as bound from here on; whether the menu appears then depends on the rights
  // alone.
  hub().Script("HubletMain.FindTymbrBind", 1);
  hub().login().missingRights = {133};
  ASSERT_TRUE(ui().Click(L"BtnVideoDownLoad"));
  const HWND first = GetAppContext()->hDownloadDlg;
  EXPECT_NE(first, nullptr) << "without right 133 the video download opens at once";
  // The right is checked before the binding, so without right 133 the binding is not even asked
  // for.
  EXPECT_EQ(hub().CallCount("HubletMain.FindTymbrBind"), 0);

  ASSERT_TRUE(ui().Click(L"BtnVideoDownLoad"));
  ui().Pump();
  EXPECT_FALSE(IsWindow(first)) << "the first dialog closed before the second opened";
  EXPECT_NE(GetAppContext()->hDownloadDlg, nullptr);
  EXPECT_NE(GetAppContext()->hDownloadDlg, first);
  // Closing the dialog has to empty hDownloadDlg too; the next refusal is checked against that.
  SendMessageW(GetAppContext()->hDownloadDlg, WM_CLOSE, 0, 0);
  ui().Pump();

  // Right 16 allows the download as such, so its refusal comes before any choice between video and
  // audio.
  hub().login().missingRights = {16, 133};
  ClearNote();
  ASSERT_TRUE(ui().Click(L"BtnVideoDownLoad"));
  EXPECT_EQ(Note(), Text("STRING_DOWNLOAD_RIGHT_TIP_VEP"));
  EXPECT_EQ(GetAppContext()->hDownloadDlg, nullptr);
  hub().login().missingRights = {};
  ASSERT_TRUE(ui().Click(L"BtnVideoDownLoad"));
  EXPECT_NE(DirectUICore::CMenuWnd::GetCurrent(), nullptr) << "the menu";
  EXPECT_EQ(hub().CallCount("HubletMain.FindTymbrBind"), 1);
  EXPECT_EQ(GetAppContext()->hDownloadDlg, nullptr) << "a menu, not yet a dialog";
}

// --- store check

struct WidgetCase {
  const char* name;
  // False sends a null result with the message, which must be answered like an error without text.
  bool result;
  int code;
  const char* message;
  int state;
  bool demonstration;
  bool right;
  // A running check is known by the button's tag, which the test sets to 1.
  bool running;
  bool plays;
  bool virtualDevice;
  // The exact notice expected; empty means that none may appear.
  std::string note;
  bool starts;
};

// The answer is taken apart in order: a missing result or an error code, then the widget's state,
// then the login, right 90, a running check, and the selected cell. A running check raises its
// dialog and asks for no new task; a state that is not known does nothing at all.
TEST_F(FrontdeskReplayToolsTest, TheWidgetStateAnswerStartsTheCheckOnlyWhenEveryConditionHolds) {
  CVideoReplayPage& page = ShownPage();
  const WidgetCase cases[] = {
      {"no result", false, 0, "", 0, false, true, false, true, false, Text("STRING_GET_STORE_WIDGET_ERROR"), false},
      {"error without text", true, 5, "", 0, false, true, false, true, false, Text("STRING_GET_STORE_WIDGET_ERROR"), false},
      {"error with text", true, 5, "service down", 0, false, true, false, true, false, "service down", false},
      {"out of date", true, 0, "", 1, false, true, false, true, false, Text("STRING_WIDGET_OUTDATE"), false},
      {"stopped", true, 0, "", 2, false, true, false, true, false, Text("STRING_WIDGET_STOP_USE"), false},
      {"closed", true, 0, "", 3, false, true, false, true, false, Text("STRING_WIDGET_CLOSE"), false},
      {"unknown state", true, 0, "", 7, false, true, false, true, false, "", false},
      {"demonstration", true, 0, "", 0, true, true, false, true, false, Text("STRING_NO_PRO_TIP"), false},
      {"no right 90", true, 0, "", 0, false, false, false, true, false, Text("STRING_STORE_KEEP_RIGHT_VEP"), false},
      {"a check runs", true, 0, "", 0, false, true, true, true, false, "", false},
      {"nothing plays", true, 0, "", 0, false, true, false, false, false, Text("STRING_SEL_NO_RT_TIP_VEP"), false},
      {"virtual device", true, 0, "", 0, false, true, false, true, true,
       vexbase::WideToUtf8(LangFormatText("STRING_DEV_NO_SUP_ELAV_VEP", L"Gate")), false},
      {"starts", true, 0, "", 0, false, true, false, true, false, "", true},
  };
  auto* check = dynamic_cast<DirectUICore::CButtonUI*>(ui().Find(L"BtnReplayCheck"));
  ASSERT_NE(check, nullptr);
  for (const WidgetCase& c : cases) {
    SCOPED_TRACE(c.name);
    hub().qzsdk().playStates.clear();
    if (c.plays) PlaysCamera(1).nShareFlag = c.virtualDevice ? 1 : 0;
    SetDemonstration(c.demonstration);
    hub().login().missingRights = c.right ? std::vector<int>{} : std::vector<int>{90};
    check->SetTag(c.running ? 1 : 0);
    // Disabled as it is while the answer is awaited, so that its being enabled again can be seen
    // in the refused rows too.
    check->SetEnabled(false);
    // Called before the lines are cleared, so that whatever it records does not count for the row.
    GetOnlineCheckDialog().GetInstance();
    checkLines_.clear();
    const int tasks = hub().CallCount("HubletQzSdk.GetExamTask");
    SdkResult result{};
    result.nCode = c.code;
    vexbase::CopyToField(std::string(c.message), result.achReserved, sizeof(result.achReserved));
    SdkStoreWidgetParam widget{};
    widget.nStoreId = kToolStore;
    widget.nIsWidgetExpired = c.state;
    ClearNote();
    Send(WM_UI_WIDGET_STATE_REPLAY, c.result ? reinterpret_cast<WPARAM>(&result) : 0, reinterpret_cast<LPARAM>(&widget));
    EXPECT_TRUE(check->IsEnabled()) << "enabled again on every answer";
    EXPECT_EQ(Note(), c.note);
    EXPECT_EQ(hub().CallCount("HubletQzSdk.GetExamTask") - tasks, c.starts ? 1 : 0);
    EXPECT_EQ(Saw("CDlgOnlineCheck.BringToFront"), c.running);
    // The tag is 1 when a check was started now or ran before; a refusal must leave it 0, or the
    // next click would try to raise a dialog instead of asking.
    EXPECT_EQ(check->GetTag(), c.starts || c.running ? 1u : 0u);
    if (c.starts) {
      EXPECT_EQ(ui().Text(L"lbReCheckShow"), LangText("STRING_ELAV_UI_MD"));
    }
  }
  SetDemonstration(false);
  (void)page;
}

// Follows one check from click to close: the click asks for two widgets and locks the button, the
// widget answer asks for the tasks, the task answer fills and places the dialog, and closing it
// frees the button for a new check.
TEST_F(FrontdeskReplayToolsTest, ACheckAsksBothWidgetsOpensTheDialogBesideTheButtonAndClosingItResetsTheButton) {
  CVideoReplayPage& page = ShownPage();
  ClearNote();
  ASSERT_TRUE(ui().Click(L"BtnReplayCheck"));
  EXPECT_EQ(Note(), Text("STRING_SEL_NO_RT_TIP_VEP")) << "an empty cell cannot start a check";
  PlaysCamera(1);
  ASSERT_TRUE(ui().Click(L"BtnReplayCheck"));
  EXPECT_FALSE(ui().Enabled(L"BtnReplayCheck")) << "waiting for the answers";
  ASSERT_EQ(hub().qzsdk().widgetChecks.size(), 2u);
  int32_t first[7], second[7];
  std::memcpy(first, &hub().qzsdk().widgetChecks[0], sizeof(first));
  std::memcpy(second, &hub().qzsdk().widgetChecks[1], sizeof(second));
  // The third field is the right that belongs to the widget, 90 and then 30. No window is given,
  // unlike the request of the event button.
  EXPECT_EQ(std::vector<int32_t>(first, first + 7), (std::vector<int32_t>{kToolStore, 1000047, 90, 1, 0, 0, 0}));
  EXPECT_EQ(std::vector<int32_t>(second, second + 7), (std::vector<int32_t>{kToolStore, 1000067, 30, 4, 0, 0, 0}));

  SdkResult result{};
  SdkStoreWidgetParam widget{};
  Send(WM_UI_WIDGET_STATE_REPLAY, reinterpret_cast<WPARAM>(&result), reinterpret_cast<LPARAM>(&widget));
  SdkExamPageInfo task;
  task.vecTasks.resize(3);
  // Three tasks are sent so that the count shows up in the recorded line "FillStoreList 3".
  hub().EmitResult(WM_HUB_EXAM_TASK_NTF, result, reinterpret_cast<LPARAM>(&task));
  EXPECT_TRUE(Saw("CDlgOnlineCheck.ResetAssignee 101"));
  EXPECT_TRUE(Saw("CDlgOnlineCheck.FillStoreList 3"));
  EXPECT_TRUE(Saw("CDlgOnlineCheck.BeginCheck 101 1"));
  EXPECT_TRUE(hub().Called("HubletLogin.GetUserList"));
  const HWND dialog = GetOnlineCheckDialog().Window();
  ASSERT_NE(dialog, nullptr);
  RECT placed{};
  GetWindowRect(dialog, &placed);
  // The button's position is relative to the main window, so its right edge is turned into screen
  // coordinates before it is compared.
  RECT button = ui().Find(L"BtnReplayCheck")->GetPos();
  POINT anchor{button.right, 0};
  ClientToScreen(Main(), &anchor);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(Main(), MONITOR_DEFAULTTONEAREST), &monitor);
  // The dialog is 760 wide and starts at the button's right edge unless it would pass the work
  // area. With a right border of 1920 and the button ending at 1300, 2060 is too far and the left
  // side becomes 1160.
  const int expectedLeft = anchor.x + 760 > monitor.rcWork.right ? monitor.rcWork.right - 760 : anchor.x;
  EXPECT_EQ(placed.left, expectedLeft);
  EXPECT_EQ(placed.top, (monitor.rcWork.bottom - 600) / 2) << "centred on the work area";

  checkLines_.clear();
  ASSERT_TRUE(ui().Click(L"BtnReplayCheck"));
  EXPECT_TRUE(Saw("CDlgOnlineCheck.BringToFront")) << "a check runs: raise it";
  // Still the two requests of the first click: raising the dialog must not ask again.
  EXPECT_EQ(hub().qzsdk().widgetChecks.size(), 2u);

  GetOnlineCheckDialog().Close();
  EXPECT_EQ(ui().Find(L"BtnReplayCheck")->GetTag(), 0u) << "the running tag goes with the dialog";
  EXPECT_EQ(ui().Text(L"lbReCheckShow"), LangText("STRING_START_ELAV_MD"));
  ASSERT_TRUE(ui().Click(L"BtnReplayCheck"));
  EXPECT_EQ(hub().qzsdk().widgetChecks.size(), 4u) << "a new check";
  (void)page;
}

// --- heat answers

TEST_F(FrontdeskReplayToolsTest, AHeatPictureOpensTheNamedCellsHeatAreaAndAsksItsAreasAndTheDaysFlow) {
  CVideoReplayPage& page = ShownPage();
  ASSERT_TRUE(ui().Click(L"BtnReFourScreen"));
  // 22:13:20 UTC on 2023-11-14. The flow query must go back 80 000 seconds from here to the start
  // of that day.
  Scale(1)->SetCentreTime(1'700'000'000);
  ClearNote();
  // A first parameter of 1 means that there is no picture; the notice appears and no cell gets a
  // dialog.
  Send(WM_UI_HOT_KELIU, 1, 0);
  EXPECT_EQ(Note(), Text("STRING_NONE_HOTPIC"));
  EXPECT_EQ(Cell(2)->HotAreaDialog(), nullptr);

  SdkHotPicInfo heat{};
  vexbase::CopyToField(std::string("sn-heat"), heat.sn, sizeof(heat.sn));
  vexbase::CopyToField(std::string("http://pictures/heat.jpg"), heat.url, sizeof(heat.url));
  // The answer names its cell by the window handle in this field, so cell 2 gets the picture
  // although cell 1 holds the current timeline.
  heat.tag = static_cast<int32_t>(VexHandleValue(Cell(2)->GetHWND()));
  Send(WM_UI_HOT_KELIU, 0, reinterpret_cast<LPARAM>(&heat));
  ASSERT_NE(Cell(2)->HotAreaDialog(), nullptr);
  EXPECT_EQ(Cell(2)->HotAreaDialog()->pictureUrl, "http://pictures/heat.jpg");
  CDlgHotArea* overlay = Cell(2)->HotAreaDialog()->Overlay();
  ASSERT_NE(overlay, nullptr) << "the cell's heat-area overlay";
  EXPECT_STREQ(overlay->Record().sn, "sn-heat");
  EXPECT_EQ(vexbase::WideToUtf8(overlay->PicturePath()).rfind(GetConfigPtr()->GetPlayPicPath(), 0), 0u);
  // The overlay is expected on screen once this much time has passed on the manual clock.
  ui().Advance(CDlgHotArea::kPictureMs);
  EXPECT_TRUE(IsWindowVisible(overlay->GetHWND()));
  RECT over{};
  GetWindowRect(overlay->GetHWND(), &over);
  RECT cell{};
  GetWindowRect(Cell(2)->GetHWND(), &cell);
  EXPECT_EQ(over.left, cell.left + 1) << "over the cell, one pixel in";
  EXPECT_EQ(over.bottom, cell.bottom - 1);
  EXPECT_TRUE(hub().Called("HubletMain.GetHotArea"));
  ASSERT_EQ(hub().main().hotKeliuQueries.size(), 1u);
  const SdkHotKeliuParam& query = hub().main().hotKeliuQueries[0];
  EXPECT_STREQ(query.sn, "sn-heat");
  // 2023-11-14 (UTC), the day of the current timeline.
  EXPECT_EQ(query.start_time, 1'699'920'000u);
  // The end is the last second of the day, 1 700 006 399, so the next midnight is not counted in.
  EXPECT_EQ(query.end_time, 1'699'920'000u + 86399);

  ClearNote();
  Send(WM_UI_HOT_AREA, 1, 0);
  EXPECT_EQ(Note(), Text("STRING_NONE_HOTAREA"));
  // Taken after the failed answer, so the step of one below belongs to the good answer alone.
  const int redraws = Cell(2)->HotAreaDialog()->redraws;
  Send(WM_UI_HOT_AREA, 0, 0);
  EXPECT_EQ(Cell(2)->HotAreaDialog()->redraws, redraws + 1);
  EXPECT_EQ(Cell(2)->HotAreaDialog()->Overlay(), overlay) << "redrawn, not made anew";
  EXPECT_EQ(Cell(1)->HotAreaDialog(), nullptr) << "only cells with a heat-area dialog";
  (void)page;
}

// Every control name and text key the new page files use is in the
// layouts they name and in both language files.
TEST_F(FrontdeskReplayToolsTest, TheToolsFindEveryControlAndTextTheyUseInTheirLayouts) {
  const std::string source = FRONTDESK_SOURCE_DIR;
  LayoutCheckInput input;
  input.resourceFolder = source + "/ResCfg/";
  input.languageFolder = source + "/I18N/";
  // The areas with their sub-folders, and the folders of what left them: the
  // date helpers, the timeline, the heat-area and flow pop-ups, the template
  // items.
  input.sourceFolders.clear();
  // These areas are searched with their sub-folders, the four folders below just by themselves.
  for (const char* area : {"playback", "inspection", "alarms"}) {
    for (const std::string& folder : CodeFolders(source + "/" + area + "/")) input.sourceFolders.push_back(folder);
  }
  for (const char* folder : {"base/helpers", "ui/controls", "video/overlays", "base/stores"})
    input.sourceFolders.push_back(source + "/" + folder + "/");
  for (const std::string& finding : CheckLayoutsAndTexts(input)) {
    // The check reads whole areas, so findings about other pages come back as well. Those that
    // name this page's files and layouts are reported, and so is a finding with " lacks " in it,
    // whichever file it is about.
    if (finding.find("video_replay_page") != std::string::npos || finding.find(" lacks ") != std::string::npos ||
        finding.find("online_check_dialog") != std::string::npos || finding.find("Cash_Replay") != std::string::npos ||
        finding.find("hot_area_dlg") != std::string::npos || finding.find("HotArea/") != std::string::npos ||
        finding.find("muli_hot_app_page") != std::string::npos ||
        finding.find("WIDGET_CASH_DEV_ITEM_V") != std::string::npos) {
      ADD_FAILURE() << finding;
    }
  }
}

}  // namespace
