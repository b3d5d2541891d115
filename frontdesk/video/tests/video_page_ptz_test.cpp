// The live page's PTZ panel in the main window on the fake business layer,
// on the manual clock: the pad held and let go, its refusals, the speed
// options, and the preset and watch-position panel with its answers.
#include <apigate/account_records.h>
#include <apigate/sdk_records.h>
#include <apigate/sdk_result.h>
#include <hublet/play_wnd_info.h>
#include <hublet/preset_cache.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/list.h>

#include "base/stores/poll_store.h"
#include "tests/main_wnd_fixture.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "video/page/video_page.h"
#include "video/page/video_page_ptz.h"
#include "video/video_play_controller.h"
#include "video/cells/video_wnd_ui.h"

namespace {

// Drives the pan-tilt-zoom panel of the live page through real mouse clicks and window messages,
// then reads back which calls the fake business layer recorded and what the controls show. Two
// fixtures share the work: the first opens the window, fakes a live play in cell 0 and holds or
// releases pad buttons, and the second adds a channel's presets and the answers to its list
// request. A play is faked by writing a record into the fake's play states, which tells the page
// nothing, so a test must follow it with a click, a message or a step of the manual clock.
// Controls are clicked by position, so the layout has to be up to date first.
constexpr int kPtzDevice = 7;
// The recorded calls are matched as text, so these numbers reappear in the expected strings:
// "TurnDevDot 12 7 1 0" is store 12, device 7, channel 1 and the preset in row 0.
constexpr int kPtzChannel = 1;
constexpr int kPtzStore = 12;
const char kPtzSerial[] = "sn-ptz";

// Puts one live camera in cell 0 and gives the tests mouse and clock access to the panel. By
// default the login has its rights and the device supports what is asked, so a refusal test
// changes just the answer it is about.
class FrontdeskVideoPtzTest : public MainWndFixture {
 protected:
  void SetUp() override {
    MainWndFixture::SetUp();
    // The poll store is a singleton that outlives a test, so it is reset before and after; a tour
    // left behind by another test would otherwise leak into this one.
    PollGroupStore::GetInstance()->Reset();
    hub().Script("HubletLogin.HasRight", 1);
    hub().Script("HubletQzSdk.CheckDeviceFunction", 1);
  }
  void TearDown() override {
    PollGroupStore::GetInstance()->Reset();
    MainWndFixture::TearDown();
  }
  // Opens the main window on the first call and reuses it afterwards. The control panel button is
  // clicked in that first call alone, so calling this repeatedly leaves the panel as it is.
  CVideoPage& Page() {
    if (!CMainWnd::Current()) {
      Open();
      OpenControlPanel();
    }
    return *CMainWnd::Current()->videoPage();
  }
  void OpenControlPanel() {
    ui().Click(L"BtnShowRight");
    Layout();
  }
  // Brings the control positions up to date and handles what that queued. Clicks are aimed with
  // GetPos, so stale rectangles would send them to the wrong place.
  void Layout() {
    ui().ManagerOf(L"VideoLayout")->UpdateLayout();
    ui().Pump();
  }
  HWND CellWindow() { return Page().Cell(0)->GetHWND(); }
  // Writes a live play for cell 0 straight into the fake's play states. No message goes to the
  // page; a test that expects controls to change sends WM_UI_CELL_SELECTED afterwards. A share
  // flag of 1 makes the device a shared one.
  void PlayLive(int shareFlag = 0) {
    PlayWndInfo record{};
    record.hWnd = VexHandleValue(CellWindow());
    record.emState = em_RVC;
    record.nDeviceAutoId = kPtzDevice;
    record.nChannelIndex = kPtzChannel;
    record.nStoreId = kPtzStore;
    record.nShareFlag = shareFlag;
    vexbase::CopyToField(kPtzSerial, record.achDeviceSn, sizeof(record.achDeviceSn));
    vexbase::CopyToField("door camera", record.achAlias, sizeof(record.achAlias));
    hub().qzsdk().playStates[CellWindow()] = record;
  }
  POINT CentreOf(const wchar_t* name) {
    const RECT place = ui().Find(name)->GetPos();
    return {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
  }
  DirectUICore::CPaintManagerUI& Manager() { return *ui().ManagerOf(L"VideoLayout"); }
  // The left button goes down on the control and stays down.
  void Press(const wchar_t* name) {
    // A failed ASSERT in a helper leaves the helper, not the test, so the calling test runs on and
    // reports its own failures as well.
    ASSERT_TRUE(ui().Visible(name)) << vexbase::WideToUtf8(name);
    ASSERT_TRUE(ui().ClickAt(Manager(), CentreOf(name), WM_LBUTTONDOWN, WM_MOUSEMOVE));
  }
  // Moves to the control before letting go, so the button-up lands on the same control that took
  // the press.
  void Release(const wchar_t* name) { ASSERT_TRUE(ui().ClickAt(Manager(), CentreOf(name), WM_MOUSEMOVE, WM_LBUTTONUP)); }
  // Counts the recorded calls by their text: command 3 looks for "HubletQzSdk.PlayerControl 3".
  int Moves(int command) { return hub().CallCount("HubletQzSdk.PlayerControl " + std::to_string(command)); }
  // A known text in the notice box, to tell whether an action showed one.
  void MarkNotice() { ShowNotifyMsg(L"-", Main()); }
  std::wstring Notice() { return ui().Text(L"note"); }

  CVideoPtzPanel& Panel() { return *Page().PtzPanel(); }
};

// Timeline on the manual clock: moves at 0, 5000 and 10000 ms, release at 12000 ms, stop at 12500
// ms. Each deadline is checked one millisecond early and again when it is due, so a timer that
// fires too soon fails as surely as one that fires late.
TEST_F(FrontdeskVideoPtzTest, APadButtonHeldTwelveSecondsMovesAtZeroFiveAndTenAndStopsHalfASecondAfterRelease) {
  Page();
  PlayLive();
  ui().Watch(Manager());
  Press(L"BtnVideoLeft");
  EXPECT_EQ(Moves(3), 1) << "sent on the press";
  EXPECT_EQ(Panel().HeldCommand(), 3);
  ui().Advance(CVideoPtzPanel::kPtzRepeatMs - 1);
  EXPECT_EQ(Moves(3), 1);
  ui().Advance(1);
  EXPECT_EQ(Moves(3), 2) << "again at 5 s";
  ui().Advance(CVideoPtzPanel::kPtzRepeatMs);
  EXPECT_EQ(Moves(3), 3) << "and at 10 s";
  ui().Advance(2000);
  Release(L"BtnVideoLeft");
  EXPECT_EQ(Moves(CVideoPtzPanel::kPtzStop), 0) << "the stop waits";
  ui().Advance(CVideoPtzPanel::kPtzStopDelayMs - 1);
  EXPECT_EQ(Moves(CVideoPtzPanel::kPtzStop), 0);
  ui().Advance(1);
  EXPECT_EQ(Moves(CVideoPtzPanel::kPtzStop), 1) << "500 ms after the release";
  EXPECT_EQ(Panel().HeldCommand(), 0);
  // Steps 15 s on from 12.5 s, past the 15, 20 and 25 s marks where a repeat timer left running
  // would have sent another move.
  ui().Advance(CVideoPtzPanel::kPtzRepeatMs * 3);
  EXPECT_EQ(Moves(3), 3) << "no repeat after the release";
  EXPECT_EQ(Moves(CVideoPtzPanel::kPtzStop), 1) << "one stop";

  Press(L"BtnZoomUp");
  EXPECT_EQ(Moves(5), 1);
  Release(L"BtnZoomUp");
  // The play ends between the release and the delayed stop. The cell is looked up again when the
  // stop falls due, so no second stop is sent and the notice says that nothing live is selected.
  hub().qzsdk().playStates.erase(CellWindow());
  ui().Advance(CVideoPtzPanel::kPtzStopDelayMs);
  EXPECT_EQ(Moves(CVideoPtzPanel::kPtzStop), 1) << "the cell stopped playing meanwhile";
  EXPECT_EQ(Notice(), LangText("STRING_SEL_NO_RT_WND_VCP"));
}

// One refused press: the scripted answer to the device function check, the share flag of the play,
// the demonstration flag of the login, and the key of the text the user should see.
struct PadRefusal {
  const char* name;
  const wchar_t* button;
  int functions;
  int shareFlag;
  int demo;
  const char* key;
};

// Each case breaks one condition and leaves the others as the refusal needs them. The
// demonstration case keeps the device function at 1, so its text can come from the login flag
// alone.
TEST_F(FrontdeskVideoPtzTest, APadPressIsRefusedWithOneTextAndSendsNothing) {
  const PadRefusal cases[] = {
      {"no PTZ", L"BtnVideoUp", 0, 0, 0, "STRING_DEV_NO_SUP_PTZ_VCP"},
      {"shared device", L"BtnVideoDown", 1, 1, 0, "STRING_DEV_NO_SUP_PTZ_TIP_VCP"},
      {"zoom on a demonstration login", L"BtnZoomUp", 1, 0, 1, "STRING_NO_PRO_TIP"},
      {"no zoom", L"BtnZoomDown", 0, 0, 0, "STRING_DEV_NO_SUP_ZOOM_VEP"},
  };
  Page();
  ui().Watch(Manager());
  for (const PadRefusal& c : cases) {
    SCOPED_TRACE(c.name);
    PlayLive(c.shareFlag);
    hub().Script("HubletQzSdk.CheckDeviceFunction", c.functions);
    hub().login().lastLogin.bExpMode = c.demo;
    // Sums the four commands before the press and compares the same sum afterwards, so a move sent
    // under any of them is noticed whichever button the case presses.
    const int before = hub().CallCount("HubletQzSdk.PlayerControl 1") + hub().CallCount("HubletQzSdk.PlayerControl 2") +
                       hub().CallCount("HubletQzSdk.PlayerControl 5") + hub().CallCount("HubletQzSdk.PlayerControl 6");
    Press(c.button);
    Release(c.button);
    // One repeat period of 5 s also covers the 500 ms stop delay, so a late move or a late stop
    // would both have shown by now.
    ui().Advance(CVideoPtzPanel::kPtzRepeatMs);
    // Texts with a placeholder are compared up to "%s", because the notice has a real name there.
    // Without a placeholder, find returns npos and substr keeps the whole text, so the comparison
    // is complete.
    const std::wstring expected = LangText(c.key);
    EXPECT_EQ(Notice().substr(0, expected.find(L"%s")), expected.substr(0, expected.find(L"%s")));
    EXPECT_EQ(hub().CallCount("HubletQzSdk.PlayerControl 1") + hub().CallCount("HubletQzSdk.PlayerControl 2") +
                  hub().CallCount("HubletQzSdk.PlayerControl 5") + hub().CallCount("HubletQzSdk.PlayerControl 6"),
              before);
    EXPECT_EQ(Moves(CVideoPtzPanel::kPtzStop), 0) << "nothing held, nothing to stop";
    EXPECT_EQ(Panel().HeldCommand(), 0);
  }
}

TEST_F(FrontdeskVideoPtzTest, TheSpeedOptionsFollowTheSelectedLiveDeviceAndKeepItsStoredLevel) {
  Page();
  // Tells the page about the selection by hand while no play record exists, which is the state in
  // which the speed options must be disabled.
  Send(WM_UI_CELL_SELECTED, VexHandleValue(CellWindow()), 0);
  EXPECT_FALSE(ui().Enabled(L"BtnPtzStep1")) << "nothing plays in the selected cell";
  EXPECT_EQ(ui().Tag(L"BtnPtzStep4"), 4u);

  PlayLive();
  // The level is kept per device serial. It is set before the selection message, because the
  // options are refreshed when that message arrives and not when the fake's data changes.
  hub().device().ptzSpeeds[kPtzSerial] = 2;
  Send(WM_UI_CELL_SELECTED, VexHandleValue(CellWindow()), 0);
  EXPECT_TRUE(ui().Enabled(L"BtnPtzStep1"));
  EXPECT_TRUE(ui().Selected(L"BtnPtzStep2")) << "the stored level";

  ASSERT_TRUE(ui().Click(L"BtnPtzStep4"));
  EXPECT_TRUE(hub().Called(std::string("HubletDevice.SetDevicePtzSpeed ") + kPtzSerial + " 4"));
  EXPECT_TRUE(ui().Selected(L"BtnPtzStep4"));
  EXPECT_FALSE(ui().Selected(L"BtnPtzStep2"));

  // The click itself already selects step 5. As the device now refuses, the panel has to move the
  // selection back to 4, the last level accepted, and must not send level 5.
  hub().Script("HubletQzSdk.CheckDeviceFunction", 0);
  ASSERT_TRUE(ui().Click(L"BtnPtzStep5"));
  EXPECT_EQ(Notice(), LangText("STRING_DEV_NO_SUP_PTZ_VCP"));
  EXPECT_FALSE(ui().Selected(L"BtnPtzStep5")) << "put back to the stored level";
  EXPECT_TRUE(ui().Selected(L"BtnPtzStep4"));
  EXPECT_FALSE(hub().Called(std::string("HubletDevice.SetDevicePtzSpeed ") + kPtzSerial + " 5"));

  hub().qzsdk().playStates.erase(CellWindow());
  // Overwrites the text of the refusal above, so an unchanged "-" proves that this click showed
  // nothing.
  MarkNotice();
  ASSERT_TRUE(ui().Click(L"BtnPtzStep1"));
  EXPECT_EQ(Notice(), L"-") << "a cell that is not live shows no text";
  EXPECT_FALSE(hub().Called(std::string("HubletDevice.SetDevicePtzSpeed ") + kPtzSerial + " 1"));
  Send(WM_UI_CELL_SELECTED, VexHandleValue(CellWindow()), 0);
  EXPECT_FALSE(ui().Enabled(L"BtnPtzStep4"));
  EXPECT_FALSE(ui().Selected(L"BtnPtzStep4"));
}

// Adds a channel with two presets: id 11 "door", which is set, and id 12 "preset 2", which is not.
// The service offers the names "door" and "till", so one preset has an offered name and the other
// does not.
class FrontdeskVideoPresetTest : public FrontdeskVideoPtzTest {
 protected:
  void SetUp() override {
    FrontdeskVideoPtzTest::SetUp();
    DevDotList presets{kPtzDevice, kPtzChannel, {{11, "door", 1}, {12, "preset 2", 0}}};
    hub().qzsdk().dotLists[{kPtzDevice, kPtzChannel}] = presets;
    // Held by pointer so that a test can drop it and reproduce the time before the service has
    // sent its names.
    hub().qzsdk().dotNames = std::make_unique<PresetCache>();
    for (const char* name : {"door", "till"}) {
      DevDotName entry;
      entry.point_name = name;
      hub().qzsdk().dotNames->AddDotName(entry);
    }
  }
  // The answer to the list request of a channel, as the relay sends it.
  void AnswerList(int code, int deviceAutoId = kPtzDevice) {
    SdkResult result{};
    result.nCode = code;
    DevDotList request{deviceAutoId, kPtzChannel, {}};
    Send(WM_UI_DOT_STATE, reinterpret_cast<WPARAM>(&result), reinterpret_cast<LPARAM>(&request));
    Layout();
  }
  DirectUICore::CListUI* List() { return static_cast<DirectUICore::CListUI*>(ui().Find(L"DotList")); }
  DirectUICore::CContainerUI* Item(int index) {
    return static_cast<DirectUICore::CContainerUI*>(List()->GetItemAt(index));
  }
  DirectUICore::CComboUI* NamesOf(int index) {
    return static_cast<DirectUICore::CComboUI*>(Item(index)->FindSubControl(L"CBXDotName"));
  }
  // The tools in a row are hot areas measured from the row's left edge, not controls of their own.
  // The offset is an area's left edge, and half its width is added to hit the middle.
  void ClickItem(int index, int offset) {
    const RECT place = Item(index)->GetPos();
    ASSERT_TRUE(ui().ClickAt(Manager(), {place.left + offset + CVideoPtzPanel::kHotWidth / 2, place.top + 20}));
  }
  DirectUICore::CComboUI* WatchCombo() { return static_cast<DirectUICore::CComboUI*>(ui().Find(L"CBXDotSettedName")); }
};

// Follows the panel from hidden to filled, then through an answer for another device, the two page
// messages and a failed request.
TEST_F(FrontdeskVideoPresetTest, AListAnswerFillsThePresetsWithTheirNamesAndTools) {
  Page();
  PlayLive();
  EXPECT_FALSE(ui().Visible(L"DotMain"));
  AnswerList(0);
  ASSERT_TRUE(ui().Visible(L"DotMain"));
  EXPECT_FALSE(ui().Visible(L"remain"));
  ASSERT_EQ(List()->GetCount(), 2);
  EXPECT_EQ(NamesOf(0)->GetText(), L"door") << "its own name, from the service's names";
  EXPECT_EQ(NamesOf(0)->GetCount(), 2);
  EXPECT_TRUE(Item(0)->FindSubControl(L"DotSettedItem")->IsVisible());
  EXPECT_FALSE(Item(0)->FindSubControl(L"DotSetItem")->IsVisible());
  EXPECT_EQ(NamesOf(1)->GetText(), L"preset 2") << "a name the service does not offer comes first";
  // Three entries: the preset's own name, then "door" and "till" from the service. "door" stays
  // listed but disabled, since two presets of a channel may not share a name.
  ASSERT_EQ(NamesOf(1)->GetCount(), 3);
  EXPECT_FALSE(NamesOf(1)->GetItemAt(1)->IsEnabled()) << "door is another preset's name";
  EXPECT_TRUE(NamesOf(1)->GetItemAt(2)->IsEnabled());
  EXPECT_TRUE(Item(1)->FindSubControl(L"DotSetItem")->IsVisible());
  EXPECT_EQ(WatchCombo()->GetCount(), 2) << "close watch and the one set preset";
  EXPECT_EQ(WatchCombo()->GetText(), LangText("STRING_CLOSE_WATCH"));

  AnswerList(0, kPtzDevice + 1);
  EXPECT_EQ(List()->GetCount(), 2) << "another device's answer changes nothing";
  // The two messages differ: this one empties the list and leaves the panel up for the next
  // answer, while WM_UI_VIDEO_PAGE_INIT2 below empties it and hides the panel as well.
  Send(WM_UI_VIDEO_PAGE_INIT, 0, 0);
  EXPECT_EQ(List()->GetCount(), 0);
  EXPECT_TRUE(ui().Visible(L"DotMain"));
  AnswerList(5);
  EXPECT_FALSE(ui().Visible(L"DotMain")) << "a failed list hides the panel";
  EXPECT_TRUE(ui().Visible(L"remain"));
  // Fills the list again first, so that the empty list after the next message is that message's
  // doing.
  AnswerList(0);
  Send(WM_UI_VIDEO_PAGE_INIT2, 0, 0);
  EXPECT_FALSE(ui().Visible(L"DotMain"));
  EXPECT_EQ(List()->GetCount(), 0);
}

// The same hot area sets an unset preset and deletes a set one, so both rows are clicked there.
// The expected calls carry the row, 0 or 1, and not the preset ids 11 and 12.
TEST_F(FrontdeskVideoPresetTest, TheItemsHotAreasTurnSetAndDeleteWithRight130) {
  Page();
  PlayLive();
  AnswerList(0);
  ClickItem(0, CVideoPtzPanel::kHotTurnX);
  EXPECT_TRUE(hub().Called("HubletQzSdk.TurnDevDot 12 7 1 0"));
  ClickItem(1, CVideoPtzPanel::kHotTurnX);
  EXPECT_FALSE(hub().Called("HubletQzSdk.TurnDevDot 12 7 1 1")) << "an unset preset has nowhere to turn to";

  // Entry 2 is "till", after the preset's own name and the disabled "door".
  NamesOf(1)->SelectItem(2);
  ClickItem(1, CVideoPtzPanel::kHotSetOrDeleteX);
  EXPECT_TRUE(hub().Called("HubletQzSdk.SetDevDot 7 1 1 till")) << "an unset preset is set under the chosen name";
  ClickItem(0, CVideoPtzPanel::kHotSetX);
  EXPECT_TRUE(hub().Called("HubletQzSdk.SetDevDot 7 1 0 door")) << "set again";
  ClickItem(0, 131);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.SetDevDot 7 1 0 door"), 1) << "the area at 131 does nothing";
  ClickItem(0, CVideoPtzPanel::kHotSetOrDeleteX);
  EXPECT_TRUE(hub().Called("HubletQzSdk.DelDevDot 7 1 0"));

  // From here the counts must stay at 1: each call was made once above, so a Called check could
  // not tell a refused click from the earlier one.
  hub().Script("HubletLogin.HasRight", 0);
  ClickItem(0, CVideoPtzPanel::kHotSetX);
  EXPECT_EQ(Notice(), LangText("STRING_NOT_DOT_PERMISSION"));
  ClickItem(0, CVideoPtzPanel::kHotSetOrDeleteX);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.SetDevDot 7 1 0 door"), 1);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.DelDevDot 7 1 0"), 1) << "no right, no change";
  hub().Script("HubletLogin.HasRight", 1);

  // The right is back, so the missing names are the one reason left for the set to be held back.
  hub().qzsdk().dotNames.reset();
  MarkNotice();
  ClickItem(0, CVideoPtzPanel::kHotSetX);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.SetDevDot 7 1 0 door"), 1) << "no names from the service yet";
}

TEST_F(FrontdeskVideoPresetTest, TheWatchPositionTakesWaitTimesFromFiveTo720SecondsAndCanBeClosed) {
  Page();
  PlayLive();
  // Preset 11, a wait of 30 s, enabled. It has to be in the fake before the list answer, which is
  // when the watch controls are filled.
  hub().qzsdk().dotWatchers[{kPtzDevice, kPtzChannel}] = DevDotWatcher{kPtzDevice, kPtzChannel, 11, 30, 1};
  AnswerList(0);
  ASSERT_TRUE(ui().Click(L"BtnWatch"));
  EXPECT_TRUE(ui().Visible(L"WatchPage"));
  EXPECT_FALSE(ui().Visible(L"DotPage"));
  EXPECT_FALSE(ui().Enabled(L"BtnWatch"));
  EXPECT_EQ(WatchCombo()->GetText(), L"door") << "the watch position's preset";
  EXPECT_EQ(ui().Text(L"EditInterval"), L"30");

  struct WaitCase {
    const wchar_t* text;
    bool accepted;
  };
  // Both ends of the range and their neighbours outside it, 4 and 721, plus an empty box, which
  // must be refused and not be read as a number.
  const WaitCase waits[] = {{L"4", false}, {L"721", false}, {L"", false}, {L"5", true}, {L"720", true}};
  for (const WaitCase& wait : waits) {
    SCOPED_TRACE(vexbase::WideToUtf8(wait.text));
    ui().Find(L"EditInterval")->SetText(wait.text);
    // Reset for every case, or the range text of a refused wait would still stand when an accepted
    // one is checked.
    MarkNotice();
    ASSERT_TRUE(ui().Click(L"BtnSetDevDotWatcher"));
    const std::string call = "HubletQzSdk.SetDevDotWatcher 7 1 0 " + vexbase::WideToUtf8(wait.text) + " 1";
    EXPECT_EQ(hub().Called(call), wait.accepted);
    EXPECT_EQ(Notice() == LangText("STRING_WATCH_WAIT_TIME_RANGE"), !wait.accepted);
  }

  // Entry 0 closes the watch. The call carries a wait of 5 and enable 0, although the last wait
  // typed was 720, so the box is not read for a close.
  WatchCombo()->SelectItem(0);
  ASSERT_TRUE(ui().Click(L"BtnSetDevDotWatcher"));
  EXPECT_TRUE(hub().Called("HubletQzSdk.SetDevDotWatcher 7 1 1 5 0")) << "closing the watch position";

  SdkResult ok{};
  SdkDevDotInfo closed{};
  closed.nDeviceAutoId = kPtzDevice;
  closed.nChannelId = kPtzChannel;
  closed.nEnable = 0;
  Send(WM_UI_WATCH_SET, reinterpret_cast<WPARAM>(&ok), reinterpret_cast<LPARAM>(&closed));
  EXPECT_EQ(ui().Text(L"EditInterval"), L"") << "closed";
  // This message brings a watch position in its last parameter. The 45 comes from the answer
  // itself, as the fake's cache still holds 30.
  DevDotWatcher answer{kPtzDevice, kPtzChannel, 11, 45, 1};
  Send(WM_UI_STANDARD_IMAGE_SET, reinterpret_cast<WPARAM>(&ok), reinterpret_cast<LPARAM>(&answer));
  EXPECT_EQ(ui().Text(L"EditInterval"), L"45");
  hub().Script("HubletQzSdk.ClearDevDotTurn", 1);
  SdkResult failed{};
  failed.nCode = 7;
  SdkDevDotInfo deleted{};
  deleted.nDeviceAutoId = kPtzDevice;
  deleted.nChannelId = kPtzChannel;
  deleted.nDotId = 11;
  // The refused deletion makes the panel read the cache again, so the box goes from 45 back to 30.
  // The same message with a good result clears it, because preset 11 is the one the watch position
  // uses.
  Send(WM_UI_DOT_DELETED, reinterpret_cast<WPARAM>(&failed), reinterpret_cast<LPARAM>(&deleted));
  EXPECT_EQ(ui().Text(L"EditInterval"), L"30") << "a failed deletion keeps the cached watch position";
  Send(WM_UI_DOT_DELETED, reinterpret_cast<WPARAM>(&ok), reinterpret_cast<LPARAM>(&deleted));
  EXPECT_EQ(ui().Text(L"EditInterval"), L"") << "the watch position's preset went";

  ASSERT_TRUE(ui().Click(L"BtnDot"));
  EXPECT_TRUE(ui().Visible(L"DotPage"));
  EXPECT_EQ(List()->GetCount(), 2) << "filled again from the cache";
}

}  // namespace
