// Play start on the bed: the token answer (dropped when stale or locked,
// failures told, the token cached) and the start it leads to, checked at
// the fake facade, in the registry and at the client's relay window.
#include <apigate/result_ids.h>
#include <apigate/sdk_result.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hub_test_support.h"
#include "hublet/wm_hub_ids.h"
#include "modules/login/player_record_store.h"
#include "player_bed/player_bed.h"
#include "player_test_records.h"

namespace {

constexpr uint32_t kPlayWnd = 0x40001;
constexpr uint32_t kStartOtherWnd = 0x40002;
// The mode reaches the module in the result's nExtra (see Answer). kLive is also the kind the
// saved player rows are checked for.
constexpr int kLive = 1;
constexpr int kPlayback = 2;
constexpr int64_t kPlayFrom = 1700000000;

// A request as the token request echoes it: the channel of device 7 and
// the answer's token record.
PlayRequest Answered(uint32_t window, int64_t playTime, int32_t sequence) {
  PlayRequest request = playertest::Request(window, "sn-7");
  request.llPlayTime = playTime;
  request.nSeq = sequence;
  // A request with a play time starts with source 1. The start rewrites it: the tests below find 3
  // once the device plays the recording and 2 once the time falls into the token's cloud span.
  request.nRecordSource = playTime != 0 ? 1 : 0;
  // Rate 3 is one of the two rates the token lists below, and a live element's key ends in it, as
  // in cam-7/1/3. Playback keys end in 0 whatever is asked for here.
  request.stChannel.nUploadRate = 3;
  request.stChannel.nStoreId = 11;
  DeviceTokenInfo& token = request.stToken;
  token.nDeviceAutoId = 7;
  std::strcpy(token.achLiveDeviceId, "cam-7");
  std::strcpy(token.achLiveToken, "tok-7");
  token.nRateCount = 2;
  token.nRates[0] = 1;
  token.nRates[1] = 3;
  std::strcpy(token.achCustomer, "shop");
  return request;
}

class PlayStart : public ::testing::Test {
 protected:
  // The tests compare the whole list of native calls, so anything recorded while the bed was built
  // has to go first.
  PlayStart() { native().ClearCalls(); }
  CQzSdk& module() { return bed_.module(); }
  playerbed::FakeNativeSdk& native() { return bed_.native(); }

  // Hands the module a token answer directly, without a request having been sent. The code is 0
  // for success, and the request is taken by value because OnEvent gets a pointer to non-const: a
  // test can pass the same request twice and both answers start out equal.
  void Answer(int code, int mode, PlayRequest request) {
    SdkResult result{};
    result.nCode = code;
    result.nExtra = mode;
    module().OnEvent(SDKMSG_GET_DEVICE_TOKEN, &result, &request);
    bed_.loop().Pump();  // some notifications are posted
  }
  // Gives the message ids in the relay's order, so a comparison checks the order of the
  // notifications as well as their number.
  std::vector<UINT> Told() {
    std::vector<UINT> ids;
    for (const playerbed::Told& told : bed_.relay().All()) ids.push_back(told.msg);
    return ids;
  }

  playerbed::PlayerBed bed_;
};

TEST_F(PlayStart, ALiveAnswerStartsTheDeviceStreamRegistersTheWindowAndTellsItStarted) {
  Answer(0, kLive, Answered(kPlayWnd, 0, 41));

  // The list is exact and ordered: the element is made by startPlay before playLive and the calls
  // after it address it by the same device/channel/rate key.
  EXPECT_EQ(native().Calls(), (std::vector<std::string>{"setUserName", "startPlay cam-7/1/3", "playLive cam-7/1/3",
                                                         "enableMinPlay cam-7/1/3", "setAudioVolume cam-7/1/3"}));
  EXPECT_EQ(native().Element(DeviceChannel{"cam-7", 1, 3}).token, "tok-7");
  PlayWndInfo record{};
  ASSERT_EQ(module().GetHwndPlayState(WindowHandle(kPlayWnd), &record), em_RVC);
  // The request's sequence becomes the record's serial index, which later answers for the device
  // are measured against.
  EXPECT_EQ(record.dwSerialIndex, 41u);
  EXPECT_STREQ(record.achDeviceSn, "sn-7");
  EXPECT_EQ(module().Registry().GetWindowRequests(kPlayWnd).size(), 1u);
  const std::vector<playerbed::Told> started = bed_.relay().Of(WM_HUB_PLAY_STARTED);
  ASSERT_EQ(started.size(), 1u);
  // A started notification carries the window in wParam, whereas the failure notifications below
  // that name a window carry it in lParam.
  EXPECT_EQ(started[0].wParam, static_cast<WPARAM>(kPlayWnd));
  DeviceTokenInfo cached{};
  // The cache is looked up by the device's auto id and the channel, here 7 and 1, not by the
  // window that played.
  ASSERT_EQ(module().GetDeviceTokenInfo(7, 1, &cached), 1);
  EXPECT_STREQ(cached.achLiveToken, "tok-7");
}

TEST_F(PlayStart, ADevicePlaybackAnswerSeeksTheStreamAtRateZeroAndReportsTheOpenedRecord) {
  PlayRequest request = Answered(kPlayWnd, kPlayFrom, 42);
  play_request::SetUserValue(request, 300);
  Answer(0, kPlayback, request);

  // The request asks for rate 3, yet each key ends in 0. In place of playLive the stream is signed
  // and then moved to the play time, and there is no enableMinPlay.
  EXPECT_EQ(native().Calls(), (std::vector<std::string>{"setUserName", "startPlay cam-7/1/0", "signPlayerTime cam-7/1/0",
                                                         "seekTo cam-7/1/0", "setAudioVolume cam-7/1/0"}));
  const std::vector<playerbed::Told> opened = bed_.relay().Of(WM_HUB_PLAY_OPENED);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].record.emState, em_Playback);
  EXPECT_EQ(opened[0].record.llPlayTime, kPlayFrom);
  // The registry keeps the request as the start changed it: the source went in as 1 and is 3 now.
  EXPECT_EQ(module().Registry().GetWindowRequests(kPlayWnd).at(0).nRecordSource, 3);
  // A playback is announced as opened with its whole record, and not as started too.
  EXPECT_TRUE(bed_.relay().Of(WM_HUB_PLAY_STARTED).empty());
}

TEST_F(PlayStart, AnAnswerOlderThanTheDevicesCurrentPlaybackIsDropped) {
  PlayWndInfo playing = playertest::Window(kStartOtherWnd, "sn-7", "cam-7", em_Playback);
  playing.llPlayTime = kPlayFrom;
  // The answer below has sequence 49, and 49 is less than 50, so it is stale. That it is meant for
  // another window and for a time 60 seconds later does not save it: the comparison is made per
  // device.
  playing.dwSerialIndex = 50;
  bed_.AddPlaying(playing);
  native().ClearCalls();

  Answer(0, kPlayback, Answered(kPlayWnd, kPlayFrom + 60, 49));

  EXPECT_TRUE(native().Calls().empty());
  EXPECT_TRUE(Told().empty());
  EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kPlayWnd), nullptr), em_NoPlay);
  // The token is not cached either, so a stale answer is dropped before any of its content is
  // kept.
  EXPECT_EQ(module().GetDeviceTokenInfo(7, 1, nullptr), 0);
}

TEST_F(PlayStart, ALockedWindowRefusesPlaybackAnswersButNotLiveOnes) {
  // Being in the registry's stopped list is the lock. No stream has to have played in the window
  // for it to hold.
  module().Registry().AddStoppedWnd(kPlayWnd);

  Answer(0, kPlayback, Answered(kPlayWnd, kPlayFrom, 43));
  EXPECT_TRUE(native().Calls().empty());
  EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kPlayWnd), nullptr), em_NoPlay);

  // The window is still listed as stopped here, as the playback answer before was refused, but a
  // live answer does not heed the list.
  Answer(0, kLive, Answered(kPlayWnd, 0, 44));
  EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kPlayWnd), nullptr), em_RVC);
}

// The user stops a window whose playback is still asking for its token
// (the alarm dialog closed between its step and the answer): the answer
// that comes after the stop plays nothing there.
TEST_F(PlayStart, APlaybackAnswerForAWindowStoppedWhileItWasAskedForPlaysNothing) {
  // The stop answers -1 because it finds no stream, but it must still lock the window. Without
  // that the answer below would start a playback the user has already closed.
  EXPECT_EQ(module().StopPlayerWindow(WindowHandle(kPlayWnd), 0), -1) << "nothing played there yet";

  Answer(0, kPlayback, Answered(kPlayWnd, kPlayFrom, 45));
  EXPECT_TRUE(native().Calls().empty());
  EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kPlayWnd), nullptr), em_NoPlay);
}

struct FailedLiveCase {
  const char* name;
  int code;
  bool windowPlays;
  // The expected message ids in order, followed by the lParam of the last one only. The list must
  // not be empty, because the test reads the last notification.
  std::vector<UINT> told;
  LPARAM lastLParam;
};

class FailedLiveAnswer : public PlayStart, public ::testing::WithParamInterface<FailedLiveCase> {};

TEST_P(FailedLiveAnswer, TellsTheClientAndStartsNothing) {
  const FailedLiveCase& c = GetParam();
  // The window shows a different device, sn-9, so the case proves that a failure for sn-7 ends
  // whatever the window was playing.
  if (c.windowPlays) bed_.AddPlaying(playertest::Window(kPlayWnd, "sn-9", "cam-9"));
  native().ClearCalls();
  PlayRequest request = Answered(kPlayWnd, 0, 45);
  // A failed answer brings no token, so the record is blank, including the device id and the
  // channel.
  std::memset(&request.stToken, 0, sizeof(request.stToken));

  Answer(c.code, kLive, request);

  EXPECT_EQ(Told(), c.told);
  EXPECT_EQ(bed_.relay().All().back().lParam, c.lastLParam);
  EXPECT_TRUE(native().CallsOf("startPlay").empty());
  // This holds for the window that was playing as well: code 120 leaves it without a stream, and
  // not just without the new one.
  EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kPlayWnd), nullptr), em_NoPlay);
}

// Code 120 is told as a stop with lParam 3, even for a window that played nothing. Code 5 is told
// as a failure with lParam 0. Code 16 gives the same failure, but the client hears of the lost
// session before it.
INSTANTIATE_TEST_SUITE_P(
    Codes, FailedLiveAnswer,
    ::testing::Values(
        FailedLiveCase{"LimitOnAnIdleWindow", 120, false, {WM_HUB_PLAY_STOPPED}, 3},
        FailedLiveCase{"LimitStopsThePlayingWindow", 120, true, {WM_HUB_PLAY_STOPPED}, 3},
        FailedLiveCase{"OtherFailure", 5, false, {WM_HUB_PLAY_FAILED}, 0},
        FailedLiveCase{"SessionLostIsToldFirst", 16, false, {WM_HUB_LOGIN_KICKED, WM_HUB_PLAY_FAILED}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayStart, AFailedAnswerLeavesTheCachedTokenInPlace) {
  Answer(0, kLive, Answered(kPlayWnd, 0, 46));
  PlayRequest failed = Answered(kStartOtherWnd, kPlayFrom, 47);
  std::memset(&failed.stToken, 0, sizeof(failed.stToken));
  // The device id and channel are put back after the wipe so that the record points at the cache
  // entry 7/1 filled above. With both at zero the test could pass without the entry ever being at
  // risk.
  failed.stToken.nDeviceAutoId = 7;
  failed.stToken.nLiveChannelId = 1;

  Answer(5, kPlayback, failed);

  DeviceTokenInfo cached{};
  ASSERT_EQ(module().GetDeviceTokenInfo(7, 1, &cached), 1);
  EXPECT_STREQ(cached.achLiveToken, "tok-7");
  const std::vector<playerbed::Told> failures = bed_.relay().Of(WM_HUB_PLAY_FAILED);
  ASSERT_EQ(failures.size(), 1u);
  // A failed playback answer gives reason 3 in wParam and the window in lParam. A failed live
  // answer has 0 in lParam instead, as the cases above show.
  EXPECT_EQ(failures[0].wParam, 3u);
  EXPECT_EQ(failures[0].lParam, static_cast<LPARAM>(kStartOtherWnd));
}

// One native operation that is made to fail. The play time selects the path, 0 for live and
// anything else for playback, and elementMade tells whether startPlay had succeeded by then.
struct NativeFailureCase {
  const char* name;
  const char* failingOp;
  int64_t playTime;
  bool elementMade;
};

class NativeStartFailure : public PlayStart, public ::testing::WithParamInterface<NativeFailureCase> {};

// Nothing plays: the client is told with the window's record, which stays
// registered with its request, so that the client's stop of the window
// ends the element; an element once made has its record saved.
TEST_P(NativeStartFailure, KeepsTheWindowRegisteredAndReportsItsRecord) {
  const NativeFailureCase& c = GetParam();
  // The script is set before the answer, so the operation fails the first time the start reaches
  // it.
  native().Script(c.failingOp, false);

  Answer(0, c.playTime != 0 ? kPlayback : kLive, Answered(kPlayWnd, c.playTime, 48));

  // Only em_NoPlay is ruled out, because the state of the record that stays depends on whether the
  // case is live or playback.
  EXPECT_NE(module().GetHwndPlayState(WindowHandle(kPlayWnd), nullptr), em_NoPlay);
  EXPECT_TRUE(module().Registry().HasWindowRequests(kPlayWnd));
  EXPECT_EQ(Told(), std::vector<UINT>{WM_HUB_PLAY_STOPPED});
  EXPECT_STREQ(bed_.relay().All().at(0).record.achDeviceId, "cam-7");
  // The client can tell this stop from the one for code 120 by its lParam, which is 0 here and 3
  // there.
  EXPECT_EQ(bed_.relay().All().at(0).lParam, 0);
  EXPECT_TRUE(native().CallsOf("stopPlay").empty());
  EXPECT_TRUE(native().CallsOf("setAudioVolume").empty());
  if (c.elementMade) {
    // The record is saved on a worker, so its turn has to be waited for. Without an element the
    // count is checked at once.
    EXPECT_TRUE(hubtest::PumpUntil([&] { return module().WorkerTurns() >= 1; }, 10000));
  } else {
    EXPECT_EQ(module().WorkerTurns(), 0u);
  }
}

// startPlay makes the element, so its own failure leaves none. playLive and seekTo run after it,
// one on the live path and one on the playback path, and fail with the element in place.
INSTANTIATE_TEST_SUITE_P(Ops, NativeStartFailure,
                         ::testing::Values(NativeFailureCase{"StartPlay", "startPlay", 0, false},
                                           NativeFailureCase{"PlayLive", "playLive", 0, true},
                                           NativeFailureCase{"SeekTo", "seekTo", kPlayFrom, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayStart, ADeviceShownInAnotherWindowMovesToTheRequestedOne) {
  // The record store is a singleton that outlives the bed. An account of its own, emptied first,
  // keeps rows from other tests from satisfying the search at the end.
  PlayerRecordStore::GetInstance()->SetAccount("switch-user");
  PlayerRecordStore::GetInstance()->DeleteAll();
  constexpr int kOtherCell = 5;
  // Saved rows name a window by its cell and not by its handle, so the module needs this map
  // before it saves: the other window is cell 5.
  module().SetLiveWndMap({{WindowHandle(kPlayWnd), 2}, {WindowHandle(kStartOtherWnd), kOtherCell}});
  bed_.AddPlaying(playertest::Window(kStartOtherWnd, "sn-7", "cam-7"));
  native().ClearCalls();

  Answer(0, kLive, Answered(kPlayWnd, 0, 51));

  EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kStartOtherWnd), nullptr), em_NoPlay);
  EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kPlayWnd), nullptr), em_RVC);
  const std::vector<playerbed::Told> stopped = bed_.relay().Of(WM_HUB_PLAY_STOPPED);
  ASSERT_EQ(stopped.size(), 1u);
  EXPECT_EQ(stopped[0].record.hWnd, kStartOtherWnd);
  EXPECT_EQ(native().CallsOf("stopPlay").size(), 1u);
  // The stream is not handed over between the windows: the old one is stopped once and a new one
  // is started under the same device.
  EXPECT_EQ(native().CallsOf("startPlay"), std::vector<std::string>{"startPlay cam-7/1/3"});
  // The record the other window had before the switch reaches the saved
  // rows, under the other window's cell.
  const auto savedOtherCell = [&] {
    // The rows are selected anew on each poll, because the save may land after an earlier look.
    PlayerRecordStore::GetInstance()->SelectPlayerRecords();
    for (const Player_Record& row : PlayerRecordStore::GetInstance()->Cached()) {
      if (row.channelKey == "sn-7" && row.kind == kLive && row.window == kOtherCell) return true;
    }
    return false;
  };
  EXPECT_TRUE(hubtest::PumpUntil(savedOtherCell, 10000));
}

TEST_F(PlayStart, AStartAndAReplacementRefuseWhatTheyMayNotTouch) {
  PlayRequest request = Answered(kPlayWnd, 0, 52);
  PlayWndInfo tour = playertest::Window(kStartOtherWnd, "sn-7", "cam-7", em_GroupTour);
  bed_.AddPlaying(tour);
  // A window on a group tour holds the device, and a start elsewhere is refused with 3 instead of
  // moving the device as it would from a live window.
  EXPECT_EQ(module().StartPlay(request, ""), 3);
  // The tour has to go, or the next refusal could come from it and not from the live window.
  module().Registry().RemovePlayWnd(kStartOtherWnd);

  bed_.AddPlaying(playertest::Window(kStartOtherWnd, "sn-7", "cam-7", em_RVC));
  // A live window of the device also makes a replacement answer 3, although StartPlay would take
  // the device over from it.
  EXPECT_EQ(module().ReplacePlay(request, ""), 3);

  PlayRequest empty = request;
  std::memset(empty.stToken.achLiveToken, 0, sizeof(empty.stToken.achLiveToken));
  EXPECT_EQ(module().StartPlay(empty, ""), 2);
  const std::vector<playerbed::Told> failed = bed_.relay().Of(WM_HUB_PLAY_FAILED);
  // One failure in all: the missing token is told with reason 1, while both refusals with 3 told
  // the client of no failure.
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].wParam, 1u);
  // Window 0 is answered with 1, although this request has a token.
  EXPECT_EQ(module().StartPlay(Answered(0, 0, 53), ""), 1);
}

TEST_F(PlayStart, AReplacementSwapsThePlaybackStreamWithoutStoppingTheWindow) {
  PlayWndInfo playing = playertest::Window(kPlayWnd, "sn-7", "cam-7", em_Playback);
  playing.llPlayTime = kPlayFrom;
  bed_.AddPlaying(playing);
  native().ClearCalls();

  EXPECT_EQ(module().ReplacePlay(Answered(kPlayWnd, kPlayFrom + 30, 54), ""), 0);

  // The list is the same as for a fresh playback. As it is exact, it also shows that no stopPlay
  // was made for the old stream.
  EXPECT_EQ(native().Calls(), (std::vector<std::string>{"setUserName", "startPlay cam-7/1/0", "signPlayerTime cam-7/1/0",
                                                         "seekTo cam-7/1/0", "setAudioVolume cam-7/1/0"}));
  PlayWndInfo record{};
  ASSERT_EQ(module().GetHwndPlayState(WindowHandle(kPlayWnd), &record), em_Playback);
  EXPECT_EQ(record.llPlayTime, kPlayFrom + 30);
  EXPECT_TRUE(bed_.relay().Of(WM_HUB_PLAY_STOPPED).empty());
}

TEST_F(PlayStart, ACloudTimeWaitsForItsAddressAsTheWindowsPendingRequest) {
  PlayRequest request = Answered(kPlayWnd, kPlayFrom, 55);
  // The play time is the first second of an hour-long cloud span, so the recording comes from the
  // cloud and not from the device.
  request.stToken.llCloudStart = kPlayFrom;
  request.stToken.llCloudEnd = kPlayFrom + 3600;

  Answer(0, kPlayback, request);

  // No native call may be made yet: the request is parked in the registry under its window, with
  // the source changed from 1 to 2.
  EXPECT_TRUE(native().Calls().empty());
  const std::optional<PlayRequest> pending = module().Registry().GetPendingRequest(kPlayWnd);
  ASSERT_TRUE(pending.has_value());
  EXPECT_EQ(pending->nRecordSource, 2);
  EXPECT_EQ(pending->nSeq, 55);

  Answer(0, kPlayback, request);  // the same answer again is not newer
  EXPECT_EQ(module().Registry().GetPendingRequest(kPlayWnd)->nSeq, 55);
}

TEST_F(PlayStart, RequestsThatCannotBeMadeTellOrAnswerAtOnce) {
  // Without a window there is nobody to tell, so the call answers 0 and sends nothing. The unknown
  // device below also answers 0 but is reported to its window.
  EXPECT_EQ(module().StartPlayWindow("sn-7", nullptr, kLive, 0, 0), 0);
  EXPECT_TRUE(Told().empty());
  EXPECT_EQ(module().StartPlayWindow("no-such-device", WindowHandle(kPlayWnd), kLive, 0, 0), 0);
  const std::vector<playerbed::Told> failed = bed_.relay().Of(WM_HUB_PLAY_FAILED);
  ASSERT_EQ(failed.size(), 1u);
  // Reason 0 stands for a device that was not found. The other reasons seen in these tests are 1
  // for an empty token and 3 for a failed answer.
  EXPECT_EQ(failed[0].wParam, 0u);
  EXPECT_EQ(failed[0].lParam, static_cast<LPARAM>(kPlayWnd));
  EXPECT_EQ(module().SeekAndPlayInWindow(WindowHandle(kPlayWnd), 5, 0), -1);
}

}  // namespace

namespace {

constexpr uint32_t kStartTourWnd = 0x40010;
constexpr int32_t kTourStep = 2;

// Puts a group tour on a window before each test: its record stands at step 2 of group "front" and
// names no device yet. A step's answer is accepted only if its group and index match this record.
class TourStart : public PlayStart {
 protected:
  TourStart() {
    PlayWndInfo record = playertest::Window(kStartTourWnd, "", "", em_GroupTour);
    std::strcpy(record.achGroupName, "front");
    record.dwIndex = kTourStep;
    record.nTimerID = 2993;
    record.nKeepTime = 5;
    record.nMute = 1;
    module().Registry().AddPlayWnd(record);
  }
  // Builds the answer of a live step for device 7. Group and index are free so that a test can
  // make either of them disagree with the record.
  static PlayRequest Step(const char* group, int32_t step) {
    PlayRequest request = Answered(kStartTourWnd, 0, 60);
    play_request::SetTourText(request, group);
    play_request::SetTourIndex(request, step);
    return request;
  }
};

TEST_F(TourStart, AStepTheTourHasMovedPastChangesNothing) {
  // Each request is wrong in one field only: front/1 has the right group with an old index, and
  // back/2 the right index with another group. So both fields must be compared.
  for (PlayRequest request : {Step("front", kTourStep - 1), Step("back", kTourStep)}) {
    EXPECT_EQ(module().StartPollPlay(&request, 0, ""), 1);
  }
  EXPECT_STREQ(module().PlayRecordOf(kStartTourWnd).achDeviceId, "");
  EXPECT_TRUE(native().Calls().empty());
  EXPECT_TRUE(Told().empty());
}

TEST_F(TourStart, TheCurrentStepFillsTheRecordAndStartsTheStreamWhenItsAnswerSucceeded) {
  PlayRequest request = Step("front", kTourStep);
  // The second argument is the code of the token answer. The return value tells whether the step
  // was current, not whether the stream started: code 5 below returns 0 too.
  EXPECT_EQ(module().StartPollPlay(&request, 0, ""), 0);
  bed_.loop().Pump();

  const PlayWndInfo record = module().PlayRecordOf(kStartTourWnd);
  EXPECT_STREQ(record.achDeviceId, "cam-7");
  EXPECT_STREQ(record.achDeviceSn, "sn-7");
  EXPECT_EQ(record.nRate, 3);
  EXPECT_EQ(record.emState, em_GroupTour);
  // The step fills in the device and leaves the tour's own fields, such as the mute flag and the
  // state, as they were.
  EXPECT_EQ(record.nMute, 1);
  // Unlike a live start outside a tour, there is no enableMinPlay between playLive and the volume.
  EXPECT_EQ(native().Calls(), (std::vector<std::string>{"setUserName", "startPlay cam-7/1/3", "playLive cam-7/1/3",
                                                         "setAudioVolume cam-7/1/3"}));
  EXPECT_EQ(Told(), (std::vector<UINT>{WM_HUB_PLAY_WINDOW_INFO, WM_HUB_POLL_STATE}));
}

TEST_F(TourStart, AFailedStepStillUpdatesTheRecordAndArmsTheStepTimerButStartsNothing) {
  PlayRequest request = Step("front", kTourStep);
  EXPECT_EQ(module().StartPollPlay(&request, 5, ""), 0);
  bed_.loop().Pump();

  // The record moves on to the step's device even though its answer failed, so the window shows
  // which device the tour has reached.
  EXPECT_STREQ(module().PlayRecordOf(kStartTourWnd).achDeviceId, "cam-7");
  EXPECT_TRUE(native().Calls().empty());
  const std::vector<playerbed::Told> state = bed_.relay().Of(WM_HUB_POLL_STATE);
  ASSERT_EQ(state.size(), 1u);
  EXPECT_EQ(state[0].wParam, 1u);
  EXPECT_EQ(state[0].lParam, 1);
}

}  // namespace
