// The video alarm pop-up on the fake: the grid for each number of playing
// cells, the seventh play asked without a window, the one-second alarm step, the play
// states in the cells, selection and closing.
#include <apigate/sdk_records.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <memory>

#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "testkit/real_time_pump.h"
#include "ui/lang_text.h"
#include "video/cells/alarm_wnd_ui.h"
#include "video/overlays/dlg_video_alarm.h"
#include "video/cells/video_wnd_lists.h"

namespace {

// Drives the pop-up on the fake hub by sending it window messages and moving the manual clock,
// then reads back its grid, its cells and the calls the hub recorded. SetUp creates a 900 x 500
// pop-up, after which the shared AlarmWndList holds six cell windows. SetPlaying writes play
// records for those windows into the hub, and the next request or clock step works out the free
// cell and the grid from them. Settle has to run before sizes or visibility are read. TearDown
// empties the shared list, so that the next SetUp again counts exactly six.
class FrontdeskVideoAlarmTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    dlg_ = std::make_unique<CDlgVedioAlarm>();
    ASSERT_NE(dlg_->Create(nullptr, L"alarm", WS_POPUP, 0, 0, 0, 900, 500), nullptr);
    dlg_->ShowWindow(true);
    Settle();
    ASSERT_EQ(AlarmWndList::GetInstance()->windows.size(), 6u);
    // The cast gives null both for a missing control and for one of another type, so the next
    // assertion covers both.
    layout_ = dynamic_cast<DirectUICore::CTileLayoutUI*>(dlg_->FindControl(L"VideoAlarmLayout"));
    ASSERT_NE(layout_, nullptr);
    // Of the 500 px, 35 lie above the layout. The tests below build on 465 for one row of cells
    // and on 465 / 2 = 232, rounded down, for two rows.
    ASSERT_EQ(layout_->GetHeight(), 465) << "the pop-up's height below its title bar";
  }
  void TearDown() override {
    // The window goes while its object still exists, so messages sent during the destruction still
    // find the object. Creation may have failed in SetUp, hence the check.
    if (dlg_ && IsWindow(dlg_->GetHWND())) DestroyWindow(dlg_->GetHWND());
    dlg_.reset();
    AlarmWndList::GetInstance()->windows.clear();
    FrontdeskUiTest::TearDown();
  }
  // Pumps once for what is already queued, lays out, then pumps again for messages the layout
  // itself caused.
  void Settle() {
    vexwin32::headless::PumpUntilIdle();
    dlg_->GetPaintManager().UpdateLayout();
    vexwin32::headless::PumpUntilIdle();
  }
  // The index is not checked: 0 to 5 are valid, and the tests take entry i of the list to be the
  // window of Cell(i).
  HWND CellWindow(int i) { return AlarmWndList::GetInstance()->windows[static_cast<size_t>(i)]; }
  // Replaces the whole table, so cells from count upwards have no record and are free. The pop-up
  // is not told; it notices at its next request or step.
  void SetPlaying(int count) {
    hub().qzsdk().playStates.clear();
    for (int i = 0; i < count; ++i) {
      PlayWndInfo record{};
      record.hWnd = VexHandleValue(CellWindow(i));
      record.emState = em_RVC;
      hub().qzsdk().playStates[CellWindow(i)] = record;
    }
  }
  // Counts the visible controls themselves, as a check on the number the pop-up reports through
  // VisibleCount.
  int ShownCells() {
    int shown = 0;
    for (int i = 0; i < kAlarmCellCount; ++i) shown += dlg_->Cell(i)->IsVisible() ? 1 : 0;
    return shown;
  }
  // The channel lives on this stack frame; SendMessageW returns only after the pop-up handled it,
  // so the pointer stays valid long enough.
  void RequestPlay(const char* serial) {
    SdkChannelInfo channel{};
    vexbase::CopyToField(serial, channel.achSerial, sizeof(channel.achSerial));
    SendMessageW(dlg_->GetHWND(), WM_UI_PLAY_REQUEST, reinterpret_cast<WPARAM>(&channel), 0);
    Settle();
  }

  std::unique_ptr<CDlgVedioAlarm> dlg_;
  DirectUICore::CTileLayoutUI* layout_ = nullptr;
};

TEST_F(FrontdeskVideoAlarmTest, APlayRequestGrowsTheGridFromOneCellToSixAndASeventhIsAskedWithoutAWindow) {
  // The grid has to hold the playing cells and the new one: 1 playing needs 2 cells, 2 playing
  // need 3 and get the grid of 4, 4 playing need 5 and get the grid of 6.
  struct Case {
    int playing;
    int columns;
    int shown;
    int cellHeight;
  } cases[] = {
      {0, 1, 1, 465}, {1, 2, 2, 465}, {2, 2, 4, 232}, {3, 2, 4, 232}, {4, 3, 6, 232}, {5, 3, 6, 232},
  };
  EXPECT_EQ(ShownCells(), 1) << "a new pop-up shows one cell";
  EXPECT_EQ(dlg_->Cell(0)->GetHeight(), 465) << "of the whole height";
  for (const Case& c : cases) {
    // Clears the call counts, so that the single StartPlayWindow expected below belongs to this
    // row alone.
    hub().Reset();
    SetPlaying(c.playing);
    RequestPlay("sn-alarm");
    EXPECT_EQ(layout_->GetColumns(), c.columns) << c.playing << " playing";
    EXPECT_EQ(dlg_->VisibleCount(), c.shown) << c.playing << " playing";
    EXPECT_EQ(ShownCells(), c.shown) << c.playing << " playing";
    EXPECT_EQ(dlg_->Cell(0)->GetHeight(), c.cellHeight) << c.playing << " playing";
    EXPECT_EQ(hub().CallCount("HubletQzSdk.StartPlayWindow"), 1) << c.playing << " playing";
  }

  hub().Reset();
  SetPlaying(6);
  RequestPlay("sn-seventh");
  ASSERT_EQ(hub().CallCount("HubletQzSdk.StartPlayWindow"), 1) << "asked without a window: no cell is free";
  ASSERT_FALSE(hub().qzsdk().startedPlays.empty());
  EXPECT_EQ(hub().qzsdk().startedPlays.back().window, nullptr);
  // Columns and shown cells part here: the three columns stay while one cell shows, and that cell
  // keeps the height of a two-row grid.
  EXPECT_EQ(layout_->GetColumns(), 3) << "seven asked: three columns";
  EXPECT_EQ(dlg_->VisibleCount(), 1) << "a count beyond six shows one cell";
  EXPECT_EQ(ShownCells(), 1);
  EXPECT_EQ(dlg_->Cell(0)->GetHeight(), 232) << "of half height";
}

TEST_F(FrontdeskVideoAlarmTest, QueuedAlarmsTakeTheNextFreeCellEverySecondUntilTheQueueIsEmpty) {
  // The scripted length does not fall as alarms start; it stays 2 until the test scripts 0.
  hub().Script("HubletQzSdk.GetAlarmPlayCount", 2);
  SendMessageW(dlg_->GetHWND(), WM_UI_ALARM_PLAY, 0, 0);
  SendMessageW(dlg_->GetHWND(), WM_UI_ALARM_PLAY, 0, 0);
  EXPECT_TRUE(dlg_->TimerOn());
  // 999 ms and then 1 ms pin the step to a full second, and show that the message itself starts
  // nothing.
  ui().Advance(999);
  EXPECT_TRUE(hub().qzsdk().alarmStarts.empty());
  ui().Advance(1);
  ASSERT_EQ(hub().qzsdk().alarmStarts.size(), 1u) << "one step per second, however often it was asked";
  EXPECT_EQ(hub().qzsdk().alarmStarts[0], CellWindow(0));
  EXPECT_EQ(ShownCells(), 1);

  // Marks cell 0 as busy, so that the next step has to pick cell 1.
  SetPlaying(1);
  ui().Advance(1000);
  ASSERT_EQ(hub().qzsdk().alarmStarts.size(), 2u);
  EXPECT_EQ(hub().qzsdk().alarmStarts[1], CellWindow(1));
  EXPECT_EQ(ShownCells(), 2);

  SetPlaying(6);
  ui().Advance(3000);
  EXPECT_EQ(hub().qzsdk().alarmStarts.size(), 2u) << "with every cell busy the alarms wait";
  EXPECT_TRUE(dlg_->TimerOn());

  // Four cells are free again, so only the empty queue can explain that no third alarm starts.
  SetPlaying(2);
  hub().Script("HubletQzSdk.GetAlarmPlayCount", 0);
  ui().Advance(1000);
  EXPECT_FALSE(dlg_->TimerOn()) << "an empty queue stops the step";
  ui().Advance(5000);
  EXPECT_EQ(hub().qzsdk().alarmStarts.size(), 2u);
}

TEST_F(FrontdeskVideoAlarmTest, ClosingStopsEveryAlarmAndEmptiesTheQueueAndALaterAlarmStartsAgain) {
  // The count stays 1 throughout, so a timer left running after the close would start an alarm in
  // the two seconds below.
  hub().Script("HubletQzSdk.GetAlarmPlayCount", 1);
  SendMessageW(dlg_->GetHWND(), WM_UI_ALARM_PLAY, 0, 0);
  ui().Click(L"BtnClose");
  Settle();
  EXPECT_FALSE(dlg_->TimerOn());
  EXPECT_FALSE(IsWindowVisible(dlg_->GetHWND()));
  EXPECT_TRUE(hub().Called("HubletQzSdk.ClearAlarmPlayList"));
  // The stops run on the controller's worker and not on the manual clock, so this waits in real
  // time.
  EXPECT_TRUE(PumpUntilRealTime([&] { return hub().CallCount("HubletQzSdk.StopAlartPlayer") == 6; }))
      << "the controller stops each of the six cells";
  ui().Advance(2000);
  EXPECT_TRUE(hub().qzsdk().alarmStarts.empty());
  // Closing only hid the window; it still takes messages, and the next alarm turns the timer on
  // again.
  SendMessageW(dlg_->GetHWND(), WM_UI_ALARM_PLAY, 0, 0);
  EXPECT_TRUE(dlg_->TimerOn());
  ui().Advance(1000);
  EXPECT_EQ(hub().qzsdk().alarmStarts.size(), 1u);
}

TEST_F(FrontdeskVideoAlarmTest, TheTitleButtonsFollowTheWindowsSizeState) {
  ASSERT_TRUE(ui().Visible(L"BtnMax"));
  ASSERT_FALSE(ui().Visible(L"BtnRestore"));
  // The clicks rely on the asserted starting state: one of the two buttons shows at a time, chosen
  // by whether the window is zoomed.
  ui().Click(L"BtnMax");
  Settle();
  EXPECT_TRUE(IsZoomed(dlg_->GetHWND()));
  EXPECT_FALSE(ui().Visible(L"BtnMax"));
  EXPECT_TRUE(ui().Visible(L"BtnRestore"));
  ui().Click(L"BtnRestore");
  Settle();
  EXPECT_FALSE(IsZoomed(dlg_->GetHWND()));
  EXPECT_TRUE(ui().Visible(L"BtnMax"));
  EXPECT_FALSE(ui().Visible(L"BtnRestore"));
}

TEST_F(FrontdeskVideoAlarmTest, CellsShowTheirPlayStatesAndTheUserSelectsAndEnlargesThem) {
  PlayWndInfo record{};
  // The pop-up finds the cell by this handle alone; the record is never put into the hub's table.
  record.hWnd = VexHandleValue(CellWindow(1));
  vexbase::CopyToField("Front door", record.achAlias, sizeof(record.achAlias));
  SendMessageW(dlg_->GetHWND(), WM_UI_PLAY_START_RESULT, reinterpret_cast<WPARAM>(&record), 0);
  EXPECT_EQ(dlg_->Cell(1)->GetPlayStateCode(), kCellReplayLoading);
  // The reason travels in lParam: 3 becomes the view limit, 1 the time-out, and a later failure
  // replaces the earlier one.
  SendMessageW(dlg_->GetHWND(), WM_UI_PLAY_FAILED, reinterpret_cast<WPARAM>(&record), 3);
  EXPECT_EQ(dlg_->Cell(1)->GetPlayStateCode(), kCellViewLimit);
  SendMessageW(dlg_->GetHWND(), WM_UI_PLAY_FAILED, reinterpret_cast<WPARAM>(&record), 1);
  EXPECT_EQ(dlg_->Cell(1)->GetPlayStateCode(), kCellTimedOut);
  EXPECT_EQ(dlg_->Cell(0)->GetPlayStateCode(), kCellClosedQuiet) << "only the record's cell changes";

  // Two requests with one cell playing in between bring up two cells, so that cell 1 is visible
  // before it is clicked.
  RequestPlay("sn-a");
  SetPlaying(1);
  RequestPlay("sn-b");
  ASSERT_EQ(ShownCells(), 2);
  SendMessageW(CellWindow(1), WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
  Settle();
  EXPECT_EQ(dlg_->Selected(), dlg_->Cell(1));
  EXPECT_TRUE(dlg_->Cell(1)->selected);
  EXPECT_FALSE(dlg_->Cell(0)->selected);

  // The first double click shows the cell alone at the full 465 px; the second one below restores
  // the grid of two.
  SendMessageW(CellWindow(1), WM_LBUTTONDBLCLK, 0, MAKELPARAM(10, 10));
  Settle();
  EXPECT_EQ(dlg_->Expanded(), dlg_->Cell(1));
  EXPECT_EQ(ShownCells(), 1);
  EXPECT_EQ(dlg_->Cell(1)->GetHeight(), 465);
  SetWindowPos(dlg_->GetHWND(), nullptr, 0, 0, 1000, 600, SWP_NOZORDER | SWP_NOACTIVATE);
  Settle();
  EXPECT_EQ(ShownCells(), 1) << "a resize keeps the enlarged cell";
  SendMessageW(CellWindow(1), WM_LBUTTONDBLCLK, 0, MAKELPARAM(10, 10));
  Settle();
  EXPECT_EQ(dlg_->Expanded(), nullptr);
  EXPECT_EQ(ShownCells(), 2) << "the last grid comes back";
}

}  // namespace
