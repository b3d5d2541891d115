// The loss-prevention playback on the fake business layer and the manual
// clock: the chain receipt -> token -> records -> PlayCase with the cloud
// clip when the device holds nothing, the receipt's delay and the playback
// fallback timers, the event button and the widget answer, the snapshot
// poll, and one dialog at a time.
#include <apigate/sdk_result.h>
#include <apigate/store_records.h>
#include <hublet/record_segment_info.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/ui_defs.h>
#include <vexor/langsel/language_table.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cash/protect/cash_protect_play_dlg.h"
#include "ui/controls/cash_scale_ui.h"
#include "cash/overlay/cash_wnd_ui.h"
#include "base/stores/org_tree_cache.h"
#include "base/helpers/local_date.h"
#include "base/app_context.h"
#include "base/cash_case.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "tests/north_store.h"
#include "ui/lang_text.h"

namespace {

// Opens the playback dialog on made-up cases and plays the services around it: the tests send each
// answer message by hand, move the clock past the timers and read the calls recorded by the fake.
// The order matters, because the dialog asks for the token only after the receipt and for the
// records only after the token. Windows are shared through the application context, so the fixture
// sets and clears those handles. This helper turns a time on the cases' day into seconds by local
// time, matching the trade time text of the cases.
uint32_t ProtectPlaySeconds(int hour, int minute, int second = 0) {
  LocalSystemTime t;
  t.wYear = 2026;
  t.wMonth = 12;
  t.wDay = 15;
  t.wHour = static_cast<uint16_t>(hour);
  t.wMinute = static_cast<uint16_t>(minute);
  t.wSecond = static_cast<uint16_t>(second);
  return static_cast<uint32_t>(LocalTimeToUnixTime(t));
}

// The store id matches that of the cases, and the device and channel must match what Open passes,
// or the dialog would not find its camera. Fields not set here stay zero.
SdkChannelInfo ProtectPlayCamera(int deviceId, int channel, const char* serial, const char* alias) {
  SdkChannelInfo c{};
  c.nStoreId = 101;
  c.nDeviceAutoId = deviceId;
  c.nChannelId = channel;
  c.nChannelStatus = 1;
  vexbase::CopyToField(serial, c.achSerial, sizeof(c.achSerial));
  vexbase::CopyToField(alias, c.achAlias, sizeof(c.achAlias));
  return c;
}

// The trade time is fixed at ten o'clock, the moment the tests compute as ProtectPlaySeconds(10,
// 0). Type and status 0 mean that the case has none, event id 0 that no event was made.
SdkCashUnusualInfo ProtectPlayHead(const char* tradeId, int type, int status, int eventId) {
  SdkCashUnusualInfo head{};
  vexbase::CopyToField(tradeId, head.achTradeId, sizeof(head.achTradeId));
  vexbase::CopyToField("N-77", head.achTradeNo, sizeof(head.achTradeNo));
  vexbase::CopyToField("2026-12-15 10:00:00", head.achTradeTime, sizeof(head.achTradeTime));
  head.nStoreId = 101;
  head.nType = type;
  head.nStatus = status;
  head.nEventId = eventId;
  return head;
}

// Stands in for the main window with a target that records messages, so a test can see what the
// dialog hands on.
class FrontdeskCashProtectPlay : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // Ten minutes after the trade.
    clock().AdvanceMs(static_cast<uint64_t>(ProtectPlaySeconds(10, 10)) * 1000 - clock().WallTimeMs());
    main_ = std::make_unique<RecordingTarget>();
    GetAppContext()->hMainWnd = main_->hwnd();
    SeedNorthStore({ProtectPlayCamera(8, 2, "CAM-8", "Till camera")});
    // Playback starts this many seconds before the trade; the expected start times below are all
    // built on it.
    hub().main().cashSetting.nAdvanceTime = 10;
    hub().main().cashSetting.nDisplayTime = 20;
  }
  // The dialog and a notice go first and the queue is emptied while the main window still exists.
  // Its handle is cleared before the target is destroyed, so the context does not point at a dead
  // window.
  void TearDown() override {
    if (HWND open = OpenCashProtectPlayWindow()) DestroyWindow(open);
    if (HWND box = GetAppContext()->hNotifyMsg; box && IsWindow(box)) DestroyWindow(box);
    GetAppContext()->hNotifyMsg = nullptr;
    ui().Pump();
    OrgTreeCache::GetInstance()->Clear();
    GetAppContext()->hMainWnd = nullptr;
    main_.reset();
    FrontdeskUiTest::TearDown();
  }
  // 8 and 2 are the device and channel of the camera seeded in SetUp. The result comes from the
  // global accessor, since a second call replaces the dialog of the first.
  CCashProtectPlayDlg* Open(const SdkCashUnusualInfo& head) {
    OpenCashProtectPlayDlg(nullptr, head, 8, 2);
    ui().Pump();
    return OpenCashProtectPlayDialog();
  }
  // The message is handled before SendMessageW returns, so callers may pass pointers to local
  // variables; the pump then runs what the handling has posted.
  LRESULT Send(CCashProtectPlayDlg* dialog, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    const LRESULT result = SendMessageW(dialog->GetHWND(), msg, wParam, lParam);
    ui().Pump();
    return result;
  }
  // The receipt always carries the id LP-7, so it suits only dialogs opened for that case. It is
  // freed on return.
  void Receipt(CCashProtectPlayDlg* dialog) {
    auto receipt = std::make_unique<TradeInfo>();
    vexbase::CopyToField("LP-7", receipt->achTradeId, sizeof(receipt->achTradeId));
    vexbase::CopyToField("N-77", receipt->achTradeNo, sizeof(receipt->achTradeNo));
    Send(dialog, WM_UI_CASH_INFO, 0, reinterpret_cast<LPARAM>(receipt.get()));
  }
  // The cell plays: the player module holds its record.
  void CellPlays(CCashProtectPlayDlg* dialog) {
    PlayWndInfo record{};
    record.hWnd = VexHandleValue(dialog->Cell()->GetHWND());
    record.emState = 2;
    vexbase::CopyToField("CAM-8", record.achDeviceSn, sizeof(record.achDeviceSn));
    hub().qzsdk().playStates[dialog->Cell()->GetHWND()] = record;
  }
  // The device's record list for the till camera answers the cell, as the
  // relay hands it on: present or not.
  void DeviceRecordsAnswer(CCashProtectPlayDlg* dialog, bool present) {
    SendMessageW(dialog->Cell()->GetHWND(), WM_UI_RECORD_LIST, present ? 1 : 0, reinterpret_cast<LPARAM>(L"CAM-8"));
    ui().Pump();
  }
  // Turns the wheel over the timeline until it shows a second a pixel.
  bool ZoomTimelineToSeconds(CCashProtectPlayDlg* dialog) {
    CCashScaleUI* scale = dialog->Scale();
    const RECT area = scale->GetPos();
    const POINT middle{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    // A turn of 120 is one notch of the wheel. The limit of four keeps a timeline that does not
    // zoom from looping for ever; the final comparison then reports the failure.
    for (int turn = 0; turn < 4 && scale->GetZoomLevel() < playback::CReplayScaleUI::kMaxZoom; ++turn)
      if (!ui().WheelAt(dialog->GetPaintManager(), middle, 120)) return false;
    return scale->GetZoomLevel() == playback::CReplayScaleUI::kMaxZoom;
  }
  // Double-clicks the timeline at its first point showing a time in
  // [from, to], as a user seeks there; false when none shows such a time.
  bool DoubleClickTimeline(CCashProtectPlayDlg* dialog, uint32_t from, uint32_t to) {
    CCashScaleUI* scale = dialog->Scale();
    DirectUICore::CPaintManagerUI& window = dialog->GetPaintManager();
    const RECT area = scale->GetPos();
    const int y = (area.top + area.bottom) / 2;
    // When zoomed out, neighbouring pixels can lie many seconds apart and skip a wanted time. To
    // hit one exact second, zoom in with ZoomTimelineToSeconds first.
    for (int x = area.left; x < area.right; ++x) {
      const uint32_t t = scale->TimeAtX(x);
      if (t < from || t > to) continue;
      // A double-click reaches a window as a normal click followed by a double-click message and a
      // release, so both are sent.
      const bool clicked = ui().ClickAt(window, POINT{x, y}) &&
                           ui().ClickAt(window, POINT{x, y}, WM_LBUTTONDBLCLK, WM_LBUTTONUP);
      ui().Pump();
      return clicked;
    }
    return false;
  }
  bool NoticeShown() const { return GetAppContext()->hNotifyMsg && IsWindow(GetAppContext()->hNotifyMsg); }
  void CloseNotice() {
    if (NoticeShown()) DestroyWindow(GetAppContext()->hNotifyMsg);
    GetAppContext()->hNotifyMsg = nullptr;
  }
  std::unique_ptr<RecordingTarget> main_;
};

TEST_F(FrontdeskCashProtectPlay, OpeningAsksTheReceiptThenTheTokenThenTheRecordsAndPlaysFromTheDevice) {
  CCashProtectPlayDlg* dialog = Open(ProtectPlayHead("LP-7", 2, 0, 0));
  ASSERT_NE(dialog, nullptr);
  const uint32_t trade = ProtectPlaySeconds(10, 0);
  EXPECT_EQ(dialog->Case().llTradeTime, trade);
  EXPECT_EQ(ui().Text(L"lbTitleName"), L"North - Till camera - " + LangText("STRING_CASH_OVERLAY_VIDEO"));
  EXPECT_EQ(ui().Text(L"LbCashOrderNum"), L"N-77");
  EXPECT_EQ(ui().Text(L"LbCashTime"), L"2026-12-15 10:00:00");
  EXPECT_EQ(dialog->Scale()->GetCentreTime(), trade - 10) << "the advance before the trade";
  EXPECT_EQ(dialog->Scale()->selectedTradeStart, trade - 10);
  EXPECT_EQ(GetAppContext()->hCashPlayDlg, dialog->GetHWND());
  EXPECT_EQ(GetAppContext()->hCashPlayFore, dialog->Cell()->GetHWND());
  ASSERT_EQ(hub().main().unusualChecks, std::vector<std::string>{"LP-7"}) << "a typed case without status";
  ASSERT_EQ(hub().main().tradeInfoQueries.size(), 1u);
  EXPECT_STREQ(hub().main().tradeInfoQueries[0].achTradeId, "LP-7");
  // The query carries the dialog's window handle as its tag, which ties the answer to this dialog;
  // it is compared as 32 bits.
  EXPECT_EQ(static_cast<uint32_t>(hub().main().tradeInfoQueries[0].nRequestTag), VexHandleValue(dialog->GetHWND()));
  // Nothing is asked of the device before the receipt has come.
  EXPECT_TRUE(hub().qzsdk().ReplayCallsOf("GetDeviceToken").empty());

  Receipt(dialog);
  EXPECT_TRUE(dialog->ReceiptPresent());
  ASSERT_EQ(hub().qzsdk().ReplayCallsOf("GetDeviceToken").size(), 1u);
  EXPECT_EQ(hub().qzsdk().ReplayCallsOf("GetDeviceToken")[0].key, "CAM-8");
  EXPECT_EQ(hub().qzsdk().ReplayCallsOf("GetDeviceToken")[0].first, 0) << "no cached token";

  Send(dialog, WM_UI_DEVICE_TOKEN);
  ASSERT_EQ(hub().qzsdk().ReplayCallsOf("QueryLocalHistory").size(), 1u);
  // The records are asked from twelve hours, 43200 seconds, before the start of the playback.
  EXPECT_EQ(hub().qzsdk().ReplayCallsOf("QueryLocalHistory")[0].first, int64_t(trade) - 10 - 43200);
  EXPECT_EQ(hub().qzsdk().ReplayCallsOf("QueryLocalHistory")[0].second, 0);

  // The records arrive: the device holds the start, it plays from there.
  RecordSegmentInfo segments;
  // The span reaches ten minutes to either side of the trade and so covers the start ten seconds
  // before it.
  segments.deviceSpans = {{trade - 600, trade + 600}};
  hub().qzsdk().recordSegments["CAM-8"] = segments;
  Send(dialog, WM_UI_PLAY_REQUEST, 1);
  EXPECT_TRUE(hub().qzsdk().ReplayCallsOf("SeekAndPlayInSource").empty()) << "only kind 2 starts the case";
  DeviceRecordsAnswer(dialog, true);
  ASSERT_EQ(hub().qzsdk().ReplayCallsOf("SeekAndPlayInSource").size(), 1u);
  const auto seek = hub().qzsdk().ReplayCallsOf("SeekAndPlayInSource")[0];
  EXPECT_EQ(seek.key, "CAM-8");
  EXPECT_EQ(seek.window, dialog->Cell()->GetHWND());
  EXPECT_EQ(seek.first, int64_t(trade) - 10);
  EXPECT_EQ(seek.second, 3) << "the device's own records";
  Send(dialog, WM_UI_PLAY_REQUEST, 2);
  EXPECT_EQ(hub().qzsdk().ReplayCallsOf("SeekAndPlayInSource").size(), 1u) << "a second start while busy";
  EXPECT_TRUE(hub().qzsdk().cloudClips.empty());
}

TEST_F(FrontdeskCashProtectPlay, WithoutDeviceRecordsTheCloudClipPlaysAndBoundsTheSeeks) {
  CCashProtectPlayDlg* dialog = Open(ProtectPlayHead("LP-7", 0, 1, 0));
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(hub().main().unusualChecks.empty()) << "a case with a status is not asked again";
  const uint32_t trade = ProtectPlaySeconds(10, 0);
  Receipt(dialog);
  Send(dialog, WM_UI_DEVICE_TOKEN);
  // No record list answers: the fallback timer starts the case after 5 s.
  ui().Advance(4900);
  EXPECT_TRUE(hub().qzsdk().cloudClips.empty());
  ui().Advance(200);
  ASSERT_EQ(hub().qzsdk().cloudClips.size(), 1u);
  const GB28181Session& clip = hub().qzsdk().cloudClips[0];
  EXPECT_EQ(clip.nRate, 10) << "from the advance into the clip";
  // The clip is named by the trade's time; where to start is given apart from it in nRate, as an
  // offset in seconds.
  EXPECT_EQ(clip.tStart, int32_t(trade));
  EXPECT_STREQ(clip.achDeviceSn, "CAM-8");
  EXPECT_STREQ(clip.achGroupName, "LP-7");
  EXPECT_EQ(clip.dwDeviceAutoId, 8);
  EXPECT_EQ(clip.dwChannelId, 2);
  EXPECT_EQ(static_cast<uint32_t>(clip.hPlayWnd), VexHandleValue(dialog->Cell()->GetHWND()));

  // The clip's answer: 2 s before the trade, 2 s after it.
  GB28181Session answer = clip;
  vexbase::CopyToField("https://clips/pos_8.ts", answer.achUrl, sizeof(answer.achUrl));
  // In the answer these two fields carry the seconds before and after the trade, so the clip
  // covers trade - 2 to trade + 2.
  answer.iSerialIndex = 2;
  answer.dwStoreId = 2;
  Send(dialog, WM_UI_CASH_REPLAY_LIST, 0, reinterpret_cast<LPARAM>(&answer));
  EXPECT_EQ(dialog->ClipKey(), "https://clips/pos_8.ts");
  EXPECT_EQ(dialog->Scale()->GetCloudState(), 1);
  struct Seek {
    uint32_t t;
    int32_t offset;  // -1: outside the clip
  };
  ASSERT_TRUE(ZoomTimelineToSeconds(dialog));
  // Offsets count from the clip's start: trade + 1 lies 1 + 2 = 3 seconds into it. Both ends
  // belong to the clip, with offsets 0 and 4; one second further on either side is refused.
  for (const Seek& s : {Seek{trade - 3, -1}, Seek{trade - 2, 0}, Seek{trade + 1, 3}, Seek{trade + 2, 4},
                        Seek{trade + 3, -1}}) {
    // An earlier notice would make NoticeShown true for this seek as well.
    CloseNotice();
    const size_t before = hub().qzsdk().cloudClips.size();
    ASSERT_TRUE(DoubleClickTimeline(dialog, s.t, s.t)) << int(s.t - trade);
    EXPECT_EQ(dialog->Scale()->GetCentreTime(), s.t) << "the timeline stands where it was double-clicked";
    if (s.offset < 0) {
      EXPECT_EQ(hub().qzsdk().cloudClips.size(), before) << s.t - trade;
      EXPECT_TRUE(NoticeShown()) << "no playback list at " << int(s.t - trade);
    } else {
      ASSERT_EQ(hub().qzsdk().cloudClips.size(), before + 1);
      EXPECT_EQ(hub().qzsdk().cloudClips.back().nRate, s.offset);
    }
  }
  // A failed clip says so.
  CloseNotice();
  // Any of the clip's data may still be filled in; the 7 in the first parameter is what marks the
  // failure.
  Send(dialog, WM_UI_CASH_REPLAY_LIST, 7, reinterpret_cast<LPARAM>(&answer));
  EXPECT_TRUE(NoticeShown());
}

TEST_F(FrontdeskCashProtectPlay, TheTimelineOffTheCaseStartWithoutRecordsOrInTheFutureSaysSo) {
  CCashProtectPlayDlg* dialog = Open(ProtectPlayHead("LP-7", 0, 0, 0));
  ASSERT_NE(dialog, nullptr);
  const uint32_t trade = ProtectPlaySeconds(10, 0);
  Receipt(dialog);
  // The timeline dragged off the case's start before any record list came:
  // the records are asked from the new point, and with none there the
  // fallback says so instead of playing the service's clip.
  ASSERT_TRUE(DragAcross(dialog->Scale(), -5));
  const uint32_t dragged = dialog->Scale()->GetCentreTime();
  ASSERT_GT(dragged, trade);
  // No token answer was sent in this test, so this query comes from the drag itself. It again
  // reaches twelve hours back, now from the new centre.
  ASSERT_EQ(hub().qzsdk().ReplayCallsOf("QueryLocalHistory").size(), 1u);
  EXPECT_EQ(hub().qzsdk().ReplayCallsOf("QueryLocalHistory")[0].first, int64_t(dragged) - 43200);
  EXPECT_FALSE(NoticeShown());
  ui().Advance(5100);
  // The service's clip belongs to the case's start only, so away from it the fallback has nothing
  // to play.
  EXPECT_TRUE(hub().qzsdk().cloudClips.empty());
  EXPECT_TRUE(NoticeShown()) << "The current point has not playback list!";
  CloseNotice();
  // Records in the future of the clock are not played.
  RecordSegmentInfo segments;
  // The records run to twelve o'clock while the clock stands shortly after 10:10, so part of them
  // lies ahead of now.
  segments.deviceSpans = {{trade, trade + 7200}};
  hub().qzsdk().recordSegments["CAM-8"] = segments;
  DeviceRecordsAnswer(dialog, true);
  // The search begins at 10:11, past the clock even after the seconds already advanced, and ends
  // within the records: only the future can be the reason for the refusal.
  ASSERT_TRUE(DoubleClickTimeline(dialog, ProtectPlaySeconds(10, 11), trade + 7100));
  EXPECT_TRUE(hub().qzsdk().ReplayCallsOf("SeekAndPlayInSource").empty());
  EXPECT_TRUE(NoticeShown()) << "Your choice for the playback time is wrong";
  CloseNotice();
  // A point before now within the records plays from there.
  ASSERT_TRUE(DoubleClickTimeline(dialog, trade + 60, ProtectPlaySeconds(10, 9)));
  ASSERT_EQ(hub().qzsdk().ReplayCallsOf("SeekAndPlayInSource").size(), 1u);
  EXPECT_EQ(hub().qzsdk().ReplayCallsOf("SeekAndPlayInSource")[0].first, int64_t(dialog->Scale()->GetCentreTime()));
  EXPECT_FALSE(NoticeShown());
}

TEST_F(FrontdeskCashProtectPlay, TheReceiptGoesUpWhenThePlayReachesTheTradeTime) {
  struct Case {
    int advance;
    uint64_t delayMs;  // 0: at once
  };
  // Playback begins the advance before the trade, so ten seconds of it pass before the trade time
  // is reached. Without an advance it starts at the trade and the receipt is due at once.
  for (const Case& c : {Case{10, 10000}, Case{0, 0}}) {
    SCOPED_TRACE(c.advance);
    // Set before Open, so that the new dialog works with this round's advance.
    hub().main().cashSetting.nAdvanceTime = c.advance;
    CCashProtectPlayDlg* dialog = Open(ProtectPlayHead("LP-7", 0, 0, 0));
    ASSERT_NE(dialog, nullptr);
    Receipt(dialog);
    CellPlays(dialog);
    Send(dialog, WM_UI_PLAYER_LOADING, VexHandleValue(dialog->Cell()->GetHWND()));
    if (c.delayMs > 0) {
      EXPECT_FALSE(dialog->Cell()->ReceiptWanted());
      // 9900 ms must not show the receipt yet and 10100 ms must, which brackets the ten seconds.
      ui().Advance(c.delayMs - 100);
      EXPECT_FALSE(dialog->Cell()->ReceiptWanted());
      ui().Advance(200);
    }
    EXPECT_TRUE(dialog->Cell()->ReceiptWanted()) << "the receipt over the video";
    // The next round needs a dialog of its own, with the new advance and no timer left from this
    // one.
    DestroyWindow(dialog->GetHWND());
    ui().Pump();
  }
}

TEST_F(FrontdeskCashProtectPlay, TheEventButtonFollowsTheCaseStatus) {
  struct Case {
    int status;
    int eventId;
    bool shown;
    const wchar_t* text;
  };
  // Kept in a variable outside the loop because the case table stores only a pointer to its
  // characters.
  const std::wstring viewEvent = LangText("STRING_CREATE_EVEVT_MGPEX");
  // Status 1 offers to create an event. Status 2 shows the button only if an event exists, here
  // number 9, and then as a look at it; without a status there is no button.
  for (const Case& c : {Case{0, 0, false, nullptr}, Case{1, 0, true, L"Create event"}, Case{2, 0, false, nullptr},
                        Case{2, 9, true, viewEvent.c_str()}}) {
    SCOPED_TRACE(c.status * 10 + c.eventId);
    CCashProtectPlayDlg* dialog = Open(ProtectPlayHead("LP-7", 0, c.status, c.eventId));
    ASSERT_NE(dialog, nullptr);
    CellPlays(dialog);
    // The device is made to report the function as present, which is what enables talking once the
    // player has loaded.
    hub().Script("HubletQzSdk.CheckDeviceFunction", 1);
    EXPECT_FALSE(ui().Visible(L"htCashProtect"));
    // The controls appear with the loaded message, not with the opening of the dialog.
    Send(dialog, WM_UI_PLAYER_LOADED, VexHandleValue(dialog->Cell()->GetHWND()));
    EXPECT_TRUE(ui().Visible(L"htCashProtect"));
    EXPECT_TRUE(dialog->TalkEnabled());
    EXPECT_EQ(ui().Visible(L"btnCashEvent"), c.shown);
    if (c.text) {
      EXPECT_EQ(ui().Text(L"btnCashEvent"), c.text);
    }
    // A general failure takes the controls away and clears the marks.
    Send(dialog, WM_UI_PLAY_FAILED, 0, 4);
    EXPECT_FALSE(ui().Visible(L"htCashProtect"));
    DestroyWindow(dialog->GetHWND());
    ui().Pump();
  }
}

SdkResult ProtectWidgetResult(int code) {
  SdkResult result{};
  result.nCode = code;
  return result;
}

TEST_F(FrontdeskCashProtectPlay, EventCreationFollowsTheWidgetAnswerAndPollsTheSnapshot) {
  CCashProtectPlayDlg* dialog = Open(ProtectPlayHead("LP-7", 0, 1, 0));
  ASSERT_NE(dialog, nullptr);
  CellPlays(dialog);
  Send(dialog, WM_UI_PLAYER_LOADED, VexHandleValue(dialog->Cell()->GetHWND()));
  ui().Click(L"btnCashEvent");
  ui().Pump();
  ASSERT_EQ(hub().qzsdk().widgetChecks.size(), 1u);
  // A copy of the dialog's own request, which is sent back below as the widget's answer in an open
  // and a closed form.
  const SdkStoreWidgetParam check = hub().qzsdk().widgetChecks[0];
  EXPECT_EQ(check.nStoreId, 101);
  EXPECT_EQ(check.nWidgetId, 1000067);
  EXPECT_EQ(check.anCaller1[0], 30);
  EXPECT_EQ(check.anCaller1[1], 3);

  // A failed or closed widget creates nothing.
  hub().Script("HubletLogin.HasRight", 1);
  SdkStoreWidgetParam closed = check;
  // One answer succeeds but reports the widget as closed, the other reports it as open but carries
  // the error code 5. Either alone must stop the snapshot.
  closed.nIsWidgetExpired = 3;
  SdkResult ok = ProtectWidgetResult(0);
  SdkResult failed = ProtectWidgetResult(5);
  Send(dialog, WM_UI_WIDGET_STATE_CASH, reinterpret_cast<WPARAM>(&ok), reinterpret_cast<LPARAM>(&closed));
  Send(dialog, WM_UI_WIDGET_STATE_CASH, reinterpret_cast<WPARAM>(&failed), reinterpret_cast<LPARAM>(&check));
  EXPECT_TRUE(hub().qzsdk().screenShots.empty());

  // Open: the snapshot is taken, polled every 50 ms and handed on.
  const std::string folder = hub().config().GetSnapshotPath();
  std::filesystem::create_directories(folder);
  // The file name is made of the store id and the trade id, and the folder text already ends in
  // its separator.
  const std::string picture = folder + "101_LP-7.jpg";
  // A picture left from an earlier run would end the poll at once.
  std::filesystem::remove(picture);
  Send(dialog, WM_UI_WIDGET_STATE_CASH, reinterpret_cast<WPARAM>(&ok), reinterpret_cast<LPARAM>(&check));
  ASSERT_EQ(hub().qzsdk().screenShots.size(), 1u);
  EXPECT_EQ(hub().qzsdk().screenShots[0], picture);
  // The polls at 50 and 100 ms find no file. The picture is written next, and the further 60 ms
  // include the poll at 150 ms that finds it.
  ui().Advance(120);
  std::ofstream(picture) << "jpeg";
  ui().Advance(60);
  const CashCase* sent = nullptr;
  for (const RecordingTarget::Received& got : main_->received())
    if (got.msg == WM_UI_CASH_SNAPSHOT) sent = reinterpret_cast<const CashCase*>(got.wParam);
  ASSERT_NE(sent, nullptr);
  // The message carries the address of the dialog's own case, so the pointer is good only while
  // the dialog lives.
  EXPECT_EQ(sent, &dialog->Case());
  // Without the picture the poll gives up after 11 tries.
  std::filesystem::remove(picture);
  main_->Clear();
  Send(dialog, WM_UI_WIDGET_STATE_CASH, reinterpret_cast<WPARAM>(&ok), reinterpret_cast<LPARAM>(&check));
  // Ten polls make 500 ms without a word; the one after the loop is the eleventh and brings the
  // notice.
  for (int poll = 0; poll < 10; ++poll) ui().Advance(50);
  EXPECT_FALSE(NoticeShown()) << "still polling";
  ui().Advance(50);
  EXPECT_TRUE(NoticeShown()) << "Snapshot fails";
  EXPECT_TRUE(main_->received().empty());
  CloseNotice();

  // The created event turns the button into a look at it, which refreshes
  // the app centre and closes the playback.
  Send(dialog, WM_UI_EVENT_CREATED);
  EXPECT_EQ(ui().Text(L"btnCashEvent"), LangText("STRING_CREATE_EVEVT_MGPEX"));
  CloseNotice();
  // Cleared, so that a refresh found below can only come from the answer sent next.
  main_->Clear();
  // The same answer that took a snapshot before now leads to the existing event, since the button
  // offers a look. The dialog is destroyed by it, so only the global accessors may be used from
  // here on.
  Send(dialog, WM_UI_WIDGET_STATE_CASH, reinterpret_cast<WPARAM>(&ok), reinterpret_cast<LPARAM>(&check));
  bool refreshed = false;
  for (const RecordingTarget::Received& got : main_->received())
    refreshed = refreshed || got.msg == WM_UI_APP_CENTER_REFRESH;
  EXPECT_TRUE(refreshed);
  EXPECT_EQ(OpenCashProtectPlayWindow(), nullptr);
  EXPECT_EQ(GetAppContext()->hCashPlayDlg, nullptr);
}

// The language switched while the case plays: the event button offers to
// create the event in the new language, and the widget's answer to its
// click creates it (what the button reads tells a creation from a look at
// an event made before).
TEST_F(FrontdeskCashProtectPlay, TheEventButtonFollowsALanguageSwitchAndStillCreatesTheEvent) {
  CCashProtectPlayDlg* dialog = Open(ProtectPlayHead("LP-7", 0, 1, 0));
  ASSERT_NE(dialog, nullptr);
  CellPlays(dialog);
  Send(dialog, WM_UI_PLAYER_LOADED, VexHandleValue(dialog->Cell()->GetHWND()));
  ASSERT_EQ(ui().Text(L"btnCashEvent"), L"Create event");
  // The text is loaded from the program's real language table, and the dialog learns of the change
  // only through the message sent next.
  ASSERT_TRUE(langsel::CurrentLanguage().Load(std::string(FRONTDESK_PROGRAM_DIR) + "I18N", "chinese"));
  Send(dialog, DirectUICore::UIMSG_LANGUAGE_CHANGED);
  EXPECT_EQ(ui().Text(L"btnCashEvent"), L"创建事件");

  ui().Click(L"btnCashEvent");
  ui().Pump();
  ASSERT_EQ(hub().qzsdk().widgetChecks.size(), 1u);
  hub().Script("HubletLogin.HasRight", 1);
  std::filesystem::create_directories(hub().config().GetSnapshotPath());
  SdkResult ok = ProtectWidgetResult(0);
  // The recorded request does not mark the widget as closed, so sent back unchanged it serves as
  // the answer of an open one.
  SdkStoreWidgetParam open = hub().qzsdk().widgetChecks[0];
  Send(dialog, WM_UI_WIDGET_STATE_CASH, reinterpret_cast<WPARAM>(&ok), reinterpret_cast<LPARAM>(&open));
  // Had the button's new text been taken for a look at an event, no snapshot would be taken and
  // the dialog would be gone.
  EXPECT_EQ(hub().qzsdk().screenShots.size(), 1u) << "the event's snapshot taken";
  EXPECT_NE(OpenCashProtectPlayWindow(), nullptr) << "the playback stays open";
}

TEST_F(FrontdeskCashProtectPlay, ASecondCaseClosesTheFirstAndClosingStopsTheCell) {
  CCashProtectPlayDlg* first = Open(ProtectPlayHead("LP-1", 0, 0, 0));
  ASSERT_NE(first, nullptr);
  // The handles are kept because the first dialog is destroyed by the second Open, after which its
  // pointer must not be used.
  const HWND firstWindow = first->GetHWND();
  const HWND firstCell = first->Cell()->GetHWND();
  CCashProtectPlayDlg* second = Open(ProtectPlayHead("LP-2", 0, 0, 0));
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(IsWindow(firstWindow));
  EXPECT_EQ(GetAppContext()->hCashPlayDlg, second->GetHWND());
  EXPECT_STREQ(second->Case().achTradeId, "LP-2");
  bool stopped = false;
  // Other windows may have been stopped too, so the calls are searched for the first dialog's
  // cell.
  for (const auto& call : hub().qzsdk().ReplayCallsOf("StopPlayerWindow")) stopped = stopped || call.window == firstCell;
  EXPECT_TRUE(stopped);
  EXPECT_GE(hub().CallCount("HubletQzSdk.ClearTrades"), 1);
  // Closing by the title button has to clear the shared handle as well, not just the replacement
  // by another case.
  ui().Click(L"BtnTitleClose");
  ui().Pump();
  EXPECT_EQ(OpenCashProtectPlayWindow(), nullptr);
  EXPECT_EQ(GetAppContext()->hCashPlayDlg, nullptr);
}

}  // namespace
