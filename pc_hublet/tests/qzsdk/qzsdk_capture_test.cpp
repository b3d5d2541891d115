// Snapshots, local recording, talk-back and camera control on the bed: the
// slots' results, what the fake facade was handed, and what the client's
// relay window was told.
#include <apigate/device_records.h>
#include <apigate/result_ids.h>
#include <apigate/sdk_records.h>
#include <apigate/sdk_result.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "hub/folders.h"
#include "hub/module_set.h"
#include "hublet/hublet_cfg.h"
#include "hublet/hublet_login.h"
#include "hublet/wm_hub_ids.h"
#include "modules/login/store_registry.h"
#include "modules/qzsdk/window/record_logic.h"
#include "player_bed/player_bed.h"
#include "player_rights.h"
#include "player_test_records.h"

namespace {

constexpr uint32_t kCaptureLiveWnd = 0x55b01;
constexpr uint32_t kCaptureOtherWnd = 0x55b02;
// No test gives this window a play record, so it stands for a window where nothing plays.
constexpr uint32_t kIdleWnd = 0x55b03;
constexpr int32_t kShotStoreId = 55;

// The signed-in user may move cameras while it lives.
class PtzRightHeld {
 public:
  PtzRightHeld() { playertest::GrantRight(CQzSdk::kPtzRight); }
  ~PtzRightHeld() { login_->Reset(); }

 private:
  // The login module comes from the existing module set, so the bed must be built before this
  // object and outlive it. A local in a Capture test meets both, as the fixture's bed is a member.
  HubletLogin* login_ = CModuleSet::Existing()->GetLogin();
};

class Capture : public ::testing::Test {
 protected:
  // Building the bed may already have called the facade; clearing the log lets tests compare whole
  // call lists.
  Capture() { native().ClearCalls(); }
  // The store registry is shared by the whole process. A store left in it would give a later test
  // a name where it expects the stamp for an unknown store.
  ~Capture() override { CStoreRegistry::GetInstance()->ClearStores(); }

  CQzSdk& module() { return bed_.module(); }
  playerbed::FakeNativeSdk& native() { return bed_.native(); }
  playerbed::RecordingRelay& relay() { return bed_.relay(); }

  // Channel 1 and rate 3 are fixed here and show up in the facade's keys: the default stream is
  // logged as cam-55/1/3. A playback window also gets a start time, as its state alone does not
  // say what is played.
  PlayWndInfo Playing(uint32_t window, int32_t state = em_RVC, const char* stream = "cam-55") {
    PlayWndInfo record = playertest::Window(window, "sn-55", stream, state);
    record.nChannelIndex = 1;
    record.nRate = 3;
    record.nStoreId = kShotStoreId;
    record.nDeviceAutoId = 550;
    if (state == em_Playback) record.llPlayTime = 1700000000;
    return bed_.AddPlaying(record);
  }
  // Both folder paths end with their separator, so tests append a file name directly.
  static std::string SnapshotFolder() { return CModuleSet::Existing()->GetConfig()->GetSnapshotPath(); }
  static std::string RecordFolder() { return CModuleSet::Existing()->GetConfig()->GetRecordSavePath(); }

  playerbed::PlayerBed bed_;
};

// Where a snapshot is written: a path inside the user's folders as asked,
// any other path's last component, made safe, in the snapshot folder.
struct ShotPathCase {
  const char* name;
  std::string asked;
  std::string written;
};

TEST_F(Capture, ASnapshotIsWrittenInsideTheUsersFoldersOnly) {
  Playing(kCaptureLiveWnd);
  const std::string user = GetUserFolder();
  const std::string shots = SnapshotFolder();
  // The climbing path begins with the snapshot folder's own text, so comparing prefixes is not
  // enough: it has to be resolved first. It then lies outside, and only x.jpg is kept. A last
  // component made of dots cannot serve as a file name and becomes underscores.
  const std::vector<ShotPathCase> cases = {
      {"in the snapshot folder", shots + "North One_1.jpg", shots + "North One_1.jpg"},
      {"in the user folder", user + "a.jpg", user + "a.jpg"},
      {"climbing out", shots + "../../../../etc/x.jpg", shots + "x.jpg"},
      {"another folder", "/tmp/elsewhere/y.jpg", shots + "y.jpg"},
      {"relative", "z.jpg", shots + "z.jpg"},
      {"a name that climbs alone", shots + "..", shots + "___"},
  };
  for (const ShotPathCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A path that had to be moved into the snapshot folder still counts as a success, so the
    // result does not tell the caller that the file went elsewhere.
    EXPECT_EQ(module().GetScreenShot(WindowHandle(kCaptureLiveWnd), c.asked.c_str(), false), 1);
    EXPECT_EQ(native().LastShot().file, c.written);
  }
}

TEST_F(Capture, TheSnapshotStampIsTheStoresNameOrHelloAndEmptyWithoutWatermark) {
  Playing(kCaptureLiveWnd);
  const std::string file = SnapshotFolder() + "s.jpg";
  // This shot has to come before the store is added below, because it checks the text used when
  // the store id 55 cannot be looked up.
  ASSERT_EQ(module().GetScreenShot(WindowHandle(kCaptureLiveWnd), file.c_str(), true), 1);
  EXPECT_EQ(native().LastShot().text, "hello") << "a store the registry does not know";
  EXPECT_EQ(native().LastShot().font, GetExeFolderW() + "msyh.ttf");
  SdkStoreInfo store{};
  store.nStoreId = kShotStoreId;
  std::strcpy(store.achStoreName, "North One");
  // The name is looked up anew for each shot, so a store added while the window plays changes the
  // next stamp without a restart.
  CStoreRegistry::GetInstance()->AddStore(store);
  ASSERT_EQ(module().GetScreenShot(WindowHandle(kCaptureLiveWnd), file.c_str(), true), 1);
  EXPECT_EQ(native().LastShot().text, "North One");
  ASSERT_EQ(module().GetScreenShot(WindowHandle(kCaptureLiveWnd), file.c_str(), false), 1);
  EXPECT_EQ(native().LastShot().text, "");
  EXPECT_EQ(native().CallsOf("getScreenShot"), std::vector<std::string>(3, "getScreenShot cam-55/1/3"));
}

TEST_F(Capture, ASnapshotThatCannotBeTakenIsReportedAsFailed) {
  const std::string file = SnapshotFolder() + "s.jpg";
  // A result of -1 means there was nothing to ask, either no play record or no facade; 0 means the
  // window plays but no picture was written.
  EXPECT_EQ(module().GetScreenShot(WindowHandle(kIdleWnd), file.c_str(), false), -1) << "nothing plays there";
  Playing(kCaptureLiveWnd);
  native().Script("getScreenShot", false);
  EXPECT_EQ(module().GetScreenShot(WindowHandle(kCaptureLiveWnd), file.c_str(), false), 0);
  EXPECT_EQ(module().GetScreenShot(WindowHandle(kCaptureLiveWnd), "", false), 0) << "no file named";
  // This step comes last, because the facade is gone for the rest of the test.
  module().UnInit();
  EXPECT_EQ(module().GetScreenShot(WindowHandle(kCaptureLiveWnd), file.c_str(), false), -1) << "no facade";
}

TEST_F(Capture, ASecondRecordingEndsTheFirstBeforeItStarts) {
  Playing(kCaptureLiveWnd);
  Playing(kCaptureOtherWnd, em_RVC, "cam-56");
  const std::string first = RecordFolder() + "a.mp4";
  const std::string second = RecordFolder() + "b.mp4";
  ASSERT_EQ(module().StartRecordMp4(WindowHandle(kCaptureLiveWnd), first.c_str()), 1);
  EXPECT_EQ(relay().Of(WM_HUB_RECORD_MP4_STARTED).size(), 1u);
  EXPECT_EQ(module().GetRecordMp4Wnd(), WindowHandle(kCaptureLiveWnd));
  EXPECT_EQ(native().LastRecordPath(), first);

  // One recording runs at a time. Starting in the second window stops the first at the facade,
  // tells the client it ended and then starts the new one, with no stop call from the test.
  ASSERT_EQ(module().StartRecordMp4(WindowHandle(kCaptureOtherWnd), second.c_str()), 1);
  EXPECT_EQ(native().CallsOf("stopRecord"), std::vector<std::string>{"stopRecord cam-55/1/3"});
  EXPECT_EQ(native().CallsOf("startRecord"),
            (std::vector<std::string>{"startRecord cam-55/1/3", "startRecord cam-56/1/3"}));
  const std::vector<playerbed::Told> ended = relay().Of(WM_HUB_RECORD_MP4_STOPPED);
  ASSERT_EQ(ended.size(), 1u) << "the client hears the first one end";
  // A recording ended by the next start has no caller's value to hand back, so wParam is 0. An
  // explicit stop returns the pointer it was given.
  EXPECT_EQ(ended[0].wParam, 0u);
  EXPECT_EQ(module().GetRecordMp4Wnd(), WindowHandle(kCaptureOtherWnd));

  // Only the address of this variable matters: it travels through the stop as an opaque value and
  // comes back in wParam.
  int echo = 0;
  ASSERT_EQ(module().StopRecordMp4(&echo), 1);
  EXPECT_EQ(native().CallsOf("stopRecord"),
            (std::vector<std::string>{"stopRecord cam-55/1/3", "stopRecord cam-56/1/3"}));
  ASSERT_EQ(relay().Of(WM_HUB_RECORD_MP4_STOPPED).size(), 2u);
  EXPECT_EQ(relay().Of(WM_HUB_RECORD_MP4_STOPPED)[1].wParam, reinterpret_cast<WPARAM>(&echo));
  EXPECT_EQ(relay().Of(WM_HUB_RECORD_MP4_STOPPED)[1].lParam, 0);
  EXPECT_EQ(module().GetRecordMp4Wnd(), nullptr);
  EXPECT_EQ(module().StopRecordMp4(nullptr), -1) << "nothing records";
}

TEST_F(Capture, ARecordingOutsideTheUsersFoldersGoesToTheRecordFolder) {
  Playing(kCaptureLiveWnd);
  // The path is not under the user's folders, so its directories are dropped and just One.mp4 is
  // joined to the record folder.
  ASSERT_EQ(module().StartRecordMp4(WindowHandle(kCaptureLiveWnd), "/tmp/../etc/North/One.mp4"), 1);
  EXPECT_EQ(native().LastRecordPath(), RecordFolder() + "One.mp4");
}

// A failed start or stop is told as such, never as a recording done.
TEST_F(Capture, AFailedStartOrStopIsReportedNotAnnounced) {
  const std::string file = RecordFolder() + "a.mp4";
  // The results differ by cause: -2 when the window has no play record, 0 when the facade refuses.
  // After a refusal no recording window is set, so a later start has nothing to end.
  EXPECT_EQ(module().StartRecordMp4(WindowHandle(kIdleWnd), file.c_str()), -2) << "nothing plays there";
  Playing(kCaptureLiveWnd);
  native().Script("startRecord", false);
  EXPECT_EQ(module().StartRecordMp4(WindowHandle(kCaptureLiveWnd), file.c_str()), 0);
  EXPECT_TRUE(relay().Of(WM_HUB_RECORD_MP4_STARTED).empty());
  EXPECT_EQ(module().GetRecordMp4Wnd(), nullptr);

  native().Script("startRecord", true);
  native().Script("stopRecord", false);
  ASSERT_EQ(module().StartRecordMp4(WindowHandle(kCaptureLiveWnd), file.c_str()), 1);
  // A stop the facade refuses still clears the recording window and tells the client, with lParam
  // 1 in place of 0. Otherwise the module would go on treating the window as recording.
  EXPECT_EQ(module().StopRecordMp4(nullptr), 0);
  ASSERT_EQ(relay().Of(WM_HUB_RECORD_MP4_STOPPED).size(), 1u);
  EXPECT_EQ(relay().Of(WM_HUB_RECORD_MP4_STOPPED)[0].lParam, 1) << "the file may be incomplete";
  EXPECT_EQ(module().GetRecordMp4Wnd(), nullptr);
}

TEST_F(Capture, StoppingARecordingWhoseWindowStoppedPlayingLeavesTheWindowSet) {
  Playing(kCaptureLiveWnd);
  ASSERT_EQ(module().StartRecordMp4(WindowHandle(kCaptureLiveWnd), (RecordFolder() + "a.mp4").c_str()), 1);
  // Taking the record straight out of the registry skips the module's own stop, which leaves a
  // recording window with nothing playing in it.
  module().Registry().RemovePlayWnd(kCaptureLiveWnd);
  // The stop needs the play record to address the facade. Without one it gives up with -2 before
  // clearing anything, so the recording window stays set and a repeated stop gets the same answer.
  EXPECT_EQ(module().StopRecordMp4(nullptr), -2);
  EXPECT_EQ(module().GetRecordMp4Wnd(), WindowHandle(kCaptureLiveWnd));
  module().UnInit();
  EXPECT_EQ(module().StartRecordMp4(WindowHandle(kCaptureLiveWnd), "a.mp4"), -1) << "no facade";
}

// spokenKey names the stream the facade must be asked for, which separates a refusal by the facade
// (0) from one by the module (-1), where no call is made.
struct SpeakCase {
  const char* name;
  int32_t state;
  int32_t deviceType;
  bool facadeTakes;
  int result;
  const char* spokenKey;  // null: the facade is not asked
};

TEST_F(Capture, SpeakSendsOnlyToALiveWindowOnItsRecordsOwnRate) {
  const std::vector<SpeakCase> cases = {
      {"live", em_RVC, 0, true, 1, "speak cam-55/1/3"},
      {"a GB28181 camera keeps the record's rate", em_RVC, 28181, true, 1, "speak cam-55/1/3"},
      {"the facade refuses", em_RVC, 0, false, 0, "speak cam-55/1/3"},
      {"playback", em_Playback, 0, true, -1, nullptr},
      {"a group tour", em_GroupTour, 0, true, -1, nullptr},
  };
  // Two bytes followed by four letters make 6 bytes, the length written out in the last call of
  // this test. The data is passed with its length and compared byte for byte, so it need not be
  // text.
  const std::string talk = "\xFF\xF1talk";
  for (const SpeakCase& c : cases) {
    SCOPED_TRACE(c.name);
    native().ClearCalls();
    PlayWndInfo record = playertest::Window(kCaptureLiveWnd, "sn-55", "cam-55", c.state);
    record.nChannelIndex = 1;
    record.nRate = 3;
    record.nDeviceType = c.deviceType;
    // The record goes directly into the registry because each row needs its own state and device
    // type. It is removed at the end of the pass so the next row can add the same window again.
    module().Registry().AddPlayWnd(record);
    native().Script("speak", c.facadeTakes);
    EXPECT_EQ(module().Speak(WindowHandle(kCaptureLiveWnd), talk.data(), static_cast<int>(talk.size())), c.result);
    EXPECT_EQ(native().CallsOf("speak"),
              c.spokenKey ? std::vector<std::string>{c.spokenKey} : std::vector<std::string>{});
    if (c.spokenKey) {
      EXPECT_EQ(native().LastSpoken(), talk);
    }
    module().Registry().RemovePlayWnd(kCaptureLiveWnd);
  }
  EXPECT_EQ(module().Speak(WindowHandle(kIdleWnd), talk.data(), 6), -1) << "no record";
}

// The announcement file is missing beside the test program: the talk-back
// thread's report reaches the client with the window it was sent to.
TEST_F(Capture, TheAnnouncementsResultIsToldWithItsWindow) {
  Playing(kCaptureLiveWnd);
  ASSERT_EQ(module().StartSpeakFile(WindowHandle(kCaptureLiveWnd)), 0);
  // The result is produced on the talk-back thread and reaches the relay through the loop, so the
  // test pumps for it with a generous limit.
  ASSERT_TRUE(hubtest::PumpUntil([&] { return !relay().Of(WM_HUB_TALK_SEND_RESULT).empty(); }, 30000));
  const playerbed::Told told = relay().Of(WM_HUB_TALK_SEND_RESULT)[0];
  EXPECT_EQ(told.wParam, static_cast<WPARAM>(CRecordLogic::em_OpenFileErr));
  EXPECT_EQ(told.lParam, static_cast<LPARAM>(kCaptureLiveWnd));
  EXPECT_EQ(module().StopSpeakFile(), 0) << "nothing left to cancel";
}

// The facade goes with UnInit: an announcement still being sent ends first.
TEST_F(Capture, UnInitWaitsForTheAnnouncementBeingSent) {
  Playing(kCaptureLiveWnd);
  ASSERT_EQ(module().StartSpeakFile(WindowHandle(kCaptureLiveWnd)), 0);
  module().UnInit();
  // Nothing pumps between the start and this check, so UnInit itself has to wait for the sender
  // and deliver its result. Otherwise the talk-back thread could still use a facade that is gone.
  EXPECT_EQ(relay().Of(WM_HUB_TALK_SEND_RESULT).size(), 1u) << "its result came before the facade went";
}

TEST_F(Capture, TalkReportsReachTheClientUnchangedWithTheTalkWindow) {
  // The number travels in the pointer argument itself and is not an address. The client gets the
  // same number as wParam: 2 here and 22 below.
  module().OnEvent(EV_TALK_START_IND, reinterpret_cast<void*>(intptr_t{2}), nullptr);
  module().OnEvent(EV_TALK_ENCODE_RESULT, reinterpret_cast<void*>(intptr_t{22}), nullptr);
  ASSERT_EQ(relay().Of(WM_HUB_TALK_START_IND).size(), 1u);
  EXPECT_EQ(relay().Of(WM_HUB_TALK_START_IND)[0].wParam, 2u);
  ASSERT_EQ(relay().Of(WM_HUB_TALK_ENCODE_RESULT).size(), 1u);
  EXPECT_EQ(relay().Of(WM_HUB_TALK_ENCODE_RESULT)[0].wParam, 22u);
}

// Camera control: the refusals, and the reference clock a move frees.
struct PtzCase {
  const char* name;
  bool right;
  int32_t state;  // 0: the window plays nothing
  int emType;
  bool refused;
  bool clockOff;
};

TEST_F(Capture, CameraControlNeedsTheRightAndALiveWindow) {
  // The three refusals leave the reference clock on; the allowed commands 3 and 6 turn it off.
  const std::vector<PtzCase> cases = {
      {"without the right", false, em_RVC, 1, true, false},
      {"nothing plays", true, 0, 1, true, false},
      {"playback", true, em_Playback, 1, true, false},
      {"a move frees the clock", true, em_RVC, 3, false, true},
      {"a zoom frees the clock", true, em_RVC, 6, false, true},
  };
  for (const PtzCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The optional ends with each pass and takes the right with it, so a row without the right
    // does not inherit one from the row before.
    std::optional<PtzRightHeld> right;
    if (c.right) right.emplace();
    relay().Clear();
    PlayWndInfo record{};
    if (c.state != 0) record = Playing(kCaptureLiveWnd, c.state);
    const int result = module().PlayerControl(WindowHandle(kCaptureLiveWnd), c.emType);
    if (c.refused) {
      EXPECT_EQ(result, -1);
    }
    const std::vector<playerbed::Told> noRight = relay().Of(WM_HUB_PTZ_NO_RIGHT);
    // Only the missing right is announced. A window that plays nothing or plays a recording is
    // refused with -1 but without this message.
    EXPECT_EQ(noRight.size(), c.right ? 0u : 1u);
    if (!noRight.empty()) {
      EXPECT_EQ(noRight[0].wParam, 12u);
    }
    if (c.state != 0) {
      EXPECT_EQ(native().Element(NativeKeyOf(record)).refClockOn, !c.clockOff);
    }
    module().Registry().RemovePlayWnd(kCaptureLiveWnd);
  }
}

TEST_F(Capture, AStopOfTheCameraTurnsTheClockOnOnceTheMoveSettled) {
  const PtzRightHeld right;
  const PlayWndInfo record = Playing(kCaptureLiveWnd);
  module().PlayerControl(WindowHandle(kCaptureLiveWnd), 1);
  // Command 7 is the stop. It does not turn the clock on at once but after a delay: still off 4000
  // ms later, on by 6000 ms. The times run on the bed's loop, so the test does not really wait.
  module().PlayerControl(WindowHandle(kCaptureLiveWnd), 7);
  bed_.loop().Advance(4000);
  EXPECT_FALSE(native().Element(NativeKeyOf(record)).refClockOn);
  bed_.loop().Advance(2000);
  EXPECT_TRUE(native().Element(NativeKeyOf(record)).refClockOn);
}

TEST_F(Capture, APresetTurnNeedsTheRightToMoveCameras) {
  // Each refused call tells the client once, which gives two messages. The count must still be 2
  // after the permitted call, showing that holding the right silences the message.
  EXPECT_EQ(module().TurnDevDot(kShotStoreId, 550, 1, 0), -1);
  EXPECT_EQ(module().TurnDevDotById(kShotStoreId, 550, 1), -1);
  EXPECT_EQ(relay().Of(WM_HUB_PTZ_NO_RIGHT).size(), 2u);
  const PtzRightHeld right;
  // With the right held but no preset known, the call answers 1 and not an error.
  EXPECT_EQ(module().TurnDevDot(kShotStoreId, 550, 1, 0), 1) << "no preset cached: nothing to turn to";
  EXPECT_EQ(relay().Of(WM_HUB_PTZ_NO_RIGHT).size(), 2u);
}

struct HolderCase {
  const char* name;
  int32_t userId;
  const char* realName;
  bool told;
};

TEST_F(Capture, TheClientHearsWhoElseHoldsTheCamera) {
  // The client is told only when there is both a user id other than 0 and a name to show. The
  // result code is the same 9 in each row, so the holder's record alone makes the difference.
  const std::vector<HolderCase> cases = {
      {"another user", 777, "Ann Lee", true},
      {"nobody", 0, "Ann Lee", false},
      {"a holder without a name", 777, "", false},
  };
  for (const HolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    relay().Clear();
    SdkResult result{};
    result.nCode = 9;
    SdkPlayerControlInfo holder{};
    holder.nUserId = c.userId;
    holder.nControl = 1;
    std::strcpy(holder.achRealName, c.realName);
    module().OnEvent(SDKMSG_PLAYER_CONTROL, &result, &holder);
    const std::vector<playerbed::Told> told = relay().Of(WM_HUB_PLAYER_CONTROL_RSP);
    ASSERT_EQ(told.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_EQ(told[0].text, c.realName);
    }
  }
}

TEST_F(Capture, ARefusedDeviceAuthorisationIsToldAndAGrantedOneIsNot) {
  // A zeroed result has code 0, which counts as granted and stays silent; code 9 below is a
  // refusal. Both come without a record, so the handler must decide from the code.
  SdkResult granted{};
  module().OnEvent(SDKMSG_GET_USER_DEVICE_AUTH_REQUEST, &granted, nullptr);
  EXPECT_TRUE(relay().Of(WM_HUB_USER_DEVICE_AUTH_RSP).empty());
  SdkResult refused{};
  refused.nCode = 9;
  module().OnEvent(SDKMSG_GET_USER_DEVICE_AUTH_REQUEST, &refused, nullptr);
  EXPECT_EQ(relay().Of(WM_HUB_USER_DEVICE_AUTH_RSP).size(), 1u);
}

}  // namespace
