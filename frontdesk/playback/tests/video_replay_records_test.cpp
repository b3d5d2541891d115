// The playback page's record queries, its source menu and the play events
// of its cells, on the fake business layer in the main window.
#include <apigate/cash_records.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/menu.h>

#include <vector>

#include "base/app_context.h"
#include "base/stores/device_item.h"
#include "base/stores/org_tree_cache.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "playback/tests/video_replay_page_fixture.h"
#include "testkit/org_node_record.h"

namespace {

// 2023-11-13 18:26:40 UTC. The query tests count their spans from this time: half a day back is 1
// 699 856 800, a whole day back 1 699 813 600.
constexpr uint32_t kRecordsT = 1'699'900'000;
using ReplayCall = FakeQzSdk::ReplayCall;

// Sets up the page with the rights granted and multiple playback chosen. nSyncPlayback sits in the
// shared app context, so it is zeroed before and after a test; a test that stops halfway would
// otherwise leave the next one in synchronous playback.
class FrontdeskReplayRecordsTest : public ReplayPageFixture {
 protected:
  void SetUp() override {
    ReplayPageFixture::SetUp();
    hub().Script("HubletLogin.HasRight", 1);
    GetAppContext()->nSyncPlayback = 0;
  }
  // The organisation tree is a singleton like the app context, so the store and device that the
  // token test adds must go before the next test looks devices up.
  void TearDown() override {
    GetAppContext()->nSyncPlayback = 0;
    OrgTreeCache::GetInstance()->Clear();
    ReplayPageFixture::TearDown();
  }
  std::vector<ReplayCall> CallsOf(const char* op) { return hub().qzsdk().ReplayCallsOf(op); }
  // Puts a channel record into the fake device registry only, not into the organisation tree. The
  // other texts are built from the serial so that a test can tell which field was sent: "sn-l"
  // gets the id "bind-sn-l" and the alias "Cam sn-l".
  void AddDevice(const std::string& serial, int autoId) {
    SdkChannelInfo record{};
    vexbase::CopyToField(serial, record.achSerial, sizeof record.achSerial);
    vexbase::CopyToField("bind-" + serial, record.achDeviceId, sizeof record.achDeviceId);
    vexbase::CopyToField("Cam " + serial, record.achAlias, sizeof record.achAlias);
    record.nStoreId = 40;
    record.nDeviceAutoId = autoId;
    record.nChannelId = 1;
    record.nChannelStatus = 1;
    hub().device().channels[serial] = record;
  }
  // Builds the record an event carries for a cell. The window handle is what ties it to the cell;
  // llPlayTime stays 0 unless the test sets it, and the fake player's playStates is not touched.
  PlayWndInfo RecordOf(int cell, const char* serial, int state) {
    PlayWndInfo record{};
    record.hWnd = VexHandleValue(Cell(cell)->GetHWND());
    vexbase::CopyToField(serial, record.achDeviceSn, sizeof record.achDeviceSn);
    record.emState = state;
    return record;
  }
  void ClearNote() {
    if (DirectUICore::CControlUI* note = ui().Find(L"note")) note->SetText(L"");
  }
  // A control that is not found counts as hidden, so the pointer is tested before it is used.
  bool Visible(const wchar_t* name) { return ui().Find(name) && ui().Find(name)->IsVisible(); }
};

// The cloud request is compared as a time and a length in seconds, the local one as a start and an
// end. In multiple playback the local end is 0.
struct RecordsSpanCase {
  int sync;
  int64_t cloudSpan;
  int64_t localStart;
  int64_t localEnd;
};

// With nSyncPlayback 0 the cloud length is 86400 and the local start lies 43200 before the time;
// with 1 the length is 172800 and the local span runs from 1 699 813 600 to 1 699 986 400. Both
// queries run in each round, as they read the same mode.
TEST_F(FrontdeskReplayRecordsTest, QueriesAskOneDayAroundTheTimeInMultiplePlaybackAndTwoInSynchronous) {
  CVideoReplayPage& page = ShownPage();
  AddDevice("sn-q", 7);
  // The cloud query below names neither cell nor device, so this serial on the current timeline is
  // what it has to find.
  Scale(1)->SetDeviceSn("sn-q");
  const RecordsSpanCase cases[] = {{0, 86400, kRecordsT - 43200, 0}, {1, 172800, kRecordsT - 86400, kRecordsT + 86400}};
  for (const RecordsSpanCase& c : cases) {
    SCOPED_TRACE(c.sync);
    hub().qzsdk().replayCalls.clear();
    GetAppContext()->nSyncPlayback = c.sync;
    // A value unlike the time asked for shows the hand-over: 55 must move to nPrevPlayTime while
    // nPlayTime takes the new time. It is set in each round because the round before left
    // kRecordsT there.
    Cell(1)->nPlayTime = 55;
    page.QueryCloudRecords(nullptr, kRecordsT, std::string());
    ASSERT_EQ(CallsOf("GetCloudStorageContent").size(), 1u);
    const ReplayCall cloud = CallsOf("GetCloudStorageContent").front();
    EXPECT_EQ(cloud.key, "sn-q") << "the current timeline's key";
    EXPECT_EQ(cloud.window, Cell(1)->GetHWND());
    EXPECT_EQ(cloud.first, kRecordsT);
    EXPECT_EQ(cloud.second, c.cloudSpan);
    EXPECT_EQ(Cell(1)->nPrevPlayTime, 55);
    EXPECT_EQ(Cell(1)->nPlayTime, kRecordsT);
    // A local query that fails puts nPlayTime back to 0, so the fake answers 1 here to keep to the
    // path of success.
    hub().Script("HubletQzSdk.QueryLocalHistory", 1);
    page.QueryLocalRecords(Cell(1), kRecordsT, std::wstring());
    ASSERT_EQ(CallsOf("QueryLocalHistory").size(), 1u);
    EXPECT_EQ(CallsOf("QueryLocalHistory").front().key, "sn-q");
    EXPECT_EQ(CallsOf("QueryLocalHistory").front().first, c.localStart);
    EXPECT_EQ(CallsOf("QueryLocalHistory").front().second, c.localEnd);
  }
}

// The three calls go from the first check to the last: right 133, then the registry, then the
// request. A refusal returns 0 and sends nothing. For the time 1 699 900 000 the span sent is 1
// 699 856 800 to 1 699 943 200.
TEST_F(FrontdeskReplayRecordsTest, ListeningClipsNeedRight133AndAKnownDeviceAndAskHalfADayEachSide) {
  CVideoReplayPage& page = ShownPage();
  AddDevice("sn-l", 9);
  // SetUp scripts HasRight to 1; the ids listed here are denied all the same, so one right can be
  // taken away while the others stay.
  hub().login().missingRights = {133};
  EXPECT_EQ(page.QueryTymbrClips(kRecordsT, "sn-l", nullptr), 0);
  EXPECT_TRUE(hub().main().tymbrQueries.empty()) << "no right, no request";
  hub().login().missingRights.clear();
  EXPECT_EQ(page.QueryTymbrClips(kRecordsT, "sn-unknown", nullptr), 0);
  EXPECT_TRUE(hub().main().tymbrQueries.empty()) << "a device the registry does not hold";
  hub().Script("HubletMain.TymbrAudioList", 1);
  EXPECT_EQ(page.QueryTymbrClips(kRecordsT, "sn-l", nullptr), 1);
  ASSERT_EQ(hub().main().tymbrQueries.size(), 1u);
  const SdkTymbrAudioListParam& query = hub().main().tymbrQueries.front();
  EXPECT_STREQ(query.achQueryKey, "sn-l");
  EXPECT_STREQ(query.bind_sn, "bind-sn-l");
  EXPECT_EQ(query.channel_id, 1) << "the channel, which the service matches clips by";
  // The automatic id given to AddDevice travels in this field.
  EXPECT_EQ(query.reserved, 9);
  EXPECT_EQ(query.start_time, static_cast<int32_t>(kRecordsT - 43200));
  EXPECT_EQ(query.end_time, static_cast<int32_t>(kRecordsT + 43200));
  EXPECT_EQ(query.query_time, static_cast<int32_t>(kClockStartSeconds)) << "now, by the injectable clock";
}

// QueryLocalHistory has no scripted success here, so the query for "sn-x" takes its failure path.
// That path moves 77 to nPrevPlayTime, zeroes nPlayTime and empties the timeline of cell 2, which
// held the same serial; cell 3 with "sn-y" keeps its own.
TEST_F(FrontdeskReplayRecordsTest, AFailedLocalQueryForANamedDeviceShowsNoRecordAndOtherCellsForgetThatDevice) {
  CVideoReplayPage& page = ShownPage();
  ASSERT_TRUE(ui().Click(L"BtnReFourScreen"));
  ui().Pump();
  Scale(2)->SetDeviceSn("sn-x");
  // A known state is set first so that the fall back to kUnknown can be seen.
  Scale(2)->SetDeviceState(1);
  Scale(3)->SetDeviceSn("sn-y");
  Cell(1)->nPlayTime = 77;
  page.QueryLocalRecords(Cell(1), kRecordsT, L"sn-x");
  EXPECT_EQ(Cell(1)->nPlayTime, 0) << "the next event asks again";
  EXPECT_EQ(Cell(1)->nPrevPlayTime, 77);
  EXPECT_EQ(Scale(2)->GetDeviceSn(), "") << "one device, one cell";
  EXPECT_EQ(Scale(2)->GetDeviceState(), playback::CReplayScaleUI::kUnknown);
  EXPECT_EQ(Scale(3)->GetDeviceSn(), "sn-y");
}

// One row is one run of the retry. The pause follows a failed request, the last one included, so
// two failures of 100 ms each make waitedMs 200, while an answer at the first try waits 0.
struct TokenRetryCase {
  const char* name;
  long long tokenAnswer;  // what each token request gives
  int requests;
  uint64_t waitedMs;
};

// The local query fails in both rows; only the token answer differs. A token that arrives ends the
// requests after one, a refusal is tried once more, and nPlayTime is 0 in both cases.
TEST_F(FrontdeskReplayRecordsTest, AFailedLocalQueryAsksForTheTokenTwiceWithAPauseAfterEachFailure) {
  CVideoReplayPage& page = ShownPage();
  // The device is placed in the tree as well as in the registry. The order matters: FindStore
  // needs the store node, and the device item is built from the record that AddDevice made.
  OrgTreeCache::GetInstance()->AddNode(MakeOrgNodeRecord(1, 40, OrgTreeCache::kRootId, "Store 40"));
  AddDevice("sn-t", 12);
  OrgTreeCache::GetInstance()->FindStore(40)->devices.push_back(new CDeviceItem(hub().device().channels["sn-t"]));
  // The page waits on the process clock; this one moves by itself.
  clock().SetAutoAdvance(true);
  const TokenRetryCase cases[] = {{"the service answers", 1, 1, 0}, {"the service fails twice", 0, 2, 200}};
  for (const TokenRetryCase& c : cases) {
    SCOPED_TRACE(c.name);
    hub().Script("HubletQzSdk.GetDeviceTokenInfo", c.tokenAnswer);
    // The fake's call counts run on through the whole test, so each row compares with the count
    // before it.
    const int before = hub().CallCount("HubletQzSdk.GetDeviceTokenInfo");
    const uint64_t start = clock().MonotonicMs();
    page.QueryLocalRecords(Cell(1), kRecordsT, L"sn-t");
    EXPECT_EQ(hub().CallCount("HubletQzSdk.GetDeviceTokenInfo") - before, c.requests);
    // The first row expects 0, so reading this clock must not move it; just the waits do.
    EXPECT_EQ(clock().MonotonicMs() - start, c.waitedMs);
    EXPECT_EQ(Cell(1)->nPlayTime, 0) << "no record shown either way";
  }
  clock().SetAutoAdvance(false);
}

// The rows use 1 for the source of both lists, 2 for cloud and 3 for local. A state of -1 means
// that list was not asked for yet, 1 that it was.
struct SourceMenuCase {
  const char* name;
  int oldMode;
  int cloudState;
  int deviceState;
  const wchar_t* item;
  size_t cloudAsked;
  size_t localAsked;
};

// Two conditions must hold before a list is asked for: the old source left it out, and its state
// is still unasked. From all to cloud nothing goes out although the cloud state is -1, because the
// old source covered it; from local to all the cloud is asked at -1 but not at 1.
TEST_F(FrontdeskReplayRecordsTest, TheSourceMenuAsksOnlyTheListsTheOldSourceDidNotCoverAndWereNeverAsked) {
  CVideoReplayPage& page = ShownPage();
  AddDevice("sn-s", 7);
  const SourceMenuCase cases[] = {
      {"same source", 1, -1, -1, L"All_Source", 0, 0},
      {"all to cloud", 1, -1, -1, L"Cloud_Source", 0, 0},
      {"local to all, cloud never asked", 3, -1, 1, L"All_Source", 1, 0},
      {"local to all, cloud asked", 3, 1, 1, L"All_Source", 0, 0},
      {"cloud to all", 2, 1, -1, L"All_Source", 0, 1},
      {"cloud to local", 2, 1, -1, L"Local_Source", 0, 1},
      {"local to cloud", 3, -1, 1, L"Cloud_Source", 1, 0},
  };
  for (const SourceMenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The timeline is set up anew in each row, since the click of the row before has changed its
    // source and the queries may have changed its device and states.
    Scale(1)->SetDeviceSn("sn-s");
    Scale(1)->SetSourceMode(c.oldMode);
    Scale(1)->SetCloudState(c.cloudState);
    Scale(1)->SetDeviceState(c.deviceState);
    hub().qzsdk().replayCalls.clear();
    ASSERT_TRUE(ui().Click(L"BtnReVideoSource"));
    ASSERT_NE(DirectUICore::CMenuWnd::GetCurrent(), nullptr) << "the source button's menu";
    ASSERT_TRUE(ui().Click(c.item));
    ui().Pump();
    EXPECT_EQ(CallsOf("GetCloudStorageContent").size(), c.cloudAsked);
    EXPECT_EQ(CallsOf("QueryLocalHistory").size(), c.localAsked);
  }
  // These last checks rest on the final row, local to cloud: timeline, button text and the source
  // read back from the button must agree.
  EXPECT_EQ(Scale(1)->GetSourceMode(), CVideoReplayPage::kSourceCloud);
  EXPECT_EQ(ui().Text(L"BtnReVideoSource"), LangText("STRING_CLOUD_VEP"));
  EXPECT_EQ(page.SourceOfButton(), CVideoReplayPage::kSourceCloud);
}

// One cell goes through a chain of events and each step builds on the one before: the first binds
// the device and asks for records, the second finds device and time unchanged, the loading moves
// the time, the failure undoes the binding. The steps cannot be put in another order.
TEST_F(FrontdeskReplayRecordsTest, PlayEventsDrawTheCellBindItsTimelineAndAskRecordsOnlyWhenDeviceOrTimeChanged) {
  CVideoReplayPage& page = ShownPage();
  AddDevice("sn-e", 7);
  hub().Script("HubletQzSdk.QueryLocalHistory", 1);
  // A window that is no cell of the page: nothing.
  PlayWndInfo foreign = RecordOf(1, "sn-e", em_Playback);
  foreign.hWnd = 0x7777;
  page.OnCellPlayEvent(foreign, 3);
  EXPECT_TRUE(hub().qzsdk().replayCalls.empty());

  page.OnCellPlayEvent(RecordOf(1, "sn-e", em_Playback), 3);
  EXPECT_EQ(Scale(1)->GetDeviceSn(), "sn-e");
  // The record's own play time is 0, so the cell takes the centre of its timeline as the time it
  // asked for.
  EXPECT_EQ(Cell(1)->nPlayTime, Scale(1)->GetCentreTime());
  EXPECT_EQ(CallsOf("GetCloudStorageContent").size(), 1u);
  EXPECT_EQ(CallsOf("QueryLocalHistory").size(), 1u);
  EXPECT_EQ(hub().CallCount("HubletMain.TymbrAudioList"), 1);

  hub().qzsdk().replayCalls.clear();
  page.OnCellPlayEvent(RecordOf(1, "sn-e", em_Playback), 6);
  EXPECT_TRUE(CallsOf("GetCloudStorageContent").empty()) << "same device, same time: no request";

  // Loaded in playback: the controls show and the timeline moves to the play time.
  PlayWndInfo loaded = RecordOf(1, "sn-e", em_Playback);
  loaded.llPlayTime = kRecordsT;
  // Level 4 reads as 16X on the button, so the level is not the speed factor itself.
  loaded.nSpeedLevel = 4;
  // The fake player holds the same record as the event, so the page finds the same state, time and
  // speed from either source.
  hub().qzsdk().playStates[Cell(1)->GetHWND()] = loaded;
  page.OnCellPlayEvent(loaded, 8);
  EXPECT_TRUE(Visible(L"BtnRePause"));
  EXPECT_FALSE(Visible(L"BtnReplayPlay"));
  EXPECT_EQ(ui().Text(L"BtnReSpeed"), L"16X");
  EXPECT_EQ(Scale(1)->GetCentreTime(), kRecordsT);

  // A failure in multiple playback leaves the timeline empty.
  page.OnCellPlayEvent(RecordOf(1, "sn-e", em_Playback), 2);
  EXPECT_EQ(Scale(1)->GetDeviceSn(), "");
  EXPECT_EQ(Cell(1)->nPlayTime, 0);
  EXPECT_EQ(Scale(1)->GetCloudState(), playback::CReplayScaleUI::kUnknown);
}

// Sends the failure as a window message instead of calling the page. What is compared is the
// effect on the timeline: kinds 1 and 9 empty its serial, kind 3 leaves it.
TEST_F(FrontdeskReplayRecordsTest, RelayedEventsReachTheCellAndFailureKindsMapToTheirCodes) {
  ShownPage();
  AddDevice("sn-r", 7);
  Scale(1)->SetDeviceSn("sn-r");
  const struct {
    LPARAM kind;
    bool cleared;
  } kinds[] = {{1, true}, {3, false}, {9, true}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    // A clearing kind empties the serial, so the next round needs it again; without this the kind
    // that keeps it would find nothing to keep.
    Scale(1)->SetDeviceSn("sn-r");
    const PlayWndInfo record = RecordOf(1, "sn-r", em_Playback);
    // The message carries the address of a record on this stack, so it must be handled before the
    // call returns; a posted message would read it too late.
    Send(WM_UI_PLAY_FAILED, reinterpret_cast<WPARAM>(&record), k.kind);
    EXPECT_EQ(Scale(1)->GetDeviceSn().empty(), k.cleared) << "time-out and device closed clear, stream limit keeps";
  }
}

// The POS trade waiting for its video goes to the overlay of the cell that
// loads it at its time, once; another cell or time leaves it waiting.
TEST_F(FrontdeskReplayRecordsTest, ATradeGoesToTheOverlayOfTheCellLoadingItsVideoAtItsTime) {
  CVideoReplayPage& page = ShownPage();
  constexpr int64_t kTradeAt = kRecordsT - 30;
  TradeInfo trade{};
  vexbase::CopyToField("T-1001", trade.achTradeNo, sizeof trade.achTradeNo);
  // Cell and time are both kept with the trade. The loads below miss first on the cell, then on
  // the time by 20 seconds, and neither miss may use the trade up, as the third load still has to
  // get it.
  page.SetCurrentTrade(trade, Cell(2)->GetHWND(), kTradeAt);
  const struct {
    const char* name;
    int cell;
    int64_t t;
    bool handed;
  } loads[] = {{"another cell", 1, kTradeAt, false}, {"another time", 2, kTradeAt + 20, false},
               {"its cell at its time", 2, kTradeAt, true}, {"a second loading", 2, kTradeAt, false}};
  for (const auto& load : loads) {
    SCOPED_TRACE(load.name);
    // Cell 2 is loaded three times and keeps its overlay, so a row counts the growth and not the
    // total.
    const size_t before = Cell(load.cell)->OverlayCount();
    PlayWndInfo record = RecordOf(load.cell, "sn-t", em_Playback);
    record.llPlayTime = load.t;
    page.OnCellPlayEvent(record, 7);
    EXPECT_EQ(Cell(load.cell)->OverlayCount(), before + (load.handed ? 1u : 0u));
  }
  EXPECT_EQ(page.CurrentTrade(), nullptr) << "handed once, then forgotten";
  EXPECT_TRUE(Cell(2)->ReplaceMode());
}

// Starting from 3, three failures leave 2, 1 and 0. The notice about the minimum comes once fewer
// than two cells are left, while the controls stay up to 0. The failure that finds the count at 0
// already hides them, empties the timeline and lowers nSyncPlayback from 2 to 1.
TEST_F(FrontdeskReplayRecordsTest, InSynchronousPlaybackEachFailureLowersTheCountAndTheLastOneHidesTheControls) {
  CVideoReplayPage& page = ShownPage();
  GetAppContext()->nSyncPlayback = 2;
  ReplayWndList::GetInstance()->nSyncCount = 3;
  // Shows the controls first; otherwise the hidden close button at the end would prove nothing.
  page.UpdatePlayControls(true, false);
  Scale(1)->SetDeviceSn("sn-g");
  const struct {
    int count;
    bool notice;
  } steps[] = {{2, false}, {1, true}, {0, true}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.count);
    // The notice stays on the screen, so without this the step to 0 could pass on the text left by
    // the step to 1.
    ClearNote();
    page.OnCellPlayEvent(RecordOf(1, "sn-g", em_Playback), 4);
    EXPECT_EQ(ReplayWndList::GetInstance()->nSyncCount, step.count);
    EXPECT_EQ(ui().Text(L"note") == LangText("STRING_MIN_SYN_PLAYBACK_VEP"), step.notice);
    EXPECT_TRUE(Visible(L"BtnReClose"));
  }
  page.OnCellPlayEvent(RecordOf(1, "sn-g", em_Playback), 4);
  EXPECT_FALSE(Visible(L"BtnReClose")) << "the count was exhausted";
  EXPECT_EQ(Scale(1)->GetDeviceSn(), "");
  EXPECT_EQ(GetAppContext()->nSyncPlayback, 1);
}

}  // namespace
