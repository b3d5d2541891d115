// Cloud and GB28181 playback on the bed: the cloud list and address
// answers, the GB28181 play and speed answers as the web-API client queues
// them, the speed operation, and the player's position, stop and
// no-picture notifications; checked in the registry and the segment cache,
// at the fake facade, at the activity reporter's kept sessions (through a
// recording GB28181 link) and at the client's relay window.
#include <apigate/gb28181_api.h>
#include <apigate/result_ids.h>
#include <apigate/sdk_records.h>
#include <apigate/sdk_result.h>
#include <apigate/device_records.h>
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "activity/act_report.h"
#include "activity/act_report_peers.h"
#include "hub/notify_queue.h"
#include "hublet/wm_hub_ids.h"
#include "modules/login/store_registry.h"
#include "modules/qzsdk/play/qzsdk_play_events.h"
#include "player_bed/player_bed.h"
#include "player_test_records.h"

namespace {

constexpr uint32_t kGbWnd = 0x70001;
// A second window on the same camera, used to show that an answer or a speed change for one window
// leaves the other alone.
constexpr uint32_t kGbOtherWnd = 0x70002;
constexpr int32_t kGbFrom = 1699990000;

// What the activity reporter sends for its kept sessions.
class RecordedGbLink final : public IActGbLink {
 public:
  // The three overrides record the call's name, the serial and the start time, but not the window.
  // Tests with two windows on one camera therefore give their sessions different starts to tell
  // them apart.
  void CloseHeart(const GB28181Session& session) override { Note("CloseHeart", session); }
  void LossRate(const GB28181Session& session) override { Note("LossRate", session); }
  void CloseVideo(const GB28181Session& session) override { Note("CloseVideo", session); }
  // Returns a copy made under the lock, so a test never compares a list that Note is still adding
  // to.
  std::vector<std::string> Calls() {
    std::lock_guard hold(mutex_);
    return calls_;
  }

 private:
  void Note(const char* what, const GB28181Session& session) {
    std::lock_guard hold(mutex_);
    // A session of "sn-gb" closed at kGbFrom reads "CloseHeart sn-gb@1699990000".
    calls_.push_back(std::string(what) + " " + session.achDeviceSn + "@" + std::to_string(session.tStart));
  }
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

// The device type is what marks this camera as GB28181. Channel 3 and "gb-id" come back in the
// expected "openLink gb-id/3/2".
SdkChannelInfo GbChannel() {
  SdkChannelInfo channel{};
  std::strcpy(channel.achSerial, "sn-gb");
  std::strcpy(channel.achDeviceId, "gb-id");
  channel.nStoreId = 11;
  channel.nDeviceAutoId = 9;
  channel.nChannelId = 3;
  channel.nDeviceTypeId = kGb28181DeviceTypeId;
  return channel;
}

// The sequence goes into iSerialIndex, which the module weighs against the window's dwSerialIndex
// to recognise an answer that is out of date. The start is the playback's first second; the tests
// pass 0 where no playback time applies.
GB28181Session GbSession(uint32_t window, int32_t sequence, int32_t start) {
  GB28181Session session{};
  session.hPlayWnd = static_cast<int32_t>(window);
  session.iSerialIndex = sequence;
  std::strcpy(session.achDeviceSn, "sn-gb");
  std::strcpy(session.achSn, "gb-id");
  session.dwStoreId = 11;
  session.dwDeviceAutoId = 9;
  session.dwChannelId = 3;
  session.tStart = start;
  std::strcpy(session.achUrl, "http://127.0.0.1:9/gb/stream.flv");
  std::strcpy(session.achKeepAliveUrl, "127.0.0.1:9/media_keep_alive?sn=gb-id");
  return session;
}

// Channels, the reporter's sessions and its link are held outside the fixture, so the constructor
// sets them up and the destructor takes them down again. Tests either queue an answer and pump it,
// or put a playing window into the registry by hand and act on that.
class GbPlayback : public ::testing::Test {
 protected:
  GbPlayback() {
    CStoreRegistry::GetInstance()->AddChannel(GbChannel());
    SetActGbLink(&link_);
    native().ClearCalls();
  }
  ~GbPlayback() override {
    // Sessions are closed while the link is still set, so their closing calls go to link_. A
    // session left open would show up in the next test's Kept, since the reporter is a singleton.
    for (uint32_t window : {kGbWnd, kGbOtherWnd}) CActReport::GetInstance()->CloseGbSessionByHandle(window);
    SetActGbLink(nullptr);
    CStoreRegistry::GetInstance()->ClearChannels();
  }

  CQzSdk& module() { return bed_.module(); }
  playerbed::FakeNativeSdk& native() { return bed_.native(); }
  playerbed::RecordingRelay& relay() { return bed_.relay(); }

  // Hands over the answer as the web-API client does, then pumps the loop once so the module has
  // handled it on return. Calls to the native facade may still come later; CommandThreadCalled
  // waits for those.
  void Queue(int id, const SdkResult& result, const GB28181Session& session) {
    OnHubNotify(id, const_cast<SdkResult*>(&result), const_cast<GB28181Session*>(&session), sizeof result,
                sizeof session);
    bed_.loop().Pump();
  }
  // The mode lands in nExtra. The play answers meant to end in em_Playback pass 2, and speed
  // answers pass 0.
  SdkResult Result(int32_t code, int32_t mode) {
    SdkResult result{};
    result.nCode = code;
    result.nExtra = mode;
    return result;
  }
  // A GB28181 window playing back from kGbFrom.
  PlayWndInfo GbPlaying(uint32_t window, int32_t sequence) {
    PlayWndInfo record = playertest::Window(window, "sn-gb", "gb-id", em_Playback);
    record.nChannelIndex = 3;
    record.nRate = QZ_LINK_GB28181;
    record.nDeviceType = kGb28181DeviceTypeId;
    record.nStoreId = 11;
    record.nDeviceAutoId = 9;
    record.llPlayTime = kGbFrom;
    // Later answers are measured against this number: with 80 here, an answer numbered 79 is
    // dropped as stale.
    record.dwSerialIndex = static_cast<uint32_t>(sequence);
    bed_.AddPlaying(record);
    // AddPlaying has to leave at least one request for the window, because requests[0] is used
    // unchecked. Its channel is replaced so that the request names the same GB28181 camera as the
    // record.
    std::vector<PlayRequest> requests = module().Registry().GetWindowRequests(window);
    requests[0].stChannel = GbChannel();
    module().Registry().SetWindowRequests(window, requests);
    return record;
  }
  std::vector<GB28181Session> Kept() { return CActReport::GetInstance()->GbSessions(); }
  // Native calls are made after the answer has been handled, so this pumps until the named one has
  // been recorded. Returns false if it does not come within PumpUntil's default time.
  bool CommandThreadCalled(const std::string& op) {
    return hubtest::PumpUntil([&] { return !native().CallsOf(op).empty(); });
  }

  // Declared before the bed and so destroyed after it, which keeps the link alive for as long as
  // the bed's module exists.
  RecordedGbLink link_;
  playerbed::PlayerBed bed_;
};

TEST_F(GbPlayback, APlaybackAnswerStartsTheLinkKeepsTheSessionAndTellsTheOpenOnceItHasOpened) {
  Queue(SDKMSG_GET_DEVICE_TOKEN3, Result(0, 2), GbSession(kGbWnd, 70, kGbFrom));

  PlayWndInfo record{};
  ASSERT_EQ(module().GetHwndPlayState(WindowHandle(kGbWnd), &record), em_Playback);
  EXPECT_EQ(record.nDeviceType, kGb28181DeviceTypeId);
  EXPECT_EQ(record.dwSerialIndex, 70u) << "the answer's sequence";
  EXPECT_EQ(record.llPlayTime, kGbFrom);
  // openLink is read once playLink has been seen; reading it straight after Queue could find the
  // list still empty.
  ASSERT_TRUE(CommandThreadCalled("playLink"));
  EXPECT_EQ(native().CallsOf("openLink"), (std::vector<std::string>{"openLink gb-id/3/2"}));
  ASSERT_TRUE(hubtest::PumpUntil([&] { return !relay().Of(WM_HUB_PLAY_OPENED).empty(); }));
  const std::vector<GB28181Session> kept = Kept();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].hPlayWnd, static_cast<int32_t>(kGbWnd));
  EXPECT_EQ(kept[0].iSerialIndex, 1) << "the reporter's heartbeat counter starts";
  EXPECT_STREQ(kept[0].achKeepAliveUrl, "127.0.0.1:9/media_keep_alive?sn=gb-id");
}

// The trade overlay reads from where a GB28181 playback started: the play
// answer and each speed answer put the window back at cursor 0 of its new
// start, so the next trade request asks from there.
TEST_F(GbPlayback, PlayAndSpeedAnswersRegisterTheWindowForTradesFromItsStart) {
  Queue(SDKMSG_GET_DEVICE_TOKEN3, Result(0, 2), GbSession(kGbWnd, 70, kGbFrom));
  ASSERT_TRUE(CommandThreadCalled("playLink"));
  PosWindowEntry entry{};
  ASSERT_TRUE(module().GetPosWindow(kGbWnd, &entry)) << "registered by the play answer";
  EXPECT_EQ(entry.playStart, kGbFrom);
  EXPECT_EQ(entry.cursor, 0);
  EXPECT_EQ(entry.storeId, 11);

  // Moves the window away from cursor 0 first. Without this the check for 0 after the speed answer
  // would pass even if that answer had not touched the entry.
  module().SetPosWindow(kGbFrom, kGbWnd, 30, 11);  // three trade requests read on
  GB28181Session faster = GbSession(kGbWnd, 120, kGbFrom + 30);
  faster.nRate = 2;
  Queue(SDKMSG_GB28181_SPEED, Result(0, 0), faster);
  ASSERT_TRUE(CommandThreadCalled("controlLink"));
  ASSERT_TRUE(module().GetPosWindow(kGbWnd, &entry));
  EXPECT_EQ(entry.playStart, kGbFrom + 30) << "the speed answer's start";
  EXPECT_EQ(entry.cursor, 0);

  // A failed play answer registers nothing.
  EXPECT_FALSE(module().GetPosWindow(kGbOtherWnd, &entry));
  // The other window has no entry beforehand, so one found after this failed answer could only
  // have come from it.
  Queue(SDKMSG_GET_DEVICE_TOKEN3, Result(-986, 2), GbSession(kGbOtherWnd, 80, kGbFrom));
  EXPECT_FALSE(module().GetPosWindow(kGbOtherWnd, &entry));
}

TEST_F(GbPlayback, StaleAndLockedPlayAnswersChangeNothing) {
  GbPlaying(kGbWnd, 80);
  // Drops whatever setting up the playing window recorded, since the test ends by expecting no
  // native calls at all.
  native().ClearCalls();
  // 79 is older than the window's 80. The start is a minute later, so an answer applied by mistake
  // would show in llPlayTime.
  Queue(SDKMSG_GET_DEVICE_TOKEN3, Result(0, 2), GbSession(kGbWnd, 79, kGbFrom + 60));
  EXPECT_EQ(module().PlayRecordOf(kGbWnd).llPlayTime, kGbFrom);

  PlayRequest pending = playertest::Request(kGbOtherWnd, "sn-gb");
  pending.llPlayTime = kGbFrom;
  // The second half needs both records: the pending request shows that the answer was taken in,
  // and the stopped entry is what keeps it from starting the window.
  module().Registry().AddPendingRequest(pending);
  module().Registry().AddStoppedWnd(kGbOtherWnd);
  Queue(SDKMSG_GET_DEVICE_TOKEN3, Result(0, 2), GbSession(kGbOtherWnd, 81, kGbFrom));
  EXPECT_FALSE(module().Registry().HasPendingRequest(kGbOtherWnd)) << "the answer came, the wait is over";
  EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kGbOtherWnd), nullptr), em_NoPlay);
  EXPECT_TRUE(Kept().empty());
  EXPECT_TRUE(relay().All().empty());
  EXPECT_TRUE(native().Calls().empty());
}

TEST_F(GbPlayback, AFailedPlayAnswerIsToldByItsCodeOnlyToAWindowThatPlaysNothing) {
  struct Case {
    int32_t code;
    UINT told;
    WPARAM wParam;
  };
  // Three codes have a meaning of their own to the client: -984 is told as occupied, 120 as a
  // stop, and the rest as a failed play whose wParam gives the reason. Codes -985 and -999 share
  // reason 6, and an unlisted code such as 7 falls back to 1.
  const std::vector<Case> cases = {{-984, WM_HUB_PLAYBACK_OCCUPIED, 0}, {120, WM_HUB_PLAY_STOPPED, 0},
                                   {-986, WM_HUB_PLAY_FAILED, 5},       {-985, WM_HUB_PLAY_FAILED, 6},
                                   {-999, WM_HUB_PLAY_FAILED, 6},       {100002, WM_HUB_PLAY_FAILED, 8},
                                   {7, WM_HUB_PLAY_FAILED, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    relay().Clear();
    Queue(SDKMSG_GET_DEVICE_TOKEN3, Result(c.code, 1), GbSession(kGbWnd, 90, 0));
    // Exactly one message is allowed, so a code told both as a stop and as a failure would fail
    // here.
    ASSERT_EQ(relay().All().size(), 1u);
    EXPECT_EQ(relay().All()[0].msg, c.told);
    // A stop carries the window in its record and 3 in lParam, so it is checked apart from the
    // messages that carry a reason in wParam.
    if (c.told == WM_HUB_PLAY_STOPPED) {
      EXPECT_EQ(relay().All()[0].record.hWnd, kGbWnd);
      EXPECT_EQ(relay().All()[0].lParam, 3);
    } else {
      EXPECT_EQ(relay().All()[0].wParam, c.wParam);
    }
  }
  GbPlaying(kGbWnd, 90);
  relay().Clear();
  // Sequence 91 is newer than the window's 90, so the silence comes from the window already
  // playing and not from the answer being stale.
  Queue(SDKMSG_GET_DEVICE_TOKEN3, Result(7, 2), GbSession(kGbWnd, 91, kGbFrom));
  EXPECT_TRUE(relay().All().empty()) << "a window that plays stays as it is";
  EXPECT_TRUE(Kept().empty());
}

TEST_F(GbPlayback, AStartThatCannotBeMadeClosesTheSessionTheAnswerOpened) {
  PlayWndInfo tour = GbPlaying(kGbOtherWnd, 10);
  // The other window's record is turned into a group tour on the same camera, which makes the
  // module refuse to start kGbWnd although the answer itself succeeded.
  tour.emState = em_GroupTour;
  module().Registry().UpdatePlayWnd(tour);  // a tour holds the device
  Queue(SDKMSG_GET_DEVICE_TOKEN3, Result(0, 2), GbSession(kGbWnd, 95, kGbFrom));
  EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kGbWnd), nullptr), em_NoPlay);
  EXPECT_TRUE(Kept().empty());
  // The answer had already opened a session for the stream, so a refused start must end it or it
  // would go on with no window showing it. The heartbeat is closed before the video, once each.
  EXPECT_EQ(link_.Calls(), (std::vector<std::string>{"CloseHeart sn-gb@" + std::to_string(kGbFrom),
                                                     "CloseVideo sn-gb@" + std::to_string(kGbFrom)}));
}

TEST_F(GbPlayback, ASpeedChangeOfOneWindowClosesItsOwnStreamNotTheOtherWindowsOfTheCamera) {
  GbPlaying(kGbWnd, 100);
  PlayWndInfo live = GbPlaying(kGbOtherWnd, 100);
  // The second window becomes a live view of the same camera, with play time 0 and a kept session
  // that starts at 0. If the module closed by camera instead of by window, "sn-gb@0" would appear
  // among the link's calls.
  live.emState = em_RVC;
  live.llPlayTime = 0;
  module().Registry().UpdatePlayWnd(live);
  CActReport::GetInstance()->UpdateGbSession(GbSession(kGbOtherWnd, 1, 0));
  CActReport::GetInstance()->UpdateGbSession(GbSession(kGbWnd, 1, kGbFrom));

  // The change closes the window's current session at once; the stream at the new speed arrives
  // later with the speed answer.
  EXPECT_EQ(module().PlaybackControl(WindowHandle(kGbWnd), 2, false), 0);
  EXPECT_EQ(link_.Calls(), (std::vector<std::string>{"CloseHeart sn-gb@" + std::to_string(kGbFrom),
                                                     "CloseVideo sn-gb@" + std::to_string(kGbFrom)}));
  const std::vector<GB28181Session> kept = Kept();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].hPlayWnd, static_cast<int32_t>(kGbOtherWnd)) << "the live window's stream goes on";
  EXPECT_TRUE(native().CallsOf("transferUserData").empty()) << "a GB28181 camera is not sent device commands";
}

TEST_F(GbPlayback, ASpeedForTheLevelTheWindowHasOrOutOfRangeAsksNothing) {
  PlayWndInfo record = GbPlaying(kGbWnd, 100);
  record.nSpeedLevel = 2;
  module().Registry().UpdatePlayWnd(record);
  CActReport::GetInstance()->UpdateGbSession(GbSession(kGbWnd, 1, kGbFrom));
  // Level 2 is the one the window already has, while -1 and 5 lie outside what a GB28181 window
  // accepts. All three return 0 like a change that was made, so the return value does not tell a
  // caller that nothing was asked; only a window without playback gives -1.
  for (int speed : {2, -1, 5}) EXPECT_EQ(module().PlaybackControl(WindowHandle(kGbWnd), speed, false), 0);
  EXPECT_TRUE(link_.Calls().empty());
  EXPECT_EQ(Kept().size(), 1u);
  EXPECT_EQ(module().PlaybackControl(WindowHandle(kGbOtherWnd), 1, false), -1) << "no playback in that window";
}

TEST_F(GbPlayback, ASpeedAnswerReplacesTheLinkAndSetsTheWindowsLevel) {
  Queue(SDKMSG_GET_DEVICE_TOKEN3, Result(0, 2), GbSession(kGbWnd, 100, kGbFrom));
  // The first link must be up before the speed answer is queued, otherwise there would be nothing
  // for replaceLink to take the place of.
  ASSERT_TRUE(CommandThreadCalled("playLink")) << "the link the speed answer replaces";
  GB28181Session answered = GbSession(kGbWnd, 120, kGbFrom + 30);
  // The answer's rate and the window's level are counted differently: rate 3 here becomes
  // nSpeedLevel 2, and the client is told 2 as well.
  answered.nRate = 3;  // four times
  Queue(SDKMSG_GB28181_SPEED, Result(0, 0), answered);

  ASSERT_TRUE(CommandThreadCalled("controlLink"));
  EXPECT_EQ(native().CallsOf("replaceLink"), (std::vector<std::string>{"replaceLink gb-id/3/2"}));
  const PlayWndInfo record = module().PlayRecordOf(kGbWnd);
  EXPECT_EQ(record.nSpeedLevel, 2);
  EXPECT_EQ(record.dwSerialIndex, 120u);
  const std::vector<playerbed::Told> told = relay().Of(WM_HUB_PLAYBACK_CONTROL);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].lParam, 2);
  // The count stays at one, so the new session took the place of the window's earlier one instead
  // of joining it.
  ASSERT_EQ(Kept().size(), 1u);
  EXPECT_EQ(Kept()[0].tStart, kGbFrom + 30);

  relay().Clear();
  // The window took over sequence 120 from the speed answer, so 119 is now stale although it is
  // higher than the 100 the playback began with.
  Queue(SDKMSG_GB28181_SPEED, Result(0, 0), GbSession(kGbWnd, 119, kGbFrom + 60));
  EXPECT_TRUE(relay().All().empty()) << "older than the window's stream";
}

TEST_F(GbPlayback, AFailedSpeedAnswerIsToldAndStopsTheCamerasWindow) {
  GbPlaying(kGbWnd, 100);
  // Code -986 gives reason 5, the same as for a failed play answer. Here a playing window is
  // stopped too, so the client gets both a failure and a stop.
  Queue(SDKMSG_GB28181_SPEED, Result(-986, 0), GbSession(kGbWnd, 130, kGbFrom));
  const std::vector<playerbed::Told> failed = relay().Of(WM_HUB_PLAY_FAILED);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].wParam, 5u);
  EXPECT_EQ(relay().Of(WM_HUB_PLAY_STOPPED).size(), 1u);
  EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kGbWnd), nullptr), em_NoPlay);
}

// The device path: a command inside the device's own playback stream.
class DeviceSpeed : public GbPlayback {
 protected:
  // Puts a playing device window into the registry with the picture size under test. It runs again
  // for every row of the level test, and clearing the calls at its end leaves each row with just
  // its own command.
  void DevicePlaying(int32_t width, int32_t height) {
    PlayWndInfo record = playertest::Window(kGbWnd, "sn-7", "cam-7", em_Playback);
    record.nChannelIndex = 1;
    record.llPlayTime = kGbFrom;
    record.nVideoWidth = width;
    record.nVideoHeight = height;
    bed_.AddPlaying(record);
    std::vector<PlayRequest> requests = module().Registry().GetWindowRequests(kGbWnd);
    // The command is addressed through the request's token, so the device id is set there as well;
    // it is the "cam-7" of the expected "transferUserData cam-7/1/0".
    std::strcpy(requests[0].stToken.achLiveDeviceId, "cam-7");
    module().Registry().SetWindowRequests(kGbWnd, requests);
    native().ClearCalls();
  }
};

// Speed and level are not the same number once full frames are asked for. Speed 4 with full frames
// goes out as level 2 at 2560x1440 but as level 3 at 1920x1080, and speed 0 drops the full-frame
// flag even when it was requested. Speed -1 is sent as it is, unlike on a GB28181 window, and 5
// sends nothing.
TEST_F(DeviceSpeed, TheLevelSentFollowsTheSpeedThePictureSizeAndTheFullFrameChoice) {
  struct Case {
    int speed;
    bool fullframe;
    int32_t width;
    int32_t height;
    std::string command;  // empty: nothing sent
  };
  // The part that is the same in every command; each row adds the full-frame flag and the level,
  // which are the values under test. The text is compared exactly, so field order matters.
  const std::string head = R"({"oem_id":100,"version":"1.0.0.1","control":"50031","channel":"1","switch":"1",)";
  const std::vector<Case> cases = {
      {2, false, 1280, 720, head + R"("wholeframe":"0","level":"2","userid":"0"})"},
      {-1, false, 1280, 720, head + R"("wholeframe":"0","level":"-1","userid":"0"})"},
      {4, true, 2560, 1440, head + R"("wholeframe":"1","level":"2","userid":"0"})"},
      {4, true, 1920, 1080, head + R"("wholeframe":"1","level":"3","userid":"0"})"},
      {0, true, 1280, 720, head + R"("wholeframe":"0","level":"0","userid":"0"})"},
      {5, false, 1280, 720, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.speed) + (c.fullframe ? " full frame" : ""));
    DevicePlaying(c.width, c.height);
    // The call returns 0 even for the row that sends nothing, so the command list is what tells
    // the rows apart.
    EXPECT_EQ(module().PlaybackControl(WindowHandle(kGbWnd), c.speed, c.fullframe), 0);
    if (c.command.empty()) {
      EXPECT_TRUE(native().CallsOf("transferUserData").empty());
      continue;
    }
    EXPECT_EQ(native().CallsOf("transferUserData"), (std::vector<std::string>{"transferUserData cam-7/1/0"}));
    EXPECT_EQ(native().LastUserData(), std::make_pair(c.command, 256));
  }
}

TEST_F(DeviceSpeed, ThePlayerTellsThePositionOnceThePictureShowsStopsAForcedWindowAndMissingPictures) {
  DevicePlaying(1280, 720);
  const DeviceChannel key{"cam-7", 1, 0};
  // The callback is raised from a thread other than the test's, and the module's reaction is seen
  // after the pump.
  auto fire = [&](int32_t code, const char* text) {
    native().FireFromForeignThread([&](IQZNativeSDKCallback& callback) { callback.OnPlayer_PlaystateChange(&key, code, text); });
    bed_.loop().Pump();
  };
  // Code 504 brings a position as text. It is dropped as long as the record's nPosition has not
  // been set, which is why the same event is fired twice with the record changed in between.
  fire(504, "1700000100");
  EXPECT_TRUE(relay().Of(WM_HUB_PLAY_STATE).empty()) << "no picture yet";
  PlayWndInfo record = module().PlayRecordOf(kGbWnd);
  // Setting 1 by hand stands for the picture having appeared. The repeated event then gets
  // through, and 1700000100 is both told to the client and stored over the 1.
  record.nPosition = 1;
  module().Registry().UpdatePlayWnd(record);
  fire(504, "1700000100");
  ASSERT_EQ(relay().Of(WM_HUB_PLAY_STATE).size(), 1u);
  EXPECT_EQ(relay().Of(WM_HUB_PLAY_STATE)[0].lParam, 1700000100);
  EXPECT_EQ(module().PlayRecordOf(kGbWnd).nPosition, 1700000100);

  // Code 508 is reported as a missing picture and leaves the window alone, so it has to come
  // before 507, which ends the playback.
  fire(508, "");
  ASSERT_EQ(relay().Of(WM_HUB_HLS_NO_FRAME).size(), 1u);
  EXPECT_EQ(relay().Of(WM_HUB_HLS_NO_FRAME)[0].lParam, kHlsNoFrameClipEnded) << "the player wants the next clip";
  fire(507, "");
  const std::vector<playerbed::Told> stopped = relay().Of(WM_HUB_PLAY_STOPPED);
  ASSERT_EQ(stopped.size(), 1u);
  // A stop forced by the player carries 2, where a play answer refused with code 120 carries 3.
  EXPECT_EQ(stopped[0].lParam, 2);
  EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kGbWnd), nullptr), em_NoPlay);
}

// Cloud storage: the list answers into the segment cache and the address
// that completes a pending cloud playback.
class CloudPlayback : public GbPlayback {
 protected:
  // This token pairs "cam-7" with "sn-7". The list items and questions name the device id, while
  // the spans and the client's message are checked under the serial.
  CloudPlayback() {
    DeviceTokenInfo token{};
    token.nDeviceAutoId = 7;
    token.nLiveChannelId = 1;
    std::strcpy(token.achLiveDeviceId, "cam-7");
    std::strcpy(token.achLiveToken, "tok-7");
    std::strcpy(token.achSerial, "sn-7");
    module().Registry().AddToken(token);
  }
  // The tag comes back to the client as the wParam of the list message, so a test can tell which
  // question was answered.
  SdkCloudStorageParam Ask(int32_t userValue) {
    SdkCloudStorageParam ask;
    ask.nTag = userValue;
    std::strcpy(ask.achDeviceId, "cam-7");
    ask.nChannelId = 1;
    return ask;
  }
  // Queues one item without pumping. Items wait in the queue until ListEnd pumps, so a test can
  // line up several and have them handled together with the end of the list.
  void Item(int32_t start, int32_t end) {
    SdkCloudStorageItem item{};
    item.nChannelIndex = 1;
    item.nStartTime = start;
    item.nEndTime = end;
    std::strcpy(item.achDid, "cam-7");
    OnHubNotify(SDKMSG_GET_CLOUD_STORAGE_CONTENT_ITEM, &item, nullptr, sizeof item, 0);
  }
  // Takes the message id because a list has two such answers: the head, where success alone tells
  // nothing, and the end, which tells the client.
  void ListEnd(int id, int32_t code, int32_t userValue) {
    SdkResult result = Result(code, 0);
    SdkCloudStorageParam ask = Ask(userValue);
    OnHubNotify(id, &result, &ask, sizeof result, sizeof ask);
    bed_.loop().Pump();
  }
  void Address(uint32_t window, int32_t code, int64_t time) {
    SdkResult result = Result(code, static_cast<int32_t>(window));
    // The time asked for travels as text in the result's reserved field, next to the window in
    // nExtra. It is what ties an address to the pending request.
    std::strcpy(result.achReserved, std::to_string(time).c_str());
    char url[1024] = "http://127.0.0.1:9/video/playlist.m3u8";
    OnHubNotify(SDKMSG_GET_CLOUD_STORAGE, &result, url, sizeof result, sizeof url);
    bed_.loop().Pump();
  }
  // Records a cloud playback that is waiting for its address. The llPlayTime given here is the
  // value an address answer must repeat to start it.
  PlayRequest Pending(uint32_t window, int64_t time) {
    PlayRequest request = playertest::Request(window, "sn-7");
    request.llPlayTime = time;
    request.nSeq = 140;
    request.nRecordSource = 2;
    std::strcpy(request.stToken.achLiveDeviceId, "cam-7");
    std::strcpy(request.stToken.achLiveToken, "tok-7");
    module().Registry().AddPendingRequest(request);
    return request;
  }
};

// Spans two seconds apart are joined and spans three seconds apart are not: 100-200 and 202-300
// become 100-300, while 400-500 and 503-600 stay separate. The last two items are queued in
// reverse, so the result also shows that the spans are put in order.
TEST_F(CloudPlayback, ListItemsGoToTheDevicesCloudSpansMergedAtTheEndWhichTellsTheClient) {
  Item(100, 200);
  Item(202, 300);
  Item(503, 600);
  Item(400, 500);
  ListEnd(SDKMSG_GET_CLOUD_STORAGE_CONTENT2, 0, 33);
  RecordSegmentInfo info;
  ASSERT_TRUE(module().GetRecordSegments("sn-7", &info));
  EXPECT_EQ(info.cloudSpans, (std::vector<RecordSpan>{{100, 300}, {400, 500}, {503, 600}}));
  const std::vector<playerbed::Told> told = relay().Of(WM_HUB_CLOUD_STORAGE_LIST_RSP);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].wParam, 33u);
  EXPECT_EQ(told[0].text, "sn-7");
}

// The successful head with tag 34 must stay silent, since the client would otherwise be told
// before the items are in. The failed one with tag 35 is told straight away, so one message in
// total is expected.
TEST_F(CloudPlayback, AFailedListIsToldAtOnceAndASuccessfulHeadWaitsForItsEnd) {
  ListEnd(SDKMSG_GET_CLOUD_STORAGE_CONTENT, 0, 34);
  EXPECT_TRUE(relay().All().empty());
  ListEnd(SDKMSG_GET_CLOUD_STORAGE_CONTENT, 5, 35);
  const std::vector<playerbed::Told> told = relay().Of(WM_HUB_CLOUD_STORAGE_LIST_RSP);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].wParam, 35u);
  EXPECT_EQ(told[0].text, "sn-7");
}

TEST_F(CloudPlayback, TheAddressForThePendingTimeStartsTheWindowOnTheCloudLink) {
  Pending(kGbWnd, kGbFrom);
  // One second off is enough to be refused, and the request must survive so that the right address
  // can still start the window.
  Address(kGbWnd, 0, kGbFrom + 1);
  EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kGbWnd), nullptr), em_NoPlay) << "an answer for another time";
  EXPECT_TRUE(module().Registry().HasPendingRequest(kGbWnd));

  Address(kGbWnd, 0, kGbFrom);
  PlayWndInfo record{};
  ASSERT_EQ(module().GetHwndPlayState(WindowHandle(kGbWnd), &record), em_Playback);
  // The cloud address is played as a link of the GB28181 kind although "cam-7" is not such a
  // camera, so this value alone does not identify the device type.
  EXPECT_EQ(record.nRate, QZ_LINK_GB28181) << "a media link";
  ASSERT_TRUE(CommandThreadCalled("playLink"));
  EXPECT_EQ(native().CallsOf("openLink"), (std::vector<std::string>{"openLink cam-7/1/2"}));
  ASSERT_TRUE(hubtest::PumpUntil([&] { return !relay().Of(WM_HUB_PLAY_OPENED).empty(); }));
}

TEST_F(CloudPlayback, AFailedAddressDropsThePendingRequest) {
  Pending(kGbWnd, kGbFrom);
  // The time matches the pending request, so it is the failure code that ends the wait. A request
  // left behind could still be started by a later address for the same time.
  Address(kGbWnd, 3, kGbFrom);
  EXPECT_FALSE(module().Registry().HasPendingRequest(kGbWnd));
  EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kGbWnd), nullptr), em_NoPlay);
}

}  // namespace
