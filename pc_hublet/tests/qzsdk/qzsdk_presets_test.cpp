// Camera presets end to end: the player module's slots against the
// simulator's presets, the answers through hublet's event queue into the
// preset cache and to the client's relay window, and the reference clock
// of a live window paused for a turn and resumed by timer 2989.
#include <gtest/gtest.h>

#include <apigate/apigate.h>
#include <cloudsim/services.h>

#include <ostream>
#include <string>
#include <vector>

#include "hublet/wm_hub_ids.h"
#include "player_rights.h"
#include "player_test_records.h"
#include "qzsdk_request_hub.h"

namespace {

using requesthub::kCameraId;
using requesthub::kStoreId;

constexpr int32_t kPresetChannel = 2;
constexpr uint32_t kPresetWnd = 0x53001;
// The digit is a literal of its own because a hex escape takes every hex digit that follows:
// written together, B9 and 1 would be read as one escape.
constexpr char kDeleted1[] = "\xE9\xA2\x84\xE7\xBD\xAE\xE7\x82\xB9" "1";  // "预置点1"

// A preset reduced to what the tests compare. The set flag is 1 for a stored preset and 0 for one
// that was deleted but keeps its place in the list.
struct Dot {
  int32_t id;
  std::string name;
  int32_t set;
  bool operator==(const Dot&) const = default;
};

// GoogleTest finds this by its name and argument type and uses it to show readable presets when a
// comparison fails.
void PrintTo(const Dot& dot, std::ostream* out) { *out << "{" << dot.id << ", " << dot.name << ", " << dot.set << "}"; }

std::vector<Dot> DotsOf(const DevDotList& list) {
  std::vector<Dot> out;
  for (const DevDot& dot : list.dots) out.push_back({dot.presetId, dot.name, dot.setFlag});
  return out;
}

class Presets : public requesthub::RequestHub {
 protected:
  void SetUp() override {
    RequestHub::SetUp();
    // A fatal assertion in the base's SetUp returns only from that function, so the failure has to
    // be looked for here before the hub is used.
    if (HasFatalFailure()) return;
    // A turn moves the camera: the user may move cameras.
    playertest::GrantRight(CQzSdk::kPtzRight);
    key_ = KeyOf(kPresetChannel);
    // The camera keeps two presets (one request at a time: a queued one of
    // the same kind gives way to the next).
    ASSERT_EQ(Sdk_Set_Dev_Dot(kCameraId, kPresetChannel, 1, "door", 0), 0);
    WaitFor(WM_HUB_SET_DEV_DOT_RSP, 1);
    // The wait below is for two answers in all, since the first one is still counted until Forget
    // clears the record.
    ASSERT_EQ(Sdk_Set_Dev_Dot(kCameraId, kPresetChannel, 2, "till", 1), 0);
    WaitFor(WM_HUB_SET_DEV_DOT_RSP, 2);
    // The tests count answers from zero, so those of the setup must not remain.
    Forget();
  }
  PlayWndInfo PlayLive() {
    PlayWndInfo window = playertest::Window(kPresetWnd, key_.c_str(), "cam-7003", em_RVC);
    window.nStoreId = kStoreId;
    window.nDeviceAutoId = kCameraId;
    window.nChannelIndex = kPresetChannel;
    Bed().AddPlaying(window);
    // The login started the process's player too: the bed's facade is the
    // module's own, not the one made last.
    Facade().PutElement(NativeKeyOf(window), playerbed::FakeElement{});
    return window;
  }
  int ListDots() { return Module().GetDevDotList(key_.c_str(), WindowHandle(kPresetWnd), kCameraId, kPresetChannel, 0, 0); }
  size_t Asked(const char* path) { return Sim().JournalFor(cloudsim::kBaseService, path).size(); }
  // Preset and snapshot-upload requests only: the login's later queries may
  // still be arriving while a test runs.
  size_t PresetRequests() {
    size_t count = 0;
    // rfind with position 0 matches only at the start of the path, and the resulting bool adds 1
    // or 0.
    for (const cloudsim::JournalEntry& entry : Sim().Journal()) count += entry.request.path.rfind("/point/", 0) == 0;
    return count;
  }
  // A channel without a cached list and one with an empty list both give an empty vector here.
  std::vector<Dot> Cached() {
    const DevDotList* list = Module().FindDevDot(kCameraId, kPresetChannel);
    return list ? DotsOf(*list) : std::vector<Dot>{};
  }

  std::string key_;
};

TEST_F(Presets, ListSetTurnAndDeleteKeepTheCacheAndTheTurnPausesTheLiveClockUntilTimer2989) {
  const PlayWndInfo window = PlayLive();
  ASSERT_EQ(ListDots(), 1);
  const requesthub::Heard listed = WaitFor(WM_HUB_DEV_DOT_LIST_RSP);
  EXPECT_EQ(listed.result.nCode, 0);
  ASSERT_TRUE(listed.hasList);
  EXPECT_EQ(DotsOf(listed.list), (std::vector<Dot>{{1, "door", 1}, {2, "till", 1}}));

  // A second look is answered from the cache, inside the call.
  const size_t listings = Asked("/point/listpoint");
  ASSERT_EQ(ListDots(), 1);
  // Nothing is pumped between the call and this check, so the second answer can only have come
  // from inside the call.
  ASSERT_EQ(CountOf(WM_HUB_DEV_DOT_LIST_RSP), 2u);
  EXPECT_EQ(HeardOf(WM_HUB_DEV_DOT_LIST_RSP)[1].result.nCode, 0);
  EXPECT_EQ(DotsOf(HeardOf(WM_HUB_DEV_DOT_LIST_RSP)[1].list), DotsOf(listed.list));
  EXPECT_EQ(Asked("/point/listpoint"), listings);

  // The slots take an index into the cached list and not a preset id: index 1 is preset 2, which
  // is the dot_id the simulator must see.
  ASSERT_EQ(Module().SetDevDot(kCameraId, kPresetChannel, "cash desk", 1), 1);
  const requesthub::Heard renamed = WaitFor(WM_HUB_SET_DEV_DOT_RSP);
  EXPECT_EQ(renamed.result.nCode, 0);
  EXPECT_STREQ(renamed.dot.achName, "cash desk");
  EXPECT_EQ(Cached(), (std::vector<Dot>{{1, "door", 1}, {2, "cash desk", 1}}));
  EXPECT_EQ(Sim().JournalFor(cloudsim::kBaseService, "/point/set").back().request.Value("dot_id"), "2");

  ASSERT_EQ(Module().TurnDevDot(kStoreId, kCameraId, kPresetChannel, 0), 1);
  // The clock is off as soon as the slot returns, before the answer to the turn has been waited
  // for.
  EXPECT_FALSE(Facade().Element(NativeKeyOf(window)).refClockOn);
  EXPECT_EQ(WaitFor(WM_HUB_TURN_DEV_DOT_RSP).result.nCode, 0);
  EXPECT_EQ(Sim().JournalFor(cloudsim::kBaseService, "/point/turn").back().request.Value("dot_id"), "1");
  Bed().loop().Advance(4000);
  EXPECT_FALSE(Facade().Element(NativeKeyOf(window)).refClockOn) << "the move may not have settled yet";
  // The loop's clock now stands 6000 ms after the turn. The clock was still off at 4000, so timer
  // 2989 must fire between the two.
  Bed().loop().Advance(2000);
  EXPECT_TRUE(Facade().Element(NativeKeyOf(window)).refClockOn);

  ASSERT_EQ(Module().DelDevDot(kCameraId, kPresetChannel, 0), 1);
  const requesthub::Heard deleted = WaitFor(WM_HUB_DEL_DEV_DOT_RSP);
  EXPECT_EQ(deleted.result.nCode, 0);
  EXPECT_STREQ(deleted.dot.achName, kDeleted1);
  // A delete keeps the row, so the indexes of later presets do not shift: preset 1 gets its
  // default name and flag 0. GetDevDot leaves such rows out, which is why the list below holds
  // preset 2 alone.
  EXPECT_EQ(Cached(), (std::vector<Dot>{{1, kDeleted1, 0}, {2, "cash desk", 1}}));
  DevDotList valid;
  ASSERT_TRUE(Module().GetDevDot(kCameraId, kPresetChannel, &valid));
  EXPECT_EQ(DotsOf(valid), (std::vector<Dot>{{2, "cash desk", 1}}));

  ASSERT_EQ(Module().SnapShotUpload(kCameraId, kPresetChannel, 1), 1);
  const requesthub::Heard uploaded = WaitFor(WM_HUB_SNAPSHOT_UPLOAD_RSP);
  EXPECT_EQ(uploaded.result.nCode, 0);
  EXPECT_EQ(uploaded.lParam, 2006);
}

TEST_F(Presets, AnIndexOutsideTheCachedListAsksNothingAndAnUncachedChannelNothingEither) {
  PlayLive();
  ASSERT_EQ(ListDots(), 1);
  WaitFor(WM_HUB_DEV_DOT_LIST_RSP);
  const size_t before = PresetRequests();
  // The list has two presets, so 0 and 1 are valid and 2 is the first index past the end. The
  // slots answer 1 here too, so only the request count shows that nothing was asked.
  EXPECT_EQ(Module().SetDevDot(kCameraId, kPresetChannel, "x", 2), 1);
  EXPECT_EQ(Module().DelDevDot(kCameraId, kPresetChannel, -1), 1);
  EXPECT_EQ(Module().SnapShotUpload(kCameraId, kPresetChannel, 7), 1);
  EXPECT_EQ(Module().TurnDevDot(kStoreId, kCameraId, kPresetChannel, 2), 1);
  EXPECT_EQ(Module().TurnDevDotById(kStoreId, kCameraId, kPresetChannel), 1) << "no watcher cached";
  EXPECT_EQ(Module().DelDevDot(kCameraId, kPresetChannel + 1, 0), 1);
  Bed().loop().Pump();
  EXPECT_EQ(PresetRequests(), before);
  // A refused turn must not pause the clock either, as no answer or timer would belong to that
  // pause.
  EXPECT_TRUE(Facade().CallsOf("disableRefClock").empty());
}

TEST_F(Presets, TheWatcherCountsSetPresetsOnlyAndIsAnsweredFromTheCacheOnceKnown) {
  PlayLive();
  ASSERT_EQ(ListDots(), 1);
  WaitFor(WM_HUB_DEV_DOT_LIST_RSP);
  ASSERT_EQ(Module().DelDevDot(kCameraId, kPresetChannel, 0), 1);
  WaitFor(WM_HUB_DEL_DEV_DOT_RSP);

  // Index 0 of the set presets is preset 2, the deleted preset 1 not counted.
  ASSERT_EQ(Module().SetDevDotWatcher(kCameraId, kPresetChannel, 0, 30, 1), 1);
  const requesthub::Heard set = WaitFor(WM_HUB_SET_DEV_DOT_WATCHER_RSP);
  EXPECT_EQ(set.result.nCode, 0);
  EXPECT_EQ(Sim().JournalFor(cloudsim::kBaseService, "/point/setdefault").back().request.Value("dot_id"), "2");
  const DevDotWatcher* watcher = Module().FindDevDotTurn(kCameraId, kPresetChannel);
  ASSERT_NE(watcher, nullptr);
  EXPECT_EQ(watcher->watchPresetId, 2);
  EXPECT_EQ(watcher->time, 30);

  const size_t asked = Asked("/point/getdefault");
  ASSERT_EQ(Module().GetDevDotWatcher(key_.c_str(), WindowHandle(kPresetWnd), kCameraId, kPresetChannel, 0, 0), 1);
  // An assertion and not an expectation, because the next line reads the first entry.
  ASSERT_EQ(CountOf(WM_HUB_DEV_DOT_WATCHER_RSP), 1u) << "answered inside the call";
  EXPECT_EQ(HeardOf(WM_HUB_DEV_DOT_WATCHER_RSP)[0].watcher.watchPresetId, 2);
  EXPECT_EQ(Asked("/point/getdefault"), asked);

  // This turn takes no index: it goes to the preset of the cached watcher, which is 2.
  ASSERT_EQ(Module().TurnDevDotById(kStoreId, kCameraId, kPresetChannel), 1);
  WaitFor(WM_HUB_TURN_DEV_DOT_RSP);
  EXPECT_EQ(Sim().JournalFor(cloudsim::kBaseService, "/point/turn").back().request.Value("dot_id"), "2");
  EXPECT_EQ(Facade().CallsOf("disableRefClock").size(), 1u);

  // The watcher is cleared only if it watches the given preset. Preset 1 does not match 2, so the
  // first call changes nothing. After the second the entry is still there, with preset id 0.
  EXPECT_FALSE(Module().ClearDevDotTurn(kCameraId, kPresetChannel, 1));
  EXPECT_TRUE(Module().ClearDevDotTurn(kCameraId, kPresetChannel, 2));
  EXPECT_EQ(Module().FindDevDotTurn(kCameraId, kPresetChannel)->watchPresetId, 0);
}

TEST_F(Presets, AnUncachedWatcherIsAskedForAndKeptOnlyWhenTheAnswerSucceeded) {
  PlayLive();
  ASSERT_EQ(Module().GetDevDotWatcher(key_.c_str(), WindowHandle(kPresetWnd), kCameraId, kPresetChannel, 0, 0), 1);
  const requesthub::Heard told = WaitFor(WM_HUB_DEV_DOT_WATCHER_RSP);
  EXPECT_EQ(told.result.nCode, 0);
  EXPECT_EQ(told.watcher.deviceAutoId, kCameraId);
  // A channel with no watcher set is a successful answer with preset id 0. It is cached like any
  // other, so the entry exists afterwards.
  EXPECT_EQ(told.watcher.watchPresetId, 0);
  ASSERT_NE(Module().FindDevDotTurn(kCameraId, kPresetChannel), nullptr);

  Sim().InjectFault({cloudsim::kBaseService, "GET", "/point/getdefault"}, cloudsim::Fault::ServiceCode(12));
  // The next channel is used because this one is cached by now and would be answered without
  // reaching the injected fault.
  ASSERT_EQ(Module().GetDevDotWatcher(key_.c_str(), WindowHandle(kPresetWnd), kCameraId, kPresetChannel + 1, 0, 0),
            1);
  EXPECT_NE(WaitFor(WM_HUB_DEV_DOT_WATCHER_RSP, 2).result.nCode, 0);
  EXPECT_EQ(Module().FindDevDotTurn(kCameraId, kPresetChannel + 1), nullptr);
}

TEST_F(Presets, ThePresetNamesAreAskedForOnceAndServedFromTheCacheAfterwards) {
  EXPECT_EQ(Module().GetDevDotCache(), nullptr);
  ASSERT_EQ(Module().AddDevDotName("entrance"), 1);
  // The name must have reached the simulator before the list is asked for, or the list could come
  // back without it.
  ASSERT_TRUE(WaitForRequests(cloudsim::kBaseService, "/point/nameadd", 1));
  ASSERT_EQ(Module().GetDevDotNameList(), 1);
  // The cache pointer stays null until the names have arrived, so it serves as the sign that the
  // answer was handled.
  ASSERT_TRUE(PumpUntil([&] { return Module().GetDevDotCache() != nullptr; }));
  ASSERT_EQ(Module().GetDevDotCache()->DotNames().size(), 1u);
  EXPECT_EQ(Module().GetDevDotCache()->DotNames()[0].point_name, "entrance");
  ASSERT_EQ(Module().GetDevDotNameList(), 1);
  Bed().loop().Pump();
  EXPECT_EQ(Asked("/point/namelist"), 1u);
}

// The preset requests of a window that already shows the channel's stream,
// or of a window or device a tour holds, do nothing and answer 0.
TEST_F(Presets, AWindowThatShowsTheStreamOrATourWindowIsRefused) {
  EXPECT_EQ(Module().GetDevDotList("no-such-key", WindowHandle(kPresetWnd), kCameraId, kPresetChannel, 0, 0), 0);

  PlayWndInfo window = PlayLive();
  PlayRequest shown{};
  play_request::SetWindow(shown, kPresetWnd);
  shown.stChannel = ChannelOf(kPresetChannel);
  // The request holds just the window and the channel, which is what the slot would build, so the
  // two compare equal and the list is not asked for.
  Module().Registry().SetWindowRequests(kPresetWnd, {shown});
  EXPECT_EQ(ListDots(), 0) << "the window's request is the one the slot would build";
  EXPECT_EQ(Module().GetDevDotWatcher(key_.c_str(), WindowHandle(kPresetWnd), kCameraId, kPresetChannel, 0, 0), 0);

  window.emState = em_GroupTour;
  Module().Registry().AddPlayWnd(window);
  // The window's request is replaced by a different one, so that the refusal below comes from the
  // tour state and not from the match tested above.
  Module().Registry().SetWindowRequests(kPresetWnd, {playertest::Request(kPresetWnd, key_.c_str())});
  EXPECT_EQ(ListDots(), 0);
  Bed().loop().Pump();
  // The setup stores presets but lists none, so the count can be compared with zero outright.
  EXPECT_EQ(Asked("/point/listpoint"), 0u);
  EXPECT_EQ(CountOf(WM_HUB_DEV_DOT_LIST_RSP), 0u);
}

}  // namespace
