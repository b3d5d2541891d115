// The channels with the cash overlay on: Cashinfo.db's bytes, duplicates,
// removals, foreign and cut files, the account the map belongs to, the
// cash right, and the trade requests and trade routing against the fake
// player module.
#include <vexor/base/debug_output.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <iterator>
#include <string>

#include "video/overlays/cash_info_cache.h"
#include "testkit/fake_fixture.h"
#include "video/video_play_controller.h"
#include "video/cells/video_wnd_lists.h"

namespace {

// The characters go to the even bytes of a zeroed 64-byte field, which is UTF-16 little-endian.
// The 16 characters take bytes 0 to 31; the loop stops before the closing null, as the rest is
// zero already.
std::string CashTestHeader() {
  std::string header(64, '\0');
  const char text[] = "Cash Version 1.6";
  for (size_t i = 0; i + 1 < sizeof(text); ++i) header[2 * i] = text[i];
  return header;
}

// The fill value marks the area, so a test can tell which of two records for the same channel was
// kept.
DeviceAreaInfo CashTestArea(uint32_t store, int32_t device, int32_t channel, uint8_t fill = 0) {
  DeviceAreaInfo record{};
  record.dwStoreId = store;
  record.dwDeviceAutoId = device;
  record.dwChannelId = channel;
  std::memset(record.abAreaData, fill, sizeof(record.abAreaData));
  return record;
}

// The file holds each record as its bytes in memory, so a test builds the expected contents by
// joining these strings behind the header.
std::string CashTestBytes(const DeviceAreaInfo& record) {
  return std::string(reinterpret_cast<const char*>(&record), sizeof(record));
}

// A file that cannot be opened reads as an empty string. Binary mode keeps line-end translation
// away from the record bytes.
std::string CashTestRead(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The parent folder is made first because SetUp removes it. The unnamed stream closes at the end
// of its statement, so the bytes are written before the cache reads the file.
void CashTestWrite(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Made-up handles that serve as keys; their values are small enough to survive the 32-bit hWnd and
// nKey fields.
HWND CashTestWindow(uintptr_t value) { return reinterpret_cast<HWND>(value); }

class FrontdeskCashInfoCacheTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // Files left by an earlier run would otherwise be loaded as the channels of these accounts.
    for (const char* account : {"cash-alice", "cash-bob"}) std::filesystem::remove_all(UserFolder(account));
    ResetCashInfoCache();
    SignIn("cash-alice");
    hub().Script("HubletLogin.HasRight", 1);
  }
  void TearDown() override {
    // The cache, the playback list and the play controller are singletons, so whatever a test
    // leaves in them would reach the next one.
    ResetCashInfoCache();
    ReplayWndList::GetInstance()->windows.clear();
    VideoPlayController::GetInstance()->SetCellWindows({});
    FrontdeskUiTest::TearDown();
  }
  // Changes only the account the login module reports. The cache is not told, which lets a test
  // check that it notices the change by itself.
  void SignIn(const char* account) {
    hub().login().lastLogin = SdkLoginParam{};
    std::strcpy(hub().login().lastLogin.achUser, account);
  }
  static std::filesystem::path UserFolder(const std::string& account) {
    return vexbase::DataFolder() + "Users/" + account;
  }
  static std::filesystem::path FileOf(const std::string& account) { return UserFolder(account) / "Cashinfo.db"; }
  CashInfoCache& cache() { return *CashInfoCache::GetInstance(); }
  // The window shows the channel (its serial "SN-<store>-<device>-<channel>",
  // which the device module knows).
  void Plays(HWND window, uint32_t store, int32_t device, int32_t channel, int state) {
    // Two entries tie a window to a channel: the device module leads from the serial to store,
    // device and channel, and the player module from the window to the serial and play state. A
    // second call for the same window replaces its state.
    const std::string serial =
        "SN-" + std::to_string(store) + "-" + std::to_string(device) + "-" + std::to_string(channel);
    SdkChannelInfo known{};
    known.nStoreId = static_cast<int32_t>(store);
    known.nDeviceAutoId = device;
    known.nChannelId = channel;
    vexbase::CopyToField(serial, known.achSerial, sizeof(known.achSerial));
    hub().device().channels[serial] = known;
    PlayWndInfo record{};
    record.hWnd = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
    record.nStoreId = static_cast<int32_t>(store);
    record.nDeviceAutoId = device;
    record.nChannelIndex = channel;
    record.emState = state;
    vexbase::CopyToField(serial, record.achDeviceSn, sizeof(record.achDeviceSn));
    hub().qzsdk().playStates[window] = record;
  }
};

// Records are ordered by store, 3 before 9, and within store 9 in the order they were added. The
// second record for 9/7/2 is ignored, so the area filled with 0xA5 stays and 0xEE never reaches
// the file.
TEST_F(FrontdeskCashInfoCacheTest, TheFileHoldsTheHeaderThenTheRecordsByStoreOnceEach) {
  cache().Load();
  cache().AddArea(CashTestArea(9, 7, 2, 0xA5));
  cache().AddArea(CashTestArea(3, 5, 1, 0x11));
  cache().AddArea(CashTestArea(9, 8, 1));
  cache().AddArea(CashTestArea(9, 7, 2, 0xEE));  // the same channel again
  EXPECT_TRUE(cache().Active());
  EXPECT_EQ(CashTestRead(FileOf("cash-alice")), CashTestHeader() + CashTestBytes(CashTestArea(3, 5, 1, 0x11)) +
                                                    CashTestBytes(CashTestArea(9, 7, 2, 0xA5)) +
                                                    CashTestBytes(CashTestArea(9, 8, 1)));
  EXPECT_FALSE(std::filesystem::exists(FileOf("cash-alice").string() + ".tmp"));

  // These calls take channels out, and the file is written again without a separate save. Of the
  // three records only 9/8/1 remains; the call for store 4 changes nothing.
  cache().UpdateArea(CashTestArea(3, 5, 1));
  cache().UpdateArea(CashTestArea(9, 7, 2));
  cache().UpdateArea(CashTestArea(4, 1, 1));  // a store without an entry
  EXPECT_EQ(cache().Channels().count(3), 0u) << "its last channel removed the store";
  EXPECT_EQ(CashTestRead(FileOf("cash-alice")), CashTestHeader() + CashTestBytes(CashTestArea(9, 8, 1)));
}

// The 100 trailing bytes are less than a record of 1776, so two channels are loaded and the rest
// is dropped.
TEST_F(FrontdeskCashInfoCacheTest, AFileIsReadBackWithItsCutLastRecordLeftOut) {
  CashTestWrite(FileOf("cash-alice"), CashTestHeader() + CashTestBytes(CashTestArea(5, 1, 1, 0x42)) +
                                          CashTestBytes(CashTestArea(5, 2, 1)) + std::string(100, 'z'));
  cache().Load();
  ASSERT_EQ(cache().Channels().count(5), 1u);
  ASSERT_EQ(cache().Channels().at(5).size(), 2u);
  EXPECT_EQ(cache().Channels().at(5)[0].abAreaData[1763], 0x42) << "the area layout is carried";
  // An added channel before any Load reads the file first, so nothing
  // already there is lost.
  ResetCashInfoCache();
  cache().AddArea(CashTestArea(6, 1, 1));
  // Two records from the file and the added one make 64 + 5328 = 5392 bytes; the cut tail is not
  // written back.
  EXPECT_EQ(CashTestRead(FileOf("cash-alice")).size(), 64u + 3 * 1776);
}

TEST_F(FrontdeskCashInfoCacheTest, AForeignOrShortFileIsSetAsideAndLogged) {
  std::string otherVersion = CashTestHeader();
  // Character 15 of the header text sits at byte 30, so this turns the 6 of the version into a 5
  // and leaves the length as it was.
  otherVersion[2 * 15] = '5';  // "Cash Version 1.5"
  const std::string cases[] = {otherVersion + CashTestBytes(CashTestArea(5, 1, 1)), std::string(10, 'C')};
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    ResetCashInfoCache();
    // Removed for each case, so that the copy compared below comes from this Load.
    std::filesystem::remove(FileOf("cash-alice").string() + ".foreign");
    CashTestWrite(FileOf("cash-alice"), bytes);
    // Has to exist before Load, or the logged line would not be captured.
    vexbase::DebugOutputCapture debug;
    cache().Load();
    EXPECT_TRUE(cache().Channels().empty());
    EXPECT_FALSE(std::filesystem::exists(FileOf("cash-alice")));
    EXPECT_EQ(CashTestRead(FileOf("cash-alice").string() + ".foreign"), bytes) << "kept, not deleted";
    bool logged = false;
    for (const std::string& line : debug.Lines()) logged = logged || line.find("Cashinfo.db has no cash header") == 0;
    EXPECT_TRUE(logged);
  }
}

// The file is valid and its channel plays live in a cell, so the missing right alone accounts for
// the empty map and the absent requests.
TEST_F(FrontdeskCashInfoCacheTest, WithoutTheCashRightNothingIsReadOrAsked) {
  CashTestWrite(FileOf("cash-alice"), CashTestHeader() + CashTestBytes(CashTestArea(5, 1, 1)));
  hub().login().missingRights = {CashInfoCache::kCashOverlayRight};
  const HWND cell = CashTestWindow(0x5101);
  VideoPlayController::GetInstance()->SetCellWindows({cell});
  Plays(cell, 5, 1, 1, em_RVC);
  cache().Load();
  EXPECT_TRUE(cache().Channels().empty());
  cache().Rebuild();
  EXPECT_TRUE(hub().qzsdk().tradeRequests.empty());
}

// Each account has its own file, and the map must belong to the account signed in at the moment of
// the call. Otherwise the channels of one user would be written into the file of another.
TEST_F(FrontdeskCashInfoCacheTest, AnotherAccountNeverSeesOrWritesTheChannelsOfTheLast) {
  cache().Load();
  cache().AddArea(CashTestArea(9, 7, 2));
  ResetCashInfoCache();  // logout
  SignIn("cash-bob");
  cache().Load();
  EXPECT_TRUE(cache().Channels().empty());
  cache().AddArea(CashTestArea(4, 4, 1));
  EXPECT_EQ(CashTestRead(FileOf("cash-bob")), CashTestHeader() + CashTestBytes(CashTestArea(4, 4, 1)));
  EXPECT_EQ(CashTestRead(FileOf("cash-alice")), CashTestHeader() + CashTestBytes(CashTestArea(9, 7, 2)));
  // A change of account without the logout is followed too.
  SignIn("cash-alice");
  // Without a reset in between, the map still holds bob's channel 4/4/1. The cache has to switch
  // to alice's file before it takes 9/7/2 out; her file then shrinks to the header and bob's stays
  // as it was.
  cache().UpdateArea(CashTestArea(9, 7, 2));
  EXPECT_EQ(CashTestRead(FileOf("cash-alice")), CashTestHeader());
  EXPECT_EQ(CashTestRead(FileOf("cash-bob")), CashTestHeader() + CashTestBytes(CashTestArea(4, 4, 1)));
}

// A request needs both an overlay channel and a window among the client's cells. Device 4 and
// store 8 have the overlay but play nowhere, and the playback window does not count until it is in
// the playback list.
TEST_F(FrontdeskCashInfoCacheTest, TradesAreAskedForOverlayChannelsPlayingInTheClientsCells) {
  const HWND live = CashTestWindow(0x5201);
  const HWND replay = CashTestWindow(0x5202);
  const HWND foreign = CashTestWindow(0x5203);
  cache().Load();
  for (int device : {1, 2, 3, 4}) cache().AddArea(CashTestArea(7, device, 1));
  cache().AddArea(CashTestArea(8, 9, 1));
  VideoPlayController::GetInstance()->SetCellWindows({live});
  Plays(live, 7, 1, 1, em_RVC);
  Plays(replay, 7, 2, 1, em_Playback);
  Plays(foreign, 7, 3, 1, em_RVC);  // a window that is not one of the cells
  cache().Rebuild();
  EXPECT_EQ(hub().qzsdk().tradeRequests, std::vector<HWND>{live});
  // A playback cell that came after the cache was created counts at once.
  ReplayWndList::GetInstance()->windows.push_back(replay);
  hub().qzsdk().tradeRequests.clear();
  cache().Rebuild();
  EXPECT_EQ(hub().qzsdk().tradeRequests, (std::vector<HWND>{live, replay}));
  // No POS machine known for the window: the store's bindings are asked.
  hub().Script("HubletQzSdk.SendTradeInfo", -1);
  cache().Rebuild();
  // One request for each of the two windows, though both show store 7.
  EXPECT_EQ(hub().CallCount("HubletDevice.RequestPosBind"), 2);
}

// Requests go by window and not by channel: stopping at the first cell that shows 7/1/1 would
// leave the second without receipts.
TEST_F(FrontdeskCashInfoCacheTest, OneChannelShownInTwoCellsHasItsTradesAskedForEach) {
  const HWND first = CashTestWindow(0x5211);
  const HWND second = CashTestWindow(0x5212);
  const HWND other = CashTestWindow(0x5213);
  cache().Load();
  cache().AddArea(CashTestArea(7, 1, 1));
  VideoPlayController::GetInstance()->SetCellWindows({first, second, other});
  Plays(first, 7, 1, 1, em_RVC);
  Plays(second, 7, 1, 1, em_RVC);
  Plays(other, 7, 6, 1, em_RVC);  // a channel without the overlay
  cache().Rebuild();
  EXPECT_EQ(hub().qzsdk().tradeRequests, (std::vector<HWND>{first, second}));
  auto trade = std::make_unique<TradeInfo>();
  trade->nStoreId = 7;
  for (const HWND cell : {first, second}) {
    // nKey holds the window handle cut to 32 bits, and it decides which cell a trade belongs to.
    trade->nKey = static_cast<int32_t>(reinterpret_cast<uintptr_t>(cell));
    EXPECT_EQ(cache().OnAreaInfo(*trade), 1) << "the receipt goes to each cell's own trades";
  }
  trade->nKey = static_cast<int32_t>(reinterpret_cast<uintptr_t>(other));
  EXPECT_EQ(cache().OnAreaInfo(*trade), 0);
}

// A trade names a store and a window, and OnAreaInfo returns how many times it was forwarded. Both
// have to match: the right store in another window gives 0, and so does the right window showing
// another store. In the playback cases the window is in no cell list and channel 7/5/3 has no
// overlay, yet the trade goes through because the window plays back a store that has overlay
// channels.
TEST_F(FrontdeskCashInfoCacheTest, ATradeIsForwardedOnlyWhenItsOwnWindowShowsTheStore) {
  const HWND cell = CashTestWindow(0x5301);
  const HWND replay = CashTestWindow(0x5302);
  cache().Load();
  cache().AddArea(CashTestArea(7, 1, 1));
  cache().AddArea(CashTestArea(9, 4, 1));
  VideoPlayController::GetInstance()->SetCellWindows({cell});
  auto trade = std::make_unique<TradeInfo>();
  struct RouteCase {
    const char* what;
    int32_t store;
    HWND window;
    std::function<void()> arrange;
    int forwarded;
  };
  const RouteCase cases[] = {
      {"a store without overlay channels", 8, cell, [&] { Plays(cell, 8, 1, 1, em_RVC); }, 0},
      {"the store's channel plays nowhere", 7, cell, [] {}, 0},
      {"the trade's cell shows the channel live", 7, cell, [&] { Plays(cell, 7, 1, 1, em_RVC); }, 1},
      {"the trade's cell shows the channel back", 7, cell, [&] { Plays(cell, 7, 1, 1, em_Playback); }, 1},
      {"the trade's cell shows another store's overlay channel", 7, cell, [&] { Plays(cell, 9, 4, 1, em_RVC); }, 0},
      {"the channel plays live in another window only", 7, cell,
       [&] { Plays(CashTestWindow(0x5399), 7, 1, 1, em_RVC); }, 0},
      {"the trade's window plays the store back", 7, replay, [&] { Plays(replay, 7, 5, 3, em_Playback); }, 1},
      {"the trade's window plays another store", 7, replay, [&] { Plays(replay, 9, 5, 3, em_Playback); }, 0},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, so that only the windows arranged below are playing.
    hub().qzsdk().playStates.clear();
    c.arrange();
    trade->nStoreId = c.store;
    trade->nKey = static_cast<int32_t>(reinterpret_cast<uintptr_t>(c.window));
    EXPECT_EQ(cache().OnAreaInfo(*trade), c.forwarded);
  }
}

}  // namespace
