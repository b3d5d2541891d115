// The blacklist arrival detail on the fake business layer: the arrival's
// texts, the record queries around five seconds before it, the first seek
// by its 4-second timer or by a play request (once), the play device asked
// of the service when the tree lacks it, the refusals, the registered
// picture switch, and closing stopping the player; the relay's face user
// answers reaching the dialog and the arrival tip.
#include <hublet/play_wnd_info.h>
#include <hublet/wm_hub_ids.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <string>

#include "base/stores/org_tree_cache.h"
#include "recognition/faces/black_list_detail_dlg.h"
#include "recognition/faces/black_msg_tip_dlg.h"
#include "recognition/faces/black_scale_ui.h"
#include "recognition/faces/black_wnd_ui.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "testkit/org_node_record.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_load_queue.h"
#include "ui/pictures/picture_tiles.h"

namespace {

// 2023-11-14 21:00:00 UTC, before the manual clock's now (1 700 000 000).
constexpr uint32_t kBlackArrivalT = 1699995600;
// The moment the dialog is expected to centre on and to seek to when recordings cover it:
// 1699995595.
constexpr uint32_t kBlackPlayFrom = kBlackArrivalT - 5;
const char* const kBlackSerial = "FACECAM01";
using BlackDetailCall = FakeQzSdk::ReplayCall;

// Only the id, device and channel vary between tests. The fixed values are matched elsewhere:
// store 301 is the tree's store, user "501" is the one whose registered picture is accepted, and
// "FACE-DEV" appears in the question for the play device.
SdkFaceListItem BlackDetailArrival(const char* id, int deviceId, int channel) {
  SdkFaceListItem item{};
  vexbase::CopyToField(id, item.id, sizeof(item.id));
  vexbase::CopyToField("501", item.user_id, sizeof(item.user_id));
  vexbase::CopyToField("FACE-DEV", item.device_id, sizeof(item.device_id));
  item.store_id = 301;
  item.device_auto_id = deviceId;
  item.channel_id = channel;
  item.arrive_num = 6;
  vexbase::CopyToField("2023-11-14 21:00:00", item.arrive_time, sizeof(item.arrive_time));
  vexbase::CopyToField("http://pictures.invalid/a.jpg", item.arrive_imgurl, sizeof(item.arrive_imgurl));
  vexbase::CopyToField("Shoplifter", item.mark, sizeof(item.mark));
  vexbase::CopyToField("Harbour Store", item.group_name, sizeof(item.group_name));
  vexbase::CopyToField("Door cam", item.alias, sizeof(item.alias));
  return item;
}

// Gives each test an organisation tree with one store and two cameras, 900 on channel 1 and 901 on
// channel 2. A test picks a device in or outside this tree to choose between direct play and
// asking the service.
class FrontdeskBlackDetailTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // Pictures are fetched by the loader thread; here it fetches nothing.
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().Clear();
    // This replacement fetches nothing and returns 0, so tiles keep their addresses and paths for
    // the checks without any network use.
    PicLoadQueue::Get().SetDownloader([](const char*, const char*) { return 0; });
    OrgTreeCache* cache = OrgTreeCache::GetInstance();
    cache->Clear();
    cache->AddNode(MakeOrgNodeRecord(0, 2, 1, "Company"));
    cache->AddNode(MakeOrgNodeRecord(1, 301, 2, "Harbour Store"));
    cache->BuildTree();
    // Device 900 carries the serial that the replay checks look for; 901 is the play device that
    // the service names in a later test.
    for (int device : {900, 901}) {
      SdkChannelInfo channel{};
      channel.nStoreId = 301;
      channel.nDeviceAutoId = device;
      channel.nChannelId = device == 900 ? 1 : 2;
      vexbase::CopyToField(device == 900 ? kBlackSerial : "PLAYCAM02", channel.achSerial, sizeof(channel.achSerial));
      cache->FindNode(301)->AddDevice(channel);
    }
    // Grants the rights asked for by default; the refusal test withdraws one of them.
    hub().Script("HubletLogin.HasRight", 1);
    GetAppContext()->hMainWnd = main_.hwnd();
  }
  // Windows go first, while the tree, the picture queue and the fake layer they use still exist.
  // The pump lets their closing messages run before the shared state is cleared.
  void TearDown() override {
    if (CBlackListDetailDlg* open = CBlackListDetailDlg::Open()) ::SendMessageW(open->GetHWND(), WM_CLOSE, 0, 0);
    CBlackMsgTipDlg::DestroyInstance();
    ui().Pump();
    GetAppContext()->hMainWnd = nullptr;
    OrgTreeCache::GetInstance()->Clear();
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().SetDownloader(nullptr);
    PicLoadQueue::Get().Clear();
    FrontdeskUiTest::TearDown();
  }
  // Opens the dialog, pumps the pending messages and checks that the returned window belongs to
  // the dialog now registered as open. A failed check does not stop the helper, so callers still
  // test the pointer for null.
  CBlackListDetailDlg* OpenDetail(const SdkFaceListItem& item) {
    const HWND window = CBlackListDetailDlg::OpenBlackDetail(nullptr, item);
    ui().Pump();
    CBlackListDetailDlg* dialog = CBlackListDetailDlg::Open();
    EXPECT_TRUE(window && dialog && dialog->GetHWND() == window);
    return dialog;
  }
  std::vector<BlackDetailCall> CallsOf(const char* op) { return hub().qzsdk().ReplayCallsOf(op); }
  // Counts entries equal to the whole text, not those that merely contain it.
  int Count(const std::string& call) {
    const auto& calls = hub().Calls();
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }
  RecordingTarget main_;
};

// Follows one arrival from opening to its first seek. Device 900 is in the tree, so the record
// queries go out at once, and the fake clock is then moved to either side of the timer's limit.
TEST_F(FrontdeskBlackDetailTest, AnArrivalInTheTreeAsksItsRecordsAndTheTimerSeeksFiveSecondsBeforeOnce) {
  CBlackListDetailDlg* dialog = OpenDetail(BlackDetailArrival("a1", 900, 1));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ui().Text(L"lbMark"), L"Shoplifter");
  EXPECT_EQ(ui().Text(L"lbArriveCount"), LangFormat("STRING_COUNT_FORMAT_FL", 6));
  EXPECT_EQ(ui().Text(L"lbArriveTime"), L"2023-11-14 21:00:00");
  EXPECT_EQ(ui().Text(L"lbIpc"), L"Door cam");
  auto* tile = dynamic_cast<CBlackPicUI*>(dialog->FindControl(L"blackPic"));
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->GetLocalPath(), hub().config().GetBlackPicPath() + "black_a1.jpg");
  EXPECT_EQ(GetAppContext()->hBlackDetailDlg, dialog->GetHWND());
  EXPECT_EQ(GetAppContext()->hBlackDetailFore, dialog->VideoCell()->GetHWND());
  EXPECT_EQ(Count("HubletMain.GetFacePlay"), 0) << "the tree knows the camera";
  EXPECT_EQ(dialog->Timeline()->GetZoomLevel(), 4);
  EXPECT_EQ(dialog->Timeline()->GetCentreTime(), kBlackPlayFrom);
  EXPECT_EQ(dialog->Timeline()->GetDeviceSn(), kBlackSerial);
  ASSERT_EQ(CallsOf("QueryLocalHistory").size(), 1u);
  // The device history is asked from 43200 s, 12 hours, before the play time, while the cloud
  // content below starts at the play time itself with 86400.
  EXPECT_EQ(CallsOf("QueryLocalHistory").front().first, kBlackPlayFrom - 43200);
  ASSERT_EQ(CallsOf("GetCloudStorageContent").size(), 1u);
  EXPECT_EQ(CallsOf("GetCloudStorageContent").front().first, kBlackPlayFrom);
  EXPECT_EQ(CallsOf("GetCloudStorageContent").front().second, 86400);

  // The spans have to be in place before the message tells the video cell that the cloud list has
  // arrived, because the seek chooses its time from them.
  hub().qzsdk().recordSegments[kBlackSerial].cloudSpans = {TimeSegment{kBlackArrivalT - 600, kBlackArrivalT + 600}};
  ::SendMessageW(dialog->VideoCell()->GetHWND(), WM_UI_CLOUD_RECORD_LIST, 1, reinterpret_cast<LPARAM>(L"FACECAM01"));
  EXPECT_EQ(dialog->Timeline()->GetCloudState(), 1);
  // 3999 ms must do nothing and one more must seek, which pins the delay to exactly 4 seconds.
  ui().Advance(3999);
  EXPECT_TRUE(CallsOf("SeekAndPlayInSource").empty());
  ui().Advance(1);
  ASSERT_EQ(CallsOf("SeekAndPlayInSource").size(), 1u);
  EXPECT_EQ(CallsOf("SeekAndPlayInSource").front().key, kBlackSerial);
  EXPECT_EQ(CallsOf("SeekAndPlayInSource").front().first, kBlackPlayFrom);
  EXPECT_EQ(CallsOf("SeekAndPlayInSource").front().second, 1);
  EXPECT_FALSE(dialog->FirstSeekPending());
  // Both triggers are tried again: more than two further timer periods pass, then a play request
  // is sent. Neither may add a second seek.
  ui().Advance(10000);
  ::SendMessageW(dialog->GetHWND(), WM_UI_PLAY_REQUEST, 0, 0);
  EXPECT_EQ(CallsOf("SeekAndPlayInSource").size(), 1u) << "the first seek happens once";
}

// Runs the choice of the first seek time over a small table. In both cases the cloud covers the
// arrival, so the difference comes from the device recording and its state.
TEST_F(FrontdeskBlackDetailTest, TheFirstSeekFallsBackToFiveSecondsBeforeTheLastRecordingEnds) {
  struct Case {
    const char* what;
    int deviceState;
    uint32_t deviceEnd;
    int cloudState;
    uint32_t expected;
  };
  // In the first case the device recording ends 600 s before the arrival, so the seek goes to 605
  // s before it, even though the cloud covers the wanted time. In the second the device state is
  // -2 and the cloud recording allows the usual five seconds before.
  const Case cases[] = {
      {"the device recording ends 10 minutes before", 1, kBlackArrivalT - 600, 1, kBlackArrivalT - 605},
      {"no device records, the cloud covers it", -2, 0, 1, kBlackPlayFrom},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the calls of the previous case, so that the counts below belong to this one.
    hub().qzsdk().replayCalls.clear();
    // Each case has its own arrival id, "f1" and then "f2".
    CBlackListDetailDlg* dialog = OpenDetail(BlackDetailArrival(("f" + std::to_string(++n)).c_str(), 900, 1));
    ASSERT_NE(dialog, nullptr);
    auto& segments = hub().qzsdk().recordSegments[kBlackSerial];
    segments.cloudSpans = {TimeSegment{kBlackArrivalT - 3600, kBlackArrivalT + 3600}};
    // Without a given end the device still gets a span, ending 3000 s before the arrival. If it
    // were used in spite of state -2, the seek would go to 3005 s before and the case would fail.
    segments.deviceSpans = {TimeSegment{kBlackArrivalT - 3600, c.deviceEnd ? c.deviceEnd : kBlackArrivalT - 3000}};
    // The states are set directly, so the case does not depend on the messages that normally
    // report them.
    dialog->Timeline()->SetDeviceState(c.deviceState);
    dialog->Timeline()->SetCloudState(c.cloudState);
    EXPECT_EQ(dialog->FirstSeekTime(), c.expected);
    ::SendMessageW(dialog->GetHWND(), WM_UI_PLAY_REQUEST, 0, 0);
    ASSERT_EQ(CallsOf("SeekAndPlayInSource").size(), 1u) << "the play request seeks without the timer";
    EXPECT_EQ(CallsOf("SeekAndPlayInSource").front().first, c.expected);
    // Passes the 4-second mark, where a timer still running would have caused a second seek.
    ui().Advance(5000);
    EXPECT_EQ(CallsOf("SeekAndPlayInSource").size(), 1u) << "the timer was killed";
  }
}

// Device 950 is not in the tree, so the dialog cannot tell by itself what to play. The test gives
// it a usable answer first and a failed one in a second dialog.
TEST_F(FrontdeskBlackDetailTest, ACameraMissingFromTheTreeIsAskedOfTheServiceAndChannelZeroPlaysOne) {
  CBlackListDetailDlg* dialog = OpenDetail(BlackDetailArrival("g1", 950, 0));
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(hub().main().facePlayAsks.size(), 1u);
  // The question carries the arrival's device id, its channel and its device number, in this order
  // and with the channel still 0.
  EXPECT_EQ(hub().main().facePlayAsks[0], "FACE-DEV 0 950");
  EXPECT_TRUE(CallsOf("QueryLocalHistory").empty()) << "waiting for the play device";
  ::SendMessageW(dialog->GetHWND(), WM_UI_FACE_PLAY, 0, reinterpret_cast<LPARAM>("901,2"));
  // The answer "901,2" is read as device and channel. Device 901 is in the tree, so its serial is
  // found and the history query that was held back goes out.
  EXPECT_EQ(dialog->PlayDeviceId(), 901);
  EXPECT_EQ(dialog->PlayChannel(), 2);
  EXPECT_EQ(dialog->Timeline()->GetDeviceSn(), "PLAYCAM02");
  EXPECT_EQ(CallsOf("QueryLocalHistory").size(), 1u);

  dialog = OpenDetail(BlackDetailArrival("g2", 950, 0));
  ASSERT_NE(dialog, nullptr);
  ::SendMessageW(dialog->GetHWND(), WM_UI_FACE_PLAY, 1, 0);
  EXPECT_EQ(dialog->PlayDeviceId(), 950) << "a failed answer falls back to the arrival's camera";
  // The arrival has channel 0, which is played as channel 1.
  EXPECT_EQ(dialog->PlayChannel(), 1);
  EXPECT_EQ(dialog->Timeline()->GetDeviceSn(), "");
}

// Tries three double clicks on one timeline: a time after now, a past time, and the past position
// again without the right. Only the second may reach the player.
TEST_F(FrontdeskBlackDetailTest, SeeksWithoutThePlaybackRightOrIntoTheFutureAreRefused) {
  CBlackListDetailDlg* dialog = OpenDetail(BlackDetailArrival("h1", 900, 1));
  ASSERT_NE(dialog, nullptr);
  CBlackScaleUI* timeline = dialog->Timeline();
  const RECT area = timeline->GetPos();
  // A double click on the timeline seeks to the time under the pointer.
  const int futureX = area.right - 3;
  // The point 3 pixels inside the right edge has to stand for a time after the manual clock's now,
  // or the refusal would not be tested.
  ASSERT_TRUE(WidenTimelineUntilAfter(*timeline, futureX, 1700000000u));
  // Read before the double click, because the click moves the scale's centre and the same pixel
  // then stands for another time.
  const uint32_t future = timeline->TimeAtX(futureX);
  ASSERT_GT(future, 1700000000u) << "the scale's right end lies after now";
  ASSERT_TRUE(DoubleClickTimelineAt(*timeline, futureX));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_LARGE_PLAYBACK_TIME"));
  EXPECT_EQ(timeline->GetCentreTime(), future) << "the scale keeps the new position";
  EXPECT_TRUE(CallsOf("SeekAndPlayInSource").empty());

  const int pastX = area.left + (area.right - area.left) / 3;
  // The scale was moved by the refused click, so the time under this point is read afresh and
  // checked to be in the past.
  const uint32_t past = timeline->TimeAtX(pastX);
  ASSERT_LT(past, 1700000000u);
  ASSERT_TRUE(DoubleClickTimelineAt(*timeline, pastX));
  ASSERT_EQ(CallsOf("SeekAndPlayInSource").size(), 1u);
  EXPECT_EQ(CallsOf("SeekAndPlayInSource").front().first, past);

  // Withdraws right 15, after which the same click that worked before has to be refused.
  hub().login().missingRights = {15};
  ASSERT_TRUE(DoubleClickTimelineAt(*timeline, pastX));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_PLAYBACK_RIGHT_TIP_VEP"));
  // The single call is the one from the earlier past seek.
  EXPECT_EQ(CallsOf("SeekAndPlayInSource").size(), 1u) << "refused without the playback right";
}

// Sends three answers in turn: a failed one, one for another user and the right one. Only the last
// may change the picture, and the button has to work again after each.
TEST_F(FrontdeskBlackDetailTest, TheRegisteredPictureIsAskedOnceAndOnlyItsOwnAnswerTaken) {
  CBlackListDetailDlg* dialog = OpenDetail(BlackDetailArrival("k1", 900, 1));
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(ui().Click(L"BtnBlackPic"));
  // The result is not asserted, since the button is waiting for the first answer; what counts is
  // that no second question is sent.
  ui().Click(L"BtnBlackPic");
  ASSERT_EQ(hub().main().faceUserChecks.size(), 1u) << "the button waits for the answer";
  EXPECT_EQ(vexbase::FieldText(hub().main().faceUserChecks[0].user_id, 32), "501");
  EXPECT_EQ(hub().main().faceUserChecks[0].mode, 1);

  // Through the relay: a failed answer (code 1) re-enables and keeps the arrival picture.
  hub().Emit(WM_HUB_FACE_USER_RSP, 1, 0);
  // The relay's answer reaches the dialog through the message queue, so the checks have to wait
  // for the pump.
  ui().Pump();
  EXPECT_TRUE(ui().Enabled(L"BtnBlackPic"));
  auto* tile = dynamic_cast<CBlackPicUI*>(dialog->FindControl(L"blackPic"));
  EXPECT_EQ(tile->GetLocalPath(), hub().config().GetBlackPicPath() + "black_k1.jpg");
  ASSERT_TRUE(ui().Click(L"BtnBlackPic"));  // back to the arrival picture
  // Selects the registered picture once more, so the next answer meets a switch that is waiting
  // for one.
  ASSERT_TRUE(ui().Click(L"BtnBlackPic"));
  SdkFaceUserInfo other{};
  vexbase::CopyToField("999", other.user_id, sizeof(other.user_id));
  // The user record travels in the second record place; the first stays empty.
  hub().EmitRecords(WM_HUB_FACE_USER_RSP, nullptr, 0, &other, sizeof(other));
  ui().Pump();
  // The tooltip tells which picture is shown. It still offers the registered one, so the answer
  // for user 999 was not taken.
  EXPECT_EQ(dialog->FindControl(L"BtnBlackPic")->GetToolTip(), LangText("STRING_BLACK_SAVE_PIC_FL"));
  ASSERT_TRUE(ui().Click(L"BtnBlackPic"));
  ASSERT_TRUE(ui().Click(L"BtnBlackPic"));
  SdkFaceUserInfo own{};
  vexbase::CopyToField("501", own.user_id, sizeof(own.user_id));
  vexbase::CopyToField("http://pictures.invalid/501.jpg", own.imgurl, sizeof(own.imgurl));
  hub().EmitRecords(WM_HUB_FACE_USER_RSP, nullptr, 0, &own, sizeof(own));
  ui().Pump();
  EXPECT_EQ(dialog->FindControl(L"BtnBlackPic")->GetToolTip(), LangText("STRING_BLACK_ARRIVE_PIC_FL"));
  // The file name joins arrival id and user id, which keeps it apart from the arrival picture
  // "black_k1.jpg".
  EXPECT_EQ(tile->GetLocalPath(), hub().config().GetBlackPicPath() + "blacktip_k1_501.jpg");
  EXPECT_EQ(tile->GetUrl(), "http://pictures.invalid/501.jpg");
}

// Checks that one detail dialog is open at a time and that each closing stops the player of its
// own video cell.
TEST_F(FrontdeskBlackDetailTest, ASecondArrivalClosesTheFirstAndClosingStopsThePlayer) {
  CBlackListDetailDlg* first = OpenDetail(BlackDetailArrival("m1", 900, 1));
  ASSERT_NE(first, nullptr);
  // Both handles are kept now, because the first dialog must not be touched once the second has
  // replaced it.
  const HWND firstWindow = first->GetHWND();
  const HWND firstCell = first->VideoCell()->GetHWND();
  CBlackListDetailDlg* second = OpenDetail(BlackDetailArrival("m2", 900, 1));
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(::IsWindow(firstWindow));
  ASSERT_FALSE(CallsOf("StopPlayerWindow").empty());
  EXPECT_EQ(CallsOf("StopPlayerWindow").front().window, firstCell);
  // Closing the first must not clear the handle that the second has registered.
  EXPECT_EQ(GetAppContext()->hBlackDetailDlg, second->GetHWND());
  const HWND secondCell = second->VideoCell()->GetHWND();
  ASSERT_TRUE(ui().Click(L"BtnClose"));
  ui().Pump();
  EXPECT_EQ(CBlackListDetailDlg::Open(), nullptr);
  // The last stop call has to name the second cell; the first one named the first cell.
  EXPECT_EQ(CallsOf("StopPlayerWindow").back().window, secondCell);
  EXPECT_EQ(GetAppContext()->hBlackDetailDlg, nullptr);
  EXPECT_EQ(GetAppContext()->hBlackDetailFore, nullptr);
}

// Sends the same kind of answer while the tip, not the detail dialog, is the window that waits for
// it.
TEST_F(FrontdeskBlackDetailTest, TheRelayHandsTheRegisteredPictureToTheArrivalTip) {
  SdkMsgInfo arrival{};
  arrival.local_id = 41;
  arrival.category = MSG_CATEGORY_BLACK_LIST;
  arrival.push_kind = 2;
  arrival.sub_type = 23;
  vexbase::CopyToField("bl-41", arrival.message_id, sizeof(arrival.message_id));
  const int32_t user = 733;
  // The message holds the user id as a 32-bit number at a fixed offset in its category area, while
  // the answer below carries it as the text "733". The tip has to match the two.
  std::memcpy(arrival.category_area + kMsgAreaUserId, &user, sizeof(user));
  CBlackMsgTipDlg* tip = CBlackMsgTipDlg::GetInstance(nullptr);
  ASSERT_NE(tip, nullptr);
  tip->ShowBlackMsg(arrival);
  ASSERT_TRUE(ui().Click(L"BtnBlackPic"));
  SdkFaceUserInfo own{};
  vexbase::CopyToField("733", own.user_id, sizeof(own.user_id));
  hub().EmitRecords(WM_HUB_FACE_USER_RSP, nullptr, 0, &own, sizeof(own));
  // Without the pump the relay's message would still be queued when the tooltip is read.
  ui().Pump();
  EXPECT_EQ(tip->FindControl(L"BtnBlackPic")->GetToolTip(), LangText("STRING_BLACK_ARRIVE_PIC_FL"));
  EXPECT_TRUE(tip->FindControl(L"BtnBlackPic")->IsEnabled());
}

}  // namespace
