// The video play controller on the fake business layer: its queue and
// worker, the watchdog on the manual clock, the checks of OpenDevice, the
// rate choices, parking and the tour starts.
#include <hublet/wm_hub_ids.h>
#include <vexor/base/text.h>
#include <vexor/testsupport/proc_stat.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "base/stores/device_file.h"
#include "base/stores/poll_store.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "testkit/real_time_pump.h"
#include "ui/lang_text.h"
#include "ui/system_capability.h"
#include "video/video_play_controller.h"
#include "video/cells/video_wnd_lists.h"

namespace {

// Puts the shared VideoPlayController to work against the fake hub and checks which calls,
// messages and notices come out. Queued commands run on the controller's worker, so their effects
// are awaited in real time, at most for the limit below, while time-outs and timers follow the
// manual clock. DuringCall runs test code inside a hub call, which holds the worker in the middle
// of a command and lets a test look at the queue or add to it. The other tests call the controller
// directly and read the hub, the messages posted to the recorded main window or the notice text.
constexpr int kControllerWaitMs = 10000;

// The main window and the four cells are plain recording windows, not real video cells; what they
// play is decided by the records in the hub. The group store and the alarm list are shared, so
// they are cleared both before and after each test.
class FrontdeskVideoControllerTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    GetAppContext()->hMainWnd = main_.hwnd();
    PollGroupStore::GetInstance()->Reset();
    AlarmWndList::GetInstance()->windows.clear();
  }
  void TearDown() override {
    PollGroupStore::GetInstance()->Reset();
    AlarmWndList::GetInstance()->windows.clear();
    // Tests install capability objects that live on their own stack. Removing the pointer here
    // also covers a test that an assertion ended early.
    SetSystemCapability(nullptr);
    FrontdeskUiTest::TearDown();
  }
  VideoPlayController* controller() { return VideoPlayController::GetInstance(); }
  // Pumps messages until the call was counted at least the given number of times. It does not show
  // that no further call follows, so tests that need an exact number check CallCount as well.
  bool Ran(const std::string& call, int times = 1) {
    return PumpUntilRealTime([&] { return hub().CallCount(call) >= times; }, kControllerWaitMs);
  }
  // A channel the device module knows.
  SdkChannelInfo& AddChannel(const std::string& serial, bool online, int storeId = 101, int deviceId = 7, int channel = 1) {
    SdkChannelInfo record{};
    vexbase::CopyToField(serial, record.achSerial, sizeof(record.achSerial));
    vexbase::CopyToField("Door " + serial, record.achAlias, sizeof(record.achAlias));
    record.nStoreId = storeId;
    record.nDeviceAutoId = deviceId;
    record.nChannelId = channel;
    record.nChannelStatus = online ? 1 : 0;
    return hub().device().channels[serial] = record;
  }
  // The store, device and channel numbers equal the defaults of AddChannel, so a record and a
  // channel with the same serial describe the same stream. A test that changes them on one side
  // has to change them on the other.
  PlayWndInfo& Playing(HWND window, int state, const std::string& serial = "sn-1") {
    PlayWndInfo record{};
    record.hWnd = VexHandleValue(window);
    record.emState = state;
    record.nStoreId = 101;
    record.nDeviceAutoId = 7;
    record.nChannelIndex = 1;
    vexbase::CopyToField(serial, record.achDeviceSn, sizeof(record.achDeviceSn));
    return hub().qzsdk().playStates[window] = record;
  }
  // Posted messages are recorded only once they are pumped. The result holds everything since the
  // last Clear, in order of arrival.
  std::vector<UINT> MainMessages() {
    vexwin32::headless::PumpUntilIdle();
    std::vector<UINT> ids;
    for (const RecordingTarget::Received& received : main_.received()) ids.push_back(received.msg);
    return ids;
  }
  std::wstring Notice() { return ui().Text(L"note"); }

  RecordingTarget main_;
  RecordingTarget cells_[4];
};

TEST_F(FrontdeskVideoControllerTest, ABodyThatBlocksReleasesTheBusyFlagAfterFiftySecondsOfTheManualClock) {
  controller()->SetStopList({"sn-1", "sn-2"});
  bool quietBefore = false;
  bool releasedAfter = false;
  int calls = 0;
  hub().DuringCall("HubletQzSdk.StopPlayerWindowBySn", [&] {
    // The callback runs for each serial; only the first call does the timing, and the second must
    // pass straight through.
    if (++calls > 1) return;
    EXPECT_TRUE(controller()->IsBusy()) << "the stop list runs under the watchdog";
    // Moves the clock to one millisecond before the limit and checks on the way that the
    // controller stays busy; the single millisecond after it must make the difference.
    quietBefore = clock().StaysQuietFor(VideoPlayController::kWatchdogMs - 1, [&] { return !controller()->IsBusy(); });
    clock().AdvanceMs(1);
    // The clock has reached the limit, but the release may take effect on another thread, so it is
    // awaited in real time.
    releasedAfter = PumpUntilRealTime([&] { return !controller()->IsBusy(); }, kControllerWaitMs);
    EXPECT_TRUE(controller()->IsBusy() == false);
    // Replaces the list while the worker is going through it. Both old serials are still stopped,
    // because the body works on its own copy.
    controller()->SetStopList({"later"});
  });
  controller()->QueueStopListIfIdle();
  ASSERT_TRUE(Ran("HubletQzSdk.StopPlayerWindowBySn", 2)) << "both serials of the copied list";
  EXPECT_TRUE(quietBefore) << "busy for the whole 50 s less a millisecond";
  EXPECT_TRUE(releasedAfter) << "the watchdog ended the busy state while the body still ran";
  EXPECT_FALSE(controller()->IsBusy());
}

TEST_F(FrontdeskVideoControllerTest, ACommandPushedWhileAnotherIsTakenStillRuns) {
  // Two alarm windows make the stop command visible as two StopAlartPlayer calls.
  AlarmWndList::GetInstance()->windows = {cells_[0].hwnd(), cells_[1].hwnd()};
  controller()->SetStopList({"sn-1"});
  // The push arrives while the worker is still inside the first command; a worker that cleared its
  // queue after a body would lose it.
  hub().DuringCall("HubletQzSdk.StopPlayerWindowBySn",
                   [&] { controller()->PushCommand({kVideoCmdStopAlarms, nullptr, 0}); });
  controller()->QueueStopListIfIdle();
  ASSERT_TRUE(Ran("HubletQzSdk.StopPlayerWindowBySn"));
  EXPECT_TRUE(Ran("HubletQzSdk.StopAlartPlayer", 2)) << "the command pushed during the first one ran after it";
}

TEST_F(FrontdeskVideoControllerTest, QueueingAWaitingTypeReplacesItsArgumentAndOpenAndStopListsExcludeEachOther) {
  // The worker is held inside a first body, so the next commands wait.
  controller()->SetStopList({"held"});
  size_t waitingAfterRepeat = 0;
  size_t waitingAfterOpen = 0;
  size_t waitingAfterPush = 0;
  RecordQueryBytes first{};
  RecordQueryBytes second{};
  // Marks the second query, so that the bytes reaching the hub tell which of the two ran; the
  // first is all zeroes.
  std::memcpy(second.bytes + 4, "second", 6);
  int runs = 0;
  hub().DuringCall("HubletQzSdk.StopPlayerWindowBySn", [&] {
    // The stop list queued below calls this again later, and by then nothing more may be added.
    if (++runs > 1) return;
    // Queueing merges by type: the second batch-rate command finds the first still waiting and
    // adds no entry.
    controller()->QueueCommand({kVideoCmdBatchRate, nullptr, 0});
    controller()->QueueCommand({kVideoCmdBatchRate, nullptr, 0});
    waitingAfterRepeat = controller()->WaitingCount();
    // A stop list is taken even though one is running at this moment; what rules out a second one,
    // or an open list, is an entry still waiting.
    controller()->QueueStopListIfIdle();
    controller()->QueueOpenListIfIdle();
    waitingAfterOpen = controller()->WaitingCount();
    controller()->QueueCommand({kVideoCmdRecordQuery, &first, 0});
    controller()->QueueCommand({kVideoCmdRecordQuery, &second, 0});
    // A null query neither joins the queue nor displaces the one that waits.
    controller()->QueueCommand({kVideoCmdRecordQuery, nullptr, 0});
    // Pushing does not merge, so both entries count: one batch rate, one stop list, one query and
    // two pushes make 5.
    controller()->PushCommand({kVideoCmdStopReplay, nullptr, 0});
    controller()->PushCommand({kVideoCmdStopReplay, nullptr, 0});
    waitingAfterPush = controller()->WaitingCount();
  });
  controller()->QueueStopListIfIdle();
  ASSERT_TRUE(Ran("HubletAVStream.QueryRecordList"));
  EXPECT_EQ(waitingAfterRepeat, 1u) << "one batch-rate entry";
  EXPECT_EQ(waitingAfterOpen, 2u) << "the stop list was queued once; with it waiting the open list is not";
  EXPECT_EQ(waitingAfterPush, 5u) << "one record query (the second replaced the first, a null one is never queued), two pushed entries";
  EXPECT_EQ(hub().CallCount("HubletAVStream.QueryRecordList"), 1);
  ASSERT_EQ(hub().stream().queries.size(), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(hub().stream().queries[0].data()) + 4, 6), "second")
      << "the waiting query took the newer record (the replaced copy was freed with it)";
  EXPECT_TRUE(controller()->IsBusy()) << "a record query keeps the busy state until its answer";
}

TEST_F(FrontdeskVideoControllerTest, ARecordQueryWaitsUntilTheFirstAnswerEndsTheBusyState) {
  RecordQueryBytes query{};
  controller()->QueueCommand({kVideoCmdRecordQuery, &query, 0});
  ASSERT_TRUE(Ran("HubletAVStream.QueryRecordList"));
  // The hub call has returned, yet the controller stays busy: a query ends with its answer and not
  // with its call.
  ASSERT_TRUE(controller()->IsBusy());
  controller()->QueueCommand({kVideoCmdRecordQuery, &query, 0});
  // The check pumps messages on every look, so a second query that slipped through would be
  // noticed.
  EXPECT_TRUE(clock().StaysQuietFor(1000, [&] {
    vexwin32::headless::PumpUntilIdle();
    return hub().CallCount("HubletAVStream.QueryRecordList") > 1;
  })) << "held back while the first query is answered";
  // Pushed with a null argument, the same command marks the end of the running query, whereas a
  // queued null is dropped.
  controller()->PushCommand({kVideoCmdRecordQuery, nullptr, 0});
  EXPECT_TRUE(Ran("HubletAVStream.QueryRecordList", 2)) << "the end of the first query lets the second run";
}

TEST_F(FrontdeskVideoControllerTest, OpenDeviceChecksInOrderAndAsksTheMainWindowToPlay) {
  AddChannel("sn-1", true);
  AddChannel("sn-off", false);
  controller()->SetCellWindows({cells_[0].hwnd(), cells_[1].hwnd()});
  controller()->SetSelectedWnd(cells_[0].hwnd());
  main_.Clear();
  // Each row puts one obstacle in the way and leaves the others out, so its notice can be traced
  // to a single check. The last row has none and must lead to the play request.
  struct Case {
    const char* name;
    const char* serial;
    bool right;
    int tourType;
    int selectedState;
    int channelState;
    const char* noticeKey;  // null: the play request goes out
  } cases[] = {
      {"unknown device", "sn-none", true, 0, 0, 0, "STRING_DEV_INFO_ERR_VCP"},
      {"no live right", "sn-1", false, 0, 0, 0, "STRING_RT_RIGHT_TIP_VCP"},
      {"offline", "sn-off", true, 0, 0, 0, "STRING_DEV_OFFLINE_TIP_VCP"},
      {"rotate tour runs", "sn-1", true, 2, 0, 0, "STRING_GROUP_POLL_TIP_VCP"},
      {"selected cell tours", "sn-1", true, 0, 3, 0, "STRING_WND_POLL_TIP_VCP"},
      {"channel tours elsewhere", "sn-1", true, 0, 0, 3, "STRING_DEV_POLL_TIP_VCP"},
      {"all pass", "sn-1", true, 0, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    // Removes the tour records of the row before, which would otherwise refuse this one too.
    hub().qzsdk().playStates.clear();
    // The selected cell tours with another serial, which separates this refusal from the next one,
    // where the wanted channel itself tours in a cell that is not selected.
    if (c.selectedState) Playing(cells_[0].hwnd(), c.selectedState, "other");
    if (c.channelState) Playing(cells_[1].hwnd(), c.channelState, "sn-1");
    hub().Script("HubletLogin.HasRight", c.right ? 1 : 0);
    PollGroupStore::GetInstance()->tourType = c.tourType;
    main_.Clear();
    // The second argument 0 opens the device; the next test passes 1 to close it.
    controller()->OpenDevice(c.serial, 0, 5);
    const std::vector<UINT> messages = MainMessages();
    const bool requested = std::find(messages.begin(), messages.end(), WM_UI_PLAY_REQUEST) != messages.end();
    if (c.noticeKey) {
      std::wstring expected = LangText(c.noticeKey);
      const size_t mark = expected.find(L"%s");
      // The offline text has a place for the channel's alias, filled here by hand. Texts without
      // the mark are compared as they are.
      if (mark != std::wstring::npos) expected.replace(mark, 2, L"Door sn-off");
      EXPECT_EQ(Notice(), expected) << c.name;
      EXPECT_FALSE(requested) << c.name;
    } else {
      EXPECT_TRUE(requested) << c.name;
    }
  }
}

TEST_F(FrontdeskVideoControllerTest, ClosingADeviceSkipsEveryCheck) {
  AddChannel("sn-off", false, 101, 9, 2);
  // The missing right, the running tour and the offline channel would each refuse an opening; a
  // close goes straight to the stop call.
  hub().Script("HubletLogin.HasRight", 0);
  PollGroupStore::GetInstance()->tourType = 2;
  controller()->OpenDevice("sn-off", 1, 0);
  EXPECT_TRUE(hub().Called("HubletQzSdk.StopPlayerWindowById"));
  EXPECT_FALSE(hub().Called("HubletLogin.HasRight"));
  EXPECT_EQ(Notice(), L"") << "no refusal";
}

// Returns the readings it was given, so the level does not depend on the computer that runs the
// test.
class FixedCapabilityProbe : public ICapabilityProbe {
 public:
  explicit FixedCapabilityProbe(CapabilityReadings readings) : readings_(readings) {}
  CapabilityReadings Read() override { return readings_; }

 private:
  CapabilityReadings readings_;
};

TEST_F(FrontdeskVideoControllerTest, ALowEndMachineForcesSmoothAboveNineWindows) {
  CapabilityReadings weak;
  weak.processorCount = 1;
  weak.availableMemoryMb = 512;
  FixedCapabilityProbe probe(weak);
  SystemCapability capability(probe);
  // One processor and 512 MB of free memory come out as level 2, the level the window limit
  // applies to.
  ASSERT_EQ(capability.GetLevel(), 2);
  SetSystemCapability(&capability);
  // With remembering off the batch rate is the source of the type, so 1 is what the limit has to
  // override.
  hub().Script("HubletCfg.GetRememberDevice", 0);
  hub().Script("HubletCfg.GetBatchRate", 1);
  // Nine is the last count without the limit and ten the first with it.
  controller()->ChooseRateType("sn-1", 9);
  EXPECT_TRUE(hub().Called("HubletDevice.SetDeviceRateType sn-1 1")) << "nine windows keep the configured type";
  controller()->ChooseRateType("sn-1", 10);
  EXPECT_TRUE(hub().Called("HubletDevice.SetDeviceRateType sn-1 0")) << "ten force smooth";
  hub().Script("HubletCfg.GetRememberDevice", 1);
  hub().Script("HubletDevice.GetDeviceRateType", 1);
  // Three windows keep the limit out of this step, so only the remembered type is at work.
  controller()->ChooseRateType("sn-2", 3);
  EXPECT_TRUE(hub().Called("HubletDevice.SetDeviceRateType sn-2 1")) << "a remembered device keeps its own type";
  // The capability object is a local of this test and must not stay installed once it is gone.
  SetSystemCapability(nullptr);
}

TEST_F(FrontdeskVideoControllerTest, BatchRateRestartsOnlyLiveNonGbCellsOffTheTarget) {
  controller()->SetCellWindows({cells_[0].hwnd(), cells_[1].hwnd(), cells_[2].hwnd(), cells_[3].hwnd()});
  Playing(cells_[0].hwnd(), em_RVC).nRate = 1000;        // off the smooth target
  Playing(cells_[1].hwnd(), em_RVC).nRate = 700;         // already there
  PlayWndInfo& gb = Playing(cells_[2].hwnd(), em_RVC);   // GB28181
  gb.nRate = 1000;
  gb.nDeviceType = 28181;
  Playing(cells_[3].hwnd(), em_Playback).nRate = 1000;   // not live
  // True asks for the smooth rate, whose target is 700: of the four cells only the first is live,
  // not GB28181 and still at 1000.
  controller()->ApplyBatchRate(true);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.ReStartPlay"), 1);
  std::vector<UINT> messages = MainMessages();
  EXPECT_EQ(std::count(messages.begin(), messages.end(), WM_UI_CPU_LIMIT), 1);
  main_.Clear();
  // Without the first cell no candidate remains: one is at the target, one is GB28181 and one
  // plays back.
  hub().qzsdk().playStates.erase(cells_[0].hwnd());
  controller()->ApplyBatchRate(true);
  messages = MainMessages();
  EXPECT_EQ(std::count(messages.begin(), messages.end(), WM_UI_CPU_LIMIT), 0) << "nothing changed, nothing posted";
}

// What a stream's replay buffer leaves once the stream restarted at another
// rate: a minute of samples freed between blocks still in use, which the
// allocator keeps until it is told to hand them back.
TEST_F(FrontdeskVideoControllerTest, CellsRestartedAtTheSmoothRateGiveTheirFreedMemoryBack) {
  constexpr size_t kBlockBytes = 16 * 1024, kBlocks = 4096, kKeptEvery = 64;
  std::vector<void*> blocks(kBlocks);
  // Writing to each block makes its pages resident; memory that is only reserved would not show up
  // in the measurement.
  for (void*& block : blocks) std::memset(block = std::malloc(kBlockBytes), 1, kBlockBytes);
  for (size_t i = 0; i < kBlocks; ++i) {
    // Keeps the last block of every 64, one per 1 MB. These stay spread over the heap, so the free
    // space between them cannot simply be cut off at its end.
    if (i % kKeptEvery != kKeptEvery - 1) std::free(std::exchange(blocks[i], nullptr));
  }
  // 4096 blocks of 16 KB are 64 MB; nine tenths, 57.6 MB, is a cautious figure for what was freed.
  const double freedMb = static_cast<double>(kBlockBytes * kBlocks) / (1024.0 * 1024.0) * 0.9;
  // Measured after the blocks were freed, so the drop awaited below has to come from the later
  // hand-back.
  const double before = vextest::ResidentMb();
  controller()->SetCellWindows({cells_[0].hwnd()});
  Playing(cells_[0].hwnd(), em_RVC).nRate = 1000;
  controller()->ApplyBatchRate(true);
  ASSERT_EQ(hub().CallCount("HubletQzSdk.ReStartPlay"), 1);
  // The hand-back runs on a timer of the controller's, a few seconds on.
  EXPECT_TRUE(PumpUntilRealTime([&] {
    // Each look moves the manual clock on by 100 ms, otherwise the controller's timer would never
    // fire. The drop must exceed 57.6 * 0.8, about 46 MB.
    clock().AdvanceMs(100);
    return vextest::ResidentMb() < before - freedMb * 0.8;
  }, kControllerWaitMs))
      << "resident " << vextest::ResidentMb() << " MB, " << before << " MB before the restart";
  // Blocks freed earlier were set to null by the exchange, and freeing null does nothing.
  for (void* block : blocks) std::free(block);
}

TEST_F(FrontdeskVideoControllerTest, ParkingStopsOnlyUnmarkedLiveCellsWhileAllowed) {
  controller()->SetCellWindows({cells_[0].hwnd(), cells_[1].hwnd(), cells_[2].hwnd()});
  for (int i = 0; i < 3; ++i) Playing(cells_[i].hwnd(), em_RVC);
  controller()->keepMarks = {0, 1};  // the third cell has no mark
  controller()->SetParkAllowed(false);
  // Gives the alarm stop below one window to act on, so that its call can be seen.
  AlarmWndList::GetInstance()->windows = {cells_[3].hwnd()};
  controller()->QueueCommand({kVideoCmdParkIdle, nullptr, 0});
  // Serves as a marker: commands run in order, so once this one's call appears the parking before
  // it is finished and the missing AddResumeWnd means something.
  controller()->PushCommand({kVideoCmdStopAlarms, nullptr, 0});
  ASSERT_TRUE(Ran("HubletQzSdk.StopAlartPlayer")) << "the command after the parking ran";
  EXPECT_FALSE(hub().Called("HubletQzSdk.AddResumeWnd")) << "parking not allowed";
  controller()->SetParkAllowed(true);
  controller()->QueueCommand({kVideoCmdParkIdle, nullptr, 0});
  ASSERT_TRUE(Ran("HubletQzSdk.StopPlayerWindow"));
  // The stop call is seen while the command may still be running. Waiting for the end makes the
  // exact counts below final.
  ASSERT_TRUE(PumpUntilRealTime([&] { return !controller()->IsBusy(); }));
  EXPECT_EQ(hub().CallCount("HubletQzSdk.AddResumeWnd"), 1) << "only the first cell: marked 0 and live";
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StopPlayerWindow"), 1);
}

// Sets only the name, an online count of one and the state; the other fields keep the defaults of
// PollGroup.
PollGroup OnlineGroup(const wchar_t* name, int cell = 0) {
  PollGroup group;
  WideToField(name, group.name);
  group.onlineCount = 1;
  group.state = cell;
  return group;
}

TEST_F(FrontdeskVideoControllerTest, ARotateTourHandsOverAtMostTwentyFiveWindowsAndStartsAtTheFirstGroupWhenTheSavedOneWent) {
  std::vector<HWND> windows;
  // The targets have to outlive the tour, because the controller and the recorded state hold their
  // window handles.
  std::vector<std::unique_ptr<RecordingTarget>> targets;
  for (int i = 0; i < 25; ++i) {
    targets.push_back(std::make_unique<RecordingTarget>());
    windows.push_back(targets.back()->hwnd());
  }
  controller()->SetCellWindows(windows);
  // 7 x 6 makes 42 places, more than the 25 a tour hands over, so the limit is really put to the
  // test.
  controller()->gridRows = 7;
  controller()->gridColumns = 6;
  PollGroupStore::GetInstance()->groups = {OnlineGroup(L"front")};
  PollGroupInfo first{};
  // The name ties the store's group to the hub's record, and that record supplies the id 41
  // expected below.
  vexbase::CopyToField("front", first.group_name, sizeof(first.group_name));
  first.group_id = 41;
  hub().device().pollGroups = {first};
  controller()->OnTourMessage(4, L"");
  EXPECT_EQ(ui().ModalCount(), 0) << "the saved group (0) is not asked about";
  ASSERT_TRUE(hub().Called("HubletQzSdk.StartRotatePoll"));
  const RotatePollState& state = hub().qzsdk().lastRotate;
  EXPECT_EQ(state.groupId, 41);
  EXPECT_EQ(state.prevGroupId, 41);
  EXPECT_EQ(state.index, 0);
  EXPECT_EQ(state.curId, 25) << "the count is at most 25";
  // Slot 24 is the last of the 25; the handle is stored there as a 32-bit number.
  EXPECT_EQ(state.ids[24], static_cast<int32_t>(VexHandleValue(windows[24])));
}

TEST_F(FrontdeskVideoControllerTest, AnyTourStartWhileARotateTourRunsOnlyShowsItsNotice) {
  PollGroupStore::GetInstance()->groups = {OnlineGroup(L"front")};
  // Marks a rotate tour as running. The tour message and the direct call below both have to stop
  // at this check.
  PollGroupStore::GetInstance()->tourType = 2;
  controller()->SetCellWindows({cells_[0].hwnd()});
  controller()->OnTourMessage(3, L"front");
  EXPECT_EQ(Notice(), LangText("STRING_GROUP_POLL_TIP_VCP"));
  WindowTourRequest request;
  request.cellIndex = 1;
  EXPECT_FALSE(controller()->StartWindowTour(request, true));
  // The refusal comes before any clean-up, so the running tour goes on undisturbed.
  EXPECT_FALSE(hub().Called("HubletQzSdk.StopAllPoll")) << "nothing is stopped";
}

TEST_F(FrontdeskVideoControllerTest, AWindowTourSkipsTouringChannelsAndRefusesEmptyOrOfflineGroups) {
  controller()->SetCellWindows({cells_[0].hwnd(), cells_[1].hwnd()});
  AddChannel("touring", true, 101, 7, 1);
  AddChannel("offline", false, 101, 8, 1);
  // This channel already tours in the second cell and is therefore taken out of any new tour.
  Playing(cells_[1].hwnd(), em_GroupTour, "touring");
  // Carries only the serial, so whether the channel is online has to come from the hub's channels
  // filled by AddChannel.
  auto channel = [](const wchar_t* serial) {
    PollChannel record{};
    WideToField(serial, record.serial);
    return record;
  };
  WindowTourRequest request;
  request.cellIndex = 1;
  request.groupName = L"front";
  // Once the touring channel is taken out nothing is left, which gives the notice for an invalid
  // device.
  request.channels = {channel(L"touring")};
  EXPECT_FALSE(controller()->StartWindowTour(request, true));
  EXPECT_EQ(Notice(), LangText("STRING_POLL_INVAILD_DEV_VCP"));
  // The offline channel remains this time, but none of the remaining ones is online, which gives a
  // different notice.
  request.channels = {channel(L"touring"), channel(L"offline")};
  EXPECT_FALSE(controller()->StartWindowTour(request, true));
  EXPECT_EQ(Notice(), LangText("STRING_GROUP_POLL_OFFLINE_VCP"));
  AddChannel("live", true, 102, 9, 1);
  // Replaces the touring record of that cell. Store 102 and device 9 must match the channel added
  // above, since Playing fills in 101 and 7.
  Playing(cells_[1].hwnd(), em_RVC, "live").nStoreId = 102;
  hub().qzsdk().playStates[cells_[1].hwnd()].nDeviceAutoId = 9;
  // One online channel is enough to start, and the offline one is then kept in the list.
  request.channels = {channel(L"live"), channel(L"offline")};
  EXPECT_TRUE(controller()->StartWindowTour(request, true));
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StopPlayerWindowById"), 1) << "the channel live elsewhere closes first";
  ASSERT_EQ(hub().qzsdk().lastGroupPoll.size(), 2u) << "offline channels stay in the tour";
  EXPECT_STREQ(hub().qzsdk().lastGroupPoll[0].achGroupName, "front");
  EXPECT_STREQ(hub().qzsdk().lastGroupPoll[0].achDeviceSn, "live");
}

}  // namespace
