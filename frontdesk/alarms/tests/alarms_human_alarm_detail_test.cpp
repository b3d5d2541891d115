// The human-alarm detail dialog on the fake business layer: the framed
// picture saved and shown, the title and dealt state, the initial seek by
// play request or by its fallback timer, the playback refusals, the talk
// and alarm-sound countdowns on the manual clock, the single window, and
// every way of closing stopping the talk and the sound.
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/gfx/picture.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "alarms/human_alarms/human_alarm_detail_dlg.h"
#include "alarms/human_alarms/human_alarm_detail_show.h"
#include "alarms/human_alarms/human_scale_ui.h"
#include "alarms/human_alarms/human_wnd_ui.h"
#include "base/stores/org_tree_cache.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "testkit/org_node_record.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_tiles.h"

namespace {

// 2023-11-14 21:00:00 UTC, before the manual clock's now (1 700 000 000).
constexpr uint32_t kDetailAlarmT = 1699995600;
// The time each first seek must ask for: 1699995600 - 15 = 1699995585, or 20:59:45.
constexpr uint32_t kDetailPlayFrom = kDetailAlarmT - 15;
// The serial of the tree's camera. The list messages below repeat it as a wide literal, and the
// two must stay equal or the dialog would be told of another camera.
const char* const kDetailSerial = "HUMANCAM01";
using DetailCall = FakeQzSdk::ReplayCall;

// An undealt alarm whose ids match the camera put into the tree by SetUp. The picture's address
// and file name come from `id`, so a test that uses a new id starts without a saved picture.
SdkHumanAlarmInfo DetailAlarm(int id) {
  SdkHumanAlarmInfo alarm{};
  alarm.id = id;
  alarm.store_id = 301;
  alarm.device_auto_id = 900;
  alarm.channel_id = 1;
  vexbase::CopyToField("2023-11-14 21:00:00", alarm.alarm_time, sizeof(alarm.alarm_time));
  vexbase::CopyToField("http://pictures.invalid/" + std::to_string(id) + ".jpg", alarm.pic, sizeof(alarm.pic));
  vexbase::CopyToField("Harbour Store", alarm.store_name, sizeof(alarm.store_name));
  vexbase::CopyToField("Back door", alarm.alias, sizeof(alarm.alias));
  alarm.rect_count = 1;
  // One rectangle on the picture; the picture test probes points on its left and top edges, within
  // it and outside it.
  alarm.rects[0] = {10, 8, 30, 24};
  return alarm;
}

// Drives the dialog without network or player. The fakes hold the record lists and play states,
// the helpers change them and send the messages that would announce the change, and the tests read
// back the recorded calls. Time passes only through ui().Advance.
class FrontdeskHumanAlarmDetailTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    OrgTreeCache* cache = OrgTreeCache::GetInstance();
    cache->Clear();
    cache->AddNode(MakeOrgNodeRecord(0, 2, 1, "Company"));
    // The names in the tree end in "(tree)" so that a title shows whether it came from the alarm
    // or from the tree.
    cache->AddNode(MakeOrgNodeRecord(1, 301, 2, "Harbour Store (tree)"));
    cache->BuildTree();
    SdkChannelInfo channel{};
    channel.nStoreId = 301;
    channel.nDeviceAutoId = 900;
    channel.nChannelId = 1;
    vexbase::CopyToField(kDetailSerial, channel.achSerial, sizeof(channel.achSerial));
    vexbase::CopyToField("Back door (tree)", channel.achAlias, sizeof(channel.achAlias));
    // Only possible after the store node was added, because the channel is hung on the node found
    // by its id.
    cache->FindNode(301)->AddDevice(channel);
    // All rights are granted at first; tests take single ones away through missingRights.
    hub().Script("HubletLogin.HasRight", 1);
    folder_ = hub().config().GetHumanPicPath();
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    // The dialog goes first and its remaining messages are pumped before the tree is emptied, so
    // nothing of the dialog runs against a cleared tree or a fixture already torn down.
    if (CHumanAlarmDetailDlg* open = CHumanAlarmDetailDlg::Open()) ::SendMessageW(open->GetHWND(), WM_CLOSE, 0, 0);
    ui().Pump();
    OrgTreeCache::GetInstance()->Clear();
    FrontdeskUiTest::TearDown();
  }
  // Opening closes a detail that is still open, so pointers from an earlier call must not be used
  // afterwards. It can return null, which is why the callers assert on the result.
  CHumanAlarmDetailDlg* OpenDetail(const SdkHumanAlarmInfo& alarm) {
    const HWND window = CHumanAlarmDetailDlg::ShowHumanAlarmDetail(nullptr, alarm);
    ui().Pump();
    CHumanAlarmDetailDlg* dialog = CHumanAlarmDetailDlg::Open();
    EXPECT_TRUE(window && dialog && dialog->GetHWND() == window);
    return dialog;
  }
  // Pumps after the direct send, so follow-up messages that the handler posted have been handled
  // too when it returns.
  LRESULT Send(CHumanAlarmDetailDlg* dialog, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    const LRESULT result = ::SendMessageW(dialog->GetHWND(), msg, wParam, lParam);
    ui().Pump();
    return result;
  }
  // Repeating timers fire once per due step: the clock moves a second at a time.
  void Seconds(int n) {
    // Advance(n * 1000) in one call would give a repeating timer one tick instead of n, and the
    // countdowns would stay behind.
    for (int i = 0; i < n; ++i) ui().Advance(1000);
  }
  std::vector<DetailCall> CallsOf(const char* op) { return hub().qzsdk().ReplayCallsOf(op); }
  // Compares the whole recorded text with its arguments, so "StopRecord 0" and "StopRecord 1" are
  // counted apart. The count runs from the start of the test.
  int Count(const std::string& call) {
    const auto& calls = hub().Calls();
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }
  // The cell plays `state` (live or playback) of the alarm's camera.
  void Plays(CHumanAlarmDetailDlg* dialog, PlayWndState state) {
    PlayWndInfo& record = hub().qzsdk().playStates[dialog->VideoCell()->GetHWND()];
    record.hWnd = VexHandleValue(dialog->VideoCell()->GetHWND());
    record.emState = state;
    vexbase::CopyToField(kDetailSerial, record.achDeviceSn, sizeof(record.achDeviceSn));
  }
  // The cloud holds the camera's recording over [from, to] and says so.
  void CloudRecords(CHumanAlarmDetailDlg* dialog, uint32_t from, uint32_t to) {
    hub().qzsdk().recordSegments[kDetailSerial].cloudSpans = {TimeSegment{from, to}};
    ::SendMessageW(dialog->VideoCell()->GetHWND(), WM_UI_CLOUD_RECORD_LIST, 1,
                   reinterpret_cast<LPARAM>(L"HUMANCAM01"));
    ui().Pump();
  }
  // The cell's record lists came, neither covering the alarm (no play
  // request): the timer decides.
  void ListsCameUncovered(CHumanAlarmDetailDlg* dialog) {
    for (UINT list : {WM_UI_CLOUD_RECORD_LIST, WM_UI_RECORD_LIST})
      ::SendMessageW(dialog->VideoCell()->GetHWND(), list, 0, reinterpret_cast<LPARAM>(L"HUMANCAM01"));
    ui().Pump();
    ASSERT_EQ(dialog->VideoCell()->ListsAwaited(), 0);
  }
  // A live call the device accepts.
  void StartCall(CHumanAlarmDetailDlg* dialog) {
    hub().Script("HubletQzSdk.QueryDeviceFunction", 1);
    ASSERT_TRUE(ui().Click(L"btnRtVideo"));
    Plays(dialog, em_RVC);
    ASSERT_TRUE(ui().Click(L"BtnRecord"));
    ASSERT_EQ(Count("HubletQzSdk.StartRecord"), 1);
  }

  std::string folder_;
};

// With the picture already in the folder the dialog downloads nothing; it draws the alarm's
// rectangle into a copy with the suffix _1 and shows that copy.
TEST_F(FrontdeskHumanAlarmDetailTest, TheFramedPictureIsSavedAsJpegAndShownWithTheTitleAndTime) {
  const SdkHumanAlarmInfo alarm = DetailAlarm(4101);
  ASSERT_TRUE(vexgfx::Picture(64, 48, 0xFF808080).SaveJpeg(folder_ + "4101.jpg"));
  CHumanAlarmDetailDlg* dialog = OpenDetail(alarm);
  ASSERT_NE(dialog, nullptr);
  const std::optional<vexgfx::Surface> boxed = vexgfx::LoadImageFile(folder_ + "4101_1.jpg");
  ASSERT_TRUE(boxed.has_value()) << "the framed copy is saved beside the picture";
  // JPEG changes colours slightly, so red is a range, not one value. The grey background of 128
  // fails both limits.
  auto red = [&](int x, int y) {
    const uint32_t p = boxed->GetPixel(x, y);
    return ((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) < 90;
  };
  EXPECT_TRUE(red(10, 20)) << "left edge of the frame";
  EXPECT_TRUE(red(25, 8)) << "top edge";
  EXPECT_FALSE(red(25, 20)) << "inside";
  EXPECT_FALSE(red(50, 40)) << "outside";
  auto* tile = dynamic_cast<CHumanPicUI*>(dialog->FindControl(L"hpAlarm"));
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->GetLocalPath(), folder_ + "4101_1.jpg");
  EXPECT_EQ(ui().Text(L"lbTitleName"), L"Harbour Store - Back door - Human alarm");
  EXPECT_EQ(ui().Text(L"lbHumanAlarmTime"), L"2023-11-14 21:00:00");
  EXPECT_TRUE(ui().Enabled(L"BtnCreateEvent"));
  EXPECT_EQ(hub().main().pictureDownloads.size(), 0u) << "the picture was there";
  ASSERT_EQ(CallsOf("GetDeviceToken").size(), 1u);
  EXPECT_EQ(CallsOf("GetDeviceToken").front().key, kDetailSerial) << "the serial of the tree's camera";
  // The timeline marks from the moment the playback starts, 15 s before the alarm, not from the
  // alarm itself.
  EXPECT_EQ(dialog->Timeline()->AlarmTime(), kDetailPlayFrom);
  EXPECT_EQ(dialog->Timeline()->GetZoomLevel(), 4);
  EXPECT_EQ(GetAppContext()->hHumanAlarmDetailDlg, dialog->GetHWND());
  EXPECT_EQ(GetAppContext()->hHumanAlarmDetailFore, dialog->VideoCell()->GetHWND());
}

// An empty alias makes both parts of the title come from the tree, the store name too, although
// the alarm still has its own.
TEST_F(FrontdeskHumanAlarmDetailTest, AMissingPictureIsFetchedAndTitlesFallBackToTheTreeAndLongOnesGetATip) {
  SdkHumanAlarmInfo alarm = DetailAlarm(4102);
  alarm.alias[0] = '\0';
  alarm.is_deal = 1;
  CHumanAlarmDetailDlg* dialog = OpenDetail(alarm);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(hub().main().pictureDownloads.size(), 1u);
  // The recorded download is the address and the target path joined by a space.
  EXPECT_EQ(hub().main().pictureDownloads.front(), "http://pictures.invalid/4102.jpg " + folder_ + "4102.jpg");
  EXPECT_EQ(ui().Text(L"lbTitleName"), L"Harbour Store (tree) - Back door (tree) - Human alarm");
  EXPECT_TRUE(dialog->FindControl(L"lbTitleName")->GetToolTip().empty());
  EXPECT_FALSE(ui().Enabled(L"BtnCreateEvent")) << "a dealt alarm";
  EXPECT_FALSE(ui().Enabled(L"BtnOfflineProcess"));
  EXPECT_EQ(dialog->FindControl(L"BtnOfflineProcess")->GetBkImage(), L"file='RGN_GRAY_BK.png'");

  SdkHumanAlarmInfo longer = DetailAlarm(4103);
  // Ninety letters plus alias and kind bring the title over 100 characters; only such a long title
  // gets a tooltip, while the shorter one above has none.
  vexbase::CopyToField(std::string(90, 'S'), longer.store_name, sizeof(longer.store_name));
  dialog = OpenDetail(longer);
  ASSERT_NE(dialog, nullptr);
  const std::wstring title = ui().Text(L"lbTitleName");
  EXPECT_GT(title.size(), 100u);
  EXPECT_EQ(dialog->FindControl(L"lbTitleName")->GetToolTip(), title);
}

// The order is fixed: the token message triggers both record queries, a list that covers the start
// time makes the cell ask for playback, and that request does the seek and ends the fallback
// timer.
TEST_F(FrontdeskHumanAlarmDetailTest, TheTokenAsksTheRecordsAndTheFirstCoveringListPlaysFifteenSecondsBefore) {
  CHumanAlarmDetailDlg* dialog = OpenDetail(DetailAlarm(4104));
  ASSERT_NE(dialog, nullptr);
  Send(dialog, WM_UI_DEVICE_TOKEN);
  ASSERT_EQ(CallsOf("QueryLocalHistory").size(), 1u);
  // The device is asked from 12 hours before the start, 1699995585 - 43200 = 1699952385, while the
  // cloud is asked from the start itself with 86400 as its second value.
  EXPECT_EQ(CallsOf("QueryLocalHistory").front().first, kDetailPlayFrom - 43200);
  ASSERT_EQ(CallsOf("GetCloudStorageContent").size(), 1u);
  EXPECT_EQ(CallsOf("GetCloudStorageContent").front().first, kDetailPlayFrom);
  EXPECT_EQ(CallsOf("GetCloudStorageContent").front().second, 86400);
  EXPECT_EQ(CallsOf("GetCloudStorageContent").front().window, dialog->VideoCell()->GetHWND());

  CloudRecords(dialog, kDetailAlarmT - 600, kDetailAlarmT + 600);
  ASSERT_EQ(CallsOf("SeekAndPlayInSource").size(), 1u) << "the cell's play request";
  EXPECT_EQ(CallsOf("SeekAndPlayInSource").front().key, kDetailSerial);
  EXPECT_EQ(CallsOf("SeekAndPlayInSource").front().first, kDetailPlayFrom);
  EXPECT_EQ(CallsOf("SeekAndPlayInSource").front().second, 1) << "every record source";
  EXPECT_FALSE(ui().Enabled(L"BtnRecord")) << "no talk over a playback";
  // This is the moment the fallback timer would have fired; a second seek would start the running
  // playback again.
  ui().Advance(5000);
  EXPECT_EQ(CallsOf("SeekAndPlayInSource").size(), 1u) << "the fallback timer was killed";

  Plays(dialog, em_Playback);
  Send(dialog, WM_UI_PLAY_STARTED, VexHandleValue(dialog->VideoCell()->GetHWND()));
  EXPECT_FALSE(dialog->FirstSeekPending());
  // Once the first seek is settled, a further play request must not pull the user back to the
  // alarm's time.
  Send(dialog, WM_UI_PLAY_REQUEST);
  EXPECT_EQ(CallsOf("SeekAndPlayInSource").size(), 1u) << "a later request is ignored";
}

// Takes the path on which the cell never asks to play. After 5000 ms the timer looks at the lists
// itself: a stretch around the alarm gives one seek, one that ended ten minutes before it gives
// the note instead.
TEST_F(FrontdeskHumanAlarmDetailTest, WithoutARequestTheTimerSeeksOnceOrSaysThereIsNoRecording) {
  struct Case {
    const char* what;
    uint32_t from, to;
    size_t seeks;
  };
  const Case cases[] = {
      {"covered", kDetailAlarmT - 3600, kDetailAlarmT + 3600, 1},
      {"the recording ends before the alarm", kDetailAlarmT - 3600, kDetailAlarmT - 600, 0},
  };
  int id = 4110;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The recorded calls outlive the dialog, so the first row's seek would otherwise be counted in
    // the second.
    hub().qzsdk().replayCalls.clear();
    CHumanAlarmDetailDlg* dialog = OpenDetail(DetailAlarm(++id));
    ASSERT_NE(dialog, nullptr);
    Send(dialog, WM_UI_DEVICE_TOKEN);
    ASSERT_NO_FATAL_FAILURE(ListsCameUncovered(dialog));
    // A part of a list that came after the cell counted it.
    hub().qzsdk().recordSegments[kDetailSerial].cloudSpans = {TimeSegment{c.from, c.to}};
    // Without the loaded state the timeline would treat the stretch as unknown and the timer could
    // not use it.
    dialog->Timeline()->SetCloudState(1);
    // One millisecond short of the limit, then the last one: the decision falls exactly at 5000
    // ms.
    ui().Advance(4999);
    EXPECT_TRUE(CallsOf("SeekAndPlayInSource").empty());
    EXPECT_TRUE(dialog->FirstSeekPending());
    ui().Advance(1);
    EXPECT_FALSE(dialog->FirstSeekPending());
    EXPECT_EQ(CallsOf("SeekAndPlayInSource").size(), c.seeks);
    if (c.seeks == 0) {
      EXPECT_EQ(ui().Text(L"note"), LangText("STRING_NO_REPLAY_LIST_MRP"));
    }
    ui().Advance(10000);
    EXPECT_EQ(CallsOf("SeekAndPlayInSource").size(), c.seeks) << "fired once";
  }
}

// On a busy machine or a slow link the record lists come after the timer:
// the first seek waits for them instead of saying that the alarm has no
// recording, and plays once the device's list covers the alarm. Lists that
// never come leave the timer's answer to its last turn.
TEST_F(FrontdeskHumanAlarmDetailTest, RecordListsStillOnTheirWayWhenTheTimerFiresAreWaitedFor) {
  CHumanAlarmDetailDlg* dialog = OpenDetail(DetailAlarm(4115));
  ASSERT_NE(dialog, nullptr);
  Send(dialog, WM_UI_DEVICE_TOKEN);
  ui().Advance(5000);
  // Two Advance calls give the timer two turns, and both find the lists still outstanding.
  ui().Advance(10000);
  EXPECT_TRUE(CallsOf("SeekAndPlayInSource").empty());
  EXPECT_NE(ui().Text(L"note"), LangText("STRING_NO_REPLAY_LIST_MRP")) << "no answer taken for no recording";
  EXPECT_TRUE(dialog->FirstSeekPending());
  hub().qzsdk().recordSegments[kDetailSerial].deviceSpans = {TimeSegment{kDetailAlarmT - 3600, kDetailAlarmT + 3600}};
  ::SendMessageW(dialog->VideoCell()->GetHWND(), WM_UI_RECORD_LIST, 1, reinterpret_cast<LPARAM>(L"HUMANCAM01"));
  ui().Pump();
  ASSERT_EQ(CallsOf("SeekAndPlayInSource").size(), 1u) << "the device's list plays the alarm";
  EXPECT_EQ(CallsOf("SeekAndPlayInSource").front().first, kDetailPlayFrom);
  EXPECT_NE(ui().Text(L"note"), LangText("STRING_NO_REPLAY_LIST_MRP"));

  hub().qzsdk().replayCalls.clear();
  // The covering stretch of the first dialog must go, or the second would find a recording and
  // never reach its last turn.
  hub().qzsdk().recordSegments.clear();
  dialog = OpenDetail(DetailAlarm(4116));
  ASSERT_NE(dialog, nullptr);
  Send(dialog, WM_UI_DEVICE_TOKEN);
  // Starts at 1 and so gives one turn less than kFirstSeekTurns; the single Advance after the
  // check is the last turn.
  for (int turn = 1; turn < CHumanAlarmDetailDlg::kFirstSeekTurns; ++turn) ui().Advance(CHumanAlarmDetailDlg::kFirstSeekMs);
  EXPECT_TRUE(dialog->FirstSeekPending());
  ui().Advance(CHumanAlarmDetailDlg::kFirstSeekMs);
  EXPECT_FALSE(dialog->FirstSeekPending()) << "the timer's last turn decides";
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_NO_REPLAY_LIST_MRP"));
  EXPECT_TRUE(CallsOf("SeekAndPlayInSource").empty());

  // The user turns to live video while the lists are awaited: no seek
  // takes the cell from it afterwards.
  dialog = OpenDetail(DetailAlarm(4117));
  ASSERT_NE(dialog, nullptr);
  Send(dialog, WM_UI_DEVICE_TOKEN);
  ui().Advance(CHumanAlarmDetailDlg::kFirstSeekMs);
  Plays(dialog, em_RVC);
  // The start of live video has to settle the pending first seek. The stretch and the loaded state
  // set next would otherwise satisfy the timer at its next turn.
  Send(dialog, WM_UI_PLAY_STARTED, VexHandleValue(dialog->VideoCell()->GetHWND()));
  // A part of the device's list, come meanwhile, covers the alarm.
  hub().qzsdk().recordSegments[kDetailSerial].deviceSpans = {TimeSegment{kDetailAlarmT - 3600, kDetailAlarmT + 3600}};
  dialog->Timeline()->SetDeviceState(1);
  // Runs through a full set of turns, so a seek that was merely put off would also show up.
  for (int turn = 0; turn < CHumanAlarmDetailDlg::kFirstSeekTurns; ++turn) ui().Advance(CHumanAlarmDetailDlg::kFirstSeekMs);
  EXPECT_TRUE(CallsOf("SeekAndPlayInSource").empty()) << "the live video stays";
}

// A double click on the timeline seeks to the time under the pointer, a
// drag to the time it was let go at.
TEST_F(FrontdeskHumanAlarmDetailTest, SeeksIntoTheFutureOrWithoutThePlaybackRightAreRefused) {
  CHumanAlarmDetailDlg* dialog = OpenDetail(DetailAlarm(4120));
  ASSERT_NE(dialog, nullptr);
  CHumanScaleUI* timeline = dialog->Timeline();
  ASSERT_NE(timeline, nullptr);
  const RECT area = timeline->GetPos();
  const int futureX = area.right - 3;
  // Now is 4400 s after the alarm, so the scale has to be zoomed out until its right end lies
  // beyond it.
  ASSERT_TRUE(WidenTimelineUntilAfter(*timeline, futureX, 1700000000u));
  // Read before the click, because the click moves the centre and with it the time under each
  // column.
  const uint32_t future = timeline->TimeAtX(futureX);
  ASSERT_GT(future, 1700000000u) << "the scale's right end lies after now";
  ASSERT_TRUE(DoubleClickTimelineAt(*timeline, futureX));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_LARGE_PLAYBACK_TIME"));
  EXPECT_EQ(timeline->GetCentreTime(), future) << "the scale keeps the new position";

  const int pastX = area.left + (area.right - area.left) / 3;
  // Taken only now, since the refused click has already moved the scale to the future position.
  const uint32_t past = timeline->TimeAtX(pastX);
  ASSERT_LT(past, 1700000000u);
  EXPECT_TRUE(CallsOf("SeekAndPlayInSource").empty());
  ASSERT_TRUE(DoubleClickTimelineAt(*timeline, pastX));
  ASSERT_EQ(CallsOf("SeekAndPlayInSource").size(), 1u);
  EXPECT_EQ(CallsOf("SeekAndPlayInSource").front().key, kDetailSerial);
  EXPECT_EQ(CallsOf("SeekAndPlayInSource").front().first, past);
  // -1 means that no alarm sound has been started; seeking must not start that countdown.
  EXPECT_EQ(dialog->DeviceAlarmCountdown(), -1);
  EXPECT_EQ(timeline->GetCentreTime(), past);

  // Dragged to the right: earlier times come under the centre.
  ASSERT_TRUE(DragAcross(timeline, 120));
  ASSERT_EQ(CallsOf("SeekAndPlayInSource").size(), 2u) << "one seek at the release";
  const uint32_t dragged = static_cast<uint32_t>(CallsOf("SeekAndPlayInSource").back().first);
  EXPECT_LT(dragged, past);
  EXPECT_EQ(dragged, timeline->GetCentreTime());

  // With right 15 missing both ways of seeking are refused, so the count stays at the two seeks
  // made before.
  hub().login().missingRights = {15};
  ASSERT_TRUE(DoubleClickTimelineAt(*timeline, pastX));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_PLAYBACK_RIGHT_TIP_VEP"));
  ASSERT_TRUE(DragAcross(timeline, 60));
  EXPECT_EQ(CallsOf("SeekAndPlayInSource").size(), 2u) << "refused without the playback right";
}

// StopRecord 1 sends the recorded talk and StopRecord 0 throws it away. The countdown and BtnSend
// lead to the first, a second press of BtnRecord to the second.
TEST_F(FrontdeskHumanAlarmDetailTest, TheTalkSendsItselfAfterSixtySecondsOrEarlierOrIsDiscarded) {
  CHumanAlarmDetailDlg* dialog = OpenDetail(DetailAlarm(4130));
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(ui().Enabled(L"BtnRecord")) << "no talk before live video";
  ASSERT_NO_FATAL_FAILURE(StartCall(dialog));
  ASSERT_EQ(hub().qzsdk().startedPlays.size(), 1u) << "live first";
  EXPECT_EQ(hub().qzsdk().startedPlays.front().mode, 1);
  // The first three arguments are the alarm's store, device and channel ids, so the question goes
  // to the alarm's own camera.
  EXPECT_EQ(Count("HubletQzSdk.QueryDeviceFunction 301 900 1 6"), 1);
  EXPECT_TRUE(ui().Selected(L"BtnRecord"));
  EXPECT_TRUE(ui().Visible(L"LbSend"));
  EXPECT_EQ(ui().Text(L"LbSend"), L"60 s");
  EXPECT_EQ(CHumanAlarmDetailDlg::TalkCountdown(), 60);
  EXPECT_FALSE(ui().Enabled(L"BtnDeviceAlarm")) << "no sound during a call";
  // After 59 ticks the label shows 60 - 59 = 1 and nothing has been sent; the next tick sends.
  Seconds(59);
  EXPECT_EQ(ui().Text(L"LbSend"), L"1 s");
  EXPECT_EQ(Count("HubletQzSdk.StopRecord 1"), 0);
  ui().Advance(1000);
  EXPECT_EQ(Count("HubletQzSdk.StopRecord 1"), 1) << "sent on the 60th tick";
  EXPECT_FALSE(ui().Selected(L"BtnRecord"));
  EXPECT_FALSE(ui().Visible(L"LbSend"));
  EXPECT_TRUE(ui().Enabled(L"BtnDeviceAlarm"));
  // More ticks must not send again, which they would if the timer kept running after the talk had
  // ended.
  Seconds(5);
  EXPECT_EQ(Count("HubletQzSdk.StopRecord 1"), 1) << "the countdown stopped";

  // Live video is still playing, so a new talk can start at once, and its countdown begins again
  // at 60: ten ticks leave 50.
  ASSERT_TRUE(ui().Click(L"BtnRecord"));
  Seconds(10);
  EXPECT_EQ(ui().Text(L"LbSend"), L"50 s");
  ASSERT_TRUE(ui().Click(L"BtnSend"));
  EXPECT_EQ(Count("HubletQzSdk.StopRecord 1"), 2) << "sent early";
  ASSERT_TRUE(ui().Click(L"BtnRecord"));
  // The first press starts a third talk, this one ends it. The count of sent talks stays at 2.
  ASSERT_TRUE(ui().Click(L"BtnRecord"));
  EXPECT_EQ(Count("HubletQzSdk.StopRecord 0"), 1) << "pressed again: discarded";
  EXPECT_EQ(Count("HubletQzSdk.StopRecord 1"), 2);
  EXPECT_FALSE(ui().Visible(L"LbSend"));
}

// The sound and the talk exclude each other: while the sound counts down from 30, both buttons are
// disabled, and at 0 both come back and the caption is restored.
TEST_F(FrontdeskHumanAlarmDetailTest, TheAlarmSoundCountsDownThirtySecondsAndANoVoiceDeviceSaysSo) {
  CHumanAlarmDetailDlg* dialog = OpenDetail(DetailAlarm(4140));
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(ui().Click(L"btnRtVideo"));
  Plays(dialog, em_RVC);
  EXPECT_TRUE(ui().Enabled(L"BtnDeviceAlarm")) << "live video makes it usable";
  // The fake's answer to whether the device can play voice; 1 lets the sound start, 0 further down
  // stops it with a note.
  hub().Script("HubletQzSdk.QueryDeviceFunction", 1);
  ASSERT_TRUE(ui().Click(L"BtnDeviceAlarm"));
  EXPECT_EQ(Count("HubletQzSdk.StartSpeakFile"), 1);
  EXPECT_EQ(ui().Text(L"BtnDeviceAlarm"), L"30 s");
  EXPECT_FALSE(ui().Enabled(L"BtnDeviceAlarm"));
  EXPECT_FALSE(ui().Enabled(L"BtnRecord"));
  // The dialog may stop the sound at other moments as well, so the test counts from here and
  // expects exactly one more stop at the end of the countdown.
  const int stopsBefore = Count("HubletQzSdk.StopSpeakFile");
  Seconds(29);
  EXPECT_EQ(ui().Text(L"BtnDeviceAlarm"), L"1 s");
  EXPECT_FALSE(ui().Enabled(L"BtnDeviceAlarm"));
  ui().Advance(1000);
  EXPECT_EQ(dialog->DeviceAlarmCountdown(), 0);
  EXPECT_TRUE(ui().Enabled(L"BtnDeviceAlarm")) << "usable again only at 0";
  EXPECT_TRUE(ui().Enabled(L"BtnRecord"));
  EXPECT_EQ(ui().Text(L"BtnDeviceAlarm"), LangText("STRING_DEVICE_ALARM_DTL"));
  EXPECT_EQ(Count("HubletQzSdk.StopSpeakFile"), stopsBefore + 1);

  // The refusal must leave no trace: both buttons stay usable and no second file is started.
  hub().Script("HubletQzSdk.QueryDeviceFunction", 0);
  ASSERT_TRUE(ui().Click(L"BtnDeviceAlarm"));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_DEV_NO_SUP_AUDIO_VEPX"));
  EXPECT_TRUE(ui().Enabled(L"BtnRecord"));
  EXPECT_TRUE(ui().Enabled(L"BtnDeviceAlarm"));
  EXPECT_EQ(Count("HubletQzSdk.StartSpeakFile"), 1);

  struct Refusal {
    const char* what;
    PlayWndState state;
    bool rightMissing, virtualDevice;
    const char* key;
  };
  // Each row breaks one condition that is checked before the device is asked. The scripted answer
  // is still 0, so reaching that question would show the note about missing voice support instead
  // of the expected one.
  const Refusal refusals[] = {
      {"a playback", em_Playback, false, false, "STRING_NO_VIDEO_WND_TIP_VEP"},
      {"no talk right", em_RVC, true, false, "STRING_AUDIO_RIGHT_TIP_VEP"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    Plays(dialog, r.state);
    hub().login().missingRights = r.rightMissing ? std::vector<int>{13} : std::vector<int>{};
    ASSERT_TRUE(ui().Click(L"BtnDeviceAlarm"));
    EXPECT_EQ(ui().Text(L"note"), LangText(r.key));
  }
  // Two questions in all, one for the sound that started and one for the device without voice;
  // neither refusal added a third.
  EXPECT_EQ(Count("HubletQzSdk.QueryDeviceFunction 301 900 1 6"), 2) << "refusals ask nothing";
}

// There is one detail window at a time. Replacing it and closing it by its title button must both
// release the cell, the talk and the sound.
TEST_F(FrontdeskHumanAlarmDetailTest, ASecondDetailClosesTheFirstAndEveryCloseStopsTheTalkAndTheSound) {
  CHumanAlarmDetailDlg* first = OpenDetail(DetailAlarm(4150));
  ASSERT_NE(first, nullptr);
  // Both handles are taken now, because opening the second dialog destroys the first and its
  // pointer is no longer valid.
  const HWND firstWindow = first->GetHWND();
  const HWND firstCell = first->VideoCell()->GetHWND();
  ASSERT_NO_FATAL_FAILURE(StartCall(first));
  CHumanAlarmDetailDlg* second = OpenDetail(DetailAlarm(4151));
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(::IsWindow(firstWindow)) << "the first is gone";
  EXPECT_EQ(CHumanAlarmDetailDlg::Open(), second);
  ASSERT_FALSE(CallsOf("StopPlayerWindow").empty());
  EXPECT_EQ(CallsOf("StopPlayerWindow").front().window, firstCell);
  // An unfinished talk is discarded, not sent, when its window goes away.
  EXPECT_EQ(Count("HubletQzSdk.StopRecord 0"), 1) << "the open talk is discarded";
  // The close of the first must not leave the shared context empty or pointing at the old window
  // once the second is open.
  EXPECT_EQ(GetAppContext()->hHumanAlarmDetailDlg, second->GetHWND());
  EXPECT_EQ(second->Alarm().id, 4151);

  ASSERT_TRUE(ui().Click(L"btnRtVideo"));
  Plays(second, em_RVC);
  hub().Script("HubletQzSdk.QueryDeviceFunction", 1);
  ASSERT_TRUE(ui().Click(L"BtnDeviceAlarm"));
  ASSERT_EQ(second->DeviceAlarmCountdown(), 30);
  const int stops = Count("HubletQzSdk.StopSpeakFile");
  ASSERT_TRUE(ui().Click(L"BtnTitleClose"));
  ui().Pump();
  EXPECT_EQ(CHumanAlarmDetailDlg::Open(), nullptr);
  EXPECT_EQ(Count("HubletQzSdk.StopSpeakFile"), stops + 1) << "the sound stops with the window";
  EXPECT_EQ(GetAppContext()->hHumanAlarmDetailDlg, nullptr);
  EXPECT_EQ(GetAppContext()->hHumanAlarmDetailFore, nullptr);
  // One second more than the sound's 30, so a timer that outlived the window would show as another
  // stop.
  Seconds(31);
  EXPECT_EQ(Count("HubletQzSdk.StopSpeakFile"), stops + 1);
}

// A notice counts only if its alarm_id is the dialog's own and wParam is 0. Another alarm's
// success and a failure of its own alarm both leave the buttons enabled.
TEST_F(FrontdeskHumanAlarmDetailTest, DealtNoticesForOtherAlarmsChangeNothingAndEventsGoToTheMainWindow) {
  RecordingTarget main;
  GetAppContext()->hMainWnd = main.hwnd();
  CHumanAlarmDetailDlg* dialog = OpenDetail(DetailAlarm(4160));
  ASSERT_NE(dialog, nullptr);
  SdkHumanAlarmDeal other{};
  other.alarm_id = 4161;
  // The record is passed by address from the stack, which works because the message is sent and
  // handled before Send returns.
  Send(dialog, WM_UI_HUMAN_ALARM_DEALT, 0, reinterpret_cast<LPARAM>(&other));
  EXPECT_TRUE(ui().Enabled(L"BtnCreateEvent"));
  SdkHumanAlarmDeal own{};
  own.alarm_id = 4160;
  Send(dialog, WM_UI_HUMAN_ALARM_DEALT, 1, reinterpret_cast<LPARAM>(&own));
  EXPECT_TRUE(ui().Enabled(L"BtnCreateEvent")) << "a failed deal";
  Send(dialog, WM_UI_HUMAN_ALARM_DEALT, 0, reinterpret_cast<LPARAM>(&own));
  EXPECT_FALSE(ui().Enabled(L"BtnCreateEvent"));
  EXPECT_FALSE(ui().Enabled(L"BtnOfflineProcess"));

  // The dialog creates no event itself: it passes the request on as a snapshot message to the
  // window registered as the main window.
  Send(dialog, WM_UI_WIDGET_STATE_HUMAN);
  const auto& received = main.received();
  EXPECT_TRUE(std::any_of(received.begin(), received.end(),
                          [](const RecordingTarget::Received& r) { return r.msg == WM_UI_HUMAN_ALARM_SNAPSHOT; }));
  // The recording target ends with this test while the context lives on, so its handle is taken
  // out before the dialog is closed in TearDown.
  GetAppContext()->hMainWnd = nullptr;
}

// The page opens the dialog through ShowDetail, which must report success and hand the alarm over
// with its id unchanged.
TEST_F(FrontdeskHumanAlarmDetailTest, ThePagesSeamOpensTheDetailDialog) {
  ASSERT_TRUE(human_alarm::ShowDetail(nullptr, DetailAlarm(4170)));
  ui().Pump();
  ASSERT_NE(CHumanAlarmDetailDlg::Open(), nullptr);
  EXPECT_EQ(CHumanAlarmDetailDlg::Open()->Alarm().id, 4170);
}

}  // namespace
