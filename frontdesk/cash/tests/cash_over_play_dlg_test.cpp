// The cash-overlay playback dialog on the fake business layer: opening in
// device-day and trade mode, the display time taken from the setting, the
// trade chain driven by scripted 5010/5019/5025 messages (advance time,
// display time, loop, the next range after the last trade), the camera
// tiles, the order search, pause and loop, the play states of its cell,
// and one dialog at a time.
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cash/overlay/cash_over_play_dlg.h"
#include "ui/controls/cash_scale_ui.h"
#include "cash/overlay/cash_wnd_ui.h"
#include "video/overlays/dlg_cash_info.h"
#include "base/stores/org_tree_cache.h"
#include "base/helpers/local_date.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "tests/north_store.h"
#include "ui/lang_text.h"
#include "video/cells/video_wnd_imp.h"

namespace {

// Plays recorded till trades through the cash-overlay dialog, with fakes standing in for the
// business layer. The fixture seeds one store with two cameras and their tills, sets the clock to
// 10:30 on 16 December 2026 and opens dialogs on a real owner window. A test usually opens a
// dialog, which sends a trade query, then delivers the trades with TradesArrive and moves the
// chain on with ClipEnds. Results are read from the calls the fakes recorded and from the dialog's
// controls. Times are built from local wall time, so expected values can be written as hours and
// minutes.
uint32_t PlayTestSeconds(int hour, int minute, int second = 0, int day = 16) {
  LocalSystemTime t;
  t.wYear = 2026;
  t.wMonth = 12;
  t.wDay = static_cast<uint16_t>(day);
  t.wHour = static_cast<uint16_t>(hour);
  t.wMinute = static_cast<uint16_t>(minute);
  t.wSecond = static_cast<uint16_t>(second);
  return static_cast<uint32_t>(LocalTimeToUnixTime(t));
}

// The trade time is stored as local text, so the seconds are converted back: 10:00 on the 16th
// becomes "2026-12-16 10:00:00". Every trade carries till 80001, one of those the fixture binds to
// camera 8.
TradeInfo PlayTestTrade(const char* number, uint32_t seconds) {
  TradeInfo trade{};
  trade.nStoreId = 101;
  vexbase::CopyToField(number, trade.achTradeNo, sizeof(trade.achTradeNo));
  LocalSystemTime local;
  UnixTimeToLocalTime(seconds, &local);
  char text[64];
  std::snprintf(text, sizeof(text), "%d-%02d-%02d %02d:%02d:%02d", local.wYear, local.wMonth, local.wDay, local.wHour,
                local.wMinute, local.wSecond);
  vexbase::CopyToField(text, trade.achTradeTime, sizeof(trade.achTradeTime));
  vexbase::CopyToField("80001", trade.achDeviceAutoId, sizeof(trade.achDeviceAutoId));
  trade.dTotalPayment = 9.5;
  return trade;
}

// The store id matches the one in the queries and bindings. Device and channel together identify
// the camera, while the serial is what the play calls are checked against.
SdkChannelInfo PlayTestCamera(int deviceId, int channel, const char* serial, const char* alias) {
  SdkChannelInfo c{};
  c.nStoreId = 101;
  c.nDeviceAutoId = deviceId;
  c.nChannelId = channel;
  c.nChannelStatus = 1;
  vexbase::CopyToField(serial, c.achSerial, sizeof(c.achSerial));
  vexbase::CopyToField(alias, c.achAlias, sizeof(c.achAlias));
  return c;
}

// Ties one till to one camera channel. Several tills may point at the same camera, and the dialog
// turns these records into the till list of its query.
PosBindInfo PlayTestBinding(int pos, int camera, int channel) {
  PosBindInfo b{};
  b.nPosDeviceId = pos;
  b.nCameraDeviceId = camera;
  b.nChannelId = channel;
  return b;
}

// The caller values carry device, channel and start time in slots 0 to 2. Slot 3 stays 0 from the
// value initialisation, which marks a query whose answer replaces the earlier trades. The count is
// only shown as the store's cash number.
SdkTradeListParam PlayTestQuery(int deviceId, int channel, uint32_t time, int count = 7) {
  SdkTradeListParam q{};
  q.nStoreId = 101;
  q.nCallerValue = count;
  q.nMode = 2;
  q.nPage = 1;
  q.nCount = 20;
  q.anCallerValues[0] = deviceId;
  q.anCallerValues[1] = channel;
  q.anCallerValues[2] = static_cast<int32_t>(time);
  return q;
}

// A plain top-level window that serves both as the parent of the dialogs and as the application's
// main window.
class PlayTestOwner : public DirectUICore::CAppWindow {
 public:
  PlayTestOwner() : CAppWindow(L"<Window size=\"400,300\"><VerticalLayout/></Window>", 255, false) {}
};

class FrontdeskCashOverPlayTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // The cast comes before the multiplication because the milliseconds do not fit in 32 bits. The
    // difference is unsigned, so the clock must not already be past this moment.
    clock().AdvanceMs(static_cast<uint64_t>(PlayTestSeconds(10, 30)) * 1000 - clock().WallTimeMs());
    ASSERT_TRUE(owner_.Create(nullptr, L"main", WS_POPUP, 0, 0, 0, 400, 300));
    GetAppContext()->hMainWnd = owner_.GetHWND();
    SeedNorthStore({PlayTestCamera(8, 2, "CAM-8", "Till camera"), PlayTestCamera(9, 1, "CAM-9", "Door camera")});
    // Each pair is device and channel, and each one gives a camera tile in device-day mode. The
    // order here is the order in which the tests index the buttons.
    hub().device().posBindings[101] = {{8, 2}, {9, 1}};
    // Till 80001 is bound to camera 8 twice on purpose, so that the query test can see the
    // repeated till dropped from the list.
    hub().device().posMachines[101] = {PlayTestBinding(80001, 8, 2), PlayTestBinding(80002, 8, 2),
                                       PlayTestBinding(80001, 8, 2), PlayTestBinding(80003, 9, 1)};
    hub().main().cashSetting.nAdvanceTime = 10;
    hub().main().cashSetting.nDisplayTime = 20;
  }
  void TearDown() override {
    // An open dialog is destroyed first, since it still depends on the store data and on the owner
    // window that are taken down below. The pump then delivers what its closing left in the queue.
    if (HWND open = OpenCashOverPlayWindow()) DestroyWindow(open);
    ui().Pump();
    OrgTreeCache::GetInstance()->Clear();
    DestroyWindow(owner_.GetHWND());
    FrontdeskUiTest::TearDown();
  }
  CCashOverPlayDlg* OpenDay(int deviceId = 8, int channel = 2) {
    // Midnight as the start time makes the query cover the whole day. Without a trade argument the
    // dialog opens in device-day mode.
    CCashOverPlayDlg* dialog = OpenCashOverPlayDlg(owner_.GetHWND(), PlayTestQuery(deviceId, channel, PlayTestSeconds(0, 0)));
    ui().Pump();
    return dialog;
  }
  void Click(CCashOverPlayDlg*, DirectUICore::CControlUI* control) {
    // A failed assertion here returns from the helper only, so the calling test is marked as
    // failed but still runs on.
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(ClickControl(control));
  }
  // Clears a field, types into it and presses Enter.
  void TypeAndEnter(DirectUICore::CControlUI* field, const std::wstring& text) {
    field->SetText(L"");
    ASSERT_TRUE(TypeInto(field, text));
    ASSERT_TRUE(PressEnterIn(field));
  }
  std::wstring TextOf(CCashOverPlayDlg* dialog, const wchar_t* name) {
    DirectUICore::CControlUI* control = dialog->FindControl(name);
    // A missing control yields a readable marker, so the comparison fails with a message and no
    // null pointer is followed.
    return control ? control->GetText() : L"(none)";
  }
  // The trades arrive the way hublet tells them: the cell takes 5052 and
  // posts 5010 (wParam 1) to the dialog.
  void TradesArrive(CCashOverPlayDlg* dialog, const std::vector<TradeInfo>& trades) {
    // The list must be in the fake before the message is sent, because the dialog fetches it while
    // the messages are handled. The assignment replaces the cell's earlier list.
    hub().qzsdk().windowTrades[dialog->Cell()->GetHWND()] = trades;
    SendMessageW(dialog->Cell()->GetHWND(), WM_UI_POS_DATA, 0, 0);
    ui().Pump();
  }
  void ClipEnds(CCashOverPlayDlg* dialog) {
    // This message tells the dialog that the current clip is over. What follows depends on its
    // state: the next trade, the same one when looping, or a new query after the last trade.
    PostMessageW(dialog->GetHWND(), WM_UI_OVERLAY_PICTURE, 0, 0);
    ui().Pump();
  }
  // The list grows over the whole test. In each call, key is the camera serial, first the start in
  // seconds and second the length.
  std::vector<FakeQzSdk::ReplayCall> Plays() { return hub().qzsdk().ReplayCallsOf("SendPosTradePlayLimit"); }
  std::vector<DirectUICore::CControlUI*> CameraButtons(CCashOverPlayDlg* dialog) {
    std::vector<DirectUICore::CControlUI*> buttons;
    auto* row = dynamic_cast<DirectUICore::CContainerUI*>(dialog->FindControl(L"htCashVideo"));
    for (int i = 0; row && i < row->GetCount(); ++i) {
      auto* tile = dynamic_cast<DirectUICore::CContainerUI*>(row->GetItemAt(i));
      // The button is the third child of a tile. Items with fewer children are skipped, and a
      // missing row gives an empty list.
      if (tile && tile->GetCount() >= 3) buttons.push_back(tile->GetItemAt(2));
    }
    return buttons;
  }
  FakeQzSdk& qz() { return hub().qzsdk(); }

  PlayTestOwner owner_;
};

TEST_F(FrontdeskCashOverPlayTest, DeviceDayModeShowsTheStoreAndCamerasAndAsksTheCamerasTradesOfTheDay) {
  CCashOverPlayDlg* dialog = OpenDay();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->DeviceDayMode());
  EXPECT_EQ(TextOf(dialog, L"lbTitleName"), L"North - Till camera - " + LangText("STRING_CASH_OVERLAY_VIDEO"));
  EXPECT_EQ(TextOf(dialog, L"LbStoreName"), L"North");
  EXPECT_EQ(TextOf(dialog, L"LbCashNum"), L"7");
  EXPECT_TRUE(dialog->FindControl(L"VtCashStore")->IsVisible());
  EXPECT_FALSE(dialog->FindControl(L"HtCashDevice")->IsVisible());
  // The query holds only device and channel numbers, so the serial proves that the camera was
  // found in the seeded store.
  EXPECT_EQ(dialog->Scale()->GetDeviceSn(), "CAM-8");
  EXPECT_EQ(dialog->Scale()->GetCentreTime(), PlayTestSeconds(0, 0));
  EXPECT_EQ(dialog->Cell()->receiptMode, 1);
  const std::vector<DirectUICore::CControlUI*> buttons = CameraButtons(dialog);
  ASSERT_EQ(buttons.size(), 2u) << "one tile per bound camera";
  for (DirectUICore::CControlUI* button : buttons) EXPECT_FALSE(button->IsEnabled()) << "until a trade plays";

  // Opening must send exactly one query. Its range runs 24 hours from the query's time, here from
  // midnight to midnight.
  ASSERT_EQ(qz().tradeQueries.size(), 1u);
  const SdkTradeListParam& q = qz().tradeQueries.back();
  EXPECT_EQ(q.nKey, static_cast<int32_t>(VexHandleValue(dialog->Cell()->GetHWND()))) << "answered to the cell";
  EXPECT_EQ(q.nMode, 2);
  EXPECT_EQ(q.nPage, 1);
  EXPECT_EQ(q.nCount, 20);
  EXPECT_EQ(q.anCallerValues[3], 0) << "a first query replaces the cell's trades";
  EXPECT_STREQ(q.achStartTime, "2026-12-16 00:00:00");
  EXPECT_STREQ(q.achEndTime, "2026-12-17 00:00:00");
  EXPECT_STREQ(q.achDeviceIds, "80001,80002") << "the camera's tills, each once";
  const auto records = qz().ReplayCallsOf("QueryLocalHistory");
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().key, "CAM-8");
  // The local recordings are asked for from 43200 seconds, or 12 hours, before the scale's centre:
  // for midnight on the 16th that is noon on the 15th.
  EXPECT_EQ(records.back().first, static_cast<int64_t>(PlayTestSeconds(0, 0)) - 43200);
  EXPECT_EQ(GetAppContext()->hCashPlayDlg, dialog->GetHWND());
  EXPECT_EQ(GetAppContext()->hCashPlayFore, dialog->Cell()->GetHWND());
  for (const wchar_t* name : {L"EditPosSearch", L"BtnPosSearch", L"BtnCashPlay", L"BtnCashLoop"})
    EXPECT_FALSE(dialog->FindControl(name)->IsEnabled()) << "while the query runs";
}

TEST_F(FrontdeskCashOverPlayTest, AdvanceAndDisplayTimesComeFromTheSettingWithOneDefault) {
  struct TimeCase {
    int32_t advance, display;
    int32_t wantAdvance, wantDisplay;
  };
  // An advance time of 0 is valid and kept, and only a negative one becomes 10. A display time
  // must be at least 1, so both 0 and -1 become 20. The two values fall back independently, as the
  // third case shows.
  const TimeCase cases[] = {{10, 20, 10, 20}, {5, 30, 5, 30}, {10, 0, 10, 20}, {-4, -1, 10, 20}, {0, 1, 0, 1}};
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.advance) + "/" + std::to_string(c.display));
    hub().main().cashSetting.nAdvanceTime = c.advance;
    hub().main().cashSetting.nDisplayTime = c.display;
    // The setting is read on opening, so each case needs a new dialog.
    CCashOverPlayDlg* dialog = OpenDay();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->AdvanceSeconds(), c.wantAdvance);
    EXPECT_EQ(dialog->DisplaySeconds(), c.wantDisplay);
    EXPECT_EQ(dialog->Scale()->advanceSeconds, c.wantAdvance);
    EXPECT_EQ(dialog->Scale()->displaySeconds, c.wantDisplay);
  }
}

TEST_F(FrontdeskCashOverPlayTest, TradesPlayOneAfterAnotherFromTheirAdvanceTimeForTheDisplayTime) {
  CCashOverPlayDlg* dialog = OpenDay();
  ASSERT_NE(dialog, nullptr);
  const HWND cell = dialog->Cell()->GetHWND();
  // The first trade starts without a click as soon as the answer is in. The three trades are
  // spaced so that each start time identifies its trade.
  TradesArrive(dialog, {PlayTestTrade("T-1", PlayTestSeconds(10, 0)), PlayTestTrade("T-2", PlayTestSeconds(10, 5)),
                        PlayTestTrade("T-3", PlayTestSeconds(11, 0))});
  ASSERT_EQ(Plays().size(), 1u);
  EXPECT_EQ(Plays()[0].key, "CAM-8");
  EXPECT_EQ(Plays()[0].window, cell);
  EXPECT_EQ(Plays()[0].first, PlayTestSeconds(9, 59, 50)) << "a trade at 10:00:00 plays from 09:59:50";
  EXPECT_EQ(Plays()[0].second, 20) << "for the display time";
  EXPECT_EQ(dialog->Scale()->GetCentreTime(), PlayTestSeconds(9, 59, 50));
  EXPECT_EQ(vexbase::FieldText(dialog->CurrentTrade().achTradeNo), "T-1");
  for (const wchar_t* name : {L"EditPosSearch", L"BtnPosSearch", L"BtnCashPlay", L"BtnCashLoop"})
    EXPECT_TRUE(dialog->FindControl(name)->IsEnabled()) << "the trades are in";
  const std::vector<DirectUICore::CControlUI*> buttons = CameraButtons(dialog);
  ASSERT_EQ(buttons.size(), 2u);
  // The button of the playing camera is disabled and labelled as playing, while the other one is
  // free to be clicked.
  EXPECT_FALSE(buttons[0]->IsEnabled());
  EXPECT_EQ(buttons[0]->GetText(), LangText("STRING_OVERLAY_PLAYING_SY"));
  EXPECT_TRUE(buttons[1]->IsEnabled());
  EXPECT_EQ(buttons[1]->GetText(), LangText("STRING_OVERLAY_LOOK_VIDEO_SY"));

  // The clip's end takes the camera's picture for its tile and plays the next trade.
  ClipEnds(dialog);
  ASSERT_EQ(Plays().size(), 2u);
  EXPECT_EQ(Plays()[1].first, PlayTestSeconds(10, 4, 50));
  ASSERT_FALSE(qz().screenShots.empty());
  EXPECT_NE(qz().screenShots.back().find("PlayPic/CAM-8.jpg"), std::string::npos) << qz().screenShots.back();

  // Looping plays the same trade again; a stop of kind 1 moves on too.
  Click(dialog, dialog->FindControl(L"BtnCashLoop"));
  EXPECT_TRUE(dialog->Looping());
  EXPECT_EQ(TextOf(dialog, L"BtnCashLoop"), LangText("STRING_OVERLAY_NOLOOP_SY"));
  ClipEnds(dialog);
  ASSERT_EQ(Plays().size(), 3u);
  EXPECT_EQ(Plays()[2].first, PlayTestSeconds(10, 4, 50)) << "the same trade again";
  Click(dialog, dialog->FindControl(L"BtnCashLoop"));
  EXPECT_FALSE(dialog->Looping());
  EXPECT_EQ(TextOf(dialog, L"BtnCashLoop"), LangText("STRING_OVERLAY_LOOP_SY"));
  // The notice carries a pointer to this local record, which is fine because SendMessageW returns
  // only after the dialog has handled it. The window in the record has to be the dialog's cell, or
  // the notice would be ignored.
  PlayWndInfo record{};
  record.hWnd = VexHandleValue(cell);
  SendMessageW(dialog->GetHWND(), WM_UI_PLAY_FAILED, reinterpret_cast<WPARAM>(&record), 1);
  ASSERT_EQ(Plays().size(), 4u);
  EXPECT_EQ(Plays()[3].first, PlayTestSeconds(10, 59, 50));
  EXPECT_EQ(vexbase::FieldText(dialog->CurrentTrade().achTradeNo), "T-3");

  // After the last trade the next range is fetched from there and added.
  const size_t queries = qz().tradeQueries.size();
  ClipEnds(dialog);
  EXPECT_EQ(Plays().size(), 4u);
  ASSERT_EQ(qz().tradeQueries.size(), queries + 1);
  EXPECT_EQ(qz().tradeQueries.back().anCallerValues[3], 1) << "kept with the earlier trades";
  EXPECT_STREQ(qz().tradeQueries.back().achStartTime, "2026-12-16 10:59:50");
  EXPECT_STREQ(qz().tradeQueries.back().achEndTime, "2026-12-17 10:59:50");
  // The new range holds the last trade again: it is passed over.
  TradesArrive(dialog, {PlayTestTrade("T-3", PlayTestSeconds(11, 0)), PlayTestTrade("T-4", PlayTestSeconds(12, 0))});
  ASSERT_EQ(Plays().size(), 5u);
  EXPECT_EQ(Plays()[4].first, PlayTestSeconds(11, 59, 50));
}

TEST_F(FrontdeskCashOverPlayTest, TradeModeStartsAtTheOrderAndShowsItsNumberAndTime) {
  const TradeInfo order = PlayTestTrade("T-2", PlayTestSeconds(10, 5));
  // The query starts one second before the order, so the order itself falls inside the range.
  CCashOverPlayDlg* dialog =
      OpenCashOverPlayDlg(owner_.GetHWND(), PlayTestQuery(8, 2, PlayTestSeconds(10, 5) - 1), order);
  ui().Pump();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->DeviceDayMode());
  EXPECT_FALSE(dialog->FindControl(L"VtCashStore")->IsVisible());
  EXPECT_TRUE(dialog->FindControl(L"HtCashDevice")->IsVisible());
  EXPECT_EQ(TextOf(dialog, L"LbCashOrderNum"), L"T-2");
  EXPECT_EQ(TextOf(dialog, L"LbCashTime"), L"2026-12-16 10:05:00");
  EXPECT_TRUE(CameraButtons(dialog).empty()) << "no tiles in trade mode";
  ASSERT_EQ(qz().tradeQueries.size(), 1u);
  EXPECT_STREQ(qz().tradeQueries[0].achStartTime, "2026-12-16 10:04:59");

  // T-1 comes before the order in the answer. Playing must begin at the order's place in the list
  // and then go on to T-3, without returning to T-1.
  TradesArrive(dialog, {PlayTestTrade("T-1", PlayTestSeconds(10, 0)), PlayTestTrade("T-2", PlayTestSeconds(10, 5)),
                        PlayTestTrade("T-3", PlayTestSeconds(10, 7))});
  ASSERT_EQ(Plays().size(), 1u);
  EXPECT_EQ(Plays()[0].first, PlayTestSeconds(10, 4, 50)) << "the order itself first";
  ClipEnds(dialog);
  ASSERT_EQ(Plays().size(), 2u);
  EXPECT_EQ(Plays()[1].first, PlayTestSeconds(10, 6, 50));
  EXPECT_EQ(TextOf(dialog, L"LbCashOrderNum"), L"T-3") << "the labels follow the trade";
}

TEST_F(FrontdeskCashOverPlayTest, FailedAndRecordAnswersPlayNothing) {
  CCashOverPlayDlg* dialog = OpenDay();
  ASSERT_NE(dialog, nullptr);
  // A trade is ready for the cell, so it is the kind of answer in wParam, and not an empty list,
  // that keeps the first two messages from playing anything.
  hub().qzsdk().windowTrades[dialog->Cell()->GetHWND()] = {PlayTestTrade("T-1", PlayTestSeconds(10, 0))};
  PostMessageW(dialog->GetHWND(), WM_UI_PLAY_REQUEST, 0, 0);
  ui().Pump();
  EXPECT_TRUE(Plays().empty());
  EXPECT_TRUE(dialog->FindControl(L"BtnCashPlay")->IsEnabled()) << "a failed query gives the controls back";
  // An answer of kind 2 concerns recordings. It starts no trade but makes the camera buttons
  // usable.
  PostMessageW(dialog->GetHWND(), WM_UI_PLAY_REQUEST, 2, 0);
  ui().Pump();
  EXPECT_TRUE(Plays().empty());
  for (DirectUICore::CControlUI* button : CameraButtons(dialog)) EXPECT_TRUE(button->IsEnabled());
  hub().qzsdk().windowTrades.clear();
  // Kind 1 reports trades, yet the list was emptied just before, so the dialog has to cope with a
  // successful answer that holds nothing.
  PostMessageW(dialog->GetHWND(), WM_UI_PLAY_REQUEST, 1, 0);
  ui().Pump();
  EXPECT_TRUE(Plays().empty()) << "no trades, nothing to play";
}

TEST_F(FrontdeskCashOverPlayTest, ACameraWithoutBoundTillsSaysSoAndAsksTheBindingsAgain) {
  // Camera 7 is in the store, but no till in the fixture's list points at it. With no till ids to
  // ask for, the dialog sends no query, shows a note and requests the bindings again.
  SeedNorthStore({PlayTestCamera(8, 2, "CAM-8", "Till camera"), PlayTestCamera(7, 1, "CAM-7", "Back camera")});
  CCashOverPlayDlg* dialog = OpenDay(7, 1);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(qz().tradeQueries.empty());
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_NO_BIND_DEV_MRP"));
  EXPECT_NE(std::find(hub().Calls().begin(), hub().Calls().end(), "HubletDevice.RequestPosBind"), hub().Calls().end());
}

TEST_F(FrontdeskCashOverPlayTest, AStoreWithoutBoundCamerasShowsNoTilesAndKeepsTheScaleTime) {
  hub().device().posBindings[101].clear();
  // The day before the clock's date is used so that a scale left at its own time can be told apart
  // from one moved to the query's time.
  const uint32_t dayBefore = PlayTestSeconds(0, 0, 0, 15);
  CCashOverPlayDlg* dialog = OpenCashOverPlayDlg(owner_.GetHWND(), PlayTestQuery(8, 2, dayBefore));
  ui().Pump();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(CameraButtons(dialog).empty());
  EXPECT_NE(dialog->Scale()->GetCentreTime(), dayBefore);
  // With a bound camera the scale goes to the query's day.
  hub().device().posBindings[101] = {{8, 2}};
  dialog = OpenCashOverPlayDlg(owner_.GetHWND(), PlayTestQuery(8, 2, dayBefore));
  ui().Pump();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(CameraButtons(dialog).size(), 1u);
  EXPECT_EQ(dialog->Scale()->GetCentreTime(), dayBefore);
}

TEST_F(FrontdeskCashOverPlayTest, SwitchingCameraAsksItsTradesAndMarksItsTilePlaying) {
  CCashOverPlayDlg* dialog = OpenDay();
  ASSERT_NE(dialog, nullptr);
  // The user picks another camera once the first one's trades are in.
  TradesArrive(dialog, {PlayTestTrade("T-1", PlayTestSeconds(10, 0))});
  std::vector<DirectUICore::CControlUI*> buttons = CameraButtons(dialog);
  ASSERT_EQ(buttons.size(), 2u);
  // The second button belongs to camera 9, following the order of the bindings. Its only till is
  // 80003, which the new query must name alone.
  Click(dialog, buttons[1]);
  EXPECT_EQ(dialog->Scale()->GetDeviceSn(), "CAM-9");
  EXPECT_EQ(TextOf(dialog, L"lbTitleName"), L"North - Door camera - " + LangText("STRING_CASH_OVERLAY_VIDEO"));
  ASSERT_EQ(qz().tradeQueries.size(), 2u);
  EXPECT_STREQ(qz().tradeQueries.back().achDeviceIds, "80003");
  // A switch starts a new list, so the first camera's trades must not be kept.
  EXPECT_EQ(qz().tradeQueries.back().anCallerValues[3], 0);
  // The stored query has to follow the switch, because it otherwise still names camera 8.
  EXPECT_EQ(CCashOverPlayDlg::QueryDeviceId(dialog->Query()), 9);
  TradesArrive(dialog, {PlayTestTrade("T-9", PlayTestSeconds(9, 0))});
  buttons = CameraButtons(dialog);
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_TRUE(buttons[0]->IsEnabled());
  EXPECT_FALSE(buttons[1]->IsEnabled());
  EXPECT_EQ(buttons[1]->GetText(), LangText("STRING_OVERLAY_PLAYING_SY"));
  ASSERT_FALSE(Plays().empty());
  EXPECT_EQ(Plays().back().key, "CAM-9");
  // A camera gone from the device list by the time of the click plays nothing.
  SeedNorthStore({PlayTestCamera(8, 2, "CAM-8", "Till camera")});
  const size_t queries = qz().tradeQueries.size();
  Click(dialog, buttons[1]);
  EXPECT_EQ(qz().tradeQueries.size(), queries);
  Click(dialog, buttons[0]);
  EXPECT_EQ(qz().tradeQueries.size(), queries + 1) << "a camera still there switches";
}

TEST_F(FrontdeskCashOverPlayTest, TheOrderSearchPlaysAFoundTradeOrSaysItIsNotThere) {
  CCashOverPlayDlg* dialog = OpenDay();
  ASSERT_NE(dialog, nullptr);
  TradesArrive(dialog, {PlayTestTrade("T-1", PlayTestSeconds(10, 0)), PlayTestTrade("T-7", PlayTestSeconds(15, 30))});
  DirectUICore::CControlUI* edit = dialog->FindControl(L"EditPosSearch");
  EXPECT_EQ(edit->GetText(), LangText("STRING_CASH_SEARCH_TIP"));
  Click(dialog, edit);
  EXPECT_EQ(edit->GetText(), L"") << "the hint goes when the field is clicked into";
  // Two clicks take the focus away from the field and leave looping off again, so the searches
  // below are not affected.
  Click(dialog, dialog->FindControl(L"BtnCashLoop"));
  Click(dialog, dialog->FindControl(L"BtnCashLoop"));
  EXPECT_EQ(edit->GetText(), LangText("STRING_CASH_SEARCH_TIP")) << "and comes back when another control is clicked";
  // T-1 has been playing since the trades arrived, so the searches are measured against this count
  // and not against zero.
  const size_t plays = Plays().size();
  Click(dialog, dialog->FindControl(L"BtnPosSearch"));
  EXPECT_EQ(Plays().size(), plays) << "the hint is no order number";

  // An unknown number must leave the current play alone and only put up a note.
  TypeAndEnter(edit, L"  T-404 ");
  EXPECT_EQ(Plays().size(), plays);
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_NONE_PLAY_ORDER_VEP"));

  edit->SetText(L"");
  ASSERT_TRUE(TypeInto(edit, L"T-7"));
  Click(dialog, dialog->FindControl(L"BtnPosSearch"));
  ASSERT_EQ(Plays().size(), plays + 1);
  // A found trade uses the same advance time as the chain: 15:30:00 less 10 seconds. The scale
  // moves there as well.
  EXPECT_EQ(Plays().back().first, PlayTestSeconds(15, 29, 50));
  EXPECT_EQ(dialog->Scale()->GetCentreTime(), PlayTestSeconds(15, 29, 50));
  EXPECT_EQ(vexbase::FieldText(dialog->CurrentTrade().achTradeNo), "T-7");
}

TEST_F(FrontdeskCashOverPlayTest, PauseAndPlayToggleThePlayer) {
  CCashOverPlayDlg* dialog = OpenDay();
  ASSERT_NE(dialog, nullptr);
  // The button names what the next click will do, so it offers a pause while playing and a play
  // while paused.
  EXPECT_EQ(TextOf(dialog, L"BtnCashPlay"), LangText("STRING_PAUSE_MD"));
  TradesArrive(dialog, {PlayTestTrade("T-1", PlayTestSeconds(10, 0))});
  Click(dialog, dialog->FindControl(L"BtnCashPlay"));
  EXPECT_EQ(TextOf(dialog, L"BtnCashPlay"), LangText("STRING_PLAY_BTD"));
  Click(dialog, dialog->FindControl(L"BtnCashPlay"));
  EXPECT_EQ(TextOf(dialog, L"BtnCashPlay"), LangText("STRING_PAUSE_MD"));
  // Comparing the full list checks the order too: 1 pauses, 0 resumes, and nothing else was sent.
  // A prefix match picks these calls out of the log.
  std::vector<std::string> pauses;
  for (const std::string& call : hub().Calls())
    if (call.rfind("HubletQzSdk.SetPausePlay", 0) == 0) pauses.push_back(call);
  EXPECT_EQ(pauses, (std::vector<std::string>{"HubletQzSdk.SetPausePlay 1", "HubletQzSdk.SetPausePlay 0"}));
}

TEST_F(FrontdeskCashOverPlayTest, PlayNotificationsOfItsCellSetThePlayStatesAndLoadingPutsTheReceiptUp) {
  CCashOverPlayDlg* dialog = OpenCashOverPlayDlg(owner_.GetHWND(), PlayTestQuery(8, 2, PlayTestSeconds(10, 5) - 1),
                                                 PlayTestTrade("T-2", PlayTestSeconds(10, 5)));
  ui().Pump();
  ASSERT_NE(dialog, nullptr);
  CCashWndUI* cell = dialog->Cell();
  PlayWndInfo mine{};
  mine.hWnd = VexHandleValue(cell->GetHWND());
  vexbase::CopyToField("CAM-8", mine.achDeviceSn, sizeof(mine.achDeviceSn));
  // The second record differs only in its window, so a notice can be rejected only by comparing
  // windows.
  PlayWndInfo other = mine;
  other.hWnd = VexHandleValue(owner_.GetHWND());
  // Some notices carry just a window and no record. The fake is given a state for both windows, so
  // the other window's notice is not dropped merely for lack of data.
  hub().qzsdk().playStates[cell->GetHWND()] = mine;
  hub().qzsdk().playStates[owner_.GetHWND()] = other;
  struct StateCase {
    const char* what;
    UINT msg;
    bool byRecord;  // wParam the record, else the window
    LPARAM lParam;
    int state;
  };
  // For a failed play, lParam selects the state: 2 closes quietly, 3 reports the view limit and 7
  // is shown as an ordinary close. Loading stands last because the receipt checks after the loop
  // rely on it.
  const StateCase cases[] = {
      {"start", WM_UI_PLAY_START_RESULT, true, 0, kCellReplayLoading}, {"loaded", WM_UI_PLAYER_LOADED, false, 0, kCellStreamShown},
      {"no data", WM_UI_NETWORK_DATA_FAILED, true, 0, kCellPlayInfo},  {"closed quietly", WM_UI_PLAY_FAILED, true, 2, kCellClosedQuiet},
      {"view limit", WM_UI_PLAY_FAILED, true, 3, kCellViewLimit},      {"closed", WM_UI_PLAY_FAILED, true, 7, kCellClosed},
      {"loading", WM_UI_PLAYER_LOADING, false, 0, kCellStreamStarting},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The state is reset before each case, so a result left from the previous case cannot pass for
    // this one.
    cell->ShowPlayState(mine, kCellChecking);
    const WPARAM otherParam = c.byRecord ? reinterpret_cast<WPARAM>(&other) : VexHandleValue(owner_.GetHWND());
    SendMessageW(dialog->GetHWND(), c.msg, otherParam, c.lParam);
    EXPECT_EQ(cell->GetPlayStateCode(), kCellChecking) << "another window's notice";
    const WPARAM mineParam = c.byRecord ? reinterpret_cast<WPARAM>(&mine) : VexHandleValue(cell->GetHWND());
    SendMessageW(dialog->GetHWND(), c.msg, mineParam, c.lParam);
    EXPECT_EQ(cell->GetPlayStateCode(), c.state);
  }
  EXPECT_TRUE(cell->ReceiptWanted()) << "loading puts the current trade's receipt over the video";
  ASSERT_NE(cell->ReceiptWindow(), nullptr);
  EXPECT_TRUE(cell->ReceiptWindow()->HasReceipt());
  // Mode 1 is the one that leaves the payment rows out of the receipt.
  EXPECT_EQ(cell->ReceiptWindow()->mode, 1);
}

TEST_F(FrontdeskCashOverPlayTest, ASecondDialogClosesTheFirstAndClosingStopsAndForgets) {
  CCashOverPlayDlg* first = OpenDay();
  ASSERT_NE(first, nullptr);
  // The handles are taken now because opening the second dialog destroys the first one's window.
  const HWND firstWindow = first->GetHWND();
  const HWND firstCell = first->Cell()->GetHWND();
  CCashOverPlayDlg* second = OpenDay(9, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(IsWindow(firstWindow)) << "the first is gone before the second shows";
  EXPECT_EQ(OpenCashOverPlayWindow(), second->GetHWND());
  EXPECT_EQ(GetAppContext()->hCashPlayDlg, second->GetHWND());
  // The only stop so far must be for the first dialog's cell, so the second one's player was not
  // touched.
  const auto stops = qz().ReplayCallsOf("StopPlayerWindow");
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].window, firstCell);
  EXPECT_EQ(stops[0].first, 0) << "no time-out flag";

  const HWND secondWindow = second->GetHWND();
  Click(second, second->FindControl(L"BtnTitleClose"));
  EXPECT_FALSE(IsWindow(secondWindow));
  EXPECT_EQ(OpenCashOverPlayWindow(), nullptr);
  // Both stored handles have to be cleared on closing, or later code could send messages to a
  // window that is gone.
  EXPECT_EQ(GetAppContext()->hCashPlayDlg, nullptr);
  EXPECT_EQ(GetAppContext()->hCashPlayFore, nullptr);
  EXPECT_EQ(qz().ReplayCallsOf("StopPlayerWindow").size(), 2u);
  // Two dialogs were closed, one by being replaced and one by its button, and each of them must
  // have cleared its trades once.
  EXPECT_EQ(std::count(hub().Calls().begin(), hub().Calls().end(), "HubletQzSdk.ClearTrades"), 2);
}

}  // namespace
