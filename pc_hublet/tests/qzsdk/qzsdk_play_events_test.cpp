// The facade's callbacks and the player events they become, on the bed:
// callbacks fired from a thread of the fake facade, the events drained on
// the test's GUI loop, the effects checked in the registry, at the fake
// facade and at the client's relay window.
#include <apigate/result_ids.h>
#include <apigate/sdk_records.h>
#include <apigate/widget_api.h>
#include <apigate/widget_records.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "hub/module_set.h"
#include "hub/notify_queue.h"
#include "hublet/hublet_login.h"
#include "hublet/wm_hub_ids.h"
#include "modules/login/store_registry.h"
#include "modules/qzsdk/qzsdk_connectivity.h"
#include "modules/qzsdk/play/qzsdk_play_events.h"
#include "player_bed/player_bed.h"
#include "player_test_records.h"

namespace {

constexpr uint32_t kEventWnd = 0x50001;
constexpr int64_t kEventPlayFrom = 1700000000;
// Device id, channel 1 and rate 3 match the record that Playing() registers, which is how an event
// carrying this key finds its window.
const DeviceChannel kCamKey{"cam-7", 1, 3};

// Stands in for the network check; tests switch the flag to act out an outage, and it starts as
// connected.
class ScriptedConnectivity final : public IConnectivityProbe {
 public:
  bool IsConnected() override { return connected; }
  bool connected = true;
};

class PlayEvents : public ::testing::Test {
 protected:
  PlayEvents() {
    // The members already exist when this body runs, so the probe's address is valid, and the
    // calls made while the bed was set up are cleared from the log.
    SetConnectivityProbe(&connectivity_);
    native().ClearCalls();
  }
  // The probe is a member of this fixture, so it is unhooked before it is destroyed.
  ~PlayEvents() override { SetConnectivityProbe(nullptr); }

  CQzSdk& module() { return bed_.module(); }
  playerbed::FakeNativeSdk& native() { return bed_.native(); }
  playerbed::RecordingRelay& relay() { return bed_.relay(); }

  // Registers a stream that kCamKey addresses, with serial 40. Only a playback record gets a start
  // time. Calling it again puts a fresh record in the window, which the tests use to undo earlier
  // changes.
  PlayWndInfo Playing(int32_t state = em_RVC) {
    PlayWndInfo record = playertest::Window(kEventWnd, "sn-7", "cam-7", state);
    record.nChannelIndex = 1;
    record.nRate = 3;
    record.nStoreId = 11;
    record.dwSerialIndex = 40;
    if (state == em_Playback) record.llPlayTime = kEventPlayFrom;
    return bed_.AddPlaying(record);
  }
  // A callback merely queues an event on the foreign thread; the pump afterwards applies it on the
  // test's thread, so checks may follow directly.
  void Fire(const std::function<void(IQZNativeSDKCallback&)>& fire) {
    native().FireFromForeignThread(fire);
    bed_.loop().Pump();
  }
  void PlayerCode(int32_t code, const char* text, const DeviceChannel& key = kCamKey) {
    Fire([&](IQZNativeSDKCallback& callback) { callback.OnPlayer_PlaystateChange(&key, code, text); });
  }
  void StateCode(int32_t code, const DeviceChannel& key = kCamKey) {
    Fire([&](IQZNativeSDKCallback& callback) { callback.OnNet_PlaystateChange(&key, code, "state"); });
  }
  void DeviceText(const std::string& text) {
    Fire([&](IQZNativeSDKCallback& callback) {
      // The text is passed with its length, so the receiver has to go by the size and not by a
      // terminator.
      callback.OnNet_UserDataNotify(&kCamKey, text.data(), static_cast<int32_t>(text.size()));
    });
  }
  // Message ids in the order they arrived, so comparing with a list checks order as well as
  // content.
  std::vector<UINT> Told() {
    std::vector<UINT> ids;
    for (const playerbed::Told& told : relay().All()) ids.push_back(told.msg);
    return ids;
  }
  // Read afresh from the module each time, so it shows what the last pumped event left behind.
  PlayWndInfo Record() { return module().PlayRecordOf(kEventWnd); }

  ScriptedConnectivity connectivity_;
  playerbed::PlayerBed bed_;
};

// An empty told list means the code must leave the client without any message, which is checked as
// strictly as a message that must come.
struct CodeCase {
  const char* name;
  bool playerCode;  // else a network play-state code
  int32_t code;
  const char* text;
  int32_t state;
  std::vector<UINT> told;
};

TEST_F(PlayEvents, EachCallbackCodeReachesTheClientAsItsNotificationOrNotAtAll) {
  const std::vector<CodeCase> cases = {
      {"first picture", true, 502, "1280:720", em_RVC, {WM_HUB_PLAYER_LOADING, WM_HUB_PLAYER_LOADING2}},
      {"ready in playback", true, 503, nullptr, em_Playback, {WM_HUB_PLAYER_READY}},
      {"ready in live", true, 503, nullptr, em_RVC, {}},
      {"one-minute progress", true, 601, "30", em_RVC, {WM_HUB_PLAY_PROGRESS}},
      {"store limit without the right", true, 506, nullptr, em_RVC, {}},
      {"a player code outside the table", true, 505, "x", em_RVC, {}},
      {"too many streams", false, 129, nullptr, em_RVC, {WM_HUB_EXCEED_MAX_STREAM}},
      {"network data failed", false, 130, nullptr, em_RVC, {WM_HUB_NETWORK_DATA_FAILED}},
      {"playback occupied", false, 202, nullptr, em_Playback, {WM_HUB_PLAYBACK_OCCUPIED}},
      {"forced offline while live", false, 202, nullptr, em_RVC, {WM_HUB_PLAY_STOPPED}},
      {"no frame on a device stream", false, 400, nullptr, em_RVC, {}},
      {"the quiet state", false, 302, nullptr, em_RVC, {}},
      {"a state outside the table", false, 126, nullptr, em_RVC, {}},
      {"another state outside the table", false, 128, nullptr, em_RVC, {}},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The window is filled again for each row because an earlier row may have stopped it; the
    // relay is cleared afterwards so that only the code under test is counted. State matters too:
    // 202 means occupied in playback but stops a live window.
    Playing(c.state);
    relay().Clear();
    if (c.playerCode) {
      PlayerCode(c.code, c.text);
    } else {
      StateCode(c.code);
    }
    EXPECT_EQ(Told(), c.told);
    for (const playerbed::Told& told : relay().All()) {
      // These two carry the window's record; the others name the window.
      if (told.msg == WM_HUB_PLAY_STOPPED) {
        // The stop must have changed the module's own record as well, and not just been announced.
        EXPECT_EQ(Record().emState, em_NoPlay) << "the window was stopped";
      } else if (told.msg != WM_HUB_NETWORK_DATA_FAILED) {
        EXPECT_EQ(told.wParam, static_cast<WPARAM>(kEventWnd));
      }
    }
    // Code 506 is among the rows, and without the right it must not leave a check waiting either.
    EXPECT_EQ(module().PendingStoreLimitChecks(), 0u);
  }
}

TEST_F(PlayEvents, AnEventForAChannelWithoutAWindowChangesNothing) {
  // No Playing() call comes first, so the key finds no window; every code must then end without a
  // message or a call into the facade.
  for (int32_t code : {502, 503, 601}) PlayerCode(code, "1:1");
  for (int32_t code : {125, 129, 130, 202, 400}) StateCode(code);
  DeviceText(R"({"state":"0","level":"2","channel":"1"})");
  EXPECT_TRUE(Told().empty());
  EXPECT_TRUE(native().Calls().empty());
}

TEST_F(PlayEvents, TheFirstPictureSetsTheSizeWhenItHasTwoPartsAndAlwaysThePosition) {
  Playing();
  // The text is width and height joined by a colon.
  PlayerCode(502, "1280:720");
  EXPECT_EQ(Record().nVideoWidth, 1280);
  EXPECT_EQ(Record().nVideoHeight, 720);
  EXPECT_EQ(Record().nPosition, 1);
  EXPECT_EQ(native().CallsOf("setWindowRatio"), (std::vector<std::string>{"setWindowRatio cam-7/1/3"}));

  PlayWndInfo record = Record();
  // The position goes back to 0 so that the second picture has to set it again; otherwise the 1
  // left by the first would hide a missing update.
  record.nPosition = 0;
  module().Registry().UpdatePlayWnd(record);
  relay().Clear();
  PlayerCode(502, "1920");
  EXPECT_EQ(Record().nVideoWidth, 1280) << "one part leaves the size";
  EXPECT_EQ(Record().nPosition, 1);
  EXPECT_EQ(Told(), (std::vector<UINT>{WM_HUB_PLAYER_LOADING, WM_HUB_PLAYER_LOADING2}));
}

TEST_F(PlayEvents, AnAudioLinkTellsItsPictureAndItsMissingFramesOnly) {
  PlayWndInfo record = playertest::Window(kEventWnd, "sn-7", "cam-7", em_Playback);
  record.nChannelIndex = 1;
  // The record describes a video with a separate audio link; the key below differs from the
  // video's just in its rate, QZ_LINK_AUDIO.
  record.nAudioState = 2;
  record.llPlayTime = kEventPlayFrom;
  bed_.AddPlaying(record);
  const DeviceChannel audio{"cam-7", 1, QZ_LINK_AUDIO};
  PlayerCode(502, "640:480", audio);
  // On a device stream code 400 tells the client nothing, as the table above shows; on the audio
  // link it becomes a no-frame message.
  StateCode(400, audio);
  EXPECT_EQ(Told(), (std::vector<UINT>{WM_HUB_PLAYER_LOADED, WM_HUB_HLS_NO_FRAME}));
  EXPECT_EQ(Record().nPosition, 0) << "the video's record is the video's picture's";
  // The source gave the clip up: that is no clip that ran out.
  const std::vector<playerbed::Told> missing = relay().Of(WM_HUB_HLS_NO_FRAME);
  ASSERT_EQ(missing.size(), 1u);
  // The message's lParam carries the reason for the missing frames.
  EXPECT_EQ(missing[0].lParam, kHlsNoFrameSourceFailed);
}

TEST_F(PlayEvents, OneMinuteProgressIsAPercentOfTheBufferedDurationAndZeroWithoutOne) {
  Playing();
  // The value is a share of the buffered length: 30 seconds of 60 give 30 * 100 / 60 = 50.
  PlayerCode(601, "30");
  native().Script("getMinPlayDuration", false);  // the fake then answers 0 seconds
  PlayerCode(601, "30");
  const std::vector<playerbed::Told> progress = relay().Of(WM_HUB_PLAY_PROGRESS);
  ASSERT_EQ(progress.size(), 2u);
  EXPECT_EQ(progress[0].lParam, 50);
  // A length of 0 gives 0 percent, so the duration has to be tested before dividing.
  EXPECT_EQ(progress[1].lParam, 0);
}

TEST_F(PlayEvents, TooManyStreamsCarriesTheKeysWord) {
  Playing();
  StateCode(129);
  const std::vector<playerbed::Told> told = relay().Of(WM_HUB_EXCEED_MAX_STREAM);
  ASSERT_EQ(told.size(), 1u);
  // The 3 is the rate in kCamKey, the third part of the key that the event came with.
  EXPECT_EQ(told[0].lParam, 3);
}

// The signed-in user holds the store-limit right (21) while it lives; the
// login module forgets the session afterwards.
class StoreLimitRight {
 public:
  StoreLimitRight() {
    // The right is given by handing the login module the event directly, so no sign-in is needed.
    // It must be in place before the 506 event is handled, as that is dropped without it.
    PermissionItem item{};
    item.emPermission = 21;
    login_->OnEvent(SDKMSG_GET_ALL_MODULE_ITEM, &item, nullptr);
  }
  // The login module is shared with the other tests; the right would stay with it if it were not
  // reset.
  ~StoreLimitRight() { login_->Reset(); }

 private:
  HubletLogin* login_ = CModuleSet::Existing()->GetLogin();
};

TEST_F(PlayEvents, AStoreLimitCheckIsQueuedForADeviceStreamButNotForALinkOrAGb28181Camera) {
  const StoreLimitRight right;
  Playing();
  DeviceChannel link = kCamKey;
  // A link is recognised by the rate in the event's key, while the registered record stays that of
  // a plain device stream.
  link.upload_rate = QZ_LINK_GB28181;
  // The event is put into hublet's queue directly instead of through a callback; like any other it
  // takes effect at the next pump.
  OnHubNotify(EV_PLAYER_NOTIFY_506, &link, nullptr, sizeof link, 0);
  bed_.loop().Pump();
  EXPECT_EQ(module().PendingStoreLimitChecks(), 0u);

  PlayWndInfo gb = Record();
  // Here the key is an ordinary one and the record's device type rules the check out, so both
  // places have to be looked at.
  gb.nDeviceType = kGb28181DeviceTypeId;
  module().Registry().UpdatePlayWnd(gb);
  DeviceChannel key = kCamKey;
  OnHubNotify(EV_PLAYER_NOTIFY_506, &key, nullptr, sizeof key, 0);
  bed_.loop().Pump();
  EXPECT_EQ(module().PendingStoreLimitChecks(), 0u);

  // Replaces the GB28181 record with a plain one, so the same key now leads to one pending check.
  Playing();
  OnHubNotify(EV_PLAYER_NOTIFY_506, &key, nullptr, sizeof key, 0);
  bed_.loop().Pump();
  EXPECT_EQ(module().PendingStoreLimitChecks(), 1u);
}

struct SpeedCase {
  const char* name;
  std::string text;
  // Rows that expect 1 here are the ones whose answer is ignored, as each row starts at level 1.
  int32_t level;       // the record's level afterwards
  size_t nativeSpeed;  // setPlayerSpeed calls
  bool told;           // 2942
};

TEST_F(PlayEvents, TheDevicesSpeedAnswerSetsTheLevelAndTheNativeSpeedForWhomItConcerns) {
  HubletLogin* login = CModuleSet::Existing()->GetLogin();
  // The user info belongs to the shared login module, so the id is kept and put back at the end.
  // The checks in between are EXPECTs, which let the test run on to that line.
  const int32_t signedIn = login->GetUserInfo()->dwUserId;
  login->GetUserInfo()->dwUserId = 55;
  // A level applies to everyone, a value to the user named with it. State "1" records and tells
  // the level without touching the native speed, since the change is still going on. For user 55,
  // an answer for 77 is recorded and told but leaves the native speed alone, while one for 55 or
  // for 0 sets it. Without a state, a usable value, the right channel or valid JSON nothing
  // happens.
  const std::vector<SpeedCase> cases = {
      {"a level without user", R"({"state":"0","level":"2","channel":"1"})", 2, 1, true},
      {"a level while the speed changes", R"({"state":"1","level":"3"})", 3, 0, true},
      {"another user's value", R"({"state":0,"value":"2","channel":"1","userid":"77"})", 2, 0, true},
      {"the signed-in user's value", R"({"state":"0","value":"3","channel":"1","userid":"55"})", 3, 1, true},
      {"nobody's value", R"({"state":"0","value":"2","channel":"1","userid":"0"})", 2, 1, true},
      {"a user without value", R"({"state":"0","channel":"1","userid":"0"})", 1, 0, false},
      {"another channel", R"({"state":"0","level":"2","channel":"2"})", 1, 0, false},
      {"no state", R"({"level":"2"})", 1, 0, false},
      {"not JSON", "level=2", 1, 0, false},
  };
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Speed is a matter of playback, so the window is put into that state before its level is set
    // to a known start.
    PlayWndInfo record = Playing(em_Playback);
    record.nSpeedLevel = 1;
    module().Registry().UpdatePlayWnd(record);
    // Cleared after the record is prepared, so the counts below belong to the device's answer
    // alone.
    native().ClearCalls();
    relay().Clear();
    DeviceText(c.text);
    EXPECT_EQ(Record().nSpeedLevel, c.level);
    EXPECT_EQ(native().CallsOf("setPlayerSpeed").size(), c.nativeSpeed);
    EXPECT_EQ(relay().Of(WM_HUB_PLAYBACK_CONTROL).size(), c.told ? 1u : 0u);
  }
  login->GetUserInfo()->dwUserId = signedIn;
}

// Each loss the window is restarted: stopped (2910) and asked for again;
// the test puts the record back as the restart's answer would.
TEST_F(PlayEvents, ALostStreamIsRestartedFourTimesInARowThenOnlyLoggedAndThenAgain) {
  std::vector<bool> restarted;
  for (int loss = 0; loss < 6; ++loss) {
    // The restart leaves the window stopped, and a stopped window would not take the next loss, so
    // the record is put back before each round.
    Playing();
    relay().Clear();
    // Codes 125 and 131 take turns and add to the same count, so a mix of them reaches the limit
    // too.
    StateCode(loss % 2 == 0 ? 125 : 131);
    restarted.push_back(relay().Of(WM_HUB_PLAY_STOPPED).size() == 1);
  }
  // Losses one to four restart the window and bring the count to 4. The fifth does not restart it
  // but starts the count over, so the sixth restarts it again and leaves the count at 1.
  EXPECT_EQ(restarted, (std::vector<bool>{true, true, true, true, false, true}));
  EXPECT_EQ(module().Registry().GetReplayCounter("cam-7", 1), 1);

  PlayerCode(502, "1:1");
  EXPECT_EQ(module().Registry().GetReplayCounter("cam-7", 1), 0) << "a picture clears the count";
}

TEST_F(PlayEvents, ALostStreamWithoutANetworkConnectionIsNeitherRestartedNorCounted) {
  Playing();
  // The probe is asked when the loss is handled, so it has to be switched before the code is
  // fired.
  connectivity_.connected = false;
  StateCode(132);
  EXPECT_TRUE(Told().empty());
  // The window keeps its live state during the outage; stopping it would lose the record a later
  // restart works from.
  EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kEventWnd), nullptr), em_RVC);
  EXPECT_EQ(module().Registry().GetReplayCounter("cam-7", 1), 0);

  connectivity_.connected = true;
  StateCode(132);
  EXPECT_EQ(relay().Of(WM_HUB_PLAY_STOPPED).size(), 1u);
  // Just the second loss counts, so an outage does not use up the restarts allowed in a row.
  EXPECT_EQ(module().Registry().GetReplayCounter("cam-7", 1), 1);
}

TEST_F(PlayEvents, ALostTourStreamIsLeftToItsTour) {
  Playing(em_GroupTour);
  // The same code restarts a live window; here the tour state alone keeps the window from being
  // stopped and asked for again.
  StateCode(125);
  EXPECT_TRUE(Told().empty());
  EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kEventWnd), nullptr), em_GroupTour);
}

// A media link's start as its token answer makes it, on the module's own
// command thread over the fake facade.
class LinkStart : public PlayEvents {
 protected:
  PlayRequest LinkRequest(int32_t sequence) {
    PlayRequest request = playertest::Request(kEventWnd, "sn-7");
    // The sequence number differs between the tests so that their requests can be told apart.
    request.nSeq = sequence;
    std::strcpy(request.stToken.achLiveDeviceId, "cam-7");
    std::strcpy(request.stToken.achLiveToken, "tok-7");
    request.stToken.nDeviceAutoId = 7;
    return request;
  }
  // Compares the start of the last recorded call, because a call is logged with its arguments
  // after the name. It holds only while that call is the latest one, so the name given must be the
  // last step of the start.
  bool TheCommandThreadIsDone(const std::string& lastCall) {
    return hubtest::PumpUntil([&] {
      const std::vector<std::string> calls = native().Calls();
      return !calls.empty() && calls.back().rfind(lastCall, 0) == 0;
    });
  }
};

TEST_F(LinkStart, AnOpenedLinkIsToldStartedOnceItHasOpened) {
  ASSERT_EQ(module().StartPlay(LinkRequest(61), "http://127.0.0.1:9/live.m3u8"), 0);
  // The volume is set as the final step on the command thread; once that is seen, no failure can
  // still be on its way from there.
  ASSERT_TRUE(TheCommandThreadIsDone("setAudioVolume"));
  ASSERT_TRUE(hubtest::PumpUntil([&] { return !relay().Of(WM_HUB_PLAY_STARTED).empty(); }));
  EXPECT_EQ(relay().Of(WM_HUB_PLAY_STARTED).size(), 1u);
  EXPECT_TRUE(relay().Of(WM_HUB_PLAY_FAILED).empty());
  EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kEventWnd), nullptr), em_RVC);
}

TEST_F(LinkStart, ALinkThatDoesNotOpenIsToldStartedThenFailedAndLeavesNoRecord) {
  // Scripted before the start, as the command thread may open the link as soon as StartPlay has
  // queued it.
  native().Script("openLink", false);
  // Still 0: the return value speaks for the queueing, and the failure to open shows up later as a
  // message.
  ASSERT_EQ(module().StartPlay(LinkRequest(62), "http://127.0.0.1:9/live.m3u8"), 0);
  ASSERT_TRUE(hubtest::PumpUntil([&] { return !relay().Of(WM_HUB_PLAY_FAILED).empty(); }));
  bed_.loop().Pump();
  const std::vector<playerbed::Told> failed = relay().Of(WM_HUB_PLAY_FAILED);
  ASSERT_EQ(failed.size(), 1u);
  // The window is in lParam here, with -1 in wParam, unlike the start message below, which names
  // its window in wParam.
  EXPECT_EQ(failed[0].wParam, static_cast<WPARAM>(-1));
  EXPECT_EQ(failed[0].lParam, static_cast<LPARAM>(kEventWnd)) << "the failure names its window";
  // The start is told as the open begins; being posted, it may reach the
  // window after the failure, which is sent.
  ASSERT_TRUE(hubtest::PumpUntil([&] { return !relay().Of(WM_HUB_PLAY_STARTED).empty(); }));
  EXPECT_EQ(relay().Of(WM_HUB_PLAY_STARTED).size(), 1u);
  EXPECT_EQ(relay().Of(WM_HUB_PLAY_STARTED)[0].wParam, static_cast<WPARAM>(kEventWnd));
  EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kEventWnd), nullptr), em_NoPlay);
  // The request has to go together with the record, or the window would still seem to be waiting
  // for an answer.
  EXPECT_TRUE(module().Registry().GetWindowRequests(kEventWnd).empty());
}

TEST_F(PlayEvents, AnEventOfAWindowThatHasGoneSinceIsNotAppliedToItsSuccessor) {
  Playing();  // serial 40: the window plays a newer stream now
  for (int id : {EV_FFPLAYER_PLAY_SUCCESS, EV_FFPLAYER_PLAY_ERROR}) {
    // The tag pairs the window with the serial of the stream it was made for; 39 is not the 40 now
    // playing, so success and error are both dropped although the window handle matches.
    PlayerEventTag old{kEventWnd, 39};
    OnHubNotify(id, &old, nullptr, sizeof old, 0);
  }
  bed_.loop().Pump();
  EXPECT_TRUE(Told().empty());
  EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kEventWnd), nullptr), em_RVC);

  // With the matching serial the same error does take effect: the failure is told and the window
  // is left without play.
  PlayerEventTag current{kEventWnd, 40};
  OnHubNotify(EV_FFPLAYER_PLAY_ERROR, &current, nullptr, sizeof current, 0);
  bed_.loop().Pump();
  EXPECT_EQ(Told(), (std::vector<UINT>{WM_HUB_PLAY_FAILED}));
  EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kEventWnd), nullptr), em_NoPlay);
}

}  // namespace

namespace {

// A seek of the playing window to another time asks for a token; until a
// new play replaces the one shown, that play's progress goes on counting:
// a seek whose token never comes (the service down) left the play it
// shows without a position, its time no longer told, and the restart after
// the outage went back to where that play had been asked for.
TEST_F(PlayEvents, ASeekAwaitingItsTokenLeavesTheShownPlaysProgressCounting) {
  // The seek looks its camera up in the store registry, so the channel is registered with the same
  // serial, device id and channel number as the playing record.
  SdkChannelInfo channel{};
  std::strcpy(channel.achSerial, "sn-7");
  std::strcpy(channel.achDeviceId, "cam-7");
  channel.nStoreId = 11;
  channel.nDeviceAutoId = 7;
  channel.nChannelId = 1;
  CStoreRegistry::GetInstance()->AddChannel(channel);
  PlayWndInfo record = Playing(em_Playback);
  // In playback the position is an absolute time in seconds, here 30 seconds after the start of
  // the play.
  record.nPosition = static_cast<int32_t>(kEventPlayFrom + 30);
  module().Registry().UpdatePlayWnd(record);
  relay().Clear();
  // Asks for a time ten minutes after the start. No answer to the token request is supplied, so
  // the old play remains the one shown.
  module().SeekAndPlayInSource("sn-7", WindowHandle(kEventWnd), kEventPlayFrom + 600, 2, 0);
  bed_.loop().Pump();
  EXPECT_EQ(Record().nPosition, kEventPlayFrom + 30);
  // The old play reports its next second as absolute time in text, 1700000031, which is
  // kEventPlayFrom + 31. It must still move the position and reach the client.
  PlayerCode(504, "1700000031");
  const std::vector<playerbed::Told> told = relay().Of(WM_HUB_PLAY_STATE);
  ASSERT_EQ(told.size(), 1u) << "the shown play's time is told";
  EXPECT_EQ(told[0].lParam, kEventPlayFrom + 31);
  EXPECT_EQ(Record().nPosition, kEventPlayFrom + 31);
  // The registry is a singleton and would carry the channel into later tests.
  CStoreRegistry::GetInstance()->ClearChannels();
}

}  // namespace
