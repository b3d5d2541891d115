// The playback page in the main window on the fake business layer: its
// start, the splits and the selection, the resize rule, stopping and
// closing cells, the timers, cell expansion, the timeline column following
// the selected cell, the time tip and the legend.
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <map>

#include <apigate/cash_records.h>

#include "base/upload_statistics.h"
#include "base/wm_ui_ids.h"
#include "playback/scale_time_tip_dlg.h"
#include "playback/tests/video_replay_page_fixture.h"
#include "testkit/layout_check.h"
#include "tests/cell_mouse.h"
#include "ui/lang_text.h"
#include "video/overlays/cash_info_cache.h"
#include "video/overlays/dlg_cash_info.h"
#include "video/video_play_controller.h"

namespace {

// Drives the playback page through clicks, mouse moves, window messages and the manual clock, then
// checks the page, its cells and timelines, and the calls recorded by the fake business layer. A
// test opens the window through the fixture's Page or ShownPage, puts play records into the fake
// where a cell has to count as playing, acts, and pumps or advances the clock before it looks. The
// selected window, the full-screen flag and the synchronous count live in the ReplayWndList
// singleton, which the fixture resets around each test. Cell and timeline numbers start at 1. The
// sender declared here lets the split test count queued usage events with nothing delivered.
class ReplayPageCountingSender : public IStatisticsSender {
 public:
  // Returns 0 without reading its arguments; the split test looks at the statistics object's queue
  // count, not at what reaches a sender.
  int Send(const std::string&, const std::string&, const std::string&) override { return 0; }
};

class FrontdeskReplayPageTest : public ReplayPageFixture {
 protected:
  // Walks all the page's cells, not just those of the split in force, so a cell left visible by an
  // earlier, larger split shows up as a wrong count.
  int VisibleCells() {
    int count = 0;
    for (int n = 1; n <= CVideoReplayPage::kCells; ++n) count += Cell(n)->IsVisible() ? 1 : 0;
    return count;
  }
  int VisibleScales() {
    int count = 0;
    for (int n = 1; n <= CVideoReplayPage::kCells; ++n) count += Scale(n)->IsVisible() ? 1 : 0;
    return count;
  }
  // Looks the grid up by name at each call, so no pointer is kept while clicks rearrange the page.
  // The cast gives null if the name belongs to another class.
  DirectUICore::CTileLayoutUI* Grid() { return dynamic_cast<DirectUICore::CTileLayoutUI*>(ui().Find(L"VideoReplayLayout")); }
  DirectUICore::CContainerUI* ScaleBody() { return dynamic_cast<DirectUICore::CContainerUI*>(ui().Find(L"scaleBody")); }
  // Counts the recorded messages with this id whose wParam is the window; lParam is not compared.
  // The selection test calls Watch first, so that there are records to read, and ClearRecords
  // before its second part.
  int PostedWith(UINT msg, HWND window) {
    int count = 0;
    for (const auto& message : ui().Messages()) {
      count += message.msg == msg && message.wParam == reinterpret_cast<WPARAM>(window) ? 1 : 0;
    }
    return count;
  }
  // Moves the mouse over the playing cell, which then shows its close
  // button, and clicks that button; false when it did not show.
  bool ClickCloseButton(int number) {
    // A record the test has already set keeps its state. The check uses count, because indexing
    // the map would itself insert an empty record.
    if (!hub().qzsdk().playStates.count(Cell(number)->GetHWND())) Plays(number, em_Playback);
    // The move goes to the cell's own window, and the pump has to handle it before the button is
    // looked up, since the cell shows the button in answer to the mouse.
    vexwin32::headless::InjectMouse(Cell(number)->GetHWND(), WM_MOUSEMOVE, 20, 20);
    ui().Pump();
    const bool clicked = ClickControl(Cell(number)->FindControl(L"BtnVideoClose"));
    ui().Pump();
    return clicked;
  }
};

TEST_F(FrontdeskReplayPageTest, TheFirstCellStartsSelectedAloneInOneColumnWithSoundOffAndTimeZero) {
  // Set before the window opens, because the page takes today's date as it starts. The clock's
  // 1,700,000,000 is 22:13:20 on 14 November in UTC and 06:13:20 on the 15th in Shanghai, so the
  // date button tells whether the zone was applied.
  ScopedReplayPageZone zone("Asia/Shanghai");
  CVideoReplayPage& page = ShownPage();
  for (int n = 1; n <= CVideoReplayPage::kCells; ++n) {
    ASSERT_NE(Cell(n), nullptr) << n;
    ASSERT_NE(Scale(n), nullptr) << n;
    EXPECT_EQ(Cell(n)->cellIndex, n);
    EXPECT_EQ(Cell(n)->Scale(), Scale(n)) << "each cell has its own timeline";
  }
  // All 25 cell windows are registered from the start, though the one-cell split shows a single
  // one.
  EXPECT_EQ(ReplayWndList::GetInstance()->windows.size(), 25u);
  EXPECT_TRUE(hub().Called("HubletQzSdk.SetReplayWndMap"));
  EXPECT_EQ(page.CurrentCell(), Cell(1));
  EXPECT_TRUE(Cell(1)->IsSelected());
  EXPECT_EQ(ReplayWndList::GetInstance()->current, Cell(1)->GetHWND());
  EXPECT_EQ(page.SplitCount(), 1);
  EXPECT_EQ(Grid()->GetColumns(), 1);
  EXPECT_EQ(VisibleCells(), 1);
  EXPECT_EQ(VisibleScales(), 1);
  EXPECT_FALSE(ui().Enabled(L"BtnReOneScreen"));
  EXPECT_EQ(Cell(1)->GetHeight(), Grid()->GetHeight()) << "one cell takes the whole grid";
  EXPECT_EQ(ui().Text(L"BtnReplayTime"), L"00:00:00");
  // The button works in reverse: selected means muted, which is why the volume slider beside it is
  // disabled.
  EXPECT_TRUE(ui().Selected(L"BtnReplaySpeak")) << "sound off";
  EXPECT_FALSE(ui().Enabled(L"ReplayVolumnSlider"));
  EXPECT_TRUE(ui().Selected(L"BtnReplayScale"));
  EXPECT_NE(ui().Find(L"BtnReplayHideRight"), nullptr) << "the side panel's hide button";
  EXPECT_EQ(ui().Text(L"BtnDate"), L"2023-11-15") << "today by the clock, in the zone";
  EXPECT_EQ(VideoPlayController::GetInstance()->playbackMode, 1) << "the page is in front";
  // Goes back to the live tab, so that playbackMode is seen to follow the tab in front and not
  // just to be set once.
  ASSERT_TRUE(ui().Click(L"BtnRealVideo"));
  ui().Pump();
  EXPECT_EQ(VideoPlayController::GetInstance()->playbackMode, 0);
}

// One row of the split test. The grid is square, so columns is the root of count and also the
// number of rows. One timeline fills the column, 4 * 26 = 104 pixels; from four timelines on each
// is 26 high and the rest scroll.
struct ReplaySplitCase {
  const wchar_t* button;
  int count;
  int columns;
  bool usageEvent;
  int scaleHeight;  // the timelines share the column's four rows of 26 pixels
};

TEST_F(FrontdeskReplayPageTest, EachSplitShowsItsCellsAndTimelinesInSquareColumnsOfEqualHeight) {
  ReplayPageCountingSender sender;
  CUploadStatistics statistics(sender, false);
  SetUploadStatistics(&statistics);
  CVideoReplayPage& page = ShownPage();
  const ReplaySplitCase cases[] = {{L"BtnReFourScreen", 4, 2, true, 26},
                                   {L"BtnReNineScreen", 9, 3, true, 26},
                                   {L"BtnReSixteenScreen", 16, 4, false, 26},
                                   {L"BtnReTwentyFiveScreen", 25, 5, false, 26},
                                   {L"BtnReOneScreen", 1, 1, false, 104}};
  // The page starts with one cell, so that is the button the first click must enable again. The
  // cases end with one cell, which checks the way back down from 25 as well.
  const wchar_t* previous = L"BtnReOneScreen";
  for (const ReplaySplitCase& c : cases) {
    SCOPED_TRACE(c.count);
    // Taken anew for each click, so the later difference counts the events of this split alone.
    const size_t eventsBefore = statistics.QueuedCount();
    ASSERT_TRUE(ui().Click(c.button));
    ui().Pump();
    EXPECT_EQ(page.SplitCount(), c.count);
    EXPECT_EQ(Grid()->GetColumns(), c.columns);
    EXPECT_EQ(VisibleCells(), c.count);
    EXPECT_EQ(VisibleScales(), c.count);
    EXPECT_FALSE(ui().Enabled(c.button)) << "the split in force is disabled";
    EXPECT_TRUE(ui().Enabled(previous));
    // The gaps between rows come off before the division. With a grid 900 high, padding 3 and
    // three rows, a cell gets (900 - 2 * 3) / 3 = 298 pixels; the division rounds down.
    const int height = (Grid()->GetHeight() - (c.columns - 1) * Grid()->GetChildPadding()) / c.columns;
    for (int n = 1; n <= c.count; ++n) EXPECT_EQ(Cell(n)->GetFixedHeight(), height) << n;
    EXPECT_EQ(ScaleBody()->GetItemAt(0)->GetHeight(), c.scaleHeight) << "no empty band under the timelines";
    EXPECT_EQ(statistics.QueuedCount() - eventsBefore, c.usageEvent ? 1u : 0u) << "four and nine cells are counted";
    previous = c.button;
  }
  // The statistics object is a local of this test, so it is withdrawn before it goes out of scope.
  SetUploadStatistics(nullptr);
}

TEST_F(FrontdeskReplayPageTest, SelectingACellDrawsItPostsItsStatesAndTheSpeakerFollowsOnce200MsAfterTheLastChoice) {
  CVideoReplayPage& page = ShownPage();
  ASSERT_TRUE(ui().Click(L"BtnReNineScreen"));
  // Lets the speaker timer started by the page's opening and the split click run out, so that its
  // call is not counted among those of the clicks below.
  ui().Advance(1000);
  ui().Watch(Manager());
  hub().qzsdk().speakerStates.clear();
  // Set while another cell is selected, so the source button can show the cloud text only by
  // reading the timeline when cell 3 is chosen.
  Scale(3)->SetSourceMode(CVideoReplayPage::kSourceCloud);

  celltest::ClickCell(Cell(2)->GetHWND());
  ui().Advance(100);
  celltest::ClickCell(Cell(3)->GetHWND());
  EXPECT_EQ(page.CurrentCell(), Cell(3));
  EXPECT_FALSE(Cell(2)->IsSelected());
  EXPECT_TRUE(Cell(3)->IsSelected());
  EXPECT_EQ(ReplayWndList::GetInstance()->current, Cell(3)->GetHWND());
  EXPECT_EQ(PostedWith(WM_UI_PAUSE_STATE, Cell(3)->GetHWND()), 1);
  EXPECT_EQ(PostedWith(WM_UI_TALK_STATE, Cell(3)->GetHWND()), 1);
  EXPECT_EQ(ui().Text(L"BtnReVideoSource"), LangText("STRING_CLOUD_VEP")) << "the timeline's source";
  // Now 250 ms after the click on cell 2 but 150 ms after the one on cell 3. A timer that kept
  // running from the first click would have fired by now; the next 60 ms bring the second to 210.
  ui().Advance(150);
  EXPECT_EQ(SpeakerCalls(), 0) << "the second choice restarted the timer";
  ui().Advance(60);
  ASSERT_EQ(SpeakerCalls(), 1);
  EXPECT_EQ(hub().qzsdk().speakerStates[0], std::make_pair(Cell(3)->GetHWND(), 1));
  ui().Advance(1000);
  EXPECT_EQ(SpeakerCalls(), 1) << "one-shot";

  // Written straight into the context, not through the mode button, so no mode switch with its
  // question and resets takes place.
  GetAppContext()->nSyncPlayback = 1;
  ui().ClearRecords();
  celltest::ClickCell(Cell(4)->GetHWND());
  EXPECT_EQ(PostedWith(WM_UI_PAUSE_STATE, Cell(4)->GetHWND()), 0) << "synchronous cells pause together";
  EXPECT_EQ(PostedWith(WM_UI_TALK_STATE, Cell(4)->GetHWND()), 1);
  // A live cell's selection (its wParam 0) reaches this page too.
  NotifyFrom(Cell(5), L"VideoSelect", 0);
  EXPECT_EQ(page.CurrentCell(), Cell(4)) << "a selection without its wParam changes nothing";
}

// Checks the resize rule in both layouts: shared rows for a split, the whole grid for an expanded
// cell.
TEST_F(FrontdeskReplayPageTest, AResizedWindowGivesTheCellsTheirShareOfTheNewGridHeight) {
  CVideoReplayPage& page = ShownPage();
  ASSERT_TRUE(ui().Click(L"BtnReFourScreen"));
  ui().Pump();
  const int before = Cell(1)->GetFixedHeight();
  const RECT rect = MainRect();
  // SWP_NOMOVE makes the two zero coordinates count for nothing; just the height changes, by 200.
  SetWindowPos(Main(), nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top + 200, SWP_NOMOVE | SWP_NOZORDER);
  ui().Pump();
  const int height = (Grid()->GetHeight() - Grid()->GetChildPadding()) / 2;
  EXPECT_EQ(Cell(1)->GetFixedHeight(), height);
  EXPECT_EQ(Cell(4)->GetFixedHeight(), height);
  // Exact even when the division rounds, because 200 is a multiple of the two rows: (H + 200 - p)
  // / 2 is (H - p) / 2 + 100 for odd and even H - p alike.
  EXPECT_EQ(height - before, 100) << "200 more pixels shared by two rows";

  celltest::DoubleClickCell(Cell(2)->GetHWND());
  // Back to the size saved before the window grew, this time with cell 2 expanded, so the resize
  // must not hand the cell a half share.
  SetWindowPos(Main(), nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top, SWP_NOMOVE | SWP_NOZORDER);
  ui().Pump();
  EXPECT_EQ(page.ExpandedCell(), Cell(2));
  EXPECT_EQ(Grid()->GetColumns(), 1);
  EXPECT_EQ(Cell(2)->GetFixedHeight(), Grid()->GetHeight()) << "an expanded cell keeps the whole grid";
}

TEST_F(FrontdeskReplayPageTest, AnExpandedCellCoversTheGridAndRestoringBringsBackTheSplitItCameFrom) {
  CVideoReplayPage& page = ShownPage();
  ASSERT_TRUE(ui().Click(L"BtnReSixteenScreen"));
  ui().Pump();
  celltest::DoubleClickCell(Cell(7)->GetHWND());
  EXPECT_EQ(page.ExpandedCell(), Cell(7));
  EXPECT_TRUE(Cell(7)->expanded);
  EXPECT_EQ(VisibleCells(), 1);
  EXPECT_TRUE(Cell(7)->IsVisible());
  EXPECT_EQ(Grid()->GetColumns(), 1);
  // The buttons follow what is on screen: with one cell showing, the one-cell button is the
  // disabled one and the sixteen-cell button can be clicked. SplitCount still answers 16, the
  // split that the next double click brings back.
  EXPECT_TRUE(ui().Enabled(L"BtnReSixteenScreen"));
  EXPECT_FALSE(ui().Enabled(L"BtnReOneScreen"));
  EXPECT_EQ(page.SplitCount(), 16);

  celltest::DoubleClickCell(Cell(7)->GetHWND());
  EXPECT_EQ(page.ExpandedCell(), nullptr);
  EXPECT_FALSE(Cell(7)->expanded);
  EXPECT_EQ(VisibleCells(), 16);
  EXPECT_EQ(Grid()->GetColumns(), 4);
  EXPECT_FALSE(ui().Enabled(L"BtnReSixteenScreen"));
  EXPECT_TRUE(ui().Enabled(L"BtnReOneScreen"));

  // Leaves the expansion by a split button instead of a second double click. The cell must lose
  // its expanded flag and take a third of the grid, not keep the full height it had.
  celltest::DoubleClickCell(Cell(3)->GetHWND());
  ASSERT_TRUE(page.ExpandedCell() == Cell(3));
  ASSERT_TRUE(ui().Click(L"BtnReNineScreen"));
  ui().Pump();
  EXPECT_EQ(page.ExpandedCell(), nullptr) << "a split change drops the expansion";
  EXPECT_FALSE(Cell(3)->expanded);
  EXPECT_EQ(VisibleCells(), 9);
  EXPECT_EQ(Cell(3)->GetFixedHeight(), (Grid()->GetHeight() - 2 * Grid()->GetChildPadding()) / 3);
  // A live cell's expansion (another wParam) reaches this page too.
  NotifyFrom(Cell(3), L"ExpandScreen", 2);
  EXPECT_EQ(page.ExpandedCell(), nullptr) << "any other wParam is not an expansion";
}

TEST_F(FrontdeskReplayPageTest, TheTimelineColumnScrollsToTheSelectedCellUnlessItsRowIsAlreadyInView) {
  ShownPage();
  ASSERT_TRUE(ui().Click(L"BtnReTwentyFiveScreen"));
  ui().Pump();
  DirectUICore::CContainerUI* body = ScaleBody();
  // The range is what lies beyond the view: 25 * 26 = 650 pixels of rows less the 104 in view
  // gives 546, or 21 rows.
  ASSERT_EQ(body->GetScrollRange().cy, 21 * 26) << "25 rows of 26 pixels, 4 in view";
  // Cells count from 1 and rows from 0. From the top, rows 0 to 3 are in view, so cell 3 (row 2)
  // needs no scroll, while cell 5 (row 4) is the first that does and lands at 4 * 26 = 104.
  struct {
    int cell;
    int expectedTopRow;
  } cases[] = {{12, 11}, {3, 0}, {5, 4}, {6, 5}, {1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    // Each case starts from the top; otherwise the position left by the previous one would decide
    // whether the row is in view.
    body->SetScrollPos(SIZE{0, 0});
    celltest::ClickCell(Cell(c.cell)->GetHWND());
    EXPECT_EQ(body->GetScrollPos().cy, c.expectedTopRow * 26);
  }
  // With row 10 on top the view holds cells 11 to 14. Cell 13 is among them, so the column must
  // stay at 260 and not bring row 12 to the top.
  body->SetScrollPos(SIZE{0, 10 * 26});
  celltest::ClickCell(Cell(13)->GetHWND());
  EXPECT_EQ(body->GetScrollPos().cy, 10 * 26) << "row 13 is the third row in view";
  ASSERT_TRUE(ui().Click(L"BtnReFourScreen"));
  ui().Pump();
  body->SetScrollPos(SIZE{0, 0});
  celltest::ClickCell(Cell(4)->GetHWND());
  EXPECT_EQ(body->GetScrollPos().cy, 0) << "four rows always fit";
}

TEST_F(FrontdeskReplayPageTest, StopAllStopsEveryCellAndDropsEveryWaitingPlay) {
  CVideoReplayPage& page = ShownPage();
  hub().Script("HubletLogin.HasRight", 1);
  ASSERT_TRUE(ui().Click(L"BtnReFourScreen"));
  for (int number : {1, 3}) ASSERT_TRUE(SeekTwice(number, "SN-" + std::to_string(number)));
  ASSERT_EQ(Seeks(), 2u) << "each timeline's first seek ran";
  for (int number : {1, 3}) ASSERT_NE(page.Pending(number).pendingTime, 0u) << "the second waits";
  // Set by hand to a value other than zero, so that the zero checked after the stop is the
  // button's doing.
  ReplayWndList::GetInstance()->nSyncCount = 4;
  const int stops = hub().CallCount("HubletQzSdk.StopPlayerWindow");
  ASSERT_TRUE(ui().Click(L"BtnReStopAll"));
  ui().Pump();
  // The stop goes to all 25 cells, although four are shown and two were asked to play.
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StopPlayerWindow") - stops, 25);
  EXPECT_EQ(ReplayWndList::GetInstance()->nSyncCount, 0);
  EXPECT_EQ(ReplayWndList::GetInstance()->current, nullptr);
  for (int number : {1, 3}) {
    // Stopping all clears the last run time too, which closing a single cell keeps.
    EXPECT_EQ(page.Pending(number).pendingTime, 0u) << number;
    EXPECT_EQ(page.Pending(number).lastRunTime, 0u) << number;
  }
  // Twice the debounce, so a timer left running would have had time to play the waiting seek.
  ui().Advance(CVideoReplayPage::kPendingPlayMs * 2);
  EXPECT_EQ(Seeks(), 2u) << "no waiting seek plays after the stop";
}

TEST_F(FrontdeskReplayPageTest, ClosingACellStopsItAloneAndTheLastTwoOfASynchronousGroupAskFirst) {
  CVideoReplayPage& page = ShownPage();
  hub().Script("HubletLogin.HasRight", 1);
  ASSERT_TRUE(ui().Click(L"BtnReFourScreen"));
  ASSERT_TRUE(SeekTwice(2, "SN-2"));
  // A copy, not a reference: the checks after the close compare the page's entry with these
  // earlier values.
  const CVideoReplayPage::PendingPlay waiting = page.Pending(2);
  ASSERT_NE(waiting.pendingTime, 0u);
  const int stopsBefore = hub().CallCount("HubletQzSdk.StopPlayerWindow");
  // A live cell's close (the live page's cells share the window) reaches
  // this page too.
  NotifyFrom(ui().Find(L"VideoWnd0"), L"closevideo", 2);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StopPlayerWindow"), stopsBefore) << "only a playback cell closes a playback cell";
  EXPECT_EQ(page.Pending(2).pendingTime, waiting.pendingTime);
  ASSERT_TRUE(ClickCloseButton(2));
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StopPlayerWindow"), stopsBefore + 1);
  EXPECT_EQ(page.Pending(2).pendingTime, 0u);
  EXPECT_EQ(page.Pending(2).lastRunTime, waiting.lastRunTime) << "the cell's entry keeps its last run";
  const size_t seeks = Seeks();
  ui().Advance(CVideoReplayPage::kPendingPlayMs * 2);
  EXPECT_EQ(Seeks(), seeks) << "the closed cell's waiting seek does not play";

  // The mode and the count are set directly to stand for a group of three playing cells, without a
  // real group seek.
  GetAppContext()->nSyncPlayback = 1;
  ReplayWndList::GetInstance()->nSyncCount = 3;
  // Gives the timeline a device and a known cloud state, so that their clearing by the close can
  // be seen.
  Cell(3)->SetScaleDeviceSn("SN-3");
  Scale(3)->SetCloudState(playback::CReplayScaleUI::kHasRecords);
  ASSERT_TRUE(ClickCloseButton(3));
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StopPlayerWindow"), stopsBefore + 2) << "one of three stops alone";
  EXPECT_EQ(Cell(3)->GetScaleDeviceSn(), "");
  EXPECT_EQ(Scale(3)->GetCloudState(), playback::CReplayScaleUI::kUnknown);
  EXPECT_EQ(ui().ModalCount(), 0);

  ReplayWndList::GetInstance()->nSyncCount = 2;
  // The answer is queued before the click because the box opens and is answered while the click is
  // handled. Here 1 keeps the group and 2 closes it.
  ui().AnswerModal(1);
  ASSERT_TRUE(ClickCloseButton(4));
  EXPECT_EQ(ui().ModalCount(), 1);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StopPlayerWindow"), stopsBefore + 2) << "continuing keeps every cell";
  EXPECT_EQ(ReplayWndList::GetInstance()->nSyncCount, 2);
  ui().AnswerModal(2);
  ASSERT_TRUE(ClickCloseButton(4));
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StopPlayerWindow"), stopsBefore + 2 + 25) << "closing the group stops all";
  EXPECT_EQ(ReplayWndList::GetInstance()->nSyncCount, 0);

  DirectUICore::TNotifyUI noCell{};
  noCell.type = L"closevideo";
  noCell.sender = Cell(5);
  // Notify is called directly for its return value. The sender is a real playback cell and wParam
  // is zero from the initialisation, so the cell number alone makes the page decline.
  EXPECT_FALSE(page.Notify(noCell)) << "cell 0 is not handled";
}

TEST_F(FrontdeskReplayPageTest, EscapeReturnsAFullScreenCellOnlyWhileThePlaybackTabIsInFront) {
  // Opens the window without bringing the playback tab to the front, and the flag is then set by
  // hand; the first Escape therefore finds a full-screen cell on a hidden page.
  Page();
  ReplayWndList::GetInstance()->cellFullScreen = 1;
  Send(WM_KEYDOWN, VK_ESCAPE);
  EXPECT_EQ(ReplayWndList::GetInstance()->cellFullScreen, 1) << "the tab is hidden";
  ShownPage();
  Send(WM_KEYDOWN, VK_ESCAPE);
  EXPECT_EQ(ReplayWndList::GetInstance()->cellFullScreen, 0);
  // The cell's menu puts it in full screen; a double click brings it back.
  Plays(1, em_Playback);
  ASSERT_TRUE(celltest::PickCellMenuItem(ui(), Cell(1)->GetHWND(), L"menu_full"));
  ASSERT_EQ(ReplayWndList::GetInstance()->cellFullScreen, 1);
  celltest::DoubleClickCell(Cell(1)->GetHWND());
  EXPECT_EQ(ReplayWndList::GetInstance()->cellFullScreen, 0);
}

TEST_F(FrontdeskReplayPageTest, DraggingOrZoomingATimelineMovesCellsOneToNineTogetherOnlyInSynchronousPlayback) {
  ShownPage();
  ASSERT_TRUE(ui().Click(L"BtnReSixteenScreen"));
  ui().Pump();
  // Ten timelines get the same start, so that cell 10, the first outside the group, can be
  // compared with the nine inside it.
  for (int n = 1; n <= 10; ++n) Scale(n)->SetCentreTime(1'000'000u);
  // The mouse drags cell 4's timeline 100 pixels to the left (later
  // times), then turns the wheel over it (a closer zoom).
  const auto drag = [&] { ASSERT_TRUE(DragAcross(Scale(4), -100)); };
  drag();
  ASSERT_GT(Scale(4)->GetCentreTime(), 1'000'000u) << "the dragged timeline moved";
  for (int n : {1, 9}) EXPECT_EQ(Scale(n)->GetCentreTime(), 1'000'000u) << "multiple playback: " << n;

  GetAppContext()->nSyncPlayback = 1;
  drag();
  const uint32_t dragged = Scale(4)->GetCentreTime();
  // Cell 4 was already ahead of the others from the first drag. Equal centres now mean that the
  // group takes over the dragged timeline's time itself, not the distance it was moved.
  for (int n = 1; n <= 9; ++n) EXPECT_EQ(Scale(n)->GetCentreTime(), dragged) << n;
  EXPECT_EQ(Scale(10)->GetCentreTime(), 1'000'000u);
  const int level = Scale(4)->GetZoomLevel();
  // 120 is one notch of a wheel, which moves the zoom by one level.
  ASSERT_TRUE(ui().Wheel(Scale(4)->GetName(), 120));
  ASSERT_EQ(Scale(4)->GetZoomLevel(), level + 1) << "the wheel zoomed the timeline";
  for (int n = 1; n <= 9; ++n) EXPECT_EQ(Scale(n)->GetZoomLevel(), level + 1) << n;
  EXPECT_EQ(Scale(10)->GetZoomLevel(), level);
}

TEST_F(FrontdeskReplayPageTest, TheTimeTipAppearsBesideTheMouseOverATimelineAndHidesWhenItLeaves) {
  CVideoReplayPage& page = ShownPage();
  const RECT place = Scale(1)->GetPos();
  // In the main window's client coordinates, as the injected move needs them. The tip is a window
  // of its own, so the point is converted to screen coordinates before the two are compared.
  const POINT over{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
  const HWND window = Manager().GetPaintWindow();
  vexwin32::headless::InjectMouse(window, WM_MOUSEMOVE, over.x, over.y);
  ui().Pump();
  CScaleTimeTipDlg* tip = page.TimeTip();
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(IsWindowVisible(tip->GetHWND()));
  POINT screen = over;
  ClientToScreen(Main(), &screen);
  RECT rect{};
  GetWindowRect(tip->GetHWND(), &rect);
  // The tip is 45 wide and 20 high, 5 pixels right of the pointer and ending 5 above it, so it
  // does not cover the point under the mouse.
  EXPECT_EQ(rect.left, screen.x + 5);
  EXPECT_EQ(rect.top, screen.y - 25);
  EXPECT_EQ(rect.right, screen.x + 50);
  EXPECT_EQ(rect.bottom, screen.y - 5);
  // Out of the timeline, onto the grid above it.
  const RECT grid = Grid()->GetPos();
  vexwin32::headless::InjectMouse(window, WM_MOUSEMOVE, (grid.left + grid.right) / 2, (grid.top + grid.bottom) / 2);
  ui().Pump();
  EXPECT_FALSE(IsWindowVisible(tip->GetHWND()));
}

TEST_F(FrontdeskReplayPageTest, TheListeningBarHidesTenSecondsAfterTheMouseLeftItOrAtAPressOutside) {
  ShownPage();
  DirectUICore::CControlUI* bar = ui().Find(L"tymbrAudio");
  ASSERT_NE(bar, nullptr);
  const HWND window = Manager().GetPaintWindow();
  const auto moveOnto = [&](DirectUICore::CControlUI* control) {
    const RECT place = control->GetPos();
    vexwin32::headless::InjectMouse(window, WM_MOUSEMOVE, (place.left + place.right) / 2,
                                    (place.top + place.bottom) / 2);
    ui().Pump();
  };
  bar->SetVisible(true);
  ui().Pump();
  moveOnto(bar);
  moveOnto(Grid());
  // The countdown starts when the mouse moves from the bar to the grid. 9,990 ms leaves the bar up
  // and 20 more, 10,010 in all, takes it past the limit.
  ui().Advance(9'990);
  EXPECT_TRUE(bar->IsVisible());
  ui().Advance(20);
  EXPECT_FALSE(bar->IsVisible()) << "ten seconds after the mouse left it";

  bar->SetVisible(true);
  ui().Pump();
  moveOnto(bar);
  moveOnto(Grid());
  // Halfway through the countdown the mouse returns. Had the timer gone on, the bar would have
  // gone 5 seconds into the 20 that follow.
  ui().Advance(5'000);
  moveOnto(bar);
  ui().Advance(20'000);
  EXPECT_TRUE(bar->IsVisible()) << "the mouse came back";

  const RECT place = bar->GetPos();
  // The two presses differ in position alone: 5 pixels inside the bar's corner keeps it, 40 above
  // its top hides it at once, with no wait.
  Send(WM_LBUTTONDOWN, 0, MAKELPARAM(place.left + 5, place.top + 5));
  EXPECT_TRUE(bar->IsVisible()) << "a press on the bar";
  Send(WM_LBUTTONDOWN, 0, MAKELPARAM(place.left + 5, place.top - 40));
  EXPECT_FALSE(bar->IsVisible());
}

TEST_F(FrontdeskReplayPageTest, TheCellWindowsAreThoseWithAPlayRecordAndARefreshEmptiesEveryCell) {
  CVideoReplayPage& page = ShownPage();
  Plays(2, em_Playback);
  // Cell 5 is hidden in the one-cell split and holds live video, yet it is reported: a play record
  // is what counts, not visibility or the kind of play. The windows come in cell order.
  Plays(5, em_RVC);
  std::vector<HWND> windows;
  EXPECT_EQ(page.GetCellWindows(&windows), 2u);
  EXPECT_EQ(windows, (std::vector<HWND>{Cell(2)->GetHWND(), Cell(5)->GetHWND()}));
  PlayWndInfo record{};
  Cell(2)->UpdatePlayState(record, kCellStreamStarting);
  EXPECT_EQ(Cell(2)->LastState(), kCellStreamStarting);
  Send(WM_UI_PAGE_REFRESH);
  EXPECT_EQ(Cell(2)->LastState(), kCellClosedQuiet);
}

TEST_F(FrontdeskReplayPageTest, SplitOneMakesTheFirstCellCurrentAndUnmutesAPlaybackSilencedByTheMix) {
  CVideoReplayPage& page = ShownPage();
  ASSERT_TRUE(ui().Click(L"BtnReFourScreen"));
  ui().Pump();
  // Moves the selection away from cell 1, so that the one-cell split has something to change.
  celltest::ClickCell(Cell(3)->GetHWND());
  // The record with its audio state must be there before the split click, as the page reads it
  // while it handles that click.
  Plays(1, em_Playback, 1);
  ASSERT_TRUE(ui().Click(L"BtnReOneScreen"));
  ui().Pump();
  EXPECT_EQ(page.CurrentCell(), Cell(1));
  EXPECT_TRUE(hub().Called("HubletQzSdk.SetMixMuteSpeaker 0"));
}

// The legend lies in the bottom right corner of the timeline column, its
// three colours drawn; it goes when its button loses the focus.
TEST_F(FrontdeskReplayPageTest, TheLegendShowsTheThreeTimelineColoursInTheColumnsCornerUntilItsButtonLosesFocus) {
  ShownPage();
  DirectUICore::CControlUI* legend = ui().Find(L"VtScaleTip");
  ASSERT_NE(legend, nullptr);
  EXPECT_FALSE(legend->IsVisible());
  ASSERT_TRUE(ui().Click(L"BtnRescaleTip"));
  ui().Pump();
  ASSERT_TRUE(legend->IsVisible());
  const RECT body = ScaleBody()->GetPos();
  const RECT place = legend->GetPos();
  EXPECT_EQ(place.right, body.right - 5);
  EXPECT_EQ(place.bottom, body.bottom - 5);
  // The size follows from the lines: 6 + 3 * 18 + 2 * 4 + 6 = 74 pixels high.
  EXPECT_EQ(place.right - place.left, 99);
  EXPECT_EQ(place.bottom - place.top, 74);
  const uint32_t colours[] = {0xFFFFE8D2, 0xFFDCE0FA, 0xFFCCF5CC};
  // Each line: 18 pixels high after a 6-pixel inset, 4 pixels apart; the
  // swatch is 14 pixels wide at the left inset.
  for (int line = 0; line < 3; ++line) {
    // The middle of the swatch: inset 8 plus half of its 14 pixels. Down the legend the samples
    // lie 15, 37 and 59 pixels below its top, each in the middle of an 18-pixel line, away from
    // the edges.
    const int x = place.left + 8 + 7;
    const int y = place.top + 6 + line * (18 + 4) + 9;
    EXPECT_EQ(ui().Pixel(Main(), x, y), colours[line]) << line;
  }
  ASSERT_TRUE(ui().Click(L"BtnReplayTime"));
  ui().Pump();
  EXPECT_FALSE(legend->IsVisible());
}

// Every control name the page's sources look up is in the page's layout,
// with the class it is cast to; every text key is in both language files.
TEST_F(FrontdeskReplayPageTest, ThePageFindsEveryControlAndTextItUsesInItsLayout) {
  const std::string source = FRONTDESK_SOURCE_DIR;
  LayoutCheckInput input;
  input.resourceFolder = source + "/ResCfg/";
  input.languageFolder = source + "/I18N/";
  // The page's area with its sub-folders, the date helpers and the timeline.
  input.sourceFolders = CodeFolders(source + "/playback/");
  input.sourceFolders.push_back(source + "/base/helpers/");
  input.sourceFolders.push_back(source + "/ui/controls/");
  for (const std::string& finding : CheckLayoutsAndTexts(input)) {
    // The checker reads whole folders, so its findings are narrowed to the page's own sources; a
    // finding containing " lacks " counts whatever file it names.
    const bool ours = finding.find("video_replay_page") != std::string::npos ||
                      finding.find("replay_recording") != std::string::npos ||
                      finding.find("replay_pos_search") != std::string::npos ||
                      finding.find("calendar_strip") != std::string::npos || finding.find(" lacks ") != std::string::npos;
    if (ours) ADD_FAILURE() << finding;
  }
  // The numbered names, with their classes, in the page as the main window built it.
  Page();
  const std::map<std::wstring, std::wstring> numbered = {
      {L"ReplayWnd", L"ReplayWndUI"}, {L"scale", L"ReplayScaleUI"}, {L"BtnReDay", L"OptionUI"}};
  for (const auto& [prefix, uiClass] : numbered) {
    // A month has at most 31 day buttons, while cells and timelines run to 25.
    const int last = prefix == L"BtnReDay" ? 31 : 25;
    for (int n = 1; n <= last; ++n) {
      DirectUICore::CControlUI* control = ui().Find(prefix + std::to_wstring(n));
      // Ends the test at a missing control, because the next line reads its class.
      ASSERT_NE(control, nullptr) << vexbase::WideToUtf8(prefix) << n;
      EXPECT_EQ(std::wstring(control->GetClass()), uiClass) << vexbase::WideToUtf8(prefix) << n;
    }
  }
}

TEST_F(FrontdeskReplayPageTest, TheBarsPauseHoldsTheSelectedCellsReceiptAndPlayLetsItRunOn) {
  ShownPage();
  CReplayWndUI* cell = Cell(1);
  // Store 101, device 7 and channel 1 appear in the play request and again in the cash area below.
  // The two must agree for the cell's receipt to be found.
  PlayRequest request{};
  request.stChannel.nStoreId = 101;
  request.stChannel.nDeviceAutoId = 7;
  request.stChannel.nChannelId = 1;
  hub().qzsdk().playRequests[cell->GetHWND()] = {request};
  DeviceAreaInfo area{};
  area.dwStoreId = 101;
  area.dwDeviceAutoId = 7;
  area.dwChannelId = 1;
  // The cache is a singleton, so areas added by earlier tests are dropped before this one is
  // added.
  CashInfoCache::GetInstance()->Reset();
  CashInfoCache::GetInstance()->AddArea(area);
  Plays(1, em_Playback);
  cell->UpdatePlayState(hub().qzsdk().playStates[cell->GetHWND()], kCellStreamStarting);
  TradeInfo trade{};
  vexbase::CopyToField("T-1", trade.achTradeNo, sizeof(trade.achTradeNo));
  vexbase::CopyToField("2026-12-16 10:00:30", trade.achTradeTime, sizeof(trade.achTradeTime));
  // SendMessageW returns after the cell has handled the message, so a pointer to the local trade
  // is valid for as long as it is needed.
  SendMessageW(cell->GetHWND(), WM_UI_CELL_POS_DATA, reinterpret_cast<WPARAM>(&trade), 0);
  Scale(1)->SetCentreTime(1797415230);  // the trade's time, UTC
  ui().Advance(1000);
  const CDlgCashInfo* receipt = cell->ReceiptWindow();
  ASSERT_TRUE(receipt && receipt->HasReceipt());

  ASSERT_TRUE(ui().Click(L"BtnRePause"));
  EXPECT_TRUE(hub().Called("HubletQzSdk.SetPausePlay 1"));
  EXPECT_TRUE(receipt->ScrollPaused());
  // Four scroll periods pass without a tick, and after play one period adds exactly one: the
  // scroll goes on from where it stopped and does not catch up.
  const int ticks = receipt->Ticks();
  for (int step = 0; step < 4; ++step) ui().Advance(CDlgCashInfo::kScrollPeriodMs);
  EXPECT_EQ(receipt->Ticks(), ticks);
  // The player reports the cell paused: the bar offers play instead.
  hub().qzsdk().playStates[cell->GetHWND()].nPaused = 1;
  Send(WM_UI_PAUSE_STATE, VexHandleValue(cell->GetHWND()));
  ASSERT_TRUE(ui().Click(L"BtnReplayPlay"));
  EXPECT_FALSE(receipt->ScrollPaused());
  ui().Advance(CDlgCashInfo::kScrollPeriodMs);
  EXPECT_EQ(receipt->Ticks(), ticks + 1);
}

}  // namespace
