/*
 * Checks hublet's exported functions from the client's side: what exists before the manager does,
 * what registering a window or initialising starts, and what freeing and logging out clear or
 * leave in place. The fixture puts recorders in place of the record client and the activity
 * reporter; both write to one journal, so the order of calls across the two can be compared. Cases
 * about a process without a manager run inside InFreshProcess, while the others share the
 * process-wide singletons and therefore make the manager themselves or compare with a count taken
 * first. The version texts need no fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "activity/act_report_link.h"
#include "hub/addr_change_watcher.h"
#include "hub/hublet_manager.h"
#include "hub/module_set.h"
#include "hub/notify_queue.h"
#include "hub/version.h"
#include "hub_test_support.h"
#include "hublet/hublet.h"
#include "hublet/netlet_link.h"
#include "hublet/org_data_proc.h"
#include "hublet/wm_hub_ids.h"
#include "modules/login/store_registry.h"
#include "modules/qzsdk/qzsdk_module.h"

namespace {

// The calls hublet makes into the record client and the activity reporter,
// in order.
std::vector<std::string>& Journal() {
  // Lives as long as the process and so outlasts each fixture; entries of an earlier test would
  // upset the exact comparisons if SetUp did not clear it.
  static std::vector<std::string> journal;
  return journal;
}

class RecordingNetlet final : public INetletLink {
 public:
  int Net_SetNotify(HubNotifyCallback callback) override {
    // Compares the function pointer itself, so registering a callback other than OnHubNotify shows
    // up in the journal as a different entry.
    Journal().push_back(callback == &OnHubNotify ? "Net_SetNotify(OnHubNotify)" : "Net_SetNotify(other)");
    return 0;
  }
  void Net_Free() override { Journal().push_back("Net_Free"); }
  int Net_SetUserDirPath(const char* folder, int) override {
    // The folder goes straight into a string and must not be null; the flag is not recorded.
    Journal().push_back(std::string("Net_SetUserDirPath(") + folder + ")");
    return 0;
  }
};

class RecordingActReport final : public IActReportLink {
 public:
  // The argument is part of the entry because the tests also pin down which value FreeHublet
  // passes.
  void ReportLast(bool final) override { Journal().push_back(final ? "ReportLast(true)" : "ReportLast(false)"); }
};

class HubletExports : public ::testing::Test {
 protected:
  void SetUp() override {
    // The links receive the addresses of fixture members, so they are valid only until TearDown.
    SetNetletLink(&netlet_);
    SetActReportLink(&report_);
    Journal().clear();
  }
  void TearDown() override {
    // The recorders die with the fixture; a link still pointing at them would call into a
    // destroyed object in the next test.
    SetNetletLink(nullptr);
    SetActReportLink(nullptr);
  }
  RecordingNetlet netlet_;
  RecordingActReport report_;
};

SdkLoginParam LoginOf(const char* account) {
  SdkLoginParam param{};
  // Copies at most one byte less than the field holds. The struct starts zeroed, so the last byte
  // stays zero and even a name that is too long ends properly.
  std::strncpy(param.achUser, account, sizeof(param.achUser) - 1);
  std::strncpy(param.achPwd, "secret", sizeof(param.achPwd) - 1);
  return param;
}

TEST_F(HubletExports, BeforeTheManagerExistsGettersLoginAndLogoutDoNothing) {
  hubtest::InFreshProcess([&] {
    EXPECT_EQ(GetConfigPtr(), nullptr);
    EXPECT_EQ(GetMainPtr(), nullptr);
    EXPECT_EQ(GetLoginPtr(), nullptr);
    EXPECT_EQ(GetDevicePtr(), nullptr);
    EXPECT_EQ(GetQzSdkPtr(), nullptr);
    EXPECT_EQ(GetStreamPtr(), nullptr);
    SdkLoginParam param = LoginOf("alice");
    EXPECT_EQ(Login(&param), 0);
    Logout();
    // Looked at after all the calls above, so a getter, Login or Logout that built the manager as
    // a side effect fails here.
    EXPECT_EQ(ExistingMainManager(), nullptr);
    EXPECT_EQ(CModuleSet::Existing(), nullptr);
  });
}

TEST_F(HubletExports, SetNotifyWndCreatesEverythingButStartsNoService) {
  hubtest::InFreshProcess([&] {
    hubtest::RelayWindow relay;
    SetNotifyWnd(0, relay.hwnd());
    EXPECT_NE(ExistingMainManager(), nullptr);
    EXPECT_NE(GetLoginPtr(), nullptr);
    // Finds the driver window by class and title, which shows that registering a window was enough
    // to create it.
    EXPECT_NE(FindWindowW(L"Static", L"MsgDriver"), nullptr);
    EXPECT_EQ(RunningAddrChangeWatchers(), 0);
    // An empty journal means the record client was given no callback yet; that step belongs to
    // InitHublet.
    EXPECT_TRUE(Journal().empty());
    // The relay window was registered under key 0, and a message given to the manager must reach
    // it exactly once.
    GetMainManager()->OnMessage(WM_HUB_ORG_CHANGED, 1, 2);
    EXPECT_EQ(relay.Count(WM_HUB_ORG_CHANGED), 1u);
  });
}

TEST_F(HubletExports, EachInitHubletRegistersAgainAndStartsANewWatcher) {
  // Earlier tests of this process may have left watchers running.
  const int runningBefore = RunningAddrChangeWatchers();
  int first = InitHublet();
  int second = InitHublet();
  EXPECT_NE(first, 0);
  EXPECT_NE(second, 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(LatestAddrChangeWatcher().handle, second) << "the new handle replaces the first in the record";
  EXPECT_NE(LatestAddrChangeWatcher().threadId, 0u);
  // Both watchers count: starting the second does not end the first, even though the record holds
  // only the second handle.
  EXPECT_EQ(RunningAddrChangeWatchers(), runningBefore + 2);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Net_SetNotify(OnHubNotify)", "Net_SetNotify(OnHubNotify)"}));
}

TEST_F(HubletExports, FreeHubletWithoutInitReleasesTheLowerLibrariesInOrder) {
  EXPECT_NE(FreeHublet(), 0);
  EXPECT_NE(ExistingMainManager(), nullptr) << "the manager is created and stays";
  // Comparing the whole journal checks the order, reporter before record client, and also that no
  // other recorded call was made.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"ReportLast(false)", "Net_Free"}));
  EXPECT_NE(GetQzSdkPtr(), nullptr) << "hublet's own objects stay";
}

TEST_F(HubletExports, FreeHubletLeavesNoSessionOfTheAccountToTheNextInit) {
  ASSERT_NE(GetMainManager(), nullptr);
  SdkLoginParam param = LoginOf("alice");
  Login(&param);
  tagGroup group{};
  group.nType = 1;
  group.dwId = 11;
  group.dwParentId = 1;
  ASSERT_EQ(OrgDataProc::Instance()->InsertGroup(&group), 1);
  // A store loading cut short: its stores are still waiting to be asked for.
  CStoreRegistry* registry = CStoreRegistry::GetInstance();
  SdkStoreInfo store{};
  store.nStoreId = 301;
  registry->AddStore(store);
  // The entry carries the same id as the store above, so both the store list and the list of
  // pending fetches have something to lose.
  registry->AddFetchEntry({301, 0, 0});
  EXPECT_NE(FreeHublet(), 0);
  EXPECT_STREQ(GetLoginPtr()->GetLoginParam(), "") << "the web-API client's session went with it";
  EXPECT_EQ(OrgDataProc::Instance()->QueryGroupInfo(11, 1), nullptr);
  EXPECT_EQ(registry->StoreCount(), 0);
  EXPECT_EQ(registry->FetchEntryCount(), 0) << "the next account's loading would ask for this store";
  // Checks the effect besides the count: with no entry left there is no batch of ids to request.
  EXPECT_TRUE(registry->BuildStoreIdBatch(false).empty());
  EXPECT_EQ(Journal(), (std::vector<std::string>{"ReportLast(false)", "Net_Free"})) << "nothing more is released";
}

// What the player module kept of one account's plays: its play token, the
// cloud records of its channel, the request its cell window last played
// (window handles are numbers the next session's windows take again), the
// functions the account was given for its devices and its inspections.
TEST_F(HubletExports, FreeHubletLeavesNoPlayStateOfTheAccountToTheNextSession) {
  ASSERT_NE(GetMainManager(), nullptr);
  auto* player = static_cast<CQzSdk*>(GetQzSdkPtr());
  ASSERT_NE(player, nullptr);
  CPlayWndRegistry& registry = player->Registry();
  // Only a number, with no window behind it; the lookup further down turns the same number into a
  // handle.
  constexpr uint32_t kCellWindow = 0x70001;
  DeviceTokenInfo token{};
  token.nDeviceAutoId = 7;
  token.nLiveChannelId = 2;
  std::strcpy(token.achSerial, "sn-7");
  registry.AddToken(token);
  registry.Segments().AddSegment("sn-7", kRecordSourceCloud, RecordSpan{1000, 1160});
  PlayRequest request{};
  request.nRecordSource = kRecordSourceDevice;
  registry.SetWindowRequests(kCellWindow, {request});
  SdkDeviceFunctionInfo functions{};
  std::strcpy(functions.achDeviceId, "cam-7");
  functions.anFunction[0] = 1;
  registry.Capabilities().StoreCapability(functions);
  SdkStoreExamDetail inspection{};
  inspection.nExamineId = 41;
  registry.Exams().AddExamDetail(inspection);

  EXPECT_NE(FreeHublet(), 0);
  // Each lookup below uses the key its record was stored under: 7 and 2 for the token, sn-7 for
  // the segments, the window number for the requests and 41 for the inspection. Anything left over
  // would therefore be found.
  DeviceTokenInfo kept{};
  EXPECT_EQ(player->GetDeviceTokenInfo(7, 2, &kept), 0) << "the account's play token";
  RecordSegmentInfo segments;
  EXPECT_FALSE(player->GetRecordSegments("sn-7", &segments)) << "the next list of the channel would be merged into it";
  std::vector<PlayRequest> requests;
  player->GetPlayRequests(&requests, VexHandleFromValue(kCellWindow));
  EXPECT_TRUE(requests.empty()) << "a new cell window of that number would start from this request";
  EXPECT_EQ(registry.Capabilities().CountCapabilities(), 0) << "what the account may do with its devices";
  SdkStoreExamDetail held{};
  EXPECT_EQ(player->GetExamDetail(&held, 41), 0) << "the next session would take it for its own answer";
}

TEST_F(HubletExports, GettersHandOutTheSameModuleEveryTime) {
  ASSERT_NE(GetMainManager(), nullptr);
  EXPECT_EQ(GetConfigPtr(), GetConfigPtr());
  EXPECT_EQ(GetLoginPtr(), GetLoginPtr());
  EXPECT_EQ(GetStreamPtr(), GetStreamPtr());
  // Both pointers are converted to CDispEvent first, so the same base part of the object is
  // compared whatever type each getter returns.
  EXPECT_EQ(static_cast<CDispEvent*>(GetLoginPtr()), static_cast<CDispEvent*>(CModuleSet::Existing()->GetLogin()));
}

TEST_F(HubletExports, LogoutResetsTheSessionModulesAndTheOrganisation) {
  ASSERT_NE(GetMainManager(), nullptr);
  SdkLoginParam param = LoginOf("alice");
  Login(&param);
  // Shows that the login took hold; without this the empty name after Logout would prove nothing.
  EXPECT_STREQ(GetLoginPtr()->GetLoginParam(), "alice");
  tagGroup group{};
  group.nType = 1;
  group.dwId = 10;
  group.dwParentId = 1;
  ASSERT_EQ(OrgDataProc::Instance()->InsertGroup(&group), 1);
  // Kept from before the logout to show that it resets contents but does not replace the module
  // objects, so pointers the client holds stay good.
  HubletCfg* config = GetConfigPtr();
  HubletAVStream* stream = GetStreamPtr();
  Logout();
  EXPECT_STREQ(GetLoginPtr()->GetLoginParam(), "") << "the login module was reset";
  EXPECT_EQ(OrgDataProc::Instance()->QueryGroupInfo(10, 1), nullptr) << "the main module reset the organisation";
  // Group 1, the parent named for the inserted group, must still be found: the reset removes the
  // account's groups but not this one.
  EXPECT_NE(OrgDataProc::Instance()->QueryGroupInfo(1, 0), nullptr);
  EXPECT_EQ(GetConfigPtr(), config);
  EXPECT_EQ(GetStreamPtr(), stream);
}

TEST(HubletVersion, TextsAreFormattedOnce) {
  EXPECT_STREQ(GetHubletVersion(), "4.9.1");
  // For C strings EXPECT_EQ compares addresses, not text, so this holds only if each call returns
  // the same buffer.
  EXPECT_EQ(GetHubletVersion(), GetHubletVersion());
  EXPECT_EQ(GetHubletBuildId(), GetHubletBuildId());
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(std::string(GetHubletBuildId()).rfind("vexor_00266", 0), 0u);
  // 11 characters of prefix and 8 of date, as in 20250902, make 19.
  EXPECT_EQ(std::strlen(GetHubletBuildId()), 19u);
}

TEST(HubletVersion, BuildIdTakesTheCompileDate) {
  struct Case {
    const char* date;
    const char* id;
  };
  // The dates have the form of __DATE__, where a one-digit day is padded with a blank: "Sep  2
  // 2025" has to give 20250902. The month is matched without regard to case, so "dec" gives 12,
  // and an unknown month such as "Foo" gives 00 instead of failing.
  const Case cases[] = {
      {"Sep  2 2025", "vexor_0026620250902"}, {"Jan 31 2024", "vexor_0026620240131"},
      {"dec 25 1999", "vexor_0026619991225"}, {"Foo 10 2020", "vexor_0026620200010"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatBuildId(c.date), c.id) << c.date;
}

}  // namespace
