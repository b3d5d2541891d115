// The tour page in the main window on the fake business layer: the tour
// buttons after a state message, groups the service still processes, the
// service's list, deleting and the automatic daily tours (manual clock,
// TZ UTC).
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/menu.h>

#include <filesystem>

#include "base/stores/device_file.h"
#include "base/stores/org_tree_cache.h"
#include "devices/poll_list.h"
#include "devices/poll_page.h"
#include "tests/main_wnd_fixture.h"
#include "tests/north_store.h"
#include "testkit/layout_check.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "video/video_play_controller.h"

namespace {

// Seconds in a day. ClockTo rounds with it to a midnight, which is right for UTC only, as no zone
// offset is added.
constexpr int kDay = 86400;

// The serial joins device and channel number: device 501 gives "501#1", in line with the channel
// id 1 set above it.
SdkChannelInfo PollPageChannel(int store, int device, bool online) {
  SdkChannelInfo record{};
  record.nStoreId = store;
  record.nDeviceAutoId = device;
  record.nChannelId = 1;
  record.nChannelStatus = online ? 1 : 0;
  vexbase::CopyToField(std::to_string(device) + "#1", record.achSerial, sizeof(record.achSerial));
  vexbase::CopyToField("cam" + std::to_string(device), record.achAlias, sizeof(record.achAlias));
  return record;
}

// The window is given in seconds after midnight, so 8 * 3600 is 08:00. With the default zeros a
// group has no window, and the tests use such groups as ones that do not start by themselves.
PollGroupInfo PollPageServiceGroup(const char* name, int id, std::vector<int> devices, uint32_t start = 0,
                                   uint32_t end = 0) {
  PollGroupInfo info{};
  vexbase::CopyToField(name, info.group_name, sizeof(info.group_name));
  info.group_id = id;
  info.time_interval = 20;
  info.auto_start_time = start;
  info.auto_end_time = end;
  // Each device becomes channel 1 of store 101, the store that the fixture seeds. A device number
  // outside that store can be passed on purpose to get an unknown channel.
  for (int device : devices) info.channels.push_back(SdkPollChannel{device, 1, 101});
  return info;
}

// Store 101 "North" with cameras 501 to 504 (504 offline).
class FrontdeskPollPageTest : public MainWndFixture {
 protected:
  // The signed-in name is set and the saved user files are removed before a test opens the window,
  // so groups written by an earlier test cannot turn up in this one.
  void SetUp() override {
    MainWndFixture::SetUp();
    vexbase::CopyToField("dana", hub().login().lastLogin.achUser, sizeof(hub().login().lastLogin.achUser));
    std::filesystem::remove_all(DataFolder() + "Users");
    std::vector<SdkChannelInfo> channels;
    for (int device : {501, 502, 503, 504}) channels.push_back(PollPageChannel(101, device, device != 504));
    SeedNorthStore(channels);
    PollGroupStore::GetInstance()->Reset();
  }
  // The group store, the tree cache and the menu's group are shared by the whole process and
  // outlive a test. They are emptied after the base teardown, so that nothing reaches the next
  // test.
  void TearDown() override {
    MainWndFixture::TearDown();
    PollGroupStore::GetInstance()->Reset();
    OrgTreeCache::GetInstance()->Clear();
    CPollPage::MenuGroup().clear();
  }

  // The main window on the tour list, the service's groups applied.
  CPollPage& OpenWithGroups(std::vector<PollGroupInfo> groups) {
    // The groups are in the fake before the window opens, so they are there whenever the page
    // asks. The message sent after the click on the tour list then makes the page apply them.
    hub().device().pollGroups = std::move(groups);
    Open();
    EXPECT_TRUE(ui().Click(L"BtnPollList"));
    Send(WM_UI_POLL_GROUP_LIST, 0);
    CPollPage* page = CMainWnd::Current() ? CMainWnd::Current()->pollPage() : nullptr;
    EXPECT_NE(page, nullptr);
    return *page;
  }
  // Null when the page has no list or the list has no such group, so the tests use it to check
  // both presence and absence.
  DirectUICore::CControlUI* GroupRow(CPollPage& page, const std::wstring& name) {
    DirectUICore::TreeListNode* node = page.list() ? page.list()->FindFolder(name) : nullptr;
    return node ? node->row : nullptr;
  }
  // Pumps first, so that pending layout is done before the row's position is read, then clicks the
  // centre of that row. The second pump lets the menu come up before the caller looks for its
  // entries.
  void RightClick(CPollPage& page, const std::wstring& name) {
    ui().Pump();
    DirectUICore::CControlUI* row = GroupRow(page, name);
    ASSERT_NE(row, nullptr) << vexbase::WideToUtf8(name);
    const RECT rc = row->GetPos();
    ui().ClickAt(*ui().ManagerOf(L"PollList"), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2},
                 WM_RBUTTONDOWN, WM_RBUTTONUP);
    ui().Pump();
  }
  // Moves the clock to `seconds` after the next midnight (UTC), before any
  // page timer runs.
  void ClockTo(int seconds) {
    // Example: 100000 s is 13600 s into its day, so midnight becomes 100000 - 13600 + 86400 =
    // 172800. A clock exactly on midnight moves a full day on. For seconds of 0 or more the step
    // is thus positive, as the unsigned cast needs.
    const int64_t now = clock().WallTimeMs() / 1000;
    const int64_t midnight = now - now % kDay + kDay;
    clock().AdvanceMs(static_cast<uint64_t>(midnight + seconds - now) * 1000);
  }
  HWND SelectedCell() const { return VideoPlayController::GetInstance()->GetSelectedWnd(); }
  // Sets what the fake SDK reports for the cell selected at this moment; the entry is keyed by
  // window handle, so a cell selected later is not affected.
  void PlayInSelectedCell(int state, const char* group) {
    PlayWndInfo info{};
    info.hWnd = VexHandleValue(SelectedCell());
    info.emState = state;
    vexbase::CopyToField(group, info.achGroupName, sizeof(info.achGroupName));
    hub().qzsdk().playStates[SelectedCell()] = info;
  }
};

TEST_F(FrontdeskPollPageTest, TheServicesGroupsAreListedWithTheirKnownChannelsAndAnEmptyListKeepsThem) {
  CPollPage& page = OpenWithGroups({PollPageServiceGroup("Front", 12, {501, 502, 777}),
                                    PollPageServiceGroup("Back", 13, {503, 504})});
  PollGroupStore* store = PollGroupStore::GetInstance();
  ASSERT_EQ(store->groups.size(), 2u);
  EXPECT_EQ(GroupNameOf(store->groups[0]), L"Front");
  EXPECT_EQ(store->groups[0].channels.size(), 2u) << "camera 777 is not in the organisation";
  // Camera 503 is online and 504 is not.
  EXPECT_EQ(store->groups[1].onlineCount, 1);
  EXPECT_NE(GroupRow(page, L"Front"), nullptr);
  EXPECT_NE(GroupRow(page, L"Back"), nullptr);
  EXPECT_TRUE(ui().Visible(L"PollBobyContainer"));
  EXPECT_FALSE(ui().Visible(L"PollTipContainer"));
  std::vector<PollGroup> saved;
  // Read back from disk into a vector of its own, to show that the applied list was saved and not
  // just held in memory.
  ASSERT_TRUE(store->ReadGroupsFile(&saved));
  EXPECT_EQ(saved.size(), 2u);

  // An empty answer does not count as "all groups deleted"; neither the store nor the rows may be
  // cleared by it.
  hub().device().pollGroups.clear();
  Send(WM_UI_POLL_GROUP_LIST, 0);
  EXPECT_EQ(store->groups.size(), 2u) << "an empty list from the service keeps the groups";
  EXPECT_NE(GroupRow(page, L"Back"), nullptr);
}

TEST_F(FrontdeskPollPageTest, TheTourButtonsAreEnabledFiveSecondsAfterAStateMessageAndDisabledByNone) {
  CPollPage& page = OpenWithGroups({PollPageServiceGroup("Front", 12, {501, 502})});
  EXPECT_FALSE(ui().Enabled(L"BtnNextPoll"));
  EXPECT_FALSE(ui().Enabled(L"BtnPausePoll"));
  const struct {
    int kind;
    const char* stateKey;
  } starts[] = {{1, "STRING_POLL_GROUP_STATE"}, {2, "STRING_POLL_ALL_STATE"}};
  for (const auto& start : starts) {
    // Goes back to no tour first. Otherwise the second round would begin with the buttons left
    // enabled by the first, and its delay would not be tested.
    Send(WM_UI_POLL_STATE, 0, 0);
    EXPECT_EQ(ui().Text(L"LbPollState"), LangText("STRING_POLL_NONE_STATE"));
    Send(WM_UI_POLL_STATE, start.kind, 5);
    EXPECT_EQ(PollGroupStore::GetInstance()->tourType, start.kind);
    EXPECT_EQ(ui().Text(L"LbPollState"), LangText(start.stateKey));
    // One millisecond short of the delay and then the last one, which pins the moment exactly.
    ui().Advance(CPollPage::kButtonsDelayMs - 1);
    EXPECT_FALSE(ui().Enabled(L"BtnNextPoll")) << start.kind;
    EXPECT_FALSE(ui().Enabled(L"BtnPausePoll")) << start.kind;
    ui().Advance(1);
    EXPECT_TRUE(ui().Enabled(L"BtnNextPoll")) << start.kind;
    EXPECT_TRUE(ui().Enabled(L"BtnPausePoll")) << start.kind;
  }
  // A pause state during an all-groups tour flips the label at once.
  Send(WM_UI_POLL_STATE, 3, 1);
  // The loop ended with kind 2, so an all-groups tour is on. Kind 3 reports a pause and not a
  // start: the label changes without any wait, and the type stays 2.
  EXPECT_EQ(ui().Text(L"LbPollPause"), LangText("STRING_RESUME_POLL"));
  EXPECT_EQ(PollGroupStore::GetInstance()->tourType, 2) << "a pause state keeps the tour type";
  // A step disables both until the next state message brings its delay.
  ASSERT_TRUE(ui().Click(L"BtnNextPoll"));
  EXPECT_FALSE(ui().Enabled(L"BtnNextPoll"));
  // The whole delay passes and the button stays disabled, because the delay is started by a state
  // message and not by the click.
  ui().Advance(CPollPage::kButtonsDelayMs);
  EXPECT_FALSE(ui().Enabled(L"BtnNextPoll")) << "no state message came";
  Send(WM_UI_POLL_STATE, 0, 0);
  EXPECT_FALSE(ui().Enabled(L"BtnPausePoll"));
  (void)page;
}

TEST_F(FrontdeskPollPageTest, PendingGroupsAreAskedForAgainEverySecondUntilTheServiceIsDone) {
  CPollPage& page = OpenWithGroups({PollPageServiceGroup("Front", 12, {501, 502})});
  int32_t id = 12;
  int32_t working = 11;
  // The message carries the addresses of the group id and the kind, so both variables must live
  // until the page has read them.
  Send(WM_UI_POLL_GROUP_ITEM, reinterpret_cast<WPARAM>(&id), reinterpret_cast<LPARAM>(&working));
  // Task 0 is a pending task like any other; only -1 means that there is none, so the number must
  // not be tested as true or false.
  EXPECT_EQ(page.list()->GetPendingTask(L"Front"), 0) << "kind 11 counts as working";
  ui().Advance(CPollPage::kPendingMs - 1);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.GetPollGroupState"), 0);
  ui().Advance(1);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.GetPollGroupState"), 1);
  ui().Advance(CPollPage::kPendingMs);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.GetPollGroupState"), 1) << "once per answer, not repeating by itself";
  // The page reads the answer through a bare pointer, so the order and sizes of these fields must
  // match what it expects. The state is text: "0" for still working, "1" for done.
  struct {
    int32_t error;
    int32_t taskId;
    char state[64];
  } notYet{0, 0, "0"}, done{0, 0, "1"};
  // An unfinished answer starts the one-second wait anew, which leads to the second question. The
  // finished one below clears the mark and starts no wait.
  Send(WM_UI_POLL_GROUP_CHANGED, reinterpret_cast<WPARAM>(&notYet));
  ui().Advance(CPollPage::kPendingMs);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.GetPollGroupState"), 2) << "still pending: asked again";
  Send(WM_UI_POLL_GROUP_CHANGED, reinterpret_cast<WPARAM>(&done));
  EXPECT_EQ(page.list()->GetPendingTask(L"Front"), -1);
  ui().Advance(CPollPage::kPendingMs * 3);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.GetPollGroupState"), 2) << "nothing pending: no more questions";

  // Kind 22 asks the service for a check at once, without waiting for the timer.
  int32_t recheck = 22;
  Send(WM_UI_POLL_GROUP_ITEM, reinterpret_cast<WPARAM>(&id), reinterpret_cast<LPARAM>(&recheck));
  EXPECT_EQ(hub().CallCount("HubletQzSdk.CheckPollGroupState"), 1);
}

TEST_F(FrontdeskPollPageTest, TheMenuOfOneGroupOffersItsOwnActionsAndADeleteAnswerRemovesTheGroupItNames) {
  // 07:59:58, so that the first automatic check after opening falls at or after 08:00. Only
  // "Opening" has a window and can start.
  ClockTo(8 * 3600 - 2);
  CPollPage& page = OpenWithGroups({PollPageServiceGroup("Opening", 12, {501, 502}, 8 * 3600, 9 * 3600),
                                    PollPageServiceGroup("Tills", 13, {503})});
  ui().Advance(CPollPage::kAutoToursMs);
  ASSERT_EQ(page.AutoGroupName(), L"Opening") << "the automatic tour started in the empty cell";

  RightClick(page, L"Tills");
  ASSERT_NE(ui().Find(L"menu_del_poll"), nullptr);
  // Entries that do not apply are taken out of the menu, not just disabled, so Find gives null.
  for (const wchar_t* removed : {L"menu_pause_poll", L"menu_stop_poll", L"menu_add_poll", L"menu_start_poll_config"})
    EXPECT_EQ(ui().Find(removed), nullptr) << vexbase::WideToUtf8(removed);
  EXPECT_NE(ui().Find(L"menu_order_pollgroup"), nullptr) << "two groups can be ordered";
  // The answer is set up before the click, because the click opens a modal question that would
  // otherwise wait for one.
  ui().AnswerModal(1);
  ASSERT_TRUE(ui().Click(L"menu_del_poll"));
  ui().Pump();
  ASSERT_EQ(hub().CallCount("HubletDevice.DeletePollGroup"), 1);
  // The delete answer brings only a result code and no name, so the page must remember which group
  // it asked about. That name is kept apart from the automatic tour's, which runs at the same
  // time.
  EXPECT_EQ(page.PendingName(), L"Tills");
  EXPECT_EQ(page.AutoGroupName(), L"Opening") << "the delete does not take the automatic tour's field";

  // Any group would be wrong to remove here, as 5 reports a failure. The remembered name survives
  // it: the next answer, with 0, still removes "Tills".
  Send(WM_UI_POLL_GROUP_DELETED, 5);
  EXPECT_TRUE(PollGroupStore::GetInstance()->HasGroup(L"Tills")) << "a refused delete keeps the group";
  Send(WM_UI_POLL_GROUP_DELETED, 0);
  EXPECT_FALSE(PollGroupStore::GetInstance()->HasGroup(L"Tills"));
  EXPECT_TRUE(PollGroupStore::GetInstance()->HasGroup(L"Opening")) << "never the automatic tour's group";
  EXPECT_EQ(GroupRow(page, L"Tills"), nullptr);

  // With a single group left there is nothing to order and no round over all groups, so those
  // entries go.
  RightClick(page, L"Opening");
  EXPECT_EQ(ui().Find(L"menu_start_poll_all"), nullptr) << "one group left";
  EXPECT_EQ(ui().Find(L"menu_order_pollgroup"), nullptr);
  EXPECT_EQ(ui().Find(L"menu_edit_poll_config"), nullptr);
  EXPECT_NE(ui().Find(L"menu_share_poll"), nullptr);
  ui().AnswerModal(1);
  ASSERT_TRUE(ui().Click(L"menu_del_poll"));
  // Here the automatic tour's group is itself the one that was clicked, so it is removed, and the
  // empty page shows its tip instead of the list.
  Send(WM_UI_POLL_GROUP_DELETED, 0);
  EXPECT_TRUE(PollGroupStore::GetInstance()->groups.empty());
  EXPECT_TRUE(ui().Visible(L"PollTipContainer"));
  auto* tip = dynamic_cast<DirectUICore::CContainerUI*>(ui().Find(L"PollTipContainer"));
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->FindSubControl(L"TipText")->GetText(), LangText("STRING_NO_POLL"));
}

TEST_F(FrontdeskPollPageTest, AGroupsTimeWindowStartsItInTheEmptyCellAndItIsLeftAtTheEnd) {
  ClockTo(8 * 3600 - 3);
  // "Tills" comes first but has no window, so the group to start has to be chosen by its time and
  // not by its position.
  CPollPage& page = OpenWithGroups({PollPageServiceGroup("Tills", 13, {503}),
                                    PollPageServiceGroup("Opening", 12, {501, 502}, 8 * 3600, 9 * 3600)});
  ASSERT_TRUE(page.AutoTimerOn());
  // The start hangs on the check every kAutoToursMs and not on the exact hour. Stopping two
  // seconds short of the first check shows that nothing starts earlier.
  ui().Advance(CPollPage::kAutoToursMs - 2000);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StartPollInGroup"), 0) << "before the first check at or after 08:00";
  ui().Advance(2000);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StartPollInGroup"), 1) << "the first check at or after 08:00";
  EXPECT_EQ(page.AutoWindow(), SelectedCell());
  // Makes the fake report the cell as playing the "Opening" tour, which is what the following
  // checks find there.
  PlayInSelectedCell(3, "Opening");
  ui().Advance(CPollPage::kAutoToursMs);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StartPollInGroup"), 1) << "inside its window it goes on";
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StopPoll 3"), 0);

  // Two check periods have passed since 07:59:57. One hour less those two gives 08:59:57, so the
  // next check is the first one at or after 09:00.
  clock().AdvanceMs(3600 * 1000 - 2 * CPollPage::kAutoToursMs);
  // Set by hand, as this test sends no state message that would tell the store of a running group
  // tour.
  PollGroupStore::GetInstance()->tourType = 1;
  ui().Advance(CPollPage::kAutoToursMs);
  EXPECT_GE(hub().CallCount("HubletQzSdk.StopPoll 3"), 1) << "stepped away at the first check at or after 09:00";
  // Both the cell and the group name are cleared, so the page no longer regards any tour as its
  // own.
  EXPECT_EQ(page.AutoWindow(), nullptr);
  EXPECT_TRUE(page.AutoGroupName().empty());
}

TEST_F(FrontdeskPollPageTest, ABusySelectedCellAsksAndTheUnansweredQuestionStartsTheTourAfter120Seconds) {
  ClockTo(8 * 3600 - 1);
  CPollPage& page = OpenWithGroups({PollPageServiceGroup("Opening", 12, {501, 502}, 8 * 3600, 9 * 3600)});
  // State 1 with an empty group name makes the cell busy with something other than a tour, which
  // leads to the question instead of a direct start.
  PlayInSelectedCell(1, "");
  bool asked = false;
  int secondsBeforeStart = -1;
  // Runs while the question is open. It only lets time pass and gives no answer, so the start can
  // come only from the countdown.
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    asked = true;
    // Goes one second past the countdown, so that the self-confirmation falls inside the loop. The
    // start count is taken at second 119, the last one before it may happen.
    for (int second = 1; second <= CPollPage::kAutoQuestionSeconds + 1; ++second) {
      ui().Advance(1000);
      if (second == CPollPage::kAutoQuestionSeconds - 1) {
        secondsBeforeStart = hub().CallCount("HubletQzSdk.StartPollInGroup");
      }
    }
  });
  // This step runs the check that opens the question, so the handler above has to be in place
  // before it.
  ui().Advance(CPollPage::kAutoToursMs);
  ui().Pump();
  EXPECT_TRUE(asked);
  EXPECT_EQ(secondsBeforeStart, 0) << "nothing starts while the question counts down";
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StartPollInGroup"), 1) << "confirmed by itself after 120 s";
  EXPECT_GE(hub().CallCount("HubletQzSdk.StopPlayerWindow"), 1) << "the selected cell was closed first";
  EXPECT_EQ(page.AutoWindow(), SelectedCell());
}

// The two pages of the device column join the check of layouts and texts
// (the other files of their folder are checked by their own tests).
TEST_F(FrontdeskPollPageTest, TheTourAndMyListPagesFindEveryControlAndTextTheyUse) {
  const std::string source = FRONTDESK_SOURCE_DIR;
  LayoutCheckInput input;
  input.resourceFolder = source + "/ResCfg/";
  input.languageFolder = source + "/I18N/";
  // The area with its sub-folders, its stores and the user picker.
  input.sourceFolders = CodeFolders(source + "/devices/");
  input.sourceFolders.push_back(source + "/base/stores/");
  input.sourceFolders.push_back(source + "/ui/pickers/");
  for (const std::string& finding : CheckLayoutsAndTexts(input)) {
    // The check reports on all the folders given, so findings are kept only when they name one of
    // the two pages. Those with " lacks " are kept whichever file they concern.
    const bool ours = finding.find("poll_page.cpp") != std::string::npos ||
                      finding.find("mylist_page.cpp") != std::string::npos || finding.find(" lacks ") != std::string::npos;
    // Does not end the test, so one run lists all the findings.
    if (ours) ADD_FAILURE() << finding;
  }
}

}  // namespace
