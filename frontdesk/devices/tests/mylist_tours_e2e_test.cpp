// End to end: the tour page and the my-list page through hublet (with its
// player module), apigate and the simulator's demonstration world. The
// first account's tour groups are listed, toured from the menu and by
// their daily window (manual clock, TZ UTC) and deleted; its my-list
// groups follow the service, and an account without any uploads the
// local ones.
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/debug_output.h>
#include <vexor/base/text.h>
#include <vexor/testsupport/scoped_clock.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <optional>

#include "base/stores/device_file.h"
#include "base/stores/monitor_ref_list.h"
#include "devices/mylist_page.h"
#include "shell/msg_recver.h"
#include "base/stores/org_tree_cache.h"
#include "devices/poll_list.h"
#include "devices/poll_page.h"
#include "base/stores/poll_store.h"
#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "shell/main_wnd/main_wnd.h"
#include "base/wm_ui_ids.h"
#include "testkit/nudged_manual_clock.h"
#include "testkit/real_time_pump.h"
#include "tests/no_bulletins.h"
#include "tests/sim_world_fixture.h"
#include "ui/pickers/add_mylist_dlg.h"
#include "video/video_play_controller.h"

namespace {

// Runs the signed-in client against a simulated service and checks that a change reaches the
// service before the local stores follow it. A click sends a request, the simulator notes it in
// its journal, and the answer comes back as a message that updates the store and the page's list.
// Answers arrive from other threads, so the tests pump messages in real time until a condition
// holds, for at most kWaitMs. SignIn has to come first, and ManualClockAt only after it, since
// signing in waits in real time.
constexpr int kWaitMs = 20000;
// Counted in seconds, like the wall time that ManualClockAt works out.
constexpr int kDay = 86400;

class FrontdeskMyListToursE2eTest : public SimWorldTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSimulatorAndUi("demo"));
    // A bulletin's modal box, at a moment of its own, would take the answer
    // meant for the tests' own questions and close the menus they open.
    AnswerNoBulletins(*sim_);
    PollGroupStore::GetInstance()->Reset();
    MyListGroupStore::GetInstance()->Reset();
  }
  void TearDown() override {
    if (HWND dialog = GetAppContext()->hAddMyListDlg; dialog && IsWindow(dialog)) DestroyWindow(dialog);
    PollGroupStore::GetInstance()->Reset();
    MyListGroupStore::GetInstance()->Reset();
    // The UI stops while the manual clock is still being nudged, because stopping it may wait for
    // threads that sleep on that clock. Then the nudging ends, the remaining sleepers are released
    // and the clock is destroyed. The simulator goes last, so the client has a service until it
    // has stopped.
    StopUi();
    StopNudging();
    if (clock_) clock_->operator->()->ReleaseSleepers();
    clock_.reset();
    // There may be no simulator when SetUp failed early, and TearDown runs all the same.
    if (sim_) sim_->Stop();
  }

  void SignIn(CFrontdeskApp& app, size_t accountIndex) {
    ASSERT_TRUE(app.Init());
    const cloudsim::Account account = sim_->WorldCopy().accounts.at(accountIndex);
    ASSERT_NO_FATAL_FAILURE(SubmitLogin(account.account, account.password));
    ASSERT_TRUE(PumpUntilRealTime([] { return GetAppContext()->hMainWnd != nullptr; }, kWaitMs)) << "signed in";
    // The main window can appear before the devices are loaded, so both are awaited. The end of
    // the loading is read from the captured debug output.
    ASSERT_TRUE(PumpUntilRealTime([this] { return DeviceListLoaderEnded(debug_); }, kWaitMs)) << "devices loaded";
    ui().Pump();
    ASSERT_NE(CMainWnd::Current(), nullptr);
  }
  CPollPage& PollPage() { return *CMainWnd::Current()->pollPage(); }
  CDevMyListPage& MyListPage() { return *CMainWnd::Current()->myListPage(); }
  // The journal grows until ClearJournal, so a test that counts requests clears it before its
  // action or picks a path nothing else has used.
  std::vector<cloudsim::JournalEntry> Sent(const char* path) const {
    return sim_->JournalFor(cloudsim::kBaseService, path);
  }
  // The tour groups asked for again once every device is in the cache.
  void ReloadTourGroups() {
    GetDevicePtr()->GetPollGroup();
    // Groups taken before the devices were known may lack their channels, so the wait asks for
    // channels in both groups and not just for two groups.
    ASSERT_TRUE(PumpUntilRealTime([] {
      const std::vector<PollGroup>& groups = PollGroupStore::GetInstance()->groups;
      return groups.size() == 2 && !groups[0].channels.empty() && !groups[1].channels.empty();
    }, kWaitMs)) << "the page applied the service's two groups";
  }
  // A null myList means the tour page. The list searched and the window clicked both follow from
  // it, and they must belong to the same page.
  void RightClickGroup(CDevMyListPage* myList, const std::wstring& name) {
    // Messages still queued may rebuild the list: its rows are looked up
    // after them.
    ui().Pump();
    CPollList* list = myList ? myList->list() : PollPage().list();
    DirectUICore::TreeListNode* node = list ? list->FindFolder(name) : nullptr;
    ASSERT_NE(node, nullptr) << vexbase::WideToUtf8(name);
    const RECT rc = node->row->GetPos();
    ui().ClickAt(*ui().ManagerOf(myList ? L"MyPollList" : L"PollList"),
                 POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}, WM_RBUTTONDOWN, WM_RBUTTONUP);
    ui().Pump();
  }
  // A manual clock at `seconds` after the next midnight (UTC), its
  // monotonic time where the system's is, so running timers keep their place.
  vexbase::ManualClock& ManualClockAt(int seconds) {
    const uint64_t monotonic = vexbase::Clock().MonotonicMs();
    const int64_t now = vexbase::Clock().WallTimeMs() / 1000;
    // Taking the next midnight means the wall clock never goes back. If now is 1000000, the rest
    // of the division by 86400 is 49600, so the day began at 950400 and the next begins at
    // 1036800; 28770 seconds more give 1065570.
    const int64_t wall = (now - now % kDay + kDay + seconds) * 1000;
    // The media players' threads sleep on the process clock and the GUI
    // thread waits for them when a tour step stops a player: the clock is
    // nudged along while anything sleeps on it.
    clock_.emplace(monotonic, wall);
    return **clock_;
  }
  void StopNudging() {
    if (clock_) clock_->Stop();
  }
  void Advance(vexbase::ManualClock& clock, uint64_t ms, uint64_t step = 1000) {
    // Time moves in steps with messages handled after each, so timers due along the way run near
    // their own time and not all at the end. The last step is cut to fit: 2500 ms in steps of 1000
    // go as 1000, 1000 and 500.
    for (uint64_t done = 0; done < ms; done += step) {
      clock.AdvanceMs(std::min(step, ms - done));
      PumpUntilRealTime([] { return true; }, 0);
      ui().Pump();
    }
  }
  static PlayWndInfo CellRecord(HWND cell) {
    // The record starts zeroed, so a cell the SDK reports nothing for reads as having no group and
    // no device.
    PlayWndInfo info{};
    GetQzSdkPtr()->GetHwndPlayState(cell, &info);
    return info;
  }
  static RefNode* RowByKey(RefNode* node, const std::wstring& key) {
    for (RefNode* child : node->children) {
      if (child->key == key) return child;
      if (RefNode* below = RowByKey(child, key)) return below;
    }
    return nullptr;
  }
  // The dialog is a window of its own, so the click goes through its own paint manager. True means
  // the control was found, not that the click had an effect.
  bool ClickIn(DirectUICore::CAppWindow& window, const wchar_t* name) {
    DirectUICore::CControlUI* control = window.FindControl(name);
    if (!control) return false;
    ui().Pump();
    const RECT rc = control->GetPos();
    ui().ClickAt(window.GetPaintManager(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
    ui().Pump();
    return true;
  }
  void ChooseInDialog(CAddMyListDlg& dialog, const std::wstring& serial) {
    auto* tree = dynamic_cast<CMonitorRefList*>(dialog.FindControl(L"MointorList"));
    ASSERT_NE(tree, nullptr);
    RefNode* node = RowByKey(tree->GetRoot(), serial);
    ASSERT_NE(node, nullptr) << vexbase::WideToUtf8(serial);
    // The branches above the row are opened before it is selected, so that the row is shown when
    // BtnAdd acts on the selection.
    for (RefNode* up = node->parent; up && up != tree->GetRoot(); up = up->parent) tree->SetChildVisible(up, true);
    tree->SelectItem(tree->GetItemIndex(node->row));
    ASSERT_TRUE(ClickIn(dialog, L"BtnAdd"));
  }
  static HWND Selected() { return VideoPlayController::GetInstance()->GetSelectedWnd(); }

  // Empty until ManualClockAt is called. Tests that never call it run on the system's clock, and
  // TearDown then has no clock to release.
  std::optional<NudgedManualClock> clock_;
  vexbase::DebugOutputCapture debug_;
};

TEST_F(FrontdeskMyListToursE2eTest, TheTourPageListsTheGroupsToursOneFromTheMenuAndRunsTheDailyGroupInItsWindow) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app, 0));
  ASSERT_TRUE(ui().Click(L"BtnPollList"));
  ASSERT_NO_FATAL_FAILURE(ReloadTourGroups());
  CPollPage& page = PollPage();
  ASSERT_NE(page.list()->FindFolder(L"Opening round"), nullptr);
  ASSERT_NE(page.list()->FindFolder(L"Tills"), nullptr);

  // This is 07:59:30, half a minute before the daily group's window opens. The clock is replaced
  // before the automatic tour's timer starts, so the timer runs on manual time from its first
  // tick.
  vexbase::ManualClock& clock = ManualClockAt(8 * 3600 - 30);
  page.StopRefreshTimer();
  page.StartAutoTourTimer();
  ASSERT_TRUE(page.AutoTimerOn());

  // "Tills" from the menu, in a 1x1 grid: its two channels take turns
  // every 10 seconds.
  VideoPlayController* controller = VideoPlayController::GetInstance();
  controller->gridRows = 1;
  controller->gridColumns = 1;
  RightClickGroup(nullptr, L"Tills");
  ASSERT_TRUE(ui().Click(L"menu_start_poll_group"));
  ASSERT_TRUE(PumpUntilRealTime([] { return CellRecord(Selected()).emState == em_GroupTour; }, kWaitMs));
  EXPECT_EQ(vexbase::FieldText(CellRecord(Selected()).achGroupName), "Tills");
  // The serial shown now is kept, so the later check needs only a change of channel and does not
  // depend on which of the two came first.
  const std::string first = vexbase::FieldText(CellRecord(Selected()).achDeviceSn);
  Advance(clock, 10000);
  ASSERT_TRUE(PumpUntilRealTime([&] { return vexbase::FieldText(CellRecord(Selected()).achDeviceSn) != first; }, kWaitMs))
      << "the cell turns to the group's next channel after its interval";

  // 08:00: the selected cell tours another group, so the page asks; the
  // question left alone confirms itself after 120 s.
  bool asked = false;
  // The question opens while Advance below is handling messages, so the handler must be in place
  // before that. It presses nothing and moves the clock 121 seconds, one more than the question
  // waits.
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    asked = true;
    Advance(clock, 121000);
  });
  // The clock stood at about 07:59:40 after the ten seconds above, so thirty more take it past
  // 08:00.
  Advance(clock, 30000, 5000);
  ASSERT_TRUE(asked) << "the automatic tour asked before replacing the busy cell";
  ASSERT_TRUE(PumpUntilRealTime([] {
    const PlayWndInfo info = CellRecord(Selected());
    return info.emState == em_GroupTour && vexbase::FieldText(info.achGroupName) == "Opening round";
  }, kWaitMs)) << "the daily group tours in the selected cell";
  EXPECT_EQ(page.AutoWindow(), Selected());

  // 10:00: the end of its window.
  clock.AdvanceMs(static_cast<uint64_t>(10 * 3600 - 40 - PollPageSecondsOfDay()) * 1000);
  Advance(clock, 10000, 5000);
  EXPECT_EQ(page.AutoWindow(), Selected()) << "09:59:30 is still inside its window";
  Advance(clock, 40000, 5000);
  ASSERT_TRUE(PumpUntilRealTime([&] { return page.AutoWindow() == nullptr; }, kWaitMs)) << "left at its end";
  // The cell must have stopped touring, and the page must have forgotten both the window and the
  // group's name. A name left behind would make the page look as if a tour were still running.
  EXPECT_NE(CellRecord(Selected()).emState, em_GroupTour);
  EXPECT_TRUE(page.AutoGroupName().empty());
}

TEST_F(FrontdeskMyListToursE2eTest, DeletingATourGroupRemovesItFromTheServiceAndTheStore) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app, 0));
  ASSERT_TRUE(ui().Click(L"BtnPollList"));
  ASSERT_NO_FATAL_FAILURE(ReloadTourGroups());
  // The journal is cleared so that the count of delete requests below covers this deletion alone.
  sim_->ClearJournal();
  RightClickGroup(nullptr, L"Tills");
  ui().AnswerModal(1);
  ASSERT_TRUE(ui().Click(L"menu_del_poll"));
  // The journal shows only that the request arrived. The pending name becomes empty when the page
  // has dealt with the answer, so both are awaited.
  ASSERT_TRUE(PumpUntilRealTime([this] { return !Sent("/Round/del_group").empty() && PollPage().PendingName().empty(); },
                                kWaitMs)) << "the service's answer reached the page";
  // A list answer asked for before the delete may still come in after it;
  // the next list is the service's word.
  GetDevicePtr()->GetPollGroup();
  ASSERT_TRUE(PumpUntilRealTime([] {
    return !PollGroupStore::GetInstance()->HasGroup(L"Tills") && PollGroupStore::GetInstance()->groups.size() == 1;
  }, kWaitMs)) << "the store without the group";
  const std::vector<cloudsim::JournalEntry> sent = Sent("/Round/del_group");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].request.Value("group_id"), "");
  const auto groups = sim_->WorldCopy().tours.groups;
  // The owner is compared as well, because another account in the world may have a group of the
  // same name.
  EXPECT_TRUE(std::none_of(groups.begin(), groups.end(), [](const cloudsim::TourGroup& g) {
    return g.name == "Tills" && g.ownerUserId == 1001;
  })) << "the service no longer has it";
  EXPECT_TRUE(PollGroupStore::GetInstance()->HasGroup(L"Opening round"));
  std::vector<PollGroup> saved;
  // The groups are read from the file into a vector of their own, so this checks what was saved
  // and not what the store holds in memory.
  ASSERT_TRUE(PollGroupStore::GetInstance()->ReadGroupsFile(&saved));
  EXPECT_EQ(saved.size(), 1u) << "pollgroup.data follows";
  EXPECT_EQ(PollPage().list()->FindFolder(L"Tills"), nullptr);
}

TEST_F(FrontdeskMyListToursE2eTest, TheMyListPageFollowsTheServiceAndAddRenameDeleteGoThroughItFirst) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app, 0));
  ASSERT_TRUE(ui().Click(L"BtnMyList"));
  // The list is asked for again now that the devices are loaded. An earlier answer may have been
  // applied while some cameras were unknown, and the wait for all three channels would then fail.
  GetDevicePtr()->GetCustomChannel();
  MyListGroupStore* store = MyListGroupStore::GetInstance();
  ASSERT_TRUE(PumpUntilRealTime([&] {
    return store->groups.size() == 1 && store->groups[0].channels.size() == 3;
  }, kWaitMs)) << "the account's custom channel group with its three channels";
  EXPECT_EQ(GroupNameOf(store->groups[0]), L"Entrances");
  CDevMyListPage& page = MyListPage();
  EXPECT_NE(page.list()->FindFolder(L"Entrances"), nullptr);

  // "open all" posts the group's name to the main window through the
  // relay, which frees its copy once delivered.
  RightClickGroup(&page, L"Entrances");
  ASSERT_TRUE(ui().Click(L"menu_start_mylist"));
  ui().Pump();
  EXPECT_EQ(CMsgRecver::GetInstance()->PendingDeliveries(), 0u) << "the name's copy is freed once delivered";
  sim_->ClearJournal();

  // Add: the group's first two channels under a new name.
  page.OpenDialog(nullptr);
  CAddMyListDlg* dialog = page.OpenedDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->FindControl(L"EditPollSub")->SetText(L"Cash desks");
  // The serials are taken from the stored group and not written here, so the test follows whatever
  // cameras the demonstration world has.
  for (size_t i = 0; i < 2; ++i) ASSERT_NO_FATAL_FAILURE(ChooseInDialog(*dialog, FieldToWide(store->groups[0].channels[i].serial)));
  ASSERT_EQ(dialog->Chosen().size(), 2u);
  ASSERT_TRUE(ClickIn(*dialog, L"BtnSave"));
  // The store is the right thing to wait for: it changes on the service's answer, so the request
  // must be in the journal by then.
  ASSERT_TRUE(PumpUntilRealTime([&] { return store->HasGroupName(L"Cash desks") != 0; }, kWaitMs))
      << "the add reaches the store on the relayed answer";
  ASSERT_EQ(Sent("/device/channel_custom_add").size(), 1u);
  EXPECT_EQ(Sent("/device/channel_custom_add")[0].request.Value("group_name"), "Cash desks");
  EXPECT_NE(page.list()->FindFolder(L"Cash desks"), nullptr);
  EXPECT_EQ(page.OpenedDialog(), nullptr) << "the dialog closed on the answer";

  // Rename it.
  MyListGroup added;
  // The group is copied, because the store's vector may be rewritten while the dialog is open, and
  // a pointer into it would then dangle.
  for (const MyListGroup& group : store->groups) {
    if (GroupNameOf(group) == L"Cash desks") added = group;
  }
  page.OpenDialog(&added);
  dialog = page.OpenedDialog();
  ASSERT_NE(dialog, nullptr);
  // The group was added moments ago and its local copy was made by the dialog, so an id other than
  // 0 shows that the page has learned it from the service. The rename needs that id.
  EXPECT_NE(dialog->GroupId(), 0) << "the service's id of the group";
  dialog->FindControl(L"EditPollSub")->SetText(L"Doors");
  ASSERT_TRUE(ClickIn(*dialog, L"BtnSave"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return store->HasGroupName(L"Doors") != 0; }, kWaitMs))
      << "the rename reaches the store on the relayed answer";
  // A rename has to replace the entry. If the old name were still in the store, the change would
  // have been taken for a second group.
  EXPECT_FALSE(store->HasGroupName(L"Cash desks"));
  const std::vector<cloudsim::JournalEntry> updates = Sent("/device/channel_custom_update");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].request.Value("group_name"), "Doors");
  const auto renamed = sim_->WorldCopy().tours.channelGroups;
  EXPECT_TRUE(std::any_of(renamed.begin(), renamed.end(), [](const cloudsim::ChannelGroup& g) {
    // The group must still have both of its channels: a rename sends the channels along with the
    // name and must not lose them.
    return g.name == "Doors" && g.status == 0 && g.channels.size() == 2;
  }));

  RightClickGroup(&page, L"Doors");
  ui().AnswerModal(1);
  ASSERT_TRUE(ui().Click(L"menu_del_mylist"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return !store->HasGroupName(L"Doors"); }, kWaitMs)) << "deleted on the service's answer";
  EXPECT_EQ(Sent("/device/channel_custom_delete").size(), 1u);
  EXPECT_TRUE(store->HasGroupName(L"Entrances"));
  EXPECT_EQ(page.list()->FindFolder(L"Doors"), nullptr);
}

TEST_F(FrontdeskMyListToursE2eTest, AnAccountWithoutCustomGroupsUploadsItsLocalGroupsEachOnce) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app, 1));
  ASSERT_TRUE(ui().Click(L"BtnMyList"));
  std::vector<CDeviceItem*> devices;
  for (CGroup* node : OrgTreeCache::GetInstance()->AllNodes()) {
    for (CDeviceItem* device : node->devices) {
      // Collects up to three devices that are not shared, from any node of the tree.
      if (!device->shared && devices.size() < 3) devices.push_back(device);
    }
  }
  ASSERT_GE(devices.size(), 2u);
  MyListGroupStore* store = MyListGroupStore::GetInstance();
  // Builds a local group from real devices. The upload needs their ids, so records with invented
  // ids would not do here.
  auto local = [&](const wchar_t* name, std::vector<CDeviceItem*> chosen) {
    MyListGroup group;
    WideToField(name, group.name);
    for (CDeviceItem* device : chosen) {
      MyListChannel channel{};
      WideToField(device->serial, channel.serial);
      WideToField(device->name, channel.deviceName);
      channel.deviceId = device->deviceId;
      group.channels.push_back(channel);
    }
    return group;
  };
  // With only two devices, back() is devices[1] and that camera is in both groups, which does no
  // harm here. The groups are set after sign-in and before the list is asked for, so they are in
  // the store when the empty answer comes.
  store->groups = {local(L"Front", {devices[0], devices[1]}), local(L"Back", {devices.back()})};
  sim_->ClearJournal();
  GetDevicePtr()->GetCustomChannel();
  // Waits for at least two requests, and the exact count is checked afterwards. Waiting for
  // exactly two could miss the moment if a third came in and would then end as a timeout.
  ASSERT_TRUE(PumpUntilRealTime([&] { return Sent("/device/channel_custom_add").size() >= 2; }, kWaitMs));
  const std::vector<cloudsim::JournalEntry> adds = Sent("/device/channel_custom_add");
  ASSERT_EQ(adds.size(), 2u) << "each local group once";
  // The pool of request workers sends them in either order.
  auto sentNamed = [&](const char* name) {
    return std::find_if(adds.begin(), adds.end(),
                        [&](const cloudsim::JournalEntry& entry) { return entry.request.Value("group_name") == name; });
  };
  ASSERT_NE(sentNamed("Front"), adds.end());
  ASSERT_NE(sentNamed("Back"), adds.end());
  // The request lists its devices in one string, so the second camera's id is looked for inside
  // it. This shows that the group was sent with more than its first channel.
  EXPECT_NE(sentNamed("Front")->request.Value("device_str").find(std::to_string(devices[1]->deviceId)),
            std::string::npos);
  const auto groups = sim_->WorldCopy().tours.channelGroups;
  const int64_t manager = sim_->WorldCopy().accounts.at(1).userId;
  // Only this account's groups are counted, since the simulated world also holds groups of other
  // accounts.
  EXPECT_EQ(std::count_if(groups.begin(), groups.end(), [&](const cloudsim::ChannelGroup& g) { return g.ownerUserId == manager; }),
            2);
  EXPECT_NE(MyListPage().list()->FindFolder(L"Front"), nullptr) << "the list keeps showing the local groups";
  EXPECT_NE(MyListPage().list()->FindFolder(L"Back"), nullptr);
}

}  // namespace
