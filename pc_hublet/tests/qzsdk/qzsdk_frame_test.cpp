// The player module's frame: its slot order, the facade's start-up and
// shut-down (missing, fake and real), the report settings handed on, and
// the read-only queries of the registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "hublet/wm_hub_ids.h"
#include "modules/qzsdk/play/player_module.h"
#include "modules/qzsdk/qzsdk_module.h"
#include "modules/qzsdk/qzsdk_module_peers.h"
#include "modules/qzsdk/qzsdk_native_provider.h"
#include "modules/qzsdk/qzsdk_slot_table.h"
#include "player_bed/player_bed.h"
#include "player_test_records.h"
#include "vexor/testsupport/temp_dir.h"
#include "vtable_index.h"

namespace {

// Pairs the slot number a method is listed under with the position it really has in the class's
// virtual table.
struct QzSdkSlotRow {
  int slot;
  ptrdiff_t actual;
  const char* name;
};

// The module's slot numbers count one destructor slot; the ABI has two.
#define VEXOR_QZSDK_SLOT_ROW(slot, name) {slot, hubtest::VtableIndexOf(&CQzSdk::name) - 1, #name},
// The rows are generated from the slot list, so a method added there is checked here too. For
// example, a method at table index 2, behind the two destructor entries, gives slot 1.
const QzSdkSlotRow kQzSdkSlots[] = {VEXOR_QZSDK_SLOTS(VEXOR_QZSDK_SLOT_ROW)};

// A virtual method inserted, removed or moved in CQzSdk shifts those behind it, and the printed
// name tells which rows no longer fit.
TEST(QzSdkSlots, EveryOperationSitsInItsSlot) {
  for (const QzSdkSlotRow& row : kQzSdkSlots) EXPECT_EQ(row.actual, row.slot) << row.name;
}

// 181 different numbers with 1 as the smallest and 181 as the largest leave no room for a gap.
TEST(QzSdkSlots, TheTableNamesEverySlotOnce) {
  std::set<int> slots;
  for (const QzSdkSlotRow& row : kQzSdkSlots) EXPECT_TRUE(slots.insert(row.slot).second) << row.slot;
  ASSERT_EQ(slots.size(), 181u);
  EXPECT_EQ(*slots.begin(), 1);
  EXPECT_EQ(*slots.rbegin(), 181);
}

constexpr uint32_t kFrameWnd = 0x20001;

// The tests make their own module, so that a provider can be put in place before Init. The loop
// and relay are fixture members and so outlive that module.
class QzSdkInitTest : public ::testing::Test {
 protected:
  playerbed::GuiLoop loop_;
  playerbed::RecordingRelay relay_;
};

TEST_F(QzSdkInitTest, WithoutTheFacadeLibraryInitSucceedsAndThePlayerHasNoNativeSide) {
  NativeSdkLibrary missing(L"QZNoSuchFacade.dll");
  // Has to come before Init, which takes the facade from the provider set at that time.
  SetNativeSdkProvider(&missing);
  {
    CQzSdk module;
    EXPECT_EQ(module.Init(), 1);
    EXPECT_EQ(module.Native(), nullptr);
    EXPECT_STREQ(module.GetNativeVersion(), "");
    ReportInfo info{"os", "app4.9.1", "7"};
    module.SetReportInfo(&info);
    // The record goes straight into the registry, since no camera can be opened without a facade.
    module.Registry().AddPlayWnd(playertest::Window(kFrameWnd, "sn"));
    EXPECT_EQ(module.StopPlayerWindow(WindowHandle(kFrameWnd), 0), 0) << "the bookkeeping runs without a facade";
    EXPECT_EQ(relay_.Of(WM_HUB_PLAY_STOPPED).size(), 1u);
    EXPECT_EQ(module.UnInit(), -1) << "no window left: StopAllPlayer's answer";
  }
  // The inner block has already destroyed the module, so the provider is taken back while
  // `missing` still exists and with no module left to use it.
  SetNativeSdkProvider(nullptr);
}

TEST_F(QzSdkInitTest, ASecondInitStopsEveryWindowAndMakesAFreshFacade) {
  // Declared before the module, so it is destroyed after it and can still count the facades that
  // went.
  playerbed::FakeNativeProvider provider;
  CQzSdk module;
  ReportInfo info{"Linux 6", "app4.9.1", "1234"};
  module.SetReportInfo(&info);  // before the facade exists, as at login
  ASSERT_EQ(module.Init(), 1);
  playerbed::FakeNativeSdk* first = provider.Last();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->ReportInfo().third, "1234") << "the kept settings reach the facade Init makes";
  EXPECT_EQ(first->CallsOf("setCallback").size(), 1u);
  EXPECT_EQ(first->CallsOf("setLocalPath").size(), 1u);
  EXPECT_STREQ(module.GetNativeVersion(), "fake-native 1.0");

  PlayWndInfo live = playertest::Window(kFrameWnd, "sn", "dev");
  live.nRate = 3;
  module.Registry().AddPlayWnd(live);
  // The second Init first takes the old facade down: the window is stopped through it, its
  // callback is cleared and it is destroyed. Only then does the count of created facades matter:
  // two made, one gone.
  EXPECT_EQ(module.Init(), 1);
  // The device id "dev" and the rate 3 from the record come back in the noted call, so the stop
  // was built from this window.
  EXPECT_EQ(first->CallsOf("stopPlay"), (std::vector<std::string>{"stopPlay dev/0/3"}));
  EXPECT_EQ(first->CallsOf("setCallback null").size(), 1u);
  EXPECT_EQ(provider.Destroyed(), 1);
  EXPECT_EQ(provider.Created(), 2);
  EXPECT_NE(provider.Last(), first);
  EXPECT_EQ(module.GetPlayWndCount(), 0);
  EXPECT_EQ(relay_.Of(WM_HUB_PLAY_STOPPED).size(), 1u);
  module.UnInit();
  EXPECT_EQ(module.Native(), nullptr);
  EXPECT_EQ(provider.Destroyed(), 2);
}

// Gives the position of the first matching call, or calls.size() when there is none; the test
// below uses that value to mean "not found".
size_t IndexOf(const std::vector<std::string>& calls, const std::string& call) {
  return static_cast<size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
}

// The client's close (or a second sign-in) takes the facade away while the
// player thread may be opening a camera through it: the media libraries
// went from under the open, which then called into unloaded code.
TEST_F(QzSdkInitTest, TheFacadeGoesOnlyOnceTheOpenRunningThroughItHasEndedAndQueuedPlaysAreDropped) {
  playerbed::FakeNativeProvider provider;
  CQzSdk module;
  ASSERT_EQ(module.Init(), 1);
  playerbed::FakeNativeSdk* facade = provider.Last();
  ASSERT_NE(facade, nullptr);
  // Set before the first command is posted, so that the open stays inside the facade until
  // LetOpenLinksGo.
  facade->HoldOpenLinks();
  PlayerTask task;
  task.window = kFrameWnd;
  task.sdk = module.Native();
  task.playMode = kPlayModeGbLink;
  const DeviceChannel opening{"gb-1", 1, QZ_LINK_GB28181};
  const DeviceChannel queued{"gb-2", 1, QZ_LINK_GB28181};
  PlayerModule& commands = module.Threads().Commands();
  commands.PostCommand(PlayerModule::kStartPlayer, &opening, &task);
  // Without this wait UnInit could start before the open has reached the facade, and the test
  // would not show the overlap it is about.
  ASSERT_TRUE(vextest::WaitUntil([&] { return facade->AnOpenLinkIsHeld(); }, 30000)) << "the open under way";
  // The player thread is still held in the first open, so this command can only wait in the queue.
  commands.PostCommand(PlayerModule::kStartPlayer, &queued, &task);

  std::atomic<bool> unInitEnded{false};
  // UnInit blocks until the open ends, so it runs on a second thread; called here, it would keep
  // this thread from ever letting the open go.
  std::future<void> unInit = std::async(std::launch::async, [&] {
    module.UnInit();
    unInitEnded = true;
  });
  // Without the wait for the open, the facade goes at once: its end is
  // looked for a while before the open is let go.
  vextest::WaitUntil([&] { return unInitEnded.load(); }, 2000);
  // Reached whether or not UnInit ended early: the wait above does not check its result, and the
  // order is judged from the call list. In the expected run the full 2000 ms pass first.
  facade->LetOpenLinksGo();
  unInit.get();

  const std::vector<std::string> calls = facade->Calls();
  const size_t openEnded = IndexOf(calls, "openLink ends");
  const size_t callbackTaken = IndexOf(calls, "setCallback null");
  // Both calls must be present before their positions are compared, because a missing one would
  // show up as calls.size().
  ASSERT_LT(openEnded, calls.size());
  ASSERT_LT(callbackTaken, calls.size());
  EXPECT_LT(openEnded, callbackTaken) << "the facade was taken down during the open";
  EXPECT_EQ(provider.Destroyed(), 1);
  EXPECT_EQ(IndexOf(calls, "openLink gb-2/1/2"), calls.size())
      << "the play queued behind the open never reaches the going facade";
}

// On the process clock: the facade's own threads pace on it.
TEST(QzSdkRealFacade, StartsAndGoes) {
  CQzSdk module;
  ASSERT_EQ(module.Init(), 1);
  ASSERT_NE(module.Native(), nullptr) << "libQZNativeSDK.so beside the program";
  EXPECT_STRNE(module.GetNativeVersion(), "");
  // With the facade loaded UnInit answers 0, where the run without the library got -1.
  EXPECT_EQ(module.UnInit(), 0);
  EXPECT_EQ(module.Native(), nullptr);
}

class QzSdkQueryTest : public ::testing::Test {
 protected:
  playerbed::PlayerBed bed_;
  CQzSdk& module() { return bed_.module(); }
};

// The two records differ in state, group and device id, so each query can match only one of them.
TEST_F(QzSdkQueryTest, WindowQueriesCopyRecordsAndZeroTheOutputWhenNothingMatches) {
  PlayWndInfo tour = playertest::Window(kFrameWnd, "a", "da", em_RotateTour);
  std::strcpy(tour.achGroupName, "north");
  tour.nTourPaused = 1;
  tour.nDeviceAutoId = 11;
  PlayWndInfo live = playertest::Window(kFrameWnd + 1, "b", "db", em_RVC);
  live.nDeviceAutoId = 22;
  bed_.AddPlaying(tour);
  bed_.AddPlaying(live);

  PlayWndInfo out;
  // Filled with a pattern so that the zeros after the failed lookup must come from the query
  // itself.
  std::memset(&out, 0x5a, sizeof(out));
  EXPECT_EQ(module().GetHwndPlayState(WindowHandle(0x999), &out), em_NoPlay);
  EXPECT_EQ(out.hWnd, 0u);
  EXPECT_EQ(out.nVolume, 0);
  EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kFrameWnd + 1), &out), em_RVC);
  EXPECT_STREQ(out.achDeviceSn, "b");
  EXPECT_EQ(module().GetGroupPlayState("north", &out), em_RotateTour);
  EXPECT_EQ(module().GetGroupPlayState("south", &out), em_NoPlay);
  EXPECT_TRUE(module().IsRotatePollPaused());
  EXPECT_EQ(module().GetPlayWndCount(), 2);
  EXPECT_EQ(module().HasPlayWndInState(em_RotateTour), 1);
  EXPECT_EQ(module().HasPlayWndInState(em_Playback), 0);
  // The 5 put in beforehand shows that the call appends. Device 22 is added for the live window,
  // while 11 of the tour is left out.
  std::vector<int32_t> ids{5};
  module().GetLiveDeviceIds(&ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{5, 22})) << "appended, live records only";
  std::vector<PlayWndInfo> list;
  EXPECT_EQ(module().GetPlayWndList(&list), &list);
  EXPECT_EQ(list.size(), 2u);
}

TEST_F(QzSdkQueryTest, ChannelQueriesFindTheWindowByItsRequests) {
  PlayWndInfo live = playertest::Window(kFrameWnd, "sn-c", "dc");
  live.nStoreId = 3;
  live.nDeviceAutoId = 44;
  live.nChannelIndex = 2;
  bed_.AddPlaying(live);
  EXPECT_EQ(module().FindPlayWndBySn("sn-c"), WindowHandle(kFrameWnd));
  EXPECT_EQ(module().FindPlayWndBySn("other"), nullptr);
  // All three of store, auto id and channel have to match here; store 4 with the same device and
  // channel finds nothing.
  EXPECT_EQ(module().FindPlayWndByChannel(3, 44, 2), WindowHandle(kFrameWnd));
  EXPECT_EQ(module().FindPlayWndByChannel(0, 44, 2), WindowHandle(kFrameWnd)) << "store 0: auto id and channel";
  EXPECT_EQ(module().FindPlayWndByChannel(4, 44, 2), nullptr);
  PlayWndInfo out{};
  EXPECT_EQ(module().GetChannelPlayState(3, 44, 2, &out), em_RVC);
  EXPECT_STREQ(out.achDeviceSn, "sn-c");
  // Starts with three empty entries, so a size of 1 proves that the old content was replaced.
  std::vector<PlayRequest> requests(3);
  module().GetPlayRequests(&requests, WindowHandle(kFrameWnd));
  EXPECT_EQ(requests.size(), 1u) << "replaced, not appended";
}

TEST_F(QzSdkQueryTest, SavedAndResumeListsAreCopies) {
  bed_.AddPlaying(playertest::Window(kFrameWnd, "s1"));
  module().SavePlayWndList();
  // Emptying the registry's windows after the save shows that the saved list does not depend on
  // them.
  module().Registry().ClearPlayWnds();
  std::vector<PlayWndInfo> saved;
  module().GetSavedPlayWndList(&saved);
  ASSERT_EQ(saved.size(), 1u);
  PlayWndInfo resume = playertest::Window(kFrameWnd + 5, "r");
  module().AddResumeWnd(&resume);
  // A null record is ignored, which is why the list below holds one entry.
  module().AddResumeWnd(nullptr);
  std::vector<PlayWndInfo> resumed;
  module().GetResumeWndList(&resumed);
  ASSERT_EQ(resumed.size(), 1u);
  const HWND window = WindowHandle(kFrameWnd + 5);
  module().RemoveResumeWnd(&window);
  // The vector still holds the entry read before, so finding it empty also shows that the getter
  // replaces its content.
  module().GetResumeWndList(&resumed);
  EXPECT_TRUE(resumed.empty());
}

TEST_F(QzSdkQueryTest, ACachedTokenAnswersAtOnceAndAnUnknownChannelLeavesTheBufferAlone) {
  DeviceTokenInfo token{};
  token.nDeviceAutoId = 9;
  token.nLiveChannelId = 1;
  std::strcpy(token.achSerial, "cached-sn");
  module().Registry().AddToken(token);
  // The two pointers are mere marks. The second one, 0x88, comes back as the lParam of the answer.
  module().GetDeviceToken("cached-sn", reinterpret_cast<void*>(0x77), true, reinterpret_cast<void*>(0x88));
  const std::vector<playerbed::Told> answers = bed_.relay().Of(WM_HUB_DEVICE_TOKEN_RSP);
  ASSERT_EQ(answers.size(), 1u) << "sent before the call returns";
  EXPECT_EQ(answers[0].lParam, 0x88);

  DeviceTokenInfo out;
  // Unlike the window query, a miss writes nothing here: channel 2 is not cached, so the four 0x33
  // bytes of the id still read as 0x33333333.
  std::memset(&out, 0x33, sizeof(out));
  EXPECT_EQ(module().GetDeviceTokenInfo(9, 2, &out), 0);
  EXPECT_EQ(out.nDeviceAutoId, 0x33333333);
  EXPECT_EQ(module().GetDeviceTokenInfo(9, 1, &out), 1);
  EXPECT_STREQ(out.achSerial, "cached-sn");
}

TEST_F(QzSdkQueryTest, TheAdapterTextIsCutAndTheTextBehindItReturned) {
  // Holds two texts in a row: 300 letters at 0 to 299, a terminator at 300, then "b" at 301 with
  // its own terminator.
  char texts[300 + 3] = {};
  std::memset(texts, 'a', 300);
  std::strcpy(texts + 301, "b");
  // The returned pointer follows the full first text, not the 255 characters kept of it, so it
  // lands on index 301.
  EXPECT_EQ(module().SetStartParam(texts), texts + 301);
  EXPECT_EQ(std::strlen(module().AdapterText()), 255u);
  EXPECT_EQ(module().SetStartParam(nullptr), nullptr);
}

}  // namespace
