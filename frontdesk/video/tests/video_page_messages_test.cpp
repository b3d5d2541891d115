// The live page's notifications on the fake business layer: play-state
// codes on the cells, my-list groups (and who frees their names), the
// stream limit, grids from the tour page and the reopening of the last
// run's windows.
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/control_wnd.h>

#include <cstring>
#include <ctime>
#include <utility>

#include "base/stores/device_file.h"
#include "base/stores/device_item.h"
#include "base/stores/mylist_store.h"
#include "base/stores/org_tree_cache.h"
#include "base/stores/poll_store.h"
#include "tests/main_wnd_fixture.h"
#include "shell/msg_recver.h"
#include "base/wm_ui_ids.h"
#include "testkit/org_node_record.h"
#include "testkit/real_time_pump.h"
#include "ui/lang_text.h"
#include "video/mylist_group_message.h"
#include "video/cells/video_cell_tools.h"
#include "video/page/video_page.h"
#include "video/video_play_controller.h"
#include "video/cells/video_wnd_imp.h"
#include "video/cells/video_wnd_ui.h"

namespace {

// Upper limit for work that does not follow the manual clock and is therefore awaited in real
// time.
constexpr int kMessagesWaitMs = 10000;
// Store shared by the channels, the my-list keys and the saved play records, so that they refer to
// one another.
constexpr int kMessagesStore = 40;

// Drives the page mostly through the window messages the business layer would send, then reads the
// result from the cells, the controller and the fake's list of started plays. Occupy makes a cell
// busy; AddChannel makes a device known and online.
class FrontdeskVideoPageMessagesTest : public MainWndFixture {
 protected:
  // The three stores are singletons that outlive a test. They are emptied here and again in
  // TearDown, so neither leftovers from earlier tests nor this test's own data carry over.
  void SetUp() override {
    MainWndFixture::SetUp();
    PollGroupStore::GetInstance()->Reset();
    MyListGroupStore::GetInstance()->Reset();
    OrgTreeCache::GetInstance()->Clear();
    hub().Script("HubletLogin.HasRight", 1);
  }
  void TearDown() override {
    PollGroupStore::GetInstance()->Reset();
    MyListGroupStore::GetInstance()->Reset();
    OrgTreeCache::GetInstance()->Clear();
    MainWndFixture::TearDown();
  }
  CVideoPage& Page() {
    if (!CMainWnd::Current()) Open();
    return *CMainWnd::Current()->videoPage();
  }
  CVideoWndUI* Cell(int index) { return Page().Cell(index); }
  HWND Window(int index) { return Cell(index)->GetHWND(); }
  // Stores a record under the cell's window and returns a reference to the stored entry. Tests
  // that need the record after the entry changes or is erased take a copy. The alias is Door,
  // which the expected cell texts repeat.
  PlayWndInfo& Occupy(int index, int state, const std::string& serial = "busy") {
    PlayWndInfo record{};
    record.hWnd = VexHandleValue(Window(index));
    record.emState = state;
    vexbase::CopyToField(serial, record.achDeviceSn, sizeof(record.achDeviceSn));
    vexbase::CopyToField(std::string("Door"), record.achAlias, sizeof(record.achAlias));
    return hub().qzsdk().playStates[Window(index)] = record;
  }
  // An online channel of the device module and of the organisation cache.
  void AddChannel(const std::string& serial, int deviceId) {
    // The store node is added once, for the first channel, because each later channel looks it up
    // to attach its device item.
    if (!OrgTreeCache::GetInstance()->FindStore(kMessagesStore)) {
      OrgNodeRecord store{};
      store.kind = 1;
      store.id = kMessagesStore;
      store.parentId = OrgTreeCache::kRootId;
      OrgTreeCache::GetInstance()->AddNode(store);
    }
    SdkChannelInfo record{};
    vexbase::CopyToField(serial, record.achSerial, sizeof(record.achSerial));
    record.nStoreId = kMessagesStore;
    record.nDeviceAutoId = deviceId;
    record.nChannelId = 1;
    record.nChannelStatus = 1;
    // The channel is registered twice, in the fake device module and in the organisation cache. A
    // test that takes a device offline can change the first entry alone.
    hub().device().channels[serial] = record;
    auto* item = new CDeviceItem(record);
    item->online = true;
    OrgTreeCache::GetInstance()->FindStore(kMessagesStore)->devices.push_back(item);
  }
  // Adds a group to the my-list store. Channels are tied to the organisation by text: the serial,
  // and the store id written as a string, here "40".
  void AddMyListGroup(const std::u16string& name, const std::vector<std::string>& serials) {
    MyListGroup group;
    vexbase::CopyToField(name, group.name, 64);
    for (const std::string& serial : serials) {
      MyListChannel channel{};
      WideToField(vexbase::Utf8ToWide(serial), channel.serial);
      WideToField(std::to_wstring(kMessagesStore), channel.storeKey);
      channel.online = 1;
      group.channels.push_back(channel);
    }
    MyListGroupStore::GetInstance()->groups.push_back(group);
  }
  std::wstring Tip(int index) { return Cell(index)->FindControl(L"TipText")->GetText(); }
  bool Loading(int index) { return Cell(index)->FindControl(L"HtAnim")->IsVisible(); }
  // Lists the plays started in one mode, in starting order, as serial@cell. SN-1@3 means SN-1 went
  // to grid index 3; "none" stands for a window that is not one of the page's cells.
  std::vector<std::string> StartedIn(int mode) {
    std::vector<std::string> started;
    for (const FakeQzSdk::StartedPlay& play : hub().qzsdk().startedPlays) {
      if (play.mode != mode) continue;
      const CVideoWndUI* cell = Page().CellOfWindow(play.window);
      started.push_back(play.serial + "@" + (cell ? std::to_string(cell->gridIndex) : "none"));
    }
    return started;
  }
  // Counts over the whole pool of kCells, so cells left visible by an earlier, larger grid would
  // be noticed.
  int VisibleCells() {
    int visible = 0;
    for (int i = 0; i < CVideoPage::kCells; ++i) visible += Cell(i)->IsVisible() ? 1 : 0;
    return visible;
  }
  // One entry of the last run's list. The tests use kind 1 for live and kind 2 for playback;
  // window is the cell index it was in. The playback test rebuilds the fixed time field by field.
  Player_Record PlayRecord(int kind, int window, int deviceId) {
    Player_Record record;
    record.kind = kind;
    record.window = window;
    record.storeId = kMessagesStore;
    record.deviceId = deviceId;
    record.channel = 1;
    record.time = "2026-03-04 10:20:30";
    return record;
  }
};

// One play-state code with the text and loading look expected of the cell. groupName and
// nextOnline matter for code 5, where a tour's next device decides the text.
struct CellCodeCase {
  const char* name;
  int code;
  const char* groupName;  // a tour's record names its next device
  bool nextOnline;
  std::wstring tip;
  bool loading;  // the loading animation shows
};

// Calls ShowCellState directly, without a message, to pin down the code table itself; the routing
// from messages to codes has its own test below.
TEST_F(FrontdeskVideoPageMessagesTest, EachPlayStateCodeShowsItsTextAndLoadingOnTheCell) {
  Page();
  hub().device().channels.clear();
  // The percentage is 0 because each row restarts the loading and the clock is not advanced.
  const std::wstring loading = LangFormat("STRING_STREAM_LOAD_VDP", 0);
  // Code 5 has three outcomes. Without a group name it keeps the loading text but hides the
  // animation; with one, it names the camera as offline or shows the stream loading, depending on
  // the channel. Code 15 stands for values without a text of their own and reads like code 2.
  const CellCodeCase cases[] = {
      {"1 checking", kCellChecking, "", false, LangText("STRING_DEV_INFO_CHECK_TIP_VDP"), true},
      {"3 loading", kCellLoading, "", false, loading, true},
      {"5 without a next device", kCellReplaced, "", false, loading, false},
      {"5 next device offline", kCellReplaced, "Tour", false, LangFormatText("STRING_NEXT_DEV_OFFLINE_VDP", L"Door"), true},
      {"5 next device online", kCellReplaced, "Tour", true, LangText("STRING_VIDEO_STREAM_LOADING"), true},
      {"6 stream loading", kCellReplayLoading, "", false, LangText("STRING_VIDEO_STREAM_LOADING"), true},
      {"8 shown", kCellStreamShown, "", false, L"", false},
      {"4 timed out", kCellTimedOut, "", false, LangFormatText("STRING_DEV_CLOSE_TIMEOUT_VDP", L"Door"), false},
      {"10 viewer limit", kCellViewLimit, "", false, LangText("STRING_DEV_LIMIT_CHECK_TIP_VDP"), false},
      {"0 closed quietly", kCellClosedQuiet, "", false, L"", false},
      {"2 closed", kCellClosed, "", false, LangFormatText("STRING_DEV_CLOSE_VDP", L"Door"), false},
      {"14 waiting: in its strip", kCellWaiting, "", false, L"", false},
      {"15 any other", 15, "", false, LangFormatText("STRING_DEV_CLOSE_VDP", L"Door"), false},
  };
  for (const CellCodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The record carries the serial of the next device, so AddChannel or erase on SN-NEXT decides
    // whether that device counts as online.
    PlayWndInfo& record = Occupy(1, em_GroupTour, "SN-NEXT");
    vexbase::CopyToField(std::string(c.groupName), record.achGroupName, sizeof(record.achGroupName));
    if (c.nextOnline) {
      AddChannel("SN-NEXT", 9);
    } else {
      hub().device().channels.erase("SN-NEXT");
    }
    // Puts the cell into the loading look first, so a row that expects no animation shows that the
    // code turned it off.
    Cell(1)->StartLoading();
    Page().ShowCellState(Cell(1), c.code, record);
    EXPECT_EQ(Cell(1)->playStateCode, c.code);
    EXPECT_EQ(Tip(1), c.tip);
    EXPECT_EQ(Loading(1), c.loading);
  }
}

// A cell waiting for its service says so in its strip, named as the camera
// it showed, and its name label gives way; when its stream logs in again
// the strip goes and the name comes back.
TEST_F(FrontdeskVideoPageMessagesTest, AWaitingCellSaysSoInItsStripUntilItsStreamIsBack) {
  Page();
  const PlayWndInfo record = Occupy(1, em_RVC, "SN-DOOR");
  const auto shown = [&](const wchar_t* name) {
    DirectUICore::CControlUI* control = Cell(1)->FindControl(name);
    return control && control->IsVisible();
  };
  // Tells the cell about the camera while the record still exists. The strip must later read Door
  // although the record has been erased by then.
  Page().ShowCellState(Cell(1), 1, record);
  Cell(1)->ShowStream();
  // Shows the name label by hand, so that its hiding and its return can both be observed.
  ShowCellTool(Cell(1)->FindControl(L"LbName"), true);
  hub().qzsdk().playStates.erase(Window(1));  // a restarted camera has no record yet
  // The message carries the window in wParam; lParam 1 starts the wait and 0 ends it.
  Send(WM_UI_PLAY_WAITING, VexHandleValue(Window(1)), 1);
  EXPECT_EQ(Cell(1)->playStateCode, kCellWaiting);
  ASSERT_NE(Cell(1)->FindControl(L"LbWaitTip"), nullptr);
  EXPECT_EQ(Cell(1)->FindControl(L"LbWaitTip")->GetText(), LangFormatText("STRING_DEV_WAIT_SERVICE_VDP", L"Door"));
  EXPECT_TRUE(shown(L"WaitTipWnd"));
  EXPECT_FALSE(shown(L"LbName"));
  Send(WM_UI_PLAY_WAITING, VexHandleValue(Window(1)), 0);
  EXPECT_FALSE(shown(L"WaitTipWnd"));
  EXPECT_TRUE(shown(L"LbName"));
  EXPECT_EQ(Cell(1)->playStateCode, 8) << "the stream is shown again";
}

// Sends each report to cell 2 while cell 3 is loading as well, to check both the code chosen and
// that the neighbour is left alone.
TEST_F(FrontdeskVideoPageMessagesTest, ThePlayersReportsReachTheCellOfTheirWindowWithTheirCodes) {
  Page();
  // byRecord separates the two message forms: some pass a pointer to a play record in wParam, the
  // others the window itself.
  struct RouteCase {
    const char* name;
    UINT message;
    bool byRecord;  // wParam is the play record, else the window
    LPARAM lParam;
    int code;
    std::wstring tip;
  };
  // For a failed play, lParam is a reason and not the cell code: 1 becomes 4, 2 becomes 0, 3
  // becomes 10, and any other value, here 7, becomes 2.
  const RouteCase cases[] = {
      {"play started: loading", WM_UI_PLAY_STARTED, false, 0, 3, LangFormat("STRING_STREAM_LOAD_VDP", 0)},
      {"replaced", WM_UI_PLAY_REPLACED, true, 0, 5, LangFormat("STRING_STREAM_LOAD_VDP", 0)},
      {"player loading", WM_UI_PLAYER_LOADING, false, 0, 7, LangFormat("STRING_STREAM_LOAD_VDP", 0)},
      {"network data failed", WM_UI_NETWORK_DATA_FAILED, true, 0, 9, LangFormat("STRING_STREAM_LOAD_VDP", 0)},
      {"player loaded: shown", WM_UI_PLAYER_LOADED, false, 0, 8, L""},
      {"failed, timed out", WM_UI_PLAY_FAILED, true, 1, 4, LangFormatText("STRING_DEV_CLOSE_TIMEOUT_VDP", L"Door")},
      {"failed, closed quietly", WM_UI_PLAY_FAILED, true, 2, 0, L""},
      {"failed, store limit: no device name", WM_UI_PLAY_FAILED, true, 3, 10, LangText("STRING_DEV_LIMIT_CHECK_TIP_VDP")},
      {"failed, any other", WM_UI_PLAY_FAILED, true, 7, 2, LangFormatText("STRING_DEV_CLOSE_VDP", L"Door")},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PlayWndInfo record = Occupy(2, em_RVC, "SN-2");
    // Both cells start from the loading code. The player-loading row depends on it, because a cell
    // that already shows its stream ignores that report.
    Cell(2)->StartLoading();
    Cell(3)->StartLoading();
    // The record is a local passed by address, so it has to stay alive until Send returns.
    Send(c.message, c.byRecord ? reinterpret_cast<WPARAM>(&record) : VexHandleValue(Window(2)), c.lParam);
    EXPECT_EQ(Cell(2)->playStateCode, c.code);
    EXPECT_EQ(Tip(2), c.tip);
    EXPECT_EQ(Cell(3)->playStateCode, kCellLoading) << "the other cells keep their codes";
  }
  PlayWndInfo stranger{};
  // A handle that belongs to no cell, tried in both message forms.
  stranger.hWnd = 0x7777;
  Cell(2)->StartLoading();
  Send(WM_UI_PLAY_FAILED, reinterpret_cast<WPARAM>(&stranger), 1);
  Send(WM_UI_PLAYER_LOADED, 0x7777);
  EXPECT_EQ(Cell(2)->playStateCode, kCellLoading) << "a window outside the grid changes nothing";
}

// Follows two timers of one cell with the manual clock: the loading count, which ends when the
// stream is shown, and the stall timer, which starts when network data fails.
TEST_F(FrontdeskVideoPageMessagesTest, TheCellTimersFollowTheCodes) {
  Page();
  Occupy(0, em_RVC, "SN-0");
  Send(WM_UI_PLAY_STARTED, VexHandleValue(Window(0)));
  ui().Advance(3 * kCellLoadingMs);
  EXPECT_GT(Cell(0)->LoadingPercentage(), 0) << "loading counts up every 300 ms";
  Send(WM_UI_PLAYER_LOADED, VexHandleValue(Window(0)));
  // Reading the percentage before and after three more periods shows that the count has stopped;
  // the check for 0 below shows that it was also reset.
  const int shown = Cell(0)->LoadingPercentage();
  ui().Advance(3 * kCellLoadingMs);
  EXPECT_EQ(Cell(0)->LoadingPercentage(), shown) << "a shown stream stops the loading count";
  EXPECT_EQ(shown, 0);

  Send(WM_UI_PLAYER_LOADING, VexHandleValue(Window(0)));
  EXPECT_EQ(Cell(0)->playStateCode, kCellStreamShown) << "a late loading report keeps the stream shown";
  const PlayWndInfo record = hub().qzsdk().playStates[Window(0)];
  Send(WM_UI_NETWORK_DATA_FAILED, reinterpret_cast<WPARAM>(&record));
  // Stops one second short of the stall limit. The next step of two seconds crosses it, so 19 s
  // must not restart the stream and 21 s must.
  ui().Advance(kCellStallMs - 1000);
  EXPECT_FALSE(hub().Called("HubletQzSdk.ReStartPlay"));
  ui().Advance(2000);
  EXPECT_TRUE(hub().Called("HubletQzSdk.ReStartPlay")) << "a stall 20 s after missing data restarts the stream";
}

// Combines three rules: channels already shown are skipped, busy cells are passed over, and the
// grid grows before the plays are placed in it.
TEST_F(FrontdeskVideoPageMessagesTest, AMyListGroupOpensIntoTheFreeCellsAndTheGridGrowsToHoldIt) {
  CVideoPage& page = Page();
  const std::vector<std::string> serials = {"SN-1", "SN-2", "SN-3", "SN-4", "SN-5", "SN-6"};
  // Device ids run from 101, so the two states set below, for 105 and 106, make SN-5 and SN-6 the
  // channels already shown.
  for (size_t i = 0; i < serials.size(); ++i) AddChannel(serials[i], 101 + static_cast<int>(i));
  hub().qzsdk().channelStates[105] = em_RVC;
  hub().qzsdk().channelStates[106] = em_RVC;
  AddMyListGroup(u"Front door", serials);
  for (int i = 0; i < 3; ++i) Occupy(i, em_RVC);
  CMsgRecver* relay = CMsgRecver::GetInstance();
  // The message is posted, not sent, so nothing is handled before Pump. That gap is what lets the
  // test see the delivery pending.
  ASSERT_TRUE(PostMyListGroupMessage(Main(), WM_UI_MYLIST_PLAY, u"Front door"));
  EXPECT_EQ(relay->PendingDeliveries(), 1u) << "the name's copy is held by the delivery";
  ui().Pump();
  EXPECT_EQ(relay->PendingDeliveries(), 0u) << "and freed once it was delivered";
  // Cells 0 to 2 are busy, so the first free one is 3 and the four remaining channels take 3 to 6
  // in the group's order.
  EXPECT_EQ(StartedIn(em_RVC), (std::vector<std::string>{"SN-1@3", "SN-2@4", "SN-3@5", "SN-4@6"}))
      << "the two channels shown elsewhere are skipped";
  // Seven cells are needed: two by two holds 4, so three by three is the smallest square that
  // fits.
  EXPECT_EQ(VideoPlayController::GetInstance()->gridRows, 3);
  EXPECT_EQ(VisibleCells(), 9) << "6 channels + 3 busy cells - 2 skipped = 7: three by three";
  (void)page;
}

// With all kCells occupied there is no free cell and no larger grid to grow into, so the message
// must end without taking over a playing cell.
TEST_F(FrontdeskVideoPageMessagesTest, AMyListGroupOpensNothingWhenEveryCellIsBusy) {
  Page();
  AddChannel("SN-1", 101);
  AddMyListGroup(u"Back", {"SN-1"});
  for (int i = 0; i < CVideoPage::kCells; ++i) Occupy(i, em_RVC);
  ASSERT_TRUE(PostMyListGroupMessage(Main(), WM_UI_MYLIST_PLAY, u"Back"));
  ui().Pump();
  EXPECT_TRUE(hub().qzsdk().startedPlays.empty()) << "the playing cells are left alone";
}

// A name that no page takes is freed all the same, and one that the page
// hands on to the controller is copied there, not taken over.
TEST_F(FrontdeskVideoPageMessagesTest, AMyListGroupNameIsFreedOnceWhetherAPageHandlesItOrNot) {
  Page();
  AddChannel("SN-1", 101);
  AddChannel("SN-2", 102);
  AddMyListGroup(u"Tills", {"SN-1", "SN-2"});
  CMsgRecver* relay = CMsgRecver::GetInstance();

  // A rotate tour in any cell is enough to refuse the group, which gives the unhandled path for
  // the first half.
  Occupy(0, em_RotateTour);
  ASSERT_TRUE(PostMyListGroupMessage(Main(), WM_UI_MYLIST_PLAY, u"Tills"));
  ui().Pump();
  EXPECT_NE(ui().Text(L"note").find(LangText("STRING_GROUP_POLL_TIP_VCP")), std::wstring::npos)
      << "a rotate tour holds the grid: not handled";
  EXPECT_TRUE(hub().qzsdk().startedPlays.empty());
  EXPECT_EQ(relay->PendingDeliveries(), 0u) << "unhandled, and freed";

  // Removes the rotate tour, so the second message is accepted.
  hub().qzsdk().playStates.clear();
  // Marks SN-2 as shown and leaves SN-1 alone, so closing the group has exactly one player window
  // to stop.
  hub().qzsdk().channelStates[102] = em_RVC;
  {
    std::u16string name = u"Tills";
    ASSERT_TRUE(PostMyListGroupMessage(Main(), WM_UI_MYLIST_POLL, name));
    // Overwritten before Pump, with text of the same length, and destroyed at the end of the
    // block. A delivery that still pointed at the sender's string could not find the group Tills.
    name.assign(u"XXXXX");  // the sender's own text may change or go at once
  }
  ui().Pump();
  EXPECT_EQ(relay->PendingDeliveries(), 0u);
  // The closing does not run on the manual clock, so pumping once is not enough and the wait is in
  // real time.
  EXPECT_TRUE(PumpUntilRealTime([&] { return hub().CallCount("HubletQzSdk.StopPlayerWindowById") == 1; }, kMessagesWaitMs))
      << "command 1 closed the group's shown channel with its own copy of the name";
}

// A refused rate leads to the other rate type: 1000 stores 0 and 700 stores 1, and the camera then
// starts again in the same cell.
TEST_F(FrontdeskVideoPageMessagesTest, TheStreamLimitRestartsTheCellAtTheOtherRateAndKeepsTheSelectionMark) {
  CVideoPage& page = Page();
  struct LimitCase {
    LPARAM refusedRate;
    int storedType;
  };
  for (const LimitCase c : {LimitCase{1000, 0}, LimitCase{700, 1}}) {
    SCOPED_TRACE(c.refusedRate);
    // Emptied for each case, so the list holds just the restart under test.
    hub().qzsdk().startedPlays.clear();
    Occupy(2, em_RVC, "SN-9");
    Send(WM_UI_STREAM_LIMIT, VexHandleValue(Window(2)), c.refusedRate);
    EXPECT_TRUE(hub().Called("HubletDevice.SetDeviceRateType SN-9 " + std::to_string(c.storedType)));
    EXPECT_EQ(StartedIn(em_RVC), (std::vector<std::string>{"SN-9@2"}));
    // Two notions of selection part here. The controller's selected window, which SelectedCell
    // follows, moves to the restarted cell 2, while the selected index and the visible mark stay
    // on cell 0.
    EXPECT_EQ(VideoPlayController::GetInstance()->GetSelectedWnd(), Window(2));
    EXPECT_EQ(page.SelectedCell(), Cell(2));
    EXPECT_EQ(page.SelectedIndex(), 0) << "the selected index stays";
    EXPECT_TRUE(Cell(0)->IsSelected()) << "and so does the mark";
    EXPECT_FALSE(Cell(2)->IsSelected());
  }
  hub().qzsdk().startedPlays.clear();
  // Cell 5 has no play record and 0x7777 is no cell; both must end without a start, since there is
  // no camera to restart.
  Send(WM_UI_STREAM_LIMIT, VexHandleValue(Window(5)), 1000);
  Send(WM_UI_STREAM_LIMIT, 0x7777, 1000);
  EXPECT_TRUE(hub().qzsdk().startedPlays.empty()) << "a cell without a play, or no cell: nothing";
}

// wParam carries the rows and lParam the columns. Two zeros are a separate request, the one-key
// tour, which ends the test.
TEST_F(FrontdeskVideoPageMessagesTest, TheTourPageLayoutSetsTheGridOrFillsTheOneKeyTourFromTheGroups) {
  Page();
  VideoPlayController* controller = VideoPlayController::GetInstance();
  struct LayoutCase {
    const char* name;
    WPARAM rows;
    LPARAM columns;
    int wantRows;
    int wantColumns;
  };
  // The rows build on each other: the zero row expects the two by three left by the row before, so
  // their order matters.
  const LayoutCase cases[] = {
      {"two by three", 2, 3, 2, 3},
      {"a zero keeps the current grid", 0, 3, 2, 3},
      {"four by four", 4, 4, 4, 4},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    Send(WM_UI_VIDEO_PAGE_LAYOUT, c.rows, c.columns);
    EXPECT_EQ(controller->gridRows, c.wantRows);
    EXPECT_EQ(controller->gridColumns, c.wantColumns);
    EXPECT_EQ(VisibleCells(), c.wantRows * c.wantColumns);
  }
  for (int id : {7, 9}) {
    PollGroupInfo group{};
    group.group_id = id;
    hub().device().pollGroups.push_back(group);
  }
  // No one-key configuration exists yet after the reset in SetUp, so it is made from the service's
  // groups: 25 windows, the group ids from position 0 on, and 0 in the positions left over.
  Send(WM_UI_VIDEO_PAGE_LAYOUT, 0, 0);
  const SdkPollConfigInfo& config = PollGroupStore::GetInstance()->oneKeyConfig;
  EXPECT_EQ(config.win_nums, 25);
  EXPECT_EQ(config.win_map[0], 7);
  EXPECT_EQ(config.win_map[1], 9);
  EXPECT_EQ(config.win_map[2], 0);
  EXPECT_EQ(controller->gridRows, 5);
  EXPECT_EQ(VisibleCells(), 25);
}

// Unlike the test above, a configuration is present and must be used as it is, not filled in from
// the groups.
TEST_F(FrontdeskVideoPageMessagesTest, TheOneKeyLayoutBindsTheConfiguredGroupsToTheirCells) {
  Page();
  PollGroupStore* store = PollGroupStore::GetInstance();
  store->groups.clear();
  // The configuration knows groups by id and the store's entries here carry a name, so these pairs
  // are what links the two: id 9 leads to Tills, and Tills to its store entry.
  const std::pair<int, const char*> service[] = {{7, "Doors"}, {9, "Tills"}, {11, "Yard"}};
  for (const auto& [id, name] : service) {
    PollGroupInfo info{};
    info.group_id = id;
    std::strcpy(info.group_name, name);
    hub().device().pollGroups.push_back(info);
    PollGroup group;
    WideToField(vexbase::Utf8ToWide(name), group.name);
    group.state = 5;  // a cell of an earlier tour
    store->groups.push_back(group);
  }
  SdkPollConfigInfo config{};
  config.win_nums = 4;
  config.win_width = 2;
  config.win_height = 2;
  // Positions count from 0 while a group's state counts cells from 1. Group 7 at position 3
  // therefore gives Doors the state 4, and 9 at position 0 gives Tills 1. Zero means no cell, so
  // Yard's old 5 must be cleared.
  config.win_map[0] = 9;
  config.win_map[3] = 7;
  config.map_count = 2;
  store->oneKeyConfig = config;
  Send(WM_UI_VIDEO_PAGE_LAYOUT, 0, 0);
  EXPECT_EQ(store->groups[0].state, 4) << "Doors tours in cell 4";
  EXPECT_EQ(store->groups[1].state, 1) << "Tills in cell 1";
  EXPECT_EQ(store->groups[2].state, 0) << "Yard is bound to no cell";
  EXPECT_EQ(VideoPlayController::GetInstance()->gridRows, 2);
  store->groups.clear();
}

TEST_F(FrontdeskVideoPageMessagesTest, AStopBehindATourStepLeavesTheCellShowingTheTourButATourThatEndsClearsIt) {
  Page();
  // The window tours on with its next camera; the step's outgoing player
  // (another camera, or the same one parked at the previous index) stops.
  PlayWndInfo& touring = Occupy(0, em_GroupTour, "SN-NEXT");
  // Changes the stored record through the reference, so the page sees the tour at index 1.
  touring.dwIndex = 1;
  Cell(0)->ShowStream();
  // The two outgoing players differ from the current one in a single respect each: parked has the
  // same camera at index 0, other has another camera at index 1. Serial and index both have to
  // match before a stop counts as the tour's own.
  PlayWndInfo parked = touring;
  parked.dwIndex = 0;
  PlayWndInfo other = touring;
  vexbase::CopyToField(std::string("SN-LAST"), other.achDeviceSn, sizeof(other.achDeviceSn));
  for (PlayWndInfo* stopped : {&parked, &other}) {
    Send(WM_UI_PLAY_FAILED, reinterpret_cast<WPARAM>(stopped), 0);
    EXPECT_EQ(Cell(0)->playStateCode, kCellStreamShown) << "the cell still shows the tour's camera";
  }
  // The tour's own camera stops: the cell says so.
  PlayWndInfo current = touring;
  Send(WM_UI_PLAY_FAILED, reinterpret_cast<WPARAM>(&current), 0);
  EXPECT_NE(Cell(0)->playStateCode, kCellStreamShown);
  // The window left the tour: a late stop of its last player clears it too.
  Cell(0)->ShowStream();
  // From here the reference touring no longer refers to a stored entry, so only the copies may be
  // used. Without a record there is no tour to protect, and the same late stop that was ignored
  // above now clears the cell.
  hub().qzsdk().playStates.erase(Window(0));
  Send(WM_UI_PLAY_FAILED, reinterpret_cast<WPARAM>(&other), 0);
  EXPECT_NE(Cell(0)->playStateCode, kCellStreamShown);
}

// The same start message gives two results, depending on the state in the cell's record: a group
// tour keeps the shown picture, a live play goes back to loading.
TEST_F(FrontdeskVideoPageMessagesTest, ATourStepsNextPlayerKeepsThePreviousPictureUntilItsOwnComes) {
  Page();
  Occupy(0, em_GroupTour, "SN-NEXT");
  Cell(0)->ShowStream();
  Send(WM_UI_PLAY_STARTED, VexHandleValue(Window(0)));
  EXPECT_EQ(Cell(0)->playStateCode, kCellStreamShown) << "no loading look over the tour's picture";
  Occupy(1, em_RVC, "SN-LIVE");
  Cell(1)->ShowStream();
  Send(WM_UI_PLAY_STARTED, VexHandleValue(Window(1)));
  EXPECT_NE(Cell(1)->playStateCode, kCellStreamShown) << "a live cell's new stream loads";
}

TEST_F(FrontdeskVideoPageMessagesTest, TheLastRunReopensLiveRecordsInTheirCellsAndNeverAPlaybackRecordAsLive) {
  CVideoPage& page = Page();
  // Turns on the setting to reopen the last run's windows; with 0 the question is not asked at
  // all.
  hub().Script("HubletCfg.GetVideoTrade", 1);
  AddChannel("SN-1", 101);
  AddChannel("SN-2", 102);
  AddChannel("SN-3", 103);
  // The playback record for SN-3 shares window 0 with a live one. Opening it by window alone,
  // without regard to its kind, would put it into the live grid.
  hub().login().playerRecords = {PlayRecord(1, 0, 101), PlayRecord(2, 0, 103), PlayRecord(1, 4, 102)};
  // The answer is set before the message, because the question appears while the message is being
  // handled. 1 accepts and 2, used further below, declines.
  ui().AnswerModal(1u);
  Send(WM_UI_OPEN_LAST_RECORD);
  EXPECT_EQ(ui().ModalCount(), 1) << "the question";
  EXPECT_TRUE(page.IsRestored());
  EXPECT_EQ(StartedIn(em_RVC), (std::vector<std::string>{"SN-1@0", "SN-2@4"}));
  for (const FakeQzSdk::StartedPlay& play : hub().qzsdk().startedPlays) {
    EXPECT_NE(play.serial, "SN-3") << "the playback record has no playback cell here and is not opened live";
  }
  // Two by two covers the indices 0 to 3, so index 4 forces the next size up.
  EXPECT_EQ(VideoPlayController::GetInstance()->gridRows, 3) << "window index 4 needs three by three";
  Send(WM_UI_OPEN_LAST_RECORD);
  EXPECT_EQ(ui().ModalCount(), 1) << "offered once per run";
  // Accepting the offer leaves the saved records in place; they are cleared when it is declined.
  EXPECT_FALSE(hub().Called("HubletLogin.ClearPlayerRecords"));
}

// A playback cell of the playback page takes its record back as playback
// from the time the record was saved.
TEST_F(FrontdeskVideoPageMessagesTest, OnlyPlaybackRecordsReopenAsPlaybackAndShowThePlaybackTab) {
  Page();
  // The record below names window 1, and the play must come out in this control's window. Both the
  // control and its window are needed before the message is sent.
  auto* replayCell = dynamic_cast<DirectUICore::CControlWndUI*>(ui().Find(L"ReplayWnd1"));
  ASSERT_NE(replayCell, nullptr);
  ASSERT_NE(replayCell->GetHWND(), nullptr);
  hub().Script("HubletCfg.GetVideoTrade", 1);
  AddChannel("SN-3", 103);
  hub().login().playerRecords = {PlayRecord(2, 1, 103)};
  ui().AnswerModal(1u);
  Send(WM_UI_OPEN_LAST_RECORD);
  EXPECT_EQ(ui().ModalCount(), 1);
  EXPECT_TRUE(ui().Visible(L"VideoReplayPage")) << "the playback tab";
  // The same moment as in PlayRecord, put together by hand. tm counts years from 1900 and months
  // from 0, so March is 2, and mktime reads the result as local time.
  std::tm saved{};
  saved.tm_year = 2026 - 1900;
  saved.tm_mon = 2;
  saved.tm_mday = 4;
  saved.tm_hour = 10;
  saved.tm_min = 20;
  saved.tm_sec = 30;
  saved.tm_isdst = 0;
  ASSERT_EQ(hub().qzsdk().startedPlays.size(), 1u);
  const FakeQzSdk::StartedPlay& play = hub().qzsdk().startedPlays.front();
  EXPECT_EQ(play.serial, "SN-3");
  EXPECT_EQ(play.window, replayCell->GetHWND());
  EXPECT_EQ(play.mode, em_Playback) << "never as live";
  EXPECT_EQ(play.time, static_cast<int64_t>(std::mktime(&saved)));
}

// Declining must do more than open nothing: the records are also cleared in the business layer, so
// they are not there to be offered again.
TEST_F(FrontdeskVideoPageMessagesTest, ADeclinedOfferForgetsTheRecordsAndOpensNothing) {
  Page();
  hub().Script("HubletCfg.GetVideoTrade", 1);
  AddChannel("SN-3", 103);
  hub().login().playerRecords = {PlayRecord(1, 0, 103)};
  ui().AnswerModal(2u);
  Send(WM_UI_OPEN_LAST_RECORD);
  EXPECT_EQ(ui().ModalCount(), 1);
  EXPECT_TRUE(hub().Called("HubletLogin.ClearPlayerRecords"));
  EXPECT_TRUE(hub().login().playerRecords.empty());
  EXPECT_TRUE(hub().qzsdk().startedPlays.empty());
  EXPECT_FALSE(Page().IsRestored());
}

// Without the setting the offer still counts as made, although no question was shown.
// WasRestoreOffered is therefore a different state from IsRestored.
TEST_F(FrontdeskVideoPageMessagesTest, NoQuestionWithoutTheReopenSetting) {
  Page();
  AddChannel("SN-3", 103);
  hub().login().playerRecords = {PlayRecord(1, 0, 103)};
  hub().Script("HubletCfg.GetVideoTrade", 0);
  Send(WM_UI_OPEN_LAST_RECORD);
  EXPECT_EQ(ui().ModalCount(), 0);
  EXPECT_TRUE(Page().WasRestoreOffered()) << "and not again in this run";
}

// Mixes two plays that can reopen with four that each fail one condition, and expects the two to
// take the free cells in saved order.
TEST_F(FrontdeskVideoPageMessagesTest, SavedPlaysOpenAgainInTheFreeCellsWhenTheirDevicesCanPlay) {
  Page();
  struct SavedCase {
    const char* serial;
    int deviceId;
    int state;
    bool online;
    bool shownElsewhere;
    bool inTheGrid;
  };
  const SavedCase saved[] = {
      {"SN-1", 101, em_RVC, true, false, true},     // opens in cell 2
      {"SN-2", 102, em_RVC, false, false, true},    // offline
      {"SN-3", 103, em_Playback, true, false, true},  // not a live play
      {"SN-4", 104, em_RVC, true, true, true},      // shown in another window
      {"SN-5", 105, em_RVC, true, false, false},    // its window is not a cell
      {"SN-6", 106, em_RVC, true, false, true},     // opens in cell 3
  };
  for (const SavedCase& c : saved) {
    AddChannel(c.serial, c.deviceId);
    // Changes the device module's record alone; the cache item keeps online set to true, so the
    // refusal has to come from the module's channel status.
    if (!c.online) hub().device().channels[c.serial].nChannelStatus = 0;
    if (c.shownElsewhere) hub().qzsdk().channelStates[c.deviceId] = em_RVC;
    PlayWndInfo entry{};
    // The entries of this grid all name cell 7, yet the plays open in cells 2 and 3. The saved
    // window tells whether the play belongs to the page, not where it reopens.
    entry.hWnd = c.inTheGrid ? VexHandleValue(Window(7)) : 0x7777;
    entry.emState = c.state;
    entry.nStoreId = kMessagesStore;
    entry.nDeviceAutoId = c.deviceId;
    entry.nChannelIndex = 1;
    vexbase::CopyToField(std::string(c.serial), entry.achDeviceSn, sizeof(entry.achDeviceSn));
    hub().qzsdk().savedPlays.push_back(entry);
  }
  // Cells 0 and 1 are busy, one with a live play and one with a tour, so the first free cell is 2.
  Occupy(0, em_RVC);
  Occupy(1, em_GroupTour);
  Send(WM_UI_MSGBOX_LIVE);
  EXPECT_EQ(StartedIn(em_RVC), (std::vector<std::string>{"SN-1@2", "SN-6@3"}));
}

TEST_F(FrontdeskVideoPageMessagesTest, ThePageRefreshTheFullScreenMarkAndTheProcessorLimitText) {
  Page();
  for (int i : {0, 3}) Cell(i)->StartLoading();
  Send(WM_UI_PAGE_REFRESH);
  for (int i : {0, 3}) {
    EXPECT_EQ(Cell(i)->playStateCode, kCellClosedQuiet) << i;
    EXPECT_EQ(Tip(i), L"");
    EXPECT_FALSE(Loading(i));
  }
  // The controller's flag is already on in both steps, so the button's state depends on wParam
  // alone: 1 for the playback page's full screen, 0 for this page's.
  VideoPlayController::GetInstance()->fullScreen = 1;
  Send(WM_UI_PAGE_FULLSCREEN, 1);
  EXPECT_FALSE(ui().Selected(L"BtnFull")) << "the playback page's full screen";
  Send(WM_UI_PAGE_FULLSCREEN, 0);
  EXPECT_TRUE(ui().Selected(L"BtnFull"));
  // Put back by hand, because the controller is a singleton shared with later tests.
  VideoPlayController::GetInstance()->fullScreen = 0;
  Send(WM_UI_CPU_LIMIT);
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_CPU_LIMIT_SMOOTH"));
}

TEST_F(FrontdeskVideoPageMessagesTest, TheTourPagesFullScreenFitsTheGridToTheTouringGroups) {
  Page();
  // State 0 is a group in no cell. That leaves five touring groups, too many for two by two.
  for (int state : {1, 2, 0, 3, 4, 5}) {
    PollGroup group;
    vexbase::CopyToField(u"Group " + vexbase::WideToUtf16(std::to_wstring(state)), group.name, 64);
    group.state = state;
    PollGroupStore::GetInstance()->groups.push_back(group);
  }
  Send(WM_UI_TOGGLE_FULLSCREEN);
  EXPECT_EQ(VideoPlayController::GetInstance()->gridRows, 3) << "five touring groups";
  EXPECT_EQ(VisibleCells(), 9);
}

TEST_F(FrontdeskVideoPageMessagesTest, TheBottomBarFollowsTheSelectedCellsPauseMuteAndRate) {
  Page();
  // The messages below carry no playing state of their own. The page reads the record behind the
  // selected cell, so the test changes that record and sends the same message again.
  PlayWndInfo& record = Occupy(0, em_RVC, "SN-0");
  record.nRate = 1000;
  Send(WM_UI_STREAM_QUALITY);
  EXPECT_EQ(ui().Text(L"BtnVideoRate"), LangText("STRING_HD_VEP"));
  hub().qzsdk().playStates[Window(0)].nDeviceType = 28181;
  Send(WM_UI_STREAM_QUALITY);
  EXPECT_FALSE(ui().Visible(L"BtnVideoRate")) << "hidden for a GB28181 camera";

  Send(WM_UI_PAUSE_STATE, VexHandleValue(Window(0)));
  EXPECT_TRUE(ui().Selected(L"BtnPlay")) << "playing";
  // The pause message is identical to the one before; the button changes because the record now
  // says paused.
  hub().qzsdk().playStates[Window(0)].nPaused = 1;
  Send(WM_UI_PAUSE_STATE, VexHandleValue(Window(0)));
  EXPECT_FALSE(ui().Selected(L"BtnPlay")) << "paused";
  Send(WM_UI_TALK_STATE, VexHandleValue(Window(0)));
  EXPECT_TRUE(ui().Enabled(L"VolumnSlider")) << "a live camera's volume";
  // A report for a window outside the grid must leave the selected cell's volume slider as it was.
  Send(WM_UI_TALK_STATE, 0x7777);
  EXPECT_TRUE(ui().Enabled(L"VolumnSlider"));
}

}  // namespace
