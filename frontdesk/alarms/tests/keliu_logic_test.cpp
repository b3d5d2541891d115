// The customer-flow cache on the fake: keliu.db fixtures (good, short,
// foreign header, partial last record) in the user folder, the account a
// cache belongs to, the flow request of the channels on screen, each
// answer handed to the cells that play that store's cached channels only,
// and timer 5315 on the main window on the manual clock.
#include <hublet/play_wnd_info.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "alarms/store_keep_data.h"
#include "base/stores/keliu_logic.h"
#include "shell/main_wnd/leave_daemon.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "tests/main_wnd_fixture.h"

namespace {

// Checks the customer-flow cache from both ends: as bytes in a file and as messages to the windows
// that play a channel. Records built here are written to the file or added to the cache, the fake
// player module says which window plays what, and the requests and the messages received are then
// counted. The cache is a singleton and is reset around each test. Its file path follows the
// signed-in account, so the account must be set before the file is written or loaded.
DeviceAreaInfo KeliuRecord(uint32_t store, uint32_t device, uint32_t channel, uint8_t fill = 0) {
  DeviceAreaInfo record{};
  record.dwStoreId = store;
  record.dwDeviceAutoId = device;
  record.dwChannelId = channel;
  std::memset(record.abAreaData, fill, sizeof(record.abAreaData));
  return record;
}

// The text is laid out as 16-bit characters, low byte first, and the rest of the header stays
// zero. 'K' (0x4B) becomes the bytes 4B 00. The text must fit, since its length is not checked:
// two bytes a character, at most kHeaderBytes.
std::string KeliuHeader(const std::u16string& text) {
  std::string header(CKeliuLogic::kHeaderBytes, '\0');
  for (size_t k = 0; k < text.size(); ++k) {
    header[2 * k] = static_cast<char>(text[k] & 0xFF);
    header[2 * k + 1] = static_cast<char>(text[k] >> 8);
  }
  return header;
}

// The record's memory as it stands, which is also how the file holds it; that is what lets the
// tests compare whole files.
std::string KeliuBytes(const DeviceAreaInfo& record) {
  return std::string(reinterpret_cast<const char*>(&record), sizeof(record));
}

class FrontdeskKeliuLogicTest : public MainWndFixture {
 protected:
  // Reset is called on both sides of a test because the singleton outlives it: before, against
  // what earlier tests left, and after, while the main-window fixture still stands.
  void SetUp() override {
    MainWndFixture::SetUp();
    CKeliuLogic::GetInstance()->Reset();
  }
  void TearDown() override {
    CKeliuLogic::GetInstance()->Reset();
    MainWndFixture::TearDown();
  }
  // Writes to the file of whoever is signed in at this moment. The folder is made first, because
  // opening a file for writing does not create it. The stream is a temporary, so the file is
  // closed when the statement ends.
  static void WriteCache(const std::string& bytes) {
    const std::string path = CKeliuLogic::CachePath();
    ASSERT_TRUE(vexbase::EnsureFolder(std::filesystem::path(path).parent_path().string()));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  // A missing file reads as an empty string.
  static std::string ReadCache() {
    std::ifstream file(CKeliuLogic::CachePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  // The error_code form reports a failure as false instead of throwing.
  static bool CacheExists() {
    std::error_code error;
    return std::filesystem::exists(CKeliuLogic::CachePath(), error);
  }
  // A window that plays (store, device, channel) live.
  void Plays(const RecordingTarget& cell, int store, int device, int channel) {
    PlayWndInfo info{};
    // Window handles have only 32 significant bits, so the cut loses nothing; the map below is
    // still keyed by the full handle.
    info.hWnd = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(cell.hwnd()));
    info.nStoreId = store;
    info.nDeviceAutoId = device;
    info.nChannelIndex = channel;
    info.emState = em_RVC;
    hub().qzsdk().playStates[cell.hwnd()] = info;
  }
  static int FlowsReceived(const RecordingTarget& cell) {
    int count = 0;
    // Only the draw-area message counts, as the window may receive others.
    for (const RecordingTarget::Received& got : cell.received()) count += got.msg == WM_UI_CELL_DRAW_AREA ? 1 : 0;
    return count;
  }
};

struct KeliuFileCase {
  const char* name;
  std::string bytes;
  size_t channels;
  // Whether the file is still there after loading: a wrong header deletes it, a cut-off last
  // record does not.
  bool fileStays;
};

TEST_F(FrontdeskKeliuLogicTest, KeliuDbFilesLoadTheirCompleteRecordsAndABadHeaderDeletesTheFile) {
  const std::string good = KeliuHeader(CKeliuLogic::kHeader) + KeliuBytes(KeliuRecord(7, 71, 1, 0xA5)) +
                           KeliuBytes(KeliuRecord(9, 91, 2));
  // 100 bytes are less than a record, so the first case loads two channels and drops the rest. The
  // third case cuts the header to 30 bytes. The last shows that the header text must match as a
  // whole.
  const KeliuFileCase cases[] = {
      {"two records and a partial one", good + std::string(100, 'x'), 2, true},
      {"header only", KeliuHeader(CKeliuLogic::kHeader), 0, true},
      {"short header", KeliuHeader(CKeliuLogic::kHeader).substr(0, 30), 0, false},
      {"foreign header", KeliuHeader(u"Cash Version 1.6") + KeliuBytes(KeliuRecord(7, 71, 1)), 0, false},
      {"longer text in the header", KeliuHeader(u"Keliu Version 1.65") + KeliuBytes(KeliuRecord(7, 71, 1)), 0, false},
  };
  for (const KeliuFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without the reset, the channels of the case before could be counted here.
    CKeliuLogic::GetInstance()->Reset();
    WriteCache(c.bytes);
    CKeliuLogic::GetInstance()->LoadCache();
    EXPECT_EQ(CKeliuLogic::GetInstance()->ChannelCount(), c.channels);
    EXPECT_EQ(CacheExists(), c.fileStays);
  }
  CKeliuLogic::GetInstance()->Reset();
  WriteCache(good);
  CKeliuLogic::GetInstance()->LoadCache();
  EXPECT_EQ(CKeliuLogic::GetInstance()->HasAreas(7, 71, 1), 1);
  EXPECT_EQ(CKeliuLogic::GetInstance()->HasAreas(9, 91, 2), 1);
  // Device 91, channel 2 is cached, but under store 9, so the store is part of the key.
  EXPECT_EQ(CKeliuLogic::GetInstance()->HasAreas(7, 91, 2), 0) << "a channel of another store is not this store's";
  // Saving writes the area bytes back as they were read.
  ASSERT_TRUE(CKeliuLogic::GetInstance()->SaveCache());
  EXPECT_EQ(ReadCache(), good);
}

TEST_F(FrontdeskKeliuLogicTest, AddingTwiceKeepsOneRecordAndRemovingTheLastLeavesTheHeader) {
  CKeliuLogic* cache = CKeliuLogic::GetInstance();
  cache->LoadCache();
  // Nothing calls SaveCache here: the sizes read below show that each add writes the file by
  // itself.
  cache->AddChannel(KeliuRecord(5, 51, 1));
  cache->AddChannel(KeliuRecord(5, 51, 1));
  cache->AddChannel(KeliuRecord(3, 31, 0));
  // Three adds, two of them the same channel, leave two records.
  EXPECT_EQ(cache->ChannelCount(), 2u);
  EXPECT_EQ(ReadCache().size(), CKeliuLogic::kHeaderBytes + 2 * sizeof(DeviceAreaInfo));
  // Ascending store id in the file.
  EXPECT_EQ(ReadCache().substr(CKeliuLogic::kHeaderBytes, sizeof(DeviceAreaInfo)), KeliuBytes(KeliuRecord(3, 31, 0)));
  EXPECT_GT(hub().CallCount("HubletQzSdk.GetChannelPlayState"), 0) << "each add looks for the channels on screen";
  std::error_code error;
  EXPECT_FALSE(std::filesystem::exists(CKeliuLogic::CachePath() + ".tmp", error)) << "the temporary file was renamed";
  cache->RemoveChannel(KeliuRecord(5, 51, 1));
  cache->RemoveChannel(KeliuRecord(3, 31, 0));
  EXPECT_EQ(cache->ChannelCount(), 0u);
  // With the last channel gone the file is rewritten as a bare header, not deleted, and so still
  // loads.
  EXPECT_EQ(ReadCache(), KeliuHeader(CKeliuLogic::kHeader));
}

TEST_F(FrontdeskKeliuLogicTest, AnotherAccountSigningInReadsItsOwnCache) {
  // The user name decides the cache path, so changing it between the writes gives two files, one
  // record for anna and two for boris.
  std::strcpy(hub().login().lastLogin.achUser, "anna");
  WriteCache(KeliuHeader(CKeliuLogic::kHeader) + KeliuBytes(KeliuRecord(1, 11, 1)));
  std::strcpy(hub().login().lastLogin.achUser, "boris");
  WriteCache(KeliuHeader(CKeliuLogic::kHeader) + KeliuBytes(KeliuRecord(2, 21, 1)) + KeliuBytes(KeliuRecord(2, 22, 1)));
  std::strcpy(hub().login().lastLogin.achUser, "anna");
  CKeliuLogic::GetInstance()->LoadCache();
  EXPECT_EQ(CKeliuLogic::GetInstance()->HasAreas(1, 11, 1), 1);
  std::strcpy(hub().login().lastLogin.achUser, "boris");
  // There is no reset before this second load. Loading must itself notice the other account and
  // drop anna's channel, or the count would be 3.
  CKeliuLogic::GetInstance()->LoadCache();
  EXPECT_EQ(CKeliuLogic::GetInstance()->HasAreas(1, 11, 1), 0);
  EXPECT_EQ(CKeliuLogic::GetInstance()->ChannelCount(), 2u);
}

TEST_F(FrontdeskKeliuLogicTest, TheFlowOfTheStoresOnScreenIsAskedAndEachAnswerReachesOnlyThatStoresCells) {
  CKeliuLogic* cache = CKeliuLogic::GetInstance();
  cache->LoadCache();
  RecordingTarget front, back, otherStore, idle;
  Plays(front, 5, 51, 1);
  // The cells cover the combinations: two play channels of store 5, one plays a channel of store 6
  // that is not cached, and idle plays nothing. Store 8 is cached but not on screen.
  Plays(back, 5, 52, 1);
  // Store 6 has a camera with the same device and channel ids as store 5's.
  Plays(otherStore, 6, 51, 1);
  cache->AddChannel(KeliuRecord(5, 51, 1));
  cache->AddChannel(KeliuRecord(5, 52, 1));
  cache->AddChannel(KeliuRecord(8, 81, 1));  // not on screen
  // The adds may already have asked for flow, so the list is emptied to leave only the request
  // made next.
  hub().main().flowRequests.clear();
  cache->RequestFlowMessages();
  ASSERT_EQ(hub().main().flowRequests.size(), 1u);
  // Store 8 is left out because no window plays it, and store 6 because it is not cached.
  EXPECT_EQ(hub().main().flowRequests[0], std::vector<int>{5}) << "two channels of one store: one id";
  SdkKeliuDailyInfo flow{};
  flow.store_id = 5;
  flow.entry_count = 42;
  cache->OnFlowMessage(flow);
  EXPECT_EQ(FlowsReceived(front), 1);
  EXPECT_EQ(FlowsReceived(back), 1);
  // Device and channel agree with a cached camera of store 5, so only the store id keeps this
  // answer away from the cell.
  EXPECT_EQ(FlowsReceived(otherStore), 0);
  flow.store_id = 8;
  cache->OnFlowMessage(flow);
  EXPECT_EQ(FlowsReceived(idle), 0);
  // The channels stay cached; only the windows stop playing, and that alone is enough to hold the
  // request back.
  hub().qzsdk().playStates.clear();
  hub().main().flowRequests.clear();
  cache->RequestFlowMessages();
  EXPECT_TRUE(hub().main().flowRequests.empty()) << "nothing on screen: no request";
}

TEST_F(FrontdeskKeliuLogicTest, TheFirstAddStartsTheFifteenSecondTimerOnTheMainWindow) {
  Open();
  RecordingTarget cell;
  // A request needs a cached channel that is also on screen, so without this cell the timer would
  // run but ask nothing.
  Plays(cell, 5, 51, 1);
  CKeliuLogic* cache = CKeliuLogic::GetInstance();
  cache->LoadCache();
  EXPECT_FALSE(cache->TimerStarted());
  cache->QueryAreas(5, 51, 1);
  EXPECT_FALSE(cache->TimerStarted()) << "a channel that is not cached asks nothing";
  cache->AddChannel(KeliuRecord(5, 51, 1));
  ASSERT_TRUE(cache->TimerStarted());
  // Clears what the add itself may have asked, so that only the timer's requests are counted.
  hub().main().flowRequests.clear();
  // One millisecond short of the period gives no request and the last one gives the first. A
  // further full period gives the second, so the timer repeats.
  ui().Advance(CKeliuLogic::kFlowPeriodMs - 1);
  EXPECT_TRUE(hub().main().flowRequests.empty());
  ui().Advance(1);
  EXPECT_EQ(hub().main().flowRequests.size(), 1u);
  ui().Advance(CKeliuLogic::kFlowPeriodMs);
  EXPECT_EQ(hub().main().flowRequests.size(), 2u);
}

TEST_F(FrontdeskKeliuLogicTest, SigningOutEmptiesThePlanDataAndTheFlowCacheAndStopsTheTimer) {
  // Signing out goes through this runner, so it is replaced by one that does nothing and returns
  // 0. It is put back before the checks, as it is shared by the whole process.
  SetLeaveDaemonRunner([](const std::vector<std::string>&) { return 0; });
  Open();
  CKeliuLogic* cache = CKeliuLogic::GetInstance();
  cache->LoadCache();
  cache->AddChannel(KeliuRecord(5, 51, 1));
  ASSERT_TRUE(cache->TimerStarted());
  // The plan store is a singleton too; it is emptied so that the one entry checked below is the
  // plan set here.
  StoreKeepData::GetInstance()->Clear();
  SdkPlanInfo plan{};
  plan.nPlanId = 11;
  plan.nStoreId = 5;
  // SetPlans takes no argument: it fetches the plans from the hub, so they have to be placed there
  // first.
  hub().main().plans = {plan};
  StoreKeepData::GetInstance()->SetPlans();
  ASSERT_EQ(StoreKeepData::GetInstance()->Entries().size(), 1u);
  ASSERT_TRUE(ui().Click(L"BtnMenu"));
  ASSERT_TRUE(ui().Click(L"menu_logout"));
  ui().Pump();
  SetLeaveDaemonRunner(nullptr);
  EXPECT_TRUE(StoreKeepData::GetInstance()->Entries().empty());
  EXPECT_FALSE(StoreKeepData::GetInstance()->Loaded()) << "the next account's first list starts again";
  EXPECT_EQ(cache->ChannelCount(), 0u);
  EXPECT_FALSE(cache->TimerStarted());
  // Only the memory is emptied. The header and the one record remain on disk, so the account finds
  // its channel again at the next sign-in.
  EXPECT_EQ(ReadCache().size(), CKeliuLogic::kHeaderBytes + sizeof(DeviceAreaInfo)) << "the file stays for the account";
}

}  // namespace
