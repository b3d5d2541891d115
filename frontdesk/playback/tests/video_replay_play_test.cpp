// The playback page playing at a time (debounce, the synchronous group's
// seek, the mode switch), opening devices (free cells, drops) and its play
// controls, on the fake business layer in the main window.
#include <apigate/message_records.h>
#include <apigate/store_records.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/drag_drop.h>
#include <vexor/win32/windows.h>

#include <vector>

#include "base/app_context.h"
#include "base/stores/device_item.h"
#include "base/stores/org_tree_cache.h"
#include "base/wm_ui_ids.h"
#include "playback/tests/video_replay_page_fixture.h"
#include "testkit/org_node_record.h"
#include "tests/cell_mouse.h"
#include "tests/listed_store.h"
#include "tests/live_tree_open.h"
#include "ui/lang_text.h"

namespace {

// Well before the manual clock's now (1 700 000 000).
constexpr uint32_t kPlayT = 1'699'950'000;
// Passed as the last argument of the store-listing and tree-drag calls in the camera drag test.
constexpr int kListWaitMs = 10000;
using PlayCall = FakeQzSdk::ReplayCall;

// Adds to the page fixture what playing needs: rights, devices known to the fake device module,
// and record spans. Tests press buttons, double-click timelines or send the main window its
// messages, then read the fake's call lists to see which cell was played, at what time and from
// which source. The mode is often written straight into the context, which skips the mode button's
// question and resets.
class FrontdeskReplayPlayTest : public ReplayPageFixture {
 protected:
  // The base set-up comes first, since the script goes into the fake that it prepares. Rights are
  // granted by default, so a test about a missing right takes it away itself.
  void SetUp() override {
    ReplayPageFixture::SetUp();
    hub().Script("HubletLogin.HasRight", 1);
    GetAppContext()->nSyncPlayback = 0;
  }
  // The context and the store tree are shared by the whole process; what a test left there would
  // otherwise reach the next one.
  void TearDown() override {
    GetAppContext()->nSyncPlayback = 0;
    OrgTreeCache::GetInstance()->Clear();
    ReplayPageFixture::TearDown();
  }
  // Returns the calls recorded so far under this name. A list kept in a local variable is not
  // changed by later calls, so a test can hold it while it clears the fake.
  std::vector<PlayCall> CallsOf(const char* op) { return hub().qzsdk().ReplayCallsOf(op); }
  void AddDevice(const std::string& serial, int storeId, bool shared = false) {
    SdkChannelInfo record{};
    vexbase::CopyToField(serial, record.achSerial, sizeof record.achSerial);
    vexbase::CopyToField("Cam " + serial, record.achAlias, sizeof record.achAlias);
    record.nStoreId = storeId;
    // Device id and channel are the same for all devices added here, so the store id is what tells
    // two channels apart. A test that needs several distinct channels must give them different
    // stores.
    record.nDeviceAutoId = 7;
    record.nChannelId = 1;
    record.nChannelStatus = 1;
    record.nShareDeviceFlag = shared ? 1 : 0;
    hub().device().channels[serial] = record;
  }
  // A timeline showing `serial` with a cloud record over [from, to].
  void Records(int cell, const std::string& serial, uint32_t from, uint32_t to) {
    Scale(cell)->SetDeviceSn(serial);
    Scale(cell)->SetCloudState(1);
    // Replaces whatever the fake held for the serial: the other lists of spans become empty, and a
    // time outside [from, to] counts as not recorded.
    RecordSegmentInfo info{};
    info.cloudSpans.push_back(RecordSpan{from, to});
    hub().qzsdk().recordSegments[serial] = info;
  }
  // False for a control that is missing as well as for one that is hidden.
  bool Visible(const wchar_t* name) { return ui().Find(name) && ui().Find(name)->IsVisible(); }
};

// Three double clicks on a cell's timeline, a second and half a second
// apart: the first seek runs at once, the latest of the other two 2 s
// after the second.
TEST_F(FrontdeskReplayPlayTest, RequestsForOneCellASecondApartRunTheFirstAtOnceAndTheLatestOfTheRestTwoSecondsLater) {
  CVideoReplayPage& page = ShownPage();
  AddDevice("sn-d", 40);
  Scale(1)->SetDeviceSn("sn-d");
  // The result is the time of the pixel that was clicked, which can differ from the time asked
  // for. The checks compare with it and not with kPlayT.
  const uint32_t first = SeekNear(1, kPlayT);
  ASSERT_NE(first, 0u);
  ASSERT_EQ(CallsOf("SeekAndPlayInSource").size(), 1u) << "the first runs at once";
  EXPECT_EQ(CallsOf("SeekAndPlayInSource").back().first, first);
  EXPECT_EQ(CallsOf("SeekAndPlayInSource").back().second, CVideoReplayPage::kSourceAll);
  ui().Advance(1000);
  const uint32_t second = SeekNear(1, kPlayT + 1000);
  ui().Advance(500);
  const uint32_t third = SeekNear(1, kPlayT + 2000);
  // Guards the test itself: if two of the times fell on the same pixel, the check that the third
  // replaced the second would prove nothing.
  ASSERT_TRUE(second != 0 && third != 0 && second != third && third != first) << "three times of the timeline";
  EXPECT_EQ(CallsOf("SeekAndPlayInSource").size(), 1u) << "both wait";
  EXPECT_EQ(page.Pending(1).pendingTime, third) << "the third replaced the second";
  // The second request came at 1,000 ms and the third at 1,500. 1,499 more reach 2,999, still
  // short; the next millisecond makes 3,000, two seconds after the second. The third changed the
  // waiting time without restarting the wait.
  ui().Advance(1499);
  EXPECT_EQ(CallsOf("SeekAndPlayInSource").size(), 1u);
  ui().Advance(1);
  ASSERT_EQ(CallsOf("SeekAndPlayInSource").size(), 2u) << "2 s after the second request";
  EXPECT_EQ(CallsOf("SeekAndPlayInSource").back().first, third);
  EXPECT_EQ(page.Pending(1).pendingTime, 0u);
}

TEST_F(FrontdeskReplayPlayTest, RecentTimesAndMissingRightsAreRefusedWithTheirMessages) {
  ShownPage();
  Scale(1)->SetDeviceSn("sn-d");
  // Shows the clock's own day, so that a time 200 seconds before now can be clicked on the
  // timeline.
  Scale(1)->SetDayTime(static_cast<uint32_t>(kClockStartSeconds));
  const uint32_t recent = SeekNear(1, static_cast<uint32_t>(kClockStartSeconds - 200));
  // The click lands on the nearest pixel, so the test first makes sure that it still lies within
  // the 300 seconds that are refused.
  ASSERT_GT(recent + 300, static_cast<uint32_t>(kClockStartSeconds)) << "a time of the last five minutes";
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_LARGE_PLAYBACK_TIME"));
  EXPECT_EQ(Page().Pending(1).pendingTime, 0u) << "nothing waits";
  hub().login().missingRights = {15};
  // Puts the next seek clear of the debounce, so that the missing right is what decides it.
  ui().Advance(3000);
  ASSERT_NE(SeekNear(1, kPlayT), 0u);
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_PLAYBACK_RIGHT_TIP_VEP"));
  // Waits out the debounce to show that the refused seeks were dropped and not kept for later.
  ui().Advance(CVideoReplayPage::kPendingPlayMs);
  EXPECT_TRUE(CallsOf("SeekAndPlayInSource").empty());
}

// Double clicks on the first timeline of the group: every cell recorded
// at the clicked time seeks to it.
TEST_F(FrontdeskReplayPlayTest, TheSynchronousGroupSeeksOnlyTheCellsRecordedAtTheTimeAndNeedsTwoOfThem) {
  CVideoReplayPage& page = ShownPage();
  GetAppContext()->nSyncPlayback = 1;
  ASSERT_TRUE(ui().Click(L"BtnReNineScreen"));
  ui().Pump();
  Scale(1)->SetDayTime(kPlayT);
  // Cells 2 and 5 hold the clicked time and cell 7's record starts 1,000 seconds after it, so two
  // of the three devices can join. Cell 1, whose timeline is clicked, has no device and takes no
  // part in the play.
  Records(2, "sn-2", kPlayT - 600, kPlayT + 600);
  Records(5, "sn-5", kPlayT - 60, kPlayT + 60);
  Records(7, "sn-7", kPlayT + 1000, kPlayT + 2000);
  const uint32_t clicked = SeekNear(1, kPlayT);
  // The click lands on a pixel's time; it has to stay within cell 5's 60 seconds on either side,
  // or the group would shrink to one.
  ASSERT_TRUE(clicked + 60 >= kPlayT && clicked <= kPlayT + 60) << "within cell 5's record";
  const std::vector<PlayCall> seeks = CallsOf("SeekAndPlayInSource");
  ASSERT_EQ(seeks.size(), 2u);
  EXPECT_EQ(seeks[0].window, Cell(2)->GetHWND());
  EXPECT_EQ(seeks[1].window, Cell(5)->GetHWND());
  for (const PlayCall& seek : seeks) EXPECT_EQ(seek.first, clicked) << "one absolute time for the group";
  EXPECT_EQ(ReplayWndList::GetInstance()->nSyncCount, 2);
  EXPECT_EQ(page.CurrentCell(), Cell(1)) << "the cell that was current stays current";
  // The nine timelines all move to the clicked time, including those of cells that do not play.
  for (int n = 1; n <= 9; ++n) EXPECT_EQ(Scale(n)->GetCentreTime(), clicked) << n;

  hub().qzsdk().replayCalls.clear();
  // Takes the devices from cells 5 and 7, which leaves cell 2 as the sole recorded one, below the
  // minimum of two.
  Scale(5)->SetDeviceSn("");
  Scale(7)->SetDeviceSn("");
  // The refused seek must be judged now and not wait behind the first one's debounce.
  ui().Advance(3000);
  ASSERT_NE(SeekNear(1, kPlayT), 0u);
  EXPECT_TRUE(CallsOf("SeekAndPlayInSource").empty()) << "one recorded cell plays nothing";
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_MIN_SYN_PLAYBACK_VEP"));
}

TEST_F(FrontdeskReplayPlayTest, SwitchingModesAsksOnlyWhenACellIsInUseAndARefusalKeepsTheOldMode) {
  CVideoReplayPage& page = ShownPage();
  ASSERT_TRUE(ui().Click(L"BtnSynPlayback"));
  ui().Pump();
  EXPECT_EQ(ui().ModalCount(), 0) << "nothing in use: no question";
  EXPECT_EQ(GetAppContext()->nSyncPlayback, 1);
  EXPECT_EQ(page.SplitCount(), 4) << "the group shows at least four cells";

  // A device on the timeline is enough for a cell to be in use; nothing plays in it here.
  Scale(3)->SetDeviceSn("sn-3");
  // For this box 2 refuses and 1 agrees. The answer is queued before the click that opens the box.
  ui().AnswerModal(2u);
  ASSERT_TRUE(ui().Click(L"BtnMuliPlayback"));
  ui().Pump();
  EXPECT_EQ(ui().ModalCount(), 1);
  EXPECT_EQ(GetAppContext()->nSyncPlayback, 1) << "refused";
  // The click on the other mode's button has to be undone on screen as well, so that the buttons
  // agree with the mode still in force.
  EXPECT_TRUE(ui().Selected(L"BtnSynPlayback"));
  EXPECT_EQ(Scale(3)->GetDeviceSn(), "sn-3");

  // In synchronous playback the waiting seek lies in slot 0, shared by the group, and not in the
  // slot of the cell that was clicked.
  ASSERT_TRUE(SeekTwice(2, "sn-2"));
  ASSERT_NE(page.Pending(0).pendingTime, 0u) << "the group's second seek waits";
  const int stops = hub().CallCount("HubletQzSdk.StopPlayerWindow");
  const size_t seeks = CallsOf("SeekAndPlayInSource").size();
  // Moves the source away from the default, so that the reset by the switch can be seen.
  Scale(3)->SetSourceMode(CVideoReplayPage::kSourceLocal);
  ui().AnswerModal(1u);
  ASSERT_TRUE(ui().Click(L"BtnMuliPlayback"));
  ui().Pump();
  // The count runs over the whole test: one box from the refused switch and one from this.
  EXPECT_EQ(ui().ModalCount(), 2);
  EXPECT_EQ(GetAppContext()->nSyncPlayback, 0);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StopPlayerWindow") - stops, 25) << "every cell stopped on the GUI thread";
  EXPECT_EQ(hub().OffThreadCalls(), 0);
  EXPECT_EQ(Scale(3)->GetDeviceSn(), "");
  EXPECT_EQ(Scale(3)->GetSourceMode(), CVideoReplayPage::kSourceAll);
  EXPECT_EQ(page.Pending(0).pendingTime, 0u);
  ui().Advance(CVideoReplayPage::kPendingPlayMs * 2);
  EXPECT_EQ(CallsOf("SeekAndPlayInSource").size(), seeks) << "the group's waiting seek went with the switch";
  EXPECT_TRUE(hub().Called("HubletQzSdk.ClearRecordSegments"));
  EXPECT_TRUE(hub().Called("HubletMain.RemoveTymbrAudio"));
  EXPECT_FALSE(Visible(L"BtnReClose"));
}

// The late reset after a switch (timer 5329) leaves what the group took
// since: a device dropped and played within the second keeps its cell.
TEST_F(FrontdeskReplayPlayTest, TheResetASecondAfterTheSwitchKeepsTheDevicesTheGroupTookSince) {
  CVideoReplayPage& page = ShownPage();
  ASSERT_TRUE(ui().Click(L"BtnSynPlayback"));
  ui().Pump();
  ASSERT_EQ(GetAppContext()->nSyncPlayback, 1);
  AddDevice("sn-s", 40);
  // A copy of the fake's record; the message carries a pointer to it, so it has to outlive the
  // Send.
  SdkChannelInfo device = hub().device().channels["sn-s"];
  Send(WM_UI_OPEN_REPLAY, reinterpret_cast<WPARAM>(&device), 0);
  ASSERT_EQ(Scale(1)->GetDeviceSn(), "sn-s");
  // Three kinds of cell meet the late reset: cell 1 has been given a device, cell 2 has a play
  // record, and cell 3 has neither but a changed source. Cell 3 is the one that may be reset.
  Plays(2, em_Playback);
  Scale(3)->SetSourceMode(CVideoReplayPage::kSourceLocal);
  ui().Advance(CVideoReplayPage::kAfterStopMs);
  EXPECT_EQ(Scale(1)->GetDeviceSn(), "sn-s") << "the device given after the switch stays";
  EXPECT_EQ(Scale(3)->GetSourceMode(), CVideoReplayPage::kSourceAll) << "an untouched cell is reset";
  EXPECT_EQ(page.SplitCount(), 4);
}

// One row of the free-cell test. freeCells[0] stands for cell 1, while current and chosen count
// from 1. cells is the size of the grid, with 0 and an empty list for the one-cell split.
struct FreeCellCase {
  const char* name;
  int current;
  int cells;
  std::vector<bool> freeCells;
  int chosen;
};

// ChooseFreeCell is static and gets all it needs as arguments, so no window is opened. With
// current 3 of 4 and cell 1 free, it finds 3 and 4 taken, wraps and answers 1. With current 9 in a
// four-cell grid there is no place to start from, so the whole grid is searched, its last cell
// included.
TEST_F(FrontdeskReplayPlayTest, TheFreeCellChoiceTriesTheCellsAfterTheCurrentOneWrappingAndCanChooseTheLast) {
  const FreeCellCase cases[] = {
      {"current free", 2, 4, {true, true, true, true}, 2},
      {"cells 1-3 play, 4 free", 1, 4, {false, false, false, true}, 4},
      {"all four play: the current one", 1, 4, {false, false, false, false}, 1},
      {"wraps after the last", 3, 4, {true, false, false, false}, 1},
      {"from outside the grid the last cell too", 9, 4, {false, false, false, true}, 4},
      {"outside, none free: cell 1", 9, 4, {false, false, false, false}, 1},
      {"one-cell grid: cell 1", 3, 0, {}, 1},
      {"nine cells, current 9 plays", 9, 9, {false, false, false, false, true, false, false, false, false}, 5},
  };
  for (const FreeCellCase& c : cases) {
    EXPECT_EQ(CVideoReplayPage::ChooseFreeCell(c.current, c.cells, c.freeCells), c.chosen) << c.name;
  }
}

TEST_F(FrontdeskReplayPlayTest, OpeningDevicesChecksTheDeviceFillsFreeCellsAndReplacesTheCurrentWhenNoneIsLeft) {
  CVideoReplayPage& page = ShownPage();
  ASSERT_TRUE(ui().Click(L"BtnReFourScreen"));
  ui().Pump();
  AddDevice("sn-a", 40);
  AddDevice("sn-v", 40, true);
  SdkChannelInfo virtualDevice = hub().device().channels["sn-v"];
  // The shared flag makes this a virtual device. It is refused before a play starts, with its
  // alias in the note, so the user can tell which camera was meant.
  Send(WM_UI_OPEN_REPLAY, reinterpret_cast<WPARAM>(&virtualDevice), 1);
  EXPECT_EQ(ui().Text(L"note").find(L"Cam sn-v") != std::wstring::npos, true) << "the virtual device's name";
  EXPECT_TRUE(hub().qzsdk().startedPlays.empty());

  SdkChannelInfo device = hub().device().channels["sn-a"];
  // More opens asked than cells are free: each started cell plays.
  const int expected[] = {2, 3, 4, 4};
  // Cell 1 is current and taken, so the opens go to 2, 3 and 4. With none left, the fourth
  // replaces the current cell, which by then is 4.
  Plays(1, em_Playback);
  for (int cell : expected) {
    Send(WM_UI_OPEN_REPLAY, reinterpret_cast<WPARAM>(&device), 1);
    ASSERT_FALSE(hub().qzsdk().startedPlays.empty());
    EXPECT_EQ(hub().qzsdk().startedPlays.back().window, Cell(cell)->GetHWND());
    EXPECT_EQ(page.CurrentCell(), Cell(cell));
    // The test writes the play record for the cell just started; the next search relies on it to
    // see the cell as taken.
    Plays(cell, em_Playback);
  }
  // Store 40, device 7 and channel 1 are those of the device being opened, so the tour in cell 4
  // is showing this very channel. That is refused with a note instead of being opened again.
  hub().qzsdk().playStates[Cell(4)->GetHWND()].nStoreId = 40;
  hub().qzsdk().playStates[Cell(4)->GetHWND()].nDeviceAutoId = 7;
  hub().qzsdk().playStates[Cell(4)->GetHWND()].nChannelIndex = 1;
  hub().qzsdk().playStates[Cell(4)->GetHWND()].emState = em_GroupTour;
  const size_t before = hub().qzsdk().startedPlays.size();
  Send(WM_UI_OPEN_REPLAY, reinterpret_cast<WPARAM>(&device), 1);
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_SEL_POLL_TIP_VEP"));
  EXPECT_EQ(hub().qzsdk().startedPlays.size(), before);
}

TEST_F(FrontdeskReplayPlayTest, ASynchronousGroupOneOfWhoseCellsPlaysTakesNoDevice) {
  ShownPage();
  // 2 stands for a group that already plays, while 1 in the next test is one that is still being
  // filled.
  GetAppContext()->nSyncPlayback = 2;
  AddDevice("sn-b", 40);
  SdkChannelInfo device = hub().device().channels["sn-b"];
  Send(WM_UI_OPEN_REPLAY, reinterpret_cast<WPARAM>(&device), 0);
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_QUERY_FAIL_SYN_VEP"));
  EXPECT_TRUE(Scale(1)->GetDeviceSn().empty());
  // The refusal comes before anything is asked: the timeline stays empty, and neither a token
  // request nor a play goes out.
  EXPECT_TRUE(CallsOf("GetDeviceToken").empty());
  EXPECT_TRUE(hub().qzsdk().startedPlays.empty());
}

TEST_F(FrontdeskReplayPlayTest, ASynchronousGroupTakesADeviceBeforeItsCellsPlay) {
  ShownPage();
  // With mode 1 the open fills a timeline and starts the questions about its records, where
  // multiple playback would start a play.
  GetAppContext()->nSyncPlayback = 1;
  AddDevice("sn-b", 40);
  SdkChannelInfo device = hub().device().channels["sn-b"];
  Send(WM_UI_OPEN_REPLAY, reinterpret_cast<WPARAM>(&device), 0);
  EXPECT_EQ(Scale(1)->GetDeviceSn(), "sn-b");
  ASSERT_EQ(CallsOf("GetDeviceToken").size(), 1u);
  EXPECT_EQ(CallsOf("GetDeviceToken").front().key, "sn-b");
  EXPECT_TRUE(hub().qzsdk().startedPlays.empty()) << "the group plays later, at a chosen time";
  EXPECT_EQ(CallsOf("GetDeviceToken").front().second, 1) << "the request names its cell";
  // The token answer asks the records of the cell it names, even after the
  // selection moved on.
  ASSERT_TRUE(ui().Click(L"BtnReFourScreen"));
  ui().Pump();
  celltest::ClickCell(Cell(3)->GetHWND());
  // The last argument, 1, is the cell number that the token request carried. Cell 3 is selected by
  // now, so an answer that went by the selection would ask for the wrong window.
  Send(WM_UI_DEVICE_TOKEN, 0, 1);
  ASSERT_EQ(CallsOf("GetCloudStorageContent").size(), 1u);
  EXPECT_EQ(CallsOf("GetCloudStorageContent").front().key, "sn-b");
  EXPECT_EQ(CallsOf("GetCloudStorageContent").front().window, Cell(1)->GetHWND());
  EXPECT_EQ(CallsOf("GetCloudStorageContent").front().second, 172800);
  EXPECT_EQ(CallsOf("QueryLocalHistory").size(), 1u);
}

TEST_F(FrontdeskReplayPlayTest, ACameraDraggedFromTheTreeOpensInTheCellUnderThePointerAndForeignDataDoesNothing) {
  CVideoReplayPage& page = ShownPage();
  ASSERT_TRUE(ui().Click(L"BtnReFourScreen"));
  ui().Pump();
  ASSERT_TRUE(listedstore::Show(hub(), Main(), 40, {"sn-drop"}, kListWaitMs));
  // The drop outside must leave this selection alone and the drop on cell 4 must change it, so the
  // start is pinned down first.
  ASSERT_EQ(page.CurrentCell(), Cell(1));

  // Let go below the grid: nothing opens.
  const RECT grid = ui().Find(L"VideoReplayLayout")->GetPos();
  // Two pixels below the grid, converted to screen coordinates as the drag helper takes them.
  POINT outside{grid.left + 1, grid.bottom + 2};
  ClientToScreen(Main(), &outside);
  ASSERT_TRUE(livetree::DragOntoPoint(ui(), outside, "sn-drop", 40, kListWaitMs));
  EXPECT_TRUE(hub().qzsdk().startedPlays.empty());
  EXPECT_EQ(page.CurrentCell(), Cell(1));

  ASSERT_TRUE(livetree::DragOntoCell(ui(), Cell(4)->GetHWND(), "sn-drop", 40, kListWaitMs));
  EXPECT_EQ(page.CurrentCell(), Cell(4)) << "the selection followed the pointer";
  ASSERT_EQ(hub().qzsdk().startedPlays.size(), 1u);
  EXPECT_EQ(hub().qzsdk().startedPlays.front().serial, "sn-drop");
  EXPECT_EQ(hub().qzsdk().startedPlays.front().window, Cell(4)->GetHWND());

  // Data of another format dropped after the device drag: the format comes
  // from the data, which the page does not take.
  const char foreignBytes[] = "not a chain of devices";
  // The bytes are plain text, not device records. The drop message is sent directly, with no drag
  // before it, so the format carried by the data is the one thing that tells the page to leave it
  // alone.
  DirectUICore::CDragDataUI foreign(DirectUICore::DRAG_FORMAT_POLL_ITEM, foreignBytes, sizeof foreignBytes);
  DWORD effect = 0;
  Send(DirectUICore::WM_UI_DROP, reinterpret_cast<WPARAM>(&foreign), reinterpret_cast<LPARAM>(&effect));
  // Still the one play from the camera dropped before.
  EXPECT_EQ(hub().qzsdk().startedPlays.size(), 1u);
}

TEST_F(FrontdeskReplayPlayTest, AHumanAlarmPlaysItsCameraAtItsTimeInOneCellAndAFutureTimeIsRefused) {
  // The alarm's time is text without a zone. Read as UTC, 2023-11-14 12:00:00 is 1,699,963,200,
  // the value expected at the end.
  ScopedReplayPageZone zone("UTC");
  CVideoReplayPage& page = ShownPage();
  ASSERT_TRUE(ui().Click(L"BtnReFourScreen"));
  ui().Pump();
  OrgNodeRecord store{};
  store.kind = 1;
  store.id = 40;
  store.parentId = OrgTreeCache::kRootId;
  OrgTreeCache::GetInstance()->AddNode(store);
  AddDevice("sn-alarm", 40);
  // The message names its camera by store, device and channel numbers. The tree's store needs the
  // device item for the page to get from these to a serial.
  OrgTreeCache::GetInstance()->FindStore(40)->devices.push_back(new CDeviceItem(hub().device().channels["sn-alarm"]));
  SdkMsgInfo message{};
  message.store_id = 40;
  message.device_auto_id = 7;
  message.channel_id = 1;
  vexbase::CopyToField("2023-11-14 12:00:00", message.time, sizeof message.time);
  // The map takes a copy, so the same variable is then given the later time and stored as message
  // 32. The clock stands at 22:13:20 on the 14th, which puts noon of the 15th in the future.
  hub().main().cachedMessages[{7, 31}] = message;
  vexbase::CopyToField("2023-11-15 12:00:00", message.time, sizeof message.time);
  hub().main().cachedMessages[{7, 32}] = message;

  // The future alarm goes first: it brings the page down to one cell and is then refused, so the
  // later seek count is that of message 31 alone.
  Send(WM_UI_OPEN_HUMAN_ALARM, 32);
  EXPECT_EQ(page.SplitCount(), 1) << "one cell first";
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_LARGE_PLAYBACK_TIME"));
  EXPECT_TRUE(CallsOf("SeekAndPlayInSource").empty());
  Send(WM_UI_OPEN_HUMAN_ALARM, 31);
  ASSERT_EQ(CallsOf("SeekAndPlayInSource").size(), 1u);
  EXPECT_EQ(CallsOf("SeekAndPlayInSource").front().key, "sn-alarm");
  EXPECT_EQ(CallsOf("SeekAndPlayInSource").front().window, Cell(1)->GetHWND());
  EXPECT_EQ(CallsOf("SeekAndPlayInSource").front().first, 1'699'963'200);
  EXPECT_EQ(Scale(1)->GetCentreTime(), 1'699'963'200u);
}

// One row of the motion test: the time to click, the state of the motion list's answer and the
// source the play must use.
struct MotionSeekCase {
  uint32_t t;
  int thirdState;
  int source;
};

// A double click on a device record plays from the motion-detection list
// where that list holds the time and its answer is in, else in the
// source of the button (all). Neither an earlier play nor the day shown
// decides it: with the motion list's answer in, every time it holds plays
// from it.
TEST_F(FrontdeskReplayPlayTest, ADoubleClickPlaysFromTheMotionListOnlyWhereItHoldsTheTime) {
  ShownPage();
  AddDevice("sn-m", 40);
  playback::CReplayScaleUI* scale = Scale(1);
  scale->SetDeviceSn("sn-m");
  scale->SetDayTime(kPlayT);
  RecordSegmentInfo info{};
  // The device's record covers an hour on both sides of kPlayT, the motion list just the part from
  // 3,600 to 600 seconds before it. 1,800 before lies in both, 1,800 after in the device's alone.
  // The third case repeats the first time with the motion answer still out and must fall back to
  // all sources.
  info.deviceSpans.push_back(RecordSpan{kPlayT - 3600, kPlayT + 3600});
  info.recorderSpans.push_back(RecordSpan{kPlayT - 3600, kPlayT - 600});
  hub().qzsdk().recordSegments["sn-m"] = info;
  const MotionSeekCase cases[] = {{kPlayT - 1800, 1, kRecordSourceRecorder},
                                  {kPlayT + 1800, 1, CVideoReplayPage::kSourceAll},
                                  {kPlayT - 1800, playback::CReplayScaleUI::kUnknown, CVideoReplayPage::kSourceAll}};
  for (const MotionSeekCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t << " third " << c.thirdState);
    scale->SetDeviceState(1);
    scale->SetThirdState(c.thirdState);
    // Puts the same day in view again, since the seek of the case before may have moved the
    // timeline.
    scale->SetDayTime(kPlayT);
    hub().qzsdk().replayCalls.clear();
    // Past the debounce, so each case's seek runs at once and is the one call in the list just
    // cleared.
    ui().Advance(3000);
    const uint32_t clicked = SeekNear(1, c.t);
    ASSERT_NE(clicked, 0u);
    // The nearest end of a span is 1,200 seconds from a time asked for, so a click within 300
    // stays on the intended side.
    ASSERT_LT(std::llabs(static_cast<int64_t>(clicked) - c.t), 300);
    ASSERT_EQ(CallsOf("SeekAndPlayInSource").size(), 1u);
    EXPECT_EQ(CallsOf("SeekAndPlayInSource").front().second, c.source);
  }
}

TEST_F(FrontdeskReplayPlayTest, ADayChosenForAPlayingCellPlaysThereAndAsksTheListsItsTimelineLacks) {
  ScopedReplayPageZone zone("UTC");
  ShownPage();
  AddDevice("sn-day", 40);
  Scale(1)->SetDeviceSn("sn-day");
  // The play record makes this a playing cell, so choosing a day plays there and does not just
  // move the timeline.
  Plays(1, em_Playback);
  hub().Script("HubletQzSdk.QueryLocalHistory", 1);
  ASSERT_TRUE(ui().Click(L"BtnReDay10"));
  ui().Pump();
  // 2023-11-10 at the timeline's time of day (midnight).
  const int64_t day = 1'699'574'400;
  ASSERT_EQ(CallsOf("SeekAndPlayInSource").size(), 1u);
  EXPECT_EQ(CallsOf("SeekAndPlayInSource").front().first, day);
  ASSERT_EQ(CallsOf("GetCloudStorageContent").size(), 1u) << "no record known at that time";
  EXPECT_EQ(CallsOf("GetCloudStorageContent").front().first, day);
  EXPECT_EQ(CallsOf("QueryLocalHistory").size(), 1u);
  EXPECT_EQ(hub().CallCount("HubletMain.TymbrAudioList"), 1) << "and its listening clips";

  hub().qzsdk().replayCalls.clear();
  // Covers midnight of the 11th, 86,400 seconds after the first day, by 100 seconds on both sides.
  // The page then has its answer for that time and need not ask the cloud again.
  Records(1, "sn-day", static_cast<uint32_t>(day) + 86400 - 100, static_cast<uint32_t>(day) + 86400 + 100);
  ASSERT_TRUE(ui().Click(L"BtnReDay11"));
  ui().Pump();
  // The second day follows the first within the debounce, so its seek waits; three seconds let it
  // run and make it the one call counted.
  ui().Advance(3000);
  EXPECT_TRUE(CallsOf("GetCloudStorageContent").empty()) << "the record at that time is known";
  EXPECT_EQ(CallsOf("SeekAndPlayInSource").size(), 1u);
}

// One row of the speed menu test; sync is the playback mode and items the length of the menu, 7 in
// full and 5 without its two fastest entries.
struct SpeedItemsCase {
  const wchar_t* split;
  int sync;
  bool fullRate;
  size_t items;
};

TEST_F(FrontdeskReplayPlayTest, TheSpeedMenuLeavesOutEightAndSixteenTimesWithFullFrameRateInFourCells) {
  CVideoReplayPage& page = ShownPage();
  const SpeedItemsCase cases[] = {{L"BtnReFourScreen", 0, true, 5},  {L"BtnReFourScreen", 0, false, 7},
                                  {L"BtnReOneScreen", 0, true, 7},   {L"BtnReNineScreen", 0, true, 7},
                                  {L"BtnReFourScreen", 1, true, 5},  {L"BtnReNineScreen", 1, true, 7}};
  for (const SpeedItemsCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.items << " " << c.sync);
    // The split is clicked in multiple playback and the mode is written afterwards, so that the
    // mode of the case before has no say in the click.
    GetAppContext()->nSyncPlayback = 0;
    ASSERT_TRUE(ui().Click(c.split));
    ui().Pump();
    GetAppContext()->nSyncPlayback = c.sync;
    // The box and its option are set together, as the page itself would have them for a full-rate
    // playback. No device check is run here; the test is about the menu alone.
    ui().Find(L"htFullFrameRate")->SetVisible(c.fullRate);
    dynamic_cast<DirectUICore::COptionUI*>(ui().Find(L"BtnFullFrameRate"))->Selected(c.fullRate, false);
    const std::vector<std::wstring> items = page.SpeedMenuItems();
    EXPECT_EQ(items.size(), c.items);
    // The slowest entry stays first in all the cases, which shows that the list is shortened
    // elsewhere than at its start.
    EXPECT_EQ(items.front(), L"respeed_1_4");
  }
}

TEST_F(FrontdeskReplayPlayTest, SpeedChangesAreRefusedForCloudAndMotionPlaybackAndMuteASoundingCellFirst) {
  CVideoReplayPage& page = ShownPage();
  EXPECT_FALSE(page.SetSpeed(1)) << "nothing plays";
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_SLOW_PLAY_FAIL_VEP"));
  // Audio state 2 stands for a cell with sound, which the mute checked at the end depends on.
  Plays(1, em_Playback, 2);
  PlayRequest request{};
  request.llPlayTime = kPlayT;
  request.nRecordSource = kRecordSourceCloud;
  hub().qzsdk().playRequests[Cell(1)->GetHWND()] = {request};
  // Cloud playback answers false, motion playback below answers true with a note. So true does not
  // say that a speed was sent; the call list does.
  EXPECT_FALSE(page.SetSpeed(1));
  EXPECT_TRUE(CallsOf("PlaybackControl").empty());
  hub().qzsdk().playRequests[Cell(1)->GetHWND()].front().nRecordSource = kRecordSourceRecorder;
  EXPECT_TRUE(page.SetSpeed(1));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_MOTION_NO_SPEED"));
  EXPECT_TRUE(CallsOf("PlaybackControl").empty());
  hub().qzsdk().playRequests[Cell(1)->GetHWND()].front().nRecordSource = kRecordSourceDevice;
  EXPECT_TRUE(page.SetSpeed(3));
  // A reference to the fake's own list, not a copy. The last two entries are read from the end,
  // because the order of mute and speed is what matters here.
  const std::vector<PlayCall>& calls = hub().qzsdk().replayCalls;
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2].op, "SetMuteSpeaker") << "muted before the speed changes";
  EXPECT_EQ(calls[calls.size() - 2].first, 1);
  ASSERT_EQ(CallsOf("PlaybackControl").size(), 1u);
  // The first value is the speed level asked for; the second is the full-frame-rate flag, off
  // here.
  EXPECT_EQ(CallsOf("PlaybackControl").front().first, 3);
  EXPECT_EQ(CallsOf("PlaybackControl").front().second, 0);
}

TEST_F(FrontdeskReplayPlayTest, SpacePausesAndResumesAPlaybackCellOnlyAndCloseEmptiesTheSelectedTimeline) {
  ShownPage();
  Plays(1, em_RVC);
  // Whatever the name suggests, this message toggles the pause of the selected cell. Live video
  // has nothing to pause, so the first one sends no call.
  Send(WM_UI_REPLAY_CELL_CLOSED);
  EXPECT_FALSE(hub().Called("HubletQzSdk.SetPausePlay 1")) << "live video is not paused";
  Plays(1, em_Playback);
  Send(WM_UI_REPLAY_CELL_CLOSED);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.SetPausePlay 1"), 1);
  // The paused flag is written by the test. The page takes the direction of the toggle from the
  // record, so this turns the next one into a resume.
  hub().qzsdk().playStates[Cell(1)->GetHWND()].nPaused = 1;
  Send(WM_UI_REPLAY_CELL_CLOSED);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.SetPausePlay 0"), 1);
  // The record still says paused, so this toggle is a second resume and not a pause.
  Send(WM_UI_CELL_CLOSED);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.SetPausePlay 0"), 2) << "5093 toggles too";
  ASSERT_TRUE(ui().Click(L"BtnRealVideo"));
  ui().Pump();
  Send(WM_UI_CELL_CLOSED);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.SetPausePlay 0"), 2) << "not while the live tab is in front";
  ASSERT_TRUE(ui().Click(L"BtnRecordReplay"));
  ui().Pump();

  Scale(1)->SetDeviceSn("sn-c");
  Scale(1)->SetCloudState(1);
  // The close button appears once the player reports the cell as loaded, so this message has to
  // come before the click.
  Send(WM_UI_PLAYER_LOADED, reinterpret_cast<WPARAM>(Cell(1)->GetHWND()));
  ASSERT_TRUE(ui().Click(L"BtnReClose")) << "the loaded playback shows its close button";
  ui().Pump();
  // One stop for the selected cell, unlike stop-all, which goes to all 25.
  ASSERT_EQ(CallsOf("StopPlayerWindow").size(), 1u);
  EXPECT_EQ(CallsOf("StopPlayerWindow").front().window, Cell(1)->GetHWND());
  EXPECT_EQ(Scale(1)->GetDeviceSn(), "");
  EXPECT_EQ(Scale(1)->GetCloudState(), playback::CReplayScaleUI::kUnknown);
}

}  // namespace

namespace {

// Adds the full play records that the tests below need, with device and serial, where the
// fixture's Plays fills in no more than window and state.
class FrontdeskReplayRestartTest : public FrontdeskReplayPlayTest {
 protected:
  // A record the player module keeps of `serial` in `window`.
  PlayWndInfo RecordIn(HWND window, const char* serial, int state, int storeId = 40) {
    // Returns the record without storing it, so a test can put it among the current plays, among
    // the saved ones or into a message. Device 7 and channel 1 match AddDevice; the store id has
    // to match the device's as well for the two to name the same channel.
    PlayWndInfo record{};
    record.hWnd = VexHandleValue(window);
    record.emState = state;
    record.nStoreId = storeId;
    record.nDeviceAutoId = 7;
    record.nChannelIndex = 1;
    vexbase::CopyToField(serial, record.achDeviceSn, sizeof record.achDeviceSn);
    return record;
  }
};

// A cell whose stream count was exceeded plays again at the rate type the
// limit names (1000: high definition); a window that is no cell is left.
TEST_F(FrontdeskReplayRestartTest, AStreamLimitRestartsTheCellAtTheRateTheLimitNames) {
  CVideoReplayPage& page = ShownPage();
  ASSERT_TRUE(ui().Click(L"BtnReFourScreen"));
  ui().Pump();
  AddDevice("sn-x", 40);
  const struct {
    LPARAM limit;
    const char* rateCall;
  } cases[] = {{1000, "HubletDevice.SetDeviceRateType sn-x 0"}, {500, "HubletDevice.SetDeviceRateType sn-x 1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    // Moves the selection off cell 3 in both passes, so that its return there is the restart's
    // doing.
    celltest::ClickCell(Cell(1)->GetHWND());
    hub().qzsdk().playStates[Cell(3)->GetHWND()] = RecordIn(Cell(3)->GetHWND(), "sn-x", em_RVC);
    const size_t before = hub().qzsdk().startedPlays.size();
    Send(WM_UI_STREAM_LIMIT, reinterpret_cast<WPARAM>(Cell(3)->GetHWND()), c.limit);
    // The two cases name different calls, so a count of one holds in both passes although the fake
    // keeps its list.
    EXPECT_EQ(hub().CallCount(c.rateCall), 1);
    ASSERT_EQ(hub().qzsdk().startedPlays.size(), before + 1);
    EXPECT_EQ(hub().qzsdk().startedPlays.back().serial, "sn-x");
    EXPECT_EQ(hub().qzsdk().startedPlays.back().window, Cell(3)->GetHWND());
    EXPECT_EQ(hub().qzsdk().startedPlays.back().mode, 1);
    EXPECT_EQ(page.CurrentCell(), Cell(3)) << "the restarted cell is selected";
  }
  const size_t before = hub().qzsdk().startedPlays.size();
  // The main window is a valid window but no cell, so the message must be dropped without a play.
  Send(WM_UI_STREAM_LIMIT, reinterpret_cast<WPARAM>(Main()), 1000);
  EXPECT_EQ(hub().qzsdk().startedPlays.size(), before) << "not a cell of the page";
}

// Restoring after the video message box replays the saved live and
// playback windows of online devices whose channel is idle, each in the
// next free cell; tours, offline devices, playing channels and windows of
// other pages stay as they are.
TEST_F(FrontdeskReplayRestartTest, RestoreReplaysTheSavedPlaysOfIdleOnlineChannelsInFreeCells) {
  ShownPage();
  ASSERT_TRUE(ui().Click(L"BtnReFourScreen"));
  ui().Pump();
  AddDevice("sn-a", 40);
  // Its own store keeps this channel apart from sn-a's, as device id and channel number are equal.
  AddDevice("sn-c", 41);
  AddDevice("sn-off", 42);
  hub().device().channels["sn-off"].nChannelStatus = 0;
  AddDevice("sn-busy", 43);
  // This record carries no store or device, so it takes cell 1 without making sn-a's channel look
  // busy.
  Plays(1, em_Playback);
  // Makes the busy device's channel a playing one, so its saved record is passed over. It also
  // takes cell 4 and leaves 2 and 3 for the restore.
  hub().qzsdk().playStates[Cell(4)->GetHWND()] = RecordIn(Cell(4)->GetHWND(), "sn-busy", em_RVC, 43);
  hub().qzsdk().savedPlays = {RecordIn(Cell(1)->GetHWND(), "sn-a", em_Playback),
                              RecordIn(Cell(2)->GetHWND(), "sn-off", em_RVC, 42),
                              RecordIn(Cell(2)->GetHWND(), "sn-a", em_GroupTour),
                              RecordIn(Main(), "sn-a", em_Playback),
                              RecordIn(Cell(3)->GetHWND(), "sn-busy", em_RVC, 43),
                              RecordIn(Cell(3)->GetHWND(), "sn-c", em_RVC, 41)};
  const LRESULT answer = Send(WM_UI_MSGBOX_REPLAY2);
  EXPECT_EQ(answer, 0);
  // Two of the six saved records pass: sn-a from a playback window and sn-c. The others fall to
  // the offline device, the tour, the foreign window and the busy channel.
  ASSERT_EQ(hub().qzsdk().startedPlays.size(), 2u);
  EXPECT_EQ(hub().qzsdk().startedPlays[0].serial, "sn-a");
  EXPECT_EQ(hub().qzsdk().startedPlays[0].window, Cell(2)->GetHWND()) << "cell 1 plays: the first free one";
  EXPECT_EQ(hub().qzsdk().startedPlays[1].serial, "sn-c");
  EXPECT_EQ(hub().qzsdk().startedPlays[1].window, Cell(3)->GetHWND()) << "each record takes a cell of its own";
}

// The play time of a loaded playback cell moves its timeline: the selected
// cell's follows on the shown day and after it, not before it; another
// cell's always; in synchronous playback the group's timelines stay. A cell
// whose new play has not loaded yet takes no time of the play it replaced.
TEST_F(FrontdeskReplayRestartTest, PlayTimesMoveTheTimelinesOfPlaybackCells) {
  ShownPage();
  ASSERT_TRUE(ui().Click(L"BtnReFourScreen"));
  ui().Pump();
  // State 8 makes cells 1 and 2 loaded; cell 4 gets 6 and stands for a play that has not loaded
  // yet.
  for (int n : {1, 2, 4}) {
    Plays(n, em_Playback);
    Cell(n)->UpdatePlayState(hub().qzsdk().playStates[Cell(n)->GetHWND()], n == 4 ? 6 : 8);
  }
  Plays(3, em_RVC);
  celltest::ClickCell(Cell(1)->GetHWND());
  const uint32_t start = kPlayT - 3600;
  const struct {
    const char* name;
    int cell;
    uint32_t t;
    bool moved;
  } cases[] = {{"selected cell on the shown day", 1, kPlayT, true},
               {"selected cell two days earlier", 1, kPlayT - 2 * 86400, false},
               {"another cell", 2, kPlayT - 2 * 86400, true},
               {"a live cell", 3, kPlayT, false},
               {"a cell whose new play has not loaded", 4, kPlayT, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts an hour before kPlayT, so a timeline that did not move still shows this
    // value and cannot be mistaken for one that did.
    Scale(c.cell)->SetDayTime(start);
    Scale(c.cell)->SetFollowPlay(false);
    Send(WM_UI_REPLAY_STATE, reinterpret_cast<WPARAM>(Cell(c.cell)->GetHWND()), c.t);
    EXPECT_EQ(Scale(c.cell)->GetCentreTime(), c.moved ? c.t : start);
    // The cell notes its play time even when its timeline stays: the selected cell two days
    // earlier has the new time here but the old centre. Cells 3 and 4 take neither.
    EXPECT_EQ(Cell(c.cell)->nPlayTime, c.cell >= 3 ? 0 : static_cast<int64_t>(c.t));
  }
  // kPlayT is 30,000 seconds after midnight UTC, which reads 08:20:00. The cases two days earlier
  // have the same time of day.
  EXPECT_EQ(ui().Text(L"BtnReplayTime"), L"08:20:00") << "the selected cell's play time";
  GetAppContext()->nSyncPlayback = 1;
  Scale(2)->SetDayTime(start);
  // Cell 2 is the one that followed without condition in multiple playback, so its standing still
  // here is due to the mode alone.
  Send(WM_UI_REPLAY_STATE, reinterpret_cast<WPARAM>(Cell(2)->GetHWND()), kPlayT);
  EXPECT_EQ(Scale(2)->GetCentreTime(), start) << "the group's timelines move together, not by one cell";
}

// The speed answer names the selected cell's speed on the speed button (any
// cell of the group in synchronous playback); a refused full frame rate
// says so.
TEST_F(FrontdeskReplayRestartTest, TheSpeedAnswerShowsTheSelectedCellsSpeed) {
  ShownPage();
  ASSERT_TRUE(ui().Click(L"BtnReFourScreen"));
  ui().Pump();
  celltest::ClickCell(Cell(1)->GetHWND());
  PlayWndInfo other = RecordIn(Cell(2)->GetHWND(), "sn-s", em_Playback);
  other.nSpeedLevel = 2;
  // The text before the answer, to show that another cell's level 2 does not reach the button.
  const std::wstring shown = ui().Text(L"BtnReSpeed");
  Send(WM_UI_PLAY_SPEED_RESULT, reinterpret_cast<WPARAM>(&other), 0);
  EXPECT_EQ(ui().Text(L"BtnReSpeed"), shown) << "another cell's speed";
  PlayWndInfo selected = RecordIn(Cell(1)->GetHWND(), "sn-s", em_Playback);
  selected.nSpeedLevel = 1;
  // Levels are not factors: level 1 reads 2X and level 2 reads 4X.
  Send(WM_UI_PLAY_SPEED_RESULT, reinterpret_cast<WPARAM>(&selected), 0);
  EXPECT_EQ(ui().Text(L"BtnReSpeed"), L"2X");
  // The result -2 means that the full frame rate was refused. The record is the same as before, so
  // the note comes from lParam.
  Send(WM_UI_PLAY_SPEED_RESULT, reinterpret_cast<WPARAM>(&selected), -2);
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_FULL_FRAMERATE_FAIL"));
  GetAppContext()->nSyncPlayback = 1;
  Send(WM_UI_PLAY_SPEED_RESULT, reinterpret_cast<WPARAM>(&other), 0);
  EXPECT_EQ(ui().Text(L"BtnReSpeed"), L"4X") << "the group's speed";
}

}  // namespace

namespace {

// The full-frame-rate box shows for a full-rate playback of a device that
// can switch; its option adds the cell's channel to the full-rate set and
// asks the speed again, capped at 2X in four cells; a device that cannot
// switch shows no box.
TEST_F(FrontdeskReplayRestartTest, TheFullFrameRateBoxShowsForADeviceThatCanSwitchAndItsOptionSwitches) {
  CVideoReplayPage& page = ShownPage();
  ASSERT_TRUE(ui().Click(L"BtnReFourScreen"));
  ui().Pump();
  celltest::ClickCell(Cell(1)->GetHWND());
  // The fixture's reset of the list leaves the full-rate set alone, so this test empties it
  // itself.
  ReplayWndList::GetInstance()->entries.clear();
  PlayRequest fullRate{};
  // Source 3 makes this a full-rate playback, the first condition for the box; the device's answer
  // to CheckDeviceFunction, scripted below, is the second.
  fullRate.nRecordSource = 3;
  hub().qzsdk().playRequests[Cell(1)->GetHWND()] = {fullRate};
  PlayWndInfo record = RecordIn(Cell(1)->GetHWND(), "sn-f", em_Playback);
  record.nSpeedLevel = 3;
  hub().qzsdk().playStates[Cell(1)->GetHWND()] = record;
  // An answer of 1 keeps the box hidden and 2 shows it. Nothing else differs between the two calls
  // of UpdateFullFrameRateBox.
  hub().Script("HubletQzSdk.CheckDeviceFunction", 1);
  page.UpdateFullFrameRateBox();
  EXPECT_FALSE(Visible(L"htFullFrameRate")) << "the device cannot switch";

  hub().Script("HubletQzSdk.CheckDeviceFunction", 2);
  page.UpdateFullFrameRateBox();
  ASSERT_TRUE(Visible(L"htFullFrameRate"));
  EXPECT_FALSE(ui().Selected(L"BtnFullFrameRate"));
  ASSERT_TRUE(ui().Click(L"BtnFullFrameRate"));
  ui().Pump();
  ASSERT_EQ(ReplayWndList::GetInstance()->entries.size(), 1u) << "the channel is in the full-rate set";
  // The cell runs at level 3 and level 2 is what goes out, with the full-rate flag 1 beside it.
  ASSERT_FALSE(CallsOf("PlaybackControl").empty());
  EXPECT_EQ(CallsOf("PlaybackControl").back().first, 2) << "8X capped at 2X in four cells";
  EXPECT_EQ(CallsOf("PlaybackControl").back().second, 1);
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_FULL_FRAMERATE_TIP"));
  // Builds the box again from the set, so the option's state comes from the stored channel and not
  // from the click that just selected it.
  page.UpdateFullFrameRateBox();
  EXPECT_TRUE(ui().Selected(L"BtnFullFrameRate")) << "the box shows the set";
  // The second click takes the channel out again and sends the speed once more with the flag 0.
  ASSERT_TRUE(ui().Click(L"BtnFullFrameRate"));
  ui().Pump();
  EXPECT_TRUE(ReplayWndList::GetInstance()->entries.empty());
  EXPECT_EQ(CallsOf("PlaybackControl").back().second, 0);

  // The device still answers 2, so the changed source alone makes the check answer 0.
  fullRate.nRecordSource = 1;
  hub().qzsdk().playRequests[Cell(1)->GetHWND()] = {fullRate};
  EXPECT_EQ(page.CheckFullFrameRate(Cell(1), false), 0) << "not a full-rate playback";
}

}  // namespace

namespace {

// Going from one cell to four with full frame rate on brings a selected
// cell at 8X or 16X down to 4X, every frame still on; 2X stays as it is.
TEST_F(FrontdeskReplayRestartTest, FourCellsCapAFullFrameRateCellAtFourTimes) {
  struct Case {
    // The speed level of the cell while one cell is shown. Levels 4 and 3 both go out as 2; levels
    // 2 and 1 are within the cap and send nothing.
    int speed;
    int sent;  // -1: no speed is asked
  } cases[] = {{4, 2}, {3, 2}, {2, -1}, {1, -1}};
  CVideoReplayPage& page = ShownPage();
  PlayRequest fullRate{};
  fullRate.nRecordSource = 3;
  hub().Script("HubletQzSdk.CheckDeviceFunction", 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    // Each case begins in the one-cell split, which also makes cell 1 the current one, so that the
    // next click is again a change from one cell to four.
    ASSERT_TRUE(ui().Click(L"BtnReOneScreen"));
    ui().Pump();
    ASSERT_EQ(page.CurrentCell(), Cell(1));
    hub().qzsdk().playRequests[Cell(1)->GetHWND()] = {fullRate};
    PlayWndInfo record = RecordIn(Cell(1)->GetHWND(), "sn-f", em_Playback);
    record.nSpeedLevel = c.speed;
    hub().qzsdk().playStates[Cell(1)->GetHWND()] = record;
    // The key is built from the record's own store, device and channel, so the cell counts as
    // switched to full rate without a click on the option.
    ReplayWndList::GetInstance()->entries = {ReplayChannelKey{record.nStoreId, record.nDeviceAutoId, record.nChannelIndex}};
    // Runs after the request, the record and the set are in place, because the box and its option
    // are worked out from them.
    page.UpdateFullFrameRateBox();
    ASSERT_TRUE(ui().Selected(L"BtnFullFrameRate"));
    // Taken after the return to one cell, so the difference is what the four-cell click sends.
    const size_t before = CallsOf("PlaybackControl").size();
    ASSERT_TRUE(ui().Click(L"BtnReFourScreen"));
    ui().Pump();
    EXPECT_TRUE(Visible(L"htFullFrameRate")) << "the four-cell split shows the box again";
    const std::vector<PlayCall> calls = CallsOf("PlaybackControl");
    if (c.sent < 0) {
      EXPECT_EQ(calls.size(), before);
      continue;
    }
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_EQ(calls.back().first, c.sent);
    EXPECT_EQ(calls.back().second, 1) << "every frame still";
  }
  // Emptied here because the fixture's reset does not touch this set, and the list is a singleton
  // that later tests use too.
  ReplayWndList::GetInstance()->entries.clear();
}

}  // namespace
