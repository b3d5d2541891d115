// End to end: the tour dialogs through hublet, apigate and the simulator's
// demonstration world (its first account): adding, modifying, ordering,
// sharing and configuring tour groups, and the service's refusals.
#include <hublet/hublet.h>
#include <vexor/base/debug_output.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/win32/windows.h>

#include <algorithm>

#include "base/stores/device_file.h"
#include "base/stores/monitor_ref_list.h"
#include "base/stores/org_tree_cache.h"
#include "devices/poll_config_dlg.h"
#include "devices/poll_list.h"
#include "devices/poll_manager_dlg.h"
#include "devices/poll_order_dlg.h"
#include "devices/poll_share_dlg.h"
#include "base/stores/poll_store.h"
#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "testkit/real_time_pump.h"
#include "tests/sim_world_fixture.h"
#include "ui/lang_text.h"

namespace {

// Given to every PumpUntilRealTime wait here and to the sign-in, in milliseconds: a condition that
// never comes true fails its test after this time instead of hanging it.
constexpr int kTourWaitMs = 20000;

// The picker's box of a user, anywhere below `control`.
DirectUICore::CCheckBoxUI* UserBox(DirectUICore::CControlUI* control, int64_t userId) {
  auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(control);
  // The tag carries the user id. A box named GroupName is passed over even if its tag equals that
  // id, and the search goes on below it.
  if (box && static_cast<int64_t>(box->GetTag()) == userId && box->GetName() != L"GroupName") return box;
  auto* container = dynamic_cast<DirectUICore::CContainerUI*>(control);
  // Depth first, and the first match ends the search; a control that is no container ends its
  // branch with null.
  for (int k = 0; container && k < container->GetCount(); ++k) {
    if (auto* found = UserBox(container->GetItemAt(k), userId)) return found;
  }
  return nullptr;
}

// Drives the real dialogs with clicks and compares what came of it in up to four places: the
// simulator's journal (Sent), its world (WorldCopy), the device module's list (ServiceGroups) and
// the client's PollGroupStore. The waits pump messages, because the answers arrive while the test
// runs on the GUI thread.
class FrontdeskToursE2eTest : public SimWorldTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSimulatorAndUi("demo"));
    // The store is a singleton that outlives a test, so groups left by an earlier one would spoil
    // the search for free channels.
    PollGroupStore::GetInstance()->Reset();
  }
  void TearDown() override {
    // A failed assertion leaves the test with its dialog still open. These two handles cover the
    // four tour dialogs, and the windows have to go before the base class takes the rest down.
    for (HWND window : {GetAppContext()->hPollConfigDlg, GetAppContext()->hPollOrderDlg}) {
      if (window && IsWindow(window)) DestroyWindow(window);
    }
    PollGroupStore::GetInstance()->Reset();
    SimWorldTest::TearDown();
  }

  void SignInDemo(CFrontdeskApp& app) {
    ASSERT_NO_FATAL_FAILURE(SignInWithDeviceList(app, kTourWaitMs, debug_));
    GetDevicePtr()->GetPollGroup();
    // The ordering test drags the first tour onto the second, so two groups are the least the
    // tests can work with.
    ASSERT_TRUE(PumpUntilRealTime([] { return ServiceGroups().size() >= 2; }, kTourWaitMs)) << "the tour groups";
  }
  static const std::vector<PollGroupInfo>& ServiceGroups() { return *GetDevicePtr()->GetPollGroupList(); }
  // The first group of that name, or null. The pointer leads into the module's own list, so use it
  // before the list can be filled again.
  static const PollGroupInfo* ServiceGroup(const std::string& name) {
    for (const PollGroupInfo& info : ServiceGroups()) {
      if (vexbase::FieldText(info.group_name) == name) return &info;
    }
    return nullptr;
  }
  // Refused requests are in the journal as well: one refused and one accepted save of the order
  // make two entries.
  std::vector<cloudsim::JournalEntry> Sent(const char* path) const {
    return sim_->JournalFor(cloudsim::kBaseService, path);
  }
  void ClickAt(DirectUICore::CAppWindow& dialog, DirectUICore::CControlUI* control) {
    // A missing control fails the test but returns only from this helper; the caller runs on
    // unless it wraps the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_NE(control, nullptr);
    // Pending layout work is done before the position is read, else the click could land where the
    // control used to be.
    ui().Pump();
    const RECT rc = control->GetPos();
    ui().ClickAt(dialog.GetPaintManager(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
    ui().Pump();
  }
  // Searches the nodes below `node` depth first; the key of `node` itself is not compared.
  static RefNode* RowByKey(RefNode* node, const std::wstring& key) {
    for (RefNode* child : node->children) {
      if (child->key == key) return child;
      if (RefNode* below = RowByKey(child, key)) return below;
    }
    return nullptr;
  }
  // The serials of `count` channels of the organisation that no tour group holds.
  static std::vector<std::wstring> FreeSerials(size_t count) {
    std::vector<std::wstring> serials;
    for (CGroup* node : OrgTreeCache::GetInstance()->AllNodes()) {
      for (CDeviceItem* device : node->devices) {
        // Channels marked as shared are left out too. With too few free ones the result is shorter
        // than `count`, so the caller checks its size.
        if (serials.size() < count && !device->shared &&
            PollGroupStore::GetInstance()->GetGroupNameOfDevice(device->serial).empty()) {
          serials.push_back(device->serial);
        }
      }
    }
    return serials;
  }
  void AddSerial(CPollManagerDlg& dialog, const std::wstring& serial) {
    auto* tree = dynamic_cast<CMonitorRefList*>(dialog.FindControl(L"MointorList"));
    ASSERT_NE(tree, nullptr);
    RefNode* node = RowByKey(tree->GetRoot(), serial);
    ASSERT_NE(node, nullptr);
    std::vector<RefNode*> chain;
    // Inserting at the front puts the outermost parent first: a serial in store S of region R
    // gives the chain R, S. The tree's root is left out.
    for (RefNode* up = node->parent; up && up != tree->GetRoot(); up = up->parent) chain.insert(chain.begin(), up);
    for (RefNode* up : chain) tree->SetChildVisible(up, true);
    // The index is asked for only after the parents are open, since opening them changes which
    // rows the list holds.
    tree->SelectItem(tree->GetItemIndex(node->row));
    ClickAt(dialog, dialog.FindControl(L"BtnAdd"));
  }
  // The sharing dialog with "Opening round" (shared with nobody) ticked and
  // the world's second account picked.
  void OpenShareForSecond(CPollList& tours, CPollShareDlg** out) {
    auto* share = new CPollShareDlg(&tours);
    *out = share;
    ASSERT_TRUE(share->Create(GetAppContext()->hMainWnd, L"share", WS_POPUP, 0));
    share->ShowWindow(true);
    ui().Pump();
    auto* list = dynamic_cast<DirectUICore::CContainerUI*>(share->FindControl(L"vtShareList"));
    ASSERT_GE(list->GetCount(), 2);
    // Ends at the list's count when no row has the text, which the assertion after the loop
    // catches.
    int opening = 0;
    while (opening < list->GetCount() && list->GetItemAt(opening)->GetText() != L"Opening round") ++opening;
    ASSERT_LT(opening, list->GetCount());
    ClickAt(*share, list->GetItemAt(opening));
    // Exactly one: the click ticked this tour and no other was ticked beforehand.
    ASSERT_EQ(share->ChosenGroups().size(), 1u);
    // Account 0 is the one signed in, so account 1 is the other user to share with.
    const int64_t second = sim_->WorldCopy().accounts[1].userId;
    // The answer is set up before the click that opens the picker, because a modal dialog holds
    // that click until it closes. Save is clicked even if the user's box is not found, so the
    // picker still closes and the wait below reports the failure.
    ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
      if (auto* box = UserBox(ui().Find(L"UserContainer"), second)) box->SetCheck(true, false);
      ui().Click(L"BtnSave");
    });
    ClickAt(*share, share->FindControl(L"btnShareUsers"));
    ASSERT_TRUE(PumpUntilRealTime([&] { return !share->ChosenUsers().empty(); }, kTourWaitMs)) << "the second account";
  }
  // Gives "-" while no tip window exists, so a wait for a certain text simply goes on until the
  // tip appears.
  std::wstring ShownTip() {
    HWND box = GetAppContext()->hNotifyMsg;
    return box && IsWindow(box) ? ui().Text(L"note") : L"-";
  }

  vexbase::DebugOutputCapture debug_;
};

// Adds a tour of three channels, then edits the same tour, and after each save checks the request
// sent and the group held by the store.
TEST_F(FrontdeskToursE2eTest, AGroupAddedAndModifiedInTheManagerReachesTheServiceAndTheStore) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignInDemo(app));
  // Three channels that no tour holds yet, so the counts of 3 below come from this test alone.
  const std::vector<std::wstring> serials = FreeSerials(3);
  ASSERT_EQ(serials.size(), 3u);

  auto* dialog = new CPollManagerDlg();
  ASSERT_TRUE(dialog->Create(GetAppContext()->hMainWnd, L"tour", WS_POPUP, 0));
  // Mode 0 with no group adds a tour; mode 1 further down edits the group handed in.
  dialog->SetMode(0, nullptr);
  dialog->ShowWindow(true);
  // Taken while the dialog is open: its closing is recognised by IsWindow on this handle, and the
  // dialog pointer is not used after that.
  HWND window = dialog->GetHWND();
  for (const std::wstring& serial : serials) ASSERT_NO_FATAL_FAILURE(AddSerial(*dialog, serial));
  ASSERT_EQ(dialog->Channels().size(), 3u);
  dialog->FindControl(L"EditPollSub")->SetText(L"Evening");
  dialog->FindControl(L"EditPlayInterS")->SetText(L"30");
  ClickAt(*dialog, dialog->FindControl(L"BtnSave"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return !IsWindow(window); }, kTourWaitMs)) << "the answer closes it";

  const std::vector<cloudsim::JournalEntry> adds = Sent("/Round/add_group");
  ASSERT_EQ(adds.size(), 1u);
  const cloudsim::Request& add = adds[0].request;
  EXPECT_EQ(add.Value("group_name"), "Evening");
  EXPECT_EQ(add.Value("time_interval"), "30");
  // Only the field's presence is required; its value is left open.
  EXPECT_FALSE(add.Find("order_field") == nullptr);
  EXPECT_EQ(add.Value("is_auto"), "0");
  for (const std::wstring& serial : serials) {
    // The request names channels by device id and not by serial, so each serial is looked up in
    // the organisation first.
    const CDeviceItem* device = OrgTreeCache::GetInstance()->FindDeviceBySn(0, serial);
    ASSERT_NE(device, nullptr);
    EXPECT_NE(add.Value("device_str").find(std::to_string(device->deviceId)), std::string::npos) << add.Value("device_str");
  }
  std::vector<PollGroup> held;
  PollGroupStore::GetInstance()->GetPollGroups(&held);
  auto added = std::find_if(held.begin(), held.end(), [](const PollGroup& group) { return GroupNameOf(group) == L"Evening"; });
  ASSERT_NE(added, held.end());
  EXPECT_EQ(added->channels.size(), 3u);
  // The module's list is waited for separately: the store already has the group when the dialog
  // closes, but this list may follow later.
  ASSERT_TRUE(PumpUntilRealTime([] { return ServiceGroup("Evening") != nullptr; }, kTourWaitMs));
  const auto inWorld = sim_->WorldCopy().tours.groups;
  auto stored = std::find_if(inWorld.begin(), inWorld.end(), [](const cloudsim::TourGroup& group) { return group.name == "Evening"; });
  ASSERT_NE(stored, inWorld.end());
  EXPECT_EQ(stored->channels.size(), 3u);

  // The modification with a daily period.
  PollGroup edited = *added;
  dialog = new CPollManagerDlg();
  ASSERT_TRUE(dialog->Create(GetAppContext()->hMainWnd, L"tour", WS_POPUP, 0));
  dialog->SetMode(1, &edited);
  dialog->ShowWindow(true);
  window = dialog->GetHWND();
  EXPECT_EQ(dialog->Channels().size(), 3u);
  // The tour was saved with is_auto 0, so one click turns the daily period on.
  ClickAt(*dialog, dialog->FindControl(L"chkAutoOpen"));
  // Single digits on purpose: 18, 5, 0 must be sent as 18:05:00 and 19, 0, 9 as 19:00:09.
  const std::pair<const wchar_t*, const wchar_t*> period[] = {{L"EditStartHour", L"18"}, {L"EditStartMin", L"5"},
                                                              {L"EditStartSec", L"0"},   {L"EditEndHour", L"19"},
                                                              {L"EditEndMin", L"0"},     {L"EditEndSec", L"9"}};
  for (const auto& [name, text] : period) dialog->FindControl(name)->SetText(text);
  ClickAt(*dialog, dialog->FindControl(L"BtnSave"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return !IsWindow(window); }, kTourWaitMs));
  const std::vector<cloudsim::JournalEntry> updates = Sent("/Round/update_group");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].request.Value("is_auto"), "1");
  EXPECT_EQ(updates[0].request.Value("auto_start_time"), "18:05:00");
  EXPECT_EQ(updates[0].request.Value("auto_end_time"), "19:00:09");
  // Refills `held`, so the iterator from the first search is stale and the group is searched
  // again.
  PollGroupStore::GetInstance()->GetPollGroups(&held);
  added = std::find_if(held.begin(), held.end(), [](const PollGroup& group) { return GroupNameOf(group) == L"Evening"; });
  ASSERT_NE(added, held.end());
  // The store counts seconds from midnight: 18:05:00 is 64800 + 300 = 65100.
  EXPECT_EQ(added->autoStart, 18 * 3600 + 5 * 60);
}

TEST_F(FrontdeskToursE2eTest, OrderShareAndConfigurationArriveAndRefusalsChangeNothing) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignInDemo(app));
  // Copied as text, because the list itself changes order later in the test.
  const std::string first = vexbase::FieldText(ServiceGroups()[0].group_name);

  // A refused order: its tip, the list as it was.
  sim_->Script({cloudsim::kBaseService, "POST", "/Round/set_order_group"}, cloudsim::Answer::Envelope(500, "no"), 1);
  auto* order = new CPollOrderDlg();
  ASSERT_TRUE(order->Create(GetAppContext()->hMainWnd, L"order", WS_POPUP, 0));
  order->ShowWindow(true);
  HWND window = order->GetHWND();
  ui().Pump();
  // The first tour dragged with the mouse onto the second.
  auto* rows = dynamic_cast<DirectUICore::CContainerUI*>(order->FindControl(L"vtPollAll"));
  ASSERT_TRUE(rows && rows->GetCount() >= 2);
  // Both positions are read before the drag, while the rows still stand in their old order.
  const RECT top = rows->GetItemAt(0)->GetPos();
  const RECT second = rows->GetItemAt(1)->GetPos();
  ASSERT_TRUE(ui().DragAt(order->GetPaintManager(), POINT{(top.left + top.right) / 2, (top.top + top.bottom) / 2},
                          POINT{(second.left + second.right) / 2, (second.top + second.bottom) / 2}));
  ClickAt(*order, order->FindControl(L"BtnSave"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return ShownTip() == LangText("STRING_ORDER_POLL_FAIL"); }, kTourWaitMs));
  EXPECT_EQ(vexbase::FieldText(ServiceGroups()[0].group_name), first);
  // The refusal was scripted for one request and left the dialog open, so a second save sends the
  // dragged order again and is accepted.
  ClickAt(*order, order->FindControl(L"BtnSave"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return !IsWindow(window); }, kTourWaitMs));
  const std::vector<cloudsim::JournalEntry> orders = Sent("/Round/set_order_group");
  ASSERT_EQ(orders.size(), 2u);
  // After the swap the dragged tour stands at index 1. Its id goes out joined to its place counted
  // from 1, so an id of 7 would be sent as "7_2".
  const int32_t firstId = ServiceGroups()[1].group_id;
  EXPECT_NE(orders[1].request.Value("str_order_field").find(std::to_string(firstId) + "_2"), std::string::npos)
      << orders[1].request.Value("str_order_field");
  EXPECT_EQ(vexbase::FieldText(ServiceGroups()[1].group_name), first) << "reordered once confirmed";

  // Sharing "Opening round" with the world's second account.
  const cloudsim::World world = sim_->WorldCopy();
  CPollList tours;
  CPollShareDlg* share = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenShareForSecond(tours, &share));
  window = share->GetHWND();
  ClickAt(*share, share->FindControl(L"BtnSubmit"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return !IsWindow(window); }, kTourWaitMs));
  const std::vector<cloudsim::JournalEntry> shares = Sent("/Round/share_groups");
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_NE(shares[0].request.body.find(std::to_string(world.accounts[1].userId)), std::string::npos)
      << shares[0].request.body;
  EXPECT_EQ(ShownTip(), LangText("STRING_SHARE_POLL_SUCCESS"));
  const auto shared = sim_->WorldCopy().tours.groups;
  auto opening = std::find_if(shared.begin(), shared.end(), [](const cloudsim::TourGroup& group) { return group.name == "Opening round"; });
  ASSERT_NE(opening, shared.end());
  EXPECT_NE(std::find(opening->sharedWith.begin(), opening->sharedWith.end(), world.accounts[1].userId),
            opening->sharedWith.end());

  // The one-key configuration: its window map goes to the service.
  GetConfigPtr()->SetPollType(1);
  auto* config = new CPollConfigDlg();
  ASSERT_TRUE(config->Create(GetAppContext()->hMainWnd, L"config", WS_POPUP, 0));
  config->ShowWindow(true);
  window = config->GetHWND();
  // Saved untouched, so the window map sent is the one the dialog filled in by itself.
  ClickAt(*config, config->FindControl(L"BtnSave"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return !IsWindow(window); }, kTourWaitMs));
  const std::vector<cloudsim::JournalEntry> configs = Sent("/Round/set_round_config");
  ASSERT_EQ(configs.size(), 1u);
  // Body and query are joined, so the checks hold whichever of the two carries the parameters.
  const std::string body = configs[0].request.body + configs[0].request.rawQuery;
  EXPECT_NE(body.find("win_map"), std::string::npos) << body;
  EXPECT_NE(body.find(std::to_string(ServiceGroups()[0].group_id)), std::string::npos) << body;
  EXPECT_GE(PollGroupStore::GetInstance()->oneKeyConfig.map_count, 1);
}

TEST_F(FrontdeskToursE2eTest, RefusedShareAndConfigurationShowTheirTipsAndKeepTheStore) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignInDemo(app));
  // The tour page keeps the one-key configuration the login asked for.
  ASSERT_TRUE(PumpUntilRealTime([] { return PollGroupStore::GetInstance()->oneKeyConfig.win_nums != 0; }, kTourWaitMs));
  const SdkPollConfigInfo before = PollGroupStore::GetInstance()->oneKeyConfig;
  sim_->Script({cloudsim::kBaseService, "POST", "/Round/set_round_config"}, cloudsim::Answer::Envelope(300008, "no"));
  GetConfigPtr()->SetPollType(1);
  auto* config = new CPollConfigDlg();
  ASSERT_TRUE(config->Create(GetAppContext()->hMainWnd, L"config", WS_POPUP, 0));
  config->ShowWindow(true);
  HWND window = config->GetHWND();
  ClickAt(*config, config->FindControl(L"BtnSave"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return ShownTip() == LangText("STRING_SET_POLLCONFIG_FAIL_PGP"); }, kTourWaitMs));
  EXPECT_TRUE(IsWindow(window)) << "the dialog stays open";
  EXPECT_EQ(PollGroupStore::GetInstance()->oneKeyConfig.map_count, before.map_count);
  EXPECT_EQ(Sent("/Round/set_round_config").size(), 1u);
  // The refusal left this dialog open, so the test closes it before it turns to sharing.
  DestroyWindow(window);

  sim_->Script({cloudsim::kBaseService, "POST", "/Round/share_groups"}, cloudsim::Answer::Envelope(500, "no"));
  CPollList tours;
  CPollShareDlg* share = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenShareForSecond(tours, &share));
  window = share->GetHWND();
  const int64_t second = sim_->WorldCopy().accounts[1].userId;
  ClickAt(*share, share->FindControl(L"BtnSubmit"));
  // Unlike the configuration dialog, the sharing dialog closes on a refusal too; only the tip
  // tells the two outcomes apart.
  ASSERT_TRUE(PumpUntilRealTime([&] { return !IsWindow(window); }, kTourWaitMs));
  EXPECT_EQ(ShownTip(), LangText("STRING_SHARE_POLL_FAIL"));
  EXPECT_EQ(Sent("/Round/share_groups").size(), 1u);
  const auto groups = sim_->WorldCopy().tours.groups;
  auto opening = std::find_if(groups.begin(), groups.end(), [](const cloudsim::TourGroup& group) { return group.name == "Opening round"; });
  ASSERT_NE(opening, groups.end());
  // "Opening round" starts out shared with nobody, so finding the second account here would mean
  // the refused request had changed the world.
  EXPECT_TRUE(std::find(opening->sharedWith.begin(), opening->sharedWith.end(), second) == opening->sharedWith.end());
}

}  // namespace
