// The live-view page in the main window on the fake business layer: the
// grid and its splits, the selection, the cell an opened device plays in,
// the open lists the play controller hands over, drops and cell exchange.
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/directui/drag_drop.h>
#include <vexor/directui/progress.h>

#include <cstring>

#include "base/stores/device_item.h"
#include "base/stores/org_group.h"
#include "base/stores/org_tree_cache.h"
#include "base/stores/poll_store.h"
#include "base/wm_ui_ids.h"
#include "devices/monitor_page.h"
#include "testkit/real_time_pump.h"
#include "tests/cell_mouse.h"
#include "tests/listed_store.h"
#include "tests/live_tree_open.h"
#include "tests/main_wnd_fixture.h"
#include "tests/split_chooser.h"
#include "ui/lang_text.h"
#include "ui/system_capability.h"
#include "video/cells/video_wnd_ui.h"
#include "video/page/video_page.h"
#include "video/video_play_controller.h"

namespace {

// Tests the live page from its cell-choice rule up to whole user actions: splits, clicks, drags,
// full screen, tours and the volume. The first tests call the page's rule functions directly with
// tables of input; the others open the main window and let clicks and messages run through the
// page and the play controller to the fake business layer. What a cell plays is read from the
// fake's play states, which the tests write by hand and which notify nobody. Page timers run on
// the manual clock, while opening, stopping and parking are waited for in real time, so a test may
// have to advance the one and then pump the other. This constant is the longest real wait, in
// milliseconds.
constexpr int kPageWaitMs = 10000;

// A split of 0 cells stands for a custom grid. In the states 0 is a free cell, 1 a live one, 3 a
// tour and 2 a cell busy without being live. An expected index of -1 goes with the key of a
// refusal text; otherwise the refusal is null.
struct CellChoiceCase {
  const char* name;
  int splitCells;
  int selected;
  std::vector<int> states;
  int expected;
  const char* refusal;
};

// The order of the rule shows in the rows. A free selected cell wins, then a free cell after it:
// with {0, 1, 2, 0} and cell 1 selected the answer is 3, not 0. In a full grid one live cell
// anywhere lets the selected cell be replaced, even if that one plays back or tours; with none
// live the device is refused. A custom grid takes the selected cell without looking for a free
// one.
TEST(FrontdeskVideoPageChoice, TheCellForADeviceFromAListFollowsTheSplitAndThePlayStates) {
  const CellChoiceCase cases[] = {
      {"2x2 selected free", 4, 2, {1, 1, 0, 1}, 2, nullptr},
      {"2x2 first free after the selected", 4, 1, {0, 1, 2, 0}, 3, nullptr},
      {"2x2 full, the selected live", 4, 1, {2, 1, 3, 2}, 1, nullptr},
      {"2x2 full, a live cell elsewhere: the selected one is replaced", 4, 0, {2, 3, 1, 2}, 0, nullptr},
      {"3x3 full, one live, the selected on tour", 9, 4, {2, 2, 2, 2, 3, 2, 2, 1, 2}, 4, nullptr},
      {"2x2 full, none live", 4, 1, {2, 3, 3, 2}, -1, "STRING_SWITCH_WND_VEP"},
      {"3x3 full, none live", 9, 0, std::vector<int>(9, 2), -1, "STRING_SWITCH_WND_VEP"},
      {"4x4 full of tours", 16, 5, std::vector<int>(16, 3), -1, "STRING_NO_VAIL_WND_VEP"},
      {"4x4 selection outside the grid", 16, 20, std::vector<int>(25, 0), 0, nullptr},
      {"1x1 group tour", 1, 0, {3}, -1, "STRING_SEL_GROUP_POLL_TIP_VEP"},
      {"1x1 live", 1, 0, {1}, 0, nullptr},
      {"custom", 0, 4, std::vector<int>(6, 1), 4, nullptr},
  };
  for (const CellChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CellChoice choice = ChooseCellForDevice(c.splitCells, c.selected, c.states);
    EXPECT_EQ(choice.index, c.expected);
    // Compares C strings and accepts null on both sides, so a null expectation means that no
    // refusal may be given.
    EXPECT_STREQ(choice.refusal, c.refusal);
  }
}

// Of the four records, the second has no serial and the third has the store "x1", which is not a
// number. Both are skipped without ending the chain, so A with store 12 and D with store 30
// remain, and the two result lists stay in step.
TEST(FrontdeskVideoPageChoice, ADropPayloadGivesItsDevicesInChainOrderAndSkipsIncompleteRecords) {
  std::vector<DragDeviceRecord> chain(4);
  const char16_t* serials[] = {u"SN-A", u"", u"SN-C", u"SN-D"};
  const char16_t* stores[] = {u"12", u"12", u"x1", u"30"};
  for (size_t i = 0; i < chain.size(); ++i) {
    vexbase::CopyToField(serials[i], chain[i].serial, 64);
    vexbase::CopyToField(stores[i], chain[i].storeId, 22);
    // A non-zero link says that another record follows directly; the last record must have 0.
    chain[i].next = i + 1 < chain.size() ? 1 : 0;
  }
  std::vector<int> storeIds;
  const std::vector<std::string> got =
      CVideoPage::DroppedSerials(chain.data(), chain.size() * sizeof(DragDeviceRecord), &storeIds);
  EXPECT_EQ(got, (std::vector<std::string>{"SN-A", "SN-D"}));
  EXPECT_EQ(storeIds, (std::vector<int>{12, 30}));
  chain[0].next = 0;
  EXPECT_EQ(CVideoPage::DroppedSerials(chain.data(), chain.size() * sizeof(DragDeviceRecord), nullptr).size(), 1u)
      << "a zero link ends the chain";
  // One byte short of a single record: the size is checked before anything is read, so the result
  // is empty although the memory holds a valid record.
  EXPECT_TRUE(CVideoPage::DroppedSerials(chain.data(), sizeof(DragDeviceRecord) - 1, nullptr).empty());
}

// Opens the page with its rights granted and fakes what the cells play. The window opens on the
// first call of Page, so a test can script the business layer before that.
class FrontdeskVideoPageTest : public MainWndFixture {
 protected:
  void SetUp() override {
    MainWndFixture::SetUp();
    // Both stores are singletons, so they are emptied before and after a test to keep tours and
    // tree contents from reaching the next one.
    PollGroupStore::GetInstance()->Reset();
    OrgTreeCache::GetInstance()->Clear();
    hub().Script("HubletLogin.HasRight", 1);
  }
  void TearDown() override {
    PollGroupStore::GetInstance()->Reset();
    OrgTreeCache::GetInstance()->Clear();
    MainWndFixture::TearDown();
  }
  CVideoPage& Page() {
    if (!CMainWnd::Current()) Open();
    return *CMainWnd::Current()->videoPage();
  }
  CVideoWndUI* Cell(int index) { return Page().Cell(index); }
  // Writes a play record under the cell's window handle, replacing an earlier one. The page learns
  // of it when it next looks at the play states, on a request, a click or a timer. To free a cell,
  // erase its record or occupy it with em_NoPlay.
  void Occupy(int index, int state, const std::string& serial = "busy") {
    PlayWndInfo record{};
    record.hWnd = VexHandleValue(Cell(index)->GetHWND());
    record.emState = state;
    vexbase::CopyToField(serial, record.achDeviceSn, sizeof(record.achDeviceSn));
    hub().qzsdk().playStates[Cell(index)->GetHWND()] = record;
  }
  // Registers the serial as an online channel, so that a play known just by its serial can be
  // matched to a camera when it is restarted.
  void AddOnlineChannel(const std::string& serial, int storeId) {
    SdkChannelInfo record{};
    vexbase::CopyToField(serial, record.achSerial, sizeof(record.achSerial));
    record.nStoreId = storeId;
    record.nDeviceAutoId = 7;
    record.nChannelId = 1;
    record.nChannelStatus = 1;
    hub().device().channels[serial] = record;
  }
  static constexpr int kListedStore = 40;
  bool ListStoreCameras(const std::vector<std::string>& serials) {
    return listedstore::Show(hub(), Main(), kListedStore, serials, kPageWaitMs);
  }
  // Goes through all 25 cells and not just the current grid, so a cell left showing outside the
  // grid is counted too.
  int VisibleCells() {
    int visible = 0;
    for (int i = 0; i < CVideoPage::kCells; ++i) visible += Cell(i)->IsVisible() ? 1 : 0;
    return visible;
  }
  void PickSplit(const wchar_t* button) { ASSERT_TRUE(splitchooser::Pick(ui(), button)) << button; }
  // Sends a device the way a list does. A search value of 1 lets the page choose the cell by the
  // rule tested above, and 0 plays in the selected cell as it is. Both arguments are locals passed
  // by address, so they are valid during Send alone.
  LRESULT PlayRequest(const std::string& serial, int32_t searchCell) {
    SdkChannelInfo record{};
    vexbase::CopyToField(serial, record.achSerial, sizeof(record.achSerial));
    return Send(WM_UI_PLAY_REQUEST, reinterpret_cast<WPARAM>(&record), reinterpret_cast<LPARAM>(&searchCell));
  }
};

// All 25 cell windows exist from the start and a split just shows the first ones, so the
// controller knows 25 windows while 4 are visible.
TEST_F(FrontdeskVideoPageTest, TheGridStartsTwoByTwoAndTheSplitButtonsChangeAndSaveIt) {
  CVideoPage& page = Page();
  for (int i = 0; i < CVideoPage::kCells; ++i) {
    ASSERT_NE(Cell(i), nullptr) << i;
    EXPECT_EQ(Cell(i)->gridIndex, i);
  }
  EXPECT_EQ(VideoPlayController::GetInstance()->CellWindows().size(), 25u);
  EXPECT_TRUE(hub().Called("HubletQzSdk.SetLiveWndMap"));
  EXPECT_EQ(VisibleCells(), 4);
  EXPECT_FALSE(ui().Enabled(L"BtnFourScreen")) << "the current split's button is disabled";
  EXPECT_EQ(page.SelectedCell(), Cell(0));
  EXPECT_EQ(VideoPlayController::GetInstance()->GetSelectedWnd(), Cell(0)->GetHWND());

  // Clicked step by step here instead of with PickSplit, to see the chooser open and close again
  // by itself.
  ASSERT_TRUE(ui().Click(L"BtnChangeSCreen"));
  EXPECT_TRUE(ui().Visible(L"ScreenContainer"));
  ASSERT_TRUE(ui().Click(L"BtnNineScreen"));
  EXPECT_EQ(VisibleCells(), 9);
  EXPECT_FALSE(ui().Visible(L"ScreenContainer"));
  EXPECT_TRUE(ui().Enabled(L"BtnFourScreen"));
  EXPECT_FALSE(ui().Enabled(L"BtnNineScreen"));
  EXPECT_TRUE(hub().Called("HubletCfg.SetScreenXY"));
  EXPECT_EQ(VideoPlayController::GetInstance()->gridRows, 3);

  // A two-by-two grid shows cells 0 to 3. Cell 7 gets hidden, so the selection falls back to 0,
  // while cell 2 stays in view and keeps it.
  celltest::ClickCell(Cell(7)->GetHWND());
  PickSplit(L"BtnFourScreen");
  EXPECT_EQ(page.SelectedCell(), Cell(0)) << "a hidden selection moves to cell 0";
  PickSplit(L"BtnNineScreen");
  celltest::ClickCell(Cell(2)->GetHWND());
  PickSplit(L"BtnFourScreen");
  EXPECT_EQ(page.SelectedCell(), Cell(2)) << "a visible selection stays";
  // Three rows of five columns, 15 cells, a grid that none of the fixed split buttons gives. It
  // shows that leaving an expanded cell restores the stored grid and not the nearest fixed split.
  ASSERT_TRUE(splitchooser::PickCustom(ui(), 3, 5));
  EXPECT_EQ(VisibleCells(), 15);
  celltest::DoubleClickCell(Cell(2)->GetHWND());
  ASSERT_EQ(VisibleCells(), 1) << "expanded";
  celltest::DoubleClickCell(Cell(2)->GetHWND());
  EXPECT_EQ(VisibleCells(), 15) << "back from the expanded cell, a custom grid that holds its cells stays";
  EXPECT_EQ(VideoPlayController::GetInstance()->gridColumns, 5);
}

// The same full-grid rule through the real message: cell 2 is live, so the selected cell 0 is
// replaced although it plays back, and the live cell is left alone.
TEST_F(FrontdeskVideoPageTest, ADeviceFromAListReplacesTheSelectedCellWhileAnyCellIsLive) {
  CVideoPage& page = Page();
  Occupy(0, em_Playback);
  Occupy(1, em_GroupTour);
  Occupy(2, em_RVC);
  Occupy(3, em_Playback);
  ASSERT_EQ(page.SelectedCell(), Cell(0));
  PlayRequest("sn-new", 1);
  EXPECT_EQ(page.SelectedCell(), Cell(0)) << "the selected cell, though it plays back";
  ASSERT_EQ(hub().CallCount("HubletQzSdk.StartPlayWindow"), 1);
  EXPECT_EQ(hub().qzsdk().startedPlays.back().window, Cell(0)->GetHWND());

  // Takes away the one live cell. The next request is refused with a text, and the count of starts
  // has to stay at 1.
  Occupy(2, em_Playback);
  celltest::ClickCell(Cell(0)->GetHWND());
  PlayRequest("sn-other", 1);
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_SWITCH_WND_VEP"));
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StartPlayWindow"), 1) << "nothing opened";

  // A search value of 0 skips the rule, so the full grid that was just refused now takes the
  // device in the selected cell.
  PlayRequest("sn-drop", 0);
  EXPECT_EQ(page.SelectedCell(), Cell(0)) << "without the cell search the selected cell plays it";
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StartPlayWindow"), 2);
}

// With cells 1 and 3 busy, the two entries go to cells 0 and 2. The second part leaves one free
// cell for three entries, to show that a list fills free cells and does not replace live ones as a
// single device would.
TEST_F(FrontdeskVideoPageTest, AnOpenListFillsTheFreeCellsAndStopsWhereNoneIsLeft) {
  CVideoPage& page = Page();
  ASSERT_EQ(VisibleCells(), 4) << "the two-by-two start";
  Occupy(1, em_RVC);
  Occupy(3, em_Playback);
  VideoPlayController* controller = VideoPlayController::GetInstance();
  controller->SetOpenList({"sn-1", "sn-2"});
  controller->QueueOpenListIfIdle();
  ASSERT_TRUE(PumpUntilRealTime([&] { return hub().CallCount("HubletQzSdk.StartPlayWindow") >= 2; }, kPageWaitMs));
  EXPECT_EQ(page.SelectedCell(), Cell(2)) << "the second entry went to the second free cell";

  // Cell 24 is freed again after the loop, and the scripted play count says 24. With three more to
  // open, 27 are wanted, so the grid goes to its full 25 cells, and sn-3 takes the last one.
  for (int i = 0; i < CVideoPage::kCells; ++i) Occupy(i, em_RVC);
  Occupy(24, em_NoPlay);
  hub().Script("HubletQzSdk.GetPlayWndCount", 24);
  controller->SetOpenList({"sn-3", "sn-4", "sn-5"});
  controller->QueueOpenListIfIdle();
  ASSERT_TRUE(PumpUntilRealTime([&] { return hub().CallCount("HubletQzSdk.StartPlayWindow") >= 3; }, kPageWaitMs));
  // Waits until the controller has dealt with the whole list. Checking the count sooner could pass
  // while a wrong fourth start was still on its way.
  PumpUntilRealTime([&] { return controller->WaitingCount() == 0 && !controller->IsBusy(); }, kPageWaitMs);
  ui().Pump();
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StartPlayWindow"), 3) << "one free cell, one entry; the rest replace nothing";
  EXPECT_EQ(page.SelectedCell(), Cell(24));
  EXPECT_EQ(VisibleCells(), 25) << "the grid grows to hold the list and what played before";
}

// Two kinds of drag end on a cell: a camera from the tree opens there, and another cell changes
// places with it.
TEST_F(FrontdeskVideoPageTest, ACameraDraggedFromTheTreeOpensInTheCellUnderThePointerAndACellDropSwapsTwoCells) {
  CVideoPage& page = Page();
  PickSplit(L"BtnNineScreen");
  ASSERT_TRUE(ListStoreCameras({"SN-1", "SN-2"}));
  ASSERT_EQ(page.SelectedCell(), Cell(0));
  ASSERT_TRUE(livetree::DragOntoCell(ui(), Cell(4)->GetHWND(), "SN-2", kListedStore, kPageWaitMs));
  EXPECT_EQ(page.SelectedCell(), Cell(4)) << "the selection followed the pointer";
  ASSERT_EQ(hub().CallCount("HubletQzSdk.StartPlayWindow"), 1) << "the dragged camera opened";
  EXPECT_EQ(hub().qzsdk().startedPlays.back().serial, "SN-2");
  EXPECT_EQ(hub().qzsdk().startedPlays.back().window, Cell(4)->GetHWND()) << "in the cell under the pointer";

  // Only a camera's row drags: the store's row pressed and moved onto a
  // cell opens nothing there.
  GroupDeviceElement* storeRow =
      listedstore::StoreRow(dynamic_cast<GroupDeviceTree*>(ui().Find(L"GroupDeviceList")), kListedStore);
  ASSERT_NE(storeRow, nullptr);
  // A real press and move on the store's row. The start count stays at 1 and the selection stays
  // on cell 4, so the gesture was not treated as a drag at all.
  ASSERT_TRUE(livetree::DragRowTo(ui(), *storeRow, livetree::ScreenMiddleOf(Cell(5)->GetHWND())));
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StartPlayWindow"), 1) << "a store's row is no drag";
  EXPECT_EQ(page.SelectedCell(), Cell(4));

  CVideoWndUI* three = Cell(3);
  CVideoWndUI* eight = Cell(8);
  // The window is kept before the swap, because Cell(3) means the other control afterwards. The
  // swap moves the controls with their windows: name, grid index and the controller's window list
  // must all follow, or a later play would land in the wrong cell.
  const HWND threeWindow = three->GetHWND();
  celltest::DragCellOnto(threeWindow, eight->GetHWND());
  EXPECT_EQ(Cell(3), eight);
  EXPECT_EQ(Cell(8), three);
  EXPECT_EQ(three->GetName(), L"VideoWnd8");
  EXPECT_EQ(three->gridIndex, 8);
  EXPECT_EQ(VideoPlayController::GetInstance()->CellWindows()[8], threeWindow);
  EXPECT_TRUE(hub().Called("HubletQzSdk.ExchangePlayWnd"));
}

// Cell 6 is live and gets hidden by the change from nine cells to four. It goes on playing for 20
// s, so a quick change back costs no restart; after that it is stopped and put on the resume list.
TEST_F(FrontdeskVideoPageTest, AHiddenLiveCellIsParkedTwentySecondsAfterTheSplitChangeAndResumesWhenShownAgain) {
  CVideoPage& page = Page();
  PickSplit(L"BtnNineScreen");
  AddOnlineChannel("sn-park", 40);
  Occupy(6, em_RVC, "sn-park");
  PickSplit(L"BtnFourScreen");
  ui().Advance(CVideoPage::kParkDelayMs - 1);
  // The condition is false on purpose: this pumps for 50 ms of real time, so that a stop started
  // too early would have a chance to show up before the check.
  PumpUntilRealTime([] { return false; }, 50);
  EXPECT_FALSE(hub().Called("HubletQzSdk.AddResumeWnd")) << "a hidden cell keeps playing for 20 s";
  ui().Advance(1);
  ASSERT_TRUE(PumpUntilRealTime([&] { return hub().Called("HubletQzSdk.StopPlayerWindow"); }, kPageWaitMs));
  ASSERT_EQ(hub().qzsdk().resumeList.size(), 1u);
  // One mark for each of the 25 cells: 1 for the four still visible, 0 for those that need not be
  // kept.
  EXPECT_EQ(VideoPlayController::GetInstance()->keepMarks,
            (std::vector<int32_t>{1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Clears the play record by hand, so the cell counts as stopped when the nine-cell grid comes
  // back and the camera has to be started again.
  hub().qzsdk().playStates.erase(Cell(6)->GetHWND());

  PickSplit(L"BtnNineScreen");
  EXPECT_TRUE(hub().qzsdk().resumeList.empty()) << "taken off the resume list";
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StartPlayWindow"), 1) << "restarted in its cell";
  EXPECT_EQ(page.SelectedCell(), Cell(6));
}

// Enters a width of 5 and a height of 3, which must arrive as 5 columns and 3 rows and not the
// other way round.
TEST_F(FrontdeskVideoPageTest, TheCustomSplitShowsTheDialogsGridAndACancelStillResumesAndCounts) {
  CVideoPage& page = Page();
  // The answer is prepared before the click, since the dialog runs its own loop inside that click
  // and the test gets control back after it has closed.
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    EXPECT_EQ(ui().Text(L"edWndW"), L"2");
    ui().Find(L"edWndW")->SetText(L"");
    ui().Type(L"edWndW", L"5");
    ui().Click(L"edWndH");
    ui().Find(L"edWndH")->SetText(L"");
    ui().Type(L"edWndH", L"3");
    ui().Click(L"BtnSave");
  });
  ASSERT_TRUE(ui().Click(L"BtnChangeSCreen"));
  ASSERT_TRUE(ui().Click(L"BtnCustomScreen"));
  ui().Pump();
  EXPECT_EQ(VisibleCells(), 15);
  EXPECT_EQ(VideoPlayController::GetInstance()->gridRows, 3);
  EXPECT_EQ(VideoPlayController::GetInstance()->gridColumns, 5);
  EXPECT_TRUE(ui().Enabled(L"BtnFourScreen"));
  // Counts reads of the resume list, because a cancel leaves nothing visible to check: the grid is
  // the same and just this one extra read shows that the resume step ran.
  const int resumed = hub().CallCount("HubletQzSdk.GetResumeWndList");
  ui().AnswerModal(2u);
  ASSERT_TRUE(ui().Click(L"BtnChangeSCreen"));
  ASSERT_TRUE(ui().Click(L"BtnCustomScreen"));
  ui().Pump();
  EXPECT_EQ(VisibleCells(), 15) << "cancelled";
  EXPECT_EQ(hub().CallCount("HubletQzSdk.GetResumeWndList"), resumed + 1) << "the plays are resumed all the same";
  (void)page;
}

// A split during a tour must not pull the grid from under it. After the question is answered with
// OK the new size is stored in the controller and the visible grid stays at four cells until the
// tour's next step.
TEST_F(FrontdeskVideoPageTest, DuringATourAcrossGroupsASplitAsksFirstAndOnOkChangesOnlyTheStoredGrid) {
  Page();
  PollGroupStore::GetInstance()->tourType = 2;
  ui().AnswerModal(1u);
  ASSERT_TRUE(ui().Click(L"BtnChangeSCreen"));
  ASSERT_TRUE(ui().Click(L"BtnNineScreen"));
  ui().Pump();
  EXPECT_EQ(ui().ModalCount(), 1);
  EXPECT_EQ(VideoPlayController::GetInstance()->gridRows, 3) << "stored for the tour's next step";
  EXPECT_EQ(VisibleCells(), 4) << "the grid itself waits";
  EXPECT_TRUE(hub().Called("HubletCfg.SetRotatePollList"));
  EXPECT_FALSE(hub().Called("HubletCfg.SetScreenXY")) << "not a split of the user's";

  // The other tour type with a cancelled question. The stored 3 rows come from the split confirmed
  // above, and a sixteen-cell split taken by mistake would have made them 4.
  PollGroupStore::GetInstance()->tourType = 1;
  ui().AnswerModal(2u);
  ASSERT_TRUE(ui().Visible(L"ScreenContainer")) << "the chooser stays open";
  ASSERT_TRUE(ui().Click(L"BtnSixteenScreen"));
  EXPECT_EQ(VideoPlayController::GetInstance()->gridRows, 3) << "cancelled: nothing changes";
  EXPECT_EQ(VisibleCells(), 4);
}

// The page polls the selected cell on a timer and acts on a change. One change to a live channel
// brings one request each for its presets, watch position and names, and three more periods
// without a change bring none. The play's end posts the message that closes the preset panel.
TEST_F(FrontdeskVideoPageTest, TheSelectedCellsPlayIsWatchedOnTheGuiThreadAndALiveChannelAsksForItsPresets) {
  Page();
  ui().Watch(*ui().ManagerOf(L"VideoLayout"));
  ui().Advance(CVideoPage::kWatchPeriodMs);
  EXPECT_FALSE(hub().Called("HubletQzSdk.GetDevDotList")) << "nothing plays, nothing changed";
  Occupy(0, em_RVC, "sn-ptz");
  ui().Advance(CVideoPage::kWatchPeriodMs);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.GetDevDotList"), 1);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.GetDevDotWatcher"), 1);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.GetDevDotNameList"), 1);
  EXPECT_EQ(Posted(WM_UI_VIDEO_PAGE_INIT), 1);
  ui().Advance(CVideoPage::kWatchPeriodMs * 3);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.GetDevDotList"), 1) << "asked once per change";
  hub().qzsdk().playStates.erase(Cell(0)->GetHWND());
  ui().Advance(CVideoPage::kWatchPeriodMs);
  EXPECT_EQ(Posted(WM_UI_VIDEO_PAGE_INIT2), 1);
  // The fake records calls made away from the GUI thread; zero shows that the polling stays on it.
  EXPECT_EQ(hub().OffThreadCalls(), 0);
}

// The full-screen message works as a toggle on the selected cell, and the monitor's entry must be
// taken and given back with it. A first parameter of 1 is meant for another page, so this page
// ignores it.
TEST_F(FrontdeskVideoPageTest, TheSelectedCellGoesFullScreenAndBackAndATourChangeShowsAndSavesTheGrid) {
  CVideoPage& page = Page();
  celltest::ClickCell(Cell(2)->GetHWND());
  Send(WM_UI_CELL_FULLSCREEN, 0, 0);
  EXPECT_EQ(page.FullScreenCell(), Cell(2));
  EXPECT_EQ(MonitorList()[0].window, Cell(2)->GetHWND()) << "on the monitor under the cursor";
  Send(WM_UI_CELL_FULLSCREEN, 0, 0);
  EXPECT_EQ(page.FullScreenCell(), nullptr);
  EXPECT_EQ(MonitorList()[0].window, nullptr);
  Send(WM_UI_CELL_FULLSCREEN, 1, 0);
  EXPECT_EQ(page.FullScreenCell(), nullptr) << "another page's cell";

  // Stands in for a tour that has written its next grid into the controller. The page shows the 4
  // by 4 grid when the state message arrives, not when the numbers change.
  VideoPlayController::GetInstance()->gridRows = 4;
  VideoPlayController::GetInstance()->gridColumns = 4;
  const int saved = hub().CallCount("HubletCfg.SetScreenXY");
  Send(WM_UI_POLL_STATE, 1, 255);
  EXPECT_EQ(VisibleCells(), 16);
  EXPECT_EQ(hub().CallCount("HubletCfg.SetScreenXY"), saved + 1);
}

// The grid a split click stored during a tour shows at the tour's next step
// (kind 1 or 2 with 255); the states a stopped tour reports leave it.
TEST_F(FrontdeskVideoPageTest, OnlyATourStateThatCarriesANewGridShowsAndSavesIt) {
  Page();
  struct StateCase {
    WPARAM kind;
    LPARAM value;
    bool shows;
  };
  const StateCase cases[] = {{0, 0, false}, {1, 1, false}, {2, 1, false}, {3, 255, false}, {1, 255, true}, {2, 255, true}};
  for (const StateCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "state (" << c.kind << ", " << c.value << ")");
    // Back to four visible cells before every case, or the nine cells shown by one case would hide
    // that the next one did nothing.
    Send(WM_UI_VIDEO_PAGE_LAYOUT, 2, 2);
    // The grid a split click stored while a tour ran.
    VideoPlayController::GetInstance()->gridRows = 3;
    VideoPlayController::GetInstance()->gridColumns = 3;
    // Taken after the layout message, so that the difference below belongs to the tour state
    // alone.
    const int saved = hub().CallCount("HubletCfg.SetScreenXY");
    Send(WM_UI_POLL_STATE, c.kind, c.value);
    EXPECT_EQ(VisibleCells(), c.shows ? 9 : 4);
    EXPECT_EQ(hub().CallCount("HubletCfg.SetScreenXY"), saved + (c.shows ? 1 : 0));
  }
}

// Goes through the tool bar with and without a playing cell. The buttons change on the click
// itself, so a refused action has to put its control back.
TEST_F(FrontdeskVideoPageTest, PlayPausesTheSelectedCellStopAllStopsEveryCellAndARefusedMuteTogglesBack) {
  Page();
  ASSERT_TRUE(ui().Click(L"BtnPlay"));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_SEL_NO_RT_WND_VCP")) << "nothing plays in the selected cell";
  Occupy(0, em_RVC);
  ASSERT_TRUE(ui().Click(L"BtnPlay"));
  EXPECT_TRUE(hub().Called("HubletQzSdk.SetPausePlay 1")) << "a playing cell pauses";

  ASSERT_TRUE(ui().Selected(L"BtnSpeak")) << "sound on at start";
  hub().qzsdk().playStates.erase(Cell(0)->GetHWND());
  ASSERT_TRUE(ui().Click(L"BtnSpeak"));
  EXPECT_TRUE(ui().Selected(L"BtnSpeak")) << "refused: toggled back";

  auto* slider = dynamic_cast<DirectUICore::CSliderUI*>(ui().Find(L"VolumnSlider"));
  ASSERT_NE(slider, nullptr);
  EXPECT_FALSE(slider->IsEnabled()) << "enabled once a cell with sound is selected";
  // A camera with sound plays in the selected cell.
  hub().Script("HubletQzSdk.CheckDeviceFunction", 1);
  Occupy(0, em_RVC);
  // Occupy tells the page nothing; this message makes it look at the cell's sound again and enable
  // the slider.
  Send(WM_UI_TALK_STATE, VexHandleValue(Cell(0)->GetHWND()));
  ASSERT_TRUE(slider->IsEnabled());
  const RECT track = slider->GetPos();
  // Two fifths along the track, multiplied before dividing: a track from 100 to 200 gives 100 +
  // 100 * 2 / 5 = 140. Written as 2 / 5 first, integer division would give 0 and the click would
  // hit the left end.
  const POINT twoFifths{track.left + (track.right - track.left) * 2 / 5, (track.top + track.bottom) / 2};
  ASSERT_TRUE(ui().ClickAt(*slider->GetManager(), twoFifths));
  // Read from the slider instead of being fixed here, because the value for a given pixel depends
  // on the width of the track and the thumb.
  const int volume = slider->GetValue();
  EXPECT_GT(volume, 0);
  const std::string setVolume = "HubletQzSdk.SetSpeakerVol " + std::to_string(volume);
  EXPECT_EQ(hub().CallCount(setVolume), 1) << "the playing cell takes the volume";
  // The same click with nothing playing: the slider returns to 0 and the count of volume calls
  // stays at 1.
  hub().qzsdk().playStates.erase(Cell(0)->GetHWND());
  ASSERT_TRUE(ui().ClickAt(*slider->GetManager(), twoFifths));
  EXPECT_EQ(slider->GetValue(), 0) << "refused once the cell no longer plays";
  EXPECT_EQ(hub().CallCount(setVolume), 1);

  ASSERT_TRUE(ui().Click(L"BtnStopAll"));
  // The stop goes to all 25 cells, though four are visible and none has a play record any more, so
  // cells hidden by a split are stopped too.
  EXPECT_TRUE(PumpUntilRealTime([&] { return hub().CallCount("HubletQzSdk.StopPlayerWindow") >= CVideoPage::kCells; },
                                kPageWaitMs))
      << "every cell";
}

// Reports one processor and 512 MB of free memory, readings that rate the machine at level 2, so
// the test does not depend on the computer it runs on.
class VideoPageWeakMachineProbe : public ICapabilityProbe {
 public:
  CapabilityReadings Read() override {
    CapabilityReadings weak;
    weak.processorCount = 1;
    weak.availableMemoryMb = 512;
    return weak;
  }
};

// The load check is recognised by its question for the number of playing windows. It needs a known
// capability level and a started play; the first part leaves the level out and expects no question
// at all.
TEST_F(FrontdeskVideoPageTest, OnALowEndMachineALiveStartChecksTheProcessorLoadEverySecondWhileWindowsPlay) {
  Page();
  SetSystemCapability(nullptr);
  Send(WM_UI_PLAY_STARTED, VexHandleValue(Cell(1)->GetHWND()), 0);
  ui().Advance(CVideoPage::kCpuLoadPeriodMs);
  EXPECT_FALSE(hub().Called("HubletQzSdk.GetPlayWndCount")) << "no capability level known: no check";

  VideoPageWeakMachineProbe probe;
  SystemCapability capability(probe);
  ASSERT_EQ(capability.GetLevel(), 2);
  SetSystemCapability(&capability);
  hub().Script("HubletQzSdk.GetPlayWndCount", 1);
  Send(WM_UI_PLAY_STARTED, VexHandleValue(Cell(1)->GetHWND()), 0);
  for (int tick = 0; tick < 2; ++tick) ui().Advance(CVideoPage::kCpuLoadPeriodMs);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.GetPlayWndCount"), 2);
  // Of the next three periods the first asks, gets 0 and ends the check, so the total is 2 + 1 = 3
  // and not 5.
  hub().Script("HubletQzSdk.GetPlayWndCount", 0);
  for (int tick = 0; tick < 3; ++tick) ui().Advance(CVideoPage::kCpuLoadPeriodMs);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.GetPlayWndCount"), 3) << "no window plays: the check stops";
  // The capability and its probe are locals of this test, so the global pointer must be cleared
  // before they go out of scope.
  SetSystemCapability(nullptr);
}

// All four cells play back, a state in which the four-cell grid would refuse a device for want of
// a live cell. With cell 3 expanded the one-cell rule counts instead, and the request is played
// there.
TEST_F(FrontdeskVideoPageTest, AnExpandedCellFillsTheGridTakesADeviceFromAListAndGivesTheGridBack) {
  CVideoPage& page = Page();
  for (int i = 0; i < 4; ++i) Occupy(i, em_Playback);
  celltest::DoubleClickCell(Cell(3)->GetHWND());
  EXPECT_EQ(page.SelectedCell(), Cell(3)) << "the press selects the cell";
  EXPECT_EQ(VisibleCells(), 1);
  EXPECT_TRUE(Cell(3)->IsVisible());
  EXPECT_EQ(Cell(3)->expandedMode, 1);
  EXPECT_FALSE(ui().Enabled(L"BtnOneScreen")) << "the one-cell split is current";
  EXPECT_TRUE(ui().Enabled(L"BtnFourScreen"));
  PlayRequest("sn-expanded", 1);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StartPlayWindow"), 1) << "the 1x1 rule: the selected cell, busy or not";
  EXPECT_EQ(page.SelectedCell(), Cell(3));

  // A second double click gives the earlier grid back. The expanded mode and the disabled split
  // button have to return with it, or the tool bar would go on showing the one-cell split.
  celltest::DoubleClickCell(Cell(3)->GetHWND());
  EXPECT_EQ(VisibleCells(), 4);
  EXPECT_EQ(Cell(3)->expandedMode, 0);
  EXPECT_FALSE(ui().Enabled(L"BtnFourScreen"));
}

}  // namespace
